// The in-game interface on a fresh manager, with one game object whose text
// visual takes the elements' strings and a current world for the effects.
#pragma once
#include <gtest/gtest.h>

#include "base/clock/stopwatch.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/str/str.h"
#include "menu/igm/igm_manager.h"

namespace igmtest {

class IgmWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_GeometryRegister();  // the effects' shared drawing object is a geometry
    STR_Init();
    object_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    text_ = STR_CreateText(200);
    text_->st_Header.l_RefCount = 1;
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = &text_->st_Header;
    savedManager_ = IGM_gp_Manager;
    IGM_gp_Manager = new IGM_Manager();
    savedWorld_ = WOR_gpst_CurrentWorld;
    world_ = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
    WOR_gpst_CurrentWorld = world_;
    GFX_gpst_LastFound = nullptr;
  }
  void TearDown() override {
    delete IGM_gp_Manager;
    IGM_gp_Manager = savedManager_;
    GFX_DestroyList(&world_->pst_GFXFixedList);
    GFX_FreeSharedGeometry();
    MEM_Free(world_);
    WOR_gpst_CurrentWorld = savedWorld_;
    GFX_gpst_LastFound = nullptr;
    OBJ_pst_GetVisual(object_)->pst_GraphicObject = nullptr;
    GRO_Release(&text_->st_Header);
    OBJ_GameObject_Remove(object_, 0);
    STR_Close();
  }

  IGM_Manager* M() { return IGM_gp_Manager; }

  OBJ_tdst_GameObject* object_ = nullptr;
  STR_tdst_Text* text_ = nullptr;
  WOR_tdst_World* world_ = nullptr;
  WOR_tdst_World* savedWorld_ = nullptr;
  IGM_Manager* savedManager_ = nullptr;
};

// The same, with every stopwatch reading the tick count g_now.
inline u64 g_now = 1000;
class IgmTimed : public IgmWorld {
 protected:
  void SetUp() override {
    IgmWorld::SetUp();
    g_now = 1000;
    Stopwatch::SetTickSource(+[] { return g_now; });
  }
  void TearDown() override {
    Stopwatch::SetTickSource(nullptr);
    IgmWorld::TearDown();
  }
};

}  // namespace igmtest
