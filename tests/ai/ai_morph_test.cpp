// Morph channels through the library: counts, blends, target slots, copies
// between objects and blends driven by a position.
#include <gtest/gtest.h>

#include "ai_call_fixture.h"
#include "modifiers/mdf/mdf_data.h"

namespace ai_morph_test {

using namespace aitest;

class AiMorph : public AiCall {
 protected:
  // An object with a morph of `targets` targets and channels of the given
  // slot counts; every slot starts at target 0.
  OBJ_tdst_GameObject* Morph(i32 targets, std::initializer_list<i32> slots, MDF_tdst_Morph** out = nullptr) {
    OBJ_tdst_GameObject* o = Object();
    MATH_SetIdentityMatrix(o->pst_Matrix.get());
    auto* d = AddData<MDF_tdst_Morph>(o, MDF_C_Type_Morph);
    d->ul_NbTargets = static_cast<u32>(targets);
    d->ul_NbChannels = static_cast<u32>(slots.size());
    MDF_tdst_MorphChannel* c = Block<MDF_tdst_MorphChannel>(static_cast<u32>(slots.size()));
    d->dst_Channel = c;
    for (i32 n : slots) {
      c->ul_NbTargets = static_cast<u32>(n);
      c->al_Target = Block<i32>(static_cast<u32>(n));
      ++c;
    }
    if (out) *out = d;
    return o;
  }
  static i32 Target(MDF_tdst_Morph* d, i32 channel, i32 slot) {
    return d->dst_Channel.get()[channel].al_Target.get()[slot];
  }
};

TEST_F(AiMorph, CountsBlendsAndTargets) {
  MDF_tdst_Morph* d;
  OBJ_tdst_GameObject* o = Morph(4, {3, 2}, &d);
  EXPECT_EQ(Call(8250, o, {}, Val::I).i, 4);
  EXPECT_EQ(Call(8251, o, {}, Val::I).i, 2);
  Call(8253, o, {I(1), F(0.25f)});
  Call(8255, o, {I(1), F(0.75f)});
  Call(8253, o, {I(2), F(9.0f)});  // no channel 2
  EXPECT_EQ(Call(8252, o, {I(1)}, Val::F).f, 0.25f);
  EXPECT_EQ(Call(8254, o, {I(1)}, Val::F).f, 0.75f);
  EXPECT_EQ(Call(8252, o, {I(-1)}, Val::F).f, 0.0f);

  Call(8257, o, {I(0), I(3), I(2)});
  EXPECT_EQ(Call(8256, o, {I(0), I(2)}, Val::I).i, 3);
  Call(8257, o, {I(0), I(4), I(1)});  // target 4 of 4: refused
  EXPECT_EQ(Target(d, 0, 1), 0);
  Call(8257, o, {I(0), I(-1), I(1)});  // a negative target empties the slot
  EXPECT_EQ(Target(d, 0, 1), -1);
  // Slot -1 (or past the end) reads the slot count; channel -1 reads 0.
  EXPECT_EQ(Call(8256, o, {I(0), I(-1)}, Val::I).i, 3);
  EXPECT_EQ(Call(8256, o, {I(1), I(5)}, Val::I).i, 2);
  EXPECT_EQ(Call(8256, o, {I(-1), I(0)}, Val::I).i, 0);

  // The bone-channel forms on the object itself.
  Call(8263, o, {I(-1), I(1), I(1), I(2)});
  EXPECT_EQ(Target(d, 1, 1), 2);
  Call(8264, o, {I(-1), I(0)});
  EXPECT_EQ(Target(d, 0, 0), -1);
  EXPECT_EQ(Target(d, 0, 2), -1);
  EXPECT_EQ(Target(d, 1, 1), 2);

  // Without morph data.
  OBJ_tdst_GameObject* plain = Object();
  EXPECT_EQ(Call(8250, plain, {}, Val::I).i, 0);
  EXPECT_EQ(Call(8256, plain, {I(0), I(-1)}, Val::I).i, 0);
  Call(8264, plain, {I(-1), I(0)});
}

TEST_F(AiMorph, CopyTakesTheCommonChannelsAndSlots) {
  MDF_tdst_Morph *d, *s;
  OBJ_tdst_GameObject* o = Morph(3, {2, 2}, &d);
  OBJ_tdst_GameObject* src = Morph(8, {3, 1, 2}, &s);
  for (i32 j = 0; j < 3; ++j) {
    MDF_tdst_MorphChannel& c = s->dst_Channel.get()[j];
    c.f_Weight = static_cast<float>(j + 1);
    c.f_Position = static_cast<float>(j + 10);
    for (i32 k = 0; k < static_cast<i32>(c.ul_NbTargets); ++k) c.al_Target.get()[k] = 1 + j * 3 + k;
  }
  d->dst_Channel.get()[1].al_Target.get()[1] = 7;
  Call(8265, o, {O(src)});
  EXPECT_EQ(d->dst_Channel.get()[0].f_Weight, 1.0f);
  EXPECT_EQ(d->dst_Channel.get()[1].f_Position, 11.0f);
  // Targets not below the object's own count become -1.
  EXPECT_EQ(Target(d, 0, 0), 1);
  EXPECT_EQ(Target(d, 0, 1), 2);
  EXPECT_EQ(Target(d, 1, 0), -1);  // 4
  EXPECT_EQ(Target(d, 1, 1), 7);   // the source has one slot there
  Call(8265, o, {O(Object())});    // a source without morph: nothing
  EXPECT_EQ(Target(d, 0, 0), 1);
}

TEST_F(AiMorph, PositionDrivesTheBlends) {
  MDF_tdst_Morph* d;
  OBJ_tdst_GameObject* target = Morph(3, {2, 1}, &d);
  OBJ_tdst_GameObject* driver = Object();
  MATH_SetIdentityMatrix(driver->pst_Matrix.get());
  driver->pst_Matrix.get()->T = {4, 5, 9};
  Call(8262, driver, {O(target), I(-1), I(0)});
  EXPECT_EQ(d->dst_Channel.get()[0].f_Weight, 4.0f);
  EXPECT_EQ(d->dst_Channel.get()[0].f_Position, 6.0f);
  Call(8262, driver, {O(nullptr), I(-1), I(1)});

  Call(8261, driver, {O(target), I(-1), I(1), I(2), I(1)});
  EXPECT_EQ(Target(d, 1, 0), 2);  // the channel has one slot: target 1 unused
  EXPECT_EQ(d->dst_Channel.get()[1].f_Weight, 4.0f);
  EXPECT_EQ(d->dst_Channel.get()[1].f_Position, 5.0f);
  Call(8261, driver, {O(target), I(-1), I(0), I(3), I(1)});
  EXPECT_EQ(Target(d, 0, 0), 0);  // 3 is not a target
  EXPECT_EQ(Target(d, 0, 1), 1);
}

}  // namespace ai_morph_test
