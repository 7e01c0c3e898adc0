/*
 * Turns the first switch-on of one sector into a single spoken hero remark. Init stores the hero,
 * registers with the sector manager and restores two words from the owner's record; sector
 * messages then set the on, due and done bits, and Update speaks once due and on are both set. The
 * message handler and Update share nothing but those bits, so a remark can wait over many frames.
 * Exit and the save message write the words back.
 */
#include "models/level/io_remark_script/io_remark_script.h"

#include <array>

#include "ai/library/ai_control.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

constexpr i32 kSwitchId = 2, kSectorOn = 350, kSectorOff = 351, kSaveId = 7, kSaveType = 1;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 5> kLayout = {{
    {IOREMSCR_C_SectorFlags, K::Int, K::Int, {}, "mi_SectorFlags"},
    {IOREMSCR_C_PendingRemarks, K::Int, K::Int, {}, "mi_PendingRemarks"},
    {IOREMSCR_C_DoneRemarks, K::Int, K::Int, {}, "mi_DoneRemarks"},
    {IOREMSCR_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOREMSCR_C_Hero, K::Object, K::Object, {}, "mo_Hero"},
}};

// The record's layout: integer 0 the done word, integer 1 the due word.
constexpr MOD_tdst_SavedSlot kSlots[] = {{IOREMSCR_C_DoneRemarks, MOD_SlotKind::Int},
                                         {IOREMSCR_C_PendingRemarks, MOD_SlotKind::Int}};

struct Refs {
  u32 manager = 0;
};
// The manager reference is looked up again whenever the stamp asks for it, so callers go through
// here instead of keeping a copy.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.manager = MOD_ResolveObject(SECTORMANAGER_C_ObjectKey);
  }
  return s_refs;
}

}  // namespace

const MOD_tdst_Model IOREMSCR_gst_Model = {"IO_RemarkScript", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_RemarkScript_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOREMSCR_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_RemarkScript_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const Refs& r = Resolved();
  const i32 level = IOREMSCR_C_Level;
  Global_SetGameStateInt(IOREMSCR_C_GsLevelNumber, level);
  if (u8* v = IO_RemarkScript_Vars(AI_gpst_CurrentInstance))
    MOD_SetObjectWord(v, IOREMSCR_C_Hero, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
  // Registration depends on the same game-state int that Exit tests before it removes the
  // listener.
  if (Global_GameStateInt(IOREMSCR_C_GsSectorListeners)) Sector_Manager_AddListener(MOD_Object(r.manager), object);
  LevelObject_LoadFlagWords(object);
  return MOD_C_Done;
}

int IO_RemarkScript_fn_Exit() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  if (Global_GameStateInt(IOREMSCR_C_GsSectorListeners))
    Sector_Manager_RemoveListener(MOD_Object(Resolved().manager), object);
  IO_RemarkScript_SaveFlags(object);
  return MOD_C_Done;
}

int IO_RemarkScript_fn_OnMessage() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  if (!IO_RemarkScript_Vars(AI_gpst_CurrentInstance)) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // The return leaves only this message's handler; the messages after it are still processed.
    if (msg.i_Id == kSaveId && msg.i_Type == kSaveType) {
      IO_RemarkScript_SaveFlags(object);
      return;
    }
    if (msg.i_Id != kSwitchId || msg.i_Value != IOREMSCR_C_SectorValue) return;
    if (msg.i_Type == kSectorOn) {
      AIC_ReportError("0");
      // Must run before the done bit is set, because it reads that bit. First 350: done is 0, the
      // remark becomes due, then done becomes 1. Second 350: done is 1 and nothing becomes due. In
      // the other order no remark would ever become due.
      IO_RemarkScript_OnSectorFlag(object, 0, 1);
      AIC_SetFlagBit(object, 0, 1);
      AIC_SetFlagBit8(object, 0, 1);
    } else if (msg.i_Type == kSectorOff) {
      // Switching off clears only the on bit. A remark still due stays due and waits until the
      // sector is on again.
      IO_RemarkScript_OnSectorFlag(object, 0, 0);
      AIC_SetFlagBit(object, 0, 0);
    }
  });
  return MOD_C_Done;
}

int IO_RemarkScript_fn_Update() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  i32 pending = 0, on = 0;
  AIC_TestFlagBit4(object, &pending, 0);
  AIC_TestFlagBit(object, &on, 0);
  if (pending && on) IO_RemarkScript_SayRemark(object);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_RemarkScript_SaveFlags(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = IO_RemarkScript_Vars(frame.Instance());
  // Save and load share kSlots, so the order of the two integers cannot drift apart between them.
  if (v) MOD_StoreState(v, MOD_GetInt(v, IOREMSCR_C_Owner), kSlots, 2);
}

void IO_RemarkScript_OnSectorFlag(OBJ_tdst_GameObject* object, i32 bit, i32 on) {
  if (bit != 0 || !on) return;
  i32 done = 0;
  AIC_TestFlagBit8(object, &done, 0);
  if (!done) IO_RemarkScript_SetPending(object);
}

void IO_RemarkScript_SetPending(OBJ_tdst_GameObject* object) { AIC_SetFlagBit4(object, 0, 1); }

void IO_RemarkScript_SayRemark(OBJ_tdst_GameObject* object) {
  u32 hero = 0;
  MOD_ReadOtherVar(plat::PtrToWord(object), IOREMSCR_C_Hero, &hero, 4);
  i32 available = 0;
  Tarvek_IsAvailable(MOD_Object(hero), &available);
  // The due bit is left set here, so Update tries again on its next run.
  if (available != 1) return;
  MOD_SayLine(MOD_Object(hero), IOREMSCR_C_Bank, 0, 0, 0.1f);
  // Cleared only after the line is said; the done bit stays set and keeps the remark from becoming
  // due again.
  AIC_SetFlagBit4(object, 0, 0);
}

void LevelObject_LoadFlagWords(OBJ_tdst_GameObject* object) {
  MOD_ProcFrame frame(object);
  u8* v = frame.Vars();
  i32 owner = -1;
  // Owner is read by byte position, not through this model's variables, so the object needs the
  // same layout at bytes 4, 8 and 12.
  if (!v || !MOD_ReadOtherVar(plat::PtrToWord(object), IOREMSCR_C_Owner, &owner, 4)) return;
  MOD_RestoreState(v, owner, kSlots, 2);
}
