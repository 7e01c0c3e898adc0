// A world for the combat layout: the layout owner running the layout's
// variables, actors with message boxes placed by hand, a navigation grid of
// 16 x 16 cells of 1 m at the origin (height 0) when a test asks for one, a
// second model (its key given) whose instances stand for actors or nodes of
// that model, and the pending-call listener. The slots and lists are written
// through the AI library's array addressing (the header words), not the
// layout's own accessors.
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_grid.h"
#include "collision/grid/grid.h"
#include "grid/grid_writer.h"
#include "models/managers/actor_list/actor_list.h"
#include "models/managers/actor_list/actor_list_vars.h"
#include "models/managers/navigation/navigation.h"
#include "models/enemies/sand_man/sand_man_vars.h"
#include "models/runtime/small_model_world.h"

namespace layouttest {

using V = MATH_tdst_Vector;
constexpr u32 kGrid = 0x6E300100u;
constexpr u32 kSoldierModel = 0x320007afu;
constexpr u32 kOtherVars = 0x6E300200u, kOtherInstance = 0x6E300201u;

class LayoutWorld : public smalltest::SmallModelWorld {
 protected:
  void TearDown() override {
    for (P32<GRID_tdst_Group>& g : groups_) GRID_FreeGroup(&g);
    groups_.clear();
    while (GRID_guc_AllGrids_Count) GRID_RemoveGrid(GRID_gapst_AllGrids[0], 1);
    SmallModelWorld::TearDown();
  }

  // The owner (the fixture's object), with a model of key otherModel in the
  // bigfile for ModelledObject, and a grid when asked.
  void LoadLayout(bool grid, u32 otherModel = 0) {
    extraWriter_ = [=](bigtool::BigFileBuilder& b) {
      if (otherModel) {
        aitool::Vars v;
        std::string error;
        // The navigation model keeps its own variables (a node's kind), the
        // soldier's model its own.
        const std::vector<aitool::LayoutVar> layout =
            otherModel == NAVIGATION_C_ModelKey ? aitool::ModelLayout(NAVIGATION_gst_Model, {})
            : otherModel == kSoldierModel       ? aitool::ModelLayout(SANDMAN_gst_Model, {})
                                                : std::vector<aitool::LayoutVar>{{"word", 0, 33, {}, {}}};
        EXPECT_TRUE(aitool::LayoutVars(layout, &v, &error)) << error;
        b.AddFile(kOtherVars, aitool::VarsFile(v));
        b.AddFile(otherModel, aitool::ModelFile({{kOtherVars, ".ova"}}));
        b.AddFile(kOtherInstance, aitool::InstanceFile(otherModel, 0));
      }
      if (grid) {
        gridtool::Grid g;
        g.cellDataKey = kGrid + 1;
        g.groupsX = 2, g.groupsY = 2, g.windowGroupsX = 2, g.windowGroupsY = 2;
        g.groupSize = 8;
        g.height = 0.0f;
        std::vector<std::vector<gridtool::Run>> groups(4);
        b.AddFile(kGrid + 1, gridtool::WriteCellData(groups, &g.offsets));
        b.AddFile(kGrid, gridtool::WriteGrid(g));
        b.AddFile(kGrid + 2, gridtool::WriteGroupFile({{kGrid, ".gri"}}));
      }
    };
    // The owner is the actor list itself: the layout's and the list's
    // variables.
    std::vector<aitool::LayoutVar> rows = aitool::ModelLayout(MATRIXLAYOUT_gst_Model, {});
    for (const auto& r : aitool::ModelLayout(ACTORLIST_gst_Model, {})) rows.push_back(r);
    aitool::Vars vars;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(rows, &vars, &error)) << error;
    Load(vars, {}, {0, 0, 0, 0, 0});
    WOR_gi_LoadCounter = FreshLoadCounter();
    owner_ = hero_;
    base_ = Instance()->pc_VarsBuffer.get();
    ASSERT_NE(MOD_VarsOf<u8>(MATRIXLAYOUT_gst_Model, Instance()), nullptr);
    if (grid) {
      groups_.emplace_back();
      LOA_AddRequest(kGrid + 2, LOA_Slot(&groups_.back()), GRID_LoadGroup, LOA_kMustExist);
      LOA_Resolve();
      GRID_AddGroupGrids(groups_.back().get());
      ASSERT_EQ(GRID_guc_AllGrids_Count, 1);
    }
  }

