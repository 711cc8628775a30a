# 64-bit little-endian PowerPC with the ELFv2 ABI (a global and a local entry
# point per function, the TOC set up from r12), run under qemu-user with the
# cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
