// The hero's visual set-up copy: the parts' groups on the hero's channels
// and the bone visuals shared through the library's own services, the
// variant, the extra object and the glow modifiers, from a source object
// whose model declares the set-up block.
#include <cstdio>

#include "ai/library/ai_obj.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "models/hero/tarvek_body_world.h"

namespace tarvek_visual_test {

namespace {

constexpr u32 kExtraObject = 0x130033fdu;
constexpr u32 kSetupModel = 0x6E200020u, kSetupVars = 0x6E200021u, kSetupInstance = 0x6E200022u;
constexpr u32 kBareModel = 0x6E200023u, kBareVars = 0x6E200024u, kBareInstance = 0x6E200025u;

class TarvekVisual : public bodytest::BodyWorld {
 protected:
  std::vector<u32> ExtraKeys() override { return {bodytest::kOverlayObject, bodytest::kGlowObject, kExtraObject}; }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    BodyWorld::AddFiles(b);
    std::string error;
    aitool::Vars setup;
    std::vector<aitool::LayoutVar> defs;
    for (u32 i = 0; i < 6; ++i) defs.push_back({"part" + std::to_string(i), 4 + 4 * i, 40, {}, {}});
    defs.push_back({"variant", 28, 33, {}, {}});
    defs.push_back({"bone22", 32, 40, {}, {}});
    defs.push_back({"bone23", 36, 40, {}, {}});
    EXPECT_TRUE(aitool::LayoutVars(defs, &setup, &error)) << error;
    b.AddFile(kSetupVars, aitool::VarsFile(setup));
    b.AddFile(kSetupModel, aitool::ModelFile({{kSetupVars, ".ova"}}));
    b.AddFile(kSetupInstance, aitool::InstanceFile(kSetupModel, 0));
    aitool::Vars bare;  // the variant where an object is expected
    EXPECT_TRUE(aitool::LayoutVars({{"variant", 4, 33, {}, {}}}, &bare, &error)) << error;
    b.AddFile(kBareVars, aitool::VarsFile(bare));
    b.AddFile(kBareModel, aitool::ModelFile({{kBareVars, ".ova"}}));
    b.AddFile(kBareInstance, aitool::InstanceFile(kBareModel, 0));
  }
  void SetUp() override {
    BodyWorld::SetUp();
    extra_ = Loose();
    Bind(kExtraObject, extra_);
    for (i32 i = 0; i < 6; ++i) Vars()->ai_VisualChannels[i] = 30 + i;
    Vars()->i_VisualVariant = 1;
    Skeleton();
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* bone : pieces_) bone->pst_Behaviour->pst_Modifiers = nullptr;
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    a->pst_Skeleton = nullptr;
    MEM_Free(a->st_Shape.pst_Shape.get());
    a->st_Shape.pst_Shape = nullptr;
    GRP_FreeGroupTable(skeleton_);
    BodyWorld::TearDown();
  }

