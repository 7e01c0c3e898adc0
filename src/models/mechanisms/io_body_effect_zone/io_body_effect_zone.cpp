/*
 * Puts graphic elements where the hero's bones lie inside a zone, as a set-up and two routines
 * that hand the track to each other. The set-up squares the radius, fetches the bones and starts
 * the watch routine, which waits for the hero to come within the radius. The active routine then
 * tests the bones on each run and gives the track back once the hero is missing or has left. What
 * must last between runs sits in the instance's variables, which kLayout describes by byte offset.
 */
#include "models/mechanisms/io_body_effect_zone/io_body_effect_zone.h"

#include <initializer_list>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/math/math.h"
#include "models/runtime/call_log.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/level/timed_queue/timed_queue.h"

namespace {

using K = MOD_VarKind;
// Offsets must match IO_BodyEffectZone_tdst_Vars. An array takes one dimension word before its
// elements, so nine bones fill 4 + 9 * 4 = 40 bytes and the next field starts at 40.
const MOD_tdst_VarLayout kLayout[] = {
    {0, K::Array1, K::Int, {IOBODYFX_C_NbBones, 0, 0}, "ai_HeroBones"},
    {40, K::Object, K::Object, {}, "mo_EffectObjectA"},
    {44, K::Object, K::Object, {}, "mo_EffectObjectB"},
    {48, K::Float, K::Float, {}, "mf_ContactStart"},
    {52, K::Float, K::Float, {}, "mf_RadiusSq"},
    {56, K::Array1, K::Float, {IOBODYFX_C_NbBones, 0, 0}, "af_BoneTimes"},
};

constexpr float kBoneWait = 0.2f;
constexpr float kBoneJitter = 0.05f;
// Added to the squared radius, so it is not a plain distance: with a radius of 3 the hero enters
// below 9 and leaves above 10, about 3.16 away. The gap keeps a hero on the edge from flipping the
// track back and forth.
constexpr float kLeaveMargin = 1.0f;
constexpr float kQueueTime = 0.15f, kQueueValue = 85.0f;

struct Refs {
  u32 hero = 0;
  u32 queue = 0;
  AI_tdst_Function* watch = nullptr;
  AI_tdst_Function* active = nullptr;
};
// One cache serves every zone instance; the keys are looked up again only when the stamp asks for
// it.
const Refs& Resolved() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(IOBODYFX_C_HeroKey);
    s_refs.queue = MOD_ResolveObject(IOBODYFX_C_QueueKey);
    s_refs.watch = MOD_ResolveFunction(IOBODYFX_C_KeyWatch);
    s_refs.active = MOD_ResolveFunction(IOBODYFX_C_KeyActive);
  }
  return s_refs;
}

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// Leaves out the square root, so compare the result only with squared lengths such as mf_RadiusSq.
float SquaredDistance(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b) {
  const MATH_tdst_Vector p = Position(a), q = Position(b);
  const MATH_tdst_Vector d{p.x - q.x, p.y - q.y, p.z - q.z};
  return MATH_SqrNormVector(&d);
}

// The bones the zone walks: the nine of the layout, fewer when an array's
// dimension word says so.
i32 BoneCount(const IO_BodyEffectZone_tdst_Vars* v) {
  u32 n = static_cast<u32>(IOBODYFX_C_NbBones);
  if (v->ai_HeroBones.ul_Count < n) n = v->ai_HeroBones.ul_Count;
  if (v->af_BoneTimes.ul_Count < n) n = v->af_BoneTimes.ul_Count;
  return static_cast<i32>(n);
}

// One element at the bone's place into the effect object's graphic object.
void AddElement(OBJ_tdst_GameObject* effect, const MATH_tdst_Vector& at) {
  static const MATH_tdst_Vector kX{1.0f, 0.0f, 0.0f}, kDown{0.0f, 0.0f, -1.0f}, kY{0.0f, 1.0f, 0.0f};
  if (!effect) return;  // the set-up reported the missing object
  MOD_LogCall("AI_EvalFunc_GROAddElement_C %u %.9g %.9g %.9g", plat::PtrToWord(effect), static_cast<double>(at.x),
              static_cast<double>(at.y), static_cast<double>(at.z));
  AI_EvalFunc_GROAddElement_C(effect, &at, &kX, &kDown, &kY, nullptr);
}

}  // namespace

