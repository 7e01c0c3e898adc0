/*
 * Runs a floor whose pieces, arranged in groups, shake under an actor, fall and come to rest. Each
 * group's progress is one word in the model's variables, holding a state and a loop sound flag.
 * Init has to run first, because it counts the pieces and works out the boxes, accelerations and
 * land points that the rest reads. Run then steps the counted groups until each is done or empty,
 * while Messages can start armed groups without anyone on them. Saving packs one bit per group
 * into the owner's fact, and restoring puts those groups straight on their land points.
 */
#include "models/mechanisms/io_crumbling_floor/io_crumbling_floor.h"

#include <algorithm>
#include <cmath>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_grid.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

using V = MATH_tdst_Vector;

constexpr u32 kMessages = 0x080013E8u, kRun = 0x080013E9u;
constexpr u32 kDefaultCrumbleEffect = 0x25000443u, kDefaultFallEffect = 0x0800148Bu;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kCustomRecorded = 4096, kCustomPiece = 256, kCustomSpinning = 512;
constexpr u32 kPieceTypeFlags = 33, kFallingTypeFlag = 8;
constexpr i32 kAllCollision = 255;
constexpr i32 kOnId = 110, kOffId = 111, kSaveId = 7, kSaveType = 1;
constexpr i32 kStepId = 2, kStepType = 700;
constexpr i32 kJoltReport = 0x40;
constexpr i32 kGridAtStart = 134, kGridLanded = 128;
// The box scale widens the standing test, the tolerance is the distance at which a falling piece
// snaps to its land point, and the drop is used when the ray finds no ground.
constexpr float kBoxScale = 1.03f, kLandTolerance = 0.1f, kNoGroundDrop = 128.0f;
constexpr float kFar = 9999999.0f;

using K = MOD_VarKind;
constexpr u32 kG = IOCRUMBLE_C_NbGroups, kP = IOCRUMBLE_C_NbPieces;
// Each entry ties a byte position to a kind and, for arrays, to its dimensions. The dimensions
// here must agree with the bounds that Floor clamps to and with the element sizes it passes to
// IOCRUMBLE_At.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {IOCRUMBLE_C_Active, K::Int, K::Int, {}, "mi_Active"},
    {IOCRUMBLE_C_Stopped, K::Int, K::Int, {}, "mi_Stopped"},
    {IOCRUMBLE_C_GroupStates, K::Array1, K::Int, {kG}, "ai_GroupStates"},
    {IOCRUMBLE_C_GroupTimes, K::Array1, K::Float, {kG}, "af_GroupTimes"},
    {IOCRUMBLE_C_DropCollision, K::Int, K::Int, {}, "mi_DropCollision"},
    {IOCRUMBLE_C_PreviousPositions, K::Array2, K::Vector, {kG, kP}, "av_PreviousPositions"},
    {IOCRUMBLE_C_CrumbleDelay, K::Float, K::Float, {}, "mf_CrumbleDelay"},
    {IOCRUMBLE_C_StartSoundMode, K::Int, K::Int, {}, "mi_StartSoundMode"},
    {IOCRUMBLE_C_SpinSpeeds, K::Array2, K::Float, {kG, kP}, "af_SpinSpeeds"},
    {IOCRUMBLE_C_PieceCounts, K::Array1, K::Int, {kG}, "ai_PieceCounts"},
    {IOCRUMBLE_C_CrumbleAtStart, K::Int, K::Int, {}, "mi_CrumbleAtStart"},
    {IOCRUMBLE_C_DebugDisplay, K::Int, K::Int, {}, "mi_DebugDisplay"},
    {IOCRUMBLE_C_AlwaysOccupied, K::Int, K::Int, {}, "mi_AlwaysOccupied"},
    {IOCRUMBLE_C_FallSpeedMode, K::Int, K::Int, {}, "mi_FallSpeedMode"},
    {IOCRUMBLE_C_GroupBoxes, K::Array2, K::Vector, {kG, 2}, "av_GroupBoxes"},
    {IOCRUMBLE_C_LoopSoundMode, K::Int, K::Int, {}, "mi_LoopSoundMode"},
    {IOCRUMBLE_C_Pieces, K::Array2, K::Object, {kG, kP}, "ao_Pieces"},
    {IOCRUMBLE_C_HideWhenLanded, K::Int, K::Int, {}, "mi_HideWhenLanded"},
    {IOCRUMBLE_C_CrumbleEffect, K::Object, K::Object, {}, "mo_CrumbleEffect"},
    {IOCRUMBLE_C_BlockGrid, K::Int, K::Int, {}, "mi_BlockGrid"},
    {IOCRUMBLE_C_NoShake, K::Array1, K::Int, {kG}, "ai_NoShake"},
    {IOCRUMBLE_C_CrumbleAxisA, K::Vector, K::Vector, {}, "mv_CrumbleEffectAxisA"},
    {IOCRUMBLE_C_FallSoundMode, K::Int, K::Int, {}, "mi_FallSoundMode"},
    {IOCRUMBLE_C_RayHeight, K::Float, K::Float, {}, "mf_RayHeight"},
    {IOCRUMBLE_C_FallSpeed, K::Float, K::Float, {}, "mf_FallSpeed"},
    {IOCRUMBLE_C_CrumbleAxisB, K::Vector, K::Vector, {}, "mv_CrumbleEffectAxisB"},
    {IOCRUMBLE_C_FallSound, K::Int, K::Int, {}, "mi_FallSound"},
    {IOCRUMBLE_C_LoopSound, K::Int, K::Int, {}, "mi_LoopSound"},
    {IOCRUMBLE_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOCRUMBLE_C_RandomDelay, K::Int, K::Int, {}, "mi_RandomDelay"},
    {IOCRUMBLE_C_CrumbleAxisC, K::Vector, K::Vector, {}, "mv_CrumbleEffectAxisC"},
    {IOCRUMBLE_C_FallEffect, K::Object, K::Object, {}, "mo_FallEffect"},
    {IOCRUMBLE_C_LandSoundMode, K::Int, K::Int, {}, "mi_LandSoundMode"},
    {IOCRUMBLE_C_GroupSoundFlags, K::Array1, K::Int, {kG}, "ai_GroupSoundFlags"},
    {IOCRUMBLE_C_LandAxisA, K::Vector, K::Vector, {}, "mv_LandEffectAxisA"},
    {IOCRUMBLE_C_RectMin, K::Vector, K::Vector, {}, "mv_RectMin"},
    {IOCRUMBLE_C_SpinAxes, K::Array2, K::Vector, {kG, kP}, "av_SpinAxes"},
    {IOCRUMBLE_C_GroupCount, K::Int, K::Int, {}, "mi_GroupCount"},
    {IOCRUMBLE_C_FallAccelerations, K::Array2, K::Float, {kG, kP}, "af_FallAccelerations"},
    {IOCRUMBLE_C_FallAxisA, K::Vector, K::Vector, {}, "mv_FallEffectAxisA"},
    {IOCRUMBLE_C_LandEffect, K::Object, K::Object, {}, "mo_LandEffect"},
    {IOCRUMBLE_C_LandAxisB, K::Vector, K::Vector, {}, "mv_LandEffectAxisB"},
    {IOCRUMBLE_C_RectMax, K::Vector, K::Vector, {}, "mv_RectMax"},
    {IOCRUMBLE_C_StartSound, K::Int, K::Int, {}, "mi_StartSound"},
    {IOCRUMBLE_C_StopSound, K::Int, K::Int, {}, "mi_StopSound"},
    {IOCRUMBLE_C_LandSound, K::Int, K::Int, {}, "mi_LandSound"},
    {IOCRUMBLE_C_FallDepth, K::Float, K::Float, {}, "mf_FallDepth"},
    {IOCRUMBLE_C_LandPoints, K::Array2, K::Vector, {kG, kP}, "av_LandPoints"},
    {IOCRUMBLE_C_LandNormals, K::Array2, K::Vector, {kG, kP}, "av_LandNormals"},
    {IOCRUMBLE_C_FallAxisB, K::Vector, K::Vector, {}, "mv_FallEffectAxisB"},
    {IOCRUMBLE_C_LandAxisC, K::Vector, K::Vector, {}, "mv_LandEffectAxisC"},
    {IOCRUMBLE_C_SpecialActorTriggers, K::Int, K::Int, {}, "mi_SpecialActorTriggers"},
    {IOCRUMBLE_C_FallAxisC, K::Vector, K::Vector, {}, "mv_FallEffectAxisC"},
    {IOCRUMBLE_C_NoLandEffect, K::Int, K::Int, {}, "mi_NoLandEffect"},
};

