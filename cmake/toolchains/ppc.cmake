# 32-bit big-endian PowerPC, run under qemu-user with the cross C library as its root.
set(SUITE_TARGET ppc)
set(SUITE_TRIPLE powerpc-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-ppc)
set(SUITE_PACKAGES "qemu-user gcc-powerpc-linux-gnu")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/powerpc-linux-gnu)
