// The bat flock manager: its variables, its table routines (initialisation,
// messages, generation, the wait for the hero, the flock's drive) and its
// procedures, those its members call included.
#include "models/managers/flock_manager/flock_manager.h"

#include <algorithm>
#include <cmath>

#include "ai/interp/ai.h"
#include "ai/library/ai_bv.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_model.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "ai/library/ai_way.h"
#include "engine/obj/obj.h"
#include "models/enemies/bat/bat.h"
#include "models/runtime/model_vectors.h"

using namespace FlockManagerVar;

namespace {

using K = MOD_VarKind;
using V = MATH_tdst_Vector;

const MOD_tdst_VarLayout kLayout[] = {
    {i_Leader, K::Int, K::Int, {}, "i_Leader"},
    {f_AttackStart, K::Float, K::Float, {}, "f_AttackStart"},
    {b_Dispersed, K::Int, K::Int, {}, "b_Dispersed"},
    {i_Generated, K::Int, K::Int, {}, "i_Generated"},
    {f_AttackDelay, K::Float, K::Float, {}, "f_AttackDelay"},
    {a_Bats, K::Array1, K::Object, {FLOCKMANAGER_C_MaxBats}, "a_Bats"},
    {i_BatCount, K::Int, K::Int, {}, "i_BatCount"},
    {f_ScatterStart, K::Float, K::Float, {}, "f_ScatterStart"},
    {i_FlockMode, K::Int, K::Int, {}, "i_FlockMode"},
    {o_Area, K::Object, K::Object, {}, "o_Area"},
    {f_TriggerRadius, K::Float, K::Float, {}, "f_TriggerRadius"},
    {p_Network, K::Int, K::Int, {}, "p_Network"},
    {i_GenMode, K::Int, K::Int, {}, "i_GenMode"},
    {i_FlockSize, K::Int, K::Int, {}, "i_FlockSize"},
    {b_UseLeader, K::Int, K::Int, {}, "b_UseLeader"},
};

constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kHeroWeaponAt = 4536;
// Member variables a member of another model may hold.
constexpr u32 kMemberMovable = 72, kMemberSeekWeight = 144, kMemberWoken = 152, kMemberSteerWeight = 184,
              kMemberSpeed = 240, kMemberFlags = 268;
constexpr char kNoCeiling[] =
    "FlockManager : No ceiling found when generating bats. Check if Sphere BV is within walls.";

struct Refs {
  u32 hero, batTemplate;
};
const Refs& References() {
  static MOD_tdst_ProcStamp s_stamp;
  static Refs s_refs;
  if (s_stamp.MustResolve()) {
    s_refs.hero = MOD_ResolveObject(kHeroKey);
    s_refs.batTemplate = MOD_ResolveObject(FLOCKMANAGER_C_BatTemplate);
  }
  return s_refs;
}

u8* VarsOf(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(FLOCKMANAGER_gst_Model, instance); }

using modvec::Position;
float SqrDist(const V& a, const V& b) {
  const V d{a.x - b.x, a.y - b.y, a.z - b.z};
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// One manager: its object and variables.
struct Manager : MOD_tdst_ObjectVars {
  // The flock size from the level's data, kept inside 0..25.
  i32 Size() const { return std::clamp(Int(i_FlockSize), 0, FLOCKMANAGER_C_MaxBats); }
  // The entries in use, kept inside the list.
  i32 Count() const { return std::clamp(Int(i_BatCount), 0, FLOCKMANAGER_C_MaxBats); }
  u32 BatWord(i32 i) const { return MOD_GetObjectWord(v, a_Bats + 4 + 4 * static_cast<u32>(i)); }
  OBJ_tdst_GameObject* Bat(i32 i) const { return MOD_Object(BatWord(i)); }
  void SetBat(i32 i, u32 w) const { MOD_SetObjectWord(v, a_Bats + 4 + 4 * static_cast<u32>(i), w); }
  WOR_tdst_Network* Network() const { return plat::WordToPtr<WOR_tdst_Network>(MOD_GetObjectWord(v, p_Network)); }
};

Manager Current() {
  u8* v = VarsOf(AI_gpst_CurrentInstance);
  return Manager{v ? AI_gpst_CurrentGameObject : nullptr, v};
}

struct Proc {
  MOD_ProcFrame frame;
  Manager m;
  explicit Proc(OBJ_tdst_GameObject* manager) : frame(manager), m{manager, VarsOf(frame.Instance())} {}
  bool ok() const { return m.o != nullptr && m.v != nullptr; }
};

// A member of the bat model holds other variables at the member positions:
// the manager leaves them alone.
bool IsBat(OBJ_tdst_GameObject* member) {
  AI_tdst_Instance* instance =
      member && member->pst_Behaviour ? member->pst_Behaviour->pst_AIInstance.get() : nullptr;
  return instance && MOD_VarsOf<u8>(BAT_gst_Model, instance) != nullptr;
}
void WriteMember(OBJ_tdst_GameObject* member, u32 at, const void* value) {
  if (member && !IsBat(member)) MOD_WriteOtherVar(plat::PtrToWord(member), at, value, 4);
}
void WriteMemberFloat(OBJ_tdst_GameObject* member, u32 at, float value) { WriteMember(member, at, &value); }
i32 ReadMemberInt(OBJ_tdst_GameObject* member, u32 at, i32 otherwise) {
  i32 x = otherwise;
  if (member && !IsBat(member)) MOD_ReadOtherVar(plat::PtrToWord(member), at, &x, 4);
  return x;
}

// Every listed bat gets the steering values of a flock phase.
void SetPhaseValues(const Manager& m, float seek, float steer, float speed) {
  for (i32 i = 0; i < m.Count(); ++i) {
    OBJ_tdst_GameObject* b = m.Bat(i);
    WriteMemberFloat(b, kMemberSeekWeight, seek);
    WriteMemberFloat(b, kMemberSteerWeight, steer);
    WriteMemberFloat(b, kMemberSpeed, speed);
  }
}

void SendSpawnOrder(const Manager& m, OBJ_tdst_GameObject* bat) {
  AI_tdst_Message msg = MOD_NewMessage();
  msg.pst_Sender = m.o;
  if (m.Int(i_GenMode) == 1) msg.pst_Object = AI_EvalFunc_TABNetworkGetFirst_C(m.Network());
  msg.i_Id = 2;
  msg.i_Type = 550;
  msg.i_Value = m.Int(i_GenMode) == 0 ? 4 : 3;
  AI_EvalFunc_MSGSend_C(bat, &msg);
}

// A random horizontal sight, (0, 1, 0) when the draw is null.
void RandomSight(OBJ_tdst_GameObject* bat) {
  V s{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
  const float n = std::sqrt(s.x * s.x + s.y * s.y);
  s = n > 0.0f ? V{s.x / n, s.y / n, 0.0f} : V{0.0f, 1.0f, 0.0f};
  const V up{0.0f, 0.0f, 1.0f};
  AI_EvalFunc_OBJOrientBySight_C(bat, &s, &up);
}

// The generation of both modes; the ray under the ceiling only in mode 0.
void Generate(OBJ_tdst_GameObject* manager, i32* out, i32 wanted, bool underCeiling) {
  *out = 0;
  Proc p(manager);
  if (!p.ok()) return;
  const Manager& m = p.m;
  OBJ_tdst_GameObject* area = MOD_Object(MOD_GetObjectWord(m.v, o_Area));
  const V c = Position(area);
  const float r = area ? AI_EvalFunc_COLGetBVRadius_C(area) : 0.0f;
  const i32 generated = std::clamp(m.Int(i_Generated), 0, FLOCKMANAGER_C_MaxBats);
  const i32 k = std::max(0, std::min(wanted, m.Size() - generated));
  for (i32 i = generated; i < generated + k; ++i) {
    V offset{AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), AI_EvalFunc_MATHRandFloat_C(-1.0f, 1.0f), 0.0f};
    const float n = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (n > 0.0f) {
      const float length = underCeiling ? AI_EvalFunc_MATHRandFloat_C(0.3f, r) : AI_EvalFunc_MATHRandFloat_C(0.1f, 1.0f);
      offset = V{offset.x / n * length, offset.y / n * length, 0.0f};
    }
    V q{c.x + offset.x, c.y + offset.y, c.z};
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) q = c;
    if (underCeiling) {
      const V up{0.0f, 0.0f, 20.0f};
      if (!AI_EvalFunc_COLRayCast_C(manager, &q, &up, -1, 0, 0, 1)) {
        AI_ModelErrorReport(kNoCeiling);
        continue;
      }
      V hit = q;
      AI_EvalFunc_COLGetRayHitPoint_C(manager, &hit);
      if (std::isfinite(hit.z)) q.z = hit.z;
    }
    if (OBJ_tdst_GameObject* old = m.Bat(i))
      FlockManager_ReuseBat(manager, old, &q);
    else
      FlockManager_SpawnBat(manager, &q);
  }
  *out = k;
}

void Release(const Manager& m) {
  for (i32 i = 0; i < FLOCKMANAGER_C_MaxBats; ++i) {
    OBJ_tdst_GameObject* b = i < m.Count() ? m.Bat(i) : nullptr;
    if (b) {
      AI_tdst_Message msg = MOD_NewMessage();
      msg.pst_Sender = m.o;
      msg.i_Id = 2;
      msg.i_Type = 550;
      msg.i_Value = 5;
      msg.f_Float1 = m.Int(i_GenMode) == 1 ? 1.0f : 0.0f;
      AI_EvalFunc_MSGSend_C(b, &msg);
    }
    if (i < m.Count()) m.SetBat(i, 0);
  }
  m.SetInt(i_BatCount, 0);
  m.SetInt(i_Generated, 0);
  m.SetInt(i_Leader, -1);
}

}  // namespace

