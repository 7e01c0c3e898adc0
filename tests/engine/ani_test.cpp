// Animation layers, blends, shapes and bone visuals, on records built in
// memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ani/ani_writer.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/light/light_vertex.h"
#include "support/live_blocks.h"

namespace ani_test {

namespace {

// An animation of one track with one event of the given length.
EVE_tdst_ListTracks* List(u16 frames) {
  auto* list = static_cast<EVE_tdst_ListTracks*>(MEM_AllocZeroed(sizeof(EVE_tdst_ListTracks)));
  auto* track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(sizeof(EVE_tdst_Track)));
  auto* event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
  event->uw_NumFrames = frames;
  track->dst_Event = event;
  track->uw_NbEvents = 1;
  track->w_TrackNumber = -1;
  list->dst_Track = track;
  list->uw_NbTracks = 1;
  list->ul_RefCount = 1;
  return list;
}

void FreeList(EVE_tdst_ListTracks* list) {
  MEM_Free(list->dst_Track->dst_Event.get());
  MEM_Free(list->dst_Track.get());
  MEM_Free(list);
}

class Blends : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims |
                                   OBJ_C_IdentityFlag_LayerExtension);
    layer_ = ANI_CreateLayer(owner_);
    blend_ = &layer_->st_Blend;
    blend_->f_Frequency = 60.0f;
  }
  void TearDown() override {
    ANI_FreeLayer(layer_, 0);
    for (EVE_tdst_ListTracks* l : lists_) FreeList(l);
    OBJ_GameObject_Remove(owner_, 0);
  }
  EVE_tdst_ListTracks* Anim(u16 frames) {
    lists_.push_back(List(frames));
    return lists_.back();
  }
  ANI_tdst_BlendEntry* E(u32 i) { return blend_->dst_Entries.get() + i; }

  OBJ_tdst_GameObject* owner_ = nullptr;
  ANI_tdst_Layer* layer_ = nullptr;
  ANI_tdst_Blend* blend_ = nullptr;
  std::vector<EVE_tdst_ListTracks*> lists_;
};

TEST(AniEase, Curves) {
  struct Case {
    float x;
    i32 in, out;
    float want;
  } cases[] = {
      {0.25f, 1, 1, 0.125f}, {0.75f, 1, 1, 0.875f}, {0.5f, 1, 1, 0.5f},  {1.5f, 1, 1, 1.5f},
      {0.5f, 1, 0, 0.25f},   {0.5f, 0, 1, 0.75f},   {0.3f, 0, 0, 0.3f},
  };
  for (const Case& c : cases) {
    float x = c.x;
    ANI_Ease(&x, c.in, c.out);
    EXPECT_FLOAT_EQ(x, c.want) << c.x << " " << c.in << c.out;
  }
}

TEST_F(Blends, ALayerOfAnExtendedObjectHasEightEntries) {
  EXPECT_TRUE(E(0)->uw_Flags & ANI_C_Entry_Multi);
  OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
  ANI_tdst_Layer* one = ANI_CreateLayer(plain);
  EXPECT_FALSE(one->st_Blend.dst_Entries->uw_Flags & ANI_C_Entry_Multi);
  // One entry ignores weights: it plays at the blend's frequency.
  ANI_BlendSetEntryAnim(one->st_Blend.dst_Entries.get(), Anim(30));
  one->st_Blend.dst_Entries->f_Weight = 0.2f;
  ANI_SetBlendFrequency(&one->st_Blend, 45.0f);
  EXPECT_FLOAT_EQ(one->st_Blend.dst_Entries->f_Frequency, 45.0f);
  ANI_FreeLayer(one, 0);
  OBJ_GameObject_Remove(plain, 0);
}

