// Event-track list files: reading, key decompression into the in-memory key
// forms, and the post-load steps (attach, resolve, duplicate).
//
// Every count, size and index of a file is checked against the bytes that
// are left and against the block that receives the data; a bad file gives an
// error line in the run log and no list.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"

// The object loader (".gao" files).
void* OBJ_LoadGaoFile(u32 position);

namespace {

// Format flags of a track record.
constexpr u16 kFormatByteDurations = 0x0200;
constexpr u16 kFormatSharedFlags = 0x0800;
constexpr u16 kFormatSharedType = 0x1000;
constexpr u16 kFormatCompact = 0x2000;
constexpr u16 kFormatPackedOutput = 0x0100;  // internal: event 0 of a compact track
constexpr u16 kFormatMask = 0x3F00;
constexpr u16 kShortHeader = 0x8000;
constexpr u16 kKeptTrackFlags = 0x40FF;

struct BadFile {
  const char* what;
};

// A bounded little-endian reader over the file's bytes.
struct Reader {
  const u8* p;
  const u8* end;

  u32 Left() const { return static_cast<u32>(end - p); }
  void Need(u32 n) const {
    if (Left() < n) throw BadFile{"truncated file"};
  }
  u8 U8() {
    Need(1);
    return *p++;
  }
  u16 U16() {
    Need(2);
    const u16 v = static_cast<u16>(p[0] | (p[1] << 8));
    p += 2;
    return v;
  }
  u32 U32() {
    Need(4);
    const u32 v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
    p += 4;
    return v;
  }
  // A 32-bit field that holds a 16-bit value (bytes 0-1).
  u16 U16In32() { return static_cast<u16>(U32()); }
  float F32() {
    const u32 w = U32();
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }
  void Skip(u32 n) {
    Need(n);
    p += n;
  }
};

// The destination of one event's data.
struct Sink {
  u8* base;
  u32 size;
  void Check(u32 offset, u32 n) const {
    if (!base || offset > size || n > size - offset) throw BadFile{"event data larger than its track's block"};
  }
};

void PutU16(u8* p, u16 v) { std::memcpy(p, &v, 2); }
void PutU32(u8* p, u32 v) { std::memcpy(p, &v, 4); }
void PutF32(u8* p, float v) { std::memcpy(p, &v, 4); }

// Component to s16: value x 32767 + 0.5, truncated. A value out of the
// 32-bit range, or not a number (file data), converts as the processor's
// truncation does: to 0x80000000, whose low 16 bits are 0.
i16 ToS16(float c) {
  const float v = c * 32767.0f + 0.5f;
  const i32 i = (v >= -2147483648.0f && v < 2147483648.0f) ? static_cast<i32>(v) : INT32_MIN;
  return static_cast<i16>(i);
}

bool SpeedDynamic() { return LOA_IsSpeedMode() && LOA_gb_DynamicLoading; }

void Log(const char* what) { LOG_Printf("[Error] EVE_LoadListTracks() - %s\n", what); }

u32 Align4(u32 n) { return (n + 3u) & ~3u; }

void FreeTracks(EVE_tdst_Track* tracks, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    EVE_tdst_Track* t = tracks + i;
    const bool ownEvents = !t->p_Data;
    MEM_Free(t->p_Data.get());
    if (ownEvents) MEM_Free(t->dst_Event.get());
  }
  MEM_Free(tracks);
}


