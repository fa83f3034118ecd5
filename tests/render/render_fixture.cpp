/*
 * Builds what the render tests stand on: resources registered under the test binary's own module
 * handle, a keyboard filled in from a few fields, offscreen painting through DrawBitmap, and the
 * debug log read back as lines. A test registers resources first, because MakeKeyboard runs Init
 * and SetLayout with that same handle, and then paints or loads and inspects the result. The
 * process-wide Globals is shared: MakeKeyboard calls ResetGlobals, so StartLog belongs after it,
 * and the test clears Globals.Debug itself.
 */
#include "render_fixture.h"

#include <QBuffer>
#include <QFile>

#include "keyboard/builtin_resources.h"
#include "platform/gdi/gdi_qt.h"
#include "platform/system/files.h"
#include "platform/system/module.h"
#include "render/render.h"
#include "render/render_pictures.h"
#include "settings/globals.h"

namespace render_test {

// The function's own address identifies the module it is linked into.
HMODULE TestModule() {
  return platform::ModuleFromAddress(reinterpret_cast<const void*>(&TestModule));
}

void UseBuiltInResources() {
  RegisterPicturesWith(TestModule(), KeyboardResources);
}

void UseResources(const std::vector<platform::ResourceEntry>& extra) {
  // Registration receives a pointer into this vector, so the storage must outlast the call; a
  // later call refills it and registers again.
  static std::vector<platform::ResourceEntry> table;
  table = extra;
  for (const platform::ResourceEntry* e = KeyboardResources; e->type != nullptr; ++e) {
    table.push_back(*e);
  }
  // Only the id is compared, not the type: an extra entry with id 904 drops the built-in picture
  // 904. The keyboard definitions above are copied without this check.
  for (const platform::ResourceEntry* e = RenderPictureResources; e->type != nullptr; ++e) {
    bool replaced = false;
    for (const platform::ResourceEntry& mine : extra) {
      replaced = replaced || mine.id == e->id;
    }
    if (!replaced) {
      table.push_back(*e);
    }
  }
  // The null type ends the table, as in the two built-in ones. It is appended before data() is
  // taken because push_back may move the storage.
  table.push_back(platform::ResourceEntry{0, nullptr, nullptr, 0});
  platform::RegisterModuleResources(TestModule(), table.data());
}

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QByteArray EncodeGif(const QImage& image) {
  std::vector<QRgb> palette;
  std::vector<uint8_t> indexes;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Alpha is forced to opaque so that pixels differing only in alpha share one palette entry.
      const QRgb c = image.pixel(x, y) | 0xFF000000u;
      size_t i = 0;
      while (i < palette.size() && palette[i] != c)
        ++i;
      if (i == palette.size() && palette.size() < 4)
        palette.push_back(c);
      // Once four colours are known, a fifth one falls back to index 0.
      indexes.push_back(uint8_t(i < palette.size() ? i : 0));
    }
  }
  // The header flag promises four entries, so a smaller palette is padded with black.
  palette.resize(4, qRgb(0, 0, 0));
  QByteArray out("GIF89a");
  auto word = [&](int v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
  };
  word(image.width());
  word(image.height());
  out.append(char(0x81));  // global colour table of 4 entries
  out.append('\0');
  out.append('\0');
  for (QRgb c : palette) {
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  out.append(',');
  word(0);
  word(0);
  word(image.width());
  word(image.height());
  out.append('\0');
  out.append(char(2));  // minimum code size: 3-bit codes, clear 4, end 5
  // A clear code before every two pixels keeps the code width at three bits.
  std::vector<uint8_t> data;
  uint32_t bits = 0;
  int count = 0;
  // Codes are packed from the low bit up. Codes 4, 1, 2 give 4 + 8 + 128 = 0x8C as the first byte,
  // with one bit carried over.
  auto code = [&](int c) {
    bits |= uint32_t(c) << count;
    count += 3;
    while (count >= 8) {
      data.push_back(uint8_t(bits));
      bits >>= 8;
      count -= 8;
    }
  };
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (i % 2 == 0)
      code(4);
    code(indexes[i]);
  }
  code(5);
  if (count > 0)
    data.push_back(uint8_t(bits));
  // GIF data goes out in blocks led by a length byte, hence at most 255 bytes each; a zero length
  // ends them.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    out.append(char(n));
    out.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(n));
  }
  out.append('\0');
  out.append(';');
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::unique_ptr<CKeyboard> MakeKeyboard(const KeyboardSetup& s) {
  ResetGlobals();
  Globals.DispShiftChar = s.shiftChar ? 1 : 0;
  Globals.DispAltChar = s.altChar ? 1 : 0;
  auto kb = std::make_unique<CKeyboard>(TestModule(), nullptr);
  kb->hiRes = s.hiRes ? 1 : 0;
  kb->fnRowVisible = s.fnVisible ? 1 : 0;
  kb->clearType = 0;
  kb->keyboardName = s.keyboard.c_str();
  kb->skinName = s.skin.c_str();
  // Without a folder of its own the keyboard gets an empty one, so nothing of the machine's
  // is read and nothing is written outside the test's files.
  static QTemporaryDir empty;
  kb->installDir =
      s.installDir.empty() ? empty.path().toStdU16String().c_str() : s.installDir.c_str();
  kb->primaryLanguage = u"";
  kb->secondaryLanguage = u"";
  kb->currentLanguage = u"";
  kb->languageIndex = 0;
  kb->Init();
  kb->SetLayout(int16_t(s.layout));
  return kb;
}

