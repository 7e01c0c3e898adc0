// The engine state every in-process run of the demo world sets and resets:
// the graphics types, the script globals, the world table, the recorder and
// the engine clock; with the game's link table (compiled models), with
// background loading off, as a new game (no hero progress kept from an
// earlier test's world), and with player 0's pad (a scripted controller
// bound by the demo's description of its pad) as each run asks.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/library/ai_obj.h"
#include "ai/library/ai_time.h"
#include "base/big_fixture.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/input/input.h"
#include "base/input/input_fixture.h"
#include "base/loader/loader.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "input/gamepads_writer.h"
#include "models/runtime/models.h"
#include "platform/input_scripted.h"

namespace test {

class DemoEngine : public bigtest::BigTest {
 protected:
  struct Options {
    bool linked = true;         // the game's link table installed
    bool staticLoading = true;  // background loading off
    bool newGame = true;        // progress forgotten, game time running again after
  };
  explicit DemoEngine(Options options) : options_(options) {}
  DemoEngine() : DemoEngine(Options{}) {}

  void SetUp() override {
    BigTest::SetUp();
    GDI_Init();  // the props' material and geometry types
    AI_InitGlobals();
    AI_ResetContext();
    if (options_.linked) {
      MOD_InstallLinkTable();  // as the game's module initialisation does
      MOD_ForgetBindings();
    }
    if (options_.staticLoading) LOA_gb_DynamicLoading = 0;
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_gpst_DisplayedWorld = nullptr;
    WOR_gb_FirstList = 1;
    WOR_InitWorldTable();
    // A new game: no hero progress kept from an earlier test's world.
    if (options_.newGame) AI_FactoryReset(1);
    VCR_gpst_Recorder = VCR_Create();
    ENG_gll_TimeMicro = 1000000;
  }
  void TearDown() override {
    BeforeClose();
    VCR_Destroy(VCR_gpst_Recorder);
    VCR_gpst_Recorder = nullptr;
    if (options_.staticLoading) LOA_gb_DynamicLoading = 1;
    WOR_CloseAllWorlds();
    WOR_FlushDeferredDeletions(1);
    WOR_FreeListTable();
    WorldsClosed();
    if (options_.newGame) {
      // A question the world asked (the save point's) pauses game time: the
      // next test starts with the clock running.
      while (AI_EvalFunc_TIMEResume_C() > 0) {
      }
      AI_gf_PausedTime = 0.0f;
    }
    if (options_.linked) {
      AI_SetCompiledLinks(nullptr, 0);
      MOD_ForgetBindings();
    }
    BigTest::TearDown();
  }
  // What a run releases before the worlds close, and after.
  virtual void BeforeClose() {
    if (padInstalled_) {
      INO_Close();
      INO_SetHost(nullptr);
      padInstalled_ = false;
    }
  }
  virtual void WorldsClosed() {}

  // Player 0's pad, the input host reading the demo's pad description (a
  // run sets the host's clock first where it needs to).
  void InstallPad() {
    input_.Install();
    pad_ = input_.AddJoystick(kVendor, kProduct);
    const std::string pads = tools::GamepadsFile({tools::DemoPad(kVendor, kProduct)});
    host_.hasGamepadFile = true;
    host_.gamepadFile.assign(pads.begin(), pads.end());
    INO_SetHost(&host_);
    INO_gul_Buttons = INO_gul_PrevButtons = 0;
    INO_Init(nullptr);
    INO_Update();
    padInstalled_ = true;
  }

  // The first stick forward by a ratio.
  void Forward(float ratio) { input_.JoyAxis(pad_, 1, static_cast<i32>(-ratio * 32768.0f)); }
  // The first stick: x to the right, y forward, each -1..1.
  void Stick(float x, float y) {
    input_.JoyAxis(pad_, 0, static_cast<i32>(x * 32767.0f));
    input_.JoyAxis(pad_, 1, static_cast<i32>(-y * 32767.0f));
  }

  // The loaded object under the key, or null.
  static OBJ_tdst_GameObject* Keyed(u32 key) {
    void* at = LOA_PosToAddress(BIG_KeyToPos(key));
    return at && at != LOA_NoAddress() ? static_cast<OBJ_tdst_GameObject*>(at) : nullptr;
  }
  static MATH_tdst_Vector Position(OBJ_tdst_GameObject* o) {
    MATH_tdst_Vector p;
    AI_EvalFunc_OBJGetPosition_C(o, &p);
    return p;
  }

  static constexpr i64 kFrame = 16667;
  static constexpr u16 kVendor = 0x1111, kProduct = 0x2222;
  plat::ScriptedInput input_;
  inputtest::FakeHost host_;
  u32 pad_ = 0;

 private:
  Options options_;
  bool padInstalled_ = false;
};

}  // namespace test
