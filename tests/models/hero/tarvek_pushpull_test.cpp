// The hero's push and pull: the grab of each object type, the free-room
// test, the modes the stick asks for, the blends and the timed-queue values
// of a hold, the hold of a rotating object, and letting go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>
#include <string>
#include <tuple>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "collision/col/col_report.h"
#include "models/hero/hang_world.h"
#include "models/hero/hero_hub.h"
#include "models/hero/hero_layer_stage.h"

namespace modtest {
namespace {

constexpr u32 kReflexKey = kPushPullReflexKey;
// A plain model whose objects answer messages and hold an int at +336, and
// the carried-object model.
constexpr u32 kThingModel = 0x6E000041u, kThingVars = 0x6E000042u, kThingInstance = 0x6E000043u;
constexpr u32 kCarriedModel = 0xb6002471u, kCarriedVars = 0x6E000045u, kCarriedInstance = 0x6E000046u;

class PushPull : public herohub::WithHub<HangWorld> {
 protected:
  void SetUp() override {
    HangWorld::SetUp();
    WithProbe();
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      for (auto [model, varsKey, instance] : {std::tuple{kThingModel, kThingVars, kThingInstance},
                                              std::tuple{kCarriedModel, kCarriedVars, kCarriedInstance}}) {
        aitool::Vars vars;
        std::string error;
        EXPECT_TRUE(aitool::LayoutVars({{"turning", 336, 33, {}, {0}}}, &vars, &error)) << error;
        b.AddFile(varsKey, aitool::VarsFile(vars));
        b.AddFile(model, aitool::ModelFile({{varsKey, ".ova"}}));
        b.AddFile(instance, aitool::InstanceFile(model, 0));
      }
      herohub::WriteModels(b, true);
      herohub::WriteLevelModels(b);
    };
    LoadHero(kPushPullKey, {},
             {{kPushPullKey, MOD_Native<Tarvek_PushPullObject>},
              {kHoldRotatingKey, MOD_Native<Tarvek_HoldRotatingObject>}},
             {kPushRotatingKey, kReflexKey, kOrientKey, IOBOX_C_MoveKey});
    hero_->pst_Behaviour->f_TimeFactor = 1.0f;
    // The models are in the world before the hero first looks them up.
    AI_LoadUniverseInstance(kCarriedInstance);
    MakeHub();
    Place({0, 0, 0});
    Vars()->i_Behaviour = 3;
    Vars()->i_SubState = 1031;
    for (i32 a = 277; a <= 282; ++a) KitAction(a, 0);
    Stage(277);
  }

