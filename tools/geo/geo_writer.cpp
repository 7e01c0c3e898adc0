/*
 * Writes a geometry as one linear stream: counts and flags first, then points, normals, colours
 * and texture coordinates, then elements, strips, sprites and the version 7 tail. The output
 * helper carries the buffer together with the speed and byte-order modes, so the body can ask for
 * editor words anywhere and they vanish in speed mode. The version adds or removes single words
 * along the way, which makes the order of the statements the file format itself. GeometryFile
 * wraps the body in the graphic-object header.
 */
#include "geo/geo_writer.h"

#include <bit>

#include "gro/gro_writer.h"

namespace geotool {

namespace {

struct Out {
  Bytes b;
  bool speed;
  bool big;
  void U32(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  void U16(u16 v) {
    for (int i = 0; i < 2; ++i) b.push_back(static_cast<u8>(v >> (big ? 8 - 8 * i : 8 * i)));
  }
  void F32(float f) { U32(std::bit_cast<u32>(f)); }
  void Editor(u32 words = 1) {
    if (!speed)
      for (u32 i = 0; i < words; ++i) U32(0xEDEDEDED);
  }
};

}  // namespace

Bytes GeometryBody(const Geometry& g, bool speedMode, bool bigEndian) {
  Out o{{}, speedMode, bigEndian};
  const u32 v = g.version;
  // The points list must hold whole triples: the count is rounded down, but the loop further on
  // writes every float.
  const u32 points = static_cast<u32>(g.points.size() / 3);
  if (v >= 4) o.U32(g.flags);
  if (v == 6) {
    o.Editor(5);
    o.U32(0);
  }
  if (v >= 7) o.U32(g.extraFlags);
  o.U32(points);
  o.U32(g.colorCount);
  if (v >= 3) o.U32(g.colorsPresent ? 1 : 0);
  o.U32(static_cast<u32>(g.uvs.size() / 2));
  o.U32(static_cast<u32>(g.elements.size()));
  o.Editor();
  if (v <= 1) o.U32(0);
  if (g.boneTable.empty()) {
    o.U32(0);  // no skin
  } else {
    o.U32(0xC0DE2002);
    o.b.insert(o.b.end(), g.boneTable.begin(), g.boneTable.end());
  }
  const bool normals = !g.normals.empty();
  if (v >= 1) o.U32(normals ? 1 : 0);
  for (float f : g.points) o.F32(f);
  // Before version 3, or without normals, the plain form fills this space with three editor words
  // per point and speed mode has nothing here.
  if (normals && v >= 3)
    for (float f : g.normals) o.F32(f);
  else
    o.Editor(points * 3);
  // The count word above keeps colorCount, but no more entries than points follow: 10 colours on 4
  // points write 4 words. A colour list that is too short is filled up with zeros.
  const u32 shown = g.colorCount < points ? g.colorCount : points;
  for (u32 i = 0; i < shown; ++i) {
    if (g.colorsPresent && v >= 3)
      o.U32(i < g.colors.size() ? g.colors[i] : 0);
    else
      o.Editor();
  }
  for (float f : g.uvs) o.F32(f);
  for (const Element& e : g.elements) {
    o.U32(static_cast<u32>(e.triangles.size()));
    o.U32(e.materialId);
    if (v < 2) {
      o.U32(0);
      o.U32(0);
    }
    o.Editor(6);
  }
  // A second pass over the elements: the triangles come after the last element header, not after
  // their own.
  for (const Element& e : g.elements)
    for (const Triangle& t : e.triangles) {
      for (u16 w : t.points) o.U16(w);
      for (u16 w : t.uvs) o.U16(w);
      o.U32(t.flags);
      o.Editor();
    }
  o.U32(g.strips ? 1 : 0);
  if (g.strips)
    for (const Element& e : g.elements) {
      o.U32(e.stripWord);
      o.U32(static_cast<u32>(e.strips.size()));
      for (const auto& s : e.strips) {
        const u32 n = static_cast<u32>(s.size());
        // The top bit tells a reader that no editor words stand between the count and the pairs: 5
        // pairs give 0x80000005 in compact form, or 5 and then five editor words in the plain
        // form.
        o.U32(e.compactStrips ? n | 0x80000000u : n);
        if (!e.compactStrips) o.Editor(n);
        for (auto [p, uv] : s) {
          o.U16(p);
          o.U16(uv);
        }
      }
    }
  const u32 spriteCount = g.spriteCountOverride ? g.spriteCountOverride : static_cast<u32>(g.sprites.size());
  o.U32(spriteCount);
  // Sprite data follows only for counts from 1 to 255. An override changes the count word and this
  // test, not the number of records: 256 leaves them all out.
  if (spriteCount >= 1 && spriteCount <= 255) {
    o.U32(0);
    for (const Sprite& s : g.sprites) {
      o.U32(s.param2);
      o.U32(s.param1);
      o.U32(s.materialId);
      o.U32(static_cast<u32>(s.pairs.size()));
      o.Editor();
      for (auto [p, q] : s.pairs) {
        o.U16(p);
        o.U16(q);
      }
    }
  }
  if (v >= 7) {
    o.Editor(2);
    if (!speedMode) o.U32(g.bufferKey);
    o.Editor();
    // The block is copied as it is, so it must already be in the wanted byte order; the bone table
    // above is handled the same way.
    if (speedMode && (g.extraFlags & 4)) o.b.insert(o.b.end(), g.pcBlock.begin(), g.pcBlock.end());
  }
  return o.b;
}

Bytes GeometryFile(const Geometry& g, bool speedMode, bool bigEndian) {
  return grotool::GraphicObjectFile(1, g.version, GeometryBody(g, speedMode, bigEndian), bigEndian);
}

}  // namespace geotool
