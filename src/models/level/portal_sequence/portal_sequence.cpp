/*
 * Moves the hero through a run of entries and plays the voices and soft-body pushes that go with
 * each move. Touch messages are judged against i_Stage, and the verdict is left in that field:
 * unchanged for the right entry, -1 for a wrong one. The teleport routine, started on track 0,
 * reads it and advances, returns or completes. The speaking routines share track 1, where chatter
 * and dialogue both end by switching to the repeating exchange. The state lives in
 * PORTALSEQ_tdst_Vars, and o_Hero must be stored before a teleport can move anyone.
 */
#include "models/level/portal_sequence/portal_sequence.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "base/math/math.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek.h"
#include "sound/sndi/sndi.h"

namespace {

using V = PORTALSEQ_tdst_Vars;
using K = MOD_VarKind;

// The offsets must match PORTALSEQ_tdst_Vars byte for byte, and the static_asserts in the header
// cover only some of them. An array's span includes its header: ao_Stages starts at 28, takes 8
// bytes of dimensions and 17 * 5 * 4 = 340 of cells, and so ends at 376. The three i_Unused fields
// have no row here.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Int, K::Int, {}, "i_Stage"},
    {4, K::Int, K::Int, {}, "b_TeleportPending"},
    {8, K::Int, K::Int, {}, "b_Done"},
    {12, K::Int, K::Int, {}, "i_DialogueStage"},
    {16, K::Int, K::Int, {}, "b_BeforeCheckpoint"},
    {20, K::Int, K::Int, {}, "i_ChatterLine"},
    {24, K::Float, K::Float, {}, "f_LastTeleport"},
    {28, K::Array2, K::Object, {PORTALSEQ_C_Rows, PORTALSEQ_C_Columns}, "ao_Stages"},
    {380, K::Array1, K::Int, {8}, "ai_Order"},
    {416, K::Int, K::Int, {}, "i_NearSound"},
    {420, K::Object, K::Object, {}, "o_CheckpointLook"},
    {424, K::Int, K::Int, {}, "b_NearSoundOn"},
    {428, K::Int, K::Int, {}, "i_ReturnSound"},
    {432, K::Int, K::Int, {}, "i_Checkpoint"},
    {440, K::Int, K::Int, {}, "i_FinishSound"},
    {444, K::Object, K::Object, {}, "o_Start"},
    {448, K::Object, K::Object, {}, "o_FinishPoint"},
    {456, K::Array1, K::Int, {8}, "ai_ExitRow"},
    {492, K::Object, K::Object, {}, "o_Finish"},
    {496, K::Int, K::Int, {}, "i_LoopSound"},
    {500, K::Object, K::Object, {}, "o_Checkpoint"},
    {504, K::Object, K::Object, {}, "o_DialogueTrigger"},
    {508, K::Object, K::Object, {}, "o_StartLook"},
    {512, K::Object, K::Object, {}, "o_Hero"},
};

// Highest index of the eight-element ai_Order and ai_ExitRow; a stage above it completes the
// sequence.
constexpr i32 kLastStage = 7;
// Used both to start the loop and to set its volume, so the two calls address the same sound.
constexpr i32 kLoopCategory = 2;
constexpr float kSilent = -96.0f, kAudible = 0.0f;
// Compared with a squared distance, which avoids a root: the voice is heard within 5 units.
constexpr float kHearingSqr = 25.0f;
constexpr i32 kEntry = 2, kArrival = 4;
constexpr char kNoRow[] = "PortalSequence : no row of the stage table";
constexpr char kUnknownEntry[] = "PortalSequence : an entry that is in no row of the stage table";

// The teleport routine is started on track 0 and the other three on track 1, so speech can be
// stopped or replaced without touching a teleport in progress.
AI_tdst_Function* TeleportRoutine() { return MOD_FunctionOfKey<PORTALSEQ_C_TeleportKey>(); }
AI_tdst_Function* ChatterRoutine() { return MOD_FunctionOfKey<PORTALSEQ_C_ChatterKey>(); }
AI_tdst_Function* DialogueRoutine() { return MOD_FunctionOfKey<PORTALSEQ_C_DialogueKey>(); }
AI_tdst_Function* ExchangeRoutine() { return MOD_FunctionOfKey<PORTALSEQ_C_ExchangeKey>(); }
// Looks the hero up by key and keeps the word until the stamp asks for a new lookup. Only the
// notifications use this object; teleports and spoken lines use o_Hero from the variables.
OBJ_tdst_GameObject* HeroObject() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_word = 0;
  if (s_stamp.MustResolve()) s_word = MOD_ResolveObject(PORTALSEQ_C_HeroObjectKey);
  return MOD_Object(s_word);
}

