// The sound data loaders on the recording device: the tool layer started,
// the sound packages written into the test's folder, the master directory
// "sound/", the SNDTOC and project settings ready.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer_fixture.h"
#include "sound/sound_data_writer.h"

namespace sndtest {

class SoundDataTest : public RendererTest {
 protected:
  SoundDataTest();
  ~SoundDataTest() override;
  // Writes the main package (files under "sound/") and, when given, the
  // local one; closes the packages so the next use opens them again.
  void Write(const std::vector<tools::PackEntry>& files, const std::vector<tools::PackEntry>* local = nullptr);
  // Opens the project "gamesnd".
  bool Open();
  // Runs the bank loading until no bank set is in progress (bounded).
  void Settle();

  std::vector<tools::PackEntry> files_;
};

// A bank of n silences (editor ids 0x100 + i) and one Play event per
// silence (editor ids 0x1000 + i).
tools::SndBankDef SilenceBank(u32 n);
// A bank-mode project with the given bank sets.
tools::SndProjectDef BankProject(const std::vector<tools::SndBankSetDef>& sets);

}  // namespace sndtest
