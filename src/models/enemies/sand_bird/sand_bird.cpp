// The sand bird's frame: references, initialisation and activation, the
// actor lists, the per-frame update, the message loop, the control orders
// and the hurt rules, knock-down, recovery and death, removal and
// destruction, and the procedures its spawner calls.
#include "models/enemies/sand_bird/sand_bird.h"

#include <algorithm>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_geo.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/actor_models/actor_models.h"
#include "models/runtime/call_log.h"
#include "models/enemies/death_double/death_double.h"
#include "models/enemies/sand_bird/sand_bird_internal.h"
#include "models/managers/spawner/spawner.h"
#include "models/mechanisms/vcr_control/vcr_control.h"

using namespace SandBirdVar;

namespace sandbird {

// The resolved references live in one static struct shared by all birds. The keys are looked up
// again only when the stamp asks for it, so callers fetch values through this function instead of
// keeping their own copies.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(0xcc000431u);
    s_refs.actorList = MOD_ResolveObject(0x08002717u);
    s_refs.registry = MOD_ResolveObject(0x080003b6u);
    s_refs.recorder = MOD_ResolveObject(0x0a000411u);
    s_refs.hitEffectA = MOD_ResolveObject(0x2e004ed2u);
    s_refs.hitEffectB = MOD_ResolveObject(0x2e004edbu);
    s_refs.repulseEffect = MOD_ResolveObject(0x2e005831u);
    s_refs.self = MOD_ResolveModel(0x33000908u);
    s_refs.spawner = MOD_ResolveModel(0x6c00016du);
  }
  return s_refs;
}

AI_tdst_Function* FunctionOf(u32 key) { return MOD_ResolveFunction(key); }

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(SANDBIRD_gst_Model, instance); }

WOR_tdst_Network* Bird::Network() const { return plat::WordToPtr<WOR_tdst_Network>(Word(o_Network)); }
void Bird::SetNetwork(WOR_tdst_Network* n) const { MOD_SetObjectWord(v, o_Network, plat::PtrToWord(n)); }
// Writes the state and its code as a pair. Steps that write i_State alone, such as PlaceOnPerch,
// leave the previous code in place.
void Bird::SetState(i32 state, i32 code) const {
  SetInt(i_State, state);
  SetInt(i_StateCode, code);
}

// When the variables do not bind, the object is null as well, so a caller that tests b.o has
// covered both members.
Bird Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Bird{v ? AI_gpst_CurrentGameObject : nullptr, v};
}

OBJ_tdst_GameObject* Hero() { return MOD_Object(References().hero); }

// Answers 0 when the hero does not resolve, which a caller cannot tell from a behaviour numbered
// 0.
i32 HeroBehaviour() {
  i32 b = 0;
  if (OBJ_tdst_GameObject* hero = Hero()) MOD_ReadOtherVar(plat::PtrToWord(hero), 1208, &b, 4);
  return b;
}

// The ray starts one unit above the object, so ground level with its origin is still below the
// start. A length of 3 therefore reaches about 2 units under the object. On a miss the object is
// not moved and the answer is false.
bool SnapToGround(OBJ_tdst_GameObject* o, float length, float raise) {
  V origin = Position(o);
  origin.z += 1.0f;
  const V down{0.0f, 0.0f, -length};
  if (!AI_EvalFunc_COLRayCast_C(o, &origin, &down, -1, 0, 0, 1)) return false;
  V hit;
  AI_EvalFunc_COLGetRayHitPoint_C(o, &hit);
  hit.z += raise;
  hit = Finite(hit);
  AI_EvalFunc_OBJSetPosition_C(o, &hit);
  return true;
}

float Now() { return AI_EvalFunc_TIMEGet_C(); }

}  // namespace sandbird

using namespace sandbird;

