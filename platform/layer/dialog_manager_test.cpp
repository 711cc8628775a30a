// The dialog manager on a scripted backend: templates become windows of the
// right size, backend events become the dialog's messages, painting is
// clipped to what was invalidated.
#include "backend/backend.h"
#include "layer/api.h"
#include "layer/backend_host.h"
#include "layer/dialog_units.h"
#include "layer/icons.h"
#include "layer/module_resources.h"
#include "layer/windows.h"
#include "res/test_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace {

using res::test::Bytes;

// Events come from a script; an empty script ends the run.
class ScriptedBackend : public backend::Backend {
 public:
  // The test fixture owns this and the backend and its windows hold references to it, so a test
  // can still read what was recorded after the window that recorded it is gone.
  struct Shared {
    std::deque<backend::Event> script;
    std::vector<backend::IconPixels> icons;
    backend::WindowDescription desc;
    int presents = 0;
    // Points at the image of the live window and goes back to null when that window is destroyed,
    // so pixels have to be read before DestroyWindow.
    cairo_surface_t* surface = nullptr;
  };

  explicit ScriptedBackend(Shared& s) : s_(s) {}
  const char* name() const override { return "scripted"; }
  std::unique_ptr<backend::Window> create_window(const backend::WindowDescription& desc) override {
    // Stored before the window is built, because the constructor of W takes its image size from
    // the shared description.
    s_.desc = desc;
    return std::make_unique<W>(s_);
  }

 private:
  struct W : backend::Window {
    explicit W(Shared& s) : s(s), image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.desc.width, s.desc.height)) {
      s.surface = image;
    }
    ~W() override {
      s.surface = nullptr;
      cairo_surface_destroy(image);
    }
    cairo_surface_t* surface() override { return image; }
    void set_icons(const std::vector<backend::IconPixels>& icons) override { s.icons = icons; }
    void present() override { ++s.presents; }
    // The wait flag is ignored: an empty script answers nothing to a poll and to a blocking call
    // alike. DialogBoxParamA takes nothing from the blocking call as the end of all input and
    // cancels the dialog, so no test can hang here.
    std::optional<backend::Event> next_event(bool) override {
      if (s.script.empty()) return std::nullopt;
      auto e = s.script.front();
      s.script.pop_front();
      return e;
    }
    Shared& s;
    cairo_surface_t* image;
  };
  Shared& s_;
};

// The messages a dialog procedure saw, and how it answers commands.
struct Seen {
  std::vector<UINT> messages;
  std::vector<WPARAM> commands;
  LPARAM init_param = 0;
} g_seen;

