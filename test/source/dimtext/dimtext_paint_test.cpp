// The dialog's painter in process, on an in-memory backend: repeated paints
// leak nothing, and a failed pen or brush unwinds what was made, in reverse
// order, before the resource exception leaves the painter.
#include "dimtextDlg.h"

#include "backend/image_backend.h"
#include "layer/backend_host.h"
#include "layer/diagnostics.h"
#include "layer/icons.h"
#include "layer/trace.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

class PaintProbe : public CDimtextDlg {
 public:
  using CDimtextDlg::OnPaint;
};

class DimtextPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    layer::use_backend(std::make_unique<backend::ImageBackend>(backend::ImageBackend::Output::None, ""));
    ASSERT_TRUE(dlg_.Create(IDD_DIMTEXT_DIALOG));
    dlg_.UpdateWindow();  // the first paint, made when the dialog appears
  }
  void TearDown() override {
    layer::set_trace_output(nullptr);
    layer::clear_injected_failures();
    dlg_.DestroyWindow();
    layer::use_backend(nullptr);
  }

  // The calls of one direct paint, with the handles replaced by their kind.
  std::vector<std::string> traced_paint() {
    std::ostringstream out;
    layer::set_trace_output(&out);
    dlg_.Invalidate();
    try {
      dlg_.OnPaint();
    } catch (...) {
      layer::set_trace_output(nullptr);
      throw;
    }
    layer::set_trace_output(nullptr);
    return lines(out.str());
  }

  static std::vector<std::string> lines(const std::string& text) {
    static const std::regex handle("(HWND|HDC|HPEN|HBRUSH|HFONT):0x[0-9A-F]+");
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(std::regex_replace(l, handle, "$1"));
    return out;
  }

  PaintProbe dlg_;
};

TEST_F(DimtextPaint, OneIconServesAsBigSmallAndDragIcon) {
  HICON icon = ::LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(layer::icon(icon)->image.width, 32);  // the standard size
  EXPECT_EQ(dlg_.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(dlg_.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(dlg_.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(icon));
  // The window offers both images of the group to the system.
  const auto& shown = static_cast<backend::ImageBackend*>(layer::current_backend())->icons();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].width, 32);
  EXPECT_EQ(shown[1].width, 16);
}

TEST_F(DimtextPaint, AThousandPaintsLeaveTheLiveObjectCountWhereItWas) {
  const std::size_t objects = layer::live_drawing_objects();
  for (int i = 0; i < 1000; ++i) {
    dlg_.Invalidate();
    dlg_.UpdateWindow();  // through the message map, as the system sends it
  }
  EXPECT_EQ(layer::live_drawing_objects(), objects);
  EXPECT_EQ(layer::live_device_contexts(), 0u);
}

TEST_F(DimtextPaint, AFailedPenOrBrushUnwindsInReverseOrder) {
  struct Case {
    layer::ObjectKind kind;
    std::vector<std::string> tail;  // the last calls of the paint
  };
  const Case cases[] = {
      {layer::ObjectKind::Brush,
       {"SetMapMode(HDC, 2) = 1", "CreateSolidBrush(0x00C0FFFF) = NULL", "EndPaint(HWND, HDC) = 1"}},
      {layer::ObjectKind::Pen,
       {"CreatePen(0, 30, 0x000000FF) = NULL", "DeleteObject(HBRUSH) = 1", "EndPaint(HWND, HDC) = 1"}},
  };
  for (const auto& c : cases) {
    const std::size_t objects = layer::live_drawing_objects();
    layer::inject_creation_failure(c.kind);
    std::ostringstream out;
    layer::set_trace_output(&out);
    dlg_.Invalidate();
    EXPECT_THROW(dlg_.OnPaint(), CResourceException*);
    layer::set_trace_output(nullptr);
    const auto got = lines(out.str());
    ASSERT_GE(got.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<std::ptrdiff_t>(c.tail.size()), got.end()), c.tail);
    EXPECT_EQ(layer::live_drawing_objects(), objects);
    EXPECT_EQ(layer::live_device_contexts(), 0u);
  }
}

TEST_F(DimtextPaint, AFontThatCannotBeMadeLeavesTheLetterInTheCurrentFont) {
  layer::inject_creation_failure(layer::ObjectKind::Font, 2);  // the third letter, "d"
  const auto got = traced_paint();
  const auto at = std::find(got.begin(), got.end(),
                            "CreateFontA(-320, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, \"Arial\") = NULL");
  ASSERT_NE(at, got.end());
  // Selecting the null font does nothing; the letter is still drawn and
  // measured, and the paint goes on to the end.
  EXPECT_EQ(*(at + 1), "SelectObject(HDC, NULL) = NULL");
  EXPECT_EQ((at + 2)->rfind("TextOutA(HDC, ", 0), 0u) << *(at + 2);
  EXPECT_EQ(got.back(), "EndPaint(HWND, HDC) = 1");
}

}  // namespace