struct Refs {
  AI_tdst_Function* messages = nullptr;
  AI_tdst_Function* run = nullptr;
  u32 crumbleEffect = 0;
  u32 fallEffect = 0;
  u32 queue = 0;
};
// The results are static and so shared by all floors. They are looked up again only when the stamp
// asks, so callers should fetch them through this function and not keep copies across calls.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.crumbleEffect = MOD_ResolveObject(kDefaultCrumbleEffect);
    s_refs.fallEffect = MOD_ResolveObject(kDefaultFallEffect);
    s_refs.queue = MOD_ResolveObject(TIMEDQUEUE_C_ManagerKey);
    s_refs.messages = MOD_ResolveFunction(kMessages);
    s_refs.run = MOD_ResolveFunction(kRun);
  }
  return s_refs;
}

V Position(OBJ_tdst_GameObject* o) {
  V p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V Add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V Scale(const V& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The floor's variables with the walks kept inside the arrays' dimensions.
struct Floor {
  // Floor owns neither pointer. The accessors read through v without a test, so a caller must
  // check v for null before using them.
  OBJ_tdst_GameObject* o;
  u8* v;

  i32 Int(u32 at) const { return MOD_GetInt(v, at); }
  float Float(u32 at) const { return MOD_GetFloat(v, at); }
  V Vec(u32 at) const {
    V x;
    MOD_GetVector(v, at, &x);
    return x;
  }
  void SetVec(u32 at, const V& x) const { MOD_SetVector(v, at, &x); }
  OBJ_tdst_GameObject* Obj(u32 at) const { return MOD_Object(MOD_GetObjectWord(v, at)); }

  // A stored count outside the array is pulled back into range, so a value of -3 gives no groups
  // and one that is too large gives IOCRUMBLE_C_NbGroups.
  i32 Groups() const { return std::clamp(Int(IOCRUMBLE_C_GroupCount), 0, IOCRUMBLE_C_NbGroups); }
  i32 Count(i32 g) const {
    return std::clamp(Int(IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, g)), 0, IOCRUMBLE_C_NbPieces);
  }
  OBJ_tdst_GameObject* Piece(i32 g, i32 p) const { return Obj(IOCRUMBLE_At(IOCRUMBLE_C_Pieces, g, p, 4)); }
  i32 Word(i32 g) const { return Int(IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g)); }
  void SetWord(i32 g, i32 w) const { MOD_SetInt(v, IOCRUMBLE_At(IOCRUMBLE_C_GroupStates, g), w); }
  float Time(i32 g) const { return Float(IOCRUMBLE_At(IOCRUMBLE_C_GroupTimes, g)); }
  void SetTime(i32 g, float t) const { MOD_SetFloat(v, IOCRUMBLE_At(IOCRUMBLE_C_GroupTimes, g), t); }
  // Vector arrays step by 12 bytes, three floats, while the float and object word arrays step by
  // 4. Passing an array to the accessor of the other size would read the wrong element.
  V PieceVec(u32 array, i32 g, i32 p) const { return Vec(IOCRUMBLE_At(array, g, p, 12)); }
  void SetPieceVec(u32 array, i32 g, i32 p, const V& x) const { SetVec(IOCRUMBLE_At(array, g, p, 12), x); }
  float PieceFloat(u32 array, i32 g, i32 p) const { return Float(IOCRUMBLE_At(array, g, p, 4)); }
  void SetPieceFloat(u32 array, i32 g, i32 p, float x) const { MOD_SetFloat(v, IOCRUMBLE_At(array, g, p, 4), x); }

  // Every piece of the group that resolves to an object.
  template <class F>
  void ForEachPiece(i32 g, F&& f) const {
    // The count was taken when Init ran, and a piece may no longer resolve since then, so each
    // slot is still tested before the call.
    const i32 n = Count(g);
    for (i32 p = 0; p < n; ++p)
      if (OBJ_tdst_GameObject* piece = Piece(g, p)) f(piece, p);
  }
};