// Ends the dialog with the low word of the command, so the result of DialogBoxParamA tells which
// command arrived. Answering FALSE to the rest leaves it to default handling, which is what turns
// a system close into WM_CLOSE and then into a cancel command.
INT_PTR CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_seen.messages.push_back(msg);
  if (msg == WM_INITDIALOG) g_seen.init_param = lParam;
  if (msg == WM_COMMAND) {
    g_seen.commands.push_back(wParam);
    EndDialog(hwnd, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// Builds a resource file in memory with dialog 7, icon image 1 and icon group 128; the tests ask
// for 99 and 129 as identifiers that are absent.
Bytes dialog_resources() {
  Bytes t;
  // WS_SYSMENU without WS_THICKFRAME, WS_MINIMIZEBOX or WS_MAXIMIZEBOX gives a window with a close
  // box and nothing else. WS_VISIBLE makes CreateDialogParamA invalidate the whole window, which
  // leads to the first paint.
  t.u16(1).u16(0xFFFF).u32(0).u32(0).u32(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT).u16(0);
  t.u16(0).u16(0).u16(200).u16(100).u16(0).u16(0).wstr("Probe");
  t.u16(8).u16(0).u8(0).u8(1).wstr("Sans");
  // An 8 x 8 one-bit icon, and a group 128 that lists it as image 1.
  Bytes image;
  // The height is given as 16 for an 8 pixel icon because an icon bitmap counts its colour rows
  // and its mask rows together.
  image.u32(40).u32(8).u32(16).u16(1).u16(1).u32(0).u32(0).u32(0).u32(0).u32(2).u32(0);
  // Two palette entries, black and then red.
  image.u32(0).u32(0x00FF0000);
  // Rows are padded to four bytes. The first byte, 0xF0, sets the four left pixels to entry 1 and
  // leaves the four right ones at entry 0.
  for (int i = 0; i < 8; ++i) image.u32(0xF0);
  // The mask rows: all bits clear, so every pixel is opaque.
  for (int i = 0; i < 8; ++i) image.u32(0);
  Bytes group;
  // The size field, 112, has to match the image above: 40 bytes of header, 8 of palette, 32 of
  // colour rows and 32 of mask.
  group.u16(0).u16(1).u16(1).u8(8).u8(8).u8(2).u8(0).u16(1).u16(1).u32(112).u16(1);
  Bytes file = res::test::res_marker();
  file.append(res::test::res_entry(RT_DIALOG_ID, 7, 0x0409, t));
  file.append(res::test::res_entry(RT_ICON_ID, 1, 0x0C09, image));
  file.append(res::test::res_entry(RT_GROUP_ICON_ID, 128, 0x0C09, group));
  return file;
}

class DialogManagerTest : public ::testing::Test {
 protected:
  // The resource bytes are a member, so the span handed over stays valid through the whole test.
  // The recorder is a global and has to be emptied here, or messages from an earlier test would be
  // counted.
  void SetUp() override {
    resources_ = dialog_resources();
    layer::set_module_resources(resources_.span());
    layer::use_backend(std::make_unique<ScriptedBackend>(shared_));
    g_seen = Seen{};
  }
  // Runs before the members are destroyed, so the backend is replaced while the shared state it
  // refers to still exists.
  void TearDown() override {
    layer::use_backend(nullptr);
    layer::set_module_resources({});
  }

  Bytes resources_;
  ScriptedBackend::Shared shared_;
};

TEST_F(DialogManagerTest, TheWindowTakesItsCaptionAndSizeFromTheTemplate) {
  HWND h = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(7), nullptr, RecordingProc, 42);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(g_seen.init_param, 42);
  char caption[16];
  // The returned length leaves out the terminating zero.
  EXPECT_EQ(GetWindowTextA(h, caption, sizeof caption), 5);
  EXPECT_STREQ(caption, "Probe");
  const auto t = res::parse_dialog_template(
      res::find_resource(res::parse_res_file(resources_.span()), res::res_id(RT_DIALOG_ID), res::res_id(7))->data);
  // The expected size comes from the same font measurement that the dialog uses, so the test holds
  // whichever font the machine supplies for the template.
  const SIZE expected = layer::dialog_units_to_pixels(200, 100, layer::dialog_base_units(t));
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, expected.cx);
  EXPECT_EQ(client.bottom, expected.cy);
  EXPECT_FALSE(shared_.desc.resizable);
  EXPECT_FALSE(shared_.desc.minimize_box);
  EXPECT_FALSE(shared_.desc.maximize_box);
  EXPECT_TRUE(shared_.desc.close_box);
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
}

TEST(DialogUnits, FollowTheQuarterAndEighthRule) {
  const SIZE s = layer::dialog_units_to_pixels(379, 127, {6, 13});
  EXPECT_EQ(s.cx, 569);  // 568.5 rounds up
  EXPECT_EQ(s.cy, 206);  // 206.375
  // A negative product is rounded by its magnitude: (3 + 1) / 2 is 2, and the sign is put back
  // afterwards.
  EXPECT_EQ(layer::mul_div(-3, 1, 2), -2);
  // 768 / 72 is 10.67, which rounds to 11.
  EXPECT_EQ(layer::mul_div(8, 96, 72), 11);
}

TEST_F(DialogManagerTest, KeysAndTheCloseButtonBecomeCommands) {
  using K = backend::Event::Kind;
  struct Case {
    K kind;
    INT_PTR end;
  };
  // Each case scripts a single event. The loop turns it into a message, the procedure ends the
  // dialog from inside the command, and the next pass of the loop finds the end code before it
  // asks for another event.
  for (const Case c : {Case{K::Enter, IDOK}, Case{K::Escape, IDCANCEL}, Case{K::CloseRequest, IDCANCEL}}) {
    g_seen = Seen{};
    shared_.script = {backend::Event{c.kind}};
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(7), nullptr, RecordingProc, 0), c.end);
    ASSERT_EQ(g_seen.commands.size(), 1u);
    EXPECT_EQ(g_seen.commands[0], static_cast<WPARAM>(c.end));
  }
  // The close button passes through the system command and the close
  // message before it becomes a cancel.
  const std::vector<UINT> tail(g_seen.messages.end() - 3, g_seen.messages.end());
  EXPECT_EQ(tail, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_COMMAND}));
}

TEST_F(DialogManagerTest, TheDialogIsPaintedOnceWhenNothingElseHappens) {
  shared_.script.clear();
  // Nothing ends the dialog: when the backend runs dry it is cancelled.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(7), nullptr, RecordingProc, 0), IDCANCEL);
  // The first poll finds no event but a pending update region, so the loop paints and goes round
  // again. By then the region is empty, and the blocking call that also returns nothing cancels
  // the dialog.
  EXPECT_EQ(std::count(g_seen.messages.begin(), g_seen.messages.end(), WM_PAINT), 1);
  EXPECT_EQ(shared_.presents, 1);
  // There is no template 99, so no window is made and the result is -1, which differs from any
  // command the procedure could end with.
  EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(99), nullptr, RecordingProc, 0), -1);
}

