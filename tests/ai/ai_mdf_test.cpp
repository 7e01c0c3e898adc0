// The modifier functions of scripts: ropes, chains and soft bodies, and the
// parameters of modifier types 9, 11, 23, 25, 28, 29 and 31.
#include <cmath>

#include "ai/library/ai_mdf.h"
#include "ai_call_fixture.h"
#include "base/clock/engine_clock.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_bridge.h"
#include "modifiers/mdf/mdf_rope.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "modifiers/mdf/mdf_softbody.h"

namespace ai_mdf_test {

namespace {

using namespace aitest;

// Child writes through pst_Body->pst_Hierarchy, so objects made for it need the hierarchy bit on
// top of the two that the other test objects here carry.
constexpr u32 kExt = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kChild = kExt | OBJ_C_IdentityFlag_Hierarchy;
constexpr u32 kOff = MDF_C_Modifier_Inactive;

// Runs each test with a frame time of 0.5, which the expected speeds and impulses below depend on:
// a change of 0.25 in one frame is a speed of 0.5, and a push of 1 becomes an impulse of 2.
class AiMdf : public AiCall {
 protected:
  void SetUp() override {
    AiCall::SetUp();
    // The frame time is a global of the engine, so its value is kept here and put back in
    // TearDown; otherwise 0.5, or the 0 that one test sets, would leak into later tests.
    frameTime_ = ENG_gf_FrameTime;
    ENG_gf_FrameTime = 0.5f;
  }
  void TearDown() override {
    ENG_gf_FrameTime = frameTime_;
    AiCall::TearDown();
  }

  // A child whose initial and current fathers are given.
  OBJ_tdst_GameObject* Child(OBJ_tdst_GameObject* initial, OBJ_tdst_GameObject* current = nullptr) {
    // Both fathers are set directly because the functions differ in which one they follow: the
    // rope functions go through the initial father, the chain functions through the current one. A
    // father left out is null, which lets a test prove which of the two is read.
    OBJ_tdst_GameObject* o = Object(kChild);
    o->pst_Body->pst_Hierarchy->pst_InitialFather = initial;
    o->pst_Body->pst_Hierarchy->pst_Father = current;
    return o;
  }
  // A rope of n points of segment length 0.5 on the object.
  MDF_tdst_Rope* Rope(OBJ_tdst_GameObject* o, i32 n) {
    // The length the scripts read is the number of points times the segment length, so n points
    // give n x 0.5: 4 points make 2.0 and 6 points make 3.0.
    auto* d = AddData<MDF_tdst_Rope>(o, MDF_C_Type_Rope);
    d->pst_Owner = o;
    d->f_SegmentLength = 0.5f;
    d->ul_NbPoints = static_cast<u32>(n);
    d->dst_Point = Block<MDF_tdst_RopePoint>(static_cast<u32>(n));
    return d;
  }
  // count is the number of active entries and entries the number allocated. Keeping them apart
  // lets a test address an entry that exists in memory but lies above the active count.
  MDF_tdst_ObjectCopies* Type31(OBJ_tdst_GameObject* o, i32 count, i32 entries) {
    auto* d = AddData<MDF_tdst_ObjectCopies>(o, MDF_C_Type_Type31);
    d->l_NbEntries = count;
    d->l_NbAllocated = entries;
    // The table is the modifier's own: a new count frees and remakes it.
    d->dst_Entry = static_cast<MDF_tdst_CopyEntry*>(MEM_AllocZeroed(static_cast<u32>(entries) * 76u));
    return d;
  }

