// The imploding rings.
#include "models/level/imploding_rings/imploding_rings.h"

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"

namespace {

using K = MOD_VarKind;
// The offsets repeat the struct in the header, where ring references and scales are interleaved. A
// field moved there has to be moved here too.
constexpr MOD_tdst_VarLayout kLayout[] = {
    {0, K::Float, K::Float, {}, "f_GlowScale"}, {4, K::Object, K::Object, {}, "o_RingA"},
    {8, K::Object, K::Object, {}, "o_RingB"},   {12, K::Object, K::Object, {}, "o_RingC"},
    {16, K::Float, K::Float, {}, "f_ScaleA"},   {20, K::Object, K::Object, {}, "o_RingD"},
    {24, K::Float, K::Float, {}, "f_ScaleB"},   {28, K::Object, K::Object, {}, "o_RingE"},
    {32, K::Float, K::Float, {}, "f_ScaleC"},   {36, K::Float, K::Float, {}, "f_ScaleD"},
    {40, K::Float, K::Float, {}, "f_ScaleE"},   {44, K::Vector, K::Vector, {}, "v_ScreenPos"},
    {56, K::Float, K::Float, {}, "f_Time"},
};

constexpr u32 kGenerated = 0x20000u;
constexpr i32 kDistortion = 17, kStartLevel = 220, kGlowZone = 3;
// The first four times count from a ring's own start. kFadeFrom + kFade = 0.49 + 0.175 = 0.665,
// which is kGone, so the fade reaches zero just as the ring is gone. kEnd counts from the start of
// the animation and lies after the last ring: 0.35 + 0.665 = 1.015.
constexpr float kShrink = 0.595f, kFadeFrom = 0.49f, kFade = 0.175f, kGone = 0.665f, kEnd = 1.05f;

struct Refs {
  u32 ring = 0, glow = 0;
  AI_tdst_Function *animate = nullptr, *cleanUp = nullptr;
};
Refs& R() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.ring = MOD_ResolveObject(IMPLODINGRINGS_C_RingKey);
    s_refs.glow = MOD_ResolveObject(IMPLODINGRINGS_C_GlowKey);
    s_refs.animate = MOD_ResolveFunction(IMPLODINGRINGS_C_KeyAnimate);
    s_refs.cleanUp = MOD_ResolveFunction(IMPLODINGRINGS_C_KeyCleanUp);
  }
  return s_refs;
}

// Rings A to E.
MOD_tdst_ObjRef* Ring(ImplodingRings_tdst_Vars* v, i32 k) {
  MOD_tdst_ObjRef* rings[5] = {&v->o_RingA, &v->o_RingB, &v->o_RingC, &v->o_RingD, &v->o_RingE};
  return rings[k];
}
// Gives the scale in ring order, 0 for A to 4 for E, with no check of the index, like Ring.
float StartScale(const ImplodingRings_tdst_Vars* v, i32 k) {
  const float scales[5] = {v->f_ScaleA, v->f_ScaleB, v->f_ScaleC, v->f_ScaleD, v->f_ScaleE};
  return scales[k];
}

void Scale(OBJ_tdst_GameObject* o, float s) {
  const MATH_tdst_Vector v{s, s, s};
  if (o) OBJ_SetScale(o, &v);
}

// Parameter 5 of the distortion at time t: the last window that holds t
// wins; after the last one the distortion goes off.
void Distortion(float t) {
  bool set = false;
  float p5 = 0.0f;
  // Both bounds are exclusive. At a time such as 0 that lies in no window nothing is sent, and the
  // effect keeps its last value.
  auto window = [&](float from, float to, float value) {
    if (from < t && t < to) {
      set = true;
      p5 = value;
    }
  };
  // The windows form ramps: down to -0.6 at 0.112 and back to 0 at 0.168, then towards -0.4. The
  // order of the calls decides overlaps: at 0.35 the third window gives about -0.29, but the later
  // one from 0.322 replaces it with about -0.015.
  window(0.0f, 0.112f, -0.6f * t / 0.112f);
  window(0.112f, 0.168f, -0.6f * (1.0f - (t - 0.112f) / 0.056f));
  window(0.168f, 0.42f, -0.4f * (t - 0.168f) / 0.252f);
  window(0.42f, 0.49f, -0.4f * (1.0f - (t - 0.42f) / 0.07f));
  window(0.322f, 0.7f, -0.2f * (t - 0.322f) / 0.378f);
  window(0.7f, 0.735f, -0.2f * (1.0f - (t - 0.7f) / 0.035f));
  if (t > 0.735f) {
    AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 0, 0, 0.0f);
  } else if (set) {
    AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 5, p5);
  }
}

}  // namespace

