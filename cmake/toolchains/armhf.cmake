# 32-bit ARM, hard-float EABI, run under qemu-user with the cross C library as its root.
set(SUITE_TARGET armhf)
set(SUITE_TRIPLE arm-linux-gnueabihf)
set(SUITE_EMULATOR_NAME qemu-arm)
set(SUITE_PACKAGES "qemu-user gcc-arm-linux-gnueabihf")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/arm-linux-gnueabihf)
