/*
 * Hits the actors in a zone at intervals while the zone is on. Start loads the saved state, puts
 * the listener on track 0 and, if the zone is on, Hurt on track 2. The listener switches through
 * SwitchOn and SwitchOff, which keep IsOn and track 2 in step. Hurt waits out the period and
 * leaves the hitting to the actor manager, while BuildHitMessage fills in the message for one
 * actor. The on state is kept as a fact under the owner key.
 */
#include "models/mechanisms/io_hurt_zone/io_hurt_zone.h"

#include <array>

#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_vcr.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/runtime/call_log.h"

namespace {

constexpr u32 kListen = 0x32002496u, kHurt = 0x32002497u;
constexpr i32 kFactInteger = 0x20;
constexpr i32 kCustomTrigger = 0x1000;
// The fact holds 16 for on and 0 for off, not the 1 and 0 of the variable.
constexpr i32 kSavedOn = 0x10;
constexpr i32 kTouchReport = 64;
constexpr i32 kSaveId = 7, kSaveType = 1, kOnId = 110, kOffId = 111, kSwitchId = 2, kOnType = 206, kOffType = 207;
constexpr i32 kHitId = 1, kFixedKind = 1, kGridKind = 2, kDefaultKind = 12;
constexpr i32 kFixedDescriptor = 0x20D014;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 13> kLayout = {{
    {IOHURT_C_LastHitTime, K::Float, K::Float, {}, "mf_LastHitTime"},
    {IOHURT_C_IsOn, K::Int, K::Int, {}, "mi_IsOn"},
    {IOHURT_C_OnSelector, K::Int, K::Int, {}, "mi_OnSelector"},
    {IOHURT_C_CustomMessages, K::Int, K::Int, {}, "mi_CustomMessages"},
    {IOHURT_C_HitAmount, K::Float, K::Float, {}, "mf_HitAmount"},
    {IOHURT_C_OffSelector, K::Int, K::Int, {}, "mi_OffSelector"},
    {IOHURT_C_Period, K::Float, K::Float, {}, "mf_Period"},
    {IOHURT_C_HitSubKind, K::Int, K::Int, {}, "mi_HitSubKind"},
    {IOHURT_C_HitKind, K::Int, K::Int, {}, "mi_HitKind"},
    {IOHURT_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOHURT_C_HitValue, K::Int, K::Int, {}, "mi_HitValue"},
    {IOHURT_C_CellsX, K::Int, K::Int, {}, "mi_CellsX"},
    {IOHURT_C_CellsY, K::Int, K::Int, {}, "mi_CellsY"},
}};

struct Refs {
  u32 registry = 0;
  AI_tdst_Function* listen = nullptr;
  AI_tdst_Function* hurt = nullptr;
};
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.registry = MOD_ResolveObject(IOHURT_C_RegistryKey);
    s_refs.listen = MOD_ResolveFunction(kListen);
    s_refs.hurt = MOD_ResolveFunction(kHurt);
  }
  return s_refs;
}

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// A message matches a selector on its id (low 16 bits) and, when the high
// 16 bits are set, on its type.
bool Matches(const AI_tdst_Message& m, i32 selector) {
  // Unsigned, so that the shift brings in zeros: 0x80000002 asks for type 0x8000 and not for a
  // negative one.
  const u32 s = static_cast<u32>(selector);
  if (m.i_Id != static_cast<i32>(s & 0xFFFFu)) return false;
  const u32 type = s >> 16;
  return type == 0 || m.i_Type == static_cast<i32>(type);
}

// The cell index of a local coordinate: truncated towards zero, within
// [0, count - 1] (0 when the grid has no cells).
i32 Cell(float local, i32 count) {
  i32 c;
  // Converting a float outside the range of i32 is undefined in C++, so those values are sorted
  // out first. The negated test is also true for a value that is not a number, which then becomes
  // 0.
  if (!(local > -2147483648.0f))
    c = local < 0.0f ? INT32_MIN : 0;  // below the range, or not a number
  else if (local >= 2147483648.0f)
    c = INT32_MAX;
  else
    c = static_cast<i32>(local);
  // The upper limit must come first: a count of 0 gives -1 here, which the next line lifts to 0.
  if (c > count - 1) c = count - 1;
  if (c < 0) c = 0;
  return c;
}

// LastHitTime is left alone, so switching off and on again does not shorten the wait for the next
// hit.
void SwitchOn(u8* v) {
  MOD_SetInt(v, IOHURT_C_IsOn, 1);
  AI_EvalFunc_AITrackChange_C(2, Resolved().hurt);
}
void SwitchOff(u8* v) {
  MOD_SetInt(v, IOHURT_C_IsOn, 0);
  AI_EvalFunc_AITrackStop_C(2);
}

}  // namespace

