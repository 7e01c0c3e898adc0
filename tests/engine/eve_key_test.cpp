#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"

namespace eve_key_test {

namespace {

// A key block {u16 size, u16 type, fields} in engine memory.
u32 KeyBlock(u16 type, const std::vector<float>& fields, std::vector<void*>& owned) {
  const u32 size = 4 + 4 * static_cast<u32>(fields.size());
  auto* b = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size));
  const u16 header[2] = {static_cast<u16>(size), type};
  std::memcpy(b, header, 4);
  if (!fields.empty()) std::memcpy(b + 4, fields.data(), 4 * fields.size());
  owned.push_back(b);
  return plat::PtrToWord(b);
}

class EveKey : public ::testing::Test {
 protected:
  void SetUp() override {
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events);
    data_ = EVE_CreateRingTracks(1, 8, 0, 0);
    track_ = data_->pst_ListTracks->dst_Track.get();
    state_ = data_->pst_States.get();
    track_->uw_Flags = 0;  // a plain track
    state_->uw_RingSize = 0;
    EVE_gpst_CurrentOwner = object_;
    EVE_gpst_CurrentGO = object_;
    EVE_gpst_CurrentListTracks = data_->pst_ListTracks;
    EVE_gpst_CurrentTrack = track_;
    EVE_gpst_CurrentState = state_;
    EVE_gpst_RootMatrix = nullptr;
  }
  void TearDown() override {
    EVE_gpst_CurrentTrack = nullptr;
    EVE_gpst_CurrentState = nullptr;
    EVE_gpst_CurrentGO = nullptr;
    EVE_gpst_CurrentOwner = nullptr;
    EVE_gpf_OutQuaternion = nullptr;
    for (void* p : owned_) MEM_Free(p);
    EVE_FreeRecorderEvents(data_);
    OBJ_GameObject_Remove(object_, 0);
  }
  EVE_tdst_Event* Add(u16 frames, u16 flags, u32 data) {
    EVE_tdst_Event* e = track_->dst_Event.get() + track_->uw_NbEvents++;
    e->uw_NumFrames = frames;
    e->uw_Flags = flags;
    e->p_Data = data;
    return e;
  }
  MATH_tdst_Vector& Pos() { return *OBJ_pst_GetPosition(object_); }

  OBJ_tdst_GameObject* object_ = nullptr;
  EVE_tdst_ObjectEvents* data_ = nullptr;
  EVE_tdst_Track* track_ = nullptr;
  EVE_tdst_TrackState* state_ = nullptr;
  std::vector<void*> owned_;
};

TEST_F(EveKey, MirroredKeyWithoutDurationHoldsItsStart) {
  EVE_tdst_Event* e = Add(0, 0x0080 | 0x0020, KeyBlock(0x11, {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f}, owned_));
  float out[4] = {};
  EVE_gpf_OutQuaternion = out;
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, -1.0f);
  EXPECT_FLOAT_EQ(Pos().y, 2.0f);
  EXPECT_FLOAT_EQ(Pos().z, 3.0f);
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  EXPECT_FLOAT_EQ(out[1], -0.2f);
  EXPECT_FLOAT_EQ(out[2], -0.3f);
  EXPECT_FLOAT_EQ(out[3], 0.9f);
  MATH_tdst_Matrix expect;
  MATH_SetIdentityMatrix(&expect);
  const MATH_tdst_Quaternion q{0.1f, -0.2f, -0.3f, 0.9f};
  MATH_QuaternionToMatrix(&expect, &q);
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object_);
  EXPECT_FLOAT_EQ(m->I.y, expect.I.y);
  EXPECT_FLOAT_EQ(m->K.x, expect.K.x);
  EXPECT_TRUE(m->lType & MATH_Ci_Translation);
}

