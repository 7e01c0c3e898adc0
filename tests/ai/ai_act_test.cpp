// The action family on the demo rig: a loaded owner whose kit holds two
// actions of one 30-frame item each.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_handlers.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_act.h"
#include "ai/library/ai_ani.h"
#include "ani/ani_writer.h"
#include "base/big_fixture.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"

namespace ai_act_test {

namespace {

// Fixture that runs script functions by numeric id against a freshly loaded owner. Call pushes the
// arguments and evaluates one function node, Result pops and checks the answer, and the tests
// compare it with the engine structures reached through anim_, kit_ and Layer0. World, AI stack
// and current objects are globals, so SetUp and TearDown have to bracket each test completely.
class AiAct : public bigtest::BigTest {
 protected:
  // A failed ASSERT in here skips the test body, but TearDown still runs, possibly with world_ or
  // owner_ still null.
  void SetUp() override {
    BigTest::SetUp();
    AI_InitGlobals();
    AI_ResetContext();
    bigtool::BigFileBuilder b;
    for (auto& [key, bytes] : anitool::RigFiles(keys_)) b.AddFile(key, bytes);
    Open(b);
    world_ = WOR_World_New();
    WOR_World_Init(world_, 16, true);
    WOR_gpst_CurrentWorld = world_;
    WOR_gpst_ContainerWorld = world_;
    // The request is given the slot's address and LOA_Resolve fills it, so the slot must stay
    // alive until the resolve is done.
    P32<void> slot;
    LOA_AddRequest(keys_.owner, &slot, OBJ_LoadGaoFile, LOA_kMustExist);
    LOA_Resolve();
    owner_ = static_cast<OBJ_tdst_GameObject*>(slot.get());
    ASSERT_NE(owner_, nullptr);
    WOR_PrepareObject(world_, owner_, false, true);
    anim_ = OBJ_pst_GetAnim(owner_);
    ASSERT_NE(anim_, nullptr);
    kit_ = anim_->pst_ActionKit.get();
    ASSERT_NE(kit_, nullptr);
    // The tests rely on this count: 0 and 1 are valid actions and 2 is the first index outside the
    // kit.
    ASSERT_EQ(kit_->uw_NbActions, 2);
  }
  // Takes things down in reverse: the tests' own objects, the owner after leaving the world, then
  // the world and its deferred deletions. The null checks cover a SetUp that stopped early.
  void TearDown() override {
    for (auto* o : others_) OBJ_GameObject_Remove(o, 0);
    if (owner_) {
      WOR_DetachObject(world_, owner_);
      OBJ_GameObject_Remove(owner_, 0);
    }
    if (world_) WOR_FreeWorld(world_);
    WOR_FlushDeferredDeletions(1);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    // A test may leave this set to 1, which would make frequency changes in the next test deferred
    // instead of immediate.
    EVE_gb_WorldUpdate = 0;
    AI_ResetContext();
    AI_CloseGlobals();
    BigTest::TearDown();
  }
  // There is no range check, so i must be below the kit's count. An emptied slot gives null.
  ACT_tdst_Action* Action(u32 i) { return kit_->apst_Actions[i].get(); }
  ANI_tdst_Layer* Layer0() { return ANI_pst_GetLayer(anim_, 0); }

  // An animated object whose kit has the given actions (references added).
  OBJ_tdst_GameObject* WithKit(const std::vector<ACT_tdst_Action*>& actions) {
    // The object joins others_ at once, so TearDown removes it even if the test stops halfway. The
    // caller must not remove it without also taking it out of that list.
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Anims);
    others_.push_back(o);
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    // Eight bytes of header and one 4-byte slot per action, so two actions take 16 bytes. Zeroing
    // leaves the saved-actions pointer null, which means nothing has been saved yet.
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * actions.size()));
    kit->uw_NbActions = static_cast<u16>(actions.size());
    kit->uw_RefCount = 1;
    for (size_t i = 0; i < actions.size(); ++i) {
      kit->apst_Actions[i] = actions[i];
      // Each slot counts as one holder of its action, so tests that compare reference counts must
      // allow for the kits made here.
      ACT_ActionAddRef(actions[i]);
    }
    a->pst_ActionKit = kit;
    return o;
  }

  // Runs one script function on o. The order of pushes is fixed: the object argument, then all
  // ints, then all floats. A function that takes a float between two ints, or a vector, cannot be
  // called this way, and its test pushes the arguments by hand.
  void Call(OBJ_tdst_GameObject* o, u16 id, std::vector<i32> ints = {}, std::vector<float> floats = {},
            OBJ_tdst_GameObject* arg = nullptr) {
    AI_gpst_ApplyGameObject = o;
    if (arg) {
      // Objects travel on the script stack as 32-bit words, not as native pointers.
      const u32 w = plat::PtrToWord(arg);
      AI_PushValue(&w, static_cast<i16>(AI_gaw_IdToRow[AI_C_Type_GameObject]));
    }
    for (i32 v : ints) AI_PushInt(v);
    for (float v : floats) AI_PushFloat(v);
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[id]), 0, 3};
    // The handler must return the node after its own, so node_[1] serves just as the expected
    // address and its content does not matter.
    EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]) << id;
    // The apply object holds for a single call: the evaluation puts it back to the current object,
    // which is why each call sets it anew.
    EXPECT_EQ(AI_gpst_ApplyGameObject, AI_gpst_CurrentGameObject) << id;
  }
  // Pops the answer and checks its type row. The row is chosen by converting 0.5 to T: a float
  // keeps 0.5 and is non-zero, an i32 becomes 0. T must be four bytes wide for the copy below.
  template <class T>
  T Result(u16 id) {
    AI_tdst_StackEntry e = AI_PopEntry();
    EXPECT_EQ(e.w_Row, sizeof(T) == 4 && static_cast<T>(0.5) != 0 ? AI_C_TypeRow_Float : AI_C_TypeRow_Int) << id;
    T v;
    std::memcpy(&v, e.pv_Value, 4);
    // An empty stack shows that the handler consumed exactly what was pushed and left one result.
    EXPECT_EQ(AI_gi_StackLevel, 0) << id;
    return v;
  }
  i32 Int(OBJ_tdst_GameObject* o, u16 id, std::vector<i32> ints = {}) {
    Call(o, id, ints);
    return Result<i32>(id);
  }
  float Float(OBJ_tdst_GameObject* o, u16 id, std::vector<i32> ints = {}) {
    Call(o, id, ints);
    return Result<float>(id);
  }
  // Time of layer 0's main animation.
  float Time() {
    // Reads track 0 of the first blend entry. The times are in seconds: on this rig 15 frames at
    // 60 a second read as 0.25.
    float t = 0;
    EVE_GetTrackTime(Layer0()->st_Blend.dst_Entries.get(), 0, &t, nullptr);
    return t;
  }

  anitool::RigKeys keys_ = anitool::DemoRigKeys();
  WOR_tdst_World* world_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
  ANI_tdst_Anim* anim_ = nullptr;
  ACT_tdst_ActionKit* kit_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> others_;
  // Slot 0 holds the node being evaluated; slot 1 is there for its address.
  AI_tdst_Node node_[2] = {};
};

