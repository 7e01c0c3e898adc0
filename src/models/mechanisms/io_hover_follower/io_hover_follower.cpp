/*
 * Holds the object at a fixed height over a leader for as long as its follow routine runs. Init
 * brings the variables into range, Messages starts and stops Follow on a track of its own, and
 * Follow sets the position anew on each run. Follow itself needs only the leader.
 */
#include "models/mechanisms/io_hover_follower/io_hover_follower.h"

#include <algorithm>
#include <array>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"

namespace {

constexpr i32 kOnId = 110, kOffId = 111, kSwitchId = 2, kOnType = 206, kOffType = 207;
// Three arrays of five plus three single variables make 18 rows. MakeLayout must fill exactly this
// many: one too many fails at compile time, one too few leaves an empty row.
constexpr i32 kRows = 3 * IOHOVER_C_NbObjects + 3;

u32 At(u32 table, i32 i) { return table + 4 * static_cast<u32>(i); }

constexpr std::array<MOD_tdst_VarLayout, kRows> MakeLayout() {
  std::array<MOD_tdst_VarLayout, kRows> out{};
  i32 n = 0;
  auto run = [&](u32 at, MOD_VarKind kind, const char* name) {
    // Each element gets a row of its own under the shared name, because these are plain words
    // without an array head: the objects lie at 8, 12, 16, 20 and 24.
    for (i32 i = 0; i < IOHOVER_C_NbObjects; ++i) out[n++] = {at + 4 * static_cast<u32>(i), kind, kind, {}, name};
  };
  run(IOHOVER_C_Objects, MOD_VarKind::Object, "ao_Objects");
  run(IOHOVER_C_ValuesA, MOD_VarKind::Int, "ai_ValuesA");
  run(IOHOVER_C_Percent, MOD_VarKind::Int, "ai_Percent");
  out[n++] = {IOHOVER_C_ObjectCount, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_ObjectCount"};
  out[n++] = {IOHOVER_C_Value, MOD_VarKind::Int, MOD_VarKind::Int, {}, "mi_Value"};
  out[n++] = {IOHOVER_C_Leader, MOD_VarKind::Object, MOD_VarKind::Object, {}, "mo_Leader"};
  return out;
}
constexpr std::array<MOD_tdst_VarLayout, kRows> kLayout = MakeLayout();

}  // namespace

const MOD_tdst_Model IOHOVER_gst_Model = {"IO_HoverFollower", kLayout.data(), kRows};

int IO_HoverFollower_fn_Init() {
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  AI_EvalFunc_MSGActivate_C(self);
  u8* v = MOD_VarsOf<u8>(IOHOVER_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32 count = 0;
  for (i32 i = 0; i < IOHOVER_C_NbObjects; ++i)
    if (MOD_Object(MOD_GetObjectWord(v, At(IOHOVER_C_Objects, i)))) ++count;
  // With no object set, the follower enters itself in slot 0, so the count is at least 1.
  if (count == 0) {
    MOD_SetObjectWord(v, IOHOVER_C_Objects, plat::PtrToWord(self));
    count = 1;
  }
  MOD_SetInt(v, IOHOVER_C_ObjectCount, count);
  MOD_SetInt(v, IOHOVER_C_Value, std::max(0, MOD_GetInt(v, IOHOVER_C_Value)));
  for (i32 i = 0; i < count; ++i) {
    // Percentages are forced into 0 to 100, so 130 becomes 100 and -5 becomes 0. Only the first
    // count entries are treated.
    MOD_SetInt(v, At(IOHOVER_C_Percent, i), std::clamp(MOD_GetInt(v, At(IOHOVER_C_Percent, i)), 0, 100));
    MOD_SetInt(v, At(IOHOVER_C_ValuesA, i), std::max(0, MOD_GetInt(v, At(IOHOVER_C_ValuesA, i))));
  }
  return MOD_C_Done;
}

int IO_HoverFollower_fn_Messages() {
  // All waiting messages are handled in order and the last one decides: on followed by off leaves
  // the track stopped.
  MOD_ForEachMessage(AI_gpst_CurrentGameObject, [&](const AI_tdst_Message& m) {
    if (m.i_Id == kOnId || (m.i_Id == kSwitchId && m.i_Type == kOnType))
      AI_EvalFunc_AITrackChange_C(IOHOVER_C_FollowTrack, MOD_FunctionOfKey<IOHOVER_C_KeyFollow>());
    else if (m.i_Id == kOffId || (m.i_Id == kSwitchId && m.i_Type == kOffType))
      AI_EvalFunc_AITrackStop_C(IOHOVER_C_FollowTrack);
  });
  return MOD_C_Done;
}

int IO_HoverFollower_fn_Follow() {
  const u8* v = MOD_VarsOf<u8>(IOHOVER_gst_Model, AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* leader = MOD_Object(MOD_GetObjectWord(v, IOHOVER_C_Leader));
  // Without a leader the object stays where it is; the test is repeated on each run, so a leader
  // set later is picked up.
  if (!leader) return MOD_C_Done;
  MATH_tdst_Vector at;
  AI_EvalFunc_OBJGetPosition_C(leader, &at);
  // A leader at height 12 puts the object at 17, with x and y taken over unchanged.
  at.z += IOHOVER_C_Height;
  AI_EvalFunc_OBJSetPosition_C(AI_gpst_CurrentGameObject, &at);
  return MOD_C_Done;
}