namespace {

constexpr i32 kAllZones = 0xFFFF;
constexpr i32 kEnemyGroup = 1, kAttackerType = 1;
constexpr i32 kSlowedBit = 0x2;
constexpr u32 kActivatedBit = 0x80000000u;
constexpr u32 kHeroCarryPoint = 3648;
const V kUp{0.0f, 0.0f, 1.0f};

// Interaction states.
constexpr i32 kLying = 2, kFrozen = 8, kDead = 64, kGettingUp = 128, kKnocked = 256;

OBJ_tdst_GameObject* List() { return MOD_Object(References().actorList); }
OBJ_tdst_GameObject* Registry() { return MOD_Object(References().registry); }
void RaiseRewindTime() { VCR_Control_RaiseAvailableTime(MOD_Object(References().recorder), 2.0f); }

// Each slowing hit restarts f_SlowStart, so the 10 seconds that Update counts run from the latest
// hit and not from the first.
void SetSlowed(const Bird& b) {
  b.SetInt(i_Flags, b.Int(i_Flags) | kSlowedBit);
  b.SetFloat(f_SlowStart, Now());
}
// The engine's factor must be written here. Update passes the factor on only while it is below 1,
// so setting f_TimeFactor alone from 0.4 to 1 would leave the object running at 0.4.
void ResetTimeFactor(const Bird& b) {
  AI_EvalFunc_OBJSetBaseFactor_C(b.o, 1.0f);
  b.SetFloat(f_TimeFactor, 1.0f);
  b.SetInt(i_Flags, b.Int(i_Flags) & ~kSlowedBit);
}

// The pelvis's disintegration starts toward the hero's carrying point.
void StartDisintegration(const Bird& b) {
  OBJ_tdst_GameObject* pelvis = b.Obj(o_Pelvis);
  if (!pelvis) return;
  u32 carry = 0;
  // A failed read must not leave a stray word behind to be used as an object, so the word is
  // forced back to 0.
  if (!MOD_ReadOtherVar(References().hero, kHeroCarryPoint, &carry, 4)) carry = 0;
  AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
  AI_EvalFunc_MDFType28SetObject_C(pelvis, 0, 0, MOD_Object(carry));
}

// The second argument of the zone call holds the bits to switch on and the third the bits to
// switch off. The zone calls elsewhere in the bird follow the same order.
void CollisionOff(OBJ_tdst_GameObject* o) {
  AI_EvalFunc_COLSetZDEActivation_C(o, 0, kAllZones);
  AI_EvalFunc_COLSetCobFlags_C(o, 0, -1);
}

// The falling body: dynamics flags, the forces and the gravity.
void StartFall(OBJ_tdst_GameObject* o, float gravity) {
  // FallDead takes these same flags off again on landing. Remove tests bit 0x4 to see whether
  // gravity still has to be cancelled.
  AI_EvalFunc_DYNSetFlags_C(o, 0x1004, 0);
  const V forces{1.5f, 1.5f, 0.0f}, g{0.0f, 0.0f, gravity};
  AI_EvalFunc_DYNSetForcesVector_C(o, &forces);
  AI_EvalFunc_DYNSetGravity_C(o, &g);
}

// The fall of a bird released by its spawner (or dead with
// b_FallOnRelease): it lies dead where it lands.
void FallReleased(const Bird& b) {
  b.SetState(4, 401);
  // Besides slowing the bird, this stamps f_SlowStart, from which DeadOnGround counts the 10
  // seconds until it hides and removes the bird.
  SetSlowed(b);
  AI_EvalFunc_ACTSetAction_C(b.o, 26);
  StartFall(b.o, -10.0f);
  StartDisintegration(b);
  CollisionOff(b.o);
  SandBird_fn_ReleaseFromOwner(b.o);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyDeadOnGround));
}

// Track 2 carries the bird's current behaviour. A bird without a behaviour or an AI instance
// counts as empty too.
bool TrackTwoEmpty(OBJ_tdst_GameObject* bird) {
  AI_tdst_Instance* instance = bird->pst_Behaviour ? bird->pst_Behaviour->pst_AIInstance.get() : nullptr;
  return !instance || !instance->apst_Tracks[2];
}

// The first sender stays the owner until the link is dropped. A later order from another object is
// still obeyed but does not replace it, which matters because order 527 is accepted from the owner
// only.
void TakeOwner(const Bird& b, const AI_tdst_Message& m) {
  if (!b.Word(o_Owner)) b.SetObj(o_Owner, m.pst_Sender.get());
}
// A message without an object leaves the known network unchanged.
void TakeNetwork(const Bird& b, const AI_tdst_Message& m) {
  if (OBJ_tdst_GameObject* o = m.pst_Object.get()) b.SetNetwork(AI_EvalFunc_TABGetObjectNetwork_C(o));
}

// The perch actions of the side; other sides leave them.
void SetPerchActions(const Bird& b) {
  const i32 side = b.Int(i_PerchSide);
  if (side != 1 && side != 2) return;
  b.SetInt(i_ActPeck, side == 1 ? 30 : 34);
  // The two step actions swap with the side: 32 steps aside on side 1 but steps back on side 2,
  // and 33 does the opposite.
  b.SetInt(i_ActStepAside, side == 1 ? 32 : 33);
  b.SetInt(i_ActStepBack, side == 1 ? 33 : 32);
}

