/*
 * Announces a switch object to the listener hub, withdraws it again, and tells the hub's listeners
 * its key. The key variable ties these together: it is set in the hub at registration and sent as
 * the message value later. Both table routines leave the hub alone while it is disabled.
 */
#include "models/mechanisms/io_companion_switch/io_companion_switch.h"

#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "models/runtime/call_log.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/companion/selun/selun.h"

namespace {

// Id and type of the message to the listeners. The type the switch registers under is a separate
// number, IOCOMPSWITCH_C_HubType, and the two must not be swapped.
constexpr i32 kSwitchId = 2, kHubType = 352;

using K = MOD_VarKind;
constexpr std::array<MOD_tdst_VarLayout, 3> kLayout = {{
    {IOCOMPSWITCH_C_User, K::Object, K::Object, {}, "mo_SwitchUser"},
    {IOCOMPSWITCH_C_Key, K::Int, K::Int, {}, "mi_SwitchKey"},
    {IOCOMPSWITCH_C_Target, K::Object, K::Object, {}, "mo_SwitchTarget"},
}};

// The hub's object word is kept between calls and looked up again only when the stamp asks for it;
// the word is turned into an object on each call.
OBJ_tdst_GameObject* Hub() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_hub = 0;
  if (s_stamp.MustResolve()) s_hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
  return MOD_Object(s_hub);
}

}  // namespace

const MOD_tdst_Model IOCOMPSWITCH_gst_Model = {"IO_CompanionSwitch", kLayout.data(),
                                               static_cast<i32>(kLayout.size())};

u8* IO_CompanionSwitch_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOCOMPSWITCH_gst_Model, instance); }

int IO_CompanionSwitch_fn_Register() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  const u8* v = IO_CompanionSwitch_Vars(AI_gpst_CurrentInstance);
  if (v && IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_RegisterObject(Hub(), IOCOMPSWITCH_C_HubType, object);
    IO_ListenerHub_SetKey(Hub(), object, MOD_GetInt(v, IOCOMPSWITCH_C_Key));
  }
  // The track ends even when the hub is disabled, so a switch that found no hub does not try again
  // from here.
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

int IO_CompanionSwitch_fn_Remove() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  if (IO_ListenerHub_IsEnabled()) {
    IO_ListenerHub_UnregisterObject(Hub(), IOCOMPSWITCH_C_HubType, object);
    IO_ListenerHub_RemoveKey(Hub(), object);
  }
  // This stands outside the hub test on purpose of order: the companion in slot 1 has to let go of
  // the switch even when the hub is disabled.
  if (OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1)) Selun_DropObject(companion, object);
  return MOD_C_Done;
}

void IO_CompanionSwitch_NotifyListeners(OBJ_tdst_GameObject* object) {
  MOD_LogCall("IO_CompanionSwitch_NotifyListeners %u", plat::PtrToWord(object));
  // The frame gives access to the variables of the switch passed in, which need not be the object
  // now running.
  MOD_ProcFrame frame(object);
  const u8* v = IO_CompanionSwitch_Vars(frame.Instance());
  if (!v) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.i_Id = kSwitchId;
  m.i_Type = kHubType;
  m.i_Value = MOD_GetInt(v, IOCOMPSWITCH_C_Key);
  m.pst_Sender = object;
  IO_ListenerHub_SendToListeners(Hub(), &m);
}
