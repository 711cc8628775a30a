cmake_minimum_required(VERSION 3.25)
# Run by FullBuildVariants.cmake: a target that leaves an undeclared variant
# to full builds (SUITE_ALL_VARIANTS and SUITE_T_bad_FULL_RUN_VARIANTS given).
include(${BUILD_DECLS})
suite_full_run_variants(full bad "${SUITE_ALL_VARIANTS}")
