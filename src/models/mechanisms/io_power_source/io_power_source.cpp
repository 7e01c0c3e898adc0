/*
 * Runs a power source through routines that share one block of variables, reached by byte offset.
 * Init clears the taken time and effect slots, Setup picks the amount and the track 2 routine by
 * kind, and Restore loads the stored taken state before showing or hiding the source. Listen then
 * handles messages; a taken message moves track 2 from Glow to FadeOut, which hands over to
 * Expire, which executes Cleanup. TakenTime links these steps: non-zero means taken, and it is
 * also the clock of the fade and of the wait after it. The procedures at the end let other objects
 * query, claim, draw from and store a source.
 */
#include "models/mechanisms/io_power_source/io_power_source.h"

#include <array>
#include <cmath>

#include "ai/library/ai_color.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera_manager/camera_manager.h"
#include "models/mechanisms/io_listener_hub/io_listener_hub.h"

namespace {

constexpr i32 kFactInteger = 0x20;
constexpr u32 kTypeFlag = 0x4000;
constexpr u32 kBehaviourParts = 0x2000, kGenerated = 0x20000;
// Event for which Restore installs Cleanup as a reflex of the source on itself.
constexpr i32 kRemovedEvent = 6;
constexpr i32 kSwitchId = 2, kOffId = 111, kSaveId = 7, kSaveType = 1;
// Message types that Listen and FadeOut use together with id 2 (kSwitchId); an incoming 215 under
// another id is ignored.
constexpr i32 kTakenType = 215, kOnType = 206, kOffType = 207, kGoneType = 223;
constexpr i32 kSoundVolume = 15;
constexpr i32 kEffectOff = 0x40000, kBurstOff = 0x40;
// Bits kept in FadePhase. FadeOut runs repeatedly, and these bits make its two starting steps
// happen once per fade.
constexpr i32 kStartApplied = 0x1, kBurstStarted = 0x2;
// Colour word fields of the type-23 modifier.
constexpr i32 kColour0 = 0, kColour2 = 2;

using K = MOD_VarKind;
// Describes the variable block by offset and kind. The array size must follow the row count: a
// surplus row fails to compile, a missing one leaves a zeroed entry. A vector takes 12 bytes, so
// BasePosition at 96 ends where FadePhase starts at 108.
constexpr std::array<MOD_tdst_VarLayout, 24> kLayout = {{
    {IOPOWER_C_LayerIndex, K::Int, K::Int, {}, "mi_LayerIndex"},
    {IOPOWER_C_Claimed, K::Int, K::Int, {}, "mi_Claimed"},
    {IOPOWER_C_GlowTime, K::Float, K::Float, {}, "mf_GlowTime"},
    {IOPOWER_C_Removed, K::Int, K::Int, {}, "mi_Removed"},
    {IOPOWER_C_TakenTime, K::Float, K::Float, {}, "mf_TakenTime"},
    {IOPOWER_C_HoverClock, K::Float, K::Float, {}, "mf_HoverClock"},
    {IOPOWER_C_EmptyListener, K::Object, K::Object, {}, "mo_EmptyListener"},
    {IOPOWER_C_PulsePhase, K::Float, K::Float, {}, "mf_PulsePhase"},
    {IOPOWER_C_PulseScaleB, K::Float, K::Float, {}, "mf_PulseScaleB"},
    {IOPOWER_C_PulseScaleA, K::Float, K::Float, {}, "mf_PulseScaleA"},
    {IOPOWER_C_Relay, K::Object, K::Object, {}, "mo_Relay"},
    {IOPOWER_C_Kind, K::Int, K::Int, {}, "mi_Kind"},
    {IOPOWER_C_ClearedAtSetup, K::Int, K::Int, {}, "mi_ClearedAtSetup"},
    {IOPOWER_C_ModifierObject, K::Object, K::Object, {}, "mo_ModifierObject"},
    {IOPOWER_C_FadeEffect1, K::Object, K::Object, {}, "mo_FadeEffect1"},
    {IOPOWER_C_FadeEffect2, K::Object, K::Object, {}, "mo_FadeEffect2"},
    {IOPOWER_C_FadeEffect3, K::Object, K::Object, {}, "mo_FadeEffect3"},
    {IOPOWER_C_BurstObject, K::Object, K::Object, {}, "mo_BurstObject"},
    {IOPOWER_C_PulseTime, K::Float, K::Float, {}, "mf_PulseTime"},
    {IOPOWER_C_Amount, K::Float, K::Float, {}, "mf_Amount"},
    {IOPOWER_C_HoverDivisor, K::Float, K::Float, {}, "mf_HoverDivisor"},
    {IOPOWER_C_Owner, K::Int, K::Int, {}, "mk_owner"},
    {IOPOWER_C_BasePosition, K::Vector, K::Vector, {}, "mv_BasePosition"},
    {IOPOWER_C_FadePhase, K::Int, K::Int, {}, "mi_FadePhase"},
}};

// Object words rather than pointers; MOD_Object turns a word into an object at the moment of use.
struct Refs {
  u32 hub = 0, cameraManager = 0;
  std::array<u32, 5> templates{};
};
// One cache shared by all sources. The keys are looked up again when the stamp asks for it, so
// fetch the words through this function instead of keeping copies.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hub = MOD_ResolveObject(IOHUB_C_ObjectKey);
    s_refs.cameraManager = MOD_ResolveObject(CAM_C_ManagerKey);
    for (size_t i = 0; i < s_refs.templates.size(); ++i)
      s_refs.templates[i] = MOD_ResolveObject(IOPOWER_C_EffectTemplates[i]);
  }
  return s_refs;
}
OBJ_tdst_GameObject* Hub() { return MOD_Object(Resolved().hub); }

