/*
 * Encodes modifier data: a payload function turns one set of parameters into bytes, and WriteChain
 * places such payloads behind their type and flags words. Payloads are appended as they are, so
 * their byte order has to be settled when they are built, and it should match the chain's. Form
 * carries that order and the choice of the stream form, which drops zero-filled fields.
 * DefaultData maps a type number to a small payload and passes the types it does not build itself
 * to the drawing, water and swing counterparts.
 */
#include "mdf/mdf_writer.h"

#include "mdf/mdf_bytes.h"

#include <bit>
#include <initializer_list>

namespace mdftool {

namespace {

// Little-endian helpers for the payload functions that take no byte order.
void U32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void F32(Bytes& out, float f) { U32(out, std::bit_cast<u32>(f)); }

using W = ByteOut;

}  // namespace

// Each record costs 8 bytes plus its data. No length is stored, so the end of a record follows
// only from the layout of its data. The chain is left open; WriteClosedChain adds the end.
Bytes WriteChain(const std::vector<Record>& records, bool bBig) {
  Bytes out;
  W w{out, bBig};
  for (const Record& r : records) {
    w.U32(r.type);
    w.U32(r.flags);
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

Bytes WriteClosedChain(const std::vector<Record>& records, bool bBig) {
  Bytes out = WriteChain(records, bBig);
  // The end mark is a bare type word without flags or data, so an empty closed chain is four bytes
  // long.
  W{out, bBig}.U32(kEnd);
  return out;
}

// The stream form is 53 bytes. The plain form adds a leading zero word, an 8-byte gap and three
// bytes that round the last single byte up to a word, giving 68.
Bytes ShadowData(const Shadow& s, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(s.flags);
  w.U32(s.textureKey);
  w.F32(s.param1);
  w.F32(s.param2);
  w.U32(s.storedIndex);
  if (!form.stream) w.Zeros(8);
  w.F32(s.param3);
  w.U32(static_cast<u32>(s.param4));
  w.U32(static_cast<u32>(s.param5));
  w.Vec(s.param6);
  w.F32(s.param7);
  w.U32(static_cast<u32>(s.param8));
  w.U8(s.param9);
  if (!form.stream) w.Zeros(3);
  return out;
}

// The body is built first because its size goes in front of it. That size leaves out the size and
// version words themselves.
Bytes SoundVolumeData(const SoundVolume& v, Form form) {
  Bytes body;
  W w{body, form.big};
  // Shape 1 takes 25 bytes with its two vectors, shape 2 takes 17 with one vector and the radius,
  // and other values are stored as the lone shape byte.
  auto shape = [&](const SoundShape& s) {
    w.U8(s.shape);
    if (s.shape == 1) {
      w.Vec(s.a);
      w.Vec(s.b);
    } else if (s.shape == 2) {
      w.Vec(s.a);
      w.F32(s.radius);
    }
  };
  if (v.version >= 1 && v.version <= 3) {
    w.U32(v.flags);
    // Both lists are stored in full, each behind its own count, with enter before exit. An action
    // is one word in version 1 and two in versions 2 and 3.
    for (const std::vector<SoundAction>* list : {&v.enter, &v.exit}) {
      w.U32(static_cast<u32>(list->size()));
      for (const SoundAction& a : *list) {
        w.U32(a.value);
        if (v.version != 1) w.U32(a.kind);
      }
    }
    // The gap before the shapes is 8 bytes in version 1, 16 in version 2 and absent in version 3.
    if (v.version != 3) w.Zeros(v.version == 2 ? 16 : 8);
    shape(v.enterShape);
    // Versions 1 and 2 store the exit shape in each case. Version 3 stores it only when there are
    // exit actions and flag 0x10 is clear.
    if (v.version != 3 || (!v.exit.empty() && !(v.flags & 0x10))) shape(v.exitShape);
  } else {
    // Version 0 and versions above 3 pass the caller's bytes through, so form.big affects only the
    // size and version words.
    body = v.unknownBody;
  }
  Bytes out;
  W head{out, form.big};
  head.U32(static_cast<u32>(body.size()));
  head.U32(v.version);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes RoomPortalData(u32 kind, u32 keyA, u32 keyB, u32 state, bool bPresent, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(bPresent ? 1 : 0);
  // An absent portal is a single zero word; the other arguments are ignored.
  if (!bPresent) return out;
  w.U32(kind);
  w.U32(keyA);
  w.U32(keyB);
  w.U32(state);
  return out;
}

Bytes VoiceBankData(u32 bank, const std::vector<u32>& lines, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(0);
  w.U32(bank);
  w.U32(static_cast<u32>(lines.size()));
  for (u32 l : lines) w.U32(l);
  return out;
}

Bytes SoundPlaceholderData(u32 marker, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(marker);
  // With the marker this makes 112 bytes in the stream form and 196 in the plain form.
  w.Zeros(form.stream ? 27 * 4 : 32 * 4 + 64);
  return out;
}

Bytes DataHolderData(u32 marker, const u32 (&words)[9], Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(marker);
  // Only marker 256 is followed by data: the nine words, and in the plain form 256 zero bytes
  // more, 296 bytes in total.
  if (marker != 256) return out;
  for (u32 v : words) w.U32(v);
  if (!form.stream) w.Zeros(256);
  return out;
}

Bytes VertexWaveData(const VertexWave& v, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(v.length);
  w.U32(v.flags);
  w.F32(v.phase);
  w.F32(v.amplitude);
  w.F32(v.frequency);
  w.F32(v.speed);
  w.U32(static_cast<u32>(v.element));
  return out;
}

Bytes DisplayFlagData(Form form) {
  Bytes out;
  // The stream form is empty, so in a chain such a record is just its type and flags words.
  if (!form.stream) W{out, form.big}.U32(0);
  return out;
}

Bytes CameraCardData(const CameraCard& c, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(c.format);
  // The mode word: its bytes as they lie in little-endian data, its value
  // in big-endian data.
  if (form.big) {
    w.U32(c.mode);
  } else {
    w.U8(c.mode);
    for (u8 b : c.stored) w.U8(b);
  }
  w.F32(c.distance);
  // The format decides the length: 28 inserts the group index before the target key, and 4 ends
  // right after that key.
  if (c.format == 28) w.U32(static_cast<u32>(c.groupIndex));
  w.U32(c.targetKey);
  if (c.format != 4) {
    w.F32(c.param1);
    w.F32(c.param2);
  }
  return out;
}

Bytes ScaleWobbleData(const float (&min)[3], const float (&max)[3], const float (&frequency)[3], Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(0);
  w.Vec(min);
  w.Vec(max);
  w.Vec(frequency);
  return out;
}

// The count is separate from the entries so that the two can differ; the loop goes by the vector.
// ObjectCopiesData is the variant that passes the real size.
Bytes ObjectCopiesDataWithCount(const u32 (&keys)[5], i32 count, const std::vector<CopyEntry>& entries, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(0);
  for (u32 k : keys) w.U32(k);
  w.U32(static_cast<u32>(count));
  for (const CopyEntry& e : entries) {
    for (float f : e.matrix) w.F32(f);
    w.U32(e.type);
    w.U32(static_cast<u32>(e.slot));
    w.U32(static_cast<u32>(e.enabled));
  }
  return out;
}

Bytes ObjectCopiesData(const u32 (&keys)[5], const std::vector<CopyEntry>& entries, Form form) {
  return ObjectCopiesDataWithCount(keys, static_cast<i32>(entries.size()), entries, form);
}

// The version decides which fields exist: 0 ends after the version word, flags belong to version 3
// alone, and the two keep factors start with version 2.
Bytes SoftBodyData(const SoftBody& b, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(b.version);
  if (b.version == 0) return out;
  if (b.version == 3) w.U32(b.flags);
  // A negative forced value means the real size, while a forced 0 is written as 0. Working in i64
  // leaves room for the whole u32 range beside the negative mark.
  auto count = [](i64 forced, size_t real) { return static_cast<u32>(forced >= 0 ? forced : static_cast<i64>(real)); };
  w.U32(b.rounds);
  w.U32(b.passes);
  w.U32(count(b.pointCount, b.points.size()));
  w.U32(count(b.constraintCount, b.constraints.size()));
  w.U32(count(b.planeCount, b.planes.size()));
  w.Vec(b.gravity);
  w.F32(b.timeSmoothing);
  w.Vec(b.windMin);
  w.Vec(b.windMax);
  w.F32(b.noiseScale[0]);
  w.F32(b.noiseScale[1]);
  w.F32(b.noiseSpeed[0]);
  w.F32(b.noiseSpeed[1]);
  if (b.version >= 2) {
    w.F32(b.slowKeep);
    w.F32(b.fastKeep);
  }
  // The three sections follow in the order of their counts, without separators: 16 bytes per
  // point, 12 per constraint and 16 per plane. A reader finds the later sections only through the
  // earlier counts.
  for (const SoftPoint& p : b.points) {
    w.U32(p.flags);
    w.U32(p.index);
    w.F32(p.u);
    w.F32(p.v);
  }
  for (const SoftConstraint& c : b.constraints) {
    w.U32(c.a);
    w.U32(c.b);
    w.F32(c.rest);
  }
  for (const SoftPlane& p : b.planes) {
    w.Vec(p.normal);
    w.F32(p.d);
  }
  return out;
}

Bytes RopeData(const Rope& r, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(r.version);
  // Fields of newer versions come before those of older ones. Version 4 thus writes all three
  // pairs, version 3 the last two and version 2 only valueA and valueB, ahead of the common part.
  if (r.version >= 4) {
    w.F32(r.amplitude);
    w.F32(r.period);
  }
  if (r.version >= 3) {
    w.F32(r.damping);
    w.F32(r.stiffness);
  }
  if (r.version >= 2) {
    w.F32(r.valueA);
    w.F32(r.valueB);
  }
  // Version 0 has taken none of the branches above, so its data is the version word alone.
  if (r.version == 0) return out;
  w.F32(r.segmentLength);
  w.Vec(r.gravity);
  w.F32(r.valueC);
  w.F32(r.valueD);
  w.U32(r.flags);
  w.U32(static_cast<u32>(r.pointCount >= 0 ? r.pointCount : static_cast<i64>(r.points.size())));
  for (const RopePoint& p : r.points) {
    w.U32(p.kind);
    // Points of kind 8 have no index, so entries differ in length: 4 bytes for kind 8, otherwise
    // 8.
    if (p.kind != 8) w.U32(p.index);
  }
  return out;
}

Bytes BridgeData(const Bridge& b, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(b.marker);
  // A nonzero marker stands alone, with no bridge data after it.
  if (b.marker) return out;
  w.U32(b.flags);
  w.U32(static_cast<u32>(b.pointCount >= 0 ? b.pointCount : static_cast<i64>(b.points.size())));
  w.F32(b.segmentLength);
  w.F32(b.standerWeight);
  w.F32(b.windScale);
  w.Vec(b.gravity);
  // Each point is forced to three floats: missing coordinates become 0 and surplus ones are
  // dropped, so {1, 2} is stored as 1, 2, 0.
  for (const std::vector<float>& p : b.points)
    for (int i = 0; i < 3; ++i) w.F32(i < static_cast<int>(p.size()) ? p[static_cast<size_t>(i)] : 0.0f);
  if (!form.stream) w.U32(0);
  // The vertex table comes first, then the mesh table, each behind its own count. Entries are 5
  // bytes without padding, so what follows need not lie on a word boundary.
  for (const std::vector<BridgeSkin>* table : {&b.vertexSkin, &b.meshSkin}) {
    w.U32(static_cast<u32>(table->size()));
    for (const BridgeSkin& e : *table) {
      w.U8(e.point);
      w.F32(e.t);
    }
  }
  return out;
}

// For the types built here, *out is replaced and the result is true, so out must point to a Bytes
// object. Other types return whatever the delegate reports.
bool DefaultData(u32 type, Form form, Bytes* out) {
  switch (type) {
    case 20: {
      Rope r;
      // These three points take 8, 8 and 4 bytes, as the last one is of kind 8.
      r.points = {{0, 0}, {0, 1}, {8, 0}};
      *out = RopeData(r, form);
      return true;
    }
    case 29: {
      Bridge b;
      b.points = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
      *out = BridgeData(b, form);
      return true;
    }
    case 18: {
      SoftBody b;
      // Two points joined by one constraint, so that its indices 0 and 1 both refer to existing
      // points.
      b.points = {{1, 0, 0, 0}, {0, 1, 0.5f, 0.5f}};
      b.constraints = {{0, 1, 1.0f}};
      b.planes = {SoftPlane{}};
      *out = SoftBodyData(b, form);
      return true;
    }
    case 6:
      *out = ShadowData(Shadow{}, form);
      return true;
    case 8:
      *out = SoundPlaceholderData(266, form);
      return true;
    case 15: {
      SoundVolume v;
      v.enterShape.shape = 2;
      v.enterShape.radius = 1.0f;
      *out = SoundVolumeData(v, form);
      return true;
    }
    case 16: {
      // The array holds raw words, so float values are given by their bits: 10.0f is 0x41200000.
      const u32 words[9] = {0, 1, std::bit_cast<u32>(10.0f), std::bit_cast<u32>(0.5f), 0, 300, 50,
                            std::bit_cast<u32>(0.5f), 0};
      *out = DataHolderData(256, words, form);
      return true;
    }
    case 0:
      *out = VertexAttachData(0xFFFFFFFFu, {}, form.stream);
      return true;
    case 3:
      *out = KneeData(0, 0, 5, 5, 0, 0);
      return true;
    case 4:
      *out = MorphData(Morph{}, form.stream);
      return true;
    case 12:
      *out = MirrorData(1, 0, form.stream);
      return true;
    case 25:
      *out = ReachData(0, 1);
      return true;
    case 1:
      *out = VertexWaveData(VertexWave{}, form);
      return true;
    case 2:
    case 5:
      *out = DisplayFlagData(form);
      return true;
    case 7:
      *out = CameraCardData(CameraCard{}, form);
      return true;
    case 26:
      *out = ScaleWobbleData({1, 1, 1}, {1, 1, 1}, {0, 0, 0}, form);
      return true;
    case 31: {
      const u32 keys[5] = {0, 0, 0, 0, 0};
      *out = ObjectCopiesData(keys, {}, form);
      return true;
    }
    case 35:
      *out = VoiceBankData(0, {}, form);
      return true;
    case 36:
      *out = RoomPortalData(0, 0, 0, 0, false, form);
      return true;
    case 9:
    case 11:
    case 23:
    case 28:
    case 32:
      return DrawingDefaultData(type, form, out);
    case 17:
    case 21:
    case 24:
    case 30:
      return WaterDefaultData(type, form, out);
    default:
      // Types not listed above end here, and a false from the swing table is what reports an
      // unknown type.
      return SwingDefaultData(type, form, out);
  }
}

// There is no stream variant: the leading zero word is part of the data each time, which makes 28
// bytes.
Bytes KneeData(u32 root, u32 end, float length1, float length2, u32 other, u32 flags) {
  Bytes out;
  U32(out, 0);
  U32(out, root);
  U32(out, end);
  F32(out, length1);
  F32(out, length2);
  U32(out, other);
  U32(out, flags);
  return out;
}

Bytes ReachData(u32 extra, float reach) {
  Bytes out;
  U32(out, 0);
  U32(out, 0);
  U32(out, extra);
  F32(out, reach);
  return out;
}

// Without links the data still holds the target key and a zero count, 8 bytes in the stream form
// and 12 in the plain one.
Bytes VertexAttachData(u32 targetKey, const std::vector<VertexLink>& links, bool bStream) {
  Bytes out;
  if (!bStream) U32(out, 0);
  U32(out, targetKey);
  U32(out, static_cast<u32>(links.size()));
  for (const VertexLink& l : links) {
    U32(out, l.vertex);
    U32(out, l.targetVertex);
  }
  return out;
}

Bytes MirrorData(u32 flags, float plane, bool bStream) {
  Bytes out;
  if (!bStream) U32(out, 0);
  U32(out, flags);
  F32(out, plane);
  return out;
}

// The target and channel counts stand together in front, then come the targets and after them the
// channels. nbVertices is written as given and is not compared with the targets' vertex lists.
Bytes MorphData(const Morph& morph, bool bStream) {
  Bytes out;
  // A name is a fixed 64-byte field found only in the plain form. Copying stops at 63 characters
  // so that a zero closes the text; "target" is stored as 6 letters and 58 zeros.
  auto name = [&](const char* text) {
    if (bStream) return;
    char b[64] = {};
    for (int i = 0; i < 63 && text[i]; ++i) b[i] = text[i];
    out.insert(out.end(), b, b + 64);
  };
  U32(out, morph.mode);
  U32(out, morph.param4);
  U32(out, morph.nbVertices);
  U32(out, static_cast<u32>(morph.targets.size()));
  U32(out, static_cast<u32>(morph.channels.size()));
  // Mode 3 stores the period and fade like mode 2 and then adds the noise values; other modes go
  // straight to the targets.
  if (morph.mode == 2 || morph.mode == 3) {
    F32(out, morph.cyclePeriod);
    F32(out, morph.fadeWidth);
  }
  if (morph.mode == 3)
    for (float f : morph.noise) F32(out, f);
  for (const MorphTarget& t : morph.targets) {
    U32(out, static_cast<u32>(t.vertices.size()));
    name("target");
    for (u32 v : t.vertices) U32(out, v);
    // Three floats are written per vertex whatever the length of offsets. Two vertices with four
    // offsets give those four values and two zeros.
    for (size_t i = 0; i < 3 * t.vertices.size(); ++i) F32(out, i < t.offsets.size() ? t.offsets[i] : 0.0f);
  }
  for (const MorphChannel& c : morph.channels) {
    U32(out, static_cast<u32>(c.targets.size()));
    F32(out, c.weight);
    F32(out, c.position);
    name("channel");
    for (i32 t : c.targets) U32(out, static_cast<u32>(t));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Swinging types.

namespace {
void Matrix(W& w, const StoredMatrix& m) {
  for (float f : m.f) w.F32(f);
  w.U32(m.type);
}
// Shared by the single spring, gizmo spring and spring instance writers. The spring's own version
// word is included, separate from the version of the list that holds it.
void SpringBody(W& w, const Spring& s, bool stream) {
  w.U32(s.version);
  w.U32(s.flags);
  w.F32(s.inertia);
  w.F32(s.speed);
  w.Vec(s.gravity);
  // A negative planeCount means the real size; a forced one leaves the loop below unchanged.
  w.U32(s.planeCount >= 0 ? static_cast<u32>(s.planeCount) : static_cast<u32>(s.planes.size()));
  for (const SpringPlane& p : s.planes) {
    w.Vec(p.a);
    w.Vec(p.b);
    w.Vec(p.d);
    w.Vec(p.c);
    // A plane is 48 bytes in the stream form and 68 in the plain form.
    if (!stream) w.Zeros(20);
  }
  // Present in version 1 alone and placed after the planes, so its offset grows with their number.
  if (s.version == 1) w.F32(s.windFactor);
}
}  // namespace

Bytes ParticleChainData(const ParticleChain& c, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(c.version);
  if (c.version == 0) return out;
  w.F32(c.segmentLength);
  // Version 1 stores only the third gravity component; the other versions with data store all
  // three, moving later fields by 8 bytes.
  if (c.version == 1)
    w.F32(c.gravity[2]);
  else
    w.Vec(c.gravity);
  w.F32(c.valueC);
  w.F32(c.floorZ);
  w.F32(c.valueB);
  w.F32(c.valueA);
  w.U32(c.flags);
  w.U32(c.nbNodes);
  w.U32(static_cast<u32>(c.anchorIndex));
  // The loop covers the whole nodeIndex container, not nbNodes entries.
  for (i32 i : c.nodeIndex) w.U32(static_cast<u32>(i));
  return out;
}

Bytes WindSourceData(const WindSource& s, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(s.version);
  // Version 0 is the one with data here, unlike the chain and dangle writers, where 0 means that
  // nothing follows.
  if (s.version != 0) return out;
  w.U32(0);
  for (float f : {s.minStrength, s.maxStrength, s.gustRandom, s.gustBias, s.gustJitter, s.gustFrequency, s.halfWidth,
                  s.halfDepth, s.waverAmplitude, s.waverFrequency})
    w.F32(f);
  return out;
}

Bytes SpringData(const Spring& s, Form form) {
  Bytes out;
  W w{out, form.big};
  SpringBody(w, s, form.stream);
  return out;
}

Bytes GizmoSpringsData(const GizmoSprings& g, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(g.version);
  // Only version 1 of the list has contents; each entry's spring then carries a version of its
  // own.
  if (g.version != 1) return out;
  w.U32(g.count >= 0 ? static_cast<u32>(g.count) : static_cast<u32>(g.entries.size()));
  w.U32(g.word);
  for (const GizmoSpring& e : g.entries) {
    w.U32(e.gizmo);
    Matrix(w, e.rest);
    SpringBody(w, e.spring, form.stream);
  }
  return out;
}

Bytes SpringInstancesData(const SpringInstances& s, Form form) {
  Bytes out;
  W w{out, form.big};
  w.U32(s.version);
  // Versions 0 and 1 share one layout, and version 2 puts the two sound fields in front of it.
  if (s.version > 2) return out;
  if (s.version == 2) {
    w.U32(s.soundId);
    w.F32(s.soundThreshold2);
  }
  w.F32(s.pushRadius2);
  w.F32(s.pushFactor);
  w.F32(s.pushLift);
  w.U32(s.count >= 0 ? static_cast<u32>(s.count) : static_cast<u32>(s.entries.size()));
  for (const SpringInstance& e : s.entries) {
    Matrix(w, e.rest);
    Matrix(w, e.root);
    SpringBody(w, e.spring, form.stream);
  }
  return out;
}

Bytes DangleData(const Dangle& d, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(d.version);
  if (d.version == 0) return out;
  w.F32(d.stiffness);
  w.F32(d.damping);
  w.Vec(d.min);
  w.Vec(d.max);
  w.Vec(d.gravity);
  // The test is for exactly 2, so other nonzero versions end with gravity.
  if (d.version == 2) w.F32(d.windFactor);
  return out;
}

Bytes LagOrientationData(u32 stored1, float rateX, float rateY, float rateZ, u32 stored2, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(stored1);
  w.F32(rateX);
  w.F32(rateY);
  w.F32(rateZ);
  w.U32(stored2);
  return out;
}

Bytes FollowerChainData(const FollowerChain& c, Form form) {
  Bytes out;
  W w{out, form.big};
  if (!form.stream) w.U32(0);
  w.U32(static_cast<u32>(c.nbObjects));
  w.F32(c.turnRate);
  w.F32(c.lengthRate);
  w.F32(c.turnRateStep);
  // The entire index container is written, while nbObjects above is stored as given.
  for (u32 i : c.index) w.U32(i);
  return out;
}

// Covers the swinging types for DefaultData. An unknown type returns false and leaves *out
// unchanged.
bool SwingDefaultData(u32 type, Form form, Bytes* out) {
  switch (type) {
    case 10:
      *out = ParticleChainData(ParticleChain{}, form);
      return true;
    case 13:
      *out = LagOrientationData(0, 1, 1, 1, 0, form);
      return true;
    case 14:
      *out = FollowerChainData(FollowerChain{}, form);
      return true;
    case 19:
      *out = DangleData(Dangle{}, form);
      return true;
    case 22:
      *out = SpringData(Spring{}, form);
      return true;
    case 27:
      *out = WindSourceData(WindSource{}, form);
      return true;
    case 33:
      *out = GizmoSpringsData(GizmoSprings{}, form);
      return true;
    case 34:
      *out = SpringInstancesData(SpringInstances{}, form);
      return true;
    default:
      return false;
  }
}

}  // namespace mdftool
