/*
 * Turns sector and hub messages into the actions of a dialogue sequencer, taking whatever differs
 * between sequencers from the member record passed in. DLGSEQ_StartUp binds the actors, registers
 * the object as a listener and restores its stored words. DLGSEQ_Dispatch then checks each message
 * and hands it to the enter, leave or one-shot step, which calls the member's own action first and
 * updates the bit words afterwards. A member with scene tables builds a scene in that action and
 * passes it to DLGSEQ_RunChannel. DLGSEQ_Shutdown withdraws the listener and stores the words.
 * Progress lives in the instance's variables; the statics here hold just the resolved object
 * references.
 */
#include "models/level/dialogue_sequencer/dialogue_sequencer.h"

#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"
#include "models/managers/sector_manager/sector_manager.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"
#include "ai/library/ai_time.h"
#include "ai/interp/ai.h"

namespace {

constexpr u32 kHubKey = 0xB60024A9u, kGlobalKey = 0x4E000254u, kSpeakerKey = 0xCC000403u;
constexpr u32 kManagerPresent = 260, kHubPresent = 280;

i32 GameStateInt(u32 at) { return DLGSEQ_GameState(at); }

}  // namespace

// The words are cached in statics shared by all members and refreshed when the stamp asks for it.
// Read them through this call each time, because a copy kept across a world load would be out of
// date.
const DLGSEQ_tdst_Refs& DLGSEQ_Refs() {
  static MOD_tdst_ProcStamp s_stamp;
  static DLGSEQ_tdst_Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
    s_refs.sectorManager = MOD_ResolveObject(SECTORMANAGER_C_ObjectKey);
    s_refs.hub = MOD_ResolveObject(kHubKey);
    s_refs.global = MOD_ResolveObject(kGlobalKey);
    s_refs.speaker = MOD_ResolveObject(kSpeakerKey);
  }
  return s_refs;
}

u8* DLGSEQ_Vars(const DLGSEQ_tdst_Member& m, AI_tdst_Instance* instance) {
  return MOD_VarsOf<u8>(*m.pst_Model, instance);
}

// The span of 100 applies even when the limit is larger. With base 200 and limit 40, value 205
// gives 5, while 199 and 240 both give -1.
i32 DLGSEQ_Number(const DLGSEQ_tdst_Member& m, i32 value, i32 limit) {
  const i32 n = value - m.i_Base;
  if (value < m.i_Base || n >= DLGSEQ_C_Span || n >= limit) return -1;
  return n;
}

// Numbers outside 0-31 have no bit: they read as clear here, and DLGSEQ_SetBit ignores them.
bool DLGSEQ_Bit(const u8* vars, u32 at, i32 n) {
  return n >= 0 && n < 32 && (static_cast<u32>(MOD_GetInt(vars, at)) & (1u << n)) != 0;
}

void DLGSEQ_SetBit(u8* vars, u32 at, i32 n, bool on) {
  if (n < 0 || n > 31) return;
  const u32 word = static_cast<u32>(MOD_GetInt(vars, at));
  // The other bits are kept: word 5 with bit 1 set becomes 7, and with bit 0 cleared becomes 4.
  // The unsigned shift keeps bit 31 well defined.
  MOD_SetInt(vars, at, static_cast<i32>(on ? word | (1u << n) : word & ~(1u << n)));
}

// The inside bit is also still clear while the switch runs.
void DLGSEQ_Enter(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 channel) {
  m.pfn_ChannelSwitch(object, channel, 1);
  DLGSEQ_SetBit(vars, m.ul_InsideAt, channel, true);
  DLGSEQ_SetBit(vars, m.ul_EnteredAt, channel, true);
}

// The entered bit is left set, which is what makes the next entry a repeat. The inside bit is
// still set while the switch runs.
void DLGSEQ_Leave(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 channel) {
  m.pfn_ChannelSwitch(object, channel, 0);
  DLGSEQ_SetBit(vars, m.ul_InsideAt, channel, false);
}

// The bit is a record and not a guard: the same one-shot arriving again runs its action again.
void DLGSEQ_TakeOneShot(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, i32 n) {
  m.pfn_OneShot(object, n);
  DLGSEQ_SetBit(vars, m.ul_OneShotAt, n, true);
}