TEST_F(Blends, EntriesOfDifferentLengthsFinishTheirCyclesTogether) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_BlendSetEntryAnim(E(1), Anim(60));
  EXPECT_EQ(E(0)->uw_NbFrames, 30);
  EXPECT_EQ(E(1)->uw_NbFrames, 60);
  ANI_BlendSetEntryWeight(blend_, 1, 0.5f);
  EXPECT_FLOAT_EQ(E(0)->f_Weight, 0.5f);
  EXPECT_FLOAT_EQ(E(0)->f_Frequency, 40.0f);
  EXPECT_FLOAT_EQ(E(1)->f_Frequency, 80.0f);
  // Both cycles take 0.75 s.
  EXPECT_FLOAT_EQ(30.0f / E(0)->f_Frequency, 0.75f);
  EXPECT_FLOAT_EQ(60.0f / E(1)->f_Frequency, 0.75f);
  // Entries without animation play at 0; a blend frequency of 0 stops all.
  EXPECT_FLOAT_EQ(E(2)->f_Frequency, 0.0f);
  ANI_SetBlendFrequency(blend_, 0.0f);
  EXPECT_FLOAT_EQ(E(0)->f_Frequency, 0.0f);
  EXPECT_FLOAT_EQ(E(1)->f_Frequency, 0.0f);
}

TEST_F(Blends, NoWeightedLengthKeepsPlaybackFinite) {
  ANI_BlendSetEntryAnim(E(0), Anim(0));
  ANI_BlendSetEntryAnim(E(1), Anim(0));
  ANI_BlendSetEntryWeight(blend_, 1, 0.5f);
  EXPECT_FLOAT_EQ(E(0)->f_Frequency, 60.0f);
  EXPECT_FLOAT_EQ(E(1)->f_Frequency, 60.0f);
}

TEST_F(Blends, TheDominantEntry) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_BlendSetEntryAnim(E(1), Anim(30));
  struct Case {
    float w1;
    bool e0Dominant;
  } cases[] = {{0.4f, true}, {0.5f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    ANI_BlendSetEntryWeight(blend_, 1, c.w1);
    EXPECT_EQ((E(0)->uw_Flags & ANI_C_Entry_NotDominant) == 0, c.e0Dominant) << c.w1;
    EXPECT_EQ((E(1)->uw_Flags & ANI_C_Entry_NotDominant) != 0, c.e0Dominant) << c.w1;
  }
}

TEST_F(Blends, ARaisedEntryStartsAtEntryZerosFraction) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_BlendSetEntryAnim(E(1), Anim(60));
  E(1)->uw_Flags |= ANI_C_Entry_NeedsAlign;
  EVE_SetAllTracksTime(E(0), 0.25f);  // half way through 30 frames
  ANI_BlendSetEntryWeight(blend_, 1, 0.3f);
  float current = 0.0f;
  EVE_GetTrackTime(E(1), 0, &current, nullptr);
  EXPECT_FLOAT_EQ(current, 0.5f);  // half way through 60 frames
  EXPECT_FALSE(E(1)->uw_Flags & ANI_C_Entry_NeedsAlign);
}

TEST_F(Blends, SetTimeKeepsEveryEntryAtTheSameFraction) {
  ANI_BlendSetEntryAnim(E(0), Anim(60));
  ANI_BlendSetEntryAnim(E(3), Anim(30));
  ANI_SetBlendTime(blend_, 0.5f);
  float t0 = 0, t3 = 0;
  EVE_GetTrackTime(E(0), 0, &t0, nullptr);
  EVE_GetTrackTime(E(3), 0, &t3, nullptr);
  EXPECT_FLOAT_EQ(t0, 0.5f);
  EXPECT_FLOAT_EQ(t3, 0.25f);
}

TEST_F(Blends, SettingAnAnimationMarksItsTracks) {
  EVE_tdst_ListTracks* a = Anim(12);
  ANI_BlendSetEntryAnim(E(0), a);
  EXPECT_EQ(a->dst_Track->uw_Flags & 0x3, 0x3);
  EXPECT_TRUE(a->dst_Track->dst_Event->uw_Flags & EVE_C_EventFlag_RootMatrix);
  EXPECT_TRUE(E(0)->pst_States->uw_Flags & EVE_C_State_Running);
  ANI_BlendSetEntryAnim(E(0), nullptr);
  EXPECT_EQ(E(0)->pst_ListTracks.get(), nullptr);
  EXPECT_EQ(E(0)->uw_NbFrames, 0);
}

