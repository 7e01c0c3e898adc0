// Math module initialisation (lookup tables).
#pragma once

void MATH_InitModule();
