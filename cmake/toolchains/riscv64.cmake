# 64-bit RISC-V, run under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
# This target's gcc puts no object in the small-data section when it makes
# position-independent code (the default); clang puts objects of up to 8
# bytes there unless told not to.
list(APPEND SUITE_CLANG_FLAGS -msmall-data-limit=0)
