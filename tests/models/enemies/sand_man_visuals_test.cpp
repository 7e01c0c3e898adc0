// The soldier's body visuals on real modifiers and material layers: the six
// hit flashes and their slot choice, the teleport glow, the stance glows,
// the sway of the channel-64 bone, the disintegration envelope, the weapon
// fades, the bones that share or hide graphics, and the re-activation
// routine. The pelvis object carries type-23 modifiers with data ids 0-10
// and one type-28 modifier of key 0; the frame time is fixed.
#include <cmath>

#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "gfx/pcrender/pc_effect_mgr.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/enemies/sand_man/sand_man_fight.h"
#include "models/enemies/sand_man_hurt_world.h"

namespace sand_man_visuals_test {

using namespace soldiertest;

class SandManVisualsBase : public SoldierWorld {
 protected:
  void SetUp() override {
    SoldierWorld::SetUp();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    pelvis_ = Visual(8);
    for (i32 i = 0; i <= 10; ++i) overlays_.push_back(AddOverlay(pelvis_, i));
    staged_ = AddStaged(pelvis_);
    Set(SV::o_Pelvis, Ref(pelvis_));
    for (i32 i = 0; i < 3; ++i) {
      weapons_[i] = Visual(1);
      SetAt(SV::a_Weapons, i, Ref(weapons_[i]));
    }
    ENG_gf_FrameTime = 1.0f / 60.0f;
  }
  void TearDown() override {
    ANI_tdst_Anim* a = Anim();
    if (a->pst_Skeleton) {
      GRP_FreeGroupTable(a->pst_Skeleton.get());
      a->pst_Skeleton = nullptr;
      MEM_Free(a->st_Shape.pst_Shape.get());
      a->st_Shape.pst_Shape = nullptr;
    }
    for (OBJ_tdst_GameObject* o : visuals_) {
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      GRO_Release(v->pst_Material);
      v->pst_Material = nullptr;
      o->pst_Behaviour->pst_Modifiers = nullptr;
    }
    for (void* b : blocks_) MEM_Free(b);
    SoldierWorld::TearDown();
  }

  // An object whose visual holds plain materials of two layers each.
  OBJ_tdst_GameObject* Visual(i32 materials) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                   OBJ_C_IdentityFlag_Visu);
    OBJ_EnsureBehaviourParts(o);
    GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi, materials);
    for (i32 i = 0; i < materials; ++i) {
      GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
      P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
      for (i32 k = 0; k < 2; ++k) {
        auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
        l->w_Texture = -1;
        l->ul_Flags = GRO_Cul_LF_Hidden;
        *link = l;
        link = &l->pst_Next;
      }
      *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
      multi->dpst_SubMaterial.get()[i] = m;
    }
    OBJ_pst_GetVisual(o)->pst_Material = &multi->st_Header;
    visuals_.push_back(o);
    return o;
  }
  void Append(OBJ_tdst_GameObject* o, MDF_tdst_Modifier* m) {
    P32<MDF_tdst_Modifier>* slot = &o->pst_Behaviour->pst_Modifiers;
    while (*slot) slot = &slot->get()->pst_Next;
    *slot = m;
  }
  MDF_tdst_Modifier* AddOverlay(OBJ_tdst_GameObject* o, i32 id) {
    static MDF_tdst_Type s_type;
    s_type.ul_Id = MDF_C_Type_Overlay;
    auto* d = static_cast<MDF_tdst_Overlay*>(MEM_AllocZeroed(sizeof(MDF_tdst_Overlay)));
    auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    blocks_.push_back(d);
    blocks_.push_back(m);
    d->ul_DataId = static_cast<u32>(id);
    m->pst_Type = &s_type;
    m->p_Data = d;
    m->ul_Flags = MDF_C_Modifier_Inactive;
    Append(o, m);
    return m;
  }
  MDF_tdst_Staged* AddStaged(OBJ_tdst_GameObject* o) {
    static MDF_tdst_Type s_type;
    s_type.ul_Id = MDF_C_Type_Staged;
    auto* d = static_cast<MDF_tdst_Staged*>(MEM_AllocZeroed(sizeof(MDF_tdst_Staged)));
    auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    blocks_.push_back(d);
    blocks_.push_back(m);
    m->pst_Type = &s_type;
    m->p_Data = d;
    Append(o, m);
    return d;
  }
  // Bones of the soldier on the channels (one bone each).
  std::vector<OBJ_tdst_GameObject*> Bones(const std::vector<u8>& channels, bool visual = false) {
    GRP_tdst_Group* skeleton = GRP_Create();
    ANI_tdst_Shape* shape = ANI_CreateShape();
    std::vector<OBJ_tdst_GameObject*> out;
    for (size_t i = 0; i < channels.size(); ++i) {
      OBJ_tdst_GameObject* bone = visual ? Visual(1) : Loose();
      GRP_AddObject(skeleton, bone);
      shape->auc_Channel[i] = channels[i];
      out.push_back(bone);
    }
    Anim()->pst_Skeleton = skeleton;
    Anim()->st_Shape.pst_Shape = shape;
    return out;
  }

  float P(i32 id, i32 p) const { return static_cast<MDF_tdst_Overlay*>(overlays_[id]->p_Data.get())->af_Param[p]; }
  bool On(i32 id) const { return (overlays_[id]->ul_Flags & MDF_C_Modifier_Inactive) == 0; }
  float Staged(i32 p) {
    const float* x = MDF_Staged_Param(staged_, p);
    return x ? *x : -1.0f;
  }
  static GRO_tdst_MaterialLayer* LayerOf(OBJ_tdst_GameObject* o, i32 material, i32 layer) {
    return GRO_MaterialGetLayer(AI_GEOGetMaterial(o, material), 0, layer);
  }
  static bool LayerOn(OBJ_tdst_GameObject* o, i32 material) { return !(LayerOf(o, material, 0)->ul_Flags & GRO_Cul_LF_Hidden); }
  static i32 Level(OBJ_tdst_GameObject* o) { return (LayerOf(o, 0, 0)->uw_Level >> 8) & 0xF8; }
  static i32 Byte(OBJ_tdst_GameObject* o) { return static_cast<i32>(LayerOf(o, 0, 0)->ul_Flags2 >> 24); }
  i32 Slot(i32 k) const { return Int(SV::a_WoundSlots + 4 + 4 * static_cast<u32>(k)); }
  void SetSlot(i32 k, i32 w) { SetAt(SV::a_WoundSlots, k, w); }
  void At(float t) { ENG_gf_GameTime = t; }

  OBJ_tdst_GameObject* pelvis_ = nullptr;
  OBJ_tdst_GameObject* weapons_[3] = {};
  std::vector<MDF_tdst_Modifier*> overlays_;
  MDF_tdst_Staged* staged_ = nullptr;

 private:
  std::vector<OBJ_tdst_GameObject*> visuals_;
  std::vector<void*> blocks_;
};

