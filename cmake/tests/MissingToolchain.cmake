# A target whose compiler is missing: the host build's probe gets the reason
# (and so lists the target's deliverables as skipped with it), and a direct
# configure with its toolchain file stops with a message naming the packages.
set(SUITE_TARGET fake)
set(SUITE_TRIPLE suite-nonexistent-linux-gnu)
set(SUITE_PACKAGES "gcc-suite-nonexistent")
set(SUITE_PROBE ON)
include(${CMAKE_CURRENT_LIST_DIR}/../toolchains/cross-common.cmake)
if(NOT SUITE_MISSING STREQUAL "suite-nonexistent-linux-gnu-gcc not found (Debian packages: gcc-suite-nonexistent)")
  message(FATAL_ERROR "the probe did not report the missing compiler: '${SUITE_MISSING}'")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -DSUITE_TARGET=fake -DSUITE_TRIPLE=suite-nonexistent-linux-gnu
          -DSUITE_PACKAGES=gcc-suite-nonexistent -P ${CMAKE_CURRENT_LIST_DIR}/../toolchains/cross-common.cmake
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
string(REGEX REPLACE "[ \n]+" " " err "${err}")  # undo the message wrapping
if(rc EQUAL 0 OR NOT err MATCHES "Target fake: suite-nonexistent-linux-gnu-gcc not found"
   OR NOT err MATCHES "apt-get install gcc-suite-nonexistent")
  message(FATAL_ERROR "a missing compiler did not fail loudly (exit ${rc}):\n${err}")
endif()

set(SUITE_MISSING "")
set(SUITE_TRIPLE x86_64-linux-gnu)
set(SUITE_EMULATOR_NAME suite-nonexistent-qemu)
include(${CMAKE_CURRENT_LIST_DIR}/../toolchains/cross-common.cmake)
if(NOT SUITE_MISSING MATCHES "^suite-nonexistent-qemu not found")
  message(FATAL_ERROR "the probe did not report the missing emulator: '${SUITE_MISSING}'")
endif()
