// The drawing services on a context over an image surface.
#include "layer/device_context.h"

#include "layer/api.h"
#include "layer/diagnostics.h"
#include "layer/trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Draws on a white 300 by 300 image through the public services and reads the pixels back. Each
// test starts with a fresh surface and context, released afterwards with the context first. The
// trace output and injected failures are shared by the whole process, so the teardown resets them
// too; otherwise a test that stopped early could disturb the next one. Text is judged by where ink
// falls and by relations between sizes, so the checks don't depend on one exact font.
class DeviceContextTest : public ::testing::Test {
 protected:
  void SetUp() override { make(nullptr); }
  void TearDown() override {
    layer::destroy_device_context(dc_);
    cairo_surface_destroy(surface_);
    layer::set_trace_output(nullptr);
    layer::clear_injected_failures();
  }

  void make(const cairo_region_t* clip) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    // A separate cairo context paints the ground, so that the clip under test does not limit it.
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    dc_ = layer::create_device_context(nullptr, surface_, kSize, kSize, clip);
    ASSERT_NE(dc_, nullptr);
  }

  // Returns 0xRRGGBB, the reverse of COLORREF's byte order: RGB(255, 0, 0) reads back as 0xFF0000.
  // The flush completes pending drawing before memory is read. Rows are found by the stride
  // because they may be padded, and the mask drops the unused top byte of RGB24.
  std::uint32_t pixel(int x, int y) {
    cairo_surface_flush(surface_);
    const auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  }

  // Walks down one column, which measures the thickness of a horizontal line crossing it.
  int count_rows_of(std::uint32_t rgb, int x) {
    int n = 0;
    for (int y = 0; y < kSize; ++y) n += pixel(x, y) == rgb;
    return n;
  }

  static constexpr int kSize = 300;
  static constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;
  cairo_surface_t* surface_ = nullptr;
  HDC dc_ = nullptr;
};

TEST_F(DeviceContextTest, FillRectLeavesTheRightAndBottomEdges) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{10, 20, 30, 40};
  EXPECT_EQ(FillRect(dc_, &r, red), 1);
  EXPECT_EQ(pixel(10, 20), kRed);
  EXPECT_EQ(pixel(29, 39), kRed);
  EXPECT_EQ(pixel(30, 39), kWhite);
  EXPECT_EQ(pixel(29, 40), kWhite);
  EXPECT_EQ(pixel(9, 20), kWhite);
  // In the metric mode, the same call takes tenths of a millimetre, y up.
  SetMapMode(dc_, MM_LOMETRIC);
  // At 96 dpi, 100 units are 10 mm or 37.8 pixels, rounded to 38, and 600 units are 226.8, rounded
  // to 227. The square therefore covers pixels 38 to 226 both ways.
  const RECT square{100, -100, 600, -600};
  FillRect(dc_, &square, red);
  EXPECT_EQ(pixel(38, 38), kRed);
  EXPECT_EQ(pixel(226, 226), kRed);
  EXPECT_EQ(pixel(227, 100), kWhite);
  DeleteObject(red);
}

TEST_F(DeviceContextTest, DrawingStaysInsideTheClip) {
  // The pair made by SetUp has to go first, since make() overwrites both members.
  layer::destroy_device_context(dc_);
  cairo_surface_destroy(surface_);
  const cairo_rectangle_int_t part{0, 0, 50, kSize};
  cairo_region_t* clip = cairo_region_create_rectangle(&part);
  make(clip);
  // The context has already turned the region into its own clip, so the region is no longer
  // needed.
  cairo_region_destroy(clip);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, kSize, kSize};
  FillRect(dc_, &all, red);
  MoveToEx(dc_, 0, 100, nullptr);
  LineTo(dc_, kSize, 100);
  EXPECT_EQ(pixel(49, 10), kRed);
  EXPECT_EQ(pixel(50, 10), kWhite);
  // On the line's path, but outside the clip.
  EXPECT_EQ(pixel(200, 100), kWhite);
  DeleteObject(red);
}

