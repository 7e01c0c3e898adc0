// Stored forms of the modifier types that draw.
#include "mdf/mdf_bytes.h"
#include "mdf/mdf_writer.h"

namespace mdftool {

using Out = ByteOut;

// The version alone picks the layout; form.stream changes nothing here, and form.big only the byte
// order.
Bytes HaloData(const Halo& h, Form form) {
  Bytes b;
  Out o{b, form.big};
  const bool old = h.version < 3;
  o.U32(h.version);
  o.F32(h.occlusionSize);
  // Both skipped words carry the same value and push what follows along: spriteSize starts at byte
  // 8 in version 3 but at byte 12 in version 2, cameraPull at 12 against 20.
  if (old) o.U32(h.skipped);
  o.F32(h.spriteSize);
  if (old) o.U32(h.skipped);
  o.F32(h.cameraPull);
  for (float f : h.offset) o.F32(f);
  o.F32(h.intensityMin);
  o.F32(h.intensityMax);
  o.U32(h.materialKey);
  return b;
}

Bytes TrailData(const Trail& t, Form form) {
  Bytes b;
  Out o{b, form.big};
  if (!form.stream) o.U32(0);
  o.U32(t.version);
  o.U32(t.flags);
  // A set count changes this word alone. The loop still writes the real points, so with a count
  // that differs from them a reader takes the material key for point data, or points for the
  // material key.
  o.U32(t.count >= 0 ? static_cast<u32>(t.count) : static_cast<u32>(t.points.size()));
  for (const TrailPoint& p : t.points) {
    o.U32(p.gizmo);
    o.F32(p.width);
  }
  o.U32(t.materialKey);
  // The version tests are cumulative and add fields only at the end. Version 4 with one point
  // takes 52 bytes, or 48 in a stream, which lacks the editor word.
  if (t.version >= 1) o.U32(t.axisMode);
  if (t.version >= 2) o.F32(t.period);
  if (t.version >= 3) o.U32(t.id);
  if (t.version >= 4)
    for (float f : t.offset) o.F32(f);
  return b;
}

Bytes OverlayData(const Overlay& v, Form form) {
  Bytes b;
  Out o{b, form.big};
  // Appends the low 16 bits of x in the form's byte order and drops the upper ones: 0x00011234
  // gives 34 12 little-endian and 12 34 big-endian. It writes straight to b, which o also fills,
  // so the order of the calls is the order of the bytes.
  auto half = [&](u32 x) {
    const u32 h = x & 0xFFFFu;
    if (form.big) {
      b.push_back(static_cast<u8>(h >> 8));
      b.push_back(static_cast<u8>(h));
    } else {
      b.push_back(static_cast<u8>(h));
      b.push_back(static_cast<u8>(h >> 8));
    }
  };
  o.U32(v.version);
  if (v.version == 0) return b;
  o.U32(v.flags);
  o.U32(v.mode);
  switch (v.mode) {
    case 0:
    case 2:
    case 5:
      o.U32(v.countA);
      o.U32(v.countB);
      break;
    case 1:
      // Mode 1 stores the same two counts in the opposite order from modes 0, 2 and 5.
      o.U32(v.countB);
      o.U32(v.countA);
      break;
    case 3:
      if (!form.stream) o.U32(0);
      o.U32(v.count >= 0 ? static_cast<u32>(v.count) : static_cast<u32>(v.beams.size()));
      // Each beam takes exactly 24 bytes, whatever its vector holds: a short one is filled up with
      // zeros, a long one cut after six floats.
      for (const auto& beam : v.beams)
        for (size_t i = 0; i < 6; ++i) o.F32(i < beam.size() ? beam[i] : 0.0f);
      break;
    case 4:
      half(v.countA);
      if (!form.stream) o.F32(0);
      o.U32(v.objectKey);
      // countB is split around the editor word: 0x00020003 writes 3 here and, above version 5, 2
      // after that word. Up to version 2 there is only a zero byte, and in a stream nothing.
      if (v.version > 2)
        half(v.countB);
      else if (!form.stream)
        b.push_back(0);
      if (!form.stream) o.U32(0);
      if (v.version > 5) half(v.countB >> 16);
      o.U32(v.count >= 0 ? static_cast<u32>(v.count) : static_cast<u32>(v.points.size()));
      // Above version 6 a point takes 20 bytes; bones and weights are single bytes, so the byte
      // order does not touch them. Older versions keep one zero word per point outside streams and
      // only the count inside them.
      if (v.version > 6) {
        for (const OverlayPoint& p : v.points) {
          for (float f : p.position) o.F32(f);
          b.insert(b.end(), p.bones, p.bones + 4);
          b.insert(b.end(), p.weights, p.weights + 4);
        }
      } else if (!form.stream) {
        for (size_t i = 0; i < v.points.size(); ++i) o.U32(0);
      }
      break;
    default:
      break;
  }
  // This tail follows whichever mode block was written, also for a mode the switch does not know,
  // which stores no block of its own.
  for (float f : v.params) o.F32(f);
  for (u32 c : v.colours) o.U32(c);
  o.U32(v.materialKey);
  if (v.version > 1) o.U32(v.dataId);
  return b;
}

Bytes StagedData(const Staged& s, Form form) {
  Bytes b;
  Out o{b, form.big};
  const u32 v = s.version;
  o.U32(v);
  o.U32(s.dataId);
  o.U32(s.mode);
  switch (s.mode) {
    case 0: {
      o.U32(s.flags);
      o.F32(s.growDuration);
      if (v > 2) o.F32(s.dieDuration);
      if (v >= 4 && v <= 7 && !form.stream) o.F32(s.skipped);
      o.U32(s.generators[0]);
      // The third generator came into the layout before the second: versions 1 to 4 store
      // generators 0 and 2, later ones 0, 1 and 2 in index order.
      if (v > 4) o.U32(s.generators[1]);
      if (v > 0) o.U32(s.generators[2]);
      if (v > 5) {
        o.F32(s.fadeTime);
        o.F32(s.holdTime);
        o.F32(s.param4);
      }
      if (v > 6) {
        o.F32(s.paletteBlend);
        o.U32(s.paletteBlendMode);
      }
      if (v > 7)
        for (float f : s.flicker) o.F32(f);
      // Leaves the switch, so versions below 10 end before the sub-material counts and the nodes.
      if (v < 10) break;
      o.U32(static_cast<u32>(s.nbSubMaterials));
      if (v >= 17) o.U32(static_cast<u32>(s.extraSubMaterial));
      if (v > 10) o.U32(s.startNode);
      o.U32(s.count >= 0 ? static_cast<u32>(s.count) : static_cast<u32>(s.nodes.size()));
      // Branches per node. With the tests below, a node takes 32 bytes in version 10, 33 in 13, 69
      // in 14 and 77 from 15 on; nothing pads it to a whole word.
      const int k = v < 14 ? 3 : 7;
      for (const StagedNode& n : s.nodes) {
        o.U32(n.time);
        for (int i = 0; i < k; ++i) o.U32(n.start[i]);
        for (int i = 0; i < k; ++i) o.U32(n.end[i]);
        b.push_back(n.firstNext);
        for (int i = 0; i < k; ++i) b.push_back(n.next[i]);
        if (v > 12) b.push_back(n.flags);
        if (v > 14) {
          // lastB goes first, against the order of the struct's fields.
          o.U32(n.lastB);
          o.U32(n.lastA);
        }
      }
      if (v > 11) o.F32(s.brightnessBias);
      if (v >= 16) o.U32(s.targetKey);
      break;
    }
    case 1:
      // The fourth emitter is not part of this loop: it was added behind the offsets, together
      // with its own, so the older fields keep their places.
      for (int k = 0; k < 3; ++k) o.U32(s.emitters[k]);
      o.F32(s.hideDelay);
      if (v > 8)
        for (int k = 0; k < 3; ++k)
          for (float f : s.offsets[k]) o.F32(f);
      if (v >= 10) {
        o.U32(s.emitters[3]);
        for (float f : s.offsets[3]) o.F32(f);
      }
      break;
    case 2:
      for (float f : s.stored) o.F32(f);
      break;
    case 3:
      o.U32(s.baseColour);
      o.U32(s.subMaterial);
      break;
    default:
      break;
  }
  return b;
}

Bytes PointCloudData(const PointCloud& p, Form form) {
  Bytes b;
  Out o{b, form.big};
  const u32 v = p.version;
  // The editor word stands before the version and is written in streams too. Each version only
  // appends to the one before: 20 bytes in version 0, 32 in version 1, 188 in version 10.
  o.U32(p.editorWord);
  o.U32(v);
  o.F32(p.pointSize);
  o.F32(p.sizeFactor);
  o.U32(p.unusedWord);
  if (v >= 1) {
    o.F32(p.pathHeight);
    o.F32(p.subdivSize);
    o.U32(static_cast<u32>(p.subdivisions));
  }
  if (v >= 2) o.U32(p.elementMask);
  if (v >= 3) o.F32(p.jitterSpread);
  if (v >= 4)
    for (const auto& bytes : p.layerBytes) b.insert(b.end(), bytes, bytes + 8);
  if (v >= 5)
    for (const PointCloudLayer& l : p.layers) {
      o.U32(l.subMaterial);
      o.F32(l.size);
      o.F32(l.param);
      o.F32(l.width);
    }
  if (v >= 6) o.F32(p.visibility);
  if (v >= 7) o.U32(p.flags);
  if (v >= 8) o.F32(p.cameraOffset);
  if (v >= 9) {
    o.F32(p.angleMin);
    o.F32(p.angleMax);
    o.U32(p.pathMode);
    for (float f : p.wave) o.F32(f);
  }
  if (v >= 10)
    for (float f : p.stored) o.F32(f);
  return b;
}

// The values come from the structs' member initialisers, so changing one there changes the data of
// new modifiers. For other types *out is left as it was.
bool DrawingDefaultData(u32 type, Form form, Bytes* out) {
  switch (type) {
    case 32:
      *out = HaloData(Halo{}, form);
      return true;
    case 23:
      *out = OverlayData(Overlay{}, form);
      return true;
    case 28:
      *out = StagedData(Staged{}, form);
      return true;
    case 11:
      *out = PointCloudData(PointCloud{}, form);
      return true;
    case 9: {
      Trail t;
      // A default Trail has no points; a new one gets a single point on gizmo 0.
      t.points = {{0, 1.0f}};
      *out = TrailData(t, form);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace mdftool