TEST_F(EveKey, PositionAlongTwoKeys) {
  // Two one-point keys of 1 s; the state is 0.25 s into the first.
  struct Case {
    u16 type;
    u16 flags;
    std::vector<float> extra;
    float x;
  } cases[] = {
      {0x1, 0x0080, {}, 2.5f},                                       // linear
      {0x1, 0x0080 | 0x0800, {}, 0.0f},                              // held
      {0x9, 0x0080, {2.0f}, 5.0f},              // speed 2 doubles the time
      {0x2, 0x0080, {0, 20, 0}, 0.0625f * 10},  // quadratic: u^2 of the end; the control point is on y
  };
  for (const Case& c : cases) {
    track_->uw_NbEvents = 0;
    std::vector<float> fields = {0, 0, 0};
    if (c.type & 0x2) fields.insert(fields.end(), c.extra.begin(), c.extra.end());
    if (c.type & 0x8) {
      u32 n = 1;
      float nf;
      std::memcpy(&nf, &n, 4);
      fields.push_back(nf);
      fields.push_back(c.extra[0]);
    }
    EVE_tdst_Event* e = Add(60, c.flags, KeyBlock(c.type, fields, owned_));
    Add(60, 0x0080, KeyBlock(0x1, {10, 0, 0}, owned_));
    state_->uw_CurrentEvent = 0;
    state_->f_Time = 0.25f;
    Pos() = MATH_tdst_Vector{-9, -9, -9};
    EVE_PlayKey(e);
    EXPECT_NEAR(Pos().x, c.x, 1e-5f) << c.type << " " << c.flags;
  }
}

TEST_F(EveKey, NextEventDecidesWhetherTheKeyPlays) {
  EVE_tdst_Event* e = Add(60, 0x0080, KeyBlock(0x1, {4, 0, 0}, owned_));
  state_->f_Time = 0.5f;
  // The last event of a non-looping track: the next key is the key itself.
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, 4.0f);
  // A plain next event counts as no key: the start point holds.
  Add(60, 0x0000, 0);
  Pos().x = -1;
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, 4.0f);
  // A next event of another type stops the key.
  track_->dst_Event.get()[1].uw_Flags = 0x0040;
  Pos().x = -1;
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, -1.0f);
  // The looping track takes event 0 after the last one.
  track_->uw_NbEvents = 1;
  track_->uw_Flags = EVE_C_Track_Loop;
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, 4.0f);
}

TEST_F(EveKey, RotationTurnsHalfWay) {
  const float s = std::sqrt(0.5f);
  EVE_tdst_Event* e = Add(60, 0x0080, KeyBlock(0x10, {0, 0, 0, 1}, owned_));
  Add(60, 0x0080, KeyBlock(0x10, {0, 0, s, s}, owned_));
  state_->f_Time = 0.5f;
  float out[4] = {};
  EVE_gpf_OutQuaternion = out;
  EVE_PlayKey(e);
  EXPECT_NEAR(out[2], std::sin(0.3926991f), 1e-4f);
  EXPECT_NEAR(out[3], std::cos(0.3926991f), 1e-4f);
  const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(object_);
  EXPECT_NEAR(m->I.x, std::cos(0.7853982f), 1e-4f);
  EXPECT_TRUE(m->lType & MATH_Ci_Rotation);
}

TEST_F(EveKey, StoredQuaternionForms) {
  struct Case {
    u16 type;
    std::vector<u8> bytes;
    float x, w;
  } cases[] = {
      {0x10 | 0x0800, {0x81, 0, 0, 0x7F, 0, 0, 0, 0}, -127 * 0.007874016f, 127 * 0.007874016f},
      {0x10 | 0x1000, {0x00, 0xC0, 0, 0, 0, 0, 0x00, 0x40}, -0.5f, 0.5f},
      {0x10 | 0x2000, {0x80, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x40, 0, 0}, -1.1920930e-07f, 0.5f},
  };
  for (const Case& c : cases) {
    std::vector<float> f((c.bytes.size() + 3) / 4 + 1, 0.0f);
    u32 word = KeyBlock(c.type, f, owned_);
    std::memcpy(plat::WordToPtr<u8>(word) + 4, c.bytes.data(), c.bytes.size());
    track_->uw_NbEvents = 0;
    EVE_tdst_Event* e = Add(6, 0x0080, word);
    MATH_tdst_Quaternion q;
    EVE_GetKeyQuaternion(&q, e);
    EXPECT_FLOAT_EQ(q.x, c.x) << c.type;
    EXPECT_NEAR(q.w, c.w, 1e-6f) << c.type;
  }
}

