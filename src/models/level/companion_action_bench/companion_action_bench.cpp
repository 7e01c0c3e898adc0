/*
 * Lets a tester step through a table of companion actions with the pad. Start-up stores the hero
 * and companion from the actor slots and shows the stored entry. While the active flag is set, the
 * control routine keeps the hero hidden at the companion's position and reads the buttons. They
 * either play the current entry or choose one, which is stored and shown; both paths go through
 * procedures that bind the bench's own variables again.
 */
#include "models/level/companion_action_bench/companion_action_bench.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

// Places and targets each lie 8 bytes apart, so entry 2 has its place at CABENCH_C_Places + 16 and
// its target at CABENCH_C_Targets + 16.
#define CABENCH_ENTRY(i)                                                                            \
  {CABENCH_C_Places + 8 * (i), MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Place" #i},       \
  {                                                                                                 \
    CABENCH_C_Targets + 8 * (i), MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target" #i      \
  }
constexpr MOD_tdst_VarLayout kLayout[] = {
    {CABENCH_C_Interact0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Interact0"},
    {CABENCH_C_Interact0 + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Interact1"},
    {CABENCH_C_Interact0 + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Interact2"},
    {CABENCH_C_Interact0 + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Interact3"},
    {CABENCH_C_Active, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_Active"},
    {CABENCH_C_Entry, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_Entry"},
    CABENCH_ENTRY(0),
    CABENCH_ENTRY(1),
    CABENCH_ENTRY(2),
    CABENCH_ENTRY(3),
    CABENCH_ENTRY(4),
    CABENCH_ENTRY(5),
    CABENCH_ENTRY(6),
    CABENCH_ENTRY(7),
    CABENCH_ENTRY(8),
    {CABENCH_C_Hero, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Hero"},
    {CABENCH_C_Companion, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Companion"},
};
#undef CABENCH_ENTRY

// Pad buttons.
constexpr i32 kPad = 0, kPlay = 0, kAgain = 1, kNext = 2, kPrevious = 3;

// Null when the instance does not bind to this model; the callers test for it before reading.
u8* Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(CABENCH_gst_Model, instance); }

struct Refs {
  u32 hidden[4] = {};
  u32 hero = 0;
};
// All five references are resolved together under one stamp, so they are renewed as a set.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    for (i32 k = 0; k < 4; ++k) s_refs.hidden[k] = MOD_ResolveObject(CABENCH_C_HiddenKeys[k]);
    s_refs.hero = MOD_ResolveObject(CABENCH_C_HeroKey);
  }
  return s_refs;
}

// The data's entry, taken as 0 outside the table.
i32 Entry(i32 entry) { return entry >= 0 && entry < CABENCH_C_NbEntries ? entry : 0; }

// Variables hold object words, not pointers; each read converts the word afresh.
OBJ_tdst_GameObject* At(const u8* v, u32 at) { return MOD_Object(MOD_GetObjectWord(v, at)); }

// The entry indexes the places directly, so callers pass it through Entry first.
void Show(const u8* v, i32 entry) {
  OBJ_tdst_GameObject* companion = At(v, CABENCH_C_Companion);
  // The interaction is released first, so that one left from an earlier entry does not carry over
  // to the new place.
  Selun_ReleaseInteraction(companion, nullptr);
  Selun_JoinHero(companion);
  Selun_GoToPosition(companion, At(v, CABENCH_C_Places + 8 * static_cast<u32>(entry)));
  const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJSetSight_C(companion, &sight);
}

// Showing the entry first makes every play begin with the same steps, also when one entry is
// played twice.
void Play(const u8* v, i32 entry) {
  Show(v, entry);
  OBJ_tdst_GameObject* companion = At(v, CABENCH_C_Companion);
  // Entries 3 to 6 use the four interaction objects: entry 5 gives index 2, the word at
  // CABENCH_C_Interact0 + 8. The others send the companion to their own target.
  if (entry >= 3 && entry <= 6)
    Selun_ProcessInteraction(companion, At(v, CABENCH_C_Interact0 + 4 * static_cast<u32>(entry - 3)));
  else
    Selun_GoToObject(companion, At(v, CABENCH_C_Targets + 8 * static_cast<u32>(entry)));
}

}  // namespace

const MOD_tdst_Model CABENCH_gst_Model = {"CompanionActionBench", kLayout,
                                          static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int CompanionActionBench_StartUp() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_SetObjectWord(v, CABENCH_C_Hero, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
  MOD_SetObjectWord(v, CABENCH_C_Companion, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
  // The stored number goes in unchecked, since ShowEntry brings it into range. The active flag is
  // not asked here, so the entry is shown even on an inactive bench.
  CompanionActionBench_ShowEntry(object, MOD_GetInt(v, CABENCH_C_Entry));
  return MOD_C_Done;
}

int CompanionActionBench_Control() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  u8* v = Vars(AI_gpst_CurrentInstance);
  if (!v || !MOD_GetInt(v, CABENCH_C_Active)) return MOD_Return();
  const Refs& refs = Resolved();
  OBJ_tdst_GameObject* hero = At(v, CABENCH_C_Hero);
  // Hiding is repeated on each active call, as are the teleport and the message below.
  AI_EvalFunc_OBJHide_C(hero, 1);
  for (u32 k : refs.hidden) AI_EvalFunc_OBJHide_C(MOD_Object(k), 1);
  OBJ_tdst_GameObject* companion = At(v, CABENCH_C_Companion);
  MATH_tdst_Vector at{0.0f, 0.0f, 0.0f}, sight{0.0f, 0.0f, 0.0f};
  if (companion) {
    AI_EvalFunc_OBJGetPosition_C(companion, &at);
    AI_EvalFunc_OBJGetSight_C(companion, &sight);
  }
  // The hero is moved through the reference resolved by key, while hiding and messaging use the
  // object from actor slot 0.
  Tarvek_Teleport(MOD_Object(refs.hero), &at, &sight);
  if (hero) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = object;
    m.pst_Object = object;
    m.i_Id = 2;
    AI_EvalFunc_MSGSend_C(hero, &m);
  }
  // Brought into range before stepping: a stored -1 counts as 0, so the next button leads to 1.
  i32 entry = Entry(MOD_GetInt(v, CABENCH_C_Entry));
  // Play is tested first and returns, so a step button pressed in the same frame is ignored and
  // the stored entry stays as it is.
  if (AI_EvalFunc_INOButtonJustPressed_C(kPad, kPlay)) {
    CompanionActionBench_PlayEntry(object, entry);
    return MOD_Return();
  }
  // Both steps wrap around: next from the last entry gives 0, previous from 0 gives the last. The
  // again button changes nothing but still reaches the code below, which shows the same entry
  // anew.
  if (AI_EvalFunc_INOButtonJustPressed_C(kPad, kNext)) {
    entry = entry == CABENCH_C_NbEntries - 1 ? 0 : entry + 1;
  } else if (AI_EvalFunc_INOButtonJustPressed_C(kPad, kAgain)) {
  } else if (AI_EvalFunc_INOButtonJustPressed_C(kPad, kPrevious)) {
    entry = entry == 0 ? CABENCH_C_NbEntries - 1 : entry - 1;
  } else {
    // With no button pressed the entry is not shown again, which would release the companion's
    // interaction on every call.
    return MOD_Return();
  }
  MOD_SetInt(v, CABENCH_C_Entry, entry);
  CompanionActionBench_ShowEntry(object, entry);
  return MOD_Return();
}

// The variables come from the frame's instance, so this works on the given object. The entry is
// checked here because callers may pass any number.
void CompanionActionBench_ShowEntry(OBJ_tdst_GameObject* object, i32 entry) {
  MOD_ProcFrame frame(object);
  if (const u8* v = Vars(frame.Instance())) Show(v, Entry(entry));
}

// Like ShowEntry, it does nothing when the variables do not bind and takes an entry outside the
// table as 0.
void CompanionActionBench_PlayEntry(OBJ_tdst_GameObject* object, i32 entry) {
  MOD_ProcFrame frame(object);
  if (const u8* v = Vars(frame.Instance())) Play(v, Entry(entry));
}