  // An object whose visual holds its own reference on a graphic object and
  // on a material (none with bare).
  OBJ_tdst_GameObject* Shown(bool bare = false) {
    OBJ_tdst_GameObject* o = Loose();
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_Visu, o->ul_IdentityFlags);
    if (bare) return o;
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_GraphicObject = GRO_AddRefObject(GRO_CreateEmpty(GRO_Cl_Default));
    v->pst_Material = GRO_AddRefObject(GRO_CreateEmpty(GRO_Cl_Default));
    return o;
  }
  static OBJ_tdst_Visual* VisualOf(OBJ_tdst_GameObject* o) { return OBJ_pst_GetVisual(o); }
  static GRO_tdst_Object* Graphic(OBJ_tdst_GameObject* o) {
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    return v ? v->pst_GraphicObject.get() : nullptr;
  }
  static GRO_tdst_Object* Material(OBJ_tdst_GameObject* o) {
    OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
    return v ? v->pst_Material.get() : nullptr;
  }
  static GRP_tdst_Group* GroupOf(OBJ_tdst_GameObject* o) {
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !o->pst_Behaviour) return nullptr;
    return static_cast<GRP_tdst_Group*>(o->pst_Behaviour->pst_Group.get());
  }

  // Gives the hero a skeleton: bones on channels 22 and 23 (with a visual of
  // their own, no graphic object), the six part bones on channels 30..35,
  // then the eight optional pieces on channels 50..57, each with one type-0
  // modifier.
  void Skeleton() {
    hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    skeleton_ = GRP_Create();
    ANI_tdst_Shape* shape = ANI_CreateShape();
    u32 at = 0;
    auto add = [&](OBJ_tdst_GameObject* bone, i32 channel) {
      bone->ul_IdentityFlags |= OBJ_C_IdentityFlag_Bone;
      GRP_AddObject(skeleton_, bone);
      shape->auc_Channel[at] = static_cast<u8>(channel);
      shape->auc_Visual[at] = 0;
      ++at;
    };
    bones_[0] = Shown(true);
    bones_[1] = Shown(true);
    add(bones_[0], 22);
    add(bones_[1], 23);
    for (i32 i = 0; i < 6; ++i) {
      partBones_[i] = Loose();
      add(partBones_[i], 30 + i);
    }
    for (i32 i = 0; i < 8; ++i) {
      pieces_[i] = Loose();
      add(pieces_[i], 50 + i);
      pieceModifiers_[i] = AddModifier(pieces_[i], 0);
    }
    a->pst_Skeleton = skeleton_;
    a->st_Shape.pst_Shape = shape;
  }
  // The pieces whose type-0 modifier is active, as channel numbers.
  std::vector<i32> ActivePieces() const {
    std::vector<i32> out;
    for (i32 i = 0; i < 8; ++i)
      if (!Inactive(pieceModifiers_[i])) out.push_back(50 + i);
    return out;
  }

  // A source object with the set-up: six parts, each a group holding one
  // shown object, the variant, and two shown objects for the bone visuals.
  OBJ_tdst_GameObject* Source(i32 variant) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(kSetupInstance));
    u8* vars = o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    for (u32 i = 0; i < 6; ++i) {
      parts_[i] = Loose();
      partShown_[i] = Shown();
      GRP_tdst_Group* g = GRP_Create();
      GRP_AddObject(g, partShown_[i]);
      GRP_ObjSetGroup(parts_[i], g);
      MOD_SetObjectWord(vars, 4 + 4 * i, plat::PtrToWord(parts_[i]));
    }
    MOD_SetInt(vars, 28, variant);
    bone22_ = Shown();
    bone23_ = Shown();
    MOD_SetObjectWord(vars, 32, plat::PtrToWord(bone22_));
    MOD_SetObjectWord(vars, 36, plat::PtrToWord(bone23_));
    return o;
  }
  // The hero wears the source's parts and bone visuals.
  void ExpectWorn() {
    for (i32 i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(GroupOf(parts_[i]), nullptr);
      EXPECT_EQ(GroupOf(partBones_[i]), GroupOf(parts_[i]));
      EXPECT_EQ(Graphic(partBones_[i]), Graphic(partShown_[i]));
      EXPECT_EQ(Material(partBones_[i]), Material(partShown_[i]));
    }
    // Bone 22 shows the +32 object, bone 23 the +36 object; a material is
    // taken only by a bone without one.
    EXPECT_EQ(Graphic(bones_[0]), Graphic(bone22_));
    EXPECT_EQ(Graphic(bones_[1]), Graphic(bone23_));
    EXPECT_NE(Material(bones_[0]), nullptr);
    EXPECT_NE(Material(bones_[1]), nullptr);
  }
  // The hero's own look: no part group, nothing shown on the part bones or
  // bones 22 and 23.
  void ExpectOwn() {
    for (i32 i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(GroupOf(partBones_[i]), nullptr);
      EXPECT_EQ(Graphic(partBones_[i]), nullptr);
      EXPECT_EQ(Material(partBones_[i]), nullptr);
    }
    for (OBJ_tdst_GameObject* bone : bones_) {
      EXPECT_EQ(Graphic(bone), nullptr);
      EXPECT_EQ(Material(bone), nullptr);
    }
  }
  bool ExtraShown() const {
    return !(extra_->ul_StatusFlags & (OBJ_C_StatusFlag_Disabled | OBJ_C_StatusFlag_NotDisplayed));
  }
  bool ExtraGone() const {
    return (extra_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) &&
           (extra_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  }

  GRP_tdst_Group* skeleton_ = nullptr;
  OBJ_tdst_GameObject* bones_[2] = {};
  OBJ_tdst_GameObject* partBones_[6] = {};
  OBJ_tdst_GameObject* pieces_[8] = {};
  MDF_tdst_Modifier* pieceModifiers_[8] = {};
  OBJ_tdst_GameObject* extra_ = nullptr;
  OBJ_tdst_GameObject* parts_[6] = {};
  OBJ_tdst_GameObject* partShown_[6] = {};
  OBJ_tdst_GameObject* bone22_ = nullptr;
  OBJ_tdst_GameObject* bone23_ = nullptr;
};