// A row as the data gives it: an element within the count of the array's
// own header, naming a row the stage table's header holds. Anything else is
// no row (-1), and is reported.
i32 RowAt(OBJ_tdst_GameObject* self, V* v, MOD_tdst_Array1<i32, 8>& rows, i32 index) {
  // The count comes from data, so it is capped at the storage size before it bounds the index.
  // With i_Stage at -1 or 8 the result is -1 and a report.
  const u32 count = rows.ul_Count < 8 ? rows.ul_Count : 8;
  const u32 tableRows = v->ao_Stages.aul_Dims[0] < PORTALSEQ_C_Rows ? v->ao_Stages.aul_Dims[0]
                                                                   : static_cast<u32>(PORTALSEQ_C_Rows);
  if (index >= 0 && static_cast<u32>(index) < count) {
    const i32 row = rows.at[index];
    if (row >= 0 && static_cast<u32>(row) < tableRows) return row;
  }
  AIC_ReportError(kNoRow, self);
  return -1;
}

// A cell of the stage table through its header: (column, row), the column
// fastest; null outside the header's bounds or the table's storage.
OBJ_tdst_GameObject* Cell(V* v, i32 row, i32 column) {
  const u32 rows = v->ao_Stages.aul_Dims[0], columns = v->ao_Stages.aul_Dims[1];
  if (row < 0 || column < 0 || static_cast<u32>(row) >= rows || static_cast<u32>(column) >= columns) return nullptr;
  // With 5 columns, row 2 and column 3 give 3 + 2 * 5 = 13. The stride is the header's column
  // count, so a header that differs from 17 by 5 could still pass the first test; the next line
  // checks the index against the real storage.
  const u64 index = static_cast<u64>(column) + static_cast<u64>(row) * columns;
  if (index >= static_cast<u64>(PORTALSEQ_C_Rows) * PORTALSEQ_C_Columns) return nullptr;
  return v->ao_Stages.at[index].Get();
}

// A null object reads as the zero vector, here and in Sight, so callers may pass a cell that
// turned out empty.
MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector s{};
  if (o) AI_EvalFunc_OBJGetSight_C(o, &s);
  return s;
}
// The unit vector from one object to the other; zero when they coincide.
MATH_tdst_Vector Toward(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to) {
  const MATH_tdst_Vector a = Position(from), b = Position(to);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &b, &a);
  // Normalizing a zero vector would divide by zero, hence the test on the squared length.
  if (MATH_SqrNormVector(&d) > 0.0f) MATH_NormalizeEqualVector(&d);
  else d = MATH_tdst_Vector{};
  return d;
}

// Does nothing when the hero or the target is null; callers are not told and carry on with their
// state changes.
void Teleport(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* to, const MATH_tdst_Vector& facing) {
  if (!hero || !to) return;
  const MATH_tdst_Vector at = Position(to);
  Tarvek_Teleport(hero, &at, &facing);
}

void Say(OBJ_tdst_GameObject* speaker, i32 bank, i32 line, i32 mode, float delay) {
  MOD_SayLine(speaker, bank, line, mode, delay);
}

void SetSoftBody(OBJ_tdst_GameObject* body, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) {
  // Logged with +0 for -0, as the vectors read.
  auto g = [](float f) { return static_cast<double>(f) + 0.0; };
  MOD_LogCall("AI_EvalFunc_MDFSoftBodySetVectors_C %u %g %g %g %g %g %g", plat::PtrToWord(body), g(a.x), g(a.y), g(a.z),
              g(b.x), g(b.y), g(b.z));
  AI_EvalFunc_MDFSoftBodySetVectors_C(body, &a, &b);
}

