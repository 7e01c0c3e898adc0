// Memory of the particle effect types over many frames and creations: a
// steady frame allocates nothing, and an ended effect gives back all it took.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/memory/allocator.h"
#include "particle_fixture.h"

namespace particle_resources_test {

using namespace particle_test;

// The setters are protected in the fixture, and the case lambdas call them through a
// ParticleResources pointer, which the derived test body may not do unless they are made public
// here.
class ParticleResources : public ParticleTest {
 public:
  using ParticleTest::SetF;
  using ParticleTest::SetI;
  using ParticleTest::SetV;
};

TEST_F(ParticleResources, SteadyFramesAllocateNothingAndEndedEffectsGiveAllBack) {
  struct Case {
    i32 type;
    std::function<void(ParticleResources*, u16)> setUp;
    // Null for types whose setup alone keeps them drawing; the loop checks it before the call.
    std::function<void(ParticleResources*, u16)> feed;  // every frame
  };
  const std::vector<Case> cases = {
      {13,
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 13100, 50);
         t->SetI(k, 13106, -1);
         t->SetF(k, 13003, 0.05f);
         t->SetF(k, 13004, 0.05f);
       },
       nullptr},
      {22,
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 22100, 50);
         t->SetF(k, 22005, 0.1f);
       },
       nullptr},
      {10, [](ParticleResources* t, u16 k) { t->SetI(k, 10100, 50); },
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 10102, 0);
         t->SetF(k, 10000, 0.1f);
         t->SetV(k, 10201, 1, 0, 0);
       }},
      {6,
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 6100, 50);
         // With a life of 0.1 s and one release per 1/60 s frame, about six puffs are alive at
         // once, well under the capacity of 50.
         t->SetF(k, 6000, 0.1f);
       },
       [](ParticleResources* t, u16 k) { t->SetI(k, 6103, 0); }},
      {9,
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 9100, 50);
         t->SetF(k, 9005, 0.1f);
         t->SetF(k, 9006, 0.2f);
         t->SetF(k, 9008, 0.01f);
       },
       nullptr},
      {20,
       [](ParticleResources* t, u16 k) {
         t->SetI(k, 20100, 50);
         t->SetF(k, 20000, 0.1f);
         t->SetF(k, 20002, 0.01f);
       },
       nullptr},
  };
  // The shared geometry made as large as any frame below needs.
  GFX_PrepareSharedGeometry1(400, 4, 200, 1);
  for (const Case& c : cases) {
    // Taken once the shared geometry exists, so its blocks belong to the baseline of all three
    // rounds.
    const u32 before = LiveBlocks();
    for (int round = 0; round < 3; ++round) {
      const u16 key = Make(c.type);
      c.setUp(this, key);
      u32 steady = 0;
      for (int frame = 0; frame < 60; ++frame) {
        if (c.feed) c.feed(this, key);
        // An effect that draws nothing would make the block counts meaningless, so an empty frame
        // stops the test.
        ASSERT_FALSE(Frame(1.0f / 60.0f).empty()) << c.type << " frame " << frame;
        // By the 21st frame, about 0.35 s in, blocks taken at the start are already counted; the
        // 60th must end with the same number.
        if (frame == 20) steady = LiveBlocks();
      }
      EXPECT_EQ(LiveBlocks(), steady) << c.type;
      // Emptying the list also leaves the next round's effect alone in it.
      GFX_DestroyList(&list_);
      EXPECT_EQ(LiveBlocks(), before) << c.type << " round " << round;
    }
  }
}

}  // namespace particle_resources_test