// Starts from zero, so the result is defined even when the call writes nothing.
MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// Zero is the marker for not taken, so code that restarts the taken clock must store a non-zero
// time.
bool Taken(const MOD_tdst_ObjectVars& s) { return s.Float(IOPOWER_C_TakenTime) != 0.0f; }

// The alpha of a colour: the factor times the full value, cut toward zero.
i32 Alpha(float factor, float full) { return MOD_FloatArgToInt(factor * full); }
// The first and third components are fixed; callers vary the green part and the alpha.
u32 Glow(i32 green, i32 alpha) { return AI_EvalFunc_COLORMake_C(176, green, 146, alpha); }

// Leaves the hub when the level runs it.
void LeaveHub(OBJ_tdst_GameObject* source) {
  if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_UnregisterObject(Hub(), IOPOWER_C_HubType, source);
}

// Reads the engine's current object and instance, so it fits table routines. The procedures below
// receive a source as argument and open a MOD_ProcFrame or look up its instance instead.
MOD_tdst_ObjectVars Current() { return {AI_gpst_CurrentGameObject, IO_PowerSource_Vars(AI_gpst_CurrentInstance)}; }

// Kind 2: the five effect copies around the base position, the glow off,
// the particle object linked to itself just below the base.
void CreateEffects(const MOD_tdst_ObjectVars& s, const MATH_tdst_Vector& base) {
  const Refs& refs = Resolved();
  // Templates and slots are paired by index: entry 0 fills the modifier slot and entry 4 the burst
  // slot. Reordering one array without the other would put effects into the wrong roles.
  for (size_t i = 0; i < refs.templates.size(); ++i) {
    OBJ_tdst_GameObject* copy = AI_EvalFunc_OBJDuplicate_C(MOD_Object(refs.templates[i]), &base, s.o);
    if (copy) AI_EvalFunc_OBJMoveToGlobalWorld_C(copy);
    s.SetObj(IOPOWER_C_EffectSlots[i], copy);
  }
  OBJ_tdst_GameObject* glow = s.Obj(IOPOWER_C_ModifierObject);
  // Parameters 0, 3 and 4 and both colour words start at zero because Glow raises exactly these
  // from nothing.
  AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 10, 1.0f);
  for (i32 p : {0, 3, 4}) AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, p, 0.0f);
  AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour2, 0);
  AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour0, 0);
  for (u32 at : {IOPOWER_C_FadeEffect1, IOPOWER_C_FadeEffect2, IOPOWER_C_FadeEffect3, IOPOWER_C_BurstObject})
    AI_EvalFunc_GRODuplicate_C(s.Obj(at));
  for (u32 at : {IOPOWER_C_FadeEffect1, IOPOWER_C_FadeEffect2, IOPOWER_C_FadeEffect3})
    AI_EvalFunc_GROSetFlags_C(s.Obj(at), 0, kEffectOff);
  OBJ_tdst_GameObject* burst = s.Obj(IOPOWER_C_BurstObject);
  AI_EvalFunc_GROSetFlags_C(burst, 0, kBurstOff);
  AI_EvalFunc_GROSetSetting_C(burst, 0, s.Word(IOPOWER_C_BurstObject));
  AI_EvalFunc_GROSetParam_C(burst, 23, base.z - 0.16f);
}

}  // namespace