// Setting the action that already plays must not disturb it until it has finished, unless bit 31
// of the argument forces a restart.
TEST_F(AiAct, SettingThePlayingActionRestartsOnlyWhenFinished) {
  Call(owner_, 13201, {1});
  ASSERT_EQ(Int(owner_, 13200), 1);
  ASSERT_NE(Layer0(), nullptr);
  // The 30-frame item lasts 0.5 s, so a step of 0.1 s moves the time without finishing it.
  ENG_gf_FrameTime = 0.1f;
  ANI_UpdateObject(owner_);
  const float t = Time();
  ASSERT_GT(t, 0.0f);
  Call(owner_, 13201, {1});  // playing, unfinished: kept
  EXPECT_EQ(Time(), t);
  // Raising the flag by hand stands for playing to the end, so the time is still t and a restart
  // shows as a jump back to 0.
  Layer0()->uw_Flags |= ANI_C_Layer_Finished;
  EXPECT_EQ(Int(owner_, 13204), 1);
  Call(owner_, 13201, {1});  // finished: restarted
  EXPECT_EQ(Time(), 0.0f);
  EXPECT_EQ(Int(owner_, 13204), 0);
  ANI_UpdateObject(owner_);
  ASSERT_GT(Time(), 0.0f);
  // 0x80000001 is action 1 with bit 31 set. The action has just been restarted and is unfinished,
  // so the force bit alone accounts for the reset.
  AI_EvalFunc_ACTSetAction_C(owner_, static_cast<i32>(0x80000001u));  // bit 31: always
  EXPECT_EQ(Time(), 0.0f);
  // At or above the kit's count: ignored.
  for (i32 bad : {2, 3, 1000}) {
    Call(owner_, 13201, {bad});
    EXPECT_EQ(Int(owner_, 13200), 1) << bad;
  }
}

TEST_F(AiAct, LoopingActionsNeverFinish) {
  // With item 0 as its loop item, this one-item action goes back to its own start when the item
  // ends.
  Action(1)->uc_LoopItem = 0;
  Call(owner_, 13201, {1});
  ENG_gf_FrameTime = 0.2f;
  // Ten steps of 0.2 s make 2 s, four times the item's 0.5 s, so an action that could finish would
  // have done so.
  for (int i = 0; i < 10; ++i) ANI_UpdateObject(owner_);
  EXPECT_EQ(Int(owner_, 13204), 0);
  EXPECT_EQ(AI_EvalFunc_ACTIsActionFinished_C(owner_), 0);
}

TEST_F(AiAct, StartFrameIsKeptOnlyByTheFrameSetter) {
  // The arguments are the action and the start frame: action 1 from frame 12.
  Call(owner_, 13211, {1, 12});
  EXPECT_EQ(anim_->uw_StartFrame, 12);
  EXPECT_EQ(Int(owner_, 13200), 1);
  Call(owner_, 13201, {0});
  EXPECT_EQ(anim_->uw_StartFrame, 0);
  // The previous call left the start frame at 0, so it is set by hand to make the reset by 13218
  // visible.
  anim_->uw_StartFrame = 12;
  Call(owner_, 13218, {1, 1, 0, 0});
  EXPECT_EQ(anim_->uw_StartFrame, 0);
  EXPECT_EQ(Int(owner_, 13200), 1);
}

TEST_F(AiAct, FrequencyNowOrDeferred) {
  // Outside a world update, the action and its frequency take effect at once on layer 0.
  Call(owner_, 13212, {1}, {120.0f});
  EXPECT_EQ(Layer0()->st_Blend.f_Frequency, 120.0f);
  // During a world update the same call just records the request: the frequency goes into a
  // whole-number field, 30.0 as 30, and the action becomes the target that 13207 reports.
  EVE_gb_WorldUpdate = 1;
  Call(owner_, 13212, {0}, {30.0f});
  EXPECT_EQ(anim_->uc_PendingFrequency, 30);
  EXPECT_EQ(anim_->uw_TargetAction, 0);
  EXPECT_EQ(Int(owner_, 13207), 0);
}

TEST_F(AiAct, ItemsFlagsAndDurations) {
  ACT_tdst_Action* a = Action(1);
  ASSERT_EQ(a->uc_NbItems, 1);
  // The frame count is read from the track, so the expected durations below follow the rig's data.
  const u16 frames = EVE_GetTrackFrameCount(a->ast_Items[0].apst_Anims[0].get(), 0);
  ASSERT_GT(frames, 0);
  a->ast_Items[0].f_Frequency = 60.0f;
  // The repeat count enters the action's duration but not the item's: 30 frames at 60 a second
  // give 0.5 s for the item and 1.0 s for the action.
  a->ast_Items[0].uc_Repeat = 2;
  a->ast_Items[0].uc_CustomFlags = 0x5A;
  a->ast_Items[0].uw_CustomFlags = 0x1234;
  struct Case {
    u16 id;
    std::vector<i32> args;
    i32 i;
  } ints[] = {
      {13219, {1}, 1}, {13219, {2}, 0}, {13219, {-1}, 0}, {13215, {}, 1},
  };
  for (const Case& c : ints) EXPECT_EQ(Int(owner_, c.id, c.args), c.i) << c.id;
  EXPECT_FLOAT_EQ(Float(owner_, 13216, {1}), frames / 60.0f * 2);
  EXPECT_FLOAT_EQ(Float(owner_, 13217, {1, 0}), frames / 60.0f);
  // A missing item, and below it a missing action, give a duration of 0 and not an error value.
  EXPECT_EQ(Float(owner_, 13217, {1, 1}), 0.0f);
  EXPECT_EQ(Float(owner_, 13217, {5, 0}), 0.0f);
  EXPECT_EQ(Float(owner_, 13216, {2}), 0.0f);
  // The flag functions read the item being played, so action 1 has to be set first.
  Call(owner_, 13201, {1});
  EXPECT_EQ(Int(owner_, 13202), 0x5A);
  // The variants with an argument return the masked flags: 0x5A & 0x0F is 0x0A, and 0x1234 & 0xFF
  // below is 0x34.
  EXPECT_EQ(Int(owner_, 13203, {0x0F}), 0x0A);
  EXPECT_EQ(Int(owner_, 13213), 0x1234);
  EXPECT_EQ(Int(owner_, 13214, {0xFF}), 0x34);
  EXPECT_EQ(Int(owner_, 13206), 0);
  EXPECT_EQ(Int(owner_, 13205), 0);
}

