# 64-bit x86, the build machine itself: a native build that runs directly,
# so there is no emulator. Its compiler is still named by its triple so the
# manifest records exactly which one built the binaries.
set(SUITE_TARGET x86_64)
set(SUITE_TRIPLE x86_64-linux-gnu)
set(SUITE_PACKAGES "gcc g++")
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
if(SUITE_MISSING)
  return()
endif()
find_program(SUITE_CXX NAMES ${SUITE_TRIPLE}-g++ NO_CACHE)
if(SUITE_CXX)
  set(CMAKE_CXX_COMPILER ${SUITE_CXX})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "")
