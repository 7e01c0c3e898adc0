// Writer of game object files (".gao"), in the plain bigfile layout or in
// the speed-mode stream layout (editor fields left out), and of the small
// files objects reference: groups, group object tables, waypoint link lists
// and visual vertex-buffer files.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace gaotool {

using bigtool::Bytes;

constexpr u32 kNone = 0xFFFFFFFFu;

// A matrix in its 68-byte file form: 16 floats and the type word.
struct Matrix {
  std::array<float, 16> f{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 type = 0;
  static Matrix Translation(float x, float y, float z) {
    Matrix m;
    m.f[12] = x;
    m.f[13] = y;
    m.f[14] = z;
    return m;
  }
};

// The vertex buffer block of a visual.
struct VertexBlock {
  bool present = false;
  u32 count = 0;
  u32 stride = 0;
  Bytes data;  // count x stride bytes
};

struct Visual {
  u32 graphicKey = kNone;
  u32 materialKey = kNone;
  u32 drawMask = 0;
  u8 drawOrder = 0;   // version 3 and later
  u8 visualByte = 0;  // version 5 and later
  u32 option = 0;     // low byte: display-list level
  std::vector<u32> colors;
  u32 editorCount = 0;  // 1 adds two further editor words
  u32 lightingKey = kNone;
  std::vector<u32> lightingBlocks;  // editor data: per block its count of 24-byte items
  u32 ref1 = kNone;
  u32 ref2 = kNone;
  u32 bufferKey = kNone;  // version 7 and later, plain layout
  VertexBlock inlineBuffer;  // version 7 and later, speed mode
};

struct Sound {
  u32 size = 16;  // 16 or more: the two float words follow
  u32 words[3] = {kNone, 0, 0};
  float values[2] = {-1.0f, -1.0f};
};

struct Gao {
  u32 version = 10;
  u32 identity = 0;
  std::string name = "object";
  u32 status = 0;
  u8 kind = 0;
  u8 visiCoef = 16;
  u8 fade = 0;
  u8 misc = 0;
  u8 userFlags = 0;
  u8 marks = 0;
  Matrix matrix;
  std::array<float, 6> box{};
  std::array<float, 6> geoBox{};
  Visual visual;
  u32 fatherKey = kNone;
  Matrix local;
  u32 animKeys[3] = {kNone, kNone, kNone};
  std::vector<std::optional<Visual>> boneVisuals;
  u32 actionKit = kNone;
  std::vector<std::pair<u32, u32>> matrixRefs;  // {object key, index} with identity 0x1000000
  std::vector<Matrix> extraMatrices;
  u32 groupKey = 0;
  u32 modifierWord = 0;
  u32 behaviourWord = 0;
  u32 drawDistance = 0;
  u16 initBehaviourFlags = 0;
  u8 aiPriority = 127;
  u8 behaviourByte = 0;
  u16 aiFlags = 0;
  u32 aiKey = kNone;
  u32 eventsKey = kNone;
  Sound sound;
  u32 linksKey = kNone;
  u32 lightKey = kNone;
  std::array<u32, 22> extraData{};
  Bytes modifierBlock;  // the modifier chain; its -1 end word is added
  u32 windTarget = kNone;
  u32 zoneSetKey = kNone;
  u32 cobSetKey = kNone;
};

Bytes WriteGao(const Gao& g, bool speed = false);
void WriteVisual(Bytes& out, const Visual& v, u32 version, bool speed);
// The plain layout's vertex-buffer file.
Bytes WriteVertexBufferFile(const VertexBlock& block);
Bytes WriteGroup(u32 tableKey, u32 flags);
Bytes WriteObjectTable(const std::vector<u32>& keys, bool speed = false);

struct Link {
  u16 value = 0;
  u32 target = kNone;
  u8 byte = 0;
  u16 word = 0;
};
struct LinkEntry {
  u32 network = kNone;
  std::vector<Link> links;
};
Bytes WriteNetworkLinks(const std::vector<LinkEntry>& entries);

}  // namespace gaotool