TEST_F(Blends, SwappingEntriesKeepsWeightsAndDropsAnimations) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_BlendSetEntryAnim(E(2), Anim(30));
  ANI_BlendSetEntryWeight(blend_, 2, 0.25f);
  auto* fresh = static_cast<ANI_tdst_BlendEntry*>(MEM_AllocZeroed(8 * sizeof(ANI_tdst_BlendEntry)));
  ANI_tdst_BlendEntry* old = blend_->dst_Entries.get();
  ANI_BlendSwapEntries(blend_, fresh);
  EXPECT_FLOAT_EQ(fresh[2].f_Weight, 0.25f);
  EXPECT_TRUE(fresh[0].uw_Flags & ANI_C_Entry_Multi);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(fresh[i].pst_ListTracks.get(), nullptr);
  ANI_tdst_Blend gone{old, 60.0f};
  ANI_BlendFree(&gone, 0);
}

TEST_F(Blends, ExtendedFormSwitches) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  OBJ_SetAnimLayersExtended(blend_, false, false);
  EXPECT_FALSE(E(0)->uw_Flags & ANI_C_Entry_Multi);
  EXPECT_EQ(E(0)->uw_NbFrames, 30);
  OBJ_SetAnimLayersExtended(blend_, true, false);
  EXPECT_TRUE(E(0)->uw_Flags & ANI_C_Entry_Multi);
  EXPECT_EQ(E(7)->pst_ListTracks.get(), nullptr);
}

TEST_F(Blends, EntryQueriesLookAtTheirOwnEntry) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  EXPECT_FALSE(ANI_BlendIsMulti(blend_));
  ANI_BlendSetEntryAnim(E(2), Anim(40));
  EXPECT_TRUE(ANI_BlendIsMulti(blend_));
  const bool want[8] = {true, false, true, false, false, false, false, false};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(ANI_BlendHasEntry(blend_, i), want[i]) << i;
  EXPECT_FALSE(ANI_BlendHasEntry(blend_, 8));
}

// A copy takes every entry's flags, length, frequency, weight, progress and
// animation; the destination keeps its own form bit.
TEST_F(Blends, ACopyKeepsTheEntriesFlagsAndValues) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_BlendSetEntryAnim(E(1), Anim(60));
  blend_->f_Frequency = 45.0f;
  E(1)->uw_Flags |= ANI_C_Entry_NeedsAlign | ANI_C_Entry_KeepWeight;
  E(0)->uw_Flags |= ANI_C_Entry_AtEnd;
  E(1)->f_Weight = 0.25f;
  E(1)->f_Frequency = 70.0f;
  E(1)->f_Progress = 9.0f;
  OBJ_tdst_GameObject* other = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims |
                                                     OBJ_C_IdentityFlag_LayerExtension);
  ANI_tdst_Layer* copy = ANI_CreateLayer(other);
  ANI_BlendCopy(&copy->st_Blend, blend_);
  ANI_tdst_BlendEntry* d = copy->st_Blend.dst_Entries.get();
  EXPECT_FLOAT_EQ(copy->st_Blend.f_Frequency, 45.0f);
  EXPECT_EQ(d[0].uw_Flags, E(0)->uw_Flags);
  EXPECT_EQ(d[1].uw_Flags, E(1)->uw_Flags);
  EXPECT_EQ(d[1].pst_ListTracks.get(), E(1)->pst_ListTracks.get());
  EXPECT_EQ(d[1].uw_NbFrames, 60);
  EXPECT_FLOAT_EQ(d[1].f_Weight, 0.25f);
  EXPECT_FLOAT_EQ(d[1].f_Frequency, 70.0f);
  EXPECT_FLOAT_EQ(d[1].f_Progress, 9.0f);
  ANI_FreeLayer(copy, 0);
  OBJ_GameObject_Remove(other, 0);
}

