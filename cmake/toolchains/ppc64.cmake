# 64-bit big-endian PowerPC with the ELFv1 ABI (functions named by their
# descriptors in .opd, calls through the TOC in r2), run under qemu-user
# with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64)