TEST_F(AiAct, DurationOfATwiceRepeatedNinetyFrameItem) {
  ACT_tdst_Action* a = Action(0);
  EVE_tdst_ListTracks* list = a->ast_Items[0].apst_Anims[0].get();
  ASSERT_NE(list, nullptr);
  EVE_tdst_Track* t = list->dst_Track.get();
  // Spread 90 frames over the track's events.
  u32 left = 90;
  // One frame goes to each event while any are left, and the last event takes the rest. Four
  // events get 1, 1, 1 and 87, so the sum is 90 for any number of events.
  for (u32 i = 0; i < t->uw_NbEvents; ++i) {
    const u16 f = i + 1 == t->uw_NbEvents ? static_cast<u16>(left) : static_cast<u16>(left > 0 ? 1 : 0);
    t->dst_Event.get()[i].uw_NumFrames = f;
    left -= f;
  }
  a->ast_Items[0].f_Frequency = 60.0f;
  a->ast_Items[0].uc_Repeat = 2;
  // 90 frames at 60 a second last 1.5 s, and played twice 3.0 s.
  EXPECT_FLOAT_EQ(AI_EvalFunc_ACTGetActionDuration_C(owner_, 0), 3.0f);
}

// The first change to a kit saves its initial actions in dpst_InitActions, and restoring puts them
// back and drops the saved array. The reference counts are checked after each restore, since every
// slot, saved or live, holds its own reference.
TEST_F(AiAct, CopyRestoreReplaceAndRemove) {
  ACT_tdst_Action* a0 = Action(0);
  ACT_tdst_Action* a1 = Action(1);
  // Taken before WithKit, which adds one reference to a1 through the source kit. That explains the
  // ref1 + 1 in the checks below.
  const u16 ref0 = a0->uw_RefCount, ref1 = a1->uw_RefCount;
  OBJ_tdst_GameObject* src = WithKit({a1, nullptr});
  // Last below first: only the initial actions are saved.
  Call(owner_, 13208, {1, 0}, {}, src);
  ASSERT_NE(kit_->dpst_InitActions.get(), nullptr);
  EXPECT_EQ(Action(0), a0);
  EXPECT_EQ(Action(1), a1);
  // The last index 5 is past both kits, and the copy must stop at the slots that exist.
  Call(owner_, 13208, {0, 5}, {}, src);
  EXPECT_EQ(Action(0), a1);
  EXPECT_EQ(Action(1), a1);  // the source's empty slot leaves it
  // Unlike 13208, this copy also carries over empty slots: slot 1 of the source is null, so slot 1
  // here becomes null.
  Call(owner_, 13209, {0, 1}, {}, src);
  EXPECT_EQ(Action(1), nullptr);
  Call(owner_, 13210);
  EXPECT_EQ(kit_->dpst_InitActions.get(), nullptr);
  EXPECT_EQ(Action(0), a0);
  EXPECT_EQ(Action(1), a1);
  EXPECT_EQ(a0->uw_RefCount, ref0);
  EXPECT_EQ(a1->uw_RefCount, ref1 + 1);  // the source kit's
  AI_EvalFunc_ACTRestoreInitActions_C(owner_);  // a second time: nothing
  EXPECT_EQ(Action(0), a0);
  EXPECT_EQ(a0->uw_RefCount, ref0);

  // Replace and remove touch the saved slots too.
  AI_CopyKitActions(owner_, src, 1, 0, 0);
  Call(owner_, 13221, {}, {}, src);
  EXPECT_EQ(Action(0), a1);
  EXPECT_EQ(kit_->dpst_InitActions.get()[0].get(), a1);
  EXPECT_EQ(kit_->dpst_InitActions.get()[1].get(), a1);
  // Removal goes by slot, not by action: slot 0 is filled in the source, so slot 0 is cleared
  // here, while slot 1 keeps a1 although it is the same action.
  Call(owner_, 13220, {}, {}, src);
  EXPECT_EQ(Action(0), nullptr);
  EXPECT_EQ(kit_->dpst_InitActions.get()[0].get(), nullptr);
  EXPECT_EQ(Action(1), a1);
  // The saved slot 0 was cleared too, so restoring leaves it empty and does not bring a0 back.
  Call(owner_, 13210);
  EXPECT_EQ(Action(0), nullptr);
  EXPECT_EQ(Action(1), a1);
  EXPECT_EQ(a1->uw_RefCount, ref1 + 1);
}

// An action started through another: while the way there plays, the
// transition's action is the one asked for, not the one on the way.
TEST_F(AiAct, TheTransitionLeadsToTheActionAskedFor) {
  // 0xFFFF means no action. Zero could not serve, because it is a valid index.
  EXPECT_EQ(AI_EvalFunc_ACTGetTransitionAction_C(owner_), 0xFFFF);
  AI_EvalFunc_ACTSetActionWithTransition_C(owner_, 1, 0, 0, 0);
  ASSERT_EQ(AI_EvalFunc_ACTIsInTransition_C(owner_), 1);
  // The way there starts with action 0, so the current action and the transition's action differ
  // until it ends.
  EXPECT_EQ(Int(owner_, 13200), 0);
  EXPECT_EQ(AI_EvalFunc_ACTGetTransitionAction_C(owner_), 1);
  EXPECT_EQ(AI_EvalFunc_ACTGetTransitionAction_C(nullptr), 0xFFFF);
}

