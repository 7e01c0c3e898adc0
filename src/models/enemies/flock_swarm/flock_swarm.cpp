// The bat swarm: its variables, its table routines (initialisation,
// messages, generation, the wait for the hero, the flocking flight, the
// phases, bites and cuts, the idle sound) and its procedures.
#include "models/enemies/flock_swarm/flock_swarm.h"

#include <algorithm>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/library/ai_ani.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_cam.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_dyn.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gro.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_mdf.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "engine/obj/obj.h"
#include "models/runtime/model_vectors.h"

using namespace FlockSwarmVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

// Flies a swarm of bats as one object, with positions and velocities in parallel arrays and each
// bat shown through an entry of the type 31 modifier. A start message sizes the wave and puts
// generation on track 1, which then waits there for the hero; his approach starts the flight on
// track 2 and the attack on track 3. i_SwarmMode is shared by them all: 0 active, 1 leaving, 2
// idle. In i_Phase bit 0x1 means scattered and 0x2 attacking. The kill count is kept in factory
// data, so later waves are smaller.
const MOD_tdst_VarLayout kLayout[] = {
    {b_Flying, K::Int, K::Int, {}, "b_Flying"},
    {f_LastKill, K::Float, K::Float, {}, "f_LastKill"},
    {i_LastAdded, K::Int, K::Int, {}, "i_LastAdded"},
    {f_AttackStart, K::Float, K::Float, {}, "f_AttackStart"},
    {i_SwarmMode, K::Int, K::Int, {}, "i_SwarmMode"},
    {i_Generated, K::Int, K::Int, {}, "i_Generated"},
    {i_SwingCount, K::Int, K::Int, {}, "i_SwingCount"},
    {f_AttackDelay, K::Float, K::Float, {}, "f_AttackDelay"},
    {f_Gain, K::Float, K::Float, {}, "f_Gain"},
    {a_Positions, K::Array1, K::Vector, {FLOCKSWARM_C_MaxBats}, "a_Positions"},
    {b_Swinging, K::Int, K::Int, {}, "b_Swinging"},
    {i_Killed, K::Int, K::Int, {}, "i_Killed"},
    {i_BatCount, K::Int, K::Int, {}, "i_BatCount"},
    {i_UpdateIndex, K::Int, K::Int, {}, "i_UpdateIndex"},
    {i_WaveSize, K::Int, K::Int, {}, "i_WaveSize"},
    {f_SwingTime, K::Float, K::Float, {}, "f_SwingTime"},
    {f_MinSpeed, K::Float, K::Float, {}, "f_MinSpeed"},
    {f_PhaseStart, K::Float, K::Float, {}, "f_PhaseStart"},
    {f_MaxSpeed, K::Float, K::Float, {}, "f_MaxSpeed"},
    {f_NeighbourRadiusSq, K::Float, K::Float, {}, "f_NeighbourRadiusSq"},
    {a_Velocities, K::Array1, K::Vector, {FLOCKSWARM_C_MaxBats}, "a_Velocities"},
    {i_Phase, K::Int, K::Int, {}, "i_Phase"},
    {o_Area, K::Object, K::Object, {}, "o_Area"},
    {f_TriggerRadius, K::Float, K::Float, {}, "f_TriggerRadius"},
    {v_TargetOffset, K::Vector, K::Vector, {}, "v_TargetOffset"},
    {f_SeekMaxSpeed, K::Float, K::Float, {}, "f_SeekMaxSpeed"},
    {f_ArrivalRadius, K::Float, K::Float, {}, "f_ArrivalRadius"},
    {i_GenMode, K::Int, K::Int, {}, "i_GenMode"},
    {k_FactoryKey, K::Int, K::Int, {}, "k_FactoryKey"},
    {f_Agility, K::Float, K::Float, {}, "f_Agility"},
    {i_TotalBats, K::Int, K::Int, {}, "i_TotalBats"},
    {f_SeekMinSpeed, K::Float, K::Float, {}, "f_SeekMinSpeed"},
    {i_MaxWave, K::Int, K::Int, {}, "i_MaxWave"},
    {a_ModifierObjects, K::Array1, K::Object, {FLOCKSWARM_C_ModifierObjects}, "a_ModifierObjects"},
};

constexpr u32 kHeroKey = 0xcc000431u, kLeaveTargetKey = 0xcc000403u;
constexpr u32 kKillFxKeys[3] = {0x24018e74u, 0x24018e75u, 0x24018e76u};
constexpr u32 kSoundStart = 0xf00500edu, kSoundGone = 0xf00500eeu, kSoundCut = 0xf0030107u;
constexpr u32 kHeroWeaponAt = 4536, kHeroFlyFlagAt = 388, kHeroResetAt = 1796, kHeroStateAt = 1208;
constexpr char kNoCeiling[] =
    "FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls.";
const V kUp{0.0f, 0.0f, 1.0f};
constexpr float kOffScreen = 2147483648.0f;  // the projection's mark for points at or behind a perspective camera

struct Refs {
  u32 hero, leaveTarget, killFx[3];
};
// Object words are cached, not pointers; callers turn them into objects with MOD_Object at each
// use and test the result.
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.leaveTarget = MOD_ResolveObject(kLeaveTargetKey);
    for (i32 i = 0; i < 3; ++i) s_refs.killFx[i] = MOD_ResolveObject(kKillFxKeys[i]);
  }
  return s_refs;
}