TEST_F(DeviceContextTest, PenWidthsAreLogicalUnitsAndZeroIsOnePixel) {
  MoveToEx(dc_, 10, 50, nullptr);
  LineTo(dc_, 290, 50);  // default pen: black, one pixel
  EXPECT_EQ(count_rows_of(kBlack, 150), 1);
  SetMapMode(dc_, MM_LOMETRIC);
  HPEN thick = CreatePen(PS_SOLID, 30, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc_, thick);
  MoveToEx(dc_, 100, -400, nullptr);
  LineTo(dc_, 700, -400);
  // 30 units are 30 * 96 / 254 = 11.3 pixels, rounded to 11. Counting only red keeps the black
  // line above out of the result.
  EXPECT_EQ(count_rows_of(kRed, 150), 11);  // 3 mm at 96 dpi
  // The pen must leave the context first, or DeleteObject would refuse it.
  SelectObject(dc_, old);
  DeleteObject(thick);
}

TEST_F(DeviceContextTest, SelectionReturnsThePreviousObjectAndGuardsDeletion) {
  // Counts are compared with this starting value, so the test does not rely on no other objects
  // being alive.
  const std::size_t before = layer::live_drawing_objects();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(layer::live_drawing_objects(), before + 1);
  HGDIOBJ stock = SelectObject(dc_, pen);
  EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // still selected: refused, still counted
  EXPECT_EQ(layer::live_drawing_objects(), before + 1);
  // Putting the stock pen back returns the created pen and gives up its hold, which is what lets
  // the next deletion succeed.
  EXPECT_EQ(SelectObject(dc_, stock), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(layer::live_drawing_objects(), before);
  // The failed selection also leaves the stock pen in its slot.
  EXPECT_EQ(SelectObject(dc_, pen), nullptr);  // a deleted handle names nothing
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock: allowed, no effect
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
}

TEST_F(DeviceContextTest, ObjectTypeAndTheTraceNameEachKindOfHandle) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HBRUSH brush = CreateSolidBrush(0);
  HFONT font = CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HPEN deleted = CreatePen(PS_SOLID, 1, 0);
  // Deleted only after the other objects exist, so no later creation in this test can take its
  // place.
  DeleteObject(deleted);
  // A second context on the same surface, freed at once to get a stale handle whose value still
  // says HDC.
  HDC freed = layer::create_device_context(nullptr, surface_, kSize, kSize, nullptr);
  layer::destroy_device_context(freed);
  const struct {
    HGDIOBJ handle;
    DWORD type;
    const char* traced;  // how the trace names the handle
  } cases[] = {
      {pen, OBJ_PEN, "HPEN:0x"},
      {brush, OBJ_BRUSH, "HBRUSH:0x"},
      {font, OBJ_FONT, "HFONT:0x"},
      {GetStockObject(SYSTEM_FONT), OBJ_FONT, "HFONT:0x"},
      {dc_, OBJ_DC, "HDC:0x"},
      // Gone: no type, and the trace knows only what the value says.
      {deleted, 0, "HGDIOBJ:0x"},
      {freed, 0, "HDC:0x"},
      {reinterpret_cast<HGDIOBJ>(0x1234), 0, "HANDLE:0x"},
      {nullptr, 0, "NULL"},
  };
  for (const auto& c : cases) {
    std::ostringstream trace;
    layer::set_trace_output(&trace);
    const DWORD type = GetObjectType(c.handle);
    layer::set_trace_output(nullptr);
    EXPECT_EQ(type, c.type) << trace.str();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(trace.str().rfind(std::string("GetObjectType(") + c.traced, 0), 0u) << trace.str();
  }
  // The casts give the list one element type. The stale and stock handles are left out, as this
  // test has nothing to delete there.
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(font)}) {
    DeleteObject(h);
  }
}

TEST_F(DeviceContextTest, InjectedFailuresHitTheChosenCreationOnce) {
  // With a skip of 1 the first brush succeeds, the second fails and the third succeeds again. The
  // pen made in between does not use up the skip.
  layer::inject_creation_failure(layer::ObjectKind::Brush, 1);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);  // other kinds are not affected
  HBRUSH first = CreateSolidBrush(0);
  HBRUSH second = CreateSolidBrush(0);
  HBRUSH third = CreateSolidBrush(0);
  EXPECT_NE(pen, nullptr);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  // The second brush is null, so only three objects need deleting.
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(first), static_cast<HGDIOBJ>(third)}) {
    DeleteObject(h);
  }
}

