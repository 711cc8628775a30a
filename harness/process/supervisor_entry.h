// The supervisor's command line (supervisor_main.cpp gives its words):
// suite-supervisor CHANNEL [--fresh-insides]: serves the harness's runs on
// the socket whose descriptor is CHANNEL (see supervisor.h), each run in a
// fresh inside when started in a worker's sandbox.
// suite-supervisor --as UID GID PROGRAM [WORD...]: becomes that user and
// group (no supplementary groups) and executes PROGRAM; how the harness,
// as root, starts a worker's sandbox as the program user.
// A program that carries the supervisor (the release's checker) hands it
// the words after the one that makes it a supervisor.
#pragma once

namespace suite {

// argv[0] is the program's name; returns the exit status.
int supervisor_main(int argc, char** argv);

}  // namespace suite