using modvec::Add;
using modvec::Dot;
using modvec::Finite;
using modvec::IsNull;
using modvec::Length;
using modvec::Position;
using modvec::Scale;
using modvec::Shortened;
using modvec::Sub;
using modvec::WithLength;
// x starts as the fallback, so a read that writes nothing returns it. The attack passes 1 for the
// reset value, where 0 is what triggers a scatter.
i32 HeroInt(u32 at, i32 otherwise) {
  i32 x = otherwise;
  MOD_ReadOtherVar(References().hero, at, &x, 4);
  return x;
}
OBJ_tdst_GameObject* HeroWeapon() {
  u32 w = 0;
  MOD_ReadOtherVar(References().hero, kHeroWeaponAt, &w, 4);
  return MOD_Object(w);
}
// Bit 0x8 of the weapon's zone activation is taken as the sign of a swing; no weapon counts as no
// swing.
bool Swinging(OBJ_tdst_GameObject* weapon) {
  return weapon && (AI_EvalFunc_COLGetZDEActivation_C(weapon) & 0x8) != 0;
}

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(FLOCKSWARM_gst_Model, instance); }

// One swarm: its object and variables.
struct Swarm : MOD_tdst_ObjectVars {
  // The bats alive, kept inside the arrays.
  i32 Count() const { return std::clamp(Int(i_BatCount), 0, FLOCKSWARM_C_MaxBats); }
  // A 4-byte header word comes first and each vector takes 12 bytes, so bat 2 lies at array + 4 +
  // 24 = array + 28.
  static u32 Elem(u32 array, i32 i) { return array + 4 + 12 * static_cast<u32>(i); }
  V Pos(i32 i) const { return Vec(Elem(a_Positions, i)); }
  // Stored through Finite, since one bad coordinate would spread to other bats through the sums
  // over neighbours.
  void SetPos(i32 i, const V& p) const { SetVec(Elem(a_Positions, i), Finite(p)); }
  V Vel(i32 i) const { return Vec(Elem(a_Velocities, i)); }
  void SetVel(i32 i, const V& p) const { SetVec(Elem(a_Velocities, i), Finite(p)); }
  OBJ_tdst_GameObject* ModifierObject(i32 i) const {
    return MOD_Object(MOD_GetObjectWord(v, a_ModifierObjects + 4 + 4 * static_cast<u32>(i)));
  }
};

// The object is null when the variables do not bind, so the table routines need test only s.o.
Swarm Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Swarm{v ? AI_gpst_CurrentGameObject : nullptr, v};
}

// The frame is declared before s because s is built from its instance. Unlike Current, this keeps
// the object even without variables, so ok() tests both.
struct Proc {
  MOD_ProcFrame frame;
  Swarm s;
  explicit Proc(OBJ_tdst_GameObject* swarm) : frame(swarm), s{swarm, VarsOf(frame.Instance())} {}
  bool ok() const { return s.o != nullptr && s.v != nullptr; }
};

void Play(OBJ_tdst_GameObject* o, u32 key) { AI_EvalFunc_SNDPlay_C(o, 2, MOD_ResolveSound(key)); }

// The kill effects at a bat's place.
void KillEffects(const V& at) {
  const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
  for (u32 key : References().killFx) {
    OBJ_tdst_GameObject* fx = MOD_Object(key);
    // A missing effect is skipped and the others still play.
    if (!fx) continue;
    AI_EvalFunc_OBJSetPosition_C(fx, &at);
    AI_EvalFunc_GROAddElement_C(fx, &at, &x, &y, &z, nullptr);
  }
}

// The last bat is gone: the swarm falls idle.
int AllGone(const Swarm& s) {
  Play(s.o, kSoundGone);
  s.SetInt(b_Flying, 0);
  s.SetInt(i_SwarmMode, 2);
  AI_EvalFunc_AITrackStop_C(2);
  AI_EvalFunc_AITrackStop_C(3);
  // Fly and Attack return this value at once, so neither goes on with an empty swarm after the
  // tracks are stopped.
  return static_cast<int>(AI_C_StopPass);
}

// Puts the swarm back in the scattered phase: bit 0x1 on, 0x2 off, and neighbours counted out to 3
// units (9 squared). The attack routine ends this phase 2 seconds after the time stamped here.
void Scatter(const Swarm& s) {
  s.SetFloat(f_PhaseStart, AI_EvalFunc_TIMEGet_C());
  s.SetFloat(f_NeighbourRadiusSq, 9.0f);
  s.SetFloat(f_MinSpeed, 3.0f);
  s.SetFloat(f_MaxSpeed, 10.0f);
  s.SetInt(i_Phase, (s.Int(i_Phase) | 0x1) & ~0x2);
}

// In states 7, 8, 9 and 15 the attack routine waits 3 seconds between bites and needs one swing,
// not two, to scatter the bats.
bool Gentle(i32 state) { return (state >= 7 && state <= 9) || state == 15; }

