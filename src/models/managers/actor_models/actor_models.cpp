// Questions about any actor answered through the actor's own model: the
// actor's model is tested against the known actor models in a fixed order
// (the first that matches answers), and the answer is read from that
// model's variables or asked of that model's own procedure.
#include "models/managers/actor_models/actor_models.h"

#include "models/managers/actor_list/actor_list.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"
#include "models/runtime/model_vectors.h"
#include "models/runtime/models.h"
#include "models/managers/navigation/navigation.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/enemies/projectile/projectile.h"
#include "models/enemies/sand_man/sand_man.h"
#include "models/companion/selun/selun.h"
#include "models/hero/tarvek/tarvek.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "models/enemies/vizier/vizier_queries.h"

namespace {

using K = MOD_VarKind;

// The shared report for an actor that no test in a procedure's chain matched. Which models count
// as known therefore differs from one procedure to the next.
constexpr const char* kUnknownModel = "AI Error: Unknown actor model to use";
constexpr const char* kInvalidActor = "Invalid Actor";
constexpr const char* kNoHeroInteraction = "Error. No Tarvek intearction allowed";

// The actor models, in the order the procedures test them.
enum Model : i32 {
  // The values index both kModelKeys and the cache in Models(), so a model added or moved here
  // needs the same change in the key list.
  kHero,
  kAllied,
  kFirstEnemy,
  kSecondEnemy,
  kThirdEnemy,
  kFurtherEnemy,
  kVizier,
  kPassive,
  kVizierBoss,
  kQuietA,
  kQuietB,
  kLinkHolder,
  kMechanismA,
  kMechanismB,
  kMechanismC,
  kNbModels
};
// Entry i is the key of the i-th Model value: kVizier is 6 and its key is 0x6c0000d0u. The array
// size comes from kNbModels, so a missing key would not fail to compile but leave a zero at the
// end.
constexpr u32 kModelKeys[kNbModels] = {0xcc000230u, 0x3300068eu, 0x320007afu, 0x33000908u, 0x33000a8du,
                                       0x3300011bu, 0x6c0000d0u, 0x3300116du, 0x7000046au, 0x32002a41u,
                                       0x0800146eu, 0x32000f85u, 0x08000399u, 0x057ccbb2u, 0x32002491u};

// Turns the keys into model pointers and keeps them in a static table. An entry can be null when
// its key does not resolve, which Runs checks for.
AI_tdst_Model* const* Models() {
  static MOD_tdst_ProcStamp s_stamp;
  static AI_tdst_Model* s_models[kNbModels];
  // The stamp decides when the cached pointers are out of date; until then the table is returned
  // as it stands.
  if (s_stamp.MustResolve())
    for (i32 i = 0; i < kNbModels; ++i) s_models[i] = MOD_ResolveModel(kModelKeys[i]);
  return s_models;
}

// A null actor or an unresolved model counts as no match. Callers can thus walk a whole chain of
// tests without a null check, and a null actor ends where an unknown model ends.
bool Runs(OBJ_tdst_GameObject* actor, Model m) {
  AI_tdst_Model* model = Models()[m];
  return actor && model && AI_EvalFunc_AIHasModel_C(actor, model);
}

// Codes 1 and 2 stand for the main and the special actor.
OBJ_tdst_GameObject* Resolve(OBJ_tdst_GameObject* actor) { return MOD_Object(plat::PtrToWord(actor)); }

// Null counts as an actor without AI, so callers need no separate null test.
bool HasAI(const OBJ_tdst_GameObject* actor) {
  return actor && (actor->ul_IdentityFlags & OBJ_C_IdentityFlag_AI);
}
// Being active means having the Ready status bit. Null is inactive, which is why the procedures
// that start with this test do not check the pointer again.
bool ActiveInWorld(const OBJ_tdst_GameObject* actor) {
  return actor && (actor->ul_StatusFlags & OBJ_C_StatusFlag_Ready);
}

// The variables of other actor models that the answers read.
constexpr u32 kAlliedLife = 252, kAlliedAimPoint = 1860;
// Each offset is used both in its layout row and by the code that reads the value, so a row and
// its reader cannot drift apart.
constexpr u32 kSecondEnemyLife = 76, kThirdEnemyLife = 120, kLinkedObject = 92;

// A partial view of the allied model: a row is needed just for the variables read in this code.
const MOD_tdst_VarLayout kAlliedRows[] = {
    {kAlliedLife, K::Int, K::Int, {}, "i_Life"},
    {kAlliedAimPoint, K::Object, K::Object, {}, "o_AimPoint"},
};
// Lives of the second and third enemy are floats, so they must be read through RoundedLife; the
// allied life is an integer and goes through IntOf.
const MOD_tdst_VarLayout kSecondEnemyRows[] = {{kSecondEnemyLife, K::Float, K::Float, {}, "f_Life"}};
const MOD_tdst_VarLayout kThirdEnemyRows[] = {{kThirdEnemyLife, K::Float, K::Float, {}, "f_Life"}};
const MOD_tdst_VarLayout kLinkHolderRows[] = {{kLinkedObject, K::Object, K::Object, {}, "o_Linked"}};

// The last number is the row count, written by hand, and must follow any change to the row array.
const MOD_tdst_Model kAlliedView = {"Allied", kAlliedRows, 2};
const MOD_tdst_Model kSecondEnemyView = {"SecondEnemy", kSecondEnemyRows, 1};
const MOD_tdst_Model kThirdEnemyView = {"ThirdEnemy", kThirdEnemyRows, 1};
const MOD_tdst_Model kLinkHolderView = {"LinkHolder", kLinkHolderRows, 1};

// The actor's variables seen through a model's rows (null when they do not
// bind).
const u8* VarsOf(const MOD_tdst_Model& view, OBJ_tdst_GameObject* actor) {
  // The instance is looked up by the actor's 32-bit word. The result can be null, and the three
  // readers below each test it before reading.
  return MOD_VarsOf<u8>(view, AIC_GetObjectInstance(plat::PtrToWord(actor)));
}
// Variables that do not bind give 0, which a caller cannot tell from a stored 0.
i32 IntOf(const MOD_tdst_Model& view, OBJ_tdst_GameObject* actor, u32 at) {
  const u8* v = VarsOf(view, actor);
  return v ? MOD_GetInt(v, at) : 0;
}
// Gives the raw word, 0 when the variables do not bind; the callers pass it through MOD_Object to
// get an object.
u32 ObjectWordOf(const MOD_tdst_Model& view, OBJ_tdst_GameObject* actor, u32 at) {
  const u8* v = VarsOf(view, actor);
  return v ? MOD_GetObjectWord(v, at) : 0;
}
// A float life rounded to the nearest integer (ties to even); a value with
// no integer (NaN, out of range) gives the processor's integer indefinite.
i32 RoundedLife(const MOD_tdst_Model& view, OBJ_tdst_GameObject* actor, u32 at) {
  const u8* v = VarsOf(view, actor);
  if (!v) return 0;
  // With ties to even, 2.5 becomes 2 and 3.5 becomes 4. A life of 0.4 becomes 0, so an actor with
  // a little life left can read as having none.
  const float f = std::nearbyint(MOD_GetFloat(v, at));
  // The range test is negated so that NaN, which fails both comparisons, is caught as well. The
  // upper bound is excluded because 2147483648 is one more than an i32 can hold, and casting such
  // a value is undefined.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<i32>(f);
}

void PositionOf(OBJ_tdst_GameObject* o, MATH_tdst_Vector* out) { *out = modvec::Position(o); }

}  // namespace

