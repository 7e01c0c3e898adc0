// Action shots: some of the hero's special moves are shown from a prepared
// angle around the hero and his opponent. A move that starts may get a shot
// (by chance or forced); the camera holds there while the move lasts, then
// hands over to the shot behaviour, which brings it back.
#include <bit>
#include <cmath>

#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/camera/camera/camera_shared.h"
#include "models/managers/actor_list/actor_list_queries.h"

using namespace camshared;

namespace {

// CAM_Main_UpdateActionShot runs once per frame of the fight and moves through three phases:
// waiting for a move, following it, and ending it. mi_ActionShotState holds the kind of the move
// being followed, 0 for none, and mi_ActionShotRefused marks a move followed without a shot.
// CAM_Main_ComputeActionShot finds the place, which CAM_Main_Combat then holds from
// mv_ActionShotPosition and mv_ActionShotSight. When the move is over, CAM_Main_EndActionShot
// prepares the place and sight for the return before the track changes.
constexpr u32 kActorManagerKey = 0x08002717u;
constexpr u32 kHeroOpponentAt = 860;
constexpr u32 kGsForceKind3At = 20, kGsForceMovesAt = 300;
constexpr float kShotInterval = 2.0f;
constexpr float kMoveHold = 0.5f;
constexpr float kSlowMotion = 0.25f;
constexpr float kNearTarget = 3.0f;
constexpr i32 kNearTargetAnswer = 16;
constexpr i32 kCandidates = 4;
constexpr i32 kShotRayFilter = 0x61;

// The turn angles of the candidates, to the bit.
const float kA1 = std::bit_cast<float>(0x3FC90EFEu);  // 1.57077
// In degrees kA1 to kA8 are about 90, 45, 30, -25, 75, -135, 110 and 90. kA1 and kA8 differ in
// their last digits, so they can't be merged without moving a shot.
const float kA2 = std::bit_cast<float>(0x3F490EFEu);  // 0.785385
const float kA3 = std::bit_cast<float>(0x3F0609FEu);  // 0.52359
const float kA4 = std::bit_cast<float>(0xBEDF65FEu);  // -0.436325
const float kA5 = std::bit_cast<float>(0x3FA78C7Eu);  // 1.308975
const float kA6 = std::bit_cast<float>(0xC016CB3Eu);  // -2.356155
const float kA7 = std::bit_cast<float>(0x3FF5BCFDu);  // 1.91983
const float kA8 = std::bit_cast<float>(0x3FC90FD8u);  // 1.570796

struct ShotRefs {
  MOD_tdst_ProcStamp stamp;
  u32 actorManager = 0;
  void Resolve() {
    if (!stamp.MustResolve()) return;
    actorManager = MOD_ResolveObject(kActorManagerKey);
  }
};

ShotRefs& S() {
  // One shared copy, which asks its stamp on each use whether the object must be resolved again;
  // go through S() instead of keeping the word.
  static ShotRefs s_refs;
  s_refs.Resolve();
  return s_refs;
}

bool InRange(i32 x, i32 lo, i32 hi) { return x >= lo && x <= hi; }

V Rot(V v, V axis, float angle) {
  V out;
  AI_EvalFunc_MATHVecRotate_C(&v, &axis, angle, &out);
  return out;
}
constexpr V kDown{0.0f, 0.0f, -1.0f};
V Up(float z) { return V{0.0f, 0.0f, z}; }

void SetGameStateInt(u32 at, i32 value) { MOD_WriteOtherVar(R().gameState, at, &value, 4); }

// Both answers of the actor list must be 0; the second is asked for only when the first is.
bool Allowed() {
  OBJ_tdst_GameObject* manager = MOD_Object(S().actorManager);
  i32 slow = 0, flag = 0;
  ActorList_GetEngaged(manager, &slow);
  if (slow) return false;
  ActorList_GetFastSpawn(manager, &flag);
  return flag == 0;
}

float Draw() { return AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f); }

