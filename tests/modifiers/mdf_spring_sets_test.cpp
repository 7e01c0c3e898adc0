// Many springs from one modifier: gizmo springs (type 33) and spring
// instances (type 34), their stored forms, drawing, pushes and push sounds.
#include <vector>

#include "collision/col/col.h"
#include "collision/dyn/dyn.h"
#include "swing_fixture.h"

namespace mdf_spring_sets_test {

using namespace swing;

// One call of the draw hook: where the owner stood and whether bit 0x8 of its draw mask was set.
// Both are copied during the call, because the modifier puts the owner's position and mask back
// once its entries are drawn.
struct Draw {
  V at;
  bool bit;
};
// Global because the hook is a plain function pointer and cannot carry the fixture with it. SetUp
// empties it, so draws do not leak from one test into the next.
std::vector<Draw> gDraws;
// Stands in for the instance draw function. An owner without a visual is still recorded, with the
// bit false.
void Watch(OBJ_tdst_GameObject* o) {
  const OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  gDraws.push_back({OBJ_pst_GetAbsoluteMatrix(o)->T, v && (v->ul_DrawMask & 0x8)});
}

// Elements 12 to 14 hold the translation, and the type word marks the matrix as a pure
// translation. The other elements keep the defaults of StoredMatrix.
mdftool::StoredMatrix StoredAt(float x, float y, float z) {
  mdftool::StoredMatrix m;
  m.f[12] = x;
  m.f[13] = y;
  m.f[14] = z;
  m.type = MATH_Ci_Translation;
  return m;
}

class SpringSets : public SwingTest {
 protected:
  // The draw hook and the main actor are globals shared with other tests, so both are saved here
  // and put back in TearDown.
  void SetUp() override {
    SwingTest::SetUp();
    gDraws.clear();
    savedDraw_ = MDF_gpfn_InstanceDraw;
    MDF_gpfn_InstanceDraw = Watch;
    hero_ = OBJ_gpst_MainActor;
    OBJ_gpst_MainActor = nullptr;  // no hero: every entry is near
  }
  void TearDown() override {
    MDF_gpfn_InstanceDraw = savedDraw_;
    OBJ_gpst_MainActor = hero_;
    SwingTest::TearDown();
  }
  // An owner at the point with instances whose roots sit `step` apart along
  // x, each with a bone one unit along x from its root.
  MDF_tdst_Modifier* Instances(OBJ_tdst_GameObject* owner, u32 n, float step = 10, mdftool::SpringInstances s = {}) {
    // Entries are appended to the caller's settings, so a test can pass its own sound or radius
    // values in `s`. With the default step of 10, three entries get roots at x = 0, 10 and 20 and
    // bones resting at 1, 11 and 21.
    for (u32 i = 0; i < n; ++i) {
      mdftool::SpringInstance e;
      e.rest = StoredAt(1, 0, 0);
      e.root = StoredAt(step * static_cast<float>(i), 0, 0);
      s.entries.push_back(e);
    }
    MDF_tdst_Modifier* m = nullptr;
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_GT(Read(owner, MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(s), &m), 0);
    Reinit(m);
    return m;
  }
  // With an inverse mass of 1 the momentum equals the velocity, so `speed` can be used directly in
  // the expected push.
  OBJ_tdst_GameObject* Pusher(V at, V speed) {
    OBJ_tdst_GameObject* o = Object(at.x, at.y, at.z, OBJ_C_IdentityFlag_Dyna);
    DYN_tdst_Dynamics* d = o->pst_Body->pst_Dyna.get();
    d->f_InvMass = 1.0f;
    d->st_Momentum = speed;
    return o;
  }
  // Fills the owner's overlap list by hand, so a test decides what was detected without running
  // collision. The list must fit what COL_CreateDetectionList allocates. An empty list only sets
  // the count to 0.
  static void Detect(OBJ_tdst_GameObject* owner, const std::vector<OBJ_tdst_GameObject*>& list) {
    COL_CreateDetectionList(owner);
    COL_tdst_OverlapList* l = owner->pst_Behaviour->pst_Collision->pst_OverlapList.get();
    for (size_t i = 0; i < list.size(); ++i) l->dpst_Objects.get()[i] = list[i];
    l->ul_Count = static_cast<u32>(list.size());
  }
  void (*savedDraw_)(OBJ_tdst_GameObject*) = nullptr;
  OBJ_tdst_GameObject* hero_ = nullptr;
};

// ---------------------------------------------------------------------------
// Stored forms.

TEST_F(SpringSets, StoredGizmoSprings) {
  mdftool::GizmoSprings g;
  g.word = 77;
  for (u32 i = 0; i < 2; ++i) {
    mdftool::GizmoSpring e;
    e.gizmo = i + 3;
    // Position and index differ between the entries, so a swapped or repeated entry would show.
    e.rest = StoredAt(static_cast<float>(i + 4), 0, static_cast<float>(i + 1));
    e.spring.version = 0;
    g.entries.push_back(e);
  }
  MDF_tdst_Modifier* m = nullptr;
  // A 12-byte header, then per entry 4 bytes of gizmo index, 68 of matrix (16 floats and a type
  // word) and 32 of version 0 spring without planes: 220 in all.
  EXPECT_EQ(Read(Object(), MDF_C_Type_GizmoSprings, mdftool::GizmoSpringsData(g), &m), 12 + 2 * (4 + 68 + 32));
  auto* d = Data<MDF_tdst_GizmoSprings>(m);
  EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayTime);
  ASSERT_EQ(d->ul_NbEntries, 2u);
  EXPECT_EQ(d->ul_Word2, 77u);
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_EQ(d->pst_Entries.get()[i].ul_Gizmo, i + 3) << i;
    ExpectVec(d->pst_Entries.get()[i].st_Rest.T, static_cast<float>(i + 4), 0, static_cast<float>(i + 1), 0);
  }
  EXPECT_EQ(d->pst_Entries.get()[1].st_Spring.f_WindFactor, 2.0f);  // version 0
  // Another version: one word, no entries.
  g.version = 2;
  EXPECT_EQ(Read(Object(), MDF_C_Type_GizmoSprings, mdftool::GizmoSpringsData(g), &m), 4);
  EXPECT_EQ(Data<MDF_tdst_GizmoSprings>(m)->ul_NbEntries, 0u);
  EXPECT_EQ(Data<MDF_tdst_GizmoSprings>(m)->f_Word4, 2.0f);
  // Counts past the data, and an entry cut short.
  g.version = 1;
  // The data holds two entries, so 3 is the smallest count that must be refused. The two large
  // counts would wrap a 32-bit product of count and entry size and could then pass a careless size
  // check.
  for (i64 count : {3LL, 0x7FFFFFFFLL, 0xFFFFFFFFLL}) {
    g.count = count;
    EXPECT_EQ(Read(Object(), MDF_C_Type_GizmoSprings, mdftool::GizmoSpringsData(g)), -1) << count;
  }
  // With -1 the writer stores the real number of entries, so the refusal below comes from the
  // missing 8 bytes alone.
  g.count = -1;
  Bytes cut = mdftool::GizmoSpringsData(g);
  cut.resize(cut.size() - 8);
  EXPECT_EQ(Read(Object(), MDF_C_Type_GizmoSprings, cut), -1);
}

