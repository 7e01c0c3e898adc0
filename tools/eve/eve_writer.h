// Writer of event-track list files.
//
// A list is a header (an optional version, the track count, the list
// flags) followed by track records: flags with the format bits, the track
// number, the in-memory data size, a short or long header and the events.
// Events carry their durations, flags and data (AI node lists, keys in their
// stream form, or references to another event's key); the format bits of a
// track decide which of those fields each event stores.
#pragma once
#include <string>
#include <vector>

#include "base/math/math.h"
#include "platform/types.h"

namespace evetool {

using Bytes = std::vector<u8>;

// Format bits of a track record.
constexpr u16 kByteDurations = 0x0200;
constexpr u16 kSharedFlags = 0x0800;
constexpr u16 kSharedType = 0x1000;
constexpr u16 kCompact = 0x2000;
constexpr u16 kShortHeader = 0x8000;

// The in-memory data size is worked out from the events.
constexpr u32 kAutoDataSize = 0xFFFFFFFFu;

struct AINode {
  u32 value;
  i16 param;
  u8 flags;
  u8 category;
};

struct Event {
  enum Kind { kPlain, kAICall, kKey, kRef };
  Kind kind = kPlain;
  u16 frames = 0;
  u16 flags = 0;
  std::vector<AINode> nodes;  // kAICall
  u16 keySize = 0;            // kKey: S, including the 4-byte header
  u16 keyType = 0;            // kKey: T as stored in the stream
  Bytes body;                 // kKey: the stream body
  u32 memBytes = 0;           // kKey: bytes the key takes in memory on a plain track
  u16 refTrack = 0;           // kRef
  u16 refEvent = 0;
};

Event Plain(u16 frames, u16 flags = 0);
Event AICall(u16 frames, u16 flags, std::vector<AINode> nodes);
// A key of 1-3 points (floats).
Event PointsKey(u16 frames, u16 flags, const std::vector<MATH_tdst_Vector>& points);
// A rotation-only key from four floats (stored in memory as four s16).
Event QuaternionKey(u16 frames, u16 flags, const MATH_tdst_Quaternion& q);
// A key with a matrix.
Event MatrixKey(u16 frames, u16 flags, const MATH_tdst_Matrix& m);
// Any key: size S, type T and the stream body as given.
Event RawKey(u16 frames, u16 flags, u16 size, u16 type, Bytes body, u32 memBytes);
// A key event that refers to event `event` of track `track` (flag 0x20).
Event RefKey(u16 frames, u16 flags, u16 track, u16 event);

struct Track {
  u16 flags = 0;   // track flags (0x40FF bits)
  u16 format = 0;  // format bits (0x3F00) and kShortHeader
  i16 number = -1;
  u32 objectKey = 0;  // long header
  u32 extra = 0;      // short header without format bits
  u32 dataSize = kAutoDataSize;
  std::vector<Event> events;
};

struct List {
  i16 version = 0;  // 0: no version; else written as a negative first field
  u16 flags = 0;
  std::vector<Track> tracks;
};

// The in-memory data size of a plain track.
u32 DataSize(const Track& track);
Bytes BuildListTracks(const List& list);

// A list from its text form, one item a line ('#' starts a comment; numbers
// in C notation):
//   list VERSION FLAGS
//   track FLAGS FORMAT NUMBER [OBJECT_KEY | extra EXTRA] [size DATA_SIZE]
//   plain FRAMES FLAGS
//   points FRAMES FLAGS X Y Z [X Y Z [X Y Z]]
//   quat FRAMES FLAGS X Y Z W
//   ai FRAMES FLAGS [VALUE:PARAM:FLAGS:CATEGORY ...]
//   ref FRAMES FLAGS TRACK EVENT
// Returns false with a message naming the line on an error.
bool ParseListText(const std::string& text, List* out, std::string* error);

}  // namespace evetool