// One exchange: the hero's call (line 0), then the voice's answer (line 1).
void Exchange(V* v, OBJ_tdst_GameObject* voice, float heroDelay) {
  Say(v->o_Hero.Get(), PORTALSEQ_C_ExchangeBank, 0, 0, heroDelay);
  Say(voice, PORTALSEQ_C_ExchangeBank, 1, 0, 1.0f);
}

// The voice object of the current stage: column 3 of row i_Order[i_Stage].
OBJ_tdst_GameObject* CurrentVoice(OBJ_tdst_GameObject* self, V* v) {
  // An i_Stage with no valid row gives a null voice and a report from RowAt.
  const i32 row = RowAt(self, v, v->ai_Order, v->i_Stage);
  return row < 0 ? nullptr : Cell(v, row, PORTALSEQ_C_Voice);
}

// Leaves i_LoopSound at -1, which makes PortalSequence_NearSound start the loop again on whichever
// voice is then current.
void StopLoop(V* v) {
  if (v->i_LoopSound >= 0 && SNDI_IsPlaying(v->i_LoopSound)) SNDI_Stop(v->i_LoopSound, 0.0f);
  v->i_LoopSound = -1;
}

// A sound number of 0 means none is set.
void PlayOnHero(V* v, i32 sound) {
  if (sound != 0 && v->o_Hero.Get()) AI_EvalFunc_SNDPlay_C(v->o_Hero.Get(), 0, static_cast<u32>(sound));
}

// Two forms are accepted for each signal: the plain id 110 or 111, or id 2 with type 206 or 207.
bool IsOn(const AI_tdst_Message& m) { return m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206); }
bool IsOff(const AI_tdst_Message& m) { return m.i_Id == 111 || (m.i_Id == 2 && m.i_Type == 207); }

// An entry touched (the sender is neither o_Finish nor the dialogue's
// trigger).
void EntryTouched(OBJ_tdst_GameObject* self, V* v, OBJ_tdst_GameObject* sender) {
  // At -1 a return is already due, so the touch skips the match and counts as wrong.
  if (v->i_Stage >= 0) {
    const i32 row = RowAt(self, v, v->ai_Order, v->i_Stage);
    if (row >= 0 && sender && Cell(v, row, PORTALSEQ_C_Entry) == sender) {
      // i_Stage stays as it is: the teleport routine still needs the stage being left to find its
      // exit row.
      PortalSequence_Notify(self, Cell(v, row, PORTALSEQ_C_Direction), 0);
      AI_EvalFunc_AITrackChange_C(0, TeleportRoutine());
      return;
    }
  }
  // The search is only for the direction reference to send along. An entry found in no row is
  // reported and notified with a null object, and the hero is still sent back.
  i32 found = -1;
  for (i32 r = 0; r < PORTALSEQ_C_Rows && found < 0; ++r)
    if (sender && Cell(v, r, PORTALSEQ_C_Entry) == sender) found = r;
  if (found < 0) AIC_ReportError(kUnknownEntry, sender);
  PortalSequence_Notify(self, found < 0 ? nullptr : Cell(v, found, PORTALSEQ_C_Direction), 0);
  // This is what makes PortalSequence_Teleport choose the return. It must be set before that
  // routine runs.
  v->i_Stage = -1;
  AI_EvalFunc_AITrackChange_C(0, TeleportRoutine());
}

// One message; false when it must wait in the box for a later pass.
bool Handle(OBJ_tdst_GameObject* self, V* v, const AI_tdst_Message& m) {
  OBJ_tdst_GameObject* sender = m.pst_Sender.get();
  const bool fromFinish = sender && sender == v->o_Finish.Get();
  // Once the sequence is complete, messages are consumed unheeded, except those from o_Finish,
  // which still have to bring the hero to the finish point.
  if (v->b_Done && !fromFinish) return true;  // cleared
  if (IsOff(m)) {
    AI_EvalFunc_AITrackStop_C(1);
    AI_EvalFunc_SNDVoiceSkip_C();
    // Lines the dialogue up with the present stage, so that its trigger can start it again from
    // the part of that number.
    v->i_DialogueStage = v->i_Stage;
    v->i_LoopSound = 0;
    return true;
  }
  if (!IsOn(m)) return true;
  if (fromFinish) {
    MATH_tdst_Vector sight = Sight(v->o_FinishPoint.Get());
    if (MATH_SqrNormVector(&sight) > 0.0f) MATH_NormalizeEqualVector(&sight);
    Teleport(v->o_Hero.Get(), v->o_FinishPoint.Get(), sight);
    return true;
  }
  if (sender && sender == v->o_DialogueTrigger.Get()) {
    // Fails once this part has been started, because the dialogue routine raises i_DialogueStage;
    // touching the trigger again then has no effect.
    if (v->i_Stage == v->i_DialogueStage) {
      StopLoop(v);
      AI_EvalFunc_AITrackChange_C(1, DialogueRoutine());
    }
    return true;
  }
  // A teleport has been made but the hero is not yet released, so the entry waits in the box
  // instead of starting another one.
  if (v->b_TeleportPending) return false;
  EntryTouched(self, v, sender);
  return true;
}

