// The hero world of the leaf-procedure tests: beside the hero, the objects
// the procedures name by key (the global object with its button-time table,
// the camera, the ray probe, the hero object, the foot collision object, the
// mechanism manager), the models of pushed objects (boxes) and hit objects,
// five own zones on the hero (0, 1, 3, 4 spheres, 2 a box), a view whose
// object is a camera, and helpers for collision reports and box collision
// objects.
#pragma once
#include <string>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/library/ai_cam.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col_world.h"
#include "models/hero/hero_world.h"
#include "models/managers/global/global.h"
#include "models/mechanisms/io_box/io_box.h"
#include "models/hero/tarvek/tarvek.h"

namespace leaftest {

using V = MATH_tdst_Vector;

constexpr u32 kGlobalObject = 0x4e000254u;
constexpr u32 kProbeObject = 0x330057fdu;
constexpr u32 kHeroObject = 0xcc000431u;
constexpr u32 kCameraObject = 0xcc000403u;
constexpr u32 kFootCollision = 0x33000a12u;
constexpr u32 kMechanismManager = 0xb60024a9u;
constexpr u32 kPushedModel = 0xb6002471u;
constexpr u32 kHitModel = 0x0800146eu;
constexpr u32 kOrientFunction = 0xbb000014u;

constexpr u32 kGlobalModel = 0x6E200000u, kGlobalVars = 0x6E200001u, kGlobalInstance = 0x6E200002u;
constexpr u32 kPushedVars = 0x6E200003u, kPushedInstance = 0x6E200004u;
constexpr u32 kHitVars = 0x6E200005u, kHitInstance = 0x6E200006u;

// The Global object's button-time table: {pads, buttons} header words,
// element (button, pad).
constexpr u32 kPads = 2, kButtons = 16;

inline void ExpectVec(const V& got, const V& want, float eps = 0.0f) {
  if (eps == 0.0f) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  } else {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
  }
}

