# 32-bit x86 (i686), run under qemu-user with the cross C library as its root.
set(SUITE_TARGET i686)
set(SUITE_TRIPLE i686-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-i386)
set(SUITE_PACKAGES "qemu-user gcc-i686-linux-gnu")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/i686-linux-gnu)
