/*
 * Keeps up to five drones packed at the front of a table and gives them places on a ring around a
 * target. Update() copies the positions and sights of the target and the drones into the manager's
 * variables, and the ring is worked out from those copies, not from the live objects. A request
 * goes through GetDronePosition(), which answers from the stored ring while it holds and otherwise
 * has Formation() rebuild it for all registered drones at once. SetTarget() has to supply the
 * target before Update() can follow it. One index ties the drone, position and sight tables
 * together.
 */
#include "models/managers/vizier_combat_manager/vizier_combat_manager.h"

#include <cmath>

#include "ai/interp/ai_tables.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "models/runtime/call_log.h"

namespace {

constexpr i32 kDroneTrack = 3;
constexpr float kRingRadius = 2.5f;
constexpr float kCacheMoveSq = 2.0f;
constexpr float kNearSq = 9.0f, kFarSq = 16.0f;
constexpr float kLeaderSearchStart = 100000000.0f, kPlaceSearchStart = 9999999.0f;

// A vector array takes a header word and five 12-byte vectors, 64 bytes in all: v_DroneSights
// starts at 104 and v_Center follows at 168. The drones are five single rows, 68 to 84, the
// positions Drone() computes.
const MOD_tdst_VarLayout kLayout[] = {
    {VIZIERCM_C_Formation, MOD_VarKind::Array1, MOD_VarKind::Vector, {5}, "v_Formation"},
    {VIZIERCM_C_Drones + 0, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drones"},
    {VIZIERCM_C_Drones + 4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drones"},
    {VIZIERCM_C_Drones + 8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drones"},
    {VIZIERCM_C_Drones + 12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drones"},
    {VIZIERCM_C_Drones + 16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Drones"},
    {VIZIERCM_C_RefreshStart, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_RefreshStart"},
    {VIZIERCM_C_CachedCenter, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_CachedCenter"},
    {VIZIERCM_C_DroneSights, MOD_VarKind::Array1, MOD_VarKind::Vector, {5}, "v_DroneSights"},
    {VIZIERCM_C_Center, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_Center"},
    {VIZIERCM_C_CenterSight, MOD_VarKind::Vector, MOD_VarKind::Vector, {}, "v_CenterSight"},
    {VIZIERCM_C_RefreshPeriod, MOD_VarKind::Float, MOD_VarKind::Float, {}, "f_RefreshPeriod"},
    {VIZIERCM_C_Target, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Target"},
    {VIZIERCM_C_DronePositions, MOD_VarKind::Array1, MOD_VarKind::Vector, {5}, "v_DronePositions"},
    {VIZIERCM_C_DroneCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "i_DroneCount"},
    {VIZIERCM_C_FormationValid, MOD_VarKind::Int, MOD_VarKind::Int, {}, "b_FormationValid"},
};

using Vec = MATH_tdst_Vector;

// The manager's variables by byte position.
struct Mgr : MOD_tdst_ObjectVars {
  u32 Drone(i32 i) const { return MOD_GetObjectWord(v, VIZIERCM_C_Drones + 4 * static_cast<u32>(i)); }
  void SetDrone(i32 i, u32 w) const { MOD_SetObjectWord(v, VIZIERCM_C_Drones + 4 * static_cast<u32>(i), w); }
  // Entry i of a vector array (callers keep i in 0-4).
  MATH_tdst_Vector& At(u32 array, i32 i) const {
    return *reinterpret_cast<MATH_tdst_Vector*>(MOD_Element1D(AI_C_TypeRow_Vector, v + array, i));
  }
  // The registered count, inside the table.
  i32 Count() const {
    // Clamps what is stored, so loops over the arrays stay inside them: -1 counts as 0 and 7 as 5.
    const i32 n = Int(VIZIERCM_C_DroneCount);
    return n < 0 ? 0 : n > VIZIERCM_C_MaxDrones ? VIZIERCM_C_MaxDrones : n;
  }
};

Mgr Of(const MOD_ProcFrame& frame) { return Mgr{{frame.Object(), Vizier_Combat_Manager_Vars(frame.Instance())}}; }

Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float SqDist(const Vec& a, const Vec& b) {
  const Vec d = Sub(a, b);
  return d.x * d.x + d.y * d.y + d.z * d.z;
}
bool Finite(const Vec& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Both sides are compared as resolved objects. A null drone gives -1 at once instead of matching
// an entry that holds no object.
i32 FindIndex(const Mgr& m, OBJ_tdst_GameObject* drone) {
  OBJ_tdst_GameObject* d = MOD_Object(plat::PtrToWord(drone));
  for (i32 i = 0; d && i < m.Count(); ++i)
    if (MOD_Object(m.Drone(i)) == d) return i;
  return -1;
}

}  // namespace

const MOD_tdst_Model VIZIERCM_gst_Model = {"Vizier_Combat_Manager", kLayout,
                                           static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

u8* Vizier_Combat_Manager_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(VIZIERCM_gst_Model, instance); }

// ---------------------------------------------------------------------------
// Table routines

int Vizier_Combat_Manager_SetTarget() {
  if (u8* v = Vizier_Combat_Manager_Vars(AI_gpst_CurrentInstance))
    MOD_SetObjectWord(v, VIZIERCM_C_Target, plat::PtrToWord(AI_EvalFunc_AIGetActorSlot_C(0)));
  return MOD_C_Done;
}

int Vizier_Combat_Manager_Update() {
  const Mgr m{{AI_gpst_CurrentGameObject, Vizier_Combat_Manager_Vars(AI_gpst_CurrentInstance)}};
  if (!m) return MOD_C_Done;
  // An elapsed period only marks the ring as stale; the rebuild waits for the next
  // GetDronePosition() call.
  if (AI_EvalFunc_TIMEElapsed_C(m.Float(VIZIERCM_C_RefreshStart), m.Float(VIZIERCM_C_RefreshPeriod))) {
    m.SetFloat(VIZIERCM_C_RefreshStart, AI_EvalFunc_TIMEGet_C());
    m.SetInt(VIZIERCM_C_FormationValid, 0);
  }
  if (OBJ_tdst_GameObject* target = MOD_Object(MOD_GetObjectWord(m.v, VIZIERCM_C_Target))) {
    Vec p, s;
    AI_EvalFunc_OBJGetPosition_C(target, &p);
    AI_EvalFunc_OBJGetSight_C(target, &s);
    m.SetVec(VIZIERCM_C_Center, p);
    m.SetVec(VIZIERCM_C_CenterSight, s);
  }
  // Entries are packed, so an empty first one means that there is no drone to copy.
  if (!m.Drone(0)) return MOD_C_Done;
  for (i32 i = 0; i < VIZIERCM_C_MaxDrones; ++i) {
    OBJ_tdst_GameObject* d = MOD_Object(m.Drone(i));
    if (!d) break;
    AI_EvalFunc_OBJGetPosition_C(d, &m.At(VIZIERCM_C_DronePositions, i));
  }
  for (i32 i = 0; i < VIZIERCM_C_MaxDrones; ++i) {
    OBJ_tdst_GameObject* d = MOD_Object(m.Drone(i));
    if (!d) break;
    AI_EvalFunc_OBJGetSight_C(d, &m.At(VIZIERCM_C_DroneSights, i));
  }
  return MOD_C_Done;
}

// ---------------------------------------------------------------------------
// Procedures

void Vizier_Combat_Manager_RegisterDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone) {
  MOD_LogCall("Vizier_Combat_Manager_RegisterDrone %u %u", plat::PtrToWord(manager), plat::PtrToWord(drone));
  MOD_ProcFrame frame(manager);
  const Mgr m = Of(frame);
  if (!m) return;
  // The raw count is read here, not Count(), so a negative value is refused rather than taken as
  // 0. With 4 drones the new one gets index 4 and the count becomes 5.
  const i32 n = m.Int(VIZIERCM_C_DroneCount);
  if (n >= VIZIERCM_C_MaxDrones || n < 0) {
    AIC_ReportError("Trying to register a Vizier in the combat manager and the list is full.");
    return;
  }
  m.SetDrone(n, plat::PtrToWord(drone));
  m.SetInt(VIZIERCM_C_DroneCount, n + 1);
  AI_EvalFunc_AITrackChange_C(kDroneTrack, MOD_FunctionOfKey<VIZIERCM_C_DroneTrackKey>());
}

void Vizier_Combat_Manager_fni_Find_Drone_Index(OBJ_tdst_GameObject* manager, i32* out, OBJ_tdst_GameObject* drone) {
  MOD_ProcFrame frame(manager);
  const Mgr m = Of(frame);
  *out = m ? FindIndex(m, drone) : -1;
  if (*out < 0)
    AIC_ReportError(
        "Vizier_Combat_Manager : _Vizier_Combat_Manager.fct : fni_Find_Drone_Index(...) : Trying to access a drone "
        "that is not in the drone list.");
}

void Vizier_Combat_Manager_RemoveDrone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* drone) {
  MOD_LogCall("Vizier_Combat_Manager_RemoveDrone %u %u", plat::PtrToWord(manager), plat::PtrToWord(drone));
  MOD_ProcFrame frame(manager);
  const Mgr m = Of(frame);
  if (!m) return;
  i32 index = -1;
  Vizier_Combat_Manager_fni_Find_Drone_Index(manager, &index, drone);
  if (index < 0) return;
  const i32 n = m.Count();
  // Positions and sights move with their drone because the three tables share one index. Removing
  // index 1 of 4 moves 2 to 1 and 3 to 2, clears entry 3 and leaves a count of 3.
  for (i32 i = index; i + 1 < n; ++i) {
    m.SetDrone(i, m.Drone(i + 1));
    m.At(VIZIERCM_C_DronePositions, i) = m.At(VIZIERCM_C_DronePositions, i + 1);
    m.At(VIZIERCM_C_DroneSights, i) = m.At(VIZIERCM_C_DroneSights, i + 1);
  }
  // The freed last entry is emptied because Update() stops at the first entry without an object.
  m.SetDrone(n - 1, 0);
  m.SetInt(VIZIERCM_C_DroneCount, n - 1);
  if (n - 1 == 0) AI_EvalFunc_AITrackStop_C(kDroneTrack);
}

void Vizier_Combat_Manager_GetDroneCount(OBJ_tdst_GameObject* manager, i32* out) {
  MOD_ProcFrame frame(manager);
  const Mgr m = Of(frame);
  *out = m ? m.Int(VIZIERCM_C_DroneCount) : 0;
}

void Vizier_Combat_Manager_GetDronePosition(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out,
                                            OBJ_tdst_GameObject* drone) {
  MOD_ProcFrame frame(manager);
  *out = Vec{0.0f, 0.0f, 0.0f};
  const Mgr m = Of(frame);
  if (!m) return;
  i32 index = -1;
  Vizier_Combat_Manager_fni_Find_Drone_Index(manager, &index, drone);
  // A drone that is not registered has no place: the zero vector.
  if (index < 0) return;
  const Vec center = m.Vec(VIZIERCM_C_Center);
  // Height counts in this distance. A centre moved by (1, 0.9, 0) gives 1.81 and keeps the ring;
  // (1, 1, 0) gives 2 and rebuilds it.
  if (m.Int(VIZIERCM_C_FormationValid) && SqDist(center, m.Vec(VIZIERCM_C_CachedCenter)) < kCacheMoveSq) {
    *out = m.At(VIZIERCM_C_Formation, index);
    return;
  }
  // The centre is recorded along with the flag, since Formation() touches neither; without it the
  // next request would compare against an old centre.
  m.SetInt(VIZIERCM_C_FormationValid, 1);
  m.SetVec(VIZIERCM_C_CachedCenter, center);
  Vizier_Combat_Manager_Formation(manager, out, index);
}

void Vizier_Combat_Manager_Formation(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out, i32 asking) {
  MOD_ProcFrame frame(manager);
  *out = Vec{0.0f, 0.0f, 0.0f};
  const Mgr m = Of(frame);
  if (!m) return;
  const i32 n = m.Count();
  if (n == 0) return;
  const Vec center = m.Vec(VIZIERCM_C_Center);
  Vec pos[VIZIERCM_C_MaxDrones];
  for (i32 i = 0; i < n; ++i) pos[i] = m.At(VIZIERCM_C_DronePositions, i);

  // The leader: the last flagged drone other than the asking one, else the
  // one nearest to the hero in the horizontal plane.
  i32 leader = -1;
  for (i32 i = 0; i < n; ++i) {
    // A flagged drone that asks is passed over, so its own flag does not make it leader; the
    // distance search below can still choose it.
    if (i == asking) continue;
    i32 flag = 0;
    if (OBJ_tdst_GameObject* d = MOD_Object(m.Drone(i))) Vizier_GetFlag108(d, &flag);
    if (flag) leader = i;
  }
  if (leader < 0) {
    // Entry 0 stands if no distance is below the start value, so leader is a usable index from
    // here on.
    leader = 0;
    float best = kLeaderSearchStart;
    for (i32 i = 0; i < n; ++i) {
      float d2 = 0.0f;
      Vizier_DistanceSqXY(MOD_Object(m.Drone(i)), &d2, &pos[i], &center);
      if (d2 < best) {
        best = d2;
        leader = i;
      }
    }
  }

  // The ring: the leader's bearing at 2.5, the others turned by steps of a
  // full turn over n.
  Vec radial = Sub(pos[leader], center);
  // A leader exactly on the centre has no bearing to scale; the zero vector then stays and the
  // places fall on the centre itself.
  if (MATH_SqrNormVector(&radial) > 0.0f) MATH_SetNormVector(&radial, &radial, kRingRadius);
  if (!Finite(radial)) radial = Vec{0.0f, 0.0f, 0.0f};
  const float step = 6.2831855f / static_cast<float>(n);
  float leaderSq = 0.0f;
  Vizier_DistanceSqXY(MOD_Object(m.Drone(leader)), &leaderSq, &pos[leader], &center);
  Vec place[VIZIERCM_C_MaxDrones];
  // Counts the drones other than the leader, whose own turn is 0. With 4 drones and leader 2 the
  // step is 90 degrees, and drones 0, 1 and 3 get turns of 90, 180 and 270 from its bearing.
  i32 k = 1;
  for (i32 i = 0; i < n; ++i) {
    if (i != leader) {
      Vec axis{0.0f, 0.0f, 1.0f}, turned;
      AI_EvalFunc_MATHVecRotate_C(&radial, &axis, static_cast<float>(k) * step, &turned);
      place[i] = Add(center, turned);
      ++k;
    } else if (leaderSq < kNearSq || leaderSq > kFarSq) {
      // A leader nearer than 3 or farther than 4 units is sent to the ring at 2.5; one at 3.5
      // keeps its position, so small moves of the centre do not shift it.
      place[i] = Add(center, radial);
    } else {
      place[i] = pos[i];
    }
  }

  // The drones nearest to places 0 and 1, the remaining one of the first
  // three for place 2; places 3 and 4 keep their own index.
  auto nearest = [&](i32 j, i32 skip) {
    i32 found = -1;
    float best = kPlaceSearchStart;
    for (i32 i = 0; i < n; ++i) {
      if (i == skip) continue;
      const float c = SqDist(pos[i], place[j]);
      if (c < best) {
        best = c;
        found = i;
      }
    }
    return found;
  };
  i32 s[VIZIERCM_C_MaxDrones] = {0, 1, 2, 3, 4};
  const i32 s0 = nearest(0, -1);
  if (s0 >= 0) s[0] = s0;
  if (n >= 2) {
    const i32 s1 = nearest(1, s[0]);
    // If the search finds nothing, 0 or 1 is taken, whichever differs from s[0], so the first two
    // entries are never equal.
    s[1] = s1 >= 0 ? s1 : (s[0] == 1 ? 0 : 1);
  }
  if (n >= 3)
    for (i32 c = 0; c < 3; ++c)
      if (c != s[0] && c != s[1]) {
        // The smallest index of 0 to 2 not yet taken: with s[0] = 2 and s[1] = 0 it is 1.
        s[2] = c;
        break;
      }
  // The whole ring is stored, not only the asking drone's place, so that the other drones can be
  // answered from the cache.
  for (i32 j = 0; j < n; ++j) m.At(VIZIERCM_C_Formation, j) = place[s[j]];
  if (asking >= 0 && asking < n) *out = m.At(VIZIERCM_C_Formation, asking);
}

// ---------------------------------------------------------------------------
// The drones' procedures

void Vizier_GetFlag108(OBJ_tdst_GameObject* drone, i32* out) {
  // 108 is a byte position in the drone's own variables; a drone where it cannot be read counts as
  // not flagged.
  i32 value = 0;
  *out = MOD_ReadOtherVar(plat::PtrToWord(drone), 108, &value, 4) ? value : 0;
}

void Vizier_DistanceSqXY(OBJ_tdst_GameObject*, float* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  const float dx = a->x - b->x, dy = a->y - b->y;
  *out = dx * dx + dy * dy;
}

void Vizier_SetVar1248(OBJ_tdst_GameObject* vizier) {
  MOD_ProcFrame frame(vizier);
  const i32 one = 1;
  MOD_WriteOtherVar(plat::PtrToWord(frame.Object()), 1248, &one, 4);
}