TEST_F(SpringSets, StoredSpringInstancesByVersion) {
  // Version 2 has 8 header bytes more than versions 0 and 1, for the sound id and its threshold.
  // Each entry takes two 68-byte matrices and a 36-byte spring, so version 2 reads 28 + 2 x 172 =
  // 372 bytes and the older ones 364.
  struct Case {
    u32 version;
    i64 bytes;
    u32 sound;
    float threshold, radius, factor, lift;
  } cases[] = {
      {2, 28 + 2 * (136 + 36), 5, 7.0f, 4.0f, 3.0f, -6.0f},
      {1, 20 + 2 * (136 + 36), MDF_C_NoSound, 225.0f, 4.0f, 3.0f, -6.0f},
      {0, 20 + 2 * (136 + 36), MDF_C_NoSound, 225.0f, 4.0f, 3.0f, -6.0f},
      {3, 4, MDF_C_NoSound, 225.0f, 1.0f, 2.0f, -8.0f},  // above 2: the defaults stay
  };
  for (const Case& c : cases) {
    mdftool::SpringInstances s;
    s.version = c.version;
    // The settings from here on differ from the defaults, so a default found after reading shows
    // that the version does not supply that value.
    s.soundId = 5;
    s.soundThreshold2 = 7;
    s.pushRadius2 = 4;
    s.pushFactor = 3;
    s.pushLift = -6;
    s.entries.resize(2);
    s.entries[1].rest = StoredAt(1, 2, 3);
    s.entries[1].root = StoredAt(4, 5, 6);
    MDF_tdst_Modifier* m = nullptr;
    EXPECT_EQ(Read(Object(), MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(s), &m), c.bytes) << c.version;
    auto* d = Data<MDF_tdst_SpringInstances>(m);
    EXPECT_EQ(d->ul_SoundId, c.sound) << c.version;
    EXPECT_EQ(d->f_SoundThreshold2, c.threshold) << c.version;
    EXPECT_EQ(d->f_PushRadius2, c.radius) << c.version;
    EXPECT_EQ(d->f_PushFactor, c.factor) << c.version;
    EXPECT_EQ(d->f_PushLift, c.lift) << c.version;
    // Version 3 reads no entries, so there are no matrices to compare.
    if (d->ul_NbEntries == 2) {
      ExpectVec(d->pst_Entries.get()[1].st_Rest.T, 1, 2, 3, 0);
      ExpectVec(d->pst_Entries.get()[1].st_Root.T, 4, 5, 6, 0);
    }
    EXPECT_EQ(d->ast_Sounds[2].l_PlayId, -1);
  }
  mdftool::SpringInstances s;
  s.entries.resize(1);
  // One entry is stored but two are announced, so the whole record is refused rather than read in
  // part.
  s.count = 2;
  EXPECT_EQ(Read(Object(), MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(s)), -1);
}

