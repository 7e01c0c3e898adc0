// The Global model's variables, its set-up function, its two effect
// functions and its small service procedures.
#include "models/managers/global/global.h"

#include <initializer_list>

#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_ino.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_world.h"
#include "models/managers/game_interface/game_interface.h"
#include "models/managers/menus/menus.h"
#include "models/managers/global/global_refs.h"
#include "models/hero/tarvek/tarvek.h"

namespace {

using K = MOD_VarKind;

// Lays out the Global object's variables and implements the services other models call on it.
// Global_fn_Init resets the input state, fills the particle tables and gives its track to the
// input function. The procedures take the Global object, and nearly all open a MOD_ProcFrame on it
// before reaching the shared variable block; without that block they leave it alone, and those
// that query it answer 0. The factory delays and the hero hold only advance when their
// Global_Update procedures are called, so these have to keep running.
const MOD_tdst_VarLayout kLayout[] = {
    {4, K::Array1, K::Float, {2, 0}, "mf_PrevStick2Norm"},
    {16, K::Array1, K::Vector, {2, 0}, "mv_PrevStick2"},
    {44, K::Array1, K::Vector, {2, 0}, "mv_StickSample"},
    {72, K::Array1, K::Float, {2, 0}, "mf_StickSampleOldNorm"},
    {84, K::Array2, K::Float, {2, 16}, "mf_ButtonReleaseTime"},
    {220, K::Array1, K::Vector, {2, 0}, "mv_StickSampleOld"},
    {248, K::Array1, K::Float, {2, 0}, "mf_StickChangeTime"},
    {264, K::Int, K::Int, {}, "mi_WaitRelease"},
    {268, K::Float, K::Float, {}, "mf_HeroHoldTime"},
    {272, K::Array1, K::Float, {2, 0}, "mf_StickSampleNorm"},
    {284, K::Array2, K::Float, {2, 16}, "mf_ButtonPressTime"},
    {420, K::Array1, K::Float, {2, 0}, "mf_PrevStickNorm"},
    {432, K::Array1, K::Int, {2, 0}, "mi_StickChanging"},
    {444, K::Array1, K::Vector, {2, 0}, "mv_PrevStick"},
    {472, K::Int, K::Int, {}, "mi_Type14EffectId"},
    {476, K::Float, K::Float, {}, "mf_EndFadeTime"},
    {480, K::Int, K::Int, {}, "mi_FrameReset"},
    {484, K::Array1, K::Vector, {2, 0}, "mv_Stick"},
    {512, K::Int, K::Int, {}, "mi_EndActionMap"},
    {516, K::Int, K::Int, {}, "mi_RestartCinematic"},
    {520, K::Int, K::Int, {}, "mi_EndAction"},
    {524, K::Int, K::Int, {}, "mi_Trace"},
    {528, K::Int, K::Int, {}, "mi_DebugMask"},
    {532, K::Int, K::Int, {}, "mi_FlashCountdown"},
    {536, K::Array1, K::Float, {2, 0}, "mf_Stick2Norm"},
    {548, K::Int, K::Int, {}, "mi_SequenceCount"},
    {552, K::Float, K::Float, {}, "mf_FlashTime"},
    {560, K::Int, K::Int, {}, "mi_FactoryStoreDelay"},
    {564, K::Array1, K::Object, {6, 0}, "mo_WeaponHitParticles"},
    {592, K::Int, K::Int, {}, "mi_Type11EffectId"},
    {596, K::Int, K::Int, {}, "mi_EndDone"},
    {600, K::Array1, K::Vector, {2, 0}, "mv_Stick2"},
    {628, K::Array1, K::Object, {5, 0}, "mo_Type2Particles"},
    {652, K::Int, K::Int, {}, "mi_Flags"},
    {656, K::Array1, K::Float, {2, 0}, "mf_StickNorm"},
    {668, K::Int, K::Int, {}, "mi_FactoryResetDelay"},
    {672, K::Float, K::Float, {}, "mf_InputBlockTime"},
    {676, K::Array2, K::Object, {5, 2}, "mo_FootStepParticles"},
    {724, K::Array2, K::Object, {5, 2}, "mo_Type3Particles"},
    {772, K::Int, K::Int, {}, "mi_StageEdge"},
    {776, K::Float, K::Float, {}, "mf_MapChangeTime"},
    {780, K::Int, K::Int, {}, "mi_FlashEffectId"},
    {784, K::Int, K::Int, {}, "mi_StageRequest"},
};

constexpr i32 kPriority = 1;
constexpr i32 kInputOn = 1;
constexpr MATH_tdst_Vector kZero{0.0f, 0.0f, 0.0f};

// The Global object's variables inside a frame on it (null without them).
Global_tdst_Vars* VarsOf(const MOD_ProcFrame& frame) { return Global_Vars(frame.Instance()); }

// Switches the hero's input through the cached hero key; the hero hold uses it for both taking and
// giving back control.
void SetControl(i32 on) { Tarvek_SetInputEnabled(MOD_Object(Global_Refs().hero), on); }

// One countdown step: the action runs on the run that finds 1, and the
// counter ends at -1.
void CountDown(i32* counter, void (*action)()) {
  // Zero and below mean that nothing is counting. A delay of 3 goes to 2, then 1, then 0 with the
  // action on the third run, and rests at -1. A counter set to 0 stays there and runs nothing.
  if (*counter <= 0) return;
  --*counter;
  if (*counter == 0) {
    // The counter still holds 0 while the action runs, so Global_IsFactoryStoreIdle reports idle
    // only after the store call has returned.
    action();
    --*counter;
  }
}

// The set-up both effects share. It works on an id, so the effect must have been created first,
// and it makes the owning object the effect's graphic object as well.
void SetupEffect(OBJ_tdst_GameObject* object, i32 id) {
  AI_EvalFunc_GFXSetFlag_C(object, id, 0, 1);
  AI_EvalFunc_GFXSetFlag_C(object, id, 3, 1);
  AI_EvalFunc_GFXSetFlag_C(object, id, 4, 0);
  AI_EvalFunc_GFXSetFlag_C(object, id, 2, 1);
  AI_EvalFunc_GFXSetGraphicObject_C(object, id, object, -1);
}

}  // namespace