// Points round the node at its radius, twenty bearings a twentieth of a
// turn apart from a random one (relative to the node's sight), each walked
// out over free ground; the first at least 2.5 from the position.
void ActorModels_FindPointInNodeRadius(OBJ_tdst_GameObject* node, const MATH_tdst_Vector* position,
                                       MATH_tdst_Vector* out) {
  // Logged before the node is resolved, so the log shows the word as the caller passed it. The
  // position is read here and must not be null.
  MOD_LogCall("ActorModels_FindPointInNodeRadius %u %.9g %.9g %.9g", plat::PtrToWord(node), position->x,
              position->y, position->z);
  // Twenty bearings of 0.05 turn cover the circle exactly once. Changing one of the two numbers
  // alone would leave a gap or test some bearings twice.
  constexpr float kAway = 2.5f, kStep = 0.05f, kFullTurn = 6.2831855f;
  constexpr i32 kBearings = 20;
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  OBJ_tdst_GameObject* n = Resolve(node);
  // An object whose instance has no navigation variables is no node, and the result stays at the
  // zero vector.
  const u8* v = n ? Navigation_Vars(AIC_GetObjectInstance(plat::PtrToWord(n))) : nullptr;
  if (!v) return;
  const float radius = MOD_GetFloat(v, NAVIGATION_C_Radius);
  MATH_tdst_Vector centre, sight;
  PositionOf(n, &centre);
  AI_EvalFunc_OBJGetSight_C(n, &sight);
  // Normalised because the turned sight is multiplied by the radius below; otherwise its own
  // length would change the distance.
  AI_EvalFunc_MATHVecNormalizeXY_C(&sight);
  // Drawn once per call, so the bearings stay evenly spaced while the search starts at a different
  // place each time.
  const float first = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
  for (i32 i = 0; i < kBearings; ++i) {
    MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, turned;
    // The bearing is kept as a fraction of a turn and wrapped before it becomes radians. With a
    // start of 0.9 and i = 3, 1.05 wraps to 0.05 turn, about 0.314 radians.
    AI_EvalFunc_MATHVecRotate_C(&sight, &axis, std::fmod(first + kStep * static_cast<float>(i), 1.0f) * kFullTurn,
                                &turned);
    MATH_tdst_Vector candidate{centre.x + turned.x * radius, centre.y + turned.y * radius,
                               centre.z + turned.z * radius};
    MATH_tdst_Vector p;
    // The point p written by the walk, not the candidate, is what gets measured and returned.
    Navigation_WalkGrid(n, &p, &centre, &candidate);
    const float dx = p.x - position->x, dy = p.y - position->y, dz = p.z - position->z;
    // The distance includes height. When all twenty bearings fail the test, the zero vector set at
    // the start is the answer, so callers must read it as no point found.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= kAway) {
      *out = p;
      return;
    }
  }
}

