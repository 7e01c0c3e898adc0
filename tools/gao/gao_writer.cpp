/*
 * Serialises a game object field by field into a growing byte vector, low byte first, with no
 * padding or alignment. Three things decide which fields appear: the version, the bits of the
 * identity word, and the speed flag, which drops editor fields. Nothing checks that the identity
 * bits agree with the filled-in fields, so data whose bit is clear is silently left out. WriteGao
 * calls WriteVisual for the object's own visual and for its bone visuals; the remaining writers
 * produce the small referenced files and share the same primitives.
 */
#include "gao/gao_writer.h"

#include <cstring>

namespace gaotool {

namespace {

void U32(Bytes& out, u32 v) { bigtool::PutU32(out, v); }
void U16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void U8(Bytes& out, u8 v) { out.push_back(v); }
void F32(Bytes& out, float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  U32(out, w);
}
void Put(Bytes& out, const Matrix& m) {
  for (float f : m.f) F32(out, f);
  U32(out, m.type);
}
void Zeros(Bytes& out, u32 n) { out.insert(out.end(), n, 0); }
void Name(Bytes& out, const std::string& name) {
  U32(out, static_cast<u32>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}
// An absent block is just a zero word. The size word covers count, stride and data but not itself:
// 2 vertices of 32 bytes give 8 + 64 = 72.
void Block(Bytes& out, const VertexBlock& b) {
  U32(out, b.present ? 1 : 0);
  if (!b.present) return;
  U32(out, static_cast<u32>(8 + b.data.size()));
  U32(out, b.count);
  U32(out, b.stride);
  out.insert(out.end(), b.data.begin(), b.data.end());
}

}  // namespace

void WriteVisual(Bytes& out, const Visual& v, u32 version, bool speed) {
  U32(out, v.graphicKey);
  U32(out, v.materialKey);
  U32(out, v.drawMask);
  if (version >= 3) U8(out, v.drawOrder);
  if (version >= 5) U8(out, v.visualByte);
  U32(out, v.option);
  // From version 4 on these four parts do not depend on the option bits. Below it a set bit
  // removes its part: version 3 with option 0x600 has neither the lighting part nor ref1.
  bool skipped = true, lighting = true, ref1 = true, ref2 = true;
  if (version < 4) {
    skipped = !(v.option & 0x100);
    lighting = !(v.option & 0x200);
    ref1 = !(v.option & 0x400);
    ref2 = !(v.option & 0x2000);
  }
  U32(out, static_cast<u32>(v.colors.size()));
  for (u32 c : v.colors) U32(out, c);
  if (skipped && !speed) {
    U32(out, v.editorCount);
    // Only a count of exactly 1 brings the two extra words; any other value is written alone.
    if (v.editorCount == 1) {
      U32(out, 0);
      U32(out, 0);
    }
  }
  if (lighting) {
    U32(out, 0);
    U32(out, v.lightingKey);
    // Without a lighting key the part ends after the key. Otherwise the plain layout adds the
    // block list, where a block count of 3 is followed by 72 zero bytes.
    if (v.lightingKey != kNone && !speed) {
      U32(out, static_cast<u32>(v.lightingBlocks.size()));
      for (u32 m : v.lightingBlocks) {
        U32(out, m);
        Zeros(out, m * 24);
      }
    }
  }
  if (ref1) U32(out, v.ref1);
  if (ref2) U32(out, v.ref2);
  if (version >= 4 && version < 7) U16(out, 0);
  // The plain layout refers to the vertex buffer by key, while speed mode embeds the block here,
  // so only one of bufferKey and inlineBuffer is used.
  if (version >= 7) {
    if (!speed) {
      U32(out, 0);
      U32(out, 0);
      U32(out, v.bufferKey);
      U32(out, 0);
    } else {
      Block(out, v.inlineBuffer);
    }
  }
}

Bytes WriteGao(const Gao& g, bool speed) {
  Bytes out{'.', 'g', 'a', 'o'};
  u32 id = g.identity;
  U32(out, g.version);
  U32(out, 0);
  U32(out, id);
  // The name's place depends on the version: here from version 2 on, at the very end of the file
  // for version 1, and nowhere for version 0.
  if (g.version >= 2) Name(out, g.name);
  U32(out, g.status);
  U8(out, g.kind);
  U8(out, g.visiCoef);
  if (!speed) U16(out, 0);
  U8(out, g.fade);
  U8(out, g.misc);
  U8(out, g.userFlags);
  U8(out, g.marks);
  Put(out, g.matrix);
  if (!speed) U32(out, 0);
  for (float f : g.box) F32(out, f);
  if (id & 0x80000)
    for (float f : g.geoBox) F32(out, f);
  // Outer gate for the visual, father, animation and matrix parts: bit 0x4000 without 0x1000
  // writes no visual.
  if (id & 0x1000) {
    if (id & 0x4000) WriteVisual(out, g.visual, g.version, speed);
    if (id & 0x400000) {
      U32(out, g.fatherKey);
      Put(out, g.local);
    }
    if (id & 0x2) {
      for (u32 k : g.animKeys) U32(out, k);
      if (g.version >= 2) {
        U32(out, static_cast<u32>(g.boneVisuals.size()));
        for (const auto& bv : g.boneVisuals) {
          // An empty slot still writes its zero flag, so the later bone visuals keep their
          // positions.
          U32(out, bv ? 1 : 0);
          if (bv) WriteVisual(out, *bv, g.version, speed);
        }
      }
      U32(out, g.actionKit);
    }
    if (id & 0x200000) {
      // Bit 0x1000000 selects references instead of inline matrices; the list not selected is
      // ignored. An inline matrix takes 68 bytes in speed mode and 68 + 64 = 132 in the plain
      // layout.
      if (id & 0x1000000) {
        U32(out, static_cast<u32>(g.matrixRefs.size()));
        for (auto [key, index] : g.matrixRefs) {
          U32(out, key);
          U32(out, index);
        }
      } else {
        U32(out, static_cast<u32>(g.extraMatrices.size()));
        for (const Matrix& m : g.extraMatrices) {
          Put(out, m);
          if (!speed) Zeros(out, 64);
        }
      }
    }
  }
  // Second outer gate, independent of 0x1000; the parts down to the wind target need it.
  if (id & 0x2000) {
    U32(out, g.groupKey);
    U32(out, g.modifierWord);
    U32(out, g.behaviourWord);
    U32(out, g.drawDistance);
    if (!speed) Zeros(out, 20);
    U16(out, g.initBehaviourFlags);
    if (!speed) U16(out, 0);
    U8(out, g.aiPriority);
    U8(out, g.behaviourByte);
    U16(out, g.aiFlags);
    if (id & 0x20) U32(out, g.aiKey);
    if (id & 0x2000000) U32(out, g.eventsKey);
    if (id & 0x8000000) U32(out, 0);
    if (id & 0x20000000) {
      U32(out, g.sound.size);
      for (u32 w : g.sound.words) U32(out, w);
      // The size word is written as given and decides whether the floats follow, so with size 12
      // only the three words come after it.
      if (g.sound.size >= 16)
        for (float f : g.sound.values) F32(out, f);
    }
    if (id & 0x40000) U32(out, g.linksKey);
    if (id & 0x10) U32(out, g.lightKey);
    if (id & 0x40) {
      U32(out, 0);
      for (u32 w : g.extraData) U32(out, w);
    }
    // The modifier word, not an identity bit, announces the chain. The block is copied as it is
    // and the end word added, so it must not carry its own; an empty block gives just the end
    // word.
    if (g.modifierWord) {
      out.insert(out.end(), g.modifierBlock.begin(), g.modifierBlock.end());
      U32(out, kNone);
    }
    if (g.kind & 0x10) {
      U32(out, 0);
      U32(out, g.windTarget);
    }
  }
  // Either bit, 0x200 or 0x400, is enough, and both together still write one key.
  if (id & 0x600) U32(out, g.zoneSetKey);
  if (id & 0x100) U32(out, g.cobSetKey);
  if (g.version == 1) Name(out, g.name);
  return out;
}

Bytes WriteVertexBufferFile(const VertexBlock& block) {
  Bytes out;
  Block(out, block);
  return out;
}

Bytes WriteGroup(u32 tableKey, u32 flags) {
  Bytes out;
  U32(out, tableKey);
  U32(out, flags);
  return out;
}

// No count is stored, so the number of entries follows from the length: 4 bytes per key in speed
// mode, 8 in the plain layout.
Bytes WriteObjectTable(const std::vector<u32>& keys, bool speed) {
  Bytes out;
  for (u32 k : keys) {
    U32(out, k);
    if (!speed) U32(out, 0);
  }
  return out;
}

Bytes WriteNetworkLinks(const std::vector<LinkEntry>& entries) {
  Bytes out;
  U32(out, static_cast<u32>(entries.size()));
  for (const LinkEntry& e : entries) {
    U32(out, e.network);
    U32(out, static_cast<u32>(e.links.size()));
    // A link is 2 + 4 + 1 + 2 = 9 bytes with no padding, so links after the first may start at odd
    // offsets.
    for (const Link& l : e.links) {
      U16(out, l.value);
      U32(out, l.target);
      U8(out, l.byte);
      U16(out, l.word);
    }
  }
  return out;
}

}  // namespace gaotool
