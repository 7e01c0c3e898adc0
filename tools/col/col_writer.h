// Writer of the collision resource files: surface tables, collision objects
// (cobs) with their line events, cob sets, zone lists and zone sets. `speed`
// writes the shorter layout of speed-mode stream records.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace coltool {

using bigtool::Bytes;
constexpr u32 kNone = 0xFFFFFFFFu;

struct Vec {
  float x = 0, y = 0, z = 0;
};

struct Material {
  u32 id = 0;
  u32 flags = 0, word1 = 0, word2 = 0;
  u8 sound = 0, byte = 0;
  u16 word = 0;
};
Bytes WriteGameMaterialTable(const std::vector<Material>& materials);

struct Triangle {
  std::array<u16, 3> index{};
  std::array<u16, 3> neighbour{0xFFFF, 0xFFFF, 0xFFFF};
};

struct Element {
  u16 word = 0;
  u32 word2 = 0;
  std::vector<Triangle> triangles;
};

struct BoxList {
  u16 element = 0;
  std::vector<u16> triangles;
};

struct BoxNode {
  Vec max, min;
  std::vector<BoxList> lists;
};

struct Cob {
  u32 materialKey = kNone;
  u8 type = 1;
  u8 flags = 0;
  // Types 1-3.
  u32 shapeWord = 0;
  std::vector<float> geometry;  // 6, 4 or 5 floats by type
  // Type 5.
  std::vector<Vec> vertices;
  std::vector<Vec> faceNormals;
  std::vector<Element> elements;
  bool neighbours = true;          // the plain layout's marker and neighbour block
  u32 marker = 0xFFFEDCBAu;        // the word written in front of the block
  std::vector<BoxNode> tree;       // written when neighbours are and flags bit 3 is set
  Bytes lineEvents = Bytes(4, 0);  // u32 count and the events (WriteLineEvents)
};
Bytes WriteCob(const Cob& cob, bool speed = false);

// A line event: type 1 (plain) or 2 (orientable); a data word makes the body
// 48 bytes instead of 44.
struct LineEvent {
  u32 type = 1;
  u32 flags = 0;  // bits 0-30
  Vec a, b;
  Vec direction{0, 0, 1};
  float radius = 0;
  bool hasData = false;
  u32 data = 0;
};
// The list record: u32 count, then per event its type and body. bigEndian
// writes every word byte-swapped.
Bytes WriteLineEvents(const std::vector<LineEvent>& events, bool bigEndian = false);

// A cob set: u8 count, three bytes, the keys. SingleCobSet: the 4-byte form.
Bytes WriteCobSet(const std::vector<u32>& keys, u8 current = 255, u8 b2 = 0, u8 b3 = 0);
Bytes WriteSingleCobSet(u32 key);

struct Zone {
  std::array<u8, 4> header{};  // byte 1: kind
  std::string name;
  std::vector<u32> geometry;   // 6, 4 or 5 words by kind
};

struct ZoneList {
  u8 byte = 0;
  std::array<u32, 4> block{};
  std::vector<Zone> zones;
};
Bytes WriteZoneList(const ZoneList& list, bool speed = false);

struct ZoneSet {
  u32 listKey = kNone;
  bool keyOnly = false;  // a 4-byte file
  u8 zones = 0, shared = 0, privates = 0, byte4 = 0;
  std::vector<u8> index;
  std::vector<Zone> privateZones;
  i16 first = 0;
  u16 privateMask = 0;
  i16 second = 0, third = 0;
  u8 byteA = 0, byteB = 0;
};
Bytes WriteZoneSet(const ZoneSet& set, bool speed = false);

// Zone geometries; a box is stored maximum corner first.
std::vector<u32> ZoneBox(Vec min, Vec max);
std::vector<u32> ZoneSphere(Vec centre, u32 word);

}  // namespace coltool