// The rows must agree with Global_tdst_Vars, which is laid over the same buffer. Each array takes
// one word per dimension on top of its elements: mf_ButtonReleaseTime has 2 * 16 floats, 128
// bytes, plus 8, which leads from position 84 to 220.
const MOD_tdst_Model GLOBAL_gst_Model = {"Global", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// Does its lookups only when the stamp asks for them. Objects are stored as words, which
// Global_fn_Init can copy straight into the particle tables; the last two entries are functions.
void Global_tdst_Refs::Resolve() {
  if (!stamp.MustResolve()) return;
  gameState = MOD_ResolveObject(GLOBAL_C_GameStateKey);
  hero = MOD_ResolveObject(0xcc000431u);
  interfaceMenu = MOD_ResolveObject(0x0e0001f6u);
  actorManager = MOD_ResolveObject(0x08002717u);
  extraWeaponHit = MOD_ResolveObject(0x2e005836u);
  p4f22 = MOD_ResolveObject(0x2e004f22u);
  p4f59 = MOD_ResolveObject(0x2e004f59u);
  p587a = MOD_ResolveObject(0x2e00587au);
  p5865 = MOD_ResolveObject(0x2e005865u);
  p104fb = MOD_ResolveObject(0x2e0104fbu);
  p10502 = MOD_ResolveObject(0x2e010502u);
  p584c = MOD_ResolveObject(0x2e00584cu);
  p5831 = MOD_ResolveObject(0x2e005831u);
  p586f = MOD_ResolveObject(0x2e00586fu);
  p4f2d = MOD_ResolveObject(0x2e004f2du);
  p10ecf = MOD_ResolveObject(0x2e010ecfu);
  p10ecd = MOD_ResolveObject(0x2e010ecdu);
  p10eca = MOD_ResolveObject(0x2e010ecau);
  p4f38 = MOD_ResolveObject(0x2e004f38u);
  interfaceScreen = MOD_ResolveObject(0x0e00027fu);
  camera = MOD_ResolveObject(0xcc000403u);
  restartWorldOf = MOD_ResolveObject(0xbb0000ddu);
  updateInput = MOD_ResolveFunction(0xbb000039u);
  mapChange = MOD_ResolveFunction(0xbb00003bu);
}

// Every call checks the stamp, so the cache should be fetched here at each use. The returned
// reference stays valid, but its fields can change at a later call.
Global_tdst_Refs& Global_Refs() {
  static Global_tdst_Refs s_refs;
  s_refs.Resolve();
  return s_refs;
}

int Global_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  Global_tdst_Refs& r = Global_Refs();
  AI_EvalFunc_AISetPriority_C(object, kPriority);
  // Also sets mi_WaitRelease, so the input function starts out waiting for pad 0 to be idle.
  Global_ResetInput(object);
  if (Global_tdst_Vars* v = Global_Vars(AI_gpst_CurrentInstance)) {
    // These local tables are indexed kind first and slot second, the other way round from the
    // accessors used below. Row 1, for example, is footstep index 2: p4f59 goes to slot 0 and
    // p4f22 to slot 1. An entry of 0 holds no object key.
    const u32 footSteps[GLOBAL_C_FootStepKinds][2] = {{r.p4f22, 0}, {r.p4f59, r.p4f22}, {r.p587a, 0}, {r.p5865, 0}, {0, 0}};
    const u32 type2[GLOBAL_C_FootStepKinds] = {r.p104fb, r.p104fb, r.p10502, 0, 0};
    const u32 weaponHits[GLOBAL_C_WeaponHitKinds] = {r.p4f22, r.p4f59, r.p584c, r.p5831, r.p586f, r.p587a};
    const u32 type3[GLOBAL_C_FootStepKinds][2] = {{r.p4f2d, 0}, {r.p10ecf, 0}, {r.p10ecd, 0}, {r.p10eca, 0}, {r.p4f2d, r.p4f38}};
    for (i32 i = 0; i < GLOBAL_C_FootStepKinds; ++i)
      for (i32 slot = 0; slot < 2; ++slot) {
        v->mo_FootStepParticles(slot, i).ul_Word = footSteps[i][slot];
        v->mo_Type3Particles(slot, i).ul_Word = type3[i][slot];
      }
    for (i32 i = 0; i < GLOBAL_C_FootStepKinds; ++i) v->mo_Type2Particles[i].ul_Word = type2[i];
    for (i32 i = 0; i < GLOBAL_C_WeaponHitKinds; ++i) v->mo_WeaponHitParticles[i].ul_Word = weaponHits[i];
  }
  AI_EvalFunc_INOSetFlag_C(kInputOn);
  // Comes last because it puts the input function on the track this set-up runs on; tables and
  // input state have to be ready by then.
  AI_EvalFunc_AITrackCurChange_C(r.updateInput);
  return MOD_C_Done;
}

