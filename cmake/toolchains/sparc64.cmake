# 64-bit SPARC (V9), the sparc64 cross compiler's own ABI, run under
# qemu-user with the cross C library as its root (its loader is lib64/).
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR sparc64)
# This target's gcc makes position-dependent code in the medlow code model
# (an address is sethi %hi and or %lo of it); clang 14's default for the
# triple is the 44-bit model (sethi %h44, or %m44, sllx 12, or %l44), so it
# is told the same model.
list(APPEND SUITE_CLANG_FLAGS -mcmodel=medlow)