TEST_F(DialogManagerTest, PaintingIsClippedToTheInvalidatedPart) {
  HWND h = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(7), nullptr, RecordingProc, 0);
  ASSERT_NE(h, nullptr);
  // Creation left the whole client area invalid. Without clearing that first, the small rectangle
  // would merge into it and nothing would be clipped.
  ValidateRect(h, nullptr);
  // Left, top, right, bottom: columns 10 to 19 and rows 10 to 29, since the right and bottom edges
  // are exclusive.
  const RECT part{10, 10, 20, 30};
  InvalidateRect(h, &part, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.bottom, 30);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all;
  GetClientRect(h, &all);
  // Fills the whole client area on purpose, so that only the clip can keep red out of the rest.
  FillRect(dc, &all, red);
  EndPaint(h, &ps);
  DeleteObject(red);
  // Cairo requires a flush before the pixels of an image surface are read directly.
  cairo_surface_flush(shared_.surface);
  auto px = [&](int x, int y) {
    const auto* row = cairo_image_surface_get_data(shared_.surface) + y * cairo_image_surface_get_stride(shared_.surface);
    // The top byte of an RGB24 pixel is undefined, so it is masked off before comparing.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  };
  EXPECT_EQ(px(15, 15), 0xFF0000u);
  // Column 25 lies past the right edge at 20; the next check takes row 35, past the bottom edge at
  // 30.
  EXPECT_NE(px(25, 15), 0xFF0000u);
  EXPECT_NE(px(15, 35), 0xFF0000u);
  DestroyWindow(h);
}

TEST_F(DialogManagerTest, SetIconKeepsBothSizesAndReturnsThePrevious) {
  HWND h = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(7), nullptr, RecordingProc, 0);
  ASSERT_NE(h, nullptr);
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128)), icon);  // shared
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(129)), nullptr);
  // WM_SETICON answers with the icon it replaces, so the first call for each size gives zero. The
  // small icon still gives zero after the big one is set, which shows that the two are kept apart.
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageA(h, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));
  // The backend is offered each size once, in the icon's own colours.
  ASSERT_EQ(shared_.icons.size(), 1u);
  EXPECT_EQ(shared_.icons[0].width, 8);
  EXPECT_EQ(shared_.icons[0].argb[0], 0xFFFF0000u);  // left half: palette entry 1, opaque
  // Pixel 7 is in the right half: palette entry 0, black, with full alpha from the clear mask.
  EXPECT_EQ(shared_.icons[0].argb[7], 0xFF000000u);
  DestroyWindow(h);
}

TEST_F(DialogManagerTest, ReplacingTheResourcesForgetsTheIconsLoadedFromThem) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(layer::icon(icon), nullptr);
  layer::set_module_resources({});
  // A handle from the replaced resources must stop resolving, rather than lead to an image whose
  // source is gone.
  EXPECT_EQ(layer::icon(icon), nullptr);
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128)), nullptr);  // not kept from before
  layer::set_module_resources(resources_.span());
  HICON again = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(layer::icon(again)->image.width, 8);
}

// Each row must fail with a null backend and a message containing the given text.
TEST(BackendChoice, WithoutDisplayOrBackendTheMessageSaysWhatToDo) {
  struct Env {
    const char* backend;
    const char* output;
    const char* display;
    const char* message;
  };
  const Env cases[] = {
      {nullptr, nullptr, nullptr, "AFX_BACKEND=offscreen and AFX_OUTPUT="},
      {"paper", nullptr, nullptr, "unknown AFX_BACKEND \"paper\""},
      {"offscreen", nullptr, nullptr, "needs AFX_OUTPUT"},
      {"offscreen", "/nonexistent-dir/out.png", nullptr, "cannot open /nonexistent-dir/out.png for writing"},
      {"x11", nullptr, ":99999", "cannot open the X display"},
  };
  for (const auto& c : cases) {
    // A null value removes the variable instead of leaving it alone, so neither the previous row
    // nor the environment the tests were started in can affect a row.
    auto set = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    set("AFX_BACKEND", c.backend);
    set("AFX_OUTPUT", c.output);
    set("DISPLAY", c.display);
    std::string error;
    EXPECT_EQ(backend::from_environment(error), nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    if (c.backend == nullptr) EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
  }
  unsetenv("AFX_BACKEND");
  unsetenv("DISPLAY");
}

}  // namespace
