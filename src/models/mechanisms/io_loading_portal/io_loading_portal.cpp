/*
 * Settles at load whether the portal is registered with the world, lets a message register it
 * later, and writes its state to a fact. Init merges the saved fact into Active, then activates or
 * removes the portal; the message routine sets Active and activates. Both save paths share one
 * helper. Callers set Active themselves, since activation does not, and the saved value is read
 * from it.
 */
#include "models/mechanisms/io_loading_portal/io_loading_portal.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_world.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

namespace {

constexpr i32 kFactInteger = 0x20;
constexpr i32 kOnId = 110, kSwitchId = 2, kOnType = 206, kSaveId = 7, kSaveType = 1;
// Four rows before the list, eight for its words and two after it make 14; a row added to
// MakeLayout needs this count raised too.
constexpr i32 kRows = IOPORTAL_C_NbList + 6;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, kRows> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kRows> out{};
  i32 n = 0;
  out[n++] = {IOPORTAL_C_Active, K::Int, K::Int, {}, "mi_Active"};
  out[n++] = {IOPORTAL_C_ActiveAtLoad, K::Int, K::Int, {}, "mi_ActiveAtLoad"};
  out[n++] = {IOPORTAL_C_PortalRef, K::Object, K::Object, {}, "mo_PortalRef"};
  out[n++] = {IOPORTAL_C_PortalObject, K::Object, K::Object, {}, "mo_PortalObject"};
  // The list is plain words, so each element gets its own int row: element 7 lies at 20 + 28 = 48,
  // just below the owner at 52.
  for (i32 i = 0; i < IOPORTAL_C_NbList; ++i)
    out[n++] = {IOPORTAL_C_PortalList + 4 * static_cast<u32>(i), K::Int, K::Int, {}, "ai_PortalList"};
  out[n++] = {IOPORTAL_C_Owner, K::Int, K::Int, {}, "mk_owner"};
  out[n++] = {IOPORTAL_C_PortalValue, K::Int, K::Int, {}, "mi_PortalValue"};
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kRows> kLayout = MakeLayout();

u8* Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOPORTAL_gst_Model, instance); }

void Save(OBJ_tdst_GameObject* portal, const u8* v) {
  const i32 owner = MOD_GetInt(v, IOPORTAL_C_Owner);
  MOD_LogCall("IO_LoadingPortal_Save %u %d", plat::PtrToWord(portal), owner);
  if (owner == -1) return;
  // The integer call below takes no key and works on the fact found or attached here, so this step
  // must come first.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  AI_EvalFunc_FACTSetInteger_C(MOD_GetInt(v, IOPORTAL_C_Active) != 0 ? 1 : 0);
}

}  // namespace

const MOD_tdst_Model IOPORTAL_gst_Model = {"IO_LoadingPortal", kLayout.data(), kRows};

void IO_LoadingPortal_Activate(OBJ_tdst_GameObject* portal) {
  MOD_ProcFrame frame(portal);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  i32 list[IOPORTAL_C_NbList + 1];
  for (i32 i = 0; i < IOPORTAL_C_NbList; ++i) list[i] = MOD_GetInt(v, IOPORTAL_C_PortalList + 4 * static_cast<u32>(i));
  list[IOPORTAL_C_NbList] = static_cast<i32>(MOD_ResolveObject(IOPORTAL_C_GlobalKey));
  AI_EvalFunc_WORAddActorPortal_C(portal, MOD_Object(MOD_GetObjectWord(v, IOPORTAL_C_PortalObject)),
                                  MOD_GetInt(v, IOPORTAL_C_PortalValue), list, IOPORTAL_C_NbList + 1,
                                  MOD_Object(MOD_GetObjectWord(v, IOPORTAL_C_PortalRef)));
  AI_EvalFunc_AITrackStop_C(0);
  AI_EvalFunc_OBJSetIdentityFlags_C(portal, 0, OBJ_C_IdentityFlag_Msg);
}

int IO_LoadingPortal_fn_Init() {
  OBJ_tdst_GameObject* portal = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(portal);
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 owner = MOD_GetInt(v, IOPORTAL_C_Owner);
  // The stored low bit can only switch the portal on: a missing fact or a stored 0 leaves Active
  // at its initial value.
  if (owner != -1 && AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) && AI_EvalFunc_FACTHas_C(kFactInteger) &&
      (AI_EvalFunc_FACTGetInteger_C() & 1))
    MOD_SetInt(v, IOPORTAL_C_Active, 1);
  // Taken after the fact is merged in and left alone by later messages, so it keeps the state the
  // portal started with.
  MOD_SetInt(v, IOPORTAL_C_ActiveAtLoad, MOD_GetInt(v, IOPORTAL_C_Active));
  if (MOD_GetInt(v, IOPORTAL_C_Active))
    IO_LoadingPortal_Activate(portal);
  else
    AI_EvalFunc_WORRemoveActorPortal_C(portal);
  return MOD_C_Done;
}

int IO_LoadingPortal_fn_Messages() {
  OBJ_tdst_GameObject* portal = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_Report(MOD_GetObjectWord(v, IOPORTAL_C_PortalObject));
  MOD_Report(MOD_GetObjectWord(v, IOPORTAL_C_PortalRef));
  MOD_Report(MOD_GetInt(v, IOPORTAL_C_Owner));
  MOD_ForEachMessage(portal, [&](const AI_tdst_Message& m) {
    // No message clears Active, and a repeated on message activates again.
    if (m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType)) {
      MOD_SetInt(v, IOPORTAL_C_Active, 1);
      IO_LoadingPortal_Activate(portal);
    } else if (m.i_Id == kSaveId && m.i_Type == kSaveType) {
      Save(portal, v);
    }
  });
  return MOD_C_Done;
}

int IO_LoadingPortal_fn_Save() {
  OBJ_tdst_GameObject* portal = AI_gpst_CurrentGameObject;
  const u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Save(portal, v);
  // A portal off at load and switched on later has Active 1 and ActiveAtLoad 0: 1 is saved, then
  // the portal is removed. One already on at load is not removed here.
  if (MOD_GetInt(v, IOPORTAL_C_ActiveAtLoad) == 0) AI_EvalFunc_WORRemoveActorPortal_C(portal);
  return MOD_C_Done;
}