  float frameTime_ = 0;
};

// ---------------------------------------------------------------------------
// Ropes

TEST_F(AiMdf, RopeFunctionsReadTheInitialFathersRope) {
  // This object carries a rope of its own but has no father. Its turning flag and speed of 3 must
  // not show in the answers, while the length does: 4 points x 0.5 = 2.0.
  OBJ_tdst_GameObject* lone = Object(kChild);
  MDF_tdst_Rope* own = Rope(lone, 4);
  own->ul_Flags = MDF_C_Rope_Turning;
  own->f_TurnSpeed = 3;
  // No father: 0, and only the length falls back to the object's own rope.
  EXPECT_EQ(Call(15714, nullptr, {O(lone)}, Val::I).i, 0);
  EXPECT_EQ(Call(15733, nullptr, {O(lone)}, Val::F).f, 0.0f);
  EXPECT_EQ(Call(15720, nullptr, {O(lone)}, Val::O).o, nullptr);
  EXPECT_EQ(Call(15717, nullptr, {O(lone)}, Val::I).i, 0);
  EXPECT_EQ(Call(15719, nullptr, {O(lone)}, Val::F).f, 2.0f);

  OBJ_tdst_GameObject* holder = Object();
  MDF_tdst_Rope* rope = Rope(holder, 6);
  rope->ul_Flags = MDF_C_Rope_Turning;
  rope->f_TurnSpeed = 4;
  rope->st_Swing = {0.5f, 0.25f, 1, 0.5f, 2.0f, 0.75f, 1.0f, 1, 0};
  // The current father is null on purpose: every answer that follows can only come from the
  // holder's rope, reached through the initial father.
  OBJ_tdst_GameObject* hanging = Child(holder, /*current father*/ nullptr);
  EXPECT_EQ(Call(15719, nullptr, {O(hanging)}, Val::F).f, 3.0f);
  // The answer is the turning bit itself, 0x10, and not a plain 1, so a caller should test it
  // against zero.
  EXPECT_EQ(Call(15714, nullptr, {O(hanging)}, Val::I).i, 16);
  EXPECT_EQ(Call(15733, nullptr, {O(hanging)}, Val::F).f, 4.0f);
  EXPECT_EQ(Call(15710, nullptr, {O(hanging)}, Val::I).i, 1);
  EXPECT_EQ(Call(15604, nullptr, {O(hanging)}, Val::F).f, 2.0f);  // the largest angle
  EXPECT_EQ(Call(15606, nullptr, {O(hanging)}, Val::F).f, 0.5f);  // the ramp
  // Ratio: angle / (ramp x largest angle) while ramping; speed over the frame.
  EXPECT_FLOAT_EQ(Call(15605, nullptr, {O(hanging)}, Val::F).f, 0.5f);
  // The angle went from 0.25 to 0.5 in a frame of 0.5, so the speed is 0.25 / 0.5 = 0.5. The ratio
  // above is 0.5 / (0.5 x 2.0) = 0.5, the same number by another route.
  EXPECT_FLOAT_EQ(Call(15708, nullptr, {O(hanging)}, Val::F).f, 0.5f);
  rope->ul_Flags |= MDF_C_Rope_AxisX;  // exactly one of 0x2 and 0x8: negative
  EXPECT_FLOAT_EQ(Call(15605, nullptr, {O(hanging)}, Val::F).f, -0.5f);
  EXPECT_FLOAT_EQ(Call(15708, nullptr, {O(hanging)}, Val::F).f, -0.5f);
  rope->ul_Flags |= MDF_C_Rope_SignNeg;  // both: positive again
  EXPECT_FLOAT_EQ(Call(15605, nullptr, {O(hanging)}, Val::F).f, 0.5f);
  rope->st_Swing.m_fRamp = 2;
  // A ramp of 2 no longer scales the largest angle: the ratio is 0.5 / 2.0 = 0.25, where
  // multiplying by the ramp would give 0.125.
  EXPECT_FLOAT_EQ(AI_EvalFunc_MDFRopeGetSwingRatio_C(hanging), 0.25f);
  // The two queries answer 0 with a rope too.
  EXPECT_EQ(Call(15715, nullptr, {O(hanging)}, Val::I).i, 0);
  EXPECT_EQ(Call(15716, nullptr, {O(hanging), V(1, 2, 3)}, Val::I).i, 0);
  Call(15730, nullptr, {O(hanging), F(0.75f)});
  EXPECT_EQ(rope->f_TurnFactor, 0.75f);
  // The applied pair is neither read nor reset.
  OBJ_tdst_GameObject* applied = Object();
  // With no current object and another object applied, the rope must still be found through the
  // argument alone, and the applied object must still be in place after the call.
  AI_gpst_CurrentGameObject = nullptr;
  Call(15730, applied, {O(hanging), F(0.5f)});
  EXPECT_EQ(AI_gpst_ApplyGameObject, applied);
}

TEST_F(AiMdf, RopePointsOfAnObject) {
  OBJ_tdst_GameObject* holder = Object();
  MDF_tdst_Rope* rope = Rope(holder, 5);
  OBJ_tdst_GameObject* a = Child(holder);
  OBJ_tdst_GameObject* b = Child(holder);
  OBJ_tdst_GameObject* other = Object();
  MDF_tdst_RopePoint* p = rope->dst_Point.get();
  // The points are laid out so that each query has one distinct answer: a sits at index 1 with the
  // attached point after it, b at index 3 with the attached point before it, and only a's point
  // has a pivot that is not the holder.
  p[0] = {MDF_C_RopePoint_Bare, {0, 0, 9}, 0, nullptr, {}, {}, {}, holder};
  p[1] = {MDF_C_RopePoint_Grip, {}, 1, a, {}, {}, {1, 1, 1}, other};
  p[2] = {MDF_C_RopePoint_Attached, {}, 2, nullptr, {}, {}, {}, nullptr};
  p[3] = {MDF_C_RopePoint_Simulated, {}, 3, b, {}, {}, {}, nullptr};
  p[4] = {MDF_C_RopePoint_GripNeighbour, {}, 4, nullptr, {}, {}, {}, holder};
  rope->ul_Flags = 0x1F;
  rope->st_Swing.m_bStarted = 1;
  // Attached below: a kind-1 point at or after the object's point.
  EXPECT_EQ(Call(15717, nullptr, {O(a)}, Val::I).i, 3);
  // The attached point 2 lies before b's point 3, so it does not count for b, and the answer loses
  // the 0x2 that a's answer has.
  EXPECT_EQ(Call(15717, nullptr, {O(b)}, Val::I).i, 1);
  // The answer is the pivot stored in the point that carries the object, not the pivot of the
  // rope's first point; b's point has none, hence null below.
  EXPECT_EQ(Call(15720, nullptr, {O(a)}, Val::O).o, other);
  EXPECT_EQ(Call(15720, nullptr, {O(b)}, Val::O).o, nullptr);
  // The vector is added to the acceleration already there, without the frame time: (1, 1, 1) + (1,
  // 2, 3) = (2, 3, 4).
  Call(15734, nullptr, {O(a), V(1, 2, 3)});
  ExpectVec(p[1].st_Accel, 2, 3, 4);
  // Dropping: grips and their neighbours become simulated, the axis, sign
  // and turn bits and the start lock go.
  Call(15713, nullptr, {O(a)});
  EXPECT_EQ(p[1].l_Kind, MDF_C_RopePoint_Simulated);
  EXPECT_EQ(p[4].l_Kind, MDF_C_RopePoint_Simulated);
  // Only grips and their neighbours are converted. The bare point at the top and the attached
  // point keep their kinds, so the rope stays fixed where it was.
  EXPECT_EQ(p[0].l_Kind, MDF_C_RopePoint_Bare);
  EXPECT_EQ(p[2].l_Kind, MDF_C_RopePoint_Attached);
  // All five low bits were set; taking out the two axis bits, the sign bit and the turn bit leaves
  // 0x1, which dropping must not touch.
  EXPECT_EQ(rope->ul_Flags, 0x1u);
  EXPECT_EQ(rope->st_Swing.m_bStarted, 0);
}

TEST_F(AiMdf, ReversingFromTheGrip) {
  OBJ_tdst_GameObject* holder = Object();
  MDF_tdst_Rope* rope = Rope(holder, 3);
  OBJ_tdst_GameObject* hanging = Child(holder);
  // Value and phase are given non-zero numbers so that an unwanted copy into the previous value,
  // or a changed phase, would be seen.
  rope->st_Swing.m_fValue = 0.3f;
  rope->st_Swing.m_fPhase = 2.0f;
  // Without a grip nothing changes.
  Call(15732, nullptr, {O(hanging), I(1)});
  EXPECT_EQ(rope->ul_Flags, 0u);
  EXPECT_EQ(rope->st_Swing.m_fPrevValue, 0.0f);
  EXPECT_EQ(Call(15731, nullptr, {O(hanging), F(100)}, Val::I).i, 0);

  OBJ_tdst_GameObject* grip = Object();
  // The grip stands at (3, 4, 0) and its saved place is the origin, so the distance is exactly 5.
  OBJ_pst_GetAbsoluteMatrix(grip)->T = {3, 4, 0};
  MDF_tdst_RopePoint* p = rope->dst_Point.get();
  p[1] = {MDF_C_RopePoint_Grip, {}, 1, grip, {}, {0, 0, 0}, {}, holder};
  // Let go: is the grip back within the distance of its saved place?
  rope->ul_Flags = MDF_C_Rope_LetGo;
  EXPECT_EQ(Call(15731, nullptr, {O(hanging), F(5.5f)}, Val::I).i, 1);
  // The comparison is strict: a distance of 5 is not within 5.0, though it is within 5.5.
  EXPECT_EQ(Call(15731, nullptr, {O(hanging), F(5.0f)}, Val::I).i, 0);
  // Without the let-go bit the answer is 0 even though the grip is in range, so the distance alone
  // does not decide.
  rope->ul_Flags = 0;
  EXPECT_EQ(Call(15731, nullptr, {O(hanging), F(5.5f)}, Val::I).i, 0);
  // Switching reversing on takes a snapshot: the grip's present position goes into its saved place
  // and the swing's value into the previous value. The phase is then mirrored, from 2.0 to 2 x pi
  // - 2.0, about 4.283.
  Call(15732, nullptr, {O(hanging), I(1)});
  ExpectVec(p[1].st_PrevPos, 3, 4, 0);
  EXPECT_EQ(rope->ul_Flags, MDF_C_Rope_Reversing);
  EXPECT_EQ(rope->st_Swing.m_fPrevValue, 0.3f);
  EXPECT_NEAR(rope->st_Swing.m_fPhase, 2.0f * 3.1415927f - 2.0f, 1e-5f);  // ceil(2 / (pi/2)) = 2
  // Switching it off takes the reversing bit away again.
  Call(15732, nullptr, {O(hanging), I(0)});
  EXPECT_EQ(rope->ul_Flags, 0u);
}

// The swing, turn and grip controls of a rope, through the object that
// hangs on it; their arguments in script order.
TEST_F(AiMdf, RopeSwingTurnAndGripControls) {
  constexpr float kPi = 3.1415927f;
  OBJ_tdst_GameObject* holder = Object();
  MDF_tdst_Rope* rope = Rope(holder, 4);
  OBJ_tdst_GameObject* hanging = Child(holder);
  // A reference into the rope, so assigning Rope2D{} to it below resets the rope's own swing state
  // between cases.
  Rope2D& swing = rope->st_Swing;

  // Set-up: direction, acceleration time, ramp, phase time; the direction's
  // sign flips when exactly one of the axis-X and sign bits is set.
  struct SetCase {
    u32 flags;
    i32 direction;
    float phase;
  } sets[] = {{0, -3, kPi}, {0, 2, 0.0f}, {MDF_C_Rope_AxisX, -3, 0.0f}, {MDF_C_Rope_AxisX | MDF_C_Rope_SignNeg, -3, kPi}};
  // A negative direction starts at phase pi and a positive one at 0. With only the axis-X bit, -3
  // is turned to positive and gives 0; with the sign bit as well the two flips cancel and it is pi
  // again.
  for (const SetCase& c : sets) {
    rope->ul_Flags = c.flags;
    swing = Rope2D{};
    // The phase starts at 9, a value no case expects, so a call that fails to write it cannot pass
    // as 0.
    swing.m_fPhase = 9;
    Call(15603, nullptr, {O(hanging), I(c.direction), F(2.0f), F(0.25f), F(0.75f)});
    EXPECT_EQ(swing.m_fAccelarationTime, 2.0f) << c.direction;
    EXPECT_EQ(swing.m_fRamp, 0.25f);
    EXPECT_EQ(swing.m_fPhaseTime, 0.75f);
    EXPECT_FLOAT_EQ(swing.m_fPhase, c.phase) << c.flags << " " << c.direction;
  }

  // Swing: the direction truncated toward zero; ignored while started.
  struct SwingCase {
    float direction;
    float phase;
  } swings[] = {{-0.5f, 0.0f}, {-1.5f, kPi}, {2.5f, 0.0f}};
  // Truncation decides the first case: -0.5 becomes 0, which is not negative, so the phase is 0.
  // -1.5 becomes -1 and gives pi, and 2.5 becomes 2 and gives 0.
  for (const SwingCase& c : swings) {
    rope->ul_Flags = 0;
    // The reset also clears the start lock left by the case before; without it the second and
    // third calls would be ignored.
    swing = Rope2D{};
    swing.m_fPhase = 9;
    Call(15709, nullptr, {O(hanging), F(c.direction)});
    EXPECT_EQ(swing.m_bStarted, 1) << c.direction;
    EXPECT_FLOAT_EQ(swing.m_fPhase, c.phase) << c.direction;
    // The script passes only a direction here, so the acceleration time of 5.5 and the ramp of 0
    // are set by the function itself.
    EXPECT_EQ(swing.m_fAccelarationTime, 5.5f);
    EXPECT_EQ(swing.m_fRamp, 0.0f);
  }
  // The lock is still set from the last case, so a direction that would give pi leaves the phase
  // at 9.
  swing.m_fPhase = 9;
  Call(15709, nullptr, {O(hanging), F(-1.5f)});
  EXPECT_EQ(swing.m_fPhase, 9.0f);

  // Letting the rope swing: the start lock goes, the let-go bit comes.
  rope->ul_Flags = MDF_C_Rope_AxisY;
  Call(15718, nullptr, {O(hanging)});
  EXPECT_EQ(swing.m_bStarted, 0);
  EXPECT_EQ(rope->ul_Flags, MDF_C_Rope_AxisY | MDF_C_Rope_LetGo);

  // Push across the chosen Y axis: a quarter turn over total time 3 with
  // acceleration time 0.5.
  rope->ul_Flags = MDF_C_Rope_AxisY;
  Call(15711, nullptr, {O(hanging), V(2, 0.5f, 0), F(3.0f), F(0.5f)});
  // The turn speeds up for 0.5 and covers a quarter turn in all: acceleration x 0.5 x (3.0 - 0.5)
  // must equal -pi/2, which gives about -1.257. The part covered while speeding up is half the
  // acceleration times 0.5 squared, about -0.157.
  const float a = -(kPi / 2) / (0.5f * 2.5f);
  EXPECT_FLOAT_EQ(rope->f_TurnAccel, a);
  EXPECT_FLOAT_EQ(rope->f_TurnRamp, 0.5f * a * 0.25f);
  EXPECT_EQ(rope->ul_Flags, MDF_C_Rope_AxisY | MDF_C_Rope_Turning);

  // Grab: the axis from the direction, and the object's point becomes the
  // grip, the points before it its neighbours.
  MDF_tdst_RopePoint* p = rope->dst_Point.get();
  for (i32 i = 0; i < 4; ++i) p[i] = {MDF_C_RopePoint_Simulated, {}, static_cast<u32>(i), nullptr, {}, {}, {}, nullptr};
  // Grabbing looks for the point that carries the hanging object, so point 2 has to name it before
  // the call.
  p[2].pst_Object = hanging;
  p[2].pst_Pivot = holder;
  // The old axis and the let-go bit are set first to show that a grab replaces them and does not
  // merely add the new axis.
  rope->ul_Flags = MDF_C_Rope_AxisX | MDF_C_Rope_LetGo;
  // The larger component picks the axis: |-3| exceeds 0.25, so it is Y, and because that component
  // is negative the sign bit is set.
  Call(15712, nullptr, {O(hanging), V(0.25f, -3, 0)});
  EXPECT_EQ(rope->ul_Flags & (MDF_C_Rope_AxisX | MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg | MDF_C_Rope_LetGo),
            MDF_C_Rope_AxisY | MDF_C_Rope_SignNeg);
  // With the object on point 2, points 0 and 1 become neighbours and point 2 the grip; point 3,
  // past the grip, stays simulated.
  const i32 kinds[4] = {MDF_C_RopePoint_GripNeighbour, MDF_C_RopePoint_GripNeighbour, MDF_C_RopePoint_Grip,
                        MDF_C_RopePoint_Simulated};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(p[i].l_Kind, kinds[i]) << i;
}

// The type-11 modifiers of an object take the script's target; others keep
// theirs.
TEST_F(AiMdf, ModifierTargetsOfTypeElevenOnly) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* target = Object();
  auto* first = AddData<MDF_tdst_PointCloud>(o, MDF_C_Type_PointCloud);
  // The rope is added between the two point clouds, so the walk has to pass over a modifier of
  // another type and carry on to the second match.
  MDF_tdst_Rope* rope = Rope(o, 2);
  auto* second = AddData<MDF_tdst_PointCloud>(o, MDF_C_Type_PointCloud);
  Call(8482, o, {O(target)});
  // Both sides are compared as words, which needs no common pointer type between the field and the
  // script's object.
  EXPECT_EQ(plat::PtrToWord(first->pst_PathNetwork.get()), plat::PtrToWord(target));
  EXPECT_EQ(plat::PtrToWord(second->pst_PathNetwork.get()), plat::PtrToWord(target));
  EXPECT_EQ(rope->pst_Owner.get(), o);
  // A zero word from the script is a valid target and clears the field.
  Call(8482, o, {W(0)});
  EXPECT_EQ(first->pst_PathNetwork.get(), nullptr);
}

// ---------------------------------------------------------------------------
// Chains and soft bodies

TEST_F(AiMdf, ChainsOfTheObjectAndItsFatherSwitchTogether) {
  OBJ_tdst_GameObject* father = Object();
  // Only the current father is given, so the father's chains are found through it and not through
  // the initial father.
  OBJ_tdst_GameObject* o = Child(nullptr, father);
  MDF_tdst_Modifier* own = AddModifier(o, MDF_C_Type_Chain, nullptr, 0x1);
  MDF_tdst_Modifier* fathers = AddModifier(father, MDF_C_Type_Chain, nullptr);
  MDF_tdst_Modifier* second = AddModifier(father, MDF_C_Type_Chain, nullptr);
  MDF_tdst_Modifier* rope = AddModifier(father, MDF_C_Type_Rope, nullptr);
  // The object's own chain and both chains of the father take the new bits, and the 0x1 already on
  // the first survives. The rope on the same father keeps its flags at 0.
  Call(15702, o, {I(123), I(static_cast<i32>(kOff))});
  EXPECT_EQ(own->ul_Flags, kOff | 0x1);
  EXPECT_EQ(fathers->ul_Flags, kOff);
  EXPECT_EQ(second->ul_Flags, kOff);
  EXPECT_EQ(rope->ul_Flags, 0u);
  // The inactive bit is cleared before the new flags are added, so the object's own chain goes to
  // 0x1 | 0x40 = 0x41. The first argument, 123 before and 0 now, makes no difference to the flags.
  Call(15702, o, {I(0), I(0x40)});
  EXPECT_EQ(own->ul_Flags, 0x41u);
  EXPECT_EQ(fathers->ul_Flags, 0x40u);
  EXPECT_EQ(second->ul_Flags, 0x40u);
}

TEST_F(AiMdf, ChainElementsArePushedAndLifted) {
  OBJ_tdst_GameObject* father = Object();
  OBJ_tdst_GameObject* element = Child(nullptr, father);
  OBJ_tdst_GameObject* stranger = Child(nullptr, father);
  auto* chain = AddData<MDF_tdst_ParticleChain>(father, MDF_C_Type_Chain);
  chain->ul_NbNodes = 2;
  chain->apst_Node[0] = Object();
  chain->apst_Node[1] = element;
  chain->apst_Node[2] = stranger;  // past the node count: not in the chain
  for (int i = 0; i < 3; ++i) chain->ast_ConstantForce[i] = {1, 1, 1};
  // A copy of the whole record, so that the refused call is checked against every field and not
  // only the forces.
  MDF_tdst_ParticleChain before = *chain;
  // Not a node: nothing changes.
  Call(15703, nullptr, {O(stranger), V(1, 0, 0), F(2)});
  EXPECT_EQ(std::memcmp(&before, chain, sizeof before), 0);
  // The vector is divided by the frame time, (1, 0, 0) / 0.5 = (2, 0, 0), and the number is taken
  // from the constant force's z without that division: 1 - 2 = -1.
  Call(15703, nullptr, {O(element), V(1, 0, 0), F(2)});  // frame time 0.5
  ExpectVec(chain->ast_Impulse[1], 2, 0, 0);
  ExpectVec(chain->ast_ConstantForce[1], 1, 1, -1);
  Call(15704, nullptr, {O(element), V(0, 1, 0)});
  // The impulse adds to what is there: (0, 1, 0) / 0.5 = (0, 2, 0) on top of (2, 0, 0).
  ExpectVec(chain->ast_Impulse[1], 2, 2, 0);
  // Only the constant force of this element changes, z from -1 to -2. Node 0 keeps (1, 1, 1).
  Call(15705, nullptr, {O(element), F(1)});
  ExpectVec(chain->ast_ConstantForce[1], 1, 1, -2);
  ExpectVec(chain->ast_ConstantForce[0], 1, 1, 1);
  // One element is named, but the constant forces of every node below the count are cleared. The
  // impulses stay.
  Call(15706, nullptr, {O(element)});
  ExpectVec(chain->ast_ConstantForce[0], 0, 0, 0);
  ExpectVec(chain->ast_ConstantForce[1], 0, 0, 0);
  ExpectVec(chain->ast_ConstantForce[2], 1, 1, 1);  // past the node count
  ExpectVec(chain->ast_Impulse[1], 2, 2, 0);
  // A frame of no time: the impulse adds nothing.
  ENG_gf_FrameTime = 0.0f;
  // The impulse is a division by the frame time, so a time of 0 needs its own path; the stored
  // impulse must come out unchanged.
  Call(15704, nullptr, {O(element), V(0, 1, 0)});
  ExpectVec(chain->ast_Impulse[1], 2, 2, 0);
  ENG_gf_FrameTime = 0.5f;
  // An object without a father has no chain.
  Call(15706, nullptr, {O(father)});
}

TEST_F(AiMdf, SoftBodies) {
  OBJ_tdst_GameObject* o = Object();
  OBJ_tdst_GameObject* held = Object();
  EXPECT_EQ(Call(15707, o, {}, Val::O).o, nullptr);
  // Nothing is compared here either; the call has to cope with an object that has no modifiers
  // yet.
  Call(15763, o, {V(1, 2, 3), V(4, 5, 6)});  // no soft body: nothing
  auto* body = AddData<MDF_tdst_SoftBody>(o, MDF_C_Type_SoftBody);
  body->pst_LastHitObject = held;
  EXPECT_EQ(Call(15707, o, {}, Val::O).o, held);
  Call(15763, o, {V(1, 2, 3), V(4, 5, 6)});
  ExpectVec(body->st_WindMin, 1, 2, 3);
  ExpectVec(body->st_WindMax, 4, 5, 6);
  EXPECT_EQ(Call(15739, o, {}, Val::F).f, 0.0f);
  Call(15764, o);
  // Without the behaviour part's identity bit the soft body is not looked at.
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ExtendedObject;
  // The soft body is still attached, so null here comes from the missing identity bit and not from
  // an empty modifier list.
  EXPECT_EQ(AI_EvalFunc_MDFSoftBodyGetObject_C(o), nullptr);
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
}

// ---------------------------------------------------------------------------
// Type 9

TEST_F(AiMdf, Type9OnTheObjectAndItsBones) {
  // The animation bit gives the object an animation record, which holds the skeleton and through
  // it the bones whose modifiers are visited.
  OBJ_tdst_GameObject* o = Object(kExt | OBJ_C_IdentityFlag_Anims);
  OBJ_tdst_GameObject* bone1 = Object();
  OBJ_tdst_GameObject* bone2 = Object();
  GRP_tdst_Group* skeleton = GRP_Create();
  GRP_AddObject(skeleton, bone1);
  GRP_AddObject(skeleton, bone2);
  OBJ_pst_GetAnim(o)->pst_Skeleton = skeleton;

  // Attaches a two-point trail. Ids 7, 8 and 7 on the object, the first bone and the second let
  // one call match several owners, while the values 70, 80 and 71 tell which of them answered.
  auto add = [&](OBJ_tdst_GameObject* x, i32 id, i32 value) {
    auto* d = AddData<MDF_tdst_Trail>(x, MDF_C_Type_Trail);
    d->ul_TrailId = static_cast<u32>(id);
    d->l_Value = value;
    d->ul_NbPoints = 2;
    d->pst_Points = Block<MDF_tdst_TrailPoint>(2);
    // The leading 1 and 2 are the numbers a script names the points by, not array indices: number
    // 2 finds element 1. The widths start at 0.
    d->pst_Points.get()[0] = {1, 0};
    d->pst_Points.get()[1] = {2, 0};
    return d;
  };
  MDF_tdst_Trail* onObject = add(o, 7, 70);
  MDF_tdst_Trail* onBone1 = add(bone1, 8, 80);
  MDF_tdst_Trail* onBone2 = add(bone2, 7, 71);
  // Reads the first modifier of the list, which is the trail because each of the three objects has
  // just one.
  auto flags = [](OBJ_tdst_GameObject* x) { return MDF_GetFlags(x->pst_Behaviour->pst_Modifiers.get()); };

  // An id of -1 matches each trail on the object and its bones, and a second argument of 0
  // switches them off.
  Call(15700, o, {I(-1), I(0)});
  EXPECT_EQ(flags(o), kOff);
  EXPECT_EQ(flags(bone1), kOff);
  EXPECT_EQ(flags(bone2), kOff);
  Call(15700, o, {I(8), I(1)});
  EXPECT_EQ(flags(bone1), 0u);
  EXPECT_EQ(flags(o), kOff);

  // Id 7 is on the object and on the second bone, so both change; point number -1 means both
  // points. The first bone has id 8 and keeps its zero width.
  Call(15701, o, {I(7), I(-1), F(0.5f)});
  EXPECT_EQ(onObject->pst_Points.get()[0].f_Width, 0.5f);
  EXPECT_EQ(onObject->pst_Points.get()[1].f_Width, 0.5f);
  EXPECT_EQ(onBone2->pst_Points.get()[1].f_Width, 0.5f);
  EXPECT_EQ(onBone1->pst_Points.get()[0].f_Width, 0.0f);
  // The wildcard can stand for the id alone: each trail is matched, but only the point numbered 2
  // is written.
  Call(15701, o, {I(-1), I(2), F(0.25f)});
  EXPECT_EQ(onBone1->pst_Points.get()[1].f_Width, 0.25f);
  EXPECT_EQ(onBone1->pst_Points.get()[0].f_Width, 0.0f);

  EXPECT_EQ(Call(15738, o, {I(7)}, Val::I).i, 70);  // the object before its bones
  EXPECT_EQ(Call(15738, o, {I(8)}, Val::I).i, 80);
  EXPECT_EQ(Call(15738, o, {I(-1)}, Val::I).i, 70);
  // An id that no trail carries gives -1.
  EXPECT_EQ(Call(15738, o, {I(9)}, Val::I).i, -1);
  // Not animated: the bones are not visited.
  o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Anims;
  // Id 8 is only on the first bone, so once the animation bit is gone it can no longer be found.
  EXPECT_EQ(AI_MDFType9GetValue(o, 8), -1);
  o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;

  // The object lets go of the skeleton before the group's table is freed, so nothing that walks
  // the object afterwards meets freed memory.
  OBJ_pst_GetAnim(o)->pst_Skeleton = nullptr;
  GRP_FreeGroupTable(skeleton);
}

// ---------------------------------------------------------------------------
// Types 11, 23, 25

TEST_F(AiMdf, Type11ValuesAndEntries) {
  OBJ_tdst_GameObject* o = Object();
  Call(15726, o, {F(1)});  // no modifier: nothing
  auto* d = AddData<MDF_tdst_PointCloud>(o, MDF_C_Type_PointCloud);
  struct Case {
    u16 id;
    // A pointer to member lets one loop pair each script function with the single field it has to
    // write.
    float MDF_tdst_PointCloud::*field;
  };
  // The value grows by one per call, from 1 to 5, so each field is checked against a number of its
  // own.
  float v = 1;
  for (const Case& c : {Case{15726, &MDF_tdst_PointCloud::f_PointSize}, Case{15727, &MDF_tdst_PointCloud::f_SizeFactor},
                        Case{15721, &MDF_tdst_PointCloud::f_PathHeight}, Case{15728, &MDF_tdst_PointCloud::f_JitterSpread},
                        Case{15729, &MDF_tdst_PointCloud::f_CameraOffset}}) {
    Call(c.id, o, {F(v)});
    EXPECT_EQ(d->*c.field, v) << c.id;
    v += 1;
  }
  // The function numbers do not follow the order of the layer's fields: 15722 writes the
  // sub-material, 15725 the size, 15724 the parameter and 15723 the width.
  Call(15722, o, {I(3), I(-9)});
  Call(15725, o, {I(3), F(0.1f)});
  Call(15724, o, {I(3), F(0.2f)});
  Call(15723, o, {I(3), F(0.3f)});
  // The sub-material is unsigned, so the script's -9 is kept as the same 32 bits.
  EXPECT_EQ(d->ast_Layers[3].ul_SubMaterial, static_cast<u32>(-9));
  EXPECT_EQ(d->ast_Layers[3].f_Size, 0.1f);
  EXPECT_EQ(d->ast_Layers[3].f_Param, 0.2f);
  EXPECT_EQ(d->ast_Layers[3].f_Width, 0.3f);
  // Indices outside the layers change nothing (the flags and the camera
  // offset follow the last layer).
  const float e = d->f_CameraOffset;
  Call(15722, o, {I(4), I(-1)});
  Call(15723, o, {I(4), F(-1)});
  Call(15725, o, {I(-1), F(-1)});
  EXPECT_EQ(d->ul_Flags, 0u);
  EXPECT_EQ(d->f_CameraOffset, e);
  // The separate bytes of layer 3 are also left alone, by the accepted calls as well as by the
  // refused ones.
  for (u8 x : d->ast_LayerBytes[3]) EXPECT_EQ(x, 0);
}

TEST_F(AiMdf, Type23IsFoundByItsDataId) {
  OBJ_tdst_GameObject* o = Object();
  auto* first = AddData<MDF_tdst_Overlay>(o, MDF_C_Type_Overlay);
  auto* second = AddData<MDF_tdst_Overlay>(o, MDF_C_Type_Overlay);
  first->ul_DataId = 1;
  second->ul_DataId = 2;
  // Arguments are the data id, the bit number and the value: bit 3 gives 1 << 3 = 0x8, on the
  // second modifier only.
  Call(15735, o, {I(2), I(3), I(1)});
  EXPECT_EQ(second->ul_Flags, 0x8u);
  EXPECT_EQ(first->ul_Flags, 0u);
  // Bit 11 is the last one allowed: 0x8 | 0x800 = 0x808. A value of 3 sets it because only the
  // value's lowest bit counts.
  Call(15735, o, {I(2), I(11), I(3)});
  Call(15735, o, {I(2), I(12), I(1)});  // outside 0..11
  EXPECT_EQ(second->ul_Flags, 0x808u);
  Call(15735, o, {I(2), I(3), I(2)});  // bit 0 of the value: 0
  EXPECT_EQ(second->ul_Flags, 0x800u);
  Call(15736, o, {I(2), I(0), F(1.5f)});
  Call(15736, o, {I(2), I(12), F(2.5f)});
  // Parameters run from 0 to 12, so 13 is one past the end; the first colour word must still be 0
  // afterwards.
  Call(15736, o, {I(2), I(13), F(9)});
  EXPECT_EQ(second->af_Param[0], 1.5f);
  EXPECT_EQ(second->af_Param[12], 2.5f);
  EXPECT_EQ(second->aul_Colour[0], 0u);
  const i32 words[6] = {10, 11, 12, 13, 14, 15};
  // Words 0 to 2 are the colours, 3 the mode, 4 and 5 the two counts. Word 6 is refused, and the
  // data id that the lookup relies on stays 2.
  for (i32 w = 0; w < 6; ++w) Call(15737, o, {I(2), I(w), I(words[w])});
  Call(15737, o, {I(2), I(6), I(99)});
  EXPECT_EQ(second->aul_Colour[0], 10u);
  EXPECT_EQ(second->aul_Colour[1], 11u);
  EXPECT_EQ(second->aul_Colour[2], 12u);
  EXPECT_EQ(second->ul_Mode, 13u);
  EXPECT_EQ(second->ul_CountA, 14u);
  EXPECT_EQ(second->ul_CountB, 15u);
  EXPECT_EQ(second->ul_DataId, 2u);
  // An id without a match does not fall back to the first modifier of the type.
  Call(15736, o, {I(3), I(0), F(7)});  // no such id
  EXPECT_EQ(first->af_Param[0], 0.0f);
}

TEST_F(AiMdf, Type25ReachChain) {
  OBJ_tdst_GameObject* root = Object();
  // Initial and current father agree along the chain, so climbing from the end passes the middle
  // and reaches the root.
  OBJ_tdst_GameObject* middle = Child(root, root);
  OBJ_tdst_GameObject* end = Child(middle, middle);
  // The chain's globals are recomputed from the local matrices first.
  MATH_tdst_Matrix* local = &middle->pst_Body->pst_Hierarchy->st_LocalMatrix;
  local->T = {0, 3, 4};
  // The matrix's type word has to say that it holds a translation, to agree with the T written
  // above.
  local->lType |= MATH_Ci_Translation;
  // Without the modifier the position reads as the zero vector.
  ExpectVec(Call(15902, end, {}, Val::V).v, 0, 0, 0);
  auto* d = AddData<MDF_tdst_IKChain>(end, MDF_C_Type_Reach);
  d->st_EndMatrix.T = {1, 2, 3};
  ExpectVec(Call(15902, end, {}, Val::V).v, 1, 2, 3);
  // Setting the position moves the end bone and also fills the chain record: the three bones by
  // climbing two fathers, and the two lengths.
  Call(15900, end, {V(7, 8, 9)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(end)->T, 7, 8, 9);
  EXPECT_EQ(d->pst_End.get(), end);
  EXPECT_EQ(d->pst_Middle.get(), middle);
  EXPECT_EQ(d->pst_Root.get(), root);
  // Root to middle, then middle to end: the translations of the middle's and
  // the end's matrices (neither has an initial matrix).
  EXPECT_FLOAT_EQ(d->f_Length1, 5.0f);
  // The end was just placed at (7, 8, 9): 49 + 64 + 81 = 194. The first length comes from (0, 3,
  // 4): 9 + 16 = 25, root 5.
  EXPECT_FLOAT_EQ(d->f_Length2, std::sqrt(194.0f));
  // A bone placed through the object function.
  Call(15901, nullptr, {O(root), V(1, 1, 1)});
  ExpectVec(OBJ_pst_GetAbsoluteMatrix(root)->T, 1, 1, 1);
}

// ---------------------------------------------------------------------------
// Type 28

TEST_F(AiMdf, Type28KeysAndTheLastModifier) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Call(15761, o, {I(0), I(0)}, Val::F).f, 0.0f);
  auto* only = AddData<MDF_tdst_Staged>(o, MDF_C_Type_Staged);
  only->ul_DataId = 5;
  Call(15741, o, {I(0), I(0), F(1.5f)});  // key 0 does not match: the last is taken
  EXPECT_EQ(only->f_GrowDuration, 1.5f);
  auto* keyed = AddData<MDF_tdst_Staged>(o, MDF_C_Type_Staged);
  keyed->ul_DataId = 9;
  // Key 5 matches the first modifier, so an exact match wins over the last one in the list.
  Call(15741, o, {I(5), I(1), F(2.5f)});
  EXPECT_EQ(only->f_DieDuration, 2.5f);
  // Key 4 matches neither, so the value goes to the last modifier, which is now the one with id 9.
  Call(15741, o, {I(4), I(1), F(3.5f)});
  EXPECT_EQ(keyed->f_DieDuration, 3.5f);