void PlaceOnPerch(const Bird& b, const AI_tdst_Message& m) {
  TakeOwner(b, m);
  b.SetInt(i_State, 1);
  AI_EvalFunc_COLSetZDEActivation_C(b.o, 0, 0x1);
  // Without a perch object the bird keeps its place, waypoint and network, and is still snapped to
  // the ground and set idling where it is.
  if (OBJ_tdst_GameObject* perch = m.pst_Object.get()) {
    b.SetNetwork(AI_EvalFunc_TABGetObjectNetwork_C(perch));
    b.SetObj(o_Waypoint, perch);
    const V at = Finite(Position(perch));
    AI_EvalFunc_OBJSetPosition_C(b.o, &at);
  }
  // Must follow the move to the perch, because the ray starts from the bird's current position.
  SnapToGround(b.o, 5.0f);
  SetPerchActions(b);
  b.SetFloat(f_WaitStart, Now());
  b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(2.0f, 4.0f));
  AI_EvalFunc_ACTSetAction_C(b.o, 0);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyPerchIdle));
}

// The hurt of a living bird: from behind, near the ground, or in the air.
void HurtReaction(const Bird& b) {
  V sight = b.Vec(v_Sight);
  // The bird's position and sight are the copies Update took at the start of the frame, while the
  // hero's position is read live.
  V toHero = Sub(Position(Hero()), b.Vec(v_Position));
  // Height is dropped so that a hero far above or below does not weaken the test for a hit from
  // behind.
  sight.z = 0.0f;
  toHero.z = 0.0f;
  if (!IsNull(sight)) sight = Normalised(sight);
  if (!IsNull(toHero)) toHero = Normalised(toHero);
  i32 action = 5;
  // Below -0.5 the hero stands more than 120 degrees away from the sight. A sight of (1, 0) and a
  // hero toward (-0.6, 0.8) give -0.6, so action 21 plays. A null vector gives 0 and never counts
  // as behind. Only when this test fails is the ground tried, and finding it also moves the bird
  // down onto it.
  if (Dot(sight, toHero) < -0.5f)
    action = 21;
  else if (SnapToGround(b.o, 3.0f))
    action = 22;
  AI_EvalFunc_ACTSetAction_C(b.o, action);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyHurtReaction));
}

// A hit of strength 3: down on the ground, dead or alive.
void KnockDown(const Bird& b) {
  b.SetState(4, 401);
  ResetTimeFactor(b);
  AI_EvalFunc_OBJSetBanking_C(b.o, &kUp);
  AI_EvalFunc_ACTSetAction_C(b.o, 7);
  // f_AttackStart is reused as the start of the lying time; LieOnGround measures f_LieDuration
  // from it.
  b.SetFloat(f_AttackStart, Now());
  SnapToGround(b.o, 50.0f);
  AI_EvalFunc_COLSetZDEActivation_C(b.o, 0, 0x4);
  // The exact comparison works because ProcessHurtMessage stores 0 whenever the damage uses up the
  // life.
  if (b.Float(f_Life) == 0.0f) {
    RaiseRewindTime();
    // Only the time is stamped, not the slowed bit that ResetTimeFactor just cleared. DeadOnGround
    // needs it to time the removal.
    b.SetFloat(f_SlowStart, Now());
    b.SetInt(i_Interaction, kDead);
    StartDisintegration(b);
    CollisionOff(b.o);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyDeadOnGround));
  } else {
    b.SetInt(i_Interaction, kLying);
    // Replaces action 7, set above for both cases, when the bird survives.
    AI_EvalFunc_ACTSetAction_C(b.o, 18);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyLieOnGround));
  }
}

// The death fall; out 1 unless the bird falls as released.
i32 Die(const Bird& b) {
  RaiseRewindTime();
  b.SetState(4, 401);
  // The released fall has its own gravity, disintegration and behaviour, so the rest of the
  // function must not run after it.
  if (b.Int(b_FallOnRelease)) {
    FallReleased(b);
    return 0;
  }
  ResetTimeFactor(b);
  if (b.Int(b_InActorList)) {
    ActorList_RemoveActor(List(), kAttackerType, b.o);
    Actor_Manager_RemoveActor(Registry(), kEnemyGroup, b.o);
  }
  // Starts the 3 seconds that FallDead allows for reaching the ground.
  b.SetFloat(f_DeathTime, Now());
  // Zone bit 0x4 stays off during the fall; FallDead switches it on again at landing.
  AI_EvalFunc_COLSetZDEActivation_C(b.o, 0, 0x4);
  StartFall(b.o, -20.0f);
  AI_EvalFunc_ACTSetAction_C(b.o, 26);
  SandBird_fn_ReleaseFromOwner(b.o);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyFallDead));
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and the actor lists.

