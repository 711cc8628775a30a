# Host mode: the harness and the platform layer for the build machine, one
# sub-build per target for the samples, and every test of the suite.
include(${CMAKE_CURRENT_LIST_DIR}/BuildDecls.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
include(ExternalProject)
enable_language(C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
enable_testing()

# The targets and declarations first: the dialog program's tests run it on
# each target that builds it.
suite_read_targets(${CMAKE_SOURCE_DIR}/CMakePresets.json)
suite_read_declarations()
suite_read_variants()

# Unity builds for what is built here for the build machine: the harness,
# and the platform layer and the dialog program, which are built here only
# for their tests (each target's staged dialog program comes from its own
# sub-build, one object per source file). Each library and test program
# compiles its sources in batches, one translation unit per batch, so that
# the JSON library's, GoogleTest's and the standard library's templates are
# instantiated and optimised once per batch instead of once per file (most
# of their compile time). A file whose private names clash with a
# batch-mate's is kept out with SKIP_UNITY_BUILD_INCLUSION, saying why.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
add_subdirectory(harness)
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/CMakeLists.txt)
  add_subdirectory(platform)
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/test/source/dimtext/CMakeLists.txt)
  add_subdirectory(test/source/dimtext)
endif()
set(CMAKE_UNITY_BUILD OFF)
add_subdirectory(test/source/tests)

# --- build/host/suite.json: what the harness knows of the suite -------------
# Every target (its facts, whether it can be built here, where its files go
# and which build variants it has), every deliverable as its declaration
# gives it, and every build variant with its declaration. The harness takes
# this file with --config and has no list or path of its own.
set(SUITE_CONFIG ${CMAKE_BINARY_DIR}/suite.json)

# Sets <out> to a JSON object of NAME=VALUE settings (the arguments after
# <what>, which names them in the error for one that is not NAME=VALUE).
function(_suite_settings_json out what)
  set(json "{}")
  foreach(setting ${ARGN})
    string(FIND "${setting}" "=" eq)
    if(eq LESS 1)
      message(FATAL_ERROR "${what} entry '${setting}' is not NAME=VALUE")
    endif()
    string(SUBSTRING "${setting}" 0 ${eq} name)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${setting}" ${eq} -1 value)
    _suite_quote(q "${value}")
    string(JSON json SET "${json}" ${name} "${q}")
  endforeach()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