void Generate(OBJ_tdst_GameObject* swarm, i32* out, i32 wanted, bool underCeiling) {
  *out = 0;
  // Shared by both generation modes: picks a random point around the centre for each new bat and,
  // in ceiling mode, lifts it to the surface found above.
  Proc p(swarm);
  if (!p.ok()) return;
  const Swarm& s = p.s;
  OBJ_tdst_GameObject* area = MOD_Object(MOD_GetObjectWord(s.v, o_Area));
  V c{0.0f, 0.0f, 0.0f};
  // When the swarm is its own area, its initial position is used, because the flight moves the
  // swarm object along with bat 0.
  if (area == swarm)
    AI_EvalFunc_OBJGetInitialPosition_C(swarm, &c);
  else
    c = Position(area);
  const float r = area ? AI_EvalFunc_COLGetBVRadius_C(area) : 0.0f;
  const i32 wave = std::clamp(s.Int(i_WaveSize), 0, FLOCKSWARM_C_MaxBats);
  const i32 generated = std::clamp(s.Int(i_Generated), 0, FLOCKSWARM_C_MaxBats);
  // Keeps the batch within what the wave still lacks: with a wave of 10, 9 generated and 3 wanted,
  // k is min(3, 1) = 1; a full wave gives 0.
  const i32 k = std::max(0, std::min(wanted, wave - generated));
  for (i32 i = generated; i < generated + k; ++i) {
    V offset{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
    const float n = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // The random pair gives just a direction and is rescaled to the length l: 0.3 to the area's
    // radius under a ceiling, 0.1 to 1 otherwise. A pair of exactly zero has no direction and
    // stays at the centre.
    if (n > 0.0f) {
      const float l = underCeiling ? AI_EvalFunc_MATHRandFloat_C(0.3f, r) : AI_EvalFunc_MATHRandFloat_C(0.1f, 1.0f);
      offset = V{offset.x / n * l, offset.y / n * l, 0.0f};
    }
    V q = Finite(V{c.x + offset.x, c.y + offset.y, c.z});
    if (underCeiling) {
      const V up{0.0f, 0.0f, 20.0f};
      // Looks for a ceiling up to 20 units above the point.
      if (!AI_EvalFunc_COLRayCast_C(swarm, &q, &up, -1, 0, 0, 1)) {
        AI_ModelErrorReport(kNoCeiling);
        continue;
      }
      V hit = q;
      AI_EvalFunc_COLGetRayHitPoint_C(swarm, &hit);
      // Just the height is taken from the hit; the point keeps its own x and y.
      if (std::isfinite(hit.z)) q.z = hit.z;
    }
    s.SetPos(i, q);
    FlockSwarm_SpawnBat(swarm, i, &q);
  }
  *out = k;
}

}  // namespace

const MOD_tdst_Model FLOCKSWARM_gst_Model = {"FlockSwarm", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Procedures.

void FlockSwarm_LoadKilled(OBJ_tdst_GameObject* swarm) {
  Proc p(swarm);
  if (!p.ok()) return;
  const Swarm& s = p.s;
  const i32 key = s.Int(k_FactoryKey);
  // A key of -1 means the swarm has no factory entry. The later calls take no key, so they depend
  // on FACTFind having run first.
  if (key != -1 && AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) && AI_EvalFunc_FACTHas_C(0x20))
    s.SetInt(i_Killed, AI_EvalFunc_FACTGetInteger_C());
  // A count from the factory data stays inside the swarm's bats.
  s.SetInt(i_Killed, std::clamp(s.Int(i_Killed), 0, std::max(0, s.Int(i_TotalBats))));
}

void FlockSwarm_SaveKilled(OBJ_tdst_GameObject* swarm) {
  Proc p(swarm);
  if (!p.ok()) return;
  const i32 key = p.s.Int(k_FactoryKey);
  if (key == -1) return;
  // The entry is attached when it is not found, so that the write below, which names no key, has
  // one to go to.
  if (!AI_EvalFunc_FACTFind_C(static_cast<u32>(key))) AI_EvalFunc_FACTAttach_C(static_cast<u32>(key));
  AI_EvalFunc_FACTSetInteger_C(p.s.Int(i_Killed));
}

void FlockSwarm_ShowObjects(OBJ_tdst_GameObject* swarm, i32 show) {
  Proc p(swarm);
  if (!p.ok()) return;
  // Show is on for exactly 1; other values hide and deactivate. Empty slots are skipped.
  for (i32 i = 0; i < FLOCKSWARM_C_ModifierObjects; ++i) {
    OBJ_tdst_GameObject* o = p.s.ModifierObject(i);
    if (!o) continue;
    AI_EvalFunc_OBJDeactivate_C(o, show == 1 ? 0 : 1);
    AI_EvalFunc_OBJHide_C(o, show == 1 ? 0 : 1);
    if (show == 1)
      AI_EvalFunc_OBJSetStatusFlags_C(o, 0x8000000u, 0x10000000u);
    else
      AI_EvalFunc_OBJSetStatusFlags_C(o, 0x10000000u, 0x8000000u);
  }
}

void FlockSwarm_AddBat(OBJ_tdst_GameObject* swarm, i32* out, i32 keepLastAdded) {
  *out = 0;
  Proc p(swarm);
  if (!p.ok()) return;
  const i32 count = p.s.Int(i_BatCount);
  // A full swarm, or a count below 0, is refused with *out left at 0, which keeps later indexes
  // inside the arrays.
  if (count >= FLOCKSWARM_C_MaxBats || count < 0) return;
  // The old count is the new bat's index: with 4 bats the added one is 4 and the count becomes 5.
  if (keepLastAdded == 0) p.s.SetInt(i_LastAdded, count);
  p.s.SetInt(i_BatCount, count + 1);
  *out = 1;
}

