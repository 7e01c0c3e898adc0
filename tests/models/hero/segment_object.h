// Graspable segments for the hero tests: a collision object of the world at
// the origin whose line events are the given segments, found by the world's
// real detection lists.
#pragma once
#include <vector>

#include "ai/library/ai_obj.h"
#include "collision/col/col.h"
#include "collision/col/col_line_event.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/hero/hero_world.h"

namespace modtest {

// A segment: ends, facing direction (out of the wall), flags, data word.
struct Seg {
  MATH_tdst_Vector a, b, direction;
  u32 flags;
  u32 data = 0;
};

// A collision object of the world at the origin carrying the segments, with
// the type flags set.
inline OBJ_tdst_GameObject* SegmentObject(WOR_tdst_World* world, const std::vector<Seg>& segs, u32 typeFlags = 0) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                                 OBJ_C_IdentityFlag_Cobs);
  COL_CreateCobSet(o);
  auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
  cob->uw_Refs = 1;
  auto* events = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
  events->ul_Count = static_cast<u32>(segs.size());
  events->dpst_Events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(static_cast<u32>(4 * (segs.size() + 1))));
  for (size_t i = 0; i < segs.size(); ++i) {
    COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
    e->st_A = segs[i].a;
    e->st_B = segs[i].b;
    e->st_Direction = segs[i].direction;
    e->ul_Flags = segs[i].flags;
    e->ul_Data = segs[i].data;
    e->f_Radius = 0.1f;
    events->dpst_Events[i] = e;
  }
  cob->pst_LineEvents = events;
  COL_tdst_CobSet* set = COL_GetCobSet(o);
  set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
  set->dpst_Cobs[0] = cob;
  set->uc_NbCobs = 1;
  set->uc_ActivityMask = 0xFF;
  o->pst_BV->st_Min = MATH_tdst_Vector{-100, -100, -100};
  o->pst_BV->st_Max = MATH_tdst_Vector{100, 100, 100};
  if (typeFlags) AI_EvalFunc_OBJSetTypeFlags_C(o, typeFlags, 0);
  WOR_AddObject(world, o, 0);
  o->ul_StatusFlags |= kActiveInWorld;
  if (!TAB_KeyTable_Find(&world->st_CobObjects, plat::PtrToWord(o)))
    TAB_KeyTable_Add(&world->st_CobObjects, plat::PtrToWord(o), o->ul_IdentityFlags);
  return o;
}

}  // namespace modtest
