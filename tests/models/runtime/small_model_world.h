// A world for the small level models compiled after the hero: instances of
// one model with its variables laid out by the model's layout, the real AI
// pass, the game's sound started on the null device with a few more events
// of the demo tone (so that plays can be told apart by event), the factory
// emptied around each test, and the pending-call listener.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "ai/interp/ai_factory.h"
#include "models/hero/hero_world.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace smalltest {

// Editor ids of the sound events a test's variables name.
constexpr u32 kSoundA = 0x11001u, kSoundB = 0x11002u, kSoundC = 0x11003u, kSoundD = 0x11004u, kSoundE = 0x11005u;
inline const std::vector<u32>& Sounds() {
  static const std::vector<u32> s = {kSoundA, kSoundB, kSoundC, kSoundD, kSoundE};
  return s;
}

class SmallModelWorld : public modtest::HeroWorld {
 protected:
  void SetUp() override {
    HeroWorld::SetUp();
    AI_FactoryReset(1);
  }
  void TearDown() override {
    AI_FactoryReset(1);
    sound_.reset();
    HeroWorld::TearDown();
  }

  // The sound on; from here on Played() sees the plays.
  void StartSound() {
    sound_ = std::make_unique<test::GameSound>(Sounds());
    ASSERT_TRUE(sound_->ok());
    sound_->NewPlays();
  }

  // The events of the plays started since the last call, oldest first, with
  // the category each play landed on ("event/category").
  std::vector<std::string> Played() {
    std::vector<std::string> out;
    for (i32 id : sound_->NewPlays()) {
      const SND_tdst_PlayingSound* s = SND_fn_pFindPlayingSound(id);
      if (!s) continue;
      std::string name = "?";
      for (u32 e : Sounds())
        if (s->p_Event == SNDI_EventOfEditorId(e)) name = std::to_string(e - 0x11000u);
      for (i32 c = 0; c < 3; ++c)
        if (s->l_Type == SNDI_TypeOfCategory(c)) {
          name += "/" + std::to_string(c);
          break;
        }
      out.push_back(name);
    }
    return out;
  }

  // Loads `instances` instances of the model with the initial words, the
  // rows as the link table and the tracks.
  void LoadModel(const MOD_tdst_Model& model, const std::map<std::string, std::vector<u32>>& initial,
                 const std::vector<modtest::Row>& rows, const u32 (&tracks)[5], int instances = 1,
                 const std::vector<u32>& plain = {}) {
    aitool::Vars v;
    std::string error;
    ASSERT_TRUE(aitool::LayoutVars(aitool::ModelLayout(model, initial), &v, &error)) << error;
    Load(v, rows, tracks, instances, plain);
    WOR_gi_LoadCounter = FreshLoadCounter();
    for (size_t i = 1; i < instances_.size(); ++i) objects_.push_back(Object(instances_[i]));
    objects_.insert(objects_.begin(), hero_);
  }

  // A message with the id, type and value sent into the object's box.
  static void Send(OBJ_tdst_GameObject* to, i32 id, i32 type, i32 value = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.i_Value = value;
    AI_EvalFunc_MSGSend_C(to, &m);
  }

  // Every message of the object's box, oldest first, taken out of it.
  static std::vector<AI_tdst_Message> Box(OBJ_tdst_GameObject* o) {
    std::vector<AI_tdst_Message> out;
    if (AI_tdst_MessageBox* box = AI_MessageBoxOf(o)) {
      for (i32 i = 0; i < box->i_Count; ++i) out.push_back(box->ast_Messages[i]);
      box->i_Count = 0;
    }
    return out;
  }

  std::unique_ptr<test::GameSound> sound_;
  std::vector<OBJ_tdst_GameObject*> objects_;  // one per instance, the first the fixture's object
  aitest::PendingCalls calls_;
};

}  // namespace smalltest
