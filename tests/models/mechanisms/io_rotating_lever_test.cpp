// The rotating lever: limits, blocking, the turn step and its sign, the hold
// distance, placing the actor, the saved state and its set-up, messages and
// the registration with the hub.
#include <cmath>

#include "ai/library/ai_fact.h"
#include "ai/library/ai_time.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"

namespace io_rotating_lever_test {

namespace {

using iotest::F;
using iotest::Strings;
using iotest::U;
using iotest::W;

// LoadIo binds each of these keys to a native routine. A routine runs on Step only when its key is
// in the tracks array or its function is put into apst_Tracks.
constexpr u32 kInit = 0x0A00068Fu, kMessages = 0x0A000694u, kRegister = 0x0A000697u, kOnRemove = 0x0A000698u;
constexpr i32 kOwner = 0x1E7E;
constexpr float kPi = 3.14159265f;

class Lever : public iotest::IoWorld {
 protected:
  // With the default tracks Step runs none of the four routines, so most tests call the lever's
  // functions directly. Call this before using lever_, which is null until then.
  void LoadLever(std::map<std::string, std::vector<u32>> initial = {}, const u32 (&tracks)[5] = {0, 0, 0, 0, 0},
                 i32 hubEnabled = 1) {
    // try_emplace keeps an owner key the test has passed, such as -1 for a lever without one.
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    LoadIo(IOLEVER_gst_Model, initial,
           {{kInit, MOD_Native<IO_RotatingLever_fn_Init>},
            {kMessages, MOD_Native<IO_RotatingLever_fn_Messages>},
            {kRegister, MOD_Native<IO_RotatingLever_fn_Register>},
            {kOnRemove, MOD_Native<IO_RotatingLever_fn_OnRemove>}},
           tracks, hubEnabled);
    lever_ = hero_;
  }
  // Bits seen in these tests: 0x2 turning, 0x4 stop reached, 0x8 at limit A, 0x10 at limit B, 0x20
  // blocked.
  i32 Flags() { return MOD_GetInt(Buf(), IOLEVER_C_Flags); }
  void SetFlags(i32 f) { MOD_SetInt(Buf(), IOLEVER_C_Flags, f); }
  float Get(u32 at) { return MOD_GetFloat(Buf(), at); }
  void Set(u32 at, float f) { MOD_SetFloat(Buf(), at, f); }
  // The object faces the sight turned by the angle about the vertical.
  static void Face(OBJ_tdst_GameObject* o, float angle) {
    // Angle 0 is the sight (0, -1, 0), and a positive angle swings it towards +x. The lever itself
    // turns the other way for a positive angle of its own.
    const MATH_tdst_Vector sight{std::sin(angle), -std::cos(angle), 0.0f}, up{0, 0, 1};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
  }
  MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  // Reading empties the whole call log, not just the errors, so check other recorded calls before
  // calling this.
  Strings Errors() {
    Strings out = calls_.Named("AIC_ReportError");
    calls_.Clear();
    return out;
  }
  OBJ_tdst_GameObject* lever_ = nullptr;
};

TEST_F(Lever, AngleLimitsFollowTheCurrentAngle) {
  LoadLever();
  struct Case {
    float a, b;
    float limitA, limitB;
    i32 flags;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, 0},              // 0 is the absolute limit 0
      {-1.0f, -0.5f, 0.5f, 0.5f, 0x8 | 0x10},   // negative: blocked at the angle
      {0.25f, 0.75f, 0.75f, -0.25f, 0},         // around the angle
      {-2.0f, 0.0f, 0.5f, 0.0f, 0x8},
      {1.0f, -3.0f, 1.5f, 0.5f, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    Set(IOLEVER_C_Angle, 0.5f);
    // Both limit flags start set, so a case that expects them gone proves they are cleared, while
    // 0x20 and 0x4 must survive.
    SetFlags(0x8 | 0x10 | 0x20 | 0x4);
    IO_RotatingLever_SetAngleLimits(lever_, c.a, c.b);
    EXPECT_FLOAT_EQ(Get(IOLEVER_C_LimitA), c.limitA);
    EXPECT_FLOAT_EQ(Get(IOLEVER_C_LimitB), c.limitB);
    EXPECT_EQ(Flags(), c.flags | 0x20 | 0x4);
  }
}

// The step: frame time x 0.75 (x 0.5 for a slow lever), its sign from the
// side of the actor's sight and the direction only; none while blocked.
TEST_F(Lever, TurnStepBySideDirectionAndKind) {
  LoadLever();
  OBJ_tdst_GameObject* actor = Thing();
  // The expected steps depend on this frame time: 0.02 x 0.75 = 0.015, and 0.02 x 0.5 = 0.01 for
  // the slow kind.
  ASSERT_FLOAT_EQ(AI_EvalFunc_TIMEGetDt_C(), 0.02f);
  struct Case {
    float actorAngle;  // the actor's sight turned from the lever's
    // Direction 0 gives the same sign as -1, and an actor exactly in line with the lever counts
    // with the negative angles.
    i32 direction, kind, flags;
    float step;
  } cases[] = {
      {0.5f, 1, 0, 0, -0.015f},   {0.5f, -1, 0, 0, 0.015f},  {-0.5f, 1, 0, 0, 0.015f},
      {-0.5f, 0, 0, 0, -0.015f},  {0.0f, 1, 0, 0, 0.015f},   {0.5f, 1, 1, 0, -0.01f},
      {-0.5f, 1, 1, 0x18, 0.01f},  // the limits play no part
      {0.5f, 1, 0, 0x20, 0.0f},   {-0.5f, -1, 1, 0x38, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actorAngle << " " << c.direction << " " << c.kind << " " << c.flags);
    Face(actor, c.actorAngle);
    MOD_SetInt(Buf(), IOLEVER_C_TurnKind, c.kind);
    SetFlags(c.flags);
    // The odd start value shows that the step is written even when the answer is 0.
    float step = 99.0f;
    IO_RotatingLever_GetTurnStep(lever_, &step, actor, 123.0f, c.direction);
    EXPECT_FLOAT_EQ(step, c.step);
  }
  // No actor: reported, no step.
  calls_.Clear();
  // The last case left the lever blocked, which alone would give a step of 0 and hide the effect
  // of the null actor.
  SetFlags(0);
  float step = 99.0f;
  IO_RotatingLever_GetTurnStep(lever_, &step, nullptr, 0.0f, 1);
  EXPECT_EQ(step, 0.0f);
  EXPECT_EQ(Errors(), Strings{"AIC_ReportError IO_RotatingLever : Invalid Actor " + W(lever_)});
}

TEST_F(Lever, CanTurnUnlessBlockedOrAtTheLimitOfThatSide) {
  LoadLever();
  // Directions turned from the lever's sight: +0.5 gives an angle of -0.5
  // from the direction to the sight.
  struct Case {
    // Flag 0x8 forbids the negative side and 0x10 the positive one. A direction straight along the
    // sight passes with both set, but 0x20 forbids even that.
    float direction;
    i32 flags, can;
  } cases[] = {
      {0.5f, 0, 1},     {-0.5f, 0, 1},    {-0.5f, 0x8, 0},  {0.5f, 0x8, 1},   {0.5f, 0x10, 0},
      {-0.5f, 0x10, 1}, {0.0f, 0x18, 1},  {0.5f, 0x20, 0},  {-0.5f, 0x20, 0}, {0.0f, 0x20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << c.flags);
    SetFlags(c.flags);
    const MATH_tdst_Vector d{std::sin(c.direction), -std::cos(c.direction), 0.0f};
    i32 can = -1;
    IO_RotatingLever_CanTurn(lever_, &can, &d);
    EXPECT_EQ(can, c.can);
  }
  SetFlags(0x4 | 0x8);
  i32 four = -1;
  IO_RotatingLever_IsFlag4Set(lever_, &four);
  // The answer is the masked bit, 4 and not 1, so callers must compare it with zero.
  EXPECT_EQ(four, 4);
  IO_RotatingLever_SetBlocked(lever_, 1);
  EXPECT_EQ(Flags(), 0x4 | 0x8 | 0x20);
  IO_RotatingLever_SetBlocked(lever_, 0);
  EXPECT_EQ(Flags(), 0x4 | 0x8);
}

TEST_F(Lever, HoldDistanceByLeverType) {
  LoadLever();
  struct Case {
    i32 type;
    float distance;
    // Types outside 0 to 2 still get a usable distance, 1.0, along with the error.
    bool reported;
  } cases[] = {{0, 1.2f, false}, {1, 1.2f, false}, {2, 1.2f, false}, {3, 1.0f, true}, {-1, 1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MOD_SetInt(Buf(), IOLEVER_C_LeverType, c.type);
    calls_.Clear();
    float d = 0.0f;
    IO_RotatingLever_GetHoldDistance(lever_, &d);
    EXPECT_EQ(d, c.distance);
    EXPECT_EQ(Errors(), c.reported ? Strings{"AIC_ReportError Invalid lever type " + W(lever_)} : Strings{});
  }
}

TEST_F(Lever, PlaceActorPutsItBesideTheSightLineFacingIt) {
  LoadLever();
  OBJ_tdst_GameObject* actor = Thing({0.3f, -2.0f, 1.0f});
  // The sight is (0, -1, 0), so 1.0 along it gives y = -1 and 0.6 to the side gives x = 0.6. The
  // actor then looks along -x, back at the line.
  IO_RotatingLever_PlaceActor(lever_, actor, 1.0f, 0.6f);
  MATH_tdst_Vector at;
  AI_EvalFunc_OBJGetPosition_C(actor, &at);
  EXPECT_NEAR(at.x, 0.6f, 1e-5f);
  EXPECT_NEAR(at.y, -1.0f, 1e-5f);
  EXPECT_NEAR(at.z, 1.0f, 1e-5f);
  const MATH_tdst_Vector s = Sight(actor);
  EXPECT_NEAR(s.x, -1.0f, 1e-5f);
  EXPECT_NEAR(s.y, 0.0f, 1e-5f);
}

// The set-up converts the limits to radians, reads the saved angle and
// flags, marks the limit it stands at, turns the lever to its angle and
// counts the leading entries of its two lists.
TEST_F(Lever, SetUpReadsTheSavedStateAndMarksALimit) {
  // Computed with the same constant as the set-up, so the saved angle can match the converted
  // limit.
  const float limitA = 90.0f * IOLEVER_C_DegToRad;
  struct Case {
    float saved;
    i32 savedFlags, flags;
  } cases[] = {{limitA, 0x4, 0x4 | 0x8}, {-limitA, 0, 0x10}, {0.5f, 0x20, 0x20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    AI_FactoryReset(1);
    LoadLever({{"mf_LimitA", {F(90.0f)}}, {"mf_LimitB", {F(-90.0f)}}, {"mi_CountA", {1}}});
    OBJ_tdst_GameObject* a = Thing();
    MOD_SetObjectWord(Buf(), IOLEVER_C_ListA, plat::PtrToWord(a));
    MOD_SetObjectWord(Buf(), IOLEVER_C_ListA + 4, plat::PtrToWord(a));
    // Offset 8 stays unset, so list A has two leading entries and one behind a gap. With mi_CountA
    // loaded as 1, the count expected after the set-up is 3.
    MOD_SetObjectWord(Buf(), IOLEVER_C_ListA + 12, plat::PtrToWord(a));
    MOD_SetObjectWord(Buf(), IOLEVER_C_ListB, plat::PtrToWord(a));
    Set(IOLEVER_C_Angle, c.saved);
    Set(IOLEVER_C_SavedAux, 7.5f);
    SetFlags(c.savedFlags);
    IO_RotatingLever_SaveState(lever_);
    // The live values are wiped after the save, so what the checks find later must have come from
    // the stored state.
    Set(IOLEVER_C_Angle, 0.0f);
    Set(IOLEVER_C_SavedAux, 0.0f);
    SetFlags(0);
    {
      // The routine takes no arguments and works on the object of the current frame, so a direct
      // call needs this one.
      MOD_ProcFrame frame(lever_);
      EXPECT_EQ(IO_RotatingLever_fn_Init(), MOD_C_Done);
    }
    // The degree constant is rounded: 90 degrees become 1.57077, slightly less than a quarter turn
    // of 1.570796.
    EXPECT_FLOAT_EQ(Get(IOLEVER_C_LimitA), 1.57077f);
    EXPECT_FLOAT_EQ(Get(IOLEVER_C_LimitB), -1.57077f);
    EXPECT_EQ(Get(IOLEVER_C_Angle), c.saved);
    EXPECT_EQ(Get(IOLEVER_C_SavedAux), 7.5f);
    EXPECT_EQ(Flags(), c.flags);
    EXPECT_EQ(MOD_GetInt(Buf(), IOLEVER_C_CountA), 3);
    EXPECT_EQ(MOD_GetInt(Buf(), IOLEVER_C_CountB), 1);
    const MATH_tdst_Vector s = Sight(lever_);
    // The sight turns by minus the angle, hence the negative sine: at +90 degrees the lever looks
    // along -x.
    EXPECT_NEAR(s.x, -std::sin(c.saved), 1e-5f);
    EXPECT_NEAR(s.y, -std::cos(c.saved), 1e-5f);
  }
}

TEST_F(Lever, WithoutAnOwnerKeyNothingIsSavedOrRead) {
  LoadLever({{"mk_owner", {U(-1)}}});
  Set(IOLEVER_C_Angle, 0.75f);
  calls_.Clear();
  IO_RotatingLever_SaveState(lever_);
  IO_RotatingLever_LoadState(lever_);
  EXPECT_EQ(Get(IOLEVER_C_Angle), 0.75f);
  const std::string text =
      "AIC_ReportError The Owner's Key is not set. The object will not be where it is currently, but will be "
      "replace to it's original position " +
      W(lever_);
  // One error from the save and one from the load, and the angle is left alone by both.
  EXPECT_EQ(Errors(), (Strings{text, text}));
}

TEST_F(Lever, MessagesTurnBlockAndSave) {
  LoadLever({}, {kMessages, 0, 0, 0, 0});
  Set(IOLEVER_C_LimitA, 1.0f);
  Set(IOLEVER_C_LimitB, -0.5f);
  auto send = [&](i32 id, i32 type, float f) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.f_Float1 = f;
    AI_EvalFunc_MSGSend_C(lever_, &m);
    // Cleared after sending, so the log holds only what the step itself calls.
    calls_.Clear();
    Step();
  };
  struct Case {
    i32 type;
    float f;
    const char* angle;
    // Type 1 takes a fraction of the range counted from limit B: -0.5 + 0.5 x 1.5 = 0.25, and 0
    // gives -0.5. Type 3 passes its value on as the turn. Type 2 is reported, yet Rotate is still
    // called, with 0.
    bool reported;
  } turns[] = {{1, 0.5f, "0.25", false}, {1, 0.0f, "-0.5", false}, {3, 0.3f, "0.300000012", false},
               {2, 0.3f, "0", true}};
  for (const auto& c : turns) {
    SCOPED_TRACE(c.type);
    send(213, c.type, c.f);
    EXPECT_EQ(calls_.Named("IO_RotatingLever_Rotate"),
              Strings{"IO_RotatingLever_Rotate " + W(lever_) + " " + c.angle + " 0"});
    EXPECT_EQ(calls_.Named("AIC_ReportError").size(), c.reported ? 1u : 0u);
  }
  // The turns left the lever turning (0x2); 111 and 110 touch only 0x20.
  SetFlags(0x2);
  send(111, 0, 0.0f);
  EXPECT_EQ(Flags(), 0x22);
  send(110, 0, 0.0f);
  EXPECT_EQ(Flags(), 0x2);
  send(7, 1, 0.0f);
  EXPECT_EQ(calls_.Named("IO_RotatingLever_SaveState"), Strings{"IO_RotatingLever_SaveState " + W(lever_)});
}

// Registration with the hub while it is on; removal takes the lever out of
// the registry and the key table, or, while the hub is down, only saves.
TEST_F(Lever, RegistersWithTheHubAndLeavesIt) {
  for (i32 enabled : {1, 0}) {
    SCOPED_TRACE(enabled);
    AI_FactoryReset(1);
    LoadLever({{"mi_RegisterAtHub", {1}}, {"mi_HubKey", {31}}}, {kRegister, 0, 0, 0, 0}, enabled);
    Step();
    OBJ_tdst_GameObject* found = nullptr;
    IO_ListenerHub_LookupKey(hub_, &found, 31);
    EXPECT_EQ(found, enabled ? lever_ : nullptr);
    EXPECT_EQ(Registry().size(), enabled ? 1u : 0u);
    // The hub is switched on for a moment so that the lever can be entered by hand where its own
    // registration did nothing. Both cases then start the removal from the same registered state.
    MOD_SetInt(StateVars(), IOHUB_C_GsHubEnabled, 1);
    if (!enabled) {
      IO_ListenerHub_RegisterObject(hub_, IOLEVER_C_HubType, lever_);
      IO_ListenerHub_SetKey(hub_, lever_, 31);
    }
    MOD_SetInt(StateVars(), IOHUB_C_GsHubEnabled, enabled);
    Set(IOLEVER_C_Angle, 0.4f);
    // Replaces the registering routine on track 0, so the next step runs the removal instead.
    Instance()->apst_Tracks[0] = Function(kOnRemove);
    calls_.Clear();
    Step();
    // found still holds the lever from the first lookup when the hub is on, so the null expected
    // below also shows that a missing key overwrites the result.
    IO_ListenerHub_LookupKey(hub_, &found, 31);
    EXPECT_EQ(found, enabled ? nullptr : lever_);
    EXPECT_EQ(Registry().size(), enabled ? 0u : 1u);
    EXPECT_EQ(calls_.Named("IO_RotatingLever_SaveState").size(), 1u);
    // The saved angle comes back.
    Set(IOLEVER_C_Angle, 0.0f);
    IO_RotatingLever_LoadState(lever_);
    EXPECT_EQ(Get(IOLEVER_C_Angle), 0.4f);
  }
}

}  // namespace

}  // namespace io_rotating_lever_test
