# Checker mode (SUITE_CHECKER_ONLY): the harness alone, for another machine
# (cmake/toolchains/harness-aarch64.cmake), to build the release's checker
# (release-check) for it. No target, no test, no suite.json: the checker
# reads the release's own configuration.
enable_language(C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
add_subdirectory(harness)
