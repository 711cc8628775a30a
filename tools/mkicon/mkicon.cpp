// Writes the dialog program's icon file: two 16-colour images, 32x32 and
// 16x16, of the same picture (a yellow square in a red frame crossed by two
// black diagonals on white), wholly opaque.
//
// Usage: mkicon OUTPUT.ico
//
// The output depends on nothing but this source, so the committed icon can
// be checked against a fresh run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// The standard 16-colour palette, as red, green, blue.
constexpr std::uint8_t kPalette[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
constexpr int kBlack = 0, kRed = 9, kYellow = 11, kWhite = 15;

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Palette index of pixel (x, y), y downwards, in an image of size n.
int pixel(int x, int y, int n) {
  const int margin = n / 16;           // white border
  const int frame = n >= 32 ? 3 : 2;   // red frame width
  const int lo = margin, hi = n - 1 - margin;
  if (x < lo || x > hi || y < lo || y > hi) return kWhite;
  if (x < lo + frame || x > hi - frame || y < lo + frame || y > hi - frame) return kRed;
  if (x == y || x == n - 1 - y) return kBlack;
  return kYellow;
}

std::vector<std::uint8_t> image(int n) {
  std::vector<std::uint8_t> out;
  const int color_stride = ((n * 4 + 31) / 32) * 4;
  const int mask_stride = ((n + 31) / 32) * 4;
  put32(out, 40);        // header size
  put32(out, n);         // width
  put32(out, 2 * n);     // height: colour rows and mask rows
  put16(out, 1);         // planes
  put16(out, 4);         // bits per pixel
  put32(out, 0);         // no compression
  put32(out, (color_stride + mask_stride) * n);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);         // all 16 colours used
  put32(out, 0);
  for (const auto& c : kPalette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  for (int row = n - 1; row >= 0; --row) {  // bottom-up
    std::vector<std::uint8_t> line(color_stride, 0);
    for (int x = 0; x < n; ++x) {
      line[x / 2] |= static_cast<std::uint8_t>(pixel(x, row, n) << (x % 2 ? 0 : 4));
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  out.insert(out.end(), static_cast<std::size_t>(mask_stride) * n, 0);  // opaque
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkicon OUTPUT.ico\n";
    return 2;
  }
  const int sizes[] = {32, 16};
  std::vector<std::vector<std::uint8_t>> images;
  for (int n : sizes) images.push_back(image(n));
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon
  put16(out, 2);  // image count
  std::uint32_t offset = 6 + 16 * 2;
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(static_cast<std::uint8_t>(sizes[i]));
    out.push_back(16);  // colours
    out.push_back(0);
    put16(out, 1);      // planes
    put16(out, 4);      // bits per pixel
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& img : images) out.insert(out.end(), img.begin(), img.end());
  std::ofstream f(argv[1], std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!f) {
    std::cerr << "mkicon: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