// Each stored form gives every component from its own place: x, y, z and w
// are stored as 1, 2, 3 and -4 steps of the form (plain floats as such).
TEST_F(EveKey, StoredQuaternionComponentsKeepTheirOrder) {
  struct Case {
    u16 type;
    std::vector<u8> bytes;
  } cases[] = {
      {0x10 | 0x0800, {1, 2, 3, 0xFC}},
      {0x10 | 0x1000, {1, 0, 2, 0, 3, 0, 0xFC, 0xFF}},
      {0x10 | 0x2000, {0, 0, 1, 0, 0, 2, 0, 0, 3, 0x80, 0, 4}},
      {0x10, {}},
  };
  for (Case& c : cases) {
    if (c.bytes.empty()) {
      const float plain[4] = {1.0f, 2.0f, 3.0f, -4.0f};
      c.bytes.resize(16);
      std::memcpy(c.bytes.data(), plain, 16);
    }
    std::vector<float> f((c.bytes.size() + 3) / 4 + 1, 0.0f);
    u32 word = KeyBlock(c.type, f, owned_);
    std::memcpy(plat::WordToPtr<u8>(word) + 4, c.bytes.data(), c.bytes.size());
    track_->uw_NbEvents = 0;
    EVE_tdst_Event* e = Add(6, 0x0080, word);
    MATH_tdst_Quaternion q{9, 9, 9, 9};
    EVE_GetKeyQuaternion(&q, e);
    EXPECT_GT(q.x, 0.0f) << c.type;
    EXPECT_FLOAT_EQ(q.y, 2 * q.x) << c.type;
    EXPECT_FLOAT_EQ(q.z, 3 * q.x) << c.type;
    EXPECT_FLOAT_EQ(q.w, -4 * q.x) << c.type;
  }
  // A key without quaternion data reads as the identity.
  EVE_tdst_Event* e = Add(6, 0x0080, KeyBlock(0x1, {0, 0, 0}, owned_));
  MATH_tdst_Quaternion q{9, 9, 9, 9};
  EVE_GetKeyQuaternion(&q, e);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
  EXPECT_EQ(q.w, 1.0f);
}

TEST_F(EveKey, FieldAddresses) {
  EVE_tdst_Event* e = Add(6, 0x0080, KeyBlock(0x2 | 0x4 | 0x8 | 0x40, std::vector<float>(24 + 17 + 3 + 12), owned_));
  u8* f = plat::WordToPtr<u8>(e->p_Data) + 4;
  EXPECT_EQ(static_cast<void*>(EVE_GetKeyPosition(e)), f);
  EXPECT_EQ(static_cast<void*>(EVE_GetKeyMatrix(e)), f + 24);
  EXPECT_EQ(static_cast<void*>(EVE_GetKeySpeedCurve(e)), f + 24 + 68);
  EXPECT_EQ(EVE_GetKeyEnd(e), f + 24);
  EXPECT_EQ(EVE_GetKeyQuaternionData(e, 0x2 | 0x4), nullptr);
  e->p_Data = KeyBlock(0xFFFF, {0}, owned_);
  EXPECT_EQ(EVE_GetKeyPosition(e), nullptr);
  EXPECT_EQ(EVE_GetKeyType(e), 0xFFFF);
  Pos().x = 7;
  EVE_PlayKey(e);
  EXPECT_FLOAT_EQ(Pos().x, 7.0f);
}

// A key's own end follows its first field: behind the matrix, behind the
// stored quaternion, or at the fields' start when the key has neither.
TEST_F(EveKey, OwnEndFollowsTheFirstField) {
  const struct {
    u16 type;
    u32 offset;
  } cases[] = {{0x4 | 0x40, 68}, {0x10 | 0x40, 16}, {0x40, 0}};
  for (const auto& c : cases) {
    EVE_tdst_Event* e = Add(6, 0x0080, KeyBlock(c.type, std::vector<float>(40), owned_));
    u8* f = plat::WordToPtr<u8>(e->p_Data) + 4;
    EXPECT_EQ(EVE_GetKeyEnd(e), f + c.offset) << c.type;
  }
}

