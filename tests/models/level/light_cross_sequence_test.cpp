// The light cross: the start, the beams raised once two seconds after the
// start time, the actor's actions, the carriers taking, releasing and
// finishing, the end of the sequence with the fourth carrier, and the
// messages.
#include <cstdio>
#include <string>
#include <vector>

#include "ai/library/ai_act.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/obj.h"
#include "models/level/light_cross_sequence/light_cross_sequence.h"
#include "models/runtime/small_model_world.h"

extern float ENG_gf_GameTime;

namespace light_cross_sequence_test {

namespace {

struct Beam {
  float start[3], end[3], width, spread;
  unsigned look;
};

class LightCross : public smalltest::SmallModelWorld {
 protected:
  using V = LIGHTCROSS_tdst_Vars;

  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 50.0f;
    extraFiles_.push_back({LIGHTCROSS_C_BeamLookKey, {0, 0, 0, 0}});
    LoadModel(LIGHTCROSS_gst_Model, {},
              {{LIGHTCROSS_C_MessagesKey, MOD_Native<Light_Cross_Sequence_Messages>},
               {LIGHTCROSS_C_InitKey, MOD_Native<Light_Cross_Sequence_Init>},
               {LIGHTCROSS_C_StartKey, MOD_Native<Light_Cross_Sequence_Start>},
               {LIGHTCROSS_C_StepKey, MOD_Native<Light_Cross_Sequence_Step>}},
              {LIGHTCROSS_C_InitKey, 0, 0, 0, 0});
    self_ = hero_;
    for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row)
      for (i32 column = 0; column < LIGHTCROSS_C_Columns; ++column) Vars()->ao_Carriers(column, row).Set(Loose());
    pivot_ = Loose();
    const MATH_tdst_Vector at{1.0f, 2.0f, 3.0f};
    AI_EvalFunc_OBJSetPosition_C(pivot_, &at);
    Vars()->o_Pivot.Set(pivot_);
    actor_ = Loose();
    GiveKit(actor_);
    Vars()->o_Actor.Set(actor_);
    Vars()->ul_OwnerKey = 0x5151;
    Vars()->f_StartTime = 50.0f;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : withEvents_) EVE_FreeObjectEvents(o);
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  V* Vars() { return Light_Cross_Sequence_Vars(Instance()); }
  OBJ_tdst_GameObject* Cell(i32 row, i32 column) { return Vars()->ao_Carriers(column, row).Get(); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }

  // An action kit of empty slots: playing one records its index.
  static void GiveKit(OBJ_tdst_GameObject* o) {
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Anims;
    if (!o->pst_Body->pst_VisualOrAnim) o->pst_Body->pst_VisualOrAnim = ANI_Create();
    ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    constexpr u32 n = 8;
    auto* kit = static_cast<ACT_tdst_ActionKit*>(MEM_AllocZeroed(8 + 4 * n));
    kit->uw_NbActions = n;
    kit->uw_RefCount = 1;
    a->pst_ActionKit = kit;
    a->apst_Layers[0].pst_Layer = ANI_CreateLayer(o);
  }
  void FinishAction(OBJ_tdst_GameObject* o) {
    ANI_pst_GetLayer(OBJ_pst_GetAnim(o), 0)->uw_Flags |= ANI_C_Layer_Finished;
  }

  // The carrier of the row gets four event tracks of one long event each;
  // none runs yet.
  void GiveTracks(i32 row) {
    OBJ_tdst_GameObject* o = Cell(row, LIGHTCROSS_C_Carrier);
    EVE_tdst_ObjectEvents* d = EVE_CreateObjectEvents(o);
    EVE_tdst_ListTracks* list = d->pst_ListTracks.get();
    constexpr u32 tracks = 4;
    list->uw_NbTracks = tracks;
    list->dst_Track = static_cast<EVE_tdst_Track*>(MEM_AllocZeroed(tracks * sizeof(EVE_tdst_Track)));
    for (u32 i = 0; i < tracks; ++i) {
      EVE_tdst_Track* t = list->dst_Track.get() + i;
      t->w_TrackNumber = -1;
      t->uw_NbEvents = 1;
      t->dst_Event = static_cast<EVE_tdst_Event*>(MEM_AllocZeroed(sizeof(EVE_tdst_Event)));
      t->dst_Event.get()[0].uw_NumFrames = 6000;
    }
    EVE_AllocStates(d, list);
    for (u32 i = 0; i < tracks; ++i) d->pst_States.get()[i].uw_Flags &= ~EVE_C_State_Running;
    withEvents_.push_back(o);
  }
  bool Running(i32 row, i32 track) {
    EVE_tdst_ObjectEvents* d = Cell(row, LIGHTCROSS_C_Carrier)->pst_Behaviour->pst_Events.get();
    return d->pst_States.get()[track].uw_Flags & EVE_C_State_Running;
  }
  void StopTracks(i32 row) {
    EVE_tdst_ObjectEvents* d = Cell(row, LIGHTCROSS_C_Carrier)->pst_Behaviour->pst_Events.get();
    for (u32 i = 0; i < d->uw_NbStates; ++i) d->pst_States.get()[i].uw_Flags &= ~EVE_C_State_Running;
  }

