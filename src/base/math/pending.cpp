// Least form until the math tables land.
#include "base/math/math_init.h"

void MATH_InitModule() {}
