// Arrays of {u32 key, u32 value} pairs kept ascending by unsigned key.
//
// The container of the bigfile's key table, its key/value table and the
// loader's address tables. While LOA_gb_KeepSorted is clear, inserts append
// (bulk load) and one LOA_SortedArray_Sort puts the pairs in order again.
// Where a value is an address it is a 4-byte pointer word.
#pragma once
#include "platform/types.h"

struct LOA_tdst_SortedPair {
  u32 ul_Key;
  u32 ul_Value;
};
static_assert(sizeof(LOA_tdst_SortedPair) == 8);

struct LOA_tdst_SortedArray {
  LOA_tdst_SortedPair* dst_Pairs = nullptr;
  i32 i_Count = 0;
  i32 i_Capacity = 0;
  i32 i_Growth = 0;
};

constexpr u32 LOA_kNotFound = 0xFFFFFFFFu;

extern i32 LOA_gb_KeepSorted;

void LOA_SortedArray_Init(LOA_tdst_SortedArray* array, u32 capacity);
void LOA_SortedArray_Insert(u32 key, u32 value, LOA_tdst_SortedArray* array);
// The value stored for key, or 0xFFFFFFFF.
u32 LOA_SortedArray_Search(u32 key, LOA_tdst_SortedArray* array);
// Removes key; *value receives its value (0 when absent). Returns whether the
// key was present.
bool LOA_SortedArray_Remove(u32 key, LOA_tdst_SortedArray* array, u32* value);
void LOA_SortedArray_Sort(LOA_tdst_SortedArray* array);
void LOA_SortedArray_Free(LOA_tdst_SortedArray* array);

// Index of the pair recorded by the last search as the predecessor (the pair
// before the found one, or on a miss the last pair with a smaller key); -1
// when there is none.
i32 LOA_SortedArray_LastPredecessor();