// Reads one key (stream form) and writes its in-memory form. Returns the
// bytes of the stream that the key took.
u32 EVE_ReadKey(EVE_tdst_Event* event, EVE_tdst_Event* previous, Reader& r, u8* dest, u32 destRoom,
            EVE_tdst_Track* track, u16 format, u16 firstSize, u16 firstType, u32 compactSlot) {
  const u8* start = r.p;
  // Deltas build on the previous event only when it holds a key of its own.
  if (previous && (EVE_w_EventType(previous) != EVE_C_EventType_InterpolationKey ||
                   (previous->uw_Flags & EVE_C_EventFlag_Symetric) || !previous->p_Data))
    previous = nullptr;
  const bool packed = format & kFormatPackedOutput;
  const bool compact = (format & kFormatCompact) || packed;
  u16 S = (format & kFormatCompact) ? firstSize : r.U16();
  u16 T = (format & kFormatSharedType) ? firstType : r.U16();
  // Stream bytes of this key.
  u32 streamBytes = S;
  if (format & kFormatCompact) streamBytes -= 2;
  if (format & kFormatSharedType) streamBytes -= 2;
  if (static_cast<i32>(streamBytes) < static_cast<i32>(r.p - start)) throw BadFile{"bad key size"};

  // The fixed part of the body (points, a matrix or a quaternion); a speed
  // curve, as long as the key's bytes allow, follows it.
  u8 body[128];
  u32 bodySize = 0;
  bool curveRead = false;
  std::vector<u32> curve;

  // A rotation-only key: its quaternion is kept as four s16. A key with
  // points besides its quaternion is not one: 0x1000 would make it a
  // position compressed as s16 deltas, which its stream body is not.
  if ((T & 0x17) == 0x10) {
    T |= 0x1000;
    if (!compact && !SpeedDynamic()) S = 12;
  }

  if ((T & 0x17) == 0x10 && (T & 0x0780)) {
    // Rotation with delta compression.
    i16 xyz[3];
    if (T & 0x0080) {
      for (i16& c : xyz) c = static_cast<i16>(r.U16());
    } else {
      MATH_tdst_Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
      if (previous) EVE_GetKeyQuaternion(&q, previous);
      if (q.w < 0.0f) {
        q.x = -q.x;
        q.y = -q.y;
        q.z = -q.z;
        q.w = -q.w;
      }
      xyz[0] = ToS16(q.x);
      xyz[1] = ToS16(q.y);
      xyz[2] = ToS16(q.z);
      const i16 d0 = static_cast<i16>(r.U16());
      const i8 d2 = static_cast<i8>(r.U8());
      const i8 d3 = static_cast<i8>(r.U8());
      if (T & 0x0100) {
        xyz[0] = static_cast<i16>(xyz[0] + d0);
        xyz[1] = static_cast<i16>(xyz[1] + d2);
        xyz[2] = static_cast<i16>(xyz[2] + d3);
      } else if (T & 0x0200) {
        xyz[0] = static_cast<i16>(xyz[0] + d2);
        xyz[1] = static_cast<i16>(xyz[1] + d0);
        xyz[2] = static_cast<i16>(xyz[2] + d3);
      } else if (T & 0x0400) {
        xyz[0] = static_cast<i16>(xyz[0] + d2);
        xyz[1] = static_cast<i16>(xyz[1] + d3);
        xyz[2] = static_cast<i16>(xyz[2] + d0);
      }
    }
    float v[3];
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
      v[i] = static_cast<float>(xyz[i]) / 32767.0f;
      sq += v[i] * v[i];
    }
    const float w = sq >= 1.0f ? 0.0f : std::sqrt(1.0f - sq);
    const i16 out[4] = {ToS16(v[0]), ToS16(v[1]), ToS16(v[2]), ToS16(w)};
    std::memcpy(body, out, 8);
    bodySize = 8;
    S = 12;
    T = static_cast<u16>((T & ~0x0780) | 0x1000);
  } else if ((T & 0x3) && (T & 0xF800)) {
    // Position with compression.
    float pos[3] = {0.0f, 0.0f, 0.0f};
    if (T & 0x0800) {
      for (float& c : pos) c = static_cast<float>(static_cast<i16>(r.U16())) / 1024.0f;
    } else {
      if (previous) {
        if (const MATH_tdst_Vector* pv = EVE_GetKeyPosition(previous)) {
          pos[0] = pv->x;
          pos[1] = pv->y;
          pos[2] = pv->z;
        }
      }
      if (T & 0x1000) {
        for (float& c : pos) c += static_cast<float>(static_cast<i16>(r.U16())) / 1024.0f;
      } else {
        const float d0 = static_cast<float>(static_cast<i16>(r.U16())) / 1024.0f;
        const float d2 = static_cast<float>(static_cast<i8>(r.U8())) / 1024.0f;
        const float d3 = static_cast<float>(static_cast<i8>(r.U8())) / 1024.0f;
        if (T & 0x2000) {
          pos[0] += d0, pos[1] += d2, pos[2] += d3;
        } else if (T & 0x4000) {
          pos[0] += d2, pos[1] += d0, pos[2] += d3;
        } else {
          pos[0] += d2, pos[1] += d3, pos[2] += d0;
        }
      }
    }
    std::memcpy(body, pos, 12);
    bodySize = 12;
    S = 16;
    T = static_cast<u16>((T & ~0xF800) & ~0x2) | 0x1;
  } else if (T & 0x17) {
    u32 n = T & 3;
    if (n) {
      for (u32 i = 0; i < 3 * n; ++i) PutF32(body + 4 * i, r.F32());
      bodySize = 12 * n;
    } else if ((T & 0x14) == 0x4) {
      for (u32 i = 0; i < 16; ++i) PutF32(body + 4 * i, r.F32());
      PutU32(body + 64, r.U32());
      bodySize = 68;
    } else if ((T & 0x14) == 0x10) {
      i16 q[4];
      if (LOA_IsSpeedMode()) {
        for (i16& c : q) c = static_cast<i16>(r.U16());
      } else {
        for (i16& c : q) c = ToS16(r.F32());
      }
      std::memcpy(body, q, 8);
      bodySize = 8;
    }
    if ((T & 0x8) && streamBytes > static_cast<u32>(r.p - start)) {
      const u32 left = streamBytes - static_cast<u32>(r.p - start);
      const u32 count = r.U32();
      if (count == 0 || count > left / 8) throw BadFile{"bad speed curve"};
      curve.reserve(2 * count);
      curve.push_back(count);
      for (u32 i = 0; i < 2 * count - 1; ++i) curve.push_back(r.U32());
      // The curve lies after the slots of every field the type names (a
      // quaternion's slot is 16 bytes, whatever its storage); slots the
      // body did not fill are zero.
      const u32 at = 12u * (T & 0x3) + ((T & 0x4) ? 68u : 0u) + ((T & 0x10) ? 16u : 0u);
      if (bodySize < at) {
        std::memset(body + bodySize, 0, at - bodySize);
        bodySize = at;
      }
      curveRead = true;
    }
  }
  const u32 curveBytes = static_cast<u32>(curve.size()) * 4;
  // A speed-curve bit with no curve behind it (no bytes left in the key, or
  // a body form that carries none) is dropped: the key plays at its own pace
  // instead of taking a curve from whatever follows it.
  if (!curveRead) T = static_cast<u16>(T & ~0x8);

  const u32 fields = bodySize + curveBytes;
  if (packed || (format & kFormatCompact)) {
    if (fields > compactSlot) throw BadFile{"key larger than its compact slot"};
    if (fields > destRoom) throw BadFile{"event data larger than its track's block"};
    std::memcpy(dest, body, bodySize);
    if (curveBytes) std::memcpy(dest + bodySize, curve.data(), curveBytes);
    event->p_Data = (2u * (compactSlot + 4u) + 1u) | (static_cast<u32>(T) << 16);
  } else {
    // A key with a curve holds it after its fixed fields, whatever size its
    // form sets for the key alone (a rotation's 12 bytes).
    if (curveRead) {
      if (4u + fields > 0xFFFFu) throw BadFile{"bad key size"};
      S = static_cast<u16>(4u + fields);
    }
    if (S < 4 || fields > static_cast<u32>(S - 4) || S > destRoom) throw BadFile{"bad key size"};
    PutU16(dest, S);
    PutU16(dest + 2, T);
    std::memcpy(dest + 4, body, bodySize);
    if (curveBytes) std::memcpy(dest + 4 + bodySize, curve.data(), curveBytes);
    event->p_Data = plat::PtrToWord(dest);
  }
  (void)track;
  return static_cast<u32>(r.p - start);
}

