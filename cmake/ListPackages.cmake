# Prints the Debian packages that the declared targets need, one per line:
# cmake -P cmake/ListPackages.cmake (./suite build installs the missing ones).
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
suite_read_targets(${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json)
set(all "")
foreach(t ${SUITE_TARGETS})
  list(APPEND all ${SUITE_T_${t}_PACKAGES})
endforeach()
list(REMOVE_DUPLICATES all)
list(JOIN all "\n" text)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
