#pragma once
// What painting creates on demand for a keyboard: its fonts and skin pictures. The keyboard
// owns them (CKeyboard::paint) and frees them on release and on a layout change; the
// rendering subsystem defines the record and makes it on first paint.

class PaintResources {
 public:
  virtual ~PaintResources() = default;
  // Deletes fonts 0 .. count-1; painting creates them again when it needs them.
  virtual void DeleteFonts(int count) = 0;
  // Frees the skin picture and both icon strips (CKeyboard::FreeKeyboardBitmap).
  virtual void FreePictures() = 0;
};