namespace {

class SandManVisuals : public SandManVisualsBase {};

// The slot a hit marks, by its kind and the slots already marked; whatever
// is chosen, all six flashes restart from state 1.
TEST_F(SandManVisuals, HitFlashSlotChoice) {
  const struct {
    i32 kind;
    std::vector<i32> marked;
    i32 slot;  // -1: none
  } cases[] = {
      {1, {}, 4},           {1, {4}, 0},        {1, {4, 0, 1}, 2},       {1, {0, 1, 2, 3, 4}, -1},
      {2, {}, 5},           {2, {5, 0}, 1},     {3, {}, 0},              {4, {0}, 1},
      {5, {0, 1}, 4},       {5, {0, 1, 4}, 5},  {5, {0, 1, 4, 5}, -1},   {6, {}, 2},
      {6, {2}, 3},          {6, {2, 3, 4}, 5},  {0, {}, -1},             {7, {}, -1},
  };
  Set(SV::b_HasWounds, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " slot " << c.slot);
    for (i32 k = 0; k < 6; ++k) {
      SetSlot(k, 0x20 | 5);
      LayerOf(pelvis_, k + 2, 0)->ul_Flags |= GRO_Cul_LF_Hidden;
    }
    for (i32 k : c.marked) SetSlot(k, 0x30 | 5);
    Set(SV::b_WoundPending, 1);
    SandMan_fn_MarkWound(soldier_, c.kind);
    for (i32 k = 0; k < 6; ++k) {
      const bool wasMarked = std::find(c.marked.begin(), c.marked.end(), k) != c.marked.end();
      const bool marked = wasMarked || k == c.slot;
      EXPECT_EQ(Slot(k), 0x20 | (marked ? 0x10 : 0) | 1) << k;
      EXPECT_EQ(LayerOn(pelvis_, k + 2), k == c.slot) << k;
    }
    EXPECT_EQ(Int(SV::b_WoundPending), 0);
  }
  // Not armed, or no flash slots: nothing.
  for (auto [wounds, pending] : {std::pair{1, 0}, std::pair{0, 1}}) {
    Set(SV::b_HasWounds, wounds);
    Set(SV::b_WoundPending, pending);
    for (i32 k = 0; k < 6; ++k) SetSlot(k, 5);
    SandMan_fn_MarkWound(soldier_, 1);
    for (i32 k = 0; k < 6; ++k) EXPECT_EQ(Slot(k), 5);
  }
  SandMan_fn_ArmWound(soldier_);
  EXPECT_EQ(Int(SV::b_WoundPending), 1);
}

// A marked flash peaks at 0.6 / 2.5, an unmarked one at 0.3 / 2; the rise
// takes 0.3 s and the fade 0.5625 s, then the modifier goes off.
TEST_F(SandManVisuals, HitFlashCurve) {
  Set(SV::b_HasWounds, 1);
  Set(SV::b_WoundPending, 1);
  At(10.0f);
  SandMan_fn_MarkWound(soldier_, 1);  // slot 4: modifier 6
  const struct {
    float t;
    float glowMarked, peakMarked, glowPlain, peakPlain;
    i32 state;
    bool on;
  } steps[] = {
      {10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2, true},
      {10.075f, 0.3f, 0.625f, 0.15f, 0.5f, 2, true},
      {10.29f, 0.6f, 2.5f * 0.29f / 0.3f, 0.3f, 2.0f * 0.29f / 0.3f, 2, true},
      {10.3f, 0.6f, 2.5f * 0.75f, 0.3f, 2.0f * 0.75f, 3, true},  // the rise ends; the fade starts in the same frame
      {10.6f, 0.6f, 2.5f * 0.35f, 0.3f, 2.0f * 0.35f, 3, true},
      {10.8625f, 0.0f, 0.0f, 0.0f, 0.0f, 5, false},  // fade over: off and cleared
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.t);
    At(s.t);
    SandMan_fn_UpdateWounds(soldier_);
    EXPECT_NEAR(P(6, 10), s.glowMarked, 1e-4f);
    EXPECT_NEAR(P(6, 0), s.peakMarked, 1e-4f);
    EXPECT_NEAR(P(2, 10), s.glowPlain, 1e-4f);
    EXPECT_NEAR(P(2, 0), s.peakPlain, 1e-4f);
    EXPECT_EQ(Slot(4), 0x10 | s.state);
    EXPECT_EQ(Slot(0), s.state);
    EXPECT_EQ(On(6), s.on);
    EXPECT_EQ(On(2), s.on);
  }
  // The slots rest in state 5 until reset; the reset keeps the marks.
  SandMan_fn_ResetWoundSlots(soldier_);
  EXPECT_EQ(Slot(4), 0x10);
  EXPECT_EQ(Slot(0), 0);
  // Without a pelvis the update reports and goes on.
  Set(SV::o_Pelvis, 0);
  calls_.Clear();
  SandMan_fn_UpdateWounds(soldier_);
  EXPECT_EQ(Reports("Graphic object (Pelvis) is invalid"), 1u);
}