  // The parameter map, written and read back; 5 and 12 are not written.
  struct Case {
    i32 parameter;
    float MDF_tdst_Staged::*field;
  };
  const Case map[] = {{0, &MDF_tdst_Staged::f_GrowDuration},   {1, &MDF_tdst_Staged::f_DieDuration},
                      {2, &MDF_tdst_Staged::f_FadeTime},   {3, &MDF_tdst_Staged::f_HoldTime},
                      {4, &MDF_tdst_Staged::f_Param4},   {6, &MDF_tdst_Staged::f_LightOutTime},
                      {7, &MDF_tdst_Staged::f_FlickerSpeed},   {8, &MDF_tdst_Staged::f_FlickerAmplitude},
                      {9, &MDF_tdst_Staged::f_FlickerOffset},   {10, &MDF_tdst_Staged::f_LightInTime},
                      {11, &MDF_tdst_Staged::f_FadeLightTime}};
  for (const Case& c : map) {
    // Each parameter gets its own number, 100 plus its index, so reading or writing a neighbouring
    // field would show.
    const float v = 100.0f + static_cast<float>(c.parameter);
    AI_EvalFunc_MDFType28SetParam_C(o, 9, c.parameter, v);
    EXPECT_EQ(keyed->*c.field, v) << c.parameter;
    EXPECT_EQ(Call(15761, o, {I(9), I(c.parameter)}, Val::F).f, v) << c.parameter;
  }
  // Parameters 5, 12 and 13 must leave the record exactly as it was, so the whole record is
  // compared, not one field.
  MDF_tdst_Staged copy = *keyed;
  Call(15741, o, {I(9), I(5), F(1)});
  Call(15741, o, {I(9), I(12), F(1)});
  Call(15741, o, {I(9), I(13), F(1)});
  EXPECT_EQ(std::memcmp(&copy, keyed, sizeof copy), 0);
  EXPECT_EQ(Call(15761, o, {I(9), I(5)}, Val::F).f, 0.0f);
  // Parameter 12: the growing time over its duration, at most 1.
  keyed->f_GrowTime = 3;
  keyed->f_GrowDuration = 2;
  EXPECT_EQ(Call(15761, o, {I(9), I(12)}, Val::F).f, 1.0f);
  keyed->f_GrowTime = 1;
  EXPECT_EQ(Call(15761, o, {I(9), I(12)}, Val::F).f, 0.5f);
}