// Guards the procedures that take a group number from their caller; the walks over Groups() do not
// need it.
bool ValidGroup(i32 g) { return g >= 0 && g < IOCRUMBLE_C_NbGroups; }

void Trace(const char* text, OBJ_tdst_GameObject* about) { AIC_ReportError(text, about); }

// A sound of the group, on its piece 0 (a trace first when the slot is
// empty).
void PlayOnFirst(const Floor& f, i32 g, u32 modeAt, u32 soundAt) {
  OBJ_tdst_GameObject* first = f.Piece(g, 0);
  if (!first) Trace("IO_CrumblingFloor: the group has no piece 0", f.o);
  AI_EvalFunc_SNDPlay_C(first, f.Int(modeAt), static_cast<u32>(f.Int(soundAt)));
}

// An element of the effect at each piece of the group.
void EffectAtPieces(const Floor& f, i32 g, OBJ_tdst_GameObject* effect, u32 axisA, u32 axisB, u32 axisC) {
  // The axes are read once for the whole group, while the position is taken from each piece at the
  // moment of the call.
  const V a = f.Vec(axisA), b = f.Vec(axisB), c = f.Vec(axisC);
  f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32) {
    const V at = Position(piece);
    AI_EvalFunc_GROAddElement_C(effect, &at, &a, &b, &c, nullptr);
  });
}

// The actor inside the piece's bounding box scaled by 1.03 about the
// piece's position.
bool OnPiece(OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* piece) {
  V lo, hi;
  AI_EvalFunc_COLGetBVMin_C(piece, &lo);
  AI_EvalFunc_COLGetBVMax_C(piece, &hi);
  const V at = Position(piece);
  // The bounding values are offsets from the piece's position, so they are scaled before the
  // position is added. With a piece at height 10 and an upper offset of 1, the box ends at 11.03,
  // which still takes in an actor standing exactly on the top at 11.
  const V a = Add(at, Scale(lo, kBoxScale)), b = Add(at, Scale(hi, kBoxScale));
  const V p = Position(actor);
  return AI_EvalFunc_MATHIsInBox_C(&a, &b, &p) != 0;
}

// The rectangle comes from the group box that Init built from the starting places, also when the
// group has already landed. It is copied into the floor's own variables too, where the last group
// handled overwrites the one before.
void AddToGrid(const Floor& f, i32 g, i32 amount) {
  const V lo = f.Vec(IOCRUMBLE_BoxAt(g, 0)), hi = f.Vec(IOCRUMBLE_BoxAt(g, 1));
  f.SetVec(IOCRUMBLE_C_RectMin, lo);
  f.SetVec(IOCRUMBLE_C_RectMax, hi);
  AI_EvalFunc_GRIDAddValueInRect_C(f.o, &lo, &hi, amount);
}

// Hiding a piece also clears its collision flags, since otherwise it could still be touched while
// unseen. Resync undoes both together.
void Hide(OBJ_tdst_GameObject* piece) {
  AI_EvalFunc_OBJHide_C(piece, 1);
  AI_EvalFunc_COLSetCobFlags_C(piece, 0, kAllCollision);
}

bool HasCollision(OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Cobs) != 0; }

// One frame of the actors' tests and of the group state machine.
struct Frame {
  // Frame holds a reference to the Floor, which therefore has to outlive it. The actors may be
  // null, and the flags below last for one run only, across all groups.
  const Floor& f;
  OBJ_tdst_GameObject* actors[2];
  bool told[2] = {false, false};  // type 700 sent this frame
  bool jolt = false;

  // State 1: an actor on one of the pieces starts the crumble.
  i32 Armed(i32 g) {
    i32 state = IOCRUMBLE_C_Armed;
    const V lo = f.Vec(IOCRUMBLE_BoxAt(g, 0)), hi = f.Vec(IOCRUMBLE_BoxAt(g, 1));
    for (i32 a = 0; a < 2; ++a) {
      OBJ_tdst_GameObject* actor = actors[a];
      if (!actor) continue;
      const V at = Position(actor);
      // The group box is a cheap first test; the pieces are tried one by one only for an actor
      // inside it. This is what lets an actor stand between two pieces without starting the
      // crumble.
      if (!AI_EvalFunc_MATHIsInBox_C(&lo, &hi, &at)) continue;
      const i32 n = f.Count(g);
      for (i32 p = 0; p < n; ++p) {
        OBJ_tdst_GameObject* piece = f.Piece(g, p);
        if (!piece || !OnPiece(actor, piece)) continue;
        // An actor standing on pieces of two groups at once still gets a single message in this
        // frame, because the mark belongs to the actor and is shared by the groups.
        if (!told[a]) {
          told[a] = true;
          AI_EvalFunc_MSGSendId_C(actor, kStepId, kStepType);
        }
        state = IOCRUMBLE_C_CrumbleStarts;
        // One piece is enough for this actor, but the outer loop goes on, so a second actor on the
        // same group is told as well.
        break;
      }
    }
    return state;
  }

