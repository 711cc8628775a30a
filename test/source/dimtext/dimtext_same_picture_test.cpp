// The target's offscreen picture against the build machine's (x86_64): the
// same program, the same fonts, the same drawing libraries' version, so the
// same picture, compared pixel for pixel (within the tolerance below). The reference is x86_64's staged program,
// run directly; the target's runs under its emulator (program_run.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "png_picture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// How far a pixel's colour may be from the reference's: one step of 255 in
// each channel, and only where the reference pixel is a blend (a letter's
// anti-aliased edge), never one of the picture's own colours. Both pictures
// come from the same versions of cairo, pixman and freetype with the same
// fonts and the same device coordinates, so the geometry is the same; what
// differs is the rounding of the 32-bit builds of those libraries where a
// letter's coverage is computed. Measured: aarch64's picture is x86_64's,
// pixel for pixel; i686's and armhf's are each other's, and differ from
// x86_64's in 6 of 147,186 pixels (on the edge of the "d"), each by one step.
// (pixman's processor-specific paths are not the cause: turning them off on
// x86_64 changes no pixel.) A shape moved by a pixel, a missing stroke or
// another letter width changes far more than that.
constexpr int kMaxChannelStep = 1;

bool is_own_colour(std::uint32_t c) {
  return c == 0xFFFFC0 || c == 0xFF0000 || c == 0x000000 || c == 0xC0C0C0 || c == 0xFFFFFF;
}

int channel_step(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

TEST(DimtextSamePicture, TheOffscreenPictureMatchesX86_64sPixelByPixel) {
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
  long differing = 0, beyond = 0;
  std::ostringstream first;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      const std::uint32_t here = p.at(x, y), there = q.at(x, y);
      if (here == there) continue;
      ++differing;
      if (channel_step(here, there) <= kMaxChannelStep && !is_own_colour(there)) continue;
      if (++beyond <= 10) {
        first << "\n  (" << x << ", " << y << "): " << std::hex << here << " here, " << there << " on x86_64"
              << std::dec;
      }
    }
  }
  std::printf("%s: %ld of %d pixels differ from x86_64's, %ld of them beyond the tolerance (one step in a "
              "channel of a blended pixel)\n",
              program().target.c_str(), differing, p.width() * p.height(), beyond);
  EXPECT_EQ(beyond, 0) << beyond << " pixels differ from x86_64's beyond the tolerance; the first:" << first.str()
                       << "\n(pictures: " << ours << ", " << theirs << ")";
}

}  // namespace
