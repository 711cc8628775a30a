// What the framework's start asks of the system beyond its window and
// drawing services, on Linux (the layer) and on the system whose services
// the layer provides.
#include "afx/system.h"

#if defined(_WIN32)

#include <cstring>

namespace afx_system {

// The desktop is always there to show windows on.
bool prepare_windows(std::string&) { return true; }

// The system draws dialogs with the three-dimensional look already.
void set_3d_controls(bool) {}

const char* program_name() {
  static char name[MAX_PATH] = "";
  if (!*name) {
    const DWORD n = ::GetModuleFileNameA(nullptr, name, sizeof name);
    name[n < sizeof name ? n : sizeof name - 1] = '\0';
    const char* base = name;
    for (const char* p = name; *p; ++p) {
      if (*p == '\\' || *p == '/') base = p + 1;
    }
    std::memmove(name, base, std::strlen(base) + 1);
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
  }
  return name;
}

}  // namespace afx_system

#else

#include <cerrno>

namespace afx_system {

bool prepare_windows(std::string& error) { return layer::ensure_backend(error); }

void set_3d_controls(bool on) { layer::set_3d_controls(on); }

const char* program_name() { return program_invocation_short_name; }

}  // namespace afx_system

#endif
