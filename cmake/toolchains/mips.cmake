# 32-bit big-endian MIPS (o32), run under qemu-user with the cross C library as its root.
set(SUITE_TARGET mips)
set(SUITE_TRIPLE mips-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-mips)
set(SUITE_PACKAGES "qemu-user gcc-mips-linux-gnu")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/mips-linux-gnu)