  // Entry work of the crumble, done once per group. Flag changes go through the caller's word and
  // not through SetWord, because Step writes that word back at the end and would overwrite them.
  void StartCrumble(i32 g, i32* word) {
    // For an armed group the time variable holds only an offset until now, 0 or a random part of
    // 1. Adding the clock turns it into the start time: an offset of 0.4 at clock 100 gives 100.4,
    // so groups set off together do not all fall together.
    f.SetTime(g, f.Time(g) + AI_EvalFunc_TIMEGet_C());
    if (f.Int(IOCRUMBLE_C_StartSound)) PlayOnFirst(f, g, IOCRUMBLE_C_StartSoundMode, IOCRUMBLE_C_StartSound);
    if (f.Int(IOCRUMBLE_C_LoopSound)) {
      AI_EvalFunc_SNDPlay_C(f.Piece(g, 0), f.Int(IOCRUMBLE_C_LoopSoundMode),
                            static_cast<u32>(f.Int(IOCRUMBLE_C_LoopSound)));
      *word |= IOCRUMBLE_C_LoopFlag;
      const u32 at = IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, g);
      MOD_SetInt(f.v, at, f.Int(at) | IOCRUMBLE_C_LoopFlag);
    }
    if (OBJ_tdst_GameObject* effect = f.Obj(IOCRUMBLE_C_CrumbleEffect))
      EffectAtPieces(f, g, effect, IOCRUMBLE_C_CrumbleAxisA, IOCRUMBLE_C_CrumbleAxisB, IOCRUMBLE_C_CrumbleAxisC);
  }

  // State 4: the delay runs while someone stands on the group; a group
  // nobody stands on falls now.
  i32 Crumbling(i32 g) {
    const float delay = f.Float(IOCRUMBLE_C_CrumbleDelay);
    // The delay is tested before anything else, so in the frame in which it runs out the group is
    // neither shaken nor checked for actors.
    if (AI_EvalFunc_TIMEElapsed_C(f.Time(g), delay)) return IOCRUMBLE_C_FallStarts;
    const bool always = f.Int(IOCRUMBLE_C_AlwaysOccupied) != 0;
    const bool shake = f.Int(IOCRUMBLE_At(IOCRUMBLE_C_NoShake, g)) == 0;
    bool occupied = false;
    const i32 n = f.Count(g);
    for (i32 p = 0; p < n; ++p) {
      OBJ_tdst_GameObject* piece = f.Piece(g, p);
      if (!piece) continue;
      for (OBJ_tdst_GameObject* actor : actors)
        if (actor && (always || OnPiece(actor, piece))) occupied = true;
      // Only the first actor's collision report can ask for the jolt, and only once an actor was
      // found on this piece or an earlier one. The request is gathered here and handled once in
      // Run, however many groups raise it.
      if (occupied && actors[0] && AI_EvalFunc_COLHasReport_C(actors[0], kJoltReport)) jolt = true;
      if (shake) IO_CrumblingFloor_ShakePiece(f.o, g, p);
    }
    if (occupied) return IOCRUMBLE_C_Crumbling;
    // Moving the start back by a full delay makes the delay count as used up: a start of 100 with
    // a delay of 2 becomes 98.
    f.SetTime(g, f.Time(g) - delay);
    return IOCRUMBLE_C_FallStarts;
  }

  void StartFall(i32 g, i32* word) {
    if (f.Obj(IOCRUMBLE_C_FallEffect)) {
      OBJ_tdst_GameObject* effect = f.Obj(IOCRUMBLE_C_CrumbleEffect);
      const V a = f.Vec(IOCRUMBLE_C_CrumbleAxisA), b = f.Vec(IOCRUMBLE_C_CrumbleAxisB),
              c = f.Vec(IOCRUMBLE_C_CrumbleAxisC);
      const bool drop = f.Int(IOCRUMBLE_C_DropCollision) != 0;
      f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32) {
        const V at = Position(piece);
        AI_EvalFunc_GROAddElement_C(effect, &at, &a, &b, &c, nullptr);
        if (drop && HasCollision(piece)) AI_EvalFunc_COLSetCobFlags_C(piece, 0, kAllCollision);
      });
    }
    // The stop sound is played with the loop's mode on the same piece that carries the loop. The
    // flag is cleared only when both sounds are set, as without a stop sound nothing here ends the
    // loop.
    if (f.Int(IOCRUMBLE_C_LoopSound) && f.Int(IOCRUMBLE_C_StopSound)) {
      AI_EvalFunc_SNDPlay_C(f.Piece(g, 0), f.Int(IOCRUMBLE_C_LoopSoundMode),
                            static_cast<u32>(f.Int(IOCRUMBLE_C_StopSound)));
      *word &= ~IOCRUMBLE_C_LoopFlag;
    }
    if (f.Int(IOCRUMBLE_C_FallSound)) PlayOnFirst(f, g, IOCRUMBLE_C_FallSoundMode, IOCRUMBLE_C_FallSound);
    // The pieces are marked as falling before the first Falling step, which Step runs right after
    // this in the same frame.
    IO_CrumblingFloor_SetGroupFalling(f.o, g, 1);
  }

  // State 16: one integration step for every piece above its land point;
  // the group has landed when none was.
  i32 Falling(i32 g) {
    OBJ_tdst_GameObject* trail = f.Obj(IOCRUMBLE_C_FallEffect);
    const V a = f.Vec(IOCRUMBLE_C_FallAxisA), b = f.Vec(IOCRUMBLE_C_FallAxisB), c = f.Vec(IOCRUMBLE_C_FallAxisC);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    bool above = false;
    f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32 p) {
      const V at = Position(piece);
      const V land = f.PieceVec(IOCRUMBLE_C_LandPoints, g, p);
      // A piece at or below its land point is left alone, and the return skips this piece only. A
      // land point higher than the piece therefore means that it does not fall at all.
      if (!(at.z > land.z)) return;
      // This is set before the move, so the frame that brings the last piece down still counts as
      // falling, and the group reports that it has landed one frame later.
      above = true;
      if (trail) AI_EvalFunc_GROAddElement_C(trail, &at, &a, &b, &c, nullptr);
      const V before = f.PieceVec(IOCRUMBLE_C_PreviousPositions, g, p);
      // The speed is not stored but follows from the last two heights. With both at 10, a time
      // step of 0.02 and an acceleration of -10 the new height is 9.996; the next step gives
      // 19.992 - 10 - 0.004 = 9.988, so the drop grows from 0.004 to 0.008.
      float z = 2.0f * at.z - before.z + dt * dt * f.PieceFloat(IOCRUMBLE_C_FallAccelerations, g, p);
      V to{at.x, at.y, z};
      // Close to the ground the piece takes the land point exactly: with the ground at 4, a
      // computed height of 4.08 becomes 4. A piece that is not above its land point in x and y
      // skips this and is stopped by the height limit below.
      if (std::fabs(to.x - land.x) <= kLandTolerance && std::fabs(to.y - land.y) <= kLandTolerance &&
          std::fabs(to.z - land.z) <= kLandTolerance) {
        to = land;
      } else {
        // A step may not lift the piece. The shake can leave it above its stored previous height,
        // which the formula reads as upward speed: at 10.02 with 10 stored, the result of 10.036
        // is cut back to 10.02. The other limit stops a long step from passing through the ground.
        if (z > at.z) z = at.z;
        else if (z < land.z) z = land.z;
        // A step that is not a number ends on the land point.
        if (!std::isfinite(z)) z = land.z;
        to.z = z;
      }
      AI_EvalFunc_OBJSetPosition_C(piece, &to);
      // The position from before the move is stored, not the new one. Storing the new one would
      // lose the speed and make each step start from rest.
      f.SetPieceVec(IOCRUMBLE_C_PreviousPositions, g, p, at);
      const float spin = f.PieceFloat(IOCRUMBLE_C_SpinSpeeds, g, p);
      if (spin > 0.0f) {
        // The axis values act as shares of three local angles: a time step of 0.02 and a spin of 3
        // turn the piece by 0.06 times each of them.
        V angles = Scale(f.PieceVec(IOCRUMBLE_C_SpinAxes, g, p), dt * spin);
        AI_EvalFunc_OBJRotateLocalXYZ_C(piece, &angles);
      }
    });
    if (above) return IOCRUMBLE_C_Falling;
    // The falling mark set by StartFall is taken off here, before the landing work that follows in
    // the next step.
    IO_CrumblingFloor_SetGroupFalling(f.o, g, 0);
    return IOCRUMBLE_C_Landed;
  }

  void Land(i32 g) {
    if (f.Int(IOCRUMBLE_C_BlockGrid)) AddToGrid(f, g, kGridLanded);
    PlayOnFirst(f, g, IOCRUMBLE_C_LandSoundMode, IOCRUMBLE_C_LandSound);
    OBJ_tdst_GameObject* effect = f.Obj(IOCRUMBLE_C_LandEffect);
    if (effect && !f.Int(IOCRUMBLE_C_NoLandEffect))
      EffectAtPieces(f, g, effect, IOCRUMBLE_C_LandAxisA, IOCRUMBLE_C_LandAxisB, IOCRUMBLE_C_LandAxisC);
  }

  void Finish(i32 g) {
    // Without the hide setting the pieces stay visible where they came to rest.
    if (f.Int(IOCRUMBLE_C_HideWhenLanded)) f.ForEachPiece(g, [](OBJ_tdst_GameObject* piece, i32) { Hide(piece); });
  }

  // Advances one group by one frame. The state and the flags share a word, so they are split here,
  // worked on apart and joined again at the end.
  void Step(i32 g) {
    i32 word = f.Word(g);
    i32 state = word & IOCRUMBLE_C_StateMask;
    switch (state) {
      case IOCRUMBLE_C_Armed:
        state = Armed(g);
        break;
      // A start state runs its entry work and then the first step of the lasting state in the same
      // frame. Its own value is not written back, so the entry work is not repeated.
      case IOCRUMBLE_C_CrumbleStarts:
        StartCrumble(g, &word);
        state = Crumbling(g);
        break;
      case IOCRUMBLE_C_Crumbling:
        state = Crumbling(g);
        break;
      case IOCRUMBLE_C_FallStarts:
        StartFall(g, &word);
        state = Falling(g);
        break;
      case IOCRUMBLE_C_Falling:
        state = Falling(g);
        break;
      case IOCRUMBLE_C_Landed:
        Land(g);
        Finish(g);
        state = IOCRUMBLE_C_Done;
        break;
      case IOCRUMBLE_C_Finishing:
        Finish(g);
        state = IOCRUMBLE_C_Done;
        break;
      // Empty and done groups come here and keep their word unchanged.
      default:
        break;
    }
    // The flags are taken from the local word, which the entry routines may have changed, and not
    // read again from the variables.
    f.SetWord(g, state | (word & IOCRUMBLE_C_FlagsMask));
  }
};

}  // namespace