// Points into kLayout, which has static storage, so the pointer stays valid for the whole run.
const MOD_tdst_Model IOPOWER_gst_Model = {"IO_PowerSource", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_PowerSource_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOPOWER_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int IO_PowerSource_fn_Init() {
  const MOD_tdst_ObjectVars s = Current();
  // Comes before the variable check, so a source without variables still receives messages; Listen
  // drains them in that case.
  AI_EvalFunc_MSGActivate_C(s.o);
  if (!s) return MOD_C_Done;
  s.SetFloat(IOPOWER_C_TakenTime, 0.0f);
  // Only kind 2 fills these slots later. For the other kinds they stay null, which is what the
  // slot loops in Listen, Hover and Cleanup test for. Running Init after Setup would lose the
  // handles of the copies.
  for (u32 at : IOPOWER_C_EffectSlots) s.SetObj(at, nullptr);
  // The diagnostic carries the routine's name. The object's own key is not
  // known here: every set owner key differs.
  const i32 owner = s.Int(IOPOWER_C_Owner);
  if (owner == -1 || owner != ReturnMinusOne(s.o)) AIC_ReportError("IO_PowerSource_fn_Init", s.o);
  return MOD_C_Done;
}

// Must follow Init, which empties the slots filled here, and precede Restore, which may stop the
// Glow track started here.
int IO_PowerSource_fn_Setup() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  const MATH_tdst_Vector base = PositionOf(s.o);
  s.SetVec(IOPOWER_C_BasePosition, base);
  s.SetFloat(IOPOWER_C_PulseScaleA, 0.8f);
  s.SetFloat(IOPOWER_C_PulseScaleB, 1.2f);
  // A phase of 1 makes the first Hover call finish a pulse at once: it shows scale 1.2, swaps the
  // two ends, and the next pulse shrinks from 1.2 to 0.8.
  s.SetFloat(IOPOWER_C_PulsePhase, 1.0f);
  s.SetInt(IOPOWER_C_FadePhase, 0);
  const i32 kind = s.Int(IOPOWER_C_Kind);
  // Kind 2 returns early; falling through to the end would stop track 2 just after Glow was put on
  // it.
  if (kind == 2) {
    CreateEffects(s, base);
    s.SetFloat(IOPOWER_C_Amount, 1.0f);
    s.SetInt(IOPOWER_C_ClearedAtSetup, 0);
    // Glow measures its rise from this time, so it is set before the track changes.
    s.SetFloat(IOPOWER_C_GlowTime, AI_EvalFunc_TIMEGet_C());
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<IOPOWER_C_GlowKey>());
    return MOD_C_Done;
  }
  if (kind == 0) {
    AIC_ReportError("IO_PowerSource_fn_Setup", s.o);
    AIC_ReportError("IO_PowerSource_fn_Setup", s.o);
    s.SetFloat(IOPOWER_C_Amount, 50.0f);
  } else if (kind == 1) {
    s.SetFloat(IOPOWER_C_Amount, -1.0f);
  } else if (kind == 3) {
    s.SetFloat(IOPOWER_C_Amount, 1.0f);
    s.SetInt(IOPOWER_C_ClearedAtSetup, 0);
  }
  // Reached by the kinds other than 2. A kind outside 0 to 3 also arrives here, with its amount
  // left as it was.
  AI_EvalFunc_OBJSetTypeFlags_C(s.o, kTypeFlag, 0);
  AI_EvalFunc_AITrackStop_C(2);
  return MOD_C_Done;
}

