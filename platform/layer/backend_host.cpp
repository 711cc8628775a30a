#include "layer/backend_host.h"

#include "layer/trace.h"

namespace layer {

namespace {

// The current backend. Its trace sink, when it has one, is the call trace's
// output for as long as it is current; the trace is cut off before the
// backend goes, at replacement and at the end of the process alike.
class Host {
 public:
  ~Host() { install(nullptr); }

  void install(std::unique_ptr<backend::Backend> b) {
    if (backend_ && backend_->trace_sink()) set_trace_output(nullptr);
    backend_ = std::move(b);
    if (backend_ && backend_->trace_sink()) set_trace_output(backend_->trace_sink());
  }
  backend::Backend* get() const { return backend_.get(); }

 private:
  std::unique_ptr<backend::Backend> backend_;
};

Host& host() {
  static Host h;
  return h;
}

}  // namespace

bool ensure_backend(std::string& error) {
  if (host().get()) return true;
  host().install(backend::from_environment(error));
  return host().get() != nullptr;
}

void use_backend(std::unique_ptr<backend::Backend> b) { host().install(std::move(b)); }

backend::Backend* current_backend() { return host().get(); }

}  // namespace layer
