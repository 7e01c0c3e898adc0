// The sand bird's answers to the actor-model dispatch: the hero's
// interactions (counter, wall attack, retrieves, frozen status), its life,
// its interaction state and its approach.
#include <cmath>
#include <cstdint>

#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_obj.h"
#include "models/managers/arena_manager/arena_manager.h"
#include "models/enemies/sand_bird/sand_bird.h"

using namespace SandBirdVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// The answers read only these variables: they bind to a bird whose
// variables hold them, whatever else it holds.
const MOD_tdst_VarLayout kLayout[] = {
    {b_RetrieveRequested, K::Int, K::Int, {}, "b_RetrieveRequested"},
    {f_Life, K::Float, K::Float, {}, "f_Life"},
    {i_Interaction, K::Int, K::Int, {}, "i_Interaction"},
    {v_Position, K::Vector, K::Vector, {}, "v_Position"},
    {o_Pelvis, K::Object, K::Object, {}, "o_Pelvis"},
    {o_PathProvider, K::Object, K::Object, {}, "o_PathProvider"},
};
const MOD_tdst_Model kAnswersView = {"SandBird", kLayout, static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroCarryPoint = 3648;
constexpr u32 kWallingAttackEndKey = 0x6c0001cdu, kRetrievedKey = 0x6c0001b8u, kRetrievedStandingKey = 0x6c0001c7u;
constexpr i32 kRetrieved = 4, kFrozen = 8;
constexpr i32 kDisintegration = 0;
const V kUp{0.0f, 0.0f, 1.0f};

struct Refs {
  u32 hero;
  AI_tdst_Function *wallingAttackEnd, *retrieved, *retrievedStanding;
};
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.wallingAttackEnd = MOD_ResolveFunction(kWallingAttackEndKey);
    s_refs.retrieved = MOD_ResolveFunction(kRetrievedKey);
    s_refs.retrievedStanding = MOD_ResolveFunction(kRetrievedStandingKey);
  }
  return s_refs;
}

u8* Vars(const MOD_ProcFrame& frame) { return MOD_VarsOf<u8>(kAnswersView, frame.Instance()); }

V PositionOf(OBJ_tdst_GameObject* o) {
  V p{0.0f, 0.0f, 0.0f};
  if (o) AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// The pelvis's disintegration starts toward the hero's carrying point.
void StartRetrieveEffect(const u8* v) {
  OBJ_tdst_GameObject* pelvis = MOD_Object(MOD_GetObjectWord(v, o_Pelvis));
  if (!pelvis) return;
  u32 carry = 0;
  if (!MOD_ReadOtherVar(References().hero, kHeroCarryPoint, &carry, 4)) carry = 0;
  AI_EvalFunc_MDFType28Trigger_C(pelvis, kDisintegration, 0);
  AI_EvalFunc_MDFType28SetObject_C(pelvis, kDisintegration, 0, MOD_Object(carry));
}

// The wall attack: facing the hero, set down on the ground under it.
void WallingAttack(OBJ_tdst_GameObject* bird, const u8* v) {
  AI_EvalFunc_ACTSetAction_C(bird, 19);
  V at;
  MOD_GetVector(v, v_Position, &at);
  const V hero = PositionOf(MOD_Object(References().hero));
  const V sight{hero.x - at.x, hero.y - at.y, hero.z - at.z};
  V origin = PositionOf(bird);
  origin.z += 1.0f;
  const V down{0.0f, 0.0f, -50.0f};
  if (AI_EvalFunc_COLRayCast_C(bird, &origin, &down, -1, 0, 0, 1)) {
    V hit;
    AI_EvalFunc_COLGetRayHitPoint_C(bird, &hit);
    hit.z += 1.0f;
    AI_EvalFunc_OBJSetPosition_C(bird, &hit);
  }
  AI_EvalFunc_OBJOrientBySight_C(bird, &sight, &kUp);
  AI_EvalFunc_AITrackChange_C(2, References().wallingAttackEnd);
}

// The retrieve from the ground plays its action before the effect starts,
// the standing one after.
void Retrieve(OBJ_tdst_GameObject* bird, u8* v, i32 action, bool actionFirst, AI_tdst_Function* next) {
  MOD_SetInt(v, i_Interaction, kRetrieved);
  if (actionFirst) AI_EvalFunc_ACTSetAction_C(bird, action);
  StartRetrieveEffect(v);
  if (!actionFirst) AI_EvalFunc_ACTSetAction_C(bird, action);
  SandBird_fn_ReleaseFromOwner(bird);
  AI_EvalFunc_AITrackChange_C(2, next);
}

}  // namespace

void SandBird_fn_HeroInteraction(OBJ_tdst_GameObject* bird, i32* out, i32 type) {
  MOD_ProcFrame frame(bird);
  *out = 0;
  u8* v = Vars(frame);
  if (!v) return;
  switch (type) {
    case 1:
      SandBird_fn_Repulse(bird);
      break;
    case 2:
      WallingAttack(bird, v);
      break;
    case 3:
      Retrieve(bird, v, 15, true, References().retrieved);
      break;
    case 4:
    case 5:
      MOD_SetInt(v, b_RetrieveRequested, type == 4 ? 1 : 0);
      break;
    case 6:
      *out = MOD_GetInt(v, i_Interaction) == kFrozen ? 1 : 0;
      return;
    case 7:
      Retrieve(bird, v, 20, false, References().retrievedStanding);
      break;
    case 8:
      break;
    default:
      return;
  }
  *out = 1;
}

void SandBird_fn_GetLife(OBJ_tdst_GameObject* bird, i32* out) {
  MOD_ProcFrame frame(bird);
  const u8* v = Vars(frame);
  *out = 0;
  if (!v) return;
  // A life with no integer (NaN, out of range) gives the processor's
  // integer indefinite, as the conversion does.
  const float f = std::nearbyint(MOD_GetFloat(v, f_Life));
  *out = f >= -2147483648.0f && f < 2147483648.0f ? static_cast<i32>(f) : INT32_MIN;
}

void SandBird_fn_GetInteraction(OBJ_tdst_GameObject* bird, i32* out) {
  MOD_ProcFrame frame(bird);
  const u8* v = Vars(frame);
  *out = v ? MOD_GetInt(v, i_Interaction) : 0;
}

void SandBird_fn_MayApproachTarget(OBJ_tdst_GameObject* bird, i32* out) {
  MOD_ProcFrame frame(bird);
  const u8* v = Vars(frame);
  *out = 0;
  OBJ_tdst_GameObject* provider = v ? MOD_Object(MOD_GetObjectWord(v, o_PathProvider)) : nullptr;
  if (provider) Arena_Manager_IsHeroInArena(provider, out);
}
