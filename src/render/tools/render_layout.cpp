// tavorn-render: paints one layout of the keyboard, as the keyboard window shows it, into
// a PNG file.
//
//   tavorn-render [options] OUTPUT.png
//     --qvga              the 240-pixel screen class (default: the 480-pixel class)
//     --layout N          layout 0-3 (default 0)
//     --fn-hidden         hide the function-key row
//     --keyboard NAME     keyboard name (default "Standard")
//     --skin NAME         skin name (default "Default"; "" for plain frames)
//     --install-dir DIR   folder holding LAYOUT/ and LANGUAGE/ (default: the program's own)
//     --language NAME     primary language map (default: the built-in map)
//     --chars none|shift|alt|both   the extra characters of layout 0 (default: both)
//     --down ID           show key ID (hex, e.g. 0x41) held down; may be repeated
//     --area X Y W H      keep only that part of the window (window pixels)
//     --zoom N            draw every pixel as an N x N block, to look at single pixels
//     --scale F           paint at F screen pixels per keyboard pixel (1.5, 2.25; default 1),
//                         as a scaled keyboard window paints: fonts and pictures at the scale
//     --screen WxH        the keyboard docked at the bottom of a W x H screen, as wide as the
//                         screen unless --scale says otherwise
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard/builtin_resources.h"
#include "keyboard/keyboard.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"
#include "platform/system/module.h"
#include "platform/system/text.h"
#include "render/render.h"
#include "render/render_pictures.h"
#include "settings/globals.h"

namespace {

struct Options {
  bool hiRes = true;
  int layout = 0;
  bool fnVisible = true;
  std::string keyboard = "Standard";
  std::string skin = "Default";
  std::string installDir;
  std::string language;
  std::string chars = "both";
  std::vector<uint16_t> down;
  RECT area{0, 0, 0, 0};  // empty: the whole window
  int zoom = 1;
  int scale = 0;  // hundredths; 0: 1, or the screen's width with --screen
  int screenWidth = 0;
  int screenHeight = 0;
  std::string output;
};

int Usage() {
  std::fprintf(stderr,
               "usage: tavorn-render [--qvga] [--layout N] [--fn-hidden] [--keyboard NAME]\n"
               "                     [--skin NAME] [--install-dir DIR] [--language NAME]\n"
               "                     [--chars none|shift|alt|both] [--down ID]...\n"
               "                     [--area X Y W H] [--zoom N] [--scale F] [--screen WxH]\n"
               "                     OUTPUT.png\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--qvga") {
      o.hiRes = false;
    } else if (arg == "--fn-hidden") {
      o.fnVisible = false;
    } else if (arg == "--layout" && hasValue) {
      o.layout = std::atoi(argv[++i]);
    } else if (arg == "--keyboard" && hasValue) {
      o.keyboard = argv[++i];
    } else if (arg == "--skin" && hasValue) {
      o.skin = argv[++i];
    } else if (arg == "--install-dir" && hasValue) {
      o.installDir = argv[++i];
    } else if (arg == "--language" && hasValue) {
      o.language = argv[++i];
    } else if (arg == "--chars" && hasValue) {
      o.chars = argv[++i];
    } else if (arg == "--down" && hasValue) {
      o.down.push_back(uint16_t(std::strtoul(argv[++i], nullptr, 0)));
    } else if (arg == "--area" && i + 4 < argc) {
      const int x = std::atoi(argv[i + 1]);
      const int y = std::atoi(argv[i + 2]);
      o.area = RECT{x, y, x + std::atoi(argv[i + 3]), y + std::atoi(argv[i + 4])};
      i += 4;
    } else if (arg == "--zoom" && hasValue) {
      o.zoom = std::atoi(argv[++i]);
    } else if (arg == "--scale" && hasValue) {
      o.scale = int(std::strtod(argv[++i], nullptr) * 100 + 0.5);
      if (o.scale < 25 || o.scale > 800)
        return false;
    } else if (arg == "--screen" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &o.screenWidth, &o.screenHeight) != 2 ||
          o.screenWidth < 16 || o.screenHeight < 16 || o.screenWidth > 8000 ||
          o.screenHeight > 8000)
        return false;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      return false;
    } else if (o.output.empty()) {
      o.output = arg;
    } else {
      return false;
    }
  }
  const bool charsKnown =
      o.chars == "none" || o.chars == "shift" || o.chars == "alt" || o.chars == "both";
  return !o.output.empty() && o.layout >= 0 && o.layout <= 3 && charsKnown && o.zoom >= 1 &&
         o.zoom <= 16;
}

WString Wide(const std::string& text) {
  return WString(platform::Utf8ToUtf16(text.c_str()).c_str());
}

