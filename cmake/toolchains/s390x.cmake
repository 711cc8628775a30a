# 64-bit IBM z/Architecture (big-endian), run under qemu-user with the cross
# C library as its root. Its gcc and clang 14 both make code for the same
# machine level by default (z196, __ARCH__ 9), so clang needs nothing beyond
# the triple.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
