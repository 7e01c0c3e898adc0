// The save point model.
#include "models/managers/save_point/save_point.h"

#include "ai/interp/ai.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/managers/menus/menus.h"
#include "models/managers/sector/sector.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

namespace {

using K = MOD_VarKind;

// The offsets are the header's byte positions, the same ones the getters and setters below use, so
// a variable that moves must move in the header constant and not in one place only.
const MOD_tdst_VarLayout kVars[] = {
    {SAVEPOINT_C_Trigger, K::Int, K::Int, {}, "ul_Trigger"},
    {SAVEPOINT_C_SaveNumber, K::Int, K::Int, {}, "i_SaveNumber"},
    {SAVEPOINT_C_SaveGroup, K::Int, K::Int, {}, "i_SaveGroup"},
    {SAVEPOINT_C_Step, K::Int, K::Int, {}, "i_Step"},
    {SAVEPOINT_C_Checkpoint, K::Object, K::Object, {}, "o_Checkpoint"},
};

constexpr u32 kQuietFlag = 0x4000;
constexpr i32 kStepTrack = 2;
constexpr i32 kStarted = 1, kWaiting = 8, kDone = 9;
constexpr float kRewindTime = 1.0f;

struct Refs {
  MOD_tdst_ProcStamp stamp;
  u32 recorder = 0, global = 0, menu = 0;
  AI_tdst_Function* watch = nullptr;
  AI_tdst_Function* steps = nullptr;
  // Does nothing until the stamp asks for it, then looks up every key again, so the cached words
  // and functions are replaced together and never mix two resolutions.
  void Resolve() {
    if (!stamp.MustResolve()) return;
    recorder = MOD_ResolveObject(0x0a000411u);
    global = MOD_ResolveObject(0x4e000254u);
    menu = MOD_ResolveObject(0x0e0001f6u);
    watch = MOD_ResolveFunction(SAVEPOINT_C_Watch);
    steps = MOD_ResolveFunction(SAVEPOINT_C_Steps);
  }
};

Refs& R() {
  static Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

// Splits the trigger word: 0x00c80002 accepts only id 2 with type 200, while 0x0000006e accepts id
// 110 with any type, because a high half of 0 skips the type test.
bool Matches(u32 trigger, const AI_tdst_Message& m) {
  if (m.i_Id != static_cast<i32>(trigger & 0xffffu)) return false;
  return (trigger >> 16) == 0 || m.i_Type == static_cast<i32>(trigger >> 16);
}

void FireCheckpoint(OBJ_tdst_GameObject* self, const u8* v) {
  OBJ_tdst_GameObject* zone = MOD_Object(MOD_GetObjectWord(v, SAVEPOINT_C_Checkpoint));
  if (!zone) return;
  // The world check only reports; the zone is triggered either way. A save point without a
  // checkpoint has already returned above.
  if (!AI_EvalFunc_OBJInSameWorld_C(self, zone))
    AIC_ReportError("AI Error: The Checkpoint in the vision is not part of the same world as the SandVision", self);
  Sector_Trigger(zone);
}

void OpenSaveBox(const u8* v) {
  Global_SaveGameRequest(MOD_Object(R().global));
  Menus_SaveGameMessageBox(MOD_Object(R().menu), MOD_GetInt(v, SAVEPOINT_C_SaveGroup),
                           MOD_GetInt(v, SAVEPOINT_C_SaveNumber));
}

}  // namespace

const MOD_tdst_Model SAVEPOINT_gst_Model = {"SavePoint", kVars, static_cast<i32>(sizeof(kVars) / sizeof(kVars[0]))};

u8* SavePoint_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SAVEPOINT_gst_Model, instance); }

int SavePoint_fn_Watch() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const u8* v = SavePoint_Vars(AI_gpst_CurrentInstance);
  // Without variables there is no trigger to compare with, so the waiting messages are still
  // emptied instead of piling up.
  if (!v) return AIC_DrainMessages();
  const u32 trigger = MOD_GetObjectWord(v, SAVEPOINT_C_Trigger);
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (Matches(trigger, m)) AI_EvalFunc_AITrackChange_C(kStepTrack, R().steps);
  });
  return MOD_C_Done;
}

int SavePoint_fn_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  AI_EvalFunc_OBJSetTypeFlags_C(self, kQuietFlag, 0);
  return MOD_C_Done;
}

int SavePoint_fn_Start() {
  AI_EvalFunc_AITrackChange_C(0, R().watch);
  return MOD_C_Done;
}

// Runs on track 2 and keeps its place in the step variable, one step per run: 1, 2, 3, 4, 8, then
// 9. The checkpoint fires on the first run, and the fifth is the earliest that can open the save
// box.
int SavePoint_fn_Steps() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = SavePoint_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 step = MOD_GetInt(v, SAVEPOINT_C_Step);
  switch (step) {
    case kStarted:
      FireCheckpoint(self, v);
      VCR_Control_RaiseAvailableTime(MOD_Object(R().recorder), kRewindTime);
      MOD_SetInt(v, SAVEPOINT_C_Step, 2);
      return MOD_Return();
    // Steps 2 to 4 only let runs pass between firing the checkpoint and the first look at the
    // factory store.
    case 2:
    case 3:
      MOD_SetInt(v, SAVEPOINT_C_Step, step + 1);
      return MOD_Return();
    case 4:
      MOD_SetInt(v, SAVEPOINT_C_Step, kWaiting);
      return MOD_Return();
    case kWaiting: {
      i32 idle = 0;
      Global_IsFactoryStoreIdle(MOD_Object(R().global), &idle);
      // Stays at step 8 for as long as the store is busy, so the box is not requested before
      // pending work has ended.
      if (!idle) return MOD_Return();
      OpenSaveBox(v);
      MOD_SetInt(v, SAVEPOINT_C_Step, kDone);
      [[fallthrough]];
    }
    // Reached in the same run that opens the box. If the track is started again at step 9, it
    // lands here and stops without opening a second box.
    case kDone:
      AI_EvalFunc_OBJSetTypeFlags_C(self, kQuietFlag, 0);
      AI_EvalFunc_AITrackStop_C(kStepTrack);
      return MOD_C_Done;
    default:
      return MOD_C_Done;
  }
}

void SavePoint_IsDone(OBJ_tdst_GameObject* savePoint, i32* out) {
  MOD_ProcFrame frame(savePoint);
  const u8* v = SavePoint_Vars(frame.Instance());
  *out = v && MOD_GetInt(v, SAVEPOINT_C_Step) == kDone ? 1 : 0;
}

// Reaches the variables through the object's behaviour instead of a frame. A null object or one
// without a behaviour is logged and otherwise ignored. It only writes the step, so a finished save
// point goes back to step 1 too.
void SavePoint_Activate(OBJ_tdst_GameObject* savePoint) {
  MOD_LogCall("SavePoint_Activate %u", plat::PtrToWord(savePoint));
  u8* v = savePoint && savePoint->pst_Behaviour ? SavePoint_Vars(savePoint->pst_Behaviour->pst_AIInstance.get())
                                                 : nullptr;
  if (v) MOD_SetInt(v, SAVEPOINT_C_Step, kStarted);
}