void DLGSEQ_StartUp(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object) {
  const DLGSEQ_tdst_Refs& refs = DLGSEQ_Refs();
  {
    MOD_ProcFrame frame(object);
    u8* v = DLGSEQ_Vars(m, frame.Instance());
    // Without variables the object is neither registered nor restored.
    if (!v) return;
    MOD_SetObjectWord(v, m.ul_HeroAt, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
    if (m.ul_CompanionAt != DLGSEQ_C_None)
      MOD_SetObjectWord(v, m.ul_CompanionAt, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
  }
  DLGSEQ_Register(object, true);
  if (m.b_SetsGlobalFlag) Global_SetFlags(MOD_Object(refs.global), 1, 0);
  // The restore comes last and needs the owner key already in the variables.
  DLGSEQ_RestoreState(m, object);
}

void DLGSEQ_Register(OBJ_tdst_GameObject* object, bool on) {
  const DLGSEQ_tdst_Refs& keys = DLGSEQ_Refs();
  if (GameStateInt(kManagerPresent)) {
    if (on)
      Sector_Manager_AddListener(MOD_Object(keys.sectorManager), object);
    else
      Sector_Manager_RemoveListener(MOD_Object(keys.sectorManager), object);
  }
  if (GameStateInt(kHubPresent)) {
    if (on)
      IO_ListenerHub_AddListener(MOD_Object(keys.hub), object);
    else
      IO_ListenerHub_RemoveListener(MOD_Object(keys.hub), object);
  }
}

void DLGSEQ_Shutdown(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, const u32* refs, i32 nbRefs) {
  DLGSEQ_Register(object, false);
  // The store comes before the early returns below, so members without a companion or references
  // still keep their state.
  DLGSEQ_StoreState(m, object);
  if (nbRefs <= 0 || m.ul_CompanionAt == DLGSEQ_C_None) return;
  MOD_ProcFrame frame(object);
  u8* v = DLGSEQ_Vars(m, frame.Instance());
  if (!v) return;
  // The slot is read again because the companion may have changed since start-up; the variable is
  // updated even when the slot is empty.
  OBJ_tdst_GameObject* companion = AI_EvalFunc_AIGetActorSlot_C(1);
  MOD_SetObjectWord(v, m.ul_CompanionAt, plat::PtrToWord(companion));
  if (!companion) return;
  for (i32 i = 0; i < nbRefs; ++i)
    if (const u32 r = MOD_GetObjectWord(v, refs[i])) Selun_ForgetObject(companion, MOD_Object(r));
}

void DLGSEQ_StoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object) {
  if (m.i_NbSlots <= 0) return;
  MOD_ProcFrame frame(object);
  if (u8* v = DLGSEQ_Vars(m, frame.Instance())) MOD_StoreState(v, MOD_GetInt(v, m.ul_OwnerKeyAt), m.pst_Slots, m.i_NbSlots);
}

void DLGSEQ_RestoreState(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object) {
  if (m.i_NbSlots <= 0) return;
  MOD_ProcFrame frame(object);
  if (u8* v = DLGSEQ_Vars(m, frame.Instance())) MOD_RestoreState(v, MOD_GetInt(v, m.ul_OwnerKeyAt), m.pst_Slots, m.i_NbSlots);
}

void DLGSEQ_Say(u32 speaker, i32 bank, i32 line, float delay) {
  MOD_SayLine(MOD_Object(speaker), bank, line, 0, delay);
}

// The hero and companion words are copied when the scene is built, so a later
// DLGSEQ_RefreshCompanion does not reach an existing scene. The variables are shared through the
// pointer, so bit changes made by an action are seen at once.
DLGSEQ_tdst_Scene DLGSEQ_Scene(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars) {
  DLGSEQ_tdst_Scene s{object, vars, MOD_GetObjectWord(vars, m.ul_HeroAt), 0};
  if (m.ul_CompanionAt != DLGSEQ_C_None) s.companion = MOD_GetObjectWord(vars, m.ul_CompanionAt);
  return s;
}

void DLGSEQ_RunChannel(const DLGSEQ_tdst_Member& m, const DLGSEQ_tdst_Channel& channel, DLGSEQ_tdst_Scene& s,
                       i32 n, i32 on) {
  if (!on) {
    if (channel.pfn_Leave) channel.pfn_Leave(s);
    return;
  }
  // This choice depends on DLGSEQ_Enter setting the entered bit after the switch; set earlier,
  // pfn_First would never run.
  const DLGSEQ_tdpfn_Action entry = DLGSEQ_Bit(s.v, m.ul_EnteredAt, n) ? channel.pfn_Repeat : channel.pfn_First;
  if (entry) entry(s);
  if (channel.pfn_Every) channel.pfn_Every(s);
}

// Each bit is read just before its phase, so a phase can start or stop a later one in the same
// pass. If phase 1 sets bit 4, phase 4 runs in this call; if it sets bit 0, phase 0 waits for the
// next. Entries past 32 have no bit and are not run.
void DLGSEQ_RunPhases(DLGSEQ_tdst_Scene& s, u32 runningAt, const DLGSEQ_tdpfn_Action* phases, i32 count) {
  for (i32 k = 0; k < count && k < 32; ++k)
    if (phases[k] && DLGSEQ_Bit(s.v, runningAt, k)) phases[k](s);
}

void DLGSEQ_Dispatch(const DLGSEQ_tdst_Member& m, OBJ_tdst_GameObject* object, u8* vars, const AI_tdst_Message& msg,
                     void (*store)(OBJ_tdst_GameObject* object)) {
  if (msg.i_Id == 7 && msg.i_Type == 1) {
    store(object);
    return;
  }
  if (msg.i_Id != 2) return;
  const bool channel = msg.i_Type == DLGSEQ_C_Entered || msg.i_Type == DLGSEQ_C_Left;
  if (!channel && msg.i_Type != DLGSEQ_C_OneShot) return;
  // Channels and one-shots share the base but have separate limits. With base 200 and 10 channels,
  // {2, 351, 203} leaves channel 3 and {2, 351, 210} is dropped.
  const i32 n = DLGSEQ_Number(m, msg.i_Value, channel ? m.i_Channels : m.i_OneShots);
  if (n < 0) return;
  if (msg.i_Type == DLGSEQ_C_Entered)
    DLGSEQ_Enter(m, object, vars, n);
  else if (msg.i_Type == DLGSEQ_C_Left)
    DLGSEQ_Leave(m, object, vars, n);
  else
    DLGSEQ_TakeOneShot(m, object, vars, n);
}

void DLGSEQ_Release(const DLGSEQ_tdst_Scene& s) {
  if (s.companion) Selun_ReleaseInteraction(MOD_Object(s.companion), nullptr);
}
void DLGSEQ_GoTo(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* target) {
  if (s.companion) Selun_GoToObject(MOD_Object(s.companion), target);
}
void DLGSEQ_Place(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* place) {
  if (s.companion) Selun_GoToPosition(MOD_Object(s.companion), place);
}
void DLGSEQ_Follow(const DLGSEQ_tdst_Scene& s) {
  if (s.companion) Selun_FollowHero(MOD_Object(s.companion));
}
void DLGSEQ_Interact(const DLGSEQ_tdst_Scene& s, OBJ_tdst_GameObject* object) {
  if (s.companion) Selun_ProcessInteraction(MOD_Object(s.companion), object);
}
void DLGSEQ_Set120(const DLGSEQ_tdst_Scene& s, i32 value) {
  if (s.companion) Selun_SetCombatEnabled(MOD_Object(s.companion), value);
}
void DLGSEQ_Set1604(const DLGSEQ_tdst_Scene& s, i32 value) {
  if (s.companion) Selun_SetLevelFollow(MOD_Object(s.companion), value);
}
void DLGSEQ_Timer(const DLGSEQ_tdst_Scene& s, i32 on) {
  if (s.companion) Selun_SetTimerActive(MOD_Object(s.companion), on);
}

OBJ_tdst_GameObject* DLGSEQ_Lookup(i32 key) {
  // Starts as null so that a lookup that writes nothing gives null.
  OBJ_tdst_GameObject* out = nullptr;
  IO_ListenerHub_LookupKey(MOD_Object(DLGSEQ_Refs().hub), &out, key);
  return out;
}

bool DLGSEQ_HeroMoves(const DLGSEQ_tdst_Scene& s, const MATH_tdst_Vector& direction) {
  OBJ_tdst_GameObject* hero = MOD_Object(s.hero);
  if (!hero) return false;
  // Starts at zero, so a speed that is not filled in counts as no movement.
  MATH_tdst_Vector speed{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_DYNGetSpeed_C(hero, &speed);
  // The test is strict, so standing still or moving at a right angle gives false. Along (0, -1,
  // 0), a speed of (2, -3, 0) gives 3 and is true.
  return speed.x * direction.x + speed.y * direction.y + speed.z * direction.z > 0.0f;
}

void DLGSEQ_Notify(const DLGSEQ_tdst_Scene& s, u32 to, i32 id) {
  OBJ_tdst_GameObject* target = MOD_Object(to);
  if (!target) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = s.object;
  m.pst_Object = s.object;
  m.i_Id = id;
  AI_EvalFunc_MSGSend_C(target, &m);
}

void DLGSEQ_RefreshCompanion(const DLGSEQ_tdst_Member& m, u8* vars) {
  if (m.ul_CompanionAt != DLGSEQ_C_None)
    MOD_SetObjectWord(vars, m.ul_CompanionAt, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(1)));
}

void DLGSEQ_ReportFirstString() {
  const AI_tdst_Function* f = AI_gpst_CurrentFunction;
  const char* text = "";
  if (f && f->pc_Data.get()) {
    const char* data = f->pc_Data.get();
    // The data is used as text only once a terminator is found within its size, which keeps the
    // sink from reading past the end.
    for (u32 i = 0; i < f->ul_DataSize; ++i)
      if (data[i] == '\0') {
        text = data;
        break;
      }
  }
  AIC_ReportError(text);
}

i32 DLGSEQ_GameState(u32 at) {
  // Zero is also the answer when the read writes nothing, so the presence tests in DLGSEQ_Register
  // then skip that listener.
  i32 value = 0;
  if (const u32 state = DLGSEQ_Refs().gameState) MOD_ReadOtherVar(state, at, &value, 4);
  return value;
}

void DLGSEQ_SetGameState(u32 at, i32 value) {
  if (const u32 state = DLGSEQ_Refs().gameState) MOD_WriteOtherVar(state, at, &value, 4);
}

bool DLGSEQ_StoryBit(i32 bit) {
  i32 out = 0;
  Global_GetGameStateBit(MOD_Object(DLGSEQ_Refs().global), &out, bit);
  return out != 0;
}

// Story bits are only ever set through here; this code has no call that clears one.
void DLGSEQ_SetStoryBit(i32 bit) { Global_SetGameStateBit(MOD_Object(DLGSEQ_Refs().global), bit, 1); }

bool DLGSEQ_HeroAvailable(const DLGSEQ_tdst_Scene& s) {
  i32 out = 0;
  Tarvek_IsAvailable(MOD_Object(s.hero), &out);
  // Only the exact value 1 counts; another non-zero answer is taken as not available.
  return out == 1;
}

// Needs DLGSEQ_StartClock to have written the same position first, otherwise the time is measured
// from whatever float lies there.
bool DLGSEQ_Since(const DLGSEQ_tdst_Scene& s, u32 at, float seconds) {
  return AI_EvalFunc_TIMEElapsed_C(MOD_GetFloat(s.v, at), seconds) != 0;
}

void DLGSEQ_StartClock(const DLGSEQ_tdst_Scene& s, u32 at) { MOD_SetFloat(s.v, at, AI_EvalFunc_TIMEGet_C()); }

OBJ_tdst_GameObject* DLGSEQ_Ref(const DLGSEQ_tdst_Scene& s, u32 at) { return MOD_Object(MOD_GetObjectWord(s.v, at)); }
