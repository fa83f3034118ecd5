// Key labels: shaping with HarfBuzz, glyphs from FreeType, composited with pixman.
#include "key_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Tried in order; the first one that opens is used.
const char* const kTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/fonts/truetype/wine/tahoma.ttf",
};

struct Line {
  // Owned by the line; Draw destroys it after painting the line.
  hb_buffer_t* glyphs;
  int width;
};

}  // namespace

struct KeyText::Face {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int cellHeight = 0;
  bool bold = false;
  int ascent = 0;   // the cell's, in pixels
  int descent = 0;  // the cell's, in pixels
  // Keyed by the font's glyph index, which HarfBuzz returns after shaping, not by character.
  std::map<uint32_t, Glyph> glyphs;

  ~Face() {
    if (hb != nullptr)
      hb_font_destroy(hb);
    if (ft != nullptr)
      FT_Done_Face(ft);
  }
};

KeyText::KeyText() = default;

KeyText::~KeyText() {
  // The faces must go before the library: FT_Done_FreeType also frees the faces still open, and
  // ~Face would then release them a second time.
  faces_.clear();
  if (library_ != nullptr)
    FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool KeyText::Open() {
  for (const char* path : kTahomaFiles) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      // FreeType reads memory faces straight from these bytes without copying, so file_ must stay
      // unchanged while any face exists.
      file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      break;
    }
  }
  if (file_.empty()) {
    std::fprintf(stderr, "qt_free_panel: no tahoma.ttf (install fonts-wine)\n");
    return false;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "qt_free_panel: FreeType does not start\n");
    return false;
  }
  library_ = library;
  return true;
}

// Needs a successful Open. Each height and weight pair gets one face, and since faces_ only grows,
// a returned number stays valid. The result is -1 when the face cannot be opened, which Draw
// ignores.
int KeyText::Font(int cellHeight, bool bold) {
  for (size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i]->cellHeight == cellHeight && faces_[i]->bold == bold)
      return int(i);
  }
  auto face = std::make_unique<Face>();
  face->cellHeight = cellHeight;
  face->bold = bold;
  if (FT_New_Memory_Face(static_cast<FT_Library>(library_), file_.data(), FT_Long(file_.size()), 0,
                         &face->ft) != 0) {
    return -1;
  }
  // A positive height is the cell's: the em is the cell less the face's Windows ascent and
  // descent beyond it.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->ft, FT_SFNT_OS2));
  const double em = face->ft->units_per_EM;
  // Without usable Windows metrics these add up to 1, making the em as high as the cell.
  double ascent = 0.8;
  double descent = 0.2;
  if (os2 != nullptr && em > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent / em;
    descent = os2->usWinDescent / em;
  }
  // With an ascent of 1.0 em and a descent of 0.25 em, a 20-pixel cell gives 20 / 1.25 = 16 pixels
  // per em, then an ascent of 16 and a descent of 4, together the cell again.
  const int pixels = std::max(1, int(cellHeight / (ascent + descent) + 0.5));
  // Must precede the creation of the HarfBuzz font, which takes its scale from the face's current
  // size.
  FT_Set_Pixel_Sizes(face->ft, 0, FT_UInt(pixels));
  face->ascent = std::max(1, int(ascent * pixels + 0.5));
  face->descent = std::max(0, int(descent * pixels + 0.5));
  face->hb = hb_ft_font_create_referenced(face->ft);
  // The same flag as in GlyphOf, so that the advances belong to the outlines that get drawn.
  hb_ft_font_set_load_flags(face->hb, FT_LOAD_NO_BITMAP);
  faces_.push_back(std::move(face));
  return int(faces_.size() - 1);
}