int SandBird_Init() {
  References();
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  const Bird b = Current();
  if (!self || !b.o) return MOD_C_Done;
  AI_EvalFunc_COLZDESetTag_C(self, 2, 2);
  AI_EvalFunc_OBJSetUserFlags_C(self, 0x2, 0);
  OBJ_tdst_GameObject* pelvis = AI_EvalFunc_ANIGetBoneByChannel_C(self, 3);
  b.SetObj(o_Pelvis, pelvis);
  // The pelvis gets its own material before InitVisuals runs, so that changes to it stay with this
  // bird.
  if (pelvis)
    AI_EvalFunc_OBJDuplicateMaterial_C(pelvis);
  else
    AI_ModelErrorReport("");
  b.SetObj(o_RepulseEffect, MOD_Object(References().repulseEffect));
  const V centre{0.0f, -0.5f, 0.0f};
  AI_EvalFunc_COLZDESetCenter_C(self, 3, &centre);
  SandBird_fn_InitVisuals(self);
  SandBird_fn_Activate(self);
  return MOD_C_Done;
}

void SandBird_fn_Activate(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  AI_EvalFunc_OBJHide_C(bird, 0);
  // Only a bird still in state 0 gets the setup below. In any other state the call just shows it,
  // so its life and limits are not reset.
  if (b.Int(i_State) != 0) return;
  AI_EvalFunc_AISetPriority_C(bird, 127);
  AI_EvalFunc_MSGActivate_C(bird);
  AI_EvalFunc_DYNActivate_C(bird);
  AI_EvalFunc_COLZDESetTag_C(bird, 2, 1);
  AI_EvalFunc_OBJSetUserFlags_C(bird, 0x2, 0);
  AI_EvalFunc_ACTSetAction_C(bird, 0);
  V origin = Position(bird);
  origin.z += 1.0f;
  const V down{0.0f, 0.0f, -50.0f};
  // The bird takes the visual link of the ground found below it. If the ray finds nothing, this is
  // reported, the link stays as it was and activation goes on.
  if (OBJ_tdst_GameObject* ground = AI_EvalFunc_COLRayCast_C(bird, &origin, &down, -1, 0, 0, 1))
    AI_EvalFunc_OBJSetVisualLink_C(bird, AI_EvalFunc_OBJGetVisualLink_C(ground));
  else
    AI_ModelErrorReport("No Ambient Found");
  // Bit 31 is the sign bit of the stored int, so the bit is set on the unsigned value and the
  // result cast back.
  b.SetInt(i_Flags, static_cast<i32>(static_cast<u32>(b.Int(i_Flags)) | kActivatedBit));
  b.SetFloat(f_WaitMin, 1.0f);
  b.SetFloat(f_WaitMax, 2.0f);
  b.SetFloat(f_MaxFlySpeed, 8.0f);
  b.SetFloat(f_MaxLife, 70.0f);
  b.SetFloat(f_Life, 70.0f);
}

int SandBird_JoinActorList() {
  References();
  const Bird b = Current();
  if (!b.o || !b.Int(b_InActorList)) return MOD_C_Done;
  i32 added = 0;
  ActorList_AddActor(List(), b.o, kAttackerType, &added);
  // The list answers through added; a refusal is only reported and the bird carries on.
  if (!added) AI_ModelErrorReport("");
  return MOD_C_Done;
}

int SandBird_LeaveActorLists() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  ActorList_RemoveActor(List(), kAttackerType, b.o);
  Actor_Manager_RemoveActor(Registry(), kEnemyGroup, b.o);
  // Set before the owner is released: in state 4 the bird no longer takes off on a fly order.
  b.SetInt(i_State, 4);
  SandBird_fn_ReleaseFromOwner(b.o);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Per frame and messages.

int SandBird_Update() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  // Refreshed before the messages are read at the end of this function, since the hurt reaction
  // works from these copies.
  b.SetVec(v_Position, Position(b.o));
  b.SetVec(v_Sight, SightOf(b.o));
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  float factor = b.Float(f_TimeFactor);
  // Slowing lowers the factor by the frame time, so going from 1 to 0.05 takes 0.95 seconds of it,
  // and recovery climbs at the same rate. The frame that clears the bit still lowers the factor;
  // the rise begins on the next one.
  if (b.Int(i_Flags) & kSlowedBit) {
    if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_SlowStart), 10.0f)) b.SetInt(i_Flags, b.Int(i_Flags) & ~kSlowedBit);
    factor = std::max(factor - dt, 0.05f);
  } else {
    factor = std::min(factor + dt, 1.0f);
  }
  b.SetFloat(f_TimeFactor, factor);
  if (factor < 1.0f) AI_EvalFunc_OBJSetBaseFactor_C(b.o, factor);
  SandBird_fn_UpdateDamageGlow(b.o);
  // Counted every frame while engaged. EndDeath and DeadOnGround clear b_Engaged so that a dead
  // bird stops being counted.
  if (b.Int(b_Engaged)) ActorList_CountAttack(List(), Hero());
  return static_cast<int>(AI_EvalFunc_AIExecute_C(FunctionOf(SANDBIRD_C_KeyReadMessages)));
}

