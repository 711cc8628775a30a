# Shared by the per-target toolchain files: find the target's C compiler,
# binutils and emulator from the target's declaration (its preset in
# CMakePresets.json, which sets SUITE_TARGET, SUITE_TRIPLE, SUITE_EMULATOR,
# SUITE_SYSROOT and SUITE_PACKAGES), and say loudly what to install when one
# is missing.
include(${CMAKE_CURRENT_LIST_DIR}/../Targets.cmake)

# try_compile projects read this file again; they need the same facts.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES
     SUITE_TARGET SUITE_TRIPLE SUITE_EMULATOR SUITE_SYSROOT SUITE_PACKAGES SUITE_LIBRARY_DIR)

if(NOT SUITE_TRIPLE)
  message(FATAL_ERROR "No target declared: configure a target with its preset, e.g. cmake --preset sparc "
                      "(the presets in CMakePresets.json declare the targets).")
endif()
suite_probe_target(_suite_missing "${SUITE_TRIPLE}" "${SUITE_EMULATOR}" "${SUITE_PACKAGES}")
if(_suite_missing)
  list(JOIN SUITE_PACKAGES " " _suite_package_words)
  message(FATAL_ERROR "Target ${SUITE_TARGET}: ${_suite_missing}.\n"
                      "Run ./suite build as root to install it, or: apt-get install ${_suite_package_words}")
endif()

find_program(SUITE_CC NAMES ${SUITE_TRIPLE}-gcc NO_CACHE)
set(CMAKE_C_COMPILER ${SUITE_CC})
# The C++ compiler where the target has one (a program of several files, the
# dialog program, is C++); named by the triple like the C compiler, so the
# manifest records exactly which one built a binary.
find_program(SUITE_CXX NAMES ${SUITE_TRIPLE}-g++ NO_CACHE)
if(SUITE_CXX)
  set(CMAKE_CXX_COMPILER ${SUITE_CXX})
endif()
# Libraries beyond the C and C++ libraries come from the Debian packages of
# the target's architecture (SUITE_LIBRARY_DIR, their multiarch directory):
# pkg-config reads only their files there, never the build machine's.
if(SUITE_LIBRARY_DIR)
  set(ENV{PKG_CONFIG_LIBDIR} "${SUITE_LIBRARY_DIR}/pkgconfig:/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_AR ${SUITE_TRIPLE}-ar)
set(SUITE_NM ${SUITE_TRIPLE}-nm)
set(SUITE_OBJDUMP ${SUITE_TRIPLE}-objdump)
set(SUITE_OBJCOPY ${SUITE_TRIPLE}-objcopy)
# A build variant that compiles with clang (test/variants) runs it with these
# flags before the build's own; a target's file adds what clang needs beyond
# the triple to make what the target's gcc makes by default.
find_program(SUITE_CLANG NAMES clang-14 clang NO_CACHE)
set(SUITE_CLANG_FLAGS --target=${SUITE_TRIPLE})
suite_emulator_command(CMAKE_CROSSCOMPILING_EMULATOR "${SUITE_EMULATOR}" "${SUITE_SYSROOT}" "${SUITE_LIBRARY_DIR}"
                       ${SUITE_EMULATOR_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