  // The start routine's frame: init and start, then the sequence's frames.
  void Init() { Step(); }
  void Start() {
    Instance()->apst_Tracks[1] = Function(LIGHTCROSS_C_StartKey);
    Step();
    Instance()->apst_Tracks[1] = nullptr;
  }
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  // The beams added so far.
  std::vector<Beam> Beams() {
    std::vector<Beam> out;
    for (const std::string& line : calls_.Named("MOD_AddLightBeam")) {
      Beam b{};
      unsigned owner = 0;
      EXPECT_EQ(std::sscanf(line.c_str(), "MOD_AddLightBeam %u %f %f %f %f %f %f %f %f %u", &owner, &b.start[0],
                            &b.start[1], &b.start[2], &b.end[0], &b.end[1], &b.end[2], &b.width, &b.spread, &b.look),
                10)
          << line;
      EXPECT_EQ(owner, plat::PtrToWord(self_));
      out.push_back(b);
    }
    return out;
  }
  std::vector<std::string> Reports() { return calls_.Named("AIC_ReportError"); }

  OBJ_tdst_GameObject* self_ = nullptr;
  OBJ_tdst_GameObject* pivot_ = nullptr;
  OBJ_tdst_GameObject* actor_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> withEvents_;
  float savedTime_ = 0;
};

// The start: the message box on, every column-2 object given its own
// material, the owner key checked and the message routine on track 0 unless
// the object takes no messages.
TEST_F(LightCross, InitChecksTheOwnerKeyAndPutsTheMessagesOnTrackZero) {
  const struct {
    i32 ownerKey, noMessages;
    bool reported, messages;
  } cases[] = {{0x5151, 0, false, true}, {-1, 0, true, true}, {-1, 1, true, false}, {7, 1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownerKey * 10 + c.noMessages);
    calls_.Clear();
    Instance()->apst_Tracks[0] = Function(LIGHTCROSS_C_InitKey);
    Vars()->ul_OwnerKey = c.ownerKey;
    Vars()->b_NoMessages = c.noMessages;
    Init();
    EXPECT_TRUE(self_->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg);
    const std::vector<std::string> expected =
        c.reported ? std::vector<std::string>{"AIC_ReportError The Owner's Key is not set. The object will not be "
                                              "where it is currently, but will be replace to it's original "
                                              "position " +
                                              std::to_string(plat::PtrToWord(self_))}
                   : std::vector<std::string>{};
    EXPECT_EQ(Reports(), expected);
    EXPECT_EQ(Track(0), Function(c.messages ? LIGHTCROSS_C_MessagesKey : LIGHTCROSS_C_InitKey));
  }
}

// Without the automatic start only action 0 plays: the sequence never runs,
// no beam appears and the carriers wait. With it the step routine takes
// track 2.
TEST_F(LightCross, WithoutAutoStartOnlyActionZeroPlays) {
  Init();
  GiveTracks(0);
  Vars()->b_AutoStart = 0;
  Start();
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(actor_), 0);
  EXPECT_EQ(Track(2), nullptr);
  for (i32 f = 0; f < 200; ++f) Frame();
  EXPECT_TRUE(Beams().empty());
  EXPECT_EQ(Vars()->i_ActionState, 0);
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(actor_), 0);
  for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row) EXPECT_EQ(Vars()->ai_CarrierState[row], 0);
  EXPECT_FALSE(Running(0, 0));

  Vars()->b_AutoStart = 1;
  Start();
  EXPECT_EQ(Track(2), Function(LIGHTCROSS_C_StepKey));
}