// A key whose bytes end before a part its type names does not give that
// part, and playing it writes nothing from past its bytes. The same key with
// one more word gives it.
TEST_F(EveKey, APartBeyondTheKeysBytesIsNotRead) {
  enum Part { kPoints, kMatrix, kQuaternion, kEnd };
  const struct {
    u16 type;
    Part part;
    u32 words;  // the fields that hold the part (a matrix is 17 words)
  } cases[] = {
      {0x1, kPoints, 3},          {0x3, kPoints, 9},           {0x4, kMatrix, 17},
      {0x2 | 0x4, kMatrix, 23},   {0x10, kQuaternion, 4},      {0x10 | 0x1000, kQuaternion, 2},
      {0x10 | 0x2000, kQuaternion, 3}, {0x10 | 0x0800, kQuaternion, 1}, {0x1 | 0x10, kQuaternion, 7},
      {0x1 | 0x40, kEnd, 6},      {0x1 | 0x4 | 0x40, kEnd, 20}, {0x4 | 0x40, kEnd, 34},
      {0x10 | 0x40, kEnd, 8},
  };
  auto part = [](EVE_tdst_Event* e, Part p) -> void* {
    switch (p) {
      case kPoints: return EVE_GetKeyPosition(e);
      case kMatrix: return EVE_GetKeyMatrix(e);
      case kQuaternion: return EVE_GetKeyQuaternionData(e, EVE_GetKeyType(e));
      case kEnd: return EVE_GetKeyEnd(e);
    }
    return nullptr;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EVE_tdst_Event* shortKey = Add(6, 0x0080, KeyBlock(c.type, std::vector<float>(c.words - 1, 1.0f), owned_));
    Add(6, 0x0080, KeyBlock(c.type, std::vector<float>(c.words - 1, 1.0f), owned_));
    EXPECT_EQ(part(shortKey, c.part), nullptr);
    Pos() = {7, 8, 9};
    state_->f_Time = 0.05f;
    EVE_PlayKey(shortKey);
    if (c.part == kPoints) {
      EXPECT_EQ(Pos().x, 7.0f);
    }
    EVE_tdst_Event* whole = Add(6, 0x0080, KeyBlock(c.type, std::vector<float>(c.words), owned_));
    EXPECT_NE(part(whole, c.part), nullptr);
    track_->uw_NbEvents = 0;
  }
  // Setting a quaternion writes four floats: a key of exactly that size
  // takes them.
  EVE_tdst_Event* q = Add(6, 0x0080, KeyBlock(0x10, std::vector<float>(4), owned_));
  const MATH_tdst_Quaternion turn{0.0f, 0.0f, 0.6f, 0.8f};
  EVE_SetKeyQuaternion(q, &turn);
  MATH_tdst_Quaternion back{};
  EVE_GetKeyQuaternion(&back, q);
  EXPECT_EQ(back.z, 0.6f);
  EXPECT_EQ(back.w, 0.8f);
}

TEST_F(EveKey, SpeedCurveSegments) {
  u32 n = 3;
  float nf;
  std::memcpy(&nf, &n, 4);
  // (0, 2), (0.5, 1), (1.0, 4).
  EVE_tdst_Event* e = Add(120, 0x0080, KeyBlock(0x9, {0, 0, 0, nf, 2.0f, 0.5f, 1.0f, 1.0f, 4.0f}, owned_));
  struct {
    float t, want;
  } cases[] = {{0.25f, 0.5f}, {0.75f, 1.25f}, {1.5f, 1.5f + 2.0f}};
  for (const auto& c : cases) EXPECT_NEAR(EVE_EvalSpeedCurve(e, c.t), c.want, 1e-5f) << c.t;
  // The count is left as it was.
  EXPECT_EQ(*EVE_GetKeySpeedCurve(e), 3u);
}