int IO_PowerSource_fn_Restore() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  // Must come first: it may set TakenTime, and the branch below depends on that.
  IO_PowerSource_LoadState(s.o);
  if (!Taken(s)) {
    AI_EvalFunc_OBJHide_C(s.o, 0);
    // An untaken source enters the hub here, which is how it can be found; a taken one stays
    // hidden and unregistered.
    if (IO_ListenerHub_IsEnabled()) IO_ListenerHub_RegisterObject(Hub(), IOPOWER_C_HubType, s.o);
  } else {
    AI_EvalFunc_OBJHide_C(s.o, 1);
    // Stops the Glow that Setup started, since the source is already hidden.
    AI_EvalFunc_AITrackStop_C(2);
  }
  // Installed for taken sources too, so they go on handling save and off messages.
  AI_EvalFunc_AITrackChange_C(0, MOD_FunctionOfKey<IOPOWER_C_ListenKey>());
  AI_EvalFunc_AIReflexAdd_C(s.o, s.o, kRemovedEvent, MOD_FunctionOfKey<IOPOWER_C_CleanupKey>());
  return MOD_C_Done;
}

// Empties the message queue and acts on the ids it knows. At most 256 messages are handled per
// call, which bounds the loop if new ones keep arriving.
int IO_PowerSource_fn_Listen() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return AIC_DrainMessages();
  // Newest first. After the off message the source may be gone: nothing of
  // it is read again.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(s.o) != 0 && guard < 256; ++guard) {
    const AI_tdst_Message* m = AI_EvalFunc_MSGGetNext_C(s.o);
    if (!m) break;
    if (m->i_Id == kOffId) {
      s.SetInt(IOPOWER_C_Removed, 1);
      // The source leaves the hub before it is destroyed, so the hub is not left holding a
      // destroyed object.
      IO_ListenerHub_UnregisterObject(Hub(), IOPOWER_C_HubType, s.o);
      const u32 result = AI_EvalFunc_OBJDestroy_C(s.o);
      if (MOD_PassOn(result)) return static_cast<int>(result);
    } else if (m->i_Id == kSwitchId && m->i_Type == kTakenType) {
      // Other kinds ignore the message, and so does a source already taken: a repeat would restart
      // the fade clock. The continue goes on to the next message.
      if (s.Int(IOPOWER_C_Kind) != 2 || Taken(s)) continue;
      // Leaving the hub at the start of the fade keeps a source that is fading from being offered
      // again.
      LeaveHub(s.o);
      for (u32 at : IOPOWER_C_EffectSlots) {
        OBJ_tdst_GameObject* effect = s.Obj(at);
        if (effect && AI_EvalFunc_OBJTestIdentityFlags_C(effect, kBehaviourParts))
          AI_EvalFunc_OBJSetModifierInactive_C(effect, kSoundVolume, -1, 1);
      }
      // Marks the source as taken and starts the fade clock in one write; it has to be in place
      // before FadeOut first runs.
      s.SetFloat(IOPOWER_C_TakenTime, AI_EvalFunc_TIMEGet_C());
      AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<IOPOWER_C_FadeOutKey>());
    } else if (m->i_Id == kSwitchId && (m->i_Type == kOnType || m->i_Type == kOffType)) {
      // On and off messages are passed to the relay with their type unchanged. Without a relay
      // nothing is sent and no camera zone is activated.
      OBJ_tdst_GameObject* relay = s.Obj(IOPOWER_C_Relay);
      if (!relay) continue;
      AI_EvalFunc_MSGSendId_C(relay, kSwitchId, m->i_Type);
      CAM_Manager_ActivateZone(MOD_Object(Resolved().cameraManager), relay, 0);
    } else if (m->i_Id == kSaveId && m->i_Type == kSaveType) {
      IO_PowerSource_SaveState(s.o);
    }
  }
  return MOD_C_Done;
}

