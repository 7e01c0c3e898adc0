// The demo world run in-process with the game's link table, frame by frame
// as the main loop runs it (the interface, a re-initialisation asked for,
// the pad, the game step, the recorder), with a scripted pad: for tests of
// the in-game interface and the heads-up display in the demo world.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/clock/stopwatch.h"
#include "base/system/clock.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "base/loader/loader.h"
#include "demo/demo_interface.h"
#include "e2e/input_clock.h"
#include "effects/gfx/gfx_screen_set.h"
#include "models/managers/game_interface/game_interface.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "frontend/menu/pc_menu.h"
#include "gfx/gdi/gdi.h"
#include "input/gamepads_writer.h"
#include "menu/igm/igm_manager.h"
#include "demo/demo_global.h"
#include "models/managers/menus/menus.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"
#include "platform/input_scripted.h"
#include "support/demo_engine.h"

namespace demotest {

class DemoInterfaceRun : public test::DemoEngine {
 protected:
  void SetUp() override {
    DemoEngine::SetUp();
    IGM_DestroyManager();
    IGM_gp_Manager = new IGM_Manager();
    // The interface's clocks (its fades, its actions' delays) follow the
    // frames, as they follow real time in the running game.
    Stopwatch::SetTickSource(+[] { return Ticks(); });
    // The input host's clock goes on from where the previous test left it
    // (the input layer keeps a button's hold from one run to the next).
    host_.now = e2etest::InputHostClock();
    InstallPad();
  }
  void BeforeClose() override {
    DemoEngine::BeforeClose();
    Stopwatch::SetTickSource(nullptr);
  }
  void WorldsClosed() override {
    delete IGM_gp_Manager;
    IGM_gp_Manager = nullptr;
  }

  void Start() {
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    // A second for the world to settle (the interface's set-up waits half
    // of it).
    Frames(60);
    hero_ = Keyed(tools::kDemoTarvek);
    menu_ = Keyed(tools::kDemoInterface);
    hud_ = Keyed(tools::kDemoHud);
  }
  // Frames of the main loop: the interface, a re-initialisation asked for
  // during the last frame, the pad, the game step, the recorder.
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      if (WOR_gb_ResetRequest) {
        // As inside the main loop: the start reflexes run again.
        ENG_gb_LoopRunning = 1;
        ENG_ApplyWorldListChanges();
        ENG_gb_LoopRunning = 0;
        ++resets_;
      }
      WOR_gb_ResetRequest = 0;
      ENG_gll_FrameMicro = kFrame;
      ENG_gll_TimeMicro += kFrame;
      Ticks() += static_cast<u64>(kFrame) * zor::Clock::GetInstance()->GetTicksPerMicrosecond();
      ENG_gf_GameTime = static_cast<float>(static_cast<double>(ENG_gll_TimeMicro) * 1e-6);
      ENG_gf_FrameTime = kFrame * 1e-6f;
      host_.now = e2etest::InputHostClock() += kFrame * 1e-6f;
      INO_Update();
      IGM_gp_Manager->Update();
      ENG_GameStep(nullptr);
      if (VCR_IsRecording()) VCR_Update();
      WOR_FlushDeferredDeletions(0);
      ++frames_;
    }
  }
  // Frames until the condition holds, at most n; whether it held.
  template <class F>
  bool FramesUntil(i32 n, F done) {
    for (i32 i = 0; i < n; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // The game-state variables (the universe instance's) and one of their
  // words.
  static u8* GameState() {
    AI_tdst_Instance* universe = AIC_GetObjectInstance(MOD_ResolveObject(tools::kDemoGameState));
    return universe && universe == AI_gpst_UniverseInstance ? universe->pc_VarsBuffer.get() : nullptr;
  }
  static i32 State(u32 at) { return MOD_GetInt(GameState(), at); }
  // Message 50 of the type and value, as the menus' actions post them.
  static void Send(OBJ_tdst_GameObject* to, i32 type, i32 value) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = 50;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(to, &m);
  }
  // The object is one of the container world's.
  static bool InContainer(OBJ_tdst_GameObject* o) {
    WOR_tdst_World* w = WOR_gpst_ContainerWorld;
    return o && w && w->st_AllObjects.pul_Base && TAB_KeyTable_Find(&w->st_AllObjects, plat::PtrToWord(o));
  }

  i32 Menu(u32 at) const { return MOD_GetInt(menu_->pst_Behaviour->pst_AIInstance->pc_VarsBuffer.get(), at); }
  Tarvek_tdst_Vars* Hero() { return Tarvek_Vars(hero_->pst_Behaviour->pst_AIInstance.get()); }
  // The game-over page is up (opening or shown: its fades run on the
  // interface's own clock) on top of the interface's pages.
  bool GameOverShown() const {
    IGM_Page* top = IGM_gp_Manager->GetTopPage();
    return top && top == IGM_gp_Manager->GetPage(Menu(menus::kGameOverPage)) &&
           (top->m_State == IGM_C_PageOpening || top->m_State == IGM_C_PageShown);
  }
  // Off the world: below the floor, far below the height that ends a fall.
  void ThrowOff() {
    const MATH_tdst_Vector below{0.0f, 0.0f, -260.0f};
    AI_EvalFunc_OBJSetPosition_C(hero_, &below);
  }

  // The stopwatches' counter: it goes on from test to test, never back.
  static u64& Ticks() {
    static u64 s_ticks = 1;
    return s_ticks;
  }
  OBJ_tdst_GameObject* hero_ = nullptr;
  OBJ_tdst_GameObject* menu_ = nullptr;
  OBJ_tdst_GameObject* hud_ = nullptr;
  i32 resets_ = 0;
  i64 frames_ = 0;
};

}  // namespace demotest
