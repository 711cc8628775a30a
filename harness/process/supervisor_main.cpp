// suite-supervisor CHANNEL: serves the harness's runs on the socket whose
// descriptor is CHANNEL (see supervisor.h). Started by the harness only.
#include <cstdio>
#include <cstdlib>

#include "supervisor.h"

int main(int argc, char** argv) {
  char* end = nullptr;
  long channel = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (channel < 0 || !end || *end) {
    std::fprintf(stderr, "usage: suite-supervisor CHANNEL (started by the harness, not by hand)\n");
    return 2;
  }
  return suite::serve_runs(static_cast<int>(channel));
}