void FlockSwarm_SpawnBat(OBJ_tdst_GameObject* swarm, i32 index, const MATH_tdst_Vector* position) {
  Proc p(swarm);
  if (!p.ok()) return;
  const V x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_MDFType31SetEntryB_C(swarm, index, 1);
  AI_EvalFunc_MDFType31SetMatrix_C(swarm, index, position, &x, &y, &z);
  i32 added = 0;
  // Passing 1 leaves i_LastAdded as it was; this call just raises the bat count.
  FlockSwarm_AddBat(swarm, &added, 1);
}

void FlockSwarm_RemoveBat(OBJ_tdst_GameObject* swarm, i32* out, i32 index, i32 killed) {
  *out = 0;
  Proc p(swarm);
  if (!p.ok()) return;
  const Swarm& s = p.s;
  const i32 count = s.Count();
  if (index < 0 || index >= count) return;
  // The last entry is switched off, not the removed one, because the loop below moves the later
  // bats down by one. Removing bat 1 of 5 turns off entry 4 and moves 2, 3 and 4 to 1, 2 and 3.
  AI_EvalFunc_MDFType31SetEntryB_C(swarm, count - 1, 0);
  s.SetInt(i_Generated, s.Int(i_Generated) - 1);
  s.SetInt(i_BatCount, count - 1);
  // Callers pass 0 for a bat that flew out of view, so it is not counted as killed and can return
  // in a later wave.
  if (killed) s.SetInt(i_Killed, s.Int(i_Killed) + 1);
  // Goes upward so that each slot is read before it is overwritten. Position, velocity and entry A
  // must move together, as they belong to one bat.
  for (i32 k = index; k + 1 < count; ++k) {
    s.SetPos(k, s.Pos(k + 1));
    s.SetVel(k, s.Vel(k + 1));
    AI_EvalFunc_MDFType31SetEntryA_C(swarm, k, AI_EvalFunc_MDFType31GetEntryA_C(swarm, k + 1));
  }
}

void FlockSwarm_Separation(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, i32 index, float radiusSq) {
  *out = V{0.0f, 0.0f, 0.0f};
  Proc p(swarm);
  if (!p.ok()) return;
  const Swarm& s = p.s;
  // Tested against the array size and not the count, so the index is valid memory whatever the
  // count is.
  if (index < 0 || index >= FLOCKSWARM_C_MaxBats) return;
  const V at = s.Pos(index);
  for (i32 k = 0; k < s.Count(); ++k) {
    if (k == index) continue;
    const V d = Sub(at, s.Pos(k));
    // Distances are compared squared, so a limit of 9 means 3 units. The differences are summed as
    // they are; the result points away from the neighbours, and the caller limits its length.
    if (Dot(d, d) < radiusSq) *out = Add(*out, d);
  }
}

void FlockSwarm_Seek(OBJ_tdst_GameObject* swarm, MATH_tdst_Vector* out, const MATH_tdst_Vector* target,
                     const MATH_tdst_Vector* velocity, i32 index) {
  *out = V{0.0f, 0.0f, 0.0f};
  Proc p(swarm);
  if (!p.ok() || index < 0 || index >= FLOCKSWARM_C_MaxBats) return;
  const Swarm& s = p.s;
  const V d = Sub(*target, s.Pos(index));
  const float e = Length(d);
  // At the target there is no direction to steer in, so the result stays the zero vector.
  if (!(e > 0.0001f)) return;
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  // dt * 60 is 1 at 60 steps a second and 2 at 30, so the pull per second does not hang on the
  // frame rate.
  V vel = Add(*velocity, Scale(Shortened(d, 0.25f), dt * 60.0f * s.Float(f_Gain)));
  const float seekMax = s.Float(f_SeekMaxSpeed);
  const float speed = std::clamp(Length(vel), 0.0f, seekMax);
  // Slows the bat on arrival: the speed limit u falls with the distance. With a maximum of 10 and
  // an arrival radius of 2, a bat 1 unit away gets u = 5.
  const float u = e / s.Float(f_ArrivalRadius) * seekMax;
  // A bat faster than u drops to u; a slower one is raised to at least the minimum seek speed.
  // With u = 5 and a minimum of 2, speed 8 becomes 5 and speed 1 becomes 2.
  const float next = speed > u ? u : std::max(speed, s.Float(f_SeekMinSpeed));
  *out = Finite(WithLength(vel, next));
}

void FlockSwarm_GenerateUnderCeiling(OBJ_tdst_GameObject* swarm, i32* out, i32 wanted) {
  Generate(swarm, out, wanted, true);
}

void FlockSwarm_GenerateInVolume(OBJ_tdst_GameObject* swarm, i32* out, i32 wanted) {
  Generate(swarm, out, wanted, false);
}

// ---------------------------------------------------------------------------
// Table routines.

