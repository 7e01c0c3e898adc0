/*
 * Directs the companion through a scene behind a gate, a flag bit kept by the actor manager.
 * HandleMessages refreshes the companion's word, answers store requests at any time and lets
 * channel and one-shot messages through only while the gate is open; one-shot 3 is the event that
 * can open it. Accepted messages go to the shared DLGSEQ code with a member record that carries
 * ChannelSwitch and OneShot, which release the companion and give it a new order. Their choices
 * depend on the hero's direction and on the bits of earlier channels and one-shots.
 */
#include "models/level/dialogue_sequencer_72/dialogue_sequencer_72.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/companion/selun/selun.h"

namespace {

// Byte 20, between the owner key and o_Ref24, has no entry.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ72_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ72_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ72_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ72_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ72_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ72_C_Ref24, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref24"},
    {DLGSEQ72_C_Ref28, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref28"},
    {DLGSEQ72_C_Ref32, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref32"},
    {DLGSEQ72_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ72_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ72_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ72_C_OneShot, MOD_SlotKind::Int},
    {DLGSEQ72_C_Said, MOD_SlotKind::Int},
};

// The three place and target objects, handed to DLGSEQ_Shutdown; the hero's and companion's words
// are not in this list.
constexpr u32 kForgotten[] = {DLGSEQ72_C_Ref24, DLGSEQ72_C_Ref28, DLGSEQ72_C_Ref32};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ72_gst_Member, instance); }

// Keeps the manager's object word in a static shared by all sequencer objects and looks the key up
// again only when the stamp asks for it. The word, not the pointer, is cached, and is turned into
// an object on each call.
OBJ_tdst_GameObject* ActorManager() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(DLGSEQ72_C_ActorManagerKey);
  return MOD_Object(s_manager);
}

bool GateOpen() {
  // Starting from 0 means the gate counts as closed if the test writes nothing.
  i32 out = 0;
  Actor_Manager_TestFlag(ActorManager(), &out, DLGSEQ72_C_GateBit);
  return out != 0;
}

OBJ_tdst_GameObject* Ref(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }

// The hero moves along +x.
bool HeroGoesEast(const u8* v) {
  OBJ_tdst_GameObject* hero = Ref(v, DLGSEQ72_C_Hero);
  // Without a hero the answer is false, so the callers take the same branch as for a hero who
  // stands still or moves along -x.
  if (!hero) return false;
  MATH_tdst_Vector speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  return speed.x > 0.0f;
}

// The companion released, then sent to the object at 28 once one-shot 2
// came, else to the one at 24.
void SendCompanionOn(const u8* v, OBJ_tdst_GameObject* companion) {
  // The release comes first, so the companion is free of its interaction when the new order
  // arrives.
  Selun_ReleaseInteraction(companion, nullptr);
  Selun_GoToObject(companion, Ref(v, DLGSEQ_Bit(v, DLGSEQ72_C_OneShot, 2) ? DLGSEQ72_C_Ref28 : DLGSEQ72_C_Ref24));
}

}  // namespace

const MOD_tdst_Model DLGSEQ72_gst_Model = {"DialogueSequencer_72", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Values count from 7200: channels run to 7204 and one-shots to 7203.
const DLGSEQ_tdst_Member DLGSEQ72_gst_Member = {
    &DLGSEQ72_gst_Model,
    7200,
    5,
    4,
    DLGSEQ72_C_OneShot,
    DLGSEQ72_C_Inside,
    DLGSEQ72_C_Entered,
    DLGSEQ72_C_OwnerKey,
    DLGSEQ72_C_Hero,
    DLGSEQ72_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_72_ChannelSwitch,
    DialogueSequencer_72_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_72_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Read anew from actor slot 1 on each run, so a change of companion is noticed. ChannelSwitch
  // and OneShot use this word and do nothing while it is empty.
  MOD_SetObjectWord(v, DLGSEQ72_C_Companion, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
  const DLGSEQ_tdst_Member& m = DLGSEQ72_gst_Member;
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // Handled before the gate test, so the state can be stored while the gate is closed.
    if (msg.i_Id == 7 && msg.i_Type == 1) {
      DialogueSequencer_72_StoreState(object);
      return;
    }
    if (msg.i_Id != 2) return;
    const bool channel = msg.i_Type == DLGSEQ_C_Entered || msg.i_Type == DLGSEQ_C_Left;
    if (!channel && msg.i_Type != DLGSEQ_C_OneShot) return;
    // The limit depends on the type: 7204 is channel 4, but as a one-shot it is out of range and
    // ignored.
    const i32 n = DLGSEQ_Number(m, msg.i_Value, channel ? m.i_Channels : m.i_OneShots);
    if (n < 0) return;
    // Tested for each message and not once per run, because an earlier message of the same run may
    // have opened the gate.
    bool open = GateOpen();
    // The opening event: one-shot 3, once.
    if (!open && !channel && n == 3 && !DLGSEQ_Bit(v, DLGSEQ72_C_OneShot, 3)) {
      Actor_Manager_SetFlag(ActorManager(), DLGSEQ72_C_GateBit, 1);
      Actor_Manager_SetFlag(ActorManager(), DLGSEQ72_C_ClearedBit, 0);
      // Read again so that the opening message itself passes the test below and one-shot 3 also
      // gets its normal handling.
      open = GateOpen();
    }
    // A message stopped here leaves no bit behind, so a channel entered while the gate is closed
    // still counts as new later.
    if (!open) return;
    if (msg.i_Type == DLGSEQ_C_Entered)
      DLGSEQ_Enter(m, object, v, n);
    else if (msg.i_Type == DLGSEQ_C_Left)
      DLGSEQ_Leave(m, object, v, n);
    else
      DLGSEQ_TakeOneShot(m, object, v, n);
  });
  return MOD_C_Done;
}

