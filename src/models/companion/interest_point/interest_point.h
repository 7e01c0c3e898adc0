// A point of interest (model InterestPoint): on and off the actor list's
// table of interest points; the companion forgets it when it leaves.
#pragma once
#include "models/runtime/models.h"

// Rows 680 and 681 (on the current object).
int InterestPoint_Unregister();
int InterestPoint_Register();