  OBJ_tdst_GameObject* Thing(u32 instance = kThingInstance, MATH_tdst_Vector at = {0, 1, 0}) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(instance));
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    return o;
  }
  // A box of the box model ahead of the hero, its edges a and b long, its
  // faces free.
  OBJ_tdst_GameObject* MakeBox(float a = 2.5f, float b = 0.4f) {
    OBJ_tdst_GameObject* o = Thing(herohub::kBoxInstance);
    MOD_SetFloat(VarsOfObject(o), IOBOX_C_LengthA, a);
    MOD_SetFloat(VarsOfObject(o), IOBOX_C_LengthB, b);
    return o;
  }
  // Something stands against the box's faces along its sight, both ways.
  void BlockSightFaces(OBJ_tdst_GameObject* box) {
    for (u32 face : {0u, 1u})
      MOD_SetObjectWord(VarsOfObject(box), IOBOX_C_BlockingObjects + 4 + 4 * face, plat::PtrToWord(Loose()));
  }
  // A slide block of the slide-block model ahead of the hero, at rest.
  OBJ_tdst_GameObject* MakeSlide() { return Thing(herohub::kSlideInstance); }
  // The slide block lets the hero choose only among the given values.
  static void Restrict(OBJ_tdst_GameObject* block, std::initializer_list<i32> allowed) {
    u8* v = VarsOfObject(block);
    MOD_SetInt(v, IOSLIDE_C_RestrictChoices, 1);
    i32 i = 0;
    for (i32 a : allowed) MOD_SetInt(v, IOSLIDE_At(IOSLIDE_C_AllowedChoices, i++), a);
    for (; i < IOSLIDE_C_NbAllowedChoices; ++i) MOD_SetInt(v, IOSLIDE_At(IOSLIDE_C_AllowedChoices, i), -1);
  }
  // The object as the hub's contact search finds it: an edge 0.5 ahead of
  // the hero (at the origin, facing +y) at the height of its hands, facing
  // it, registered with the hub under the type (0: not registered). The
  // contact puts the grab point 0.6 back from the edge, (0, -0.1, 0), the
  // grab direction along the hero's sight.
  void Offer(OBJ_tdst_GameObject* o, i32 type) {
    Withdraw();
    if (!o) return;
    offered_ = o;
    offeredType_ = type;
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    herohub::GiveSegments(World(), o, {{{-0.2f, 0.5f - p.y, 1.0f}, {0.2f, 0.5f - p.y, 1.0f}, {0, -1, 0}, 0x100}});
    if (type) IO_ListenerHub_RegisterObject(hub_, type, o);
  }
  // The last object offered is out of the contact search and the hub.
  void Withdraw() {
    if (!offered_) return;
    TAB_KeyTable_Remove(&World()->st_CobObjects, plat::PtrToWord(offered_));
    if (offeredType_) IO_ListenerHub_UnregisterObject(hub_, offeredType_, offered_);
    offered_ = nullptr;
  }
  OBJ_tdst_GameObject* offered_ = nullptr;
  i32 offeredType_ = 0;
  i32 Start() {
    i32 started = -1;
    AI_gi_CurrentTrack = 2;
    Tarvek_TryStartPushPull(hero_, &started);
    return started;
  }
  // Whether the hero's reflex on event 2 is registered.
  bool Reflex() {
    AI_tdst_Instance* inst = Instance();
    for (i32 i = 0; i < inst->l_NbReflexEntries; ++i) {
      const AI_tdst_ReflexEntry& e = inst->pst_ReflexEntries.get()[i];
      if (e.pst_Function.get() == Function(kReflexKey) && e.l_Event == 2) return true;
    }
    return false;
  }
  AI_tdst_Function* Track2() { return Instance()->apst_Tracks[2].get(); }

  // The hero holds an object of the type with button 5, the push/pull track
  // running, in the given mode since `since` seconds.
  void Holding(OBJ_tdst_GameObject* o, i32 type, i32 mode = -1, float since = 0.0f) {
    Tarvek_tdst_Vars* v = Vars();
    v->o_InteractionObject.Set(o);
    v->i_PushPullType = type;
    v->i_PushPullMode = mode;
    v->f_PushPullModeTime = ENG_gf_GameTime - since;
    v->i_Behaviour = 25;
    Instance()->apst_Tracks[2] = Function(kPushPullKey);
    Hold(5);
  }
  void Stick(float ratio, float angle) {
    Vars()->f_MoveStickRatio = ratio;
    Vars()->f_MoveStickAngle = angle;
  }
  void GiveBlend() { StageLayer0(hero_); }
};

