/*
 * Serialises world records and key lists into byte vectors that the caller owns, and does no file
 * access itself. Each builder appends fields in order through the little-endian helpers, so the
 * order of the calls is the file layout.
 */
#include "world/world_writer.h"

#include <cstring>

namespace worldtool {

namespace {

// Low byte first whatever the host's order: 0x776F772E comes out as 2E 77 6F 77, the text ".wow".
void Put32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void PutF(Bytes& out, float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  Put32(out, w);
}
void PutZeros(Bytes& out, size_t n) { out.insert(out.end(), n, 0); }

}  // namespace

// A plain record is 228 bytes; speed mode drops 52 bytes of zeros, leaving 176.
Bytes Wow(const WowFile& w, bool speed) {
  Bytes out;
  Put32(out, w.tag);
  Put32(out, w.version);
  Put32(out, w.objectCount);
  if (!speed) PutZeros(out, 4);
  char name[60] = {};
  // A name of 60 or more bytes is cut and fills the field with no terminating zero.
  std::memcpy(name, w.name.data(), w.name.size() < 60 ? w.name.size() : 60);
  out.insert(out.end(), name, name + 60);
  Put32(out, w.soundFilterKey);
  for (float f : w.matrix) PutF(out, f);
  Put32(out, w.matrixType);
  PutF(out, w.fieldOfView);
  Put32(out, w.worldWord);
  if (!speed) PutZeros(out, 4);
  Put32(out, static_cast<u32>(w.sizeThreshold));
  if (!speed) PutZeros(out, 36 + 4 + 4);
  Put32(out, w.gridKeyA);
  Put32(out, w.gridKeyB);
  Put32(out, w.objectListKey);
  Put32(out, w.networkListKey);
  Put32(out, w.textKey);
  return out;
}

Bytes KeyList(const std::vector<u32>& keys, bool speed) {
  Bytes out;
  for (u32 k : keys) {
    Put32(out, k);
    if (!speed) Put32(out, 0);
  }
  return out;
}

Bytes Network(u32 rootKey, u32 flags) {
  Bytes out;
  Put32(out, rootKey);
  Put32(out, flags);
  return out;
}

Bytes WorldList(const std::vector<ListEntry>& entries) {
  Bytes out;
  for (const ListEntry& e : entries) {
    Put32(out, e.key);
    char tag[4] = {};
    // Short tags are padded with zeros, keeping each entry at 8 bytes.
    std::memcpy(tag, e.tag.data(), e.tag.size() < 4 ? e.tag.size() : 4);
    out.insert(out.end(), tag, tag + 4);
  }
  return out;
}

// One list of two worlds takes 4 + 8 + 8 = 20 bytes.
Bytes ListTable(const std::vector<ListTableEntry>& lists) {
  Bytes out;
  Put32(out, static_cast<u32>(lists.size()));
  for (const ListTableEntry& l : lists) {
    Put32(out, l.listKey);
    Put32(out, static_cast<u32>(l.worlds.size()));
    for (u32 k : l.worlds) Put32(out, k);
  }
  return out;
}

}  // namespace worldtool
