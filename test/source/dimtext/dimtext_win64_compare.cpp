// The picture that the system's real window and drawing services paint
// (wine, captured by wine_window_test.sh) against the picture that our layer
// paints offscreen, and the letters' positions that the real services were
// given against our layer's trace (test/cases/dimtext.json). Where the two
// may differ, the bound here is the number in platform/README.md's table.
// Exits 77 with the window test's reason when that test was skipped.
#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "png_picture.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;



constexpr std::uint32_t kFill = 0xFFFFC0, kRed = 0xFF0000, kBlack = 0x000000;

// Tenths of a millimetre to pixels at 96 dots per inch (both pictures).
int px(int units) { return static_cast<int>(std::lround(units * 96.0 / 254.0)); }

// The x of each TextOutA call, in the order made. `wine` reads the services'
// log ("Call gdi32.TextOutA(hdc,x,y,...)", hexadecimal 32-bit values),
// otherwise our layer's trace ("TextOutA(HDC:..., x, y, ...)").
std::vector<int> textout_x(const std::string& text, bool wine) {
  static const std::regex wine_call(R"(TextOutA\([0-9a-f]+,([0-9a-f]+),([0-9a-f]+),)");
  static const std::regex trace_call(R"(TextOutA\(HDC:[^,]+, (-?\d+), (-?\d+),)");
  std::vector<int> xs;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), wine ? wine_call : trace_call);
       it != std::sregex_iterator(); ++it) {
    const std::string x = (*it)[1].str();
    xs.push_back(wine ? static_cast<int>(static_cast<std::uint32_t>(std::stoul(x, nullptr, 16))) : std::stoi(x));
  }
  return xs;
}

class Win64Picture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string png = artifact("dimtext-linux.png");
    const std::string command = "env -u DISPLAY AFX_BACKEND=offscreen AFX_OUTPUT='" + png + "' '" + linux_program() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static std::string linux_program() {
    const std::string staged = DIMTEXT_STAGED;
    return fs::exists(staged) ? staged : DIMTEXT_HOST;
  }

  Picture wine_{artifact("dimtext-win64.png")};
  Picture ours_{artifact("dimtext-linux.png")};
};

// The square's fill and the fan's black lines: pixel by pixel inside the
// frame, over the rows both client areas show.
TEST_F(Win64Picture, TheFillAndTheFanLinesLieWhereTheSameMappingPutsThem) {
  ASSERT_TRUE(wine_.ok() && ours_.ok());
  const int half = (px(30) + 1) / 2;
  const int x0 = px(100) + half + 1, x1 = px(600) - half - 1, y0 = px(100) + half + 1;
  const int y1 = std::min(wine_.height(), ours_.height()) - 1;
  int fill_wine = 0, fill_ours = 0, fill_differs = 0, line_wine = 0, line_ours = 0, line_differs = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const bool fw = wine_.at(x, y) == kFill, fo = ours_.at(x, y) == kFill;
      const bool lw = wine_.at(x, y) == kBlack, lo = ours_.dark(x, y);
      fill_wine += fw, fill_ours += fo, fill_differs += fw != fo;
      line_wine += lw, line_ours += lo, line_differs += lw != lo;
    }
  }
  std::printf("inside the frame: fill %d (wine) %d (ours), differing %d; line pixels %d (wine) %d (ours), differing %d\n",
              fill_wine, fill_ours, fill_differs, line_wine, line_ours, line_differs);
  EXPECT_EQ(wine_.at(px(350), px(350)), kBlack) << "the fan's centre";
  EXPECT_TRUE(ours_.dark(px(350), px(350))) << "the fan's centre";
  // Both draw one-pixel lines between the same device points; they may
  // step differently along a line, never lie elsewhere.
  EXPECT_LE(std::abs(line_wine - line_ours), line_ours / 10);
  EXPECT_LE(line_differs, line_ours * 6 / 10);
  EXPECT_LE(fill_differs, line_differs);
}

