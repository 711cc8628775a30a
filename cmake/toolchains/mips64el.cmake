# 64-bit little-endian MIPS with the n64 ABI, run under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mips64el)
# This target's gcc puts no object in the small-data section (its default
# -G 0); clang puts small objects there and reaches them from gp unless told
# not to, and in code without abicalls (ptrpick1) gp then holds whatever
# the C library's position-independent code left in it.
list(APPEND SUITE_CLANG_FLAGS -G0)