const MOD_tdst_Model FLOCKMANAGER_gst_Model = {"FlockManager", kLayout,
                                               static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

// ---------------------------------------------------------------------------
// Table routines.

int FlockManager_Init() {
  const Manager m = Current();
  if (!m.o) return MOD_C_Done;
  if (m.Int(i_FlockSize) > FLOCKMANAGER_C_MaxBats) MOD_Report("FlockManager : too many bats");
  m.SetInt(b_Dispersed, 1);
  m.SetFloat(f_TriggerRadius, m.Float(f_TriggerRadius) * m.Float(f_TriggerRadius));
  AI_EvalFunc_MSGActivate_C(m.o);
  AI_EvalFunc_AISetPriority_C(m.o, 30);
  return MOD_C_Done;
}

int FlockManager_ReadMessages() {
  const Manager m = Current();
  if (!m.o) return MOD_C_Done;
  MOD_ForEachMessage(m.o, [&](const AI_tdst_Message& msg) {
    if (msg.i_Id == 110) {
      if (m.Int(b_Dispersed)) {
        m.SetInt(b_Dispersed, 0);
        AI_EvalFunc_AITrackChange_C(2, MOD_ResolveFunction(FLOCKMANAGER_C_KeyGenerate));
      }
    } else if (msg.i_Id == 111) {
      if (m.Int(b_Dispersed) != 1) {
        m.SetInt(b_Dispersed, 1);
        FlockManager_ReleaseAll(m.o);
        AI_EvalFunc_AITrackStop_C(2);
      }
    }
  });
  return MOD_C_Done;
}

int FlockManager_bhv_Generate() {
  References();
  const Manager m = Current();
  if (!m.o) return MOD_C_Done;
  if (m.Int(i_Generated) >= m.Size())
    return MOD_SwitchCurrentTrack(MOD_ResolveFunction(FLOCKMANAGER_C_KeyWaitForHero));
  i32 made = 0;
  if (m.Int(i_GenMode) == 0)
    FlockManager_GenerateUnderCeiling(m.o, &made, 3);
  else if (m.Int(i_GenMode) == 1)
    FlockManager_GenerateInVolume(m.o, &made, 3);
  m.SetInt(i_Generated, m.Int(i_Generated) + made);
  return MOD_C_Done;
}

int FlockManager_bhv_WaitForHero() {
  const Refs& r = References();
  const Manager m = Current();
  if (!m.o) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  if (!hero || !(SqrDist(Position(m.o), Position(hero)) < m.Float(f_TriggerRadius))) return MOD_C_Done;
  const i32 one = 1;
  for (i32 i = 0; i < m.Count(); ++i) {
    WriteMember(m.Bat(i), kMemberWoken, &one);
    m.SetFloat(f_ScatterStart, AI_EvalFunc_TIMEGet_C());
    m.SetInt(i_FlockMode, m.Int(i_FlockMode) | 0x1);
  }
  return MOD_SwitchCurrentTrack(MOD_ResolveFunction(FLOCKMANAGER_C_KeyFlock));
}

int FlockManager_bhv_Flock() {
  const Refs& r = References();
  const Manager m = Current();
  if (!m.o) return MOD_C_Done;
  if (static_cast<float>(m.Int(i_BatCount)) < 0.25f * static_cast<float>(m.Size())) {
    m.SetInt(b_Dispersed, 1);
    FlockManager_ReleaseAll(m.o);
    AI_EvalFunc_AITrackCurEnd_C();
    return MOD_Return();
  }
  const float now = AI_EvalFunc_TIMEGet_C();
  if (m.Int(i_FlockMode) & 0x1) {
    if (AI_EvalFunc_TIMEElapsed_C(m.Float(f_ScatterStart), 5.0f)) {
      m.SetFloat(f_ScatterStart, now);
      m.SetInt(i_FlockMode, (m.Int(i_FlockMode) & ~0x1) | 0x2);
      m.SetFloat(f_AttackStart, now);
      m.SetFloat(f_AttackDelay, 2.0f);
      SetPhaseValues(m, 0.5f, 2.0f, 7.0f);
    }
    return MOD_C_Done;
  }
  OBJ_tdst_GameObject* hero = MOD_Object(r.hero);
  const V heroAt = Position(hero);
  const V p{heroAt.x, heroAt.y, heroAt.z + 1.0f};
  i32 active = 0, close = 0;
  bool crowding = false;
  for (i32 i = 0; i < m.Count(); ++i) {
    OBJ_tdst_GameObject* b = m.Bat(i);
    if (ReadMemberInt(b, kMemberFlags, 0) & 0x2) continue;
    ++active;
    if (b && SqrDist(Position(b), p) < 1.5f * 1.5f) ++close;
    if (static_cast<float>(close) > 0.5f * static_cast<float>(active)) crowding = true;
  }
  if (m.Count() == 0 || !crowding) {
    m.SetFloat(f_AttackDelay, 2.0f);
    m.SetFloat(f_AttackStart, now);
  }
  if (AI_EvalFunc_TIMEElapsed_C(m.Float(f_AttackStart), m.Float(f_AttackDelay))) {
    m.SetFloat(f_AttackStart, now);
    m.SetFloat(f_AttackDelay, std::max(m.Float(f_AttackDelay) - 0.25f, 1.2f));
    if (hero && m.Count() > 0) {
      AI_tdst_Message bite = MOD_NewMessage();
      bite.pst_Sender = m.Bat(AI_EvalFunc_MATHRandInt_C(0, m.Count() - 1));
      if (!bite.pst_Sender) bite.pst_Sender = m.o;
      bite.i_Id = 1;
      bite.i_Type = FLOCKMANAGER_C_BiteType;
      bite.f_Float1 = 0.5f * static_cast<float>(close);
      AI_EvalFunc_MSGSend_C(hero, &bite);
    }
  }
  u32 weaponWord = 0;
  if (hero) MOD_ReadOtherVar(plat::PtrToWord(hero), kHeroWeaponAt, &weaponWord, 4);
  OBJ_tdst_GameObject* weapon = MOD_Object(weaponWord);
  if (weapon && (AI_EvalFunc_COLGetZDEActivation_C(weapon) & 0x8)) {
    m.SetFloat(f_ScatterStart, now);
    m.SetInt(i_FlockMode, (m.Int(i_FlockMode) & ~0x2) | 0x1);
    SetPhaseValues(m, 3.0f, 3.0f, 10.0f);
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures.

void FlockManager_GenerateUnderCeiling(OBJ_tdst_GameObject* manager, i32* out, i32 wanted) {
  Generate(manager, out, wanted, true);
}

void FlockManager_GenerateInVolume(OBJ_tdst_GameObject* manager, i32* out, i32 wanted) {
  Generate(manager, out, wanted, false);
}

void FlockManager_SpawnBat(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* position) {
  const Refs& r = References();
  Proc p(manager);
  if (!p.ok()) return;
  const Manager& m = p.m;
  OBJ_tdst_GameObject* templ = MOD_Object(r.batTemplate);
  OBJ_tdst_GameObject* bat = templ ? AI_EvalFunc_OBJDuplicate_C(templ, position, manager) : nullptr;
  if (!bat) return;
  RandomSight(bat);
  i32 added = 0;
  const bool leader = m.Int(b_UseLeader) && m.Int(i_Leader) == -1;
  FlockManager_AddBat(manager, &added, bat, leader ? 0 : 1);
  SendSpawnOrder(m, bat);
}

void FlockManager_ReuseBat(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* position) {
  Proc p(manager);
  if (!p.ok() || !bat) return;
  if (ReadMemberInt(bat, kMemberMovable, 0) == 6) AI_EvalFunc_OBJSetPosition_C(bat, position);
  RandomSight(bat);
  SendSpawnOrder(p.m, bat);
}

void FlockManager_AddBat(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* bat, i32 noLeader) {
  *out = 0;
  Proc p(manager);
  if (!p.ok()) return;
  const Manager& m = p.m;
  const i32 count = m.Int(i_BatCount);
  if (count >= FLOCKMANAGER_C_MaxBats || count < 0) return;
  const u32 w = plat::PtrToWord(bat);
  for (i32 i = 0; i < count; ++i)
    if (m.BatWord(i) == w) return;
  m.SetBat(count, w);
  if (!noLeader) m.SetInt(i_Leader, count);
  m.SetInt(i_BatCount, count + 1);
  *out = 1;
}

void FlockManager_ReleaseAll(OBJ_tdst_GameObject* manager) {
  Proc p(manager);
  if (p.ok()) Release(p.m);
}

void FlockManager_fn_GetLeader(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out) {
  *out = nullptr;
  if (!manager) return;
  Proc p(manager);
  if (!p.ok()) return;
  const i32 leader = p.m.Int(i_Leader);
  if (leader >= 0 && leader < FLOCKMANAGER_C_MaxBats) *out = p.m.Bat(leader);
}

void FlockManager_fn_GetSeparation(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, OBJ_tdst_GameObject* member,
                                   float radiusSq) {
  *out = V{0.0f, 0.0f, 0.0f};
  if (!manager || !member) return;
  Proc p(manager);
  if (!p.ok()) return;
  const Manager& m = p.m;
  const u32 w = plat::PtrToWord(member);
  bool listed = false;
  for (i32 i = 0; i < m.Count(); ++i)
    if (m.BatWord(i) == w) listed = true;
  if (!listed) return;
  const V at = Position(member);
  for (i32 i = 0; i < m.Count(); ++i) {
    if (m.BatWord(i) == w) continue;
    OBJ_tdst_GameObject* other = m.Bat(i);
    if (!other) continue;
    const V o = Position(other);
    if (SqrDist(at, o) < radiusSq) *out = V{out->x + at.x - o.x, out->y + at.y - o.y, out->z + at.z - o.z};
  }
}

void FlockManager_fn_RemoveMember(OBJ_tdst_GameObject* manager, float* out, OBJ_tdst_GameObject* member) {
  *out = 0.0f;
  if (!manager || !member) return;
  Proc p(manager);
  if (!p.ok()) return;
  const Manager& m = p.m;
  const i32 count = m.Count();
  const u32 w = plat::PtrToWord(member);
  for (i32 i = 0; i < count; ++i) {
    if (m.BatWord(i) != w) continue;
    for (i32 k = i; k + 1 < count; ++k) m.SetBat(k, m.BatWord(k + 1));
    m.SetBat(count - 1, 0);
    m.SetInt(i_BatCount, count - 1);
    m.SetInt(i_Generated, m.Int(i_Generated) - 1);
    return;
  }
}