// Moves the source around its base and pulses its scale, giving both results to the effect copies
// so they stay with it.
int IO_PowerSource_fn_Hover() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const float c = s.Float(IOPOWER_C_HoverClock) + dt;
  s.SetFloat(IOPOWER_C_HoverClock, c);
  const float divisor = s.Float(IOPOWER_C_HoverDivisor);
  // Each axis swings by at most 1 / divisor: with 10 that is 0.1 either way. The x and y waves
  // repeat after about 20.9 s, z after about 12.6 s, so the path does not simply circle. At clock
  // 0 the cosine already puts y at its full offset.
  float offset[3] = {std::sin(0.3f * c) / divisor, std::cos(0.3f * c) / divisor, std::sin(0.5f * c) / divisor};
  // A divisor of 0 (or a clock gone wild) would send the source to infinity:
  // such an axis stays at the base.
  for (float& x : offset)
    if (!std::isfinite(x)) x = 0.0f;
  const MATH_tdst_Vector base = s.Vec(IOPOWER_C_BasePosition);
  const MATH_tdst_Vector at{base.x + offset[0], base.y + offset[1], base.z + offset[2]};
  AI_EvalFunc_OBJSetPosition_C(s.o, &at);
  for (u32 slot : IOPOWER_C_EffectSlots)
    if (OBJ_tdst_GameObject* e = s.Obj(slot)) AI_EvalFunc_OBJSetPosition_C(e, &at);

  // With a pulse time of 2 and a frame of 0.5 the phase grows by 0.25; from phase 0, scales 0.8
  // and 1.2 then give 0.75 * 0.8 + 0.25 * 1.2 = 0.9.
  float p = s.Float(IOPOWER_C_PulsePhase) + dt / s.Float(IOPOWER_C_PulseTime);
  // Written as a negated test so that NaN, from a zero frame time over a zero pulse time, also
  // becomes 1.
  if (!(p <= 1.0f)) p = 1.0f;  // a pulse time of 0 ends every pulse at once
  s.SetFloat(IOPOWER_C_PulsePhase, p);
  const float q = p < 0.0f ? 0.0f : p;
  const float a = s.Float(IOPOWER_C_PulseScaleA), b = s.Float(IOPOWER_C_PulseScaleB);
  const float scale = (1.0f - q) * a + q * b;
  // The exact comparison works because of the clamp above. Swapping the ends makes the next pulse
  // run backwards; this frame still shows the scale computed before the swap.
  if (p == 1.0f) {
    s.SetFloat(IOPOWER_C_PulseScaleA, b);
    s.SetFloat(IOPOWER_C_PulseScaleB, a);
    s.SetFloat(IOPOWER_C_PulsePhase, 0.0f);
  }
  const MATH_tdst_Vector size{scale, scale, scale};
  OBJ_SetScale(s.o, &size);
  for (u32 slot : IOPOWER_C_EffectSlots)
    if (OBJ_tdst_GameObject* e = s.Obj(slot)) OBJ_SetScale(e, &size);
  return MOD_C_Done;
}

