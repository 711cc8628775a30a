# Target mode: builds every deliverable declared in test/builds for the
# target that the toolchain file names, then stages each binary at
# test/<target>/<deliverable> (with the target's program suffix) and records it in test/<target>/manifest.json.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDecls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
enable_language(C)
if(CMAKE_CXX_COMPILER)
  enable_language(CXX)
endif()

set(SUITE_HARNESS "" CACHE FILEPATH "The harness program, built by the host preset")
if(NOT EXISTS "${SUITE_HARNESS}")
  message(FATAL_ERROR "The harness (${SUITE_HARNESS}) is not built yet; it stages the binaries.\n"
                      "Run ./suite build, or cmake --preset host && cmake --build --preset host first.")
endif()
set(SUITE_STAGE_DIR "${CMAKE_SOURCE_DIR}/test/${SUITE_TARGET}" CACHE PATH "Where the binaries are staged")

# Every flag that reaches the compiler comes from the toolchain file or from a
# build declaration; no build type adds any of its own. Build paths are mapped
# out so that a rebuild anywhere gives the same bytes.
set(CMAKE_BUILD_TYPE "" CACHE STRING "" FORCE)
set(SUITE_COMMON_FLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
separate_arguments(_suite_toolchain_c_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
separate_arguments(_suite_toolchain_link_flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")

suite_read_targets(${CMAKE_SOURCE_DIR}/CMakePresets.json)
suite_read_declarations()

function(_suite_json_array out)
  set(quoted "")
  foreach(item ${ARGN})
    string(REPLACE "\\" "\\\\" item "${item}")
    string(REPLACE "\"" "\\\"" item "${item}")
    list(APPEND quoted "\"${item}\"")
  endforeach()
  list(JOIN quoted ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

set(_plan_entries "")
set(_programs "")
set(_subdirs_added "")
set(_sep "")
foreach(d ${SUITE_DELIVERABLES})
  suite_skip_reason(_why ${d} ${SUITE_TARGET})
  if(_why)
    continue()
  endif()
  set(_flags ${SUITE_COMMON_FLAGS} ${SUITE_D_${d}_FLAGS} ${SUITE_D_${d}_FLAGS_ON_${SUITE_TARGET}})
  set(_link_flags ${SUITE_D_${d}_FLAGS} ${SUITE_D_${d}_FLAGS_ON_${SUITE_TARGET}} ${SUITE_D_${d}_LINK_FLAGS})
  if(SUITE_D_${d}_SUBDIR)
    # The subdirectory defines the executable <d> and the OBJECT library
    # <d>_objects that holds the program's own code.
    set(SUITE_DELIVERABLE_FLAGS ${_flags})
    set(SUITE_DELIVERABLE_LINK_FLAGS ${_link_flags})
    if(NOT SUITE_D_${d}_SUBDIR IN_LIST _subdirs_added)
      add_subdirectory(${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SUBDIR}
                       ${CMAKE_BINARY_DIR}/source/${SUITE_D_${d}_SUBDIR})
      list(APPEND _subdirs_added ${SUITE_D_${d}_SUBDIR})
    endif()
    set(_source test/source/${SUITE_D_${d}_SUBDIR})
    set(_lang CXX)
  else()
    add_library(${d}_objects OBJECT ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE})
    target_compile_options(${d}_objects PRIVATE ${_flags})
    add_executable(${d} $<TARGET_OBJECTS:${d}_objects>)
    target_link_options(${d} PRIVATE ${_link_flags})
    set(_source test/source/${SUITE_D_${d}_SOURCE})
    set(_lang C)
  endif()
  set_target_properties(${d} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  list(APPEND _programs ${d})

  separate_arguments(_lang_flags UNIX_COMMAND "${CMAKE_${_lang}_FLAGS}")
  _suite_json_array(_cflags_json ${_lang_flags} ${_flags})
  _suite_json_array(_lflags_json ${_lang_flags} ${CMAKE_EXE_LINKER_FLAGS} ${_link_flags})
  string(APPEND _plan_entries "${_sep}
    {\"deliverable\": \"${d}\", \"source\": \"${_source}\",
     \"compiler\": \"${CMAKE_${_lang}_COMPILER}\",
     \"compile_flags\": ${_cflags_json}, \"link_flags\": ${_lflags_json},
     \"binary\": \"$<TARGET_FILE:${d}>\",
     \"objects\": [\"$<JOIN:$<TARGET_OBJECTS:${d}_objects>,\"$<COMMA> \">\"]}")
  set(_sep ",")
endforeach()

file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/stage-plan.json CONTENT "{
  \"target\": \"${SUITE_TARGET}\",
  \"triple\": \"${SUITE_TRIPLE}\",
  \"newline\": \"${SUITE_NEWLINE}\",
  \"exe_suffix\": \"${SUITE_EXE_SUFFIX}\",
  \"objdump\": \"${SUITE_OBJDUMP}\",
  \"root\": \"${CMAKE_SOURCE_DIR}\",
  \"stage_dir\": \"${SUITE_STAGE_DIR}\",
  \"deliverables\": [${_plan_entries}
  ]
}
")

add_custom_target(stage ALL
  COMMAND ${SUITE_HARNESS} stage --plan ${CMAKE_BINARY_DIR}/stage-plan.json
  DEPENDS ${_programs}
  COMMENT "Staging ${SUITE_TARGET} binaries in ${SUITE_STAGE_DIR}"
  VERBATIM)
