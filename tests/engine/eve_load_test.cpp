#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ai/interp/ai.h"
#include "eve_fixture.h"

namespace eve_load_test {

namespace {

using evetest::EveTest;
using evetest::V;
using namespace evetool;

Bytes Le16(std::initializer_list<u16> v) {
  Bytes b;
  for (u16 x : v) {
    b.push_back(static_cast<u8>(x));
    b.push_back(static_cast<u8>(x >> 8));
  }
  return b;
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
void Append32(Bytes& b, u32 v) { Append(b, Le16({static_cast<u16>(v), static_cast<u16>(v >> 16)})); }
void AppendF(Bytes& b, float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  Append32(b, w);
}

Track ShortTrack(u16 flags, u16 format, std::vector<Event> events) {
  Track t;
  t.flags = flags;
  t.format = static_cast<u16>(format | kShortHeader);
  t.events = std::move(events);
  return t;
}

List Of(std::vector<Track> tracks, i16 version = 0) {
  List l;
  l.version = version;
  l.tracks = std::move(tracks);
  return l;
}

// The key's fields (after its header) of a plain data word.
const u8* Fields(const EVE_tdst_Event* e) { return plat::WordToPtr<u8>(e->p_Data) + 4; }

TEST_F(EveTest, HandWrittenVersionedFile) {
  // A negative first field carries a version: the count follows and event
  // flags take 4 bytes each.
  Bytes f = Le16({0xFFFF, 1, 0x8003});
  Append(f, Le16({0x8000 | 0x4000 | 0x0040 | 0x0003, 0xFFFF}));  // short header, ring bit dropped
  Append32(f, 0);           // data size
  Append32(f, 0x00050007);  // w_Extra = 7
  Append32(f, 2);           // events
  Append(f, Le16({10}));
  Append32(f, 0x0001);
  Append(f, Le16({20}));
  Append32(f, 0x0003);
  EVE_tdst_ListTracks* l = LoadBytes({f})[0];
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->uw_Flags, 0x0001);
  EXPECT_EQ(l->ul_RefCount, 0u);
  ASSERT_EQ(l->uw_NbTracks, 1);
  EVE_tdst_Track* t = l->dst_Track.get();
  EXPECT_EQ(t->uw_Flags, 0x4003);
  EXPECT_EQ(t->w_TrackNumber, -1);
  EXPECT_EQ(t->w_Extra, 7);
  EXPECT_EQ(t->p_Data.get(), nullptr);
  ASSERT_EQ(t->uw_NbEvents, 2);
  EXPECT_EQ(t->dst_Event.get()[0].uw_NumFrames, 10);
  EXPECT_EQ(t->dst_Event.get()[0].uw_Flags, 0x0001);
  EXPECT_EQ(t->dst_Event.get()[1].uw_Flags, 0x0001);  // 0x0002 cleared
  Owner(l);
}

TEST_F(EveTest, HandWrittenPlainKeyTrack) {
  // No version: u16 flags. A long header with no object key, then one
  // one-point key {S 16, T 1, x y z} and a rotation-only key whose four
  // floats become four s16 (S 12 in memory).
  Bytes f = Le16({1, 0});
  Append(f, Le16({0x0001, 0xFFFF}));
  Append32(f, 28);  // 16 + 12
  Append32(f, 0);   // object key
  Append(f, Bytes(16, 0));
  Append32(f, 2);
  Append(f, Le16({6, 0x0080, 16, 0x0001}));
  AppendF(f, 1.0f);
  AppendF(f, 2.0f);
  AppendF(f, 3.0f);
  Append(f, Le16({6, 0x0080, 20, 0x0010}));
  AppendF(f, 0.0f);
  AppendF(f, 0.0f);
  AppendF(f, 0.6f);
  AppendF(f, 0.8f);
  EVE_tdst_ListTracks* l = LoadBytes({f})[0];
  ASSERT_NE(l, nullptr);
  EVE_tdst_Track* t = l->dst_Track.get();
  u8* block = t->p_Data.get();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<u8*>(t->dst_Event.get()), block + 28);
  EVE_tdst_Event* e = t->dst_Event.get();
  EXPECT_EQ(e[0].p_Data, plat::PtrToWord(block));
  EXPECT_EQ(e[1].p_Data, plat::PtrToWord(block + 16));
  u16 header[2];
  std::memcpy(header, block + 16, 4);
  EXPECT_EQ(header[0], 12);
  EXPECT_EQ(header[1], 0x1010);
  const MATH_tdst_Vector* p = EVE_GetKeyPosition(&e[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->y, 2.0f);
  i16 q[4];
  std::memcpy(q, block + 20, 8);
  EXPECT_EQ(q[2], static_cast<i16>(0.6f * 32767.0f + 0.5f));
  EXPECT_EQ(q[3], static_cast<i16>(0.8f * 32767.0f + 0.5f));
  Owner(l);
}

TEST_F(EveTest, HandWrittenCompactTrack) {
  // Compact keys with a shared type: only event 0 stores S and T; the data
  // words are packed and the bodies lie at index x (s - 4).
  Bytes f = Le16({1, 0});
  Append(f, Le16({0x8000 | 0x2000 | 0x1000 | 0x0001, 0xFFFF}));
  Append32(f, 16);
  Append32(f, 2);
  Append(f, Le16({6, 0x0080, 20, 0x0010}));
  for (float c : {0.0f, 0.0f, 0.0f, 1.0f}) AppendF(f, c);
  Append(f, Le16({6, 0x0080}));
  for (float c : {0.0f, 0.0f, 0.6f, 0.8f}) AppendF(f, c);
  EVE_tdst_ListTracks* l = LoadBytes({f})[0];
  ASSERT_NE(l, nullptr);
  EVE_tdst_Track* t = l->dst_Track.get();
  EXPECT_EQ(t->uw_Flags, 0x0001);
  EXPECT_EQ(t->w_Extra, 0);
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(t->dst_Event.get()[i].p_Data, 25u | (0x1010u << 16)) << i;
  i16 q[8];
  std::memcpy(q, t->p_Data.get(), 16);
  const i16 expect[8] = {0, 0, 0, 32767, 0, 0, 19660, 26214};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(q[i], expect[i]) << i;
  Owner(l);
}

TEST_F(EveTest, CompactTrackOfRotationKeys) {
  std::vector<Event> events;
  for (int i = 0; i < 100; ++i) {
    const float a = 0.01f * static_cast<float>(i);
    events.push_back(QuaternionKey(2, 0x0001, MATH_tdst_Quaternion{a, 0.0f, 0.0f, std::sqrt(1.0f - a * a)}));
  }
  Track t = ShortTrack(0x0001, kCompact | kSharedType | kSharedFlags, events);
  t.dataSize = 800;
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Track* track = l->dst_Track.get();
  ASSERT_EQ(track->uw_NbEvents, 100);
  EXPECT_EQ(reinterpret_cast<u8*>(track->dst_Event.get()), track->p_Data.get() + 800);
  EVE_gpst_CurrentTrack = track;
  for (int i = 0; i < 100; ++i) {
    EVE_tdst_Event* e = track->dst_Event.get() + i;
    EXPECT_EQ(e->p_Data, (2u * 12u + 1u) | (0x1010u << 16)) << i;
    EXPECT_EQ(e->uw_Flags, 0x0081) << i;
    MATH_tdst_Quaternion q;
    EVE_GetKeyQuaternion(&q, e);
    EXPECT_NEAR(q.x, 0.01f * static_cast<float>(i), 1e-3f) << i;
    EXPECT_EQ(EVE_GetKeyQuaternionData(e, 0x1010), track->p_Data.get() + 8 * i);
  }
  Owner(l);
}

// Compact keys of absolute s16 positions: each takes a 12-byte slot in
// memory (three floats), whatever its 6 stream bytes.
TEST_F(EveTest, CompactTrackOfS16PositionKeys) {
  Bytes f = Le16({1, 0});
  Append(f, Le16({0x8000 | 0x2000 | 0x1000 | 0x0001, 0xFFFF}));
  Append32(f, 36);
  Append32(f, 3);
  Append(f, Le16({6, 0x0080, 10, 0x0801}));
  Append(f, Le16({1024, static_cast<u16>(-2048), 512}));
  Append(f, Le16({6, 0x0080}));
  Append(f, Le16({3072, 256, static_cast<u16>(-1024)}));
  Append(f, Le16({6, 0x0080}));
  Append(f, Le16({static_cast<u16>(-512), 4096, 2048}));
  EVE_tdst_ListTracks* l = LoadBytes({f})[0];
  ASSERT_NE(l, nullptr);
  EVE_tdst_Track* t = l->dst_Track.get();
  ASSERT_EQ(t->uw_NbEvents, 3);
  EVE_gpst_CurrentTrack = t;
  const MATH_tdst_Vector expect[3] = {V(1.0f, -2.0f, 0.5f), V(3.0f, 0.25f, -1.0f), V(-0.5f, 4.0f, 2.0f)};
  for (u32 i = 0; i < 3; ++i) {
    EVE_tdst_Event* e = t->dst_Event.get() + i;
    EXPECT_EQ(e->p_Data & 0xFFFF, 2u * 16u + 1u) << i;
    const MATH_tdst_Vector* p = EVE_GetKeyPosition(e);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_FLOAT_EQ(p->x, expect[i].x) << i;
    EXPECT_FLOAT_EQ(p->y, expect[i].y) << i;
    EXPECT_FLOAT_EQ(p->z, expect[i].z) << i;
  }
  Owner(l);
}

TEST_F(EveTest, SharedFlagsDropTheRootBitAfterTheFirstEvent) {
  Track t = ShortTrack(0x0001, kSharedFlags,
                       {PointsKey(3, 0x0005, {V(0, 0, 0)}), PointsKey(3, 0, {V(1, 0, 0)}), PointsKey(3, 0, {V(2, 0, 0)})});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Event* e = l->dst_Track->dst_Event.get();
  EXPECT_EQ(e[0].uw_Flags, 0x0085);
  EXPECT_EQ(e[1].uw_Flags, 0x0081);
  EXPECT_EQ(e[2].uw_Flags, 0x0081);
  EXPECT_FLOAT_EQ(EVE_GetKeyPosition(&e[2])->x, 2.0f);
  Owner(l);
}

TEST_F(EveTest, DeltaCompressedKeys) {
  // Rotation deltas build on the previous key's decoded rotation; position
  // deltas on the previous key's point (units of 1/1024).
  Bytes rot;
  Append(rot, Le16({static_cast<u16>(100), 0}));
  rot[2] = static_cast<u8>(-5);
  rot[3] = 3;
  Bytes direct = Le16({1000, static_cast<u16>(-2000), 3000});
  Bytes pos0 = Le16({1024, static_cast<u16>(-2048), 512});
  Bytes pos1 = Le16({1024, 0, 0});
  Bytes pos2 = Le16({static_cast<u16>(-1024), 0});
  pos2[2] = 16;
  pos2[3] = static_cast<u8>(-8);
  Track r = ShortTrack(0x0001, 0,
                       {QuaternionKey(6, 0, MATH_tdst_Quaternion{0.0f, 0.0f, 0.6f, 0.8f}),
                        RawKey(6, 0, 8, 0x0010 | 0x0100, rot, 12), RawKey(6, 0, 10, 0x0010 | 0x0080, direct, 12)});
  Track p = ShortTrack(0x0001, 0,
                       {RawKey(6, 0, 10, 0x0801, pos0, 16), RawKey(6, 0, 10, 0x1001, pos1, 16),
                        RawKey(6, 0, 8, 0x4001, pos2, 16)});
  EVE_tdst_ListTracks* l = Load(Of({r, p}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Event* re = l->dst_Track.get()[0].dst_Event.get();
  i16 q[4];
  std::memcpy(q, Fields(&re[1]), 8);
  const i16 z0 = static_cast<i16>(0.6f * 32767.0f + 0.5f);
  const i16 z = static_cast<i16>(static_cast<i16>((z0 * (1.0f / 32768.0f)) * 32767.0f + 0.5f) + 3);
  // Stored as component x 32767 + 0.5, truncated: negative values move up by one.
  EXPECT_EQ(q[0], 100);
  EXPECT_EQ(q[1], -4);
  EXPECT_NEAR(q[2], z, 1);
  EXPECT_EQ(EVE_GetKeyType(&re[1]), 0x1010);
  std::memcpy(q, Fields(&re[2]), 8);
  EXPECT_EQ(q[0], 1000);
  EXPECT_EQ(q[1], -1999);
  EXPECT_EQ(q[2], 3000);
  const float v = 1000.0f * 1000.0f + 2000.0f * 2000.0f + 3000.0f * 3000.0f;
  EXPECT_NEAR(q[3], std::sqrt(1.0f - v / (32767.0f * 32767.0f)) * 32767.0f, 1.0f);

  EVE_tdst_Event* pe = l->dst_Track.get()[1].dst_Event.get();
  const MATH_tdst_Vector* a = EVE_GetKeyPosition(&pe[0]);
  const MATH_tdst_Vector* b = EVE_GetKeyPosition(&pe[1]);
  const MATH_tdst_Vector* c = EVE_GetKeyPosition(&pe[2]);
  ASSERT_TRUE(a && b && c);
  EXPECT_FLOAT_EQ(a->x, 1.0f);
  EXPECT_FLOAT_EQ(a->y, -2.0f);
  EXPECT_FLOAT_EQ(a->z, 0.5f);
  EXPECT_FLOAT_EQ(b->x, 2.0f);
  // 0x4000: (d2, d0, d3) for (x, y, z).
  EXPECT_FLOAT_EQ(c->x, 2.0f + 16.0f / 1024.0f);
  EXPECT_FLOAT_EQ(c->y, -3.0f);
  EXPECT_FLOAT_EQ(c->z, 0.5f - 8.0f / 1024.0f);
  Owner(l);
}

TEST_F(EveTest, ASpeedCurveBitWithNoCurveBehindItIsDropped) {
  // A one-point key whose curve bit has no bytes left in the key, a
  // delta-compressed rotation with the bit (its form carries no curve), and a
  // one-point key with a real one-segment curve of speed 2.
  Bytes point;
  AppendF(point, 1.0f);
  AppendF(point, 2.0f);
  AppendF(point, 3.0f);
  Bytes withCurve = point;
  Append32(withCurve, 1);
  AppendF(withCurve, 2.0f);
  Bytes direct = Le16({1000, 0, 0});
  Track t = ShortTrack(0x0001, 0,
                       {RawKey(6, 0, 16, 0x0001 | 0x0008, point, 16),
                        RawKey(6, 0, 10, 0x0010 | 0x0080 | 0x0008, direct, 12),
                        RawKey(6, 0, 24, 0x0001 | 0x0008, withCurve, 24)});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Event* e = l->dst_Track.get()[0].dst_Event.get();
  EXPECT_EQ(EVE_GetKeyType(&e[0]), 0x0001);
  EXPECT_EQ(EVE_GetKeySpeedCurve(&e[0]), nullptr);
  EXPECT_FLOAT_EQ(EVE_EvalSpeedCurve(&e[0], 0.5f), 0.5f);
  EXPECT_EQ(EVE_GetKeyType(&e[1]), 0x1010);
  EXPECT_EQ(EVE_GetKeySpeedCurve(&e[1]), nullptr);
  EXPECT_EQ(EVE_GetKeyType(&e[2]), 0x0009);
  ASSERT_NE(EVE_GetKeySpeedCurve(&e[2]), nullptr);
  EXPECT_FLOAT_EQ(EVE_EvalSpeedCurve(&e[2], 0.5f), 1.0f);
  Owner(l);
}

// Keys that carry a speed curve load whole, the curve where the evaluator
// looks for it: a plain-track rotation key (its quaternion in a 16-byte slot,
// the key grown past its 12 bytes), and a one-point key whose curve is longer
// than 256 bytes.
TEST_F(EveTest, SpeedCurvesOfRotationKeysAndLongCurvesLoad) {
  Bytes rot;
  for (float c : {0.0f, 0.0f, 0.6f, 0.8f}) AppendF(rot, c);
  Append32(rot, 1);
  AppendF(rot, 2.0f);
  // 40 segments: t_k = k / 40, s_k = k + 1.
  constexpr u32 kSegments = 40;
  Bytes point;
  for (float c : {1.0f, 2.0f, 3.0f}) AppendF(point, c);
  Append32(point, kSegments);
  AppendF(point, 1.0f);
  for (u32 k = 1; k < kSegments; ++k) {
    AppendF(point, static_cast<float>(k) / kSegments);
    AppendF(point, static_cast<float>(k + 1));
  }
  const u16 pointSize = static_cast<u16>(4 + point.size());
  Track t = ShortTrack(0x0001, 0,
                       {RawKey(6, 0, static_cast<u16>(4 + rot.size()), 0x0010 | 0x0008, rot, 4 + 16 + 8),
                        RawKey(6, 0, pointSize, 0x0001 | 0x0008, point, pointSize)});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Event* e = l->dst_Track.get()[0].dst_Event.get();
  EXPECT_EQ(EVE_GetKeyType(&e[0]), 0x1018);
  MATH_tdst_Quaternion q;
  EVE_GetKeyQuaternion(&q, &e[0]);
  EXPECT_NEAR(q.z, 0.6f, 1e-4f);
  EXPECT_NEAR(q.w, 0.8f, 1e-4f);
  EXPECT_FLOAT_EQ(EVE_EvalSpeedCurve(&e[0], 0.5f), 1.0f);
  EXPECT_EQ(EVE_GetKeyType(&e[1]), 0x0009);
  ASSERT_NE(EVE_GetKeySpeedCurve(&e[1]), nullptr);
  // Inside the last segment: the sum of (1/40) x k for k = 1..39, plus the
  // part of the last one.
  float expected = 0.0f;
  for (u32 k = 0; k + 1 < kSegments; ++k) expected += (static_cast<float>(k + 1) / kSegments - static_cast<float>(k) / kSegments) * static_cast<float>(k + 1);
  const float tLast = static_cast<float>(kSegments - 1) / kSegments;
  expected += (0.99f - tLast) * kSegments;
  EXPECT_NEAR(EVE_EvalSpeedCurve(&e[1], 0.99f), expected, 1e-4f);
  Owner(l);
}

// A key with one point and a quaternion is not a rotation-only key: its
// point is read as the three floats it is, not as s16 deltas.
TEST_F(EveTest, AOnePointKeyWithAQuaternionBitKeepsItsPoint) {
  Bytes point;
  for (float c : {1.0f, 2.0f, 3.0f}) AppendF(point, c);
  Track t = ShortTrack(0x0001, 0, {RawKey(6, 0, 16, 0x0011, point, 16), PointsKey(6, 0, {V(4, 5, 6)})});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Event* e = l->dst_Track.get()[0].dst_Event.get();
  EXPECT_EQ(EVE_GetKeyType(&e[0]) & 0xF800, 0);
  const MATH_tdst_Vector* p = EVE_GetKeyPosition(&e[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->x, 1.0f);
  EXPECT_FLOAT_EQ(p->y, 2.0f);
  EXPECT_FLOAT_EQ(p->z, 3.0f);
  const MATH_tdst_Vector* next = EVE_GetKeyPosition(&e[1]);
  ASSERT_NE(next, nullptr);
  EXPECT_FLOAT_EQ(next->x, 4.0f);
  Owner(l);
}

// Quaternion floats that do not fit the conversion (infinite, not a
// number) store 0, as the processor's truncation gives.
TEST_F(EveTest, QuaternionFloatsOutOfRangeStoreZero) {
  const float inf = std::numeric_limits<float>::infinity();
  Track t = ShortTrack(0x0001, 0,
                       {QuaternionKey(6, 0, MATH_tdst_Quaternion{inf, -inf, std::nanf(""), 0.8f})});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  i16 q[4];
  std::memcpy(q, Fields(l->dst_Track.get()[0].dst_Event.get()), 8);
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[1], 0);
  EXPECT_EQ(q[2], 0);
  EXPECT_EQ(q[3], static_cast<i16>(0.8f * 32767.0f + 0.5f));
  Owner(l);
}

// A track of no events names a data size: it loads with no events.
TEST_F(EveTest, ATrackOfNoEventsWithADataSizeLoads) {
  Track empty = ShortTrack(0x0001, 0, {});
  empty.dataSize = 64;
  Track next = ShortTrack(0x0001, 0, {PointsKey(6, 0, {V(1, 2, 3)})});
  EVE_tdst_ListTracks* l = Load(Of({empty, next}));
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->uw_NbTracks, 2);
  EXPECT_EQ(l->dst_Track.get()[0].uw_NbEvents, 0);
  EXPECT_EQ(l->dst_Track.get()[1].uw_NbEvents, 1);
  Owner(l);
}

TEST_F(EveTest, ReferenceEventSharesTheKeyAndPlaysMirrored) {
  Track a = ShortTrack(0, 0, {PointsKey(6, 0, {V(1, 2, 3)})});
  Track b = ShortTrack(0x0001, 0, {RefKey(6, 0, 0, 0)});
  EVE_tdst_ListTracks* l = Load(Of({a, b}));
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->dst_Track.get()[1].uw_Flags & EVE_C_Track_NeedResolve);
  OBJ_tdst_GameObject* o = Owner(l);
  EXPECT_TRUE(l->uw_Flags & EVE_C_List_Resolved);
  EXPECT_EQ(l->dst_Track.get()[1].dst_Event->p_Data, l->dst_Track.get()[0].dst_Event->p_Data);
  Play(o, 0.01f);
  EXPECT_FLOAT_EQ(OBJ_pst_GetPosition(o)->x, -1.0f);
  EXPECT_FLOAT_EQ(OBJ_pst_GetPosition(o)->y, 2.0f);
  EXPECT_FLOAT_EQ(OBJ_pst_GetPosition(o)->z, 3.0f);
}

TEST_F(EveTest, ReferencesOutsideTheListResolveToNoKey) {
  Track a = ShortTrack(0, 0, {PointsKey(6, 0, {V(1, 2, 3)}), Plain(6)});
  Track b = ShortTrack(0x0001, 0, {RefKey(6, 0, 7, 0), RefKey(6, 0, 0, 9), RefKey(6, 0, 0, 1), RefKey(6, 0, 1, 0)});
  EVE_tdst_ListTracks* l = Load(Of({a, b}));
  ASSERT_NE(l, nullptr);
  OBJ_tdst_GameObject* o = Owner(l);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(l->dst_Track.get()[1].dst_Event.get()[i].p_Data, 0u) << i;
  Play(o, 0.5f);  // nothing to apply, nothing read
}

TEST_F(EveTest, AICallNodesAreStoredAndLinked) {
  AI_InitGlobals();  // the id-to-row map
  // An int constant, a call-list end (its parameter kept), a float local.
  Track t = ShortTrack(0x0001, 0,
                       {AICall(6, 0, {{0x11, 33, 0, 1}, {0x22, 7, 0, 16}, {0x33, 34, 0, 5}, {0, 0, 0, 31}}),
                        AICall(6, 0, {})});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  EVE_tdst_Track* track = l->dst_Track.get();
  EXPECT_TRUE(track->uw_Flags & EVE_C_Track_NeedResolve);
  EXPECT_EQ(track->dst_Event.get()[1].p_Data, 0u);  // an empty list has no data
  const u8* d = plat::WordToPtr<u8>(track->dst_Event->p_Data);
  u32 size;
  std::memcpy(&size, d, 4);
  EXPECT_EQ(size, 4u + 8u * 4u);
  Owner(l);
  struct {
    i16 param;
    u8 category;
  } expect[] = {{1, 0}, {7, 16}, {2, 4}, {0, 31}};
  for (int k = 0; k < 4; ++k) {
    i16 param;
    std::memcpy(&param, d + 4 + 8 * k + 4, 2);
    EXPECT_EQ(param, expect[k].param) << k;
    EXPECT_EQ(d[4 + 8 * k + 7], expect[k].category) << k;
  }
}

// A call node's constant of a reference type is resolved in place: an object
// key (type 40) that names nothing becomes null; an int (33) keeps its value.
TEST_F(EveTest, AICallNodeKeysAreResolvedInPlace) {
  AI_InitGlobals();
  Track t = ShortTrack(0x0001, 0,
                       {AICall(6, 0, {{0x12345678u, 33, 0, 1}, {0x12345678u, 40, 0, 1}, {0, 0, 0, 31}})});
  EVE_tdst_ListTracks* l = Load(Of({t}));
  ASSERT_NE(l, nullptr);
  const u8* d = plat::WordToPtr<u8>(l->dst_Track->dst_Event->p_Data);
  Owner(l);
  const u32 expect[] = {0x12345678u, 0u};
  for (int k = 0; k < 2; ++k) {
    u32 value;
    std::memcpy(&value, d + 4 + 8 * k, 4);
    EXPECT_EQ(value, expect[k]) << k;
  }
}

TEST_F(EveTest, ObjectKeyOfALongHeaderIsRequested) {
  Track t;
  t.flags = 0x0001;
  t.objectKey = 0x1234;
  t.events = {Plain(6)};
  const Bytes good = BuildListTracks(Of({t}));
  Track bad = t;
  bad.events = {AICall(6, 0, {{1, 2, 0, 3}})};  // data size 0: no room for the nodes
  bad.dataSize = 0;
  const i32 before = LOA_gi_WriteRequest;
  auto lists = LoadBytes({BuildListTracks(Of({t, bad})), good});
  // The bad file queues nothing that would point into its freed tracks.
  EXPECT_EQ(lists[0], nullptr);
  EVE_tdst_ListTracks* l = lists[1];
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LOA_gi_WriteRequest, before + 1);
  EXPECT_EQ(l->dst_Track->uw_NbEvents, 1);
  Owner(l);
}

TEST_F(EveTest, BadFilesGiveNoList) {
  // Every truncation of a good file, a key larger than the declared data,
  // AI nodes beyond the file and an oversized compact key.
  Track good = ShortTrack(0x0001, 0,
                          {PointsKey(6, 0, {V(1, 2, 3)}), AICall(6, 0, {{1, 2, 0, 3}}),
                           QuaternionKey(6, 0, MATH_tdst_Quaternion{0, 0, 0, 1})});
  const Bytes whole = BuildListTracks(Of({good}, 1));
  std::vector<Bytes> files;
  for (size_t n = 1; n < whole.size(); ++n) files.emplace_back(whole.begin(), whole.begin() + n);
  Track small = good;
  small.dataSize = 20;
  files.push_back(BuildListTracks(Of({small})));
  Track nodes = ShortTrack(0x0001, 0, {AICall(6, 0, {{1, 2, 0, 3}})});
  Bytes many = BuildListTracks(Of({nodes}));
  many[many.size() - 12] = 0xFF;  // the node count
  files.push_back(many);
  Track compact = ShortTrack(0x0001, kCompact, {RawKey(6, 0, 0xFFF0, 0x1, Bytes(12, 0), 0)});
  compact.dataSize = 16;
  files.push_back(BuildListTracks(Of({compact})));
  files.push_back(whole);
  auto lists = LoadBytes(files);
  for (size_t i = 0; i + 1 < lists.size(); ++i) EXPECT_EQ(lists[i], nullptr) << i;
  ASSERT_NE(lists.back(), nullptr);
  Owner(lists.back());
}

TEST_F(EveTest, EmptyFileGivesNoList) {
  EXPECT_EQ(LoadBytes({Bytes{}})[0], nullptr);
}

TEST_F(EveTest, AttachCountsOwnersAndReleaseFreesAtZero) {
  EVE_tdst_ListTracks* l = Load(Of({ShortTrack(0x0001, 0, {Plain(6)}), ShortTrack(0, 0, {Plain(6)})}));
  ASSERT_NE(l, nullptr);
  OBJ_tdst_GameObject* a = Owner(l);
  OBJ_tdst_GameObject* b = Owner(l);
  EXPECT_EQ(l->ul_RefCount, 2u);
  EXPECT_EQ(Data(b)->uw_NbStates, 2);
  EXPECT_EQ(State(b, 0)->uw_Flags, EVE_C_State_Running);
  EXPECT_EQ(State(b, 1)->uw_Flags, 0);
  EVE_FreeObjectEvents(a);
  EXPECT_EQ(a->pst_Behaviour->pst_Events.get(), nullptr);
  EXPECT_EQ(l->ul_RefCount, 1u);
}

TEST_F(EveTest, DuplicateCopiesEverythingIntoNewBlocks) {
  Track keys = ShortTrack(0x0001, 0,
                          {PointsKey(6, 0, {V(1, 2, 3)}), AICall(6, 0, {{1, 2, 0, 31}}), PointsKey(6, 0, {V(4, 5, 6)})});
  Track ref = ShortTrack(0x0001, 0, {RefKey(6, 0, 0, 2)});
  Track plain = ShortTrack(0, 0, {Plain(6), Plain(7)});
  EVE_tdst_ListTracks* l = Load(Of({keys, ref, plain}));
  ASSERT_NE(l, nullptr);
  OBJ_tdst_GameObject* o = Owner(l);
  OBJ_tdst_GameObject* copyHolder = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events);
  objects_.push_back(copyHolder);
  OBJ_EnsureBehaviourParts(copyHolder);
  State(o, 0)->f_Time = 0.03f;
  EVE_DuplicateEvents(o, copyHolder);
  EVE_tdst_ObjectEvents* c = Data(copyHolder);
  ASSERT_NE(c, nullptr);
  EVE_tdst_ListTracks* cl = c->pst_ListTracks;
  ASSERT_NE(cl, l);
  EXPECT_EQ(cl->ul_RefCount, 1u);
  EXPECT_EQ(cl->uw_NbTracks, 3);
  EXPECT_FLOAT_EQ(c->pst_States.get()[0].f_Time, 0.03f);
  for (u32 i = 0; i < 3; ++i) {
    EVE_tdst_Track* s = l->dst_Track.get() + i;
    EVE_tdst_Track* d = cl->dst_Track.get() + i;
    EXPECT_NE(d->dst_Event.get(), s->dst_Event.get());
    ASSERT_EQ(d->uw_NbEvents, s->uw_NbEvents);
    for (u32 k = 0; k < d->uw_NbEvents; ++k) {
      EVE_tdst_Event* se = s->dst_Event.get() + k;
      EVE_tdst_Event* de = d->dst_Event.get() + k;
      EXPECT_EQ(de->uw_Flags, se->uw_Flags);
      if (!se->p_Data) continue;
      EXPECT_NE(de->p_Data, se->p_Data);
      u16 size;
      std::memcpy(&size, plat::WordToPtr<u8>(se->p_Data), 2);
      EXPECT_EQ(std::memcmp(plat::WordToPtr<u8>(de->p_Data), plat::WordToPtr<u8>(se->p_Data), size), 0);
    }
  }
  // The reference still shares the copied key of track 0.
  EXPECT_EQ(cl->dst_Track.get()[1].dst_Event->p_Data, cl->dst_Track.get()[0].dst_Event.get()[2].p_Data);
  EXPECT_EQ(l->ul_RefCount, 1u);
}

