// The demo world run in-process through the game step, as the game runs it:
// the demo bigfile with the game's link table, player 0 on a scripted
// controller bound by the demo's description of its pad, and the keyboard.
// Frames of any length; the input host's clock follows the game's.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "e2e/input_clock.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "base/loader/loader.h"
#include "demo/demo_global.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "input/gamepads_writer.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/crt.h"
#include "platform/input_scripted.h"
#include "support/demo_engine.h"

namespace demohero {

class DemoHeroWorld : public test::DemoEngine {
 protected:
  void SetUp() override {
    DemoEngine::SetUp();
    // The same draws in every world, whichever tests ran before.
    plat::SRand(1);
    // The input layer keeps state across runs (the attack button's hold):
    // its clock goes on from where the previous test left it.
    host_.now = HostClock();
    InstallPad();
  }

  // The demo game's first two frames (the universe script loads the demo
  // world list; the first collision pass finds the hero's ground); the hero.
  OBJ_tdst_GameObject* Start() {
    // Seen from the fixed eye unless a test asks for the game's camera: the
    // hero's moves are checked along the axes of that view.
    tools::SetDemoFixedView(fixedView_);
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
    tools::SetDemoFixedView(false);
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frame();
    Frame();
    return Loaded(tools::kDemoTarvek);
  }
  static OBJ_tdst_GameObject* Loaded(u32 key) { return Keyed(key); }
  static AI_tdst_Instance* Instance(OBJ_tdst_GameObject* o) {
    return o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
  }
  // The game-state variables: the universe instance's, which the demo's
  // game-state key names.
  static u8* GameState() {
    AI_tdst_Instance* universe = AIC_GetObjectInstance(MOD_ResolveObject(tools::kDemoGameState));
    return universe && universe == AI_gpst_UniverseInstance ? universe->pc_VarsBuffer.get() : nullptr;
  }

  // One frame of the main loop of `micro` microseconds: the pad polled, the
  // game step, the recorder's sampling.
  void Frame(i64 micro = kFrame) {
    ENG_gll_FrameMicro = micro;
    ENG_gll_TimeMicro += micro;
    ENG_gf_GameTime = static_cast<float>(static_cast<double>(ENG_gll_TimeMicro) * 1e-6);
    ENG_gf_FrameTime = static_cast<float>(micro) * 1e-6f;
    host_.now = HostClock() += static_cast<float>(micro) * 1e-6f;
    INO_Update();
    ENG_GameStep(nullptr);
    if (VCR_IsRecording()) VCR_Update();
  }
  static float& HostClock() { return e2etest::InputHostClock(); }

  static MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector s;
    AI_EvalFunc_OBJGetSight_C(o, &s);
    return s;
  }


  bool fixedView_ = true;
};

}  // namespace demohero
