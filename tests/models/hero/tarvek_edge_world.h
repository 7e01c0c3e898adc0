// The hero world of the edge-scan tests: the leaf world with objects that
// carry one collision segment each (an edge, a column, a rope), found by the
// real detection lists, and an AI model that marks low edges.
#pragma once
#include <vector>

#include "collision/col/col_line_event.h"
#include "models/hero/tarvek_leaf_world.h"

namespace edgetest {

using leaftest::V;

constexpr u32 kLowEdgeModel = 0x080015abu;
constexpr u32 kMarkerNear = 0xbb0000ddu, kMarkerEnd0 = 0xbb0000d9u, kMarkerEnd1 = 0xbb0000dau;
constexpr u32 kLowEdgeVars = 0x6E200010u, kLowEdgeInstance = 0x6E200011u;

class EdgeWorld : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    LoadLeaf();
  }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    LeafWorld::AddFiles(b);
    std::string error;
    aitool::Vars small;
    EXPECT_TRUE(aitool::LayoutVars({{"state", 0, 33, {}, {}}}, &small, &error)) << error;
    b.AddFile(kLowEdgeVars, aitool::VarsFile(small));
    b.AddFile(kLowEdgeModel, aitool::ModelFile({{kLowEdgeVars, ".ova"}}));
    b.AddFile(kLowEdgeInstance, aitool::InstanceFile(kLowEdgeModel, 0));
    for (u32 key : {kMarkerNear, kMarkerEnd0, kMarkerEnd1}) b.AddFile(key, bigtool::Bytes{0, 0, 0, 0});
  }

  // An object at the origin whose collision object carries the segment a-b
  // (world points) with its direction and flags, freed with its collision
  // object. Its own box lies far below,
  // out of reach of rays and room probes.
  OBJ_tdst_GameObject* Segment(V a, V b, V direction, u32 flags, bool lowEdgeModel = false) {
    OBJ_tdst_GameObject* o = BoxCob(V{0, 0, 0}, V{-20, -20, -20}, V{20, 20, 20});
    COL_tdst_Cob* cob = COL_GetCobSet(o)->dpst_Cobs[0];
    auto* shape = static_cast<COL_tdst_CobShape*>(cob->p_Shape.get());
    auto* box = static_cast<COL_tdst_BoxShape*>(shape->p_Geometry.get());
    box->st_Min = V{0, 0, -1000};
    box->st_Max = V{0.01f, 0.01f, -999.99f};
    auto* list = static_cast<COL_tdst_LineEventList*>(MEM_AllocZeroed(sizeof(COL_tdst_LineEventList)));
    list->ul_Count = 1;
    list->dpst_Events = static_cast<P32<COL_CLineEvent>*>(MEM_AllocZeroed(sizeof(P32<COL_CLineEvent>)));
    COL_CLineEvent* e = COL_NewLineEvent(COL_C_LineEventPlain);
    e->st_A = a;
    e->st_B = b;
    e->st_Direction = direction;
    e->ul_Flags = flags;
    e->f_Radius = 0.1f;
    list->dpst_Events[0] = e;
    cob->pst_LineEvents = list;
    COL_GetCobSet(o)->uc_ActivityMask = 0xFF;
    if (lowEdgeModel) o->pst_Behaviour->pst_AIInstance = OwnInstance(kLowEdgeInstance);
    made_.push_back(o);
    return o;
  }
  // An edge along x from x0 to x1 at (y, z), facing the hero (+y).
  OBJ_tdst_GameObject* Edge(float y, float z, u32 flags = 1, float x0 = -2, float x1 = 2) {
    return Segment(V{x0, y, z}, V{x1, y, z}, V{0, 1, 0}, flags);
  }

  // A floor whose top lies at z.
  OBJ_tdst_GameObject* Floor(float z) { return Box(V{0, 0, z - 1}, V{-10, -10, -1}, V{10, 10, 1}); }
  // A box collision object (local corners).
  OBJ_tdst_GameObject* Box(V at, V min, V max) {
    made_.push_back(BoxCob(at, min, max));
    return made_.back();
  }
  // Every segment and box made so far goes far out of reach.
  void Clear() {
    for (OBJ_tdst_GameObject* o : made_) OBJ_pst_GetAbsoluteMatrix(o)->T = V{0, 0, 10000};
    made_.clear();
  }

  // The entry of detection list 0 whose object is o; -1 when none.
  static i32 EntryOf(OBJ_tdst_GameObject* o) {
    for (i32 e = 0; e < AI_EvalFunc_COLDetectGetCount_C(0); ++e)
      if (AI_EvalFunc_COLDetectGetObject_C(0, e) == o) return e;
    return -1;
  }

 private:
  std::vector<OBJ_tdst_GameObject*> made_;
};

}  // namespace edgetest
