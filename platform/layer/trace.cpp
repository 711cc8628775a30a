/*
 * Writes one text line per outermost service call and formats the values in it. Each TraceScope
 * raises a shared depth for its lifetime, and line() writes only while an output is set and the
 * depth is 1, so calls made inside another are left out. The fmt functions only build strings and
 * work whether or not tracing is on.
 */
#include "layer/trace.h"

#include "layer/handle_table.h"

#include <cstdio>
#include <cstring>

namespace layer {

namespace {
std::ostream* g_out = nullptr;
int g_depth = 0;
}  // namespace

void set_trace_output(std::ostream* out) { g_out = out; }

// Counted even with no output set, so the depth is right if tracing is turned on while a call is
// running.
TraceScope::TraceScope() { ++g_depth; }
TraceScope::~TraceScope() { --g_depth; }
TraceScope::operator bool() const { return g_out != nullptr && g_depth == 1; }

void TraceScope::line(const char* name, std::initializer_list<std::string> args, const std::string& result) {
  if (!*this) return;
  std::string s = name;
  s += '(';
  bool first = true;
  for (const auto& a : args) {
    if (!first) s += ", ";
    s += a;
    first = false;
  }
  s += ") = ";
  s += result;
  s += '\n';
  *g_out << s;
  // Flushed per line so that the calls made so far have left the stream's buffer if the program
  // then crashes.
  g_out->flush();
}

std::string fmt_int(long long v) { return std::to_string(v); }

std::string fmt_hex(DWORD v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
  return buf;
}

std::string fmt_color(COLORREF c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(c));
  return buf;
}

namespace {
const char* kind_name(HandleKind kind) {
  switch (kind) {
    case HandleKind::DrawingObject: return "HGDIOBJ";
    case HandleKind::DeviceContext: return "HDC";
    case HandleKind::Window: return "HWND";
    case HandleKind::Icon: return "HICON";
    case HandleKind::None: break;
  }
  return "HANDLE";
}
}  // namespace

// Reads only the value, so a handle whose object is gone still shows its kind.
std::string fmt_handle(const void* h) { return fmt_handle(h, kind_name(handle_kind(h))); }

std::string fmt_handle(const void* h, const char* kind) {
  if (!h) return "NULL";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s:0x%08llX", kind,
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
  return buf;
}

std::string fmt_string(LPCSTR s, int count) {
  if (!s) return "NULL";
  // A negative count means up to the NUL; otherwise exactly count bytes are read, and a NUL among
  // them is printed as \x00.
  const std::size_t n = count < 0 ? std::strlen(s) : static_cast<std::size_t>(count);
  std::string out = "\"";
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string fmt_rect(const RECT* r) {
  if (!r) return "NULL";
  return "{" + std::to_string(r->left) + ", " + std::to_string(r->top) + ", " + std::to_string(r->right) +
         ", " + std::to_string(r->bottom) + "}";
}

std::string fmt_size(const SIZE* s) {
  if (!s) return "NULL";
  return "{" + std::to_string(s->cx) + ", " + std::to_string(s->cy) + "}";
}

}  // namespace layer
