# 32-bit SPARC: the sparc64 cross compiler in -m32 mode with Debian's 32-bit SPARC C library.
# qemu's -L root must hold that library's loader under lib/, but the cross
# package keeps it in lib32/, so cmake/sysroots/sparc/lib links to lib32.
set(SUITE_TARGET sparc)
set(SUITE_TRIPLE sparc64-linux-gnu)
set(SUITE_EMULATOR_NAME qemu-sparc32plus)
set(SUITE_PACKAGES "qemu-user gcc-sparc64-linux-gnu libc6-dev-sparc-sparc64-cross lib32gcc-12-dev-sparc64-cross")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sparc)
cmake_path(SET SUITE_SPARC_ROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../sysroots/sparc")
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_EMULATOR} -L ${SUITE_SPARC_ROOT})