// Passes the question to the procedure of the first model that matches, and that procedure writes
// the result. Models that are known but have no state return 0 quietly; an active actor that
// matches none of the tests is reported.
void ActorModels_DoInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out) {
  // The frame is a local of the whole body, so the calls into the actor's model are made while it
  // is in place.
  MOD_ProcFrame frame(manager);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (!ActiveInWorld(a)) return;
  // These models are tested so that they leave with 0 instead of reaching the report at the end.
  if (Runs(a, kHero) || Runs(a, kAllied)) return;
  if (Runs(a, kFirstEnemy)) return SandMan_fn_GetInteractionState(a, out);
  if (Runs(a, kSecondEnemy)) return SandBird_fn_GetInteraction(a, out);
  if (Runs(a, kThirdEnemy)) return ThirdEnemy_GetActionState(a, out);
  if (Runs(a, kVizier)) return Vizier_fn_GetInteractionState(a, out);
  if (Runs(a, kPassive)) return;
  if (Runs(a, kVizierBoss)) return Vizier_Boss_GetActionState(a, out);
  if (Runs(a, kQuietA) || Runs(a, kQuietB)) return;
  AIC_ReportError(kUnknownModel, a);
}

// Only the first enemy's procedure is given the hero; the others decide from the kind alone. The
// hero word is passed on as received, while the target is resolved first.
void ActorModels_HeroInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* target,
                                 i32 kind, i32* out) {
  MOD_ProcFrame frame(manager);
  OBJ_tdst_GameObject* a = Resolve(target);
  *out = 0;
  if (!ActiveInWorld(a)) return;
  // Here the hero as target is reported as an error, unlike in ActorModels_DoInteraction, where
  // the same model quietly gives 0.
  if (Runs(a, kHero)) {
    AIC_ReportError(kNoHeroInteraction, a);
    return;
  }
  if (Runs(a, kFirstEnemy)) return SandMan_fn_HeroInteraction(a, out, hero, kind);
  if (Runs(a, kSecondEnemy)) return SandBird_fn_HeroInteraction(a, out, kind);
  if (Runs(a, kThirdEnemy)) return ThirdEnemy_HeroInteraction(a, out, kind);
  if (Runs(a, kVizier)) return Vizier_fni_Action_ActionInterraction(a, out, kind);
  if (Runs(a, kPassive)) return;
  if (Runs(a, kVizierBoss)) return Vizier_Boss_fni_Action_ActionInterraction(a, out, kind);
  // The allied model is asked last: it never takes the hero's interactions.
  if (Runs(a, kQuietA) || Runs(a, kQuietB) || Runs(a, kAllied)) return;
  AIC_ReportError(kUnknownModel, a);
}

// Has no test for activity, so an inactive actor gets its answer too. Null matches no model and
// leaves 0.
void ActorModels_GetInteraction(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(manager);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (Runs(a, kFirstEnemy)) SandMan_fn_GetSpecialMode(a, out);
  else if (Runs(a, kSecondEnemy)) *out = 3;
  // The viziers' own answer is 0, as for every other model.
}