int FlockSwarm_Init() {
  References();
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  s.SetFloat(f_Agility, 1.0f);
  s.SetInt(i_SwarmMode, 2);
  // Squared in place so that the wait routine can compare squared distances: a radius of 5 becomes
  // 25. This has to happen once per loaded value, since a second run would square it again.
  s.SetFloat(f_TriggerRadius, s.Float(f_TriggerRadius) * s.Float(f_TriggerRadius));
  FlockSwarm_LoadKilled(s.o);
  AI_EvalFunc_MSGActivate_C(s.o);
  AI_EvalFunc_AISetPriority_C(s.o, 30);
  // Must come before FlockSwarm_ShowObjects, which reads the objects from these slots.
  for (i32 i = 0; i < FLOCKSWARM_C_ModifierObjects; ++i)
    MOD_SetObjectWord(s.v, a_ModifierObjects + 4 + 4 * static_cast<u32>(i),
                      plat::PtrToWord(AI_EvalFunc_MDFType31GetObject_C(s.o, i)));
  AI_EvalFunc_MDFType31SetCount_C(s.o, 0);
  FlockSwarm_ShowObjects(s.o, 1);
  AI_EvalFunc_OBJSetStatusFlags_C(s.o, 0x10000000u, 0);
  return MOD_C_Done;
}

int FlockSwarm_ReadMessages() {
  References();
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  // At most 256 messages are handled in one run, so messages that keep arriving cannot hold the
  // loop forever.
  for (i32 guard = 0; AI_EvalFunc_MSGGetNumber_C(s.o) != 0 && guard < 256; ++guard) {
    AI_tdst_Message* taken = AI_EvalFunc_MSGGetNext_C(s.o);
    if (!taken) break;
    const AI_tdst_Message m = *taken;
    if (m.i_Id == 7 && m.i_Type == 1) {
      FlockSwarm_SaveKilled(s.o);
      continue;
    }
    if (m.i_Type == FLOCKSWARM_C_KillAllType && m.i_Value == FLOCKSWARM_C_KillAllValue && s.Count() > 0) {
      // Index 0 is removed each time, because the remaining bats move down and the next one takes
      // its place. Each removal counts as a kill.
      for (i32 guardBats = 0; s.Count() > 0 && guardBats < FLOCKSWARM_C_MaxBats; ++guardBats) {
        KillEffects(s.Pos(0));
        i32 ignored = 0;
        FlockSwarm_RemoveBat(s.o, &ignored, 0, 1);
      }
      Play(s.o, kSoundGone);
      s.SetInt(b_Flying, 0);
      s.SetInt(i_SwarmMode, 2);
      for (i32 t : {1, 2, 3}) AI_EvalFunc_AITrackStop_C(t);
    }
    if (m.i_Id == 110 || (m.i_Id == 2 && m.i_Type == 206)) {
      const i32 total = s.Int(i_TotalBats), killed = s.Int(i_Killed);
      // A wave needs at least 4 bats, since the attack routine sends a swarm of fewer than 4 away.
      // With 10 in total and 7 killed, 3 remain and the start is refused; returning here also
      // leaves the remaining messages for a later run.
      if (!AI_EvalFunc_OBJTestIdentityFlags_C(s.o, OBJ_C_IdentityFlag_HasInitialPos) || total - killed <= 3)
        return static_cast<int>(AI_C_StopPass);
      if (s.Int(i_SwarmMode) != 0 && killed < total) {
        // A swarm called back while leaving still has its flight on track 2, so just the attack on
        // track 3 has to be started again.
        if (s.Int(i_SwarmMode) == 1) AI_EvalFunc_AITrackChange_C(3, MOD_ResolveFunction(FLOCKSWARM_C_KeyAttack));
        s.SetInt(i_SwarmMode, 0);
        // The wave fills the fixed arrays: 15 bats at most.
        const i32 wave = std::clamp(std::min(total - killed, s.Int(i_MaxWave)), 0, FLOCKSWARM_C_MaxBats);
        // The smallest of three limits: 30 bats less 4 killed leaves 26, and a maximum wave of 12
        // gives 12 if the arrays hold that many.
        s.SetInt(i_WaveSize, wave);
        AI_EvalFunc_MDFType31SetCount_C(s.o, wave);
        FlockSwarm_ShowObjects(s.o, 1);
        AI_EvalFunc_AITrackChange_C(1, MOD_ResolveFunction(FLOCKSWARM_C_KeyGenerate));
      }
      continue;
    }
    if (m.i_Id == 111 || (m.i_Id == 2 && m.i_Type == 207)) {
      // Only an active swarm can be sent away. Tracks 1 and 3 stop while track 2 goes on, because
      // the flight routine carries the bats off.
      if (s.Int(i_SwarmMode) == 0) {
        s.SetInt(i_SwarmMode, 1);
        s.SetFloat(f_NeighbourRadiusSq, 1.0f);
        s.SetFloat(f_MinSpeed, 3.0f);
        s.SetFloat(f_MaxSpeed, 10.0f);
        AI_EvalFunc_AITrackStop_C(1);
        AI_EvalFunc_AITrackStop_C(3);
      }
    }
  }
  return MOD_C_Done;
}