TEST_F(EveKey, ASpeedCurveOffItsWordBoundaryIsRead) {
  // Keys follow one another in a track's bytes, so a key (and its curve)
  // can start two bytes past a word boundary: the same curve is read there.
  u32 n = 3;
  float nf;
  std::memcpy(&nf, &n, 4);
  const std::vector<float> fields = {0, 0, 0, nf, 2.0f, 0.5f, 1.0f, 1.0f, 4.0f};
  const u32 aligned = KeyBlock(0x9, fields, owned_);
  const u32 size = 4 + 4 * static_cast<u32>(fields.size());
  auto* buffer = static_cast<u8*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size + 2));
  owned_.push_back(buffer);
  std::memcpy(buffer + 2, plat::WordToPtr<u8>(aligned), size);
  EVE_tdst_Event* e = Add(120, 0x0080, plat::PtrToWord(buffer + 2));
  ASSERT_NE(reinterpret_cast<uintptr_t>(EVE_GetKeySpeedCurve(e)) % 4, 0u);
  EXPECT_NEAR(EVE_EvalSpeedCurve(e, 0.75f), 1.25f, 1e-5f);
  EXPECT_NEAR(EVE_EvalSpeedCurve(e, 1.5f), 3.5f, 1e-5f);
}

TEST_F(EveKey, ASpeedCurveLongerThanItsKeyIsNotApplied) {
  u32 n = 2;
  float nf;
  std::memcpy(&nf, &n, 4);
  // (0, 2), (0.5, 1) stored, but the key's size covers only the first pair.
  const u32 word = KeyBlock(0x9, {0, 0, 0, nf, 2.0f, 0.5f, 1.0f}, owned_);
  const u16 size = 4 + 12 + 8;
  std::memcpy(plat::WordToPtr<u8>(word), &size, 2);
  EVE_tdst_Event* e = Add(120, 0x0080, word);
  EXPECT_FLOAT_EQ(EVE_EvalSpeedCurve(e, 0.75f), 0.75f);
  // With its full size the same key is a curve.
  const u16 full = 4 + 12 + 16;
  std::memcpy(plat::WordToPtr<u8>(word), &full, 2);
  EXPECT_NEAR(EVE_EvalSpeedCurve(e, 0.75f), 1.25f, 1e-5f);
}

}  // namespace

namespace {

// A track of the object itself whose first key has event flag 0x4 places the
// object relative to the captured root matrix; the out position receives
// the key's own position first. Without the flag the root matrix is not
// applied.
TEST_F(EveKey, RootRelativeTracksTakeTheRootMatrix) {
  struct Case {
    u16 flags;
    float x;
  } cases[] = {{0x0080 | 0x0004, 101.0f}, {0x0080, 1.0f}};
  MATH_tdst_Matrix root;
  MATH_SetIdentityMatrix(&root);
  root.T = MATH_tdst_Vector{100, 0, 0};
  root.lType |= MATH_Ci_Translation;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    track_->uw_NbEvents = 0;
    track_->w_TrackNumber = -1;
    track_->pst_GO = nullptr;
    EVE_tdst_Event* e = Add(0, c.flags, KeyBlock(0x1, {1, 2, 3}, owned_));
    state_->uw_CurrentEvent = 0;
    state_->f_Time = 0.0f;
    MATH_tdst_Vector out{-9, -9, -9};
    EVE_gpst_OutPosition = &out;
    EVE_gpst_RootMatrix = &root;
    EVE_PlayKey(e);
    EVE_gpst_OutPosition = nullptr;
    EVE_gpst_RootMatrix = nullptr;
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(Pos().x, c.x);
    EXPECT_FLOAT_EQ(Pos().y, 2.0f);
    EXPECT_FLOAT_EQ(Pos().z, 3.0f);
  }
}

