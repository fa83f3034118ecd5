// The dock window, its properties and the transfer of the picture.
#include "xcb_panel.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Owns an X11 dock window and copies canvas pixels to it unconverted. Connect must succeed first,
// as it picks the screen and checks its pixel format; Create then makes the window, sets its
// properties and tries to set up shared memory. Whether shared_ is null decides which way Present
// sends the picture. Sync and CountDifferences wait for the server, so a caller can check what
// really arrived. On destruction the server's attachment and the local mapping are dropped before
// the connection closes.
XcbPanel::~XcbPanel() {
  if (connection_ == nullptr)
    return;
  if (shmSegment_ != 0)
    xcb_shm_detach(connection_, shmSegment_);
  if (shared_ != nullptr)
    shmdt(shared_);
  xcb_disconnect(connection_);
}

bool XcbPanel::Connect() {
  int number = 0;
  connection_ = xcb_connect(nullptr, &number);
  // xcb_connect returns an object even on failure, so the error is asked for separately and the
  // destructor still disconnects.
  if (xcb_connection_has_error(connection_)) {
    std::fprintf(stderr, "qt_free_panel: cannot connect to the X display\n");
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The number comes from the display name: ":0.1" gives 1, so the iterator moves on once to the
  // second screen.
  for (int i = 0; i < number && it.rem > 0; ++i)
    xcb_screen_next(&it);
  screen_ = it.data;
  // The canvas is 32-bit x8r8g8b8: the screen must take it as it is.
  bool fits = screen_->root_depth == 24;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
       xcb_format_next(&f)) {
    if (f.data->depth == 24)
      fits = fits && f.data->bits_per_pixel == 32;
  }
  // Least significant byte first, together with 32 bits per pixel, lets Present copy pixels
  // without swapping or repacking.
  if (!fits || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    std::fprintf(stderr, "qt_free_panel: the screen is not 24-bit true colour in 32-bit pixels\n");
    return false;
  }
  return true;
}

// The atoms of the names, asked for in one go: one round trip for all of them.
void XcbPanel::Atoms(const char* const* names, xcb_atom_t* atoms, int count) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (int i = 0; i < count; ++i)
    cookies.push_back(xcb_intern_atom(connection_, 0, uint16_t(std::strlen(names[i])), names[i]));
  for (int i = 0; i < count; ++i) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, cookies[size_t(i)], nullptr);
    // A failed request yields no reply and leaves XCB_ATOM_NONE; free accepts the null pointer.
    atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
  }
}

bool XcbPanel::Create(int w, int h) {
  width_ = w;
  height_ = h;
  window_ = xcb_generate_id(connection_);
  // On a 1366 x 768 screen a 480 x 180 panel gets x = (1366 - 480) / 2 = 443 and y = 768 - 180 =
  // 588.
  const int x = (screen_->width_in_pixels - w) / 2;
  const int y = screen_->height_in_pixels - h;
  const uint32_t values[] = {XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                             XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, int16_t(x),
                    int16_t(y), uint16_t(w), uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen_->root_visual, XCB_CW_EVENT_MASK, values);
  gc_ = xcb_generate_id(connection_);
  xcb_create_gc(connection_, gc_, window_, 0, nullptr);

  const char name[] = "Tavorn";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, sizeof name - 1, name);
  // WM_CLASS holds two strings, instance and class, each ended by a NUL. Hence the full sizeof
  // here, while WM_NAME above leaves its terminator out.
  const char wmClass[] = "qt_free_panel\0Tavorn";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
  const char* const names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK",
                               "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"};
  xcb_atom_t atoms[4];
  Atoms(names, atoms, 4);
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms[0], XCB_ATOM_ATOM, 32, 1,
                      &atoms[1]);
  // WM_HINTS: the input field only (flags InputHint, input False): the panel takes no focus.
  const uint32_t hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, 9, hints);
  // left, right, top, bottom, then the start and end of each side's band.
  const uint32_t strut[12] = {0, 0, 0, uint32_t(h), 0,           0,
                              0, 0, 0, 0,           uint32_t(x), uint32_t(x + w - 1)};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms[2], XCB_ATOM_CARDINAL, 32,
                      12, strut);
  // The older property takes just the first four values of the same array, for window managers
  // that do not know the partial form.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atoms[3], XCB_ATOM_CARDINAL, 32,
                      4, strut);
  // The result is not needed: without a segment shared_ stays null and Present uses plain image
  // requests.
  AttachSharedMemory(size_t(w) * size_t(h) * 4);
  return !xcb_connection_has_error(connection_);
}