// ---------------------------------------------------------------------------
// Type 33.

TEST_F(SpringSets, GizmosSwingRelativeToTheOwnerAndBadIndicesAreSkipped) {
  // The owner stands at z = 5 so that a gizmo written in world coordinates would end near 5
  // instead of below 0.
  OBJ_tdst_GameObject* owner = Object(0, 0, 5);
  OBJ_SetExtraMatrixCount(owner, 2, false);
  mdftool::GizmoSprings g;
  for (u32 index : {1u, 2u}) {  // 2 is past the owner's two gizmos
    mdftool::GizmoSpring e;
    e.gizmo = index;
    e.rest = StoredAt(2, 0, 0);
    g.entries.push_back(e);
  }
  MDF_tdst_Modifier* m = nullptr;
  ASSERT_GT(Read(owner, MDF_C_Type_GizmoSprings, mdftool::GizmoSpringsData(g), &m), 0);
  Reinit(m);
  auto* gizmos = static_cast<MATH_tdst_Matrix*>(owner->pst_Body->pst_ExtraMatrices->p_Array.get());
  // Reinit alone already puts the rest matrix into the gizmo and takes the rest length, 2, from
  // its distance to the owner.
  ExpectVec(gizmos[1].T, 2, 0, 0);
  ExpectVec(gizmos[0].T, 0, 0, 0);  // untouched
  EXPECT_EQ(Data<MDF_tdst_GizmoSprings>(m)->pst_Entries.get()[0].st_Spring.f_RestLength, 2.0f);
  for (int i = 0; i < 3; ++i) Apply(m);
  EXPECT_LT(gizmos[1].T.z, 0.0f);  // relative to the owner, sagging
  EXPECT_NEAR(MATH_NormVector(&gizmos[1].T), 2.0f, 1e-5f);
  ExpectVec(Pos(owner), 0, 0, 5, 0);
  // Without gizmo matrices nothing happens.
  OBJ_tdst_GameObject* plain = Object();
  // Built from the first modifier's data, so the entries are the same and only the owner's
  // matrices are lacking. There is nothing to compare: the calls just have to return.
  MDF_tdst_Modifier* other = MDF_CreateModifier(plain, MDF_C_Type_GizmoSprings, m->p_Data.get());
  Link(plain, other);
  Reinit(other);
  Apply(other);
}

