# 32-bit ARM with hardware floating point, run under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
# This target's gcc makes Thumb-2 code by default, clang ARM code: clang is
# told to, so that both compilers' builds use the same instruction set.
list(APPEND SUITE_CLANG_FLAGS -mthumb)