TEST_F(AiMdf, Type28FlagsTriggersValueObjectAndMatrix) {
  OBJ_tdst_GameObject* o = Object();
  auto* d = AddData<MDF_tdst_Staged>(o, MDF_C_Type_Staged);
  // The result is the set of bits that changed, not the new flags: 0x2 the first time, and 0 when
  // the same call finds the bit already set.
  EXPECT_EQ(AI_EvalFunc_MDFType28SetFlag_C(o, 0, 0, 3), 0x2);
  EXPECT_EQ(d->ul_Flags, 0x2u);
  EXPECT_EQ(AI_EvalFunc_MDFType28SetFlag_C(o, 0, 0, 3), 0);
  Call(15743, o, {I(0), I(1), I(1)});
  Call(15743, o, {I(0), I(2), I(1)});
  Call(15743, o, {I(0), I(3), I(1)});
  // Flag 1 is bit 0x8, and flags 2 and 3 together add no more than 0x1: 0x2 | 0x8 | 0x1 = 0xB.
  EXPECT_EQ(d->ul_Flags, 0xBu);
  EXPECT_EQ(AI_EvalFunc_MDFType28SetFlag_C(o, 0, 1, 0), 0x8);
  EXPECT_EQ(d->ul_Flags, 0x3u);

  struct Trigger {
    // One row per action with the three stages expected after it. Actions 0 to 2 start one stage
    // each, 3 puts the light stage at 3, 4 puts the fade stage at 4, and 5 does nothing.
    i32 action;
    u32 t1, t2, t3;
  };
  for (const Trigger& t : {Trigger{0, 1, 0, 0}, Trigger{1, 0, 1, 0}, Trigger{2, 0, 0, 1}, Trigger{3, 0, 0, 3},
                           Trigger{4, 0, 4, 0}, Trigger{5, 0, 0, 0}}) {
    // The stages are zeroed for each action, otherwise the result of the one before would still be
    // there.
    d->ul_Stage = d->ul_FadeStage = d->ul_LightStage = 0;
    Call(15744, o, {I(0), I(t.action)});
    EXPECT_EQ(d->ul_Stage, t.t1) << t.action;
    EXPECT_EQ(d->ul_FadeStage, t.t2) << t.action;
    EXPECT_EQ(d->ul_LightStage, t.t3) << t.action;
  }
  // Sub-mode 1 takes any action as its burst trigger; sub-mode 2 none.
  d->ul_Mode = 1;
  // In sub-mode 0 this action sets the light stage to 3; here it must only raise the burst
  // trigger.
  Call(15744, o, {I(0), I(3)});
  EXPECT_EQ(d->st_Burst.b_Trigger, 1u);
  EXPECT_EQ(d->ul_LightStage, 0u);
  d->ul_Mode = 2;
  d->st_Burst.b_Trigger = 0;
  Call(15744, o, {I(0), I(0)});
  EXPECT_EQ(d->ul_Stage, 0u);
  EXPECT_EQ(d->st_Burst.b_Trigger, 0u);

  // The second argument has to be 0 for the value to be taken. The target and the matrix below
  // follow the same rule, each tried with 1 as well.
  Call(15742, o, {I(0), I(1), I(7)});
  EXPECT_EQ(d->ul_Phase, 0u);
  Call(15742, o, {I(0), I(0), I(7)});
  EXPECT_EQ(d->ul_Phase, 7u);
  OBJ_tdst_GameObject* target = Object();
  Call(15745, o, {I(0), I(1), O(target)});
  EXPECT_EQ(d->pst_Target.get(), nullptr);
  Call(15745, o, {I(0), I(0), O(target)});
  EXPECT_EQ(d->pst_Target.get(), target);
  // After the key and the selector come the position and then the axes, in the order T, I, J. The
  // function itself sets w to 1.
  Call(15762, o, {I(0), I(0), V(1, 2, 3), V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)});
  ExpectVec(d->st_Matrix.T, 1, 2, 3);
  ExpectVec(d->st_Matrix.I, 0, 1, 0);
  ExpectVec(d->st_Matrix.J, -1, 0, 0);
  EXPECT_EQ(d->st_Matrix.w, 1.0f);
  Call(15762, o, {I(0), I(1), V(9, 9, 9), V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)});
  ExpectVec(d->st_Matrix.T, 1, 2, 3);
}

