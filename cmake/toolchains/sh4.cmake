# 32-bit little-endian SuperH SH-4, built with the cross C library. Its
# programs are not run (the preset's SUITE_NOT_RUN says why).
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sh4)