// One try of a kind: the candidates, and on success the camera at the shot;
// the forcing flag that applied starts the slow motion and is cleared.
bool Try(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, i32 kind) {
  // Saved before the candidates are computed, because CAM_Main_ComputeActionShot can itself change
  // the field of view.
  v->mf_SavedFov = AI_EvalFunc_CAMGetFieldOfView_C(0);
  i32 found = 0;
  CAM_Main_ComputeActionShot(camera, &found, kind);
  if (!found) return false;
  // Kind 6 has no forcing flag, so it gets no slow motion. The flag is cleared only after a place
  // was found, which keeps a failed try forced; clearing it earlier would also hide it from
  // CAM_Main_ComputeActionShot, which reads the kind 3 flag.
  const u32 forcing = kind == 3 ? kGsForceKind3At : kind == 6 ? 0 : kGsForceMovesAt;
  if (forcing && IntOf(R().gameState, forcing)) {
    CAM_Main_SetTimeFactor(camera, kSlowMotion, 0);
    SetGameStateInt(forcing, 0);
  }
  CAM_Main_SetPosition(camera, &v->mv_ActionShotPosition);
  v->mv_ViewDirection = v->mv_ActionShotSight;
  if (!IsNull(v->mv_ViewDirection)) AI_EvalFunc_OBJOrientBySight_C(camera, &v->mv_ViewDirection, &kUp);
  return true;
}

void SetFov(float fov) {
  if (std::isfinite(fov)) AI_EvalFunc_CAMSetFieldOfView_C(0, fov);
}

// 2. The start test: the first move that names a kind decides.
void Start(OBJ_tdst_GameObject* camera, CAM_Main_tdst_Vars* v, float dt) {
  // Pins the clock at the limit, so the start test runs again each frame until a move is found.
  v->mf_ActionShotClock = kShotInterval;
  i32 g = 0;
  CAM_Main_HasNearTargetInState16(camera, &g);
  const i32 state = HeroInt(kHeroStateAt);
  const i32 action = HeroAction();
  const bool forceMoves = IntOf(R().gameState, kGsForceMovesAt) != 0;
  // Kinds 1, 2 and 4 share their conditions.
  const auto moveShot = [&](i32 kind) {
    // The kind is recorded before the draw, even if the shot is then refused. Lasts can so follow
    // the move to its end, and one move gets one draw instead of a new chance each frame.
    v->mi_ActionShotState = kind;
    // Try stands last because it moves the camera; it must not run unless the chance and both
    // vetoes have passed. Forcing replaces only the chance, not the vetoes.
    if ((Draw() < v->mf_ActionShotChance || v->mi_ForceActionShot || forceMoves) && g == 0 && Allowed() &&
        Try(camera, v, kind)) {
      if (kind == 1) SetFov(v->mf_SavedFov + 0.2f);
      v->mi_ForceActionShot = 0;
    } else {
      v->mi_ActionShotRefused = 1;
    }
  };
  if (state == 1143) {
    if (InRange(action, 606, 617)) {
      // The action has to add up to more than 0.5 s before kind 1 is considered; another action in
      // the same state starts the count again.
      v->mf_ActionHoldClock += dt;
      if (v->mf_ActionHoldClock > kMoveHold) return moveShot(1);
    } else {
      v->mf_ActionHoldClock = 0.0f;
    }
  }
  if ((state == 1144 || state == 1145) && action == 591) return moveShot(2);
  if (state == 1601) {
    v->mi_ActionShotState = 3;
    // Kind 3 has its own chance and forcing flag, and a near target doesn't veto it.
    if ((Draw() < v->mf_FinisherShotChance || IntOf(R().gameState, kGsForceKind3At)) && Allowed() &&
        Try(camera, v, 3))
      SetFov(v->mf_SavedFov + 0.4f);
    else
      v->mi_ActionShotRefused = 1;
    return;
  }
  if (InRange(action, 565, 568)) {
    v->mf_ActionHoldClock2 += dt;
    if (v->mf_ActionHoldClock2 > kMoveHold) return moveShot(4);
  } else {
    v->mf_ActionHoldClock2 = 0.0f;
  }
  if (state == 2204) {
    v->mi_ActionShotState = 6;
    // Kind 6 depends on the chance and a free place alone, without asking Allowed.
    if (!(Draw() < v->mf_FinisherShotChance && Try(camera, v, 6))) v->mi_ActionShotRefused = 1;
  }
}