const MOD_tdst_Model IOHURT_gst_Model = {"IO_HurtZone", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_HurtZone_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOHURT_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_HurtZone_fn_Init() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(zone);
  const u8* v = IO_HurtZone_Vars(AI_gpst_CurrentInstance);
  // A zone without an owner key skips both checks. For the others a failed check is only reported,
  // and the zone still works.
  if (!v || MOD_GetInt(v, IOHURT_C_Owner) == -1) return MOD_C_Done;
  // The diagnostics carry the routine's name. The object's own key is not
  // known here: every set owner key differs.
  if (MOD_GetInt(v, IOHURT_C_Owner) != ReturnMinusOne(zone))
    AIC_ReportError("IO_HurtZone_fn_Init", zone);
  if (!AI_EvalFunc_VCRObjectHasCustomBits_C(zone, kCustomTrigger))
    AIC_ReportError("IO_HurtZone_fn_Init", zone);
  return MOD_C_Done;
}

int IO_HurtZone_fn_Start() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = IO_HurtZone_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Kind 0 means not configured and is replaced before any hit can be built from it.
  if (MOD_GetInt(v, IOHURT_C_HitKind) == 0) MOD_SetInt(v, IOHURT_C_HitKind, kDefaultKind);
  // Must come before the test of IsOn, since a saved state replaces the configured one.
  IO_HurtZone_LoadState(zone);
  if (MOD_GetInt(v, IOHURT_C_IsOn)) AI_EvalFunc_AITrackChange_C(2, Resolved().hurt);
  AI_EvalFunc_AITrackChange_C(0, Resolved().listen);
  return MOD_C_Done;
}

int IO_HurtZone_fn_Listen() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = IO_HurtZone_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  const bool custom = MOD_GetInt(v, IOHURT_C_CustomMessages) != 0;
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(zone) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(zone);
    if (!m) break;
    const bool on = MOD_GetInt(v, IOHURT_C_IsOn) != 0;
    if (custom) {
      if (Matches(*m, MOD_GetInt(v, IOHURT_C_OnSelector))) {
        if (!on) SwitchOn(v);
        // With custom selectors, the first match ends the reading for this run, even when the zone
        // was already in that state. Messages behind it are not read by this call.
        break;
      }
      if (Matches(*m, MOD_GetInt(v, IOHURT_C_OffSelector))) {
        if (on) SwitchOff(v);
        break;
      }
    } else if (m->i_Id == kOnId || (m->i_Id == kSwitchId && m->i_Type == kOnType)) {
      if (!on) SwitchOn(v);
    } else if (m->i_Id == kOffId || (m->i_Id == kSwitchId && m->i_Type == kOffType)) {
      if (on) SwitchOff(v);
    }
    // Stands outside the chain above, so save requests are answered with custom selectors as well
    // as with the standard messages.
    if (m->i_Id == kSaveId && m->i_Type == kSaveType) IO_HurtZone_SaveState(zone);
  }
  return MOD_C_Done;
}

int IO_HurtZone_fn_Hurt() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  u8* v = IO_HurtZone_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  bool touching = false;
  if (OBJ_tdst_GameObject* main = AI_EvalFunc_AIGetActorSlot_C(0))
    touching = AI_EvalFunc_COLHasReport_C(main, kTouchReport) != 0;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float period = MOD_GetFloat(v, IOHURT_C_Period);
  // If the last hit lies in the future, the clock has gone back. With now 5, last hit 50 and
  // period 2 it becomes 3; otherwise no hit would come until the clock had passed 50 again.
  if (MOD_GetFloat(v, IOHURT_C_LastHitTime) > now) MOD_SetFloat(v, IOHURT_C_LastHitTime, now - period);
  if (!AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(v, IOHURT_C_LastHitTime), period)) return MOD_C_Done;
  // While the main actor reports contact, a zone of a kind other than 2 goes on only in runs where
  // AIEvery5Frames gives 1. Kind 2, or no contact, skips this limit.
  if (MOD_GetInt(v, IOHURT_C_HitKind) != kGridKind && touching && AI_EvalFunc_AIEvery5Frames_C(zone) != 1)
    return MOD_C_Done;
  i32 count = 0;
  Actor_Manager_HitActorsInZone(MOD_Object(Resolved().registry), &count, zone);
  // The period restarts only when someone was hit. An empty zone keeps trying, so an actor who
  // enters later does not have to wait out a period first.
  if (count > 0) MOD_SetFloat(v, IOHURT_C_LastHitTime, now);
  return MOD_C_Done;
}

