# Target mode: builds every deliverable declared in test/builds for the
# target that the toolchain file names, then stages each binary at
# test/<target>/<deliverable> (with the target's program suffix) and records it in test/<target>/manifest.json.
# Each build variant that the target has (test/variants) is built beside
# them and staged at test/<target>/<variant>/<deliverable>, with its own
# test/<target>/<variant>/manifest.json.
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
set(SUITE_READ_CACHE "${CMAKE_SOURCE_DIR}/build/reads" CACHE PATH
    "What the tools print about each binary, kept by its content (shared by every build of the checkout)")

# Every flag that reaches the compiler comes from the toolchain file or from a
# build or variant declaration; no build type adds any of its own. Build paths
# are mapped out so that a rebuild anywhere gives the same bytes: the sources'
# directory, and the build directory, which debug information records as the
# compilation's directory (gcc applies the map given last first).
set(CMAKE_BUILD_TYPE "" CACHE STRING "" FORCE)
set(SUITE_COMMON_FLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -fdebug-prefix-map=${CMAKE_BINARY_DIR}=build)
separate_arguments(_suite_toolchain_c_flags UNIX_COMMAND "${CMAKE_C_FLAGS}")
separate_arguments(_suite_toolchain_link_flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")

# A user's variant (./suite build --variant-file): a build tree of its own
# that builds and stages that variant alone, with the user's compiler, so
# that the tree's builds and their staged binaries stay as they are. The
# harness has checked the user's file and written its declaration here, in
# the tree's format; SUITE_USER_COMPILER is the compiler it found for this
# target.
set(SUITE_USER_VARIANT "" CACHE FILEPATH "A user's variant declaration: build only it, with SUITE_USER_COMPILER")
set(SUITE_USER_COMPILER "" CACHE FILEPATH "The compiler of the user's variant, for this target")

suite_read_targets(${CMAKE_SOURCE_DIR}/CMakePresets.json)
suite_read_declarations()
suite_read_variants()
suite_target_variants(_suite_variants ${SUITE_TARGET} "${SUITE_VARIANTS}")
if(SUITE_USER_VARIANT)
  if(NOT SUITE_USER_COMPILER)
    message(FATAL_ERROR "SUITE_USER_VARIANT needs SUITE_USER_COMPILER: build it with ./suite build --variant-file")
  endif()
  suite_read_variant_file(${SUITE_USER_VARIANT})
  set(_suite_variants ${_v})
  set(SUITE_V_${_v}_COMMAND ${SUITE_USER_COMPILER})
endif()
# A quick build removes what an earlier full build staged of the variants it
# leaves out, so that test/<target> holds only what this build keeps up to
# date, never binaries of older sources.
if(NOT SUITE_FULL_BUILD AND NOT SUITE_USER_VARIANT)
  suite_full_build_only(_suite_left_out ${SUITE_TARGET})
  set(_suite_removed "")
  foreach(v ${_suite_left_out})
    if(EXISTS ${SUITE_STAGE_DIR}/${v})
      list(APPEND _suite_removed ${v})
      file(REMOVE_RECURSE ${SUITE_STAGE_DIR}/${v})
    endif()
  endforeach()
  if(_suite_removed)
    list(JOIN _suite_removed " " _suite_removed)
    message(STATUS "A quick build removed what a full build had staged in ${SUITE_STAGE_DIR} of the variants "
                   "only full builds make (./suite build --all): ${_suite_removed}")
  endif()
endif()
# A declared instruction-set family (SUITE_ISA) is for the harness, which
# reads it from the host build's suite.json (and from the stage plan, to
# read the code it stages); the target's build compiles the same whatever
# it is.
set(_suite_declared_isa "${SUITE_ISA}")
foreach(v ${_suite_variants})
  if(SUITE_V_${v}_COMPILER STREQUAL "clang" AND NOT SUITE_CLANG AND NOT SUITE_V_${v}_COMMAND)
    message(FATAL_ERROR "Variant ${v} compiles with clang, which is not installed: apt-get install clang "
                        "(tools/debian-packages.txt lists it; ./suite build installs it)")
  endif()
endforeach()

# The project's own libraries that the program `tgt` links, directly or
# through other libraries: the static and object libraries this tree builds
# (imported ones, such as the system's libraries found by pkg-config, are
# not the project's), as a JSON list of their archives and objects for the
# stage plan, from which the ground truth tells the project's functions.
# `objects_of`: the object library that holds the deliverable's own
# objects, which its plan entry lists as "objects".
function(_suite_libraries_json out tgt objects_of)
  set(_queue "")
  if(TARGET ${tgt})
    get_target_property(_queue ${tgt} LINK_LIBRARIES)
    if(NOT _queue)
      set(_queue "")
    endif()
  endif()
  set(_seen "")
  set(_items "")
  while(_queue)
    list(POP_FRONT _queue _lib)
    # A static library's private dependencies reach its users as LINK_ONLY.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
    if(NOT TARGET "${_lib}" OR _lib IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_lib})
    get_target_property(_imported ${_lib} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      list(APPEND _items "\"$<TARGET_FILE:${_lib}>\"")
    elseif(_type STREQUAL "OBJECT_LIBRARY" AND NOT _lib STREQUAL objects_of)
      list(APPEND _items "\"$<JOIN:$<TARGET_OBJECTS:${_lib}>,\"$<COMMA> \">\"")
    endif()
    get_target_property(_more ${_lib} INTERFACE_LINK_LIBRARIES)
    if(_more)
      list(APPEND _queue ${_more})
    endif()
  endwhile()
  list(JOIN _items ", " _joined)
  set(${out} "[${_joined}]" PARENT_SCOPE)
endfunction()

set(_plan_entries "")
set(_programs "")
set(_variant_outputs "")
set(_subdirs_added "")
set(_sep "")
# The rebuild from another path of a quick run builds the programs of one
# source file alone (SUITE_SINGLE_FILE_ONLY), leaving the dialog program,
# whose platform layer is most of a target's rebuild, to full runs.
set(SUITE_SINGLE_FILE_ONLY OFF CACHE BOOL "Build only the deliverables of one source file (the rebuild of a quick run)")
foreach(d ${SUITE_DELIVERABLES})
  suite_skip_reason(_why ${d} ${SUITE_TARGET})
  suite_variant_skip_reason(_no_variants ${d})
  if(_why OR (SUITE_USER_VARIANT AND _no_variants) OR (SUITE_SINGLE_FILE_ONLY AND SUITE_D_${d}_SUBDIR))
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
    set(_source test/source/${SUITE_D_${d}_SOURCE})
    set(_lang C)
    if(NOT SUITE_USER_VARIANT)
      add_library(${d}_objects OBJECT ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE})
      target_compile_options(${d}_objects PRIVATE ${_flags})
      add_executable(${d} $<TARGET_OBJECTS:${d}_objects>)
      target_link_options(${d} PRIVATE ${_link_flags})
    endif()
  endif()
  separate_arguments(_lang_flags UNIX_COMMAND "${CMAKE_${_lang}_FLAGS}")

  if(NOT SUITE_USER_VARIANT)
    set_target_properties(${d} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    list(APPEND _programs ${d})
    _suite_quote_list(_cflags_json ${_lang_flags} ${_flags})
    _suite_quote_list(_lflags_json ${_lang_flags} ${CMAKE_EXE_LINKER_FLAGS} ${_link_flags})
    _suite_libraries_json(_libraries_json ${d} ${d}_objects)
    string(APPEND _plan_entries "${_sep}
    {\"deliverable\": \"${d}\", \"source\": \"${_source}\",
     \"compiler\": \"${CMAKE_${_lang}_COMPILER}\", \"linker\": \"${CMAKE_${_lang}_COMPILER}\",
     \"compile_flags\": ${_cflags_json}, \"link_flags\": ${_lflags_json},
     \"binary\": \"$<TARGET_FILE:${d}>\",
     \"objects\": [\"$<JOIN:$<TARGET_OBJECTS:${d}_objects>,\"$<COMMA> \">\"],
     \"libraries\": ${_libraries_json}}")
    set(_sep ",")
  endif()

  # The variants of this deliverable.
  if(_no_variants)
    continue()
  endif()
  foreach(v ${_suite_variants})
    set(_out_dir ${CMAKE_BINARY_DIR}/bin/${v})
    set(_vflags ${_flags} ${SUITE_V_${v}_FLAGS})
    # The link takes the build's own flags (as the primary build's does) and
    # the variant's link flags; the variant's compile flags may be another
    # compiler's.
    set(_vlink_flags ${_link_flags} ${SUITE_V_${v}_LINK_FLAGS})
    # A level's variant: the build's optimisation option replaced by the
    # level, in its place. For clang the stand-ins apply to the build's other
    # flags and the level comes last, so that the level is clang's own.
    set(_level_last "")
    set(_primary_json "")
    if(SUITE_V_${v}_LEVEL)
      suite_level_flags(_leveled ${SUITE_V_${v}_LEVEL} ${_flags})
      suite_level_flags(_leveled_link ${SUITE_V_${v}_LEVEL} ${_link_flags})
      set(_vlink_flags ${_leveled_link} ${SUITE_V_${v}_LINK_FLAGS})
      if(SUITE_V_${v}_COMPILER STREQUAL "clang")
        list(FILTER _leveled EXCLUDE REGEX "^-O")
        set(_level_last ${SUITE_V_${v}_LEVEL})
      endif()
      set(_vflags ${_leveled} ${SUITE_V_${v}_FLAGS})
      # Staging compares it with the primary binary, which it may equal byte
      # for byte (the same compiler and flags).
      set(_primary_json ", \"primary\": \"$<TARGET_FILE:${d}>\"")
    endif()
    set(_symbols_from "")
    set(_strip_json "[]")
    set(_linker ${CMAKE_C_COMPILER})
    if(SUITE_V_${v}_STRIP)
      # The primary binary, its symbol table removed by the target's own tools.
      set(_binary ${_out_dir}/${d})
      set(_strip ${SUITE_OBJCOPY} --strip-all)
      add_custom_command(OUTPUT ${_binary}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
        COMMAND ${_strip} $<TARGET_FILE:${d}> ${_binary}
        DEPENDS ${d}
        COMMENT "Stripping ${d} (${v})"
        VERBATIM)
      list(APPEND _variant_outputs ${_binary})
      set(_compiler ${CMAKE_C_COMPILER})
      set(_objects "$<JOIN:$<TARGET_OBJECTS:${d}_objects>,\"$<COMMA> \">")
      set(_symbols_from "$<TARGET_FILE:${d}>")
      _suite_quote_list(_strip_json ${_strip})
      _suite_quote_list(_cflags_json ${_lang_flags} ${_flags})
      _suite_quote_list(_lflags_json ${_lang_flags} ${CMAKE_EXE_LINKER_FLAGS} ${_link_flags})
    elseif(SUITE_V_${v}_COMPILER STREQUAL "clang")
      # clang compiles (the toolchain file says how it names the target);
      # the target's gcc driver links, as for the primary build. A user's
      # variant names its own clang.
      set(_clang ${SUITE_CLANG})
      if(SUITE_V_${v}_COMMAND)
        set(_clang ${SUITE_V_${v}_COMMAND})
      endif()
      suite_variant_flags(_clang_flags ${v} ${_suite_toolchain_c_flags} ${SUITE_CLANG_FLAGS} ${_vflags})
      list(APPEND _clang_flags ${_level_last})
      set(_object ${CMAKE_BINARY_DIR}/objects/${v}/${d}.o)
      add_custom_command(OUTPUT ${_object}
        COMMAND ${_clang} ${_clang_flags} -MD -MF ${_object}.d
                -c ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE} -o ${_object}
        DEPENDS ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE}
        DEPFILE ${_object}.d
        COMMENT "Compiling ${d} with ${_clang}"
        VERBATIM)
      set_source_files_properties(${_object} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
      add_executable(${d}.${v} ${_object})
      set_target_properties(${d}.${v} PROPERTIES LINKER_LANGUAGE C)
      set(_compiler ${_clang})
      set(_objects "${_object}")
      _suite_quote_list(_cflags_json ${_clang_flags})
    elseif(SUITE_V_${v}_COMMAND)
      # A user's gcc driver for the target compiles with the toolchain's
      # flags and the build's, and links too: its objects may need its own
      # version's support library.
      set(_gcc ${SUITE_V_${v}_COMMAND})
      suite_variant_flags(_gcc_flags ${v} ${_lang_flags} ${_vflags})
      set(_object ${CMAKE_BINARY_DIR}/objects/${v}/${d}.o)
      set(_binary ${_out_dir}/${d}${CMAKE_EXECUTABLE_SUFFIX})
      set(_gcc_link_flags ${_lang_flags} ${CMAKE_EXE_LINKER_FLAGS} ${_vlink_flags})
      add_custom_command(OUTPUT ${_object}
        COMMAND ${_gcc} ${_gcc_flags} -MD -MF ${_object}.d
                -c ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE} -o ${_object}
        DEPENDS ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE}
        DEPFILE ${_object}.d
        COMMENT "Compiling ${d} with ${_gcc}"
        VERBATIM)
      add_custom_command(OUTPUT ${_binary}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
        COMMAND ${_gcc} ${_gcc_link_flags} ${_object} -o ${_binary}
        DEPENDS ${_object}
        COMMENT "Linking ${d} with ${_gcc}"
        VERBATIM)
      list(APPEND _variant_outputs ${_binary})
      set(_compiler ${_gcc})
      set(_linker ${_gcc})
      set(_objects "${_object}")
      _suite_quote_list(_cflags_json ${_gcc_flags})
      _suite_quote_list(_lflags_json ${_gcc_link_flags})
    else()
      # The target's gcc; new objects only where the variant's compile flags
      # differ from the build's.
      if(NOT "${_vflags}" STREQUAL "${_flags}")
        add_library(${d}.${v}_objects OBJECT ${CMAKE_SOURCE_DIR}/test/source/${SUITE_D_${d}_SOURCE})
        target_compile_options(${d}.${v}_objects PRIVATE ${_vflags})
        set(_objects_of ${d}.${v}_objects)
      else()
        set(_objects_of ${d}_objects)
        set(_vflags ${_flags})
      endif()
      add_executable(${d}.${v} $<TARGET_OBJECTS:${_objects_of}>)
      set(_compiler ${CMAKE_C_COMPILER})
      set(_objects "$<JOIN:$<TARGET_OBJECTS:${_objects_of}>,\"$<COMMA> \">")
      _suite_quote_list(_cflags_json ${_lang_flags} ${_vflags})
    endif()
    if(NOT SUITE_V_${v}_STRIP AND TARGET ${d}.${v})
      target_link_options(${d}.${v} PRIVATE ${_vlink_flags})
      set_target_properties(${d}.${v} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_out_dir} OUTPUT_NAME ${d})
      list(APPEND _programs ${d}.${v})
      set(_binary "$<TARGET_FILE:${d}.${v}>")
      _suite_quote_list(_lflags_json ${_lang_flags} ${CMAKE_EXE_LINKER_FLAGS} ${_vlink_flags})
    endif()
    # The program that links the variant's code: the primary one for a
    # stripped copy; none of the project's libraries for a user's gcc, whose
    # own command links the object alone.
    if(SUITE_V_${v}_STRIP)
      _suite_libraries_json(_libraries_json ${d} ${d}_objects)
    else()
      _suite_libraries_json(_libraries_json ${d}.${v} "${_objects_of}")
    endif()
    string(APPEND _variant_plan_${v} "${_variant_sep_${v}}
    {\"deliverable\": \"${d}\", \"source\": \"${_source}\",
     \"compiler\": \"${_compiler}\", \"linker\": \"${_linker}\",
     \"compile_flags\": ${_cflags_json}, \"link_flags\": ${_lflags_json}, \"strip\": ${_strip_json},
     \"binary\": \"${_binary}\", \"symbols_from\": \"${_symbols_from}\"${_primary_json},
     \"objects\": [\"${_objects}\"], \"libraries\": ${_libraries_json}}")
    set(_variant_sep_${v} ",")
  endforeach()
endforeach()

# The target's own compile and link settings, before any build's flags: what
# `suite-harness compile` and `roundtrip` use for code that names no build.
_suite_quote_list(_suite_target_cflags_json ${_suite_toolchain_c_flags} ${SUITE_COMMON_FLAGS})
_suite_quote_list(_suite_target_lflags_json ${_suite_toolchain_link_flags})

# Writes a stage plan for the harness: the target's facts, its compiler and
# settings, where its binaries are staged and one entry per binary;
# `variant_fields` names the build variant (and carries its declaration, so
# that its manifest says how it was made).
function(_suite_write_stage_plan file variant_fields stage_dir entries)
  file(GENERATE OUTPUT ${file} CONTENT "{
  \"target\": \"${SUITE_TARGET}\",
  ${variant_fields}
  \"triple\": \"${SUITE_TRIPLE}\",
  \"compiler\": \"${CMAKE_C_COMPILER}\",
  \"compile_flags\": ${_suite_target_cflags_json},
  \"link_flags\": ${_suite_target_lflags_json},
  \"newline\": \"${SUITE_NEWLINE}\",
  \"exe_suffix\": \"${SUITE_EXE_SUFFIX}\",
  \"objdump\": \"${SUITE_OBJDUMP}\",
  \"nm\": \"${SUITE_NM}\",
  \"isa\": \"${_suite_declared_isa}\",
  \"root\": \"${CMAKE_SOURCE_DIR}\",
  \"build_dir\": \"${CMAKE_BINARY_DIR}\",
  \"stage_dir\": \"${stage_dir}\",
  \"read_cache\": \"${SUITE_READ_CACHE}\",
  \"deliverables\": [${entries}
  ]
}
")
endfunction()

