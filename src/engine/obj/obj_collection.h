// The sorted key table (1000 entries) used as the visited set of the AI's
// object-collection functions (the waypoint network walks): key and value
// are the waypoint's pointer word. OBJ_InitCollectionKeys (the engine's
// module start) makes it, OBJ_FreeCollectionKeys (its close) frees it.
#pragma once
#include "base/loader/sorted_array.h"

extern LOA_tdst_SortedArray OBJ_gst_NetworkVisited;