// Sets the keyboard up the way the input method does before its first paint.
void Prepare(CKeyboard& kb, const Options& o) {
  ResetGlobals();
  Globals.DispShiftChar = (o.chars == "shift" || o.chars == "both") ? 1 : 0;
  Globals.DispAltChar = (o.chars == "alt" || o.chars == "both") ? 1 : 0;
  kb.hiRes = o.hiRes ? 1 : 0;
  kb.clearType = uint16_t(Globals.DispClearType);
  kb.fnRowVisible = o.fnVisible ? 1 : 0;
  kb.keyboardName = Wide(o.keyboard);
  kb.skinName = Wide(o.skin);
  kb.installDir = Wide(o.installDir);
  kb.primaryLanguage = Wide(o.language);
  kb.secondaryLanguage = WString(u"");
  kb.languageIndex = 0;
  kb.currentLanguage = kb.primaryLanguage;
  kb.Init();
  kb.SetLayout(int16_t(o.layout));
  for (uint16_t id : o.down) {
    kb.GetKey(id).state |= KEY_SHOWN_DOWN;
  }
}

// The part `area` of the painted window, every pixel drawn `zoom` times as wide and high;
// nullptr when the part lies outside the window or memory runs out.
HBITMAP Enlarge(HDC painted, const RECT& window, const RECT& area, int zoom) {
  RECT part{};
  if (!IntersectRect(part, window, area))
    return nullptr;
  const int w = part.right - part.left;
  const int h = part.bottom - part.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w * zoom, h * zoom);
  ReleaseDC(nullptr, screen);
  if (dc == nullptr || bitmap == nullptr) {
    DeleteDC(dc);
    DeleteObject(bitmap);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < h * zoom; ++y) {
    for (int x = 0; x < w * zoom; ++x)
      SetPixel(dc, x, y, GetPixel(painted, part.left + x / zoom, part.top + y / zoom));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

// The painted keyboard docked at the bottom of a screen of `width` x `height` pixels, over
// a plain page standing for the application being typed into. The screen is drawn at the
// keyboard's scale, so the keyboard is copied pixel for pixel.
HBITMAP OnScreen(HDC painted, const RECT& window, int scale, int width, int height) {
  const int units = 100;
  const int w = (width * units + scale - 1) / scale;
  const int h = (height * units + scale - 1) / scale;
  HDC dc = CreateCompatibleDC(painted);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  if (dc == nullptr || bitmap == nullptr) {
    DeleteDC(dc);
    DeleteObject(bitmap);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT page{0, 0, w, h};
  HBRUSH paper = CreateSolidBrush(RGB(244, 244, 240));
  FillRect(dc, &page, paper);
  DeleteObject(paper);
  RECT bar{0, 0, w, 28};
  HBRUSH title = CreateSolidBrush(RGB(52, 84, 140));
  FillRect(dc, &bar, title);
  DeleteObject(title);
  LOGFONTW lf{};
  lf.lfHeight = 17;
  lf.lfWeight = FW_BOLD;
  const char16_t face[] = u"Tahoma";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT caption{8, 0, w, 28};
  DrawTextW(dc, u"Notes", -1, &caption, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, RGB(40, 40, 40));
  RECT text{8, 40, w - 8, h};
  DrawTextW(dc, u"Typed on a keyboard as wide as the screen.", -1, &text,
            DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  const int keyboardHeight = window.bottom - window.top;
  BitBlt(dc, 0, h - keyboardHeight, window.right - window.left, keyboardHeight, painted, 0, 0,
         SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    return Usage();
  }
  HMODULE module = platform::ModuleFromAddress(reinterpret_cast<const void*>(&Usage));
  RegisterPicturesWith(module, KeyboardResources);
  if (options.installDir.empty()) {
    options.installDir = platform::Utf16ToUtf8(platform::ModuleFolder(module).c_str());
  }
  CKeyboard kb(module, nullptr);
  Prepare(kb, options);

  const int shift = kb.fnRowVisible ? 0 : kb.fnRowHeight;
  const RECT area{0, 0, kb.width, kb.height - shift};
  int scale = options.scale;
  if (scale == 0)
    scale = options.screenWidth > 0 ? options.screenWidth * 100 / kb.width : 100;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  platform::SetDCScale(dc, scale);
  HBITMAP picture = CreateCompatibleBitmap(dc, area.right, area.bottom);
  if (dc == nullptr || picture == nullptr) {
    std::fprintf(stderr, "tavorn-render: cannot make a %d x %d picture\n", int(area.right),
                 int(area.bottom));
    return 1;
  }
  HGDIOBJ old = SelectObject(dc, picture);
  DrawBitmap(kb, dc, &area);
  HBITMAP enlarged = nullptr;
  if (options.screenWidth > 0) {
    enlarged = OnScreen(dc, area, scale, options.screenWidth, options.screenHeight);
  } else if (!IsRectEmpty(options.area) || options.zoom > 1) {
    enlarged = Enlarge(dc, area, IsRectEmpty(options.area) ? area : options.area, options.zoom);
    if (enlarged == nullptr) {
      std::fprintf(stderr, "tavorn-render: the area lies outside the %d x %d window\n",
                   int(area.right), int(area.bottom));
      return 1;
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  if (enlarged != nullptr) {
    DeleteObject(picture);
    picture = enlarged;
  }
  const bool saved = platform::SaveBitmapPng(picture, Wide(options.output));
  DeleteObject(picture);
  kb.Release();
  if (!saved) {
    std::fprintf(stderr, "tavorn-render: cannot write %s\n", options.output.c_str());
    return 1;
  }
  return 0;
}
