# Reads the build declarations in test/builds/*.json: one file per source,
# listing every deliverable built from it and the settings of each build.
# This is the one reader of those files: the host build passes what it read
# to the harness in build/host/suite.json.
#
# suite_read_declarations() needs SUITE_TARGETS (cmake/Targets.cmake) to check
# the targets that "flags_on" names. After it, SUITE_DELIVERABLES lists every
# deliverable, and for each deliverable D:
#   SUITE_D_<D>_STEM        name of its declaration (and of its case table)
#   SUITE_D_<D>_SOURCE      source file, relative to test/source
#   SUITE_D_<D>_SUBDIR      CMake subdirectory under test/source that defines
#                           the program instead (optional)
#   SUITE_D_<D>_FLAGS       compiler flags that set this build apart
#   SUITE_D_<D>_FLAGS_ON_<T> further compiler flags for target T only, from
#                           "flags_on": {"<T>": [...]}, where that target's
#                           compiler needs a setting to make the build's shape
#   SUITE_D_<D>_LINK_FLAGS  extra linker flags (optional)
#   SUITE_D_<D>_TARGETS     targets it is built for (empty: all)
#   SUITE_D_<D>_SKIP_REASON why the other targets do not build it
#   SUITE_D_<D>_NOT_ON      targets that do not build it, although it names
#                           no "targets" or names them (from "not_on":
#                           {"<target>": "why"}), each with its reason in
#                           SUITE_D_<D>_NOT_ON_<target>
#   SUITE_D_<D>_JSON        the build's own entry, as written
#
# It also reads the build variants, one declaration per variant in
# test/variants/<name>.json: every console deliverable is built once more on
# every target that has the variant, in a way the variant declares. After
# suite_read_variants(), SUITE_ALL_VARIANTS lists them (those of test/variants by name, then the levels' of test/levels.json), and for
# each variant V:
#   SUITE_V_<V>_COMPILER    "gcc" (the target's own compiler) or "clang"
#   SUITE_V_<V>_FLAGS       compile flags added after the build's own
#   SUITE_V_<V>_LINK_FLAGS  link flags added after the build's own
#   SUITE_V_<V>_STRIP       ON: the primary binary, symbol table removed
#   SUITE_V_<V>_STAND_INS   gcc flags the other compiler takes in another form
#                           (or not at all); the words that replace the I-th
#                           are in SUITE_V_<V>_STAND_IN_<I> (none: dropped)
#   SUITE_V_<V>_LEVEL       the optimisation option that replaces the build's
#                           own (empty: the build's own is kept)
#   SUITE_V_<V>_JSON        the declaration as written (for a level's
#                           variant, as the axis makes it)
# Each variant is built for the deliverables that are built from a single C
# source; a program of several files (cmake_subdirectory) has no variants.
#
# The optimisation-level axis, test/levels.json, declares one variant per
# compiler and level at once: <compiler>_o<level> (gcc_o2, clang_os, ...),
# each the build's own flags with its optimisation option replaced by the
# level. Its "keeps" names every other flag a build declares, with why a
# level keeps it: a build's flag it does not name stops the configure.
#
# A key that this reader does not know stops the configure, so that a
# mistyped key cannot silently drop a setting.

set(SUITE_DECLARATION_KEYS source cmake_subdirectory targets skip_reason not_on builds note)
set(SUITE_BUILD_KEYS deliverable flags link_flags flags_on shapes note)
set(SUITE_VARIANT_KEYS note compiler flags flags_note link_flags strip static debug_info stand_ins
    leaves_out_labels rules_off)
set(SUITE_STAND_IN_KEYS flag with reason)
set(SUITE_LEVELS_KEYS note levels compilers keeps shapes shapes_note rules_off leaves_out_labels)
set(SUITE_LEVELS_COMPILER_KEYS compiler note like)
set(SUITE_LEVELS_KEEPS_KEYS note flags)
set(SUITE_VARIANT_COMPILERS gcc clang)

