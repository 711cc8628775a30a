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
# A quick run's rebuild leaves out the programs of several files (the
# dialog program): its manifests then list fewer binaries than the staged
# ones, and each one it lists is compared with the staged entry of its name.
if(FULL_BUILD)
  set(single_file_only OFF)
else()
  set(single_file_only ON)
endif()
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
          -DSUITE_FULL_BUILD=${FULL_BUILD} "-DSUITE_VARIANTS=${variants}" -DSUITE_SINGLE_FILE_ONLY=${single_file_only}
  WORKING_DIRECTORY ${src}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the second ${TARGET} build (from ${src}) failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second ${TARGET} build (from ${src}) failed")
endif()

# Sets <out> to whether the rebuilt manifest <rebuilt> says what the staged
# one <staged> says: the same facts beside its binaries, and each of its
# binaries' entries the staged entry of the same name.
function(_suite_same_entries out rebuilt staged)
  file(READ ${rebuilt} r)
  file(READ ${staged} s)
  set(${out} OFF PARENT_SCOPE)
  string(JSON rest_r REMOVE "${r}" binaries)
  string(JSON rest_s REMOVE "${s}" binaries)
  if(NOT rest_r STREQUAL rest_s)
    return()
  endif()
  string(JSON nr LENGTH "${r}" binaries)
  string(JSON ns LENGTH "${s}" binaries)
  if(nr EQUAL 0)
    return()
  endif()
  math(EXPR lr "${nr} - 1")
  math(EXPR ls "${ns} - 1")
  foreach(i RANGE ${lr})
    string(JSON entry GET "${r}" binaries ${i})
    string(JSON name GET "${entry}" deliverable)
    set(found OFF)
    foreach(k RANGE ${ls})
      string(JSON other GET "${s}" binaries ${k})
      string(JSON other_name GET "${other}" deliverable)
      if(other_name STREQUAL name)
        if(NOT other STREQUAL entry)
          return()
        endif()
        set(found ON)
        break()
      endif()
    endforeach()
    if(NOT found)
      return()
    endif()
  endforeach()
  set(${out} ON PARENT_SCOPE)
endfunction()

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
  if(NOT a STREQUAL b AND single_file_only AND name MATCHES "(^|/)manifest\\.json$")
    _suite_same_entries(same ${WORK}/stage/${name} ${ROOT}/test/${TARGET}/${name})
    if(same)
      continue()
    endif()
  endif()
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