// Back to the start (before the checkpoint) or to the checkpoint.
void ReturnTeleport(OBJ_tdst_GameObject* self, V* v) {
  OBJ_tdst_GameObject* hero = v->o_Hero.Get();
  if (v->b_BeforeCheckpoint) {
    Teleport(hero, v->o_Start.Get(), Toward(v->o_Start.Get(), v->o_StartLook.Get()));
    PortalSequence_Notify(self, v->o_StartLook.Get(), 1);
    v->i_Stage = 0;
  } else {
    Teleport(hero, v->o_Checkpoint.Get(), Toward(v->o_Checkpoint.Get(), v->o_CheckpointLook.Get()));
    PortalSequence_Notify(self, v->o_CheckpointLook.Get(), 1);
    v->i_Stage = v->i_Checkpoint;
  }
  StopLoop(v);
  // The chatter routine counts its half-second wait from this time.
  v->f_LastTeleport = AI_EvalFunc_TIMEGet_C();
  AI_EvalFunc_AITrackStop_C(1);
  AI_EvalFunc_AITrackChange_C(1, ChatterRoutine());
  AI_EvalFunc_GFXScreenFade_C(-1, 0.1f, 0.1f, 0.2f);
  PlayOnHero(v, v->i_ReturnSound);
  PortalSequence_ResetSoftBodies(self, 0);
}

// Silences tracks 1 and 2 and the current voice line, then sets b_Done before o_Finish is
// signalled, so later entry touches are dropped.
void Complete(OBJ_tdst_GameObject* self, V* v) {
  PlayOnHero(v, v->i_FinishSound);
  AI_EvalFunc_AITrackStop_C(1);
  AI_EvalFunc_AITrackStop_C(2);
  AI_EvalFunc_AITrackCurEnd_C();
  AI_EvalFunc_SNDVoiceSkip_C();
  v->b_Done = 1;
  PortalSequence_SignalFinish(self);
}

// On to the arrival of the stage's exit row; false when that row is none.
bool Advance(OBJ_tdst_GameObject* self, V* v) {
  const i32 r = RowAt(self, v, v->ai_ExitRow, v->i_Stage);
  if (r < 0) return false;
  OBJ_tdst_GameObject* voice = Cell(v, r, PORTALSEQ_C_Voice);
  Teleport(v->o_Hero.Get(), Cell(v, r, PORTALSEQ_C_Arrival), Toward(Cell(v, r, PORTALSEQ_C_Arrival), voice));
  PortalSequence_Notify(self, voice, 1);
  // Must come before the increment, since the push belongs to the stage just left.
  PortalSequence_PushSoftBodies(self, v->i_Stage);
  v->i_Stage += 1;
  StopLoop(v);
  AI_EvalFunc_AITrackStop_C(1);
  // The two counters meet only on a stage reached for the first time. If the hero falls back from
  // stage 2 to 0 with i_DialogueStage at 3, stages 1 and 2 get plain exchanges and stage 3 plays
  // part 3.
  if (v->i_Stage == v->i_DialogueStage) {
    AI_EvalFunc_AITrackChange_C(1, DialogueRoutine());
  } else {
    OBJ_tdst_GameObject* current = CurrentVoice(self, v);
    Say(v->o_Hero.Get(), PORTALSEQ_C_ExchangeBank, 0, 3, 2.0f);
    // Together with the lines around it, the loop queues four calls by the hero, each answered by
    // the voice.
    for (i32 i = 0; i < 3; ++i) {
      Say(current, PORTALSEQ_C_ExchangeBank, 1, 0, 1.0f);
      Say(v->o_Hero.Get(), PORTALSEQ_C_ExchangeBank, 0, 0, 20.0f);
    }
    Say(current, PORTALSEQ_C_ExchangeBank, 1, 0, 1.0f);
    AI_EvalFunc_AITrackChange_C(1, ExchangeRoutine());
  }
  // Never set back here, so from this stage on a wrong entry costs only the way from the
  // checkpoint.
  if (v->i_Stage >= v->i_Checkpoint) v->b_BeforeCheckpoint = 0;
  return true;
}