const KeyText::Glyph& KeyText::GlyphOf(Face& face, uint32_t index) {
  auto found = face.glyphs.find(index);
  if (found != face.glyphs.end())
    return found->second;
  // The entry exists before loading, so a glyph that fails stays cached as an empty one, which
  // Draw skips. References into a std::map survive later insertions.
  Glyph& glyph = face.glyphs[index];
  if (FT_Load_Glyph(face.ft, index, FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return glyph;
  }
  // This bitmap belongs to the face's glyph slot and is overwritten by the next load, so its rows
  // are copied out.
  const FT_Bitmap& bitmap = face.ft->glyph->bitmap;
  glyph.left = face.ft->glyph->bitmap_left;
  glyph.top = face.ft->glyph->bitmap_top;
  glyph.width = int(bitmap.width);
  glyph.height = int(bitmap.rows);
  // Rounds up to a multiple of four: a width of 5 gives a pitch of 8.
  glyph.pitch = (glyph.width + 3) & ~3;  // pixman's rows are whole 32-bit words
  glyph.coverage.assign(size_t(glyph.pitch) * size_t(glyph.height), 0);
  for (int y = 0; y < glyph.height; ++y) {
    std::copy_n(bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch, glyph.width,
                glyph.coverage.begin() + std::ptrdiff_t(y) * glyph.pitch);
  }
  return glyph;
}

void KeyText::Draw(Canvas& canvas, int font, const char16_t* text, int count, const RECT& box,
                   unsigned format, uint32_t colour) {
  if (font < 0 || size_t(font) >= faces_.size() || text == nullptr)
    return;
  Face& face = *faces_[size_t(font)];
  // Bold draws each glyph a second time one pixel to the right, which makes the line one pixel
  // wider.
  const int overhang = face.bold ? 1 : 0;
  // Lines: one for a single-line format (line ends dropped), else split at the line ends.
  std::vector<std::u16string> texts(1);
  for (int i = 0; i < count; ++i) {
    const char16_t unit = text[i];
    const bool lineEnd = unit == u'\r' || unit == u'\n';
    if (lineEnd && !(format & kTextSingleLine)) {
      // A carriage return with a line feed counts as one line end, so "a\r\nb" gives two lines,
      // while "a\n\nb" gives three with an empty one between.
      if (unit == u'\r' && i + 1 < count && text[i + 1] == u'\n')
        ++i;
      texts.emplace_back();
    } else if (!lineEnd && unit != u'\t') {
      texts.back().push_back(unit);
    }
  }
  std::vector<Line> lines;
  for (const std::u16string& t : texts) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(t.data()), int(t.size()), 0,
                        int(t.size()));
    // Shaping needs a direction and script, which are derived here from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hb, buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &n);
    int width = 0;
    // Advances are in 64ths of a pixel: 480 is 7.5 and rounds to 8. Each is rounded alone, exactly
    // as the pen moves below, so the measured width matches the drawn one.
    for (unsigned i = 0; i < n; ++i)
      width += int(std::lround(positions[i].x_advance / 64.0));
    lines.push_back(Line{buffer, width + overhang});
  }
  const int lineHeight = face.ascent + face.descent;
  int y = box.top;
  if (format & kTextSingleLine) {
    if (format & kTextVCentre)
      y = box.top + (box.bottom - box.top - lineHeight) / 2;
    else if (format & kTextBottom)
      y = box.bottom - lineHeight;
  }
  pixman_region32_t clip;
  // A reversed box would turn into a huge unsigned size; the floor of 0 makes it an empty clip
  // that lets nothing through.
  pixman_region32_init_rect(&clip, box.left, box.top, unsigned(std::max(0, box.right - box.left)),
                            unsigned(std::max(0, box.bottom - box.top)));
  pixman_image_set_clip_region32(canvas.image, &clip);
  // Multiplying by 0x101 widens 8 bits to 16 over the full range: 0xFF becomes 0xFFFF and 0x80
  // becomes 0x8080.
  pixman_color_t ink{uint16_t(((colour >> 16) & 0xFF) * 0x101),
                     uint16_t(((colour >> 8) & 0xFF) * 0x101), uint16_t((colour & 0xFF) * 0x101),
                     0xFFFF};
  pixman_image_t* solid = pixman_image_create_solid_fill(&ink);
  for (const Line& line : lines) {
    int x = box.left;
    if (format & kTextCentre)
      x = box.left + (box.right - box.left - line.width) / 2;
    else if (format & kTextRight)
      x = box.right - line.width;
    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(line.glyphs, &n);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(line.glyphs, nullptr);
    int pen = x;
    for (unsigned i = 0; i < n; ++i) {
      const Glyph& glyph = GlyphOf(face, infos[i].codepoint);
      if (glyph.width > 0 && glyph.height > 0) {
        // The mask uses the cached coverage in place, so the glyph must outlive it; as a mask it
        // is only read.
        pixman_image_t* mask = pixman_image_create_bits(
            PIXMAN_a8, glyph.width, glyph.height,
            reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(glyph.coverage.data())), glyph.pitch);
        const int gx = pen + int(std::lround(positions[i].x_offset / 64.0)) + glyph.left;
        // The baseline lies one ascent below the line's top. Glyph tops and HarfBuzz offsets count
        // upwards while canvas rows count downwards, hence the subtractions.
        const int gy = y + face.ascent - int(std::lround(positions[i].y_offset / 64.0)) - glyph.top;
        for (int stroke = 0; stroke <= overhang; ++stroke) {
          pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, canvas.image, 0, 0, 0, 0,
                                   gx + stroke, gy, glyph.width, glyph.height);
        }
        pixman_image_unref(mask);
      }
      pen += int(std::lround(positions[i].x_advance / 64.0));
    }
    y += lineHeight;
    hb_buffer_destroy(line.glyphs);
  }
  pixman_image_unref(solid);
  // The clip stays with the canvas image, so leaving it set would cut off later compositing
  // outside this box.
  pixman_image_set_clip_region32(canvas.image, nullptr);
  pixman_region32_fini(&clip);
}