// Runs the whole family on an object without an animation part and on a null object. Queries must
// give their fixed answer, and the setters must return with the stack balanced.
TEST_F(AiAct, ObjectsWithoutKitGiveTheNoneAnswers) {
  OBJ_tdst_GameObject* bare =
      OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  others_.push_back(bare);
  // The cast gives both list elements the same type, which the braced list needs in a range-for.
  for (OBJ_tdst_GameObject* o : {bare, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    EXPECT_EQ(Int(o, 13200), 0xFFFF);
    EXPECT_EQ(Int(o, 13207), 0xFFFF);
    for (u16 id : {13202, 13204, 13205, 13206, 13213, 13215}) EXPECT_EQ(Int(o, id), 0) << id;
    EXPECT_EQ(Int(o, 13219, {0}), 0);
    EXPECT_EQ(Float(o, 13216, {0}), 0.0f);
    EXPECT_EQ(Float(o, 13217, {0, 0}), 0.0f);
    Call(o, 13201, {0});
    Call(o, 13211, {0, 3});
    Call(o, 13212, {0}, {30.0f});
    Call(o, 13218, {0, 0, 0, 0});
    Call(o, 13210);
    // Here the source is valid and the destination is not; the call after the loop tries it the
    // other way round.
    Call(o, 13208, {0, 1}, {}, owner_);
    Call(o, 13221, {}, {}, owner_);
    Call(o, 13220, {}, {}, owner_);
  }
  Call(owner_, 13208, {0, 1}, {}, bare);
  // A source without a kit must not even trigger the saving of the initial actions.
  EXPECT_EQ(kit_->dpst_InitActions.get(), nullptr);
}


// ---------------------------------------------------------------------------
// Layers, blends and the secondary player on the same rig.

class AiAni : public AiAct {
 protected:
  // Layer 0 with eight blend entries (its one-entry blend kept aside until
  // the end), playing action 1 again.
  void EightEntries() {
    // The flag must be set before the new layer is created, since it makes the layer come with
    // eight blend entries instead of one.
    owner_->ul_IdentityFlags |= OBJ_C_IdentityFlag_LayerExtension;
    ANI_tdst_Layer* l0 = Layer0();
    ANI_tdst_Layer* fresh = ANI_CreateLayer(owner_);
    aside_ = l0->st_Blend.dst_Entries;
    // The two layers swap their entry arrays, so layer 0 keeps its address and other state, and
    // the fresh layer's own block can be freed.
    l0->st_Blend.dst_Entries = fresh->st_Blend.dst_Entries;
    fresh->st_Blend.dst_Entries = aside_;
    MEM_Free(fresh);
    // The old entry's states and array go; its track list keeps the
    // reference it held (the test's leak, freed with the bigfile's data).
    MEM_Free(aside_->pst_States.get());
    MEM_Free(aside_.get());
    aside_ = nullptr;
    // The new entries hold no animation yet. Bit 31 makes action 1 start even if it is the one
    // already set.
    ACT_SetAction(owner_, static_cast<i32>(0x80000001u), 0, nullptr);
  }
  P32<ANI_tdst_BlendEntry> aside_;
  // There is no bounds check: with the rig's own one-entry blend, 0 is the sole valid index.
  ANI_tdst_BlendEntry& Entry(u32 i) { return Layer0()->st_Blend.dst_Entries.get()[i]; }
};

TEST_F(AiAni, LayerFlagsModesAndTheStub) {
  Call(owner_, 13201, {1});
  Layer0()->uw_Flags = 0x8F;
  Call(owner_, 13011, {0, 3});
  // Mode 3 is stored shifted left by one, as 6, and bits 0 and 3 are cleared: 0x8F becomes 0x86,
  // with bit 7 untouched.
  EXPECT_EQ(Layer0()->uw_Flags, 0x86);
  EXPECT_EQ(Int(owner_, 13010, {0}), 3);
  EXPECT_EQ(AI_EvalFunc_ANIGetLayerMode_C(owner_, 0), 3);
  // The arguments are the layer, the bits to set and the bits to clear. The flags are 16 bits
  // wide, so 0x10001 sets just bit 0: 0x86 becomes 0x87, and clearing 0x80 leaves 0x07.
  Call(owner_, 13008, {0, 0x10001, 0x80});
  EXPECT_EQ(Layer0()->uw_Flags, 0x07);
  EXPECT_EQ(Int(owner_, 13007, {0}), 0x07);
  EXPECT_EQ(Int(owner_, 13009, {0, 0x5}), 0x5);
  for (i32 arg : {0, 7, -3}) EXPECT_EQ(Int(owner_, 13005, {arg}), -1);
  // Layers other than 0 and 1, and a missing layer 1: the none answers.
  for (i32 bad : {-1, 2, 1000}) {
    EXPECT_EQ(Int(owner_, 13007, {bad}), 0) << bad;
    EXPECT_EQ(Float(owner_, 13000, {bad}), 0.0f) << bad;
    Call(owner_, 13011, {bad, 2});
    Call(owner_, 13001, {bad}, {30.0f});
  }
  EXPECT_EQ(Layer0()->uw_Flags, 0x07);
  // The rig cross-fades from action 0 to 1; the first cross-fade is not chained.
  EXPECT_EQ(Int(owner_, 13015), 1);
  EXPECT_EQ(Int(owner_, 13022), 0);
}

TEST_F(AiAni, LayerWeightIsTheLayerFrequency) {
  // Action 0 plays since loading, without a cross-fade.
  ENG_gf_FrameTime = 0.05f;
  Layer0()->st_Blend.dst_Entries->f_Frequency = 7.0f;  // marks a renormalisation
  // Writing the frequency the layer already has must be a no-op, so the marker 7.0 in the entry
  // survives.
  Call(owner_, 13001, {0}, {Layer0()->st_Blend.f_Frequency});
  EXPECT_EQ(Layer0()->st_Blend.dst_Entries->f_Frequency, 7.0f);
  Call(owner_, 13001, {0}, {60.0f});
  ANI_UpdateObject(owner_);
  // Measures how far one update moves the time. Going back to 0 first keeps each measurement clear
  // of the item's end.
  auto step = [&] {
    ANI_SetBlendTime(&Layer0()->st_Blend, 0.0f);
    const float t0 = Time();
    ANI_UpdateObject(owner_);
    return Time() - t0;
  };
  AI_EvalFunc_ANISetLayerWeight_C(owner_, 0, 120.0f);
  EXPECT_EQ(Float(owner_, 13000, {0}), 120.0f);
  // Times are counted at 60 frames a second, so a layer at 120 covers 0.1 s of animation in a 0.05
  // s step.
  EXPECT_NEAR(step(), 2 * ENG_gf_FrameTime, 1e-5f);
  Call(owner_, 13001, {0}, {0.0f});
  EXPECT_EQ(step(), 0.0f);
}

TEST_F(AiAni, LayerFrameAndGoToEnd) {
  Call(owner_, 13201, {1});
  const i32 count = Int(owner_, 13004, {0});
  EXPECT_EQ(count, 30);
  MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(owner_);
  MATH_tdst_Matrix before{};
  if (root) before = *root;
  AI_gpst_ApplyGameObject = owner_;
  // The arguments are the layer, the frame and the refresh flag, an int, float, int order that
  // Call cannot produce.
  AI_PushInt(0);
  AI_PushFloat(15.0f);
  AI_PushInt(0);
  node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[13003]), 0, 3};
  AI_EvalCat_Function(&node_[0]);
  EXPECT_NEAR(Time(), 0.25f, 1e-6f);
  EXPECT_NEAR(Float(owner_, 13002, {0}), 15.0f, 1e-4f);
  if (root) {
    // With a refresh flag of 0 the root matrix must stay the same byte for byte, even though the
    // time has moved.
    EXPECT_EQ(std::memcmp(root, &before, sizeof before), 0);
  }
  Call(owner_, 13016);
  // The end of a 30-frame item at 60 frames a second is 0.5 s.
  EXPECT_NEAR(Time(), 0.5f, 1e-6f);
}