// A box (type 1) starts its move track and gives the edge the hero holds as
// the face value; a slide block (type 9) hears the grab and hands over its
// resistance.
TEST_F(PushPull, EachTypeIsSetUpForItsHold) {
  struct Case {
    i32 type;
    i32 subState;
    bool keepsObject;
  } cases[] = {{1, 2501, true}, {9, 2502, true}, {14, 1031, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    calls_.Clear();
    OBJ_tdst_GameObject* o = c.type == 1 ? MakeBox() : c.type == 9 ? MakeSlide() : Thing();
    Offer(o, c.type);
    if (c.type == 1) {
      MOD_SetInt(VarsOfObject(o), IOBOX_C_MoveState, 3);
      MOD_SetInt(VarsOfObject(o), IOBOX_C_Pushing, 1);
    }
    if (c.type == 9) MOD_SetInt(VarsOfObject(o), IOSLIDE_C_HeroValue, 1);
    Tarvek_tdst_Vars* v = Vars();
    v->f_PushResistance = 0.75f;
    v->i_SubState = 1031;
    v->i_PadIndex = 1;
    v->f_MoveBlend = 0.4f;
    v->i_PushPullMode = 4;
    v->f_PushQueueLevel = 0.2f;
    Instance()->apst_Tracks[2] = Function(kPushPullKey);
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(v->i_Behaviour, 25);
    EXPECT_EQ(v->i_SubState, c.subState);
    EXPECT_EQ(v->i_PushPullType, c.type);
    EXPECT_EQ(v->o_InteractionObject.ul_Word, c.keepsObject ? plat::PtrToWord(o) : 0u);
    EXPECT_EQ(v->f_MoveBlend, 0.0f);
    EXPECT_EQ(v->i_PushPullMode, -1);
    EXPECT_EQ(v->f_PushQueueLevel, 1.0f);
    EXPECT_EQ(Reflex(), c.type == 1);
    // The grab orientation: 0.25 s with action 277, then the hold track.
    EXPECT_EQ(v->ai_StepAction[0], 277);
    EXPECT_EQ(v->af_TurnDuration[0], 0.25f);
    EXPECT_EQ(v->ai_StepEndAction[0], -2);
    EXPECT_EQ(v->ao_StepFunction[0].get(), Function(kPushPullKey));
    EXPECT_EQ(v->b_OrientHoldStill, 1);
    EXPECT_EQ(Track2(), Function(kOrientKey));
    AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
    if (c.type == 1) {
      // The contact edge is 0.4 long: edge b of the box.
      EXPECT_EQ(v->f_GrabbedFaceValue, 0.4f);
      EXPECT_EQ(MOD_GetFloat(VarsOfObject(o), IOBOX_C_GrabbedLength), 0.4f);
      EXPECT_EQ(MOD_GetInt(VarsOfObject(o), IOBOX_C_MoveState), 0);
      EXPECT_EQ(MOD_GetInt(VarsOfObject(o), IOBOX_C_Pushing), 0);
      EXPECT_EQ(o->pst_Behaviour->pst_AIInstance->apst_Tracks[2].get(), Function(IOBOX_C_MoveKey));
      EXPECT_EQ(v->f_PushResistance, 0.0f);
    }
    if (c.type == 9) {
      EXPECT_EQ(v->f_PushResistance, 1.0f);
      ASSERT_EQ(box->i_Count, 1);
      const AI_tdst_Message& m = box->ast_Messages[0];
      EXPECT_EQ(m.i_Id, 213);
      EXPECT_EQ(m.pst_Sender.get(), o);
      EXPECT_EQ(m.pst_Object.get(), hero_);
      EXPECT_EQ(m.i_Type, 1);
    } else {
      EXPECT_EQ(box->i_Count, 0);
    }
    Tarvek_DropHeldObject(hero_);
  }
}

TEST_F(PushPull, NoObjectOrAnUnknownTypeIsNotGrabbed) {
  struct Case {
    bool object;
    i32 type;
  } cases[] = {{false, 1}, {true, 0}, {true, 5}};
  for (const Case& c : cases) {
    calls_.Clear();
    Offer(c.object ? Thing() : nullptr, c.type);
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
    EXPECT_EQ(Vars()->i_Behaviour, 3);
    EXPECT_EQ(Track2(), Function(kPushPullKey));
  }
}

// Something standing at the grab point: no grab, but the set-up of the type
// stays (behaviour, sub-state, the reflex).
TEST_F(PushPull, AFailedRoomTestKeepsTheSetUp) {
  OBJ_tdst_GameObject* o = Thing();
  Offer(o, 1);
  OBJ_tdst_GameObject* crate = Box({-0.2f, -0.2f, 0.5f}, {0.2f, 0.2f, 1.0f});  // at the grab point + 0.7 up
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
  EXPECT_EQ(Vars()->i_Behaviour, 25);
  EXPECT_EQ(Vars()->i_SubState, 2501);
  EXPECT_TRUE(Reflex());
  EXPECT_EQ(Track2(), Function(kPushPullKey));
  (void)crate;
}

TEST_F(PushPull, TheRoomTestLooksBesideAndAboveTheGrabPoint) {
  const MATH_tdst_Vector d{0, 0, 0}, g{0, 1, 0};
  struct Case {
    const char* name;
    MATH_tdst_Vector min, max;
    i32 free;
  } cases[] = {
      {"nothing", {0, 0, 0}, {0, 0, 0}, 1},
      // Posts crossing one ray each, too far from the point above to count
      // there (the rays run 0.4 to each side from 0.64 ahead to 0.31 behind).
      {"a post crossing the left ray", {-0.45f, -0.25f, 0.4f}, {-0.35f, -0.15f, 0.6f}, 0},
      {"a post crossing the right ray", {0.35f, -0.25f, 0.4f}, {0.45f, -0.15f, 0.6f}, 0},
      {"a post between the rays' ends", {0.35f, -0.45f, 0.4f}, {0.45f, -0.35f, 0.6f}, 1},
      {"something near the point above", {-0.1f, 0.0f, 0.9f}, {0.1f, 0.2f, 1.2f}, 0},
      {"beyond the rays' reach", {-1, 1.0f, 0}, {1, 1.5f, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJ_tdst_GameObject* o = c.max.z == 0 ? nullptr : Probed(Box(c.min, c.max));
    i32 free = -1;
    Tarvek_CheckPushPullRoom(hero_, &d, &g, &free);
    EXPECT_EQ(free, c.free);
    if (o) Drop(o);
  }
}

// A lever (a segment of flag 0x80) reaching from its axis 1.5 ahead back
// past the hero's hands: held at once when it lets itself be grabbed.
TEST_F(PushPull, ARotatingObjectIsHeldAtOnce) {
  struct Case {
    i32 grab;
    i32 started;
  } cases[] = {{1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grab);
    Withdraw();
    OBJ_tdst_GameObject* o = MakeLever({0, 1.5f, 0}, {0, -1, 0});
    herohub::GiveSegments(World(), o, {{{0, 0, 1}, {0, -2, 1}, {1, 0, 0}, 0x80}});
    offered_ = o;
    offeredType_ = IOLEVER_C_HubType;
    // A lever already in use does not let itself be taken.
    SetLeverFlags(o, c.grab ? 0 : IOLEVER_C_FlagInUse);
    calls_.Clear();
    Instance()->apst_Tracks[2] = Function(kPushPullKey);
    Vars()->i_Behaviour = 3;
    EXPECT_EQ(Start(), c.started);
    EXPECT_EQ(Vars()->i_PushPullType, 2);
    EXPECT_EQ(Vars()->f_GrabDistance, 1.2f);
    EXPECT_TRUE(Called("IO_RotatingLever_TryUse " + std::to_string(plat::PtrToWord(o))));
    EXPECT_EQ(MOD_GetInt(LeverVars(o), IOLEVER_C_Flags), IOLEVER_C_FlagInUse);
    EXPECT_EQ(Vars()->i_Behaviour, c.grab ? 25 : 3);
    EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, c.grab ? plat::PtrToWord(o) : 0u);
    EXPECT_EQ(Track2(), Function(c.grab ? kHoldRotatingKey : kPushPullKey));
    if (c.grab) EXPECT_EQ(Vars()->i_SubState, 2503);
  }
  // Something in the way of the place beside the lever (0.6 along the
  // contact's normal, +x): not held, and the lever is not asked.
  Box({0.5f, 0.2f, 0.5f}, {0.7f, 0.4f, 1.0f});
  SetLeverFlags(offered_, 0);
  calls_.Clear();
  Vars()->i_Behaviour = 3;
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(Count("IO_RotatingLever_TryUse"), 0u);
  EXPECT_EQ(MOD_GetInt(LeverVars(offered_), IOLEVER_C_Flags), 0);
  EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
}

// The stick's mode for an object without procedures (type 14), and its
// action.
TEST_F(PushPull, TheStickChoosesTheMode) {
  struct Case {
    float ratio, angle;
    i32 mode, action;
  } cases[] = {
      {0.25f, 0.0f, 6, 277}, {0.3f, 0.0f, 4, 278},  {0.3f, 0.7f, 6, 277},   {0.3f, -1.2f, 2, 281},
      {0.3f, 1.2f, 3, 282},  {0.3f, 2.3f, 6, 277},  {0.3f, 2.5f, 5, 279},   {1.0f, -3.0f, 5, 279},
      {0.25f, 2.5f, 6, 277}, {0.25f, 1.2f, 6, 277},
      // Each side of the cones' edges (40, 50, 130 and 140 degrees).
      {0.3f, 0.69f, 4, 278}, {0.3f, 0.86f, 6, 277}, {0.3f, 0.88f, 3, 282},  {0.3f, -2.26f, 2, 281},
      {0.3f, 2.44f, 6, 277}, {0.3f, -2.45f, 5, 279},
      // Either side of the pull cone's edge within a hundred-thousandth.
      {0.3f, 2.443415f, 6, 277}, {0.3f, 2.443425f, 5, 279},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ratio) + " " + std::to_string(c.angle));
    Holding(nullptr, 14, c.mode == 6 ? 4 : 6);
    Stick(c.ratio, c.angle);
    Step();
    EXPECT_EQ(Vars()->i_PushPullMode, c.mode);
    EXPECT_EQ(Action(), c.action);
  }
}

