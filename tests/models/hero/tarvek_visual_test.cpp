// The hero's visual set-up copy: the parts and bone visuals asked of the
// library, the variant, the extra object and the glow modifiers, from a
// source object whose model declares the set-up block.
#include <cstdio>

#include "ai/ai_pending_calls.h"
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
  }
  void TearDown() override {
    if (skeleton_) {
      for (OBJ_tdst_GameObject* bone : pieces_) bone->pst_Behaviour->pst_Modifiers = nullptr;
      ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
      a->pst_Skeleton = nullptr;
      MEM_Free(a->st_Shape.pst_Shape.get());
      a->st_Shape.pst_Shape = nullptr;
      GRP_FreeGroupTable(skeleton_);
    }
    BodyWorld::TearDown();
  }

  // Gives the hero a skeleton: bones on channels 22 and 23, then the eight
  // optional pieces on channels 50..57, each with one type-0 modifier.
  void Skeleton() {
    hero_->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!hero_->pst_Body->pst_VisualOrAnim) hero_->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(hero_);
    skeleton_ = GRP_Create();
    ANI_tdst_Shape* shape = ANI_CreateShape();
    bones_[0] = Loose();
    bones_[1] = Loose();
    GRP_AddObject(skeleton_, bones_[0]);
    GRP_AddObject(skeleton_, bones_[1]);
    shape->auc_Channel[0] = 22;
    shape->auc_Channel[1] = 23;
    for (i32 i = 0; i < 8; ++i) {
      pieces_[i] = Loose();
      GRP_AddObject(skeleton_, pieces_[i]);
      shape->auc_Channel[2 + i] = static_cast<u8>(50 + i);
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

  // A source object with the set-up: parts, variant and bone visuals.
  OBJ_tdst_GameObject* Source(i32 variant) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(kSetupInstance));
    u8* vars = o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    for (u32 i = 0; i < 6; ++i) {
      parts_[i] = Loose();
      MOD_SetObjectWord(vars, 4 + 4 * i, plat::PtrToWord(parts_[i]));
    }
    MOD_SetInt(vars, 28, variant);
    bone22_ = Loose();
    bone23_ = Loose();
    MOD_SetObjectWord(vars, 32, plat::PtrToWord(bone22_));
    MOD_SetObjectWord(vars, 36, plat::PtrToWord(bone23_));
    return o;
  }
  std::vector<std::string> Expected(bool withSource) {
    std::vector<std::string> want;
    char line[128];
    for (i32 i = 0; i < 6; ++i) {
      std::snprintf(line, sizeof line, "AI_EvalFunc_ANISetChannelGroup_C %p %d %p", static_cast<void*>(hero_), 30 + i,
                    withSource ? static_cast<void*>(parts_[i]) : nullptr);
      want.push_back(line);
    }
    for (OBJ_tdst_GameObject* visual : {bone22_, bone23_}) {
      // The hero has no skeleton here: its bones by channel are none.
      std::snprintf(line, sizeof line, "AI_EvalFunc_OBJCopyVisual_C %p %p", nullptr,
                    withSource ? static_cast<void*>(visual) : nullptr);
      want.push_back(line);
    }
    return want;
  }
  bool ExtraShown() const {
    return !(extra_->ul_StatusFlags & (OBJ_C_StatusFlag_Disabled | OBJ_C_StatusFlag_NotDisplayed));
  }
  bool ExtraGone() const {
    return (extra_->ul_StatusFlags & OBJ_C_StatusFlag_Disabled) &&
           (extra_->ul_StatusFlags & OBJ_C_StatusFlag_NotDisplayed);
  }

  aitest::PendingCalls calls_;
  GRP_tdst_Group* skeleton_ = nullptr;
  OBJ_tdst_GameObject* bones_[2] = {};
  OBJ_tdst_GameObject* pieces_[8] = {};
  MDF_tdst_Modifier* pieceModifiers_[8] = {};
  OBJ_tdst_GameObject* extra_ = nullptr;
  OBJ_tdst_GameObject* parts_[6] = {};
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
    calls_.Clear();
    OBJ_tdst_GameObject* source = Source(c.variant);
    for (MDF_tdst_Modifier* m : glows_) m->ul_Flags = 0;
    Tarvek_CopyVisualSetup(hero_, source, -1);
    EXPECT_EQ(Vars()->i_VisualVariant, c.variant);
    EXPECT_EQ(calls_.calls, Expected(true));
    EXPECT_EQ(ExtraShown(), c.extraShown);
    EXPECT_EQ(ExtraGone(), !c.extraShown);
    // Every copy switches the glow modifiers off, glowing or not.
    for (MDF_tdst_Modifier* m : glows_) EXPECT_TRUE(Inactive(m));
  }
}

TEST_F(TarvekVisual, VariantSwitchesTheOptionalPieces) {
  Skeleton();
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
  // The bone visuals go to the bones on channels 22 and 23; a restore
  // switches every piece off.
  calls_.Clear();
  Vars()->i_VisualVariant = 1;
  Tarvek_CopyVisualSetup(hero_, Source(1), -1);
  char line[96];
  std::snprintf(line, sizeof line, "AI_EvalFunc_OBJCopyVisual_C %p %p", static_cast<void*>(bones_[0]),
                static_cast<void*>(bone22_));
  EXPECT_EQ(calls_.Named("AI_EvalFunc_OBJCopyVisual_C").at(0), line);
  Tarvek_CopyVisualSetup(hero_, nullptr, 1);
  EXPECT_TRUE(ActivePieces().empty());
}

TEST_F(TarvekVisual, RestoreOnlyTheVariantInUse) {
  Source(3);
  Tarvek_CopyVisualSetup(hero_, nullptr, 2);  // not the variant in use (1)
  EXPECT_TRUE(calls_.calls.empty());
  EXPECT_TRUE(ExtraShown());
  for (i32 variant : {1, -1}) {
    SCOPED_TRACE(variant);
    calls_.Clear();
    AI_EvalFunc_OBJDeactivate_C(extra_, 0);
    AI_EvalFunc_OBJHide_C(extra_, 0);
    Tarvek_CopyVisualSetup(hero_, nullptr, variant);
    EXPECT_EQ(calls_.calls, Expected(false));
    EXPECT_TRUE(ExtraGone());
    EXPECT_EQ(Vars()->i_VisualVariant, 1);
    for (MDF_tdst_Modifier* m : glows_) EXPECT_FALSE(Inactive(m));
  }
}

TEST_F(TarvekVisual, ASourceWithoutTheSetUpBlockIsNotRead) {
  OBJ_tdst_GameObject* bare = Object(AI_LoadUniverseInstance(kBareInstance));
  Tarvek_CopyVisualSetup(hero_, bare, -1);
  EXPECT_TRUE(calls_.calls.empty());
  EXPECT_EQ(Vars()->i_VisualVariant, 1);
  Tarvek_CopyVisualSetup(hero_, Loose(), -1);  // no model at all
  EXPECT_TRUE(calls_.calls.empty());
}

}  // namespace

}  // namespace tarvek_visual_test