// For kind 2, raises the glow once over three seconds and then stops; for other kinds, steps
// through the texture layers for as long as it runs.
int IO_PowerSource_fn_Glow() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  if (s.Int(IOPOWER_C_Kind) == 2) {
    // Share of the rise done so far. After 1.5 s it is 0.5, which gives parameter 0 the value
    // 2.616398 and the two alphas 64 and 50.
    float d = (now - s.Float(IOPOWER_C_GlowTime)) / 3.0f;
    if (!(d <= 1.0f)) d = 1.0f;
    OBJ_tdst_GameObject* glow = s.Obj(IOPOWER_C_ModifierObject);
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 0, 5.232796f * d);
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 3, 0.2f * d);
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 4, 0.1f * d);
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour0,
                                   static_cast<i32>(Glow(168, Alpha(d, 128.0f))));
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour2,
                                   static_cast<i32>(Glow(169, Alpha(d, 100.0f))));
    // The clamp makes d exactly 1 at the end, so the last values are written before the track
    // stops.
    if (d == 1.0f) AI_EvalFunc_AITrackStop_C(2);
    return MOD_C_Done;
  }
  // Each layer shows for half a second. The old layer is switched off before the index moves on,
  // and index 3 wraps to 0.
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(IOPOWER_C_GlowTime), 0.5f)) return MOD_C_Done;
  AI_EvalFunc_GEOSetLayerActive_C(s.o, 0, s.Int(IOPOWER_C_LayerIndex), 0);
  s.SetFloat(IOPOWER_C_GlowTime, now);
  i32 layer = s.Int(IOPOWER_C_LayerIndex) + 1;
  if (layer > 3) layer = 0;
  s.SetInt(IOPOWER_C_LayerIndex, layer);
  AI_EvalFunc_GEOSetLayerActive_C(s.o, 0, layer, 1);
  return MOD_C_Done;
}

int IO_PowerSource_fn_Expire() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  // Counts from the end of the fade, not from the pick-up, because FadeOut rewrites TakenTime when
  // it finishes.
  if (!AI_EvalFunc_TIMEElapsed_C(s.Float(IOPOWER_C_TakenTime), 2.0f)) return MOD_C_Done;
  const u32 result = AI_EvalFunc_AIExecute_C(MOD_FunctionOfKey<IOPOWER_C_CleanupKey>());
  // A result that MOD_PassOn accepts is returned at once, before the track is ended.
  if (MOD_PassOn(result)) return static_cast<int>(result);
  AI_EvalFunc_AITrackCurEnd_C();
  return MOD_C_Done;
}

// Reached both through Expire and through the reflex set in Restore, so it has to cope with
// running twice.
int IO_PowerSource_fn_Cleanup() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  IO_PowerSource_SaveState(s.o);
  LeaveHub(s.o);
  for (u32 at : IOPOWER_C_EffectSlots) {
    OBJ_tdst_GameObject* effect = s.Obj(at);
    if (!effect) continue;
    const u32 result = AI_EvalFunc_OBJDestroy_C(effect);
    // Cleared before the result is examined, so a second run does not destroy the same effect
    // again, even if this one returns early.
    s.SetObj(at, nullptr);
    if (MOD_PassOn(result)) return static_cast<int>(result);
  }
  return MOD_C_Done;
}

