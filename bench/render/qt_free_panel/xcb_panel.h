#pragma once
// The panel's X11 window through xcb: a dock window at the bottom of the screen that takes
// no focus and reserves its band, shown from the canvas with MIT-SHM where the server
// offers it and with plain image requests otherwise.
#include <xcb/xcb.h>

#include <cstdint>

#include "canvas.h"
#include "common/rect.h"

class XcbPanel {
 public:
  XcbPanel() = default;
  ~XcbPanel();
  XcbPanel(const XcbPanel&) = delete;
  XcbPanel& operator=(const XcbPanel&) = delete;

  // Connects to $DISPLAY; false (with the reason on stderr) when there is no usable server.
  bool Connect();
  int ScreenWidth() const { return screen_->width_in_pixels; }
  int ScreenHeight() const { return screen_->height_in_pixels; }
  xcb_connection_t* Connection() const { return connection_; }
  // Makes the w x h window at the bottom of the screen, centred, marked as a dock.
  bool Create(int w, int h);
  void Map();
  // Copies `area` of the canvas (window coordinates) into the window.
  void Present(const Canvas& canvas, const RECT& area);
  // Waits until the server has handled every request sent so far.
  void Sync();
  // How many pixels of the window differ from the canvas (-1 when the window cannot be read).
  long CountDifferences(const Canvas& canvas);
  void Bell();
  // The next event (nullptr when the connection is gone); the caller frees it.
  xcb_generic_event_t* WaitForEvent();

 private:
  void Atoms(const char* const* names, xcb_atom_t* atoms, int count);
  bool AttachSharedMemory(size_t bytes);

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  int width_ = 0;
  int height_ = 0;
  // MIT-SHM: the segment the server reads the picture from.
  uint32_t shmSegment_ = 0;
  int shmId_ = -1;
  uint32_t* shared_ = nullptr;
};
