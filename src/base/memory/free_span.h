// Free-span manager: runs of free space inside a region its owner manages,
// kept in two trees at once (by address and by length) whose nodes live in
// the free space itself. Best fit and neighbour merging are logarithmic.
// The packed allocator counts in bytes (unit 1), the page manager in pages
// (unit 4096).
#pragma once
#include "base/memory/tree.h"

namespace mem {

// Written at the start of the free memory it describes.
struct FreeSpan {
  TreeNode32 addressNode;  // key: the span's own address
  TreeNode32 lengthNode;   // key: the span's length in units
};
static_assert(sizeof(FreeSpan) == 40);

constexpr u32 kMinSpanBytes = 40;

struct FreeSpanManager {
  u32 unit;
  TreeHeader<TreeNode32> byAddress;
  TreeHeader<TreeNode32> byLength;

  void Initialise(u32 unitBytes);
  // Gives length units at address back, merging with free neighbours.
  void FreeSpan(u8* address, u32 length);
  // Takes the best-fitting span of at least *length units (the largest span
  // must hold it); when the rest would be smaller than a span record the
  // whole span is taken and *length enlarged.
  u8* AllocateSpan(u32* length);
  // Length of the largest span in units, 0 when none.
  u32 LargestSpan() const {
    TreeNode32* r = byLength.rightmost;
    return r ? r->key : 0;
  }
  u32 SpanCount() const { return byAddress.count; }

  static mem::FreeSpan* FromAddressNode(TreeNode32* n) { return reinterpret_cast<mem::FreeSpan*>(n); }
  static mem::FreeSpan* FromLengthNode(TreeNode32* n) {
    return reinterpret_cast<mem::FreeSpan*>(reinterpret_cast<u8*>(n) - sizeof(TreeNode32));
  }
  static u8* Address(const mem::FreeSpan* s) { return plat::WordToPtr<u8>(s->addressNode.key); }
  static u32 Length(const mem::FreeSpan* s) { return s->lengthNode.key; }
};
static_assert(sizeof(FreeSpanManager) == 68);

}  // namespace mem