int SandBird_ReadMessages() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  if (!self) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& taken) {
    // The handlers work on a copy, so nothing they set off can change the message while it is
    // being handled. Their out value is not used here.
    const AI_tdst_Message m = taken;
    i32 out = 0;
    if (m.i_Id == 1)
      SandBird_fn_ProcessHurtMessage(self, &out, &m);
    else if (m.i_Id == 2)
      SandBird_fn_ProcessControlMessage(self, &out, &m);
  });
  return MOD_C_Done;
}

void SandBird_fn_ProcessControlMessage(OBJ_tdst_GameObject* bird, i32* out, const AI_tdst_Message* message) {
  *out = 0;
  Proc p(bird);
  if (!p.ok() || !message) return;
  const Bird& b = p.b;
  const AI_tdst_Message& m = *message;
  // Removal is obeyed only when the sender is the recorded owner; from anyone else the message is
  // dropped.
  if (m.i_Type == 527) {
    OBJ_tdst_GameObject* owner = b.Obj(o_Owner);
    if (owner && owner == m.pst_Sender.get()) {
      AI_EvalFunc_OBJHide_C(bird, 1);
      SandBird_fn_Remove(bird);
    }
    return;
  }
  if (m.i_Type != 550) return;
  // f_Float1 carries the order number and is compared exactly: 4 places the bird on a perch, 3
  // sends it flying and 1 engages it. Other values do nothing.
  if (m.f_Float1 == 4.0f) {
    PlaceOnPerch(b, m);
  } else if (m.f_Float1 == 3.0f) {
    // Cleared before the state test, so even a dying or removed bird is disengaged by this order.
    b.SetInt(b_Engaged, 0);
    const i32 state = b.Int(i_State);
    if (state == 4 || state == 6) return;
    TakeOwner(b, m);
    TakeNetwork(b, m);
    // A perched bird leaves its idle behaviour at once. In other states a running behaviour is not
    // interrupted; only the owner and network are taken over.
    if (TrackTwoEmpty(bird) || state == 1) SandBird_fn_TakeOff(bird);
  } else if (m.f_Float1 == 1.0f) {
    TakeOwner(b, m);
    TakeNetwork(b, m);
    b.SetInt(b_Engaged, 1);
    Actor_Manager_AddActor(Registry(), kEnemyGroup, bird);
    // Unlike the fly order, this one does not interrupt a perched bird that already has a
    // behaviour on track 2. It stays there, engaged.
    if (m.pst_Object.get() && TrackTwoEmpty(bird)) SandBird_fn_TakeOff(bird);
  }
}

void SandBird_fn_ProcessHurtMessage(OBJ_tdst_GameObject* bird, i32* out, const AI_tdst_Message* message) {
  *out = 0;
  Proc p(bird);
  // A value of 64 makes the bird ignore the hit entirely, before any effect or loss of life.
  if (!p.ok() || !message || message->i_Value == 64) return;
  const Bird& b = p.b;
  AI_EvalFunc_COLSetZDEFlags_C(bird, 0, 0x20);
  const u32 type = static_cast<u32>(message->i_Type);
  // The type packs three fields: bits 0 to 3 the kind, 8 to 10 the strength, 12 to 14 the
  // direction. 0x2301 gives kind 1, strength 3 and direction 2.
  const i32 kind = static_cast<i32>(type & 0xF), strength = static_cast<i32>((type >> 8) & 0x7),
            direction = static_cast<i32>((type >> 12) & 0x7);
  SandBird_fn_ShowDamage(bird, direction);
  SandBird_fn_SpawnHitEffects(bird, direction);
  // This kind only slows: it takes no life, starts no reaction and leaves out at 0.
  if (kind == 2) {
    SetSlowed(b);
    return;
  }
  // Tested before kind 6, so any hit other than kind 2 finishes a bird that is still being knocked
  // down, whatever its damage, and a second hit of kind 6 does too.
  if (b.Int(i_Interaction) == kKnocked) {
    SandBird_fn_ReleaseFromOwner(bird);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeySpawnDeathDouble));
    return;
  }
  if (kind == 6) {
    // This knock-down takes no life. The bird counts as knocked until KnockedDown sees action 16
    // end and changes the interaction to lying.
    b.SetInt(i_Interaction, kKnocked);
    SetSlowed(b);
    if (OBJ_tdst_GameObject* pelvis = b.Obj(o_Pelvis)) AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 1);
    AI_EvalFunc_ACTSetAction_C(bird, 16);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyKnockedDown));
    *out = 1;
    return;
  }
  // A frozen bird absorbs the hit without losing life. Kinds 2 and 6 were handled above and still
  // affect it.
  if (b.Int(i_Interaction) == kFrozen) {
    *out = 1;
    return;
  }
  // A damage that is not a number takes nothing.
  const float damage = std::isnan(message->f_Float1) ? 0.0f : message->f_Float1;
  float life = b.Float(f_Life) - damage;
  // Written as a negated test so that a life that is not a number also becomes 0. A life of 70 and
  // a damage of 80 give -10, stored as 0.
  if (!(life > 0.0f)) life = 0.0f;
  b.SetFloat(f_Life, life);
  // Tested before the state, so a strength of 3 knocks down even a bird already in state 4. Weaker
  // hits on such a bird take life but start no reaction.
  if (strength == 3) {
    KnockDown(b);
    *out = 1;
  } else if (b.Int(i_State) == 4) {
    return;
  } else if (life == 0.0f) {
    *out = Die(b);
  } else {
    HurtReaction(b);
  }
}

