// A world for the sand birds: birds of the bird model (the fixture's object
// is the first), the hero under his key with his variables, each bird with
// an action kit of 40 actions that can be played and finished, the real AI
// pass and the pending-call listener; fixed frame time and seeded draws.
#pragma once
#include <string>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "models/enemies/creature_world.h"
#include "models/enemies/sand_bird/sand_bird.h"
#include "models/managers/arena_manager/arena_manager.h"
#include "models/enemies/sand_man_blade.h"

namespace birdtest {

using creaturetest::kHeroKey;
using Vec = MATH_tdst_Vector;
// The arena manager the birds can take as their path provider.
constexpr u32 kArenaModel = 0x6E3B0001u, kArenaVars = 0x6E3B0002u, kArenaInstance = 0x6E3B0003u;

inline std::vector<modtest::Row> Rows() {
  return {{SANDBIRD_C_KeyInit, MOD_Native<SandBird_Init>},
          {SANDBIRD_C_KeyJoinActorList, MOD_Native<SandBird_JoinActorList>},
          {SANDBIRD_C_KeyLeaveActorLists, MOD_Native<SandBird_LeaveActorLists>},
          {SANDBIRD_C_KeyFlyToWaypoint, MOD_Native<SandBird_bhv_FlyToWaypoint>},
          {SANDBIRD_C_KeyPerchIdle, MOD_Native<SandBird_bhv_PerchIdle>},
          {SANDBIRD_C_KeyUpdate, MOD_Native<SandBird_Update>},
          {SANDBIRD_C_KeyFallDead, MOD_Native<SandBird_bhv_FallDead>},
          {SANDBIRD_C_KeyEndDeath, MOD_Native<SandBird_bhv_EndDeath>},
          {SANDBIRD_C_KeyReadMessages, MOD_Native<SandBird_ReadMessages>},
          {SANDBIRD_C_KeyCloseIn, MOD_Native<SandBird_bhv_CloseIn>},
          {SANDBIRD_C_KeyDive, MOD_Native<SandBird_bhv_Dive>},
          {SANDBIRD_C_KeyApproach, MOD_Native<SandBird_bhv_Approach>},
          {SANDBIRD_C_KeyDestroyLater, MOD_Native<SandBird_bhv_DestroyLater>},
          {SANDBIRD_C_KeyTakeOffDelay, MOD_Native<SandBird_bhv_TakeOffDelay>},
          {SANDBIRD_C_KeyReportOnly, MOD_Native<SandBird_ReportOnly>},
          {SANDBIRD_C_KeyHoverAttack, MOD_Native<SandBird_bhv_HoverAttack>},
          {SANDBIRD_C_KeyDiveMissed, MOD_Native<SandBird_bhv_DiveMissed>},
          {SANDBIRD_C_KeyHurtReaction, MOD_Native<SandBird_bhv_HurtReaction>},
          {SANDBIRD_C_KeyGetUp, MOD_Native<SandBird_bhv_GetUp>},
          {SANDBIRD_C_KeyLieOnGround, MOD_Native<SandBird_bhv_LieOnGround>},
          {SANDBIRD_C_KeyRetrieved, MOD_Native<SandBird_bhv_Retrieved>},
          {SANDBIRD_C_KeyKnockedDown, MOD_Native<SandBird_bhv_KnockedDown>},
          {SANDBIRD_C_KeyRepulsed, MOD_Native<SandBird_bhv_Repulsed>},
          {SANDBIRD_C_KeyRetrievedStanding, MOD_Native<SandBird_bhv_RetrievedStanding>},
          {SANDBIRD_C_KeyWallingAttackEnd, MOD_Native<SandBird_bhv_WallingAttackEnd>},
          {SANDBIRD_C_KeyDeadOnGround, MOD_Native<SandBird_bhv_DeadOnGround>},
          {SANDBIRD_C_KeySpawnDeathDouble, MOD_Native<SandBird_bhv_SpawnDeathDouble>},
          {SANDBIRD_C_KeyChase, MOD_Native<SandBird_bhv_Chase>},
          {SANDBIRD_C_KeyWallAttack, MOD_Native<SandBird_bhv_WallAttack>},
          {SANDBIRD_C_KeyPerchProbe, MOD_Native<SandBird_bhv_PerchProbe>},
          {SANDBIRD_C_KeyPerchPoke, MOD_Native<SandBird_bhv_PerchPoke>},
          {SANDBIRD_C_KeyStepBack, MOD_Native<SandBird_bhv_StepBack>},
          {SANDBIRD_C_KeyPoked, MOD_Native<SandBird_bhv_Poked>}};
}

class BirdWorld : public creaturetest::CreatureWorld {
 protected:
  // `birds` birds and the hero (at the origin).
  void Build(int birds) {
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      aitool::Vars v;
      std::string error;
      EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(ARENA_gst_Model, {}), &v, &error)) << error;
      b.AddFile(kArenaVars, aitool::VarsFile(v));
      b.AddFile(kArenaModel, aitool::ModelFile({{kArenaVars, ".ova"}}));
      b.AddFile(kArenaInstance, aitool::InstanceFile(kArenaModel, 0));
    };
    LoadWithHero(SANDBIRD_gst_Model, Rows(), birdTracks_, birds);
    birds_ = objects_;
    Start(7);
    // Kits of 40 actions, item flag 1 on every item.
    for (OBJ_tdst_GameObject* b : birds_) creaturetest::GiveKit(b, 40, 1);
    calls_.Clear();
  }

  // An enabled arena manager around the hero, its places laid out with the
  // offset, with one zone (from min to max).
  OBJ_tdst_GameObject* Arena(Vec offset, Vec min, Vec max) {
    OBJ_tdst_GameObject* a = Object(OwnInstance(kArenaInstance));
    SetInt(a, ARENA_C_Enabled, 1);
    SetObj(a, ARENA_C_Hero, heroObject_);
    SetVector(a, ARENA_C_PlaceOffset, offset);
    SetObj(a, ARENA_C_Zones, modtest::HeroWorld::Box(min, max));
    return a;
  }

  // The object and its stored position.
  static void Put(OBJ_tdst_GameObject* o, Vec p) {
    Place(o, p);
    SetVector(o, SandBirdVar::v_Position, p);
  }

  // A collision report of the object this frame, its normal straight up.
  void Report(OBJ_tdst_GameObject* o, u32 flags, OBJ_tdst_GameObject* other = nullptr) {
    CreatureWorld::Report(o, flags, Vec{0.0f, 0.0f, 1.0f}, other);
  }

  u32 birdTracks_[5] = {0, 0, 0, 0, 0};
  std::vector<OBJ_tdst_GameObject*> birds_;
};

}  // namespace birdtest
