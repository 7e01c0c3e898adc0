/*
 * Moves a few pool objects among many spots so that the spots in view are the ones filled. Init
 * counts the filled table entries and marks them free, Messages starts and stops the update track,
 * and Update walks the groups. ai_PoolSpot and ai_SpotOwner are two sides of one link: with pool
 * object 2 on spot 7, the first holds 7 for object 2 and the second holds 2 for spot 7, and a
 * change must write both. Init has to come before Update, which relies on its counts and -1 marks.
 */
#include "models/mechanisms/io_spot_populator/io_spot_populator.h"

#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_vcr.h"

namespace {

constexpr i32 kOnId = 110, kOffId = 111, kSwitchId = 2, kOnType = 206, kOffType = 207;

using K = MOD_VarKind;
constexpr MOD_tdst_VarLayout Int(u32 at, const char* name) { return {at, K::Int, K::Int, {}, name}; }
constexpr std::array<MOD_tdst_VarLayout, 18> kLayout = {{
    {0, K::Array1, K::Float, {IOSPOT_C_MaxPool, 0, 0}, "af_PoolDist2"},
    {24, K::Array2, K::Int, {IOSPOT_C_MaxGroups, IOSPOT_C_MaxPool, 0}, "ai_PoolSpot"},
    Int(136, "ai_SpotCount[0]"),
    Int(140, "ai_SpotCount[1]"),
    Int(144, "ai_SpotCount[2]"),
    Int(148, "ai_SpotCount[3]"),
    Int(152, "ai_SpotCount[4]"),
    Int(156, "mi_GroupCount"),
    Int(160, "mi_Running"),
    Int(168, "ai_PoolCount[0]"),
    Int(172, "ai_PoolCount[1]"),
    Int(176, "ai_PoolCount[2]"),
    Int(180, "ai_PoolCount[3]"),
    Int(184, "ai_PoolCount[4]"),
    {188, K::Array2, K::Int, {IOSPOT_C_MaxGroups, IOSPOT_C_MaxSpots, 0}, "ai_SpotOwner"},
    {596, K::Array2, K::Object, {IOSPOT_C_MaxGroups, IOSPOT_C_MaxPool, 0}, "ao_Pool"},
    {704, K::Array2, K::Object, {IOSPOT_C_MaxGroups, IOSPOT_C_MaxSpots, 0}, "ao_Spots"},
    Int(1112, "mi_StartOn"),
}};

// The reference object, resolved again after each world load.
OBJ_tdst_GameObject* Reference() {
  static MOD_tdst_ProcStamp s_stamp;
  static u32 s_reference = 0;
  if (s_stamp.MustResolve()) s_reference = MOD_ResolveObject(IOSPOT_C_ReferenceKey);
  return MOD_Object(s_reference);
}

// The distance (height ignored) of a point in view of the reference, 0 out
// of view.
float InView(OBJ_tdst_GameObject* reference, const MATH_tdst_Vector& at) {
  // Callers compare the result with 0, so the distance doubles as the yes or no. A cosine of 0.7
  // is a half-angle of about 45.6 degrees.
  return AI_EvalFunc_OBJPointInSight_C(reference, &at, IOSPOT_C_ViewCos, IOSPOT_C_ViewRange, 1);
}

MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p;
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

// A count from the variables, within the size of its array.
i32 Within(i32 count, i32 size) { return count < 0 ? 0 : (count > size ? size : count); }
// Guards an index read back from the variables before it is used to write into ai_SpotOwner; -1
// fails the test too.
bool IsSpot(i32 c) { return c >= 0 && c < IOSPOT_C_MaxSpots; }

// The pool object takes the spot's position, collision-zone matrix
// position and sight.
void MoveOnto(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* spot, const MATH_tdst_Vector& at) {
  AI_EvalFunc_OBJSetPosition_C(o, &at);
  AI_EvalFunc_COLSetZDEMatrixPos_C(o, &at);
  MATH_tdst_Vector sight;
  AI_EvalFunc_OBJGetSight_C(spot, &sight);
  AI_EvalFunc_OBJSetSight_C(o, &sight);
}

void StartUpdate(IOSPOT_tdst_Vars* v) {
  v->mi_Running = 1;
  AI_EvalFunc_AITrackChange_C(IOSPOT_C_UpdateTrack, MOD_FunctionOfKey<IOSPOT_C_UpdateKey>());
}

// Taking back comes first, so that objects released here are free for the spots handled below in
// the same update.
void UpdateGroup(IOSPOT_tdst_Vars* v, OBJ_tdst_GameObject* reference, i32 g) {
  const i32 pools = Within(v->ai_PoolCount[g], IOSPOT_C_MaxPool);
  const i32 spots = Within(v->ai_SpotCount[g], IOSPOT_C_MaxSpots);

  // Pool objects gone out of view are taken back.
  for (i32 j = 0; j < pools; ++j) {
    const i32 c = v->ai_PoolSpot(j, g);
    if (c == -1) continue;
    OBJ_tdst_GameObject* o = v->ao_Pool(j, g).Get();
    // A missing object is released like one out of view; otherwise its spot would stay taken.
    if (o && InView(reference, PositionOf(o)) != 0.0f) continue;
    AI_EvalFunc_OBJDeactivate_C(o, 1);
    AI_EvalFunc_OBJHide_C(o, 1);
    if (IsSpot(c)) v->ai_SpotOwner(c, g) = -1;
    v->ai_PoolSpot(j, g) = -1;
  }

  // Spots come into view take a free pool object, else the farthest one
  // when it is farther than the spot.
  for (i32 c = 0; c < spots; ++c) {
    if (v->ai_SpotOwner(c, g) != -1) continue;
    OBJ_tdst_GameObject* spot = v->ao_Spots(c, g).Get();
    if (!spot) continue;
    const MATH_tdst_Vector at = PositionOf(spot);
    const float d = InView(reference, at);
    if (d == 0.0f) continue;
    i32 free = -1;
    for (i32 j = 0; j < pools && free < 0; ++j)
      if (v->ai_PoolSpot(j, g) == -1) free = j;
    if (free >= 0) {
      OBJ_tdst_GameObject* o = v->ao_Pool(free, g).Get();
      if (!o) continue;
      // Moved before it is activated and shown, so it does not appear at its old place first.
      MoveOnto(o, spot, at);
      AI_EvalFunc_OBJDeactivate_C(o, 0);
      AI_EvalFunc_OBJHide_C(o, 0);
      v->ai_PoolSpot(free, g) = c;
      v->ai_SpotOwner(c, g) = free;
      continue;
    }
    i32 far = -1;
    for (i32 j = 0; j < pools; ++j) {
      OBJ_tdst_GameObject* o = v->ao_Pool(j, g).Get();
      // A missing object counts as distance 0 and so cannot win below, where d * d is above 0 for
      // a spot in view.
      v->af_PoolDist2[j] = o ? AI_EvalFunc_OBJSqrDist_C(o, reference) : 0.0f;
      if (far < 0 || v->af_PoolDist2[j] > v->af_PoolDist2[far]) far = j;
    }
    // Both sides are squared: for a spot 20 away d * d is 400, so a farthest object at 30 (900) is
    // moved, while one at 15 (225) stays.
    if (far < 0 || !(v->af_PoolDist2[far] > d * d)) continue;
    OBJ_tdst_GameObject* o = v->ao_Pool(far, g).Get();
    if (!o) continue;
    const i32 old = v->ai_PoolSpot(far, g);
    if (IsSpot(old)) v->ai_SpotOwner(old, g) = -1;
    // This object was activated and shown when it took its earlier spot, so only its place and the
    // links change.
    MoveOnto(o, spot, at);
    v->ai_PoolSpot(far, g) = c;
    v->ai_SpotOwner(c, g) = far;
  }
}

}  // namespace

