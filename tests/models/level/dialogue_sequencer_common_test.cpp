// What the dialogue sequencers 21, 35 and 72 share: the registration with
// the sector manager under the game state's byte 260, seen through the
// manager's own message to its listeners.
#include "models/level/dialogue_sequencer_21/dialogue_sequencer_21.h"
#include "models/level/dialogue_sequencer_35/dialogue_sequencer_35.h"
#include "models/level/dialogue_sequencer_72/dialogue_sequencer_72.h"
#include "models/level/dialogue_sequencer_world.h"

namespace dialogue_sequencer_common_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

struct Member {
  const char* name;
  const MOD_tdst_Model* model;
  dlgtest::Routines routines;
  i32 base, gateBit;
  u32 enteredAt;
};

const Member kMembers[] = {
    {"21",
     &DLGSEQ21_gst_Model,
     {0x64000882u,
      0x64000883u,
      0x64000885u,
      0x64000884u,
      0,
      {{0x64000882u, MOD_Native<DialogueSequencer_21_HandleMessages>},
       {0x64000883u, MOD_Native<DialogueSequencer_21_RunPhases>},
       {0x64000884u, MOD_Native<DialogueSequencer_21_Shutdown>},
       {0x64000885u, MOD_Native<DialogueSequencer_21_StartUp>}}},
     0,
     DLGSEQ21_C_GateBit,
     DLGSEQ21_C_Entered},
    {"35",
     &DLGSEQ35_gst_Model,
     {0x8A00001Cu,
      0x8A00001Du,
      0x8A00001Fu,
      0x8A000020u,
      0,
      {{0x8A00001Cu, MOD_Native<DialogueSequencer_35_HandleMessages>},
       {0x8A00001Du, MOD_Native<DialogueSequencer_35_RunPhases>},
       {0x8A00001Fu, MOD_Native<DialogueSequencer_35_StartUp>},
       {0x8A000020u, MOD_Native<DialogueSequencer_35_Shutdown>}}},
     3500,
     -1,
     DLGSEQ35_C_Entered},
    {"72",
     &DLGSEQ72_gst_Model,
     {0x6400097Fu,
      0,
      0x64000982u,
      0x64000981u,
      0,
      {{0x6400097Fu, MOD_Native<DialogueSequencer_72_HandleMessages>},
       {0x64000981u, MOD_Native<DialogueSequencer_72_Shutdown>},
       {0x64000982u, MOD_Native<DialogueSequencer_72_StartUp>}}},
     7200,
     DLGSEQ72_C_GateBit,
     DLGSEQ72_C_Entered},
};

class SequencerCommon : public dlgtest::SequencerWorld {};

// With the game state's byte 260 at 0 the sequencer does not register with
// the sector manager, and the manager's enter and leave messages for its
// channel 0 never reach it; at 1 they do, and the shutdown withdraws it.
TEST_F(SequencerCommon, TheSectorManagerTellsOnlyARegisteredSequencer) {
  for (const Member& m : kMembers) {
    for (i32 present : {0, 1}) {
      SCOPED_TRACE(testing::Message() << m.name << " " << present);
      At(100.0f);
      AI_FactoryReset(1);
      Start(*m.model, m.routines, {}, present, 0);
      if (m.gateBit >= 0) Gate(m.gateBit, 1);
      const u32 listener = static_cast<u32>(
          MOD_GetInt(SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance), SECTORMANAGER_C_Listeners));
      EXPECT_EQ(listener, present ? plat::PtrToWord(seq_) : 0u);
      SectorSays(m.base, 350);
      Step();
      EXPECT_EQ(Int(m.enteredAt), present);
      ShutDown();
      Step();
      EXPECT_EQ(MOD_GetInt(SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance), SECTORMANAGER_C_Listeners),
                0);
    }
  }
}

}  // namespace

}  // namespace dialogue_sequencer_common_test