TEST_F(DeviceContextTest, TextStandsOnItsBaselineAndTransparentLeavesTheBackground) {
  // The negative height asks for a character height of 40 pixels rather than a cell height, hence
  // the later check that the cell is at least 40 high.
  HFONT font = CreateFontA(-40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc_, font);
  SetTextAlign(dc_, TA_BASELINE);
  SetBkColor(dc_, RGB(0, 0, 255));
  TextOutA(dc_, 20, 100, "H", 1);  // opaque by default: the cell is blue
  int ink_above = 0, ink_below = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 20; x < 60; ++x) {
      // Only fully black pixels count as ink, so softened glyph edges are ignored. Row 100 and
      // those beneath it lie below the baseline.
      if (pixel(x, y) == kBlack) (y < 100 ? ink_above : ink_below)++;
    }
  }
  EXPECT_GT(ink_above, 50);
  EXPECT_EQ(ink_below, 0);  // "H" has no descender
  EXPECT_EQ(pixel(21, 101), 0x0000FFu);  // the descent part of the cell
  SetBkMode(dc_, TRANSPARENT);
  TextOutA(dc_, 150, 100, "H", 1);
  // The same spot relative to the second letter as the blue pixel of the first, now left white.
  EXPECT_EQ(pixel(151, 101), kWhite);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPointA(dc_, "H", 1, &size));
  EXPECT_GT(size.cx, 20);
  EXPECT_GE(size.cy, 40);  // the cell includes ascent and descent
  // An empty run is valid and has no width.
  ASSERT_TRUE(GetTextExtentPointA(dc_, "H", 0, &size));
  EXPECT_EQ(size.cx, 0);
  SelectObject(dc_, old);
  DeleteObject(font);
}

TEST_F(DeviceContextTest, ExtentsInTheMetricModeAreTheDeviceWidthInTenthsOfAMillimetre) {
  HFONT font = CreateFontA(-500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  HGDIOBJ old = SelectObject(dc_, font);
  // The mode is set after the font was selected; the font still follows it, because it is realized
  // at each measurement.
  SetMapMode(dc_, MM_LOMETRIC);
  SIZE metric{};
  GetTextExtentPointA(dc_, "F", 1, &metric);
  // 500 tenths of a millimetre are 500 * 96 / 254 = 188.98 pixels, so this font has the same pixel
  // size in MM_TEXT.
  HFONT pixel_font = CreateFontA(-189, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  SelectObject(dc_, pixel_font);
  SetMapMode(dc_, MM_TEXT);
  SIZE pixels{};
  GetTextExtentPointA(dc_, "F", 1, &pixels);  // -500 units is 189 pixels
  // One pixel is 254 / 96 = 2.65 units, so a width of 100 pixels would be reported as 265.
  EXPECT_EQ(metric.cx, static_cast<LONG>(std::lround(pixels.cx * 254.0 / 96.0)));
  SelectObject(dc_, old);
  DeleteObject(font);
  DeleteObject(pixel_font);
}

TEST_F(DeviceContextTest, TraceRecordsTheCallersCallsOnly) {
  std::ostringstream trace;
  // Connected only now, so the set-up of the context is not in the trace.
  layer::set_trace_output(&trace);
  SetMapMode(dc_, MM_LOMETRIC);
  HBRUSH b = CreateSolidBrush(RGB(255, 255, 192));
  const RECT r{100, -100, 600, -600};
  FillRect(dc_, &r, b);
  TextOutA(dc_, 700, -600, "F\"", 2);
  DeleteObject(b);
  layer::set_trace_output(nullptr);
  const std::string dc = layer::fmt_handle(dc_);
  std::istringstream lines(trace.str());
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  // Exactly one line per call made here: a service called from inside another adds none.
  ASSERT_EQ(got.size(), 5u) << trace.str();
  EXPECT_EQ(got[0], "SetMapMode(" + dc + ", 2) = 1");
  // RGB(255, 255, 192) is printed as the packed value, with blue (0xC0) foremost. The handle's
  // number may vary, so only the start of the line is compared.
  EXPECT_EQ(got[1].rfind("CreateSolidBrush(0x00C0FFFF) = HBRUSH:0x", 0), 0u) << got[1];
  // The brush's name is cut from the creation line and must reappear unchanged here and in the
  // deletion.
  EXPECT_EQ(got[2], "FillRect(" + dc + ", {100, -100, 600, -600}, " + got[1].substr(got[1].find("HBRUSH")) + ") = 1");
  // The quote inside the text is expected with a backslash, so it can't be taken for the end of
  // the string.
  EXPECT_EQ(got[3], "TextOutA(" + dc + ", 700, -600, \"F\\\"\", 2) = 1");
  EXPECT_EQ(got[4], "DeleteObject(" + got[1].substr(got[1].find("HBRUSH")) + ") = 1");
}

}  // namespace