if(SUITE_USER_VARIANT)
  set(_plans "")
else()
  _suite_write_stage_plan(${CMAKE_BINARY_DIR}/stage-plan.json "\"variant\": \"\"," "${SUITE_STAGE_DIR}" "${_plan_entries}")
  set(_plans --plan ${CMAKE_BINARY_DIR}/stage-plan.json)
endif()
foreach(v ${_suite_variants})
  if(NOT DEFINED _variant_plan_${v})
    continue()
  endif()
  _suite_write_stage_plan(${CMAKE_BINARY_DIR}/stage-plan-${v}.json
    "\"variant\": \"${v}\",\n  \"variant_declaration\": ${SUITE_V_${v}_JSON},"
    "${SUITE_STAGE_DIR}/${v}" "${_variant_plan_${v}}")
  list(APPEND _plans --plan ${CMAKE_BINARY_DIR}/stage-plan-${v}.json)
endforeach()

# Staging runs only when something it reads has changed: a program or a
# stripped copy (a file-level dependency on each), a stage plan (written by
# file(GENERATE) only when its text changes) or the harness that stages and
# writes the ground truth. Its stamp records the last staging; a missing
# manifest (a staged directory removed by hand) stages again. So a build with
# nothing changed stages nothing and writes nothing in test/<target>.
set(_plan_files "")
set(_manifests "")
foreach(_plan_arg ${_plans})
  if(NOT _plan_arg STREQUAL "--plan")
    list(APPEND _plan_files ${_plan_arg})
  endif()
endforeach()
if(NOT SUITE_USER_VARIANT)
  list(APPEND _manifests ${SUITE_STAGE_DIR}/manifest.json)
endif()
foreach(v ${_suite_variants})
  if(DEFINED _variant_plan_${v})
    list(APPEND _manifests ${SUITE_STAGE_DIR}/${v}/manifest.json)
  endif()
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/staged.stamp
  BYPRODUCTS ${_manifests}
  COMMAND ${SUITE_HARNESS} stage ${_plans}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/staged.stamp
  DEPENDS ${_programs} ${_variant_outputs} ${_plan_files} ${SUITE_HARNESS}
  COMMENT "Staging ${SUITE_TARGET} binaries in ${SUITE_STAGE_DIR} (variants: ${_suite_variants})"
  VERBATIM)
add_custom_target(stage ALL DEPENDS ${CMAKE_BINARY_DIR}/staged.stamp)
