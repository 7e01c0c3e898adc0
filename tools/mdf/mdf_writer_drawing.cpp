// Stored forms of the modifier types that draw.
#include <bit>

#include "mdf/mdf_writer.h"

namespace mdftool {

namespace {

// Words in one byte order.
struct Out {
  Bytes& b;
  bool big;
  void U32(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (big ? 24 - 8 * i : 8 * i)));
  }
  void F32(float f) { U32(std::bit_cast<u32>(f)); }
};

}  // namespace

Bytes HaloData(const Halo& h, Form form) {
  Bytes b;
  Out o{b, form.big};
  const bool old = h.version < 3;
  o.U32(h.version);
  o.F32(h.occlusionSize);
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
  o.U32(t.count >= 0 ? static_cast<u32>(t.count) : static_cast<u32>(t.points.size()));
  for (const TrailPoint& p : t.points) {
    o.U32(p.gizmo);
    o.F32(p.width);
  }
  o.U32(t.materialKey);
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
      o.U32(v.countB);
      o.U32(v.countA);
      break;
    case 3:
      if (!form.stream) o.U32(0);
      o.U32(v.count >= 0 ? static_cast<u32>(v.count) : static_cast<u32>(v.beams.size()));
      for (const auto& beam : v.beams)
        for (size_t i = 0; i < 6; ++i) o.F32(i < beam.size() ? beam[i] : 0.0f);
      break;
    case 4:
      half(v.countA);
      if (!form.stream) o.F32(0);
      o.U32(v.objectKey);
      if (v.version > 2)
        half(v.countB);
      else if (!form.stream)
        b.push_back(0);
      if (!form.stream) o.U32(0);
      if (v.version > 5) half(v.countB >> 16);
      o.U32(v.count >= 0 ? static_cast<u32>(v.count) : static_cast<u32>(v.points.size()));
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
  for (float f : v.params) o.F32(f);
  for (u32 c : v.colours) o.U32(c);
  o.U32(v.materialKey);
  if (v.version > 1) o.U32(v.dataId);
  return b;
}

bool DrawingDefaultData(u32 type, Form form, Bytes* out) {
  switch (type) {
    case 32:
      *out = HaloData(Halo{}, form);
      return true;
    case 23:
      *out = OverlayData(Overlay{}, form);
      return true;
    case 9: {
      Trail t;
      t.points = {{0, 1.0f}};
      *out = TrailData(t, form);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace mdftool