TEST_F(EveTest, CommandLineBuilder) {
  test::WriteFile(dir_ / "list.txt",
                  "list 0 0x1  # a comment\n"
                  "track 1 0x8000 -1\n"
                  "points 6 0 1 2 3\n"
                  "ai 6 0 5:2:0:3 0:0:0:31\n"
                  "quat 6 0 0 0 0 1\n"
                  "track 0 0 4 0 extra 9\n"
                  "ref 6 0 0 0\n");
  const std::string out = dir_ / "list.bin";
  ASSERT_EQ(std::system((test::BinDir() + "/make_eve_tracks " + out + " " + (dir_ / "list.txt")).c_str()), 0);
  const std::string bytes = test::ReadFile(out);
  EVE_tdst_ListTracks* l = LoadBytes({evetool::Bytes(bytes.begin(), bytes.end())})[0];
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->uw_Flags, 1);
  ASSERT_EQ(l->uw_NbTracks, 2);
  EXPECT_EQ(l->dst_Track.get()[0].uw_NbEvents, 3);
  EXPECT_EQ(l->dst_Track.get()[1].w_TrackNumber, 4);
  EXPECT_FLOAT_EQ(EVE_GetKeyPosition(l->dst_Track.get()[0].dst_Event.get())->z, 3.0f);
  Owner(l);

  test::WriteFile(dir_ / "bad.txt", "plain 6 0\n");
  EXPECT_NE(std::system((test::BinDir() + "/make_eve_tracks " + out + " " + (dir_ / "bad.txt") + " 2>/dev/null").c_str()), 0);
}

}  // namespace

}  // namespace eve_load_test