# <out>: <value> as a JSON string, and a list as a JSON array of strings.
function(_suite_quote out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

# Sets the member at the path ARGN of the JSON in variable <json_var> to the
# string <value>.
function(_suite_json_set_string json_var value)
  _suite_quote(q "${value}")
  string(JSON result SET "${${json_var}}" ${ARGN} "${q}")
  set(${json_var} "${result}" PARENT_SCOPE)
endfunction()

function(_suite_quote_list out)
  set(items "")
  foreach(item ${ARGN})
    _suite_quote(q "${item}")
    list(APPEND items "${q}")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(_suite_json_list out json)
  set(items "")
  string(JSON kind ERROR_VARIABLE err TYPE "${json}" ${ARGN})
  if(NOT err AND NOT kind STREQUAL "ARRAY")
    list(JOIN ARGN "." where)
    message(FATAL_ERROR "'${where}' must be a list of strings")
  endif()
  if(NOT err)
    string(JSON n LENGTH "${json}" ${ARGN})
    if(n GREATER 0)
      math(EXPR last "${n} - 1")
      foreach(i RANGE ${last})
        string(JSON item GET "${json}" ${ARGN} ${i})
        list(APPEND items "${item}")
      endforeach()
    endif()
  endif()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

function(_suite_json_optional out json)
  string(JSON value ERROR_VARIABLE err GET "${json}" ${ARGN})
  if(err)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Stops with the file and the key when the object <json> at ARGN has a key
# not in the list named by <known>.
function(_suite_require_known_keys file known json)
  string(JSON n LENGTH "${json}" ${ARGN})
  if(n EQUAL 0)
    return()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${json}" ${ARGN} ${i})
    if(NOT key IN_LIST ${known})
      list(JOIN ARGN "." where)
      list(JOIN ${known} ", " known_words)
      message(FATAL_ERROR "${file}: unknown key '${key}' in '${where}' (known: ${known_words})")
    endif()
  endforeach()
endfunction()

# Sets <out> to the declaration files test/<dir>/*.json in name order; a
# changed, added or removed one configures again.
function(_suite_declaration_files out dir)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/${dir}/*.json)
  list(SORT files)
  foreach(file ${files})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

macro(suite_read_declarations)
  _suite_declaration_files(_suite_decls builds)
  set(SUITE_DELIVERABLES "")
  foreach(_decl ${_suite_decls})
    get_filename_component(_stem ${_decl} NAME_WE)
    file(READ ${_decl} _json)
    _suite_require_known_keys(${_decl} SUITE_DECLARATION_KEYS "${_json}")
    _suite_json_optional(_source "${_json}" source)
    _suite_json_optional(_subdir "${_json}" cmake_subdirectory)
    if(NOT _source)
      message(FATAL_ERROR "${_decl}: 'source' names the sample's source and is required")
    endif()
    _suite_json_list(_targets "${_json}" targets)
    _suite_json_optional(_skip "${_json}" skip_reason)
    if(_targets AND NOT _skip)
      message(FATAL_ERROR "${_decl}: 'targets' limits the build, so 'skip_reason' must say why")
    endif()
    # "not_on": {"<target>": "why it is not built there"}
    set(_not_on "")
    string(JSON _n_not_on ERROR_VARIABLE _err LENGTH "${_json}" not_on)
    if(NOT _err AND _n_not_on GREATER 0)
      math(EXPR _last_not_on "${_n_not_on} - 1")
      foreach(_k RANGE ${_last_not_on})
        string(JSON _t MEMBER "${_json}" not_on ${_k})
        string(JSON _why GET "${_json}" not_on ${_t})
        if(_why STREQUAL "")
          message(FATAL_ERROR "${_decl}: 'not_on' must say why ${_t} does not build it")
        endif()
        list(APPEND _not_on ${_t})
        set(_not_on_${_t} "${_why}")
      endforeach()
    endif()
    string(JSON _nbuilds LENGTH "${_json}" builds)
    math(EXPR _last "${_nbuilds} - 1")
    foreach(_i RANGE ${_last})
      _suite_require_known_keys(${_decl} SUITE_BUILD_KEYS "${_json}" builds ${_i})
      string(JSON _d GET "${_json}" builds ${_i} deliverable)
      if(_d IN_LIST SUITE_DELIVERABLES)
        message(FATAL_ERROR "${_decl}: deliverable ${_d} is declared twice")
      endif()
      list(APPEND SUITE_DELIVERABLES ${_d})
      set(SUITE_D_${_d}_STEM ${_stem})
      set(SUITE_D_${_d}_SOURCE "${_source}")
      set(SUITE_D_${_d}_SUBDIR "${_subdir}")
      set(SUITE_D_${_d}_TARGETS "${_targets}")
      set(SUITE_D_${_d}_SKIP_REASON "${_skip}")
      set(SUITE_D_${_d}_NOT_ON "${_not_on}")
      foreach(_t ${_not_on})
        set(SUITE_D_${_d}_NOT_ON_${_t} "${_not_on_${_t}}")
      endforeach()
      string(JSON SUITE_D_${_d}_JSON GET "${_json}" builds ${_i})
      _suite_json_list(SUITE_D_${_d}_FLAGS "${_json}" builds ${_i} flags)
      _suite_json_list(SUITE_D_${_d}_LINK_FLAGS "${_json}" builds ${_i} link_flags)
      _suite_json_optional(_flags_on "${_json}" builds ${_i} flags_on)
      if(_flags_on)
        string(JSON _ntargets LENGTH "${_flags_on}")
        if(_ntargets GREATER 0)
          math(EXPR _lastt "${_ntargets} - 1")
          foreach(_k RANGE ${_lastt})
            string(JSON _t MEMBER "${_flags_on}" ${_k})
            if(NOT _t IN_LIST SUITE_TARGETS)
              message(FATAL_ERROR "${_decl}: ${_d}: 'flags_on' names ${_t}, which is no target (${SUITE_TARGETS})")
            endif()
            _suite_json_list(SUITE_D_${_d}_FLAGS_ON_${_t} "${_flags_on}" ${_t})
          endforeach()
        endif()
      endif()
    endforeach()
  endforeach()
endmacro()

# Sets <out> to the reason deliverable <d> is not built for target <t>, or to
# the empty string when it is.
function(suite_skip_reason out d t)
  set(reason "")
  if(t IN_LIST SUITE_D_${d}_NOT_ON)
    set(reason "${SUITE_D_${d}_NOT_ON_${t}}")
  elseif(SUITE_D_${d}_TARGETS AND NOT t IN_LIST SUITE_D_${d}_TARGETS)
    set(reason "${SUITE_D_${d}_SKIP_REASON}")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

macro(suite_read_variants)
  _suite_declaration_files(_suite_variant_files variants)
  set(SUITE_ALL_VARIANTS "")
  foreach(_file ${_suite_variant_files})
    suite_read_variant_file(${_file})
  endforeach()
  _suite_read_levels()
endmacro()

# <out>: <flags> with the optimisation option (-O, -O0 ... -Os) replaced by
# <level> in its place, or <level> added last where they have none.
function(suite_level_flags out level)
  set(result "")
  set(replaced OFF)
  foreach(flag ${ARGN})
    if(flag MATCHES "^-O([0-3sgz]|fast)?$")
      if(NOT replaced)
        list(APPEND result ${level})
        set(replaced ON)
      endif()
    else()
      list(APPEND result "${flag}")
    endif()
  endforeach()
  if(NOT replaced)
    list(APPEND result ${level})
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Reads test/levels.json (see the top of this file) and adds its variants to
# SUITE_ALL_VARIANTS, compiler by compiler in the file's order, each level in
# the file's order.
macro(_suite_read_levels)
  set(_lfile ${CMAKE_SOURCE_DIR}/test/levels.json)
  if(EXISTS ${_lfile})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_lfile})
    file(READ ${_lfile} _ljson)
    _suite_require_known_keys(${_lfile} SUITE_LEVELS_KEYS "${_ljson}")
    _suite_json_list(_levels "${_ljson}" levels)
    foreach(_level ${_levels})
      if(NOT _level MATCHES "^-O[0-3sgz]$")
        message(FATAL_ERROR "${_lfile}: level '${_level}' is not an optimisation option (-O0 ... -O3, -Os, -Og, -Oz)")
      endif()
    endforeach()
    _suite_require_known_keys(${_lfile} SUITE_LEVELS_KEEPS_KEYS "${_ljson}" keeps)
    string(JSON _kept_json GET "${_ljson}" keeps flags)
    # Every flag a build declares, but its optimisation option, must be kept
    # with a reason.
    foreach(_d ${SUITE_DELIVERABLES})
      set(_d_flags ${SUITE_D_${_d}_FLAGS})
      foreach(_t ${SUITE_TARGETS})
        list(APPEND _d_flags ${SUITE_D_${_d}_FLAGS_ON_${_t}})
      endforeach()
      foreach(_flag ${_d_flags})
        if(_flag MATCHES "^-O")
          continue()
        endif()
        string(JSON _why ERROR_VARIABLE _err GET "${_kept_json}" "${_flag}")
        if(_err OR _why STREQUAL "")
          message(FATAL_ERROR "${_lfile}: build ${_d} declares the flag '${_flag}', which 'keeps.flags' does not "
                              "name: say why a level's build keeps it (or what else it does)")
        endif()
      endforeach()
    endforeach()
    _suite_json_optional(_shapes "${_ljson}" shapes)
    if(NOT _shapes STREQUAL "reported")
      message(FATAL_ERROR "${_lfile}: 'shapes' must be \"reported\": a level's build is not the one that declares the shapes")
    endif()
    string(JSON _left_out ERROR_VARIABLE _err GET "${_ljson}" leaves_out_labels)
    string(JSON _ncompilers LENGTH "${_ljson}" compilers)
    math(EXPR _lastc "${_ncompilers} - 1")
    foreach(_c RANGE ${_lastc})
      _suite_require_known_keys(${_lfile} SUITE_LEVELS_COMPILER_KEYS "${_ljson}" compilers ${_c})
      _suite_json_optional(_compiler "${_ljson}" compilers ${_c} compiler)
      if(NOT _compiler IN_LIST SUITE_VARIANT_COMPILERS)
        message(FATAL_ERROR "${_lfile}: compilers.${_c}: compiler '${_compiler}' is not one of: ${SUITE_VARIANT_COMPILERS}")
      endif()
      _suite_json_optional(_cnote "${_ljson}" compilers ${_c} note)
      _suite_json_optional(_like "${_ljson}" compilers ${_c} like)
      if(NOT _cnote)
        message(FATAL_ERROR "${_lfile}: compilers.${_c}.note must say what compiles")
      endif()
      if(_like AND NOT (_like IN_LIST SUITE_ALL_VARIANTS AND SUITE_V_${_like}_COMPILER STREQUAL _compiler))
        message(FATAL_ERROR "${_lfile}: compilers.${_c}.like names '${_like}', which is no variant of "
                            "test/variants compiled by ${_compiler}")
      endif()
      foreach(_level ${_levels})
        string(TOLOWER "${_level}" _v)
        string(REPLACE "-" "" _v "${_compiler}_${_v}")
        if(_v IN_LIST SUITE_ALL_VARIANTS)
          message(FATAL_ERROR "${_lfile}: the level ${_level} of ${_compiler} makes the variant ${_v}, which "
                              "test/variants declares too")
        endif()
        if(_like)
          set(_decl "${SUITE_V_${_like}_JSON}")
          set(SUITE_V_${_v}_FLAGS ${SUITE_V_${_like}_FLAGS})
          set(SUITE_V_${_v}_LINK_FLAGS ${SUITE_V_${_like}_LINK_FLAGS})
          set(SUITE_V_${_v}_STAND_INS "${SUITE_V_${_like}_STAND_INS}")
          list(LENGTH SUITE_V_${_like}_STAND_INS _n)
          if(_n GREATER 0)
            math(EXPR _last "${_n} - 1")
            foreach(_i RANGE ${_last})
              set(SUITE_V_${_v}_STAND_IN_${_i} ${SUITE_V_${_like}_STAND_IN_${_i}})
            endforeach()
          endif()
        else()
          set(_decl "{}")
          set(SUITE_V_${_v}_FLAGS "")
          set(SUITE_V_${_v}_LINK_FLAGS "")
          set(SUITE_V_${_v}_STAND_INS "")
        endif()
        _suite_json_set_string(_decl "${_cnote}, at ${_level} in place of the build's own optimisation option" note)
        _suite_json_set_string(_decl "${_compiler}" compiler)
        _suite_json_set_string(_decl "${_level}" level)
        _suite_json_set_string(_decl reported shapes)
        string(JSON _decl SET "${_decl}" keeps "${_kept_json}")
        if(NOT _err)
          string(JSON _decl SET "${_decl}" leaves_out_labels "${_left_out}")
        endif()
        # The axis's rules off join those of the variant it is like.
        string(JSON _off ERROR_VARIABLE _off_err GET "${_ljson}" rules_off)
        if(NOT _off_err)
          string(JSON _has ERROR_VARIABLE _none GET "${_decl}" rules_off)
          if(_none)
            string(JSON _decl SET "${_decl}" rules_off "{}")
          endif()
          string(JSON _noff LENGTH "${_off}")
          math(EXPR _lasto "${_noff} - 1")
          foreach(_o RANGE ${_lasto})
            string(JSON _rule MEMBER "${_off}" ${_o})
            string(JSON _why GET "${_off}" ${_rule})
            _suite_json_set_string(_decl "${_why}" rules_off ${_rule})
          endforeach()
        endif()
        list(APPEND SUITE_ALL_VARIANTS ${_v})
        set(SUITE_V_${_v}_COMPILER ${_compiler})
        set(SUITE_V_${_v}_STRIP OFF)
        set(SUITE_V_${_v}_LEVEL ${_level})
        set(SUITE_V_${_v}_JSON "${_decl}")
      endforeach()
    endforeach()
  endif()
endmacro()

# Reads one variant declaration, named after its file, and adds it to
# SUITE_ALL_VARIANTS: each of test/variants, and a user's variant that the
# harness checked and wrote out (./suite build --variant-file), which is
# read here the same way.
macro(suite_read_variant_file _file)
  get_filename_component(_v ${_file} NAME_WE)
  if(NOT _v MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${_file}: a variant's name is its directory under test/<target>/ and part of "
                        "its tests' names: lower-case letters, digits and _, starting with a letter")
  endif()
  file(READ ${_file} _json)
  _suite_require_known_keys(${_file} SUITE_VARIANT_KEYS "${_json}")
  _suite_json_optional(_note "${_json}" note)
  if(NOT _note)
    message(FATAL_ERROR "${_file}: 'note' must say what sets the variant apart")
  endif()
  _suite_json_optional(_compiler "${_json}" compiler)
  if(NOT _compiler)
    set(_compiler gcc)
  endif()
  if(NOT _compiler IN_LIST SUITE_VARIANT_COMPILERS)
    message(FATAL_ERROR "${_file}: compiler '${_compiler}' is not one of: ${SUITE_VARIANT_COMPILERS}")
  endif()
  _suite_json_optional(_strip "${_json}" strip)
  _suite_json_list(SUITE_V_${_v}_FLAGS "${_json}" flags)
  _suite_json_list(SUITE_V_${_v}_LINK_FLAGS "${_json}" link_flags)
  if(_strip AND (SUITE_V_${_v}_FLAGS OR SUITE_V_${_v}_LINK_FLAGS OR NOT _compiler STREQUAL "gcc"))
    message(FATAL_ERROR "${_file}: a stripped variant is the primary binary itself, so it takes no "
                        "compiler, flags or link_flags")
  endif()
  set(SUITE_V_${_v}_STAND_INS "")
  string(JSON _n ERROR_VARIABLE _err LENGTH "${_json}" stand_ins)
  if(NOT _err AND _n GREATER 0)
    if(_compiler STREQUAL "gcc")
      message(FATAL_ERROR "${_file}: stand_ins replace gcc flags for another compiler; this variant uses gcc")
    endif()
    math(EXPR _last "${_n} - 1")
    foreach(_i RANGE ${_last})
      _suite_require_known_keys(${_file} SUITE_STAND_IN_KEYS "${_json}" stand_ins ${_i})
      _suite_json_optional(_flag "${_json}" stand_ins ${_i} flag)
      _suite_json_optional(_reason "${_json}" stand_ins ${_i} reason)
      if(NOT _flag OR NOT _reason)
        message(FATAL_ERROR "${_file}: stand_ins.${_i} needs 'flag' and 'reason' ('with' is empty to drop the flag)")
      endif()
      list(APPEND SUITE_V_${_v}_STAND_INS "${_flag}")
      _suite_json_list(SUITE_V_${_v}_STAND_IN_${_i} "${_json}" stand_ins ${_i} with)
    endforeach()
  endif()
  foreach(_map leaves_out_labels rules_off)
    string(JSON _n ERROR_VARIABLE _err LENGTH "${_json}" ${_map})
    if(NOT _err AND _n GREATER 0)
      math(EXPR _last "${_n} - 1")
      foreach(_i RANGE ${_last})
        string(JSON _key MEMBER "${_json}" ${_map} ${_i})
        string(JSON _why GET "${_json}" ${_map} ${_key})
        if(_why STREQUAL "")
          message(FATAL_ERROR "${_file}: ${_map}.${_key} must say why")
        endif()
      endforeach()
    endif()
  endforeach()
  list(APPEND SUITE_ALL_VARIANTS ${_v})
  set(SUITE_V_${_v}_COMPILER ${_compiler})
  set(SUITE_V_${_v}_LEVEL "")
  if(_strip)
    set(SUITE_V_${_v}_STRIP ON)
  else()
    set(SUITE_V_${_v}_STRIP OFF)
  endif()
  string(JSON SUITE_V_${_v}_JSON GET "${_json}")
endmacro()

# A full build (./suite build --all, which ./suite test --all runs) makes
# every variant of every target; a quick one (./suite build) leaves out the
# variants a target declares for full builds only (SUITE_FULL_RUN_VARIANTS),
# and the host build then registers no check of them. The host build passes
# its setting on to each target's build and to the rebuild from another path.
set(SUITE_FULL_BUILD OFF CACHE BOOL "Build and check every target's variants, those declared for full runs only too")

# Sets <out> to the variants that target <t> builds: those its declaration
# lists in SUITE_VARIANTS (a list of names, "all" or "none"; default "all"),
# less those it declares for full builds only when this build is a quick one.
function(suite_target_variants out t declared)
  if(declared STREQUAL "" OR declared STREQUAL "all")
    set(result ${SUITE_ALL_VARIANTS})
  elseif(declared STREQUAL "none")
    set(result "")
  else()
    set(result "")
    foreach(v ${declared})
      if(NOT v IN_LIST SUITE_ALL_VARIANTS)
        message(FATAL_ERROR "Target ${t} declares variant '${v}', which test/variants does not declare "
                            "(the variants: ${SUITE_ALL_VARIANTS})")
      endif()
      list(APPEND result ${v})
    endforeach()
  endif()
  suite_full_run_variants(full ${t} "${result}")
  if(NOT SUITE_FULL_BUILD AND full)
    list(REMOVE_ITEM result ${full})
  endif()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sets <out> to the variants of target <t> (of those in <variants>) that its
# declaration leaves to full builds and runs: SUITE_FULL_RUN_VARIANTS, a list
# of names, "all" or empty (none).
function(suite_full_run_variants out t variants)
  set(declared "${SUITE_T_${t}_FULL_RUN_VARIANTS}")
  if(declared STREQUAL "all")
    set(declared ${variants})
  endif()
  set(result "")
  foreach(v ${declared})
    if(NOT v IN_LIST SUITE_ALL_VARIANTS)
      message(FATAL_ERROR "Target ${t} leaves variant '${v}' to full runs, which test/variants does not declare "
                          "(the variants: ${SUITE_ALL_VARIANTS})")
    endif()
    if(v IN_LIST variants)
      list(APPEND result ${v})
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Sets <out> to the variants of target <t> that only a full build makes.
function(suite_full_build_only out t)
  set(SUITE_FULL_BUILD ON)
  suite_target_variants(all ${t} "${SUITE_T_${t}_VARIANTS}")
  suite_full_run_variants(full ${t} "${all}")
  set(${out} "${full}" PARENT_SCOPE)
endfunction()

# Sets <out> to the reason deliverable <d> has no variants, or to "".
function(suite_variant_skip_reason out d)
  set(reason "")
  if(SUITE_D_${d}_SUBDIR)
    set(reason "a program of several files (${SUITE_D_${d}_SUBDIR}) is built in its primary form only")
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# Sets <out> to <flags> as variant <v>'s compiler takes them: each flag that
# the variant declares a stand-in for is replaced by the stand-in's words.
function(suite_variant_flags out v)
  set(result "")
  foreach(flag ${ARGN})
    list(FIND SUITE_V_${v}_STAND_INS "${flag}" i)
    if(i EQUAL -1)
      list(APPEND result "${flag}")
    else()
      list(APPEND result ${SUITE_V_${v}_STAND_IN_${i}})
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
