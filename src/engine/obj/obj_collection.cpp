// The visited set of the scripts' object-collection functions (the waypoint
// network walks): one sorted key table of 1000 entries, made when the
// engine's modules start and freed when the engine closes.
#include "engine/obj/obj_collection.h"

#include "engine/obj/obj.h"

LOA_tdst_SortedArray OBJ_gst_NetworkVisited;

namespace {
constexpr u32 kCollectionKeys = 1000;
}  // namespace

void OBJ_InitCollectionKeys() {
  if (OBJ_gst_NetworkVisited.dst_Pairs) LOA_SortedArray_Free(&OBJ_gst_NetworkVisited);
  LOA_SortedArray_Init(&OBJ_gst_NetworkVisited, kCollectionKeys);
}

void OBJ_FreeCollectionKeys() { LOA_SortedArray_Free(&OBJ_gst_NetworkVisited); }