// Stopping: every running slot goes to 5 with its marks cleared and its
// parameters zeroed; idle and finished slots stay.
TEST_F(SandManVisuals, StopWounds) {
  Set(SV::b_HasWounds, 1);
  const i32 before[6] = {0, 5, 0x12, 0x23, 0x25, 0x10};
  for (i32 k = 0; k < 6; ++k) {
    SetSlot(k, before[k]);
    AI_EvalFunc_MDFType23SetParam_C(pelvis_, k + 2, 0, 1.0f);
    AI_EvalFunc_MDFType23SetParam_C(pelvis_, k + 2, 10, 1.0f);
  }
  SandMan_fn_StopWounds(soldier_);
  const i32 after[6] = {0, 5, 5, 5, 5, 5};
  for (i32 k = 0; k < 6; ++k) {
    EXPECT_EQ(Slot(k), after[k]) << k;
    const bool cleared = before[k] != 0 && before[k] != 5;
    EXPECT_EQ(P(k + 2, 0), cleared ? 0.0f : 1.0f) << k;
    EXPECT_EQ(P(k + 2, 10), cleared ? 0.0f : 1.0f) << k;
  }
}

// The teleport glow: it rises for f_TeleportFxRise and holds in state 3;
// from state 4 it fades for f_TeleportFxFade and goes off; the mark is
// placed 5 units along the sight from the pelvis at both starts.
TEST_F(SandManVisuals, TeleportGlow) {
  Set(SV::b_HasTeleportFx, 1);
  SetF(SV::f_TeleportFxRise, 0.5f);
  SetF(SV::f_TeleportFxFade, 1.0f);
  OBJ_tdst_GameObject* mark = Loose();
  Set(SV::o_TeleportMark, Ref(mark));
  const Vec at{1.0f, 2.0f, 3.0f}, sight{0.0f, 1.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(pelvis_, &at);
  SetV(SV::v_Sight, sight);
  Set(SV::i_TeleportFxState, 1);
  At(20.0f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  Vec p{};
  AI_EvalFunc_OBJGetPosition_C(mark, &p);
  EXPECT_EQ(p.y, 7.0f);
  EXPECT_EQ(Int(SV::i_TeleportFxState), 2);
  EXPECT_TRUE(On(8));
  EXPECT_EQ(P(8, 10), 0.5f);
  EXPECT_EQ(P(8, 0), 5.0f);
  At(20.5f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  EXPECT_EQ(Int(SV::i_TeleportFxState), 3);
  At(30.0f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  EXPECT_EQ(Int(SV::i_TeleportFxState), 3);
  EXPECT_EQ(Float(SV::f_TeleportFxTime), 30.0f);
  const Vec moved{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetPosition_C(mark, &moved);
  Set(SV::i_TeleportFxState, 4);
  SandMan_fn_UpdateTeleportFx(soldier_);
  AI_EvalFunc_OBJGetPosition_C(mark, &p);
  EXPECT_EQ(p.y, 7.0f);
  EXPECT_EQ(P(8, 10), 1.0f);
  EXPECT_EQ(P(8, 0), 5.0f);
  At(30.5f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  EXPECT_FLOAT_EQ(P(8, 0), 2.5f);
  EXPECT_EQ(P(8, 10), 1.0f);  // not below 0.2 yet
  At(30.9f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  EXPECT_NEAR(P(8, 10), 0.5f, 1e-4f);
  At(31.0f);
  SandMan_fn_UpdateTeleportFx(soldier_);
  EXPECT_EQ(Int(SV::i_TeleportFxState), 7);
  EXPECT_FALSE(On(8));
  EXPECT_EQ(P(8, 10), 0.0f);
  // Stopping from the hold.
  Set(SV::i_TeleportFxState, 3);
  overlays_[8]->ul_Flags = 0;
  AI_EvalFunc_MDFType23SetParam_C(pelvis_, 8, 10, 0.5f);
  SandMan_fn_StopTeleportFx(soldier_);
  EXPECT_EQ(P(8, 10), 0.0f);
  EXPECT_FALSE(On(8));
  EXPECT_EQ(Int(SV::i_TeleportFxState), 7);
}

// The stance glows follow the second stance; only with two stances.
TEST_F(SandManVisuals, StanceGlows) {
  for (auto [two, second] : {std::pair{1, 1}, std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(testing::Message() << two << second);
    overlays_[9]->ul_Flags = MDF_C_Modifier_Inactive;
    overlays_[10]->ul_Flags = MDF_C_Modifier_Inactive;
    Set(SV::b_TwoStances, two);
    Set(SV::b_SecondActionSet, second);
    SandMan_fn_ShowStanceFx(soldier_);
    EXPECT_EQ(On(9), two && second);
    EXPECT_EQ(On(10), two && second);
    SandMan_fn_HideStanceFx(soldier_);
    EXPECT_FALSE(On(9));
    EXPECT_FALSE(On(10));
  }
}

// The sway: 0.0005 at a 1/60 s frame moves 0.0083 a frame, stops at 0.25
// and turns back; the bone moves along its own x by the offset.
TEST_F(SandManVisuals, Sway) {
  OBJ_tdst_GameObject* bone = Bones({64})[0];
  Set(SV::b_TwoStances, 1);
  Set(SV::b_SecondActionSet, 1);
  SetF(SV::f_SwaySpeed, 0.0005f);
  SetF(SV::f_SwayOffset, 0.0f);
  SandMan_fn_UpdateSway(soldier_);
  EXPECT_NEAR(Float(SV::f_SwayOffset), 0.008333f, 1e-5f);
  Vec p{};
  AI_EvalFunc_OBJGetPosition_C(bone, &p);
  EXPECT_NEAR(p.x, 0.008333f, 1e-5f);
  i32 frames = 1;
  while (Float(SV::f_SwaySpeed) > 0.0f && frames < 100) {
    SandMan_fn_UpdateSway(soldier_);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(Float(SV::f_SwayOffset), 0.25f);
  EXPECT_EQ(Float(SV::f_SwaySpeed), -0.0005f);
  SandMan_fn_UpdateSway(soldier_);
  EXPECT_NEAR(Float(SV::f_SwayOffset), 0.25f - 0.008333f, 1e-5f);
  // Not in the second stance: no sway.
  Set(SV::b_SecondActionSet, 0);
  const float held = Float(SV::f_SwayOffset);
  SandMan_fn_UpdateSway(soldier_);
  EXPECT_EQ(Float(SV::f_SwayOffset), held);
}

// The envelope: rise, hold (total less rise and fall; at least 0 for the
// Min0 form), fall; the fade out at once; nothing without the modifier.
TEST_F(SandManVisuals, DisintegrationEnvelope) {
  Set(SV::b_HasDisintegration, 1);
  SetF(SV::f_DisintegrationIn, 1.0f);
  SetF(SV::f_DisintegrationOut, 2.0f);
  const struct {
    bool min0;
    float total, hold;
  } cases[] = {{false, 10.0f, 7.0f}, {false, 2.0f, -1.0f}, {true, 2.0f, 0.0f}, {true, 5.0f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    if (c.min0)
      SandMan_fn_SetDisintegrationEnvelopeMin0(soldier_, pelvis_, c.total);
    else
      SandMan_fn_SetDisintegrationEnvelope(soldier_, pelvis_, c.total);
    EXPECT_EQ(Staged(2), 1.0f);
    EXPECT_EQ(Staged(3), c.hold);
    EXPECT_EQ(Staged(4), 2.0f);
  }
  SandMan_fn_FadeOutDisintegrationNow(soldier_, pelvis_);
  EXPECT_EQ(Staged(2), 0.0f);
  EXPECT_EQ(Staged(3), 0.0f);
  EXPECT_EQ(Staged(4), 2.0f);
  calls_.Clear();
  SandMan_fn_SetDisintegrationEnvelope(soldier_, nullptr, 1.0f);
  EXPECT_EQ(Reports("AI Error: Invalid Bone"), 1u);
  Set(SV::b_HasDisintegration, 0);
  SandMan_fn_SetDisintegrationEnvelope(soldier_, pelvis_, 30.0f);
  EXPECT_EQ(Staged(3), 0.0f);
}

// Forming out of sand: the skin modifiers go off on a shape with identity
// flag 0x2000, the sand modifier and material 1's layer come on, and the
// envelope of 10.2 s is set with its hold kept at 0 or more.
TEST_F(SandManVisuals, FormingOutOfSand) {
  Set(SV::b_HasWounds, 1);
  Set(SV::b_HasDisintegration, 1);
  Set(SV::i_SkinModifierFirst, 2);
  Set(SV::i_SkinModifierLast, 4);
  SetF(SV::f_DisintegrationIn, 1.0f);
  SetF(SV::f_DisintegrationOut, 1.2f);
  pelvis_->ul_IdentityFlags |= 0x2000;
  for (auto* m : overlays_) m->ul_Flags = 0;
  overlays_[0]->ul_Flags = MDF_C_Modifier_Inactive;
  SandMan_fn_StartDisintegration(soldier_, pelvis_);
  for (i32 i = 0; i <= 10; ++i) EXPECT_EQ(On(i), i < 2 || i > 4) << i;
  const struct {
    i32 p;
    float x;
  } params[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {6, 3.0f}, {10, 0.3f},
                {11, 2.5f}, {2, 1.0f}, {3, 8.0f}, {4, 1.2f}};
  for (const auto& p : params) EXPECT_FLOAT_EQ(Staged(p.p), p.x) << p.p;
  EXPECT_GE(Staged(9), 0.0f);
  EXPECT_LE(Staged(9), 2.0f);
  EXPECT_EQ(staged_->ul_Flags & MDF_C_Staged_FadeReverse, MDF_C_Staged_FadeReverse);
  EXPECT_TRUE(LayerOn(pelvis_, 1));
}

// Death as sand: with f_Disintegrate the sand modifier is triggered (and
// flagged, or drawn to the hero's object); in every case the weapons dim
// and the life is spent.
TEST_F(SandManVisuals, DeathAsSand) {
  Set(SV::b_HasDisintegration, 1);
  Set(SV::b_WeaponFx, 1);
  for (float disintegrate : {0.0f, 1.0f}) {
    SCOPED_TRACE(disintegrate);
    staged_->ul_Flags = 0;
    staged_->ul_Stage = 0;
    SetF(SV::f_Disintegrate, disintegrate);
    Set(SV::i_Life, 3);
    Set(SV::i_LifeReserve, 2);
    SetAt(SV::a_WeaponFadeKinds, 0, 1);
    SetAt(SV::a_Weapons, 2, 0);
    SandMan_fn_DieAsSand(soldier_);
    EXPECT_EQ(staged_->ul_Stage, disintegrate > 0.0f ? 1u : 0u);
    EXPECT_EQ((staged_->ul_Flags & MDF_C_Staged_AttachC) != 0, disintegrate > 0.0f);
    EXPECT_EQ(Int(SV::i_Life), 0);
    EXPECT_EQ(Int(SV::i_LifeReserve), 0);
    EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 4), 2);
    EXPECT_EQ(Level(weapons_[0]), 0xF8);
    EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 12), 0);  // no weapon 2
  }
}

// Weapon fades: the kind table, the 0.2 s ramp of the layer byte, the end
// of a fade out; indices outside 0-2 are ignored.
TEST_F(SandManVisuals, WeaponFade) {
  Set(SV::b_WeaponFx, 1);
  Set(SV::b_Hurtable, 1);
  const struct {
    const char* name;
    i32 old, kind;
    bool timed;
    i32 level;  // -1 untouched
  } cases[] = {
      {"same kind restarts", 2, 2, true, -1}, {"fade in", 0, 1, true, 0},  {"out from in", 1, 2, true, 0xF8},
      {"out from none", 0, 2, false, -1},     {"other kind", 1, 3, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayerOf(weapons_[0], 0, 0)->uw_Level = 0x4000;
    SetAt(SV::a_WeaponFadeKinds, 0, c.old);
    SetF(SV::a_WeaponFadeTimes + 4, 1.0f);
    At(50.0f);
    SandMan_fn_SetWeaponFade(soldier_, 0, c.kind);
    EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 4), c.kind);
    EXPECT_EQ(Float(SV::a_WeaponFadeTimes + 4), c.timed ? 50.0f : 1.0f);
    EXPECT_EQ(Level(weapons_[0]), c.level < 0 ? 0x40 : c.level);
  }
  for (i32 bad : {-1, 3}) {
    const std::vector<u8> before = Snapshot();
    SandMan_fn_SetWeaponFade(soldier_, bad, 1);
    EXPECT_EQ(Snapshot(), before);
  }
  // Not hurtable: nothing.
  Set(SV::b_Hurtable, 0);
  SetAt(SV::a_WeaponFadeKinds, 1, 0);
  SandMan_fn_SetWeaponFade(soldier_, 1, 1);
  EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 8), 0);
  Set(SV::b_Hurtable, 1);
  // The ramp: in goes 128 to 0, out 0 to 128; an out fade ends after 0.2 s.
  SandMan_fn_SetWeaponFade(soldier_, 0, 1);
  SetAt(SV::a_WeaponFadeKinds, 1, 2);
  SetF(SV::a_WeaponFadeTimes + 8, 50.0f);
  SetAt(SV::a_WeaponFadeKinds, 2, 2);
  SetF(SV::a_WeaponFadeTimes + 12, 10.0f);  // stored long ago: ends at once
  At(50.05f);
  SandMan_fn_UpdateWeaponFade(soldier_);
  EXPECT_NEAR(Byte(weapons_[0]), 96, 1);  // truncated
  EXPECT_NEAR(Byte(weapons_[1]), 32, 1);
  EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 12), 0);
  At(50.3f);
  SandMan_fn_UpdateWeaponFade(soldier_);
  EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 4), 1);  // the in kind stays
  EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 8), 0);
  // Still: the kinds are kept, the per-frame fade does not run.
  Set(SV::b_WeaponFxStill, 1);
  SetAt(SV::a_WeaponFadeKinds, 1, 2);
  SandMan_fn_UpdateWeaponFade(soldier_);
  EXPECT_EQ(Int(SV::a_WeaponFadeKinds + 8), 2);
}