// The lines of each part of the final dialogue: speaker (hero or voice),
// line of the lines bank, queue mode, delay.
struct Line {
  bool hero;
  i32 line, mode;
  float delay;
};
// Each part opens with mode 3 and goes on with mode 0. Line numbers refer to
// PORTALSEQ_C_LinesBank, and some lines, such as 14, serve several parts.
constexpr Line kPart0[] = {{true, 7, 3, 2.0f},   {false, 8, 0, 1.0f},  {true, 9, 0, 0.5f}, {false, 10, 0, 10.0f},
                           {false, 11, 0, 2.0f}, {true, 12, 0, 0.5f}, {false, 13, 0, 5.0f}};
constexpr Line kPart1[] = {{true, 14, 3, 2.0f}, {false, 10, 0, 5.0f}, {false, 11, 0, 15.0f}, {true, 15, 0, 0.5f}};
constexpr Line kPart2[] = {{true, 14, 3, 2.0f}, {false, 16, 0, 5.0f}, {true, 17, 0, 0.5f}, {true, 7, 0, 0.5f},
                           {false, 18, 0, 5.0f}};
constexpr Line kPart3[] = {{true, 19, 3, 2.0f}, {false, 20, 0, 0.5f}, {true, 21, 0, 0.5f}};
constexpr Line kPart4[] = {{true, 30, 3, 2.0f}, {true, 22, 0, 2.0f},  {false, 23, 0, 0.5f},
                           {true, 24, 0, 0.5f}, {false, 25, 0, 5.0f}, {true, 26, 0, 0.5f}};
constexpr Line kPart5[] = {{false, 27, 3, 5.0f}, {true, 22, 0, 5.0f}, {true, 28, 0, 1.0f}, {false, 29, 0, 0.5f}};
constexpr Line kPart6[] = {{true, 14, 3, 2.0f}, {true, 14, 0, 10.0f}};
struct Part {
  const Line* lines;
  i32 count;
};
// Takes the array by reference, so the count is deduced and cannot drift from the table.
template <size_t N>
constexpr Part P(const Line (&l)[N]) {
  return {l, static_cast<i32>(N)};
}
// Indexed by i_DialogueStage, so the order here is the order of play.
constexpr Part kParts[] = {P(kPart0), P(kPart1), P(kPart2), P(kPart3), P(kPart4), P(kPart5), P(kPart6)};

}  // namespace

