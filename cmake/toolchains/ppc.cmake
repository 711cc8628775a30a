# 32-bit PowerPC, run under qemu-user with the cross C library as its root.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
# The secure PLT that this target's gcc and C library use by default; without
# it clang's objects make the linker fall back to the old executable PLT.
list(APPEND SUITE_CLANG_FLAGS -msecure-plt)