// The frame: the red band's inner and outer edges on each side.
TEST_F(Win64Picture, TheFrameHasTheSameEdges) {
  ASSERT_TRUE(wine_.ok() && ours_.ok());
  struct Edge {
    const char* name;
    bool vertical;  // scan a row across a vertical band, else a column
    int at;         // the row or column scanned
    int from, to;   // the range scanned across the band
  };
  const int rows = std::min(wine_.height(), ours_.height());
  const Edge edges[] = {
      {"left", true, rows / 2 + 20, 0, px(350)},
      {"right", true, rows / 2 + 20, px(350), px(700)},
      {"top", false, px(350), 0, px(350)},
  };
  for (const Edge& e : edges) {
    auto band = [&](const Picture& p) {
      int first = -1, last = -1;
      for (int i = e.from; i < e.to; ++i) {
        const bool red = e.vertical ? p.at(i, e.at) == kRed : p.at(e.at, i) == kRed;
        if (red && first < 0) first = i;
        if (red) last = i;
      }
      return std::pair{first, last};
    };
    const auto [wf, wl] = band(wine_);
    const auto [of, ol] = band(ours_);
    std::printf("%s edge: red from %d to %d (wine), %d to %d (ours)\n", e.name, wf, wl, of, ol);
    EXPECT_EQ(wf, of) << e.name;
    EXPECT_EQ(wl, ol) << e.name;
  }
}

// The letters: where the real services were told to draw each one, and
// where its ink begins in each picture.
TEST_F(Win64Picture, EachLetterBeginsWhereOurTraceSays) {
  ASSERT_TRUE(wine_.ok() && ours_.ok());
  const std::vector<int> wine_x = textout_x(read(artifact("dimtext-win64-textout.txt")), true);
  // The first case's expected trace, kept in a file beside the case table.
  const nlohmann::json cases = nlohmann::json::parse(read(DIMTEXT_CASES));
  const std::filesystem::path table_dir = std::filesystem::path(DIMTEXT_CASES).parent_path();
  const std::vector<int> trace_x =
      textout_x(read((table_dir / cases.at("cases").at(0).at("stdout_file").get<std::string>()).string()), false);
  ASSERT_EQ(wine_x.size(), 9u) << "the services' log holds one TextOutA per letter";
  ASSERT_EQ(trace_x.size(), 9u);
  const std::string word = "Fading...";
  const int rows = std::min(wine_.height(), ours_.height());
  for (std::size_t i = 0; i < 9; ++i) {
    // The ink's left edge, looked for from just before the letter's x to the
    // next letter's x (glyphs may start a little left of their origin).
    auto ink_from = [&](const Picture& p, int x) {
      const int end = i + 1 < 9 ? px(std::min(wine_x[i + 1], trace_x[i + 1])) : std::min(wine_.width(), ours_.width());
      for (int c = px(x) - 3; c < end && c < p.width(); ++c) {
        for (int y = 0; y < rows; ++y) {
          if (p.dark(c, y)) return c;
        }
      }
      return -1;  // the letter lies wholly below the client area
    };
    const int iw = ink_from(wine_, wine_x[i]), io = ink_from(ours_, trace_x[i]);
    std::printf("'%c': x %d (wine) %d (ours, trace), difference %d units; ink from column %d (wine) %d (ours)\n",
                word[i], wine_x[i], trace_x[i], trace_x[i] - wine_x[i], iw, io);
    // Our measured widths are those of the same metric-compatible face; the
    // one difference is the width of "i" (see platform/README.md).
    EXPECT_LE(std::abs(trace_x[i] - wine_x[i]), 2) << word[i];
    if (iw >= 0 || io >= 0) EXPECT_LE(std::abs(iw - io), 1) << word[i];
  }
  EXPECT_EQ(wine_x[0], 700);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string skipped = artifact("win64-skip.txt");
  if (fs::exists(skipped)) {
    std::printf("skipped: %s", read(skipped).c_str());
    return 77;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