const MOD_tdst_Model PORTALSEQ_gst_Model = {"PortalSequence", kLayout,
                                            static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Sends nothing when the hero object cannot be found. A null object is allowed and gives a zero
// vector 2.
void PortalSequence_Notify(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* object, i32 bArrival) {
  OBJ_tdst_GameObject* hero = HeroObject();
  if (!hero) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = 2;
  m.i_Type = 241;
  m.i_Value = bArrival ? kArrival : kEntry;
  m.pst_Sender = self;
  m.pst_Object = object;
  m.st_Vector2 = Sight(object);
  AI_EvalFunc_MSGSend_C(hero, &m);
}

// Uses a frame made for self, unlike the routines further down, which read the current instance
// directly.
void PortalSequence_SignalFinish(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  V* v = PortalSequence_Vars(frame.Instance());
  if (!v || !v->o_Finish.Get()) return;
  AI_EvalFunc_MSGSendId_C(v->o_Finish.Get(), 110, 0);
}

void PortalSequence_PushSoftBodies(OBJ_tdst_GameObject* self, i32 stage) {
  MOD_ProcFrame frame(self);
  V* v = PortalSequence_Vars(frame.Instance());
  if (!v) return;
  // Along (direction reference - voice object) of the row, scaled by the sign.
  auto push = [&](i32 row, float sign) {
    if (row < 0) return;
    OBJ_tdst_GameObject* body = Cell(v, row, PORTALSEQ_C_SoftBody);
    if (!body) return;
    const MATH_tdst_Vector d = Toward(Cell(v, row, PORTALSEQ_C_Voice), Cell(v, row, PORTALSEQ_C_Direction));
    MATH_tdst_Vector a, b;
    MATH_ScaleVector(&a, &d, 10.0f * sign);
    MATH_ScaleVector(&b, &d, 15.0f * sign);
    SetSoftBody(body, a, b);
  };
  push(RowAt(self, v, v->ai_Order, stage), 1.0f);
  push(RowAt(self, v, v->ai_ExitRow, stage), -1.0f);
}

void PortalSequence_ResetSoftBodies(OBJ_tdst_GameObject* self, i32 firstRow) {
  MOD_ProcFrame frame(self);
  V* v = PortalSequence_Vars(frame.Instance());
  if (!v) return;
  const MATH_tdst_Vector zero{};
  for (i32 r = firstRow < 0 ? 0 : firstRow; r < PORTALSEQ_C_Rows; ++r) {
    OBJ_tdst_GameObject* body = Cell(v, r, PORTALSEQ_C_SoftBody);
    if (!body) continue;
    // The vectors are cleared before the reinit, so the body does not start again under the old
    // push.
    SetSoftBody(body, zero, zero);
    AI_EvalFunc_MDFSoftBodyReinit_C(body);
  }
}

void PortalSequence_ReapplyPushes(OBJ_tdst_GameObject* self) {
  MOD_ProcFrame frame(self);
  V* v = PortalSequence_Vars(frame.Instance());
  if (!v) return;
  PortalSequence_ResetSoftBodies(self, 0);
  // At stage 3 this repeats the pushes of stages 0, 1 and 2. At -1 it repeats none, and the bodies
  // stay reset.
  for (i32 n = 0; n < v->i_Stage && n < 8; ++n) PortalSequence_PushSoftBodies(self, n);
}

int PortalSequence_Messages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // The latest message first; one that must wait stays, with those under it.
  for (i32 guard = 0; guard < AI_C_BoxSlots; ++guard) {
    const i32 count = AI_EvalFunc_MSGGetNumber_C(self);
    if (count <= 0) break;
    // The message is copied, handled and only then taken out, so a refused one is still in its
    // place on the next pass.
    const AI_tdst_Message m = *AI_EvalFunc_MSGGet_C(self, count - 1);
    if (!Handle(self, v, m)) break;
    AI_EvalFunc_MSGTake_C(self, count - 1);
  }
  return MOD_C_Done;
}