  // An actor at a place, active in its world, with a message box.
  OBJ_tdst_GameObject* Actor(V at) {
    OBJ_tdst_GameObject* a = Loose();
    a->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
    OBJ_pst_GetAbsoluteMatrix(a)->T = at;
    return a;
  }
  // An object running an instance of the other model.
  OBJ_tdst_GameObject* ModelledObject(V at) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(kOtherInstance));
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    return o;
  }
  // A navigation node of the given kind (the other model is the
  // navigation model).
  OBJ_tdst_GameObject* Node(V at, i32 kind) {
    OBJ_tdst_GameObject* o = ModelledObject(at);
    u8* v = Navigation_Vars(o->pst_Behaviour->pst_AIInstance.get());
    EXPECT_NE(v, nullptr);
    if (v) MOD_SetInt(v, NAVIGATION_C_NavMode, kind);
    return o;
  }
  static u32 W(const void* o) { return plat::PtrToWord(o); }
  static std::string S(const void* o) { return std::to_string(plat::PtrToWord(o)); }

  // The owner's variables through the library's addressing.
  u32& Word(u8* at) { return *reinterpret_cast<u32*>(at); }
  u32& Target(i32 t) { return Word(MOD_Element1D(AI_C_TypeRow_Int, base_ + 912, t)); }
  u32& Registered(i32 i) { return Word(MOD_Element1D(AI_C_TypeRow_Int, base_ + 816, i)); }
  u32& Excluded() { return Word(base_ + 812); }
  i32& Count(i32 t) { return *reinterpret_cast<i32*>(MOD_Element2D(AI_C_TypeRow_Int, base_ + 924, 0, t)); }
  u32& Holder(i32 s, i32 t) { return Word(MOD_Element3D(AI_C_TypeRow_Int, base_ + 968, s, 0, t)); }
  i32& Use(i32 s, i32 t) { return *reinterpret_cast<i32*>(MOD_Element3D(AI_C_TypeRow_Int, base_ + 1072, s, 0, t)); }
  float& Value(i32 s, i32 t) {
    return *reinterpret_cast<float*>(MOD_Element3D(AI_C_TypeRow_Float, base_ + 1124, s, 0, t));
  }
  i32& State(i32 s, i32 t) {
    return *reinterpret_cast<i32*>(MOD_Element3D(AI_C_TypeRow_Int, base_ + 1452, s, 0, t));
  }
  V& CellCentre(i32 t) { return *reinterpret_cast<V*>(MOD_Element1D(AI_C_TypeRow_Vector, base_ + 212, t)); }
  i32& CellValue(i32 t) { return *reinterpret_cast<i32*>(MOD_Element1D(AI_C_TypeRow_Int, base_ + 304, t)); }

  // Holders of a target's slots, in slot order; the count follows.
  void Hold(i32 t, const std::vector<OBJ_tdst_GameObject*>& holders) {
    for (i32 s = 0; s < static_cast<i32>(holders.size()); ++s) Holder(s, t) = W(holders[static_cast<size_t>(s)]);
    Count(t) = static_cast<i32>(holders.size());
  }

  // A grid cell's value.
  i32 Cell(float x, float y) {
    const V at{x, y, 0};
    return AI_EvalFunc_GRIDGetCellValue_C(owner_, &at);
  }
  void SetCell(float x, float y, i32 value) {
    const V at{x, y, 0};
    AI_EvalFunc_GRIDSetCellValue_C(owner_, &at, value);
  }

  OBJ_tdst_GameObject* owner_ = nullptr;
  u8* base_ = nullptr;
  std::vector<P32<GRID_tdst_Group>> groups_;
};

}  // namespace layouttest
