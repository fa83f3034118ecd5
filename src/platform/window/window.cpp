// Window classes, window handles, geometry, messages and the update rectangle.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "platform/gdi/gdi_internal.h"
#include "platform/window/window_internal.h"

namespace platform {
namespace {

// Entries are held by pointer so that a class keeps its address when the vector grows, because
// each window stores a raw pointer to its class.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

// Every handle check searches this list, so a window must be in it before its procedure first runs
// and out of it before it is deleted.
std::vector<HWND>& LiveWindows() {
  static std::vector<HWND> windows;
  return windows;
}

std::vector<HWND>& TopLevels() {
  static std::vector<HWND> windows;
  return windows;
}

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The name b must end in NUL. The loop stops where b is shorter, and the last test rejects a
// longer b: "Key" against "KEYS" matches three units, then finds the S and fails.
bool SameClassName(const std::u16string& a, const WCHAR* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || AsciiLower(a[i]) != AsciiLower(b[i]))
      return false;
  }
  return b[i] == 0;
}

WindowClass* FindClass(const WCHAR* name) {
  if (name == nullptr)
    return nullptr;
  for (auto& c : Classes()) {
    if (SameClassName(c->name, name))
      return c.get();
  }
  return nullptr;
}

// A window's image is allocated whole, so its sides are bounded; a larger size is clamped.
// Positions are bounded too, so that a position plus a size never overflows.
constexpr int kMaxWindowSide = 8192;
constexpr int kMaxWindowPosition = 1 << 20;

int BoundedSide(int side) {
  return std::clamp(side, 0, kMaxWindowSide);
}

int BoundedPosition(int position) {
  return std::clamp(position, -kMaxWindowPosition, kMaxWindowPosition);
}

// A window has no frame of its own, so the client area has the full size of its rectangle, moved
// to (0, 0).
RECT ClientArea(HWND hwnd) {
  return RECT{0, 0, hwnd->rect.right - hwnd->rect.left, hwnd->rect.bottom - hwnd->rect.top};
}

// The image's resolution is the window's scale times the pixel ratio: scale 150 at ratio 2 gives
// 300. Each side is at least one pixel, so a window of zero size still gets a usable image.
void AllocateImage(HWND hwnd) {
  const int imageScale = std::clamp(int(std::lround(hwnd->scale * PixelRatioOf(hwnd))), 10, 2000);
  RECT client = ClientArea(hwnd);
  int width = std::max(gdi::ToDevice(client.right, imageScale), 1);
  int height = std::max(gdi::ToDevice(client.bottom, imageScale), 1);
  // With the same size and scale the image stays, and so does what was painted on it; otherwise a
  // white one replaces it and the content has to be painted again.
  if (hwnd->image.width() == width && hwnd->image.height() == height &&
      hwnd->imageScale == imageScale)
    return;
  hwnd->imageScale = imageScale;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  hwnd->image = image;
}

// A window gets its image when it first paints (a panel hidden behind its child never
// does); from then on the image follows the window's size.
void ResizeImage(HWND hwnd) {
  if (!hwnd->image.isNull())
    AllocateImage(hwnd);
}

// On a scaled window an area to repaint starts and ends on units that fall on whole
// pixels, so that what is painted for a part lines up with what the whole would be.
RECT OnWholePixels(HWND hwnd, const RECT& area) {
  if (hwnd->scale == gdi::kUnitScale)
    return area;
  // The fewest units that fill a whole number of pixels. At scale 225 the common divisor is 25, so
  // the step is 4 units, which cover 9 pixels.
  const int step = gdi::kUnitScale / std::gcd(hwnd->scale, gdi::kUnitScale);
  constexpr int kLongestStep = 25;
  RECT client = ClientArea(hwnd);
  // Steps of 50 or 100 units would enlarge almost every area greatly, so the whole client area is
  // repainted instead. Scale 101, for example, has a step of 100.
  if (step > kLongestStep)
    return client;
  // Division truncates toward zero, so negative values need their own branch to round downward.
  // With step 4, down(-5) is -8, and up(5), computed as -down(-5), is 8.
  auto down = [step](int v) { return v >= 0 ? v / step * step : -((-v + step - 1) / step * step); };
  auto up = [step, &down](int v) { return -down(-v); };
  RECT aligned{down(area.left), down(area.top), up(area.right), up(area.bottom)};
  RECT clipped;
  // Rounding outward can pass the client's edge, so the result is clipped again.
  IntersectRect(clipped, aligned, client);
  return clipped;
}

