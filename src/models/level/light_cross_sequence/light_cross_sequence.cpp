/*
 * Plays a staged sequence from track routines on one director object. The init routine prepares
 * materials and may put the message routine on track 0; the start routine resets the actor's
 * action and may put the step routine on track 2. Each step then advances three parts, whose
 * progress is kept in the director's variables: the beams, built once, the actor's action and the
 * four carriers. No part waits for another.
 */
#include "models/level/light_cross_sequence/light_cross_sequence.h"

#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_eve.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

using V = LIGHTCROSS_tdst_Vars;
using K = MOD_VarKind;
using Vec = MATH_tdst_Vector;

// The positions must agree with the struct in the header. An array is listed at its head, not at
// its first element: the carrier table stands at 136 and its elements begin at 144.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Array1, K::Int, {LIGHTCROSS_C_Beams}, "i_BeamIds"},
    {44, K::Float, K::Float, {}, "f_StartTime"},
    {52, K::Int, K::Int, {}, "b_NoMessages"},
    {60, K::Int, K::Int, {}, "b_BeamsDone"},
    {108, K::Array1, K::Int, {LIGHTCROSS_C_Rows}, "i_CarrierState"},
    {136, K::Array2, K::Object, {LIGHTCROSS_C_Rows, LIGHTCROSS_C_Columns}, "o_Carriers"},
    {208, K::Int, K::Int, {}, "b_AutoStart"},
    {300, K::Int, K::Int, {}, "ul_OwnerKey"},
    {308, K::Int, K::Int, {}, "i_ActionState"},
    {312, K::Int, K::Int, {}, "i_TrackSet"},
    {320, K::Object, K::Object, {}, "o_Pivot"},
    {324, K::Object, K::Object, {}, "o_Actor"},
};

constexpr float kBeamDelay = 2.0f;     // seconds after f_StartTime
constexpr float kBeamSpread = 2.0f;    // the beams' float 1001
constexpr float kArm = 7.0f;           // length of the cross's arms
constexpr float kDrop = -15.0f;        // the beams hanging from the arms' ends
constexpr float kMast = 10.0f;         // the upright beam over the pivot
constexpr float kMastWidth = 1.0f, kArmWidth = 0.25f;

constexpr i32 kNoOwnerKey = -1;
// The value 2 is not used here: the state goes from 0 to 1 to 3.
constexpr i32 kActionNotStarted = 0, kActionPlaying = 1, kActionFinished = 3;

Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The table is addressed column first: row 2, column 1 is ao_Carriers(1, 2).
OBJ_tdst_GameObject* Cell(V* v, i32 row, i32 column) { return v->ao_Carriers(column, row).Get(); }

// Waits for the delay, then runs once. The flag is set before the work, so a missing pivot doesn't
// bring another try: the vectors then stay zero, and the cross stands at the origin with arms of
// no length.
void BeamStep(OBJ_tdst_GameObject* self, V* v) {
  if (!AI_EvalFunc_TIMEElapsed_C(v->f_StartTime, kBeamDelay) || v->b_BeamsDone != 0) return;
  v->b_BeamsDone = 1;
  OBJ_tdst_GameObject* pivot = v->o_Pivot.Get();
  Vec p{}, a{}, b{};
  if (pivot) {
    AI_EvalFunc_OBJGetPosition_C(pivot, &p);
    const Vec x{kArm, 0.0f, 0.0f}, y{0.0f, kArm, 0.0f};
    AI_EvalFunc_MATHLocalToGlobal_C(pivot, &x, &a);
    AI_EvalFunc_MATHLocalToGlobal_C(pivot, &y, &b);
  }
  const Vec d{0.0f, 0.0f, kDrop};
  // The converted arms serve as offsets from the pivot. With p = (10, 20, 30) and a = (7, 0, 0)
  // the ends are (17, 20, 30) and (3, 20, 30), and the beams hanging from them end at z = 15. The
  // mast and the drop follow the global z axis however the pivot is turned.
  const Vec pa = Add(p, a), pma = Sub(p, a), pb = Add(p, b), pmb = Sub(p, b);
  // A beam's place here is also the place of its id in ai_BeamIds: the mast, then for each axis
  // two arms and their two hanging beams.
  const struct {
    Vec start, end;
    float width;
  } beams[LIGHTCROSS_C_Beams] = {
      {p, Add(p, Vec{0.0f, 0.0f, kMast}), kMastWidth},
      {p, pa, kArmWidth},
      {p, pma, kArmWidth},
      {pa, Add(pa, d), kArmWidth},
      {pma, Add(pma, d), kArmWidth},
      {p, pb, kArmWidth},
      {p, pmb, kArmWidth},
      {pb, Add(pb, d), kArmWidth},
      {pmb, Add(pmb, d), kArmWidth},
  };
  for (i32 i = 0; i < LIGHTCROSS_C_Beams; ++i)
    Light_Cross_Sequence_AddBeam(self, &v->ai_BeamIds[i], &beams[i].start, &beams[i].end, beams[i].width);
  for (i32 bActive : {1, 0})
    for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row)
      if (OBJ_tdst_GameObject* lit = Cell(v, row, LIGHTCROSS_C_Lit))
        AI_EvalFunc_GEOSetLayerActive_C(lit, LIGHTCROSS_C_LitMaterial, LIGHTCROSS_C_LitLayer, bActive);
}

