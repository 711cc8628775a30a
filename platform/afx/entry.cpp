// The process entry of framework programs: hands the command line to the
// framework's entry point. A window program on the system whose services
// the layer provides starts at WinMain, which the system calls with the
// instance and the command line already split off; on Linux it starts at
// main.
#include "afx/app.h"

#if defined(_WIN32)

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

#else

#include <string>

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, command_line.data(), 1);
}

#endif
