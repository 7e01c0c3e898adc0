// Healing on the hang world (segments, staged actions, the pad): the start
// at a healing source or on ground of surface 53, the source choice, and
// the healing loop's ends.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/library/ai_msg.h"
#include "collision/col/col_res.h"
#include "models/hero/hang_world.h"
#include "models/mechanisms/io_power_source/io_power_source.h"

namespace modtest {
namespace {

constexpr u32 kOrientKey = 0xbb000014u;
constexpr u32 kHealingKey = 0x057ccc10u;
constexpr u32 kCameraManagerKey = 0xcc000403u;
constexpr u32 kSourceModel = 0x6E000041u, kSourceVars = 0x6E000042u, kSourceInstance = 0x6E000043u;

class Healing : public HangWorld {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    // The healing sources are power sources of the power-source model.
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars vars;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOPOWER_gst_Model), &vars, &error)) << error;
      b.AddFile(kSourceVars, aitool::VarsFile(vars));
      b.AddFile(kSourceModel, aitool::ModelFile({{kSourceVars, ".ova"}}));
      b.AddFile(kSourceInstance, aitool::InstanceFile(kSourceModel, 0));
      b.AddFile(kCameraManagerKey, bigtool::Bytes{0, 0, 0, 0});
    };
    Load(HeroVars(), {{kOrientKey, MOD_Native<Tarvek_OrientToObject>}, {kHealingKey, MOD_Native<Tarvek_Healing>}},
         {0, 0, kMovementKey, 0, 0}, 1, {kMovementKey});
    ASSERT_NE(Vars(), nullptr);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->b_InputEnabled = 1;
    LoadGlobalObject();
    GiveKit(hero_);
    ENG_gf_GameTime = 100.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    camera_ = Loose();
    camera_->ul_StatusFlags |= kActiveInWorld;  // messages reach active objects only
    LOA_AddAddress(BIG_KeyToPos(kCameraManagerKey), camera_);
    Place({0, 0, 0}, {0, 1, 0});
    Vars()->i_Health = 50;
    Vars()->i_MaxHealth = 100;
  }

  // A healing source segment from a to b facing `direction`, whose power
  // source is of the kind with `left` remaining.
  OBJ_tdst_GameObject* Source(MATH_tdst_Vector a, MATH_tdst_Vector b, MATH_tdst_Vector direction, i32 kind,
                              float left) {
    OBJ_tdst_GameObject* o = Edges({Seg{a, b, direction, 0x200000}});
    o->pst_Behaviour->pst_AIInstance = OwnInstance(kSourceInstance);
    u8* vars = o->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    MOD_SetInt(vars, IOPOWER_C_Kind, kind);
    MOD_SetFloat(vars, IOPOWER_C_Amount, left);
    return o;
  }
  i32 TryStart() {
    i32 out = -1;
    Tarvek_TryStartHealing(hero_, &out);
    return out;
  }
  // The messages the camera manager got: {type, vector 1, vector 2}.
  struct Note {
    i32 type;
    MATH_tdst_Vector v1, v2;
  };
  std::vector<Note> CameraNotes() {
    std::vector<Note> notes;
    while (AI_EvalFunc_MSGGetNumber_C(camera_) > 0) {
      const AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(camera_);
      if (!m) break;
      EXPECT_EQ(m->i_Id, 2);
      notes.push_back({m->i_Type, m->st_Vector1, m->st_Vector2});
    }
    return notes;
  }

  OBJ_tdst_GameObject* camera_ = nullptr;
};

TEST_F(Healing, AnEmptySourceRefusesAndForgetsTheObject) {
  // The source's kind (0: one that gives from its amount) and amount left.
  struct Case {
    i32 kind;
    float left;
    i32 out;
  } cases[] = {{0, 0, 0}, {0, 5, 1}, {1, 0, 1}, {2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.left));
    OBJ_tdst_GameObject* o = Source({-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {0, -1, 0}, c.kind, c.left);
    EXPECT_EQ(TryStart(), c.out);
    EXPECT_EQ(Vars()->o_InteractionObject.Get(), c.out ? o : nullptr);
    EXPECT_EQ(Vars()->b_HealWithoutSource, c.kind);
    Drop(o);
  }
}

TEST_F(Healing, ASourceStartsOneOrientStepToItsMiddleFacingIt) {
  Source({-1, 0.5f, 0.5f}, {3, 0.5f, 0.5f}, {0, -1, 0}, 1, 10);
  Place({-0.9f, 0, 0}, {0, 1, 0});
  Vars()->b_SwordDrawn = 1;
  ASSERT_EQ(TryStart(), 1);
  Tarvek_tdst_Vars* v = Vars();
  EXPECT_EQ(v->i_HealStartAction, 375);
  EXPECT_EQ(v->i_HealLoopAction, 376);
  EXPECT_EQ(v->i_HealEndAction, 377);
  EXPECT_EQ(v->i_NbTransitions, 1);
  // The nearest point kept 0.5 m from the end, 0.5 m out of the source.
  EXPECT_NEAR(v->av_StepPosition[0].x, -0.5f, 1e-5f);
  EXPECT_NEAR(v->av_StepPosition[0].y, 0.0f, 1e-5f);
  EXPECT_EQ(v->av_StepSight[0].y, 1.0f);
  EXPECT_EQ(v->af_TurnDuration[0], 0.2f);
  EXPECT_EQ(v->ai_StepEndAction[0], -2);
  EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kHealingKey));
  EXPECT_EQ(Track2(), Function(kOrientKey));
  EXPECT_EQ(Action(), 375);
  EXPECT_EQ(v->b_SwordDrawn, 0);  // sheathed with secondary action 437
}

