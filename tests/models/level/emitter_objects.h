// Objects whose visual is a particle generator with its list of sources,
// made for a test and freed with Clear (or with the holder).
#pragma once
#include <utility>
#include <vector>

#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"

class EmitterObjects {
 public:
  EmitterObjects() = default;
  EmitterObjects(const EmitterObjects&) = delete;
  EmitterObjects& operator=(const EmitterObjects&) = delete;
  ~EmitterObjects() { Clear(); }

  // An emitter of up to `particles` particles, at the origin.
  OBJ_tdst_GameObject* Make(i32 particles) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Visu);
    MATH_SetIdentityMatrix(o->pst_Matrix.get());
    auto* g = static_cast<GRO_tdst_ParticleGenerator*>(MEM_AllocZeroed(sizeof(GRO_tdst_ParticleGenerator)));
    GRO_Init(&g->st_Header, GRO_Cl_ParticleGenerator);
    GRO_AddRefObject(&g->st_Header);
    g->l_NbParticles = particles;
    g->l_NbSources = 1;
    MATH_SetIdentityMatrix(&g->st_Matrix);
    OBJ_pst_GetVisual(o)->pst_GraphicObject = &g->st_Header;
    GRO_ParticleSourcesCreate(OBJ_pst_GetVisual(o));
    made_.push_back({o, g});
    return o;
  }

  void Clear() {
    for (auto [o, g] : made_) {
      OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
      GRO_VisualFreeParticleSources(visual);
      visual->pst_GraphicObject = nullptr;
      MEM_Free(g);
      OBJ_GameObject_Remove(o, 0);
    }
    made_.clear();
  }

 private:
  std::vector<std::pair<OBJ_tdst_GameObject*, GRO_tdst_ParticleGenerator*>> made_;
};
