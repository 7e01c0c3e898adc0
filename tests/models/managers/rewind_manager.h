// The real rewind manager beside a hero: its model's files for a fixture's
// bigfile, and the checks of a rewind it started.
#pragma once
#include <string>

#include "ai/ai_layout.h"
#include "engine/vcr/vcr.h"
#include "models/managers/vcr_manager/vcr_manager.h"
#include "sound/sndi/sndi.h"

namespace rewindtest {

constexpr u32 kManagerVars = 0x6E000A11u, kManagerModel = 0x6E000A12u, kManagerInstance = 0x6E000A13u;

inline void WriteManager(bigtool::BigFileBuilder& b) {
  aitool::Vars v;
  std::string error;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(VCR_gst_ManagerModel, {}), &v, &error)) << error;
  b.AddFile(kManagerVars, aitool::VarsFile(v));
  b.AddFile(kManagerModel, aitool::ModelFile({{kManagerVars, ".ova"}}));
  b.AddFile(kManagerInstance, aitool::InstanceFile(kManagerModel, 0));
}

// The manager object takes starts with its variables, and refuses them
// (answers nothing) without its instance, as an object of another model
// would.
inline void Accept(OBJ_tdst_GameObject* manager, AI_tdst_Instance* instance, bool accepted) {
  manager->pst_Behaviour->pst_AIInstance = accepted ? instance : nullptr;
}

// A started rewind pauses every sound but the voices and holds new plays
// until it ends; the sound engine outlives the test's recorder, so the next
// test in the process must find sounds playing again.
inline void ResumeSounds() {
  SNDI_ResumeAll();
  SNDI_gb_PlayAllowed = 1;
}

// A rewind the manager started for the player: 10 s at most, at the start
// speed, given to the recorder.
inline void ExpectStarted(OBJ_tdst_GameObject* manager) {
  const VCR_Manager_tdst_Vars* v = VCR_Manager_Vars(manager->pst_Behaviour->pst_AIInstance.get());
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->mf_MaxTime, 10.0f);
  EXPECT_FLOAT_EQ(v->mf_RewindSpeed, 0.01f);
  EXPECT_EQ(v->mi_PlayerControlled, 1);
  EXPECT_EQ(v->mi_ResetRecording, 0);
  EXPECT_FLOAT_EQ(VCR_gpst_Recorder->f_RewindSpeed, 0.01f);
}

}  // namespace rewindtest