// ---------------------------------------------------------------------------
// Hurt, knock-down and recovery.

int SandBird_bhv_HurtReaction() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  b.SetFloat(f_WaitStart, Now());
  // The limits are 1 and 2 seconds as Activate sets them.
  b.SetFloat(f_WaitDuration, AI_EvalFunc_MATHRandFloat_C(b.Float(f_WaitMin), b.Float(f_WaitMax)));
  SandBird_fn_StartApproach(b.o);
  return MOD_C_Done;
}

int SandBird_bhv_KnockedDown() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  AI_EvalFunc_OBJSetBanking_C(b.o, &kUp);
  b.SetInt(i_Interaction, kLying);
  b.SetFloat(f_AttackStart, Now());
  return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyLieOnGround));
}

int SandBird_bhv_FallDead() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  // A bird that finds no ground within 3 seconds is removed instead of falling on without end.
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_DeathTime), 3.0f)) {
    AI_ModelErrorReport("");
    SandBird_fn_Remove(b.o);
    return MOD_Return();
  }
  V banking = kUp;
  AI_EvalFunc_OBJGetBanking_C(b.o, &banking);
  // Each frame turns the bird a tenth of the way upright. A banking of (1, 0, 0) becomes (0.9, 0,
  // 0.1), about (0.99, 0, 0.11) once normalised. A null result falls back to straight up.
  V toward = Add(banking, Scale(Sub(kUp, banking), 0.1f));
  toward = IsNull(toward) ? kUp : Finite(Normalised(toward));
  AI_EvalFunc_OBJSetBanking_C(b.o, &toward);
  // Everything below runs once, when the collision report that stands for landing appears. The
  // bird then lies like one knocked down, and LieOnGround decides whether it gets up.
  if (!AI_EvalFunc_COLHasReport_C(b.o, 64)) return MOD_C_Done;
  b.SetInt(i_StateCode, 402);
  AI_EvalFunc_OBJSetBanking_C(b.o, &kUp);
  AI_EvalFunc_ACTSetAction_C(b.o, 7);
  b.SetInt(i_Interaction, kLying);
  b.SetFloat(f_AttackStart, Now());
  AI_EvalFunc_COLSetZDEActivation_C(b.o, 0x4, 0);
  AI_EvalFunc_DYNSetFlags_C(b.o, 0, 0x1004);
  return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyLieOnGround));
}

int SandBird_bhv_LieOnGround() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  // A pending retrieval keeps the bird on the ground even after its lying time has run out.
  if (!AI_EvalFunc_TIMEElapsed_C(b.Float(f_AttackStart), b.Float(f_LieDuration)) || b.Int(b_RetrieveRequested))
    return MOD_C_Done;
  AI_EvalFunc_ACTSetAction_C(b.o, 14);
  SandBird_fn_ClearHitList(b.o);
  return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyGetUp));
}

