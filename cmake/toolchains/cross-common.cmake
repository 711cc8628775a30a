# Shared by the per-target toolchain files: find the target's C compiler and
# binutils, and say loudly what to install when the compiler is missing.
#
# Input variables: SUITE_TARGET (directory name under test/), SUITE_TRIPLE
# (tool prefix), SUITE_PACKAGES (Debian packages that provide the compiler).
# When SUITE_PROBE is set (the host build only asks whether the target can
# be built), a missing compiler sets SUITE_MISSING instead of failing.

find_program(SUITE_CC NAMES ${SUITE_TRIPLE}-gcc NO_CACHE)
if(SUITE_EMULATOR_NAME)
  find_program(SUITE_EMULATOR NAMES ${SUITE_EMULATOR_NAME} NO_CACHE)
endif()
if(NOT SUITE_CC)
  set(SUITE_MISSING "${SUITE_TRIPLE}-gcc not found (Debian packages: ${SUITE_PACKAGES})")
elseif(SUITE_EMULATOR_NAME AND NOT SUITE_EMULATOR)
  set(SUITE_MISSING "${SUITE_EMULATOR_NAME} not found (Debian packages: ${SUITE_PACKAGES})")
endif()
if(SUITE_MISSING)
  if(SUITE_PROBE)
    return()
  endif()
  message(FATAL_ERROR "Target ${SUITE_TARGET}: ${SUITE_MISSING}.\n"
                      "Run ./suite build as root to install it, or: apt-get install ${SUITE_PACKAGES}")
endif()

set(CMAKE_C_COMPILER ${SUITE_CC})
set(CMAKE_AR ${SUITE_TRIPLE}-ar)
set(SUITE_NM ${SUITE_TRIPLE}-nm)
set(SUITE_OBJDUMP ${SUITE_TRIPLE}-objdump)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