// Reads an AI call's node list into the track's block at offset; returns
// the bytes it took there (4 + 8n, none for an empty list, which leaves the
// event without data).
u32 EVE_ReadAICallEvent(EVE_tdst_Event* e, Reader& r, const Sink& sink, u32 offset) {
  const u32 n = r.U32();
  if (n > r.Left() / 8) throw BadFile{"AI node count beyond the file"};
  if (!n) return 0;
  const u32 bytes = 4 + 8 * n;
  sink.Check(offset, bytes);
  u8* d = sink.base + offset;
  PutU32(d, bytes);
  for (u32 k = 0; k < n; ++k) {
    u8* node = d + 4 + 8 * k;
    PutU32(node, r.U32());
    PutU16(node + 4, r.U16());
    node[6] = r.U8();
    node[7] = r.U8();
  }
  e->p_Data = plat::PtrToWord(d);
  return bytes;
}

// Reads one track's events.
void EVE_ReadEvents(EVE_tdst_Track* track, Reader& r, u16 format, u32 dataSize, i32 version) {
  track->uw_Flags &= ~EVE_C_Track_NeedResolve;
  const u16 count = r.U16In32();
  // No events: the track holds none, whatever data size it names.
  if (count == 0) return;
  const bool compact = format & kFormatCompact;

  // The first key's size and type, read ahead for compact tracks.
  u16 firstSize = 0, firstType = 0;
  u32 slot = 0;
  u32 dataPart = dataSize;
  if (compact) {
    Reader ahead = r;
    ahead.Skip((format & kFormatByteDurations) ? 1 : 2);
    ahead.Skip(version ? 4 : 2);
    firstSize = ahead.U16();
    firstType = ahead.U16();
    u32 s = firstSize;
    if ((firstType & 0x17) == 0x10) s = 12;
    else if ((firstType & 0x3) && (firstType & 0xF800)) s = 16;
    // The packed word keeps 2 x s + 1 in 16 bits.
    if (s < 4 || s > 0x7FFF) throw BadFile{"bad compact key size"};
    slot = s - 4;
    // A key's slot holds its stream bytes, or at most 12 bytes for the forms
    // that grow in memory: the block is bounded by the bytes left.
    if (static_cast<u64>(count) * slot > 16ull * r.Left() + 256u) throw BadFile{"compact keys beyond the file"};
    dataPart = count * slot;
  }

  u8* block = nullptr;
  EVE_tdst_Event* events;
  if (dataSize == 0) {
    events = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(count * static_cast<u32>(sizeof(EVE_tdst_Event))));
    track->dst_Event = events;
  } else {
    const u32 eventsAt = Align4(dataPart);
    block = static_cast<u8*>(MEM_AllocZeroed(eventsAt + count * static_cast<u32>(sizeof(EVE_tdst_Event))));
    events = reinterpret_cast<EVE_tdst_Event*>(block + eventsAt);
    track->p_Data = block;
    track->dst_Event = events;
  }
  track->uw_NbEvents = count;
  const Sink sink{block, dataPart};

  // Packed keys are read through the track being built.
  EVE_tdst_Track* savedTrack = EVE_gpst_CurrentTrack;
  EVE_gpst_CurrentTrack = track;
  u32 offset = 0;
  u16 flags0 = 0;
  try {
    for (u32 i = 0; i < count; ++i) {
      EVE_tdst_Event* e = events + i;
      e->uw_NumFrames = (format & kFormatByteDurations) ? r.U8() : r.U16();
      u16 flags;
      if (i > 0 && (format & kFormatSharedFlags)) {
        flags = flags0 & ~EVE_C_EventFlag_RootMatrix;
      } else {
        flags = version ? r.U16In32() : r.U16();
        flags0 = flags;
      }
      e->uw_Flags = flags & ~EVE_C_EventFlag_LoadCleared;
      e->p_Data = 0;
      if (e->uw_Flags & EVE_C_EventFlag_Symetric) track->uw_Flags |= EVE_C_Track_NeedResolve;
      const u16 type = EVE_w_EventType(e);
      if (type == EVE_C_EventType_AICall) {
        track->uw_Flags |= EVE_C_Track_NeedResolve;
        offset += EVE_ReadAICallEvent(e, r, sink, offset);
      } else if (type == EVE_C_EventType_InterpolationKey) {
        if (e->uw_Flags & EVE_C_EventFlag_Symetric) {
          e->p_Data = r.U32();
        } else {
          const u16 f = i == 0 ? (compact ? kFormatPackedOutput : 0) : format;
          const u32 at = compact ? i * slot : offset;
          if (!block || at > dataPart) throw BadFile{"event data larger than its track's block"};
          EVE_ReadKey(e, i ? e - 1 : nullptr, r, block + at, dataPart - at, track, f, firstSize, firstType, slot);
          if (compact) {
            offset += slot;
          } else {
            u16 S;
            std::memcpy(&S, block + at, 2);
            offset += S;
          }
        }
      }
    }
  } catch (...) {
    EVE_gpst_CurrentTrack = savedTrack;
    throw;
  }
  EVE_gpst_CurrentTrack = savedTrack;
}