int SandBird_bhv_GetUp() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  // The function runs in two stages, told apart by the interaction. When the first action ends,
  // the bird gets its full life and zone bit 0x4 back and plays action 25. When that ends too, it
  // goes on to the approach.
  if (b.Int(i_Interaction) != kGettingUp) {
    b.SetInt(i_Interaction, kGettingUp);
    AI_EvalFunc_COLSetZDEActivation_C(b.o, 0x4, 0);
    b.SetFloat(f_Life, b.Float(f_MaxLife));
    AI_EvalFunc_ACTSetAction_C(b.o, 25);
    return MOD_C_Done;
  }
  const V zero{0.0f, 0.0f, 0.0f};
  // Both the stored speed and the one in the dynamics are cleared, so flight starts from rest.
  b.SetVec(v_Speed, zero);
  AI_EvalFunc_DYNSetSpeed_C(b.o, &zero);
  AI_EvalFunc_ACTSetAction_C(b.o, 11);
  V point{0.0f, 0.0f, 0.0f};
  SandBird_fn_GetAttackPoint(b.o, &point);
  b.SetVec(v_Destination, point);
  return MOD_SwitchCurrentTrack(FunctionOf(SANDBIRD_C_KeyApproach));
}

int SandBird_bhv_Retrieved() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  // A missing request is only reported; the retrieval still runs to its end.
  if (!b.Int(b_RetrieveRequested)) AI_ModelErrorReport("");
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) {
    b.SetInt(i_State, 4);
    AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyEndDeath));
  }
  return MOD_C_Done;
}

int SandBird_bhv_RetrievedStanding() { return SandBird_bhv_Retrieved(); }

int SandBird_bhv_WallingAttackEnd() {
  const Bird b = Current();
  if (!b.o || !AI_EvalFunc_ACTIsActionFinished_C(b.o)) return MOD_C_Done;
  b.SetInt(i_Interaction, 0);
  SandBird_fn_StartApproach(b.o);
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Death and removal.

int SandBird_bhv_SpawnDeathDouble() {
  References();
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  const V at = Position(b.o);
  OBJ_tdst_GameObject* twin = nullptr;
  // Without a template or a successful copy there is no twin, and the bird still plays out its own
  // end below.
  if (OBJ_tdst_GameObject* templ = b.Obj(o_DoubleTemplate)) twin = AI_EvalFunc_OBJDuplicate_C(templ, &at, b.o);
  // Read before action 27 replaces the current one, so that the twin and the bird can both
  // continue from this frame.
  const float frame = AI_EvalFunc_ANIGetLayerFrame_C(b.o, 0);
  OBJ_tdst_GameObject* pelvis = b.Obj(o_Pelvis);
  if (pelvis) AI_EvalFunc_OBJSetModifierInactive_C(pelvis, 23, -1, 1);
  if (twin) {
    AI_EvalFunc_OBJSetPosition_C(twin, &at);
    AI_EvalFunc_COLSetZDEMatrixPos_C(twin, &at);
    AI_EvalFunc_OBJHide_C(twin, 0);
    V sight = SightOf(b.o), banking = kUp;
    AI_EvalFunc_OBJGetBanking_C(b.o, &banking);
    AI_EvalFunc_OBJOrientBySight_C(twin, &sight, &banking);
    AI_EvalFunc_ANISetLayerFrame_C(twin, 0, frame, 1);
    OBJ_tdst_GameObject* twinPelvis = AI_EvalFunc_ANIGetBoneByChannel_C(twin, 3);
    if (twinPelvis) {
      AI_EvalFunc_OBJSetModifierInactive_C(twinPelvis, 23, -1, 1);
      // The twin's pelvis takes over the matrix state of the bird's, so the two match at the
      // moment of the exchange.
      if (pelvis) AI_CopyMatrixState(twinPelvis, pelvis);
    }
  }
  AI_EvalFunc_ACTSetAction_C(b.o, 27);
  AI_EvalFunc_ANISetLayerFrame_C(b.o, 0, frame, 1);
  const float factor = b.Float(f_TimeFactor);
  if (twin) {
    AI_tdst_Message m = MOD_NewMessage();
    m.pst_Sender = b.o;
    m.i_Id = 2;
    m.i_Type = 554;
    m.i_Value = 1;
    m.f_Float1 = 4.0f;
    m.f_Float2 = factor;
    AI_EvalFunc_MSGSend_C(twin, &m);
    // The factor is also set directly, besides travelling in the message, so a slowed bird leaves
    // a double slowed by the same amount.
    DeathDouble_fn_SetTimeFactor(twin, factor);
  }
  if (pelvis) {
    AI_EvalFunc_MDFType28Trigger_C(pelvis, 0, 0);
    AI_EvalFunc_MDFType28SetParam_C(pelvis, 0, 0, 1.0f);
  }
  b.SetInt(i_Interaction, kDead);
  AI_EvalFunc_AITrackChange_C(2, FunctionOf(SANDBIRD_C_KeyEndDeath));
  return MOD_C_Done;
}

int SandBird_bhv_EndDeath() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  b.SetInt(b_Engaged, 0);
  if (AI_EvalFunc_ACTIsActionFinished_C(b.o)) SandBird_fn_Remove(b.o);
  return MOD_C_Done;
}

