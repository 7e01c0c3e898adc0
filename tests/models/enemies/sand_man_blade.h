// Blades that really cross bodies, for the soldier's weapon sweep and body
// contacts: a world object whose zone 3 is a box between two local corners
// (the segment the sweep reads from it), and bodies whose one sphere of 0.5
// answers as zones 2 and 3, carries a zone-2 tag and stands among the
// world's zone objects as the loader puts it there. The world objects come
// from the small worlds (one sphere zone in slot 0).
#pragma once
#include <vector>

#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "models/level/emitter_objects.h"

namespace bladetest {

using Vec = MATH_tdst_Vector;

inline COL_tdst_ZoneSet* Zones(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Collision->pst_Zones.get(); }

// The world object becomes a blade standing at `at`: zone 3 a box with the
// corners a and b (its own axes), its last place its place now.
inline void MakeBlade(OBJ_tdst_GameObject* w, Vec at, Vec a, Vec b) {
  COL_tdst_ZoneSet* set = Zones(w);
  COL_tdst_Zone& zone = set->pst_Model->dst_Zones[0];
  auto* box = static_cast<COL_tdst_BoxShape*>(MEM_AllocZeroed(sizeof(COL_tdst_BoxShape)));
  box->st_Min = a;
  box->st_Max = b;
  MEM_Free(zone.p_Geometry.get());
  zone.p_Geometry = box;
  zone.uc_Type = COL_C_ZoneBox;
  set->pst_Model->puc_NumberTable[3] = 0;
  w->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
  AI_EvalFunc_OBJSetPosition_C(w, &at);
  *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(w);
}

// The world object becomes a body at `at` that blades and other bodies
// meet: its sphere answers as zones 2 and 3 and takes part in queries, zone
// 2 carries the tag, it has the extra data the soldier's criterion reads.
inline void MakeBody(WOR_tdst_World* world, OBJ_tdst_GameObject* o, Vec at, u8 tag = 0) {
  COL_tdst_ZoneSet* set = Zones(o);
  set->pst_Model->puc_NumberTable[2] = 0;
  set->pst_Model->puc_NumberTable[3] = 0;
  set->pst_Model->dst_Zones[0].uc_Flags |= 0x04;
  set->pst_Model->dst_Zones[0].uc_Tag = tag;
  OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraData, o->ul_IdentityFlags);
  o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
  AI_EvalFunc_OBJSetPosition_C(o, &at);
  *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
  TAB_tdst_Table* t = &world->st_ZDEObjects;
  if (!TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Add(t, plat::PtrToWord(o), o->ul_IdentityFlags);
}

// The messages waiting in the delayed list for the object.
inline std::vector<AI_tdst_Message> Delayed(OBJ_tdst_GameObject* o) {
  std::vector<AI_tdst_Message> out;
  if (!AI_gst_DelayedMessages) return out;
  AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
  for (AI_tdst_DelayedMessage* d = head->pst_Next; d && d != head; d = d->pst_Next)
    if (d->pst_Target == o && !d->i_Delivered) out.push_back(d->st_Message);
  return out;
}

// Emitters for the soldier's sparks and trails: the particle generator's
// type registered when no fixture did, the source ids given back.
class Emitters {
 public:
  Emitters() : savedSourceId_(GRO_gl_ParticleSourceId) {
    if (!GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateEmpty) GRO_InitTypeTable();
    if (GRO_gast_TypeTable[GRO_Cl_ParticleGenerator].CreateFromData != GRO_ParticleGeneratorLoad)
      GRO_ParticleGeneratorRegister();
  }
  ~Emitters() { Clear(); }
  Emitters(const Emitters&) = delete;
  Emitters& operator=(const Emitters&) = delete;
  OBJ_tdst_GameObject* Make() { return made_.Make(8); }
  void Clear() {
    made_.Clear();
    GRO_gl_ParticleSourceId = savedSourceId_;
  }

 private:
  i32 savedSourceId_;
  EmitterObjects made_;
};

}  // namespace bladetest