// Plays the fade on a scale t from 0 to 1 over 2.5 s: up to 0.3 (0.75 s) the effects are switched,
// up to 0.6 (1.5 s) the glow is held at a boost, then the glow sinks while the burst runs, and at
// 1 the source is hidden.
int IO_PowerSource_FadeOut() {
  const MOD_tdst_ObjectVars s = Current();
  if (!s) return MOD_C_Done;
  const float now = AI_EvalFunc_TIMEGet_C();
  const float t = (now - s.Float(IOPOWER_C_TakenTime)) * 0.4f;
  if (t >= 1.0f) {
    AI_EvalFunc_OBJHide_C(s.o, 1);
    IO_ListenerHub_UnregisterObject(Hub(), IOPOWER_C_HubType, s.o);
    if (OBJ_tdst_GameObject* listener = s.Obj(IOPOWER_C_EmptyListener))
      AI_EvalFunc_MSGSendId_C(listener, kSwitchId, kGoneType);
    // Restarts the clock for Expire's two-second wait and keeps the value non-zero, so the source
    // still counts as taken.
    s.SetFloat(IOPOWER_C_TakenTime, now);
    AI_EvalFunc_AITrackChange_C(2, MOD_FunctionOfKey<IOPOWER_C_ExpireKey>());
    return MOD_C_Done;
  }
  const i32 phase = s.Int(IOPOWER_C_FadePhase);
  if (t < 0.3f) {
    // The masks stand in the opposite argument places from CreateEffects, and the phase bit keeps
    // the switch to one call per fade.
    if (!(phase & kStartApplied)) {
      for (u32 at : {IOPOWER_C_FadeEffect1, IOPOWER_C_FadeEffect2, IOPOWER_C_FadeEffect3})
        AI_EvalFunc_GROSetFlags_C(s.Obj(at), kEffectOff, 0);
      AI_EvalFunc_GROSetFlags_C(s.Obj(IOPOWER_C_BurstObject), kBurstOff, 0);
      s.SetInt(IOPOWER_C_FadePhase, phase | kStartApplied);
    }
    return MOD_C_Done;
  }
  OBJ_tdst_GameObject* glow = s.Obj(IOPOWER_C_ModifierObject);
  if (t < 0.6f) {
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 2, 20.0f);
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 1, 12.0f);
    return MOD_C_Done;
  }
  // Falls from 1 at t = 0.6 to 0 at t = 0.8. At t = 0.7 it is 0.5, giving alphas 64 and 100 and 6
  // for parameter 1. From 0.8 on, the else branch holds both colour words at zero.
  const float k = 1.0f - (t - 0.6f) * 5.0f;
  if (k > 0.0f) {
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour0,
                                   static_cast<i32>(Glow(168, Alpha(k, 128.0f))));
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour2,
                                   static_cast<i32>(Glow(168, Alpha(k, 200.0f))));
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 0, k * 5.232796f);
    AI_EvalFunc_MDFType23SetParam_C(glow, IOPOWER_C_GlowModifier, 1, k * 12.0f);
  } else {
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour2, 0);
    AI_EvalFunc_MDFType23SetWord_C(glow, IOPOWER_C_GlowModifier, kColour0, 0);
  }
  OBJ_tdst_GameObject* burst = s.Obj(IOPOWER_C_BurstObject);
  // Places the emitter at the source's current position with the world axes. Done once; later
  // calls only change parameter 33.
  if (!(s.Int(IOPOWER_C_FadePhase) & kBurstStarted)) {
    AI_EvalFunc_GROSetFlags_C(burst, kEffectOff, 0);
    const MATH_tdst_Vector at = PositionOf(s.o);
    const MATH_tdst_Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_GROSetEmitterMatrix_C(burst, &at, &x, &y, &z);
    AI_EvalFunc_GROSetParam_C(burst, 32, 1.0f);
    AI_EvalFunc_GROSetParam_C(burst, 33, 0.0f);
    AI_EvalFunc_GROSetParam_C(burst, 34, 0.2f);
    AI_EvalFunc_GROUpdateSources_C(burst);
    s.SetInt(IOPOWER_C_FadePhase, s.Int(IOPOWER_C_FadePhase) | kBurstStarted);
  }
  // Rises from 0 at t = 0.6 towards 1.2 at t = 1.
  AI_EvalFunc_GROSetParam_C(burst, 33, (t - 0.6f) * 3.0f);
  return MOD_C_Done;
}