// A box is pushed or pulled only along a face nothing stands against; a
// slide block filters the wanted mode itself: refused once fully pulled,
// while it switches off at rest, or when it restricts the choice to others.
TEST_F(PushPull, TheObjectFiltersTheMode) {
  enum Setup { kFree, kSightBlocked, kPulledOut, kSwitchingOff, kOnly5, kOnly2, kOnly45 };
  struct Case {
    const char* what;
    i32 type;
    float angle;
    Setup setup;
    i32 mode;
  } cases[] = {
      {"box pushed", 1, 0.0f, kFree, 4},
      {"box pushed against a blocked face", 1, 0.0f, kSightBlocked, 6},
      {"box pulled against a blocked face", 1, 3.0f, kSightBlocked, 6},
      {"box moved sideways beside the blocked faces", 1, -1.2f, kSightBlocked, 2},
      {"box pulled", 1, 3.0f, kFree, 5},
      {"slide block pushed", 9, 0.0f, kFree, 4},
      {"slide block fully pulled", 9, 0.0f, kPulledOut, 6},
      {"slide block switching off", 9, 3.0f, kSwitchingOff, 6},
      // Past 90 degrees a slide block is asked to pull, never sideways.
      {"slide block asked to pull", 9, 2.0f, kOnly5, 5},
      {"slide block asked sideways", 9, 1.2f, kOnly5, 6},
      {"slide block moved sideways", 9, -1.2f, kOnly2, 2},
      {"slide block restricted to others", 9, -1.2f, kOnly45, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OBJ_tdst_GameObject* o = c.type == 1 ? MakeBox() : MakeSlide();
    u8* ov = VarsOfObject(o);
    switch (c.setup) {
      case kFree: break;
      case kSightBlocked: BlockSightFaces(o); break;
      case kPulledOut: MOD_SetFloat(ov, IOSLIDE_C_Progress, 1.0f); break;
      case kSwitchingOff: MOD_SetInt(ov, IOSLIDE_C_BlockState, IOSLIDE_C_SwitchingOff); break;
      case kOnly5: Restrict(o, {5}); break;
      case kOnly2: Restrict(o, {2}); break;
      case kOnly45: Restrict(o, {4, 5}); break;
    }
    Holding(o, c.type, c.mode == 6 ? 4 : 6);
    Stick(1.0f, c.angle);
    Step();
    EXPECT_EQ(Vars()->i_PushPullMode, c.mode);
    Tarvek_DropHeldObject(hero_);
  }
}

// A block moved sideways needs free room on that side.
TEST_F(PushPull, ABlockMovesSidewaysOnlyIntoFreeRoom) {
  OBJ_tdst_GameObject* o = MakeBox();
  // Something 0.5 to the hero's right (its +x; the horizontal axis is -x).
  OBJ_tdst_GameObject* post = Box({0.45f, -0.1f, 0.6f}, {0.6f, 0.1f, 0.8f});
  Holding(o, 1, 6);
  Stick(1.0f, 1.2f);  // mode 3 goes along +x
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 6);
  Holding(o, 1, 6);
  Stick(1.0f, -1.2f);  // mode 2 goes along -x, away from it
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 2);
  Drop(post);
}

