/*
 * Builds the bytes of an event-track list, either from events made in code or from a line-based
 * text. ParseListText splits each line into words and passes them to the event constructors, which
 * set an event's kind together with the matching flag bits and appends it to the latest track.
 * BuildListTracks then walks the finished list once and writes it low byte first, calling DataSize
 * for tracks that leave their size automatic. An event's kind decides what is written for it,
 * while its flags are only copied out, so the two have to agree.
 */
#include "eve/eve_writer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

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
// Writes the bit pattern of the float unchanged: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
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

// Bit 0x40 marks the AI call in the stream; the caller's other flag bits are kept.
Event AICall(u16 frames, u16 flags, std::vector<AINode> nodes) {
  Event e = Plain(frames, static_cast<u16>(flags | 0x0040));
  e.kind = Event::kAICall;
  e.nodes = std::move(nodes);
  return e;
}

// The size is stored as given and not compared with the body. It has to count the 4 bytes of the
// size and type fields as well as the body.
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
  // Each point adds 12 bytes to the 4-byte header, so one, two or three points give 16, 28 or 40.
  // The point count doubles as the key type.
  const u16 size = static_cast<u16>(4 + body.size());
  return RawKey(frames, flags, size, static_cast<u16>(points.size()), std::move(body), size);
}

Event QuaternionKey(u16 frames, u16 flags, const MATH_tdst_Quaternion& q) {
  Bytes body;
  F32(body, q.x);
  F32(body, q.y);
  F32(body, q.z);
  F32(body, q.w);
  // The stream size is 4 + 4 * 4 = 20, but in memory the four values are s16, which makes 4 + 4 *
  // 2 = 12.
  return RawKey(frames, flags, 20, 0x10, std::move(body), 12);
}

Event MatrixKey(u16 frames, u16 flags, const MATH_tdst_Matrix& m) {
  Bytes body;
  const float* f = MATH_pf_Floats(&m);
  for (int i = 0; i < 16; ++i) F32(body, f[i]);
  U32(body, m.lType);
  // 72 is the 4-byte header, 64 bytes of floats and the 4-byte matrix type.
  return RawKey(frames, flags, 72, 0x4, std::move(body), 72);
}

Event RefKey(u16 frames, u16 flags, u16 track, u16 event) {
  Event e = Plain(frames, static_cast<u16>(flags | 0x00A0));
  e.kind = Event::kRef;
  e.refTrack = track;
  e.refEvent = event;
  return e;
}

// An AI call takes a 4-byte count and 8 bytes a node, and nothing when it has no nodes; plain
// events and references add nothing. A call of two nodes and a quaternion key give 20 + 12 = 32.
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
    // The sign is forced negative, so versions 3 and -3 both give 0xFFFD and the field can be told
    // from a track count.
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
      // The extra word exists only in a short header with none of the 0x3F00 format bits set.
      if (F == 0) U32(b, t.extra);
    } else {
      U32(b, t.objectKey);
      for (int i = 0; i < 15; ++i) U8(b, 0);  // name
      U8(b, 0);
    }
    U32(b, static_cast<u32>(t.events.size()));
    for (size_t i = 0; i < t.events.size(); ++i) {
      const Event& e = t.events[i];
      // A byte duration keeps the low 8 bits of the frame count, so such tracks need events of at
      // most 255 frames.
      if (F & kByteDurations)
        U8(b, e.frames);
      else
        U16(b, e.frames);
      // With shared flags only event 0 stores them. The flags of later events are dropped, kind
      // bits included, so they must equal those of event 0.
      if (i == 0 || !(F & kSharedFlags)) {
        // The width of the flags follows the list's version, not the track: 4 bytes with a
        // version, 2 without.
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
          // The test is on the event's index, not on the first key: under kCompact or kSharedType,
          // event 0 has to be the key that carries the size or type for the rest.
          if (i == 0 || !(F & kCompact)) U16(b, e.keySize);
          if (i == 0 || !(F & kSharedType)) U16(b, e.keyType);
          b.insert(b.end(), e.body.begin(), e.body.end());
          break;
        case Event::kRef:
          // The track is in the low half: track 2, event 3 is written as 0x00030002.
          U32(b, static_cast<u32>(e.refTrack) | (static_cast<u32>(e.refEvent) << 16));
          break;
        case Event::kPlain:
          break;
      }
    }
  }
  return b;
}

