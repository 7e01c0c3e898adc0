// The multi-object mover in the runtime: a slide and a turn over their
// durations, the off message that starts it too, a repeatable mover's next
// step, and the saved word with the places the objects take at a load.
#include <cmath>
#include <limits>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "models/mechanisms/io_world.h"
#include "models/mechanisms/io_multi_mover/io_multi_mover.h"

namespace io_multi_mover_test {

namespace {

using iotest::F;
using iotest::U;
using V = MATH_tdst_Vector;

constexpr u32 kInit = 0x32001126u, kRestore = 0x32001127u, kListen = 0x3200111Eu, kMove = 0x32001125u,
              kSave = 0x32001128u;
constexpr i32 kOwner = 0xE41;

class Mover : public iotest::IoWorld {
 protected:
  void SetUp() override {
    IoWorld::SetUp();
    ENG_gf_GameTime = 10.0f;
  }
  // Object 0, at (5, 1, -2), slides 2 m along its local -X in 1 s; object 1 turns 90
  // degrees about Z in 2 s. Set-up and restore run on the first step.
  // A stored word is in the owner key's record before the restore runs.
  void LoadMover(std::map<std::string, std::vector<u32>> initial = {}, i32 stored = 0) {
    initial.try_emplace("mk_owner", std::vector<u32>{U(kOwner)});
    initial.try_emplace("mi_KeepPlaceOnLoad", std::vector<u32>{1});
    initial.try_emplace("ai_MotionKinds", std::vector<u32>{0, 1, 0, 0, 0});
    initial.try_emplace("ai_Axes", std::vector<u32>{U(-1), 0, 0, 0, 0});
    initial.try_emplace("af_Distances", std::vector<u32>{F(2.0f), 0, 0, 0, 0});
    initial.try_emplace("af_Angles", std::vector<u32>{0, F(90.0f), 0, 0, 0});
    initial.try_emplace("af_Durations", std::vector<u32>{F(1.0f), F(2.0f), 0, 0, 0});
    LoadIo(IOMOVER_gst_Model, initial,
           {{kInit, MOD_Native<IO_MultiMover_fn_Init>},
            {kRestore, MOD_Native<IO_MultiMover_fn_Restore>},
            {kListen, MOD_Native<IO_MultiMover_fn_Listen>},
            {kMove, MOD_Native<IO_MultiMover_fn_Move>},
            {kSave, MOD_Native<IO_MultiMover_fn_Save>}},
           {kInit, kRestore, 0, 0, 0});
    mover_ = hero_;
    Unmark(mover_);
    slider_ = Thing({5.0f, 1.0f, -2.0f});
    turner_ = Thing({0.0f, 5.0f, 0.0f});
    MOD_SetObjectWord(Buf(), IOMOVER_C_Movers + 4, plat::PtrToWord(slider_));
    MOD_SetObjectWord(Buf(), IOMOVER_C_Movers + 8, plat::PtrToWord(turner_));
    const V up{0.0f, 0.0f, 1.0f};
    MOD_SetVector(Buf(), IOMOVER_C_AxisVectors + 4 + 12, &up);
    if (stored) Store(stored);
    Step();
    Instance()->apst_Tracks[1] = static_cast<AI_tdst_Function*>(nullptr);  // the start runs once
  }
  V At(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  V Sight(OBJ_tdst_GameObject* o) {
    V s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  i32 Int(u32 at) { return MOD_GetInt(Buf(), at); }
  i32 State(i32 i) { return MOD_GetInt(Buf(), IOMOVER_C_States + 4 + 4 * static_cast<u32>(i)); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  void Frame(float dt) {
    ENG_gf_GameTime += dt;
    Step();
  }
  void Store(i32 word) {
    MOD_ProcFrame frame(hero_);
    if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(kOwner));
    AI_EvalFunc_FACTSetInteger_C(word);
  }
  i32 Saved() {
    MOD_ProcFrame frame(mover_);
    if (AI_EvalFunc_FACTFind_C(static_cast<u32>(kOwner)) && AI_EvalFunc_FACTHas_C(0x20))
      return AI_EvalFunc_FACTGetInteger_C();
    return -1;
  }

  OBJ_tdst_GameObject* mover_ = nullptr;
  OBJ_tdst_GameObject* slider_ = nullptr;
  OBJ_tdst_GameObject* turner_ = nullptr;
};

// On, 2/206 and the off message 2/207 all start the mover. The slide is
// halfway at half its time; the turn follows its own duration; both
// arrive, the mover finishes and its track stops.
TEST_F(Mover, AnyOfTheSwitchMessagesStartsTheMotion) {
  struct Case {
    i32 id, type;
  } cases[] = {{110, 0}, {2, 206}, {2, 207}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.type));
    LoadMover();
    ASSERT_EQ(State(0), 2);
    Send(mover_, c.id, c.type);
    Step();
    ASSERT_EQ(Track(2), Function(kMove));
    Step();  // start sounds: moving
    EXPECT_EQ(State(0), 16);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(At(slider_).x, 4.0f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(At(slider_).x, 3.0f);
    EXPECT_EQ(State(0), 8);
    EXPECT_EQ(State(1), 16);
    Frame(1.0f);
    EXPECT_EQ(State(1), 8);
    const V s = Sight(turner_);
    EXPECT_NEAR(std::fabs(s.x), 1.0f, 1e-4f);
    EXPECT_NEAR(s.y, 0.0f, 1e-4f);
    EXPECT_EQ(Int(IOMOVER_C_Finished), 1);
    EXPECT_EQ(Track(2), nullptr);
  }
}

// The axis code picks the local axis and its sign; the slide ends at the
// start place plus the distance along it, each coordinate kept apart.
TEST_F(Mover, TheAxisCodeChoosesTheDirectionOfTheSlide) {
  struct Case {
    i32 code;
    V unit;
  } cases[] = {{1, {1.0f, 0.0f, 0.0f}},  {-1, {-1.0f, 0.0f, 0.0f}}, {2, {0.0f, 1.0f, 0.0f}},
               {-2, {0.0f, -1.0f, 0.0f}}, {3, {0.0f, 0.0f, 1.0f}},   {-3, {0.0f, 0.0f, -1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LoadMover({{"ai_Axes", {U(c.code), 0, 0, 0, 0}}});
    const V start{5.0f, 1.0f, -2.0f};
    V unit;
    MOD_GetVector(Buf(), IOMOVER_C_AxisVectors + 4, &unit);
    EXPECT_EQ(unit.x, c.unit.x);
    EXPECT_EQ(unit.y, c.unit.y);
    EXPECT_EQ(unit.z, c.unit.z);
    Send(mover_, 110, 0);
    Step();
    Step();
    Frame(0.5f);
    const V half = At(slider_);
    EXPECT_FLOAT_EQ(half.x, start.x + c.unit.x);
    EXPECT_FLOAT_EQ(half.y, start.y + c.unit.y);
    EXPECT_FLOAT_EQ(half.z, start.z + c.unit.z);
  }
}

// The saved word: bit 5 - i per moved object, one or two steps, finished;
// a third step is not kept.
TEST_F(Mover, OnlyOneAndTwoStepsAreSaved) {
  struct Case {
    i32 steps;
    i32 word;
  } cases[] = {{0, 0x40000000 | 0x30}, {1, 0x60000000 | 0x30}, {2, 0x50000000 | 0x30}, {3, 0x40000000 | 0x30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    AI_FactoryReset(1);
    LoadMover({{"mi_Repeatable", {1}}});
    Send(mover_, 110, 0);
    Step();
    for (int i = 0; i < 4; ++i) Frame(1.0f);
    ASSERT_EQ(Int(IOMOVER_C_Finished), 1);
    MOD_SetInt(Buf(), IOMOVER_C_Steps, c.steps);
    Send(mover_, 7, 1);
    Step();
    EXPECT_EQ(Saved(), c.word);
  }
}

// A load puts the objects into their moved places: a slider by (steps + 1)
// distances along its axis, a turner by one angle whatever the steps; the
// count comes from the word (1 and 2 only).
TEST_F(Mover, ALoadPlacesTheMovedObjects) {
  struct Case {
    i32 word;
    i32 steps;
    float x;
  } cases[] = {{0x40000030, 0, 3.0f}, {0x60000030, 1, 1.0f}, {0x50000030, 2, -1.0f}, {0x40000020, 0, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    AI_FactoryReset(1);
    LoadMover({}, c.word);
    EXPECT_EQ(Int(IOMOVER_C_Steps), c.steps);
    EXPECT_EQ(Int(IOMOVER_C_Finished), 1);
    EXPECT_FLOAT_EQ(At(slider_).x, c.x);
    EXPECT_EQ(State(0), 8);
    const bool turned = (c.word & 0x10) != 0;
    EXPECT_EQ(State(1), turned ? 8 : 2);
    const V s = Sight(turner_);
    EXPECT_NEAR(std::fabs(s.x), turned ? 1.0f : 0.0f, 1e-4f);
  }
}

// A repeatable mover moves on from where the objects stand, one more step
// each time it is switched on after finishing.
TEST_F(Mover, ARepeatableMoverTakesTheNextStep) {
  LoadMover({{"mi_Repeatable", {1}}});
  for (i32 step = 0; step < 2; ++step) {
    Send(mover_, 110, 0);
    Step();
    for (int i = 0; i < 4; ++i) Frame(1.0f);
    EXPECT_FLOAT_EQ(At(slider_).x, 3.0f - 2.0f * static_cast<float>(step));
    EXPECT_EQ(Int(IOMOVER_C_Steps), step);
  }
}

// A distance or an angle that is not finite, or a turn without an axis,
// moves nothing: the objects keep finite places and still arrive.
TEST_F(Mover, DataThatIsNotFiniteMovesNothing) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float distance, angle;
    bool axis;
  } cases[] = {{inf, 90.0f, false}, {nan, nan, true}, {-inf, inf, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.angle));
    LoadMover({{"af_Distances", {F(c.distance), 0, 0, 0, 0}}, {"af_Angles", {0, F(c.angle), 0, 0, 0}}});
    if (!c.axis) {
      const V none{0.0f, 0.0f, 0.0f};
      MOD_SetVector(Buf(), IOMOVER_C_AxisVectors + 4 + 12, &none);
    }
    Send(mover_, 110, 0);
    Step();
    for (int i = 0; i < 3; ++i) Frame(1.0f);
    EXPECT_EQ(At(slider_).x, 5.0f);
    const V s = Sight(turner_);
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    EXPECT_EQ(Int(IOMOVER_C_Finished), 1);
  }
}

}  // namespace

}  // namespace io_multi_mover_test
