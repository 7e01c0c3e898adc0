/*
 * Clears the shown bit of the linked objects at start, then waits for message (2, 248), on which
 * the linked objects are put at the hero's position and get the bit back.
 */
#include "models/level/hero_sparks/hero_sparks.h"

#include "ai/library/ai_gro.h"
#include "ai/library/ai_obj.h"

namespace {

constexpr u32 kHeroKey = 0xcc000431u;
constexpr i32 kShown = 64;

// The rows begin at offset 4; the integer at offset 0 has no row.
const MOD_tdst_VarLayout kLayout[] = {
    {4, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Spark0"},
    {8, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Spark1"},
    {12, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Spark2"},
    {16, MOD_VarKind::Object, MOD_VarKind::Object, {}, "o_Spark3"},
};

}  // namespace

const MOD_tdst_Model HEROSPARKS_gst_Model = {"HeroSparks", kLayout,
                                             static_cast<i32>(sizeof(kLayout) / sizeof(kLayout[0]))};

int HeroSparks_Init() {
  HeroSparks_tdst_Vars* v = HeroSparks_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  for (const MOD_tdst_ObjRef& r : v->ao_Objects)
    if (OBJ_tdst_GameObject* o = r.Get()) AI_EvalFunc_GROSetFlags_C(o, 0, kShown);
  return MOD_C_Done;
}

int HeroSparks_Messages() {
  static u32 s_hero = 0;
  // The key is looked up only when the runtime asks for it; the static handle serves the runs in
  // between.
  if (MOD_RoutineMustResolve()) s_hero = MOD_ResolveObject(kHeroKey);
  OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
  HeroSparks_tdst_Vars* v = HeroSparks_Vars(AI_gpst_CurrentInstance);
  if (!v) return MOD_C_Done;
  MOD_ForEachMessage(self, [&](const AI_tdst_Message& m) {
    if (m.i_Id != 2 || m.i_Type != 248) return;
    OBJ_tdst_GameObject* hero = MOD_Object(s_hero);
    if (!hero) return;
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJGetPosition_C(hero, &at);
    for (const MOD_tdst_ObjRef& r : v->ao_Objects) {
      OBJ_tdst_GameObject* o = r.Get();
      if (!o) continue;
      // Moved first and shown second, so that an object is not shown at its old place. Empty links
      // are passed over.
      AI_EvalFunc_OBJSetPosition_C(o, &at);
      AI_EvalFunc_GROSetFlags_C(o, kShown, 0);
    }
  });
  return MOD_C_Done;
}
