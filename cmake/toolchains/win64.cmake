# 64-bit x86 Windows console programs (PE32+), built with the mingw-w64 cross
# compiler and run under wine (its prefix and server: tools/wine-session).
# printf, puts and scanf are the platform C runtime's own (msvcrt.dll): the
# headers would otherwise put a replacement of the toolchain's in front of
# them for C99 code. The programs may use the calls of Windows 10, the
# version that wine presents by default. The linker's time stamp is left out of the PE header,
# so a rebuild gives the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_RC_COMPILER ${SUITE_TRIPLE}-windres)
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=0 -D_WIN32_WINNT=0x0A00")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
