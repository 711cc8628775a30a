// The process entry of framework programs: hands the command line to the
// framework's entry point.
#include "afx/app.h"

#include <string>

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, command_line.data(), 1);
}
