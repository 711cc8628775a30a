cmake_minimum_required(VERSION 3.25)
# Which variants a quick build and a full build make of a target: a target
# that leaves variants to full builds has them only in a full build, a name
# the variants do not declare stops the configure, and every declared target
# leaves to full builds only variants it has.
include(${CMAKE_CURRENT_LIST_DIR}/../BuildDecls.cmake)
set(SUITE_ALL_VARIANTS clang static gcc_o2 clang_o2)
set(SUITE_T_all_FULL_RUN_VARIANTS "")
set(SUITE_T_some_FULL_RUN_VARIANTS "gcc_o2;clang_o2")
set(SUITE_T_every_FULL_RUN_VARIANTS "all")

function(expect t declared full expected)
  set(SUITE_FULL_BUILD ${full})
  suite_target_variants(got ${t} "${declared}")
  if(NOT "${got}" STREQUAL "${expected}")
    message(FATAL_ERROR "target ${t} (SUITE_VARIANTS '${declared}', full build ${full}): '${got}', not '${expected}'")
  endif()
endfunction()
expect(all "all" OFF "clang;static;gcc_o2;clang_o2")
expect(some "all" OFF "clang;static")
expect(some "all" ON "clang;static;gcc_o2;clang_o2")
expect(some "static;gcc_o2" OFF "static")
expect(every "all" OFF "")
expect(every "clang;gcc_o2" ON "clang;gcc_o2")

suite_full_build_only(left some)
if(NOT "${left}" STREQUAL "gcc_o2;clang_o2")
  message(FATAL_ERROR "a quick build should leave gcc_o2 and clang_o2 of 'some' out, not '${left}'")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSUITE_ALL_VARIANTS=clang "-DSUITE_T_bad_FULL_RUN_VARIANTS=clang;gcc_o9"
          -DBUILD_DECLS=${CMAKE_CURRENT_LIST_DIR}/../BuildDecls.cmake
          -P ${CMAKE_CURRENT_LIST_DIR}/FullBuildVariantsUnknown.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(rc EQUAL 0 OR NOT err MATCHES "Target bad leaves variant 'gcc_o9' to full runs, which test/variants does not declare")
  message(FATAL_ERROR "an unknown variant left to full runs did not stop the configure (exit ${rc}):\n${err}")
endif()
