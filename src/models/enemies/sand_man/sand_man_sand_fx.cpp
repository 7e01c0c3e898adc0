// The soldier's collapse into the sand (the track routine of actions 87, 88
// and 121), the sand mound that grows before it rises, and its other
// effects: the slice beam, the slash elements of a hit, the dust where it
// lands, the hit sounds and the full-screen pulse of a teleport.
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"
#include "models/managers/global/global.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/enemies/sand_man/sand_man_control.h"
#include "models/enemies/sand_man/sand_man_refs.h"
#include "models/enemies/sand_man/sand_man_vars.h"

using namespace SandManVar;
using sandman::Soldier;
using V = MATH_tdst_Vector;

namespace {

constexpr u32 kSliceBeamKey = 0x32003524u;
constexpr u32 kSlashHolderKey = 0x33000baau;
constexpr u32 kSandSlashKeys[2] = {0x2e004ed2u, 0x2e004edbu};
constexpr i32 kType23 = 23;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
u32 W(const void* p) { return plat::PtrToWord(p); }

// Opens the frame for the soldier and reads its variables through that frame. The members must
// stay in this order: s is initialised from frame, so frame has to exist first. s.v can be null,
// which is why the entry points below test it before they do any work.
struct Proc {
  MOD_ProcFrame frame;
  Soldier s;
  explicit Proc(OBJ_tdst_GameObject* soldier) : frame(soldier), s{soldier, sandman::SoldierVars(frame)} {}
};

struct FxObjects {
  OBJ_tdst_GameObject* beam;
  OBJ_tdst_GameObject* slash;
  OBJ_tdst_GameObject* sand[2];
};
// The five-word state here is resolved by key and shared by all soldiers. The keys are looked up
// again when the stamp asks for it, so callers should fetch the objects through this function each
// time and not keep the pointers.
const FxObjects& Objects() {
  static MOD_tdst_ProcStamp s_stamp;
  static FxObjects s_objects{};
  if (s_stamp.MustResolve()) {
    s_objects.beam = MOD_Object(MOD_ResolveObject(kSliceBeamKey));
    s_objects.slash = MOD_Object(MOD_ResolveObject(kSlashHolderKey));
    for (i32 i = 0; i < 2; ++i) s_objects.sand[i] = MOD_Object(MOD_ResolveObject(kSandSlashKeys[i]));
  }
  return s_objects;
}

void SetObj(const Soldier& s, u32 at, OBJ_tdst_GameObject* o) { MOD_SetObjectWord(s.v, at, W(o)); }
void Param(OBJ_tdst_GameObject* o, i32 p, float x) { AI_EvalFunc_MDFType23SetParam_C(o, 0, p, x); }
// The library call takes an "inactive" value, so the flag is turned round: on passes 0 and off
// passes 1.
void AllType23(OBJ_tdst_GameObject* o, bool on) { AI_EvalFunc_OBJSetModifierInactive_C(o, kType23, -1, on ? 0 : 1); }
// Moves the object and its ZDE matrix together, so that the collision zones do not stay behind at
// the old place.
void Place(OBJ_tdst_GameObject* o, const V& p) {
  AI_EvalFunc_OBJSetPosition_C(o, &p);
  AI_EvalFunc_COLSetZDEMatrixPos_C(o, &p);
}

// ---------------------------------------------------------------------------
// The mound.

void EndMound(const Soldier& s) {
  // Puts the mound out of sight but destroys nothing: the objects stay in the soldier's variables
  // and StartMound shows them again. b_MoundActive is not touched here; UpdateMound clears it
  // itself after this call.
  OBJ_tdst_GameObject* bone2 = s.Obj(o_MoundBone2);
  Param(bone2, 10, 0.0f);
  Param(bone2, 10, 0.0f);
  Param(bone2, 0, 0.0f);
  Param(bone2, 3, 0.0f);
  if (OBJ_tdst_GameObject* second = s.Obj(o_Mound2)) AI_EvalFunc_MSGSendId_C(second, 111, 0);
  AI_EvalFunc_OBJHide_C(s.Obj(o_MoundBone1), 1);
  AI_EvalFunc_OBJHide_C(bone2, 1);
  // The same flag as in StartMound, with the two arguments exchanged, so each call undoes the
  // other.
  AI_EvalFunc_GROSetFlags_C(s.Obj(o_MoundBone3), 0x40000, 0);
}

// Restarts the mound's clock and makes both mounds ready at the soldier's position. Copies are
// made from the templates on first use and then reused, so later calls only move and show them.
void StartMound(const Soldier& s) {
  s.SetInt(b_MoundActive, 1);
  s.SetFloat(f_MoundStart, Now());
  const V at = s.Vec(v_Position);
  OBJ_tdst_GameObject* tpl = s.Obj(o_MoundTemplate);
  // One copy per soldier: o_Mound keeps it until DestroyEffects destroys it and clears the field,
  // after which the next start makes a new one.
  if (tpl && !s.Obj(o_Mound)) {
    OBJ_tdst_GameObject* mound = AI_EvalFunc_OBJDuplicate_C(tpl, &at, tpl);
    SetObj(s, o_Mound, mound);
    AI_EvalFunc_OBJMoveToGlobalWorld_C(mound);
    SetObj(s, o_MoundBone1, AI_EvalFunc_ANIGetBoneByChannel_C(mound, 1));
    SetObj(s, o_MoundBone2, AI_EvalFunc_ANIGetBoneByChannel_C(mound, 2));
    OBJ_tdst_GameObject* bone3 = AI_EvalFunc_ANIGetBoneByChannel_C(mound, 3);
    SetObj(s, o_MoundBone3, bone3);
    if (bone3) {
      // The duplicate comes before the flags, parameters and emitter are set, so that those
      // settings go to this mound's own copy. Keep the order.
      AI_EvalFunc_GRODuplicate_C(bone3);
      AI_EvalFunc_GROSetFlags_C(bone3, 0x2000000, 0x1);
      AI_EvalFunc_GROSetParam_C(bone3, 32, 2.0f);
      AI_EvalFunc_GROSetEmitterObject_C(bone3, s.Obj(o_Channel2Bone));
      AI_EvalFunc_GROSetParam_C(bone3, 1, s.Float(f_MoundGro1));
      AI_EvalFunc_GROSetParam_C(bone3, 33, s.Float(f_MoundGro33));
      AI_EvalFunc_GROSetParam_C(bone3, 34, s.Float(f_MoundGro34));
    }
  }
  // Runs for a new mound as well as a reused one. A reused mound was hidden by EndMound, so its
  // bones must be shown and the flag on bone 3 turned back.
  if (OBJ_tdst_GameObject* mound = s.Obj(o_Mound)) {
    Place(mound, at);
    AI_EvalFunc_OBJHide_C(s.Obj(o_MoundBone1), 0);
    AI_EvalFunc_OBJHide_C(s.Obj(o_MoundBone2), 0);
    AI_EvalFunc_GROSetFlags_C(s.Obj(o_MoundBone3), 0, 0x40000);
  }
  OBJ_tdst_GameObject* tpl2 = s.Obj(o_Mound2Template);
  OBJ_tdst_GameObject* second = s.Obj(o_Mound2);
  // An existing second mound needs no template. Past this line a missing second mound therefore
  // means that tpl2 is set and can be copied.
  if (!tpl2 && !second) return;
  if (second) {
    Place(second, at);
  } else {
    second = AI_EvalFunc_OBJDuplicate_C(tpl2, &at, tpl2);
    SetObj(s, o_Mound2, second);
    AI_EvalFunc_OBJMoveToGlobalWorld_C(second);
  }
  // Message 110 goes out at each start, for a new or a reused object; EndMound sends 111 as its
  // counterpart.
  AI_EvalFunc_MSGSendId_C(second, 110, 0);
}

// Drives the mound from the time t since f_MoundStart: it builds up during the first second,
// stands until f_MoundHold, fades for half a second and is ended half a second after that. Without
// its template StartMound makes no first mound, so there is nothing to drive.
void UpdateMound(const Soldier& s) {
  if (!s.Int(b_MoundActive) || !s.Obj(o_MoundTemplate)) return;
  const float t = Now() - s.Float(f_MoundStart);
  const float hold = s.Float(f_MoundHold);
  AI_EvalFunc_OBJCopyMatrix_C(s.Obj(o_MoundBone3), s.Obj(o_Channel2Bone));
  const V at = s.Vec(v_Position);
  Place(s.Obj(o_Mound), at);
  if (OBJ_tdst_GameObject* second = s.Obj(o_Mound2); second && s.Int(b_Mound2Follows)) Place(second, at);
  OBJ_tdst_GameObject* bone2 = s.Obj(o_MoundBone2);
  // h is the height of bone 1: 0 puts it one unit below the soldier's position, 1 level with it.
  // It stays 0 in the stretches that do not set it, namely the first quarter second and the time
  // after the fade.
  float h = 0.0f;
  if (t < 0.25f) {
    const float u = 4.0f * t;
    Param(bone2, 10, 0.5f * u);
    Param(bone2, 0, 5.0f * u);
    Param(bone2, 1, 0.0f);
    Param(bone2, 3, 0.3f);
  } else if (t < 1.0f) {
    // Example: t = 0.625 gives u = 0.5, so parameter 0 is 4, parameter 1 is 0.5 and bone 1 stands
    // half a unit below the soldier.
    const float u = (t - 0.25f) / 0.75f;
    h = u;
    Param(bone2, 10, 0.5f);
    Param(bone2, 0, 5.0f - 2.0f * u);
    Param(bone2, 1, u);
  }
  // A separate test and not an else, because its range contains the fade below. During the fade
  // both blocks run: this one sets the standing values and the next overwrites 10, 0 and 3, so
  // their order matters.
  if (t >= 1.0f && t < hold + 0.5f) {
    Param(bone2, 1, 1.0f);
    Param(bone2, 0, 2.0f);
    Param(bone2, 3, 0.3f);
    Param(bone2, 10, 0.5f);
    h = 1.0f;
  }
  if (t >= hold && t < hold + 0.5f) {
    // Example: with a hold of 3 and t = 3.25, f is 0.5; parameter 10 falls to 0.25, parameter 0 to
    // 0.5 and parameter 3 to 0.15.
    const float f = (t - hold) / 0.5f;
    Param(bone2, 10, 0.5f - 0.5f * f);
    Param(bone2, 0, 2.0f - 3.0f * f);
    Param(bone2, 3, 0.3f - 0.3f * f);
  }
  Place(s.Obj(o_MoundBone1), V{at.x, at.y, at.z + (h - 1.0f)});
  if (t >= hold + 1.0f) {
    EndMound(s);
    s.SetInt(b_MoundActive, 0);
  }
}

// ---------------------------------------------------------------------------
// Dust.

void GroundParticles(const Soldier& s, float strength, float spread) {
  // Emits one burst at the soldier's position, then more around it for stronger impacts. The
  // surface type of collision report 64 picks the particles, so without that report or with type
  // -1 nothing is emitted.
  if (!AI_EvalFunc_COLHasReport_C(s.o, 64)) return;
  const i32 surface = AI_EvalFunc_COLGetReportSurfaceType_C(s.o, 64);
  if (surface == -1) return;
  OBJ_tdst_GameObject* global = sandman::References().sceneLock;
  V at{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetPosition_C(s.o, &at);
  const V down{0.0f, 0.0f, -1.0f};
  Global_fn_GenerateEnvironmentParticles(global, 0, surface, &at, &down);
  float scale = 0.0f;
  i32 count = 0;
  // A weak impact keeps just the central burst that was already sent above.
  if (strength < 2.0f) return;
  if (strength < 5.0f) {
    scale = 0.4f;
    count = 2;
  } else if (strength < 8.0f) {
    scale = 0.6f;
    count = 4;
  } else {
    scale = 0.8f;
    count = 6;
  }
  // Example: Collapse asks for strength 6 and spread 1.5, which gives scale 0.6, four more bursts
  // and r = 0.9. The two offsets are drawn separately, so the bursts fall in a square of side 2r
  // and not in a circle.
  const float r = spread * scale;
  for (i32 i = 0; i < count; ++i) {
    const float x = AI_EvalFunc_MATHRandFloat_C(-r, r);
    const float y = AI_EvalFunc_MATHRandFloat_C(-r, r);
    const V p{at.x + x, at.y + y, at.z};
    Global_fn_GenerateEnvironmentParticles(global, 0, surface, &p, &down);
  }
}

// ---------------------------------------------------------------------------
// Row 606.

void Collapse(const Soldier& s) {
  // Two state flags are served first and stop the track. Otherwise action 88 waits out the buried
  // time and any other action is taken as the fall into the sand, which leads on to 88 or 90.
  // b_ActionDone is held at 0 because this routine starts the following action itself.
  OBJ_tdst_GameObject* o = s.o;
  s.SetInt(b_ActionDone, 0);
  const float now = Now();
  const i32 flags = s.Int(i_StateFlags);
  // While 0x400 is set, each pass just stops the track. Once three seconds have gone by since
  // f_SpecialStateTime, the flag is dropped and the time is stamped anew.
  if (flags & 0x400) {
    if (now - s.Float(f_SpecialStateTime) >= 3.0f) {
      s.SetFloat(f_SpecialStateTime, now);
      SandMan_fn_ClearRetrieveFlag(o);
      SandMan_fn_ClearRetrieveFlags(o);
      // The flags are read again and not taken from the local copy, so that a change made by the
      // two calls above is not written over.
      s.SetInt(i_StateFlags, s.Int(i_StateFlags) & ~0x400);
    }
    AI_EvalFunc_AITrackStop_C(3);
    return;
  }
  // Clears the whole group 0xF00, not just the bit that was tested. When the soldier is in action
  // 88, that action is set again with the top bit added, and the collapse state goes back to 0.
  if (flags & 0x100) {
    s.SetInt(i_StateFlags, flags & ~0xF00);
    if (sandman::Unbanked(s, AI_EvalFunc_ACTGetAction_C(o)) == 88) {
      SandMan_fn_SetAction(o, static_cast<i32>(88u | 0x80000000u));
      SandMan_fn_SetCollapseState(o, 0);
    }
    AI_EvalFunc_AITrackStop_C(3);
    return;
  }
  const i32 action = sandman::Unbanked(s, AI_EvalFunc_ACTGetAction_C(o));
  const bool finished = AI_EvalFunc_ACTIsActionFinished_C(o) != 0;
  if (action == 88) {
    const float buried = s.Float(f_BuriedDuration);
    const float since = now - s.Float(f_SpecialStateTime);
    // The buried time ends by the clock or with the animation, whichever comes first.
    const bool over = finished || since >= buried;
    // The mound starts two seconds before the end: with a buried time of 5 it begins at 3. A time
    // of 2 or less starts it on the first pass, and an animation that ends early starts it at
    // once.
    if (!over && since < buried - 2.0f) return;
    // Without this test every pass in the last two seconds would restart the mound's clock and it
    // would never grow.
    if (!s.Int(b_MoundActive)) StartMound(s);
    if (!over) return;
    if (s.Int(b_NoRise))
      SandMan_fn_StartAction(o, 90, 0, 1);
    else if (!(s.Int(i_StateFlags) & 0x40000))
      SandMan_fn_StartAction(o, 44, 0, 1);
    return;
  }
  if (finished) {
    SandMan_fn_RestartStanceTimer(o);
    if (s.Int(b_NoRise)) {
      SandMan_fn_StartAction(o, 90, 0, 1);
    } else {
      // This stamp is the start of the buried time that the branch for action 88 measures, so it
      // must be written when 88 is set.
      s.SetFloat(f_SpecialStateTime, now);
      SandMan_fn_SetAction(o, 88);
    }
    // Arms the effect for the next fall; the branch below disarms it when it fires, so there is
    // one effect per fall.
    s.SetInt(b_CollapseFxPending, 1);
  } else if (s.Int(b_CollapseFxPending) == 1) {
    const i32 count = AI_EvalFunc_ANIGetLayerFrameCount_C(o, 0);
    // Progress through the animation on layer 0, from 0 to 1. A frame count of 0 gives 0, which
    // avoids the division and holds the effect back.
    const float r = count > 0 ? AI_EvalFunc_ANIGetLayerFrame_C(o, 0) / static_cast<float>(count) : 0.0f;
    // On surface 53 a message is sent after 30 percent of the animation; elsewhere the dust comes
    // at 70 percent.
    if (s.Int(b_OnSurface53)) {
      if (r > 0.3f) {
        s.SetInt(b_CollapseFxPending, 0);
        SandMan_fn_SendCallMessage(o);
      }
    } else if (r >= 0.7f) {
      s.SetInt(b_CollapseFxPending, 0);
      SandMan_fn_GroundParticles(o, 6.0f, 1.5f);
    }
  }
  i32 hit = 0;
  // Reached just while falling, because the branch for action 88 has already returned; a buried
  // soldier hits nobody here. The result in hit is not used.
  SandMan_fn_HitBodyContacts(o, &hit, s.Obj(o_Self));
}

// ---------------------------------------------------------------------------
// Slice beam.

void StartSliceBeam(const Soldier& s, i32 kind) {
  // The report does not stop the start: the beam is placed and timed anew.
  if (s.Obj(o_SliceBeam)) sandman::Report("AI Error: Slice Beam already used");
  // The kinds 1, 2, 3 and 5 take the one shared beam. Another kind keeps what o_SliceBeam already
  // holds, and leaves below if that is null.
  if (kind == 1 || kind == 2 || kind == 3 || kind == 5) SetObj(s, o_SliceBeam, Objects().beam);
  OBJ_tdst_GameObject* beam = s.Obj(o_SliceBeam);
  if (!beam) return;  // no beam to place
  AI_EvalFunc_OBJCopyMatrix_C(beam, s.Obj(o_Channel2Bone));
  // Kinds 1 and 2 turn the beam by a quarter turn (pi / 2) about its own Y axis, after the bone's
  // matrix was copied, since the copy would undo the turn.
  if (kind == 1 || kind == 2) AI_EvalFunc_OBJRotateLocalY_C(beam, 1.570796f);
  // The values are reset before the modifiers are switched on, so the beam does not appear with
  // what the last slice left in them.
  Param(beam, 10, 0.0f);
  Param(beam, 0, 0.0f);
  Param(beam, 3, 0.2f);
  AllType23(beam, true);
  // A start time other than 0 is also the mark that the beam is running; UpdateSliceBeam does
  // nothing while it is 0.
  s.SetFloat(f_SliceBeamStart, Now());
}

// Plays the beam by its age: parameters 10 and 0 rise for 0.15 s, stand until 0.2 s, then 0 grows
// on while 10 fades from 0.3 s. At 0.45 s the modifiers go off and the start time returns to 0.
void UpdateSliceBeam(const Soldier& s) {
  const float start = s.Float(f_SliceBeamStart);
  if (start == 0.0f) return;
  OBJ_tdst_GameObject* beam = s.Obj(o_SliceBeam);
  const float t = Now() - start;
  if (t < 0.15f) {
    const float x = t / 0.15f;
    Param(beam, 10, 0.25f * x);
    Param(beam, 0, 2.0f * x);
  } else if (t < 0.2f) {
    Param(beam, 10, 0.25f);
    Param(beam, 0, 2.0f);
  } else if (t < 0.45f) {
    Param(beam, 0, 2.0f + 2.0f * (t - 0.2f) / 0.2f);
    if (t > 0.3f) {
      // Example: at t = 0.35, u is 0.5, so parameter 10 is 0.125 and parameter 3 is 0.45, while
      // parameter 0 has reached 3.5.
      const float u = (t - 0.3f) / 0.1f;
      Param(beam, 10, 0.25f * (1.0f - u));
      Param(beam, 3, 0.2f + 0.5f * u);
    }
  } else {
    AllType23(beam, false);
    s.SetFloat(f_SliceBeamStart, 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Slash elements.

void AddSlash(const Soldier& s, OBJ_tdst_GameObject* holder, i32 kind) {
  V at{0.0f, 0.0f, 0.0f}, h{}, b{};
  AI_EvalFunc_OBJGetPosition_C(s.o, &at);
  // The element is put one unit above the soldier's origin.
  at.z += 1.0f;
  AI_EvalFunc_OBJGetHorizontal_C(s.o, &h);
  AI_EvalFunc_OBJGetBanking_C(s.o, &b);
  V sight = s.Vec(v_Sight);
  const V minusH{-h.x, -h.y, -h.z}, minusS{-sight.x, -sight.y, -sight.z};
  // The reaction kinds turn the element with the reaction; the hurt
  // directions all give the plain axes.
  switch (kind) {
    case 24:
    case 124:
    case 125: AI_EvalFunc_GROAddElement_C(holder, &at, &minusH, &minusS, &b, nullptr); break;
    case 27: AI_EvalFunc_GROAddElement_C(holder, &at, &sight, &h, &b, nullptr); break;
    case 28: AI_EvalFunc_GROAddElement_C(holder, &at, &minusS, &minusH, &b, nullptr); break;
    default: AI_EvalFunc_GROAddElement_C(holder, &at, &h, &sight, &b, nullptr); break;
  }
}

// ---------------------------------------------------------------------------
// Screen pulse.

void StopScreenPulse(const Soldier& s) {
  AI_EvalFunc_GFXSetScreenEffect_C(17, 0, 0, 0.0f);
  // A time of 0.5 is the idle value: UpdateScreenPulse takes 0.5 or more as ended.
  s.SetFloat(f_ScreenPulseTime, 0.5f);
}

void StartScreenPulse(const Soldier& s) {
  if (!s.Int(b_ScreenPulse)) return;
  const V screen = s.Vec(v_TeleportScreenPos);
  // Shifts x and y by half, so that a stored (0.5, 0.5) becomes (0, 0). The shifted values go into
  // parameters 3 and 4.
  const V p{screen.x - 0.5f, screen.y - 0.5f, screen.z};
  OBJ_tdst_GameObject* camera = sandman::References().viewObject;
  if (camera && AI_EvalFunc_OBJPointInSight_C(camera, &p, 0.707107f, 2147483648.0f, 1) != 0.0f) {
    const struct {
      i32 index;
      float value;
    } params[] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, p.x}, {4, p.y}, {5, 0.0f}, {6, 0.3f}, {7, 1.0f}, {9, 255.0f}};
    // Parameter 5 starts at 0 and is the one UpdateScreenPulse animates; the others keep these
    // values until the effect is stopped.
    for (const auto& q : params) AI_EvalFunc_GFXSetScreenEffect_C(17, 1, q.index, q.value);
    s.SetFloat(f_ScreenPulseTime, 0.0f);
  } else {
    // No pulse this time: the idle value makes the next update switch the effect off instead of
    // playing it.
    s.SetFloat(f_ScreenPulseTime, 0.5f);
  }
}

// Swings parameter 5 from 0 to -0.5 in 0.1 s and back to 0 by 0.15 s, then stops the effect. For
// example, it is -0.25 both at 0.05 s and at 0.125 s. The time is summed from frame steps, so it
// advances just when this is called.
void UpdateScreenPulse(const Soldier& s) {
  if (!s.Int(b_ScreenPulse)) return;
  float t = s.Float(f_ScreenPulseTime);
  if (!(t < 0.5f)) {
    StopScreenPulse(s);
    return;
  }
  t += AI_EvalFunc_TIMEGetDt_C();
  s.SetFloat(f_ScreenPulseTime, t);
  if (t < 0.1f)
    AI_EvalFunc_GFXSetScreenEffect_C(17, 1, 5, -0.5f * t / 0.1f);
  else if (t < 0.15f)
    AI_EvalFunc_GFXSetScreenEffect_C(17, 1, 5, -0.5f * (1.0f - (t - 0.1f) / 0.05f));
  else
    StopScreenPulse(s);
}

// ---------------------------------------------------------------------------
// Destroying the effects: stops at a destroy call that fails.

void DestroyEffects(const Soldier& s) {
  // Each object's field is cleared after its destroy call succeeds. If one fails, the routine
  // leaves with that field still set, so a later call finds the object and tries again; the steps
  // after it have not run yet.
  if (OBJ_tdst_GameObject* fx = s.Obj(o_ExtraFx)) {
    // The emitter link is cut before the object is destroyed; the mound below follows the same
    // order.
    AI_EvalFunc_GROSetEmitterObject_C(fx, nullptr);
    if (AI_EvalFunc_OBJDestroy_C(fx) != MOD_C_Done) return;
    SetObj(s, o_ExtraFx, nullptr);
  }
  s.SetInt(i_Life, 0);
  s.SetInt(i_LifeReserve, 0);
  if (OBJ_tdst_GameObject* mound = s.Obj(o_Mound)) {
    AI_EvalFunc_GROSetEmitterObject_C(AI_EvalFunc_ANIGetBoneByChannel_C(mound, 3), nullptr);
    if (AI_EvalFunc_OBJDestroy_C(mound) != MOD_C_Done) return;
    // The three bones belong to the mound just destroyed, so their fields go with it. An empty
    // o_Mound is also what lets StartMound make a new copy.
    for (u32 at : {o_Mound, o_MoundBone1, o_MoundBone2, o_MoundBone3}) SetObj(s, at, nullptr);
  }
  if (OBJ_tdst_GameObject* linked = s.Obj(o_Linked)) {
    if (AI_EvalFunc_OBJDestroy_C(linked) != MOD_C_Done) return;
    SetObj(s, o_Linked, nullptr);
  }
}

void LogCall(const char* name, OBJ_tdst_GameObject* soldier) { MOD_LogCall("%s %u", name, W(soldier)); }

}  // namespace

int SandMan_bhv_Collapse() {
  sandman::RunOnSoldier<Collapse>();
  return MOD_C_Done;
}

void SandMan_fn_StartMound(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StartMound", soldier);
  Proc p(soldier);
  if (p.s.v) StartMound(p.s);
}
void SandMan_fn_UpdateMound(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateMound", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateMound(p.s);
}
void SandMan_fn_EndMound(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_EndMound", soldier);
  Proc p(soldier);
  if (p.s.v) EndMound(p.s);
}
// Moves the start time back so that the mound's age equals the hold, and the next update begins
// the fade. With a hold of 6 and an age of 2, the age becomes 6. A mound already past its hold is
// left alone, or its fade would begin again.
void SandMan_fn_SkipMoundHold(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_SkipMoundHold", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v || !s.Int(b_MoundActive)) return;
  const float hold = s.Float(f_MoundHold);
  if (Now() - s.Float(f_MoundStart) < hold) s.SetFloat(f_MoundStart, Now() - hold);
}
void SandMan_fn_DestroyEffects(OBJ_tdst_GameObject* soldier, i32 ignored) {
  MOD_LogCall("SandMan_fn_DestroyEffects %u %d", W(soldier), ignored);
  Proc p(soldier);
  if (p.s.v) DestroyEffects(p.s);
}
void SandMan_fn_StartSliceBeam(OBJ_tdst_GameObject* soldier, i32 kind) {
  MOD_LogCall("SandMan_fn_StartSliceBeam %u %d", W(soldier), kind);
  Proc p(soldier);
  if (p.s.v) StartSliceBeam(p.s, kind);
}
void SandMan_fn_UpdateSliceBeam(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateSliceBeam", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateSliceBeam(p.s);
}
void SandMan_fn_StopSliceBeam(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StopSliceBeam", soldier);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  if (OBJ_tdst_GameObject* beam = s.Obj(o_SliceBeam)) {
    Param(beam, 10, 0.0f);
    Param(beam, 0, 0.0f);
    AllType23(beam, false);
    // A start time of 0 keeps UpdateSliceBeam from writing to the beam again.
    s.SetFloat(f_SliceBeamStart, 0.0f);
  }
}
void SandMan_fn_AddSlashElement(OBJ_tdst_GameObject* soldier, i32 direction) {
  MOD_LogCall("SandMan_fn_AddSlashElement %u %d", W(soldier), direction);
  Proc p(soldier);
  const Soldier& s = p.s;
  if (!s.v) return;
  // Exactly 0 in f_Disintegrate selects the solid element; any other value selects the sand ones.
  if (s.Float(f_Disintegrate) == 0.0f)
    SandMan_fn_AddSlashElementSolid(soldier, direction);
  else
    SandMan_fn_AddSlashElementSand(soldier, direction);
}
void SandMan_fn_AddSlashElementSolid(OBJ_tdst_GameObject* soldier, i32 kind) {
  Proc p(soldier);
  if (p.s.v) AddSlash(p.s, Objects().slash, kind);
}
void SandMan_fn_AddSlashElementSand(OBJ_tdst_GameObject* soldier, i32 kind) {
  Proc p(soldier);
  if (!p.s.v) return;
  // The sand version is made of two holders, and both get an element with the same position and
  // axes.
  for (OBJ_tdst_GameObject* holder : Objects().sand) AddSlash(p.s, holder, kind);
}
void SandMan_fn_GroundParticles(OBJ_tdst_GameObject* soldier, float size, float amount) {
  MOD_LogCall("SandMan_fn_GroundParticles %u %.9g %.9g", W(soldier), size, amount);
  Proc p(soldier);
  if (p.s.v) GroundParticles(p.s, size, amount);
}
// Picks the sound by blade kind and by victim: the actor in slot 1 has its own set of sounds.
void SandMan_fn_PlayHitSound(OBJ_tdst_GameObject* soldier, OBJ_tdst_GameObject* victim, i32 bladeKind) {
  MOD_LogCall("SandMan_fn_PlayHitSound %u %u %d", W(soldier), W(victim), bladeKind);
  struct Row {
    i32 kind;
    u32 special, other;
  };
  static constexpr Row kRows[] = {{0, 0xF0120014u, 0xF0030024u},
                                  {2, 0xF0120016u, 0xF0030025u},
                                  {3, 0xF0120014u, 0xF0030041u}};
  // The row for kinds not in the table, such as 1; a match in the loop replaces it.
  Row row{-1, 0xF0120015u, 0xF0030024u};
  for (const Row& r : kRows)
    if (r.kind == bladeKind) row = r;
  // The null test matters when slot 1 is empty, as a missing victim would otherwise equal the
  // empty slot.
  const bool special = victim && victim == AI_EvalFunc_AIGetActorSlot_C(1);
  MOD_ProcFrame frame(soldier);
  AI_EvalFunc_SNDPlay_C(soldier, 2, MOD_ResolveSound(special ? row.special : row.other));
}
void SandMan_fn_StartScreenPulse(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StartScreenPulse", soldier);
  Proc p(soldier);
  if (p.s.v) StartScreenPulse(p.s);
}
void SandMan_fn_UpdateScreenPulse(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_UpdateScreenPulse", soldier);
  Proc p(soldier);
  if (p.s.v) UpdateScreenPulse(p.s);
}
void SandMan_fn_StopScreenPulse(OBJ_tdst_GameObject* soldier) {
  LogCall("SandMan_fn_StopScreenPulse", soldier);
  Proc p(soldier);
  if (p.s.v) StopScreenPulse(p.s);
}