TEST_F(Blends, NoSkeletonPlaysNothing) {
  ANI_BlendSetEntryAnim(E(0), Anim(30));
  ANI_tdst_PlayContext ctx{owner_, OBJ_pst_GetAnim(owner_), layer_, 0.5f, 0};
  EXPECT_EQ(ANI_BlendPlay(blend_, &ctx), 0);
  EXPECT_FLOAT_EQ(ctx.f_Time, 0.0f);
  float t = 1.0f;
  EVE_GetTrackTime(E(0), 0, &t, nullptr);
  EXPECT_FLOAT_EQ(t, 0.0f);
}

// ---------------------------------------------------------------------------
// Shapes.

TEST(Shapes, HandWrittenFile) {
  const u8 bytes[] = {2, 0, 7, 1, 5, 9, 0xFD};
  ANI_tdst_Shape* s = ANI_ParseShape(bytes, sizeof bytes);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->uw_RefCount, 0);
  EXPECT_EQ(s->uw_NbEntries, 2);
  EXPECT_EQ(s->auc_Channel[0], 7);
  EXPECT_EQ(s->auc_Visual[0], 1);
  EXPECT_EQ(s->auc_Channel[5], 9);
  EXPECT_EQ(s->auc_Visual[5], -3);
  EXPECT_EQ(s->auc_Channel[1], 255);
  EXPECT_EQ(s->auc_Visual[63], -1);
  MEM_Free(s);
}

TEST(Shapes, CountsAndIndicesAreBounded) {
  // N = 70 reads 64 entries.
  std::vector<anitool::ShapeEntry> entries;
  for (u8 i = 0; i < 70; ++i) entries.push_back({static_cast<u8>(i % 64), static_cast<u8>(100 + i), 0});
  bigtool::Bytes file = anitool::ShapeFile(entries);
  ANI_tdst_Shape* s = ANI_ParseShape(file.data(), static_cast<u32>(file.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->uw_NbEntries, 64);
  EXPECT_EQ(s->auc_Channel[5], 105);  // entry 69 (bone 5) is past the 64 read
  MEM_Free(s);

  // Bone indices of 64 or more are not written.
  file = anitool::ShapeFile({{64, 1, 1}, {200, 2, 2}, {3, 4, 5}});
  std::vector<u8> guarded(file.begin(), file.end());
  s = ANI_ParseShape(guarded.data(), static_cast<u32>(guarded.size()));
  ASSERT_NE(s, nullptr);
  for (u32 i = 0; i < 64; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(s->auc_Channel[i], 255) << i;
    EXPECT_EQ(s->auc_Visual[i], -1) << i;
  }
  EXPECT_EQ(s->auc_Channel[3], 4);
  MEM_Free(s);

  // A file shorter than its count is refused.
  file = anitool::ShapeFile({{0, 1, 1}}, 2);
  EXPECT_EQ(ANI_ParseShape(file.data(), static_cast<u32>(file.size())), nullptr);
  EXPECT_EQ(ANI_ParseShape(nullptr, 0), nullptr);
}

// Graphic objects the candidates show (static: records referenced from
// 4-byte words).
GRO_tdst_Object go_[3];

// An animated owner with a skeleton of two bones; each bone has a group of
// candidate visuals.
class BoneVisuals : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    // The test holds one reference of each graphic object: the bones'
    // counted copies never take them to zero.
    for (int i = 0; i < 3; ++i) {
      GRO_Init(&go_[i], GRO_Cl_DataObject);
      go_[i].l_RefCount = 1;
    }
    owner_ = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
    a->uc_Flags |= ANI_C_Flag_Initialised;
    a->apst_Layers[0].ul_Key = 0;
    a->st_Shape.ul_Key = 0;
    a->st_SkeletonModel.ul_Key = 0;
    skeleton_ = GRP_Create();
    for (int b = 0; b < 2; ++b) {
      bones_[b] = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_Visu |
                       OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Bone);
      GRP_AddObject(skeleton_, bones_[b]);
      GRP_tdst_Group* candidates = GRP_Create();
      for (int c = 0; c < 3; ++c) {
        OBJ_tdst_GameObject* m = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        // As loaded: the candidate names its graphic object without
        // holding it.
        OBJ_pst_GetVisual(m)->pst_GraphicObject = &go_[c];
        OBJ_pst_GetVisual(m)->uc_VisualFlags |= OBJ_C_VisualFlag_Uncounted;
        GRP_AddObject(candidates, m);
      }
      GRP_ObjSetGroup(bones_[b], candidates);
      groups_.push_back(candidates);
    }
    skeleton_->ul_NbObjectsUsingMe = 1;
    a->pst_Skeleton = skeleton_;
    shape_ = ANI_CreateShape();
    shape_->uw_RefCount = 1;
    shape_->auc_Channel[0] = 10;
    shape_->auc_Channel[1] = 11;
    a->pst_ShapeModel = shape_;
    a->st_Shape.pst_Shape = shape_;
  }
  void TearDown() override {
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
    a->pst_Skeleton = nullptr;
    for (OBJ_tdst_GameObject* b : bones_) GRP_ObjDetachGroup(b, 0);
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    GRP_FreeGroupTable(skeleton_);
  }
  OBJ_tdst_GameObject* Make(u32 identity) {
    objects_.push_back(OBJ_GameObject_Create(identity));
    return objects_.back();
  }

  OBJ_tdst_GameObject* owner_ = nullptr;
  OBJ_tdst_GameObject* bones_[2] = {};
  GRP_tdst_Group* skeleton_ = nullptr;
  std::vector<GRP_tdst_Group*> groups_;
  std::vector<OBJ_tdst_GameObject*> objects_;
  ANI_tdst_Shape* shape_ = nullptr;
};

