# 32-bit Motorola 68k (Debian's m68k: 68020 and up with a 68881 FPU),
# big-endian, run under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR m68k)
