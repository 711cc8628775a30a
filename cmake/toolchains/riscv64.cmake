# 64-bit RISC-V (lp64d), run under qemu-user with the cross C library as its root.
set(SUITE_TARGET riscv64)
set(SUITE_TRIPLE riscv64-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-riscv64)
set(SUITE_PACKAGES "qemu-user gcc-riscv64-linux-gnu")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L /usr/riscv64-linux-gnu)
