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

// The records one after the other, without the end word; bBig writes the
// header words big-endian (the record data comes in the order its writer
// was given).
Bytes WriteChain(const std::vector<Record>& records, bool bBig = false);
// The same, closed by the end word.
Bytes WriteClosedChain(const std::vector<Record>& records, bool bBig = false);

// How a record's data is stored: in ordinary object data or in a binarized
// stream (fields absent from streams left out), little- or big-endian.
struct Form {
  bool stream = false;
  bool big = false;
};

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

// Type 6 (shadow), with the defaults of a new shadow.
struct Shadow {
  u32 flags = 0x00045184;
  u32 textureKey = 0xFFFFFFFFu;
  float param1 = 1, param2 = 1;
  u32 storedIndex = 0;  // replaced by the reader
  float param3 = 2;
  i32 param4 = 0, param5 = 0;
  float param6[3] = {0, 0, 0};
  float param7 = 1;
  i32 param8 = 0;
  u8 param9 = 0;
};
Bytes ShadowData(const Shadow& shadow, Form form = {});

// Type 15 (sound and music trigger volume). Shapes: 0 none, 1 box (a is the
// upper corner, b the lower), 2 sphere (a is the centre).
struct SoundAction {
  u32 value = 0;
  u32 kind = 2;  // version 1 stores no kind
};
struct SoundShape {
  u8 shape = 0;
  float a[3] = {0, 0, 0};
  float b[3] = {0, 0, 0};
  float radius = 0;
};
struct SoundVolume {
  u32 version = 3;
  u32 flags = 0;
  std::vector<SoundAction> enter, exit;
  SoundShape enterShape, exitShape;
  Bytes unknownBody;  // the bytes after the version word of a version other than 1 to 3
};
// Writes the length word L from what follows the version word.
Bytes SoundVolumeData(const SoundVolume& volume, Form form = {});

// Type 36 (room: kind 0; portal: kind 1); absent writes the presence word 0 alone.
Bytes RoomPortalData(u32 kind, u32 keyA, u32 keyB, u32 state = 0, bool bPresent = true, Form form = {});
// Type 35 (voice bank).
Bytes VoiceBankData(u32 bank, const std::vector<u32>& lines, Form form = {});
// Type 8 (sound placeholder): the marker and the editor data.
Bytes SoundPlaceholderData(u32 marker = 266, Form form = {});
// Type 16 (data holder): the marker, and with marker 256 the nine words and
// the editor name (left out of streams).
Bytes DataHolderData(u32 marker, const u32 (&words)[9], Form form = {});

// The stored data of a new modifier of a built type (0 to 36), for the
// object builders; false when the writer does not know the type.
bool DefaultData(u32 type, Form form, Bytes* out);

}  // namespace mdftool