// Starting the action and testing for its end fall in different steps, so the test can't run in
// the step that sets action 1. Without an actor the state still becomes playing and then stays
// there.
void ActionStep(V* v) {
  OBJ_tdst_GameObject* actor = v->o_Actor.Get();
  if (v->i_ActionState == kActionNotStarted) {
    if (actor) AI_EvalFunc_ACTSetAction_C(actor, 1);
    v->i_ActionState = kActionPlaying;
  } else if (v->i_ActionState == kActionPlaying) {
    if (actor && AI_EvalFunc_ACTIsActionFinished_C(actor)) v->i_ActionState = kActionFinished;
  }
}

}  // namespace

const MOD_tdst_Model LIGHTCROSS_gst_Model = {"Light_Cross_Sequence", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

void Light_Cross_Sequence_AddBeam(OBJ_tdst_GameObject* director, i32* id, const MATH_tdst_Vector* start,
                                  const MATH_tdst_Vector* end, float width) {
  MOD_ProcFrame frame(director);
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_look = 0;
  // The look object is kept in a static shared by all beams and looked up again when the stamp
  // asks for it.
  if (s_stamp.MustResolve()) s_look = MOD_ResolveObject(LIGHTCROSS_C_BeamLookKey);
  *id = MOD_AddLightBeam(director, start, end, width, kBeamSpread, MOD_Object(s_look));
}

void Light_Cross_Sequence_FindRow(OBJ_tdst_GameObject* director, i32* row, OBJ_tdst_GameObject* sender) {
  MOD_ProcFrame frame(director);
  *row = -1;
  V* v = Light_Cross_Sequence_Vars(frame.Instance());
  // The -1 written above stands, so missing variables look the same to the caller as an unknown
  // sender.
  if (!v) return;
  for (i32 k = 0; k < LIGHTCROSS_C_Rows; ++k)
    if (Cell(v, k, LIGHTCROSS_C_Identity) == sender) {
      *row = k;
      return;
    }
}

void Light_Cross_Sequence_CarrierStep(OBJ_tdst_GameObject* director, i32* done, i32 row) {
  MOD_ProcFrame frame(director);
  MOD_LogCall("Light_Cross_Sequence_CarrierStep %u %d", plat::PtrToWord(director), row);
  *done = 0;
  V* v = Light_Cross_Sequence_Vars(frame.Instance());
  if (!v || row < 0 || row >= LIGHTCROSS_C_Rows) return;
  OBJ_tdst_GameObject* carrier = Cell(v, row, LIGHTCROSS_C_Carrier);
  OBJ_tdst_GameObject* carried = Cell(v, row, LIGHTCROSS_C_Carried);
  const i32 firstTrack = v->i_TrackSet < 4 ? 0 : 2;
  // A reference, so the assignments below change the stored state that the next step starts from.
  i32& state = v->ai_CarrierState[row];
  if (state == LIGHTCROSS_C_Waiting) {
    // Attached before the track starts, so the carried object follows from the first movement.
    if (carried) AI_EvalFunc_OBJSetFather_C(carried, carrier);
    if (carrier) AI_EvalFunc_EVEStartTrack_C(carrier, firstTrack);
    state = LIGHTCROSS_C_Carrying;
  }
  // Not an else: a carrier started just above is tested in the same step, and is released at once
  // if its tracks already count as stopped.
  if (state == LIGHTCROSS_C_Carrying) {
    if (AI_EvalFunc_EVEAllTracksStopped_C(carrier)) {
      // Detached before the second track starts, so that the second animation doesn't take the
      // object along.
      if (carried) AI_EvalFunc_OBJDetachFather_C(carried);
      if (carrier) AI_EvalFunc_EVEStartTrack_C(carrier, firstTrack + 1);
      // The released branch is an else, so the second track is first tested in the next step.
      state = LIGHTCROSS_C_Released;
    }
  } else if (state == LIGHTCROSS_C_Released) {
    *done = AI_EvalFunc_EVEAllTracksStopped_C(carrier) ? 1 : 0;
  }
}

int Light_Cross_Sequence_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  V* v = Light_Cross_Sequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Each lit object gets its own copy of its material before any step runs, so the layer switched
  // with the beams isn't switched on a shared one.
  for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row)
    if (OBJ_tdst_GameObject* lit = Cell(v, row, LIGHTCROSS_C_Lit)) AI_EvalFunc_OBJDuplicateMaterial_C(lit);
  // A key that is not set is reported but stops nothing: the message routine can still be started
  // below.
  if (v->ul_OwnerKey == kNoOwnerKey)
    AIC_ReportError(
        "The Owner's Key is not set. The object will not be where it is currently, but will be replace to it's "
        "original position",
        self);
  else
    AI_EvalFunc_FACTFind_C(static_cast<u32>(v->ul_OwnerKey));
  if (v->b_NoMessages == 0) AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<LIGHTCROSS_C_MessagesKey>());
  return MOD_C_Done;
}

