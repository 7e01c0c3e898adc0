/*
 * Checks the life of a game object from creation by identity word, through duplication, to
 * removal, along with its marks, extra matrices, sound slots and wind receivers. Several tests
 * count the live engine blocks first, build objects, remove them and compare the count, so a part
 * that is built but not freed shows up as a difference. The Duplicate fixture owns one filled
 * source object; its tests copy that object and remove the copy themselves, and TearDown then
 * frees the source. Sound slots and the two actor pointers are globals, so tests that set them
 * clear them again.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "engine/obj/obj.h"
#include "engine/obj/wind_receiver.h"
#include "gfx/gro/gro.h"
#include "modifiers/mdf/mdf_swing.h"
#include "engine/world/world.h"
#include "support/live_blocks.h"

namespace game_object_test {

namespace {

// Blocks alive in the default allocator.
u32 LiveBlocks() { return test::LiveEngineBlocks(); }

// Floats 0, 5, 10 and 15 are the diagonal of the 4x4 block. The comparison is exact because the
// values are set, not computed. The type word counts too: correct floats with a rotation or scale
// bit still set do not pass.
bool IsIdentity(const MATH_tdst_Matrix& m) {
  const float* f = MATH_pf_Floats(&m);
  for (int i = 0; i < 16; ++i) {
    float want = (i == 0 || i == 5 || i == 10 || i == 15) ? 1.0f : 0.0f;
    if (f[i] != want) return false;
  }
  return (m.lType & MATH_Ci_RotationOrScale) == 0;
}

// One row of the creation table: the word passed in, the word the object then holds, the number of
// matrices in a row at pst_Matrix, and which parts must exist. A false longBV asserts nothing,
// while the other flags are compared both ways.
struct PartCase {
  u32 identity;
  u32 identityAfter;
  u32 matrices;
  bool body, visual, hierarchy, extra, behaviour, collision, longBV;
  u32 status;
};

TEST(GameObject, CreationBuildsThePartsTheIdentityAsksFor) {
  // The matrix count is one, plus one for 0x10000 and one for 0x4000000, so 0x4010000 expects
  // three. The parts follow the same bit-by-bit pattern, and the rows combine bits where one part
  // depends on another.
  const PartCase cases[] = {
      {0, 0, 1, false, false, false, false, false, false, false, 0},
      {0x1000, 0x1000, 1, true, false, false, false, false, false, false, 0},
      {0x1000 | 0x4000, 0x5000, 1, true, true, false, false, false, false, false, 0},
      {0x1000 | 0x400000, 0x401000, 1, true, false, true, false, false, false, false, 0},
      // 0x1000000 with the body part gains 0x200000 and an empty list.
      {0x1000 | 0x1000000, 0x1201000, 1, true, false, false, true, false, false, false, 0},
      // Without the body part the word is kept and nothing is built.
      {0x1000000, 0x1000000, 1, false, false, false, false, false, false, false, 0},
      {0x10000, 0x10000, 2, false, false, false, false, false, false, false, 0},
      {0x4000000, 0x4000000, 2, false, false, false, false, false, false, false, 0},
      {0x4010000, 0x4010000, 3, false, false, false, false, false, false, false, 0},
      {0x80000, 0x80000, 1, false, false, false, false, false, false, true, 0},
      {0x2000, 0x2000, 1, false, false, false, false, true, false, false, 0},
      {0x2000 | 0x100, 0x2100, 1, false, false, false, false, true, true, false, 0},
      {0x2000 | 0x600, 0x2600, 1, false, false, false, false, true, true, false, 0},
      // AI: the detection list comes with its collision record.
      {0x2000 | 0x20, 0x2020, 1, false, false, false, false, true, true, false, 0x20},
      // Implications other than 0x1000000 are not applied at creation.
      {0x4000, 0x4000, 1, false, false, false, false, false, false, false, 0},
  };
  u32 before = LiveBlocks();
  for (const PartCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.identity);
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(c.identity);
    EXPECT_EQ(o->ul_IdentityFlags, c.identityAfter);
    EXPECT_EQ(o->ul_StatusFlags, c.status);
    EXPECT_EQ(o->w_BroadPhaseSlot, -1);
    EXPECT_EQ(o->uc_VisiCoef, 16);
    EXPECT_EQ(o->uc_UserFlags, 0);
    for (u32 i = 0; i < c.matrices; ++i) EXPECT_TRUE(IsIdentity(o->pst_Matrix.get()[i]));
    EXPECT_EQ(FindOwner(o->pst_Matrix.get())->ValidatePointer(o->pst_Matrix.get()), true);
    EXPECT_EQ(o->pst_Body != nullptr, c.body);
    EXPECT_EQ(OBJ_pst_GetVisual(o) != nullptr, c.visual);
    EXPECT_EQ(OBJ_pst_GetHierarchy(o) != nullptr, c.hierarchy);
    EXPECT_EQ(o->pst_Body && o->pst_Body->pst_Hierarchy, c.hierarchy);  // none built unasked
    // Without a body the && gives false before the second pointer is read, so rows lacking 0x1000
    // compare false with false instead of dereferencing null. The behaviour checks below rely on
    // the same guard.
    EXPECT_EQ(o->pst_Body && o->pst_Body->pst_ExtraMatrices, c.extra);
    EXPECT_EQ(o->pst_Behaviour != nullptr, c.behaviour);
    EXPECT_EQ(o->pst_Behaviour && o->pst_Behaviour->pst_Collision, c.collision);
    if (c.visual) {
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      EXPECT_EQ(v->ul_DrawMask, 0x0D2255FFu);
      EXPECT_EQ(v->uc_VisualFlags, 0x08);
    }
    if (c.hierarchy) {
      EXPECT_EQ(o->pst_Body->pst_Hierarchy->pst_Father, nullptr);
      EXPECT_TRUE(IsIdentity(o->pst_Body->pst_Hierarchy->st_LocalMatrix));
    }
    if (c.extra) {
      EXPECT_EQ(o->pst_Body->pst_ExtraMatrices->ul_Count, 0u);
      EXPECT_EQ(o->pst_Body->pst_ExtraMatrices->p_Array, nullptr);
    }
    if (c.behaviour) {
      EXPECT_EQ(o->pst_Behaviour->uc_AIPriority, 127);
      EXPECT_EQ(o->pst_Behaviour->f_TimeFactor, 1.0f);
    }
    // These corners are read just for the row with 0x80000. One component of the minimum and one
    // of the maximum are sampled to show that the box starts at zero.
    if (c.longBV) {
      OBJ_tdst_BV* bv = o->pst_BV;
      for (float f : {bv->st_GeoMin.x, bv->st_GeoMax.z}) EXPECT_EQ(f, 0.0f);
    }
    // Removal and the block count sit inside the loop, so a leak is reported under the identity
    // named by SCOPED_TRACE and not as a sum over the whole table.
    OBJ_GameObject_Remove(o, 0);
    EXPECT_EQ(LiveBlocks(), before);
  }
}

// Both 0x4000 and 0x2 want the same slot in the body. If the visual were built and then
// overwritten by the animation part, its block would be lost and the final count would stay above
// the first.
TEST(GameObject, AVisualAndAnAnimationShareOneSlotWithoutLeaking) {
  u32 before = LiveBlocks();
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x1000 | 0x4000 | 0x2);
  EXPECT_EQ(OBJ_pst_GetVisual(o), nullptr);  // the animation part took the slot
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(LiveBlocks(), before);
}

// Removal compares the object with both global actor pointers and nulls the one that matches. The
// other pointer must survive until its own object goes, and neither may keep the address of a
// freed object.
TEST(GameObject, RemovingTheHeroClearsItsSlot) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  OBJ_tdst_GameObject* other = OBJ_GameObject_Create(0);
  OBJ_gpst_MainActor = o;
  OBJ_gpst_SpecialActor = other;
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(OBJ_gpst_MainActor, nullptr);
  EXPECT_EQ(OBJ_gpst_SpecialActor, other);
  OBJ_GameObject_Remove(other, 0);
  EXPECT_EQ(OBJ_gpst_SpecialActor, nullptr);
}

class Duplicate : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = LiveBlocks();
    // The bits give the source a body, visual, second matrix, hierarchy, extra-matrix list,
    // behaviour part and the larger box, so that one copy exercises them together. 0x40000 is
    // present because a duplicate has to drop it.
    src_ = OBJ_GameObject_Create(0x1000 | 0x4000 | 0x10000 | 0x400000 | 0x200000 | 0x2000 | 0x40 | 0x40000 |
                                 0x80000);
    src_->uc_Marks = 0x1F;
    src_->uc_UserFlags = 0x5A;
    src_->uc_VisiCoef = 9;
    // Nearly every bit is on, so the copy reveals which ones pass through. A duplicate made
    // without the initial status ends with 0x0384FF80.
    src_->ul_StatusFlags = 0x7FFFFFFFu;
    MATH_tdst_Matrix* m = src_->pst_Matrix;
    m[0].T = {1, 2, 3};
    m[1].T = {4, 5, 6};
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(src_);
    // Twelve bytes hold three words: the colour count, 2, followed by the two colours. The block
    // comes from the default allocator because removing the object gives it back there.
    auto* colors = static_cast<u32*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 12));
    colors[0] = 2;
    colors[1] = 0x11223344;
    colors[2] = 0x55667788;
    v->pul_VertexColors = colors;
    v->c_Level = 3;
    OBJ_tdst_BehaviourParts* b = src_->pst_Behaviour;
    b->uw_AIFlags = 0x1234;
    b->uw_InitBehaviourFlags = 0x4321;
    b->uc_AIPriority = 40;
    b->w_LinkIndex1 = 5;
    // The record is 22 words, 88 bytes, and aul_Tail[10] is the last of them, so a copy that stops
    // short loses the 77.
    auto* extra = static_cast<OBJ_tdst_ExtraData*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 88));
    std::memset(extra, 0, 88);
    extra->aul_Tail[10] = 77;
    b->pst_ExtraData = extra;
    OBJ_tdst_ExtraMatrices* em = src_->pst_Body->pst_ExtraMatrices;
    // A matrix takes 68 bytes: sixteen floats and the type word. The second element gets the
    // distinctive translation, which shows that the copy covers more than the first.
    auto* array = static_cast<MATH_tdst_Matrix*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 2 * 68));
    MATH_SetIdentityMatrix(&array[0]);
    MATH_SetIdentityMatrix(&array[1]);
    array[1].T = {9, 9, 9};
    em->p_Array = array;
    em->ul_Count = 2;
    src_->pst_Body->pst_Hierarchy->pst_Father = src_;  // any object will do
    src_->pst_BV->st_GeoMax = {3, 3, 3};
    src_->pst_BV->st_Max = {1, 1, 1};
  }
  // The flush must come between the removal and the count. Visuals of duplicates still waiting for
  // deletion would otherwise be counted as live blocks.
  void TearDown() override {
    OBJ_GameObject_Remove(src_, 0);
    WOR_FlushDeferredDeletions(1);  // duplicates are generated: their visuals wait
    EXPECT_EQ(LiveBlocks(), before_);
  }
  u32 before_ = 0;
  OBJ_tdst_GameObject* src_ = nullptr;
};

TEST_F(Duplicate, CopiesTheRecordAndItsParts) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Duplicate(nullptr, src_, false, false, nullptr);
  // The source word is 0x6D7040. Adding 0x20000 gives 0x6F7040 and dropping 0x40000 leaves
  // 0x6B7040.
  EXPECT_EQ(o->ul_IdentityFlags, (src_->ul_IdentityFlags | 0x20000) & ~0x40000u);
  EXPECT_EQ(o->uc_Marks, 0x0F);
  EXPECT_EQ(o->uc_UserFlags, 0x5A);
  EXPECT_EQ(o->uc_VisiCoef, 9);
  // File bits, 0x800000, the always-copied bits and the ready bit.
  EXPECT_EQ(o->ul_StatusFlags, 0x0080FF00u | 0x40000u | 0x1000000u | 0x2000000u | 0x80u);
  MATH_tdst_Matrix* m = o->pst_Matrix;
  EXPECT_EQ(m[0].T.z, 3.0f);
  EXPECT_EQ(m[1].T.x, 4.0f);
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
  EXPECT_EQ(v->c_Level, 3);
  ASSERT_NE(v->pul_VertexColors, nullptr);
  // Both objects free their colours on removal, so a shared pointer would be released twice. The
  // copy needs another address with the same contents; the extra data and the matrix array are
  // held to the same rule.
  EXPECT_NE(v->pul_VertexColors.get(), OBJ_pst_GetVisual(src_)->pul_VertexColors.get());
  EXPECT_EQ(v->pul_VertexColors.get()[2], 0x55667788u);
  OBJ_tdst_BehaviourParts* b = o->pst_Behaviour;
  EXPECT_EQ(b->uw_AIFlags, 0x1234);
  EXPECT_EQ(b->uw_InitBehaviourFlags, 0x4321);
  EXPECT_EQ(b->uc_AIPriority, 40);
  // The source has 5 in w_LinkIndex1, yet the copy starts at -1: its place in the links is not
  // inherited.
  EXPECT_EQ(b->w_LinkIndex1, -1);
  EXPECT_EQ(b->w_LinkIndex2, -1);
  ASSERT_NE(b->pst_ExtraData, nullptr);
  EXPECT_NE(b->pst_ExtraData.get(), src_->pst_Behaviour->pst_ExtraData.get());
  EXPECT_EQ(b->pst_ExtraData->aul_Tail[10], 77u);
  OBJ_tdst_ExtraMatrices* em = o->pst_Body->pst_ExtraMatrices;
  EXPECT_EQ(em->ul_Count, 2u);
  EXPECT_NE(em->p_Array.get(), src_->pst_Body->pst_ExtraMatrices->p_Array.get());
  EXPECT_EQ(static_cast<MATH_tdst_Matrix*>(em->p_Array.get())[1].T.y, 9.0f);
  // The father is a reference to another object, not an owned part, so the pointer itself is
  // copied.
  EXPECT_EQ(o->pst_Body->pst_Hierarchy->pst_Father.get(), src_);
  EXPECT_EQ(o->pst_BV->st_GeoMax.y, 3.0f);
  EXPECT_EQ(o->pst_BV->st_Max.x, 1.0f);
  OBJ_GameObject_Remove(o, 0);
}

// The fourth argument asks for the initial status bits and the last for a position. The other test
// passes false and null, and its expected status contains neither bit of 0x60000000.
TEST_F(Duplicate, InitialStatusAndPositionOnRequest) {
  MATH_tdst_Vector at{7, 8, 9};
  OBJ_tdst_GameObject* o = OBJ_GameObject_Duplicate(nullptr, src_, false, true, &at);
  EXPECT_EQ(o->ul_StatusFlags & 0x60000000u, 0x60000000u);
  MATH_tdst_Matrix* m = o->pst_Matrix;
  // The source has 0x10000 and therefore two matrices; the requested position must reach both,
  // replacing (1,2,3) and (4,5,6).
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m[i].T.x, 7.0f);
    EXPECT_EQ(m[i].T.z, 9.0f);
  }
  OBJ_GameObject_Remove(o, 0);
}

// A mark is a bit compared with the parity of the pass number, which saves clearing it between
// passes. Marked on pass 4 it holds for 4 and 6 but not for 5; marking on pass 5 clears the bit,
// and a clear bit reads as marked on an odd pass. A mark two passes old thus looks current.
TEST(GameObject, FrameMarksFollowThePassParity) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  OBJ_SetFrameMark(o, 4, OBJ_C_Mark_DynaPass);
  EXPECT_EQ(OBJ_IsFrameMarkSet(o, 4, OBJ_C_Mark_DynaPass), 1);
  EXPECT_EQ(OBJ_IsFrameMarkSet(o, 6, OBJ_C_Mark_DynaPass), 1);
  EXPECT_EQ(OBJ_IsFrameMarkSet(o, 5, OBJ_C_Mark_DynaPass), 0);
  EXPECT_EQ(OBJ_IsFrameMarkSet(o, 4, OBJ_C_Mark_AIPass), 0);
  OBJ_SetFrameMark(o, 5, OBJ_C_Mark_DynaPass);
  EXPECT_EQ(OBJ_IsFrameMarkSet(o, 5, OBJ_C_Mark_DynaPass), 1);
  EXPECT_EQ(o->uc_Marks, 0);
  // Here an odd number sets the masked bits and an even one clears them, the reverse of what
  // OBJ_SetFrameMark leaves in the byte: 0xE0 without 0x60 is 0x80.
  OBJ_SetMarkBits(o, 3, 0xE0);
  EXPECT_EQ(o->uc_Marks, 0xE0);
  OBJ_SetMarkBits(o, 2, 0x60);
  EXPECT_EQ(o->uc_Marks, 0x80);
  EXPECT_EQ(OBJ_IsFrameMarkSet(nullptr, 4, 0x20), 0);
  OBJ_GameObject_Remove(o, 0);
}

// The fathers form a chain from bone2 through bone1 to owner, so finding the owner takes two steps
// up. An object that is no bone is its own owner, and a null object has no father.
TEST(GameObject, Accessors) {
  OBJ_tdst_GameObject* bone1 = OBJ_GameObject_Create(0x401001);
  OBJ_tdst_GameObject* bone2 = OBJ_GameObject_Create(0x401001);
  OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(0x1000 | 0x4000);
  bone2->pst_Body->pst_Hierarchy->pst_Father = bone1;
  bone1->pst_Body->pst_Hierarchy->pst_Father = owner;
  EXPECT_EQ(OBJ_GetBoneOwner(bone2), owner);
  EXPECT_EQ(OBJ_GetBoneOwner(owner), owner);
  EXPECT_EQ(OBJ_HasFather(bone2), 1);
  EXPECT_EQ(OBJ_HasFather(owner), 0);
  EXPECT_EQ(OBJ_HasFather(nullptr), 0);
  EXPECT_EQ(OBJ_GetGraphicObject(owner), nullptr);
  static GRO_tdst_Type row{1};
  static GRO_tdst_Object geo;  // static: held through a 4-byte word
  geo.pst_Type = &row;
  OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geo;
  EXPECT_EQ(OBJ_GetGraphicObject(owner), &geo);
  EXPECT_EQ(OBJ_GetGraphicObject(bone1), nullptr);
  // The static record is detached before the removal, which must not be given a graphic object
  // that lives outside engine memory.
  OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
  for (auto* o : {bone1, bone2, owner}) OBJ_GameObject_Remove(o, 0);
}

TEST(GameObject, BehaviourPartOnDemand) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  OBJ_tdst_BehaviourParts* b = OBJ_EnsureBehaviourParts(o);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(o->ul_IdentityFlags, 0x2000u);
  EXPECT_EQ(b->uc_AIPriority, 127);
  EXPECT_EQ(OBJ_EnsureBehaviourParts(o), b);  // kept when present
  OBJ_GameObject_Remove(o, 0);
}

TEST(SoundSlots, PlayPurgeAndOffsets) {
  OBJ_SoundSlots_Create();
  ASSERT_NE(OBJ_GetAttachedSoundSlots(), nullptr);
  for (u32 i = 0; i < OBJ_C_SoundSlotCount; ++i) {
    EXPECT_EQ(OBJ_gpst_AttachedSoundSlots[i].pst_Object, nullptr);
    EXPECT_EQ(OBJ_gpst_AttachedSoundSlots[i].l_PlayId, -1);
  }
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  o->pst_Matrix->T = {10, 0, 0};
  // Starting from ones makes the zeroing visible: with no slot holding the object, the offset must
  // be written as zero and not left alone.
  MATH_tdst_Vector out{1, 1, 1};
  OBJ_SoundSlots_GetOffset(o, &out);
  EXPECT_EQ(out.x, 0.0f);
  // Fill the slots by hand: the play call itself belongs to the sound engine.
  OBJ_gpst_AttachedSoundSlots[1].pst_Object = o;
  OBJ_gpst_AttachedSoundSlots[1].st_Offset = {1, 2, 3};
  OBJ_SoundSlots_GetOffset(o, &out);
  EXPECT_EQ(out.y, 2.0f);
  MATH_tdst_Vector at{12, 0, 0};
  EXPECT_FALSE(OBJ_SoundSlots_PlayAt(5, nullptr, &at));
  OBJ_SoundSlots_Reset();
  EXPECT_EQ(OBJ_gpst_AttachedSoundSlots[1].pst_Object, nullptr);
  OBJ_SoundSlots_Destroy();
  EXPECT_EQ(OBJ_GetAttachedSoundSlots(), nullptr);
  OBJ_GameObject_Remove(o, 0);
}

}  // namespace

namespace {

TEST(WindReceiver, TwoSourceSlots) {
  u32 before = LiveBlocks();
  // Whole wind sources: the receiver reads their wind.
  void* a = MEM_AllocZeroed(sizeof(MDF_tdst_WindSource));
  void* b = MEM_AllocZeroed(sizeof(MDF_tdst_WindSource));
  void* c = MEM_AllocZeroed(sizeof(MDF_tdst_WindSource));
  // Each source's count starts with its modifier's own reference.
  for (void* p : {a, b, c}) static_cast<MDF_tdst_WindSource*>(p)->l_RefCount = 1;
  static_cast<MDF_tdst_WindSource*>(a)->st_Wind = {1, 0, 0};
  static_cast<MDF_tdst_WindSource*>(b)->st_Wind = {0, 3, 0};
  auto* r = new OBJ_WindReceiverDouble;
  EXPECT_EQ(r->GetKind(), 2);
  MATH_tdst_Vector out;
  EXPECT_FALSE(r->GetPosition(&out));
  EXPECT_EQ(r->AddSource(a), 2);
  EXPECT_EQ(r->ap_Sources[1].get(), a);  // the last free slot
  // The return value tells the cases apart: 2 when a slot is newly taken, 1 when the source was
  // already held. Free slots are filled from the last one down, so a sits in slot 1 and b in slot
  // 0.
  EXPECT_EQ(r->AddSource(a), 1);         // already held: its slot
  EXPECT_EQ(r->AddSource(b), 2);
  EXPECT_EQ(r->ap_Sources[0].get(), b);
  EXPECT_TRUE(r->GetPosition(&out));  // the mean of the two winds
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.y, 1.5f);
  EXPECT_EQ(out.z, 0.0f);
  EXPECT_EQ(r->AddSource(c), 2);  // both taken: slot 0 is replaced
  EXPECT_EQ(r->ap_Sources[0].get(), c);
  r->RemoveSource(a);
  EXPECT_EQ(r->ap_Sources[1], nullptr);
  // Refresh must do two things here: let go of c, still held in slot 0, and bring the scan
  // position back from 3 to 0.
  r->ul_ScanSlot = 3;
  r->Refresh();
  EXPECT_EQ(r->ap_Sources[0], nullptr);
  EXPECT_EQ(r->ul_ScanSlot, 0u);
  EXPECT_FALSE(r->GetPosition(&out));

  // Receivers live in engine memory and go with their object.
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject);
  // From here on the object owns the receiver, and its removal deletes it. The single-source
  // receiver below is attached to nothing, so the test deletes that one.
  o->pst_Behaviour->pst_WindReceiver = r;
  auto* single = new OBJ_WindReceiverSingle;
  EXPECT_EQ(single->GetKind(), 1);
  EXPECT_FALSE(single->GetPosition(&out));
  single->Refresh();  // no target: holds nothing
  EXPECT_EQ(single->p_Source, nullptr);
  delete single;
  OBJ_tdst_GameObject* base = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject);
  base->pst_Behaviour->pst_WindReceiver = new OBJ_WindReceiver;
  EXPECT_EQ(base->pst_Behaviour->pst_WindReceiver->GetKind(), 0);
  OBJ_GameObject_Remove(o, 0);
  OBJ_GameObject_Remove(base, 0);
  for (void* p : {a, b, c}) MEM_Free(p);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace

namespace {

// The object stands at (10,0,0) with a quarter turn and the sound plays at (10,2,0). The slot
// stores an offset in object space, so transforming it by the object's matrix must return the
// world position.
TEST(SoundSlots, PlayKeepsThePositionInTheObjectSpace) {
  OBJ_SoundSlots_Create();
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  MATH_MakeRotationZ(o->pst_Matrix, 1.5707964f, 1);
  o->pst_Matrix->T = {10, 0, 0};
  // Writing T does not touch the type word, so the translation bit is added by hand to match.
  o->pst_Matrix->lType |= MATH_Ci_Translation;
  MATH_tdst_Vector at{10, 2, 0};
  ASSERT_TRUE(OBJ_SoundSlots_PlayAt(3, o, &at));
  EXPECT_EQ(OBJ_gpst_AttachedSoundSlots[3].pst_Object.get(), o);  // the last free slot
  MATH_tdst_Vector offset, back;
  OBJ_SoundSlots_GetOffset(o, &offset);
  MATH_TransformVertex(&back, o->pst_Matrix, &offset);
  EXPECT_NEAR(back.x, 10.0f, 1e-5f);
  EXPECT_NEAR(back.y, 2.0f, 1e-5f);
  // A rotation keeps lengths: the sound is 2 units away, so the squared offset is 4 whichever way
  // the object faces.
  EXPECT_NEAR(offset.x * offset.x + offset.y * offset.y, 4.0f, 1e-5f);
  OBJ_SoundSlots_Destroy();
  OBJ_GameObject_Remove(o, 0);
}

// The worlds are blocks that are never filled in, as nothing but their addresses is compared. They
// are freed after the objects that point to them.
TEST(GameObject, JoiningAnotherObjectsWorld) {
  auto* w1 = static_cast<WOR_tdst_World*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 64));
  auto* w2 = static_cast<WOR_tdst_World*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), 64));
  OBJ_tdst_GameObject* a = OBJ_GameObject_Create(0);
  OBJ_tdst_GameObject* b = OBJ_GameObject_Create(0);
  a->pst_World = w1;
  OBJ_JoinWorldOf(a, b);  // b has no world: nothing
  EXPECT_EQ(a->pst_World.get(), w1);
  b->pst_World = w2;
  OBJ_JoinWorldOf(a, b);
  EXPECT_EQ(a->pst_World.get(), w2);
  OBJ_GameObject_Remove(a, 0);
  OBJ_GameObject_Remove(b, 0);
  MEM_Free(w1);
  MEM_Free(w2);
}

// Changing the count replaces the array but keeps the list record, so pointers to the list stay
// valid while pointers into the old array do not. The closing count shows that the array of three
// was released.
TEST(GameObject, ExtraMatrixCountReplacesTheArray) {
  u32 before = LiveBlocks();
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x1000 | 0x200000);
  OBJ_SetExtraMatrixCount(o, 3, false);
  OBJ_tdst_ExtraMatrices* list = o->pst_Body->pst_ExtraMatrices;
  EXPECT_EQ(list->ul_Count, 3u);
  ASSERT_NE(list->p_Array, nullptr);
  EXPECT_EQ(static_cast<MATH_tdst_Matrix*>(list->p_Array.get())[2].T.x, 0.0f);
  OBJ_SetExtraMatrixCount(o, 5, false);  // the old array is given back
  EXPECT_EQ(o->pst_Body->pst_ExtraMatrices.get(), list);
  EXPECT_EQ(list->ul_Count, 5u);
  OBJ_GameObject_Remove(o, 0);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace

}  // namespace game_object_test
