// The puzzle's scripted sequences: the demonstration, the solved sequence,
// the light beams, the guide's action list and the skip watcher.
#include <cmath>
#include <initializer_list>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "models/level/gp13_puzzle/gp13_puzzle.h"
#include "models/level/gp13_puzzle/gp13_refs.h"
#include "models/mechanisms/io_rotating_lever/io_rotating_lever.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

using namespace gp13;

namespace {

using V = MATH_tdst_Vector;
constexpr float kBeamWidth = 0.6f;
constexpr float kFirstBeamStep = 1.6f;

float Now() { return AI_EvalFunc_TIMEGet_C(); }
float Dt() { return AI_EvalFunc_TIMEGetDt_C(); }

void StartTimer(u8* v, float delay) {
  SetFloat(v, GP13_C_TimerStart, Now());
  SetFloat(v, GP13_C_Delay, delay);
}
bool TimerExpired(const u8* v) { return Now() > Float(v, GP13_C_TimerStart) + Float(v, GP13_C_Delay); }

void Act(OBJ_tdst_GameObject* o, i32 action) {
  if (o) AI_EvalFunc_ACTSetAction_C(o, action);
}
bool ActionDone(OBJ_tdst_GameObject* o) { return !o || AI_EvalFunc_ACTIsActionFinished_C(o) != 0; }
void Father(OBJ_tdst_GameObject* child, OBJ_tdst_GameObject* father) {
  if (child) AI_EvalFunc_OBJSetFather_C(child, father);
}
void Detach(OBJ_tdst_GameObject* o) {
  if (o) AI_EvalFunc_OBJDetachFather_C(o);
}
V PositionOf(OBJ_tdst_GameObject* o) {
  V p{};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}
V MirrorPoint(OBJ_tdst_GameObject* o) {
  V p = PositionOf(o);
  p.z -= 2.25f;
  return p;
}
float Distance(const V& a, const V& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The point at the length from a toward b.
V Toward(const V& a, const V& b, float length) {
  V d{b.x - a.x, b.y - a.y, b.z - a.z};
  AI_EvalFunc_MATHVecSetNorm_C(&d, length);
  return {a.x + d.x, a.y + d.y, a.z + d.z};
}
void Sound(OBJ_tdst_GameObject* self, const u8* v, u32 at) {
  const i32 s = Int(v, at);
  if (!s) return;
  MOD_LogCall("AI_EvalFunc_SNDPlay_C %u 2 %d", plat::PtrToWord(self), s);
  AI_EvalFunc_SNDPlay_C(self, 2, static_cast<u32>(s));
}
void Tell(const u8* v, u32 at, i32 id, i32 type) { gp13::Tell(Obj(v, at), id, type); }
void SocketLevel(u8* v, i32 rod, bool lit) {
  const GP13_tdst_Rod& r = GP13_gast_Rods[rod];
  const i32 level = lit ? (rod == 0 ? 255 : Int(v, GP13_C_LevelLit)) : Int(v, GP13_C_LevelUnlit);
  if (OBJ_tdst_GameObject* s = Obj(v, r.socket)) AI_EvalFunc_GEOSetLayerLevel_C(s, static_cast<i32>(r.socketMaterial), 0, level);
}
void Elements(u8* v, i32 rod) {
  for (u32 at : {GP13_gast_Rods[rod].hostA, GP13_gast_Rods[rod].hostB}) {
    OBJ_tdst_GameObject* host = Obj(v, at);
    if (!host) continue;
    const V p = PositionOf(host), zero{0, 0, 0};
    AI_EvalFunc_GROAddElement_C(host, &p, &zero, &zero, &zero, nullptr);
  }
}
void Raise() { VCR_Control_RaiseAvailableTime(MOD_Object(TheRefs().vcr), 1.0f); }
void ResetMove(u8* v) {
  SetFloat(v, GP13_C_Progress, 0.0f);
  SetFloat(v, GP13_C_TurnDone, 0.0f);
}
void Next(u8* v, i32 step) { SetInt(v, GP13_C_Step, step); }

void Beam(OBJ_tdst_GameObject* self, u8* v, u32 idAt, const V& a, const V& b) {
  i32 id = 0;
  GP13_Puzzle_CreateBeam(self, &id, &a, &b, kBeamWidth);
  SetInt(v, idAt, id);
}
void DestroyBeam(OBJ_tdst_GameObject* self, const u8* v, u32 idAt) { AI_EvalFunc_GFXDestroy_C(self, Int(v, idAt)); }

// The end of the demonstration.
int EndIntro(OBJ_tdst_GameObject* self, u8* v) {
  Raise();
  SetInt(v, GP13_C_State, 2);
  SetInt(v, GP13_C_Level, 0);
  SetInt(v, GP13_C_Aux4, 0);
  StartTimer(v, 2.0f);
  SetInt(v, GP13_C_GuideStep, 0);
  AI_EvalFunc_AITrackChange_C(3, TheRefs().guideAnim);
  for (u32 i = 0; i < 4; ++i) SetInt(v, GP13_C_RodState + 4 * i, 1);
  ResetMove(v);
  SetInt(v, GP13_C_Busy, 0);
  SetInt(v, GP13_C_MoveRunning, 0);
  const struct {
    u32 at;
    i32 tag;
  } tags[] = {{472, 12}, {400, 2}, {424, 14}, {212, 0}, {344, 11}, {372, 7}};
  for (const auto& t : tags)
    if (OBJ_tdst_GameObject* o = Obj(v, t.at)) AI_EvalFunc_COLZDESetTag_C(o, 2, t.tag);
  OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform);
  for (u32 at : {224u, 572u, 336u, 332u, 392u, 692u, 352u, 284u}) Father(Obj(v, at), platform);
  Detach(Obj(v, GP13_C_PlatformPart));
  SocketLevel(v, 3, true);
  gp13::Tell(Obj(v, GP13_gast_Rods[3].socket), 110, 0);
  AI_EvalFunc_AITrackCurEnd_C();
  GP13_Puzzle_LockHandles(self, 0);
  IO_RotatingLever_SetAngleLimits(Obj(v, GP13_C_LiftHandle), kQuarter, -1.0f);
  return MOD_C_Done;
}

// A lift or turn step of the demonstration: true when it is done (the
// progress reset).
bool Lift(OBJ_tdst_GameObject* self, u8* v, i32 up, i32 distance) {
  i32 done = 0;
  GP13_Puzzle_LiftStepNormal(self, &done, up, distance);
  if (done) ResetMove(v);
  return done != 0;
}
bool Turn(OBJ_tdst_GameObject* self, u8* v, i32 positive) {
  i32 done = 0;
  GP13_Puzzle_TurnStep(self, &done, positive, kQuarter);
  if (done) ResetMove(v);
  return done != 0;
}
// A rod slides out then is re-parented: true when both are done.
bool RodOut(OBJ_tdst_GameObject* self, i32 rod) {
  i32 done = 0;
  GP13_Puzzle_MoveRod(self, &done, rod, 6);
  if (!done) return false;
  GP13_Puzzle_MoveRod(self, &done, rod, 4);
  return true;
}
bool RodIn(OBJ_tdst_GameObject* self, i32 rod) {
  i32 done = 0;
  GP13_Puzzle_MoveRod(self, &done, rod, 7);
  return done != 0;
}

}  // namespace