EVE_tdst_ListTracks* ParseList(u8* data, u32 length) {
  Reader r{data, data + length};
  const i16 first = static_cast<i16>(r.U16());
  i32 version = 0;
  u16 count;
  if (first < 0) {
    version = -first;
    count = r.U16();
  } else {
    count = static_cast<u16>(first);
  }
  const u16 listFlags = r.U16() & ~0x8002;

  auto* list = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
  list->uw_Flags = listFlags;
  auto* tracks = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(count * static_cast<u32>(sizeof(EVE_tdst_Track))));
  try {
    for (u32 i = 0; i < count; ++i) {
      EVE_tdst_Track* t = tracks + i;
      const u16 D = r.U16();
      t->uw_Flags = D & kKeptTrackFlags & ~EVE_C_Track_Ring;
      const u16 F = D & kFormatMask;
      t->w_TrackNumber = static_cast<i16>(r.U16());
      const u32 dataSize = r.U32();
      // Keys may grow in memory (compressed positions double), never by much.
      if (dataSize > 16u * length + 256u) throw BadFile{"data size beyond the file"};
      if (D & kShortHeader) {
        if (F == 0) t->w_Extra = static_cast<i16>(r.U32());
      } else {
        const u32 key = r.U32();
        if (!LOA_IsSpeedMode()) r.Skip(15);  // the name, left out of streams
        if (!SpeedDynamic()) r.Skip(1);
        // Queued once the whole file is read: a bad file leaves no request
        // pointing into freed tracks.
        t->pst_GO = P32<OBJ_tdst_GameObject>::FromWord(key);
      }
      EVE_ReadEvents(t, r, F, dataSize, version);
    }
  } catch (...) {
    FreeTracks(tracks, count);
    MEM_Free(list);
    throw;
  }
  list->dst_Track = tracks;
  list->uw_NbTracks = count;
  for (u32 i = 0; i < count; ++i) {
    EVE_tdst_Track* t = tracks + i;
    const u32 key = t->pst_GO.word();
    if (!key) continue;
    t->pst_GO = nullptr;
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(&t->pst_GO), OBJ_LoadGaoFile, LOA_kMustExist);
  }
  return list;
}

}  // namespace