// 3. Whether the move of the running shot lasts.
bool Lasts(CAM_Main_tdst_Vars* v, float dt) {
  const i32 state = HeroInt(kHeroStateAt);
  switch (v->mi_ActionShotState) {
    case 1:
      return InRange(state, 1143, 1145);
    case 2:
      // The shot stays 0.5 s after the move.
      if (InRange(state, 1143, 1145)) {
        // The clock that timed the start of kind 1 is used again here as the time since the move
        // ended. Zeroing it during the move makes the 0.5 s count from the last frame of the move.
        v->mf_ActionHoldClock = 0.0f;
        return true;
      }
      v->mf_ActionHoldClock += dt;
      return v->mf_ActionHoldClock <= kMoveHold;
    case 3:
      return InRange(state, 1601, 1603) || state == 1042;
    case 4:
      return InRange(HeroAction(), 565, 568);
    case 6:
      return InRange(state, 2200, 2204);
    default:
      return true;
  }
}

}  // namespace

// handedOver becomes 1 only when the track was changed; the caller must then leave the camera
// alone for the rest of the frame.
void CAM_Main_UpdateActionShot(OBJ_tdst_GameObject* camera, i32* handedOver) {
  *handedOver = 0;
  const float dt = RealDt(camera);
  AI_tdst_Function* shot = R().shot;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  // 1.
  v->mf_ActionShotClock += dt;
  // 2.
  if (v->mi_ActionShotState == 0 && v->mi_ActionShotRefused == 0 && v->mf_ActionShotClock >= kShotInterval) {
    Start(camera, v, dt);
    return;
  }
  // 3.
  if (v->mi_ActionShotState == 0 || Lasts(v, dt)) return;
  // 4. The move is over.
  if (v->mi_ActionShotRefused) {
    // No shot was shown, so there is nothing to undo. The clock isn't reset either, and the next
    // move can be tested without the two-second wait.
    v->mi_ActionShotRefused = 0;
    v->mi_ActionShotState = 0;
    return;
  }
  MOD_LogCall("CAM_Main_ActionShotEnd %u %d", plat::PtrToWord(camera), v->mi_ActionShotState);
  // After a shown shot the next start test has to wait until the clock has climbed back to 2 s.
  v->mf_ActionShotClock = 0.0f;
  CAM_Main_SetTimeFactor(camera, 1.0f, 0);
  // Must come before the state is cleared, since the kind decides which side the search for the
  // return place begins with.
  CAM_Main_EndActionShot(camera, v->mi_ActionShotState);
  v->mi_ActionShotState = 0;
  v->mi_TargetKind = 6;
  v->mi_ShotRequested = 1;
  const i32 mode = HeroInt(kHeroModeAt);
  if (mode != 20 && mode != 21 && shot) {
    AI_EvalFunc_AITrackChange_C(2, shot);
    *handedOver = 1;
  }
}

