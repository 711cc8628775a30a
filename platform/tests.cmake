# Tests of the platform: unit tests beside each folder's sources, and the
# resource reader's fuzz run and broken-resource corpus. The dialog program's
# tests are declared by its own folder, built beside this one.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test in this directory and below carries the label platform.
set_property(DIRECTORY APPEND PROPERTY LABELS platform)

add_executable(afx_res_tests
  res/res_file_test.cpp
  res/dialog_template_test.cpp
  res/icon_group_test.cpp
  res/version_info_test.cpp
  res/broken_corpus_test.cpp)

# The reader's tests see their test helper (res/test_bytes.h) and nothing of
# the layer.
target_include_directories(afx_res_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(afx_res_tests PRIVATE afx_res GTest::gtest_main)
target_compile_definitions(afx_res_tests PRIVATE
  AFX_RES_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/res/corpus")
gtest_discover_tests(afx_res_tests)

add_executable(afx_layer_tests
  layer/backend_host_test.cpp
  layer/handle_table_test.cpp
  layer/mapping_test.cpp
  layer/device_context_test.cpp
  layer/dialog_manager_test.cpp
  afx/framework_test.cpp)
target_link_libraries(afx_layer_tests PRIVATE afx afx_layer_internals GTest::gtest_main)
gtest_discover_tests(afx_layer_tests)

# The test programs compile without optimisation: the libraries they test
# are built as a program's are, and the tests' own code is mostly
# GoogleTest's templates, whose optimisation was most of their compile time.
target_compile_options(afx_res_tests PRIVATE -O0)
target_compile_options(afx_layer_tests PRIVATE -O0)

# The fuzz target is built with clang's libFuzzer, whatever compiler builds
# the rest; the test is a bounded run seeded with the corpus.
find_program(AFX_CLANGXX NAMES clang++ clang++-14)
if(AFX_CLANGXX)
  set(AFX_FUZZER ${CMAKE_CURRENT_BINARY_DIR}/fuzz/fuzz_resources)
  set(AFX_RES_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/res/byte_reader.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/res_file.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/dialog_template.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/icon_group.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/version_info.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/res/validate.cpp)
  add_custom_command(
    OUTPUT ${AFX_FUZZER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fuzz
    COMMAND ${AFX_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined
            -I${CMAKE_CURRENT_SOURCE_DIR}/res/include
            ${CMAKE_CURRENT_SOURCE_DIR}/res/fuzz_resources.cpp ${AFX_RES_SOURCES} -o ${AFX_FUZZER}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/fuzz_resources.cpp ${AFX_RES_SOURCES}
    COMMENT "Building the resource reader's fuzz target with libFuzzer"
    VERBATIM)
  add_custom_target(afx_fuzz_resources ALL DEPENDS ${AFX_FUZZER})
  set(AFX_FUZZ_SECONDS 20 CACHE STRING "Length of the bounded fuzz run in the tests, seconds")
  add_test(NAME res_fuzz_bounded
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/res/run_fuzz.sh ${AFX_FUZZER}
            ${CMAKE_CURRENT_SOURCE_DIR}/res/corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz_work ${AFX_FUZZ_SECONDS})
  # Started among the first tests (its COST): a fixed 20 s on one core,
  # which at the end of a run on two cores kept the other one waiting.
  set_tests_properties(res_fuzz_bounded PROPERTIES TIMEOUT 300 COST 30)
else()
  message(WARNING "clang++ not found: the resource reader's fuzz run is not built")
endif()
