/*
 * Turns a logical font into a cairo scaled font in two cached steps. The first asks fontconfig for
 * a face and measures its proportions at one pixel per em; the second uses those proportions to
 * convert the requested height to an em size and scales the face to it. Both caches live as long
 * as the process and drop nothing, so the references handed out stay valid.
 */
#include "layer/font_source.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace layer {

namespace {

// Holds the request, not the match: two names that resolve to the same installed font get separate
// entries. A field that starts to influence the matching has to be added here, or fonts that
// differ in it would share a face.
struct FaceKey {
  std::string face;
  int weight;
  bool italic;
  int pitch_and_family;
  auto operator<=>(const FaceKey&) const = default;
};

struct Face {
  cairo_font_face_t* face = nullptr;
  std::string family;
  double cell_per_em = 1.0;  // (ascent + descent) per em
};

// Fixed pitch wins over the family bits, so a fixed-pitch roman font becomes monospace rather than
// serif.
const char* generic_family(int pitch_and_family) {
  if ((pitch_and_family & 0x03) == FIXED_PITCH) return "monospace";
  switch (pitch_and_family & 0xF0) {
    case FF_ROMAN: return "serif";
    case FF_MODERN: return "monospace";
    default: return "sans-serif";
  }
}

const Face& face_for(const FontData& f) {
  static std::map<FaceKey, Face> cache;
  FaceKey key{f.face, f.weight, f.italic, f.pitch_and_family};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  FcPattern* pattern = FcPatternCreate();
  if (!f.face.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.face.c_str()));
  }
  // Added after the requested face, so fontconfig treats it as the second choice.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic_family(f.pitch_and_family)));
  // Weight 0 means no preference and is matched as normal. The logical weight scale differs from
  // fontconfig's own, hence the conversion.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(f.weight == 0 ? FW_NORMAL : f.weight));
  FcPatternAddInteger(pattern, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  Face out;
  if (match) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      // The string belongs to the match, so it is copied before the match is destroyed.
      out.family = reinterpret_cast<const char*>(family);
    }
    out.face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
  } else {
    // No font at all on the machine: cairo's built-in toy face still draws.
    out.face = cairo_toy_font_face_create(generic_family(f.pitch_and_family), CAIRO_FONT_SLANT_NORMAL,
                                          CAIRO_FONT_WEIGHT_NORMAL);
    out.family = generic_family(f.pitch_and_family);
  }
  // Design proportions, read from an unhinted font at one pixel per em.
  cairo_matrix_t unit, identity;
  cairo_matrix_init_scale(&unit, 1, 1);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinted metrics are rounded to whole pixels, which at this size would ruin the ratio.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* probe = cairo_scaled_font_create(out.face, &unit, &identity, options);
  cairo_font_extents_t ext;
  cairo_scaled_font_extents(probe, &ext);
  // Keeps the default of 1.0 when the font reports no height, so the division in realize_font
  // never meets zero.
  if (ext.ascent + ext.descent > 0) out.cell_per_em = ext.ascent + ext.descent;
  cairo_scaled_font_destroy(probe);
  cairo_font_options_destroy(options);
  return cache.emplace(key, out).first->second;
}

}  // namespace

int RealizedFont::advance_px(const std::string& utf8) const {
  cairo_text_extents_t ext;
  cairo_scaled_font_text_extents(scaled, utf8.c_str(), &ext);
  return static_cast<int>(std::lround(ext.x_advance));
}

const RealizedFont& realize_font(const FontData& f, const Mapping& m) {
  static std::map<std::tuple<FaceKey, int>, RealizedFont> cache;
  const Face& face = face_for(f);
  int em;
  if (f.height < 0) {
    em = m.height_to_device(-f.height);  // character height: the em itself
  } else {
    const int cell = f.height > 0 ? m.height_to_device(f.height) : 16;
    // A cell height includes ascent and descent, so it is divided by their share per em: a cell of
    // 16 at 1.25 per em gives 12.8, an em of 13. Height 0 asks for the default cell of 16.
    em = static_cast<int>(std::lround(cell / face.cell_per_em));
  }
  // A tiny height can round to zero, and cairo cannot scale a font by zero.
  if (em < 1) em = 1;
  // Keyed by the resulting em, so a cell height and a character height that come to the same em
  // share one font.
  auto key = std::make_tuple(FaceKey{f.face, f.weight, f.italic, f.pitch_and_family}, em);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  RealizedFont r;
  r.em_px = em;
  r.family = face.family;
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, em, em);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  r.scaled = cairo_scaled_font_create(face.face, &size, &identity, options);
  cairo_font_options_destroy(options);
  cairo_font_extents_t ext;
  cairo_scaled_font_extents(r.scaled, &ext);
  // Rounded up so that glyphs fit in the cell. The small subtraction keeps floating-point noise
  // from adding a pixel: 12.0000001 stays 12.
  r.ascent_px = static_cast<int>(std::ceil(ext.ascent - 1e-6));
  r.descent_px = static_cast<int>(std::ceil(ext.descent - 1e-6));
  return cache.emplace(key, r).first->second;
}

std::string ansi_to_utf8(const char* s, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Latin-1 codes equal their Unicode code points, so two bytes are enough: 0xE9 becomes 0xC3
      // 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace layer