// Builds up to four places for the kind, drops those with a blocked view and takes the nearest to
// the camera. Without an opponent there are no candidates and found stays 0; the stored shot is
// then left unchanged.
void CAM_Main_ComputeActionShot(OBJ_tdst_GameObject* camera, i32* found, i32 kind) {
  MOD_LogCall("CAM_Main_ComputeActionShot %u %d", plat::PtrToWord(camera), kind);
  *found = 0;
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  const bool noOverhead = IntOf(R().gameState, kGsForceKind3At) != 0;
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  bool used[kCandidates] = {};
  for (i32 i = 0; i < kCandidates; ++i) v->av_ShotPositions[i] = v->av_ShotDirections[i] = kNull;
  V A;
  CAM_Main_GetActorPosition(camera, &A, v->mo_TrackedActor.Get());
  const V H = v->mv_HeroPoint;
  const V s = SightOf(hero);
  u32 word = 0;
  MOD_ReadOtherVar(R().hero, kHeroOpponentAt, &word, 4);
  OBJ_tdst_GameObject* opponent = MOD_Object(word);
  const auto put = [&](i32 i, V p, V t) {
    v->av_ShotPositions[i] = p;
    // The direction is kept at full length, so that place plus direction gives back the look-at
    // point for the ray below. Only the winner is normalised.
    v->av_ShotDirections[i] = Sub(t, p);
    used[i] = true;
  };
  if (opponent) {
    const V Vp = PositionOf(opponent);
    const V atV = Add(Vp, Up(0.5f));
    switch (kind) {
      case 1:
        // The angles turn about the downward axis, so a positive one goes the opposite way from a
        // turn about kUp. The first three places lie on one side of the hero's sight and the
        // fourth on the other.
        put(0, Add(Add(A, Up(1.0f)), Scale(Rot(s, kDown, kA1), 1.5f)), atV);
        put(1, Add(Add(Add(A, Up(2.0f)), Scale(s, 0.5f)), Scale(Rot(s, kDown, kA2), 0.625f)), atV);
        put(2, Add(Add(A, Up(0.55f)), Scale(Rot(s, kDown, kA3), 2.5f)), atV);
        put(3, Add(Add(A, Up(0.55f)), Scale(Rot(s, kDown, kA4), 2.25f)), atV);
        break;
      case 2: {
        const V mid = Add(Add(A, Scale(Sub(Vp, A), 0.5f)), Up(0.75f));
        put(0, Add(Add(A, Up(1.25f)), Scale(s, 2.25f)), Add(A, Up(1.25f)));
        put(1, Add(Add(A, Up(0.55f)), Scale(Rot(s, kDown, kA5), 2.0f)), mid);
        put(2, Add(Add(A, Up(0.55f)), Scale(Rot(s, kDown, -kA5), 2.0f)), mid);
        break;
      }
      case 3: {
        // A vector of length 2.5 from the opponent toward the hero; turned by about 90 degrees
        // each way it gives a view from either side.
        const V u = Scale(Normalised(Add(Sub(H, Vp), Up(0.55f))), 2.5f);
        put(0, Add(Vp, Rot(u, kDown, kA1)), Add(Vp, Up(1.5f)));
        put(1, Add(Vp, Rot(u, kDown, -kA1)), Add(Vp, Up(1.5f)));
        // The small sideways offset keeps the sight off the exact vertical, where it would be
        // parallel to kUp and leave the camera's roll undefined.
        if (!noOverhead) put(2, Add(Vp, V{0.1f, 0.1f, 5.5f}), Vp);
        break;
      }
      case 4:
        put(0, Add(A, Up(4.0f)), Add(H, Scale(Sub(Vp, H), 1.5f)));
        put(1, Add(Add(A, Up(0.55f)), Scale(s, 3.0f)), Add(A, Up(1.75f)));
        put(2, Add(Add(A, Up(3.0f)), Scale(Rot(s, kDown, kA6), 2.0f)), atV);
        put(3, Add(Add(A, Up(2.0f)), Scale(Rot(s, kDown, kA7), 1.75f)), atV);
        break;
      case 6: {
        put(0, Add(A, Up(4.0f)), Add(H, Scale(Sub(Vp, H), 0.75f)));
        const V top = Add(Vp, Up(3.0f));
        const V d = Sub(A, top);
        // Lies beyond the opponent on the line from the actor through top. With the actor at the
        // origin and the opponent at (2, 0, 0), top is (2, 0, 3), d is (-2, 0, -3) and the place
        // is (6, 0, 9), looking back along d.
        const V p1 = Sub(top, Scale(d, 2.0f));
        put(1, p1, Add(p1, d));
        // Half the way to the opponent, so the doubled side offsets grow with the gap between the
        // two. For a gap of 4 the camera stands 4 units to the side of the middle and looks at a
        // point 3 units from the hero, 1.5 up.
        const V m = Scale(Sub(Vp, H), 0.5f);
        const V M = Add(H, m);
        const V look = Add(Add(H, Scale(m, 1.5f)), Up(1.5f));
        put(2, Add(Add(M, Up(2.05f)), Scale(Rot(m, kUp, kA8), 2.0f)), look);
        put(3, Add(Add(M, Up(2.05f)), Scale(Rot(m, kUp, -kA8), 2.0f)), look);
        break;
      }
      default:
        break;
    }
  }
  // 1. Each candidate must see its look-at point.
  for (i32 i = 0; i < kCandidates; ++i) {
    if (!used[i]) continue;
    // The ray runs from the look-at point back to the camera place; a hit on the way rules the
    // candidate out.
    const V t = Add(v->av_ShotPositions[i], v->av_ShotDirections[i]);
    const V back = Scale(v->av_ShotDirections[i], -1.0f);
    OBJ_tdst_GameObject* hit = nullptr;
    CAM_Main_RayTest(camera, &hit, &t, &back, -1, 0, 0, kShotRayFilter);
    if (hit) {
      v->mi_LastHitCobFlags = AI_EvalFunc_COLGetCobElementFlags_C(hit);
      v->mi_LastHitSurface = AI_EvalFunc_COLGetReportSurfaceFlags_C(hit, 0xffff);
      v->mo_LastHitObject.Set(hit);
      v->av_ShotPositions[i] = v->av_ShotDirections[i] = kNull;
      used[i] = false;
    } else {
      v->mi_LastHitCobFlags = v->mi_LastHitSurface = 0;
      v->mo_LastHitObject.ul_Word = 0;
    }
  }
  // 2, 3. The nearest to the camera; equal distances keep the lower one.
  const V at = PositionOf(camera);
  i32 best = -1;
  float nearest = 0.0f;
  for (i32 i = 0; i < kCandidates; ++i) {
    if (!used[i]) continue;
    const float d = Length(Sub(v->av_ShotPositions[i], at));
    // The strict comparison lets the lower index win a tie.
    if (best == -1 || d < nearest) {
      best = i;
      nearest = d;
    }
  }
  if (best == -1) return;
  // 4.
  if (kind == 3 && best == 2) AI_EvalFunc_CAMSetFieldOfView_C(0, 1.6f);
  // 5.
  v->mv_ActionShotPosition = v->av_ShotPositions[best];
  v->mv_ActionShotSight = Normalised(v->av_ShotDirections[best]);
  *found = 1;
}