const MOD_tdst_Model IOBODYFX_gst_Model = {"IO_BodyEffectZone", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int IO_BodyEffectZone_fn_Init() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  IO_BodyEffectZone_tdst_Vars* v = IO_BodyEffectZone_Vars(AI_gpst_CurrentInstance);
  const Refs& r = Resolved();
  if (!v) return MOD_C_Done;
  // Squares the radius in place, so this may happen once per set of variables: 3 becomes 9, and a
  // second pass would make it 81.
  v->mf_RadiusSq = v->mf_RadiusSq * v->mf_RadiusSq;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  const i32 n = v->ai_HeroBones.ul_Count < static_cast<u32>(IOBODYFX_C_NbBones)
                    ? static_cast<i32>(v->ai_HeroBones.ul_Count)
                    : IOBODYFX_C_NbBones;
  // Slot i belongs to IOBODYFX_C_Channels[i]; the active routine relies on this order when it
  // singles out slots 1 and 2.
  for (i32 i = 0; i < n; ++i)
    v->ai_HeroBones[i] = plat::PtrToWord(AI_EvalFunc_ANIGetBoneByChannel_C(hero, IOBODYFX_C_Channels[i]));
  // A missing effect object is reported but does not stop the set-up; AddElement later skips it
  // and the other object still gets its elements.
  for (const MOD_tdst_ObjRef* effect : {&v->mo_EffectObjectA, &v->mo_EffectObjectB}) {
    if (effect->ul_Word != 0) continue;
    AIC_ReportError("IO_BodyEffectZone : an effect object is not set", zone);
    AIC_ReportError("IO_BodyEffectZone_fn_Init");
  }
  AI_EvalFunc_AITrackCurChange_C(r.watch);
  return MOD_C_Done;
}

int IO_BodyEffectZone_fn_Watch() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  IO_BodyEffectZone_tdst_Vars* v = IO_BodyEffectZone_Vars(AI_gpst_CurrentInstance);
  const Refs& r = Resolved();
  if (!v || AI_EvalFunc_AIEvery11Frames_C(zone) != 1) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  // The negated comparison also keeps waiting when the distance is not a number.
  if (!hero || !(SquaredDistance(hero, zone) < v->mf_RadiusSq)) return MOD_C_Done;
  // Stamped before the switch so that the active routine measures the contact from this moment.
  v->mf_ContactStart = AI_EvalFunc_TIMEGet_C();
  AI_EvalFunc_AITrackCurChange_C(r.active);
  return MOD_C_Done;
}

int IO_BodyEffectZone_fn_Active() {
  OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
  IO_BodyEffectZone_tdst_Vars* v = IO_BodyEffectZone_Vars(AI_gpst_CurrentInstance);
  const Refs& r = Resolved();
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  if (!hero) {
    // Nobody to watch: back to waiting for the hero.
    AI_EvalFunc_AITrackCurChange_C(r.watch);
    return MOD_C_Done;
  }
  // Leaving the radius ends the contact after this run.
  if (v->mf_RadiusSq + kLeaveMargin < SquaredDistance(hero, zone)) AI_EvalFunc_AITrackCurChange_C(r.watch);

  const float now = AI_EvalFunc_TIMEGet_C();
  bool contact = false;
  const i32 n = BoneCount(v);
  for (i32 i = 0; i < n; ++i) {
    // A bone still waiting is skipped before its position is read, so it neither adds an element
    // nor counts as contact in this run.
    if (!AI_EvalFunc_TIMEElapsed_C(v->af_BoneTimes[i], kBoneWait)) continue;
    OBJ_tdst_GameObject* bone = MOD_Object(v->ai_HeroBones[i]);
    if (!bone) continue;
    const MATH_tdst_Vector at = Position(bone);
    if (!AI_EvalFunc_COLIsPointInBV_C(zone, &at)) continue;
    // The stamp lies up to 0.05 s ahead, so bones that entered together drift apart: at time 10.00
    // a draw of 0.03 stores 10.03, and the 0.2 s wait ends near 10.23.
    v->af_BoneTimes[i] = now + AI_EvalFunc_MATHRandFloat_C(0.0f, kBoneJitter);
    AddElement(v->mo_EffectObjectA.Get(), at);
    AddElement(v->mo_EffectObjectB.Get(), at);
    if (i != 1 && i != 2) contact = true;
  }

  if (!contact) {
    v->mf_ContactStart = now;
    return MOD_C_Done;
  }
  const float t = now - v->mf_ContactStart;
  // The upper bound of the draw grows with the contact time: 3 at one second, 7 at three, 15 at
  // six. Drawing 0, which queues an entry, therefore gets rarer as the contact goes on.
  const i32 odds = t < 2.0f ? 3 : t < 5.0f ? 7 : 15;
  if (AI_EvalFunc_MATHRandInt_C(0, odds) == 0)
    TimedQueue_AddEntry(MOD_Object(r.queue), 1, kQueueTime, kQueueValue, kQueueValue);
  // The frame gives access to the hero's own instance, whose variables are stamped; runs without
  // contact return earlier and leave the hero's stamp alone.
  MOD_ProcFrame frame(hero);
  if (Tarvek_tdst_Vars* h = Tarvek_Vars(frame.Instance())) h->f_ExertionTime = now;
  return MOD_C_Done;
}