TEST_F(BoneVisuals, ChannelLookups) {
  EXPECT_EQ(ANI_GetBoneByChannel(owner_, 11), bones_[1]);
  EXPECT_EQ(ANI_GetBoneIndexByChannel(owner_, 11), 1);
  EXPECT_EQ(ANI_GetBoneByChannel(owner_, 99), nullptr);
  EXPECT_EQ(ANI_GetBoneIndexByChannel(owner_, 99), 255);
  EXPECT_EQ(ANI_GetBoneIndexByChannel(bones_[0], 10), 0);  // no animation part
}

TEST_F(BoneVisuals, HideShowAndChoose) {
  // A candidate: the bone shows member 2's graphic object.
  ANI_SetBoneVisual(owner_, 1, 2, 0);
  EXPECT_EQ(OBJ_GetGraphicObject(bones_[1]), &go_[2]);
  EXPECT_EQ(go_[2].l_RefCount, 2);  // the bone holds its copy
  EXPECT_EQ(shape_->auc_Visual[1], 2);
  // -3 hides the bone.
  ANI_SetBoneVisual(owner_, 1, ANI_C_Visual_Hide, 0);
  EXPECT_EQ(bones_[1]->ul_StatusFlags & 0x20200000u, 0x20200000u);
  // -2 shows it again and records the index of its current graphic object,
  // here the last member of the group.
  ANI_SetBoneVisual(owner_, 11, ANI_C_Visual_ShowCurrent, 1);
  EXPECT_EQ(bones_[1]->ul_StatusFlags & 0x20200000u, 0u);
  EXPECT_EQ(shape_->auc_Visual[1], 2);
  // A candidate index naming no member changes nothing more.
  ANI_SetBoneVisual(owner_, 0, 7, 0);
  EXPECT_EQ(OBJ_GetGraphicObject(bones_[0]), nullptr);
  // An index past the bones does nothing.
  ANI_SetBoneVisual(owner_, 9, 1, 0);
  // Leave (-1) changes nothing.
  ANI_SetBoneVisual(owner_, 1, ANI_C_Visual_Leave, 0);
  EXPECT_EQ(OBJ_GetGraphicObject(bones_[1]), &go_[2]);
  // Another candidate: the bone gives the first object back.
  ANI_SetBoneVisual(owner_, 1, 0, 0);
  EXPECT_EQ(OBJ_GetGraphicObject(bones_[1]), &go_[0]);
  EXPECT_EQ(go_[2].l_RefCount, 1);
  EXPECT_EQ(go_[0].l_RefCount, 2);
}