bool XcbPanel::AttachSharedMemory(size_t bytes) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_shm_id);
  if (ext == nullptr || !ext->present)
    return false;
  shmId_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shmId_ < 0)
    return false;
  void* memory = shmat(shmId_, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    // A System V segment outlives its process unless it is removed, so this failure path has to do
    // it.
    shmctl(shmId_, IPC_RMID, nullptr);
    return false;
  }
  shmSegment_ = xcb_generate_id(connection_);
  // The checked form waits for the server's answer, because a server on another machine cannot
  // attach a local segment. The last argument makes the server's attachment read-only.
  xcb_generic_error_t* error = xcb_request_check(
      connection_, xcb_shm_attach_checked(connection_, shmSegment_, uint32_t(shmId_), 1));
  // Marked for removal at once: it goes away with the last process that holds it.
  shmctl(shmId_, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    shmdt(memory);
    // Zero tells the destructor that there is nothing to detach on the server.
    shmSegment_ = 0;
    return false;
  }
  shared_ = static_cast<uint32_t*>(memory);
  return true;
}

// Separate from Create, so the dock type, hints and struts are already set when the window manager
// first sees the window.
void XcbPanel::Map() {
  xcb_map_window(connection_, window_);
  xcb_flush(connection_);
}

void XcbPanel::Present(const Canvas& canvas, const RECT& area) {
  RECT part;
  // Clipping keeps the row arithmetic below inside the canvas, which must be as wide and high as
  // the window.
  if (!IntersectRect(part, area, RECT{0, 0, width_, height_}))
    return;
  const int w = part.right - part.left;
  const int h = part.bottom - part.top;
  if (shared_ != nullptr) {
    for (int y = part.top; y < part.bottom; ++y) {
      // Segment and canvas share one layout, so one index serves both: left 32, top 20 at width
      // 480 gives 20 * 480 + 32 = 9632.
      const size_t row = size_t(y) * size_t(width_) + size_t(part.left);
      std::memcpy(shared_ + row, canvas.pixels.data() + row, size_t(w) * 4);
    }
    // The segment is described at full window size, and the changed part is picked out by its
    // offsets. No completion event is requested.
    xcb_shm_put_image(connection_, window_, gc_, uint16_t(width_), uint16_t(height_),
                      uint16_t(part.left), uint16_t(part.top), uint16_t(w), uint16_t(h),
                      int16_t(part.left), int16_t(part.top), screen_->root_depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSegment_, 0);
  } else {
    // Bands of whole rows that fit one request.
    const size_t limit = xcb_get_maximum_request_length(connection_) * 4 - 64;
    // The limit is counted in 4-byte units, less 64 bytes for the request header. With 65535 units
    // that is 262076 bytes, or 136 rows of 480 pixels, so 180 rows go as 136 and 44. The minimum
    // of 1 keeps the loop advancing.
    const int rowsPerRequest = std::max(1, int(limit / (size_t(w) * 4)));
    std::vector<uint32_t> band;
    for (int y = part.top; y < part.bottom; y += rowsPerRequest) {
      const int rows = std::min(rowsPerRequest, int(part.bottom) - y);
      band.resize(size_t(w) * size_t(rows));
      for (int r = 0; r < rows; ++r) {
        // Gathers the rows without gaps, since the request expects w pixels per row and not the
        // canvas width.
        std::memcpy(band.data() + size_t(r) * size_t(w),
                    canvas.pixels.data() + size_t(y + r) * size_t(width_) + size_t(part.left),
                    size_t(w) * 4);
      }
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(w),
                    uint16_t(rows), int16_t(part.left), int16_t(y), 0, screen_->root_depth,
                    uint32_t(band.size() * 4), reinterpret_cast<const uint8_t*>(band.data()));
    }
  }
  xcb_flush(connection_);
}

void XcbPanel::Sync() {
  // The server handles a connection's requests in order, so any reply proves the earlier ones are
  // done. Its content is dropped.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

long XcbPanel::CountDifferences(const Canvas& canvas) {
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0,
                                        uint16_t(width_), uint16_t(height_), ~0u),
                          nullptr);
  if (reply == nullptr)
    return -1;
  // Stays -1 when the reply is too short or the canvas is not the window's size.
  long differences = -1;
  const size_t count = size_t(width_) * size_t(height_);
  if (size_t(xcb_get_image_data_length(reply)) >= count * 4 && canvas.pixels.size() == count) {
    differences = 0;
    const uint8_t* data = xcb_get_image_data(reply);
    for (size_t i = 0; i < count; ++i) {
      uint32_t shown;
      std::memcpy(&shown, data + i * 4, 4);
      // The top byte carries no colour at depth 24 and may differ, so it is masked off.
      if ((shown & 0xFFFFFF) != (canvas.pixels[i] & 0xFFFFFF))
        ++differences;
    }
  }
  std::free(reply);
  return differences;
}

void XcbPanel::Bell() {
  xcb_bell(connection_, 0);
  xcb_flush(connection_);
}

xcb_generic_event_t* XcbPanel::WaitForEvent() {
  // Blocks without sending queued requests, which is why Map, Present and Bell flush for
  // themselves.
  return xcb_wait_for_event(connection_);
}