set(_config "{}")
_suite_json_set_string(_config "${CMAKE_SOURCE_DIR}" root)
_suite_json_set_string(_config "${CMAKE_SOURCE_DIR}/build/results" results_dir)
# What the tools print about each binary, kept by the binary's content:
# staging reads each binary once and every later check reads the same text.
_suite_json_set_string(_config "${CMAKE_SOURCE_DIR}/build/reads" read_cache)
string(JSON _config SET "${_config}" targets "[]")
set(_i 0)
foreach(t ${SUITE_TARGETS})
  suite_probe_target(SUITE_T_${t}_MISSING "${SUITE_T_${t}_TRIPLE}" "${SUITE_T_${t}_EMULATOR}"
                     "${SUITE_T_${t}_PACKAGES}")
  suite_emulator_command(_emulator "${SUITE_T_${t}_EMULATOR}" "${SUITE_T_${t}_SYSROOT}"
                         "${SUITE_T_${t}_LIBRARY_DIR}" ${SUITE_T_${t}_EMULATOR_PREFIX})
  set(_triple ${SUITE_T_${t}_TRIPLE})
  _suite_quote_list(_emulator_json ${_emulator})
  _suite_quote_list(_packages_json ${SUITE_T_${t}_PACKAGES})
  set(_v_target ${t})
  set(_v_triple ${_triple})
  set(_v_newline ${SUITE_T_${t}_NEWLINE})
  set(_v_missing "${SUITE_T_${t}_MISSING}")
  set(_v_build_dir ${CMAKE_SOURCE_DIR}/build/${t})
  set(_v_stage_dir ${CMAKE_SOURCE_DIR}/test/${t})
  set(_v_nm ${_triple}-nm)
  set(_v_objdump ${_triple}-objdump)
  set(_v_isa "${SUITE_T_${t}_ISA}")
  set(_v_sysroot "${SUITE_T_${t}_SYSROOT}")
  set(_entry "{}")
  foreach(_k target triple isa sysroot newline missing build_dir stage_dir nm objdump)
    _suite_quote(_q "${_v_${_k}}")
    string(JSON _entry SET "${_entry}" ${_k} "${_q}")
  endforeach()
  string(JSON _entry SET "${_entry}" emulator "${_emulator_json}")
  # The emulator's own program, whose version a run records, apart from a
  # prefix it runs under.
  if(SUITE_T_${t}_EMULATOR)
    unset(_emulator_program)
    find_program(_emulator_program NAMES ${SUITE_T_${t}_EMULATOR} NO_CACHE)
    _suite_json_set_string(_entry "${_emulator_program}" emulator_program)
  endif()
  string(JSON _entry SET "${_entry}" packages "${_packages_json}")
  suite_target_variants(SUITE_T_${t}_VARIANT_LIST ${t} "${SUITE_T_${t}_VARIANTS}")
  _suite_quote_list(_variants_json ${SUITE_T_${t}_VARIANT_LIST})
  string(JSON _entry SET "${_entry}" variants "${_variants_json}")
  _suite_quote(_q "${SUITE_T_${t}_EXE_SUFFIX}")
  string(JSON _entry SET "${_entry}" exe_suffix "${_q}")
  _suite_settings_json(_env_json "target ${t}: SUITE_EMULATOR_ENV" ${SUITE_T_${t}_EMULATOR_ENV})
  string(JSON _entry SET "${_entry}" emulator_env "${_env_json}")
  # What its program's loader needs to take the sysroot's libraries first,
  # for a runner that names {sysroot}: the same settings the emulator's
  # command passes to the program.
  suite_loader_settings(_loader "${SUITE_T_${t}_SYSROOT}" "${SUITE_T_${t}_LIBRARY_DIR}")
  _suite_settings_json(_loader_json "target ${t}: its loader settings" ${_loader})
  string(JSON _entry SET "${_entry}" loader_env "${_loader_json}")
  set(_max "${SUITE_T_${t}_MAX_COMMAND_LINE}")
  if(NOT _max MATCHES "^[0-9]+$")
    message(FATAL_ERROR "target ${t}: SUITE_MAX_COMMAND_LINE must be a number of characters (0: no limit)")
  endif()
  string(JSON _entry SET "${_entry}" max_command_line "${_max}")
  _suite_quote_list(_libraries_json ${SUITE_T_${t}_RUNTIME_LIBRARIES})
  string(JSON _entry SET "${_entry}" runtime_libraries "${_libraries_json}")
  _suite_quote_list(_session_json ${SUITE_T_${t}_SESSION})
  string(JSON _entry SET "${_entry}" session "${_session_json}")
  _suite_quote_list(_processes_json ${SUITE_T_${t}_EMULATOR_PROCESSES})
  string(JSON _entry SET "${_entry}" emulator_processes "${_processes_json}")
  _suite_quote_list(_full_run_json ${SUITE_T_${t}_FULL_RUN_LABELS})
  string(JSON _entry SET "${_entry}" full_run_labels "${_full_run_json}")
  # The variants this quick build leaves out, for the reports to name.
  set(_full_variants "")
  if(NOT SUITE_FULL_BUILD)
    suite_full_build_only(_full_variants ${t})
  endif()
  _suite_quote_list(_full_variants_json ${_full_variants})
  string(JSON _entry SET "${_entry}" full_run_variants "${_full_variants_json}")
  # Only a target whose programs are not run has the key: the harness
  # refuses one that has it with no reason.
  if(NOT SUITE_T_${t}_NOT_RUN STREQUAL "")
    _suite_json_set_string(_entry "${SUITE_T_${t}_NOT_RUN}" not_run)
  endif()
  string(JSON _config SET "${_config}" targets ${_i} "${_entry}")
  math(EXPR _i "${_i} + 1")
