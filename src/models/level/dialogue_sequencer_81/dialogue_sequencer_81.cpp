/*
 * Stages a scene that places the companion, has it interact with an object and lets a separate
 * speaker comment after short delays. The dispatcher turns messages into calls of ChannelSwitch
 * and OneShot, which build a scene from the variable block and run the matching action. Channels 2
 * and 3 each start a phase by setting a running bit and restarting one common clock. RunPhases
 * checks that clock, and each phase clears its own bit when it has finished.
 */
#include "models/level/dialogue_sequencer_81/dialogue_sequencer_81.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"
#include "models/companion/selun/selun.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Argument for DLGSEQ_Lookup in channel 1, where a null result is expected and tested.
constexpr i32 kHubInteraction = 0;

// Positions follow the DLGSEQ81_C constants and are not dense: nothing is listed for 24. The
// references start at 28, so o_Ref4 lies at 28 + 16 = 44, directly before o_Hero at 48.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ81_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ81_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ81_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ81_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ81_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ81_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ81_C_Ref0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref0"},
    {DLGSEQ81_C_Ref0 + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref1"},
    {DLGSEQ81_C_Ref0 + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref2"},
    {DLGSEQ81_C_Ref0 + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref3"},
    {DLGSEQ81_C_Ref0 + 16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref4"},
    {DLGSEQ81_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ81_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

// The start of the phases is kept as it is: a restore does not shift it.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ81_C_Inside, MOD_SlotKind::Int},   {DLGSEQ81_C_Entered, MOD_SlotKind::Int},
    {DLGSEQ81_C_Running, MOD_SlotKind::Int},  {DLGSEQ81_C_Time0, MOD_SlotKind::Float},
    {DLGSEQ81_C_OneShot, MOD_SlotKind::Int},
};

// The five scene references, given to DLGSEQ_Shutdown; the hero and the companion are not in the
// list.
constexpr u32 kForgotten[] = {DLGSEQ81_C_Ref0, DLGSEQ81_C_Ref0 + 4, DLGSEQ81_C_Ref0 + 8, DLGSEQ81_C_Ref0 + 12,
                              DLGSEQ81_C_Ref0 + 16};

u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ81_gst_Member, instance); }

u32 C(const Scene& s) { return s.companion; }
// The speaker comes from the shared references and not from the scene, so phase 3 can use it
// without a companion.
u32 S() { return DLGSEQ_Refs().speaker; }
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ81_C_Ref0 + 4 * static_cast<u32>(k)); }
// Both phases measure from the same Time0, so starting one also restarts the wait of the other. If
// phase 2 starts at 0 and channel 3 is entered at 2.0, phase 2 falls due at 2.0 + 3.5 = 5.5 and
// phase 3 at 2.0 + 5.5 = 7.5.
void Run(Scene& s, i32 k) {
  DLGSEQ_SetBit(s.v, DLGSEQ81_C_Running, k, true);
  DLGSEQ_StartClock(s, DLGSEQ81_C_Time0);
}
// The companion's bone objects hidden, the one on bone 10 shown.
void SwapBoneObjects(const Scene& s) {
  OBJ_tdst_GameObject* companion = MOD_Object(C(s));
  // Hiding comes first, so that it cannot undo the showing of the object on bone 10.
  Selun_ShowBoneObjects(companion, 0);
  Selun_ShowBone10Object(companion, 1);
}

void Ch0First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 0));
  DLGSEQ_Set120(s, 0);
}
void Ch1First(Scene& s) {
  if (!C(s)) return;
  SwapBoneObjects(s);
  OBJ_tdst_GameObject* x = DLGSEQ_Lookup(kHubInteraction);
  // At this point the bone objects are already swapped; without the object to interact with, the
  // hero's three lines are left out too.
  if (!x) return;
  DLGSEQ_Release(s);
  DLGSEQ_Interact(s, x);
  DLGSEQ_Say(s.hero, 810201, 0, 0.1f);
  DLGSEQ_Say(s.hero, 810201, 1, 3.0f);
  DLGSEQ_Say(s.hero, 810201, 2, 1.0f);
}
void Ch2First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 1));
  SwapBoneObjects(s);
  Run(s, 2);
}
// No companion test, because phase 3 does not use the companion.
void Ch3First(Scene& s) { Run(s, 3); }
// Places the companion at reference 0 like channel 0, but without the Set120 call.
void Ch4First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Place(s, Ref(s, 0));
}
void Ch5First(Scene& s) {
  if (C(s)) DLGSEQ_Say(C(s), 810202, 0, 0.1f);
}