TEST_F(AiAni, LayerFrameRefreshesTheRootOnlyWhenAsked) {
  Call(owner_, 13201, {1});
  MATH_tdst_Matrix* root = OBJ_pst_GetAnimRootMatrix(owner_);
  ASSERT_NE(root, nullptr);
  MATH_tdst_Matrix marked = *root;
  // A translation the animation would not produce, so a root that was recomputed is easy to tell
  // from one left alone.
  marked.T = MATH_tdst_Vector{123.0f, 456.0f, 789.0f};
  // The value 4 shows that the argument is not a plain non-zero test: 1 and 2 refresh the root, 0
  // and 4 do not.
  for (i32 refresh : {0, 4}) {
    *root = marked;
    AI_EvalFunc_ANISetLayerFrame_C(owner_, 0, 15.0f, refresh);
    EXPECT_EQ(root->T.x, 123.0f) << refresh;
  }
  for (i32 refresh : {1, 2}) {
    *root = marked;
    AI_EvalFunc_ANISetLayerFrame_C(owner_, 0, 15.0f, refresh);
    EXPECT_NE(root->T.x, 123.0f) << refresh;
    EXPECT_NEAR(Time(), 0.25f, 1e-6f);
  }
}

TEST_F(AiAni, AChainedCrossFadeIsSeenOnLayerOne) {
  Call(owner_, 13201, {1});
  ASSERT_EQ(Int(owner_, 13015), 1);
  // Layer 1 exists here because a cross-fade is running, and bit 0x80 of its transition flags is
  // what 13022 reports.
  ANI_tdst_Layer* l1 = ANI_pst_GetLayer(anim_, 1);
  ASSERT_NE(l1, nullptr);
  l1->uc_TransitionFlags |= 0x80;
  EXPECT_EQ(Int(owner_, 13022), 1);
  // The pose refresh leaves the play time as it is.
  const float t = Time();
  Call(owner_, 13108);
  EXPECT_EQ(Time(), t);
}

// Bones by the channel the shape gives them, and the visual variants a bone
// offers through its group.
TEST_F(AiAni, BonesAndTheirVisualsByChannel) {
  ANI_tdst_Shape* shape = anim_->st_Shape.pst_Shape.get();
  ASSERT_NE(shape, nullptr);
  GRP_tdst_Group* skeleton = ANI_pst_GetSkeleton(owner_);
  ASSERT_NE(skeleton, nullptr);
  // A group stores its objects as table keys, so the key is turned back into a pointer.
  auto bone = [&](u32 i) { return plat::WordToPtr<OBJ_tdst_GameObject>(GRP_GetObjectByIndex(skeleton, i)->ul_Key); };
  // The whole shape is copied, and put back at the end, because the test overwrites its channels
  // and visuals.
  const ANI_tdst_Shape saved = *shape;
  // The channels are out of order and differ from the bone indexes, so a lookup that confused the
  // two would fail.
  shape->auc_Channel[0] = 9;
  shape->auc_Channel[1] = 4;
  shape->auc_Channel[2] = 7;
  auto object = [&](i32 channel) {
    Call(owner_, 13014, {channel});
    // The result is an object word, whose type row Result would reject, so it is popped by hand.
    AI_tdst_StackEntry e = AI_PopEntry();
    u32 w;
    std::memcpy(&w, e.pv_Value, 4);
    return plat::WordToPtr<OBJ_tdst_GameObject>(w);
  };
  EXPECT_EQ(object(7), bone(2));
  EXPECT_EQ(object(9), bone(0));
  EXPECT_EQ(object(4), bone(1));
  EXPECT_EQ(object(5), nullptr);
  EXPECT_EQ(AI_gi_StackLevel, 0);

  // Variants 0 and 1 of the bone of channel 7; 255 reads the shape's own.
  OBJ_tdst_GameObject* b2 = bone(2);
  // The bone may have no behaviour part, and the group pointer set below lives in it.
  ASSERT_NE(OBJ_EnsureBehaviourParts(b2), nullptr);
  OBJ_tdst_GameObject* v0 = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  OBJ_tdst_GameObject* v1 = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  others_.push_back(v0);
  others_.push_back(v1);
  auto* group = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
  auto* table = static_cast<TAB_tdst_Table*>(MEM_AllocZeroed(sizeof(TAB_tdst_Table)));
  TAB_KeyTable_Create(table, 4, 1.0f);
  TAB_KeyTable_Add(table, plat::PtrToWord(v0), 0);  // a group's objects are its keys
  TAB_KeyTable_Add(table, plat::PtrToWord(v1), 0);
  group->pst_AllObjects = table;
  const u32 identity = b2->ul_IdentityFlags;
  const P32<void> oldGroup = b2->pst_Behaviour->pst_Group;
  b2->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
  b2->pst_Behaviour->pst_Group = group;
  // The order is read back from the table, because a key table need not keep the order of
  // insertion.
  OBJ_tdst_GameObject* at[2] = {plat::WordToPtr<OBJ_tdst_GameObject>(GRP_GetObjectByIndex(group, 0)->ul_Key),
                                plat::WordToPtr<OBJ_tdst_GameObject>(GRP_GetObjectByIndex(group, 1)->ul_Key)};
  ASSERT_NE(at[0], at[1]);
  auto visual = [&](i32 channel, i32 variant) {
    Call(owner_, 13021, {channel, variant});
    AI_tdst_StackEntry e = AI_PopEntry();
    u32 w;
    std::memcpy(&w, e.pv_Value, 4);
    return plat::WordToPtr<OBJ_tdst_GameObject>(w);
  };
  EXPECT_EQ(visual(7, 1), at[1]);
  EXPECT_EQ(visual(7, 0), at[0]);
  // 257 is 0x101, so its low byte selects variant 1.
  EXPECT_EQ(visual(7, 257), at[1]);  // the variant's low byte
  EXPECT_EQ(visual(9, 1), nullptr);  // bone 0 offers none
  // The entry is indexed by bone, not by channel: bone 2 is the one that carries channel 7.
  shape->auc_Visual[2] = 1;
  EXPECT_EQ(visual(7, 255), at[1]);
  shape->auc_Visual[2] = 2;
  EXPECT_EQ(visual(7, 255), nullptr);  // no third variant
  EXPECT_EQ(AI_gi_StackLevel, 0);
  // The bone must let go of the hand-made group before it is freed, or removing the owner later
  // would reach freed memory.
  b2->pst_Behaviour->pst_Group = oldGroup;
  b2->ul_IdentityFlags = identity;
  TAB_Table_Destroy(table);
  MEM_Free(table);
  MEM_Free(group);
  *shape = saved;
}

