// suite-supervisor CHANNEL [--fresh-insides]: serves the harness's runs on
// the socket whose descriptor is CHANNEL (see supervisor.h), each run in a
// fresh inside when started in a worker's sandbox.
// suite-supervisor --as UID GID PROGRAM [WORD...]: becomes that user and
// group (no supplementary groups) and executes PROGRAM; how the harness,
// as root, starts a worker's sandbox as the program user.
// Started by the harness only.
#include "supervisor_entry.h"

int main(int argc, char** argv) { return suite::supervisor_main(argc, argv); }