endforeach()
string(JSON _config SET "${_config}" deliverables "[]")
set(_i 0)
foreach(d ${SUITE_DELIVERABLES})
  set(_entry "{}")
  foreach(_k STEM SOURCE SUBDIR SKIP_REASON)
    string(TOLOWER ${_k} _key)
    _suite_quote(_q "${SUITE_D_${d}_${_k}}")
    string(JSON _entry SET "${_entry}" ${_key} "${_q}")
  endforeach()
  _suite_quote(_q "${d}")
  string(JSON _entry SET "${_entry}" name "${_q}")
  _suite_quote_list(_targets_json ${SUITE_D_${d}_TARGETS})
  string(JSON _entry SET "${_entry}" targets "${_targets_json}")
  set(_not_on_json "{}")
  foreach(_t ${SUITE_D_${d}_NOT_ON})
    _suite_quote(_q "${SUITE_D_${d}_NOT_ON_${_t}}")
    string(JSON _not_on_json SET "${_not_on_json}" ${_t} "${_q}")
  endforeach()
  string(JSON _entry SET "${_entry}" not_on "${_not_on_json}")
  string(JSON _entry SET "${_entry}" build "${SUITE_D_${d}_JSON}")
  string(JSON _config SET "${_config}" deliverables ${_i} "${_entry}")
  math(EXPR _i "${_i} + 1")
endforeach()
string(JSON _config SET "${_config}" variants "[]")
set(_i 0)
foreach(v ${SUITE_ALL_VARIANTS})
  _suite_quote(_q "${v}")
  string(JSON _entry SET "{}" name "${_q}")
  string(JSON _entry SET "${_entry}" declaration "${SUITE_V_${v}_JSON}")
  string(JSON _config SET "${_config}" variants ${_i} "${_entry}")
  math(EXPR _i "${_i} + 1")
endforeach()
# The keys a variant declaration may have, for the harness's reader of a
# user's variant file, which takes the same format.
_suite_quote_list(_keys_json ${SUITE_VARIANT_KEYS})
string(JSON _config SET "${_config}" variant_keys "${_keys_json}")
# Written only when it changes, so that a build with nothing changed
# touches nothing.
file(WRITE ${CMAKE_BINARY_DIR}/CMakeFiles/suite.json.new "${_config}\n")
configure_file(${CMAKE_BINARY_DIR}/CMakeFiles/suite.json.new ${SUITE_CONFIG} COPYONLY)
set(_config_arg --config ${SUITE_CONFIG})

add_test(NAME toolchain/missing-compiler-or-emulator
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/tests/MissingToolchain.cmake)
set_tests_properties(toolchain/missing-compiler-or-emulator PROPERTIES LABELS "toolchain;unit")
add_test(NAME toolchain/variants-of-quick-and-full-builds
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/tests/FullBuildVariants.cmake)
set_tests_properties(toolchain/variants-of-quick-and-full-builds PROPERTIES LABELS "toolchain;unit")
add_test(NAME toolchain/not-run-needs-a-reason
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/tests/NotRunReason.cmake)
set_tests_properties(toolchain/not-run-needs-a-reason PROPERTIES LABELS "toolchain;unit")

# `./suite verify` on a binary that a user brings: another build of the same
# source passes every case; a program of another source fails (exit 1, not a
# harness error).
if("x86_64" IN_LIST SUITE_TARGETS AND NOT SUITE_T_x86_64_MISSING)
  add_test(NAME verify/another-build-passes
    COMMAND suite-harness verify ${_config_arg} x86_64 argcase1 ${CMAKE_SOURCE_DIR}/test/x86_64/argcase2)
  add_test(NAME verify/wrong-binary-fails
    COMMAND sh -c "\"$0\" verify --config \"$1\" x86_64 argcase1 \"$2/test/x86_64/maskcase1\"; test $? -eq 1"
            $<TARGET_FILE:suite-harness> ${SUITE_CONFIG} ${CMAKE_SOURCE_DIR})
  set_tests_properties(verify/another-build-passes verify/wrong-binary-fails PROPERTIES LABELS "verify;x86_64")
endif()

