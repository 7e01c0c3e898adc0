#include "eve/eve_writer.h"

#include <cstring>

namespace evetool {
namespace {

void U8(Bytes& b, u32 v) { b.push_back(static_cast<u8>(v)); }
void U16(Bytes& b, u32 v) {
  b.push_back(static_cast<u8>(v));
  b.push_back(static_cast<u8>(v >> 8));
}
void U32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
void F32(Bytes& b, float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  U32(b, w);
}

}  // namespace

Event Plain(u16 frames, u16 flags) {
  Event e;
  e.frames = frames;
  e.flags = flags;
  return e;
}

Event AICall(u16 frames, u16 flags, std::vector<AINode> nodes) {
  Event e = Plain(frames, static_cast<u16>(flags | 0x0040));
  e.kind = Event::kAICall;
  e.nodes = std::move(nodes);
  return e;
}

Event RawKey(u16 frames, u16 flags, u16 size, u16 type, Bytes body, u32 memBytes) {
  Event e = Plain(frames, static_cast<u16>(flags | 0x0080));
  e.kind = Event::kKey;
  e.keySize = size;
  e.keyType = type;
  e.body = std::move(body);
  e.memBytes = memBytes;
  return e;
}

Event PointsKey(u16 frames, u16 flags, const std::vector<MATH_tdst_Vector>& points) {
  Bytes body;
  for (const auto& p : points) {
    F32(body, p.x);
    F32(body, p.y);
    F32(body, p.z);
  }
  const u16 size = static_cast<u16>(4 + body.size());
  return RawKey(frames, flags, size, static_cast<u16>(points.size()), std::move(body), size);
}

Event QuaternionKey(u16 frames, u16 flags, const MATH_tdst_Quaternion& q) {
  Bytes body;
  F32(body, q.x);
  F32(body, q.y);
  F32(body, q.z);
  F32(body, q.w);
  return RawKey(frames, flags, 20, 0x10, std::move(body), 12);
}

Event MatrixKey(u16 frames, u16 flags, const MATH_tdst_Matrix& m) {
  Bytes body;
  const float* f = MATH_pf_Floats(&m);
  for (int i = 0; i < 16; ++i) F32(body, f[i]);
  U32(body, m.lType);
  return RawKey(frames, flags, 72, 0x4, std::move(body), 72);
}

Event RefKey(u16 frames, u16 flags, u16 track, u16 event) {
  Event e = Plain(frames, static_cast<u16>(flags | 0x00A0));
  e.kind = Event::kRef;
  e.refTrack = track;
  e.refEvent = event;
  return e;
}

u32 DataSize(const Track& track) {
  u32 n = 0;
  for (const Event& e : track.events) {
    if (e.kind == Event::kAICall && !e.nodes.empty()) n += 4 + 8 * static_cast<u32>(e.nodes.size());
    if (e.kind == Event::kKey) n += e.memBytes;
  }
  return n;
}

Bytes BuildListTracks(const List& list) {
  Bytes b;
  if (list.version) {
    U16(b, static_cast<u16>(-static_cast<i32>(list.version < 0 ? -list.version : list.version)));
    U16(b, static_cast<u32>(list.tracks.size()));
  } else {
    U16(b, static_cast<u32>(list.tracks.size()));
  }
  U16(b, list.flags);
  for (const Track& t : list.tracks) {
    const u16 F = t.format & 0x3F00;
    U16(b, static_cast<u16>((t.flags & 0x40FF) | t.format));
    U16(b, static_cast<u16>(t.number));
    U32(b, t.dataSize == kAutoDataSize ? DataSize(t) : t.dataSize);
    if (t.format & kShortHeader) {
      if (F == 0) U32(b, t.extra);
    } else {
      U32(b, t.objectKey);
      for (int i = 0; i < 15; ++i) U8(b, 0);  // name
      U8(b, 0);
    }
    U32(b, static_cast<u32>(t.events.size()));
    for (size_t i = 0; i < t.events.size(); ++i) {
      const Event& e = t.events[i];
      if (F & kByteDurations)
        U8(b, e.frames);
      else
        U16(b, e.frames);
      if (i == 0 || !(F & kSharedFlags)) {
        if (list.version)
          U32(b, e.flags);
        else
          U16(b, e.flags);
      }
      switch (e.kind) {
        case Event::kAICall:
          U32(b, static_cast<u32>(e.nodes.size()));
          for (const AINode& n : e.nodes) {
            U32(b, n.value);
            U16(b, static_cast<u16>(n.param));
            U8(b, n.flags);
            U8(b, n.category);
          }
          break;
        case Event::kKey:
          if (i == 0 || !(F & kCompact)) U16(b, e.keySize);
          if (i == 0 || !(F & kSharedType)) U16(b, e.keyType);
          b.insert(b.end(), e.body.begin(), e.body.end());
          break;
        case Event::kRef:
          U32(b, static_cast<u32>(e.refTrack) | (static_cast<u32>(e.refEvent) << 16));
          break;
        case Event::kPlain:
          break;
      }
    }
  }
  return b;
}

}  // namespace evetool
