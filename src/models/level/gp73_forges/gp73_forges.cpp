/*
 * Runs a puzzle in which four dials route a flow through stages 0 to 8, each stage shown by its
 * own particle segment. Messages from the dials arrive in the message routine and go to one
 * handler. The start of a turn cuts the flow back and lets the drained segments run on for a
 * while; the end of a turn settles the flow from the dial positions. The pending turn count ties
 * the two together, because only the last turn to end may settle. A timed routine hides the
 * drained segments, and reaching stage 8 notifies the dials and two receivers.
 */
#include "models/level/gp73_forges/gp73_forges.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

using V = GP73_tdst_Vars;
using Ref = MOD_tdst_ObjRef V::*;

// The first number is a byte offset. An array takes one extra word before its elements: nine
// objects from 4 fill 4 + 36 bytes, so the next variable is at 44. Offsets have to agree with the
// fields of GP73_tdst_Vars, through which the code reads the same memory.
const MOD_tdst_VarLayout kLayout[] = {
    {0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage3"},
    {4, MOD_VarKind::Array1, MOD_VarKind::Object, {9}, "ao_StageSegments"},
    {44, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_LastTurnTime"},
    {48, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage0"},
    {52, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage1"},
    {56, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_FlowStage"},
    {60, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_SolvedReceiver1"},
    {64, MOD_VarKind::Array1, MOD_VarKind::Int, {4}, "ai_DialPos"},
    {84, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drain0"},
    {88, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target0"},
    {92, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drain1"},
    {96, MOD_VarKind::Array1, MOD_VarKind::Int, {4}, "ai_Solution"},
    {116, MOD_VarKind::Array1, MOD_VarKind::Object, {10}, "ao_TimedPipes"},
    {160, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target1"},
    {164, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage2"},
    {168, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drain2"},
    {172, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target2"},
    {176, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage4"},
    {180, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drain3"},
    {184, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target3"},
    {188, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage6"},
    {192, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage8"},
    {196, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_TurnsPending"},
    {200, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_SolvedReceiver2"},
    {204, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Dial0"},
    {208, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Dial1"},
    {212, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_ExtraDrain3"},
    {216, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Dial2"},
    {220, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_ExtraDrain2"},
    {224, MOD_VarKind::Array1, MOD_VarKind::Int, {4}, "ai_DialPrevPos"},
    {244, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Dial3"},
    {248, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_ExtraDrain1"},
    {252, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage7"},
    {256, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_ExtraDrain0"},
    {260, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Stage5"},
};

constexpr i32 kDials = 4;
constexpr i32 kTimedPipes = 10;
constexpr i32 kSolvedStage = 8;
constexpr float kPipeHold = 1.0f;  // seconds the cut segments keep flowing

// The segment variable of each flow stage.
constexpr Ref kStages[9] = {&V::o_Stage0, &V::o_Stage1, &V::o_Stage2, &V::o_Stage3, &V::o_Stage4,
                            &V::o_Stage5, &V::o_Stage6, &V::o_Stage7, &V::o_Stage8};
constexpr Ref kDialObjects[kDials] = {&V::o_Dial0, &V::o_Dial1, &V::o_Dial2, &V::o_Dial3};
constexpr Ref kTargets[kDials] = {&V::o_Target0, &V::o_Target1, &V::o_Target2, &V::o_Target3};

// What a dial's cut drains: at one position two segments, at another three.
struct Drain {
  i32 twoAt, threeAt;
  Ref segments[3];
};
// twoAt is the position where FlowStage stops the flow at that dial's odd stage, and threeAt the
// one that lets it pass. For dial 1, position 3 drains o_Stage3 and o_Drain1, and position 4 adds
// o_ExtraDrain1.
constexpr Drain kDrains[kDials] = {
    {3, 2, {&V::o_Stage1, &V::o_Drain0, &V::o_ExtraDrain0}},
    {3, 4, {&V::o_Stage3, &V::o_Drain1, &V::o_ExtraDrain1}},
    {2, 3, {&V::o_Stage5, &V::o_Drain2, &V::o_ExtraDrain2}},
    {2, 1, {&V::o_Stage7, &V::o_Drain3, &V::o_ExtraDrain3}},
};
// The stage a cut of each dial falls back to, and the stage the flow must
// have reached for the cut to change it.
constexpr i32 kCutStage[kDials] = {0, 2, 4, 6};
// Turning dial 1 at stage 5 drops the flow to stage 2, but at stage 2 the flow has not got past
// that dial and stays as it is.
constexpr i32 kCutFrom[kDials] = {0, 3, 5, 7};

// Hidden by the start, in this order.
constexpr Ref kHiddenAtStart[] = {&V::o_Stage0,      &V::o_Stage1,      &V::o_Drain0, &V::o_ExtraDrain0,
                                  &V::o_Stage2,      &V::o_Stage3,      &V::o_Drain1, &V::o_ExtraDrain1,
                                  &V::o_Stage4,      &V::o_Stage5,      &V::o_Drain2, &V::o_ExtraDrain2,
                                  &V::o_Stage6,      &V::o_Stage7,      &V::o_Drain3, &V::o_ExtraDrain3,
                                  &V::o_Stage8};

// The particle generator emits (show) or not (hide).
void Show(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, 0x40, 0x40000);
}
void Hide(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_GROSetFlags_C(o, 0x40000, 0);
}

// Hiding comes first, so switching to the stage already in force still leaves its segment shown.
void SwitchToStage(V* v, i32 stage) {
  Hide(v->ao_StageSegments[v->i_FlowStage].Get());
  Show(v->ao_StageSegments[stage].Get());
  v->i_FlowStage = stage;
}

// The stage the positions give once no turn is pending, -1 for no change.
i32 FlowStage(V* v) {
  // Dials are checked in flow order, and the first one that does not pass the flow on decides the
  // stage. Positions 2, 4, 2 give stage 5 whatever dial 3 says; 2, 4, 3, 1 gives the solved stage.
  switch (v->ai_DialPos[0]) {
    case 3: return 1;
    case 2: break;
    default: return -1;
  }
  switch (v->ai_DialPos[1]) {
    case 3: return 3;
    case 1:
    case 2: return 2;
    case 4: break;
    default: return -1;
  }
  switch (v->ai_DialPos[2]) {
    case 2: return 5;
    case 1:
    case 4: return 4;
    case 3: break;
    default: return -1;
  }
  switch (v->ai_DialPos[3]) {
    case 2: return 7;
    case 3:
    case 4: return 6;
    case 1: return kSolvedStage;
    default: return -1;
  }
}

// The resolved function is cached, and looked up again only when the stamp asks for it.
AI_tdst_Function* TimedPipesRoutine() {
  static AI_tdst_Function* s_function = nullptr;
  static MOD_tdst_ProcStamp stamp;
  if (stamp.MustResolve()) s_function = MOD_ResolveFunction(GP73_C_TimedPipesKey);
  return s_function;
}

}  // namespace

const MOD_tdst_Model GP73FORGES_gst_Model = {"GP73_Forges", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// The value travels in the message's i_Type, and the forge is named as sender. A null target is
// reported and nothing is sent.
void GP73_Forges_Send(OBJ_tdst_GameObject* forge, i32 id, i32 value, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(forge);
  if (!target) {
    AIC_ReportError("GP73_Forges : _GP63_70_Forges : Trying to send a message to a NULL destination!", forge);
    return;
  }
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = id;
  m.i_Type = value;
  m.pst_Sender = forge;
  AI_EvalFunc_MSGSend_C(target, &m);
}

// Positions run from 1 to 4 and wrap: forward from 4 gives 1, back from 1 gives 4. The dial index
// is not checked here, so it must be 0 to 3.
void GP73_Forges_Turn(OBJ_tdst_GameObject* forge, i32 dial, i32 type) {
  MOD_ProcFrame frame(forge);
  V* v = GP73_Forges_Vars(frame.Instance());
  if (!v) return;
  i32& pos = v->ai_DialPos[dial];
  v->ai_DialPrevPos[dial] = pos;
  if (type == GP73_C_TurnForward) {
    if (++pos == 5) pos = 1;
  } else if (type == GP73_C_TurnBack) {
    if (--pos == 0) pos = 4;
  }
}

// Must run before GP73_Forges_Turn, because the segments to drain depend on the position the dial
// is leaving.
void GP73_Forges_CutFlow(OBJ_tdst_GameObject* forge, i32 dial) {
  MOD_ProcFrame frame(forge);
  V* v = GP73_Forges_Vars(frame.Instance());
  if (!v || dial < 0 || dial >= kDials) return;
  // The list is filled from the front and a zero word ends it, so the first zero is the next free
  // slot.
  i32 free = 0;
  while (free < kTimedPipes && v->ao_TimedPipes[free].ul_Word) ++free;
  if (free == kTimedPipes) AIC_ReportError("GP73_Forges : _GP63_70_Forges : Out of space in TimedPipes", forge);
  ++v->i_TurnsPending;
  if (v->i_FlowStage >= kCutFrom[dial]) {
    // The switch hides the old stage's segment, which may also be one of the drained ones. Showing
    // those afterwards keeps them flowing: dial 0 cut at stage 1 hides o_Stage1 here and shows it
    // again below.
    SwitchToStage(v, kCutStage[dial]);
    const Drain& d = kDrains[dial];
    const i32 pos = v->ai_DialPos[dial];
    // Any other position of the dial drains nothing, though the stage has still dropped.
    const i32 count = pos == d.twoAt ? 2 : pos == d.threeAt ? 3 : 0;
    for (i32 i = 0; i < count; ++i) {
      const MOD_tdst_ObjRef segment = v->*d.segments[i];
      if (free < kTimedPipes) v->ao_TimedPipes[free++] = segment;
      Show(segment.Get());
    }
  }
  // i_TurnsPending already includes this turn, so the routine is started here only when another
  // turn is still under way.
  if (v->i_TurnsPending >= 2) AI_EvalFunc_AITrackChange_C(4, TimedPipesRoutine());
}

// Counts one turn as ended. While others are pending the flow stays cut, since the positions are
// final only after the last one.
void GP73_Forges_Settle(OBJ_tdst_GameObject* forge) {
  MOD_ProcFrame frame(forge);
  V* v = GP73_Forges_Vars(frame.Instance());
  if (!v) return;
  if (--v->i_TurnsPending >= 1) return;
  for (i32 i = 0; i < kTimedPipes; ++i) v->ao_TimedPipes[i].ul_Word = 0;
  const i32 stage = FlowStage(v);
  // A negative result leaves the current stage and its segment untouched.
  if (stage < 0) return;
  SwitchToStage(v, stage);
  if (stage != kSolvedStage) return;
  for (Ref dial : kDialObjects) GP73_Forges_Send(forge, 111, 0, (v->*dial).Get());
  GP73_Forges_Send(forge, 110, 0, v->o_SolvedReceiver1.Get());
  GP73_Forges_Send(forge, 110, 0, v->o_SolvedReceiver2.Get());
}

// Messages are matched to a dial by their sender; an unknown or null sender leaves dial at -1.
void GP73_Forges_HandleMessage(OBJ_tdst_GameObject* forge, OBJ_tdst_GameObject* sender, i32 type) {
  MOD_ProcFrame frame(forge);
  V* v = GP73_Forges_Vars(frame.Instance());
  if (!v) return;
  i32 dial = -1;
  for (i32 k = 0; k < kDials && dial < 0; ++k)
    if (sender && (v->*kDialObjects[k]).Get() == sender) dial = k;
  if (type == GP73_C_TurnEnded) {
    if (dial < 0) return;
    GP73_Forges_Send(forge, 111, 0, (v->*kTargets[dial]).Get());
    GP73_Forges_Settle(forge);
    return;
  }
  if (type != GP73_C_TurnForward && type != GP73_C_TurnBack) return;
  // Set before the dial check, so a turn message from any sender restarts the hold time of the
  // drained segments.
  v->f_LastTurnTime = AI_EvalFunc_TIMEGet_C();
  if (dial < 0) return;
  // Has to be tested before CutFlow raises the count. A turn that begins while another is pending
  // sends no 110 to its target.
  if (v->i_TurnsPending == 0) GP73_Forges_Send(forge, 110, 0, (v->*kTargets[dial]).Get());
  GP73_Forges_CutFlow(forge, dial);
  GP73_Forges_Turn(forge, dial, type);
}

// Sets the starting positions and the matching stage: dial 0 at 3 makes FlowStage return 1, the
// value given to i_FlowStage.
int GP73_Forges_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = GP73_Forges_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  v->i_TurnsPending = 0;
  v->i_FlowStage = 1;
  const i32 start[kDials] = {3, 3, 2, 2};
  const i32 solution[kDials] = {2, 4, 3, 1};
  for (i32 k = 0; k < kDials; ++k) {
    v->ai_DialPos[k] = start[k];
    v->ai_DialPrevPos[k] = start[k];
    v->ai_Solution[k] = solution[k];
  }
  // Copies the separate stage objects into an array so that a stage number can be used directly as
  // an index.
  for (i32 s = 0; s < 9; ++s) v->ao_StageSegments[s] = v->*kStages[s];
  // Everything is hidden first, o_Stage1 included, so the starting segment must be shown after
  // this loop.
  for (Ref r : kHiddenAtStart) Hide((v->*r).Get());
  Show(v->o_Stage1.Get());
  AI_EvalFunc_MSGActivate_C(self);
  return MOD_C_Done;
}

int GP73_Forges_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    // Only messages with id 2 concern the dials; their i_Type tells a turn's start and direction
    // from its end.
    if (m.i_Id == 2) GP73_Forges_HandleMessage(self, m.pst_Sender.get(), m.i_Type);
  });
  return MOD_C_Done;
}

// Does nothing on each run until the hold time has passed, then hides the drained segments and
// ends its own track.
int GP73_Forges_TimedPipes() {
  V* v = GP73_Forges_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The time counts from the latest turn, so a turn at 10.0 followed by one at 10.6 keeps the
  // segments flowing until after 11.6.
  if (!(AI_EvalFunc_TIMEGet_C() > v->f_LastTurnTime + kPipeHold)) return MOD_C_Done;
  // Stops at the first zero word, which relies on the list having no gaps. The entries stay in
  // place; GP73_Forges_Settle clears them.
  for (i32 i = 0; i < kTimedPipes && v->ao_TimedPipes[i].ul_Word; ++i) Hide(v->ao_TimedPipes[i].Get());
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}
