#include "base/memory/free_span.h"

namespace mem {

void FreeSpanManager::Initialise(u32 unitBytes) {
  unit = unitBytes;
  Tree32::Init(&byAddress);
  Tree32::Init(&byLength);
}

void FreeSpanManager::FreeSpan(u8* address, u32 length) {
  auto* span = reinterpret_cast<mem::FreeSpan*>(address);
  u32 a = plat::PtrToWord(address);
  if (Tree32::Empty(&byAddress)) {
    Tree32::Insert(&byAddress, &span->addressNode, a);
    Tree32::Insert(&byLength, &span->lengthNode, length);
    return;
  }
  TreeNode32* after = Tree32::LowerBound(&byAddress, a);
  TreeNode32* before = after ? Tree32::Prev(after) : Tree32::Rightmost(&byAddress);
  mem::FreeSpan* p = before ? FromAddressNode(before) : nullptr;
  mem::FreeSpan* s = after ? FromAddressNode(after) : nullptr;
  bool pTouches = p && p->addressNode.key + Length(p) * unit == a;
  bool sTouches = s && a + length * unit == s->addressNode.key;
  if (pTouches && sTouches) {
    u32 total = Length(p) + length + Length(s);
    Tree32::Remove(&byLength, &p->lengthNode);
    Tree32::Remove(&byLength, &s->lengthNode);
    Tree32::Remove(&byAddress, &s->addressNode);
    Tree32::Insert(&byLength, &p->lengthNode, total);
  } else if (pTouches) {
    u32 total = Length(p) + length;
    Tree32::Remove(&byLength, &p->lengthNode);
    Tree32::Insert(&byLength, &p->lengthNode, total);
  } else if (sTouches) {
    u32 total = length + Length(s);
    Tree32::Replace(&byAddress, &s->addressNode, &span->addressNode, a);
    Tree32::Remove(&byLength, &s->lengthNode);
    Tree32::Insert(&byLength, &span->lengthNode, total);
  } else {
    Tree32::Insert(&byAddress, &span->addressNode, a);
    Tree32::Insert(&byLength, &span->lengthNode, length);
  }
}

u8* FreeSpanManager::AllocateSpan(u32* length) {
  u32 n = *length;
  TreeNode32* node = Tree32::LowerBound(&byLength, n);
  if (!node) return nullptr;
  mem::FreeSpan* span = FromLengthNode(node);
  u8* start = Address(span);
  u32 have = Length(span);
  Tree32::Remove(&byLength, &span->lengthNode);
  if (static_cast<u64>(have - n) * unit < kMinSpanBytes) {
    Tree32::Remove(&byAddress, &span->addressNode);
    *length = have;
    return start;
  }
  u8* rest = start + static_cast<size_t>(n) * unit;
  if (static_cast<u64>(n) * unit < sizeof(mem::FreeSpan)) {
    // The rest's record would overwrite this one's while it is still linked.
    Tree32::Remove(&byAddress, &span->addressNode);
    FreeSpan(rest, have - n);
    return start;
  }
  // Free spans never touch, so the rest has no free neighbour to join and
  // keeps the span's place in address order: its node takes the span's.
  auto* tail = reinterpret_cast<mem::FreeSpan*>(rest);
  Tree32::Replace(&byAddress, &span->addressNode, &tail->addressNode, plat::PtrToWord(rest));
  Tree32::Insert(&byLength, &tail->lengthNode, have - n);
  return start;
}

}  // namespace mem
