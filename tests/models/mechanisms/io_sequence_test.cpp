// The sequence object started once.
#include "models/mechanisms/io_sequence/io_sequence.h"
#include "models/runtime/small_model_world.h"

namespace io_sequence_test {

namespace {

// The tests only compare this routine with what track 2 holds; they never step the model.
int Idle() { return MOD_C_Done; }

class SequenceStart : public smalltest::SmallModelWorld {
 protected:
  void Load(i32 blocked) {
    // All five tracks load empty, so anything later found on track 2 was put there by the start.
    LoadModel(IOSEQ_gst_Model, {{"b_Blocked", {static_cast<u32>(blocked)}}}, {{IOSEQ_C_KeyRun, MOD_Native<Idle>}},
              {0, 0, 0, 0, 0});
    calls_.Clear();
  }
  u8* V() { return Instance()->pc_VarsBuffer.get(); }
};

TEST_F(SequenceStart, TheSequenceRunsOnce) {
  Load(0);
  IO_SequenceStart(hero_);
  EXPECT_EQ(MOD_GetInt(V(), IOSEQ_C_Started), 1);
  // Without this check, a missing function and an empty track would both be null and compare equal
  // below.
  ASSERT_NE(Function(IOSEQ_C_KeyRun), nullptr);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), Function(IOSEQ_C_KeyRun));
  // Later starts do nothing, even once its track has moved on.
  Instance()->apst_Tracks[2] = nullptr;
  IO_SequenceStart(hero_);
  IO_SequenceStart(hero_);
  EXPECT_EQ(MOD_GetInt(V(), IOSEQ_C_Started), 1);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

TEST_F(SequenceStart, ABlockedSequenceDoesNotStart) {
  // Only b_Blocked differs from the test above, so it alone accounts for the refusal.
  Load(1);
  IO_SequenceStart(hero_);
  EXPECT_EQ(MOD_GetInt(V(), IOSEQ_C_Started), 0);
  EXPECT_EQ(Instance()->apst_Tracks[2].get(), nullptr);
}

}  // namespace

}  // namespace io_sequence_test