int SandBird_bhv_DeadOnGround() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  b.SetInt(b_Engaged, 0);
  // f_SlowStart was stamped when the bird died, by FallReleased or by KnockDown.
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_SlowStart), 10.0f)) {
    AI_EvalFunc_OBJHide_C(b.o, 1);
    SandBird_fn_Remove(b.o);
  }
  return MOD_C_Done;
}

void SandBird_fn_Remove(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  const Bird& b = p.b;
  // Marked as removed before the owner is released, so a fly order arriving afterwards is refused.
  b.SetState(6, 600);
  AI_EvalFunc_ACTSetAction_C(bird, 7);
  AI_EvalFunc_OBJHide_C(bird, 1);
  // Bit 0x4 shows that the fall's dynamics are still on. With collision about to go off, gravity
  // would otherwise keep pulling the hidden body down.
  if (AI_EvalFunc_DYNGetFlags_C(bird) & 0x4) {
    const V zero{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_DYNSetGravity_C(bird, &zero);
  }
  CollisionOff(bird);
  Actor_Manager_RemoveActor(Registry(), kEnemyGroup, bird);
  SandBird_fn_ReleaseFromOwner(bird);
  // f_DeathTime now starts the 16 seconds that DestroyLater waits, replacing the time of the death
  // fall.
  b.SetFloat(f_DeathTime, Now());
  AI_EvalFunc_AITrackCurChange_C(FunctionOf(SANDBIRD_C_KeyDestroyLater));
}

int SandBird_bhv_DestroyLater() {
  const Bird b = Current();
  if (!b.o) return MOD_C_Done;
  if (AI_EvalFunc_TIMEElapsed_C(b.Float(f_DeathTime), 16.0f)) {
    const u32 r = AI_EvalFunc_OBJDestroy_C(b.o);
    // The result of the destruction is returned when MOD_PassOn accepts it; otherwise the function
    // ends as done.
    if (MOD_PassOn(r)) return static_cast<int>(r);
  }
  return MOD_C_Done;
}

int SandBird_ReportOnly() {
  AI_ModelErrorReport("");
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// The owner.

void SandBird_fn_ReleaseFromOwner(OBJ_tdst_GameObject* bird) {
  MOD_LogCall("SandBird_fn_ReleaseFromOwner %u", plat::PtrToWord(bird));
  Proc p(bird);
  if (!p.ok()) return;
  OBJ_tdst_GameObject* owner = p.b.Obj(o_Owner);
  // The owner is forgotten before the spawner answers: its release calls
  // back into the bird, which then has no owner left to release again.
  p.b.SetObj(o_Owner, nullptr);
  // Only an owner with the spawner model is told. Any other owner is simply forgotten.
  if (owner && AI_EvalFunc_AIHasModel_C(owner, References().spawner)) {
    i32 ignored = 0;
    Spawner_fn_ReleaseActor(owner, &ignored, bird, 1);
  }
}

// Clears the flag on the owner's side only; o_Owner itself stays set.
void SandBird_fn_ReleaseOwnerLink(OBJ_tdst_GameObject* bird) {
  Proc p(bird);
  if (!p.ok()) return;
  if (OBJ_tdst_GameObject* owner = p.b.Obj(o_Owner)) Actor_ClearLinkFlag(owner);
}

// The spawner's release of a generated bird.
void SecondEnemy_Release(OBJ_tdst_GameObject* enemy) { SandBird_fn_ReleaseOwnerLink(enemy); }

void SandBird_fn_ForgetOwner(OBJ_tdst_GameObject* bird, OBJ_tdst_GameObject* object) {
  Proc p(bird);
  if (!p.ok()) return;
  OBJ_tdst_GameObject* o = MOD_Object(plat::PtrToWord(object));
  // Each link is dropped only if it points to this object, so a path provider other than the owner
  // is kept.
  if (p.b.Obj(o_Owner) == o) p.b.SetObj(o_Owner, nullptr);
  if (p.b.Obj(o_PathProvider) == o) p.b.SetObj(o_PathProvider, nullptr);
}

void SandBird_fn_FallOnRelease(OBJ_tdst_GameObject* bird, i32 raiseRewindTime) {
  Proc p(bird);
  if (!p.ok()) return;
  // The rewind time is raised on request even when the bird is not set to fall.
  if (raiseRewindTime) RaiseRewindTime();
  if (p.b.Int(b_FallOnRelease)) FallReleased(p.b);
}