void* EVE_LoadListTracks(u32 position) {
  u32 length = 0;
  u8* data = BIG_ReadFile(position, &length, 1);
  if (!data || length == 0) return nullptr;
  try {
    return ParseList(data, length);
  } catch (const BadFile& bad) {
    Log(bad.what);
    return nullptr;
  }
}


// ---------------------------------------------------------------------------
// Post-load steps.

void EVE_AttachListTracks(OBJ_tdst_GameObject* object, i32 bAddRef) {
  OBJ_tdst_BehaviourParts* beh = object->pst_Behaviour.get();
  if (!beh || !beh->pst_Events) return;
  EVE_tdst_ObjectEvents* data = beh->pst_Events.get();
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  if (!list || !list->uw_NbTracks) return;
  MEM_Free(data->pst_States.get());
  const u32 bytes = list->uw_NbTracks * static_cast<u32>(sizeof(EVE_tdst_TrackState));
  data->pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(bytes));
  data->uw_NbStates = list->uw_NbTracks;
  EVE_ResolveListTracks(list);
  EVE_ResetAllTracks(data);
  if (bAddRef) list->ul_RefCount++;
}

void EVE_ResolveListTracks(EVE_tdst_ListTracks* list) {
  if (!list || (list->uw_Flags & EVE_C_List_Resolved)) return;
  for (u32 i = 0; i < list->uw_NbTracks; ++i) EVE_ResolveTrack(list, list->dst_Track.get() + i);
  list->uw_Flags |= EVE_C_List_Resolved;
}

