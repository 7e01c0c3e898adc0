// Environment particles: the particle word of a touched material picks one
// or two particle objects from the tables the set-up function filled, and
// each gets one element at the contact point.
#include "ai/library/ai_gro.h"
#include "models/managers/global/global.h"
#include "models/managers/global/global_refs.h"

namespace {

using V = MATH_tdst_Vector;

constexpr i32 kFootStep = 0, kWeaponHit = 1, kGround2 = 2, kGround3 = 3;
constexpr i32 kExtraWeaponHit = 4;  // the weapon-hit index with a second burst
constexpr i32 kWideFootStep = 5;    // the footstep index laid along the normal
constexpr V kUp{0.0f, 0.0f, 1.0f};

// X = normal x up, Y = normal, Z = up.
struct Axes {
  V x, y, z;
};
Axes AlongNormal(const V& normal) { return {{normal.y, -normal.x, 0.0f}, normal, kUp}; }

void Add(u32 particles, const V* position, const Axes& a) {
  if (OBJ_tdst_GameObject* o = MOD_Object(particles)) AI_EvalFunc_GROAddElement_C(o, position, &a.x, &a.y, &a.z, nullptr);
}

// The footstep index of the word (bits 0-3), 0 when it has none or (with
// the report) when the material names one past the table.
i32 FootStepIndex(i32 word) {
  const i32 index = word & 0xf;
  if (index > GLOBAL_C_FootStepKinds) {
    MOD_Report("Global->fn_GenerateEnvironmentParticles : Invalid FootStep index set in material");
    return 0;
  }
  return index;
}

}  // namespace

void Global_fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, i32 type, i32 word, const V* position,
                                            const V* normal) {
  MOD_ProcFrame frame(global);
  Global_tdst_Vars* v = Global_Vars(frame.Instance());
  if (!v || word == 0) return;
  switch (type) {
    case kWeaponHit: {
      const i32 index = (word >> 4) & 0xf;
      if (index > GLOBAL_C_WeaponHitKinds) {
        MOD_Report("Global->fn_GenerateEnvironmentParticles : Invalid WeaponHit index set in material");
        return;
      }
      if (index == 0) return;
      const u32 particles = v->mo_WeaponHitParticles[index - 1].ul_Word;
      if (!MOD_Object(particles)) return;
      const Axes a = AlongNormal(*normal);
      Add(particles, position, a);
      if (index == kExtraWeaponHit) Add(Global_Refs().extraWeaponHit, position, a);
      return;
    }
    case kGround3: {
      const i32 index = FootStepIndex(word);
      if (index == 0) return;
      const Axes a = AlongNormal(*normal);
      for (i32 slot = 0; slot < 2; ++slot) Add(v->mo_Type3Particles(slot, index - 1).ul_Word, position, a);
      return;
    }
    case kGround2: {
      const i32 index = FootStepIndex(word);
      if (index == 0) return;
      Add(v->mo_Type2Particles[index - 1].ul_Word, position, {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}});
      return;
    }
    case kFootStep: {
      const i32 index = FootStepIndex(word);
      if (index == 0) return;
      const Axes a = index == kWideFootStep ? AlongNormal(*normal) : Axes{{0.0f, 1.0f, 0.0f}, *normal, {1.0f, 0.0f, 0.0f}};
      for (i32 slot = 0; slot < 2; ++slot) Add(v->mo_FootStepParticles(slot, index - 1).ul_Word, position, a);
      return;
    }
    default:
      MOD_Report("Global->fn_GenerateFootStepParticles() : Invalid particle type.");
  }
}