const MOD_tdst_Model IOSPOT_gst_Model = {"IO_SpotPopulator", kLayout.data(), static_cast<i32>(kLayout.size())};

int IO_SpotPopulator_fn_Init() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOSPOT_tdst_Vars* v = IO_SpotPopulator_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  AI_EvalFunc_VCRSampleObjectNow_C(object);
  v->mi_GroupCount = 0;
  for (i32 g = 0; g < IOSPOT_C_MaxGroups; ++g) v->ai_SpotCount[g] = v->ai_PoolCount[g] = 0;
  while (v->mi_GroupCount < IOSPOT_C_MaxGroups && v->ao_Pool(0, v->mi_GroupCount).Get()) ++v->mi_GroupCount;
  // Counting stops at the first empty entry, so the tables must be filled without gaps: with pools
  // in groups 0, 1 and 3 the group count is 2 and group 3 is ignored. n refers to the stored count
  // itself, so each loop leaves the final count in the variables.
  for (i32 g = 0; g < v->mi_GroupCount; ++g) {
    for (i32& n = v->ai_PoolCount[g]; n < IOSPOT_C_MaxPool && v->ao_Pool(n, g).Get(); ++n) v->ai_PoolSpot(n, g) = -1;
    for (i32& n = v->ai_SpotCount[g]; n < IOSPOT_C_MaxSpots && v->ao_Spots(n, g).Get(); ++n)
      v->ai_SpotOwner(n, g) = -1;
  }
  if (v->mi_StartOn) StartUpdate(v);
  AI_EvalFunc_MSGActivate_C(object);
  return MOD_C_Done;
}

int IO_SpotPopulator_fn_Messages() {
  OBJ_tdst_GameObject* object = AI_gpst_CurrentGameObject;
  IOSPOT_tdst_Vars* v = IO_SpotPopulator_Vars(AI_gpst_CurrentInstance);
  if (!v) return AIC_DrainMessages();
  MOD_ForEachMessage(object, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType)) {
      if (!v->mi_Running) StartUpdate(v);
    } else if (m.i_Id == kOffId || (m.i_Id == kSwitchId && m.i_Type == kOffType)) {
      // Stopped, it may be started again.
      v->mi_Running = 0;
      // The links and the placed objects are left as they are, so a restart goes on from them.
      AI_EvalFunc_AITrackStop_C(IOSPOT_C_UpdateTrack);
    }
  });
  return MOD_C_Done;
}

int IO_SpotPopulator_fn_Update() {
  IOSPOT_tdst_Vars* v = IO_SpotPopulator_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  // Without the reference nothing can be told in view: all stays as it is.
  OBJ_tdst_GameObject* reference = Reference();
  if (!reference) return MOD_C_Done;
  const i32 groups = Within(v->mi_GroupCount, IOSPOT_C_MaxGroups);
  for (i32 g = 0; g < groups; ++g) UpdateGroup(v, reference, g);
  return MOD_C_Done;
}
