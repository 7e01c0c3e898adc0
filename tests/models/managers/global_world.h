// A world for the Global model: the gear world's hero and Global object (the
// object of key 0x4E000254, laid out by the Global model) and game-state
// object, a particle generator under every particle key the
// Global object names, and helpers that run its table routines.
#pragma once
#include <string>
#include <vector>

#include "models/runtime/track_run.h"
#include "ai/library/ai_gfx.h"
#include "effects/gfx/gfx.h"
#include "models/managers/global/global.h"
#include "models/hero/tarvek_gear_world.h"

namespace globaltest {

using V = MATH_tdst_Vector;

constexpr u32 kUpdateInput = 0xbb000039u;
constexpr u32 kMapChange = 0xbb00003bu;
constexpr u32 kHeroKey = 0xcc000431u;
constexpr u32 kExtraWeaponHit = 0x2e005836u;
// Every particle object the set-up function names.
constexpr u32 kParticles[] = {0x2e004f22u, 0x2e004f59u, 0x2e00587au, 0x2e005865u, 0x2e0104fbu,
                              0x2e010502u, 0x2e00584cu, 0x2e005831u, 0x2e00586fu, 0x2e004f2du,
                              0x2e010ecfu, 0x2e010ecdu, 0x2e010ecau, 0x2e004f38u, kExtraWeaponHit};

class GlobalWorld : public geartest::GearWorld {
 protected:
  std::vector<u32> ExtraKeys() override {
    std::vector<u32> keys = GearWorld::ExtraKeys();
    for (u32 k : kParticles)
      if (k != 0x2e004f22u && k != 0x2e010ecfu) keys.push_back(k);  // bound by the gear world's own list
    keys.push_back(kHeroKey);
    return keys;
  }
  std::vector<u32> ExtraFunctions() const override { return {geartest::kDeathFunction, kUpdateInput, kMapChange}; }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    GearWorld::AddFiles(b);
    for (u32 k : {0x2e004f22u, 0x2e010ecfu}) b.AddFile(k, bigtool::Bytes{0, 0, 0, 0});
  }

  void SetUp() override {
    GearWorld::SetUp();
    for (u32 k : kParticles) {
      OBJ_tdst_GameObject* o = Emitter();
      particles_.push_back(o);
      Bind(k, o);
    }
    Bind(kHeroKey, hero_);
    // The references cached so far go: the Global model resolves them anew.
    WOR_gi_LoadCounter = FreshLoadCounter();
    calls_.Clear();
    Now(10.0f);
  }

  Global_tdst_Vars* G() { return Global_Vars(global_->pst_Behaviour->pst_AIInstance.get()); }
  OBJ_tdst_GameObject* Particles(u32 key) {
    for (size_t i = 0; i < std::size(kParticles); ++i)
      if (kParticles[i] == key) return particles_[i];
    return nullptr;
  }
  // Elements added to the generator of the key's particle object.
  i32 Added(u32 key) { return Sources(Particles(key))->l_NbSources - 1; }
  i32 AddedAll() {
    i32 n = 0;
    for (u32 k : kParticles) n += Added(k);
    return n;
  }
  // The matrix of the latest element of the key's object.
  const MATH_tdst_Matrix& Latest(u32 key) {
    GRO_tdst_ParticleSources* s = Sources(Particles(key));
    return s->dst_Source[s->l_NbSources - 1].st_Matrix;
  }

  // A table routine run on the Global object's track 1 as the AI pass would.
  int RunGlobal(int (*routine)()) { return RunOnTrack(global_, 1, routine); }
  // One run of the per-frame function, `dt` seconds after the previous one.
  int Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    ENG_gf_FrameTime = dt;
    return RunGlobal(Global_fn_UpdateInput);
  }

  std::vector<std::string> Named(const std::string& name) { return calls_.Named(name); }

  std::vector<OBJ_tdst_GameObject*> particles_;
};

}  // namespace globaltest