const MOD_tdst_Model IOCRUMBLE_gst_Model = {"IO_CrumblingFloor", kLayout,
                                            static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* IO_CrumblingFloor_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOCRUMBLE_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_CrumblingFloor_Init() {
  const Floor f{AI_gpst_CurrentGameObject, IO_CrumblingFloor_Vars(AI_gpst_CurrentInstance)};
  if (!f.v) return MOD_C_Done;
  const Refs& refs = Resolved();
  AI_EvalFunc_AISetPriority_C(f.o, 64);
  AI_EvalFunc_MSGActivate_C(f.o);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(f.o, kCustomRecorded))
    Trace("IO_CrumblingFloor_Init: the floor is not recorded", f.o);
  if (f.Int(IOCRUMBLE_C_Owner) == -1) Trace("IO_CrumblingFloor_Init: the owner's key is not set", f.o);
  if (f.Float(IOCRUMBLE_C_FallDepth) == 0.0f) {
    MOD_SetFloat(f.v, IOCRUMBLE_C_FallDepth, -1.0f);
    Trace("IO_CrumblingFloor_Init: no fall depth", f.o);
  }
  // The crumble effect decides for the whole set: a floor without one gets the default crumble and
  // fall effects and no land effect, even if a fall or land effect had been set.
  if (!f.Obj(IOCRUMBLE_C_CrumbleEffect)) {
    MOD_SetObjectWord(f.v, IOCRUMBLE_C_CrumbleEffect, refs.crumbleEffect);
    MOD_SetObjectWord(f.v, IOCRUMBLE_C_FallEffect, refs.fallEffect);
    MOD_SetInt(f.v, IOCRUMBLE_C_NoLandEffect, 0);
    MOD_SetObjectWord(f.v, IOCRUMBLE_C_LandEffect, 0);
  }
  MOD_SetInt(f.v, IOCRUMBLE_C_Stopped, 0);
  MOD_SetInt(f.v, IOCRUMBLE_C_GroupCount, 0);
  const float speed = f.Float(IOCRUMBLE_C_FallSpeed);
  const i32 speedMode = f.Int(IOCRUMBLE_C_FallSpeedMode);
  const float rayHeight = f.Float(IOCRUMBLE_C_RayHeight);
  const float depth = f.Float(IOCRUMBLE_C_FallDepth);
  // The walk covers every group slot and not Groups(), because the group count was just set to 0
  // and is rebuilt here.
  for (i32 g = 0; g < IOCRUMBLE_C_NbGroups; ++g) {
    // The box starts inside out, so the first corner replaces both ends. A group without pieces
    // keeps it that way, and no point lies in such a box.
    V lo{kFar, kFar, kFar}, hi{-kFar, -kFar, -kFar};
    i32 count = 0;
    MOD_SetInt(f.v, IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, g), 0);
    MOD_SetInt(f.v, IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, g), 0);
    for (i32 p = 0; p < IOCRUMBLE_C_NbPieces; ++p) {
      OBJ_tdst_GameObject* piece = f.Piece(g, p);
      // The first empty slot ends the group, so pieces have to fill the slots from 0 without a
      // gap; any behind a gap are not counted, shaken or dropped.
      if (!piece) break;
      if (!AI_EvalFunc_VCRObjectHasCustomBits_C(piece, kCustomPiece))
        Trace("IO_CrumblingFloor_Init: a piece is not recorded", piece);
      AI_EvalFunc_OBJSetTypeFlags_C(piece, kPieceTypeFlags, 0);
      MOD_SetInt(f.v, IOCRUMBLE_At(IOCRUMBLE_C_PieceCounts, g), ++count);
      f.SetTime(g, 0.0f);
      const V at = Position(piece);
      // The starting place doubles as the previous position, which gives the piece no speed when
      // it begins to fall.
      f.SetPieceVec(IOCRUMBLE_C_PreviousPositions, g, p, at);
      V bvMin, bvMax;
      AI_EvalFunc_COLGetBVMin_C(piece, &bvMin);
      AI_EvalFunc_COLGetBVMax_C(piece, &bvMax);
      for (const V& corner : {Add(at, bvMin), Add(at, bvMax)}) {
        lo = {std::min(lo.x, corner.x), std::min(lo.y, corner.y), std::min(lo.z, corner.z)};
        hi = {std::max(hi.x, corner.x), std::max(hi.y, corner.y), std::max(hi.z, corner.z)};
      }
      lo.z *= 0.99f;
      hi.z *= 1.01f;
      static constexpr float kFactors[3] = {-10.0f, -40.0f, -80.0f};
      // The negative factors make the acceleration point down: a speed of 2 in mode 1 gives -80.
      // With a mode outside 0 to 2 the stored accelerations are left as they are.
      if (speedMode >= 0 && speedMode <= 2)
        f.SetPieceFloat(IOCRUMBLE_C_FallAccelerations, g, p, speed * kFactors[speedMode]);
      // Only pieces with a positive spin speed get a random axis, and Falling applies the same
      // test before it reads the axis.
      if (f.PieceFloat(IOCRUMBLE_C_SpinSpeeds, g, p) > 0.0f) {
        if (!AI_EvalFunc_VCRObjectHasCustomBits_C(piece, kCustomSpinning))
          Trace("IO_CrumblingFloor_Init: a spinning piece is not recorded", piece);
        V axis{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f),
               AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f)};
        MATH_NormalizeEqualVector(&axis);
        f.SetPieceVec(IOCRUMBLE_C_SpinAxes, g, p, axis);
      }
      // The ray begins above the piece by the ray height and, with a positive depth, runs straight
      // down.
      const V origin{at.x, at.y, at.z + rayHeight};
      const V ray{0.0f, 0.0f, -depth};
      if (AI_EvalFunc_COLRayCast_C(piece, &origin, &ray, -1, 0, 0, 1)) {
        V point, normal;
        // These calls read the hit of the ray just cast for this piece, so they have to stay
        // behind the cast and inside the branch where it succeeded.
        AI_EvalFunc_COLGetRayHitNormal_C(piece, &normal);
        AI_EvalFunc_COLGetRayHitPoint_C(piece, &point);
        f.SetPieceVec(IOCRUMBLE_C_LandNormals, g, p, normal);
        f.SetPieceVec(IOCRUMBLE_C_LandPoints, g, p, point);
      } else {
        // Without a hit the piece still needs an end to its fall, so it lands 128 below its start:
        // from a height of 10 it drops to -118.
        f.SetPieceVec(IOCRUMBLE_C_LandPoints, g, p, V{at.x, at.y, at.z - kNoGroundDrop});
      }
      AI_EvalFunc_OBJSetTypeFlags_C(piece, 0, kFallingTypeFlag);
    }
    f.SetVec(IOCRUMBLE_BoxAt(g, 0), lo);
    f.SetVec(IOCRUMBLE_BoxAt(g, 1), hi);
    if (count == 0) {
      // An empty group is left out of the group count. As the later walks cover the indices below
      // that count, the filled groups have to come first: with groups 0 and 2 filled the count is
      // 2, and group 2 would not be reached.
      f.SetWord(g, IOCRUMBLE_C_Empty);
      continue;
    }
    MOD_SetInt(f.v, IOCRUMBLE_C_GroupCount, f.Int(IOCRUMBLE_C_GroupCount) + 1);
    f.SetTime(g, 0.0f);
    const bool random = f.Int(IOCRUMBLE_C_RandomDelay) != 0;
    if (f.Int(IOCRUMBLE_C_CrumbleAtStart)) {
      f.SetWord(g, IOCRUMBLE_C_CrumbleStarts);
      if (random) f.SetTime(g, AI_EvalFunc_TIMEGet_C() - AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f));
    } else {
      if (random) f.SetTime(g, AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f));
      f.SetWord(g, IOCRUMBLE_C_Armed);
    }
    if (f.Int(IOCRUMBLE_C_BlockGrid)) AddToGrid(f, g, kGridAtStart);
  }
  // Restoring has to come after the loop, since it needs the group count and the land points, and
  // since the loop would otherwise overwrite the done states it sets.
  IO_CrumblingFloor_RestoreState(f.o);
  AI_EvalFunc_AITrackChange_C(0, refs.messages);
  // The message routine is on track 0 by now, so an inactive floor can end this track and still be
  // started later by message 110.
  if (f.Int(IOCRUMBLE_C_Active)) return MOD_SwitchCurrentTrack(refs.run);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int IO_CrumblingFloor_Messages() {
  const Floor f{AI_gpst_CurrentGameObject, IO_CrumblingFloor_Vars(AI_gpst_CurrentInstance)};
  // Without variables no message can be handled, but the queue is still emptied.
  if (!f.v) return AIC_DrainMessages();
  MOD_ForEachMessage(f.o, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kOnId) {
      // This leaves only the handler for the one message; the messages behind it are still read. A
      // floor that is already active ignores a second 110.
      if (f.Int(IOCRUMBLE_C_Active)) return;
      MOD_SetInt(f.v, IOCRUMBLE_C_Active, 1);
      // Only groups still armed are started, so finished or restored ones stay as they are. Nobody
      // has to stand on them: such a group goes through its start sounds and effects and, unless
      // it is set as always occupied, is sent to fall in the same step.
      for (i32 g = 0; g < IOCRUMBLE_C_NbGroups; ++g)
        if (f.Word(g) & IOCRUMBLE_C_Armed) f.SetWord(g, IOCRUMBLE_C_CrumbleStarts);
      AI_EvalFunc_AITrackChange_C(2, Resolved().run);
    } else if (m.i_Id == kOffId) {
      MOD_SetInt(f.v, IOCRUMBLE_C_Stopped, 1);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      IO_CrumblingFloor_SaveState(f.o);
    }
  });
  return MOD_C_Done;
}