TEST_F(BoneVisuals, ApplyingAShapeWalksEveryBone) {
  shape_->auc_Visual[0] = 1;
  shape_->auc_Visual[1] = ANI_C_Visual_Hide;
  ANI_ApplyShape(owner_);
  EXPECT_EQ(OBJ_GetGraphicObject(bones_[0]), &go_[1]);
  EXPECT_TRUE(bones_[1]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  // Data objects are no skin.
  EXPECT_FALSE(OBJ_pst_GetAnim(owner_)->uc_SkinFlags & 1);
}

// The object whose lighting the skeleton refreshes is the display's
// lighting object while its skinned bones are drawn; other bones, and the
// bones of an object without a skin, are drawn for themselves.
std::vector<OBJ_tdst_GameObject*> g_lightingAtDraw;
i32 DrawAlways(OBJ_tdst_Visual*, GRO_tdst_Object** out) {
  *out = nullptr;
  return 1;
}
void RecordLightingObject(OBJ_tdst_GameObject*) { g_lightingAtDraw.push_back(LIGHT_gpst_CacheOwner); }
i32 IgnoreMatrix(const MATH_tdst_Matrix*) { return 0; }

TEST_F(BoneVisuals, SkinnedBonesAreDrawnForTheirOwnersLighting) {
  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  GDI_gpst_CurrentDisplayData = dd;
  GDI_InitMatrixStack(&dd->st_MatrixStack, nullptr);
  dd->st_Driver.SetMatrix = IgnoreMatrix;
  GRO_tdst_Type& row = GRO_gast_TypeTable[GRO_Cl_DataObject];
  const GRO_tdst_Type saved = row;
  row.PreRender = DrawAlways;
  row.Render = RecordLightingObject;
  // Bone 0 carries a skinned visual (two matrices of its own), bone 1 a
  // rigid one; the owner is displayed.
  for (OBJ_tdst_GameObject* b : bones_) {
    OBJ_pst_GetVisual(b)->pst_GraphicObject = &go_[0];
    OBJ_pst_GetVisual(b)->uc_VisualFlags |= OBJ_C_VisualFlag_Uncounted;
  }
  OBJ_ChangeIdentityFlags(bones_[0], bones_[0]->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraMatrices,
                          bones_[0]->ul_IdentityFlags);
  OBJ_SetExtraMatrixCount(bones_[0], 2, false);
  owner_->ul_StatusFlags |= OBJ_C_StatusFlag_InDisplayList;
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
  for (u8 skin : {u8{1}, u8{0}}) {
    SCOPED_TRACE(skin);
    a->uc_SkinFlags = skin;
    g_lightingAtDraw.clear();
    OBJ_DisplaySkeletonBones(owner_);
    ASSERT_EQ(g_lightingAtDraw.size(), 2u);
    EXPECT_EQ(g_lightingAtDraw[0], skin ? owner_ : nullptr);
    EXPECT_EQ(g_lightingAtDraw[1], nullptr);
    EXPECT_EQ(LIGHT_gpst_CacheOwner, nullptr);
  }
  row = saved;
  for (OBJ_tdst_GameObject* b : bones_) OBJ_pst_GetVisual(b)->pst_GraphicObject = nullptr;
  GDI_gpst_CurrentDisplayData = nullptr;
  GDI_DestroyDisplayData(dd);
}

TEST_F(BoneVisuals, FileRecordsReplaceMatchingVisuals) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
  auto* records = static_cast<P32<OBJ_tdst_Visual>*>(MEM_AllocZeroed(3 * sizeof(P32<OBJ_tdst_Visual>)));
  auto* match = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  match->ul_DrawMask = 0x1234;
  match->pst_RefObject1 = owner_;
  auto* other = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  other->pst_GraphicObject = &go_[1];
  auto* past = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  records[0] = match;   // bone 0 shows no graphic object either: taken
  records[1] = other;   // bone 1 shows none: discarded
  records[2] = past;    // no bone 2: discarded
  ANI_SetBoneVisuals(a, 3, records);
  ANI_ApplyBoneVisuals(a, owner_);
  EXPECT_EQ(OBJ_pst_GetVisual(bones_[0]), match);
  EXPECT_EQ(OBJ_pst_GetVisual(bones_[0])->ul_DrawMask, 0x1234u);
  EXPECT_EQ(a->pst_RefObject1.get(), owner_);
  EXPECT_TRUE(a->uc_SkinFlags & 1);  // draw mask without 0x40
  EXPECT_EQ(a->apst_BoneVisuals.get(), nullptr);
  EXPECT_EQ(a->ul_NbBoneVisuals, 0u);
}

