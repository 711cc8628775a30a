# Host mode: the harness and the platform layer for the build machine, one
# sub-build per target for the samples, and every test of the suite.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDecls.cmake)
include(ExternalProject)
enable_language(C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
enable_testing()

add_subdirectory(harness)
add_subdirectory(test/source/tests)
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/CMakeLists.txt)
  add_subdirectory(platform)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/test/source/dimtext/CMakeLists.txt)
  add_subdirectory(test/source/dimtext)
endif()

suite_read_declarations()

# Asks a target's toolchain file whether its compiler and emulator are here.
function(suite_probe_target out t)
  set(SUITE_PROBE ON)
  set(SUITE_MISSING "")
  include(${CMAKE_SOURCE_DIR}/cmake/toolchains/${t}.cmake)
  set(${out} "${SUITE_MISSING}" PARENT_SCOPE)
endfunction()

add_test(NAME toolchain/missing-compiler-or-emulator
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/tests/MissingToolchain.cmake)
set_tests_properties(toolchain/missing-compiler-or-emulator PROPERTIES LABELS "toolchain;unit")

# `./suite verify` on a binary that a user brings: another build of the same
# source passes every case; a program of another source fails (exit 1, not a
# harness error).
suite_probe_target(_suite_x86_64_missing x86_64)
if(NOT _suite_x86_64_missing)
  add_test(NAME verify/another-build-passes
    COMMAND suite-harness verify --root ${CMAKE_SOURCE_DIR} x86_64 argcase1 ${CMAKE_SOURCE_DIR}/test/x86_64/argcase2)
  add_test(NAME verify/wrong-binary-fails
    COMMAND sh -c "\"$0\" verify --root \"$1\" x86_64 argcase1 \"$1/test/x86_64/maskcase1\"; test $? -eq 1"
            $<TARGET_FILE:suite-harness> ${CMAKE_SOURCE_DIR})
  set_tests_properties(verify/another-build-passes verify/wrong-binary-fails PROPERTIES LABELS "verify;x86_64")
endif()

set(_harness $<TARGET_FILE:suite-harness>)
foreach(t ${SUITE_TARGETS})
  suite_probe_target(_missing ${t})
  if(_missing)
    message(WARNING "Target ${t} is skipped: ${_missing}")
  else()
    ExternalProject_Add(samples-${t}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_SOURCE_DIR}/build/${t}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} --preset ${t}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_SOURCE_DIR}/build/${t}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_CONFIGURE ON
      USES_TERMINAL_BUILD ON
      DEPENDS suite-harness)
    add_test(NAME reproducible/${t}
      COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTARGET=${t} -DHARNESS=${_harness}
              -DWORK=${CMAKE_BINARY_DIR}/reproducible/${t}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckReproducible.cmake)
    set_tests_properties(reproducible/${t} PROPERTIES LABELS "${t};reproducible" TIMEOUT 900)
  endif()

  # One conformance test per (target, deliverable); a deliverable that this
  # target cannot build is still listed, as skipped with the reason.
  foreach(d ${SUITE_DELIVERABLES})
    suite_skip_reason(_why ${d} ${t})
    if(_missing)
      set(_why "no toolchain: ${_missing}")
    endif()
    if(_why)
      add_test(NAME ${t}/${d}
        COMMAND suite-harness skip --root ${CMAKE_SOURCE_DIR} --target ${t} --deliverable ${d} --reason "${_why}")
      set_tests_properties(${t}/${d} PROPERTIES SKIP_RETURN_CODE 77)
    else()
      add_test(NAME ${t}/${d}
        COMMAND suite-harness check --root ${CMAKE_SOURCE_DIR} --target ${t} --deliverable ${d})
    endif()
    set_tests_properties(${t}/${d} PROPERTIES
      LABELS "${t};${SUITE_D_${d}_STEM};conformance" TIMEOUT 1800)
  endforeach()
endforeach()