TEST_F(TarvekVisual, CopyTakesThePartsVisualsAndVariant) {
  struct Case {
    i32 variant;
    bool extraShown;
  } cases[] = {{0, false}, {2, true}, {5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    OBJ_tdst_GameObject* source = Source(c.variant);
    for (MDF_tdst_Modifier* m : glows_) m->ul_Flags = 0;
    GRO_tdst_Object* kept = Material(bones_[0]);
    Tarvek_CopyVisualSetup(hero_, source, -1);
    EXPECT_EQ(Vars()->i_VisualVariant, c.variant);
    ExpectWorn();
    EXPECT_EQ(Material(bones_[0]), kept ? kept : Material(bone22_));
    EXPECT_EQ(ExtraShown(), c.extraShown);
    EXPECT_EQ(ExtraGone(), !c.extraShown);
    // Every copy switches the glow modifiers off, glowing or not.
    for (MDF_tdst_Modifier* m : glows_) EXPECT_TRUE(Inactive(m));
  }
}

TEST_F(TarvekVisual, CopyAndRestoreHoldNoReferenceTooMany) {
  // Copies and restores in turn: every graphic object and material ends
  // with the one reference its own object holds, and every part's group
  // with its part alone using it.
  OBJ_tdst_GameObject* source = Source(1);
  for (i32 round = 0; round < 20; ++round) {
    Tarvek_CopyVisualSetup(hero_, source, -1);
    if (round % 4 == 3) Tarvek_CopyVisualSetup(hero_, source, -1);  // a copy over a copy
    for (i32 i = 0; i < 6; ++i) ASSERT_EQ(GroupOf(parts_[i])->ul_NbObjectsUsingMe, 2u);
    ASSERT_EQ(Graphic(bone22_)->l_RefCount, 2);
    ASSERT_EQ(Material(bone22_)->l_RefCount, 2);
    Tarvek_CopyVisualSetup(hero_, nullptr, -1);
    ExpectOwn();
  }
  for (i32 i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GroupOf(parts_[i])->ul_NbObjectsUsingMe, 1u);
    EXPECT_EQ(Graphic(partShown_[i])->l_RefCount, 1);
    EXPECT_EQ(Material(partShown_[i])->l_RefCount, 1);
  }
  for (OBJ_tdst_GameObject* o : {bone22_, bone23_}) {
    EXPECT_EQ(Graphic(o)->l_RefCount, 1);
    EXPECT_EQ(Material(o)->l_RefCount, 1);
  }
}

TEST_F(TarvekVisual, VariantSwitchesTheOptionalPieces) {
  struct Case {
    i32 variant;
    std::vector<i32> active;
  } cases[] = {
      {0, {50, 51, 52, 53, 54, 55, 56}}, {1, {50, 51, 52, 53}}, {2, {52, 53, 57}}, {3, {57}}, {4, {57}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    for (MDF_tdst_Modifier* m : pieceModifiers_) m->ul_Flags = 0;
    Tarvek_CopyVisualSetup(hero_, Source(c.variant), -1);
    EXPECT_EQ(ActivePieces(), c.active);
  }
  // Other variants leave the pieces as they were.
  for (i32 variant : {5, -1}) {
    SCOPED_TRACE(variant);
    for (i32 i = 0; i < 8; ++i) pieceModifiers_[i]->ul_Flags = i % 3 ? 0 : MDF_C_Modifier_Inactive;
    Tarvek_CopyVisualSetup(hero_, Source(variant), -1);
    EXPECT_EQ(ActivePieces(), (std::vector<i32>{51, 52, 54, 55, 57}));
  }
  // A restore switches every piece off.
  Vars()->i_VisualVariant = 1;
  Tarvek_CopyVisualSetup(hero_, Source(1), -1);
  ExpectWorn();
  Tarvek_CopyVisualSetup(hero_, nullptr, 1);
  EXPECT_TRUE(ActivePieces().empty());
}

TEST_F(TarvekVisual, RestoreOnlyTheVariantInUse) {
  Tarvek_CopyVisualSetup(hero_, Source(3), -1);
  ASSERT_EQ(Vars()->i_VisualVariant, 3);
  Tarvek_CopyVisualSetup(hero_, nullptr, 2);  // not the variant in use (3)
  ExpectWorn();
  EXPECT_TRUE(ExtraShown());
  for (i32 variant : {3, -1}) {
    SCOPED_TRACE(variant);
    Tarvek_CopyVisualSetup(hero_, Source(3), -1);
    for (MDF_tdst_Modifier* m : glows_) m->ul_Flags = 0;
    Tarvek_CopyVisualSetup(hero_, nullptr, variant);
    ExpectOwn();
    EXPECT_TRUE(ExtraGone());
    EXPECT_EQ(Vars()->i_VisualVariant, 3);
    for (MDF_tdst_Modifier* m : glows_) EXPECT_FALSE(Inactive(m));
  }
}

TEST_F(TarvekVisual, ASourceWithoutTheSetUpBlockIsNotRead) {
  OBJ_tdst_GameObject* bare = Object(AI_LoadUniverseInstance(kBareInstance));
  Tarvek_CopyVisualSetup(hero_, bare, -1);
  ExpectOwn();
  EXPECT_EQ(Vars()->i_VisualVariant, 1);
  Tarvek_CopyVisualSetup(hero_, Loose(), -1);  // no model at all
  ExpectOwn();
  EXPECT_EQ(Vars()->i_VisualVariant, 1);
}

}  // namespace

}  // namespace tarvek_visual_test