// A held key (event flag 0x800) of a movement-zone object (identity 0x200)
// also places the object's zone set; without the flag, or on an object
// without movement zones, the zone set stays where it was.
TEST_F(EveKey, AHeldKeyCarriesTheZoneSetOfAMovementZoneObject) {
  struct Case {
    u16 flags;
    u32 identity;
    bool moves;
  } cases[] = {{0x0080 | 0x0800, OBJ_C_IdentityFlag_ZDM, true},
               {0x0080, OBJ_C_IdentityFlag_ZDM, false},
               {0x0080 | 0x0800, OBJ_C_IdentityFlag_ZDE, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OBJ_tdst_GameObject* o =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_Events | OBJ_C_IdentityFlag_ExtendedObject | c.identity);
    ASSERT_TRUE(o->pst_Behaviour && o->pst_Behaviour->pst_Collision);
    auto* zones = static_cast<COL_tdst_ZoneSet*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneSet)));
    auto* at = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(sizeof(MATH_tdst_Matrix)));
    MATH_SetIdentityMatrix(at);
    zones->pst_RefMatrix = at;
    o->pst_Behaviour->pst_Collision->pst_Zones = zones;
    EVE_gpst_CurrentGO = EVE_gpst_CurrentOwner = o;
    track_->uw_NbEvents = 0;
    // Two keys with a duration: the held one keeps its start all along.
    EVE_tdst_Event* e = Add(60, c.flags, KeyBlock(0x1, {1, 2, 3}, owned_));
    Add(60, 0x0080, KeyBlock(0x1, {5, 6, 7}, owned_));
    state_->uw_CurrentEvent = 0;
    state_->f_Time = 0.5f;
    EVE_PlayKey(e);
    const MATH_tdst_Vector want = c.moves ? MATH_tdst_Vector{1, 2, 3} : MATH_tdst_Vector{0, 0, 0};
    EXPECT_FLOAT_EQ(at->T.x, want.x);
    EXPECT_FLOAT_EQ(at->T.y, want.y);
    EXPECT_FLOAT_EQ(at->T.z, want.z);
    EXPECT_FLOAT_EQ(OBJ_pst_GetPosition(o)->x, (c.flags & 0x0800) ? 1.0f : 3.0f);
    o->pst_Behaviour->pst_Collision->pst_Zones = nullptr;
    MEM_Free(at);
    MEM_Free(zones);
    EVE_gpst_CurrentGO = EVE_gpst_CurrentOwner = object_;
    OBJ_GameObject_Remove(o, 0);
  }
}

// Bone tracks: the track's number names a bone of the track object's
// skeleton. Two bones hang from another object (their initial father).
class BoneTrack : public EveKey {
 protected:
  void SetUp() override {
    EveKey::SetUp();
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
    OBJ_pst_GetPosition(owner_)->x = 10.0f;
    OBJ_pst_GetAbsoluteMatrix(owner_)->lType |= MATH_Ci_Translation;
    hanger_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    skeleton_ = GRP_Create();
    for (OBJ_tdst_GameObject*& b : bones_) {
      b = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy |
                                OBJ_C_IdentityFlag_Bone);
      OBJ_pst_GetHierarchy(b)->pst_Father = hanger_;
      OBJ_pst_GetHierarchy(b)->pst_InitialFather = hanger_;
      GRP_AddObject(skeleton_, b);
    }
    skeleton_->ul_NbObjectsUsingMe = 1;
    OBJ_pst_GetAnim(owner_)->pst_Skeleton = skeleton_;
    EVE_gpst_CurrentGO = EVE_gpst_CurrentOwner = owner_;
    track_->uw_NbEvents = 0;
    state_->uw_CurrentEvent = 0;
    state_->f_Time = 0.0f;
    EVE_gb_WriteBoneLocal = 0;
    EVE_gb_WorldUpdate = 0;
  }
  void TearDown() override {
    EVE_gb_WriteBoneLocal = writeLocal_;
    EVE_gb_WorldUpdate = worldUpdate_;
    EVE_gpst_RootMatrix = nullptr;
    OBJ_pst_GetAnim(owner_)->pst_Skeleton = nullptr;
    GRP_FreeGroupTable(skeleton_);
    for (OBJ_tdst_GameObject* b : bones_) OBJ_GameObject_Remove(b, 0);
    OBJ_GameObject_Remove(hanger_, 0);
    OBJ_GameObject_Remove(owner_, 0);
    EveKey::TearDown();
  }
  // One key of one point (1, 2, 3) and the given type on bone track n.
  void PlayPoint(i16 n, u16 type) {
    track_->w_TrackNumber = n;
    track_->uw_NbEvents = 0;
    EVE_PlayKey(Add(0, 0x0080, KeyBlock(type, {1, 2, 3}, owned_)));
  }
  MATH_tdst_Vector& Global(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAbsoluteMatrix(o)->T; }
  MATH_tdst_Vector& Local(OBJ_tdst_GameObject* o) { return OBJ_pst_GetHierarchy(o)->st_LocalMatrix.T; }

  const u8 writeLocal_ = EVE_gb_WriteBoneLocal;
  const u8 worldUpdate_ = EVE_gb_WorldUpdate;
  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* hanger_ = nullptr;
  OBJ_tdst_GameObject* bones_[2] = {};
  GRP_tdst_Group* skeleton_ = nullptr;
};