int IO_PowerSource_Save() {
  IO_PowerSource_SaveState(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void IO_PowerSource_IsClaimed(OBJ_tdst_GameObject* source, i32* out) {
  MOD_ProcFrame frame(source);
  const u8* v = IO_PowerSource_Vars(frame.Instance());
  if (v && out) *out = MOD_GetInt(v, IOPOWER_C_Claimed);
}

// The hero's mark on the source, written straight into its variables: the
// context stays the caller's.
void IoObject_SetUseFlag(OBJ_tdst_GameObject* source, i32 flag) {
  if (!source) return;
  if (u8* v = IO_PowerSource_Vars(AIC_GetObjectInstance(plat::PtrToWord(source))))
    MOD_SetInt(v, IOPOWER_C_Claimed, flag);
}

void IO_PowerSource_GetAmount(OBJ_tdst_GameObject* source, float* out) {
  MOD_ProcFrame frame(source);
  const u8* v = IO_PowerSource_Vars(frame.Instance());
  if (v && out) *out = MOD_GetFloat(v, IOPOWER_C_Amount);
}

void IO_PowerSource_GetKind(OBJ_tdst_GameObject* source, float* out) {
  MOD_ProcFrame frame(source);
  const u8* v = IO_PowerSource_Vars(frame.Instance());
  if (v && out) *out = static_cast<float>(MOD_GetInt(v, IOPOWER_C_Kind));
}

// Lowers the amount by what is wanted but not below zero. With 50 left and 20 wanted it hands out
// 20 and keeps 30; with 1 left and 5 wanted it hands out 1 and keeps 0.
void IO_PowerSource_Draw(OBJ_tdst_GameObject* source, float* taken, float wanted) {
  MOD_LogCall("IO_PowerSource_Draw %u %.9g", plat::PtrToWord(source), static_cast<double>(wanted));
  MOD_ProcFrame frame(source);
  u8* v = IO_PowerSource_Vars(frame.Instance());
  if (!v) return;
  const float amount = MOD_GetFloat(v, IOPOWER_C_Amount);
  float left = amount - wanted;
  if (left <= 0.0f) left = 0.0f;
  // The output is optional; the amount is lowered even when the pointer is null.
  if (taken) *taken = amount - left;
  MOD_SetFloat(v, IOPOWER_C_Amount, left);
}

void IO_PowerSource_SaveState(OBJ_tdst_GameObject* source) {
  MOD_LogCall("IO_PowerSource_SaveState %u", plat::PtrToWord(source));
  MOD_ProcFrame frame(source);
  const u8* v = IO_PowerSource_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOPOWER_C_Owner);
  if (owner == -1 || AI_EvalFunc_OBJTestIdentityFlags_C(frame.Object(), kGenerated)) return;
  // The integer calls take no key and act on the fact found or attached here, so this has to come
  // before them.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(owner))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(owner));
  // Stores just 1 or 0; the time of the pick-up itself is not kept.
  if (MOD_GetInt(v, IOPOWER_C_Kind) == 2)
    AI_EvalFunc_FACTSetInteger_C(MOD_GetFloat(v, IOPOWER_C_TakenTime) != 0.0f ? 1 : 0);
}

void IO_PowerSource_LoadState(OBJ_tdst_GameObject* source) {
  MOD_LogCall("IO_PowerSource_LoadState %u", plat::PtrToWord(source));
  MOD_ProcFrame frame(source);
  u8* v = IO_PowerSource_Vars(frame.Instance());
  if (!v) return;
  const i32 owner = MOD_GetInt(v, IOPOWER_C_Owner);
  // The order matters: FACTFind has to succeed before FACTHas and FACTGetInteger ask about the
  // fact. When a test fails the variables stay unchanged.
  if (owner == -1 || !AI_EvalFunc_FACTFind_C(static_cast<u32>(owner)) || !AI_EvalFunc_FACTHas_C(kFactInteger))
    return;
  // The present time stands in for the lost pick-up time; Restore needs it only to be non-zero.
  if (MOD_GetInt(v, IOPOWER_C_Kind) == 2 && AI_EvalFunc_FACTGetInteger_C() == 1)
    MOD_SetFloat(v, IOPOWER_C_TakenTime, AI_EvalFunc_TIMEGet_C());
}