int IO_CrumblingFloor_Run() {
  const Floor f{AI_gpst_CurrentGameObject, IO_CrumblingFloor_Vars(AI_gpst_CurrentInstance)};
  if (!f.v) return MOD_C_Done;
  // Object 1 always counts as an actor, object 2 only with its setting. The empty place is null,
  // which the tests in Frame skip.
  Frame frame{f, {MOD_Object(1), f.Int(IOCRUMBLE_C_SpecialActorTriggers) ? MOD_Object(2) : nullptr}};
  const i32 groups = f.Groups();
  // All groups are stepped before the jolt and the end test, so both see the outcome of the whole
  // frame.
  for (i32 g = 0; g < groups; ++g) frame.Step(g);
  // A short jolt entry in the timed queue (appended while it has room).
  if (frame.jolt)
    if (OBJ_tdst_GameObject* queue = MOD_Object(Resolved().queue))
      TimedQueue_AddEntry(queue, 1, 0.001f, 110.0f, 120.0f);
  bool going = false;
  for (i32 g = 0; g < groups; ++g) {
    const i32 state = f.Word(g) & IOCRUMBLE_C_StateMask;
    if (state != IOCRUMBLE_C_Empty && state != IOCRUMBLE_C_Done) going = true;
  }
  // The track stops in the same frame in which the last group becomes done, because the states are
  // read again after the steps. A floor whose groups were all restored as done stops after its
  // first run.
  if (!going) AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

// Brings the pieces' flags, their visibility and the loop sound in line with the state words,
// without moving any piece or changing a state.
int IO_CrumblingFloor_Resync() {
  const Floor f{AI_gpst_CurrentGameObject, IO_CrumblingFloor_Vars(AI_gpst_CurrentInstance)};
  if (!f.v) return MOD_C_Done;
  const i32 groups = f.Groups();
  const bool reshow = f.Int(IOCRUMBLE_C_HideWhenLanded) != 0;
  for (i32 g = 0; g < groups; ++g) {
    const i32 word = f.Word(g);
    const i32 s = word & IOCRUMBLE_C_StateMask;
    const i32 flags = word & IOCRUMBLE_C_FlagsMask;
    // The comparisons rely on the order of the state values: states below finishing come earlier
    // in the sequence. New states have to keep that order.
    if (s < IOCRUMBLE_C_Finishing) {
      const bool falling = (s & IOCRUMBLE_C_Falling) != 0;
      f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32) {
        AI_EvalFunc_OBJSetTypeFlags_C(piece, falling ? kFallingTypeFlag : 0, falling ? 0 : kFallingTypeFlag);
        // Before the fall starts the pieces must carry an actor again, so their collision is
        // switched back on where they have any.
        if (s < IOCRUMBLE_C_FallStarts && HasCollision(piece)) AI_EvalFunc_COLSetCobFlags_C(piece, kAllCollision, 0);
        // Hiding happens only when a group finishes, so in any earlier state the pieces have to be
        // visible and solid.
        if (reshow) {
          AI_EvalFunc_OBJHide_C(piece, 0);
          AI_EvalFunc_COLSetCobFlags_C(piece, kAllCollision, 0);
        }
      });
    }
    const u32 soundAt = IOCRUMBLE_At(IOCRUMBLE_C_GroupSoundFlags, g);
    const i32 sound = f.Int(soundAt);
    // The loop bit is kept in two places, the state word and the sound flags. Where they agree
    // there is nothing to correct, and the rest is skipped for this group.
    if ((flags & IOCRUMBLE_C_LoopFlag) == (sound & IOCRUMBLE_C_LoopFlag)) continue;
    const i32 loop = f.Int(IOCRUMBLE_C_LoopSound), stop = f.Int(IOCRUMBLE_C_StopSound);
    const i32 mode = f.Int(IOCRUMBLE_C_LoopSoundMode);
    const bool loopFlag = (flags & IOCRUMBLE_C_LoopFlag) != 0;
    if ((s & IOCRUMBLE_C_Crumbling) && !loopFlag && loop)
      AI_EvalFunc_SNDPlayForced_C(f.Piece(g, 0), mode, static_cast<u32>(loop));
    else if (!(s & IOCRUMBLE_C_Crumbling) && loopFlag && loop && stop)
      AI_EvalFunc_SNDPlayForced_C(f.Piece(g, 0), mode, static_cast<u32>(stop));
    // Only the loop bit is copied over from the state word; other bits of the sound flags are
    // kept.
    MOD_SetInt(f.v, soundAt, (sound & ~IOCRUMBLE_C_LoopFlag) | (flags & IOCRUMBLE_C_LoopFlag));
  }
  return MOD_C_Done;
}