// The nine beams appear once, on the first step at least 2 s after the
// start time: the upright one from the pivot, the arms along the pivot's
// axes 7 long, and the beams hanging 15 down from the arms' ends. The pivot
// is turned a quarter about +Z (its sight, the -Y axis, along world -X: its
// X axis along world -Y, its Y axis along world +X), so that its axes differ
// from the world's.
TEST_F(LightCross, TheNineBeamsAppearOnceTwoSecondsAfterTheStartTime) {
  const MATH_tdst_Vector sight{-1, 0, 0}, up{0, 0, 1};
  AI_EvalFunc_OBJOrientBySight_C(pivot_, &sight, &up);
  OBJ_tdst_GameObject* look = Loose();
  LOA_AddAddress(BIG_KeyToPos(LIGHTCROSS_C_BeamLookKey), look);
  WOR_gi_LoadCounter = FreshLoadCounter();
  Init();
  Instance()->apst_Tracks[2] = Function(LIGHTCROSS_C_StepKey);
  ENG_gf_GameTime = 51.5f;
  Frame(0.49f);  // 51.99
  EXPECT_TRUE(Beams().empty());
  EXPECT_EQ(Vars()->b_BeamsDone, 0);
  ENG_gf_GameTime = 52.0f;
  Step();
  const std::vector<Beam> beams = Beams();
  ASSERT_EQ(beams.size(), 9u);
  EXPECT_EQ(Vars()->b_BeamsDone, 1);
  const struct {
    i32 beam;
    float start[3], end[3], width;
  } expected[] = {
      {0, {1, 2, 3}, {1, 2, 13}, 1.0f},   {1, {1, 2, 3}, {1, -5, 3}, 0.25f},  {2, {1, 2, 3}, {1, 9, 3}, 0.25f},
      {3, {1, -5, 3}, {1, -5, -12}, 0.25f}, {4, {1, 9, 3}, {1, 9, -12}, 0.25f}, {5, {1, 2, 3}, {8, 2, 3}, 0.25f},
      {6, {1, 2, 3}, {-6, 2, 3}, 0.25f},  {7, {8, 2, 3}, {8, 2, -12}, 0.25f},  {8, {-6, 2, 3}, {-6, 2, -12}, 0.25f},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.beam);
    const Beam& b = beams[e.beam];
    for (i32 i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(b.start[i], e.start[i]);
      EXPECT_FLOAT_EQ(b.end[i], e.end[i]);
    }
    EXPECT_EQ(b.width, e.width);
    EXPECT_EQ(b.spread, 2.0f);
    EXPECT_EQ(b.look, plat::PtrToWord(look));
  }
  for (i32 f = 0; f < 20; ++f) Frame();
  EXPECT_EQ(Beams().size(), 9u);
}

// The actor plays action 1 on the first step and the state waits for its end.
TEST_F(LightCross, TheActorPlaysActionOneUntilItEnds) {
  Init();
  GiveTracks(3);  // the sequence lasts
  Instance()->apst_Tracks[2] = Function(LIGHTCROSS_C_StepKey);
  Frame();
  EXPECT_EQ(AI_EvalFunc_ACTGetAction_C(actor_), 1);
  EXPECT_EQ(Vars()->i_ActionState, 1);
  Frame();
  EXPECT_EQ(Vars()->i_ActionState, 1);
  FinishAction(actor_);
  Frame();
  EXPECT_EQ(Vars()->i_ActionState, 3);
  Frame();
  EXPECT_EQ(Vars()->i_ActionState, 3);
}

// A carrier takes its object and plays its first track (0, or 2 from track
// set 4 on); once no track runs it lets the object go and plays the second;
// it is done when that has ended. A carrier whose first animation is already
// over releases its object on the step that starts it.
TEST_F(LightCross, ACarrierCarriesReleasesAndFinishes) {
  Init();
  for (i32 trackSet : {0, 3, 4, 9}) {
    SCOPED_TRACE(trackSet);
    const i32 first = trackSet < 4 ? 0 : 2;
    Vars()->i_TrackSet = trackSet;
    Vars()->ai_CarrierState[0] = 0;
    if (withEvents_.empty()) GiveTracks(0);
    StopTracks(0);
    OBJ_tdst_GameObject* carrier = Cell(0, LIGHTCROSS_C_Carrier);
    OBJ_tdst_GameObject* carried = Cell(0, LIGHTCROSS_C_Carried);
    i32 done = -1;
    Light_Cross_Sequence_CarrierStep(self_, &done, 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Vars()->ai_CarrierState[0], 1);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(carried), carrier);
    EXPECT_TRUE(Running(0, first));
    EXPECT_FALSE(Running(0, first + 1));
    Light_Cross_Sequence_CarrierStep(self_, &done, 0);
    EXPECT_EQ(Vars()->ai_CarrierState[0], 1);
    StopTracks(0);
    Light_Cross_Sequence_CarrierStep(self_, &done, 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Vars()->ai_CarrierState[0], 2);
    EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(carried), nullptr);
    EXPECT_TRUE(Running(0, first + 1));
    Light_Cross_Sequence_CarrierStep(self_, &done, 0);
    EXPECT_EQ(done, 0);
    StopTracks(0);
    Light_Cross_Sequence_CarrierStep(self_, &done, 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Vars()->ai_CarrierState[0], 2);
  }
  // No animation at all: taken and let go on the same step.
  OBJ_tdst_GameObject* carried = Cell(1, LIGHTCROSS_C_Carried);
  i32 done = -1;
  Light_Cross_Sequence_CarrierStep(self_, &done, 1);
  EXPECT_EQ(Vars()->ai_CarrierState[1], 2);
  EXPECT_EQ(AI_EvalFunc_OBJGetFather_C(carried), nullptr);
  EXPECT_EQ(done, 0);
  Light_Cross_Sequence_CarrierStep(self_, &done, 1);
  EXPECT_EQ(done, 1);
  // A row outside the table does nothing.
  for (i32 row : {-1, 4}) {
    for (i32 step = 0; step < 2; ++step) {
      done = -1;
      Light_Cross_Sequence_CarrierStep(self_, &done, row);
      EXPECT_EQ(done, 0);
    }
  }
}