int FlockSwarm_bhv_Generate() {
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  // Bats appear in batches of up to 3 a run, so a large wave is spread over several runs.
  if (s.Int(i_Generated) < s.Int(i_WaveSize)) {
    i32 made = 0;
    if (s.Int(i_GenMode) == 0)
      FlockSwarm_GenerateUnderCeiling(s.o, &made, 3);
    else if (s.Int(i_GenMode) == 1)
      FlockSwarm_GenerateInVolume(s.o, &made, 3);
    // The count is raised here and not in Generate, and RemoveBat lowers it again, so both places
    // must agree on it.
    s.SetInt(i_Generated, s.Int(i_Generated) + made);
    return MOD_C_Done;
  }
  // Objects 1 to 3 start at different frames, which puts their animations out of step with each
  // other.
  const float frames[3] = {0.0f, 5.0f, 10.0f};
  for (i32 i = 0; i < 3; ++i)
    if (OBJ_tdst_GameObject* o = s.ModifierObject(i + 1)) AI_EvalFunc_ANISetLayerFrame_C(o, 0, frames[i], 0);
  return MOD_SwitchCurrentTrack(MOD_ResolveFunction(FLOCKSWARM_C_KeyWaitForHero));
}

int FlockSwarm_bhv_WaitForHero() {
  const Refs& r = References();
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  V home{0.0f, 0.0f, 0.0f};
  AI_EvalFunc_OBJGetInitialPosition_C(s.o, &home);
  const V d = Sub(Position(MOD_Object(r.hero)), home);
  // The trigger radius is already squared by Init. Generation mode 1 does not wait for the hero at
  // all.
  if (!(Dot(d, d) < s.Float(f_TriggerRadius)) && s.Int(i_GenMode) != 1) return MOD_C_Done;
  i32 variant = 1, counter = 0;
  // Splits the swarm into three runs of variants by index: for 15 bats third is 5, and a run ends
  // when the counter passes it, which gives 6 bats of variant 1, 6 of variant 2 and 3 of variant
  // 3.
  const i32 third = s.Count() / 3;
  for (i32 j = 0; j < s.Count(); ++j) {
    AI_EvalFunc_MDFType31SetEntryA_C(s.o, j, variant);
    if (++counter > third) {
      counter = 0;
      variant = std::min(variant + 1, 3);
    }
  }
  s.SetFloat(f_NeighbourRadiusSq, 9.0f);
  s.SetFloat(f_MinSpeed, 3.0f);
  s.SetFloat(f_MaxSpeed, 10.0f);
  // The attack routine counts its 2-second scatter phase from this stamp, so it is set before
  // track 3 starts.
  s.SetFloat(f_PhaseStart, AI_EvalFunc_TIMEGet_C());
  s.SetInt(i_Phase, s.Int(i_Phase) | 0x1);
  Play(s.o, kSoundStart);
  s.SetInt(b_Flying, 1);
  // Track 1 is the one this routine runs on, so the wait ends itself here and hands over to tracks
  // 2 and 3.
  AI_EvalFunc_AITrackStop_C(1);
  AI_EvalFunc_AITrackChange_C(2, MOD_ResolveFunction(FLOCKSWARM_C_KeyFly));
  AI_EvalFunc_AITrackChange_C(3, MOD_ResolveFunction(FLOCKSWARM_C_KeyAttack));
  return MOD_Return();
}

