/*
 * Runs one scripted dialogue scene by handing tables of small actions to the shared DLGSEQ
 * routines. HandleMessages passes each message to the dispatcher with the member record, which
 * carries ChannelSwitch and OneShot; these build a scene and pick the action from a table by
 * number. Channel 3 also sets a running bit and starts a clock, which RunPhases later uses for a
 * delayed line. The state shared by all of this is the instance's variable block, addressed by
 * byte position, with bit masks for what was entered, received and said.
 */
#include "models/level/dialogue_sequencer_73/dialogue_sequencer_73.h"

#include "ai/library/ai_control.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_manager/actor_manager.h"

namespace {

using Scene = DLGSEQ_tdst_Scene;

// Serves as the bit in the running mask and is also the index of Reminder in kPhases, so the two
// must change together.
constexpr i32 kReminder = 3;
constexpr u32 kCompanionSwitch = 120;

// The positions repeat the DLGSEQ73_C constants. The five references are adjacent 4-byte words:
// o_Ref3 lies at 36 + 12 = 48 and o_Ref4 at 52, directly before o_Hero at 56.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {DLGSEQ73_C_OneShot, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OneShot"},
    {DLGSEQ73_C_Inside, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Inside"},
    {DLGSEQ73_C_Running, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Running"},
    {DLGSEQ73_C_Said, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Said"},
    {DLGSEQ73_C_Time0, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_Time0"},
    {DLGSEQ73_C_Entered, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_Entered"},
    {DLGSEQ73_C_OwnerKey, MOD_VarKind::Int, MOD_VarKind::Int, {}, "ul_OwnerKey"},
    {DLGSEQ73_C_Ref0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref0"},
    {DLGSEQ73_C_Ref0 + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref1"},
    {DLGSEQ73_C_Ref0 + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref2"},
    {DLGSEQ73_C_Ref0 + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref3"},
    {DLGSEQ73_C_Ref0 + 16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Ref4"},
    {DLGSEQ73_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {DLGSEQ73_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};

// The variables that the shared store and restore routines are given. The inside mask, the owner
// key and the object references are not among them. The clock has the Time kind, not Float,
// because it is a moment and not a plain number.
constexpr MOD_tdst_SavedSlot kSlots[] = {
    {DLGSEQ73_C_Entered, MOD_SlotKind::Int}, {DLGSEQ73_C_Running, MOD_SlotKind::Int},
    {DLGSEQ73_C_OneShot, MOD_SlotKind::Int}, {DLGSEQ73_C_Said, MOD_SlotKind::Int},
    {DLGSEQ73_C_Time0, MOD_SlotKind::Time},
};

// Passed to DLGSEQ_Shutdown. A further reference needs an entry here as well as in kLayout.
constexpr u32 kForgotten[] = {DLGSEQ73_C_Ref0, DLGSEQ73_C_Ref0 + 4, DLGSEQ73_C_Ref0 + 8, DLGSEQ73_C_Ref0 + 12,
                              DLGSEQ73_C_Ref0 + 16};

// The result can be null, so callers test it before they touch a variable.
u8* Vars(AI_tdst_Instance* instance) { return DLGSEQ_Vars(DLGSEQ73_gst_Member, instance); }

// Keeps the resolved handle between calls and looks the key up again only when the stamp asks for
// it. The pointer is made anew from the handle on each call, so none is held over.
OBJ_tdst_GameObject* ActorManager() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_manager = 0;
  if (s_stamp.MustResolve()) s_manager = MOD_ResolveObject(DLGSEQ73_C_ActorManagerKey);
  return MOD_Object(s_manager);
}

// Handles, not pointers. The actions treat a companion handle of 0 as "no companion"; the hero's
// handle is passed on untested.
u32 H(const Scene& s) { return s.hero; }
u32 C(const Scene& s) { return s.companion; }
// k runs from 0 to 4 and is not checked. Ref(s, 2) reads the word at 36 + 4 * 2 = 44.
OBJ_tdst_GameObject* Ref(const Scene& s, i32 k) { return DLGSEQ_Ref(s, DLGSEQ73_C_Ref0 + 4 * static_cast<u32>(k)); }
bool Said(const Scene& s, i32 b) { return DLGSEQ_Bit(s.v, DLGSEQ73_C_Said, b); }
bool Done(const Scene& s, i32 n) { return DLGSEQ_Bit(s.v, DLGSEQ73_C_OneShot, n); }

// ---------------------------------------------------------------------------
// Channels

void ClearFlag18(Scene&) { Actor_Manager_SetFlag(ActorManager(), DLGSEQ73_C_ClearedFlag, 0); }
void Ch0First(Scene& s) {
  if (!C(s)) return;
  ClearFlag18(s);
  // Once channel 5 has been entered, the companion is no longer sent to reference 2.
  // HandleMessages clears this bit together with bit 0, which opens the path again.
  if (DLGSEQ_Bit(s.v, DLGSEQ73_C_Entered, 5)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 2));
  DLGSEQ_Set120(s, 1);
}
void Ch1First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Set120(s, 1);
  DLGSEQ_Say(C(s), 730102, 2, 5.0f);
  DLGSEQ_Say(H(s), 730102, 3, 0.1f);
}
void Ch2First(Scene& s) {
  if (!C(s)) return;
  // The write takes an address and a byte count, so the value needs a 4-byte variable of its own.
  const i32 on = 1;
  MOD_WriteOtherVar(C(s), kCompanionSwitch, &on, 4);
  DLGSEQ_Say(H(s), 730103, 3, 0.1f);
  DLGSEQ_Say(C(s), 730103, 4, 0.5f);
  DLGSEQ_Say(H(s), 730103, 5, 0.5f);
}
void Ch3First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_Follow(s);
  DLGSEQ_Say(C(s), 730102, 7, 5.5f);
  // The bit and the clock belong together: with the bit alone, Reminder would measure its wait
  // from an old start time and could speak too early.
  DLGSEQ_SetBit(s.v, DLGSEQ73_C_Running, kReminder, true);
  DLGSEQ_StartClock(s, DLGSEQ73_C_Time0);
}
void Ch4First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Set120(s, 1);
  // Only the exchange is limited to one time; the Set120 call above it is made on each run with a
  // companion.
  if (Said(s, 1)) return;
  DLGSEQ_Say(H(s), 730102, 5, 4.5f);
  DLGSEQ_Say(C(s), 730102, 4, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ73_C_Said, 1, true);
}
void Ch5First(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 0));
  DLGSEQ_Set1604(s, 0);
  // Channel 5 can be entered as new again after HandleMessages clears its entered bit. The said
  // bit is not cleared there, so the companion walks again but the exchange is not repeated.
  if (Said(s, 0)) return;
  DLGSEQ_Say(H(s), 730102, 1, 1.0f);
  DLGSEQ_Say(C(s), 730102, 0, 0.5f);
  DLGSEQ_SetBit(s.v, DLGSEQ73_C_Said, 0, true);
}

// Every entry of channel 0 clears flag 18, with or without the companion.
constexpr i32 kChannels = 6;
// Indexed by channel number, so the order of the rows is part of the meaning.
constexpr DLGSEQ_tdst_Channel kChannelTable[kChannels] = {
    {Ch0First, nullptr, ClearFlag18, nullptr}, {Ch1First, nullptr, nullptr, nullptr},
    {Ch2First, nullptr, nullptr, nullptr},     {Ch3First, nullptr, nullptr, nullptr},
    {Ch4First, nullptr, nullptr, nullptr},     {Ch5First, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// One-shots (the received bit is set after the action)

void Os1(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Say(C(s), 730101, 0, 0.1f);
  DLGSEQ_Say(H(s), 730101, 1, 1.0f);
  DLGSEQ_Say(C(s), 730101, 2, 0.1f);
}
// Receiving this one-shot also silences the reminder, which tests received bit 2 before it speaks.
void Os2(Scene& s) {
  if (!C(s)) return;
  DLGSEQ_Release(s);
  DLGSEQ_GoTo(s, Ref(s, 1));
  DLGSEQ_Say(C(s), 730103, 2, 4.5f);
}
void Os3(Scene& s) {
  // During the first run the received bit is still clear, so the line is said; a repeated message
  // finds it set and does nothing.
  if (C(s) && !Done(s, 3)) DLGSEQ_Say(C(s), 730102, 6, 0.1f);
}
void Os5(Scene& s) {
  // Stands before the tests so that it also takes effect on a repeat or without a companion.
  DLGSEQ_Set120(s, 1);
  if (!C(s) || Done(s, 5)) return;
  DLGSEQ_Say(H(s), 730101, 3, 2.0f);
  DLGSEQ_Say(C(s), 730101, 4, 1.0f);
  DLGSEQ_Say(H(s), 730101, 5, 0.1f);
}

constexpr i32 kOneShots = 6;
// The one-shot number is the index. Numbers 0 and 4 have no action, which is why OneShot tests the
// entry for null.
constexpr DLGSEQ_tdpfn_Action kOneShotTable[kOneShots] = {nullptr, Os1, Os2, Os3, nullptr, Os5};

void Reminder(Scene& s) {
  // An early return leaves the running bit set, so a reminder that is not yet due is tried again
  // in a later run. Only the path that speaks clears the bit, which gives one line for each start
  // by channel 3.
  if (!C(s) || !DLGSEQ_Since(s, DLGSEQ73_C_Time0, 20.0f) || Done(s, 2)) return;
  DLGSEQ_Say(C(s), 730102, 8, 0.1f);
  DLGSEQ_SetBit(s.v, DLGSEQ73_C_Running, kReminder, false);
}

constexpr DLGSEQ_tdpfn_Action kPhases[4] = {nullptr, nullptr, nullptr, Reminder};

}  // namespace

const MOD_tdst_Model DLGSEQ73_gst_Model = {"DialogueSequencer_73", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Filled by position, so the order must follow DLGSEQ_tdst_Member. The two counts are the same
// constants that ChannelSwitch and OneShot check against.
const DLGSEQ_tdst_Member DLGSEQ73_gst_Member = {
    &DLGSEQ73_gst_Model,
    7300,
    kChannels,
    kOneShots,
    DLGSEQ73_C_OneShot,
    DLGSEQ73_C_Inside,
    DLGSEQ73_C_Entered,
    DLGSEQ73_C_OwnerKey,
    DLGSEQ73_C_Hero,
    DLGSEQ73_C_Companion,
    kSlots,
    static_cast<i32>(sizeof(kSlots) / sizeof(kSlots[0])),
    DialogueSequencer_73_ChannelSwitch,
    DialogueSequencer_73_OneShot,
};

// ---------------------------------------------------------------------------
// Table routines

int DialogueSequencer_73_HandleMessages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  // Without variables no message can be acted on, but the messages are still drained.
  if (!v) return AIC_DrainMessages();
  // Done before the dispatch because the actions decide by the companion whether they run.
  DLGSEQ_RefreshCompanion(DLGSEQ73_gst_Member, v);
  i32 replay = 0;
  Actor_Manager_TestFlag(ActorManager(), &replay, DLGSEQ73_C_ReplayFlag);
  // The flag is set again at once, so the two bits are cleared once for each time it is found
  // clear, not on each run. This has to happen before the dispatch, so that an entry message
  // handled in the same run already counts as a first entry.
  if (!replay) {
    DLGSEQ_SetBit(v, DLGSEQ73_C_Entered, 0, false);
    DLGSEQ_SetBit(v, DLGSEQ73_C_Entered, 5, false);
    Actor_Manager_SetFlag(ActorManager(), DLGSEQ73_C_ReplayFlag, 1);
  }
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& msg) {
    DLGSEQ_Dispatch(DLGSEQ73_gst_Member, object, v, msg, DialogueSequencer_73_StoreState);
  });
  return MOD_C_Done;
}

int DialogueSequencer_73_RunPhases() {
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  Scene s = DLGSEQ_Scene(DLGSEQ73_gst_Member, AI_gpst_CurrentGameObject, v);
  DLGSEQ_RunPhases(s, DLGSEQ73_C_Running, kPhases, 4);
  return MOD_C_Done;
}

int DialogueSequencer_73_Shutdown() {
  DLGSEQ_Shutdown(DLGSEQ73_gst_Member, AI_gpst_CurrentGameObject, kForgotten,
                  static_cast<i32>(sizeof(kForgotten) / sizeof(kForgotten[0])));
  return MOD_C_Done;
}

int DialogueSequencer_73_StartUp() {
  DLGSEQ_ReportFirstString();
  DLGSEQ_StartUp(DLGSEQ73_gst_Member, AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int DialogueSequencer_73_Store() {
  // The dispatcher receives the same procedure as a callback, so both ways of saving share one
  // path.
  DialogueSequencer_73_StoreState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void DialogueSequencer_73_ChannelSwitch(OBJ_tdst_GameObject* object, i32 channel, i32 on) {
  // The variables come from this frame's instance, because the object is a parameter and need not
  // be the current one.
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  if (!v || channel < 0 || channel >= kChannels) return;
  Scene s = DLGSEQ_Scene(DLGSEQ73_gst_Member, object, v);
  DLGSEQ_RunChannel(DLGSEQ73_gst_Member, kChannelTable[channel], s, channel, on);
}

void DialogueSequencer_73_OneShot(OBJ_tdst_GameObject* object, i32 n) {
  MOD_ProcFrame frame(object);
  u8* v = Vars(frame.Instance());
  // The range tests must stay ahead of the null test, which already indexes the table.
  if (!v || n < 0 || n >= kOneShots || !kOneShotTable[n]) return;
  Scene s = DLGSEQ_Scene(DLGSEQ73_gst_Member, object, v);
  kOneShotTable[n](s);
}

void DialogueSequencer_73_StoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_StoreState(DLGSEQ73_gst_Member, object);
}

void DialogueSequencer_73_RestoreState(OBJ_tdst_GameObject* object) {
  DLGSEQ_RestoreState(DLGSEQ73_gst_Member, object);
}