// An area wholly outside the client is dropped without scheduling a paint. The rest is merged into
// one rectangle, so two distant areas also bring in the space between them. An erase request, once
// made, is not withdrawn by a later call without one.
void AddToUpdate(HWND hwnd, const RECT& area, bool erase) {
  RECT clipped;
  if (!IntersectRect(clipped, area, ClientArea(hwnd)))
    return;
  clipped = OnWholePixels(hwnd, clipped);
  UnionRect(hwnd->update, hwnd->update, clipped);
  hwnd->updateErase = hwnd->updateErase || erase;
  SchedulePendingPaints();
}

void Unlink(HWND hwnd) {
  auto remove = [hwnd](std::vector<HWND>& list) {
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  };
  if (hwnd->parent != nullptr)
    remove(hwnd->parent->children);
  remove(TopLevels());
  remove(LiveWindows());
}

// The flag is set before WM_DESTROY goes out, so that a procedure calling DestroyWindow on the
// same window is refused instead of entering here twice. Children go before the parent's own
// resources, and the handle is unlinked before it is deleted.
void Destroy(HWND hwnd) {
  hwnd->destroying = true;
  if (hwnd->proc != nullptr)
    hwnd->proc(hwnd, WM_DESTROY, 0, 0);
  // A copy is walked because each child removes itself from the parent's list. The liveness test
  // skips a child that was destroyed by the procedure of an earlier one.
  std::vector<HWND> children = hwnd->children;
  for (HWND child : children) {
    if (IsLiveWindow(child))
      Destroy(child);
  }
  KillWindowTimers(hwnd);
  ForgetCapture(hwnd);
  DestroyWindowWidget(hwnd);
  ReleasePaintDC(hwnd);
  Unlink(hwnd);
  if (hwnd->windowClass != nullptr)
    --hwnd->windowClass->liveWindows;
  delete hwnd;
}

// A procedure that leaves its update area as it was (it never began painting) is not
// asked again for it; an area invalidated anew while painting stays for the next round.
void SendPaint(HWND hwnd) {
  if (IsRectEmpty(hwnd->update))
    return;
  RECT before = hwnd->update;
  SendMessage(hwnd, WM_PAINT, 0, 0);
  // The procedure may have destroyed the window, so liveness is tested before the handle is read
  // again.
  if (IsLiveWindow(hwnd) && EqualRect(hwnd->update, before))
    SetRectEmpty(hwnd->update);
}

void CollectPainting(HWND hwnd, std::vector<HWND>& out) {
  out.push_back(hwnd);
  for (HWND child : hwnd->children)
    CollectPainting(child, out);
}

}  // namespace

// Creates the image only when there is none; later changes of size go through ResizeImage, which
// leaves windows without an image alone.
void EnsureWindowImage(HWND hwnd) {
  if (hwnd->image.isNull())
    AllocateImage(hwnd);
}

// Compares the pointer value only and never reads through it, so a handle whose window has been
// deleted can be passed.
bool IsLiveWindow(HWND hwnd) {
  if (hwnd == nullptr)
    return false;
  const auto& live = LiveWindows();
  return std::find(live.begin(), live.end(), hwnd) != live.end();
}

int UnitsToPixels(HWND hwnd, int units) {
  return gdi::ToDevice(units, hwnd->scale);
}

// A division gives a first estimate, and the loops then correct it against the rounding of
// ToDevice. At scale 225, pixel 9 gives 900 / 225 = 4; unit 4 starts at pixel 9 and unit 5 beyond
// it, so 4 stands.
int PixelsToUnits(HWND hwnd, int pixels) {
  if (hwnd->scale == gdi::kUnitScale)
    return pixels;
  // The unit whose pixels hold this one (floor), the inverse of UnitsToPixels.
  int64_t units = (int64_t(pixels) * gdi::kUnitScale) / hwnd->scale;
  while (units > 0 && gdi::ToDevice(int(units), hwnd->scale) > pixels)
    --units;
  // Below scale 100 several units can start on the same pixel; this moves on to the last of them.
  while (gdi::ToDevice(int(units + 1), hwnd->scale) <= pixels)
    ++units;
  // Serves negative pixels, where the division truncates upward. At scale 200, pixel -1 is
  // estimated as unit 0, which starts too far right, so the result becomes -1.
  while (gdi::ToDevice(int(units), hwnd->scale) > pixels)
    --units;
  return int(units);
}

