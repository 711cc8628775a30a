# 64-bit little-endian Alpha, run under qemu-user with the cross C library as
# its root. Debian's clang 14 has no Alpha back end: the preset builds no
# clang variant here, so no clang flags are set.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR alpha)
