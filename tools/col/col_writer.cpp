/*
 * Serialises collision structures into byte buffers, field by field, with no padding beyond the
 * bytes written explicitly. The small helpers append to the buffer they are given, and each public
 * writer returns a fresh one without touching the disk. Line events are encoded first by their own
 * writer, and the resulting bytes are then carried inside a collision object. Few of the arrays
 * are checked against the counts or types that describe them, so callers must keep these
 * consistent.
 */
#include "col/col_writer.h"

#include <cstring>

namespace coltool {

namespace {

void U32(Bytes& out, u32 v) { bigtool::PutU32(out, v); }
// Low byte first: 0x1234 is stored as 34 12.
void U16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void U8(Bytes& out, u8 v) { out.push_back(v); }
// Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
u32 Bits(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}
void F32(Bytes& out, float f) { U32(out, Bits(f)); }
void Put(Bytes& out, const Vec& v) {
  F32(out, v.x);
  F32(out, v.y);
  F32(out, v.z);
}

// Both layouts store the name's length, but only the plain one stores its characters and a closing
// zero, which the length leaves out: "ab" gives 2, then 61 62 00. The geometry has no count in
// front, so it must hold exactly the words its kind calls for.
void PutZone(Bytes& out, const Zone& z, bool privateZone, bool speed) {
  for (u8 b : z.header) U8(out, b);
  if (privateZone && !speed) U8(out, 0);
  U32(out, static_cast<u32>(z.name.size()));
  if (!speed) out.insert(out.end(), z.name.begin(), z.name.end());
  if (!speed) U8(out, 0);
  for (u32 w : z.geometry) U32(out, w);
}

}  // namespace

// All ids come first, then the 16-byte bodies in the same order, so an id and its body are matched
// by position. Two materials take 4 + 8 + 32 = 44 bytes.
Bytes WriteGameMaterialTable(const std::vector<Material>& materials) {
  Bytes out;
  U32(out, static_cast<u32>(materials.size()));
  for (const Material& m : materials) U32(out, m.id);
  for (const Material& m : materials) {
    U32(out, m.flags);
    U32(out, m.word1);
    U32(out, m.word2);
    U8(out, m.sound);
    U8(out, m.byte);
    U16(out, m.word);
  }
  return out;
}

Bytes WriteCob(const Cob& cob, bool speed) {
  Bytes out;
  U32(out, cob.materialKey);
  U8(out, cob.type);
  U8(out, cob.flags);
  if (cob.type == 5) {
    U32(out, static_cast<u32>(cob.vertices.size()));
    for (const Vec& v : cob.vertices) Put(out, v);
    U32(out, static_cast<u32>(cob.faceNormals.size()));
    for (const Vec& v : cob.faceNormals) Put(out, v);
    U32(out, static_cast<u32>(cob.elements.size()));
    for (const Element& e : cob.elements) {
      U16(out, static_cast<u16>(e.triangles.size()));
      U16(out, e.word);
      U32(out, e.word2);
      for (const Triangle& t : e.triangles)
        for (u16 i : t.index) U16(out, i);
    }
    // The speed layout has no marker to announce the block, so it writes the neighbours whatever
    // cob.neighbours says. The box tree is nested here and is left out along with them.
    if (speed || cob.neighbours) {
      if (!speed) U32(out, cob.marker);
      for (const Element& e : cob.elements)
        for (const Triangle& t : e.triangles)
          for (u16 n : t.neighbour) U16(out, n);
      if (cob.flags & 0x08) {
        U32(out, static_cast<u32>(cob.tree.size()));
        for (const BoxNode& node : cob.tree) {
          U32(out, static_cast<u32>(node.lists.size()));
          Put(out, node.max);
          Put(out, node.min);
          for (const BoxList& l : node.lists) {
            U16(out, l.element);
            U16(out, static_cast<u16>(l.triangles.size()));
            for (u16 t : l.triangles) U16(out, t);
          }
        }
      }
    }
  } else {
    U32(out, cob.shapeWord);
    for (float f : cob.geometry) F32(out, f);
  }
  // These bytes are already encoded and go in unchanged; the default of four zero bytes is a list
  // with count 0.
  out.insert(out.end(), cob.lineEvents.begin(), cob.lineEvents.end());
  return out;
}

// The count is a single byte, so a set can hold at most 255 keys.
Bytes WriteCobSet(const std::vector<u32>& keys, u8 current, u8 b2, u8 b3) {
  Bytes out;
  U8(out, static_cast<u8>(keys.size()));
  U8(out, current);
  U8(out, b2);
  U8(out, b3);
  for (u32 k : keys) U32(out, k);
  return out;
}

Bytes WriteSingleCobSet(u32 key) {
  Bytes out;
  U32(out, key);
  return out;
}

Bytes WriteZoneList(const ZoneList& list, bool speed) {
  Bytes out;
  U8(out, static_cast<u8>(list.zones.size()));
  U8(out, list.byte);
  if (!speed) U16(out, 0);
  for (u32 w : list.block) U32(out, w);
  for (const Zone& z : list.zones) PutZone(out, z, false, speed);
  return out;
}

Bytes WriteZoneSet(const ZoneSet& set, bool speed) {
  Bytes out;
  U32(out, set.listKey);
  if (set.keyOnly) return out;
  U8(out, set.zones);
  U8(out, set.shared);
  U8(out, set.privates);
  // The sum is taken as int and can't wrap: 200 + 100 is 300 and doesn't match a zones byte of 44.
  // On a mismatch the file ends after its first seven bytes.
  if (set.shared + set.privates != set.zones) return out;
  U8(out, set.byte4);
  for (u8 i : set.index) U8(out, i);
  for (const Zone& z : set.privateZones) PutZone(out, z, true, speed);
  U16(out, static_cast<u16>(set.first));
  U16(out, set.privateMask);
  if (!speed) U16(out, 0);
  U16(out, static_cast<u16>(set.second));
  U16(out, static_cast<u16>(set.third));
  U8(out, set.byteA);
  U8(out, set.byteB);
  return out;
}

std::vector<u32> ZoneBox(Vec min, Vec max) {
  return {Bits(max.x), Bits(max.y), Bits(max.z), Bits(min.x), Bits(min.y), Bits(min.z)};
}

Bytes WriteLineEvents(const std::vector<LineEvent>& events, bool bigEndian) {
  Bytes out;
  auto word = [&](u32 v) {
    if (bigEndian) v = __builtin_bswap32(v);
    U32(out, v);
  };
  auto vec = [&](const Vec& v) {
    word(Bits(v.x));
    word(Bits(v.y));
    word(Bits(v.z));
  };
  word(static_cast<u32>(events.size()));
  for (const LineEvent& e : events) {
    word(e.type);
    // Bit 31 tells whether a data word follows the body. It is taken from hasData alone, so a
    // stray top bit in flags can't contradict what is written.
    word((e.flags & 0x7FFFFFFFu) | (e.hasData ? 0x80000000u : 0u));
    vec(e.a);
    vec(e.b);
    vec(e.direction);
    word(Bits(e.radius));
    if (e.hasData) word(e.data);
  }
  return out;
}

std::vector<u32> ZoneSphere(Vec centre, u32 word) { return {Bits(centre.x), Bits(centre.y), Bits(centre.z), word}; }

}  // namespace coltool
