# Tests of the dialog program, built in host mode beside the platform.
#
# Tests that run the program run it on every target that builds it (the
# deliverable's declaration, test/builds/dimtext.json), the staged
# test/<target>/dimtext under the target's emulator, as the target's
# declaration gives the command. On x86_64 they run the host build of the
# same sources while nothing is staged yet.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(PkgConfig REQUIRED)
pkg_check_modules(DIMTEXT_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(DIMTEXT_X11 REQUIRED IMPORTED_TARGET x11)

# Every test here carries the labels platform (the program is the platform's
# test in use) and dimtext.
set_property(DIRECTORY APPEND PROPERTY LABELS platform dimtext)

get_filename_component(DIMTEXT_STAGE_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/../.. ABSOLUTE)
set(DIMTEXT_STAGED_BINARY ${DIMTEXT_STAGE_ROOT}/x86_64/dimtext)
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

# The program run as a user runs it, on each target that builds it: its
# trace, its picture and its messages (<target>/dimtext/DimtextRun.*), its
# picture against x86_64's, pixel for pixel (<target>/dimtext/DimtextSamePicture.*),
# and its real window under a private Xvfb, driven with xdotool
# (<target>/dimtext/window). Labels: the target (dimtext and platform from the
# directory).
add_executable(dimtext_run_test dimtext_run_test.cpp)
target_link_libraries(dimtext_run_test PRIVATE PkgConfig::DIMTEXT_CAIRO GTest::gtest_main)
target_compile_definitions(dimtext_run_test PRIVATE
  DIMTEXT_ARTIFACTS="${DIMTEXT_ARTIFACTS}"
  DIMTEXT_REFERENCE_TRACE="${CMAKE_SOURCE_DIR}/test/cases/dimtext/paint.stdout")
add_dependencies(dimtext_run_test dimtext)

add_executable(dimtext_same_picture_test dimtext_same_picture_test.cpp)
target_link_libraries(dimtext_same_picture_test PRIVATE PkgConfig::DIMTEXT_CAIRO GTest::gtest_main)
target_compile_definitions(dimtext_same_picture_test PRIVATE
  DIMTEXT_SCRATCH="${CMAKE_CURRENT_BINARY_DIR}/same-picture")

add_executable(dimtext_request_close request_close.cpp)
target_link_libraries(dimtext_request_close PRIVATE PkgConfig::DIMTEXT_X11)

foreach(t ${SUITE_TARGETS})
  suite_skip_reason(_why dimtext ${t})
  if(_why)
    continue()  # the deliverable's conformance test shows the skip and its reason
  endif()
  suite_probe_target(_missing "${SUITE_T_${t}_TRIPLE}" "${SUITE_T_${t}_EMULATOR}" "${SUITE_T_${t}_PACKAGES}")
  if(_missing)
    continue()  # so does the target's: its toolchain is missing
  endif()
  suite_emulator_command(_emulator "${SUITE_T_${t}_EMULATOR}" "${SUITE_T_${t}_SYSROOT}"
                         "${SUITE_T_${t}_LIBRARY_DIR}")
  set(_staged ${DIMTEXT_STAGE_ROOT}/${t}/dimtext)
  set(_fallback "")
  if(t STREQUAL "x86_64")
    set(_fallback $<TARGET_FILE:dimtext>)
  endif()
  # How the tests run the program on this target (program_run.h).
  set(_run_config "target=${t}\nprogram=${_staged}\n")
  foreach(_word ${_emulator})
    string(APPEND _run_config "emulator=${_word}\n")
  endforeach()
  if(_fallback)
    string(APPEND _run_config "fallback=${_fallback}\n")
  else()
    string(APPEND _run_config "reference=${DIMTEXT_STAGED_BINARY}\n")
  endif()
  set(_run_config_file ${CMAKE_CURRENT_BINARY_DIR}/run-${t}.txt)
  file(GENERATE OUTPUT ${_run_config_file} CONTENT "${_run_config}")
  gtest_discover_tests(dimtext_run_test TEST_PREFIX "${t}/dimtext/"
    PROPERTIES ENVIRONMENT "DIMTEXT_RUN_CONFIG=${_run_config_file}" LABELS ${t} TIMEOUT 300)
  if(NOT _fallback)
    # Every target but the reference itself.
    gtest_discover_tests(dimtext_same_picture_test TEST_PREFIX "${t}/dimtext/"
      PROPERTIES ENVIRONMENT "DIMTEXT_RUN_CONFIG=${_run_config_file}" LABELS ${t} TIMEOUT 300)
  endif()
  # The system's font cache hidden, as on a fresh machine, where the
  # package scripts of a foreign architecture could not build its cache: the
  # program's cases, run as the harness runs them (as the program user when
  # root), still pass, with a cache of their own and nothing on standard
  # error. bubblewrap hides the cache in a mount namespace of this test's
  # alone, whatever an earlier run has left in the real one.
  add_test(NAME ${t}/dimtext/without-system-font-cache
    COMMAND bwrap --dev-bind / / --tmpfs /var/cache/fontconfig --
            $<TARGET_FILE:suite-harness> verify --config ${CMAKE_BINARY_DIR}/suite.json ${t} dimtext ${_staged})
  set_tests_properties(${t}/dimtext/without-system-font-cache PROPERTIES TIMEOUT 300 LABELS "dimtext;platform;${t}")
  add_test(NAME ${t}/dimtext/window
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window_test.sh ${t} ${_staged} "${_fallback}"
            $<TARGET_FILE:dimtext_request_close> ${DIMTEXT_ARTIFACTS} ${_emulator})
  set_tests_properties(${t}/dimtext/window PROPERTIES TIMEOUT 300 LABELS "dimtext;platform;${t}")
endforeach()

# Paint time per paint, offscreen: a benchmark that prints figures.
find_package(benchmark)
if(benchmark_FOUND)
  add_executable(dimtext_paint_bench dimtext_paint_bench.cpp dimtext_res.S)
  set_source_files_properties(dimtext_res.S TARGET_DIRECTORY dimtext_paint_bench PROPERTIES
    COMPILE_OPTIONS "-Wa,-I${CMAKE_CURRENT_BINARY_DIR}" OBJECT_DEPENDS ${DIMTEXT_RES})
  add_dependencies(dimtext_paint_bench dimtext_resources)
  target_link_libraries(dimtext_paint_bench PRIVATE dimtext_objects afx afx_layer_internals benchmark::benchmark)
endif()

# --- The same program on the system's own window and drawing services ------
# Built with Debian's mingw-w64 cross compiler from the same sources (the
# framework's and the program's), staged at test/win64/dimtext.exe and run
# under wine. Labels win64 and dimtext.
find_program(DIMTEXT_MINGW_CXX x86_64-w64-mingw32-g++ REQUIRED)
find_package(nlohmann_json REQUIRED)
include(ExternalProject)
set(DIMTEXT_WIN64_STAGED ${CMAKE_CURRENT_SOURCE_DIR}/../../win64/dimtext.exe)
set(DIMTEXT_WIN64_BUILD ${CMAKE_BINARY_DIR}/dimtext-win64)
get_filename_component(DIMTEXT_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/../../.. ABSOLUTE)
ExternalProject_Add(dimtext-win64
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
  BINARY_DIR ${DIMTEXT_WIN64_BUILD}
  LIST_SEPARATOR |
  CMAKE_ARGS -G Ninja
             -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/mingw64.cmake
             "-DSUITE_DELIVERABLE_FLAGS=-O2|-ffile-prefix-map=${DIMTEXT_ROOT}=.|-ffile-prefix-map=${DIMTEXT_WIN64_BUILD}=build"
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DIMTEXT_WIN64_BUILD}/dimtext.exe ${DIMTEXT_WIN64_STAGED}
  BUILD_ALWAYS ON)

