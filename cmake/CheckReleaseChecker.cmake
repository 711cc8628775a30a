# Makes a tiny release from one staged target's primary build (its
# binaries, manifest and truth files, the case tables, and release.json
# whose "config" is build/host/suite.json with every path relative to the
# release), then runs the built checker in it: a whole release checks and
# verifies; one with a changed byte, a removed file and an added file is
# refused with each of them named and the integrity status (3).
# Run as: cmake -DROOT= -DCONFIG= -DCHECKER= -DTARGET= -DWORK= -P <this>
foreach(v ROOT CONFIG CHECKER TARGET WORK)
  if(NOT ${v})
    message(FATAL_ERROR "CheckReleaseChecker.cmake needs -D${v}=...")
  endif()
endforeach()

set(release ${WORK}/corpus-test)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${release}/targets/${TARGET})
file(COPY ${ROOT}/test/cases DESTINATION ${release})
file(GLOB staged LIST_DIRECTORIES false ${ROOT}/test/${TARGET}/*)
file(COPY ${staged} DESTINATION ${release}/targets/${TARGET})
file(COPY_FILE ${CHECKER} ${release}/check)

# The configuration, every path relative to the release.
file(READ ${CONFIG} config)
string(JSON config SET "${config}" root "\".\"")
string(JSON config SET "${config}" results_dir "\"results\"")
string(JSON config SET "${config}" read_cache "\"\"")
string(JSON config SET "${config}" cases_dir "\"cases\"")
string(JSON count LENGTH "${config}" targets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${config}" targets ${i} target)
  foreach(key stage_dir)
    string(JSON config SET "${config}" targets ${i} ${key} "\"targets/${name}\"")
  endforeach()
  string(JSON config SET "${config}" targets ${i} build_dir "\"\"")
endforeach()

# The primary build's count, as the index gives it.
file(READ ${release}/targets/${TARGET}/manifest.json manifest)
string(JSON binaries LENGTH "${manifest}" binaries)
math(EXPR last "${binaries} - 1")
set(bytes 0)
foreach(i RANGE ${last})
  string(JSON deliverable GET "${manifest}" binaries ${i} deliverable)
  file(SIZE ${release}/targets/${TARGET}/${deliverable} size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
set(index "{\"name\": \"corpus-test\", \"targets\": {\"${TARGET}\": {\"emulator\": [], \"builds\": {\"\": {\"binaries\": ${binaries}, \"bytes\": ${bytes}}}}}}")
string(JSON index SET "${index}" config "${config}")
file(WRITE ${release}/release.json "${index}")

# SHA256SUMS: every file but itself, by path.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${release} ${release}/*)
list(SORT files)
set(sums "")
foreach(f ${files})
  file(SHA256 ${release}/${f} sum)
  string(APPEND sums "${sum}  ${f}\n")
endforeach()
file(WRITE ${release}/SHA256SUMS "${sums}")

function(run_checker expect_status)
  execute_process(COMMAND ${release}/check ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expect_status)
    message(FATAL_ERROR "check ${ARGN}: exit status ${status}, not ${expect_status}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run_checker(0)
if(NOT out MATCHES "is whole")
  message(FATAL_ERROR "check says nothing of the release being whole:\n${out}")
endif()
run_checker(0 verify ${TARGET} --skip-label slow)
if(NOT out MATCHES "${binaries} binaries: ${binaries} pass, 0 fail, 0 error")
  message(FATAL_ERROR "check verify ${TARGET} did not pass every binary:\n${out}")
endif()

# A changed byte, a removed file and an added one, each named.
file(APPEND ${release}/targets/${TARGET}/argcase1 "x")
file(REMOVE ${release}/cases/addcall.json)
file(WRITE ${release}/targets/${TARGET}/intruder "")
run_checker(3 verify ${TARGET})
foreach(line "altered: targets/${TARGET}/argcase1" "missing: cases/addcall.json" "extra: targets/${TARGET}/intruder")
  string(FIND "${out}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "check does not say '${line}':\n${out}")
  endif()
endforeach()
message(STATUS "the checker checks and verifies a release of ${TARGET}, and names what was changed in it")