int DialogueSequencer_72_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ72_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_72_StartUp() {
  DLGSEQ_StartUp(DLGSEQ72_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_72_Store() {
  DialogueSequencer_72_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_72_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* companion = Ref(v, DLGSEQ72_C_Companion);
  if (!companion) return;
  // True only on an entry whose bit is not yet set, so the bit must be written after this
  // procedure runs.
  const bool first = on && !DLGSEQ_Bit(v, DLGSEQ72_C_Entered, channel);
  switch (channel) {
    case 0:
      if (first) DLGSEQ_Say(plat::PtrToWord(companion), 720101, 0, 0.1f);
      break;
    case 1:
      // Not limited to the first entry: channel 1 may be entered before one-shot 0, and a later
      // entry then still sets the bit.
      if (on && DLGSEQ_Bit(v, DLGSEQ72_C_OneShot, 0)) DLGSEQ_SetBit(v, DLGSEQ72_C_Said, 0, true);
      break;
    case 2:
      // Channels 2 and 4 act only on leaving, when the hero's direction shows which way he goes
      // on.
      if (on) break;
      Selun_ReleaseInteraction(companion, nullptr);
      if (HeroGoesEast(v))
        Selun_GoToObject(companion, Ref(v, DLGSEQ72_C_Ref28));
      else
        Selun_FollowHero(companion);
      break;
    case 3:
      // Meant for a hero who reaches channel 3 without having entered channel 0; otherwise nothing
      // happens here.
      if (!first || DLGSEQ_Bit(v, DLGSEQ72_C_Entered, 0)) break;
      Selun_ReleaseInteraction(companion, nullptr);
      Selun_GoToPosition(companion, Ref(v, DLGSEQ72_C_Ref32));
      Selun_SetCombatEnabled(companion, 1);
      break;
    case 4:
      if (on) break;
      Selun_ReleaseInteraction(companion, nullptr);
      if (HeroGoesEast(v)) {
        // Going on along +x the companion is only released and allowed to fight, with no new
        // movement order; in the other case fighting is switched off and it follows the hero.
        Selun_SetCombatEnabled(companion, 1);
      } else {
        Selun_SetCombatEnabled(companion, 0);
        Selun_FollowHero(companion);
      }
      break;
    default: break;
  }
}

void DialogueSequencer_72_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  const u8* v = Vars(frame.Instance());
  if (!v) return;
  OBJ_tdst_GameObject* companion = Ref(v, DLGSEQ72_C_Companion);
  if (!companion) return;
  switch (n) {
    case 0:
    // No received bit is tested, so a repeated one-shot 0 or 3 sends the companion on again, to
    // o_Ref28 if one-shot 2 has come by then.
    case 3: SendCompanionOn(v, companion); break;
    case 1:
      // One-shot 1 has an effect only after one-shot 3.
      if (DLGSEQ_Bit(v, DLGSEQ72_C_OneShot, 3)) SendCompanionOn(v, companion);
      break;
    case 2:
      if (DLGSEQ_Bit(v, DLGSEQ72_C_OneShot, 2)) break;
      DLGSEQ_Say(plat::PtrToWord(companion), 720101, 2, 1.5f);
      Selun_ReleaseInteraction(companion, nullptr);
      // Names o_Ref28 directly: the bit of one-shot 2 is still clear at this point, and
      // SendCompanionOn would choose o_Ref24.
      Selun_GoToObject(companion, Ref(v, DLGSEQ72_C_Ref28));
      break;
    default: break;
  }
}

void DialogueSequencer_72_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ72_gst_Member, object);
}

void DialogueSequencer_72_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ72_gst_Member, object);
}