TEST_F(BoneTrack, TheKeyMovesTheBoneAtTheTracksNumber) {
  PlayPoint(1, 0x1);
  EXPECT_FLOAT_EQ(Global(bones_[1]).y, 2.0f);
  EXPECT_FLOAT_EQ(Global(bones_[0]).y, 0.0f);
  EXPECT_FLOAT_EQ(Global(owner_).y, 0.0f);
  // A number past the skeleton moves nothing.
  PlayPoint(2, 0x1);
  EXPECT_FLOAT_EQ(Global(bones_[0]).y, 0.0f);
  EXPECT_FLOAT_EQ(Global(owner_).y, 0.0f);
}

TEST_F(BoneTrack, ABoneMarkedOutsideTheWorldUpdateIsLeftAlone) {
  bones_[0]->ul_StatusFlags |= 0x80000000u;
  PlayPoint(0, 0x1);
  EXPECT_FLOAT_EQ(Global(bones_[0]).y, 0.0f);
  EVE_gb_WorldUpdate = 1;
  PlayPoint(0, 0x1);
  EXPECT_FLOAT_EQ(Global(bones_[0]).y, 2.0f);
}

// With local writes, a key of type 0x20 hangs the bone from the track's
// object and a key without it gives the bone back to its initial father;
// the key writes the local matrix either way.
TEST_F(BoneTrack, AttachKeysHangTheBoneFromTheTrackObjectAndBack) {
  EVE_gb_WriteBoneLocal = 1;
  PlayPoint(0, 0x21);
  EXPECT_EQ(OBJ_pst_GetHierarchy(bones_[0])->pst_Father.get(), owner_);
  EXPECT_FLOAT_EQ(Local(bones_[0]).x, 1.0f);
  EXPECT_FLOAT_EQ(Global(bones_[0]).x, 0.0f);
  PlayPoint(0, 0x1);
  EXPECT_EQ(OBJ_pst_GetHierarchy(bones_[0])->pst_Father.get(), hanger_);
  EXPECT_EQ(OBJ_pst_GetHierarchy(bones_[1])->pst_Father.get(), hanger_);
}

// A bone that hangs from the track's object takes the root matrix followed
// by the inverse of the object's matrix; the output position is left alone
// (it belongs to the object's own tracks).
TEST_F(BoneTrack, ABoneUnderTheTrackObjectTakesTheRootMatrixRelativeToIt) {
  MATH_tdst_Matrix root;
  MATH_SetIdentityMatrix(&root);
  root.T = MATH_tdst_Vector{100, 0, 0};
  root.lType |= MATH_Ci_Translation;
  MATH_tdst_Vector out{-9, -9, -9};
  EVE_gpst_OutPosition = &out;
  EVE_gpst_RootMatrix = &root;
  EVE_gb_WriteBoneLocal = 1;
  PlayPoint(0, 0x21);
  EVE_gpst_OutPosition = nullptr;
  EXPECT_FLOAT_EQ(Local(bones_[0]).x, 91.0f);
  EXPECT_FLOAT_EQ(Local(bones_[0]).y, 2.0f);
  EXPECT_FLOAT_EQ(out.x, -9.0f);
  // Hanging from another object, the bone takes the key as it is.
  PlayPoint(1, 0x1);
  EXPECT_FLOAT_EQ(Local(bones_[1]).x, 1.0f);
}