// The hero pushes a box along a free face: the box's start and loop sounds
// with the push action; at rest the box's stop sound with the idle action.
TEST_F(PushPull, TheFirstFrameAtRestPlaysTheIdleActionAndTheEndSound) {
  test::GameSound sound(herohub::PushSounds());
  ASSERT_TRUE(sound.ok());
  OBJ_tdst_GameObject* o = MakeBox();
  MOD_SetInt(VarsOfObject(o), IOBOX_C_PushStartSound, static_cast<i32>(herohub::kPushStart));
  MOD_SetInt(VarsOfObject(o), IOBOX_C_PushLoopSound, static_cast<i32>(herohub::kPushLoop));
  MOD_SetInt(VarsOfObject(o), IOBOX_C_PushStopSound, static_cast<i32>(herohub::kPushStop));
  sound.NewPlays();
  Holding(o, 1);
  Vars()->i_PushPullSound = -2;
  Stick(1.0f, 0.0f);
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 4);
  EXPECT_EQ(Action(), 278);
  std::vector<u32> played = herohub::PlayedEvents(sound);
  EXPECT_EQ(played.size() >= 2 ? std::vector<u32>(played.begin(), played.begin() + 2) : played,
            (std::vector<u32>{herohub::kPushStart, herohub::kPushLoop}));
  Stick(0.0f, 0.0f);
  Stage(278);
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 6);
  EXPECT_EQ(Action(), 277);
  played = herohub::PlayedEvents(sound);
  EXPECT_EQ(std::count(played.begin(), played.end(), herohub::kPushStop), 1);
  EXPECT_EQ(Vars()->i_PushPullSound, -2);
  EXPECT_EQ(Vars()->f_PushPullModeTime, ENG_gf_GameTime);
  // The hero takes the object with it.
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(o), hero_);
}

// Leaving the idle mode after at least 0.5 s in it brings the effort voice
// and restores the queue level.
TEST_F(PushPull, TheEffortComesBackAfterHalfASecondAtRest) {
  struct Case {
    i32 from;
    float since;
    float level;
  } cases[] = {{6, 0.5f, 1.0f}, {6, 0.49f, 0.3f}, {2, 1.0f, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.since));
    Holding(nullptr, 14, c.from, c.since);
    Vars()->f_PushQueueLevel = 0.3f;
    Stick(1.0f, 0.0f);
    ENG_gf_FrameTime = 0.0f;
    Step();
    EXPECT_EQ(Vars()->i_PushPullMode, 4);
    EXPECT_EQ(Vars()->f_PushQueueLevel, c.level);
  }
}

