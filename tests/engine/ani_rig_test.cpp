// A small rig loaded from its files into a world: three bones, two actions
// and a transition that blends one into the other.
#include <gtest/gtest.h>

#include <cmath>

#include "ani/ani_writer.h"
#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/eve/eve.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

namespace ani_rig_test {

namespace {

using anitool::RigKeys;
using anitool::RigOptions;

constexpr float kFrame = 1.0f / 60.0f;
const float kHalf = std::sqrt(0.5f);

class Rig : public bigtest::BigTest {
 protected:
  void TearDown() override {
    Close();
    BigTest::TearDown();
  }

  void OpenRig(const RigOptions& options = {}) {
    bigtool::BigFileBuilder b;
    for (auto& [key, bytes] : anitool::RigFiles(keys_, options)) b.AddFile(key, bytes);
    Open(b);
  }
  // Loads the owner and prepares it in a fresh world.
  void Load() {
    world_ = WOR_World_New();
    WOR_World_Init(world_, 16, true);
    WOR_gpst_CurrentWorld = world_;
    WOR_gpst_ContainerWorld = world_;
    P32<void> slot;
    LOA_AddRequest(keys_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    owner_ = static_cast<OBJ_tdst_GameObject*>(slot.get());
    ASSERT_NE(owner_, nullptr);
    WOR_PrepareObject(world_, owner_, false, true);
    owner_->ul_StatusFlags |= OBJ_C_StatusFlag_InDisplayList | OBJ_C_StatusFlag_Ready;
    owner_->ul_StatusFlags &= ~OBJ_C_StatusFlag_NotDrawnYet;
    anim_ = OBJ_pst_GetAnim(owner_);
  }
  void Close() {
    if (owner_) {
      if (world_) WOR_DetachObject(world_, owner_);
      OBJ_GameObject_Remove(owner_, 0);
    }
    owner_ = nullptr;
    if (world_) WOR_FreeWorld(world_);
    WOR_FlushDeferredDeletions(1);
    world_ = nullptr;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
  }
  // One frame of the world's animation pass and skeleton refresh.
  void Frame() {
    ENG_gf_FrameTime = kFrame;
    ANI_UpdateObject(owner_);
    ANI_UpdateSkeleton(owner_);
  }
  MATH_tdst_Matrix* BoneMatrix(u32 i) {
    return static_cast<MATH_tdst_Matrix*>(owner_->pst_Body->pst_ExtraMatrices->p_Array.get()) + i;
  }

  RigKeys keys_ = anitool::DemoRigKeys();
  WOR_tdst_World* world_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  ANI_tdst_Anim* anim_ = nullptr;
};

TEST_F(Rig, LoadsWithItsSkeletonKitAndShape) {
  OpenRig();
  Load();
  ASSERT_NE(anim_, nullptr);
  EXPECT_EQ(ANI_GetBoneCount(owner_), 3u);
  ASSERT_NE(anim_->pst_ActionKit.get(), nullptr);
  EXPECT_EQ(anim_->pst_ActionKit->uw_NbActions, 2);
  EXPECT_EQ(anim_->uw_CurrentAction, 0);
  EXPECT_TRUE(anim_->uc_LayerFlags & ANI_C_Layer0);
  EXPECT_EQ(owner_->pst_Body->pst_ExtraMatrices->ul_Count, 3u);
  // The bones are the owner's own copies, fathered in a chain.
  OBJ_tdst_GameObject* b0 = ANI_GetBone(owner_, 0);
  OBJ_tdst_GameObject* b1 = ANI_GetBone(owner_, 1);
  ASSERT_TRUE(b0 && b1);
  EXPECT_EQ(OBJ_pst_GetHierarchy(b0)->pst_Father.get(), owner_);
  EXPECT_EQ(OBJ_pst_GetHierarchy(b1)->pst_Father.get(), b0);
  EXPECT_TRUE(b1->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone);
  EXPECT_EQ(ANI_GetBoneByChannel(owner_, 2), ANI_GetBone(owner_, 2));
  EXPECT_EQ(ANI_GetSkeletonOwner(ANI_GetBone(owner_, 2)), owner_);
  // Rest pose: the chain runs up Y.
  Frame();
  EXPECT_NEAR(BoneMatrix(2)->T.x, 0.0f, 1e-4f);
  EXPECT_NEAR(BoneMatrix(2)->T.y, 3.0f, 1e-4f);
}

TEST_F(Rig, TheDemoRigKeepsItsKeysAndBoneVisuals) {
  OpenBytes(bigtest::ToString(bigtool::DemoBigfile()));
  P32<void> slot;
  LOA_AddRequest(keys_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
  LOA_Resolve();
  auto* owner = static_cast<OBJ_tdst_GameObject*>(slot.get());
  ASSERT_NE(owner, nullptr);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner);
  ASSERT_NE(a, nullptr);
  // Before world initialisation the part holds the file's keys.
  EXPECT_EQ(a->st_SkeletonModel.ul_Key, keys_.skeleton);
  EXPECT_EQ(a->st_Shape.ul_Key, keys_.shape);
  EXPECT_EQ(a->apst_Layers[0].ul_Key, 0xFFFFFFFFu);
  ASSERT_EQ(a->ul_NbBoneVisuals, 3u);
  EXPECT_EQ(a->apst_BoneVisuals.get()[1]->ul_DrawMask, 0x00F00041u);
  ASSERT_NE(a->pst_ActionKit.get(), nullptr);
  // In a world the bones take the file's visuals.
  owner_ = owner;
  world_ = WOR_World_New();
  WOR_World_Init(world_, 16, true);
  WOR_gpst_CurrentWorld = world_;
  WOR_gpst_ContainerWorld = world_;
  WOR_PrepareObject(world_, owner_, false, true);
  for (u32 i = 0; i < 3; ++i) {
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(ANI_GetBone(owner_, i));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0x00F00040u | i);
  }
  EXPECT_EQ(a->apst_BoneVisuals.get(), nullptr);
  EXPECT_EQ(a->pst_ShapeModel->uw_RefCount, 1);
}

TEST_F(Rig, ABlendedTransitionMixesTheBonesByHand) {
  OpenRig();
  Load();
  Frame();
  Frame();
  ACT_SetAction(owner_, 1, 0, nullptr);
  EXPECT_EQ(anim_->uw_CurrentAction, 1);
  EXPECT_TRUE(anim_->uc_LayerFlags & ANI_C_BlendOut);
  // Five frames of a 10-frame blend: half way, bone 1 has turned 45 degrees.
  for (int i = 0; i < 5; ++i) Frame();
  ASSERT_TRUE(anim_->uc_LayerFlags & ANI_C_BlendOut);
  const MATH_tdst_Matrix* m1 = BoneMatrix(1);
  EXPECT_NEAR(m1->I.x, kHalf, 2e-3f);
  EXPECT_NEAR(m1->I.y, kHalf, 2e-3f);
  EXPECT_NEAR(m1->T.y, 2.0f, 1e-3f);
  const MATH_tdst_Matrix* m2 = BoneMatrix(2);
  EXPECT_NEAR(m2->T.x, -kHalf, 2e-3f);
  EXPECT_NEAR(m2->T.y, 2.0f + kHalf, 2e-3f);
  // The global matrices follow (the owner stands at the origin).
  EXPECT_NEAR(OBJ_pst_GetAbsoluteMatrix(ANI_GetBone(owner_, 2))->T.x, -kHalf, 2e-3f);
  // Once the blend is over, the new pose alone: a quarter turn.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_FALSE(anim_->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_NEAR(BoneMatrix(2)->T.x, -1.0f, 2e-3f);
  EXPECT_NEAR(BoneMatrix(2)->T.y, 2.0f, 2e-3f);
}

TEST_F(Rig, BlendTimesFollowTheBlendCodes) {
  struct Case {
    u8 code;
    int frames;  // frames until the blend-out stops
  } cases[] = {{0x01, 2}, {0x09, 10}, {0x45, 6}, {0xC3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RigOptions o;
    o.blendFrames = c.code;
    OpenRig(o);
    Load();
    Frame();
    ACT_SetAction(owner_, 1, 0, nullptr);
    int n = 0;
    while ((anim_->uc_LayerFlags & ANI_C_BlendOut) && n < 100) {
      Frame();
      ++n;
    }
    EXPECT_EQ(n, c.frames);
    Close();
    BIG_Close();
    opened_ = false;
    LOA_CloseTables();
    LOA_InitTables();
  }
}

TEST_F(Rig, AChangeRequestedByAnEventIsAppliedInTheSameFrame) {
  OpenRig();
  Load();
  Frame();
  EVE_gb_WorldUpdate = 1;
  EXPECT_EQ(ACT_SetAction(owner_, 1, 0, nullptr), 0);
  EVE_gb_WorldUpdate = 0;
  EXPECT_EQ(anim_->uw_CurrentAction, 0);
  EXPECT_EQ(anim_->uc_PendingFrequency, 255);
  Frame();
  EXPECT_EQ(anim_->uw_CurrentAction, 1);
  EXPECT_EQ(anim_->uc_PendingFrequency, 0);
}

TEST_F(Rig, SettingTheRunningActionAgainNeedsForce) {
  OpenRig();
  Load();
  Frame();
  EXPECT_EQ(ACT_SetAction(owner_, 0, 0, nullptr), 0);
  EXPECT_FALSE(anim_->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_EQ(ACT_SetAction(owner_, static_cast<i32>(0x80000000u), 0, nullptr), 1);
  // An index outside the kit is ignored.
  EXPECT_EQ(ACT_SetAction(owner_, 7, 0, nullptr), 0);
  EXPECT_EQ(anim_->uw_CurrentAction, 0);
}

// A world reset puts the animation part back as loaded: no actions, item
// and repeat 0, only layer 0 kept and restarted, a lent skeleton returned;
// the display flags get 0x08 and lose the first script link with 0x10.
TEST_F(Rig, ReinitPutsTheAnimationBackAsLoaded) {
  for (const u8 display : {u8{0x10}, u8{0x00}}) {
    SCOPED_TRACE(display);
    OpenRig();
    Load();
    Frame();
    ACT_SetAction(owner_, 1, 0, nullptr);
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_EQ(anim_->uw_CurrentAction, 1);
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(anim_, 0);
    ASSERT_NE(l0, nullptr);
    float before = 0;
    EVE_GetTrackTime(l0->st_Blend.dst_Entries.get(), 0, &before, nullptr);
    ASSERT_GT(before, 0.0f);
    GRP_tdst_Group* skeleton = anim_->pst_Skeleton.get();
    anim_->pst_SavedSkeleton = skeleton;  // as when lent out
    anim_->pst_Skeleton = nullptr;
    anim_->uc_CurrentItem = 1;
    anim_->uc_RepeatLeft = 3;
    anim_->uw_TargetAction = 1;
    anim_->st_Transition.uw_Action = 1;
    anim_->uc_LayerFlags = ANI_C_Layer0 | ANI_C_BlendOut | 0x0C;
    anim_->uc_DisplayFlags = display;
    anim_->pst_RefObject1 = owner_;
    ANI_Reinit(owner_);
    EXPECT_EQ(anim_->uw_CurrentAction, 0xFFFF);
    EXPECT_EQ(anim_->uw_TargetAction, 0xFFFF);
    EXPECT_EQ(anim_->st_Transition.uw_Action, 0xFFFF);
    EXPECT_EQ(anim_->uc_CurrentItem, 0);
    EXPECT_EQ(anim_->uc_RepeatLeft, 0);
    EXPECT_EQ(anim_->uc_LayerFlags, ANI_C_Layer0);
    float after = -1;
    EVE_GetTrackTime(l0->st_Blend.dst_Entries.get(), 0, &after, nullptr);
    EXPECT_EQ(after, 0.0f);
    EXPECT_EQ(anim_->pst_Skeleton.get(), skeleton);
    EXPECT_EQ(anim_->pst_SavedSkeleton.get(), nullptr);
    EXPECT_EQ(anim_->uc_DisplayFlags, display | 0x08);
    EXPECT_EQ(anim_->pst_RefObject1.get(), display ? nullptr : owner_);
    anim_->pst_RefObject1 = nullptr;
    Close();
  }
}

TEST_F(Rig, LookAtGivesUpAfterFiveCalls) {
  OpenRig();
  Load();
  Frame();
  const MATH_tdst_Vector target{5, 5, 0};
  OBJ_tdst_GameObject* head = ANI_GetBone(owner_, 0);
  // The rig's items do not allow looking: the bones return to the
  // animation for five calls, then nothing is done.
  for (int i = 1; i <= 4; ++i) {
    ANI_LookAt(owner_, &target, 1.0f, 1, 0, 0, 0, 0);
    EXPECT_EQ(anim_->uc_LookAtCounter, i);
  }
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(head), 0.5f);
  MATH_tdst_Matrix before = *OBJ_pst_GetAbsoluteMatrix(head);
  ANI_LookAt(owner_, &target, 1.0f, 1, 0, 0, 0, 0);
  EXPECT_EQ(anim_->uc_LookAtCounter, 5);
  EXPECT_GT(std::fabs(OBJ_pst_GetAbsoluteMatrix(head)->I.x - before.I.x), 1e-3f);
  MATH_RotateGlobalZ(OBJ_pst_GetAbsoluteMatrix(head), 0.5f);
  before = *OBJ_pst_GetAbsoluteMatrix(head);
  for (int i = 0; i < 3; ++i) ANI_LookAt(owner_, &target, 1.0f, 1, 0, 0, 0, 0);
  EXPECT_EQ(anim_->uc_LookAtCounter, 6);
  EXPECT_EQ(std::memcmp(&before, OBJ_pst_GetAbsoluteMatrix(head), sizeof before), 0);
}

TEST_F(Rig, ALoopedSkeletonIsRefused) {
  RigOptions o;
  o.loopedFathers = true;
  OpenRig(o);
  Load();
  ASSERT_NE(anim_, nullptr);
  EXPECT_EQ(anim_->pst_Skeleton.get(), nullptr);
  EXPECT_EQ(ANI_GetSkeletonOwner(owner_), owner_);
  Frame();  // plays nothing, never walks the loop
}

TEST_F(Rig, DuplicatesOwnTheirBonesAndShareTheShape) {
  OpenRig();
  Load();
  OBJ_tdst_GameObject* copy = OBJ_GameObject_Duplicate(world_, owner_, true, false, nullptr);
  ANI_tdst_Anim* c = OBJ_pst_GetAnim(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ANI_GetBoneCount(copy), 3u);
  EXPECT_NE(ANI_GetBone(copy, 0), ANI_GetBone(owner_, 0));
  EXPECT_EQ(OBJ_pst_GetHierarchy(ANI_GetBone(copy, 0))->pst_Father.get(), copy);
  EXPECT_EQ(c->pst_ShapeModel.get(), anim_->pst_ShapeModel.get());
  EXPECT_EQ(anim_->pst_ShapeModel->uw_RefCount, 2);
  WOR_DetachObject(world_, copy);
  OBJ_GameObject_Remove(copy, 0);
  EXPECT_EQ(anim_->pst_ShapeModel->uw_RefCount, 1);
  Frame();
}

}  // namespace

}  // namespace ani_rig_test

namespace ani_rig_test {

namespace {

// An object drawn again elsewhere (the redraw effect moves its matrix, then
// prepares it for display and queues its bones) has its bones' global
// matrices where it now stands, in its pose of the moment.
TEST_F(Rig, PrepareDisplayPutsTheBonesWhereTheObjectNowStands) {
  OpenRig();
  Load();
  Frame();
  OBJ_tdst_GameObject* tip = ANI_GetBone(owner_, 2);
  ASSERT_NE(tip, nullptr);
  const MATH_tdst_Vector at = tip->pst_Matrix->T;
  const MATH_tdst_Vector ownerAt = OBJ_pst_GetAbsoluteMatrix(owner_)->T;
  const MATH_tdst_Matrix saved = *OBJ_pst_GetAbsoluteMatrix(owner_);
  OBJ_pst_GetAbsoluteMatrix(owner_)->T = MATH_tdst_Vector{ownerAt.x + 10.0f, ownerAt.y, ownerAt.z - 4.0f};
  OBJ_pst_GetAbsoluteMatrix(owner_)->lType |= MATH_Ci_Translation;
  ANI_PrepareDisplay(owner_);
  EXPECT_NEAR(tip->pst_Matrix->T.x, at.x + 10.0f, 1e-4f);
  EXPECT_NEAR(tip->pst_Matrix->T.y, at.y, 1e-4f);
  EXPECT_NEAR(tip->pst_Matrix->T.z, at.z - 4.0f, 1e-4f);
  // Put back, the bones follow again; objects without animation are left.
  *OBJ_pst_GetAbsoluteMatrix(owner_) = saved;
  ANI_PrepareDisplay(owner_);
  EXPECT_NEAR(tip->pst_Matrix->T.x, at.x, 1e-4f);
  ANI_PrepareDisplay(nullptr);
  ANI_PrepareDisplay(tip);
}

}  // namespace

}  // namespace ani_rig_test