int Global_fn_CreateType11Effect() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  Global_tdst_Vars* v = Global_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Removes the effect of an earlier call before its id is overwritten, so calling this again
  // replaces the effect.
  AI_EvalFunc_GFXDestroy_C(object, v->mi_Type11EffectId);
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(object, 11, 0);
  v->mi_Type11EffectId = id;
  SetupEffect(object, id);
  // The constant does not fit a positive i32, so the cast passes on its bit pattern.
  AI_EvalFunc_GFXSetInt_C(object, id, 11100, static_cast<i32>(0xff000000u));
  AI_EvalFunc_GFXSetInt_C(object, id, 11101, 0);
  const float floats[] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  // The array position gives the parameter number: floats[0] goes to 11000 and floats[5] to 11005.
  // Reordering the list would change which parameter gets which value.
  for (i32 i = 0; i < 6; ++i) AI_EvalFunc_GFXSetFloat_C(object, id, 11000 + i, floats[i]);
  return MOD_C_Done;
}

int Global_fn_CreateType14Effect() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  Global_tdst_Vars* v = Global_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const i32 id = AI_EvalFunc_GFXCreateWithId_C(object, 14, 1);
  v->mi_Type14EffectId = id;
  SetupEffect(object, id);
  AI_EvalFunc_GFXSetInt_C(object, id, 14100, 258);
  AI_EvalFunc_GFXSetInt_C(object, id, 14101, static_cast<i32>(0xff000000u));
  const float floats[] = {0.0f, 0.15f, 1.0f, 0.85f, 0.0f, 0.5f, 0.5f};
  // Numbered like the type 11 floats, here from 14000 to 14006, so 0.85 at position 3 goes to
  // 14003.
  for (i32 i = 0; i < 7; ++i) AI_EvalFunc_GFXSetFloat_C(object, id, 14000 + i, floats[i]);
  return MOD_C_Done;
}