namespace {

// Succeeds only if the whole word is a number. Base 0 accepts 0x10 as 16 and reads 010 as octal 8.
bool Num(const std::string& w, long long* v) {
  if (w.empty()) return false;
  char* end = nullptr;
  *v = std::strtoll(w.c_str(), &end, 0);
  return end && *end == 0;
}

bool Flt(const std::string& w, float* v) {
  if (w.empty()) return false;
  char* end = nullptr;
  *v = std::strtof(w.c_str(), &end);
  return end && *end == 0;
}

}  // namespace

bool ParseListText(const std::string& text, List* out, std::string* error) {
  *out = List{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Needs a non-null error. Tracks and events read before the bad line stay in the output list.
  auto fail = [&](const char* what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so that messages name the line as it stands in the text.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) continue;
    long long a = 0, b = 0, c = 0;
    const std::string& kind = w[0];
    if (kind == "list") {
      if (w.size() != 3 || !Num(w[1], &a) || !Num(w[2], &b)) return fail("list VERSION FLAGS");
      out->version = static_cast<i16>(a);
      out->flags = static_cast<u16>(b);
      continue;
    }
    if (kind == "track") {
      if (w.size() < 4 || !Num(w[1], &a) || !Num(w[2], &b) || !Num(w[3], &c)) return fail("track FLAGS FORMAT NUMBER");
      Track t;
      t.flags = static_cast<u16>(a);
      t.format = static_cast<u16>(b);
      t.number = static_cast<i16>(c);
      for (size_t i = 4; i < w.size(); ++i) {
        long long v = 0;
        // A keyword without a number after it falls through to the last branch and is refused; a
        // bare number is the object key.
        if ((w[i] == "extra" || w[i] == "size") && i + 1 < w.size() && Num(w[i + 1], &v)) {
          (w[i] == "extra" ? t.extra : t.dataSize) = static_cast<u32>(v);
          ++i;
        } else if (Num(w[i], &v)) {
          t.objectKey = static_cast<u32>(v);
        } else {
          return fail("bad track field");
        }
      }
      out->tracks.push_back(t);
      continue;
    }
    // From here on a line adds to the latest track, so one must exist before back() is called.
    if (out->tracks.empty()) return fail("event before any track");
    if (w.size() < 3 || !Num(w[1], &a) || !Num(w[2], &b)) return fail("event FRAMES FLAGS");
    const u16 frames = static_cast<u16>(a), flags = static_cast<u16>(b);
    std::vector<Event>& events = out->tracks.back().events;
    if (kind == "plain") {
      if (w.size() != 3) return fail("plain FRAMES FLAGS");
      events.push_back(Plain(frames, flags));
    } else if (kind == "points") {
      const size_t n = w.size() - 3;
      if (n == 0 || n % 3 || n > 9) return fail("points FRAMES FLAGS X Y Z...");
      std::vector<MATH_tdst_Vector> pts(n / 3);
      for (size_t i = 0; i < n; ++i) {
        float v;
        if (!Flt(w[3 + i], &v)) return fail("bad number");
        (&pts[i / 3].x)[i % 3] = v;
      }
      events.push_back(PointsKey(frames, flags, pts));
    } else if (kind == "quat") {
      float q[4];
      if (w.size() != 7) return fail("quat FRAMES FLAGS X Y Z W");
      for (int i = 0; i < 4; ++i)
        if (!Flt(w[3 + i], &q[i])) return fail("bad number");
      events.push_back(QuaternionKey(frames, flags, MATH_tdst_Quaternion{q[0], q[1], q[2], q[3]}));
    } else if (kind == "ai") {
      std::vector<AINode> nodes;
      for (size_t i = 3; i < w.size(); ++i) {
        long long v[4];
        std::istringstream parts(w[i]);
        std::string part;
        int k = 0;
        while (k < 4 && std::getline(parts, part, ':') && Num(part, &v[k])) ++k;
        // A node needs exactly four numbers: 5:0:0:1 passes, while 5:0:0 and 5:0:0:1:2 are
        // refused.
        if (k != 4 || std::getline(parts, part, ':')) return fail("ai node VALUE:PARAM:FLAGS:CATEGORY");
        nodes.push_back({static_cast<u32>(v[0]), static_cast<i16>(v[1]), static_cast<u8>(v[2]), static_cast<u8>(v[3])});
      }
      events.push_back(AICall(frames, flags, nodes));
    } else if (kind == "ref") {
      long long t = 0, e = 0;
      if (w.size() != 5 || !Num(w[3], &t) || !Num(w[4], &e)) return fail("ref FRAMES FLAGS TRACK EVENT");
      events.push_back(RefKey(frames, flags, static_cast<u16>(t), static_cast<u16>(e)));
    } else {
      return fail("unknown item");
    }
  }
  return true;
}

}  // namespace evetool
