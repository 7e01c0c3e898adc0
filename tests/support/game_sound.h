// The game's sound started for real (SNDI_Init) in a fresh folder holding
// the demo's sound package, on OpenAL Soft's null output, with the demo
// world list's bank set loaded: the tone's Play event (tools::kDemoToneEvent,
// an editor id) plays. Everything is stopped and put back at the end.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/temp_dir.h"

namespace test {

class GameSound {
 public:
  // moreEvents: editor ids that play the tone too.
  explicit GameSound(const std::vector<u32>& moreEvents = {});
  ~GameSound();
  GameSound(const GameSound&) = delete;
  GameSound& operator=(const GameSound&) = delete;
  // The sound is on and the bank set loaded.
  bool ok() const { return ok_; }
  // The plays started since the last call, oldest first.
  std::vector<i32> NewPlays();
  // The same, counting only the plays of that event (an editor id); the
  // others are seen too.
  std::vector<i32> NewPlays(u32 editorId);

 private:
  TempDir dir_;
  std::string old_;
  u8 saved_[3] = {};
  u32 bankSet_ = 0;
  bool ok_ = false;
  std::vector<i32> seen_;
};

}  // namespace test