void Global_SetFlags(OBJ_tdst_GameObject* global, i32 set, i32 clear) {
  MOD_ProcFrame frame(global);
  // Sets before it clears, so a bit named in both arguments ends up clear. With flags 1, set 6 and
  // clear 2 the word becomes 7 and then 5.
  if (Global_tdst_Vars* v = VarsOf(frame)) v->mi_Flags = (v->mi_Flags | set) & ~clear;
}

// One matching bit is enough: flags 4 with mask 6 gives 1. Callers that need all bits of a mask
// must test them one by one.
void Global_TestFlags(OBJ_tdst_GameObject* global, i32* out, i32 mask) {
  MOD_ProcFrame frame(global);
  const Global_tdst_Vars* v = VarsOf(frame);
  *out = v && (v->mi_Flags & mask) != 0 ? 1 : 0;
}

void Global_TestDebugMask(OBJ_tdst_GameObject* global, i32* out, i32 mask) {
  MOD_ProcFrame frame(global);
  const Global_tdst_Vars* v = VarsOf(frame);
  *out = v && (v->mi_DebugMask & mask) != 0 ? 1 : 0;
}

// The bit number wraps at 32, so 33 reads bit 1. Bit 31 comes back as a negative number, so
// callers should compare the result with 0 and not test for a positive value.
void Global_GetGameStateBit(OBJ_tdst_GameObject* global, i32* out, i32 bit) {
  MOD_ProcFrame frame(global);
  *out = static_cast<i32>(static_cast<u32>(Global_GameStateInt(GLOBAL_C_GsStateBits)) & (1u << (bit & 31)));
}

void Global_SetGameStateBit(OBJ_tdst_GameObject* global, i32 bit, i32 set) {
  MOD_ProcFrame frame(global);
  // The mask is built unsigned, which keeps the shift well defined for bit 31.
  const u32 mask = 1u << (bit & 31);
  u32 bits = static_cast<u32>(Global_GameStateInt(GLOBAL_C_GsStateBits));
  bits = set ? bits | mask : bits & ~mask;
  // Writes the whole word back, so the other 31 bits keep the values just read. Without a
  // game-state object the write does nothing.
  Global_SetGameStateInt(GLOBAL_C_GsStateBits, static_cast<i32>(bits));
}

// Counts instead of setting a flag, so sequences can overlap: Global_IsSequenceRunning gives 1
// until each one has been matched by a Global_DecSequenceCount.
void Global_IncSequenceCount(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  if (Global_tdst_Vars* v = VarsOf(frame)) ++v->mi_SequenceCount;
}

void Global_DecSequenceCount(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = VarsOf(frame);
  // Stops at 0, so a surplus end cannot cancel out a sequence that starts later.
  if (v && v->mi_SequenceCount > 0) --v->mi_SequenceCount;
}

void Global_IsSequenceRunning(OBJ_tdst_GameObject* global, i32* out) {
  MOD_ProcFrame frame(global);
  const Global_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_SequenceCount > 0 ? 1 : 0;
}

// The one procedure that leaves the context globals alone.
void Global_SetFactoryStoreDelay(OBJ_tdst_GameObject* global, i32 runs) {
  // Finds the instance from the object itself and not from the current context. The value counts
  // calls of Global_UpdateFactoryStore, not seconds.
  if (Global_tdst_Vars* v = Global_Vars(AIC_GetObjectInstance(plat::PtrToWord(global)))) v->mi_FactoryStoreDelay = runs;
}

void Global_IsFactoryStoreIdle(OBJ_tdst_GameObject* global, i32* out) {
  MOD_ProcFrame frame(global);
  const Global_tdst_Vars* v = VarsOf(frame);
  *out = v && v->mi_FactoryStoreDelay < 0 ? 1 : 0;
}

void Global_UpdateFactoryStore(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  if (Global_tdst_Vars* v = VarsOf(frame)) CountDown(&v->mi_FactoryStoreDelay, AI_EvalFunc_FACTStoreAll_C);
}

void Global_UpdateFactoryReset(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  if (Global_tdst_Vars* v = VarsOf(frame)) CountDown(&v->mi_FactoryResetDelay, AI_EvalFunc_FACTReset_C);
}

// Separates the start of a request from its continuation. Requests of 0, 1, 1, 1, 0 on successive
// runs give edges of 0, 1, 2, 2, 0; a run with no request in between is needed to see 1 again.
void Global_UpdateStageEdge(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = VarsOf(frame);
  if (!v) return;
  if (!v->mi_StageRequest)
    v->mi_StageEdge = 0;
  else
    v->mi_StageEdge = v->mi_StageEdge == 0 ? 1 : 2;
}