const MOD_tdst_Model IMPLODINGRINGS_gst_Model = {"ImplodingRings", kLayout,
                                                 static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int ImplodingRings_SetUp() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  ImplodingRings_tdst_Vars* v = ImplodingRings_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = R();
  // Only an object with the generated flag plays the effect; another one ends its track before
  // touching the shared ring and glow.
  if (!AI_EvalFunc_OBJTestIdentityFlags_C(o, kGenerated)) {
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  p.z += 0.05f;
  OBJ_tdst_GameObject* ring = MOD_Object(r.ring);
  OBJ_tdst_GameObject* glow = MOD_Object(r.glow);
  // Ring A is the shared ring object and B to E are copies of it. CleanUp relies on this: it hides
  // A and destroys the copies.
  v->o_RingA.Set(ring);
  for (i32 k = 1; k < 5; ++k) Ring(v, k)->Set(AI_EvalFunc_OBJDuplicate_C(ring, &p, o));
  AI_EvalFunc_OBJSetPosition_C(glow, &p);
  AI_EvalFunc_OBJSetPosition_C(ring, &p);
  // The copies get their own materials before levels are written, since the rings fade at
  // different times and a shared material would carry one ring's level to the others.
  for (i32 k = 1; k < 5; ++k) AI_EvalFunc_OBJDuplicateMaterial_C(Ring(v, k)->Get());
  for (i32 k = 0; k < 5; ++k) AI_EvalFunc_GEOSetLayerLevel_C(Ring(v, k)->Get(), 0, 0, kStartLevel);
  AI_EvalFunc_GEOSetLayerLevel_C(glow, 0, 0, kStartLevel);
  for (i32 k = 0; k < 5; ++k) Scale(Ring(v, k)->Get(), StartScale(v, k));
  Scale(glow, v->f_GlowScale);
  // Showing comes after placing, levels and scales, so that no ring or glow appears with values
  // left from an earlier use.
  for (i32 k = 0; k < 5; ++k) AI_EvalFunc_OBJHide_C(Ring(v, k)->Get(), 0);
  AI_EvalFunc_OBJHide_C(glow, 0);
  MATH_tdst_Vector screen{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_CAMProjectPoint_C(0, &p, &screen);
  v->v_ScreenPos = {screen.x, screen.y, screen.z};
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 0, 10.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 1, 0.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 2, 0.0f);
  // The screen point is passed as an offset from 0.5, so a point at 0.5 gives 0.
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 3, screen.x - 0.5f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 4, screen.y - 0.5f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 5, 0.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 6, 0.3f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 7, 1.0f);
  AI_EvalFunc_GFXSetScreenEffect_C(kDistortion, 1, 9, 255.0f);
  const MATH_tdst_Vector size{v->f_GlowScale, v->f_GlowScale, v->f_GlowScale};
  AI_EvalFunc_COLZDESetSize_C(o, kGlowZone, &size);
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = o;
  m.i_Id = 1;
  m.i_Type = 0x200002;
  AI_EvalFunc_MSGBroadcast_C(&m);
  return MOD_SwitchCurrentTrack(r.animate);
}

int ImplodingRings_Animate() {
  ImplodingRings_tdst_Vars* v = ImplodingRings_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = R();
  // The time is read before this frame's step is added, so the drawing below uses the time reached
  // by the previous run.
  const float t = v->f_Time;
  Distortion(t);
  for (i32 k = 0; k < 5; ++k) {
    // Ring E starts first, at 0.07. At 0.3675 half of its shrinking is done and its scale is 17.5;
    // at 0.6475 half of its fade is done and its level is 110. Shrinking and fading overlap
    // between 0.49 and 0.595 after the start.
    const float s = IMPLODINGRINGS_C_Starts[k];
    OBJ_tdst_GameObject* ring = Ring(v, k)->Get();
    if (s < t && t < s + kGone) {
      if (t < s + kShrink) Scale(ring, 35.0f * (1.0f - (t - s) / kShrink));
      if (t > s + kFadeFrom)
        AI_EvalFunc_GEOSetLayerLevel_C(ring, 0, 0, MOD_FloatToInt(220.0f * (1.0f - (t - s - kFadeFrom) / kFade)));
    }
    // The last fading frame can leave a level above 0, because frames rarely fall on the exact
    // end. This sets it to 0.
    if (t > s + kGone) AI_EvalFunc_GEOSetLayerLevel_C(ring, 0, 0, 0);
  }
  v->f_Time += AI_EvalFunc_TIMEGetDt_C();
  if (v->f_Time > kEnd) return MOD_SwitchCurrentTrack(r.cleanUp);
  return MOD_C_Done;
}

int ImplodingRings_CleanUp() {
  OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
  ImplodingRings_tdst_Vars* v = ImplodingRings_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const Refs& r = R();
  AI_EvalFunc_OBJHide_C(v->o_RingA.Get(), 1);
  for (i32 k = 1; k < 5; ++k) {
    const u32 result = AI_EvalFunc_OBJDestroy_C(Ring(v, k)->Get());
    // A result that has to be passed on leaves at once, before the glow is hidden and the object
    // destroyed.
    if (MOD_PassOn(result)) return static_cast<int>(result);
  }
  AI_EvalFunc_OBJHide_C(MOD_Object(r.glow), 1);
  // The object itself goes last, because its variables hold the ring references used above.
  return static_cast<int>(AI_EvalFunc_OBJDestroy_C(o));
}