constexpr i32 kChannels = 10;
// Channels 6 to 9 have empty entries: their numbers pass the range check and reach
// DLGSEQ_RunChannel, but bring no action of their own.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    {Ch0First, nullptr, nullptr, nullptr}, {Ch1First, nullptr, nullptr, nullptr},
    {Ch2First, nullptr, nullptr, nullptr}, {Ch3First, nullptr, nullptr, nullptr},
    {Ch4First, nullptr, nullptr, nullptr}, {Ch5First, nullptr, nullptr, nullptr},
    {},
    {},
    {},
    {},
};

void Phase2(Scene& s) {
  // While the companion is missing or the time is not up, the running bit stays set and the phase
  // is tried again later.
  if (!C(s) || !DLGSEQ_Since(s, DLGSEQ81_C_Time0, 3.5f)) return;
  // One-shot 0 has no action, but its received bit counts here: it suppresses the line and the
  // walk, while the phase still ends below.
  if (!DLGSEQ_Bit(s.v, DLGSEQ81_C_OneShot, 0)) {
    DLGSEQ_Say(S(), 810102, 0, 2.3f);
    DLGSEQ_Release(s);
    DLGSEQ_GoTo(s, Ref(s, 2));
  }
  DLGSEQ_SetBit(s.v, DLGSEQ81_C_Running, 2, false);
}
void Phase3(Scene& s) {
  // At an elapsed time of 5.0 this returns and keeps the bit; at 5.6 the line is said and the bit
  // cleared, so it comes once for each start.
  if (!DLGSEQ_Since(s, DLGSEQ81_C_Time0, 5.5f)) return;
  DLGSEQ_Say(S(), 810101, 0, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ81_C_Running, 3, false);
}

// The index is the bit number in the running mask, so it must match the numbers that channels 2
// and 3 pass to Run.
constexpr DLGSEQ_tdpfn_Action kPhases[4] = {nullptr, nullptr, Phase2, Phase3};

}  // namespace

const MOD_tdst_Model DLGSEQ81_gst_Model = {"DialogueSequencer_81", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Channel values are the channels themselves; a negative value is none.
const DLGSEQ_tdst_Member DLGSEQ81_gst_Member = {
    &DLGSEQ81_gst_Model,
    0,
    kChannels,
    5,
    DLGSEQ81_C_OneShot,
    DLGSEQ81_C_Inside,
    DLGSEQ81_C_Entered,
    DLGSEQ81_C_OwnerKey,
    DLGSEQ81_C_Hero,
    DLGSEQ81_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_81_ChannelSwitch,
    DialogueSequencer_81_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_81_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  // Precedes the dispatch, since most channel actions do nothing without a companion.
  DLGSEQ_RefreshCompanion(DLGSEQ81_gst_Member, v);
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    // StoreState is reached through this callback; there is no table routine for it as in
    // sequencers 73 and 74.
    DLGSEQ_Dispatch(DLGSEQ81_gst_Member, object, v, msg, DialogueSequencer_81_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_81_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ81_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_81_StartUp() {
  DLGSEQ_StartUp(DLGSEQ81_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_81_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ81_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ81_C_Running, kPhases, 4);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_81_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // Negative values, which stand for no channel, and values from 10 up are dropped before the
  // table is indexed.
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ81_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ81_gst_Member, kChannelTable[channel], s, channel, on);
}

// One-shot 1 does what channel 4 does.
void DialogueSequencer_81_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The member record announces five one-shots, but only number 1 acts here; number 0 matters
  // through its received bit in Phase2.
  if (!v || n != 1) return;
  Scene s = DLGSEQ_Scene(DLGSEQ81_gst_Member, object, v);
  Ch4First(s);
}

void DialogueSequencer_81_StoreState(OBJ_tdst_GameObject* object) {
  // The slots include the inside mask, which sequencers 73 and 74 do not store.
  DLGSEQ_StoreState(DLGSEQ81_gst_Member, object);
}

void DialogueSequencer_81_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ81_gst_Member, object);
}