// ---------------------------------------------------------------------------
// Types 29 and 31

TEST_F(AiMdf, Type29KeepsFiveObjects) {
  OBJ_tdst_GameObject* o = Object();
  auto* d = AddData<MDF_tdst_Bridge>(o, MDF_C_Type_Bridge);
  std::vector<OBJ_tdst_GameObject*> added;
  // Six objects are offered to a list of five: the sixth is dropped and the first five keep their
  // order.
  for (int i = 0; i < 6; ++i) {
    added.push_back(Object());
    Call(15740, o, {O(added.back())});
  }
  Call(15740, o, {O(added[0])});
  EXPECT_EQ(d->ul_NbStanders, 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d->apst_Stander[i].get(), added[static_cast<size_t>(i)]);
  // Present already: not added twice.
  auto* e = AddData<MDF_tdst_Bridge>(Object(), MDF_C_Type_Bridge);
  // The list above was full, so refusing its first object again proved nothing about duplicates.
  // This one has room, and the second add still leaves the count at 1.
  MDF_Bridge_AddStander(e, added[0]);
  MDF_Bridge_AddStander(e, added[0]);
  EXPECT_EQ(e->ul_NbStanders, 1u);
}

TEST_F(AiMdf, Type31EntriesBelowTheActiveCount) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Call(15758, o, {I(0)}, Val::I).i, 0);
  EXPECT_EQ(Call(15759, o, {I(0)}, Val::I).i, 0);
  // Two active entries out of four allocated: index 2 is inside the table, so refusing it below
  // shows that the active count is the limit.
  MDF_tdst_ObjectCopies* d = Type31(o, 2, 4);
  MDF_tdst_CopyEntry* e = d->dst_Entry.get();
  Call(15748, o, {I(1), I(5)});
  EXPECT_EQ(e[1].l_ObjectSlot, 5);
  // A negative object slot is refused and the 5 stays, while the enabled word below accepts -1 as
  // it is.
  Call(15748, o, {I(1), I(-1)});
  EXPECT_EQ(e[1].l_ObjectSlot, 5);
  Call(15749, o, {I(1), I(-1)});
  EXPECT_EQ(e[1].l_Enabled, -1);
  EXPECT_EQ(Call(15758, o, {I(1)}, Val::I).i, 5);
  EXPECT_EQ(Call(15759, o, {I(1)}, Val::I).i, -1);
  // At or above the count, or below 0: nothing, or 0.
  Call(15748, o, {I(2), I(6)});
  Call(15749, o, {I(2), I(6)});
  Call(15749, o, {I(-1), I(6)});
  EXPECT_EQ(e[2].l_ObjectSlot, 0);
  EXPECT_EQ(e[2].l_Enabled, 0);
  EXPECT_EQ(Call(15758, o, {I(2)}, Val::I).i, 0);
  EXPECT_EQ(Call(15758, o, {I(-1)}, Val::I).i, 0);
  // A new count resizes the table: the entries below it are kept.
  Call(15746, o, {I(9)});
  EXPECT_EQ(d->l_NbEntries, 9);
  EXPECT_EQ(d->l_NbAllocated, 9);
  // The resize made a new table, so the old entry pointer is dead and has to be fetched again
  // before use.
  e = d->dst_Entry.get();
  EXPECT_EQ(e[1].l_ObjectSlot, 5);
  // Index 8 is the last one under the new count of 9, and 9 is already outside.
  Call(15748, o, {I(8), I(3)});
  EXPECT_EQ(AI_EvalFunc_MDFType31GetEntryA_C(o, 8), 3);
  EXPECT_EQ(AI_EvalFunc_MDFType31GetEntryA_C(o, 9), 0);
  Call(15747, o, {I(0), V(1, 2, 3), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)});
  ExpectVec(e[0].st_Matrix.T, 1, 2, 3);
  OBJ_tdst_GameObject* slot = Object();
  d->apst_Object[4] = slot;
  EXPECT_EQ(Call(15760, o, {I(4)}, Val::O).o, slot);
  EXPECT_EQ(Call(15760, o, {I(5)}, Val::O).o, nullptr);
  // A count of 0 leaves no table at all: the pointer becomes null.
  Call(15746, o, {I(0)});
  EXPECT_EQ(d->dst_Entry.get(), nullptr);
  EXPECT_EQ(Call(15760, o, {I(-1)}, Val::O).o, nullptr);
}