// ---------------------------------------------------------------------------
// Releasing a skeleton whose members lead back to it.

// A damaged object table can list an animated object among the bones of
// its own skeleton: removing the owner removes that member, whose animation
// releases the skeleton being walked, or another listing bones already
// removed. Each group is walked and freed once and each bone removed once;
// under the sanitizer a second walk reads freed memory.
// Blocks alive in the default allocator.
u32 LiveBlocks() { return test::LiveEngineBlocks(); }

// The records no bone takes are freed with the list; a taken one replaces
// the bone's visual, which is freed in its place.
TEST_F(BoneVisuals, DiscardedRecordsAreFreed) {
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(owner_);
  const u32 before = LiveBlocks();
  auto* records = static_cast<P32<OBJ_tdst_Visual>*>(MEM_AllocZeroed(3 * sizeof(P32<OBJ_tdst_Visual>)));
  auto* match = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  auto* other = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  other->pst_GraphicObject = &go_[1];
  auto* past = static_cast<OBJ_tdst_Visual*>(MEM_AllocZeroed(sizeof(OBJ_tdst_Visual)));
  records[0] = match;
  records[1] = other;
  records[2] = past;
  ANI_SetBoneVisuals(a, 3, records);
  EXPECT_EQ(LiveBlocks(), before + 4);
  ANI_ApplyBoneVisuals(a, owner_);
  EXPECT_EQ(OBJ_pst_GetVisual(bones_[0]), match);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(SkeletonRelease, AMemberLeadingBackToItsSkeletonFreesItOnce) {
  enum Way { kOwnSkeleton, kThroughSecond, kSharedBone };
  for (Way way : {kOwnSkeleton, kThroughSecond, kSharedBone}) {
    SCOPED_TRACE(way);
    const u32 before = LiveBlocks();
    constexpr u32 kBone = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Bone;
    constexpr u32 kAnimatedBone = kBone | OBJ_C_IdentityFlag_Anims;
    GRP_tdst_Group* skeleton = GRP_Create();
    OBJ_tdst_GameObject* owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
    OBJ_tdst_GameObject* first = OBJ_GameObject_Create(kBone);
    OBJ_tdst_GameObject* looped = OBJ_GameObject_Create(kAnimatedBone);
    GRP_AddObject(skeleton, first);
    GRP_AddObject(skeleton, looped);
    GRP_AddObject(skeleton, OBJ_GameObject_Create(kBone));
    OBJ_pst_GetAnim(owner)->pst_Skeleton = skeleton;
    skeleton->ul_NbObjectsUsingMe = 1;
    if (way == kOwnSkeleton) {
      OBJ_pst_GetAnim(looped)->pst_Skeleton = skeleton;
    } else {
      GRP_tdst_Group* second = GRP_Create();
      OBJ_tdst_GameObject* back = OBJ_GameObject_Create(kAnimatedBone);
      GRP_AddObject(second, way == kSharedBone ? first : OBJ_GameObject_Create(kBone));
      GRP_AddObject(second, back);
      second->ul_NbObjectsUsingMe = 1;
      OBJ_pst_GetAnim(looped)->pst_Skeleton = second;
      if (way == kThroughSecond) OBJ_pst_GetAnim(back)->pst_SavedSkeleton = skeleton;
    }
    OBJ_GameObject_Remove(owner, 0);
    // Every bone and group went, none twice.
    EXPECT_EQ(LiveBlocks(), before);
  }
}

// ---------------------------------------------------------------------------
// The outgoing layer of a blend.

// The outgoing animation's velocity is taken once, on the frame its counter
// asks for it (bit 2); the frames after it (bit 4) only carry it on.
TEST(BlendOutLayer, VelocityIsCapturedOnlyWhenAskedFor) {
  struct Case {
    u8 counter;
    bool captured;
  } const cases[] = {{0x2, true}, {0x4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    ASSERT_NE(a, nullptr);
    ANI_tdst_Layer* l0 = ANI_CreateLayer(o);
    a->apst_Layers[0].pst_Layer = l0;
    a->uc_Flags |= ANI_C_Flag_Initialised;  // the layer slot holds a record
    l0->st_Root.st_Velocity = MATH_tdst_Vector{1, 2, 3};
    ANI_tdst_Layer* l1 = ANI_CreateLayer(o);
    MATH_SetIdentityMatrix(&l1->st_StartMatrix);
    l1->uc_Counter = c.counter;
    ANI_PlayBlendOutLayer(o, a, l1);
    // The outgoing layer plays no animation: its captured velocity is zero.
    const MATH_tdst_Vector v = l0->st_Root.st_Velocity;
    EXPECT_EQ(v.x, c.captured ? 0.0f : 1.0f);
    EXPECT_EQ(v.y, c.captured ? 0.0f : 2.0f);
    EXPECT_EQ(v.z, c.captured ? 0.0f : 3.0f);
    EXPECT_EQ(l1->uc_Counter & 0x6, 0x4);
    ANI_FreeLayer(l1, 1);
    OBJ_GameObject_Remove(o, 0);
  }
}

// ---------------------------------------------------------------------------
// Identity changes that the skeleton relies on.

TEST(IdentityChanges, PartsFollowTheWord) {
  GRO_InitTypeTable();
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0);
  MATH_tdst_Matrix* block = o->pst_Matrix.get();
  OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_ExtraMatrices, 0xFFFFFFFFu);
  EXPECT_TRUE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_BaseObject);
  ASSERT_NE(OBJ_pst_GetHierarchy(o), nullptr);
  ASSERT_NE(o->pst_Body->pst_ExtraMatrices.get(), nullptr);
  // Matrices added to the block never move it.
  o->pst_Matrix->T = MATH_tdst_Vector{1, 2, 3};
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, 0xFFFFFFFFu);
  MATH_tdst_Matrix root;
  MATH_SetIdentityMatrix(&root);
  root.T = MATH_tdst_Vector{4, 5, 6};
  OBJ_SetAnimRootMatrix(o, &root);
  EXPECT_EQ(o->pst_Matrix.get(), block);
  EXPECT_FLOAT_EQ(OBJ_pst_GetInitialMatrix(o)->T.y, 2.0f);
  EXPECT_FLOAT_EQ(OBJ_pst_GetAnimRootMatrix(o)->T.z, 6.0f);
  // Plain matrices become references and back.
  OBJ_SetExtraMatrixCount(o, 3, false);
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_MatrixRefs, 0xFFFFFFFFu);
  auto* refs = static_cast<OBJ_tdst_MatrixRef*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
  EXPECT_EQ(refs[2].pst_Matrix.get(), nullptr);
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_MatrixRefs, 0xFFFFFFFFu);
  auto* m = static_cast<MATH_tdst_Matrix*>(o->pst_Body->pst_ExtraMatrices->p_Array.get());
  EXPECT_FLOAT_EQ(m[2].I.x, 1.0f);
  EXPECT_EQ(m[2].lType & 0x3C, 0u);
  // Flags that cannot be added are dropped; an AI bit gives a detection list.
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_AI, 0xFFFFFFFFu);
  EXPECT_FALSE(o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_AI));
  EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Detection);
  // Toggling the long volume reports the recomputation.
  EXPECT_EQ(OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_GeoBV, 0xFFFFFFFFu), 1u);
  EXPECT_EQ(OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Lights, 0xFFFFFFFFu), 0u);
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~(OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_ExtraMatrices |
                                                     OBJ_C_IdentityFlag_Lights),
                          0xFFFFFFFFu);
  EXPECT_EQ(OBJ_pst_GetHierarchy(o), nullptr);
  OBJ_GameObject_Remove(o, 0);
}

}  // namespace

}  // namespace ani_test
