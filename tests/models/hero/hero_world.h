// A world with a hero object for the compiled-model tests: the hero model's
// files (variables laid out by the hero layout, one function file per key)
// written into a bigfile, loaded through the key loader, and an object with
// that instance, a message box, dynamics and a zone set in a world that the
// real AI pass steps.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_fixture.h"
#include "ai/interp/ai_exec.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "collision/col/col_res.h"
#include "collision/col/col_pass.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/enemies/enemy_models.h"
#include "models/managers/global/global.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace modtest {

constexpr u32 kHeroInstance = 0x6E000001u;  // + i: further instances of the model
constexpr u32 kHeroModel = 0x6E000010u;
constexpr u32 kHeroVars = 0x6E000011u;
constexpr u32 kActiveInWorld = 0x40000u;

// A routine row of a test's link table.
struct Row {
  u32 key;
  AI_tdpfnNative native;
};

class HeroWorld : public aitest::AiTest {
 protected:
  // A solid box (world corners) that rays meet; more identity flags may be
  // asked for (a message box).
  OBJ_tdst_GameObject* Box(MATH_tdst_Vector min, MATH_tdst_Vector max, u32 moreIdentity = 0) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(
        OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Cobs | moreIdentity);
    COL_CreateCobSet(o);
    auto* box = static_cast<COL_tdst_BoxShape*>(MEM_AllocZeroed(sizeof(COL_tdst_BoxShape)));
    box->st_Min = min;
    box->st_Max = max;
    auto* cob = static_cast<COL_tdst_Cob*>(MEM_AllocZeroed(sizeof(COL_tdst_Cob)));
    cob->uc_Type = COL_C_CobBox;
    cob->uw_Refs = 1;
    auto* shape = static_cast<COL_tdst_CobShape*>(MEM_AllocZeroed(sizeof(COL_tdst_CobShape)));
    shape->p_Geometry = box;
    shape->ul_SurfaceId = 7;
    cob->p_Shape = shape;
    auto* table = static_cast<COL_tdst_SurfaceTable*>(MEM_AllocZeroed(sizeof(COL_tdst_SurfaceTable)));
    table->ul_Count = 1;
    table->ul_Refs = 1;
    table->pul_Ids = static_cast<u32*>(MEM_AllocZeroed(4));
    table->pul_Ids[0] = 7;
    table->dst_Surfaces = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    cob->pst_Surfaces = table;
    cob->uc_Flags |= COL_C_CobFlag_Surfaces;
    COL_tdst_CobSet* set = COL_GetCobSet(o);
    set->dpst_Cobs = static_cast<P32<COL_tdst_Cob>*>(MEM_AllocZeroed(4));
    set->dpst_Cobs[0] = cob;
    set->uc_NbCobs = 1;
    set->uc_ActivityMask = 0xFF;
    o->pst_BV->st_Min = min;
    o->pst_BV->st_Max = max;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_Ready;
    WOR_AddObject(World(), o, 0);
    o->ul_StatusFlags |= kActiveInWorld;
    for (TAB_tdst_Table* t : {&World()->st_CobObjects, &World()->st_ActiveObjects})
      if (!TAB_KeyTable_Find(t, plat::PtrToWord(o))) TAB_KeyTable_Add(t, plat::PtrToWord(o), o->ul_IdentityFlags);
    return o;
  }

  // A solid box that the hero's own rays meet: it stands in the hero's
  // detection list, as the collision pass would put it there.
  OBJ_tdst_GameObject* NearBox(MATH_tdst_Vector min, MATH_tdst_Vector max) {
    OBJ_tdst_GameObject* o = Box(min, max);
    hero_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(hero_);
    COL_CreateDetectionList(o);
    COL_BroadPhaseAddPair(hero_, o);
    return o;
  }

  void SetUp() override {
    aitest::AiTest::SetUp();
    MOD_ForgetBindings();
    savedCounter_ = WOR_gi_LoadCounter;
    WOR_gi_LoadCounter = 0;
    ENG_gf_FrameTime = 0.02f;
    AI_ResetContext();
    savedButtons_[0] = INO_gul_Buttons;
    savedButtons_[1] = INO_gul_PrevButtons;
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
  }
  void TearDown() override {
    INO_gul_Buttons = savedButtons_[0];
    INO_gul_PrevButtons = savedButtons_[1];
    global_ = nullptr;
    for (auto* o : loose_) OBJ_GameObject_Remove(o, 0);
    loose_.clear();
    if (world_) WOR_FreeWorld(world_);
    world_ = nullptr;
    hero_ = nullptr;
    OBJ_gpst_MainActor = nullptr;
    OBJ_gpst_SpecialActor = nullptr;
    AI_gpst_UniverseInstance = nullptr;
    AI_ResetContext();
    MOD_ForgetBindings();
    WOR_gi_LoadCounter = savedCounter_;
    aitest::AiTest::TearDown();
  }

  // The hero layout's variables with initial words by name.
  static aitool::Vars HeroVars(const std::map<std::string, std::vector<u32>>& initial = {}) {
    aitool::Vars v;
    std::string error;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model, initial), &v, &error)) << error;
    return v;
  }

  // Writes and loads the model: the variables (tracks given by key, 0 for
  // none), a function file for every key of the rows and of `plain` (keys
  // without a routine), and `instances` instances; installs the rows as the
  // link table. The hero object runs the first instance.
  // `extra` files go into the bigfile as they are (keys other objects are
  // registered under, for instance).
  void Load(aitool::Vars vars, const std::vector<Row>& rows, const u32 (&tracks)[5], int instances = 1,
            const std::vector<u32>& plain = {},
            const std::vector<std::pair<u32, aitool::Bytes>>& extra = {}) {
    links_.clear();
    for (const Row& r : rows) links_.push_back({r.key, r.native});
    links_.push_back({0xFFFFFFFFu, nullptr});
    AI_SetCompiledLinks(links_.data(), static_cast<i32>(links_.size()));
    for (int t = 0; t < 5; ++t) vars.tracks[t] = tracks[t];
    bigtool::BigFileBuilder b;
    std::vector<aitool::ModelEntry> entries = {{kHeroVars, ".ova"}};
    std::vector<u32> keys;
    for (const Row& r : rows) keys.push_back(r.key);
    keys.insert(keys.end(), plain.begin(), plain.end());
    keys_ = keys;
    for (u32 k : keys) {
      aitool::Function f;
      f.nodes.push_back({0, 0, 0, AI_C_Category_End});
      b.AddFile(k, aitool::FunctionFile(f));
      entries.push_back({k, ".ofc"});
    }
    for (const auto& [key, bytes] : extra) b.AddFile(key, bytes);
    b.AddFile(kHeroVars, aitool::VarsFile(vars));
    for (const auto& [key, bytes] : extraFiles_) b.AddFile(key, bytes);
    if (extraWriter_) extraWriter_(b);
    b.AddFile(kHeroModel, aitool::ModelFile(entries));
    for (int i = 0; i < instances; ++i)
      b.AddFile(kHeroInstance + static_cast<u32>(i), aitool::InstanceFile(kHeroModel, 0));
    AddFiles(b);
    if (opened_) BIG_Close();
    LOA_InitTables();
    Open(b);
    instances_.clear();
    for (int i = 0; i < instances; ++i)
      instances_.push_back(AI_LoadUniverseInstance(kHeroInstance + static_cast<u32>(i)));
    ASSERT_NE(instances_[0], nullptr);
    hero_ = Object(instances_[0]);
    // The first world load raises the counter before any script runs, and
    // gives back every input an earlier world's scripts switched off.
    ++WOR_gi_LoadCounter;
    ENG_ResetInputMask();
  }

  // A load count no earlier load of the process had, whichever fixture made
  // it: the procedures' references cached per load are resolved again.
  static i32 FreshLoadCounter() {
    static i32 s_loads = 1000;
    // Past every value the counter had: a test that counted a load itself
    // must not hand the next one a stamp its procedures already hold.
    if (s_loads < WOR_gi_LoadCounter) s_loads = WOR_gi_LoadCounter;
    return ++s_loads;
  }

  // The global object as the pad tests find it: the button-time table
  // [button][pad] (+284) and the stick deflection per pad (+656). Written by
  // a fixture's AddFiles, loaded after Load.
  static constexpr u32 kGlobalObject = 0x4e000254u;
  static constexpr u32 kGlobalModel = 0x6E000033u, kGlobalVars = 0x6E000034u, kGlobalInstance = 0x6E000035u;
  static constexpr u32 kPads = 2, kButtons = 16;
  static constexpr u32 kButtonTimesAt = 284;
  static void WriteGlobalObject(bigtool::BigFileBuilder& b) {
    std::string error;
    aitool::Vars global;
    const std::vector<u32> times(kPads * kButtons, aitool::FloatWord(-100.0f));
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(GLOBAL_gst_Model, {{"mf_ButtonPressTime", times}}), &global,
                                   &error))
        << error;
    b.AddFile(kGlobalVars, aitool::VarsFile(global));
    b.AddFile(kGlobalModel, aitool::ModelFile({{kGlobalVars, ".ova"}}));
    b.AddFile(kGlobalInstance, aitool::InstanceFile(kGlobalModel, 0));
    b.AddFile(kGlobalObject, bigtool::Bytes{0, 0, 0, 0});
  }
  void LoadGlobalObject() {
    global_ = Object(AI_LoadUniverseInstance(kGlobalInstance));
    LOA_AddAddress(BIG_KeyToPos(kGlobalObject), global_);
  }
  u8* ButtonTimes() { return global_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get() + kButtonTimesAt; }
  // Pad 0's button was pressed `ago` seconds before now.
  void PressedAgo(i32 button, float ago) {
    MOD_SetFloat(MOD_Element2D(AI_C_TypeRow_Float, ButtonTimes(), button, 0), 0, ENG_gf_GameTime - ago);
  }
  // No press in the table's memory.
  void ClearPressTimes() {
    if (!global_) return;
    for (u32 b = 0; b < kButtons; ++b)
      for (u32 p = 0; p < kPads; ++p)
        MOD_SetFloat(MOD_Element2D(AI_C_TypeRow_Float, ButtonTimes(), static_cast<i32>(b), static_cast<i32>(p)), 0,
                     -100.0f);
  }

  // Pad 0's buttons: pressed this frame (down, up the frame before), held
  // (down both frames), or released.
  static void Press(i32 button) {
    INO_gul_Buttons |= 1u << button;
    INO_gul_PrevButtons &= ~(1u << button);
  }
  static void Hold(i32 button) {
    INO_gul_Buttons |= 1u << button;
    INO_gul_PrevButtons |= 1u << button;
  }
  static void Release(i32 button) {
    INO_gul_Buttons &= ~(1u << button);
    INO_gul_PrevButtons &= ~(1u << button);
  }

  // Further files of a test's bigfile (other models, keys of objects).
  virtual void AddFiles(bigtool::BigFileBuilder&) {}

  // An object of the world with an instance, a message box, dynamics and a
  // zone set with one sphere zone.
  OBJ_tdst_GameObject* Object(AI_tdst_Instance* instance) {
    OBJ_tdst_GameObject* o =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                              OBJ_C_IdentityFlag_AI | OBJ_C_IdentityFlag_Msg | OBJ_C_IdentityFlag_Dyna |
                              OBJ_C_IdentityFlag_ZDE);
    o->pst_Behaviour->pst_AIInstance = instance;
    GiveZones(o);
    WOR_AddObject(World(), o, 0);
    o->ul_StatusFlags |= kActiveInWorld;
    return o;
  }

  // A new instance of the instance file `key` for one object. The loader
  // hands out one record per key, and each object frees its own instance:
  // the key is forgotten at once, so a second object of the same file gets
  // a record of its own, as objects with instance files of their own do.
  static AI_tdst_Instance* OwnInstance(u32 key) {
    AI_tdst_Instance* instance = AI_LoadUniverseInstance(key);
    if (instance) LOA_DeleteAddress(instance);
    return instance;
  }

  // A plain object with a message box and no AI, freed with the test.
  OBJ_tdst_GameObject* Loose() {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Msg);
    loose_.push_back(o);
    return o;
  }

  // A soldier or a bird outside the collision world (the bigfile has the
  // enemy models), active in it for the models.
  OBJ_tdst_GameObject* LooseSoldier() { return LooseEnemy(enemytest::kSoldierInstance); }
  OBJ_tdst_GameObject* LooseEnemy(u32 instance) {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    o->pst_Behaviour->pst_AIInstance = OwnInstance(instance);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Ready;
    return o;
  }
  // Both enemy models loaded, as a level loads them before its scripts
  // run (the procedures resolve a model once per world load).
  void LoadEnemyModels() {
    LooseEnemy(enemytest::kSoldierInstance);
    LooseEnemy(enemytest::kBirdInstance);
  }

  WOR_tdst_World* World() {
    if (!world_) {
      world_ = WOR_World_New();
      WOR_World_Init(world_, 8, true);
    }
    return world_;
  }

  // Closes the world now, so its objects' removal reflexes run while the
  // loose objects they may read (bound under keys) still live.
  void CloseWorld() {
    if (world_) WOR_FreeWorld(world_);
    world_ = nullptr;
  }

  // One frame of the real AI pass over the world.
  u32 Step() { return AI_RunWorldObjects(World()); }

  // The loaded function record of a key.
  AI_tdst_Function* Function(u32 key) {
    AI_tdst_Model* m = Instance() ? Instance()->pst_Model.get() : nullptr;
    for (u32 i = 0; m && i < keys_.size() && i < m->ul_NbFunctions; ++i)
      if (keys_[i] == key) return m->ppst_Functions[i].get();
    return nullptr;
  }

  AI_tdst_Instance* Instance() const { return instances_.empty() ? nullptr : instances_[0]; }
  Tarvek_tdst_Vars* Vars() { return Tarvek_Vars(Instance()); }

  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* global_ = nullptr;
  u32 savedButtons_[2] = {};
  std::vector<AI_tdst_Instance*> instances_;
  // Files written into the bigfile beside the model's (set before Load).
  std::vector<std::pair<u32, std::vector<u8>>> extraFiles_;
  // Further files of the bigfile Load writes (other models and instances).
  std::function<void(bigtool::BigFileBuilder&)> extraWriter_;

 private:
  static void GiveZones(OBJ_tdst_GameObject* o) {
    auto* model = static_cast<COL_tdst_ZoneModel*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneModel)));
    model->uw_Refs = 1;
    model->uc_NbZones = 1;
    model->dst_Zones = static_cast<COL_tdst_Zone*>(MEM_AllocZeroed(sizeof(COL_tdst_Zone)));
    model->puc_NumberTable = static_cast<u8*>(MEM_AllocZeroed(COL_C_ZoneNumbers));
    for (u32 n = 0; n < COL_C_ZoneNumbers; ++n) model->puc_NumberTable[n] = n == 0 ? 0 : COL_C_NoZoneSlot;
    auto* sphere = static_cast<COL_tdst_SphereShape*>(MEM_AllocZeroed(sizeof(COL_tdst_SphereShape)));
    sphere->f_Radius = 0.5f;
    model->dst_Zones[0].uc_Type = COL_C_ZoneSphere;
    model->dst_Zones[0].p_Geometry = sphere;
    auto* set = static_cast<COL_tdst_ZoneSet*>(MEM_AllocZeroed(sizeof(COL_tdst_ZoneSet)));
    set->pst_Model = model;
    set->uc_NbZones = 1;
    set->p_Slots = static_cast<u32*>(MEM_AllocZeroed(4));
    set->p_Slots[0] = plat::PtrToWord(&model->dst_Zones[0]);
    set->uw_ActivationMask = 0xFFFF;
    set->pst_RefMatrix = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(sizeof(MATH_tdst_Matrix)));
    *set->pst_RefMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
    o->pst_Behaviour->pst_Collision->pst_Zones = set;
  }

  std::vector<AI_tdst_CompiledLink> links_;
  std::vector<u32> keys_;  // function keys in the model's order
  std::vector<OBJ_tdst_GameObject*> loose_;
  WOR_tdst_World* world_ = nullptr;
  i32 savedCounter_ = 0;
};

}  // namespace modtest
