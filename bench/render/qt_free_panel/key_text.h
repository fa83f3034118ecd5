#pragma once
// Key labels through FreeType and HarfBuzz: the Tahoma face of fonts-wine at the sizes the
// key fonts ask for, laid out as the keyboard's text drawing lays out a line (a cell of the
// face's Windows ascent and descent, aligned in a rectangle, clipped to it) and drawn onto
// the panel's picture with pixman.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "canvas.h"
#include "common/rect.h"

// Where a line goes in its rectangle (the alignment values of the keyboard's DrawText).
constexpr unsigned kTextCentre = 0x01;
constexpr unsigned kTextRight = 0x02;
constexpr unsigned kTextVCentre = 0x04;
constexpr unsigned kTextBottom = 0x08;
constexpr unsigned kTextSingleLine = 0x20;

class KeyText {
 public:
  KeyText();
  ~KeyText();
  KeyText(const KeyText&) = delete;
  KeyText& operator=(const KeyText&) = delete;

  // Opens the face; false (with the reason on stderr) when no Tahoma file is installed or
  // FreeType cannot read it.
  bool Open();
  // A font for a cell `cellHeight` pixels high, bold by overstriking (the fonts-wine bold
  // file carries the regular outlines); its number for Draw.
  int Font(int cellHeight, bool bold);
  // Draws `text` (UTF-16, `count` units) in font `font` and colour 0x00RRGGBB inside `box`.
  void Draw(Canvas& canvas, int font, const char16_t* text, int count, const RECT& box,
            unsigned format, uint32_t colour);

 private:
  struct Face;
  struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint8_t> coverage;
  };
  const Glyph& GlyphOf(Face& face, uint32_t index);

  void* library_ = nullptr;  // FT_Library
  std::vector<uint8_t> file_;
  std::vector<std::unique_ptr<Face>> faces_;
};
