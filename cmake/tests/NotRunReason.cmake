# A target that declares its programs not run (SUITE_NOT_RUN) must give the
# reason: the presets reader refuses one that names it empty or blank, and
# passes the reason on as the target's fact; a target that leaves it out
# runs its programs.
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)

if(DEFINED PRESETS)  # the child run: read the file given
  suite_read_targets(${PRESETS})
  message(STATUS "not_run=[${SUITE_T_fake_NOT_RUN}] other=[${SUITE_T_other_NOT_RUN}]")
  return()
endif()

set(work ${CMAKE_CURRENT_BINARY_DIR}/not-run-reason-${CMAKE_CURRENT_LIST_LINE})
file(MAKE_DIRECTORY ${work})
foreach(case "empty|" "blank|   " "given|its C library crashes before main")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${case}" ${bar} -1 reason)
  file(WRITE ${work}/${name}.json "{\"version\": 6, \"configurePresets\": [
  {\"name\": \"target\", \"hidden\": true, \"cacheVariables\": {\"SUITE_NOT_RUN\": \"\"}},
  {\"name\": \"fake\", \"inherits\": \"target\", \"cacheVariables\": {\"SUITE_TRIPLE\": \"fake-linux-gnu\", \"SUITE_NOT_RUN\": \"${reason}\"}},
  {\"name\": \"other\", \"inherits\": \"target\", \"cacheVariables\": {\"SUITE_TRIPLE\": \"other-linux-gnu\"}}]}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DPRESETS=${work}/${name}.json -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  if(name STREQUAL "given")
    if(NOT rc EQUAL 0 OR NOT out MATCHES "not_run=\\[its C library crashes before main\\] other=\\[\\]")
      message(FATAL_ERROR "a target with a reason was not read as not run with it (exit ${rc}): ${out}${err}")
    endif()
  elseif(rc EQUAL 0 OR NOT err MATCHES "target fake sets SUITE_NOT_RUN without a reason")
    message(FATAL_ERROR "SUITE_NOT_RUN ${name} was not refused (exit ${rc}): ${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${work})
