# A target whose compiler or emulator is missing: the host build's probe gets
# the reason (and so lists the target's deliverables as skipped with it), and
# a direct configure of the target stops with a message naming the packages.
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)

suite_probe_target(missing suite-nonexistent-linux-gnu "" "gcc-suite-nonexistent;qemu-user")
if(NOT missing STREQUAL "suite-nonexistent-linux-gnu-gcc not found (Debian packages: gcc-suite-nonexistent qemu-user)")
  message(FATAL_ERROR "the probe did not report the missing compiler: '${missing}'")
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

suite_probe_target(missing x86_64-linux-gnu suite-nonexistent-qemu "qemu-user")
if(NOT missing MATCHES "^suite-nonexistent-qemu not found")
  message(FATAL_ERROR "the probe did not report the missing emulator: '${missing}'")
endif()

# Every declared target names a toolchain file that exists, and gives the
# facts the harness needs.
suite_read_targets(${CMAKE_CURRENT_LIST_DIR}/../../CMakePresets.json)
if(NOT SUITE_TARGETS)
  message(FATAL_ERROR "CMakePresets.json declares no target")
endif()
foreach(t ${SUITE_TARGETS})
  if(NOT EXISTS "${SUITE_T_${t}_TOOLCHAIN}")
    message(FATAL_ERROR "target ${t} is declared but ${SUITE_T_${t}_TOOLCHAIN} does not exist")
  endif()
  if(NOT SUITE_T_${t}_PACKAGES OR NOT SUITE_T_${t}_NEWLINE MATCHES "^(lf|crlf)$")
    message(FATAL_ERROR "target ${t}: SUITE_PACKAGES must name packages and SUITE_NEWLINE be lf or crlf")
  endif()
endforeach()