# The resource script read with the system's headers gives the same bytes as
# read with our layer's constants.
add_test(NAME dimtext_win64_resources_match
  COMMAND sh -c "cd \"$1\" && x86_64-w64-mingw32-windres -O res -i dimtext.rc -o \"$2\" && cmp \"$2\" \"$3\""
          sh ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/dimtext-win64.res ${DIMTEXT_RES})

# The window under wine on a private Xvfb, then its picture against ours.
add_test(NAME dimtext_win64_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine_window_test.sh ${DIMTEXT_WIN64_STAGED} $<TARGET_FILE:dimtext>
          $<TARGET_FILE:dimtext_request_close> ${CMAKE_BINARY_DIR}/wine-dimtext ${DIMTEXT_ARTIFACTS})
set_tests_properties(dimtext_win64_window PROPERTIES
  TIMEOUT 900 SKIP_RETURN_CODE 77 FIXTURES_SETUP dimtext_win64_pictures RESOURCE_LOCK wine-dimtext)

add_executable(dimtext_win64_compare dimtext_win64_compare.cpp)
target_link_libraries(dimtext_win64_compare PRIVATE PkgConfig::DIMTEXT_CAIRO nlohmann_json::nlohmann_json GTest::gtest)
target_compile_definitions(dimtext_win64_compare PRIVATE
  DIMTEXT_STAGED="${DIMTEXT_STAGED_BINARY}" DIMTEXT_HOST="$<TARGET_FILE:dimtext>"
  DIMTEXT_ARTIFACTS="${DIMTEXT_ARTIFACTS}" DIMTEXT_CASES="${DIMTEXT_ROOT}/test/cases/dimtext.json")
add_dependencies(dimtext_win64_compare dimtext)
add_test(NAME dimtext_win64_picture COMMAND dimtext_win64_compare)

# The test programs compile without optimisation, as the harness's do: what
# they exercise (the program's objects, the layer) is built as the program
# is, and their own code is mostly GoogleTest's and cairo's templates and
# calls, whose optimisation was most of their compile time.
foreach(_test dimtext_resources_test dimtext_paint_test dimtext_run_test dimtext_same_picture_test
              dimtext_win64_compare)
  target_compile_options(${_test} PRIVATE -O0)
endforeach()
set_tests_properties(dimtext_win64_picture PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_REQUIRED dimtext_win64_pictures)
set_tests_properties(dimtext_win64_resources_match dimtext_win64_window dimtext_win64_picture
  PROPERTIES LABELS "dimtext;win64;platform")
