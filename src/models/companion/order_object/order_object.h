// An object that leaves orders with the companion (model OrderObject): its
// withdrawal from her order slots.
#pragma once
#include "models/runtime/models.h"

// Row 685 (on the current object).
int OrderObject_Withdraw();