void Global_HoldHeroFor(OBJ_tdst_GameObject* global, float seconds) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = VarsOf(frame);
  // Only a longer hold replaces the one under way: with 1.5 seconds left, a request for 1 second
  // is ignored and one for 2 seconds restarts at 2. With no hold running, zero or negative times
  // do nothing.
  if (!v || !(v->mf_HeroHoldTime < seconds)) return;
  SetControl(0);
  v->mf_HeroHoldTime = seconds;
}

// Counts the hold down by the frame time and gives control back on the run that reaches 0. With no
// hold it returns early, so it does not touch control that other code has set.
void Global_UpdateHeroHold(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = VarsOf(frame);
  if (!v || v->mf_HeroHoldTime <= 0.0f) return;
  // A running sequence or a non-zero display value ends the hold early, and control is left as it
  // stands.
  if (v->mi_SequenceCount > 0 || AI_EvalFunc_WORGetDisplayFloat_C() != 0.0f) {
    v->mf_HeroHoldTime = 0.0f;
    return;
  }
  v->mf_HeroHoldTime -= AI_EvalFunc_TIMEGetDt_C();
  // Lands on exactly 0, which the comparison below relies on. With 0.02 left and a step of 0.03,
  // the -0.01 becomes 0 and control returns on this run; without this it would be switched off
  // again.
  if (v->mf_HeroHoldTime < 0.0f) v->mf_HeroHoldTime = 0.0f;
  SetControl(v->mf_HeroHoldTime == 0.0f ? 1 : 0);
}

// Gives 0 for every case it cannot read. Global_ResetInput writes 0 into the table too, so 0 also
// stands for no press since the last reset. The arguments come pad first, while the table is
// indexed button first.
void Global_fn_fGetButtonPressTime(OBJ_tdst_GameObject* global, float* out, i32 pad, i32 button) {
  MOD_ProcFrame frame(global);
  *out = 0.0f;
  Global_tdst_Vars* v = VarsOf(frame);
  if (button >= GLOBAL_C_Buttons) {
    MOD_Report("Global->fn_fGetButtonPressTime : Button ID is greater than C_Max_Buttons");
    return;
  }
  // A negative button or a pad without a column reads nothing.
  if (!v || button < 0 || pad < 0 || pad >= GLOBAL_C_Pads) return;
  *out = v->mf_ButtonPressTime(button, pad);
}

// Clears the stick and button history of both pads together, so no old value is left to compare
// with a new one. The time tables go to 0 as well, which loses the press and release times
// recorded so far.
void Global_ResetInput(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = VarsOf(frame);
  if (v) {
    for (i32 p = 0; p < GLOBAL_C_Pads; ++p) {
      for (MOD_tdst_Array1<MATH_tdst_Vector, 2>* a :
           {&v->mv_Stick, &v->mv_StickSample, &v->mv_PrevStick, &v->mv_StickSampleOld, &v->mv_Stick2, &v->mv_PrevStick2})
        (*a)[p] = kZero;
      for (MOD_tdst_Array1<float, 2>* a : {&v->mf_StickNorm, &v->mf_PrevStickNorm, &v->mf_StickSampleNorm,
                                           &v->mf_StickSampleOldNorm, &v->mf_StickChangeTime, &v->mf_Stick2Norm,
                                           &v->mf_PrevStick2Norm})
        (*a)[p] = 0.0f;
      v->mi_StickChanging[p] = 0;
      for (i32 b = 0; b < GLOBAL_C_Buttons; ++b) {
        v->mf_ButtonPressTime(b, p) = 0.0f;
        v->mf_ButtonReleaseTime(b, p) = 0.0f;
      }
    }
  }
  // Runs even when the variables are not available, which is why v is tested again for the line
  // after it.
  AI_EvalFunc_INOReadKey_C(-1);
  if (v) v->mi_WaitRelease = 1;
}

void Global_OpenInterfaceMenu(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  // The menu is looked up while the frame on the Global object is open, and the menu's own model
  // does the opening.
  InterfaceMenu_Open(MOD_Object(Global_Refs().interfaceMenu));
}

void Global_SaveGameRequest(OBJ_tdst_GameObject* global) {
  MOD_ProcFrame frame(global);
  MOD_Report("AI Warning: Savegame request");
}