int GP13_Puzzle_Intro() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, GP13_C_State) != 1) AIC_ReportError("GP13_Puzzle: demonstration outside its state", self);
  OBJ_tdst_GameObject* guide = MOD_Object(AIC_ResolveSpecialActor(Word(v, GP13_C_Guide)));
  OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform);
  const GP13_tdst_Rod* r = GP13_gast_Rods;
  const i32 step = Int(v, GP13_C_Step);
  if (step >= 113) return EndIntro(self, v);
  switch (step) {
    case 0:
      Tell(v, GP13_C_IntroTarget, 110, 0);
      Act(guide, 1);
      GuideSays(v, 0, 2, 0.0f);
      StartTimer(v, 0.5f);
      Next(v, 1);
      break;
    case 1:
      if (!TimerExpired(v)) break;
      AI_EvalFunc_AITrackChange_C(3, TheRefs().skip);
      Next(v, 3);
      break;
    case 3:
      if (ActionDone(guide)) Next(v, 6);
      break;
    case 4:
      StartTimer(v, 2.0f);
      Next(v, 5);
      break;
    case 5:
      if (TimerExpired(v)) Next(v, 6);
      break;
    case 6:
      Act(guide, 2);
      GuideSays(v, 1, 0, 0.5f);
      Act(Obj(v, GP13_C_Second), 2);
      Next(v, 7);
      break;
    case 7:
      if (ActionDone(guide)) Next(v, 8);
      break;
    case 8:
      StartTimer(v, 0.5f);
      Next(v, 9);
      break;
    case 9:
      if (TimerExpired(v)) Next(v, 100);
      break;
    case 100:
      Father(Obj(v, r[1].rod), Obj(v, r[1].carrier));
      Father(Obj(v, r[2].rod), Obj(v, r[2].carrier));
      for (i32 i : {0, 1, 3, 2}) Father(Obj(v, r[i].carrier), platform);
      for (i32 i : {0, 1, 3, 2}) Detach(Obj(v, r[i].wallTarget));
      GP13_Puzzle_MoveFeedback(self, 1, 0, 1);
      Act(guide, 3);
      GuideSays(v, 2, 0, 0.5f);
      GuideSays(v, 3, 0, 5.0f);
      GuideSays(v, 4, 0, 5.0f);
      Next(v, 101);
      break;
    case 101:
      if (!Lift(self, v, 0, 10)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 0, 1);
      GP13_Puzzle_MoveFeedback(self, 1, 0, 0);
      Next(v, 102);
      break;
    case 102:
      if (!Turn(self, v, 0)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 0, 0);
      GP13_Puzzle_MoveFeedback(self, 1, 0, 1);
      Next(v, 103);
      break;
    case 103:
      if (!Lift(self, v, 0, 5)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 0, 1);
      Next(v, 104);
      break;
    case 104:
    case 109: {
      const i32 rod = step == 104 ? 1 : 2;
      Detach(Obj(v, r[rod].carrier));
      SocketLevel(v, rod, true);
      Sound(self, v, GP13_C_SoundRodStart);
      Elements(v, rod);
      Next(v, step + 1);
      break;
    }
    case 105:
    case 110: {
      const i32 rod = step == 105 ? 1 : 2;
      if (!RodOut(self, rod)) break;
      SetFloat(v, GP13_C_Progress, 0.0f);
      Father(Obj(v, r[rod].rod), Obj(v, r[rod].wallTarget));
      Next(v, step + 1);
      break;
    }
    case 106:
    case 111: {
      const i32 rod = step == 106 ? 1 : 2;
      if (!RodIn(self, rod)) break;
      if (step == 111) AI_EvalFunc_AITrackStop_C(3);
      Sound(self, v, GP13_C_SoundRodEnd);
      Father(Obj(v, r[rod].carrier), platform);
      SocketLevel(v, rod, false);
      SetFloat(v, GP13_C_Progress, 0.0f);
      if (step == 106) GP13_Puzzle_MoveFeedback(self, 1, 1, 0);
      else GP13_Puzzle_MoveFeedback(self, 1, 0, 1);
      Next(v, step + 1);
      break;
    }
    case 107:
      if (!Lift(self, v, 1, 5)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 1, 0);
      GP13_Puzzle_MoveFeedback(self, 1, 0, 0);
      Next(v, 108);
      break;
    case 108:
      if (!Turn(self, v, 1)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 0, 0);
      Next(v, 109);
      break;
    case 112:
      if (!Lift(self, v, 0, 15)) break;
      GP13_Puzzle_MoveFeedback(self, 0, 0, 1);
      Next(v, 113);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int GP13_Puzzle_Solved() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, GP13_C_State) != 3) {
    AIC_ReportError("GP13_Puzzle: solved sequence outside its state", self);
    return MOD_C_Done;
  }
  const GP13_tdst_Rod* r = GP13_gast_Rods;
  const i32 step = Int(v, GP13_C_Step);
  if (step >= 34) {
    Raise();
    GuideSays(v, 12, 0, 1.0f);
    for (i32 i : {0, 1, 3, 2}) Father(Obj(v, r[i].rod), Obj(v, r[i].bone));
    SetInt(v, GP13_C_State, 4);
    Next(v, 40);
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_C_Done;
  }
  switch (step) {
    case 30:
      if (Now() > Float(v, GP13_C_SolvedWait) + Float(v, GP13_C_Progress)) {
        SetFloat(v, GP13_C_Progress, 0.0f);
        Next(v, 31);
      }
      break;
    case 31:
      for (i32 i : {0, 1, 3, 2}) Detach(Obj(v, r[i].carrier));
      for (i32 i : {0, 1, 3, 2}) Detach(Obj(v, r[i].rod));
      for (i32 i : {0, 1, 3, 2}) Father(Obj(v, r[i].carrier), Obj(v, r[i].rod));
      SetFloat(v, GP13_C_Progress, 0.0f);
      StartTimer(v, Float(v, GP13_C_RodStagger));
      Next(v, 32);
      break;
    case 32: {
      i32 all = 0;
      GP13_Puzzle_PushRodsOut(self, &all);
      if (!all) break;
      if (OBJ_tdst_GameObject* lamp = Obj(v, GP13_C_Lamp))
        AI_EvalFunc_GEOSetLayerLevel_C(lamp, 1, 0, Int(v, GP13_C_LevelLampFinal));
      SetFloat(v, GP13_C_Progress, 0.0f);
      Next(v, 33);
      break;
    }
    case 33:
      Tell(v, GP13_C_Door, 2, 206);
      SetFloat(v, GP13_C_Progress, 0.0f);
      Next(v, 34);
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int GP13_Puzzle_Beams() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  if (Int(v, GP13_C_State) != 4) AIC_ReportError("GP13_Puzzle: beams outside their state", self);
  const V ring = PositionOf(Obj(v, GP13_C_Ring));
  const u32 mirrors[4] = {GP13_C_Mirror0, GP13_C_Mirror1, GP13_C_Mirror2, GP13_C_Mirror3};
  const i32 socketOfMirror[4] = {0, 1, 3, 2};
  const i32 boneOrder[4] = {0, 1, 3, 2};
  const float length = Float(v, GP13_C_BeamLength);
  const float target = Float(v, GP13_C_BeamTarget);
  switch (Int(v, GP13_C_Step)) {
    case 40:
      StartTimer(v, 0.5f);
      Next(v, 41);
      break;
    case 41:
      if (!TimerExpired(v)) break;
      AI_EvalFunc_AITrackChange_C(3, TheRefs().skip);
      Next(v, 42);
      break;
    case 42:
      SetInt(v, GP13_C_BeamsStarted, 1);
      SetFloat(v, GP13_C_BeamLength, 20.0f);
      SetFloat(v, GP13_C_BeamTarget, ring.z + 20.0f);
      SetFloat(v, GP13_C_TimerStart, Now());
      Next(v, 43);
      break;
    case 43:
      Tell(v, GP13_C_Door, 2, 207);
      if (!AI_EvalFunc_TIMEElapsed_C(Float(v, GP13_C_TimerStart), 2.5f)) break;
      Act(Obj(v, GP13_C_Gate), 1);
      Next(v, 44);
      break;
    case 44: {
      if (length < 20.0f) DestroyBeam(self, v, 600);
      const float next = length - 40.0f * Dt();
      if (next <= 0.0f) {
        Sound(self, v, GP13_C_SoundVertical);
        Act(Obj(v, GP13_C_Gate), 3);
        SetFloat(v, GP13_C_BeamLength, 0.0f);
        SetFloat(v, GP13_C_BeamTarget, Distance(ring, MirrorPoint(Obj(v, GP13_C_Mirror0))));
        Beam(self, v, 600, ring, {ring.x, ring.y, ring.z + 20.0f});
        Next(v, 45);
      } else {
        SetFloat(v, GP13_C_BeamLength, next);
        Beam(self, v, 600, {ring.x, ring.y, ring.z + next}, {ring.x, ring.y, target});
      }
      break;
    }
    case 45: {
      const float next = length + Float(v, GP13_C_RingSpeed) * Dt();
      const i32 final = Int(v, GP13_C_LevelRingFinal);
      if (next > static_cast<float>(final)) {
        GP13_Puzzle_SetRingLevel(self, final);
        SetFloat(v, GP13_C_BeamLength, 0.0f);
        Next(v, 46);
      } else {
        SetFloat(v, GP13_C_BeamLength, next);
        GP13_Puzzle_SetRingLevel(self, MOD_FloatToInt(next));
      }
      break;
    }
    case 46: {
      if (length > 0.0f)
        for (u32 i = 0; i < 4; ++i) DestroyBeam(self, v, 604 + 4 * i);
      float next = length + 80.0f * Dt();
      if (length == 0.0f && next < kFirstBeamStep) next = kFirstBeamStep;
      if (next >= target) {
        for (u32 i = 0; i < 4; ++i) Beam(self, v, 604 + 4 * i, ring, MirrorPoint(Obj(v, mirrors[i])));
        if (OBJ_tdst_GameObject* m = Obj(v, GP13_C_Mirror0))
          AI_EvalFunc_GEOSetLayerLevel_C(m, 25, 2, Int(v, GP13_C_LevelMirror));
        float over = next - target;
        if (over < kFirstBeamStep) over = kFirstBeamStep;
        SetFloat(v, GP13_C_BeamLength, over);
        for (u32 i = 0; i < 4; ++i) {
          const V a = MirrorPoint(Obj(v, mirrors[i]));
          Beam(self, v, 620 + 4 * i, a, Toward(a, PositionOf(Obj(v, GP13_gast_Rods[socketOfMirror[i]].socket)), over));
        }
        SetFloat(v, GP13_C_BeamTarget,
                 Distance(MirrorPoint(Obj(v, GP13_C_Mirror0)), PositionOf(Obj(v, GP13_gast_Rods[0].socket))));
        Next(v, 47);
      } else {
        SetFloat(v, GP13_C_BeamLength, next);
        for (u32 i = 0; i < 4; ++i) Beam(self, v, 604 + 4 * i, ring, Toward(ring, MirrorPoint(Obj(v, mirrors[i])), next));
      }
      break;
    }
    case 47:
    case 49: {
      const bool sockets = Int(v, GP13_C_Step) == 47;
      const u32 base = sockets ? 620 : 636;
      if (length > 0.0f)
        for (u32 i = 0; i < 4; ++i) DestroyBeam(self, v, base + 4 * i);
      const float next = length + 100.0f * Dt();
      const bool arrived = next >= target;
      for (u32 i = 0; i < 4; ++i) {
        V a, b;
        if (sockets) {
          a = MirrorPoint(Obj(v, mirrors[i]));
          b = PositionOf(Obj(v, GP13_gast_Rods[socketOfMirror[i]].socket));
        } else {
          const GP13_tdst_Rod& rd = GP13_gast_Rods[boneOrder[i]];
          a = PositionOf(Obj(v, rd.carrier));
          b = PositionOf(Obj(v, rd.bone));
        }
        Beam(self, v, base + 4 * i, a, arrived ? b : Toward(a, b, next));
      }
      if (!arrived) {
        SetFloat(v, GP13_C_BeamLength, next);
        break;
      }
      if (sockets) {
        SetFloat(v, GP13_C_BeamLength, 0.0f);
        SetFloat(v, GP13_C_BeamTarget,
                 Distance(PositionOf(Obj(v, GP13_gast_Rods[0].carrier)), PositionOf(Obj(v, GP13_gast_Rods[0].bone))));
        Next(v, 48);
      } else {
        Next(v, 50);
      }
      break;
    }
    case 48:
      for (i32 i : {0, 1, 3, 2}) {
        const GP13_tdst_Rod& rd = GP13_gast_Rods[i];
        if (OBJ_tdst_GameObject* s = Obj(v, rd.socket))
          AI_EvalFunc_GEOSetLayerLevel_C(s, static_cast<i32>(rd.socketMaterial), 0, i == 0 ? 255 : 192);
      }
      Next(v, 49);
      break;
    case 50:
      if (OBJ_tdst_GameObject* guide = MOD_Object(AIC_ResolveSpecialActor(Word(v, GP13_C_Guide))))
        AI_EvalFunc_OBJHide_C(guide, 1);
      Act(Obj(v, GP13_C_Body), 1);
      Sound(self, v, GP13_C_SoundBody);
      SetFloat(v, GP13_C_Progress, Now());
      Next(v, 51);
      break;
    case 51:
      if (!(Now() > Float(v, GP13_C_FinalWait) + Float(v, GP13_C_Progress))) break;
      Raise();
      Tell(v, GP13_C_ExitA, 110, 0);
      AI_EvalFunc_AITrackStop_C(3);
      Tell(v, GP13_C_ExitB, 110, 0);
      SetInt(v, GP13_C_State, 5);
      AI_EvalFunc_AITrackCurEnd_C();
      break;
    default:
      break;
  }
  return MOD_C_Done;
}