TEST_F(PushPull, TheQueueValuesFallToZeroOverTwentySecondsOfMotion) {
  Holding(nullptr, 14, 4);
  Vars()->f_PushQueueLevel = 1.0f;
  Stick(1.0f, 0.0f);
  ENG_gf_FrameTime = 0.5f;
  Step();
  EXPECT_TRUE(Called("TimedQueue_AddEntry 0 1 0.100000001 85 85"));
  EXPECT_FLOAT_EQ(Vars()->f_PushQueueLevel, 0.975f);
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_EQ(Vars()->f_PushQueueLevel, 0.0f);
  calls_.Clear();
  Step();
  EXPECT_TRUE(Called("TimedQueue_AddEntry 0 1 0.100000001 0 0"));
  // At rest nothing is queued.
  calls_.Clear();
  Stick(0.0f, 0.0f);
  Step();
  EXPECT_EQ(Count("TimedQueue_AddEntry"), 0u);
}

TEST_F(PushPull, TheWalkBlendFollowsTheStickUpToTheResistance) {
  GiveBlend();
  OBJ_tdst_GameObject* o = MakeBox();
  // The box's other face: its edge b, or its edge a when b is the one held.
  struct Case {
    const char* name;
    float grabbed, a, b, resistance;
    float blend, layer;
    float stick = 1.0f;
  } cases[] = {
      // A block that cannot give way: no walk blend, layer 0 slow.
      {"faces 1.0 and 3.0", 1.0f, 5.0f, 3.0f, 0.0f, 0.0f, 3.0f},
      {"edge b held, edge a the other", 1.0f, 3.0f, 1.0f, 0.0f, 0.0f, 3.0f},
      // Only below 1.1 against above 2.9.
      {"faces 1.0 and 2.9", 1.0f, 5.0f, 2.9f, 0.0f, 0.35f, 24.0f},
      {"edge b held, edge a 2.9", 1.0f, 2.9f, 1.0f, 0.0f, 0.35f, 24.0f},
      {"faces 1.1 and 3.0", 1.1f, 5.0f, 3.0f, 0.0f, 0.35f, 24.0f},
      // Otherwise the blend moves toward the stick (capped by the
      // resistance) at 0.7 per second: 0.35 of the way in 0.5 s.
      {"faces 2.0 and 3.0", 2.0f, 5.0f, 3.0f, 0.0f, 0.35f, 24.0f},
      {"resistance 0.6", 2.0f, 5.0f, 3.0f, 0.6f, 0.14f, 15.6f},
      // Just past the dead zone: a goal of 0.04.
      {"stick 0.28", 2.0f, 5.0f, 3.0f, 0.0f, 0.014f, 10.56f, 0.28f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MOD_SetFloat(VarsOfObject(o), IOBOX_C_LengthA, c.a);
    MOD_SetFloat(VarsOfObject(o), IOBOX_C_LengthB, c.b);
    Holding(o, 1, 4);
    Vars()->f_GrabbedFaceValue = c.grabbed;
    Vars()->f_PushResistance = c.resistance;
    Vars()->f_MoveBlend = 0.0f;
    Vars()->f_SecondBlendWeight = 0.5f;
    Stick(c.stick, 0.0f);
    ENG_gf_FrameTime = 0.5f;
    Step();
    EXPECT_NEAR(Vars()->f_MoveBlend, c.blend, 1e-6f);
    EXPECT_EQ(Vars()->f_SecondBlendWeight, c.grabbed < 1.1f && (c.b == c.grabbed ? c.a : c.b) > 2.9f ? 0.5f : 0.0f);
    EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(hero_, 1), c.blend, 1e-6f);
    EXPECT_NEAR(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), c.layer, 1e-4f);
  }
  // The stick in its dead zone: the second weight goes, nothing else moves.
  Vars()->f_SecondBlendWeight = 0.5f;
  Stick(0.2f, 0.0f);
  Step();
  EXPECT_EQ(Vars()->f_SecondBlendWeight, 0.0f);
}