// ---------------------------------------------------------------------------
// Records

TEST_F(AiMdf, ModifierLookupsFollowTheList) {
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(MDF_FindModifier(o, 10, true, 0), nullptr);
  MDF_tdst_Modifier* a = AddModifier(o, 10, nullptr);
  MDF_tdst_Modifier* b = AddModifier(o, 20, nullptr);
  MDF_tdst_Modifier* c = AddModifier(o, 10, nullptr);
  // The last argument is how many matches to pass over: 0 gives the first modifier of type 10, 1
  // the second, and 2 finds none. The type-20 modifier in between is not counted.
  EXPECT_EQ(MDF_FindModifier(o, 10, true, 0), a);
  EXPECT_EQ(MDF_FindModifier(o, 10, true, 1), c);
  EXPECT_EQ(MDF_FindModifier(o, 10, true, 2), nullptr);
  EXPECT_EQ(MDF_FindModifier(o, 20, true, 0), b);
  EXPECT_EQ(MDF_GetNext(a), b);
  EXPECT_EQ(MDF_GetTypeId(b), 20);
  MDF_SetFlags(a, 0x3, 0);
  // The second argument is added and the third taken away: 0x3 | 0x4 = 0x7, without 0x1 = 0x6.
  MDF_SetFlags(a, 0x4, 0x1);
  EXPECT_EQ(MDF_GetFlags(a), 0x6u);
  // A cycle in a list ends the walk.
  c->pst_Next = a;
  // Type 30 is not in the list, so the search has to go all the way round; without a stop at the
  // cycle it would not return.
  EXPECT_EQ(MDF_FindModifier(o, 30, true, 0), nullptr);
  // The list is opened again so that later walks over it reach an end.
  c->pst_Next = nullptr;
}

}  // namespace

}  // namespace ai_mdf_test