# A runner of the user's that is given the sysroot (`<its qemu> -L
# {sysroot}`) runs the programs of a target whose architecture's own
# libraries are installed beside the sysroot's (SUITE_LIBRARY_DIR) as the
# target's emulator does: the dialog program, which needs the libraries of
# that directory, passes its cases only when its loader takes the sysroot's
# C library first and finds the others there.
foreach(t ${SUITE_TARGETS})
  suite_skip_reason(_why dimtext ${t})
  if(NOT SUITE_T_${t}_LIBRARY_DIR OR NOT SUITE_T_${t}_EMULATOR OR SUITE_T_${t}_MISSING OR SUITE_T_${t}_NOT_RUN
     OR _why)
    continue()
  endif()
  add_test(NAME verify/runner-given-the-sysroot/${t}
    COMMAND suite-harness verify ${_config_arg} ${t} dimtext ${CMAKE_SOURCE_DIR}/test/${t}/dimtext
            --runner "${SUITE_T_${t}_EMULATOR} -L {sysroot}")
  set_tests_properties(verify/runner-given-the-sysroot/${t} PROPERTIES LABELS "verify;${t};dimtext")
endforeach()

# `./suite release` of one small target from the staged tree: the release
# directory's checksums, and those of the target's archive unpacked, hold
# for every file (sha256sum -c).
if("alpha" IN_LIST SUITE_TARGETS AND NOT SUITE_T_alpha_MISSING)
  add_test(NAME release/one-target-checks
    COMMAND sh -c "set -e; rm -rf \"$2\"; \"$0\" release --config \"$1\" --out \"$2\" --target alpha >/dev/null
                   cd \"$2\"/corpus-*/ && sha256sum -c --quiet SHA256SUMS
                   mkdir \"$2/unpacked\" && tar -xzf \"$2\"/corpus-*-alpha.tar.gz -C \"$2/unpacked\"
                   cd \"$2\"/unpacked/corpus-*/ && sha256sum -c --quiet SHA256SUMS && rm -rf \"$2\""
            $<TARGET_FILE:suite-harness> ${SUITE_CONFIG} ${CMAKE_BINARY_DIR}/release-test)
  set_tests_properties(release/one-target-checks PROPERTIES LABELS "release;alpha" TIMEOUT 300)
endif()

# The targets on which a source's case table runs cases labelled slow in
# every test run (every target but those a slow case's not_on names and
# those that leave slow cases to a full run), in <out>; CTest starts those
# tests first (their COST), so that a minute of recursion does not begin at
# the end of a run, as it would in a fresh build tree, which has no record
# of earlier runs' times.
function(_suite_slow_case_targets out stem)
  set(targets "")
  set(file ${CMAKE_SOURCE_DIR}/test/cases/${stem}.json)
  if(EXISTS ${file})
    file(READ ${file} json)
    string(JSON n ERROR_VARIABLE err LENGTH "${json}" cases)
    if(NOT err AND n GREATER 0)
      math(EXPR last "${n} - 1")
      foreach(i RANGE ${last})
        string(JSON labels ERROR_VARIABLE err GET "${json}" cases ${i} labels)
        if(err OR NOT labels MATCHES "\"slow\"")
          continue()
        endif()
        foreach(t ${SUITE_TARGETS})
          string(JSON reason ERROR_VARIABLE err GET "${json}" cases ${i} not_on ${t})
          if(err AND NOT "slow" IN_LIST SUITE_T_${t}_FULL_RUN_LABELS)
            list(APPEND targets ${t})
          endif()
        endforeach()
      endforeach()
    endif()
  endif()
  list(REMOVE_DUPLICATES targets)
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()
foreach(d ${SUITE_DELIVERABLES})
  _suite_slow_case_targets(SUITE_D_${d}_SLOW_ON ${SUITE_D_${d}_STEM})
endforeach()