QImage Paint(CKeyboard& kb, const RECT& area, int width, int height) {
  QImage target(width, height, QImage::Format_RGB32);
  // A pixel DrawBitmap leaves alone keeps this colour and can be told from painted black.
  target.fill(qRgb(1, 2, 3));
  HDC dc = platform::CreateImageDC(&target);
  DrawBitmap(kb, dc, &area);
  DeleteDC(dc);
  return target;
}

QImage PaintAll(CKeyboard& kb) {
  // A hidden function row still counts in kb.height, so its height is taken off to get the
  // window's.
  const int shift = kb.fnRowVisible ? 0 : kb.fnRowHeight;
  const int h = kb.height - shift;
  return Paint(kb, RECT{0, 0, kb.width, h}, kb.width, h);
}

QImage PaintAllScaled(CKeyboard& kb, int scale) {
  const int shift = kb.fnRowVisible ? 0 : kb.fnRowHeight;
  const int h = kb.height - shift;
  QImage target(ScaledLength(kb.width, scale), ScaledLength(h, scale), QImage::Format_RGB32);
  target.fill(qRgb(1, 2, 3));
  HDC dc = platform::CreateImageDC(&target, scale, kb.width, h);
  // The area stays in unscaled units; only the target image is sized in scaled pixels.
  const RECT area{0, 0, kb.width, h};
  DrawBitmap(kb, dc, &area);
  DeleteDC(dc);
  return target;
}

int ScaledLength(int units, int scale) {
  // Halves round up: 5 units at 150 give (750 + 50) / 100 = 8. The product is 64-bit so that it
  // cannot overflow.
  return int((int64_t(units) * scale + 50) / 100);
}

void StartLog() {
  Globals.Debug = 1;
  const std::u16string path = platform::PathJoin(platform::StateFolder().c_str(), u"tavorn.txt");
  DeleteFileW(path.c_str());
}

std::vector<std::u16string> LogLines() {
  const std::u16string path = platform::PathJoin(platform::StateFolder().c_str(), u"tavorn.txt");
  std::vector<uint8_t> data;
  platform::ReadWholeFile(path.c_str(), data);
  std::vector<std::u16string> lines;
  std::u16string line;
  // Starts behind the two-byte order mark and reads low byte first. A missing or empty log gives
  // no lines, and a last line without a newline is dropped.
  for (size_t i = 2; i + 1 < data.size(); i += 2) {
    const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
    if (unit == u'\r')
      continue;
    if (unit == u'\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(unit);
    }
  }
  return lines;
}

}  // namespace render_test
