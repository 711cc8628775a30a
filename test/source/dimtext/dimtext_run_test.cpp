// The program run as its users run it: the trace of its one paint, the
// picture it draws offscreen, and what it says when it has nowhere to draw.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "png_picture.h"
#include "program_run.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The program of the target under test (program_run.h); a test that cannot
// run it fails at once, saying why.
#define REQUIRE_PROGRAM() ASSERT_EQ(program().error, "")

RunResult run(const std::string& env, const std::string& args = "") { return run_program(program(), env, args); }

// An artifact of this target's run: dimtext-<target>.png, ...
std::string target_artifact(const std::string& stem, const std::string& extension) {
  return artifact(stem + "-" + program().target + extension);
}

// Trace lines with each handle named by its kind and the order in which it
// first appears ("HFONT#2"), so the test depends on no handle values.
std::vector<std::string> normalised_trace(const std::string& text) {
  static const std::regex handle("(HWND|HDC|HPEN|HBRUSH|HFONT):0x[0-9A-F]+");
  std::map<std::string, std::string> names;
  std::map<std::string, int> counts;
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string result;
    auto begin = std::sregex_iterator(line.begin(), line.end(), handle);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
      const std::string token = it->str();
      if (!names.count(token)) names[token] = (*it)[1].str() + "#" + std::to_string(++counts[(*it)[1].str()]);
      result += line.substr(last, static_cast<std::size_t>(it->position()) - last) + names[token];
      last = static_cast<std::size_t>(it->position() + it->length());
    }
    out.push_back(result + line.substr(last));
  }
  return out;
}

