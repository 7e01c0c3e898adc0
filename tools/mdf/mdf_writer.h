// Writer of the modifier chains that object files carry: records of
// {u32 type id, u32 flags, the type's stored data}, the chain closed by the
// word 0xFFFFFFFF (the object writer adds that word itself).
#pragma once
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace mdftool {

using bigtool::Bytes;

constexpr u32 kEnd = 0xFFFFFFFFu;

struct Record {
  u32 type = 0;
  u32 flags = 0;
  Bytes data;  // the type's stored data
};

// The records one after the other, without the end word.
Bytes WriteChain(const std::vector<Record>& records);
// The same, closed by the end word.
Bytes WriteClosedChain(const std::vector<Record>& records);

// Type 3 (knee): root, end and other as object keys (0 or -1: none) or, with
// flag 0x10, as group indices.
Bytes KneeData(u32 root, u32 end, float length1, float length2, u32 other, u32 flags);
// Type 25 (reach chain).
Bytes ReachData(u32 extra, float reach);

}  // namespace mdftool