int PortalSequence_Reapply() {
  PortalSequence_ReapplyPushes(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int PortalSequence_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  v->i_Stage = 0;
  PortalSequence_ResetSoftBodies(self, 0);
  v->b_BeforeCheckpoint = 1;
  v->b_TeleportPending = 0;
  v->b_Done = 0;
  v->i_ChatterLine = 0;
  // Equal to i_Stage, so the dialogue trigger can start part 0 straight away.
  v->i_DialogueStage = 0;
  AI_EvalFunc_MSGActivate_C(self);
  return MOD_C_Done;
}

// Works over two runs, each waiting until the hero's interaction is done. The first moves the hero
// and raises b_TeleportPending; the second gives input back, lowers the flag and ends the track.
// Entry messages wait in between.
int PortalSequence_Teleport() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = v->o_Hero.Get();
  i32 ready = 0;
  Tarvek_fn_bIsInteractionDone(hero, &ready);
  if (!ready) return MOD_C_Done;
  if (v->b_TeleportPending) {
    Tarvek_SetInputEnabled(hero, 1);
    v->b_TeleportPending = 0;
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  if (v->i_Stage < 0) {
    // A negative exit row marks the end: with ai_ExitRow[5] at -1, the right entry at stage 5
    // completes the sequence. The bounds are tested before the element is read; a stage beyond the
    // array's count falls through to Advance, which reports it and moves nobody.
    ReturnTeleport(self, v);
  } else if (v->i_Stage > kLastStage || (v->i_Stage < 8 && static_cast<u32>(v->i_Stage) < v->ai_ExitRow.ul_Count &&
                                         v->ai_ExitRow.at[v->i_Stage] < 0)) {
    Complete(self, v);
  } else if (!Advance(self, v)) {
    // No arrival row: nobody moves, and the track ends.
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  v->b_TeleportPending = 1;
  return MOD_C_Done;
}

int PortalSequence_Chatter() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Returns without queuing anything until more than half a second has passed since the return
  // teleport.
  if (!(AI_EvalFunc_TIMEGet_C() > v->f_LastTeleport + 0.5f)) return MOD_C_Done;
  OBJ_tdst_GameObject* voice = CurrentVoice(self, v);
  if (v->i_ChatterLine < 7) Say(v->o_Hero.Get(), PORTALSEQ_C_LinesBank, v->i_ChatterLine, 3, 0.0f);
  for (float delay : {10.0f, 20.0f, 20.0f}) Exchange(v, voice, delay);
  // The counter runs through 15 values. Values 0 to 6 speak a numbered line, 7 to 14 bring only
  // the exchanges, and then it starts over at 0.
  if (++v->i_ChatterLine > 14) v->i_ChatterLine = 0;
  return MOD_SwitchCurrentTrack(ExchangeRoutine());
}

int PortalSequence_StoreHero() {
  // Every teleport and hero line depends on this reference; while it is null, Teleport and
  // PlayOnHero do nothing.
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (v) v->o_Hero.Set(OBJ_gpst_MainActor);
  return MOD_C_Done;
}

int PortalSequence_Dialogue() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 part = v->i_DialogueStage;
  if (part >= 0 && part < static_cast<i32>(sizeof(kParts) / sizeof(kParts[0]))) {
    OBJ_tdst_GameObject* voice = CurrentVoice(self, v);
    for (i32 i = 0; i < kParts[part].count; ++i) {
      const Line& l = kParts[part].lines[i];
      Say(l.hero ? v->o_Hero.Get() : voice, PORTALSEQ_C_LinesBank, l.line, l.mode, l.delay);
    }
  }
  // Raised even when no part has that number, which keeps the counter one ahead of the stage so
  // that the next advance meets it.
  v->i_DialogueStage += 1;
  return MOD_SwitchCurrentTrack(ExchangeRoutine());
}

int PortalSequence_Exchange() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  // Refills only an empty queue, so lines do not pile up while the track keeps running. The voice
  // is looked up afresh for each refill.
  if (!v || !AI_EvalFunc_SNDVoiceQueueEmpty_C()) return MOD_C_Done;
  OBJ_tdst_GameObject* voice = CurrentVoice(self, v);
  for (i32 i = 0; i < 3; ++i) Exchange(v, voice, 20.0f);
  return MOD_C_Done;
}

int PortalSequence_NearSound() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  V* v = PortalSequence_Vars(AI_gpst_CurrentInstance);
  // A stage of -1 means a return is due and no voice is current.
  if (!v || v->i_Stage < 0 || v->i_NearSound == 0 || v->b_NearSoundOn == 0) return MOD_C_Done;
  OBJ_tdst_GameObject* voice = CurrentVoice(self, v);
  if (!voice) return MOD_C_Done;
  if (v->i_LoopSound < 0 || !SNDI_IsPlaying(v->i_LoopSound))
    v->i_LoopSound = AI_EvalFunc_SNDPlayMenuSound_C(voice, kLoopCategory, static_cast<u32>(v->i_NearSound));
  const MATH_tdst_Vector a = Position(v->o_Hero.Get()), b = Position(voice);
  MATH_tdst_Vector d;
  MATH_SubVector(&d, &a, &b);
  // Beyond the range the loop is muted, not stopped, and goes on playing. A hero at an offset of
  // (3, 4, 0) has a squared distance of exactly 25 and hears nothing.
  SNDI_SetObjectVolume(voice, kLoopCategory, MATH_SqrNormVector(&d) < kHearingSqr ? kAudible : kSilent);
  return MOD_C_Done;
}