int Light_Cross_Sequence_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Light_Cross_Sequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id == 2 && m.i_Type == LIGHTCROSS_C_RowMessage) {
      i32 row = -1;
      Light_Cross_Sequence_FindRow(self, &row, m.pst_Sender.get());
    } else if (m.i_Id == 7 && m.i_Type == 1) {
      // The lookup comes first, so the attach is made only for a key that is set and finds
      // nothing.
      if (v->ul_OwnerKey != kNoOwnerKey && !AI_EvalFunc_FACTFind_C(static_cast<u32>(v->ul_OwnerKey)))
        AI_EvalFunc_FACTAttach_C(static_cast<u32>(v->ul_OwnerKey));
    } else if (m.i_Id == 7 && (m.i_Type == 2 || m.i_Type == 3)) {
      AI_EvalFunc_MSGClearAll_C(self);
    }
  });
  return MOD_C_Done;
}

int Light_Cross_Sequence_Start() {
  V* v = Light_Cross_Sequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (OBJ_tdst_GameObject* actor = v->o_Actor.Get()) AI_EvalFunc_ACTSetAction_C(actor, 0);
  // With b_AutoStart at 0 the actor is still put to action 0, but this routine leaves track 2
  // alone.
  if (v->b_AutoStart != 0) AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<LIGHTCROSS_C_StepKey>());
  return MOD_C_Done;
}

int Light_Cross_Sequence_Step() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = Light_Cross_Sequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  BeamStep(self, v);
  ActionStep(v);
  i32 done = 0;
  // Each call sets done anew, so after the loop it holds the result of row 3 alone. Results 1, 1,
  // 1, 0 keep the track running; 0, 0, 0, 1 stop it.
  for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row) Light_Cross_Sequence_CarrierStep(self, &done, row);
  if (done) AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}
