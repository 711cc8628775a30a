# Builds one target a second time, from a copy of the checkout at another
# path, in a build tree of its own and staged elsewhere, and checks that
# every file it stages is byte-identical to the one staged in test/<target>:
# every binary of the primary build and of every build variant (in
# test/<target>/<variant>), and every JSON file staged with them (the
# manifests and whatever else staging writes beside the binaries). A
# binary, manifest or other staged file that records where the checkout or
# its build tree lies differs here.
# Run as: cmake -DROOT= -DTARGET= -DHARNESS= -DWORK= -DFULL_BUILD=ON|OFF -DVARIANTS=V,V,...|none -P <this>
# (FULL_BUILD: the build being checked is a full one, with every variant;
# VARIANTS: the variants to rebuild beside the primary build)
foreach(v ROOT TARGET HARNESS WORK VARIANTS)
  if(NOT ${v})
    message(FATAL_ERROR "CheckReproducible.cmake needs -D${v}=...")
  endif()
endforeach()

string(REPLACE "," ";" variants "${VARIANTS}")
file(REMOVE_RECURSE ${WORK})
# The second checkout: what a target's build reads, copied (a few hundred
# kilobytes of sources and declarations; no staged binaries, no build tree).
# A build that reads anything else from the checkout fails to configure or
# build here, and says what it missed.
set(src ${WORK}/checkout)
file(MAKE_DIRECTORY ${src}/test)
file(COPY ${ROOT}/CMakeLists.txt ${ROOT}/CMakePresets.json ${ROOT}/cmake ${ROOT}/platform ${ROOT}/tools
     DESTINATION ${src})
file(COPY ${ROOT}/test/source ${ROOT}/test/builds ${ROOT}/test/variants ${ROOT}/test/levels.json ${ROOT}/test/cases
     DESTINATION ${src}/test)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${src} -B ${WORK}/build --preset ${TARGET}
          -DSUITE_HARNESS=${HARNESS} -DSUITE_STAGE_DIR=${WORK}/stage -DSUITE_READ_CACHE=${ROOT}/build/reads
          -DSUITE_FULL_BUILD=${FULL_BUILD} "-DSUITE_VARIANTS=${variants}"
  WORKING_DIRECTORY ${src}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the second ${TARGET} build (from ${src}) failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second ${TARGET} build (from ${src}) failed")
endif()

file(GLOB_RECURSE second RELATIVE ${WORK}/stage ${WORK}/stage/*)
if(NOT second)
  message(FATAL_ERROR "the second ${TARGET} build staged nothing")
endif()
set(differ "")
set(json_files 0)
foreach(name ${second})
  if(name MATCHES "\\.json$")
    math(EXPR json_files "${json_files} + 1")
  endif()
  if(NOT EXISTS ${ROOT}/test/${TARGET}/${name})
    list(APPEND differ "${name} (not staged in test/${TARGET}; run ./suite build)")
    continue()
  endif()
  file(SHA256 ${WORK}/stage/${name} a)
  file(SHA256 ${ROOT}/test/${TARGET}/${name} b)
  if(NOT a STREQUAL b)
    list(APPEND differ "${name} (${b} staged, ${a} rebuilt; diff ${ROOT}/test/${TARGET}/${name} ${WORK}/stage/${name})")
  endif()
endforeach()
if(differ)
  list(JOIN differ "\n  " text)
  message(FATAL_ERROR "${TARGET}: a second build from another path differs from the staged one "
                      "(its files are kept in ${WORK}):\n  ${text}")
endif()
list(LENGTH second n)
math(EXPR binaries "${n} - ${json_files}")
message(STATUS "${TARGET}: ${binaries} binaries and ${json_files} JSON files rebuilt byte-identical from ${src}")
file(REMOVE_RECURSE ${WORK})