// Hiding the bones of a shape: the four channels of the shape's column in
// the source; bad selections and a missing source are reported and touch
// nothing; a channel without a bone is reported.
TEST_F(SandManVisuals, HideShapeChannels) {
  const std::vector<OBJ_tdst_GameObject*> bones = Bones({5, 6, 7});
  auto setChannel = [&](i32 i, i32 shape, i32 channel) {
    Set(SV::a_ShapeChannels + 8 + 4 * static_cast<u32>(i + 4 * shape), channel);
  };
  setChannel(0, 3, 5);
  setChannel(1, 3, 0);
  setChannel(2, 3, 7);
  setChannel(3, 3, 9);  // no such bone
  setChannel(0, 2, 6);
  calls_.Clear();
  SandMan_fn_HideShapeChannels(soldier_, 3, soldier_);
  EXPECT_TRUE(bones[0]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  EXPECT_FALSE(bones[1]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  EXPECT_TRUE(bones[2]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  EXPECT_EQ(Reports("AI Error: The Shape doed not owned the channel wanted"), 1u);
  const struct {
    i32 shape;
    bool source;
    const char* report;
  } bad[] = {{6, true, "AI Error: Invalid Shape Selection"},
             {-1, true, "AI Error: Invalid Shape Selection"},
             {2, false, "AI Error: Invalid Source Object"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.shape);
    calls_.Clear();
    SandMan_fn_HideShapeChannels(soldier_, b.shape, b.source ? soldier_ : nullptr);
    EXPECT_EQ(Reports(b.report), 1u);
    EXPECT_FALSE(bones[1]->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  }
}

// Sharing the pelvis graphic on the extra channels; a missing bone reports.
TEST_F(SandManVisuals, ShareChannelGraphics) {
  const std::vector<OBJ_tdst_GameObject*> bones = Bones({11, 12}, true);
  SetAt(SV::a_ExtraChannels, 0, 11);
  SetAt(SV::a_ExtraChannels, 1, 0);
  SetAt(SV::a_ExtraChannels, 2, 13);
  calls_.Clear();
  SandMan_fn_ShareChannelGraphics(soldier_, soldier_, pelvis_);
  EXPECT_EQ(Reports("AI Error: The Shape doed not owned the channel wanted"), 1u);
}

// Row 617 through the AI pass: priority 128, the status flags cleared on
// the soldier and its channel-1 bone.
TEST_F(SandManVisuals, Reactivate) {
  OBJ_tdst_GameObject* bone = Bones({1})[0];
  for (OBJ_tdst_GameObject* o : {bone, soldier_}) AI_EvalFunc_OBJSetStatusFlags_C(o, 0x18000000u, 0);
  Instance()->apst_Tracks[3] = Function(0x32000f90u);
  Step();
  EXPECT_EQ(AI_EvalFunc_OBJGetStatusFlags_C(bone) & 0x18000000u, 0u);
  EXPECT_EQ(AI_EvalFunc_OBJGetStatusFlags_C(soldier_) & 0x18000000u, 0u);
}

}  // namespace

}  // namespace sand_man_visuals_test

namespace sand_man_sand_fx_test {

namespace {

using namespace soldiertest;
constexpr u32 kCollapseKey = 0x320012afu;

class SandManSandFx : public sand_man_visuals_test::SandManVisualsBase {};

// Buried with f_BuriedDuration 7 and a longer animation: the mound starts
// 2 s before the end, the soldier rises (action 44) at 7 s.
TEST_F(SandManSandFx, BuriedThenRises) {
  for (i32 a : {44, 88, 90}) KitAction(a);
  SandMan_fn_RegisterActions(soldier_);
  SetF(SV::f_BuriedDuration, 7.0f);
  Set(SV::i_Action, 88);
  Play(88);
  SetF(SV::f_SpecialStateTime, 100.0f);
  const struct {
    float t;
    bool mound;
    bool rises;
  } steps[] = {{104.9f, false, false}, {105.0f, true, false}, {106.9f, true, false}, {107.0f, true, true}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.t);
    At(s.t);
    Instance()->apst_Tracks[3] = Function(kCollapseKey);
    calls_.Clear();
    Step();
    EXPECT_EQ(Int(SV::b_MoundActive), s.mound ? 1 : 0);
    EXPECT_EQ(Playing(), s.rises ? 44 : 88);
    EXPECT_EQ(Int(SV::b_ActionDone), 0);
  }
  EXPECT_EQ(Float(SV::f_MoundStart), 105.0f);
  // With b_NoRise the buried soldier ends with action 90.
  Set(SV::b_NoRise, 1);
  Set(SV::i_Action, 88);
  Play(88);
  Instance()->apst_Tracks[3] = Function(kCollapseKey);
  Step();
  EXPECT_EQ(Playing(), 90);
}

// A collapse that has gone under while the retrieve flag 0x400 is set: the
// track ends, the flag stays until 3 s have passed.
TEST_F(SandManSandFx, RetrieveFlagEndsTheTrack) {
  Set(SV::i_StateFlags, 0x400 | 0x40000 | 0x8000);
  SetF(SV::f_SpecialStateTime, 100.0f);
  for (auto [t, cleared] : {std::pair{102.9f, false}, std::pair{103.0f, true}}) {
    At(t);
    Instance()->apst_Tracks[3] = Function(kCollapseKey);
    Step();
    EXPECT_EQ(Instance()->apst_Tracks[3].get(), nullptr);
    EXPECT_EQ((Int(SV::i_StateFlags) & 0x400) == 0, cleared);
  }
  EXPECT_EQ(Int(SV::i_StateFlags) & (0x40000 | 0x8000), 0);
}

// The screen pulse on effect 17: parameter 5 is -0.25 at 0.05 s, -0.5 at
// 0.1 s, -0.25 at 0.125 s; from 0.15 s the effect is off.
TEST_F(SandManSandFx, ScreenPulse) {
  Set(SV::b_ScreenPulse, 1);
  SetF(SV::f_ScreenPulseTime, 0.0f);
  ENG_gf_FrameTime = 0.025f;
  const struct {
    i32 frames;
    float p5;
    float time;
  } steps[] = {{2, -0.25f, 0.05f}, {2, -0.5f, 0.1f}, {1, -0.25f, 0.125f}};
  for (const auto& s : steps) {
    for (i32 i = 0; i < s.frames; ++i) SandMan_fn_UpdateScreenPulse(soldier_);
    EXPECT_NEAR(Float(SV::f_ScreenPulseTime), s.time, 1e-5f);
    (void)s.p5;  // effect 17 is not loaded in this world: only the clock is seen
  }
  SandMan_fn_UpdateScreenPulse(soldier_);
  EXPECT_EQ(Float(SV::f_ScreenPulseTime), 0.5f);
}

// The slice beam's curve on its type-23 modifier, then it goes off; the
// stop clears it at once.
TEST_F(SandManSandFx, SliceBeam) {
  Set(SV::o_SliceBeam, Ref(pelvis_));
  SetF(SV::f_SliceBeamStart, 10.0f);
  const struct {
    float t, p10, p0, p3;
    bool running;
  } steps[] = {{10.075f, 0.125f, 1.0f, 0.0f, true},
               {10.18f, 0.25f, 2.0f, 0.0f, true},
               {10.35f, 0.125f, 3.5f, 0.45f, true},
               {10.5f, 0.125f, 3.5f, 0.45f, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.t);
    At(s.t);
    SandMan_fn_UpdateSliceBeam(soldier_);
    EXPECT_NEAR(P(0, 10), s.p10, 1e-4f);
    EXPECT_NEAR(P(0, 0), s.p0, 1e-4f);
    EXPECT_NEAR(P(0, 3), s.p3, 1e-4f);
    EXPECT_EQ(Float(SV::f_SliceBeamStart) != 0.0f, s.running);
  }
  EXPECT_FALSE(On(0));
  // A second start while one is in use reports and restarts.
  calls_.Clear();
  SandMan_fn_StartSliceBeam(soldier_, 4);
  EXPECT_EQ(Reports("AI Error: Slice Beam already used"), 1u);
  EXPECT_TRUE(On(0));
  EXPECT_EQ(P(0, 3), 0.2f);
  SandMan_fn_StopSliceBeam(soldier_);
  EXPECT_FALSE(On(0));
  EXPECT_EQ(Float(SV::f_SliceBeamStart), 0.0f);
}

// The beam holds its full width until 0.2 s after its start; from 0.2 s on
// it widens and the width parameter is no longer written before 0.3 s.
TEST_F(SandManSandFx, SliceBeamHoldsUntilAFifthOfASecond) {
  Set(SV::o_SliceBeam, Ref(pelvis_));
  const struct {
    float now, p10, p0;
  } cases[] = {{std::nextafter(0.4f, 0.0f), 0.25f, 2.0f}, {0.4f, 0.0f, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    At(0.2f);
    SandMan_fn_StartSliceBeam(soldier_, 4);
    ASSERT_EQ(Float(SV::f_SliceBeamStart), 0.2f);
    ASSERT_EQ(P(0, 10), 0.0f);
    At(c.now);
    SandMan_fn_UpdateSliceBeam(soldier_);
    EXPECT_EQ(P(0, 10), c.p10);
    EXPECT_NEAR(P(0, 0), c.p0, 1e-5f);
    EXPECT_EQ(P(0, 3), 0.2f);
    SandMan_fn_StopSliceBeam(soldier_);
    Set(SV::o_SliceBeam, Ref(pelvis_));
  }
}

// Hit sounds by blade kind, for the special actor and for anyone else.
TEST_F(SandManSandFx, HitSounds) {
  const struct {
    i32 kind;
    u32 special, other;
  } cases[] = {{0, 0xF0120014u, 0xF0030024u}, {2, 0xF0120016u, 0xF0030025u}, {3, 0xF0120014u, 0xF0030041u},
               {1, 0xF0120015u, 0xF0030024u}, {7, 0xF0120015u, 0xF0030024u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Sounds();
    SandMan_fn_PlayHitSound(soldier_, special_, c.kind);
    EXPECT_EQ(Sounds(), std::vector<u32>{c.special});
    SandMan_fn_PlayHitSound(soldier_, main_, c.kind);
    EXPECT_EQ(Sounds(), std::vector<u32>{c.other});
  }
}

// Destroying the effects: the mound and the copy go, the life is spent.
TEST_F(SandManSandFx, DestroyEffects) {
  OBJ_tdst_GameObject* mound = Loose();
  OBJ_tdst_GameObject* copy = Loose();
  Set(SV::o_Mound, Ref(mound));
  Set(SV::o_MoundBone1, Ref(mound));
  Set(SV::o_Linked, Ref(copy));
  Set(SV::i_Life, 2);
  // The extra effect: a particle generator whose emitter follows the
  // soldier; it lets go of the soldier before it is destroyed.
  auto* generator = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
  GRO_Init(&generator->st_Header, GRO_Cl_ParticleGenerator);
  GRO_AddRefObject(&generator->st_Header);
  GRO_AddRefObject(&generator->st_Header);
  OBJ_tdst_GameObject* fx = Loose();
  OBJ_ChangeIdentityFlags(fx, fx->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, fx->ul_IdentityFlags);
  OBJ_pst_GetVisual(fx)->pst_GraphicObject = &generator->st_Header;
  AI_EvalFunc_GROSetEmitterObject_C(fx, soldier_);
  ASSERT_EQ(generator->pst_Target.get(), soldier_);
  Set(SV::o_ExtraFx, Ref(fx));
  SandMan_fn_DestroyEffects(soldier_, 0);
  EXPECT_EQ(generator->pst_Target.get(), nullptr);
  EXPECT_EQ(Int(SV::o_ExtraFx), 0);
  EXPECT_EQ(Int(SV::o_Mound), 0);
  EXPECT_EQ(Int(SV::o_MoundBone1), 0);
  EXPECT_EQ(Int(SV::o_Linked), 0);
  EXPECT_EQ(Int(SV::i_Life), 0);
  OBJ_pst_GetVisual(fx)->pst_GraphicObject = nullptr;
  MEM_Free(generator);
}

}  // namespace

}  // namespace sand_man_sand_fx_test

namespace sand_man_defence_test {

namespace {

using namespace soldiertest;

class SandManDefence : public SoldierWorld {};

// The ordered attack is done only when it ended without a hit; the reset
// clears all three flags.
TEST_F(SandManDefence, OrderedAttackDone) {
  const struct {
    i32 over, hit, done;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    Set(SV::b_OrderedAttackOver, c.over);
    Set(SV::b_OrderedAttackHit, c.hit);
    i32 done = -1;
    SandMan_fn_IsOrderedAttackDone(soldier_, &done);
    EXPECT_EQ(done, c.done) << c.over << c.hit;
  }
  Set(SV::b_OrderedAttack, 1);
  SandMan_fn_ResetOrderedAttack(soldier_);
  for (u32 at : {SV::b_OrderedAttackOver, SV::b_OrderedAttackHit, SV::b_OrderedAttack}) EXPECT_EQ(Int(at), 0);
  Set(SV::i_RetreatCount, 4);
  SandMan_fn_ClearRetreatCount(soldier_);
  EXPECT_EQ(Int(SV::i_RetreatCount), 0);
}

// A block counts the engagement, clears the retreat count, restarts the
// block timers and starts the block action with a restart; without a
// target it reports.
TEST_F(SandManDefence, Block) {
  ENG_gf_GameTime = 40.0f;
  Set(SV::i_EngageCount, 2);
  Set(SV::i_RetreatCount, 3);
  SetF(SV::f_BlockDelay, 1.5f);
  Set(SV::o_Target, 0);
  calls_.Clear();
  SandMan_fn_Block(soldier_);
  EXPECT_EQ(Reports("AI Error: No Target Available To Block. Why?"), 1u);
  EXPECT_EQ(Int(SV::b_Blocked), 1);
  EXPECT_EQ(Int(SV::i_EngageCount), 3);
  EXPECT_EQ(Int(SV::i_RetreatCount), 0);
  EXPECT_EQ(Float(SV::f_BlockStartTime), 40.0f);
  EXPECT_EQ(Float(SV::f_BlockReadyTime), 38.5f);
  EXPECT_EQ(Int(SV::i_ActionFlags), 0x4000000);
  const Strings sets = calls_.Named("SandMan_fn_SetAction");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_LT(std::stoll(sets[0].substr(sets[0].rfind(' ') + 1)), 0);  // restart bit
}

// An ordered attack starts an attack and marks it ordered.
TEST_F(SandManDefence, OrderedAttackStarts) {
  Set(SV::o_Target, Ref(main_));
  calls_.Clear();
  SandMan_fn_StartOrderedAttack(soldier_, 0);
  EXPECT_EQ(Int(SV::b_OrderedAttack), 1);
  EXPECT_EQ(calls_.Named("SandMan_fn_SetAction").size(), 1u);
}

}  // namespace

}  // namespace sand_man_defence_test

namespace sand_man_cut_test {

namespace {

using namespace soldiertest;
constexpr u32 kCutKey = 0x320017f5u;

// The death of a soldier cut in two, run as its track-3 routine in the AI
// pass. The pelvis carries the disintegration modifier; the half template
// is a plain object.
class SandManCut : public sand_man_visuals_test::SandManVisualsBase {
 protected:
  void SetUp() override {
    SandManVisualsBase::SetUp();
    for (i32 a : {1, 2, 3, 74, 75, 76}) KitAction(a);
    SandMan_fn_RegisterActions(soldier_);
    template_ = Loose();
    Set(SV::o_HalfTemplate, Ref(template_));
    SetV(SV::v_Sight, {0.0f, 1.0f, 0.0f});
    SetV(SV::v_ToAttacker, {1.0f, 0.0f, 0.0f});
  }
  void Frame() {
    Instance()->apst_Tracks[3] = Function(kCutKey);
    Step();
  }
  // The dissolving's progress (parameter 12): its growing time over its
  // growing duration.
  void Dissolved(float p) {
    staged_->f_GrowDuration = 1.0f;
    staged_->f_GrowTime = p;
  }
  bool Dead() const { return Int(SV::i_DeathState) == 1; }

  OBJ_tdst_GameObject* template_ = nullptr;
};

// The side of the cut: the actions that always cut on side 3, then the
// angle between the sight and the attacker (30 degrees each way of the
// sight line, front or back, give 5; behind the side line 1, else 2).
TEST_F(SandManCut, Side) {
  const struct {
    i32 action;
    Vec toAttacker;
    i32 side, soldierAction;
  } cases[] = {
      {76, {0.0f, -1.0f, 0.0f}, 3, 76},
      {25, {1.0f, 0.0f, 0.0f}, 3, 76},
      {120, {0.0f, 1.0f, 0.0f}, 3, 76},
      {121, {-1.0f, 0.0f, 0.0f}, 3, 76},
      {0x04000000 | 122, {1.0f, 0.0f, 0.0f}, 3, 76},
      {74, {0.0f, 1.0f, 0.0f}, 5, 74},
      {74, {0.0f, -1.0f, 0.0f}, 5, 74},
      {74, {0.5f, 0.866026f, 0.0f}, 5, 74},
      {74, {0.5f, -0.866026f, 0.0f}, 5, 74},
      {74, {0.5f, 0.866025f, 0.0f}, 2, 75},
      {74, {0.5f, -0.866025f, 0.0f}, 1, 75},
      {74, {-0.6f, -0.8f, 0.0f}, 1, 75},
      {74, {1.0f, 0.0f, 0.0f}, 2, 75},
      {74, {0.6f, 0.8f, 0.0f}, 2, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    SCOPED_TRACE(c.toAttacker.y);
    Set(SV::i_CutState, 0);
    Set(SV::o_Linked, 0);
    Set(SV::i_Action, c.action);
    SetV(SV::v_ToAttacker, c.toAttacker);
    Frame();
    EXPECT_EQ(Int(SV::i_HurtDirection), c.side);
    EXPECT_EQ(Int(SV::i_BehaviorClass), 64);
    EXPECT_EQ(Int(SV::i_CutState), 2);
    OBJ_tdst_GameObject* half = MOD_Object(static_cast<u32>(Int(SV::o_Linked)));
    ASSERT_NE(half, nullptr);
    EXPECT_NE(half, template_);
    EXPECT_TRUE(half->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
    Frame();
    EXPECT_EQ(Int(SV::i_CutState), 3);
    EXPECT_EQ(Playing(), c.soldierAction);
    EXPECT_FALSE(half->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  }
}

// With the disintegration modifier the soldier's pelvis dissolves with the
// setting of its side; the time scale is reset once, when the dissolving
// passes 0.75, and the soldier dies when it is complete.
TEST_F(SandManCut, DissolvesThenDies) {
  Set(SV::b_HasDisintegration, 1);
  Set(SV::i_Action, 74);
  SetV(SV::v_ToAttacker, {0.0f, 1.0f, 0.0f});
  Frame();
  Frame();
  EXPECT_EQ(staged_->ul_Phase, 4u);
  const struct {
    float p;
    size_t resets;
    i32 state;
  } steps[] = {{0.5f, 0, 3}, {0.75f, 1, 3}, {0.9f, 1, 3}, {1.0f, 1, 4}};
  calls_.Clear();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.p);
    Dissolved(s.p);
    Frame();
    EXPECT_EQ(Called("SandMan_fn_ResetTimeScale"), s.resets);
    EXPECT_EQ(Int(SV::i_CutState), s.state);
    EXPECT_EQ(Dead(), s.state == 4);
  }
  EXPECT_EQ(Int(SV::b_HasDisintegration), 0);
}

// Without the disintegration modifier no modifier setting is written and
// the soldier dies when its half action ends.
TEST_F(SandManCut, DiesWhenTheActionEnds) {
  staged_->ul_Phase = 9;
  Set(SV::i_Action, 74);
  SetV(SV::v_ToAttacker, {1.0f, 0.0f, 0.0f});
  Dissolved(0.0f);
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(staged_->ul_Phase, 9u);
  EXPECT_EQ(Int(SV::i_CutState), 3);
  EXPECT_FALSE(Dead());
  Anim()->apst_Layers[0].pst_Layer->uw_Flags |= ANI_C_Layer_Finished;
  Frame();
  EXPECT_TRUE(Dead());
}

// A half left from an earlier split is reported and replaced.
TEST_F(SandManCut, LeftoverHalfReported) {
  OBJ_tdst_GameObject* old = Loose();
  Set(SV::o_Linked, Ref(old));
  Frame();
  EXPECT_EQ(Reports("SandMan_bhv_CutInTwo"), 1u);
  EXPECT_NE(Int(SV::o_Linked), Ref(old));
  EXPECT_NE(Int(SV::o_Linked), 0);
}

}  // namespace

}  // namespace sand_man_cut_test
