# 64-bit ARM, run under qemu-user with the cross C library as its root.
set(SUITE_TARGET aarch64)
set(SUITE_TRIPLE aarch64-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-aarch64)
set(SUITE_PACKAGES "qemu-user gcc-aarch64-linux-gnu")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/aarch64-linux-gnu)