int IO_HurtZone_fn_Save() {
  IO_HurtZone_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_HurtZone_BuildHitMessage(OBJ_tdst_GameObject* zone, AI_tdst_Message* message, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("IO_HurtZone_BuildHitMessage %u %u", plat::PtrToWord(zone), plat::PtrToWord(actor));
  // The variables come from the zone's own frame, not from AI_gpst_CurrentInstance as in the table
  // routines, so the zone passed in need not be the object now running.
  MOD_ProcFrame frame(zone);
  const u8* v = IO_HurtZone_Vars(frame.Instance());
  if (!v || !message) return;
  const i32 kind = MOD_GetInt(v, IOHURT_C_HitKind);
  const MATH_tdst_Vector at = Position(zone);
  // The zone's own position serves for all other kinds, and for kind 2 when no actor is given.
  MATH_tdst_Vector where = at;
  if (kind == kGridKind && actor) {
    const MATH_tdst_Vector a = Position(actor);
    // The conversion is given an offset from the zone, not a world position; that is why the
    // zone's position is subtracted here and added back at the end.
    const MATH_tdst_Vector d{a.x - at.x, a.y - at.y, a.z - at.z};
    MATH_tdst_Vector local{};
    AI_EvalFunc_MATHGlobalToLocal_C(zone, &d, &local);
    const i32 cx = Cell(local.x, MOD_GetInt(v, IOHURT_C_CellsX));
    const i32 cy = Cell(local.y, MOD_GetInt(v, IOHURT_C_CellsY));
    MATH_tdst_Vector top{};
    AI_EvalFunc_COLGetBVMax_C(zone, &top);
    // Cells are one unit wide in local space and count from the zone's origin. Local x 2.7 with 4
    // cells falls in cell 2, whose centre is 2.5; the height is the top of the box.
    const MATH_tdst_Vector cell{static_cast<float>(cx) + 0.5f, static_cast<float>(cy) + 0.5f, top.z};
    MATH_tdst_Vector w{};
    AI_EvalFunc_MATHLocalToGlobal_C(zone, &cell, &w);
    where = {at.x + w.x, at.y + w.y, at.z + w.z};
  }
  message->pst_Sender = zone;
  message->pst_Object = zone;
  message->st_Vector1 = where;
  message->f_Float1 = MOD_GetFloat(v, IOHURT_C_HitAmount);
  // For kind 1 the sub kind is added from bit 8 up: 3 gives 0x20D014 + 0x300 = 0x20D314. Other
  // kinds give kind * 16 + 1, so 2 becomes 33 and the default 12 becomes 193. Unsigned arithmetic
  // keeps a large value from overflowing a signed int.
  message->i_Type = kind == kFixedKind
                        ? static_cast<i32>(static_cast<u32>(MOD_GetInt(v, IOHURT_C_HitSubKind)) * 256u +
                                           static_cast<u32>(kFixedDescriptor))
                        : static_cast<i32>(static_cast<u32>(kind) * 16u + 1u);
  message->i_Value = MOD_GetInt(v, IOHURT_C_HitValue);
  message->i_Id = kHitId;
}

void IO_HurtZone_LoadState(OBJ_tdst_GameObject* zone) {
  MOD_LogCall("IO_HurtZone_LoadState %u", plat::PtrToWord(zone));
  MOD_ProcFrame frame(zone);
  u8* v = IO_HurtZone_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOHURT_C_Owner);
  // Without an owner key, a fact or an integer in it, IsOn keeps its configured value.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger)) return;
  // Only bit 0x10 counts; other bits in the integer are ignored.
  MOD_SetInt(v, IOHURT_C_IsOn, (AI_EvalFunc_FACTGetInteger_C() & kSavedOn) != 0 ? 1 : 0);
}

void IO_HurtZone_SaveState(OBJ_tdst_GameObject* zone) {
  MOD_LogCall("IO_HurtZone_SaveState %u", plat::PtrToWord(zone));
  MOD_ProcFrame frame(zone);
  const u8* v = IO_HurtZone_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOHURT_C_Owner);
  if (owner == -1) return;
  // The fact is attached when it does not exist yet, because the write below takes no key and
  // needs one selected.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // Off is written as a 0 and not left out, so a zone configured as on but switched off stays off
  // after loading.
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOHURT_C_IsOn) ? kSavedOn : 0);
}
