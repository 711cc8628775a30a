// The call trace: every drawing-service call made from outside the layer,
// with its arguments and result, one line per call, in order, like a
// metafile dump. Calls that the layer makes on its own behalf (erasing the
// background, say) are not recorded, so the trace shows the program's calls.
#ifndef LAYER_TRACE_H
#define LAYER_TRACE_H

#include "layer/types.h"

#include <initializer_list>
#include <ostream>
#include <string>

namespace layer {

// Where the trace goes; nullptr (the default) turns tracing off.
void set_trace_output(std::ostream* out);

// One per service call. Nested calls inside the layer see a depth above one
// and record nothing. Converts to true when this call is to be recorded.
class TraceScope {
 public:
  TraceScope();
  ~TraceScope();
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;

  explicit operator bool() const;
  void line(const char* name, std::initializer_list<std::string> args, const std::string& result);
};

std::string fmt_int(long long v);
std::string fmt_hex(DWORD v);      // 0x22
std::string fmt_color(COLORREF c); // 0x00C0FFFF
// A handle with its kind, which comes from the handle's value (see
// handle_table.h): HDC, HWND, HICON, HGDIOBJ for a drawing object (whose
// owner names it more closely, see fmt_object), HANDLE for a value that is
// no handle's; NULL for 0.
std::string fmt_handle(const void* h);  // HDC:0x20010001, NULL
// The same, with the kind named by a caller who knows it.
std::string fmt_handle(const void* h, const char* kind);  // HPEN:0x10010009
std::string fmt_string(LPCSTR s, int count);  // "F" with C escapes; -1: NUL-terminated
std::string fmt_rect(const RECT* r);   // {100, -100, 600, -600}
std::string fmt_size(const SIZE* s);   // {304, 566}

}  // namespace layer

#endif