// Track 2 stops when carrier 3 is done, whatever rows 0-2 do.
TEST_F(LightCross, TheSequenceEndsWithTheFourthCarrier) {
  Init();
  const struct {
    bool othersRunning, lastRunning, stopped;
  } cases[] = {{true, false, true}, {false, true, false}, {false, false, true}, {true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.othersRunning * 10 + c.lastRunning);
    for (i32 row = 0; row < LIGHTCROSS_C_Rows; ++row) {
      Vars()->ao_Carriers(LIGHTCROSS_C_Carrier, row).Set(Loose());
      Vars()->ai_CarrierState[row] = 0;
      if (row == 3 ? c.lastRunning : c.othersRunning) GiveTracks(row);
    }
    Instance()->apst_Tracks[2] = Function(LIGHTCROSS_C_StepKey);
    for (i32 f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(Track(2) == nullptr, c.stopped);
    EXPECT_EQ(Vars()->ai_CarrierState[3], c.lastRunning ? 1 : 2);
    EXPECT_EQ(Vars()->ai_CarrierState[0], c.othersRunning ? 1 : 2);
  }
}

// The identity objects name their rows, the actor codes resolved first.
TEST_F(LightCross, FindRowByTheIdentityObject) {
  Vars()->ao_Carriers(LIGHTCROSS_C_Identity, 1).ul_Word = 2;  // the special actor
  OBJ_tdst_GameObject* companion = Loose();
  OBJ_gpst_SpecialActor = companion;
  const struct {
    OBJ_tdst_GameObject* sender;
    i32 row;
  } cases[] = {{Cell(0, LIGHTCROSS_C_Identity), 0}, {companion, 1}, {Cell(3, LIGHTCROSS_C_Identity), 3},
               {Cell(2, LIGHTCROSS_C_Carrier), -1}, {Loose(), -1}, {nullptr, -1}};
  for (const auto& c : cases) {
    i32 row = 99;
    Light_Cross_Sequence_FindRow(self_, &row, c.sender);
    EXPECT_EQ(row, c.row);
  }
  OBJ_gpst_SpecialActor = nullptr;
}

// {7, 1} creates the factory entry of the owner key (none for -1); {7, 2}
// and {7, 3} empty the box, ending the pass.
TEST_F(LightCross, MessagesCreateTheFactoryEntryOrEmptyTheBox) {
  Init();
  const auto Found = [&](i32 key) {
    MOD_ProcFrame frame(self_);
    return AI_EvalFunc_FACTFind_C(static_cast<u32>(key)) != 0;
  };
  Vars()->ul_OwnerKey = -1;
  Send(self_, 7, 1);
  Frame();
  EXPECT_FALSE(Found(-1));
  Vars()->ul_OwnerKey = 0x5151;
  for (i32 type : {2, 3}) {
    Send(self_, 7, 1);
    Send(self_, 7, type);  // taken first
    Frame();
    EXPECT_FALSE(Found(0x5151));
    EXPECT_TRUE(Box(self_).empty());
  }
  Send(self_, 2, LIGHTCROSS_C_RowMessage);
  Send(self_, 7, 1);
  Frame();
  EXPECT_TRUE(Found(0x5151));
  EXPECT_TRUE(Box(self_).empty());
  Send(self_, 7, 1);
  Frame();
  EXPECT_TRUE(Found(0x5151));
}

}  // namespace

}  // namespace light_cross_sequence_test
