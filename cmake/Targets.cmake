# The targets of the suite, read from their one declaration: every configure
# preset in CMakePresets.json that inherits the hidden preset "target". Each
# such preset names the target and gives its facts as cache variables
# (SUITE_TRIPLE, SUITE_EMULATOR, SUITE_SYSROOT, SUITE_PACKAGES,
# SUITE_NEWLINE, SUITE_EXE_SUFFIX, SUITE_EMULATOR_ENV, SUITE_MAX_COMMAND_LINE,
# SUITE_RUNTIME_LIBRARIES, SUITE_SESSION, SUITE_EMULATOR_PROCESSES,
# SUITE_VARIANTS, SUITE_LIBRARY_DIR, SUITE_ISA, SUITE_FULL_RUN_LABELS, SUITE_FULL_RUN_VARIANTS, SUITE_EMULATOR_PREFIX, SUITE_NOT_RUN; the hidden preset says what each means); its build reads
# them as such, the host build reads them from here.
#
# After suite_read_targets(<presets file>), SUITE_TARGETS lists the targets in
# the file's order, and for each target T: SUITE_T_<T>_TRIPLE, _EMULATOR,
# _EMULATOR_PREFIX (a list),
# _SYSROOT, _PACKAGES (a list), _NEWLINE, _EXE_SUFFIX, _EMULATOR_ENV (a list
# of NAME=VALUE), _MAX_COMMAND_LINE, _RUNTIME_LIBRARIES (a list), _SESSION,
# _VARIANTS (the build variants it has: names, "all" or "none"),
# _LIBRARY_DIR (where its Debian library packages are), _ISA,
# _FULL_RUN_LABELS (a list), _FULL_RUN_VARIANTS (names, "all" or empty),
# _NOT_RUN (why its programs are not run, or empty) and _TOOLCHAIN (its
# toolchain file).

set(SUITE_TARGET_FACTS TRIPLE EMULATOR EMULATOR_PREFIX SYSROOT PACKAGES NEWLINE EXE_SUFFIX EMULATOR_ENV MAX_COMMAND_LINE
    RUNTIME_LIBRARIES SESSION EMULATOR_PROCESSES VARIANTS LIBRARY_DIR ISA FULL_RUN_LABELS FULL_RUN_VARIANTS NOT_RUN)

# The value of cache variable <var> in <preset>, with the preset macros that
# the declarations use expanded; empty when the preset does not set it.
function(_suite_preset_var out json preset var)
  string(JSON value ERROR_VARIABLE err GET "${json}" configurePresets ${preset} cacheVariables ${var})
  if(err)
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(suite_read_targets presets_file)
  get_filename_component(source_dir "${presets_file}" DIRECTORY)
  file(READ "${presets_file}" json)
  string(JSON n LENGTH "${json}" configurePresets)
  math(EXPR last "${n} - 1")
  set(base "")
  foreach(i RANGE ${last})
    string(JSON name GET "${json}" configurePresets ${i} name)
    if(name STREQUAL "target")
      set(base ${i})
    endif()
  endforeach()
  if(base STREQUAL "")
    message(FATAL_ERROR "${presets_file}: no hidden preset named 'target', so no target is declared")
  endif()
  set(targets "")
  foreach(i RANGE ${last})
    string(JSON inherits ERROR_VARIABLE err GET "${json}" configurePresets ${i} inherits)
    if(err OR NOT inherits STREQUAL "target")
      continue()
    endif()
    string(JSON t GET "${json}" configurePresets ${i} name)
    list(APPEND targets ${t})
    foreach(fact ${SUITE_TARGET_FACTS})
      _suite_preset_var(value "${json}" ${i} SUITE_${fact})
      if(value STREQUAL "")
        _suite_preset_var(value "${json}" ${base} SUITE_${fact})
      endif()
      string(REPLACE "\${sourceDir}" "${source_dir}" value "${value}")
      string(REPLACE "\${presetName}" "${t}" value "${value}")
      set(SUITE_T_${t}_${fact} "${value}" PARENT_SCOPE)
    endforeach()
    # A target that says its programs are not run must say why: the reason
    # is what every one of its skipped cases reports.
    string(JSON not_run ERROR_VARIABLE err GET "${json}" configurePresets ${i} cacheVariables SUITE_NOT_RUN)
    if(NOT err)
      string(STRIP "${not_run}" not_run)
      if(not_run STREQUAL "")
        message(FATAL_ERROR "${presets_file}: target ${t} sets SUITE_NOT_RUN without a reason: "
                            "say why its programs cannot be run, or leave SUITE_NOT_RUN out")
      endif()
    endif()
    _suite_preset_var(triple "${json}" ${i} SUITE_TRIPLE)
    if(triple STREQUAL "")
      message(FATAL_ERROR "${presets_file}: target ${t} gives no SUITE_TRIPLE")
    endif()
    set(SUITE_T_${t}_TOOLCHAIN "${source_dir}/cmake/toolchains/${t}.cmake" PARENT_SCOPE)
  endforeach()
  set(SUITE_TARGETS "${targets}" PARENT_SCOPE)