// Does the same as the save message in Messages, but as a routine of its own.
int IO_CrumblingFloor_OnSave() {
  IO_CrumblingFloor_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_CrumblingFloor_ShakePiece(OBJ_tdst_GameObject* floor, i32 g, i32 p) {
  MOD_LogCall("IO_CrumblingFloor_ShakePiece %u %d %d", plat::PtrToWord(floor), g, p);
  // The procedures work on the floor passed in, reached through the frame, and not on the current
  // object.
  MOD_ProcFrame frame(floor);
  const Floor f{floor, IO_CrumblingFloor_Vars(frame.Instance())};
  if (!f.v || !ValidGroup(g) || p < 0 || p >= IOCRUMBLE_C_NbPieces) return;
  OBJ_tdst_GameObject* piece = f.Piece(g, p);
  if (!piece) return;
  V at;
  // Each shake starts from the initial position, not from the present one, so the small offsets do
  // not add up over the frames.
  AI_EvalFunc_OBJGetInitialPosition_C(piece, &at);
  // The piece number scales the speed, so neighbours move out of step. After 0.1, piece 0 is at
  // phase 5 and piece 1 at phase 10. The height stays within 0.02 of the initial one.
  const float phase = (AI_EvalFunc_TIMEGet_C() - f.Time(g)) * 50.0f * static_cast<float>(p + 1);
  const float rise = 0.02f * std::cos(phase);
  // A start time that is not a number leaves the piece at rest.
  if (std::isfinite(rise)) at.z += rise;
  AI_EvalFunc_OBJSetPosition_C(piece, &at);
}

void IO_CrumblingFloor_SetGroupFalling(OBJ_tdst_GameObject* floor, i32 g, i32 falling) {
  MOD_LogCall("IO_CrumblingFloor_SetGroupFalling %u %d %d", plat::PtrToWord(floor), g, falling);
  MOD_ProcFrame frame(floor);
  const Floor f{floor, IO_CrumblingFloor_Vars(frame.Instance())};
  if (!f.v || !ValidGroup(g)) return;
  f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32) {
    // The two arguments are the bits to set and the bits to clear, so exactly one of them holds
    // the falling flag.
    AI_EvalFunc_OBJSetTypeFlags_C(piece, falling ? kFallingTypeFlag : 0, falling ? 0 : kFallingTypeFlag);
  });
}