int FlockSwarm_bhv_Fly() {
  const Refs& r = References();
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  const V h = Position(hero);
  const i32 one = 1;
  if (hero) MOD_WriteOtherVar(r.hero, kHeroFlyFlagAt, &one, 4);
  const float dt = AI_EvalFunc_TIMEGetDt_C();
  const bool leaving = s.Int(i_SwarmMode) == 1;
  if (leaving) {
    V off = s.Vec(v_TargetOffset);
    // While the swarm leaves, its target climbs 1 unit a second; once it is active again the
    // offset returns to zero.
    off.z += dt;
    s.SetVec(v_TargetOffset, Finite(off));
  } else {
    s.SetVec(v_TargetOffset, V{0.0f, 0.0f, 0.0f});
  }
  const float agility = s.Float(f_Agility);
  // Steers one bat per step and keeps its place in i_UpdateIndex between runs. The number of steps
  // is fixed, so a swarm smaller than the arrays comes round more than once in a run.
  for (i32 n = 0; n < FLOCKSWARM_C_MaxBats && s.Count() > 0; ++n) {
    i32 j = s.Int(i_UpdateIndex);
    // Removals elsewhere can leave the saved index past the last bat; it then starts again at 0.
    if (j < 0 || j >= s.Count()) j = 0;
    V sep{0.0f, 0.0f, 0.0f};
    FlockSwarm_Separation(s.o, &sep, j, s.Float(f_NeighbourRadiusSq));
    V vel = Add(s.Vel(j), Scale(Shortened(sep, 0.25f * agility), dt * 60.0f));
    if (leaving) {
      OBJ_tdst_GameObject* target = MOD_Object(r.leaveTarget);
      // A new random point within 2 units on the target's local x and z is drawn for each step, so
      // the bats do not all head for the same spot.
      const V local{AI_EvalFunc_MATHRandFloat_C(-2.0f, 2.0f), 0.0f, AI_EvalFunc_MATHRandFloat_C(-2.0f, 2.0f)};
      V turned = local;
      if (target) AI_EvalFunc_MATHLocalToGlobal_C(target, &local, &turned);
      const V t = Add(Add(Position(target), turned), s.Vec(v_TargetOffset));
      FlockSwarm_Seek(s.o, &vel, &t, &vel, j);
      s.SetVel(j, vel);
      const V at = s.Pos(j);
      // The depth starts at 1, so a projection that writes nothing leaves the bat counted as in
      // view.
      V screen{0.0f, 0.0f, 1.0f};
      AI_EvalFunc_CAMProjectPoint_C(0, &at, &screen);
      // Behind the camera: a negative depth, or the projection's off-screen
      // mark that a perspective camera gives for points behind it.
      const bool offScreenMark = screen.x == kOffScreen && screen.y == kOffScreen && screen.z == kOffScreen;
      if (screen.z < 0.0f || offScreenMark) {
        i32 ignored = 0;
        FlockSwarm_RemoveBat(s.o, &ignored, j, 0);
        if (s.Count() == 0) return AllGone(s);
        // The next bat has moved into slot j, so the index stays there and no bat is skipped; past
        // the end it wraps to 0.
        s.SetInt(i_UpdateIndex, j >= s.Count() ? 0 : j);
        continue;
      }
    } else {
      const V at = s.Pos(j);
      if ((s.Int(i_Phase) & 0x1) && Length(Sub(at, h)) < 4.0f)
        vel = Add(vel, Scale(Shortened(Sub(at, h), 0.25f * agility), dt * 60.0f));
      V hv{0.0f, 0.0f, 0.0f};
      if (hero) AI_EvalFunc_DYNGetSpeed_C(hero, &hv);
      // Aims at where the hero will be in half a second, 1 unit up: a hero moving at 4 units a
      // second is met 2 units ahead.
      const V t = Finite(Add(Add(h, Scale(hv, 0.5f)), kUp));
      FlockSwarm_Seek(s.o, &vel, &t, &vel, j);
      s.SetVel(j, vel);
    }
    const i32 next = j + 1;
    s.SetInt(i_UpdateIndex, next >= s.Count() ? 0 : next);
  }
  // Steering above changed just the velocities; this second pass limits the speed, tests for
  // obstacles and moves and turns each bat once per run.
  for (i32 j = 0; j < s.Count(); ++j) {
    V vel = s.Vel(j);
    // A zero velocity has no direction to scale to a length, so that bat stays where it is.
    if (IsNull(vel)) continue;
    const float speed = Length(vel);
    float limited = speed;
    if (limited > s.Float(f_MaxSpeed))
      limited = s.Float(f_MaxSpeed);
    else if (limited < s.Float(f_MinSpeed))
      limited = s.Float(f_MinSpeed);
    vel = WithLength(vel, limited);
    const V at = s.Pos(j);
    // Looks half a unit ahead plus a step: at 60 runs a second and agility 1 the ray is about
    // 0.517 long.
    const V ray = WithLength(vel, dt * agility + 0.5f);
    if (OBJ_tdst_GameObject* hit = AI_EvalFunc_COLRayCast_C(s.o, &at, &ray, -1, 0, 0, 1)) {
      // Touching the hero slows a bat to 70 percent; anything else turns it along the surface
      // normal at half its limited speed.
      if (hit == hero) {
        vel = Scale(vel, 0.7f);
      } else {
        V normal{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_COLGetRayHitNormal_C(s.o, &normal);
        vel = WithLength(normal, 0.5f * limited);
      }
    }
    vel = Finite(Scale(vel, s.Float(f_Gain)));
    s.SetVel(j, vel);
    const V moved = Add(at, Scale(vel, dt));
    s.SetPos(j, moved);
    // Without horizontal speed there is no heading to normalise, so the matrix is left alone.
    if (vel.x != 0.0f || vel.y != 0.0f) {
      const V f = WithLength(V{vel.x, vel.y, 0.0f}, 1.0f);
      // Only the heading turns, as f is flattened and up is fixed: flying along y, f is (0, 1, 0)
      // and side is (1, 0, 0).
      const V side = WithLength(V{f.y, -f.x, 0.0f}, 1.0f);  // f x up
      const V p = s.Pos(j);
      AI_EvalFunc_MDFType31SetMatrix_C(s.o, j, &p, &side, &f, &kUp);
    }
  }
  if (s.Count() > 0) {
    // The swarm object follows bat 0, which is why the wait routine measures from the initial
    // position and not from the current one.
    const V p0 = s.Pos(0);
    AI_EvalFunc_OBJSetPosition_C(s.o, &p0);
  }
  return MOD_C_Done;
}

int FlockSwarm_bhv_Attack() {
  const Refs& r = References();
  const Swarm s = Current();
  if (!s.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  OBJ_tdst_GameObject* w = HeroWeapon();
  const float now = AI_EvalFunc_TIMEGet_C();
  if ((s.Int(i_Phase) & 0x2) && Swinging(w)) {
    V banking{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJGetBanking_C(w, &banking);
    const V wp = Position(w);
    // The blade is tested as two spheres of radius 0.7 (0.49 squared), 0.3 to either side of the
    // weapon's position along its banking axis.
    const V a = Add(wp, Scale(banking, 0.3f)), b = Sub(wp, Scale(banking, 0.3f));
    // One bat at most dies per run, and the next not before 0.05 seconds have passed, so a single
    // swing cannot clear the swarm at once.
    if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_LastKill), 0.05f)) {
      for (i32 j = 0; j < s.Count(); ++j) {
        const V at = s.Pos(j);
        const V da = Sub(at, a), db = Sub(at, b);
        if (!(Dot(da, da) < 0.49f) && !(Dot(db, db) < 0.49f)) continue;
        KillEffects(at);
        Play(s.o, kSoundCut);
        i32 ignored = 0;
        FlockSwarm_RemoveBat(s.o, &ignored, j, 1);
        s.SetFloat(f_LastKill, now);
        // Leaves the loop because the removal has shifted the bats behind j.
        break;
      }
    }
    if (s.Count() == 0) return AllGone(s);
  }
  // Too few bats are left to attack: the mode changes to leaving and this track stops, while the
  // flight on track 2 takes them away.
  if (s.Count() < 4) {
    s.SetInt(i_SwarmMode, 1);
    AI_EvalFunc_AITrackStop_C(3);
    return static_cast<int>(AI_C_StopPass);
  }
  if (HeroInt(kHeroResetAt, 1) == 0) {
    Scatter(s);
    s.SetInt(b_Swinging, 0);
    s.SetInt(i_SwingCount, 0);
    s.SetFloat(f_SwingTime, now);
  }
  if (s.Int(i_Phase) & 0x1) {
    // After 2 seconds of scatter the bats close in: neighbours count only within 0.5 units (0.25
    // squared), and the bite timer starts afresh with a 2-second delay.
    if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_PhaseStart), 2.0f)) {
      s.SetFloat(f_PhaseStart, now);
      s.SetFloat(f_AttackStart, now);
      s.SetFloat(f_AttackDelay, 2.0f);
      s.SetFloat(f_NeighbourRadiusSq, 0.25f);
      s.SetFloat(f_MinSpeed, 2.0f);
      s.SetFloat(f_MaxSpeed, 10.0f);
      s.SetInt(i_Phase, (s.Int(i_Phase) | 0x2) & ~0x1);
    }
  }
  if (!(s.Int(i_Phase) & 0x2)) return MOD_C_Done;
  const i32 state = HeroInt(kHeroStateAt, 0);
  const V h = Position(hero);
  const V p{h.x, h.y, h.z + 1.0f};
  bool near = false;
  for (i32 j = 0; j < s.Count(); ++j) {
    const V d = Sub(s.Pos(j), p);
    if (Dot(d, d) < 1.0f) near = true;
  }
  // With no bat within 1 unit of the point above the hero's position, the timer starts over, so
  // the first bite needs bats close to him for 2 seconds on end.
  if (!near) {
    s.SetFloat(f_AttackDelay, 2.0f);
    s.SetFloat(f_AttackStart, now);
  }
  // In state 1 the bite is held back but the timer is not reset, so it can follow as soon as the
  // state ends with bats still near.
  if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_AttackStart), s.Float(f_AttackDelay)) && state != 1) {
    s.SetFloat(f_AttackStart, now);
    // Bites speed up while the bats stay close: delays of 2, 1.75, 1.5 and 1.25 seconds, then the
    // floor of 1.2. A gentle state sets 3 seconds.
    s.SetFloat(f_AttackDelay, Gentle(state) ? 3.0f : std::max(s.Float(f_AttackDelay) - 0.25f, 1.2f));
    if (hero) {
      AI_tdst_Message bite = MOD_NewMessage();
      bite.pst_Sender = s.o;
      bite.i_Id = 1;
      bite.i_Type = 2117652;
      // The bite carries the number of bats alive, so it changes as the swarm is cut down.
      bite.f_Float1 = static_cast<float>(s.Count());
      AI_EvalFunc_MSGSend_C(hero, &bite);
    }
  }
  const i32 needed = Gentle(state) ? 1 : 2;
  const bool swinging = Swinging(w);
  // b_Swinging remembers the weapon's state from the last run, so a swing lasting many runs is
  // counted once, at its start.
  if (s.Int(b_Swinging) && !swinging) s.SetInt(b_Swinging, 0);
  if (!s.Int(b_Swinging) && swinging && s.Int(i_SwingCount) < needed) {
    s.SetInt(b_Swinging, 1);
    s.SetInt(i_SwingCount, s.Int(i_SwingCount) + 1);
    s.SetFloat(f_SwingTime, now);
  }
  if (AI_EvalFunc_TIMEElapsed_C(s.Float(f_SwingTime), 3.0f)) s.SetInt(i_SwingCount, 0);
  // The scatter comes 0.7 seconds after the last counted swing, which leaves time for that swing
  // to cut bats, as cutting needs the attack phase.
  if (s.Int(i_SwingCount) >= needed && AI_EvalFunc_TIMEElapsed_C(s.Float(f_SwingTime), 0.7f)) Scatter(s);
  return MOD_C_Done;
}

int FlockSwarm_IdleSound() {
  const Swarm s = Current();
  // Silent while the swarm flies: the wait routine sets b_Flying and the loss of the last bat
  // clears it.
  if (s.o && s.Int(b_Flying) == 0) AI_EvalFunc_SNDPlayForced_C(s.o, 2, MOD_ResolveSound(kSoundGone));
  return MOD_C_Done;
}