TEST_F(PushPull, AgainstAWallTheSecondBlendRises) {
  GiveBlend();
  OBJ_tdst_GameObject* o = MakeBox(5.0f, 3.0f);
  // A wall 0.85 to the hero's left (-x), out of the way of the side test.
  OBJ_tdst_GameObject* wall = Box({-1.0f, -0.2f, 0.3f}, {-0.8f, 0.2f, 0.7f});
  Holding(o, 1, 2);
  Vars()->f_GrabbedFaceValue = 2.0f;
  Vars()->f_MoveBlend = 0.0f;
  Vars()->f_SecondBlendWeight = 0.0f;
  Stick(1.0f, -1.2f);
  ENG_gf_FrameTime = 0.1f;
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 2);
  EXPECT_NEAR(Vars()->f_MoveBlend, 0.3f, 1e-6f);
  EXPECT_NEAR(Vars()->f_SecondBlendWeight, 0.3f, 1e-6f);
  EXPECT_NEAR(AI_EvalFunc_ANIBlendGetWeight_C(hero_, 2), 0.3f, 1e-6f);
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerWeight_C(hero_, 0), 15.0f);
  Drop(wall);
}

TEST_F(PushPull, ReleasingButtonFiveOrAGuidedObjectMeetingAWallDrops) {
  struct Case {
    i32 type;
    bool button;
    bool wall;
    bool drops;
  } cases[] = {{1, false, false, true}, {1, true, true, false}, {9, true, true, true}, {9, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.button * 10 + c.wall);
    calls_.Clear();
    OBJ_tdst_GameObject* o = Thing();
    Holding(o, c.type, 6);
    if (!c.button) Release(5);
    World()->l_NbReports = 0;
    if (c.wall) {
      COL_tdst_Report& r = World()->dst_Reports[0];
      r = COL_tdst_Report{};
      r.pst_A = hero_;
      r.ul_Flags = 0x80;
      World()->l_NbReports = 1;
    }
    Step();
    EXPECT_EQ((BackToMovement() ? 1u : 0u), c.drops ? 1u : 0u);
    EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, c.drops ? 0u : plat::PtrToWord(o));
    World()->l_NbReports = 0;
  }
}

TEST_F(PushPull, DroppingAnObjectTellsItOrReleasesIt) {
  struct Case {
    const char* name;
    u32 instance;
    i32 type;
    bool message;
    bool back;
  } cases[] = {
      {"a block", kThingInstance, 1, true, false},
      {"a guided object goes back onto its track", kThingInstance, 9, true, true},
      {"a carried object", kCarriedInstance, 9, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.Clear();
    const MATH_tdst_Vector at{2, 3, 1.5f};
    OBJ_tdst_GameObject* o = Thing(c.instance, at);
    const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, 0xFFFFFFFFu);
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    *OBJ_GetInitialPositionPtr(o) = MATH_tdst_Vector{5, 1, 0.5f};
    AI_EvalFunc_OBJSetFather_C(o, hero_);
    AI_EvalFunc_AIReflexAdd_C(hero_, hero_, 2, Function(kReflexKey));
    Vars()->o_InteractionObject.Set(o);
    Vars()->i_PushPullType = c.type;
    Vars()->i_PushPullMode = 4;
    Vars()->i_MoveSpeed = 2;
    Tarvek_DropHeldObject(hero_);
    EXPECT_EQ(Vars()->i_PushPullMode, -1);
    EXPECT_EQ(Vars()->i_MoveSpeed, 0);  // back to movement at rest
    EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(o), nullptr);
    EXPECT_FALSE(Reflex());
    EXPECT_TRUE(BackToMovement());
    AI_tdst_MessageBox* box = AI_MessageBoxOf(o);
    if (c.message) {
      ASSERT_EQ(box->i_Count, 1);
      EXPECT_EQ(box->ast_Messages[0].i_Id, 103);
      EXPECT_EQ(box->ast_Messages[0].pst_Sender.get(), o);
      EXPECT_EQ(box->ast_Messages[0].pst_Object.get(), hero_);
    } else {
      EXPECT_EQ(box->i_Count, 0);
      EXPECT_EQ(Count("CarriedObject_Release"), 1u);
    }
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, c.back ? 1.0f : 3.0f);
    EXPECT_FLOAT_EQ(p.z, c.back ? 0.5f : 1.5f);
  }
  // Nothing held: the reflex still goes.
  AI_EvalFunc_AIReflexAdd_C(hero_, hero_, 2, Function(kReflexKey));
  Vars()->o_InteractionObject.Set(nullptr);
  Tarvek_DropHeldObject(hero_);
  EXPECT_FALSE(Reflex());
}