// A skeleton lent to another animated object and given back: the bones the
// lender fathered follow it there and back.
TEST_F(AiAni, ASkeletonLentAndGivenBack) {
  GRP_tdst_Group* skeleton = ANI_pst_GetSkeleton(owner_);
  OBJ_tdst_GameObject* borrower = WithKit({});
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(borrower);
  auto* own = static_cast<GRP_tdst_Group*>(MEM_AllocZeroed(sizeof(GRP_tdst_Group)));
  // The borrower needs a skeleton of its own, even an empty one, so that saving it and giving it
  // back can be observed.
  a->pst_Skeleton = own;
  auto father = [](OBJ_tdst_GameObject* b) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(b);
    return h ? h->pst_Father.get() : nullptr;
  };
  std::vector<OBJ_tdst_GameObject*> fathered;
  // The group has no count at hand here, so the walk ends at the first index that gives no entry.
  for (u32 i = 0; GRP_GetObjectByIndex(skeleton, i); ++i) {
    auto* b = plat::WordToPtr<OBJ_tdst_GameObject>(GRP_GetObjectByIndex(skeleton, i)->ul_Key);
    if (b && father(b) == owner_) fathered.push_back(b);
  }
  // With no bone fathered by the owner, the checks on fathers below would pass without testing
  // anything.
  ASSERT_FALSE(fathered.empty());
  Call(borrower, 13017, {}, {}, owner_);
  EXPECT_EQ(a->pst_Skeleton.get(), skeleton);
  EXPECT_EQ(a->pst_SavedSkeleton.get(), own);
  EXPECT_EQ(ANI_pst_GetSkeleton(owner_), skeleton);  // the lender keeps it too
  for (auto* b : fathered) EXPECT_EQ(father(b), borrower);
  Call(borrower, 13018, {}, {}, owner_);
  EXPECT_EQ(a->pst_Skeleton.get(), own);
  EXPECT_EQ(a->pst_SavedSkeleton.get(), nullptr);
  for (auto* b : fathered) EXPECT_EQ(father(b), owner_);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  // The test allocated this group itself, so it is detached before being freed and the borrower's
  // removal does not touch it.
  a->pst_Skeleton = nullptr;
  MEM_Free(own);
}

TEST_F(AiAni, ChannelsWithoutABone) {
  // A channel that no bone has gives -1, because 0 is a valid bone index. A negative channel is
  // treated the same way.
  EXPECT_EQ(Int(owner_, 13020, {200}), -1);
  EXPECT_EQ(Int(owner_, 13020, {-5}), -1);
  EXPECT_EQ(AI_EvalFunc_ANIGetBoneByChannel_C(owner_, 200), nullptr);
  EXPECT_EQ(AI_EvalFunc_ANIGetChannelVisualObject_C(owner_, 200, 0), nullptr);
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  others_.push_back(bare);
  EXPECT_EQ(Int(bare, 13020, {0}), -1);
  EXPECT_EQ(AI_EvalFunc_ANIGetBoneByChannel_C(bare, 0), nullptr);
}

TEST_F(AiAni, SyncToMusicWithoutMusic) {
  Call(owner_, 13201, {1});
  ENG_gf_FrameTime = 0.1f;
  ANI_UpdateObject(owner_);
  const float t = Time();
  ASSERT_GT(t, 0.0f);
  // The null entry checks that gaps in the list are skipped.
  OBJ_tdst_GameObject* list[2] = {owner_, nullptr};
  AI_EvalFunc_ANISyncToMusic_C(list, 2, 0.5f);
  EXPECT_EQ(Time(), t);
  // Through the handler: an array variable (dimension word, then objects).
  u32 array[3] = {2, plat::PtrToWord(owner_), 0};
  AI_gpst_ApplyGameObject = owner_;
  // The array is pushed by reference, so it has to outlive the call. The 5 pushed next exceeds the
  // two objects that its dimension word allows.
  AI_PushValueRef({AI_C_TypeRow_Int, reinterpret_cast<u8*>(array)});
  AI_PushInt(5);
  AI_PushFloat(1.0f);
  node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[13023]), 0, 3};
  AI_EvalCat_Function(&node_[0]);
  EXPECT_EQ(AI_gi_StackLevel, 0);
  EXPECT_EQ(Time(), 0.0f);
}

TEST_F(AiAni, EightEntryBlend) {
  EightEntries();
  ASSERT_TRUE(Entry(0).uw_Flags & ANI_C_Entry_Multi);
  EXPECT_EQ(Int(owner_, 13100), 1);
  Call(owner_, 13103, {1}, {1.5f});
  // Weights are clamped to 1.0, so 1.5 is stored as 1.0.
  EXPECT_EQ(Entry(1).f_Weight, 1.0f);
  // Entries 2 and 3 differ in the last argument alone. Both keep their weight through the first
  // action change; the second change clears entry 2 and leaves entry 3 at 0.25.
  Call(owner_, 13105, {2, 1, 1});
  Call(owner_, 13105, {3, 1, 0});
  AI_EvalFunc_ANIBlendSetWeight_C(owner_, 2, 0.25f);
  AI_EvalFunc_ANIBlendSetWeight_C(owner_, 3, 0.25f);
  ACT_SetAction(owner_, 0, 0, nullptr);
  EXPECT_EQ(Entry(2).f_Weight, 0.25f);
  EXPECT_EQ(Entry(3).f_Weight, 0.25f);
  ACT_SetAction(owner_, 1, 0, nullptr);
  EXPECT_EQ(Entry(2).f_Weight, 0.0f);
  EXPECT_EQ(Entry(3).f_Weight, 0.25f);
}

