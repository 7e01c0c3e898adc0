// The hero world of the weapon, attack, death, placement and health tests:
// the body world's visuals and four type-23 carriers, plus the hero with an
// action kit and a bone on channel 18, the sword display object (a bone on
// channel 0 and a kit of its own), two hands, the two weapons, three weapon
// slot objects with a zone set and a trail modifier each, the four trail
// objects, the objects the procedures name by key, the dying function among
// the model's functions, and a recorder of the calls made to procedures of
// later work.
#pragma once
#include <cstdio>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "modifiers/mdf/mdf_drawing.h"
#include "ai/ai_pending_calls.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_obj.h"
#include "collision/col/broad_phase.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "gfx/gro/gro.h"
#include "gfx/gro/particle.h"
#include "models/managers/actor_manager/actor_manager.h"
#include "models/managers/menus/menus.h"
#include "models/hero/tarvek/tarvek.h"
#include "ai/library/ai_time.h"
#include "platform/p32.h"
#include "models/level/emitter_objects.h"
#include "models/hero/tarvek_body_world.h"
#include "models/enemies/soldier_files.h"

namespace geartest {

using leaftest::V;

constexpr u32 kSwordDisplay = 0x3f000e2fu;
constexpr u32 kTrails[4] = {0x2e010525u, 0x2e01051bu, 0x2e010528u, 0x2e01051cu};
constexpr u32 kDispatcher = 0x08002717u;
constexpr u32 kActorManager = 0x080003b6u;
constexpr u32 kStrikeView = 0x13006c13u;
constexpr u32 kInterface = 0x0e00027fu;
constexpr u32 kHealingEffect = 0x2e005825u;
constexpr u32 kGameState = 0xcc00008eu;
constexpr u32 kFootprint = 0x3300014au;
constexpr u32 kMenu = 0x0e0001f6u;  // the interface object whose menu screen opens
constexpr u32 kDeathFunction = 0xbb000017u;
constexpr u32 kGameStateModel = 0x6E400000u, kGameStateVars = 0x6E400001u, kGameStateInstance = 0x6E400002u;
constexpr u32 kMenuModel = 0x6E400004u, kMenuVars = 0x6E400005u, kMenuInstance = 0x6E400006u;

class GearWorld : public bodytest::BodyWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = {bodytest::kOverlayObject, bodytest::kGlowObject, kSwordDisplay, kDispatcher,
                             kActorManager, kStrikeView, kInterface, kHealingEffect, kGameState, kFootprint,
                             kMenu};
    keys.insert(keys.end(), std::begin(kTrails), std::end(kTrails));
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override { return {kDeathFunction}; }
  // The game-state object: an int at every word up to byte 320.
  void AddFiles(bigtool::BigFileBuilder& b) override {
    BodyWorld::AddFiles(b);
    std::vector<aitool::LayoutVar> ints;
    for (u32 at = 0; at <= 320; at += 4) ints.push_back({"gs" + std::to_string(at), at, 33, {}, {}});
    std::string error;
    aitool::Vars gs;
    EXPECT_TRUE(aitool::LayoutVars(ints, &gs, &error)) << error;
    b.AddFile(kGameStateVars, aitool::VarsFile(gs));
    b.AddFile(kGameStateModel, aitool::ModelFile({{kGameStateVars, ".ova"}}));
    b.AddFile(kGameStateInstance, aitool::InstanceFile(kGameStateModel, 0));
    // The interface object: the interface model's variables, no pages.
    aitool::Vars menu;
    EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(MENUS_gst_Model, {}), &menu, &error)) << error;
    b.AddFile(kMenuVars, aitool::VarsFile(menu));
    b.AddFile(kMenuModel, aitool::ModelFile({{kMenuVars, ".ova"}}));
    b.AddFile(kMenuInstance, aitool::InstanceFile(kMenuModel, 0));
    enemytest::AddRegistryModel(b);
    soldiertest::WriteHub(b);
  }

  void SetUp() override {
    BodyWorld::SetUp();
    calls_.Clear();
    Tarvek_tdst_Vars* v = Vars();
    heroBone_ = Skeleton(hero_, 18);
    display_ = Loose();
    displayBone_ = Skeleton(display_, 0);
    Bind(kSwordDisplay, display_);
    hand1_ = Loose();
    hand2_ = Loose();
    v->o_Hand1.Set(hand1_);
    v->o_Hand2.Set(hand2_);
    main_ = Loose();
    second_ = Loose();
    v->o_MainWeapon.Set(main_);
    v->o_SecondWeapon.Set(second_);
    for (i32 i = 0; i < 3; ++i) {
      zoneSlots_[i] = Object(nullptr);
      AI_EvalFunc_COLSetZDEActivation_C(zoneSlots_[i], 0, 0x08);
      v->ao_WeaponZoneSlots[i].Set(zoneSlots_[i]);
      trailSlots_[i] = Loose();
      trailMods_[i] = AddModifier(trailSlots_[i], MDF_C_Type_Trail);
      v->ao_WeaponTrailSlots[i].Set(trailSlots_[i]);
    }
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GRO_ParticleGeneratorRegister();
    savedSourceId_ = GRO_gl_ParticleSourceId;
    for (i32 i = 0; i < 4; ++i) {
      trails_[i] = Emitter();
      Bind(kTrails[i], trails_[i]);
    }
    for (u32 key : {kDispatcher, kActorManager, kInterface, kStrikeView, kHealingEffect, kFootprint}) {
      OBJ_tdst_GameObject* o = key == kHealingEffect || key == kFootprint ? Emitter() : Loose();
      // The actor registry is a real one: the hero's queries answer from
      // the actors registered in it.
      if (key == kActorManager) {
        o->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
        o->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(enemytest::kRegistryInstance);
      }
      keyed_.push_back(o);
      Bind(key, o);
    }
    gameState_ = Object(AI_LoadUniverseInstance(kGameStateInstance));
    Bind(kGameState, gameState_);
    LoadEnemyModels();
    // Outside the world: it takes no part in collisions.
    menu_ = Loose();
    menu_->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    menu_->pst_Behaviour->pst_AIInstance = AI_LoadUniverseInstance(kMenuInstance);
    Bind(kMenu, menu_);
    GRO_GeometryRegister();
  }
  void TearDown() override {
    // The trail modifiers are the body world's blocks: freed by it alone.
    for (OBJ_tdst_GameObject* o : trailSlots_) o->pst_Behaviour->pst_Modifiers = nullptr;
    keyed_.clear();
    emitters_.Clear();
    GRO_gl_ParticleSourceId = savedSourceId_;
    std::memset(GRO_gaul_ParticlePoolBits, 0, sizeof GRO_gaul_ParticlePoolBits);
    GFX_DestroyList(&World()->pst_GFXList);
    GFX_FreeSharedGeometry();
    for (OBJ_tdst_GameObject* o : animated_) {
      ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
      a->pst_Skeleton = nullptr;
      MEM_Free(a->st_Shape.pst_Shape.get());
      a->st_Shape.pst_Shape = nullptr;
      a->pst_CurrentAction = nullptr;
      MEM_Free(a->pst_ActionKit.get());
      a->pst_ActionKit = nullptr;
    }
    animated_.clear();
    for (GRP_tdst_Group* g : skeletons_) GRP_FreeGroupTable(g);
    skeletons_.clear();
    BodyWorld::TearDown();
  }

  // The object with an action kit of empty slots and a skeleton of one bone
  // on the channel; the bone.
  OBJ_tdst_GameObject* Skeleton(OBJ_tdst_GameObject* o, u8 channel) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    constexpr u32 n = 700;  // the fight actions reach 618
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    a->pst_ActionKit = kit;
    if (!a->apst_Layers[0].pst_Layer) a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
    GRP_tdst_Group* skeleton = GRP_Create();
    OBJ_tdst_GameObject* bone = Loose();
    GRP_AddObject(skeleton, bone);
    ANI_tdst_Shape* shape = ANI_CreateShape();
    shape->auc_Channel[0] = channel;
    a->pst_Skeleton = skeleton;
    a->st_Shape.pst_Shape = shape;
    skeletons_.push_back(skeleton);
    animated_.push_back(o);
    return bone;
  }

  // An object whose visual is a particle generator with its list of
  // sources (up to 8 particles).
  OBJ_tdst_GameObject* Emitter() { return emitters_.Make(8); }
  static GRO_tdst_ParticleSources* Sources(OBJ_tdst_GameObject* o) { return GRO_ObjectGetParticleSources(o); }
  static GRO_tdst_ParticleGenerator* Generator(OBJ_tdst_GameObject* o) { return GRO_ObjectGetParticleGenerator(o); }

  static i32 ActionOf(OBJ_tdst_GameObject* o) { return OBJ_pst_GetAnim(o)->uw_CurrentAction; }
  static OBJ_tdst_GameObject* Father(OBJ_tdst_GameObject* o) { return AI_EvalFunc_OBJGetFather_C(o); }
  static MATH_tdst_Matrix* Local(OBJ_tdst_GameObject* o) { return OBJ_GetLocalMatrix(o); }
  static V Pos(OBJ_tdst_GameObject* o) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }
  static void Put(OBJ_tdst_GameObject* o, V p) { AI_EvalFunc_OBJSetPosition_C(o, &p); }
  static V SightOf(OBJ_tdst_GameObject* o) {
    V s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }
  // A graphic effect of the hero (the kind the time powers use) and one of
  // its int parameters.
  i32 Effect() { return AI_EvalFunc_GFXCreate_C(hero_, 26); }
  i32 EffectParam(i32 id, i32 parameter) {
    return GFX_GetIntParam(World()->pst_GFXList, static_cast<u16>(id), parameter);
  }
  static bool ZoneOn(OBJ_tdst_GameObject* o) { return (AI_EvalFunc_COLGetZDEActivation_C(o) & 0x08) != 0; }
  bool TrailOn(i32 slot) const { return !Inactive(trailMods_[slot]); }
  static std::string Word(const void* p) { return std::to_string(plat::PtrToWord(p)); }
  // An answer of a least form that gives an object: its word.
  void AnswerObject(const std::string& call, OBJ_tdst_GameObject* o) {
    calls_.Answer(call, static_cast<double>(plat::PtrToWord(o)));
  }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls_.calls)
      if (c == call) return true;
    return false;
  }
  // An enemy that the hero's rays meet (a 1 x 1 x 2 box on its spot), with
  // a message box, standing at the place and registered with the actor
  // registry among the enemies. It runs the soldier's model (the bird's
  // with `bird`).
  OBJ_tdst_GameObject* Enemy(V at, bool bird = false) {
    OBJ_tdst_GameObject* o = Box(V{-0.5f, -0.5f, 0.0f}, V{0.5f, 0.5f, 2.0f}, OBJ_C_IdentityFlag_Msg);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    o->pst_Behaviour->pst_AIInstance = OwnInstance(bird ? enemytest::kBirdInstance : enemytest::kSoldierInstance);
    Put(o, at);
    Actor_Manager_AddActor(Keyed(kActorManager), 1, o);
    return o;
  }
  // The object keyed as the actor list made a real one: it runs the actor
  // list's model with its own variables, which the hero's calls on it write.
  OBJ_tdst_GameObject* RealActorList() {
    OBJ_tdst_GameObject* list = Keyed(kDispatcher);
    list->ul_IdentityFlags |= OBJ_C_IdentityFlag_AI;
    list->pst_Behaviour->pst_AIInstance = OwnInstance(soldiertest::kHubInstance);
    return list;
  }
  static i32 ListInt(OBJ_tdst_GameObject* list, u32 at) { return MOD_GetInt(soldiertest::HubVars(list), at); }
  static u32 ListWord(OBJ_tdst_GameObject* list, u32 at) { return MOD_GetObjectWord(soldiertest::HubVars(list), at); }

  // The keyed object of a key.
  OBJ_tdst_GameObject* Keyed(u32 key) const {
    const u32 keys[] = {kDispatcher, kActorManager, kInterface, kStrikeView, kHealingEffect, kFootprint};
    for (size_t i = 0; i < keyed_.size(); ++i)
      if (keys[i] == key) return keyed_[i];
    return nullptr;
  }

  // Whether the interface's game-over page was asked for since the last
  // call; the interface's state and the game's pause are taken back.
  bool TakeMenuOpen() {
    u8* vars = menu_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get();
    const bool opened = MOD_GetInt(vars, menus::kOpenedByScript) != 0;
    MOD_SetInt(vars, menus::kOpenedByScript, 0);
    MOD_SetInt(vars, menus::kMenuOpen, 0);
    while (AI_EvalFunc_TIMEResume_C() > 0) {
    }
    AI_gf_PausedTime = 0.0f;
    return opened;
  }

  // The game-state object's int at a byte position.
  i32 GameState(u32 at) { return MOD_GetInt(gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  void SetGameState(u32 at, i32 value) {
    MOD_SetInt(gameState_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at, value);
  }

  aitest::PendingCalls calls_;
  OBJ_tdst_GameObject* gameState_ = nullptr;
  OBJ_tdst_GameObject* menu_ = nullptr;
  OBJ_tdst_GameObject* heroBone_ = nullptr;
  OBJ_tdst_GameObject* display_ = nullptr;
  OBJ_tdst_GameObject* displayBone_ = nullptr;
  OBJ_tdst_GameObject *hand1_ = nullptr, *hand2_ = nullptr;
  OBJ_tdst_GameObject *main_ = nullptr, *second_ = nullptr;
  OBJ_tdst_GameObject* zoneSlots_[3] = {};
  OBJ_tdst_GameObject* trailSlots_[3] = {};
  MDF_tdst_Modifier* trailMods_[3] = {};
  OBJ_tdst_GameObject* trails_[4] = {};
  std::vector<OBJ_tdst_GameObject*> keyed_;

 private:
  EmitterObjects emitters_;
  i32 savedSourceId_ = 2;
  std::vector<OBJ_tdst_GameObject*> animated_;
  std::vector<GRP_tdst_Group*> skeletons_;
};

}  // namespace geartest