// A bone key of type 0x20 with a point bends the bone's two ancestors: its
// initial father F (the middle joint) and F's initial father G (the root),
// so that the bone reaches the key. The lengths are the translations of F's
// and the bone's matrices (neither has an initial one).
TEST_F(BoneTrack, AnAttachKeyBendsTheTwoBonesAboveIt) {
  MATH_InitModule();  // the solver's table square root
  OBJ_tdst_GameObject* top = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* G = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
  OBJ_pst_GetHierarchy(G)->pst_Father = top;
  OBJ_pst_GetHierarchy(G)->pst_InitialFather = top;
  OBJ_tdst_GameObject* F = bones_[0];
  OBJ_tdst_GameObject* B = bones_[1];
  OBJ_pst_GetHierarchy(F)->pst_Father = G;
  OBJ_pst_GetHierarchy(F)->pst_InitialFather = G;
  OBJ_pst_GetHierarchy(B)->pst_Father = F;
  OBJ_pst_GetHierarchy(B)->pst_InitialFather = F;
  MATH_tdst_Matrix* fl = &OBJ_pst_GetHierarchy(F)->st_LocalMatrix;
  MATH_tdst_Matrix* gl = &OBJ_pst_GetHierarchy(G)->st_LocalMatrix;
  MATH_SetIdentityMatrix(fl);
  MATH_SetIdentityMatrix(gl);
  fl->T = MATH_tdst_Vector{0, 0, 7};
  fl->lType |= MATH_Ci_Translation;
  Global(F) = MATH_tdst_Vector{0, 0, 7};
  Global(B) = MATH_tdst_Vector{0, 0, 7};
  EVE_gb_WriteBoneLocal = 1;
  PlayPoint(1, 0x21);
  // The key hangs the bone from the track object (at x = 10): the goal is
  // (11, 2, 3) from the root at the origin.
  EXPECT_EQ(OBJ_pst_GetHierarchy(B)->pst_Father.get(), owner_);
  const MATH_tdst_Vector goal{11, 2, 3};
  // Where the new local matrices put F: F's local, then G's local, then the
  // top object's matrix (the identity).
  MATH_tdst_Matrix gw, fw;
  MATH_MulMatrixMatrix(&gw, gl, OBJ_pst_GetAbsoluteMatrix(top));
  MATH_MulMatrixMatrix(&fw, fl, &gw);
  const MATH_tdst_Vector& k = fw.T;
  MATH_tdst_Vector toGoal;
  MATH_SubVector(&toGoal, &goal, &k);
  EXPECT_NEAR(MATH_NormVector(&k), 7.0f, 5e-3f);
  EXPECT_NEAR(MATH_NormVector(&toGoal), 7.0f, 5e-3f);
  // The bend follows the root's Z axis: the middle joint rises above the
  // line from the root to the goal.
  const float d = MATH_NormVector(&goal);
  const float along = MATH_DotProduct(&k, &goal) / d;
  EXPECT_NEAR(along, d / 2, 5e-3f);
  EXPECT_GT(k.z, goal.z * along / d);
  // F's Z axis runs along the second bone.
  MATH_NormalizeEqualVector(&toGoal);
  EXPECT_NEAR(MATH_DotProduct(&fw.K, &toGoal), 1.0f, 1e-3f);
  OBJ_pst_GetHierarchy(F)->pst_Father = hanger_;
  OBJ_pst_GetHierarchy(F)->pst_InitialFather = hanger_;
  OBJ_GameObject_Remove(G, 0);
  OBJ_GameObject_Remove(top, 0);
}

}  // namespace

}  // namespace eve_key_test
