// Least form until the mouse device takes the display size: nothing.
#include "base/input/input.h"

void InputManagerPC::SetDisplaySize(u32, u32) {}