void EVE_ResolveTrack(EVE_tdst_ListTracks* list, EVE_tdst_Track* track) {
  if (!track->uw_NbEvents || !track->dst_Event || !(track->uw_Flags & EVE_C_Track_NeedResolve)) return;
  for (u32 i = 0; i < track->uw_NbEvents; ++i) {
    EVE_tdst_Event* e = track->dst_Event.get() + i;
    const u16 type = EVE_w_EventType(e);
    if (type == EVE_C_EventType_InterpolationKey && (e->uw_Flags & EVE_C_EventFlag_Symetric)) {
      const u32 ref = e->p_Data;
      const i16 trackIndex = static_cast<i16>(ref & 0xFFFF);
      const u32 eventIndex = ref >> 16;
      e->p_Data = 0;
      // The referenced key must be a plain key of this list; packed words
      // only address their own track's block.
      if (trackIndex < 0 || static_cast<u32>(trackIndex) >= list->uw_NbTracks) continue;
      EVE_tdst_Track* other = list->dst_Track.get() + trackIndex;
      if (!other->dst_Event || eventIndex >= other->uw_NbEvents) continue;
      EVE_tdst_Event* source = other->dst_Event.get() + eventIndex;
      if (source == e || EVE_w_EventType(source) != EVE_C_EventType_InterpolationKey) continue;
      if ((source->uw_Flags & EVE_C_EventFlag_Symetric) || (source->p_Data & 1)) continue;
      e->p_Data = source->p_Data;
    } else if (type == EVE_C_EventType_AICall && e->p_Data) {
      EVE_ResolveAICallNodes(e);
    }
  }
}

void EVE_ResolveAICallNodes(EVE_tdst_Event* event) {
  if (!event->p_Data || (event->p_Data & 1)) return;
  u8* d = plat::WordToPtr<u8>(event->p_Data);
  u32 bytes;
  std::memcpy(&bytes, d, 4);
  const u32 n = bytes >= 4 ? (bytes - 4) / 8 : 0;
  for (u32 k = 0; k < n; ++k) {
    u8* node = d + 4 + 8 * k;
    const u8 category = node[7];
    if (category == 31) break;
    i16 param;
    std::memcpy(&param, node + 4, 2);
    if (category == 1) {
      u32 key;
      std::memcpy(&key, node, 4);
      const u32 value = AI_ResolveIfKeyType(param, key);
      std::memcpy(node, &value, 4);
    }
    constexpr i32 kIds = static_cast<i32>(sizeof(AI_gaw_IdToRow) / sizeof(AI_gaw_IdToRow[0]));
    if (!AI_IsSpecialCategory(category) && param >= 0 && param < kIds) {
      const i16 mapped = static_cast<i16>(AI_gaw_IdToRow[param]);
      std::memcpy(node + 4, &mapped, 2);
    }
    node[7] = static_cast<u8>(AI_gaw_IdToRow[category] & 0xFF);
  }
}

// ---------------------------------------------------------------------------
// Duplication.

