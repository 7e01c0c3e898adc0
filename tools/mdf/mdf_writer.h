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

// Type 0 (vertex attach): the target's object key (-1: none) and the links
// {owner's vertex, target's vertex}. The leading editor word is written
// unless bStream (a binarized stream leaves it out).
struct VertexLink {
  u32 vertex = 0;
  u32 targetVertex = 0;
};
Bytes VertexAttachData(u32 targetKey, const std::vector<VertexLink>& links, bool bStream = false);
// Type 12 (mirror).
Bytes MirrorData(u32 flags, float plane, bool bStream = false);

// Type 4 (morph). Targets and channels carry a 64-byte name unless bStream.
struct MorphTarget {
  std::vector<u32> vertices;
  std::vector<float> offsets;  // three floats per vertex
};
struct MorphChannel {
  float weight = 0;
  float position = 0;
  std::vector<i32> targets;
};
struct Morph {
  u32 mode = 0;
  u32 param4 = 0;
  u32 nbVertices = 0;
  float cyclePeriod = 0, fadeWidth = 0;  // modes 2 and 3
  float noise[4] = {0, 0, 0, 0};         // mode 3: min and max period, frequency, amount
  std::vector<MorphTarget> targets;
  std::vector<MorphChannel> channels;
};
Bytes MorphData(const Morph& morph, bool bStream = false);

}  // namespace mdftool