// Of two sources at the same distance (within 0.01) the one faced more
// directly wins.
TEST_F(Healing, OfTwoSourcesAtOneDistanceTheOneFacedMoreWins) {
  const float s = std::sqrt(0.5f);
  Source({-1, 0.6f, 0.5f}, {1, 0.6f, 0.5f}, {s, -s, 0}, 1, 10);       // 45 degrees off
  Source({-1, 0.605f, 0.5f}, {1, 0.605f, 0.5f}, {0, -1, 0}, 1, 10);  // faced, 0.005 further
  ASSERT_EQ(TryStart(), 1);
  EXPECT_NEAR(Vars()->av_StepSight[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(Vars()->av_StepSight[0].y, 1.0f, 1e-6f);
}

TEST_F(Healing, OnSurface53TheHeroHealsInPlaceAndTellsTheCamera) {
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    World()->l_NbReports = 0;
    auto* surface = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    surface->uw_Id = 53;
    COL_tdst_Report& r = World()->dst_Reports[World()->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = Loose();
    r.ul_Flags = 64;
    r.pst_Surface = surface;
    OBJ_tdst_GameObject* block = blocked ? Box({-0.2f, 0.2f, 0.8f}, {0.2f, 0.6f, 1.2f}) : nullptr;
    Place({0, 0, 0}, {0, 1, 0});
    ASSERT_EQ(TryStart(), 1);
    EXPECT_EQ(Vars()->i_HealStartAction, 378);
    EXPECT_EQ(Vars()->b_HealWithoutSource, 1);
    EXPECT_EQ(Vars()->av_StepPosition[0].y, 0.0f);
    EXPECT_EQ(Vars()->af_TurnDuration[0], 0.4f);
    const float facing = blocked ? -1.0f : 1.0f;  // turned round by what stands ahead
    EXPECT_EQ(Vars()->av_StepSight[0].y, facing);
    const std::vector<Note> notes = CameraNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].type, 206);
    EXPECT_EQ(notes[0].v1.y, facing);
    EXPECT_EQ(notes[0].v2.x, 0.0f);
    if (block) Drop(block);
    MEM_Free(surface);
  }
}

TEST_F(Healing, NothingToHealAtGivesZero) {
  EXPECT_EQ(TryStart(), 0);
  // A source just behind the hero is out of the box in front.
  Source({-1, -0.05f, 0.5f}, {1, -0.05f, 0.5f}, {0, 1, 0}, 1, 10);
  EXPECT_EQ(TryStart(), 0);
  EXPECT_EQ(Track2(), Function(kMovementKey));
}

// The loop: at a loop point one health step, then the loop again while the
// button is held, the source gives and health is short; else the end.
TEST_F(Healing, TheLoopRunsWhileTheButtonIsHeldAndHealthIsShort) {
  struct Case {
    const char* what;
    u32 flags;
    bool held;
    i32 health;
    i32 empty;
    bool step;  // a health step was taken
    i32 action;
  } cases[] = {
      {"loop point, held", 1, true, 50, 0, true, 376},
      {"flag 4 alone is a loop point", 4, true, 50, 0, true, 376},
      {"released", 1, false, 50, 0, true, 377},
      {"full", 1, true, 100, 0, true, 377},
      {"source empty", 1, true, 50, 1, true, 377},
      {"flag 2: the end", 2, true, 50, 0, false, 377},
      {"flags 2 and 4: the end", 6, true, 50, 0, false, 377},
      {"no flag", 0, true, 50, 0, false, 376},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Instance()->apst_Tracks[2] = Function(kHealingKey);
    Tarvek_tdst_Vars* v = Vars();
    v->i_HealLoopAction = 376;
    v->i_HealEndAction = 377;
    v->i_Health = c.health;
    ReleaseAll();
    if (c.held) Hold(5);
    calls_.calls.clear();
    // Each step takes 30 from the power source; emptied, it ends the loop.
    v->b_HealWithoutSource = 0;
    OBJ_tdst_GameObject* source = Object(OwnInstance(kSourceInstance));
    u8* sv = source->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    const float amount = c.empty ? 30.0f : 100.0f;
    MOD_SetFloat(sv, IOPOWER_C_Amount, amount);
    v->o_InteractionObject.Set(source);
    CameraNotes();
    Stage(376, 0, c.flags, true);
    Step();
    EXPECT_EQ(MOD_GetFloat(sv, IOPOWER_C_Amount), c.step ? amount - 30.0f : amount);
    EXPECT_EQ(Action(), c.action);
    const std::vector<Note> notes = CameraNotes();
    EXPECT_EQ(notes.size(), c.action == 377 ? 1u : 0u);
    if (!notes.empty()) EXPECT_EQ(notes[0].type, 207);
  }
  // Nothing before the action has finished.
  calls_.calls.clear();
  Stage(376, 0, 1, false);
  Step();
  EXPECT_EQ(Count("Tarvek_fn_bTakeHealthFromObject"), 0u);
}

TEST_F(Healing, AfterTheEndActionTheHeroMovesOnAndTheSourceIsForgotten) {
  Instance()->apst_Tracks[2] = Function(kHealingKey);
  Vars()->o_InteractionObject.Set(Loose());
  Vars()->i_Behaviour = 5;
  Stage(377, 0, 8, true);
  Step();
  EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
  EXPECT_EQ(Vars()->i_Behaviour, 3);
  EXPECT_EQ(Track2(), Function(kMovementKey));
}

}  // namespace
}  // namespace modtest