// The trace is checked twice over: the painter's sequence is built here from
// the drawing itself (the fan's end points, the truncated heights, each
// letter starting where the last one ended), the reference trace that the
// case table expects must be exactly that sequence, and the run must print
// the reference. Only the letter widths, which are the font's, come from the
// reference.
TEST(DimtextRun, TheTraceOfOnePaintIsThePaintersSequence) {
  const auto reference = normalised_trace(read(DIMTEXT_REFERENCE_TRACE));
  ASSERT_FALSE(reference.empty()) << "cannot read the reference trace " << DIMTEXT_REFERENCE_TRACE;
  REQUIRE_PROGRAM();
  const std::string path = target_artifact("paint-trace", ".txt");
  const RunResult r = run("AFX_BACKEND=trace AFX_OUTPUT='" + path + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto got = normalised_trace(read(path));

  std::vector<std::string> want = {
      "BeginPaint(HWND#1, &paint) = HDC#1",
      "SetMapMode(HDC#1, 2) = 1",
      "CreateSolidBrush(0x00C0FFFF) = HBRUSH#1",
      "FillRect(HDC#1, {100, -100, 600, -600}, HBRUSH#1) = 1",
  };
  for (int p = 100; p <= 600; p += 50) {
    want.push_back("MoveToEx(HDC#1, " + std::to_string(p) + ", -600, &point) = 1");
    want.push_back("LineTo(HDC#1, " + std::to_string(700 - p) + ", -100) = 1");
    want.push_back("MoveToEx(HDC#1, 100, " + std::to_string(-p) + ", &point) = 1");
    want.push_back("LineTo(HDC#1, 600, " + std::to_string(p - 700) + ") = 1");
  }
  for (const char* s : {"CreatePen(0, 30, 0x000000FF) = HPEN#1", "SelectObject(HDC#1, HPEN#1) = HPEN#2",
                        "MoveToEx(HDC#1, 100, -100, &point) = 1", "LineTo(HDC#1, 100, -600) = 1",
                        "LineTo(HDC#1, 600, -600) = 1", "LineTo(HDC#1, 600, -100) = 1",
                        "LineTo(HDC#1, 100, -100) = 1", "SelectObject(HDC#1, HPEN#2) = HPEN#1",
                        "SetTextAlign(HDC#1, 24) = 0", "SetBkMode(HDC#1, 1) = 2"}) {
    want.push_back(s);
  }
  // Truncated, not rounded: -204, -163, -104 and -83, never -205, -164, ...
  const int heights[] = {-500, -400, -320, -256, -204, -163, -131, -104, -83};
  const std::string text = "Fading...";
  static const std::regex extent(R"(GetTextExtentPointA\(HDC#1, ".", 1\) = 1 \{(-?\d+), (-?\d+)\})");
  int x = 700;
  for (int i = 0; i < 9; ++i) {
    const std::string font = "HFONT#" + std::to_string(i == 0 ? 1 : i + 2);  // #2 is the context's own
    const std::string ch = text.substr(static_cast<std::size_t>(i), 1);
    want.push_back("CreateFontA(" + std::to_string(heights[i]) +
                   ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x22, \"Arial\") = " + font);
    want.push_back("SelectObject(HDC#1, " + font + ") = HFONT#2");
    want.push_back("TextOutA(HDC#1, " + std::to_string(x) + ", -600, \"" + ch + "\", 1) = 1");
    // The measured width is the font's; the next letter starts where it ends.
    std::smatch m;
    const std::size_t at = want.size();
    ASSERT_LT(at, reference.size());
    ASSERT_TRUE(std::regex_match(reference[at], m, extent)) << reference[at];
    const int width = std::stoi(m[1]);
    EXPECT_GT(width, 0);
    want.push_back("GetTextExtentPointA(HDC#1, \"" + ch + "\", 1) = 1 {" + m[1].str() + ", " + m[2].str() + "}");
    want.push_back("SelectObject(HDC#1, HFONT#2) = " + font);
    want.push_back("DeleteObject(" + font + ") = 1");
    x += width;
  }
  want.push_back("DeleteObject(HPEN#1) = 1");
  want.push_back("DeleteObject(HBRUSH#1) = 1");
  want.push_back("EndPaint(HWND#1, HDC#1) = 1");
  EXPECT_EQ(reference, want) << "the reference trace " << DIMTEXT_REFERENCE_TRACE << " is not the painter's sequence";
  EXPECT_EQ(got, reference) << "the run's trace differs from the reference";
}


// Tenths of a millimetre to pixels at 96 dots per inch.
int px(int units) { return static_cast<int>(std::lround(units * 96.0 / 254.0)); }

constexpr std::uint32_t kFill = 0xFFFFC0, kRed = 0xFF0000, kBlack = 0x000000, kFace = 0xC0C0C0;

TEST(DimtextRun, TheOffscreenPictureShowsTheSquareTheFrameAndTheWord) {
  REQUIRE_PROGRAM();
  const std::string png = target_artifact("dimtext", ".png");
  const RunResult r = run("AFX_BACKEND=offscreen AFX_OUTPUT='" + png + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  Picture p(png);
  ASSERT_TRUE(p.ok());
  const int left = px(100), right = px(600), bottom = px(600), text_x = px(700);
  const int frame_half = (px(30) + 1) / 2;
  // The client area is the dialog's: wide enough for the word's start but
  // not tall enough for the square's bottom edge and the baseline, which
  // the client area clips away.
  ASSERT_GT(p.width(), text_x + 50);
  ASSERT_LE(p.height(), bottom - px(30) / 2);
  const int last = p.height() - 1;

  EXPECT_EQ(p.at(2, 2), kFace);  // the dialog's own background
  int fill = 0, inside = 0;
  for (int y = left + frame_half + 1; y <= last; ++y) {
    for (int x = left + frame_half + 1; x < right - frame_half; ++x, ++inside) fill += p.at(x, y) == kFill;
  }
  EXPECT_GT(fill, inside * 6 / 10) << "pale yellow inside the square";
  for (int y = left + frame_half; y <= last; ++y) {
    EXPECT_EQ(p.at(left, y), kRed) << "left edge at y=" << y;
    EXPECT_EQ(p.at(right, y), kRed) << "right edge at y=" << y;
  }
  for (int x = left + frame_half; x <= right - frame_half; ++x) EXPECT_EQ(p.at(x, left), kRed) << "top edge at x=" << x;
  for (int x = left + frame_half + 1; x < right - frame_half; ++x) EXPECT_NE(p.at(x, last), kRed) << "bottom edge clipped";
  EXPECT_EQ(p.at(px(350), px(350)), kBlack) << "the fan's centre";

  for (int y = 0; y <= last; ++y) {
    for (int x = right + frame_half + 1; x < text_x; ++x) {
      ASSERT_EQ(p.at(x, y), kFace) << "between the frame and the first letter at " << x << "," << y;
    }
  }
  int ink = 0, ink_on_last_row = 0;
  for (int y = 0; y <= last; ++y) {
    for (int x = text_x; x < text_x + px(300); ++x) ink += p.dark(x, y);
  }
  for (int x = text_x; x < p.width(); ++x) ink_on_last_row += p.dark(x, last);
  EXPECT_GT(ink, 1000) << "the first letter starts at x = 700 units";
  EXPECT_GT(ink_on_last_row, 0) << "the letters run on below the client area";
}

TEST(DimtextRun, TheCommandLineChangesNothing) {
  REQUIRE_PROGRAM();
  const std::string plain = target_artifact("plain", ".png"), with_args = target_artifact("with-args", ".png");
  ASSERT_EQ(run("AFX_BACKEND=offscreen AFX_OUTPUT='" + plain + "'").status, 0);
  ASSERT_EQ(run("AFX_BACKEND=offscreen AFX_OUTPUT='" + with_args + "'", "one two /three").status, 0);
  EXPECT_EQ(read(plain), read(with_args));
  fs::remove(plain);  // the same picture as the run's own: not kept for the report page
  fs::remove(with_args);
}

TEST(DimtextRun, WithNowhereToDrawItSaysHowToGetAWindowOrAPicture) {
  REQUIRE_PROGRAM();
  const RunResult r = run("");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("DISPLAY"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("AFX_BACKEND=offscreen"), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one message";
}

}  // namespace