// Converts edges rather than lengths, so areas that share an edge in units also share it in
// pixels.
RECT PixelArea(HWND hwnd, const RECT& units) {
  return RECT{UnitsToPixels(hwnd, units.left), UnitsToPixels(hwnd, units.top),
              UnitsToPixels(hwnd, units.right), UnitsToPixels(hwnd, units.bottom)};
}

bool SetWindowScale(HWND hwnd, int hundredths) {
  if (!IsLiveWindow(hwnd) || hundredths < 10 || hundredths > 2000)
    return false;
  if (hwnd->scale == hundredths)
    return true;
  // The scale has to be stored first, because the image size is computed from it. The size in
  // units does not change, so no WM_SIZE is sent.
  hwnd->scale = hundredths;
  SetRectEmpty(hwnd->update);
  ResizeImage(hwnd);
  SyncWidgetGeometry(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

int ScaledLength(int units, int hundredths) {
  return gdi::ToDevice(units, hundredths);
}

int WindowScale(HWND hwnd) {
  return IsLiveWindow(hwnd) ? hwnd->scale : gdi::kUnitScale;
}

POINT ClientToScreenPixels(HWND hwnd, POINT units) {
  if (!IsLiveWindow(hwnd))
    return units;
  // Only the point is scaled, not the origin. With the origin at (110, 70) and scale 225, the
  // point (4, 0) becomes (119, 70).
  POINT origin = ClientOriginOnScreen(hwnd);
  return POINT{origin.x + UnitsToPixels(hwnd, units.x), origin.y + UnitsToPixels(hwnd, units.y)};
}

// Adds the positions of the window and its ancestors without scaling them: a child at (10, 20) in
// a top-level window at (100, 50) starts at (110, 70).
POINT ClientOriginOnScreen(HWND hwnd) {
  POINT origin{0, 0};
  for (HWND w = hwnd; w != nullptr; w = w->parent) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
  }
  return origin;
}

void DispatchPendingPaints() {
  // The handles are gathered before any message is sent, because a procedure may create or destroy
  // windows and so change the lists being walked.
  std::vector<HWND> order;
  for (HWND top : TopLevels())
    CollectPainting(top, order);
  for (HWND hwnd : order) {
    if (IsLiveWindow(hwnd))
      SendPaint(hwnd);
  }
}

}  // namespace platform

using platform::IsLiveWindow;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      wc->lpszClassName[0] == 0 || platform::FindClass(wc->lpszClassName) != nullptr) {
    return 0;
  }
  auto c = std::make_unique<platform::WindowClass>();
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  platform::Classes().push_back(std::move(c));
  // Atoms of this system count from 0xC000 like the string atoms of the original platform.
  return ATOM(0xC000 + platform::Classes().size() - 1);
}

// Refused while windows of the class live, since they hold a pointer to the entry that would be
// freed here.
BOOL UnregisterClass(const WCHAR* className, HINSTANCE /*instance*/) {
  platform::WindowClass* c = platform::FindClass(className);
  if (c == nullptr || c->liveWindows > 0)
    return FALSE;
  auto& classes = platform::Classes();
  classes.erase(std::find_if(classes.begin(), classes.end(),
                             [c](const auto& entry) { return entry.get() == c; }));
  return TRUE;
}