int GP13_Puzzle_GuideAnim() {
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v || !TimerExpired(v)) return MOD_C_Done;
  OBJ_tdst_GameObject* guide = MOD_Object(AIC_ResolveSpecialActor(Word(v, GP13_C_Guide)));
  const i32 step = Int(v, GP13_C_GuideStep);
  auto act = [&](i32 action, float timer, i32 next) {
    Act(guide, action);
    if (next < 0) {
      AI_EvalFunc_AITrackCurEnd_C();
      return;
    }
    if (timer > 0.0f) StartTimer(v, timer);
    SetInt(v, GP13_C_GuideStep, next);
  };
  switch (step) {
    case 0: act(4, 0.0f, 1); break;
    case 1:
      if (ActionDone(guide)) {
        StartTimer(v, 0.7f);
        SetInt(v, GP13_C_GuideStep, 2);
      }
      break;
    case 2: act(5, 0.0f, -1); break;
    case 3:
    case 4:
    case 5: act(step + 3, 0.0f, -1); break;
    case 6: act(9, 10.0f, 7); break;
    case 7: act(10, 0.0f, -1); break;
    case 8: act(11, 3.0f, 9); break;
    case 9: act(12, 10.0f, 10); break;
    case 10: act(13, 0.0f, -1); break;
    default: break;
  }
  return MOD_C_Done;
}