void CAM_Main_EndActionShot(OBJ_tdst_GameObject* camera, i32 kind) {
  MOD_LogCall("CAM_Main_EndActionShot %u %d", plat::PtrToWord(camera), kind);
  OBJ_tdst_GameObject* hero = MOD_Object(R().hero);
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  i32 start = 0;
  if (kind != 0) {
    const V sight = SightOf(camera), heroSight = SightOf(hero);
    const float a = AI_EvalFunc_MATHVecAngleSigned_C(&sight, &heroSight, &kUp);
    // When the shot looked more than a quarter turn away from the hero's sight, side 0 is skipped.
    // Kind 0, used for a blocked view, tries all eight sides.
    if (a > 1.570796f || a < -1.570796f) start = 1;
  }
  for (i32 side = start; side < 8; ++side) {
    i32 ok = 0;
    CAM_Main_TrySidePosition(camera, &ok, side, 1, 1);
    if (ok) break;
  }
  v->mv_BlendTarget = v->mv_DesiredPosition;
  v->mv_BlendTarget.z += ZShift(camera, 1);
  v->mv_ShotReturnPosition = v->mv_DesiredPosition;
  V c;
  CAM_Main_GetActorPosition(camera, &c, v->mo_TrackedActor.Get());
  c = Add(c, v->mv_Cur_TargetOffset);
  // The offset added to c is taken off again, so the sight runs from the return place to the
  // actor's own position, raised by the combat height. AimAt in the combat camera uses the same
  // sum; change both together, or the view will jump when the fight camera takes over again.
  V d = Sub(Sub(c, v->mv_BlendTarget), v->mv_Cur_TargetOffset);
  float height = 0.0f;
  const V none = kNull;
  CAM_Main_GetCombatTrajectoryHeight(camera, &height, &none);
  d.z += height;
  v->mv_ShotReturnSight = Normalised(d);
}

void CAM_Main_HasNearTargetInState16(OBJ_tdst_GameObject* camera, i32* out) {
  *out = 0;
  OBJ_tdst_GameObject* manager = MOD_Object(S().actorManager);
  const V hero = PositionOf(MOD_Object(R().hero));
  MOD_ProcFrame frame(camera);
  CAM_Main_tdst_Vars* v = CAM_Main_Vars(frame.Instance());
  if (!v) return;
  for (i32 i = 0; i < CAM_C_NbTargets; ++i) {
    OBJ_tdst_GameObject* t = v->mo_Targets[i].Get();
    if (!t) continue;
    i32 answer = 0;
    ActorModels_DoInteraction(manager, t, &answer);
    // Both conditions must hold for the same target, and a distance of exactly 3 is no longer
    // near. One such target is enough to veto kinds 1, 2 and 4 in Start.
    if (answer == kNearTargetAnswer && Length(Sub(PositionOf(t), hero)) < kNearTarget) {
      *out = 1;
      return;
    }
  }
}