HWND CreateWindowEx(DWORD exStyle, const WCHAR* className, const WCHAR* /*title*/, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU /*menu*/,
                    HINSTANCE /*instance*/, void* /*param*/) {
  platform::WindowClass* c = platform::FindClass(className);
  if (c == nullptr)
    return nullptr;
  if ((style & WS_CHILD) != 0 && !IsLiveWindow(parent))
    return nullptr;
  // A window without WS_CHILD may have a null parent, but a dead handle is refused for it too.
  if (parent != nullptr && !IsLiveWindow(parent))
    return nullptr;
  HWND hwnd = new HWND__;
  hwnd->windowClass = c;
  hwnd->proc = c->proc;
  // The visible bit is held back so that the window stays hidden during WM_CREATE; the final step
  // tests the caller's style and shows it through ShowWindow.
  hwnd->style = style & ~WS_VISIBLE;
  hwnd->exStyle = exStyle;
  // For a window without WS_CHILD the given parent is checked but not kept, so the window joins
  // the top-level list.
  hwnd->parent = (style & WS_CHILD) != 0 ? parent : nullptr;
  x = platform::BoundedPosition(x);
  y = platform::BoundedPosition(y);
  hwnd->rect = RECT{x, y, x + platform::BoundedSide(width), y + platform::BoundedSide(height)};
  // The class count and both lists are updated before WM_CREATE, so the procedure can already use
  // its handle in other calls.
  ++c->liveWindows;
  platform::LiveWindows().push_back(hwnd);
  if (hwnd->parent != nullptr) {
    hwnd->parent->children.push_back(hwnd);
  } else {
    platform::TopLevels().push_back(hwnd);
  }
  platform::ResizeImage(hwnd);
  platform::CreateWindowWidget(hwnd);
  // A result of -1 rejects the creation: the window is destroyed, which also sends it WM_DESTROY,
  // and the caller gets nullptr.
  if (hwnd->proc(hwnd, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0)
    ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

HWND CreateWindow(const WCHAR* className, const WCHAR* title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance,
                        param);
}

BOOL DestroyWindow(HWND hwnd) {
  if (!IsLiveWindow(hwnd) || hwnd->destroying)
    return FALSE;
  platform::Destroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  return IsLiveWindow(hwnd) ? TRUE : FALSE;
}

HWND GetWindow(HWND hwnd, UINT command) {
  if (!IsLiveWindow(hwnd))
    return nullptr;
  if (command == GW_CHILD)
    return hwnd->children.empty() ? nullptr : hwnd->children.front();
  if (command != GW_HWNDNEXT)
    return nullptr;
  // Lists are in creation order, so the next entry is the next younger sibling; the last one has
  // none.
  const std::vector<HWND>& siblings =
      hwnd->parent != nullptr ? hwnd->parent->children : platform::TopLevels();
  auto at = std::find(siblings.begin(), siblings.end(), hwnd);
  return (at == siblings.end() || at + 1 == siblings.end()) ? nullptr : *(at + 1);
}

BOOL ShowWindow(HWND hwnd, int command) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  BOOL wasVisible = hwnd->visible ? TRUE : FALSE;
  // Every command other than SW_HIDE shows the window. Asking for the state it already has changes
  // nothing and causes no repaint.
  bool show = command != SW_HIDE;
  if (show != hwnd->visible) {
    hwnd->visible = show;
    platform::SyncWidgetVisibility(hwnd);
    if (show)
      InvalidateRect(hwnd, nullptr, TRUE);
  }
  return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
  // A window counts as visible only if all its ancestors are visible too.
  for (HWND w = hwnd; w != nullptr; w = w->parent) {
    if (!IsLiveWindow(w) || !w->visible)
      return FALSE;
  }
  return hwnd != nullptr ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND /*insertAfter*/, int x, int y, int width, int height,
                  UINT flags) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  RECT old = hwnd->rect;
  RECT r = old;
  // The whole rectangle is shifted, so the size survives a move; a new size is then measured from
  // the new left and top.
  if ((flags & SWP_NOMOVE) == 0)
    OffsetRect(r, platform::BoundedPosition(x) - r.left, platform::BoundedPosition(y) - r.top);
  if ((flags & SWP_NOSIZE) == 0) {
    r.right = r.left + platform::BoundedSide(width);
    r.bottom = r.top + platform::BoundedSide(height);
  }
  hwnd->rect = r;
  bool resized =
      (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
  // After shrinking, the pending update could reach past the client area, so it is clipped to the
  // new size. A mere move keeps both image and update.
  if (resized) {
    platform::ResizeImage(hwnd);
    RECT client = platform::ClientArea(hwnd);
    RECT clipped;
    if (!IntersectRect(clipped, hwnd->update, client))
      SetRectEmpty(clipped);
    hwnd->update = clipped;
  }
  platform::SyncWidgetGeometry(hwnd);
  // The procedure hears only of real changes. Its WM_MOVE handler may destroy the window, so
  // liveness is tested again before WM_SIZE and before the flags are handled.
  if (!EqualRect(r, old)) {
    if ((flags & SWP_NOMOVE) == 0)
      hwnd->proc(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
    if (IsLiveWindow(hwnd) && resized) {
      hwnd->proc(hwnd, WM_SIZE, 0, MAKELPARAM(r.right - r.left, r.bottom - r.top));
    }
  }
  if (!IsLiveWindow(hwnd))
    return TRUE;
  if ((flags & SWP_SHOWWINDOW) != 0)
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  if ((flags & SWP_HIDEWINDOW) != 0)
    ShowWindow(hwnd, SW_HIDE);
  if ((flags & SWP_NOREDRAW) == 0 && resized)
    InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  // Redrawing is suppressed here so that `repaint` alone decides it. With `repaint` set, even a
  // move without resizing invalidates the whole client area, which SetWindowPos would not do.
  SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (IsLiveWindow(hwnd) && repaint)
    InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!IsLiveWindow(hwnd) || rect == nullptr)
    return FALSE;
  *rect = platform::ClientArea(hwnd);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!IsLiveWindow(hwnd) || rect == nullptr)
    return FALSE;
  POINT origin = platform::ClientOriginOnScreen(hwnd);
  // The size is scaled but the origin is not: a window 40 units wide at scale 225 covers 90 pixels
  // from origin.x.
  RECT pixels = platform::PixelArea(hwnd, platform::ClientArea(hwnd));
  *rect = RECT{origin.x, origin.y, origin.x + pixels.right, origin.y + pixels.bottom};
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(hwnd) || hwnd->proc == nullptr)
    return 0;
  return hwnd->proc(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
  }
  return 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  platform::AddToUpdate(hwnd, rect != nullptr ? *rect : platform::ClientArea(hwnd), erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  if (rect == nullptr) {
    SetRectEmpty(hwnd->update);
    hwnd->updateErase = false;
    return TRUE;
  }
  // The update area is kept as one rectangle: validating a part that covers it whole
  // clears it; validating a band across one side trims that side.
  RECT u = hwnd->update;
  // Only a band that spans the update area fully in one direction can be cut off. With an update
  // of (0, 0, 100, 50), validating (0, 0, 100, 20) leaves (0, 20, 100, 50). A rectangle that
  // covers just a corner or the middle changes nothing, because the remainder would not be a
  // rectangle.
  const RECT& v = *rect;
  if (v.left <= u.left && v.right >= u.right) {
    if (v.top <= u.top && v.bottom >= u.bottom) {
      SetRectEmpty(u);
    } else if (v.top <= u.top && v.bottom > u.top) {
      u.top = v.bottom;
    } else if (v.bottom >= u.bottom && v.top < u.bottom) {
      u.bottom = v.top;
    }
  } else if (v.top <= u.top && v.bottom >= u.bottom) {
    if (v.left <= u.left && v.right > u.left) {
      u.left = v.right;
    } else if (v.right >= u.right && v.left < u.right) {
      u.right = v.left;
    }
  }
  if (IsRectEmpty(u))
    SetRectEmpty(u);
  hwnd->update = u;
  return TRUE;
}

