/*
 * Keeps key/value pairs in one growable block and finds them by binary search. Insert and Remove
 * run Search first, then take their slot from the predecessor index it leaves behind. That index
 * is shared by all arrays, so it must be read before another search runs. Only Free gives storage
 * back; Remove just lowers the count.
 */
#include "base/loader/sorted_array.h"

#include <algorithm>
#include <cstring>

#include "base/loader/loa_memory.h"

i32 LOA_gb_KeepSorted = 1;

namespace {

// One record for the whole process: the main thread and the background
// loading thread take turns, so two searches never interleave.
i32 g_predecessor = -1;

// A growth step for arrays created empty, so that an insert never writes
// past the storage.
constexpr i32 kMinimumGrowth = 16;

}  // namespace

i32 LOA_SortedArray_LastPredecessor() { return g_predecessor; }

void LOA_SortedArray_Init(LOA_tdst_SortedArray* array, u32 capacity) {
  if (capacity > 0x0FFFFFFFu) capacity = 0x0FFFFFFFu;  // keeps capacity x 8 in 32 bits
  array->i_Count = 0;
  array->i_Capacity = static_cast<i32>(capacity);
  // The initial capacity doubles as the growth step: an array created with 40 goes to 80 on its
  // 41st pair, then to 120.
  array->i_Growth = static_cast<i32>(capacity);
  array->dst_Pairs =
      capacity
          ? static_cast<LOA_tdst_SortedPair*>(LOA_MemAlloc(capacity * sizeof(LOA_tdst_SortedPair)))
          : nullptr;
}

u32 LOA_SortedArray_Search(u32 key, LOA_tdst_SortedArray* array) {
  i32 lo = 0, hi = array->i_Count;  // first index whose key is >= key
  const LOA_tdst_SortedPair* p = array->dst_Pairs;
  // Keys before lo are smaller than key, and keys from hi on are not. With keys 10, 20, 30, a
  // search for 25 ends at lo = 2, so the predecessor is 1 and the result is a miss.
  while (lo < hi) {
    i32 mid = lo + (hi - lo) / 2;
    if (p[mid].ul_Key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  g_predecessor = lo - 1;
  if (lo < array->i_Count && p[lo].ul_Key == key) return p[lo].ul_Value;
  return LOA_kNotFound;
}

void LOA_SortedArray_Insert(u32 key, u32 value, LOA_tdst_SortedArray* array) {
  if (array->i_Count == array->i_Capacity) {
    i32 step = array->i_Growth > 0 ? array->i_Growth : kMinimumGrowth;
    i32 capacity = array->i_Capacity + step;
    array->dst_Pairs = static_cast<LOA_tdst_SortedPair*>(
        LOA_MemRealloc(array->dst_Pairs, static_cast<u32>(capacity) * sizeof(LOA_tdst_SortedPair)));
    array->i_Capacity = capacity;
  }
  // Fetched after the growth step, because reallocation may move the block.
  LOA_tdst_SortedPair* p = array->dst_Pairs;
  // Appending skips the duplicate check and leaves the recorded predecessor alone.
  if (!LOA_gb_KeepSorted) {
    p[array->i_Count].ul_Key = key;
    p[array->i_Count].ul_Value = value;
    array->i_Count++;
    return;
  }
  LOA_SortedArray_Search(key, array);
  i32 at = g_predecessor + 1;
  if (at < array->i_Count && p[at].ul_Key == key) {
    p[at].ul_Value = value;
    return;
  }
  // The ranges overlap, hence memmove; at the end of the array it moves nothing.
  std::memmove(p + at + 1, p + at, static_cast<size_t>(array->i_Count - at) * sizeof *p);
  p[at].ul_Key = key;
  p[at].ul_Value = value;
  array->i_Count++;
}

bool LOA_SortedArray_Remove(u32 key, LOA_tdst_SortedArray* array, u32* value) {
  *value = 0;
  if (array->i_Count == 0) return false;
  LOA_SortedArray_Search(key, array);
  i32 at = g_predecessor + 1;
  LOA_tdst_SortedPair* p = array->dst_Pairs;
  if (at >= array->i_Count || p[at].ul_Key != key) return false;
  *value = p[at].ul_Value;
  std::memmove(p + at, p + at + 1, static_cast<size_t>(array->i_Count - at - 1) * sizeof *p);
  array->i_Count--;
  return true;
}

void LOA_SortedArray_Sort(LOA_tdst_SortedArray* array) {
  if (array->i_Count < 2) return;
  std::sort(array->dst_Pairs, array->dst_Pairs + array->i_Count,
            [](const LOA_tdst_SortedPair& a, const LOA_tdst_SortedPair& b) {
              return a.ul_Key < b.ul_Key;
            });
}

void LOA_SortedArray_Free(LOA_tdst_SortedArray* array) {
  LOA_MemFree(array->dst_Pairs);
  array->dst_Pairs = nullptr;
  array->i_Count = 0;
  array->i_Capacity = 0;
  // With growth cleared, a later insert without Init takes the minimum step.
  array->i_Growth = 0;
}
