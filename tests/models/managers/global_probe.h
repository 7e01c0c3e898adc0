// Particle generators in the tables of a Global-model object, one per
// particle type, so that a test sees the particles another model asks the
// Global object for: only the indices of one material word are filled, the
// footstep tables in their first slot, and each element lands on its type's
// generator with its place and axes.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "models/managers/global/global.h"
#include "models/level/emitter_objects.h"

namespace globaltest {

class ParticleProbe {
 public:
  struct Element {
    MATH_tdst_Vector position, x, y, z;
  };

  ParticleProbe() : savedSourceId_(GRO_gl_ParticleSourceId) {
    // The graphic object types, when no fixture registered them.
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    if (GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateFromData != GRO_ParticleGeneratorLoad)
      GRO_ParticleGeneratorRegister();
    for (auto& e : emitters_) e = made_.Make(32);
  }
  ~ParticleProbe() {
    made_.Clear();
    GRO_gl_ParticleSourceId = savedSourceId_;
  }
  ParticleProbe(const ParticleProbe&) = delete;
  ParticleProbe& operator=(const ParticleProbe&) = delete;

  // Fills the Global object's tables at the word's footstep index (bits
  // 0-3) and weapon-hit index (bits 4-7), and empties every other entry.
  void Watch(OBJ_tdst_GameObject* global, i32 word) {
    Global_tdst_Vars* v = Global_Vars(global ? global->pst_Behaviour->pst_AIInstance.get() : nullptr);
    ASSERT_NE(v, nullptr) << "the object has no Global variables";
    const i32 step = word & 0xf, hit = (word >> 4) & 0xf;
    for (i32 i = 1; i <= GLOBAL_C_FootStepKinds; ++i) {
      for (i32 slot = 0; slot < 2; ++slot) {
        v->mo_FootStepParticles(slot, i - 1).Set(slot == 0 && i == step ? emitters_[0] : nullptr);
        v->mo_Type3Particles(slot, i - 1).Set(slot == 0 && i == step ? emitters_[3] : nullptr);
      }
      v->mo_Type2Particles[i - 1].Set(i == step ? emitters_[2] : nullptr);
    }
    for (i32 i = 1; i <= GLOBAL_C_WeaponHitKinds; ++i)
      v->mo_WeaponHitParticles[i - 1].Set(i == hit ? emitters_[1] : nullptr);
  }

  // Elements of the particle type (0 footsteps, 1 weapon hits, 2, 3) added
  // since the last Take, oldest first.
  std::vector<Element> Take(i32 type) {
    GRO_tdst_ParticleSources* s = GRO_ObjectGetParticleSources(emitters_[type]);
    std::vector<Element> out;
    for (i32 i = taken_[type] + 1; i < s->l_NbSources; ++i) {
      const MATH_tdst_Matrix& m = s->dst_Source[i].st_Matrix;
      out.push_back({m.T, m.I, m.J, m.K});
    }
    taken_[type] = s->l_NbSources - 1;
    return out;
  }
  i32 Count(i32 type) { return static_cast<i32>(Take(type).size()); }
  i32 CountAll() { return Count(0) + Count(1) + Count(2) + Count(3); }
  // Every type's elements dropped from the count.
  void Clear() {
    for (i32 t = 0; t < 4; ++t) Take(t);
  }

 private:

  OBJ_tdst_GameObject* emitters_[4] = {};
  i32 taken_[4] = {};
  EmitterObjects made_;
  i32 savedSourceId_;
};

}  // namespace globaltest
