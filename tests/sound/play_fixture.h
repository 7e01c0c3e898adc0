// The whole procedural core started on the recording sound device, with a
// sound type whose callbacks answer from a table of objects the test sets,
// a bank of our writer loaded, and the parameters the core hands to the
// resource layer recorded.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "data_fixture.h"
#include "sound/snd/snd_play.h"

namespace sndtest {

// What the type's callbacks answer for object handle i (0..15).
struct FakeObject {
  float position[3] = {0, 0, 0};
  i32 exists = 1;
  i32 state = 0;      // every state query
  float extra = 1.0f; // x of every extra
  i32 rollOff = 0;    // 1: the roll-off below is given
  float roll[4] = {1, -1, -1, -1};
  i32 calls = 0;      // position callback calls
  i32 layer[2][4] = {};  // MultiLayer parameter (mode 0) and switch (mode 1) i < 4
};
constexpr i32 kObjects = 16;
extern FakeObject g_objects[kObjects];
// Called by the position callback when set (after counting).
extern void (*g_onPosition)(i32 object);

struct SeenPar {
  i32 playId;
  i32 first;
  SND_tdst_SndPar params;
};

class PlayTest : public RendererTest {
 public:
  static std::vector<SeenPar> seen_;

 protected:
  // The engine on the recording device, or on the device the maker gives.
  explicit PlayTest(RDDeviceMaker maker = nullptr);
  ~PlayTest() override;
  // Writes the project "gamesnd" (bank mode, the set "set" of the bank "X")
  // and loads the set.
  void Load(const tools::SndBankDef& bank, tools::SndProjectDef project = BankProject({}));
  static SND_tdst_Event* Event(u32 editorId);
  i32 Play(u32 editorId, i32 object = 1) { return SND_fn_lPlayEventOnObject(object, type_, Event(editorId), 0); }
  // The per-frame step.
  static void Step() { SND_fn_vSynchroSound(); }
  // Fires n ticks of the renderer's mixing timer.
  static void Mix(int n);
  static std::vector<i32> ListedIds();
  // The parameters of the last update (or play) of a play id.
  static const SND_tdst_SndPar* Last(i32 playId);
  static u32 Updates(i32 playId);

  i32 type_ = -1;
  std::vector<tools::PackEntry> files_;
};

// Resources 0..: silences of the given lengths (seconds); their Play events
// get editor ids 0x1000 + i.
tools::SndBankDef SilenceBankOf(const std::vector<double>& seconds);

}  // namespace sndtest
