# 32-bit SPARC: the sparc64 cross compiler in -m32 mode with Debian's 32-bit
# SPARC C library. qemu's -L root must hold that library's loader under lib/,
# but the cross package keeps it in lib32/, so the declared sysroot
# (cmake/sysroots/sparc) has a lib that links to lib32.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sparc)
# CMake's link line starts with the compile flags, so -m32 reaches the link
# from here once; it is not repeated in the linker flags.
set(CMAKE_C_FLAGS_INIT "-m32")
# clang names the target sparc-linux-gnu, and would hand its assembly to the
# host's as; its own assembler makes the object instead.
set(SUITE_CLANG_FLAGS --target=sparc-linux-gnu -fintegrated-as)
