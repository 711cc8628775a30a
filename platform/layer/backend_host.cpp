#include "layer/backend_host.h"

namespace layer {

namespace {
std::unique_ptr<backend::Backend>& slot() {
  static std::unique_ptr<backend::Backend> b;
  return b;
}
bool g_3d = false;
}  // namespace

bool ensure_backend(std::string& error) {
  if (slot()) return true;
  slot() = backend::from_environment(error);
  return slot() != nullptr;
}

void use_backend(std::unique_ptr<backend::Backend> b) { slot() = std::move(b); }

backend::Backend* current_backend() { return slot().get(); }

void set_3d_controls(bool on) { g_3d = on; }
bool three_d_controls() { return g_3d; }

}  // namespace layer