class LeafWorld : public modtest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    savedWorld_ = WOR_gpst_CurrentWorld;
  }
  void TearDown() override {
    WOR_gpst_CurrentWorld = savedWorld_;
    OBJ_gpst_SpecialActor = nullptr;
    HeroWorld::TearDown();
  }

  void AddFiles(bigtool::BigFileBuilder& b) override {
    std::string error;
    aitool::Vars global;
    const std::vector<u32> times(kPads * kButtons, aitool::FloatWord(-100.0f));
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(GLOBAL_gst_Model, {{"mf_ButtonPressTime", times}}), &global,
                                   &error))
        << error;
    b.AddFile(kGlobalVars, aitool::VarsFile(global));
    b.AddFile(kGlobalModel, aitool::ModelFile({{kGlobalVars, ".ova"}}));
    b.AddFile(kGlobalInstance, aitool::InstanceFile(kGlobalModel, 0));
    // Pushed objects are boxes of the box model's own variables.
    aitool::Vars small, box;
    EXPECT_TRUE(aitool::LayoutVars({{"state", 0, 33, {}, {}}}, &small, &error)) << error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(IOBOX_gst_Model), &box, &error)) << error;
    for (auto [model, vars, instance, file] : {std::tuple{kPushedModel, kPushedVars, kPushedInstance, &box},
                                               std::tuple{kHitModel, kHitVars, kHitInstance, &small}}) {
      b.AddFile(vars, aitool::VarsFile(*file));
      b.AddFile(model, aitool::ModelFile({{vars, ".ova"}}));
      b.AddFile(instance, aitool::InstanceFile(model, 0));
    }
    enemytest::AddEnemyModels(b);
    for (u32 key : {kGlobalObject, kProbeObject, kHeroObject, kCameraObject, kFootCollision, kMechanismManager})
      b.AddFile(key, bigtool::Bytes{0, 0, 0, 0});
  }

  // Further function keys of the model (without a routine).
  virtual std::vector<u32> ExtraFunctions() const { return {}; }

  // Loads the hero with initial variables and sets the world up around it.
  void LoadLeaf(const std::map<std::string, std::vector<u32>>& initial = {}) {
    std::vector<u32> plain = {kOrientFunction};
    for (u32 key : ExtraFunctions()) plain.push_back(key);
    Load(HeroVars(initial), {}, {0, 0, 0, 0, 0}, 1, plain);
    // A fresh load for every test: the procedures' cached references go.
    WOR_gi_LoadCounter = FreshLoadCounter();
    WOR_gpst_CurrentWorld = World();
    ASSERT_NE(Vars(), nullptr);
    Vars()->b_InputEnabled = 1;
    global_ = Object(AI_LoadUniverseInstance(kGlobalInstance));
    Bind(kGlobalObject, global_);
    Bind(kHeroObject, hero_);
    camera_ = Loose();
    Bind(kCameraObject, camera_);
    if (World()->ul_NbViews == 0) WOR_View_Add(World());
    AI_EvalFunc_CAMSetViewObject_C(camera_, 0);
    GiveZones(hero_);
    Now(10.0f);
    // The objects are bound now: what the set-up's scripts resolved before
    // (the last test's bindings) is resolved again.
    WOR_gi_LoadCounter = FreshLoadCounter();
  }

  static void Now(float seconds) { ENG_gf_GameTime = seconds; }

  // The object registered under a key of the bigfile.
  static void Bind(u32 key, OBJ_tdst_GameObject* o) { LOA_AddAddress(BIG_KeyToPos(key), o); }

  // An object running an instance of the pushed or hit model.
  OBJ_tdst_GameObject* Modelled(u32 instanceKey, V at) {
    OBJ_tdst_GameObject* o = Object(OwnInstance(instanceKey));
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    return o;
  }

  // Report i of the world: the hero's zone touched the other object.
  void Touch(i32 i, OBJ_tdst_GameObject* other, u32 flags = COL_C_ReportWall) {
    COL_tdst_Report& r = World()->dst_Reports[i];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = other;
    r.ul_Flags = flags;
    World()->l_NbReports = std::max(World()->l_NbReports, i + 1);
  }

  // An object at a place whose one collision object is a box (local corners).
  OBJ_tdst_GameObject* BoxCob(V at, V min, V max) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Cobs);
    COL_CreateCobSet(o);
    auto* box = static_cast<COL_tdst_BoxShape*>(MEM_AllocZeroed(sizeof(COL_tdst_BoxShape)));
    box->st_Min = min;
    box->st_Max = max;
    auto* shape = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
    shape->p_Geometry = box;
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uc_Type = COL_C_CobBox;
    cob->uw_Refs = 1;
    cob->p_Shape = shape;
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(sizeof(P32<COL_tdst_Cob>)));
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    OBJ_pst_GetAbsoluteMatrix(o)->T = at;
    o->pst_BV->st_Min = min;
    o->pst_BV->st_Max = max;
    WOR_AddObject(World(), o, 0);
    o->ul_StatusFlags |= modtest::kActiveInWorld | OBJ_C_StatusFlag_Active;
    return o;
  }

  // The local centre of one of the hero's zones (its frame is the world's
  // while the hero stands at the origin unturned).
  V Centre(i32 zone) {
    COL_tdst_Zone* z = COL_GetZoneByNumber(hero_, static_cast<u32>(zone), nullptr);
    if (z->uc_Type == COL_C_ZoneSphere) return static_cast<COL_tdst_SphereShape*>(z->p_Geometry.get())->st_Center;
    auto* box = static_cast<COL_tdst_BoxShape*>(z->p_Geometry.get());
    return V{(box->st_Min.x + box->st_Max.x) * 0.5f, (box->st_Min.y + box->st_Max.y) * 0.5f,
             (box->st_Min.z + box->st_Max.z) * 0.5f};
  }
  V Size(i32 zone) {
    auto* box = static_cast<COL_tdst_BoxShape*>(COL_GetZoneByNumber(hero_, static_cast<u32>(zone), nullptr)
                                                    ->p_Geometry.get());
    return V{box->st_Max.x - box->st_Min.x, box->st_Max.y - box->st_Min.y, box->st_Max.z - box->st_Min.z};
  }

  OBJ_tdst_GameObject* camera_ = nullptr;

 private:
  // Zone numbers 0..4 in slots 0..4 of the model, every one resizable.
  static void GiveZones(OBJ_tdst_GameObject* o) {
    COL_FreeZoneSet(o->pst_Behaviour->pst_Collision);
    constexpr u32 kZones = 5;
    auto* model = static_cast<COL_tdst_ZoneModel*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneModel)));
    model->uw_Refs = 1;
    model->uc_NbZones = kZones;
    model->dst_Zones = static_cast<COL_tdst_Zone*>(MEM_AllocZeroed(kZones * sizeof(COL_tdst_Zone)));
    model->puc_NumberTable = static_cast<u8*>(MEM_AllocZeroed(COL_C_ZoneNumbers));
    for (u32 n = 0; n < COL_C_ZoneNumbers; ++n) model->puc_NumberTable[n] = n < kZones ? n : COL_C_NoZoneSlot;
    auto* set = static_cast<COL_tdst_ZoneSet*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneSet)));
    set->pst_Model = model;
    set->uc_NbZones = kZones;
    set->p_Slots = static_cast<u32*>(MEM_AllocZeroed(4 * kZones));
    for (u32 i = 0; i < kZones; ++i) {
      COL_tdst_Zone& z = model->dst_Zones[i];
      if (i == 2) {
        auto* box = static_cast<COL_tdst_BoxShape*>(MEM_AllocZeroed(sizeof(COL_tdst_BoxShape)));
        box->st_Min = V{-0.5f, -0.5f, 0.0f};
        box->st_Max = V{0.5f, 0.5f, 1.0f};
        z.uc_Type = COL_C_ZoneBox;
        z.p_Geometry = box;
      } else {
        auto* sphere = static_cast<COL_tdst_SphereShape*>(MEM_AllocZeroed(sizeof(COL_tdst_SphereShape)));
        sphere->f_Radius = 0.3f;
        z.uc_Type = COL_C_ZoneSphere;
        z.p_Geometry = sphere;
      }
      set->p_Slots[i] = plat::PtrToWord(&z);
    }
    set->uw_ActivationMask = 0xFFFF;
    set->uw_OwnMask = (1u << kZones) - 1;
    set->pst_RefMatrix = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(sizeof(MATH_tdst_Matrix)));
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    o->pst_Behaviour->pst_Collision->pst_Zones = set;
  }

  WOR_tdst_World* savedWorld_ = nullptr;
};

}  // namespace leaftest