// Some models have a stored life and others a fixed one: kFurtherEnemy and kVizier answer 1,
// kPassive answers 100. ActorModels_GetMainLife gives 0 for the first two, so the procedures are
// not interchangeable.
void ActorModels_GetLife(OBJ_tdst_GameObject* list, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(list);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  // Without this return a null actor would match nothing and be reported as an unknown model.
  if (!a) return;
  if (Runs(a, kHero)) {
    const Tarvek_tdst_Vars* v = Tarvek_Vars(AIC_GetObjectInstance(plat::PtrToWord(a)));
    if (v) *out = v->i_Health;
  } else if (Runs(a, kAllied)) {
    *out = IntOf(kAlliedView, a, kAlliedLife);
  } else if (Runs(a, kFirstEnemy)) {
    // The total is asked for here, whereas ActorModels_GetMainLife asks the same model for
    // SandMan_fn_GetLife.
    SandMan_fn_GetTotalLife(a, out);
  } else if (Runs(a, kSecondEnemy)) {
    *out = RoundedLife(kSecondEnemyView, a, kSecondEnemyLife);
  } else if (Runs(a, kThirdEnemy)) {
    *out = RoundedLife(kThirdEnemyView, a, kThirdEnemyLife);
  } else if (Runs(a, kFurtherEnemy) || Runs(a, kVizier)) {
    *out = 1;
  } else if (Runs(a, kPassive)) {
    *out = 100;
  } else {
    AIC_ReportError(kUnknownModel, a);
  }
}

// Only the first enemy has this flag. Any other actor, null included, is reported and gives 0.
void ActorModels_GetInteractionFlag(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_LogCall("ActorModels_GetInteractionFlag %u %u", plat::PtrToWord(object), plat::PtrToWord(actor));
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (Runs(a, kFirstEnemy)) return SandMan_fn_IsSlowed(a, out);
  AIC_ReportError(kUnknownModel, a);
}

// A quiet counterpart of ActorModels_GetLife: a model without a branch here, such as the hero's,
// gives 0 and no report.
void ActorModels_GetMainLife(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (!a) return;
  if (Runs(a, kFirstEnemy)) return SandMan_fn_GetLife(a, out);
  if (Runs(a, kSecondEnemy)) *out = RoundedLife(kSecondEnemyView, a, kSecondEnemyLife);
  else if (Runs(a, kThirdEnemy)) *out = RoundedLife(kThirdEnemyView, a, kThirdEnemyLife);
  else if (Runs(a, kFurtherEnemy) || Runs(a, kVizier)) *out = 0;
  else if (Runs(a, kPassive)) *out = 100;
}

void ActorModels_GetLinkedObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = nullptr;
  // Objects without AI leave here with null, so the report below concerns AI actors alone.
  if (!HasAI(a)) return;
  if (Runs(a, kLinkHolder)) {
    *out = MOD_Object(ObjectWordOf(kLinkHolderView, a, kLinkedObject));
    return;
  }
  // Known models that have no link. They return null quietly, and their order does not matter
  // because each match has the same effect.
  for (Model m : {kMechanismA, kQuietB, kMechanismB, kVizier, kFirstEnemy, kMechanismC})
    if (Runs(a, m)) return;
  AIC_ReportError(kUnknownModel, a);
}

void ActorModels_GetAimPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  if (!a) {
    // A null actor has its own message here, so it is not mistaken for an actor of an unknown
    // model.
    AIC_ReportError(kInvalidActor, a);
    return;
  }
  if (Runs(a, kHero)) {
    const Tarvek_tdst_Vars* v = Tarvek_Vars(AIC_GetObjectInstance(plat::PtrToWord(a)));
    // If the hero's variables do not bind, the aim point stays at the origin without a report.
    if (v) PositionOf(v->o_HeadPoint.Get(), out);
  } else if (Runs(a, kAllied)) {
    PositionOf(MOD_Object(ObjectWordOf(kAlliedView, a, kAlliedAimPoint)), out);
  } else if (Runs(a, kFirstEnemy)) {
    SandMan_fn_GetRefPoint(a, out);
  } else if (Runs(a, kSecondEnemy) || Runs(a, kVizier)) {
    // These two have no separate aim point; their own position serves.
    PositionOf(a, out);
  } else {
    AIC_ReportError(kUnknownModel, a);
  }
}

