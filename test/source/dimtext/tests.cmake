# Tests of the dialog program, built in host mode beside the platform.
#
# Tests that run the program use the staged deliverable when it exists
# (test/x86_64/dimtext), else the host build of the same sources.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DIMTEXT_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(DIMTEXT_X11 REQUIRED IMPORTED_TARGET x11)

# Every test here carries the labels platform (the program is the platform's
# test in use) and dimtext.
set_property(DIRECTORY APPEND PROPERTY LABELS platform dimtext)

set(DIMTEXT_STAGED_BINARY ${CMAKE_CURRENT_SOURCE_DIR}/../../x86_64/dimtext CACHE FILEPATH
    "The staged dialog program that the tests run when present")
set(DIMTEXT_ARTIFACTS ${CMAKE_BINARY_DIR}/artifacts/dimtext)
file(MAKE_DIRECTORY ${DIMTEXT_ARTIFACTS})

# The resources as compiled: exactly what the program's resource table says.
add_executable(dimtext_resources_test dimtext_resources_test.cpp)
target_link_libraries(dimtext_resources_test PRIVATE afx_res afx_layer GTest::gtest_main)
target_compile_definitions(dimtext_resources_test PRIVATE DIMTEXT_RES="${DIMTEXT_RES}")
add_dependencies(dimtext_resources_test dimtext_resources)
gtest_discover_tests(dimtext_resources_test)

# The committed icon is what the project's icon tool makes.
add_executable(dimtext_mkicon ${CMAKE_CURRENT_SOURCE_DIR}/../../../tools/mkicon/mkicon.cpp)
add_test(NAME dimtext_icon_matches_its_tool
  COMMAND sh -c "\"$1\" \"$2\" && cmp \"$2\" \"$3\"" sh $<TARGET_FILE:dimtext_mkicon>
          ${CMAKE_CURRENT_BINARY_DIR}/fresh.ico ${CMAKE_CURRENT_SOURCE_DIR}/res/dimtext.ico)


# The painter in process: repeated paints and injected failures.
add_executable(dimtext_paint_test dimtext_paint_test.cpp dimtext_res.S)
set_source_files_properties(dimtext_res.S TARGET_DIRECTORY dimtext_paint_test PROPERTIES
  COMPILE_OPTIONS "-Wa,-I${CMAKE_CURRENT_BINARY_DIR}" OBJECT_DEPENDS ${DIMTEXT_RES})
add_dependencies(dimtext_paint_test dimtext_resources)
target_link_libraries(dimtext_paint_test PRIVATE dimtext_objects afx afx_layer_internals GTest::gtest_main)
gtest_discover_tests(dimtext_paint_test)

# The program run as a user runs it: its trace, its picture, its messages.
add_executable(dimtext_run_test dimtext_run_test.cpp)
target_link_libraries(dimtext_run_test PRIVATE PkgConfig::DIMTEXT_CAIRO GTest::gtest_main)
target_compile_definitions(dimtext_run_test PRIVATE
  DIMTEXT_STAGED="${DIMTEXT_STAGED_BINARY}" DIMTEXT_HOST="$<TARGET_FILE:dimtext>"
  DIMTEXT_ARTIFACTS="${DIMTEXT_ARTIFACTS}")
add_dependencies(dimtext_run_test dimtext)
gtest_discover_tests(dimtext_run_test)

# The real window under a private Xvfb, driven with xdotool.
add_executable(dimtext_request_close request_close.cpp)
target_link_libraries(dimtext_request_close PRIVATE PkgConfig::DIMTEXT_X11)
add_test(NAME dimtext_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_test.sh ${DIMTEXT_STAGED_BINARY} $<TARGET_FILE:dimtext>
          $<TARGET_FILE:dimtext_request_close> ${DIMTEXT_ARTIFACTS})
set_tests_properties(dimtext_window PROPERTIES TIMEOUT 120)

# Paint time per paint, offscreen: a benchmark that prints figures.
find_package(benchmark)
if(benchmark_FOUND)
  add_executable(dimtext_paint_bench dimtext_paint_bench.cpp dimtext_res.S)
  set_source_files_properties(dimtext_res.S TARGET_DIRECTORY dimtext_paint_bench PROPERTIES
    COMPILE_OPTIONS "-Wa,-I${CMAKE_CURRENT_BINARY_DIR}" OBJECT_DEPENDS ${DIMTEXT_RES})
  add_dependencies(dimtext_paint_bench dimtext_resources)
  target_link_libraries(dimtext_paint_bench PRIVATE dimtext_objects afx afx_layer_internals benchmark::benchmark)
endif()
