# Builds one target a second time, in a build tree of its own and staged
# elsewhere, and checks that every binary is bit-identical to the one staged
# in test/<target>: the primary build's and every build variant's (in
# test/<target>/<variant>). Run as: cmake -DROOT= -DTARGET= -DHARNESS= -DWORK= -P <this>
foreach(v ROOT TARGET HARNESS WORK)
  if(NOT ${v})
    message(FATAL_ERROR "CheckReproducible.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${ROOT} -B ${WORK}/build --preset ${TARGET}
          -DSUITE_HARNESS=${HARNESS} -DSUITE_STAGE_DIR=${WORK}/stage
  WORKING_DIRECTORY ${ROOT}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the second ${TARGET} build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/build OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second ${TARGET} build failed")
endif()

file(GLOB_RECURSE second RELATIVE ${WORK}/stage ${WORK}/stage/*)
list(FILTER second EXCLUDE REGEX "(^|/)manifest\\.json$")
if(NOT second)
  message(FATAL_ERROR "the second ${TARGET} build staged nothing")
endif()
set(differ "")
foreach(name ${second})
  if(NOT EXISTS ${ROOT}/test/${TARGET}/${name})
    list(APPEND differ "${name} (not staged in test/${TARGET}; run ./suite build)")
    continue()
  endif()
  file(SHA256 ${WORK}/stage/${name} a)
  file(SHA256 ${ROOT}/test/${TARGET}/${name} b)
  if(NOT a STREQUAL b)
    list(APPEND differ "${name} (${b} staged, ${a} rebuilt)")
  endif()
endforeach()
if(differ)
  list(JOIN differ "\n  " text)
  message(FATAL_ERROR "${TARGET}: a second build differs from the staged one:\n  ${text}")
endif()
list(LENGTH second n)
message(STATUS "${TARGET}: ${n} binaries rebuilt bit-identical in ${WORK}")
file(REMOVE_RECURSE ${WORK})