endfunction()

# Sets <out> to why a target with this triple and emulator cannot be built
# and run here (naming the Debian packages that would fix it), or to "".
function(suite_probe_target out triple emulator packages)
  set(missing "")
  list(JOIN packages " " package_words)
  find_program(cc NAMES ${triple}-gcc NO_CACHE)
  if(NOT cc)
    set(missing "${triple}-gcc not found (Debian packages: ${package_words})")
  elseif(emulator)
    find_program(emu NAMES ${emulator} NO_CACHE)
    if(NOT emu)
      set(missing "${emulator} not found (Debian packages: ${package_words})")
    endif()
  endif()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

# Sets <out> to the settings (NAME=VALUE) that a target's program needs in
# its own environment for its dynamic loader to take the sysroot's libraries
# before any other copy of them: where the target declares the directory of
# its Debian library packages (SUITE_LIBRARY_DIR, a multiarch directory such
# as /usr/lib/i386-linux-gnu), the loader's search path is the sysroot's own
# lib first, so the C and C++ libraries stay the cross packages', then that
# directory, for the libraries beyond them (cairo, fontconfig, Xlib).
# Without it an emulator given the sysroot (-L) still finds the C library
# of that architecture's own packages, which the machine's loader cache and
# the multiarch directories hold (/lib/powerpc64le-linux-gnu), and which
# need not match the sysroot's loader. Empty for a target with no such
# directory. The emulator's command passes them to the program (-E), and
# the harness gives them to a runner that names {sysroot}.
function(suite_loader_settings out sysroot library_dir)
  set(settings "")
  if(library_dir)
    if(NOT sysroot)
      message(FATAL_ERROR "a target that declares SUITE_LIBRARY_DIR (${library_dir}) must declare SUITE_SYSROOT")
    endif()
    list(APPEND settings LD_LIBRARY_PATH=${sysroot}/lib:${library_dir})
  endif()
  set(${out} "${settings}" PARENT_SCOPE)
endfunction()

# Sets <out> to the command that runs a target's program: the emulator
# (found on the PATH) with the target's C library root (-L <sysroot>) and
# the settings its program's loader needs (suite_loader_settings, each as
# -E NAME=VALUE). Empty for a target whose programs run directly.
function(suite_emulator_command out emulator sysroot library_dir)
  set(command "")
  if(emulator)
    find_program(emulator_path NAMES ${emulator} NO_CACHE)
    # Words the emulator runs under (a program found on the PATH, and its
    # words), from the target's SUITE_EMULATOR_PREFIX.
    set(prefix ${ARGN})
    if(prefix)
      list(POP_FRONT prefix program)
      find_program(program_path NAMES ${program} NO_CACHE)
      if(NOT program_path)
        message(FATAL_ERROR "the emulator's prefix ${program} is not found")
      endif()
      list(APPEND command ${program_path} ${prefix})
    endif()
    list(APPEND command ${emulator_path})
    if(sysroot)
      list(APPEND command -L ${sysroot})
    endif()
    suite_loader_settings(settings "${sysroot}" "${library_dir}")
    foreach(setting ${settings})
      list(APPEND command -E ${setting})
    endforeach()
  endif()
  set(${out} "${command}" PARENT_SCOPE)
endfunction()
