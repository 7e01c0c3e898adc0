// The bone attach trigger on a loaded skeleton: the objects hung on the
// bones of its two channels, the half turn, message 110 passed on, the
// levers locked, and which messages trigger it.
#include <string>
#include <vector>

#include "ai/library/ai_control.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "engine/obj/obj.h"
#include "models/level/bone_attach_trigger/bone_attach_trigger.h"
#include "models/runtime/rig_model_world.h"

namespace bone_attach_trigger_test {

namespace {

class BoneAttachTrigger : public rigtest::RigModel {
 protected:
  void SetUp() override {
    RigModel::SetUp();
    rigRunsModel_ = false;
    LoadModel(BONEATTACHTRIGGER_gst_Model, {},
              {{BONEATTACHTRIGGER_C_MessagesKey, MOD_Native<Bone_Attach_Trigger_Messages>},
               {BONEATTACHTRIGGER_C_InitKey, MOD_Native<Bone_Attach_Trigger_Init>}},
              {BONEATTACHTRIGGER_C_InitKey, 0, 0, 0, 0});
    LoadRig();
    // The skeleton hears messages too.
    OBJ_ChangeIdentityFlags(rig_, rig_->ul_IdentityFlags | OBJ_C_IdentityFlag_Msg, rig_->ul_IdentityFlags);
    Step();  // the start
    V()->o_Skeleton.Set(rig_);
    V()->o_Turned.Set(Peer());
    V()->o_Notify.Set(Peer());
    V()->ao_Attached[0].Set(Peer());
    V()->ao_Attached[1].Set(Peer());
    V()->ao_Levers[0].Set(Peer());
    V()->ao_Levers[1].Set(Peer());
    // The demo rig's bones are on channels 0-2.
    V()->ai_BoneChannels[0] = 1;
    V()->ai_BoneChannels[1] = 2;
  }
  BoneAttachTrigger_tdst_Vars* V() { return Bone_Attach_Trigger_Vars(Instance()); }
  OBJ_tdst_GameObject* Peer() {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    return o;
  }
  void Trigger(i32 id, i32 type) { Send(hero_, id, type); }
  static OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return h ? h->pst_Father.get() : nullptr;
  }
  // Messages 110 from the trigger in the object's box, taken out.
  int Told(OBJ_tdst_GameObject* o) {
    int n = 0;
    for (const AI_tdst_Message& m : Box(o)) {
      EXPECT_EQ(m.i_Id, 110);
      EXPECT_EQ(m.pst_Sender.get(), hero_);
      ++n;
    }
    return n;
  }
  std::vector<std::string> Locked() {
    std::vector<std::string> out;
    for (const std::string& c : calls_.Named("IO_RotatingLever_SetAngleLimits")) out.push_back(c.substr(32));
    return out;
  }
  std::string Lock(i32 i) { return std::to_string(V()->ao_Levers[i].ul_Word) + " -1 -1"; }
  float SightY() {
    MATH_tdst_Vector s{};
    AI_EvalFunc_OBJGetSight_C(V()->o_Turned.Get(), &s);
    return s.y;
  }
};

TEST_F(BoneAttachTrigger, StartSetsTheChannelsAndListens) {
  TearDown();
  RigModel::SetUp();
  rigRunsModel_ = false;
  LoadModel(BONEATTACHTRIGGER_gst_Model, {{"ai_BoneChannels", {7, 7}}},
            {{BONEATTACHTRIGGER_C_MessagesKey, MOD_Native<Bone_Attach_Trigger_Messages>},
             {BONEATTACHTRIGGER_C_InitKey, MOD_Native<Bone_Attach_Trigger_Init>}},
            {BONEATTACHTRIGGER_C_InitKey, 0, 0, 0, 0});
  hero_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Msg;
  Step();
  EXPECT_EQ(V()->ai_BoneChannels[0], 3);
  EXPECT_EQ(V()->ai_BoneChannels[1], 2);
  EXPECT_TRUE(hero_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);
  EXPECT_EQ(Instance()->apst_Tracks[0].get(), Function(BONEATTACHTRIGGER_C_MessagesKey));
}

// Message 110 of any type, or (2, 206), hangs each object on its own
// channel's bone, turns the third half a turn, tells the receiver and then
// the skeleton, and locks both levers where they stand; other messages do
// nothing.
TEST_F(BoneAttachTrigger, ItsMessagesTriggerTheWholeAction) {
  const struct {
    i32 id, type;
    bool triggers;
  } cases[] = {{110, 0, true}, {110, 57, true}, {2, 206, true}, {2, 205, false}, {111, 0, false}, {206, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id * 1000 + c.type);
    TearDown();
    SetUp();
    const float before = SightY();
    ASSERT_NE(before, 0.0f);
    calls_.Clear();
    Trigger(c.id, c.type);
    Step();
    EXPECT_EQ(FatherOf(V()->ao_Attached[0].Get()), c.triggers ? Bone(1) : nullptr);
    EXPECT_EQ(FatherOf(V()->ao_Attached[1].Get()), c.triggers ? Bone(2) : nullptr);
    EXPECT_NEAR(SightY(), c.triggers ? -before : before, 1e-5f);
    EXPECT_EQ(Told(V()->o_Notify.Get()), c.triggers ? 1 : 0);
    EXPECT_EQ(Told(rig_), c.triggers ? 1 : 0);
    EXPECT_EQ(Locked(), c.triggers ? (std::vector<std::string>{Lock(0), Lock(1)}) : std::vector<std::string>{});
  }
}

// Two trigger messages in one frame: a full turn and every message twice.
TEST_F(BoneAttachTrigger, TwoTriggersInOneFrameActTwice) {
  const float before = SightY();
  ASSERT_NE(before, 0.0f);
  Trigger(110, 0);
  Trigger(2, 206);
  Step();
  EXPECT_NEAR(SightY(), before, 1e-5f);
  EXPECT_EQ(Told(V()->o_Notify.Get()), 2);
  EXPECT_EQ(Told(rig_), 2);
  EXPECT_EQ(Locked().size(), 4u);
}

// The lever list ends at its first null entry.
TEST_F(BoneAttachTrigger, ANullLeverEndsTheList) {
  V()->ao_Levers[0].ul_Word = 0;
  Trigger(110, 0);
  Step();
  EXPECT_TRUE(Locked().empty());
  V()->ao_Levers[0].Set(Peer());
  V()->ao_Levers[1].ul_Word = 0;
  calls_.Clear();
  Trigger(110, 0);
  Step();
  EXPECT_EQ(Locked(), std::vector<std::string>{Lock(0)});
}

}  // namespace

}  // namespace bone_attach_trigger_test