TEST_F(AiAni, OneEntryBlendRefusesHigherEntries) {
  Call(owner_, 13201, {1});
  EXPECT_EQ(Int(owner_, 13100), 0);
  // Entry 1 does not exist in a one-entry blend, so these setters must do nothing and the getters
  // must answer 0.
  Call(owner_, 13103, {1}, {0.5f});
  Call(owner_, 13105, {1, 1, 1});
  EXPECT_EQ(Int(owner_, 13106, {1}), 0);
  EXPECT_EQ(Float(owner_, 13104, {1}), 0.0f);
  EXPECT_EQ(Int(owner_, 13101, {1}), 0);
  EXPECT_EQ(Int(owner_, 13101, {0}), 1);
  Call(owner_, 13103, {0}, {1.5f});
  EXPECT_EQ(Entry(0).f_Weight, 1.0f);
  // The weight is already 1.0, so setting it again must leave the marker alone.
  Entry(0).f_Frequency = 7.0f;  // marks a renormalisation
  Call(owner_, 13103, {0}, {1.0f});
  EXPECT_EQ(Entry(0).f_Frequency, 7.0f);
  Call(owner_, 13105, {0, 1, 1});
  // The getter returns the flag's bit as it is stored, 4 and not 1, so callers should test for
  // non-zero.
  EXPECT_EQ(Int(owner_, 13106, {0}), 4);
  EXPECT_EQ(Int(owner_, 13107, {0}), 1);
  Call(owner_, 13105, {0, 1, 0});
  EXPECT_EQ(Int(owner_, 13107, {0}), 0);
  Call(owner_, 13109, {1});
  EXPECT_EQ(Int(owner_, 13110), 2);
  Call(owner_, 13109, {0});
  EXPECT_EQ(Int(owner_, 13110), 0);
  EXPECT_EQ(Float(owner_, 13104, {8}), 0.0f);
  // The low byte of 264 is 8, one past the last of eight entries, so it is out of range even if
  // the index is cut to a byte.
  EXPECT_EQ(Int(owner_, 13106, {264}), 0);
}

TEST_F(AiAni, SecondaryActions) {
  // The secondary layer has to be created before secondary actions can play. With nothing playing,
  // the action reads -1 and the finished test answers 1.
  ANI_LayerInit(owner_);
  ANI_tdst_Layer* s = anim_->pst_SecondaryLayer.get();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Int(owner_, 13150), -1);
  EXPECT_EQ(Int(owner_, 13152), 1);
  Action(1)->ast_Items[0].uc_CustomFlags = 0x33;
  Action(1)->ast_Items[0].uw_CustomFlags = 0x4321;
  Call(owner_, 13151, {1});
  EXPECT_EQ(Int(owner_, 13150), 1);
  EXPECT_EQ(Int(owner_, 13153), 0);
  EXPECT_EQ(Int(owner_, 13152), 0);
  EXPECT_EQ(Int(owner_, 13155), 0x33);
  // The secondary getters mask like the main ones: 0x33 & 0x0F is 0x03, and 0x4321 & 0xF0 is 0x20.
  EXPECT_EQ(Int(owner_, 13156, {0x0F}), 0x03);
  EXPECT_EQ(Int(owner_, 13157), 0x4321);
  EXPECT_EQ(Int(owner_, 13158, {0xF0}), 0x20);
  // The unfinished action again: nothing; bit 31: restarted.
  s->uc_Item = 5;
  Call(owner_, 13151, {1});
  EXPECT_EQ(s->uc_Item, 5);
  Call(owner_, 13151, {static_cast<i32>(0x80000001u)});
  EXPECT_EQ(s->uc_Item, 0);
  Call(owner_, 13151, {7});  // past the kit: ignored
  EXPECT_EQ(Int(owner_, 13150), 1);
  Call(owner_, 13154, {123});
  EXPECT_EQ(Int(owner_, 13150), -1);
  EXPECT_EQ(Int(owner_, 13153), -1);
  EXPECT_EQ(Int(owner_, 13155), 0);
  EXPECT_EQ(Int(owner_, 13152), 1);
}

// ANICopyAnimation: source then action; an object with no animation part
// gets one, a copy of the source's skeleton posed by item 0 of that action.
TEST_F(AiAni, CopyAnimationMakesAStillCopyOfTheSourcesSkeleton) {
  // The two actions must use different tracks, or the pose check could not tell which action was
  // taken.
  ASSERT_NE(Action(0)->ast_Items[0].apst_Anims[0].get(), Action(1)->ast_Items[0].apst_Anims[0].get());
  const u32 refs[2] = {Action(0)->ast_Items[0].apst_Anims[0]->ul_RefCount,
                       Action(1)->ast_Items[0].apst_Anims[0]->ul_RefCount};
  struct Case {
    i32 action;
    bool posed;
  } cases[] = {{1, true}, {0, true}, {-1, false}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    others_.push_back(copy);
    Call(copy, 13019, {c.action}, {}, owner_);
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(copy);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->pst_Skeleton.get(), nullptr);
    // The copy gets its own skeleton and bones, while the shape model is shared with the source.
    EXPECT_NE(a->pst_Skeleton.get(), anim_->pst_Skeleton.get());
    EXPECT_EQ(ANI_GetBoneCount(copy), ANI_GetBoneCount(owner_));
    EXPECT_NE(ANI_GetBone(copy, 0), ANI_GetBone(owner_, 0));
    EXPECT_EQ(a->pst_ShapeModel.get(), anim_->pst_ShapeModel.get());
    ANI_tdst_Layer* l0 = ANI_pst_GetLayer(a, 0);
    if (!c.posed) {
      // The pose may be missing at any of these levels, so each pointer is tested before the next
      // is followed.
      EXPECT_TRUE(!l0 || !l0->st_Blend.dst_Entries || !l0->st_Blend.dst_Entries->pst_ListTracks);
      continue;
    }
    ASSERT_NE(l0, nullptr);
    EXPECT_EQ(l0->st_Blend.dst_Entries->pst_ListTracks.get(), Action(static_cast<u32>(c.action))->ast_Items[0].apst_Anims[0].get());
    EXPECT_EQ(l0->st_Blend.f_Frequency, 0.0f);  // a still pose
  }
  // The source is kept as it was; a source without animation gives nothing.
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  others_.push_back(bare);
  OBJ_tdst_GameObject* plain = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
  others_.push_back(plain);
  Call(plain, 13019, {1}, {}, bare);
  EXPECT_EQ(OBJ_pst_GetAnim(plain), nullptr);
  EXPECT_EQ(ANI_GetBoneCount(owner_), 3u);
  // The copies go and the source's tracks stay as they were: a copy holds its
  // own reference on the pose it took.
  for (auto* o : others_) OBJ_GameObject_Remove(o, 0);
  // The list is cleared because TearDown would otherwise remove the same objects again.
  others_.clear();
  EXPECT_EQ(Action(0)->ast_Items[0].apst_Anims[0]->ul_RefCount, refs[0]);
  EXPECT_EQ(Action(1)->ast_Items[0].apst_Anims[0]->ul_RefCount, refs[1]);
}

