// Math module start-up (MATH_InitModule and its tables live in math.h).
#pragma once
#include "base/math/math.h"