EVE_tdst_ObjectEvents* EVE_DuplicateObjectEvents(EVE_tdst_ObjectEvents* data) {
  if (!data) return nullptr;
  auto* copy = static_cast<EVE_tdst_ObjectEvents*>(MEM_AllocZeroed(sizeof(EVE_tdst_ObjectEvents)));
  copy->uw_NbStates = data->uw_NbStates;
  if (data->pst_States && data->uw_NbStates) {
    const u32 bytes = data->uw_NbStates * static_cast<u32>(sizeof(EVE_tdst_TrackState));
    copy->pst_States = static_cast<EVE_tdst_TrackState*>(MEM_AllocZeroed(bytes));
    std::memcpy(copy->pst_States.get(), data->pst_States.get(), bytes);
  }
  EVE_tdst_ListTracks* list = data->pst_ListTracks.get();
  if (!list) return copy;
  auto* nl = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
  nl->uw_NbTracks = list->uw_NbTracks;
  nl->uw_Flags = list->uw_Flags;
  nl->ul_RefCount = 1;  // owned by the copy alone
  copy->pst_ListTracks = nl;
  const u32 n = list->uw_NbTracks;
  if (!n || !list->dst_Track) return copy;
  auto* tracks = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(n * static_cast<u32>(sizeof(EVE_tdst_Track))));
  std::memcpy(tracks, list->dst_Track.get(), n * sizeof(EVE_tdst_Track));
  nl->dst_Track = tracks;

  // Each block is copied whole (data part, then events); data words that
  // point into a block of the source list are moved to the matching copy.
  for (u32 i = 0; i < n; ++i) {
    EVE_tdst_Track* src = list->dst_Track.get() + i;
    EVE_tdst_Track* dst = tracks + i;
    const u32 eventBytes = src->uw_NbEvents * static_cast<u32>(sizeof(EVE_tdst_Event));
    if (src->uw_Flags & EVE_C_Track_Ring) {
      // Recorder rings own their slots elsewhere; a copy starts empty.
      dst->p_Data = nullptr;
      dst->uw_NbEvents = 0;
      dst->dst_Event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(eventBytes));
    } else if (src->p_Data && src->dst_Event) {
      const u32 dataPart = static_cast<u32>(reinterpret_cast<u8*>(src->dst_Event.get()) - src->p_Data.get());
      auto* block = static_cast<u8*>(MEM_AllocZeroed(dataPart + eventBytes));
      std::memcpy(block, src->p_Data.get(), dataPart + eventBytes);
      dst->p_Data = block;
      dst->dst_Event = reinterpret_cast<EVE_tdst_Event*>(block + dataPart);
    } else if (src->dst_Event) {
      dst->p_Data = nullptr;
      dst->dst_Event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(eventBytes));
      std::memcpy(dst->dst_Event.get(), src->dst_Event.get(), eventBytes);
    }
  }
  for (u32 i = 0; i < n; ++i) {
    EVE_tdst_Track* dst = tracks + i;
    if (dst->uw_Flags & EVE_C_Track_Ring) continue;
    for (u32 k = 0; dst->dst_Event && k < dst->uw_NbEvents; ++k) {
      EVE_tdst_Event* e = dst->dst_Event.get() + k;
      if (!e->p_Data || (e->p_Data & 1)) continue;
      for (u32 j = 0; j < n; ++j) {
        EVE_tdst_Track* s = list->dst_Track.get() + j;
        if (!s->p_Data || !s->dst_Event || (s->uw_Flags & EVE_C_Track_Ring)) continue;
        const u32 lo = s->p_Data.word();
        const u32 hi = plat::PtrToWord(s->dst_Event.get());
        if (e->p_Data >= lo && e->p_Data < hi) {
          e->p_Data = e->p_Data - lo + tracks[j].p_Data.word();
          break;
        }
      }
    }
  }
  return copy;
}

void EVE_DuplicateEvents(OBJ_tdst_GameObject* source, OBJ_tdst_GameObject* target) {
  OBJ_tdst_BehaviourParts* sbeh = source->pst_Behaviour.get();
  OBJ_tdst_BehaviourParts* tbeh = target->pst_Behaviour.get();
  if (!sbeh || !tbeh || !sbeh->pst_Events) return;
  tbeh->pst_Events = EVE_DuplicateObjectEvents(sbeh->pst_Events.get());
}