// OBJLookAt: point, factor, then the flag word (the look type in its low
// bits, four switches in its top four); the handler turns the bones as the
// animation's look-at called with those values does.
TEST_F(AiAni, LookAtPassesThePointFactorTypeAndSwitches) {
  ACT_tdst_Action* act = anim_->pst_CurrentAction.get();
  ASSERT_NE(act, nullptr);
  // The look-at depends on this flag of the item being played; without it the bones would not turn
  // and the checks below would fail.
  act->ast_Items[anim_->uc_CurrentItem].uc_CustomFlags |= 0x4;  // looking allowed
  OBJ_tdst_GameObject* head = ANI_GetBoneByChannel(owner_, 0);
  OBJ_tdst_GameObject* neck = ANI_GetBoneByChannel(owner_, 1);
  ASSERT_NE(head, nullptr);
  ASSERT_NE(neck, nullptr);
  // Every bone's global and local matrices, and the look-at counter.
  struct Pose {
    std::vector<MATH_tdst_Matrix> global, local;
    u8 counter;
  };
  const u32 bones = ANI_GetBoneCount(owner_);
  auto pose = [&] {
    Pose p;
    for (u32 i = 0; i < bones; ++i) {
      OBJ_tdst_GameObject* b = ANI_GetBone(owner_, i);
      p.global.push_back(*OBJ_pst_GetAbsoluteMatrix(b));
      OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(b);
      p.local.push_back(h ? h->st_LocalMatrix : MATH_tdst_Matrix{});
    }
    p.counter = anim_->uc_LookAtCounter;
    return p;
  };
  // Writes a saved pose back, so that the direct call and the handler start from identical
  // matrices and the same counter.
  auto put = [&](const Pose& p) {
    for (u32 i = 0; i < bones; ++i) {
      OBJ_tdst_GameObject* b = ANI_GetBone(owner_, i);
      *OBJ_pst_GetAbsoluteMatrix(b) = p.global[i];
      if (OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(b)) h->st_LocalMatrix = p.local[i];
    }
    anim_->uc_LookAtCounter = p.counter;
  };
  // Compares bytes, not rounded values: the same inputs from the same start must give identical
  // matrices.
  auto same = [&](const Pose& a, const Pose& b) {
    return std::memcmp(a.global.data(), b.global.data(), bones * sizeof(MATH_tdst_Matrix)) == 0 &&
           std::memcmp(a.local.data(), b.local.data(), bones * sizeof(MATH_tdst_Matrix)) == 0;
  };
  const Pose start = pose();
  // Each case but the last two turns the bones otherwise than every case
  // before it; the free and zero-yaw switches change nothing on this rig.
  struct Case {
    MATH_tdst_Vector point;
    float factor;
    u32 flags;
    bool distinct;
  } cases[] = {
      {{3, -4, 1.5f}, 0.35f, 1, true},
      {{-2, -6, 0.5f}, 0.8f, 0, true},
      {{1, 5, 6}, 0.9f, 2, true},
      {{1, 5, 6}, 0.9f, 2 | 0x80000000u, true},
      {{-6, 1, 40}, 0.5f, 3, true},
      {{-6, 1, 40}, 0.5f, 3 | 0x20000000u, true},
      {{-6, 1, 40}, 0.5f, 3 | 0x40000000u, false},
      {{-6, 1, 40}, 0.5f, 3 | 0x10000000u, false},
  };
  std::vector<Pose> results;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    put(start);
    // The reference result. The flag word is split as the handler should split it: 2 | 0x80000000
    // is look type 2 with the first switch on and the other three off.
    ANI_LookAt(owner_, &c.point, c.factor, c.flags & 0x0FFFFFFFu, (c.flags >> 31) & 1, (c.flags >> 30) & 1,
               (c.flags >> 29) & 1, (c.flags >> 28) & 1);
    const Pose direct = pose();
    put(start);
    AI_gpst_ApplyGameObject = owner_;
    AI_PushVector(&c.point);
    AI_PushFloat(c.factor);
    AI_PushInt(static_cast<i32>(c.flags));
    node_[0] = {0, static_cast<i16>(AI_gaw_IdToRow[8260]), 0, 3};
    EXPECT_EQ(AI_EvalCat_Function(&node_[0]), &node_[1]);
    EXPECT_EQ(AI_gi_StackLevel, 0);
    const Pose handled = pose();
    EXPECT_TRUE(same(handled, direct));
    // Rules out the case where both calls agree because neither did anything.
    EXPECT_FALSE(same(handled, start));  // the bones turned
    if (c.distinct)
      for (const Pose& earlier : results) EXPECT_FALSE(same(handled, earlier));
    // Poses that are not distinct are stored as well, so later cases are compared with every
    // earlier result.
    results.push_back(handled);
  }
}

// The counterpart of the action family's test for layers, blends and the secondary player: -1
// stands for no action, and the finished query 13152 answers 1 when there is nothing to play.
TEST_F(AiAni, ObjectsWithoutAnimationGiveTheNoneAnswers) {
  OBJ_tdst_GameObject* bare = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
  others_.push_back(bare);
  for (OBJ_tdst_GameObject* o : {bare, static_cast<OBJ_tdst_GameObject*>(nullptr)}) {
    EXPECT_EQ(Float(o, 13000, {0}), 0.0f);
    EXPECT_EQ(Float(o, 13002, {0}), 0.0f);
    EXPECT_EQ(Int(o, 13004, {0}), 0);
    EXPECT_EQ(Int(o, 13010, {0}), 0);
    EXPECT_EQ(Int(o, 13015), 0);
    EXPECT_EQ(Int(o, 13100), 0);
    EXPECT_EQ(Float(o, 13104, {0}), 0.0f);
    EXPECT_EQ(Int(o, 13110), 0);
    EXPECT_EQ(Int(o, 13150), -1);
    EXPECT_EQ(Int(o, 13152), 1);
    EXPECT_EQ(Int(o, 13153), -1);
    // These calls return nothing, so what is checked is that they come back to the next node and
    // restore the apply object.
    Call(o, 13016);
    Call(o, 13102);
    Call(o, 13108);
    Call(o, 13151, {0});
    Call(o, 13154, {0});
    Call(o, 13013, {0, 1});
  }
}

}  // namespace

}  // namespace ai_act_test