void IO_CrumblingFloor_SaveState(OBJ_tdst_GameObject* floor) {
  MOD_LogCall("IO_CrumblingFloor_SaveState %u", plat::PtrToWord(floor));
  MOD_ProcFrame frame(floor);
  const Floor f{floor, IO_CrumblingFloor_Vars(frame.Instance())};
  if (!f.v) return;
  const i32 owner = f.Int(IOCRUMBLE_C_Owner);
  // A floor without an owner key has no fact to write to, so its state is not saved.
  if (owner == -1) return;
  // The write at the end names no key, so the owner's fact has to be found, or attached if there
  // is none, before it.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  u32 bits = 0;
  const i32 groups = f.Groups();
  // A group past the armed state counts as gone, even while it is still shaking or falling. Group
  // 0 ends up in the highest bit: states 1, 16 and 1 give 0, then 1, then 2.
  for (i32 g = 0; g < groups; ++g) bits = bits << 1 | ((f.Word(g) & IOCRUMBLE_C_StateMask) > 1 ? 1u : 0u);
  AI_EvalFunc_FACTSetInteger_C(static_cast<i32>(bits));
}

void IO_CrumblingFloor_RestoreState(OBJ_tdst_GameObject* floor) {
  MOD_LogCall("IO_CrumblingFloor_RestoreState %u", plat::PtrToWord(floor));
  MOD_ProcFrame frame(floor);
  const Floor f{floor, IO_CrumblingFloor_Vars(frame.Instance())};
  if (!f.v) return;
  const i32 owner = f.Int(IOCRUMBLE_C_Owner);
  // With no owner, no fact or no integer in it, the floor stays as Init has set it up.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  u32 bits = static_cast<u32>(AI_EvalFunc_FACTGetInteger_C());
  const bool hide = f.Int(IOCRUMBLE_C_HideWhenLanded) != 0;
  // The walk runs backwards because the last group was packed into the lowest bit. With three
  // groups a value of 2 leaves group 2 alone, marks group 1 and leaves group 0. The group count
  // must be the same as when saving, or the bits fall on other groups.
  for (i32 g = f.Groups() - 1; g >= 0; --g, bits >>= 1) {
    if (!(bits & 1u)) continue;
    // The group goes straight to done, so its fall and its landing sound and effect are not played
    // again.
    f.SetWord(g, (f.Word(g) & IOCRUMBLE_C_FlagsMask) | IOCRUMBLE_C_Done);
    f.ForEachPiece(g, [&](OBJ_tdst_GameObject* piece, i32 p) {
      const V land = f.PieceVec(IOCRUMBLE_C_LandPoints, g, p);
      // The land points are those Init has just worked out in this session; only the bit per group
      // comes from the fact.
      AI_EvalFunc_OBJSetPosition_C(piece, &land);
      if (hide) Hide(piece);
    });
  }
}
