#pragma once
// Shared test helpers: a keyboard set up as the input method sets it up, pictures made in
// memory, the debug log, and offscreen rendering into images that tests can inspect.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/keyboard.h"
#include "platform/gdi/gdi.h"
#include "platform/system/resources.h"

namespace render_test {

HMODULE TestModule();

// The built-in definitions and pictures as the resources of TestModule().
void UseBuiltInResources();
// The built-in definitions plus these extra entries (replacing built-in pictures of the
// same id). The bytes must outlive the registration.
void UseResources(const std::vector<platform::ResourceEntry>& extra);

QByteArray Encode(const QImage& image, const char* format);
// A GIF of a picture with at most four colours (Qt writes no GIF files).
QByteArray EncodeGif(const QImage& image);
bool WriteFile(const QString& path, const QByteArray& bytes);

struct KeyboardSetup {
  bool hiRes = true;
  bool fnVisible = true;
  std::u16string keyboard = u"Standard";
  std::u16string skin = u"Default";
  std::u16string installDir;
  int layout = 0;
  bool shiftChar = false;
  bool altChar = false;
};

std::unique_ptr<CKeyboard> MakeKeyboard(const KeyboardSetup& setup);

// DrawBitmap of `area` into a fresh window-sized target; the target's pixels come back.
QImage Paint(CKeyboard& kb, const RECT& area, int width, int height);
// The whole window.
QImage PaintAll(CKeyboard& kb);
// Pixels of `units` at a scale, rounded as scaled surfaces round (units >= 0).
int ScaledLength(int units, int scale);
// The whole window at a scale (hundredths), as a scaled keyboard window paints it.
QImage PaintAllScaled(CKeyboard& kb, int scale);

// Debug log of this test process.
void StartLog();
std::vector<std::u16string> LogLines();

inline QRgb Rgb(COLORREF c) {
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace render_test
