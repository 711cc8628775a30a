# 64-bit x86, the build machine itself: a native build that runs directly,
# so there is no emulator. Its compilers are still named by their triple so
# the manifest records exactly which one built the binaries.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
