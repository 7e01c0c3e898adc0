// The vizier's effects: twelve slots served once a frame in a fixed order.
// Envelope slots drive type-23 modifier parameters and material layer bytes
// through rise, hold and fall phases; one-shot slots add graphic elements,
// switch graphic flags or play a sound.
#include <algorithm>

#include "ai/library/ai_ani.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/enemies/vizier/vizier.h"
#include "models/enemies/vizier/vizier_internal.h"

using namespace VizierVar;

namespace {

using vizier::Of;
using vizier::PositionOf;
using vizier::Vec;
using vizier::Viz;

// Turns triggers into visible effects. A starter raises a slot's trigger and sets its step to
// zero; Vizier_UpdateEffects then serves each raised slot until it reaches kDone and, one run
// later, drops its own trigger. Envelope slots keep their moving values in the object's variables
// and write them out through helpers that skip null objects. The mark, the fade and the wound
// share the creature's layers, so their order within a run decides whose value stays.
constexpr i32 kDone = 100;
constexpr Vec kZero{0.0f, 0.0f, 0.0f}, kLift{0.0f, 0.0f, 1.2f};

// One moving value of an envelope: where it is, its rate and its span.
struct Channel {
  // Holds the places of three object variables, not the values themselves. Move works with value
  // and rate; the span is stored beside the rate it gave.
  u32 value, rate, span;
};

// A phase starts: spans stored, rates = span / length.
void StartPhase(const Viz& s, std::initializer_list<std::pair<Channel, float>> spans, float length) {
  // Rates are stored as magnitudes and the direction comes from Move, so a fall is given positive
  // spans just like a rise. A span of 4.75 over 1.25 seconds gives 3.8 per second; the length must
  // not be zero.
  for (const auto& [c, span] : spans) {
    s.SetFloat(c.span, span);
    s.SetFloat(c.rate, span / length);
  }
}
// The value moves by rate x dt in the direction given.
void Move(const Viz& s, const Channel& c, float direction, float dt) {
  // No limit is applied, so a long frame can carry a value past its target; where the exact value
  // matters, the callers clamp it or overwrite it when the phase ends.
  s.SetFloat(c.value, s.Float(c.value) + direction * s.Float(c.rate) * dt);
}

void Trigger(OBJ_tdst_GameObject* vizier, u32 trigger, u32 step) {
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  s.SetInt(trigger, 1);
  s.SetInt(step, 0);
}

// ---------------------------------------------------------------------------
// The flash on his own bone 3.

constexpr Channel kFlashP0{f_FlashP0, f_FlashRateP0, f_FlashSpanP0}, kFlashP3{f_FlashP3, f_FlashRateP3, f_FlashSpanP3},
    kFlashP10{f_FlashP10, f_FlashRateP10, f_FlashSpanP10}, kFlashP4{f_FlashP4, f_FlashRateP4, f_FlashSpanP4};

void WriteFlash(const Viz& s) {
  OBJ_tdst_GameObject* bone = s.Obj(o_Bone3);
  vizier::Param(bone, 0, s.Float(f_FlashP0));
  vizier::Param(bone, 3, s.Float(f_FlashP3));
  vizier::Param(bone, 10, s.Float(f_FlashP10));
  vizier::Param(bone, 4, s.Float(f_FlashP4));
}
void SetFlash(const Viz& s, float p0, float p3, float p10, float p4) {
  s.SetFloat(f_FlashP0, p0);
  s.SetFloat(f_FlashP3, p3);
  s.SetFloat(f_FlashP10, p10);
  s.SetFloat(f_FlashP4, p4);
  WriteFlash(s);
}

// A rise of 1.25 seconds, a burst of three elements, a hold of 0.4 and a fall of 0.9. The progress
// value, not P0, ends both moving phases: it runs from 0 to the value in f_Bone40To50 and back. If
// that value is 0, the rise ends on its first run.
void Flash(const Viz& s, float dt) {
  const float end = s.Float(f_Bone40To50);
  switch (s.Int(i_FxFlashStep)) {
    case 0:
      SetFlash(s, 0.25f, 1.5f, 0.4f, 0.6f);
      vizier::ModifiersActive(s.Obj(o_Bone3));
      // P0 climbs from 0.25 to 5 at 3.8 per second and P3 from 1.5 to 1.75, while P10 falls from
      // 0.4 to 0.15 because step 1 moves it with direction -1. P4 has no span and stays at 0.6.
      StartPhase(s, {{kFlashP0, 4.75f}, {kFlashP3, 0.25f}, {kFlashP10, 0.25f}, {kFlashP4, 0.0f}}, 1.25f);
      s.SetFloat(f_FlashProgressRate, end / 1.25f);
      s.SetInt(i_FxFlashStep, 1);
      break;
    case 1: {
      Move(s, kFlashP0, 1.0f, dt);
      Move(s, kFlashP3, 1.0f, dt);
      Move(s, kFlashP10, -1.0f, dt);
      const float progress = s.Float(f_FlashProgress) + s.Float(f_FlashProgressRate) * dt;
      s.SetFloat(f_FlashProgress, progress);
      if (!(progress < end)) {
        s.SetFloat(f_FlashProgress, end);
        s.SetInt(i_FxFlashStep, 2);
      }
      WriteFlash(s);
      break;
    }
    case 2: {
      // Sets the exact peak, so the fall starts from known values: its spans bring P0 and P3 down
      // to about 0 and P10 up to about 0.3.
      SetFlash(s, 5.0f, 1.75f, 0.15f, 0.6f);
      const Vec at = PositionOf(s.Obj(o_Bone3));
      for (u32 fx : {o_FxFlashA, o_FxFlashB, o_FxFlashC}) vizier::Element(s.Obj(fx), at);
      s.SetFloat(f_FlashTime, AI_EvalFunc_TIMEGet_C());
      s.SetInt(i_FxFlashStep, 3);
      break;
    }
    case 3:
      if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_FlashTime), 0.4f)) break;
      StartPhase(s, {{kFlashP0, 5.0f}, {kFlashP3, 1.75f}, {kFlashP10, 0.15f}, {kFlashP4, 0.0f}}, 0.9f);
      s.SetFloat(f_FlashProgressRate, end / 0.9f);
      s.SetInt(i_FxFlashStep, 4);
      break;
    case 4: {
      Move(s, kFlashP0, -1.0f, dt);
      Move(s, kFlashP3, -1.0f, dt);
      Move(s, kFlashP10, 1.0f, dt);
      const float progress = s.Float(f_FlashProgress) - s.Float(f_FlashProgressRate) * dt;
      s.SetFloat(f_FlashProgress, progress);
      if (!(progress > 0.0f)) {
        s.SetFloat(f_FlashProgress, 0.0f);
        s.SetInt(i_FxFlashStep, 5);
      }
      WriteFlash(s);
      break;
    }
    case 5:
      vizier::ModifiersOff(s.Obj(o_Bone3));
      s.SetInt(i_FxFlashStep, kDone);
      break;
    case kDone:
      s.SetInt(b_FxFlash, 0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The mark on the creature.

constexpr Channel kMarkP0{f_MarkP0, f_MarkRateP0, f_MarkSpanP0}, kMarkP3{f_MarkP3, f_MarkRateP3, f_MarkSpanP3},
    kMarkP10{f_MarkP10, f_MarkRateP10, f_MarkSpanP10}, kMarkL0{f_DroneGlowL0, f_MarkRateL0, f_MarkSpanL0},
    kMarkL1{f_MarkL1, f_MarkRateL1, f_MarkSpanL1};

i32 Byte(float value) { return MOD_FloatToInt(value); }

void WriteMarkParams(const Viz& s) {
  OBJ_tdst_GameObject* bone = s.Obj(o_DroneBone3);
  vizier::Param(bone, 0, s.Float(f_MarkP0));
  vizier::Param(bone, 3, s.Float(f_MarkP3));
  vizier::Param(bone, 10, s.Float(f_MarkP10));
}

// Drives three parameters of o_DroneBone3 and two layer bytes: 1.5 seconds up, a message to the
// creature at the peak, 1.5 seconds down. P0 is the leading value whose end closes both moving
// phases.
void DroneMark(const Viz& s, float dt) {
  switch (s.Int(i_FxDroneMarkStep)) {
    case 0:
      s.SetFloat(f_MarkP0, 1.0f);
      s.SetFloat(f_MarkP3, 0.0f);
      s.SetFloat(f_MarkP10, 0.0f);
      // Written before the modifiers are switched on, so they come up with the start values and
      // not with those left by an earlier effect.
      WriteMarkParams(s);
      vizier::ModifiersActive(s.Obj(o_DroneBone3));
      StartPhase(s, {{kMarkP0, 1.0f}, {kMarkP3, 1.5f}, {kMarkP10, 0.25f}, {kMarkL1, 155.0f}}, 1.5f);
      s.SetInt(i_FxDroneMarkStep, 1);
      break;
    case 1:
      Move(s, kMarkP0, 1.0f, dt);
      Move(s, kMarkP3, 1.0f, dt);
      Move(s, kMarkP10, 1.0f, dt);
      // Layer 1 falls at 155 / 1.5, about 103 per second. From 255 it is near 100 by the time P0
      // has gone from 1 to 2; step 2 then sets 100 exactly.
      Move(s, kMarkL1, -1.0f, dt);
      if (!(s.Float(f_MarkP0) < 2.0f)) {
        s.SetFloat(f_MarkP0, 2.0f);
        s.SetInt(i_FxDroneMarkStep, 2);
      }
      WriteMarkParams(s);
      vizier::DroneLayerBytes(s, 1, Byte(s.Float(f_MarkL1)));
      break;
    case 2:
      s.SetFloat(f_MarkP0, 2.0f);
      s.SetFloat(f_MarkP3, 1.5f);
      s.SetFloat(f_MarkP10, 0.25f);
      s.SetFloat(f_DroneGlowL0, 255.0f);
      s.SetFloat(f_MarkL1, 100.0f);
      WriteMarkParams(s);
      vizier::DroneLayerBytes(s, 0, 255);
      vizier::DroneLayerBytes(s, 1, 100);
      s.SetFloat(f_DroneFxTime, AI_EvalFunc_TIMEGet_C());
      s.SetInt(i_FxDroneMarkStep, 3);
      break;
    case 3:
      StartPhase(s, {{kMarkP0, 2.0f}, {kMarkP3, 1.5f}, {kMarkP10, 0.25f}, {kMarkL1, 155.0f}, {kMarkL0, 255.0f}},
                 1.5f);
      if (OBJ_tdst_GameObject* drone = s.Obj(o_Drone)) AIC_SendMessageIdType(s.o, drone, 110, 0);
      s.SetInt(i_FxDroneMarkStep, 4);
      break;
    case 4:
      Move(s, kMarkP0, -1.0f, dt);
      Move(s, kMarkP3, -1.0f, dt);
      Move(s, kMarkP10, -1.0f, dt);
      Move(s, kMarkL0, -1.0f, dt);
      Move(s, kMarkL1, 1.0f, dt);
      // Both bytes are clamped before they are written, because the last frame can overshoot: 254
      // plus 103.3 x 0.03 is about 257.1, more than a byte holds.
      s.SetFloat(f_DroneGlowL0, std::max(s.Float(f_DroneGlowL0), 0.0f));
      s.SetFloat(f_MarkL1, std::min(s.Float(f_MarkL1), 255.0f));
      if (!(s.Float(f_MarkP0) > 0.0f)) {
        s.SetFloat(f_MarkP0, 0.0f);
        s.SetInt(i_FxDroneMarkStep, 5);
      }
      WriteMarkParams(s);
      vizier::DroneLayerBytes(s, 0, Byte(s.Float(f_DroneGlowL0)));
      vizier::DroneLayerBytes(s, 1, Byte(s.Float(f_MarkL1)));
      break;
    case 5:
      vizier::ModifiersOff(s.Obj(o_DroneBone3));
      vizier::DroneLayerBytes(s, 0, 0);
      vizier::DroneLayerBytes(s, 1, 255);
      s.SetInt(i_FxDroneMarkStep, kDone);
      break;
    case kDone:
      s.SetInt(b_FxDroneMark, 0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// The creature's wound and its fade.

constexpr Channel kHurtP0{f_HurtP0, f_HurtRateP0, f_HurtSpanP0}, kHurtP3{f_HurtP3, f_HurtRateP3, f_HurtSpanP3},
    kHurtP10{f_HurtP10, f_HurtRateP10, f_HurtSpanP10}, kHurtL1{f_HurtL1, f_HurtRateL1, f_HurtSpanL1};

void WriteHurt(const Viz& s) {
  OBJ_tdst_GameObject* bone = s.Obj(o_DroneBone3);
  vizier::Param(bone, 0, s.Float(f_HurtP0));
  vizier::Param(bone, 3, s.Float(f_HurtP3));
  vizier::Param(bone, 10, s.Float(f_HurtP10));
  vizier::DroneLayerBytes(s, 1, Byte(s.Float(f_HurtL1)));
}
void SetHurt(const Viz& s, float p0, float p3, float p10, float l1) {
  s.SetFloat(f_HurtP0, p0);
  s.SetFloat(f_HurtP3, p3);
  s.SetFloat(f_HurtP10, p10);
  s.SetFloat(f_HurtL1, l1);
  WriteHurt(s);
}
// Serves both directions with the same spans: over 0.2 seconds P0 moves at 5 per second and layer
// 1 at 775, over 0.1 seconds at twice that.
void HurtPhase(const Viz& s, float length) {
  StartPhase(s, {{kHurtP0, 1.0f}, {kHurtP3, 0.5f}, {kHurtP10, 0.2f}, {kHurtL1, 155.0f}}, length);
}

// A short pulse: 0.2 seconds up, 0.1 held, 0.1 down, with P0 ending the moving phases. It uses the
// same bone, modifiers and hold time variable as DroneMark but keeps its own envelope values. It
// is served later in the run, so with both raised its layer 1 byte is the one that stays.
void DroneHurt(const Viz& s, float dt) {
  switch (s.Int(i_FxDroneHurtStep)) {
    case 0:
      SetHurt(s, 0.0f, 0.0f, 0.0f, 255.0f);
      vizier::ModifiersActive(s.Obj(o_DroneBone3));
      HurtPhase(s, 0.2f);
      s.SetInt(i_FxDroneHurtStep, 1);
      break;
    case 1:
      Move(s, kHurtP0, 1.0f, dt);
      Move(s, kHurtP3, 1.0f, dt);
      Move(s, kHurtP10, 1.0f, dt);
      Move(s, kHurtL1, -1.0f, dt);
      s.SetFloat(f_HurtL1, std::max(s.Float(f_HurtL1), 100.0f));
      if (!(s.Float(f_HurtP0) < 1.0f)) {
        s.SetFloat(f_HurtP0, 1.0f);
        s.SetInt(i_FxDroneHurtStep, 2);
      }
      WriteHurt(s);
      break;
    case 2:
      SetHurt(s, 1.0f, 0.5f, 0.2f, 100.0f);
      s.SetFloat(f_DroneFxTime, AI_EvalFunc_TIMEGet_C());
      s.SetInt(i_FxDroneHurtStep, 3);
      break;
    case 3:
      if (!AI_EvalFunc_TIMEElapsed_C(s.Float(f_DroneFxTime), 0.1f)) break;
      HurtPhase(s, 0.1f);
      s.SetInt(i_FxDroneHurtStep, 4);
      break;
    case 4:
      Move(s, kHurtP0, -1.0f, dt);
      Move(s, kHurtP3, -1.0f, dt);
      Move(s, kHurtP10, -1.0f, dt);
      Move(s, kHurtL1, 1.0f, dt);
      s.SetFloat(f_HurtL1, std::min(s.Float(f_HurtL1), 255.0f));
      if (!(s.Float(f_HurtP0) > 0.0f)) {
        s.SetFloat(f_HurtP0, 0.0f);
        s.SetInt(i_FxDroneHurtStep, 5);
      }
      WriteHurt(s);
      break;
    case 5:
      s.SetFloat(f_HurtL1, 255.0f);
      vizier::DroneLayerBytes(s, 1, 255);
      vizier::ModifiersOff(s.Obj(o_DroneBone3));
      s.SetInt(i_FxDroneHurtStep, kDone);
      break;
    case kDone:
      s.SetInt(b_FxDroneHurt, 0);
      break;
    default:
      break;
  }
}

// Raises layer 0 to 255 and then hides the creature. It borrows the glow value and rate of
// DroneMark, so the two write the same variables when both are raised.
void DroneFade(const Viz& s, float dt) {
  switch (s.Int(i_FxDroneFadeStep)) {
    case 0:
      s.SetFloat(f_MarkP0, 0.0f);
      s.SetFloat(f_MarkSpanL0, 255.0f);
      s.SetFloat(f_MarkRateL0, 255.0f);
      s.SetInt(i_FxDroneFadeStep, 1);
      break;
    case 1:
      // At 255 per second the climb takes one second from 0, and half of that if the glow already
      // stands at 127.5.
      Move(s, kMarkL0, 1.0f, dt);
      if (!(s.Float(f_DroneGlowL0) < 255.0f)) {
        s.SetFloat(f_DroneGlowL0, 255.0f);
        s.SetInt(i_FxDroneFadeStep, 2);
      }
      vizier::DroneLayerBytes(s, 0, Byte(s.Float(f_DroneGlowL0)));
      break;
    case 2:
      s.SetFloat(f_MarkP0, 255.0f);
      vizier::DroneLayerBytes(s, 0, Byte(s.Float(f_DroneGlowL0)));
      s.SetInt(i_FxDroneFadeStep, kDone);
      break;
    case kDone:
      // Dropping o_Drone matters to the other slots: from now on the hero spark plays its sound
      // without an element and DroneMark sends no message. The trigger is cleared even if there
      // was no creature left.
      if (OBJ_tdst_GameObject* drone = s.Obj(o_Drone)) {
        MOD_LogCall("AI_EvalFunc_OBJHide_C %u 1", plat::PtrToWord(drone));
        AI_EvalFunc_OBJHide_C(drone, 1);
        s.SetObj(o_Drone, nullptr);
      }
      s.SetInt(b_FxDroneFade, 0);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// One-shot slots.

// Acts in the first frame; the next frame clears the trigger.
template <class F>
void OneShot(const Viz& s, u32 trigger, u32 done, F&& act) {
  // The slot is marked after the act, also when the act returned early for want of an object, so
  // it is not tried again. A starter that sets the variable back to 0 before the next run makes
  // the slot act once more.
  if (s.Int(done) == 0) {
    act();
    s.SetInt(done, kDone);
  } else {
    s.SetInt(trigger, 0);
  }
}

// Spends four runs on one action: an idle one, the attachment, another idle one and the clearing
// of the trigger.
void HandTrails(const Viz& s) {
  switch (s.Int(i_FxHandTrailsStep)) {
    case 0: s.SetInt(i_FxHandTrailsStep, 1); break;
    case 1: {
      OBJ_tdst_GameObject* hand = vizier::Bone(s.o, 70);
      const Vec x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
      for (u32 at : {o_FxTrailA, o_FxTrailB}) {
        OBJ_tdst_GameObject* fx = s.Obj(at);
        if (!fx) continue;
        MOD_LogCall("AI_EvalFunc_GROAddElement_C %u 0 0 0 %u", plat::PtrToWord(fx), plat::PtrToWord(hand));
        // Unlike Element, this passes the hand as the last argument, with unit axes and a zero
        // position, so the place comes from the bone and not from world coordinates.
        AI_EvalFunc_GROAddElement_C(fx, &kZero, &x, &y, &z, hand);
      }
      s.SetInt(i_FxHandTrailsStep, 2);
      break;
    }
    case 2: s.SetInt(i_FxHandTrailsStep, kDone); break;
    case kDone: s.SetInt(b_FxHandTrails, 0); break;
    default: break;
  }
}

void Pair(const Viz& s, u32 a, u32 b, const Vec& at) {
  vizier::Element(s.Obj(a), at);
  vizier::Element(s.Obj(b), at);
}

}  // namespace

namespace vizier {

// Modifiers 0 and 1 get the same value. Nine significant digits in the log are enough to tell any
// two different floats apart.
void Param(OBJ_tdst_GameObject* o, i32 parameter, float value) {
  if (!o) return;
  for (i32 id = 0; id < 2; ++id) {
    MOD_LogCall("AI_EvalFunc_MDFType23SetParam_C %u %d %d %.9g", plat::PtrToWord(o), id, parameter,
                static_cast<double>(value));
    AI_EvalFunc_MDFType23SetParam_C(o, id, parameter, value);
  }
}

void LayerByte(OBJ_tdst_GameObject* o, i32 material, i32 layer, i32 value) {
  if (!o) return;
  MOD_LogCall("AI_EvalFunc_GEOSetLayerByte_C %u %d %d %d", plat::PtrToWord(o), material, layer, value);
  AI_EvalFunc_GEOSetLayerByte_C(o, material, layer, value);
}

void Element(OBJ_tdst_GameObject* o, const Vec& position) {
  if (!o) return;
  MOD_LogCall("AI_EvalFunc_GROAddElement_C %u %.9g %.9g %.9g 0", plat::PtrToWord(o), static_cast<double>(position.x),
              static_cast<double>(position.y), static_cast<double>(position.z));
  AI_EvalFunc_GROAddElement_C(o, &position, &kZero, &kZero, &kZero, nullptr);
}

void ModifiersActive(OBJ_tdst_GameObject* o) {
  if (!o) return;
  // The engine call sets inactivity, hence the 0 to switch on. Ids 0 and 1 are addressed one by
  // one here, while ModifiersOff makes a single call with id -1.
  for (i32 id = 0; id < 2; ++id) {
    MOD_LogCall("AI_EvalFunc_OBJSetModifierInactive_C %u 23 %d 0", plat::PtrToWord(o), id);
    AI_EvalFunc_OBJSetModifierInactive_C(o, 23, id, 0);
  }
}

void ModifiersOff(OBJ_tdst_GameObject* o) {
  if (!o) return;
  MOD_LogCall("AI_EvalFunc_OBJSetModifierInactive_C %u 23 -1 1", plat::PtrToWord(o));
  AI_EvalFunc_OBJSetModifierInactive_C(o, 23, -1, 1);
}

void GraphicFlag(OBJ_tdst_GameObject* o, bool set) {
  if (!o) return;
  MOD_LogCall("AI_EvalFunc_GROSetFlags_C %u %d", plat::PtrToWord(o), set ? 1 : 0);
  // The bit goes into one mask and 0 into the other: true passes 0x40000 and 0, false passes 0 and
  // 0x40000. The aura's on slot asks for false and its off slot for true.
  AI_EvalFunc_GROSetFlags_C(o, set ? 0x40000 : 0, set ? 0 : 0x40000);
}

void Sound(OBJ_tdst_GameObject* o, i32 mode, u32 event) {
  if (!o || !event) return;
  MOD_LogCall("AI_EvalFunc_SNDPlay_C %u %d %u", plat::PtrToWord(o), mode, event);
  AI_EvalFunc_SNDPlay_C(o, mode, event);
}

// The material index differs by part: 1 on o_DroneBone10 and 0 on the other two. Going through
// here keeps the three parts in step, and a null part is skipped.
void DroneLayerBytes(const Viz& s, i32 layer, i32 value) {
  LayerByte(s.Obj(o_DroneBone3), 0, layer, value);
  LayerByte(s.Obj(o_DroneBone10), 1, layer, value);
  LayerByte(s.Obj(o_DronePropBone30), 0, layer, value);
}

void StartDroneMark(const Viz& s) {
  s.SetInt(b_FxDroneMark, 1);
  s.SetInt(i_FxDroneMarkStep, 0);
}

}  // namespace vizier

// ---------------------------------------------------------------------------
// The track.

int Vizier_UpdateEffects() {
  MOD_ProcFrame frame(AI_gpst_CurrentGameObject);
  const Viz s = Of(frame);
  if (!s) return MOD_C_Done;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  if (s.Int(b_FxFlash)) Flash(s, dt);
  if (s.Int(b_FxDroneMark)) DroneMark(s, dt);
  if (s.Int(b_FxHandTrails)) HandTrails(s);
  if (s.Int(b_FxBone60Pair))
    OneShot(s, b_FxBone60Pair, i_FxBone60PairDone,
            [&] { Pair(s, o_FxBone60A, o_FxBone60B, PositionOf(vizier::Bone(s.o, 60))); });
  if (s.Int(b_FxBone60Single))
    OneShot(s, b_FxBone60Single, i_FxBone60SingleDone,
            [&] { vizier::Element(s.Obj(o_FxBone60C), PositionOf(vizier::Bone(s.o, 60))); });
  if (s.Int(b_FxDroneFade)) DroneFade(s, dt);
  if (s.Int(b_FxHeroSpark))
    OneShot(s, b_FxHeroSpark, i_FxHeroSparkDone, [&] {
      vizier::Sound(s.o, 2, static_cast<u32>(s.Int(k_FxHeroSparkSound)));
      OBJ_tdst_GameObject* hero = s.Obj(o_Hero);
      OBJ_tdst_GameObject* drone = s.Obj(o_Drone);
      // Leaves the act, not the procedure. The sound has been started by then, and OneShot still
      // marks the slot as done.
      if (!hero || !drone) return;
      const Vec h = PositionOf(hero);
      // A point 0.4 from the hero towards the creature, then lifted. With the hero at the origin
      // and the creature at (3, 4, 0), the direction is (0.6, 0.8, 0) and the element appears at
      // (0.24, 0.32, 1.2).
      const Vec at = vizier::Add(vizier::Add(h, vizier::Mul(vizier::Normalised(vizier::Sub(PositionOf(drone), h)), 0.4f)),
                                 kLift);
      vizier::Element(s.Obj(o_FxHeroSpark), at);
    });
  if (s.Int(b_FxTargetPair))
    OneShot(s, b_FxTargetPair, i_FxTargetPairDone, [&] {
      if (OBJ_tdst_GameObject* target = s.Obj(o_FxTarget)) Pair(s, o_FxTargetA, o_FxTargetB, PositionOf(target));
    });
  if (s.Int(b_FxAuraOn))
    OneShot(s, b_FxAuraOn, i_FxAuraOnDone, [&] {
      vizier::Sound(s.o, 2, static_cast<u32>(s.Int(k_FxAuraOnSound)));
      vizier::GraphicFlag(s.Obj(o_FollowFx1), false);
      vizier::GraphicFlag(s.Obj(o_FollowFx2), false);
    });
  if (s.Int(b_FxAuraOff))
    OneShot(s, b_FxAuraOff, i_FxAuraOffDone, [&] {
      vizier::Sound(s.o, 2, static_cast<u32>(s.Int(k_FxAuraOffSound)));
      vizier::GraphicFlag(s.Obj(o_FollowFx1), true);
      vizier::GraphicFlag(s.Obj(o_FollowFx2), true);
    });
  if (s.Int(b_FxBlockSpark))
    OneShot(s, b_FxBlockSpark, i_FxBlockSparkDone, [&] {
      const Vec own = PositionOf(s.o);
      const Vec toward = vizier::Normalised(vizier::Sub(PositionOf(s.Obj(o_Hero)), own));
      // With him at the origin and the hero at (2, 0, 0) this gives (0.7, 0, 1.2), a point on the
      // hero's side of him.
      Pair(s, o_FxBlockA, o_FxBlockB, vizier::Add(vizier::Add(own, vizier::Mul(toward, 0.7f)), kLift));
    });
  if (s.Int(b_FxDroneHurt)) DroneHurt(s, dt);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Starters.

void Vizier_fn_FxFlash(OBJ_tdst_GameObject* vizier) {
  // Does by hand what Trigger does and also resets the progress: restarted halfway with the old
  // value, the rise would be cut short.
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  s.SetInt(b_FxFlash, 1);
  s.SetInt(i_FxFlashStep, 0);
  s.SetFloat(f_FlashProgress, 0.0f);
}
void Vizier_fn_FxHandTrails(OBJ_tdst_GameObject* vizier) { Trigger(vizier, b_FxHandTrails, i_FxHandTrailsStep); }
void Vizier_fn_FxBone60Pair(OBJ_tdst_GameObject* vizier) { Trigger(vizier, b_FxBone60Pair, i_FxBone60PairDone); }
void Vizier_fn_FxBone60Single(OBJ_tdst_GameObject* vizier) {
  Trigger(vizier, b_FxBone60Single, i_FxBone60SingleDone);
}
void Vizier_fn_FxAuraOn(OBJ_tdst_GameObject* vizier) { Trigger(vizier, b_FxAuraOn, i_FxAuraOnDone); }
void Vizier_fn_FxAuraOff(OBJ_tdst_GameObject* vizier) { Trigger(vizier, b_FxAuraOff, i_FxAuraOffDone); }
void Vizier_fn_FxBlockSpark(OBJ_tdst_GameObject* vizier) { Trigger(vizier, b_FxBlockSpark, i_FxBlockSparkDone); }
void Vizier_fn_FxTargetPair(OBJ_tdst_GameObject* vizier, OBJ_tdst_GameObject* target) {
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  // The target is kept in a variable because the slot uses it when the track next runs; a second
  // call before that replaces the first target.
  s.SetObj(o_FxTarget, target);
  s.SetInt(b_FxTargetPair, 1);
  s.SetInt(i_FxTargetPairDone, 0);
}
void Vizier_fn_FxHeroSpark(OBJ_tdst_GameObject* vizier) {
  MOD_LogCall("Vizier_fn_FxHeroSpark %u", plat::PtrToWord(vizier));
  Trigger(vizier, b_FxHeroSpark, i_FxHeroSparkDone);
}
void Vizier_fn_FxDroneHurt(OBJ_tdst_GameObject* vizier) {
  MOD_LogCall("Vizier_fn_FxDroneHurt %u", plat::PtrToWord(vizier));
  Trigger(vizier, b_FxDroneHurt, i_FxDroneHurtStep);
}
void Vizier_fn_FxDroneFade(OBJ_tdst_GameObject* vizier) {
  MOD_LogCall("Vizier_fn_FxDroneFade %u", plat::PtrToWord(vizier));
  MOD_ProcFrame frame(vizier);
  const Viz s = Of(frame);
  if (!s) return;
  // Step 0 of the slot writes no bytes, so the 0 set here is what layer 0 holds until step 1 takes
  // over, unless the mark writes it in between.
  vizier::DroneLayerBytes(s, 0, 0);
  s.SetInt(b_FxDroneFade, 1);
  s.SetInt(i_FxDroneFadeStep, 0);
}
