#include "base/memory/free_span.h"

#include "base/memory/poison.h"

namespace mem {

namespace {

// A free span is poisoned but for its record, which the trees walk.
void CloseSpan(u8* start, u64 bytes) {
  if (bytes > kMinSpanBytes) PoisonBytes(start + kMinSpanBytes, static_cast<size_t>(bytes - kMinSpanBytes));
}

}  // namespace

void FreeSpanManager::Initialise(u32 unitBytes) {
  unit = unitBytes;
  Tree32::Init(&byAddress);
  Tree32::Init(&byLength);
}

void FreeSpanManager::FreeSpan(u8* address, u32 length) {
  // The record is written at the start of the span, which may lie in free
  // space already closed.
  UnpoisonBytes(address, sizeof(mem::FreeSpan));
  auto* span = reinterpret_cast<mem::FreeSpan*>(address);
  u32 a = plat::PtrToWord(address);
  if (Tree32::Empty(&byAddress)) {
    Tree32::Insert(&byAddress, &span->addressNode, a);
    Tree32::Insert(&byLength, &span->lengthNode, length);
    CloseSpan(address, static_cast<u64>(length) * unit);
    return;
  }
  TreeNode32* after = Tree32::LowerBound(&byAddress, a);
  TreeNode32* before = after ? Tree32::Prev(after) : Tree32::Rightmost(&byAddress);
  mem::FreeSpan* p = before ? FromAddressNode(before) : nullptr;
  mem::FreeSpan* s = after ? FromAddressNode(after) : nullptr;
  bool pTouches = p && p->addressNode.key + Length(p) * unit == a;
  bool sTouches = s && a + length * unit == s->addressNode.key;
  u8* start = address;
  u32 total = length;
  if (pTouches && sTouches) {
    total = Length(p) + length + Length(s);
    Tree32::Remove(&byLength, &p->lengthNode);
    Tree32::Remove(&byLength, &s->lengthNode);
    Tree32::Remove(&byAddress, &s->addressNode);
    Tree32::Insert(&byLength, &p->lengthNode, total);
    start = Address(p);
  } else if (pTouches) {
    total = Length(p) + length;
    Tree32::Remove(&byLength, &p->lengthNode);
    Tree32::Insert(&byLength, &p->lengthNode, total);
    start = Address(p);
  } else if (sTouches) {
    total = length + Length(s);
    Tree32::Replace(&byAddress, &s->addressNode, &span->addressNode, a);
    Tree32::Remove(&byLength, &s->lengthNode);
    Tree32::Insert(&byLength, &span->lengthNode, total);
  } else {
    Tree32::Insert(&byAddress, &span->addressNode, a);
    Tree32::Insert(&byLength, &span->lengthNode, length);
  }
  // A neighbour's record that the merge swallowed is closed with the rest.
  CloseSpan(start, static_cast<u64>(total) * unit);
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
    UnpoisonBytes(start, static_cast<size_t>(static_cast<u64>(have) * unit));
    return start;
  }
  u8* rest = start + static_cast<size_t>(n) * unit;
  // What is handed out, and the rest's record, are opened.
  UnpoisonBytes(start, static_cast<size_t>(static_cast<u64>(n) * unit + sizeof(mem::FreeSpan)));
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