int GP13_Puzzle_Skip() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  u8* v = GP13_Puzzle_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  const u32 heroWord = TheRefs().hero;
  i32 skip = 0;
  if (!heroWord || !MOD_ReadOtherVar(heroWord, 1796, &skip, 4) || skip == 0) return MOD_C_Done;
  const i32 state = Int(v, GP13_C_State);
  const GP13_tdst_Rod* r = GP13_gast_Rods;
  if (state == 1) {
    OBJ_tdst_GameObject* platform = Obj(v, GP13_C_Platform);
    OBJ_tdst_GameObject* crescent = Obj(v, r[1].rod);
    OBJ_tdst_GameObject* half = Obj(v, r[2].rod);
    Detach(crescent);
    Detach(half);
    for (i32 i : {0, 1, 3, 2}) Father(Obj(v, r[i].carrier), platform);
    Father(Obj(v, GP13_C_PlatformPart), platform);
    V sight{};
    if (OBJ_tdst_GameObject* rod0 = Obj(v, r[0].rod)) AI_EvalFunc_OBJGetSight_C(rod0, &sight);
    const struct {
      OBJ_tdst_GameObject* o;
      V at;
    } places[] = {{crescent, {22.2173f, 31.2017f, -56.1425f}}, {half, {22.1981f, 31.1841f, -51.1426f}}};
    for (const auto& p : places) {
      if (!p.o) continue;
      AI_EvalFunc_OBJSetPosition_C(p.o, &p.at);
      AI_EvalFunc_OBJSetSight_C(p.o, &sight);
    }
    if (platform) {
      const V at{35.0f, 44.0f, -86.6422f};
      AI_EvalFunc_OBJSetPosition_C(platform, &at);
    }
    if (OBJ_tdst_GameObject* hero = MOD_Object(heroWord)) {
      V at = PositionOf(hero);
      at.z = -64.3993f;
      AI_EvalFunc_OBJSetPosition_C(hero, &at);
    }
    Father(crescent, Obj(v, r[1].wallTarget));
    Father(half, Obj(v, r[2].wallTarget));
    Next(v, 113);
    Act(MOD_Object(AIC_ResolveSpecialActor(Word(v, GP13_C_Guide))), 0);
    if (platform) {
      V s{};
      MOD_GetVector(v, GP13_C_PlatformSight, &s);
      AI_EvalFunc_OBJSetSight_C(platform, &s);
    }
    GuideSays(v, 4, 2, 1.0f);
  } else if (state == 4) {
    GP13_Puzzle_RestoreBeams(self);
  }
  AI_EvalFunc_AITrackStop_C(3);
  return MOD_C_Done;
}