set(_harness $<TARGET_FILE:suite-harness>)
foreach(t ${SUITE_TARGETS})
  set(_missing "${SUITE_T_${t}_MISSING}")
  if(_missing)
    message(WARNING "Target ${t} is skipped: ${_missing}")
  else()
    ExternalProject_Add(samples-${t}
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_SOURCE_DIR}/build/${t}
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} --preset ${t} -DSUITE_FULL_BUILD=${SUITE_FULL_BUILD}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_SOURCE_DIR}/build/${t}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_CONFIGURE ON
      USES_TERMINAL_BUILD ON
      DEPENDS suite-harness)
    # A changed declaration configures the target again, through its preset.
    ExternalProject_Add_StepDependencies(samples-${t} configure ${CMAKE_SOURCE_DIR}/CMakePresets.json)
    # The rebuild from another path. A quick run rebuilds the primary builds
    # and the variants that are not optimisation levels; a full run rebuilds
    # the levels too. A level compiles the same sources with the same
    # compiler and flags as the primary or clang build but for its -O option,
    # so a path that leaks into a binary leaks there first. A target that
    # leaves its variants to full builds leaves its rebuild to full runs too.
    suite_full_build_only(_repro_left ${t})
    if(SUITE_FULL_BUILD OR NOT _repro_left)
      set(_repro_variants "")
      foreach(v ${SUITE_T_${t}_VARIANT_LIST})
        if(SUITE_FULL_BUILD OR SUITE_V_${v}_LEVEL STREQUAL "")
          list(APPEND _repro_variants ${v})
        endif()
      endforeach()
      if(NOT _repro_variants)
        set(_repro_variants none)
      endif()
      list(JOIN _repro_variants "," _repro_variants)
      add_test(NAME reproducible/${t}
        COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DTARGET=${t} -DHARNESS=${_harness}
                -DWORK=${CMAKE_BINARY_DIR}/reproducible/${t} -DFULL_BUILD=${SUITE_FULL_BUILD}
                -DVARIANTS=${_repro_variants} -P ${CMAKE_SOURCE_DIR}/cmake/CheckReproducible.cmake)
      set_tests_properties(reproducible/${t} PROPERTIES LABELS "${t};reproducible" TIMEOUT 900 COST 60)
    endif()
    # Every ground-truth file of the target (all its builds) against the
    # symbol table, .eh_frame, the disassembly and llvm-dwarfdump.
    add_test(NAME ${t}/truth COMMAND suite-harness truth ${_config_arg} --target ${t})
    set_tests_properties(${t}/truth PROPERTIES LABELS "${t};truth" TIMEOUT 900 COST 10)
    # A target whose emulator needs preparing (wine: its prefix and one
    # server for every run) gets it once before its tests and ended after
    # them, however many of them run and in whatever order.
    if(SUITE_T_${t}_SESSION)
      add_test(NAME ${t}/session-start
        COMMAND suite-harness session ${_config_arg} --target ${t} start)
      add_test(NAME ${t}/session-stop
        COMMAND suite-harness session ${_config_arg} --target ${t} stop)
      set_tests_properties(${t}/session-start PROPERTIES FIXTURES_SETUP ${t}-session LABELS "${t}" TIMEOUT 600)
      set_tests_properties(${t}/session-stop PROPERTIES FIXTURES_CLEANUP ${t}-session LABELS "${t}" TIMEOUT 120)
    endif()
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
        COMMAND suite-harness skip ${_config_arg} --target ${t} --deliverable ${d} --reason "${_why}")
      set_tests_properties(${t}/${d} PROPERTIES SKIP_RETURN_CODE 77)
    else()
      add_test(NAME ${t}/${d}
        COMMAND suite-harness check ${_config_arg} --target ${t} --deliverable ${d})
      # A sandboxed run skips a target whose programs cannot be sandboxed.
      set_tests_properties(${t}/${d} PROPERTIES SKIP_RETURN_CODE 77)
      if(SUITE_T_${t}_SESSION)
        set_tests_properties(${t}/${d} PROPERTIES FIXTURES_REQUIRED ${t}-session)
      endif()
    endif()
    set_tests_properties(${t}/${d} PROPERTIES
      LABELS "${t};${SUITE_D_${d}_STEM};primary;conformance" TIMEOUT 1800)
    if(t IN_LIST SUITE_D_${d}_SLOW_ON AND NOT _why)
      set_tests_properties(${t}/${d} PROPERTIES COST 300)
    endif()

    # The same case table on each build variant of the deliverable.
    suite_variant_skip_reason(_no_variants ${d})
    if(_no_variants OR (_why AND NOT _missing))
      continue()
    endif()
    foreach(v ${SUITE_T_${t}_VARIANT_LIST})
      set(_name ${t}/${v}/${d})
      if(_why)
        add_test(NAME ${_name} COMMAND suite-harness skip ${_config_arg} --target ${t} --variant ${v}
                                       --deliverable ${d} --reason "${_why}")
        set_tests_properties(${_name} PROPERTIES SKIP_RETURN_CODE 77)
      else()
        add_test(NAME ${_name}
          COMMAND suite-harness check ${_config_arg} --target ${t} --variant ${v} --deliverable ${d})
        # A sandboxed run skips a target whose programs cannot be sandboxed.
        set_tests_properties(${_name} PROPERTIES SKIP_RETURN_CODE 77)
        if(SUITE_T_${t}_SESSION)
          set_tests_properties(${_name} PROPERTIES FIXTURES_REQUIRED ${t}-session)
        endif()
      endif()
      set_tests_properties(${_name} PROPERTIES
        LABELS "${t};${v};${SUITE_D_${d}_STEM};variant;conformance" TIMEOUT 1800)
    endforeach()
  endforeach()
