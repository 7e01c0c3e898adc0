/*
 * Shows or hides a gate's children according to where the hero is. Init waits briefly, picks the
 * starting state from the hero's position or a default, and switches the track to Update. Update
 * remembers the zone the hero is in and decides only once he is outside all of them, by comparing
 * his direction from that zone with the zone's sight.
 */
#include "models/level/io_vis_gate/io_vis_gate.h"

#include <algorithm>
#include <array>

#include "ai/library/ai_col.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/math/math.h"

namespace {

constexpr u32 kCustomRoom = 0x800;
constexpr i32 kWaitSlot = 1;
constexpr float kStartDelay = 0.1f;
constexpr u32 kHero = 1;  // the main actor's reference code

using K = MOD_VarKind;
// The zone array takes 4 bytes plus 20 references of 4 bytes, so it runs from byte 4 up to the
// entered flag at 88.
constexpr std::array<MOD_tdst_VarLayout, 7> kLayout = {{
    {IOVISGATE_C_ZoneCount, K::Int, K::Int, {}, "mi_ZoneCount"},
    {IOVISGATE_C_EntryZones, K::Array1, K::Object, {IOVISGATE_C_NbZones, 0, 0}, "ao_EntryZones"},
    {IOVISGATE_C_Entered, K::Int, K::Int, {}, "mi_Entered"},
    {IOVISGATE_C_LastZone, K::Object, K::Object, {}, "mo_LastZone"},
    {IOVISGATE_C_ShowZone, K::Object, K::Object, {}, "mo_ShowZone"},
    {IOVISGATE_C_StartShown, K::Int, K::Int, {}, "mi_StartShown"},
    {IOVISGATE_C_HideZone, K::Object, K::Object, {}, "mo_HideZone"},
}};

AI_tdst_Function* UpdateFunction() { return MOD_FunctionOfKey<IOVISGATE_C_KeyUpdate>(); }

MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
  MATH_tdst_Vector p{};
  AI_EvalFunc_OBJGetPosition_C(o, &p);
  return p;
}

}  // namespace

const MOD_tdst_Model IOVISGATE_gst_Model = {"IO_VisGate", kLayout.data(), static_cast<i32>(kLayout.size())};

u8* IO_VisGate_Vars(AI_tdst_Instance* instance) { return MOD_VarsOf<u8>(IOVISGATE_gst_Model, instance); }

int IO_VisGate_fn_Init() {
  OBJ_tdst_GameObject* gate = AI_gpst_CurrentGameObject;
  const u8* v = IO_VisGate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  i32* slot = AI_gpi_CurrentNodeSlot;
  // The first call marks the node slot, starts the 0.1 wait and keeps this function current; the
  // next call finds the mark and goes on. With no slot there is no wait.
  if (slot && *slot != kWaitSlot) {
    *slot = kWaitSlot;
    AI_EvalFunc_TIMEWait_C(kStartDelay);
    return MOD_C_Keep;
  }
  OBJ_tdst_GameObject* hero = MOD_Object(kHero);
  OBJ_tdst_GameObject* showZone = MOD_Object(MOD_GetObjectWord(v, IOVISGATE_C_ShowZone));
  OBJ_tdst_GameObject* hideZone = MOD_Object(MOD_GetObjectWord(v, IOVISGATE_C_HideZone));
  i32 hide;
  // The show zone is tested first and wins when the hero touches both; the default counts only
  // when he touches neither.
  if (showZone && AI_EvalFunc_COLBVIntersect_C(hero, showZone))
    hide = 0;
  else if (hideZone && AI_EvalFunc_COLBVIntersect_C(hero, hideZone))
    hide = 1;
  else
    hide = MOD_GetInt(v, IOVISGATE_C_StartShown) == 0 ? 1 : 0;
  AI_EvalFunc_OBJHideChildren_C(gate, hide);
  AI_EvalFunc_OBJSetCustomFlags_C(gate, kCustomRoom, 0);
  return static_cast<int>(AI_EvalFunc_AITrackCurChangeNow_C(UpdateFunction()));
}

int IO_VisGate_fn_Update() {
  OBJ_tdst_GameObject* gate = AI_gpst_CurrentGameObject;
  u8* v = IO_VisGate_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  OBJ_tdst_GameObject* hero = MOD_Object(kHero);
  // The count comes from the level's data: the zone table has 20 slots.
  const i32 count = std::clamp(MOD_GetInt(v, IOVISGATE_C_ZoneCount), 0, IOVISGATE_C_NbZones);
  for (i32 i = 0; i < count; ++i) {
    const u32 word = MOD_GetObjectWord(v, IOVISGATE_C_EntryZones + 4 + 4 * static_cast<u32>(i));
    OBJ_tdst_GameObject* zone = MOD_Object(word);
    // The first match in table order wins when zones overlap. Passing straight from one zone into
    // another only replaces the last zone; the children change after the hero has left them all.
    if (zone && AI_EvalFunc_COLIsInBV_C(zone, hero)) {
      MOD_SetObjectWord(v, IOVISGATE_C_LastZone, word);
      MOD_SetInt(v, IOVISGATE_C_Entered, 1);
      return MOD_C_Done;
    }
  }
  if (MOD_GetInt(v, IOVISGATE_C_Entered) == 0) return MOD_C_Done;
  // Cleared so that each exit is judged once and later runs stop at the test above.
  MOD_SetInt(v, IOVISGATE_C_Entered, 0);
  OBJ_tdst_GameObject* last = MOD_Object(MOD_GetObjectWord(v, IOVISGATE_C_LastZone));
  if (!last || !hero) return MOD_C_Done;
  const MATH_tdst_Vector from = Position(last), to = Position(hero);
  MATH_tdst_Vector d{to.x - from.x, to.y - from.y, to.z - from.z};
  const float length = MATH_NormVector(&d);
  // A hero exactly at the zone's position would divide by zero; the direction is then left
  // undivided.
  if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
  MATH_tdst_Vector sight{};
  AI_EvalFunc_OBJGetSight_C(last, &sight);
  const float dot = sight.x * d.x + sight.y * d.y + sight.z * d.z;
  // Only the sign matters, and 0 counts as shown. With sight (1, 0, 0) and the hero at (-3, 4, 0)
  // from the zone, the direction is (-0.6, 0.8, 0) and the dot -0.6, so the children are hidden.
  AI_EvalFunc_OBJHideChildren_C(gate, dot < 0.0f ? 1 : 0);
  return MOD_C_Done;
}