// Compares a state chosen by model with the caller's value. For the hero the state is 2, so value
// 2 gives 0 and value 0 gives 1; the second enemy gives 0 whatever the value.
void ActorModels_StartInteraction(OBJ_tdst_GameObject* manager, i32 value, OBJ_tdst_GameObject* actor, i32* out) {
  MOD_ProcFrame frame(manager);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (!HasAI(a)) return;
  // Left without a value on purpose of the chain below: each branch must set it or return, because
  // the comparison at the end reads it.
  i32 state;
  if (Runs(a, kHero) || Runs(a, kAllied)) state = 2;
  else if (Runs(a, kFirstEnemy)) SandMan_fn_GetActorType(a, &state);
  else if (Runs(a, kSecondEnemy)) return;
  else if (Runs(a, kVizier)) state = 0;
  else if (Runs(a, kVizierBoss)) state = 1;
  else return;
  *out = state != value ? 1 : 0;
}

// The soldier model answers every message handed to it as a hurt; the
// whole message is logged (sender, id, type, both vectors, float, value).
void FirstEnemy_HandleMessage(OBJ_tdst_GameObject* enemy, const AI_tdst_Message* message, i32* out) {
  // The format and the arguments must stay in step: four numbers, seven floats, one number. Nine
  // significant digits are enough to recover each float exactly.
  MOD_LogCall("FirstEnemy_HandleMessage %u %u %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d", plat::PtrToWord(enemy),
              message->pst_Sender.word(), message->i_Id, message->i_Type, message->st_Vector1.x,
              message->st_Vector1.y, message->st_Vector1.z, message->st_Vector2.x, message->st_Vector2.y,
              message->st_Vector2.z, message->f_Float1, message->i_Value);
  SandMan_fn_OnHurt(enemy, out, message);
}

// Three models have a handler that is called directly and writes its own answer. Any other active
// actor gets the message through the normal send, and the answer is then 1 whether or not its
// model makes use of it.
void ActorModels_DeliverMessage(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor,
                                const AI_tdst_Message* message) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (!ActiveInWorld(a)) return;
  if (Runs(a, kFirstEnemy)) return FirstEnemy_HandleMessage(a, message, out);
  if (Runs(a, kVizierBoss)) return Vizier_Boss_HandleMessage(a, message, out);
  if (Runs(a, kVizier)) return Vizier_HandleMessage(a, message, out);
  // The caller's message is const, so a local copy is what gets sent.
  AI_tdst_Message copy = *message;
  AI_EvalFunc_MSGSend_C(a, &copy);
  *out = 1;
}

void ActorModels_GetActionFromHero(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (!a) AIC_ReportError(kInvalidActor, a);
  if (Runs(a, kHero)) return Tarvek_GetActionRating(a, out);
  if (Runs(a, kAllied)) return Selun_GetActionRating(a, out);
  if (Runs(a, kFirstEnemy)) return SandMan_fn_GetInteractionState(a, out);
  // Known models without a rating leave with 0 here instead of being reported.
  for (Model m : {kSecondEnemy, kVizier, kPassive, kQuietB, kQuietA})
    if (Runs(a, m)) return;
  AIC_ReportError(kUnknownModel, a);
}

void ActorModels_GetAttackOwner(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject** out,
                                OBJ_tdst_GameObject* attacker) {
  MOD_ProcFrame frame(object);
  *out = nullptr;
  OBJ_tdst_GameObject* a = Resolve(attacker);
  // A projectile has no entry in the Model list; it is recognised by whether its variables bind to
  // the instance. The instance is tested first because a null attacker has none.
  AI_tdst_Instance* instance = a ? AIC_GetObjectInstance(plat::PtrToWord(a)) : nullptr;
  if (instance && Projectile_Vars(instance)) return Projectile_fn_GetThrower(a, out);
  AIC_ReportError(kUnknownModel, a);
}

// The allied model gives 128 and the hero 0; anything else, null included, gives 0 with a report
// that names this procedure.
void GetActorPriority(OBJ_tdst_GameObject* object, i32* out, OBJ_tdst_GameObject* actor) {
  MOD_ProcFrame frame(object);
  OBJ_tdst_GameObject* a = Resolve(actor);
  *out = 0;
  if (Runs(a, kHero)) return;  // the hero is never a priority target
  if (Runs(a, kAllied)) {
    *out = 128;
    return;
  }
  AIC_ReportError("GetActorPriority: Unknown actor model to use", a);
}
