// Geometry and input records of the menu library. Coordinates are signed
// 16-bit page units (a page is 640 by 480 unless its package says
// otherwise).
#pragma once
#include <string>

#include "platform/types.h"

using MNU_CString = std::u16string;  // menu texts are UTF-16

struct MNU_CPoint {
  i16 x = 0;
  i16 y = 0;
};

struct MNU_CRect {
  i16 left = 0;
  i16 right = 0;
  i16 top = 0;
  i16 bottom = 0;

  // Edges included.
  bool Contains(MNU_CPoint p) const {
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
  }
  i16 Width() const { return static_cast<i16>(right - left); }
  i16 Height() const { return static_cast<i16>(bottom - top); }
  // Left and top become (x, y); the size stays.
  void MoveTo(i32 x, i32 y) {
    right = static_cast<i16>(right + (x - left));
    bottom = static_cast<i16>(bottom + (y - top));
    left = static_cast<i16>(x);
    top = static_cast<i16>(y);
  }
  void MoveTo(MNU_CPoint p) { MoveTo(p.x, p.y); }
  void Offset(i32 dx, i32 dy) {
    left = static_cast<i16>(left + dx);
    right = static_cast<i16>(right + dx);
    top = static_cast<i16>(top + dy);
    bottom = static_cast<i16>(bottom + dy);
  }
  // The smaller left and top, the larger right and bottom.
  void Union(const MNU_CRect& o) {
    if (o.left < left) left = o.left;
    if (o.top < top) top = o.top;
    if (o.right > right) right = o.right;
    if (o.bottom > bottom) bottom = o.bottom;
  }
};

// Key codes of MNU_CKeyEvent.
enum : i32 {
  MNU_KEY_CHAR = 0,
  MNU_KEY_BACKSPACE = 8,
  MNU_KEY_ENTER = 13,
  MNU_KEY_ESCAPE = 27,
  MNU_KEY_SPACE = 32,
  MNU_KEY_PAGEUP = 33,
  MNU_KEY_PAGEDOWN = 34,
  MNU_KEY_END = 35,
  MNU_KEY_HOME = 36,
  MNU_KEY_LEFT = 37,
  MNU_KEY_UP = 38,
  MNU_KEY_RIGHT = 39,
  MNU_KEY_DOWN = 40,
  MNU_KEY_DELETE = 127,
};

// A key: code 0 is a typed character (a UTF-16 unit in the low half of
// `character`); every other code carries character 0.
struct MNU_CKeyEvent {
  i32 code = 0;
  i32 character = 0;
};

// A mouse button: 1 left, 2 right, 0 any other.
struct MNU_CMouseButtonEvent {
  i32 button = 0;
  MNU_CPoint position;
};

// Mouse movement: held buttons (bit 0 left, bit 1 right).
struct MNU_CMouseMoveEvent {
  i32 buttons = 0;
  MNU_CPoint position;
};

// Size of the page space of the last loaded package (640 by 480 at start).
extern i16 MNU_gwPageWidth;
extern i16 MNU_gwPageHeight;