class Rotating : public PushPull {
 protected:
  void SetUp() override {
    PushPull::SetUp();
    // Its sight across the hero's (+y): the hero stands on the lever's left.
    lever_ = MakeLever({0, 1.2f, 0}, {1, 0, 0});
    Tarvek_tdst_Vars* v = Vars();
    v->o_InteractionObject.Set(lever_);
    v->i_PushPullType = 2;
    v->f_GrabDistance = 1.2f;
    v->i_Behaviour = 25;
    v->i_SubState = 2503;
    Instance()->apst_Tracks[2] = Function(kHoldRotatingKey);
    Hold(5);
  }
  void Turning(i32 value) { MOD_WriteOtherVar(plat::PtrToWord(lever_), 336, &value, 4); }
  OBJ_tdst_GameObject* lever_ = nullptr;
};

// A queued push (1) or pull (2) turns the lever when it may turn that way:
// the lever's step for the hero (dt 0.02 x 0.75, its sign by the hero's side
// and the way) is applied. At the limit of that side, or blocked, it does
// not turn.
TEST_F(Rotating, QueuedCommandsTurnTheLever) {
  const std::string w = std::to_string(plat::PtrToWord(lever_)) + " " + std::to_string(plat::PtrToWord(hero_));
  struct Case {
    const char* what;
    i32 command;
    i32 flags;
    i32 action;
    float applied;  // the step applied, 0 for none
  } cases[] = {
      {"push", 1, 0, 278, -0.015f},
      {"pull", 2, 0, 279, 0.015f},
      {"push at the other limit", 1, IOLEVER_C_FlagAtLimitA, 278, -0.015f},
      {"push at its limit", 1, IOLEVER_C_FlagAtLimitB, 277, 0.0f},
      {"pull at its limit", 2, IOLEVER_C_FlagAtLimitA, 277, 0.0f},
      {"blocked", 2, IOLEVER_C_FlagBlocked, 277, 0.0f},
      {"no command", 0, 0, 277, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place({0, 0, 0});
    SetLeverFlags(lever_, c.flags);
    calls_.Clear();
    Vars()->i_QueuedCommand = c.command;
    const float before = MOD_GetFloat(LeverVars(lever_), IOLEVER_C_Angle);
    Step();
    EXPECT_EQ(Action(), c.action);
    const auto applied = calls_.Named("IO_RotatingLever_Rotate");
    ASSERT_EQ(applied.size(), c.applied != 0.0f ? 1u : 0u);
    if (!applied.empty()) {
      u32 object = 0;
      float step = 0.0f;
      i32 notify = 0;
      ASSERT_EQ(std::sscanf(applied[0].c_str(), "IO_RotatingLever_Rotate %u %g %d", &object, &step, &notify), 3);
      EXPECT_EQ(object, plat::PtrToWord(lever_));
      EXPECT_NEAR(step, c.applied, 1e-6f);
      EXPECT_EQ(notify, 1);
    }
    // The lever itself turned by the step.
    EXPECT_NEAR(MOD_GetFloat(LeverVars(lever_), IOLEVER_C_Angle) - before, c.applied, 1e-6f);
    EXPECT_TRUE(Called("IO_RotatingLever_PlaceActor " + w + " 1.2 0.6"));
    EXPECT_EQ(Track2(), Function(kHoldRotatingKey));
  }
}

TEST_F(Rotating, ALeverThatTurnsHandsOverToThePushTrack) {
  Turning(1);
  // Without a command, or at its limit, it stays with the hold.
  for (auto [command, flags] : {std::pair{0, 0}, std::pair{2, IOLEVER_C_FlagAtLimitA}}) {
    SCOPED_TRACE(command);
    SetLeverFlags(lever_, flags);
    Vars()->i_PushPullMode = -1;
    Vars()->i_QueuedCommand = command;
    Step();
    EXPECT_EQ(Vars()->i_PushPullMode, -1);
    EXPECT_EQ(Track2(), Function(kHoldRotatingKey));
  }
  SetLeverFlags(lever_, 0);
  Vars()->i_QueuedCommand = 2;
  Step();
  EXPECT_EQ(Vars()->i_PushPullMode, 5);
  EXPECT_EQ(Track2(), Function(kPushRotatingKey));
}

TEST_F(Rotating, ReleasingButtonFiveLetsGo) {
  Release(5);
  Step();
  EXPECT_TRUE(Called("IO_RotatingLever_Release " + std::to_string(plat::PtrToWord(lever_))));
  EXPECT_EQ(MOD_GetInt(LeverVars(lever_), IOLEVER_C_Flags) & (IOLEVER_C_FlagInUse | IOLEVER_C_FlagTurning), 0);
  EXPECT_EQ(Vars()->o_InteractionObject.ul_Word, 0u);
  EXPECT_TRUE(BackToMovement());
}

}  // namespace
}  // namespace modtest