// ---------------------------------------------------------------------------
// Type 34.

TEST_F(SpringSets, ADeactivatedModifierDrawsNothingAndLeavesTheOwnerAlone) {
  OBJ_tdst_GameObject* owner = Object(3, 4, 5, OBJ_C_IdentityFlag_Visu);
  // The mask starts empty, so the 0x8 found after Apply must have been set by the modifier.
  OBJ_pst_GetVisual(owner)->ul_DrawMask = 0;
  MDF_tdst_Modifier* m = Instances(owner, 5);
  m->ul_Flags |= MDF_C_Flag_ObjectDeactivated;
  Apply(m);
  EXPECT_TRUE(gDraws.empty());
  EXPECT_EQ(OBJ_pst_GetVisual(owner)->ul_DrawMask, 0x8u);  // the world draws it once, normally
  ExpectVec(Pos(owner), 3, 4, 5, 0);
}

TEST_F(SpringSets, EachEntryDrawsTheOwnerAtItsRoot) {
  OBJ_tdst_GameObject* owner = Object(3, 4, 5, OBJ_C_IdentityFlag_Visu);
  // Starting without 0x8 makes two things visible: the bit is set while the entries are drawn, and
  // the old mask comes back afterwards.
  OBJ_pst_GetVisual(owner)->ul_DrawMask = 0x1;
  MDF_tdst_Modifier* m = Instances(owner, 3);
  Apply(m);
  ASSERT_EQ(gDraws.size(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    // Roots are world positions and are not added to the owner's (3, 4, 5): the draws come at x =
    // 0, 10 and 20.
    ExpectVec(gDraws[i].at, 10.0f * static_cast<float>(i), 0, 0, 0);
    EXPECT_TRUE(gDraws[i].bit);
  }
  EXPECT_EQ(OBJ_pst_GetVisual(owner)->ul_DrawMask, 0x1u);
  ExpectVec(Pos(owner), 3, 4, 5, 0);
}

TEST_F(SpringSets, OnlyObjectsInsideThePushRadiusPush) {
  // Two instances, gravity off; a pusher at exactly the radius of the first
  // bone, one just inside the radius of the second.
  mdftool::SpringInstances s;
  // The radius is stored squared, so 4 means 2 units.
  s.pushRadius2 = 4;
  OBJ_tdst_GameObject* owner = Object();
  mdftool::SpringInstance e;
  e.rest = StoredAt(1, 0, 0);
  // Without gravity, and with a speed of 0, the push is the only thing that can change the tip's
  // speed.
  e.spring.gravity[2] = 0;
  e.spring.speed = 0;
  s.entries = {e, e};
  s.entries[1].root = StoredAt(10, 0, 0);
  MDF_tdst_Modifier* m = nullptr;
  ASSERT_GT(Read(owner, MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(s), &m), 0);
  Reinit(m);
  // The first pusher is 2 from the bone at (1, 0, 0), squared 4, which is not below 4. The second
  // is 1.99 from the bone at (11, 0, 0), squared about 3.96. The owner is listed too, only 1 unit
  // from the first bone, and must not push its own spring.
  Detect(owner, {Pusher({1, 2, 0}, {0, 0, 5}), Pusher({11, 1.99f, 0}, {0, 0, 5}), owner});
  Apply(m);
  auto* d = Data<MDF_tdst_SpringInstances>(m);
  const V& still = d->pst_Entries.get()[0].st_Spring.st_TipSpeed;
  const V& pushed = d->pst_Entries.get()[1].st_Spring.st_TipSpeed;
  ExpectVec(still, 0, 0, 0);
  // q = (0, 0, 5) x 2 + (0, 0, -8) lift; one frame of it.
  ExpectVec(pushed, 0, 0, 2.0f / 30.0f, 1e-5f);
}

// Objects in the radius push only with the dynamics identity and record.
TEST_F(SpringSets, OnlyObjectsWithDynamicsPush) {
  mdftool::SpringInstances s;
  s.pushRadius2 = 100;
  OBJ_tdst_GameObject* owner = Object();
  mdftool::SpringInstance e;
  e.rest = StoredAt(1, 0, 0);
  e.spring.gravity[2] = 0;
  e.spring.speed = 0;
  s.entries = {e};
  MDF_tdst_Modifier* m = nullptr;
  ASSERT_GT(Read(owner, MDF_C_Type_SpringInstances, mdftool::SpringInstancesData(s), &m), 0);
  Reinit(m);
  // Each object lacks one of the two requirements and keeps the other. Both are well inside the
  // radius of 10, so distance cannot be what stops the push.
  OBJ_tdst_GameObject* noRecord = Pusher({1, 1, 0}, {0, 0, 5});
  DYN_tdst_Dynamics* kept = noRecord->pst_Body->pst_Dyna.get();
  noRecord->pst_Body->pst_Dyna = nullptr;
  OBJ_tdst_GameObject* noIdentity = Pusher({1, 2, 0}, {0, 0, 5});
  noIdentity->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
  Detect(owner, {noRecord, noIdentity});
  Apply(m);
  ExpectVec(Data<MDF_tdst_SpringInstances>(m)->pst_Entries.get()[0].st_Spring.st_TipSpeed, 0, 0, 0);
  // The record is put back before TearDown, because only the local pointer holds it in the
  // meantime.
  noRecord->pst_Body->pst_Dyna = kept;
  noIdentity->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
}

TEST_F(SpringSets, AtMostThreePushSoundsAtATime) {
  mdftool::SpringInstances s;
  s.soundId = 0x1234;
  s.soundThreshold2 = 1;
  s.pushRadius2 = 100;
  OBJ_tdst_GameObject* owner = Object();
  MDF_tdst_Modifier* m = Instances(owner, 1, 10, s);
  std::vector<OBJ_tdst_GameObject*> pushers;
  // The pushers stand 0 to 3 units from the bone, inside the radius of 10, and each push is 9 x 2
  // - 8 = 10, squared 100, far above the threshold of 1. All four qualify, so only the number of
  // slots leaves the last one out.
  for (int i = 0; i < 4; ++i) pushers.push_back(Pusher({1, static_cast<float>(i), 0}, {0, 0, 9}));
  Detect(owner, pushers);
  Apply(m);
  auto* d = Data<MDF_tdst_SpringInstances>(m);
  // The last free slot is taken first.
  EXPECT_EQ(d->ast_Sounds[2].pst_Object.get(), pushers[0]);
  EXPECT_EQ(d->ast_Sounds[1].pst_Object.get(), pushers[1]);
  EXPECT_EQ(d->ast_Sounds[0].pst_Object.get(), pushers[2]);
  // Sound off: no push sound plays on, so the next frame frees the slots
  // (the pushers gone, none is taken again).
  Detect(owner, {});
  Apply(m);
  for (const MDF_tdst_PushSound& snd : d->ast_Sounds) {
    EXPECT_EQ(snd.pst_Object.get(), nullptr);
    EXPECT_EQ(snd.l_PlayId, -1);
  }
  // The same pushers again: the freed slots must be usable, and they give Reinit something to
  // clear.
  Detect(owner, pushers);
  Apply(m);
  EXPECT_EQ(d->ast_Sounds[2].pst_Object.get(), pushers[0]);
  // Reinit frees every slot.
  Reinit(m);
  for (const MDF_tdst_PushSound& snd : d->ast_Sounds) {
    EXPECT_EQ(snd.pst_Object.get(), nullptr);
    EXPECT_EQ(snd.l_PlayId, -1);
  }
}

// A push sounds only when its squared size (here (5 x 2 - 8)^2 = 4) is
// above the threshold.
TEST_F(SpringSets, APushSoundsOnlyAboveTheThreshold) {
  struct Case {
    float threshold2;
    bool sounds;
  } cases[] = {{3.9f, true}, {4.0f, false}, {4.1f, false}};
  for (const Case& c : cases) {
    mdftool::SpringInstances s;
    s.soundId = 0x1234;
    s.soundThreshold2 = c.threshold2;
    s.pushRadius2 = 100;
    // A new owner and modifier for each case, so every case begins with free slots.
    OBJ_tdst_GameObject* owner = Object();
    MDF_tdst_Modifier* m = Instances(owner, 1, 10, s);
    OBJ_tdst_GameObject* pusher = Pusher({1, 1, 0}, {0, 0, 5});
    Detect(owner, {pusher});
    Apply(m);
    // Slot 2 is the first to be taken, so looking there is enough to tell whether the push made a
    // sound.
    EXPECT_EQ(Data<MDF_tdst_SpringInstances>(m)->ast_Sounds[2].pst_Object.get() == pusher, c.sounds) << c.threshold2;
  }
}

TEST_F(SpringSets, ASettledFarSpringStopsButIsDrawn) {
  OBJ_tdst_GameObject* hero = Object(500, 500, 0);
  OBJ_gpst_MainActor = hero;
  OBJ_tdst_GameObject* owner = Object();
  MDF_tdst_Modifier* m = Instances(owner, 1);
  auto* d = Data<MDF_tdst_SpringInstances>(m);
  MDF_tdst_SpringInstance& e = d->pst_Entries.get()[0];
  // A speed is planted before each call so that clearing it can be told from it having been zero
  // already.
  e.st_Spring.st_TipSpeed = V{0, 0, -3};
  EXPECT_EQ(MDF_SpringInstance_Level(&e), 0);
  ExpectVec(e.st_Spring.st_TipSpeed, 0, 0, 0, 0);
  Apply(m);
  // Level 0 skips the spring's step, not the draw: the tip stays at rest, yet the entry is drawn
  // once.
  EXPECT_EQ(gDraws.size(), 1u);
  ExpectVec(e.st_Spring.st_Tip, 1, 0, 0, 0);
  // Turned between cosine 0.965 and 0.99: still level 2, speed cleared.
  e.st_Local.I = V{0.98f, 0.19899749f, 0};
  e.st_Spring.st_TipSpeed = V{0, 0, -3};
  EXPECT_EQ(MDF_SpringInstance_Level(&e), 2);
  ExpectVec(e.st_Spring.st_TipSpeed, 0, 0, 0, 0);
  // Further turned: level 2 with its speed kept.
  e.st_Local.I = V{0.9f, 0.43588989f, 0};
  e.st_Spring.st_TipSpeed = V{0, 0, -3};
  EXPECT_EQ(MDF_SpringInstance_Level(&e), 2);
  EXPECT_EQ(e.st_Spring.st_TipSpeed.z, -3.0f);
  // The hero within 3 units: full level.
  Pos(hero) = V{0, 2.9f, 0};
  // The bone is still turned as before, so the change from 2 to 1 comes from the hero's distance
  // alone. The hero is 2.9 from the root at the origin.
  EXPECT_EQ(MDF_SpringInstance_Level(&e), 1);
}

TEST_F(SpringSets, DestroyingACopyLeavesTheSourceIntact) {
  OBJ_tdst_GameObject* owner = Object();
  MDF_tdst_Modifier* m = Instances(owner, 2);
  auto* d = Data<MDF_tdst_SpringInstances>(m);
  auto* planes = static_cast<MDF_tdst_SpringPlane*>(MEM_AllocZeroed(sizeof(MDF_tdst_SpringPlane)));
  // The planes go on the second entry, so a copy that handled only the first would fail below.
  d->pst_Entries.get()[1].st_Spring.pst_Planes = planes;
  d->pst_Entries.get()[1].st_Spring.ul_NbPlanes = 1;
  MDF_tdst_Modifier* copy = MDF_CreateModifier(owner, MDF_C_Type_SpringInstances, d);
  auto* c = Data<MDF_tdst_SpringInstances>(copy);
  EXPECT_NE(c->pst_Entries.get(), d->pst_Entries.get());
  EXPECT_NE(c->pst_Entries.get()[1].st_Spring.pst_Planes.get(), planes);
  // Deleting the copy frees its own entries and planes. If it shared them, the source would be
  // left with pointers to freed memory, which the pointer comparison cannot reveal; the Apply
  // below therefore makes the source use its data.
  MDF_Modifier_Delete(copy);
  EXPECT_EQ(d->pst_Entries.get()[1].st_Spring.pst_Planes.get(), planes);
  Apply(m);  // the source still works
  EXPECT_EQ(gDraws.size(), 2u);
}

}  // namespace mdf_spring_sets_test