endforeach()

# The release's checker on a tiny release made from the staged x86_64
# primary build: it checks, verifies, and names what was changed.
add_test(NAME release/checker
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DCONFIG=${SUITE_CONFIG} -DCHECKER=$<TARGET_FILE:release-check>
          -DTARGET=x86_64 -DWORK=${CMAKE_BINARY_DIR}/release-checker -P ${CMAKE_SOURCE_DIR}/cmake/CheckReleaseChecker.cmake)
set_tests_properties(release/checker PROPERTIES LABELS "release;x86_64" TIMEOUT 300)

# --- What ./suite build makes: the corpus -----------------------------------
# The harness (which stages), its supervisor (which runs programs) and every
# target's staged binaries, the Windows dialog program among them. The
# unit tests, their fixtures and the host's own dialog program and platform
# layer (which only the tests run) are left to the default target, which
# ./suite test builds before it runs them.
add_custom_target(corpus)
add_dependencies(corpus suite-harness suite-supervisor release-check)
# The release's checker for aarch64 machines too (check.aarch64), where the
# cross compiler and Debian's arm64 static libraries are installed: the
# harness alone, configured once for arm64 in build/host-aarch64.
set(_checker_aarch64_needs /usr/lib/aarch64-linux-gnu/libelf.a /usr/lib/aarch64-linux-gnu/libdw.a
    /usr/lib/aarch64-linux-gnu/libre2.a /usr/lib/aarch64-linux-gnu/libcrypto.a
    /usr/lib/aarch64-linux-gnu/libpugixml.a /usr/lib/aarch64-linux-gnu/libzstd.a
    /usr/lib/aarch64-linux-gnu/libgtest.a)
set(_checker_aarch64 ON)
foreach(f ${_checker_aarch64_needs})
  if(NOT EXISTS ${f})
    set(_checker_aarch64 OFF)
  endif()
endforeach()
find_program(SUITE_AARCH64_CXX aarch64-linux-gnu-g++)
if(_checker_aarch64 AND SUITE_AARCH64_CXX)
  ExternalProject_Add(release-check-aarch64
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_SOURCE_DIR}/build/host-aarch64
    CONFIGURE_COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${CMAKE_SOURCE_DIR}/build/host-aarch64 -G Ninja
                      -DSUITE_CHECKER_ONLY=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
                      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/harness-aarch64.cmake
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${CMAKE_SOURCE_DIR}/build/host-aarch64 --target release-check
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  add_dependencies(corpus release-check-aarch64)
endif()
foreach(t ${SUITE_TARGETS})
  if(TARGET samples-${t})
    add_dependencies(corpus samples-${t})
  endif()
endforeach()
if(TARGET dimtext-win64)
  add_dependencies(corpus dimtext-win64)
endif()
