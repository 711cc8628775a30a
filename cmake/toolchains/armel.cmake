# 32-bit ARM, ARMv5TE with software floating point (Debian's armel), run
# under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
# This target's gcc makes ARM code for ARMv5TE by default; clang's default
# for the triple is an older CPU, so it is told the same architecture.
list(APPEND SUITE_CLANG_FLAGS -march=armv5te -mfloat-abi=soft)