// Only reports the pending area and does not validate it; with a null `rect` the result alone
// tells whether anything is pending.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL /*erase*/) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  if (rect != nullptr)
    *rect = hwnd->update;
  return IsRectEmpty(hwnd->update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsLiveWindow(hwnd))
    return FALSE;
  // Paints at once instead of waiting for the scheduled round; an empty update sends nothing, yet
  // the call still succeeds.
  platform::SendPaint(hwnd);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!IsLiveWindow(hwnd) || ps == nullptr)
    return nullptr;
  // The area is copied out before it is cleared. Clearing it before drawing begins lets an
  // InvalidateRect made during painting count toward the next paint.
  ps->rcPaint = hwnd->update;
  ps->fErase = hwnd->updateErase ? TRUE : FALSE;
  SetRectEmpty(hwnd->update);
  hwnd->updateErase = false;
  ps->hdc = platform::AcquirePaintDC(hwnd);
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!IsLiveWindow(hwnd) || ps == nullptr)
    return FALSE;
  platform::ReleasePaintDC(hwnd);
  // The area comes from the record BeginPaint filled, because the window's own update rectangle
  // was emptied there. The caller must therefore pass the same record unchanged.
  platform::ShowPaintedArea(hwnd, ps->rcPaint);
  return TRUE;
}
