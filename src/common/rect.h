#pragma once
#include <cstdint>

// Rectangles and points in pixels. A rectangle is empty when right <= left or
// bottom <= top; a point is inside when left <= x < right and top <= y < bottom.
struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct POINT {
  int32_t x;
  int32_t y;
};

inline bool IsRectEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

inline bool PtInRect(const RECT& r, POINT p) {
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

inline void SetRect(RECT& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  r = RECT{left, top, right, bottom};
}

inline void SetRectEmpty(RECT& r) {
  r = RECT{0, 0, 0, 0};
}

inline void OffsetRect(RECT& r, int32_t dx, int32_t dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// Intersection of a and b; false (and an all-zero result) when they do not overlap.
inline bool IntersectRect(RECT& out, const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (IsRectEmpty(r)) {
    SetRectEmpty(out);
    return false;
  }
  out = r;
  return true;
}

// Smallest rectangle holding both; an empty operand is ignored.
inline void UnionRect(RECT& out, const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) {
    out = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : b;
    return;
  }
  if (IsRectEmpty(b)) {
    out = a;
    return;
  }
  out = RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
             a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline bool EqualRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
