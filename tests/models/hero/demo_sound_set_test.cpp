// The demo world's sound set, loaded from the demo bigfile through the
// normal loading path with the game's link table: its one sound plays on the
// object once as the world starts, and its play track stops.
#include <gtest/gtest.h>

#include <memory>

#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "support/demo_engine.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loader.h"
#include "demo/demo_sound_set.h"
#include "demo/demo_tree.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "models/runtime/models.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace demo_sound_set_test {

namespace {

class DemoSoundSet : public test::DemoEngine {
 protected:
  DemoSoundSet() : DemoEngine({.linked = true, .staticLoading = true, .newGame = false}) {}
  void SetUp() override {
    DemoEngine::SetUp();
    sound_ = std::make_unique<test::GameSound>(std::vector<u32>{tools::kDemoSoundSetEvent});
  }
  void WorldsClosed() override { sound_.reset(); }
  static void Frame() {
    constexpr i64 kFrame = 16667;
    ENG_gll_FrameMicro = kFrame;
    ENG_gll_TimeMicro += kFrame;
    ENG_gf_GameTime = static_cast<float>(static_cast<double>(ENG_gll_TimeMicro) * 1e-6);
    ENG_gf_FrameTime = kFrame * 1e-6f;
    ENG_GameStep(nullptr);
  }
  // The plays of the set's event since the last call, each on an object.
  i32 SetPlays(OBJ_tdst_GameObject* on) {
    i32 n = 0;
    for (i32 id : sound_->NewPlays()) {
      const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
      if (s && s->p_Event == SNDI_EventOfEditorId(tools::kDemoSoundSetEvent)) {
        EXPECT_EQ(s->l_Object, static_cast<i32>(plat::PtrToWord(on)));
        ++n;
      }
    }
    return n;
  }

  std::unique_ptr<test::GameSound> sound_;
};

TEST_F(DemoSoundSet, PlaysOnceAsTheWorldStarts) {
  ASSERT_TRUE(sound_->ok());
  OpenBytes(bigtest::ToString(tools::DemoBigfile()));
  WOR_LoadFirstWorld(BIG_FirstWorldKey());
  Frame();
  void* at = LOA_PosToAddress(BIG_KeyToPos(tools::kDemoSoundSet));
  ASSERT_TRUE(at && at != LOA_NoAddress());
  auto* set = static_cast<OBJ_tdst_GameObject*>(at);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(SetPlays(set), 1);
  AI_tdst_Instance* instance = set->pst_Behaviour->pst_AIInstance;
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->apst_Tracks[2].get(), nullptr);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(SetPlays(set), 0);
}

}  // namespace

}  // namespace demo_sound_set_test
