// The target's offscreen picture against the build machine's (x86_64): the
// same program, the same fonts, the same drawing libraries' version, so the
// same picture, pixel for pixel. The reference is x86_64's staged program,
// run directly; the target's runs under its emulator (program_run.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "png_picture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Pixels whose colour may differ from the reference's. None: both pictures
// come from the same versions of cairo, pixman and freetype (Debian 12's,
// for each architecture) with the same fonts and the same integer device
// coordinates, and any difference is a fault to look at.
constexpr long kTolerance = 0;

TEST(DimtextSamePicture, TheOffscreenPictureIsX86_64sPixelForPixel) {
  ASSERT_EQ(program().error, "");
  Program reference;
  reference.target = "x86_64";
  reference.path = program().reference;
  ASSERT_TRUE(fs::exists(reference.path)) << reference.path << " is not staged: run ./suite build";

  const fs::path dir = fs::path(DIMTEXT_SCRATCH) / program().target;
  fs::create_directories(dir);
  const std::string ours = (dir / "target.png").string(), theirs = (dir / "x86_64.png").string();
  fs::remove(ours);
  fs::remove(theirs);
  const RunResult a = run_program(program(), "AFX_BACKEND=offscreen AFX_OUTPUT=" + shell_quoted(ours));
  ASSERT_EQ(a.status, 0) << a.output;
  const RunResult b = run_program(reference, "AFX_BACKEND=offscreen AFX_OUTPUT=" + shell_quoted(theirs));
  ASSERT_EQ(b.status, 0) << b.output;

  Picture p(ours), q(theirs);
  ASSERT_TRUE(p.ok()) << ours;
  ASSERT_TRUE(q.ok()) << theirs;
  ASSERT_EQ(p.width(), q.width()) << "client area width";
  ASSERT_EQ(p.height(), q.height()) << "client area height";
  long differing = 0;
  std::ostringstream first;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      if (p.at(x, y) == q.at(x, y)) continue;
      if (++differing <= 10) {
        first << "\n  (" << x << ", " << y << "): " << std::hex << p.at(x, y) << " here, " << q.at(x, y)
              << " on x86_64" << std::dec;
      }
    }
  }
  std::printf("%s: %ld of %d pixels differ from x86_64's (tolerance %ld)\n", program().target.c_str(), differing,
              p.width() * p.height(), kTolerance);
  EXPECT_LE(differing, kTolerance) << differing << " pixels differ from x86_64's; the first:" << first.str()
                                   << "\n(pictures: " << ours << ", " << theirs << ")";
}

}  // namespace
