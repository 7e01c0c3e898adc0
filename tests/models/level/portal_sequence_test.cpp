// The portal sequence: right and wrong entries, the return to the start or
// to the checkpoint, entries waiting while a teleport is pending, the end of
// the sequence, the chatter and the dialogue lines, the voice's loop heard
// only near it, the soft bodies pushed and reset, and rows the data does not
// hold.
#include <string>
#include <vector>

#include "ai/library/ai_msg.h"
#include "engine/obj/obj.h"
#include "models/level/portal_sequence/portal_sequence.h"
#include "models/runtime/small_model_world.h"
#include "base/memory/allocator.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_softbody.h"
#include "sound/sndi/sndi.h"

extern float ENG_gf_GameTime;

namespace portal_sequence_test {

namespace {

constexpr u32 kTarvekVars = 0x6E000087u, kTarvekModel = 0x6E000088u, kTarvekInstance = 0x6E000089u;
using Strings = std::vector<std::string>;
using V = PORTALSEQ_tdst_Vars;
std::string W(OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

class Portal : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 100.0f;
    extraFiles_.push_back({PORTALSEQ_C_HeroObjectKey, {0, 0, 0, 0}});
    extraWriter_ = [](bigtool::BigFileBuilder& b) {
      b.AddFile(kTarvekVars, aitool::VarsFile(HeroVars({{"b_InteractionDone", {1}}})));
      b.AddFile(kTarvekModel, aitool::ModelFile({{kTarvekVars, ".ova"}}));
      b.AddFile(kTarvekInstance, aitool::InstanceFile(kTarvekModel, 0));
    };
    LoadModel(PORTALSEQ_gst_Model, {},
              {{PORTALSEQ_C_MessagesKey, MOD_Native<PortalSequence_Messages>},
               {PORTALSEQ_C_ReapplyKey, MOD_Native<PortalSequence_Reapply>},
               {PORTALSEQ_C_InitKey, MOD_Native<PortalSequence_Init>},
               {PORTALSEQ_C_TeleportKey, MOD_Native<PortalSequence_Teleport>},
               {PORTALSEQ_C_ChatterKey, MOD_Native<PortalSequence_Chatter>},
               {PORTALSEQ_C_StoreHeroKey, MOD_Native<PortalSequence_StoreHero>},
               {PORTALSEQ_C_DialogueKey, MOD_Native<PortalSequence_Dialogue>},
               {PORTALSEQ_C_ExchangeKey, MOD_Native<PortalSequence_Exchange>},
               {PORTALSEQ_C_NearSoundKey, MOD_Native<PortalSequence_NearSound>}},
              {0, 0, 0, 0, PORTALSEQ_C_InitKey});
    seq_ = hero_;
    player_ = Object(AI_LoadUniverseInstance(kTarvekInstance));
    LOA_AddAddress(BIG_KeyToPos(PORTALSEQ_C_HeroObjectKey), player_);
    OBJ_gpst_MainActor = player_;
    // Rows 0-7, entered in order; stage n arrives at row n + 1, whose voice
    // the hero faces.
    for (i32 r = 0; r < PORTALSEQ_C_Rows; ++r) {
      for (i32 c = 0; c < PORTALSEQ_C_Columns; ++c) {
        OBJ_tdst_GameObject* o = Peer();
        Place(o, {static_cast<float>(10 * r + c), static_cast<float>(r), 0.0f});
        Vars()->ao_Stages(c, r).Set(o);
      }
    }
    for (i32 n = 0; n < 8; ++n) {
      Vars()->ai_Order.at[n] = n;
      Vars()->ai_ExitRow.at[n] = n + 1;
    }
    Vars()->i_Checkpoint = 3;
    Vars()->i_DialogueStage = 99;  // set after the start when a test wants it
    for (MOD_tdst_ObjRef V::*r : {&V::o_Start, &V::o_StartLook, &V::o_Checkpoint, &V::o_CheckpointLook, &V::o_Finish,
                                  &V::o_FinishPoint, &V::o_DialogueTrigger})
      (Vars()->*r).Set(Peer());
    Place(Vars()->o_Start.Get(), {-5, 0, 0});
    Place(Vars()->o_StartLook.Get(), {-5, 4, 0});
    Place(Vars()->o_Checkpoint.Get(), {50, 50, 0});
    Place(Vars()->o_CheckpointLook.Get(), {47, 50, 0});
    Step();  // the start
    SetTrack(0, 0);
    SetTrack(4, PORTALSEQ_C_MessagesKey);
    SetTrack(3, PORTALSEQ_C_StoreHeroKey);
    Step();
    SetTrack(3, 0);
    Vars()->i_DialogueStage = 99;
    calls_.Clear();
    Box(player_);
  }
  void TearDown() override {
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  OBJ_tdst_GameObject* Peer() {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    return o;
  }
  static void Place(OBJ_tdst_GameObject* o, const MATH_tdst_Vector& at) { *OBJ_pst_GetPosition(o) = at; }
  void SetTrack(i32 t, u32 key) {
    Instance()->apst_Tracks[t] = key ? Function(key) : nullptr;
    Instance()->al_NodeSlots[t] = 0;
  }
  bool Runs(i32 t, u32 key) { return Instance()->apst_Tracks[t] == Function(key); }
  V* Vars() { return PortalSequence_Vars(Instance()); }
  OBJ_tdst_GameObject* Cell(i32 row, i32 column) { return Vars()->ao_Stages(column, row).Get(); }
  Tarvek_tdst_Vars* Hero() { return Tarvek_Vars(player_->pst_Behaviour->pst_AIInstance); }
  MATH_tdst_Vector HeroAt() { return *OBJ_pst_GetPosition(player_); }

  // The object touches the sequence (an entry, or another of its senders).
  void Touch(OBJ_tdst_GameObject* sender, i32 id = 110, i32 type = 0) {
    AI_tdst_Message m = MOD_NewMessage();
    m.i_Id = id;
    m.i_Type = type;
    m.pst_Sender = sender;
    AI_EvalFunc_MSGSend_C(seq_, &m);
  }
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  // The notifications the hero object got: "value object".
  Strings Notes() {
    Strings out;
    for (const AI_tdst_Message& m : Box(player_))
      if (m.i_Id == 2 && m.i_Type == 241) out.push_back(std::to_string(m.i_Value) + " " + W(m.pst_Object.get()));
    return out;
  }
  Strings Said() {
    Strings out;
    for (const std::string& c : calls_.Named("AI_EvalFunc_SNDPlayVoice_C")) out.push_back(c.substr(27));
    calls_.Clear();
    return out;
  }
  static std::string Line(OBJ_tdst_GameObject* who, i32 bank, i32 line, i32 mode, float delay) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d %d %d %.9g", W(who).c_str(), bank, line, mode, static_cast<double>(delay));
    return text;
  }
  i32 Reports(const char* text) {
    i32 n = 0;
    for (const std::string& c : calls_.Named("AIC_ReportError"))
      if (c.find(text) != std::string::npos) ++n;
    return n;
  }
  // An entry's message, the frame that takes it, and the teleport's frame.
  void Enter(i32 row) {
    Touch(Cell(row, PORTALSEQ_C_Entry));
    Frame();
    Frame();
  }
  // The sequence with `passed` stages passed and nothing pending.
  void AtStage(i32 passed) {
    Vars()->i_Stage = passed;
    Vars()->b_BeforeCheckpoint = passed < Vars()->i_Checkpoint ? 1 : 0;
    Vars()->b_TeleportPending = 0;
    Vars()->b_Done = 0;
    for (i32 n = 0; n < 8; ++n) Vars()->ai_ExitRow.at[n] = n + 1;
    Vars()->ai_ExitRow.ul_Count = 8;
    for (i32 t = 0; t < 3; ++t) SetTrack(t, 0);
    for (OBJ_tdst_GameObject* o : {seq_, player_, Vars()->o_Finish.Get()}) Box(o);
    calls_.Clear();
  }

  OBJ_tdst_GameObject* seq_ = nullptr;
  OBJ_tdst_GameObject* player_ = nullptr;
  float savedTime_ = 0;
};

TEST_F(Portal, TheStartSetsTheStageAndTheHero) {
  EXPECT_EQ(Vars()->i_Stage, 0);
  EXPECT_EQ(Vars()->b_BeforeCheckpoint, 1);
  EXPECT_EQ(Vars()->b_TeleportPending, 0);
  EXPECT_EQ(Vars()->b_Done, 0);
  EXPECT_EQ(Vars()->o_Hero.Get(), player_);
}

// The right entry: the entry notification with its row's direction
// reference, the hero sent to the arrival of the exit row facing its voice,
// the arrival notification, the stage on, the exchange queued; the next run
// of the teleport routine gives the hero his pad back and ends.
TEST_F(Portal, TheRightEntrySendsTheHeroOn) {
  Hero()->b_InputEnabled = 0;
  Touch(Cell(0, PORTALSEQ_C_Entry));
  Frame();
  EXPECT_EQ(Vars()->i_Stage, 0);
  Frame();
  EXPECT_TRUE(Runs(0, PORTALSEQ_C_TeleportKey));
  EXPECT_EQ(Notes(), (Strings{"2 " + W(Cell(0, PORTALSEQ_C_Direction)), "4 " + W(Cell(1, PORTALSEQ_C_Voice))}));
  EXPECT_EQ(Vars()->i_Stage, 1);
  EXPECT_EQ(Vars()->b_TeleportPending, 1);
  EXPECT_FLOAT_EQ(HeroAt().x, 12.0f);  // row 1's arrival
  EXPECT_FLOAT_EQ(HeroAt().y, 1.0f);
  // Facing the voice of row 1, one unit further along x.
  EXPECT_FLOAT_EQ(Hero()->v_RefSight.x, 1.0f);
  OBJ_tdst_GameObject* voice = Cell(1, PORTALSEQ_C_Voice);
  const i32 bank = PORTALSEQ_C_ExchangeBank;
  // The exchange routine, on track 1 from the same frame, queues the next
  // three exchanges behind these.
  Strings said = Said();
  said.resize(8);
  EXPECT_EQ(said, (Strings{Line(player_, bank, 0, 3, 2.0f), Line(voice, bank, 1, 0, 1.0f),
                             Line(player_, bank, 0, 0, 20.0f), Line(voice, bank, 1, 0, 1.0f),
                             Line(player_, bank, 0, 0, 20.0f), Line(voice, bank, 1, 0, 1.0f),
                             Line(player_, bank, 0, 0, 20.0f), Line(voice, bank, 1, 0, 1.0f)}));
  EXPECT_TRUE(Runs(1, PORTALSEQ_C_ExchangeKey));
  Frame();
  EXPECT_EQ(Hero()->b_InputEnabled, 1);
  EXPECT_EQ(Vars()->b_TeleportPending, 0);
  EXPECT_FALSE(Runs(0, PORTALSEQ_C_TeleportKey));
}

// The stage's entry is the row its order element names, not the row of the
// stage's own number; the arrival is the row its exit element names.
TEST_F(Portal, TheOrderTableNamesTheStagesEntry) {
  struct Case {
    i32 touched;
    i32 stage;  // after the entry's frame
  } cases[] = {{6, 2}, {2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.touched);
    AtStage(2);
    Vars()->ai_Order.at[2] = 6;
    Vars()->ai_ExitRow.at[2] = 4;
    Touch(Cell(c.touched, PORTALSEQ_C_Entry));
    Frame();
    EXPECT_EQ(Vars()->i_Stage, c.stage);
    if (c.stage < 0) continue;
    Frame();
    EXPECT_EQ(Vars()->i_Stage, 3);
    EXPECT_EQ(Notes(), (Strings{"2 " + W(Cell(6, PORTALSEQ_C_Direction)), "4 " + W(Cell(4, PORTALSEQ_C_Voice))}));
    EXPECT_FLOAT_EQ(HeroAt().x, 42.0f);  // row 4's arrival
    EXPECT_FLOAT_EQ(HeroAt().y, 4.0f);
  }
}

// The teleport waits for the hero's walk-to to be over.
TEST_F(Portal, TheTeleportWaitsForTheHero) {
  Hero()->b_InteractionDone = 0;
  Enter(0);
  Frame();
  EXPECT_EQ(Vars()->i_Stage, 0);
  Hero()->b_InteractionDone = 1;
  Frame();
  EXPECT_EQ(Vars()->i_Stage, 1);
}

// A wrong entry: stage -1, the entry notification with the direction of the
// row the entry is in, then back to the start (before the checkpoint) or to
// the checkpoint, facing the look object, with the flash, the chatter and
// the return sound.
TEST_F(Portal, AWrongEntryReturnsTheHero) {
  struct Case {
    i32 passed;  // stages passed before the wrong entry
    float x, y, sightX, sightY;
    i32 stage;
  } cases[] = {{0, -5, 0, 0, 1, 0}, {3, 50, 50, -1, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passed);
    AtStage(c.passed);
    Vars()->i_ReturnSound = 0;
    const i32 wrong = c.passed + 2;
    Touch(Cell(wrong, PORTALSEQ_C_Entry));
    Frame();  // the message routine runs after the teleport routine's track
    EXPECT_EQ(Vars()->i_Stage, -1);
    Frame();
    EXPECT_EQ(Vars()->i_Stage, c.stage);
    EXPECT_FLOAT_EQ(HeroAt().x, c.x);
    EXPECT_FLOAT_EQ(HeroAt().y, c.y);
    EXPECT_NEAR(Hero()->v_RefSight.x, c.sightX, 1e-6f);
    EXPECT_NEAR(Hero()->v_RefSight.y, c.sightY, 1e-6f);
    OBJ_tdst_GameObject* look = c.passed < 3 ? Vars()->o_StartLook.Get() : Vars()->o_CheckpointLook.Get();
    EXPECT_EQ(Notes(), (Strings{"2 " + W(Cell(wrong, PORTALSEQ_C_Direction)), "4 " + W(look)}));
    EXPECT_TRUE(Runs(1, PORTALSEQ_C_ChatterKey));
    EXPECT_FLOAT_EQ(Vars()->f_LastTeleport, ENG_gf_GameTime);
    EXPECT_EQ(Vars()->b_TeleportPending, 1);
  }
}

// An entry that arrives while a teleport is pending waits in the box and is
// taken once the hero is free again.
TEST_F(Portal, AnEntryWaitsWhileATeleportIsPending) {
  Enter(0);
  ASSERT_EQ(Vars()->b_TeleportPending, 1);
  Touch(Cell(1, PORTALSEQ_C_Entry));
  Hero()->b_InteractionDone = 0;  // the teleport routine keeps waiting
  Frame();
  Frame();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(seq_), 1);
  EXPECT_EQ(Vars()->i_Stage, 1);
  Hero()->b_InteractionDone = 1;
  Frame();  // the hero freed; the message waits one more pass
  Frame();
  Frame();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(seq_), 0);
  EXPECT_EQ(Vars()->i_Stage, 2);
}

// A negative exit row, or a stage above 7, completes the sequence: the
// finish sound, 110 to o_Finish, tracks 1 and 2 stopped, and later entries
// cleared; o_Finish's own message still sends the hero to the finish point.
TEST_F(Portal, TheSequenceCompletes) {
  struct Case {
    i32 stage, exitRow;
  } cases[] = {{2, -1}, {8, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    AtStage(c.stage);
    if (c.stage < 8) Vars()->ai_ExitRow.at[c.stage] = c.exitRow;
    SetTrack(1, PORTALSEQ_C_ExchangeKey);
    SetTrack(2, PORTALSEQ_C_NearSoundKey);
    SetTrack(0, PORTALSEQ_C_TeleportKey);
    Frame();
    EXPECT_EQ(Vars()->b_Done, 1);
    EXPECT_FALSE(Runs(0, PORTALSEQ_C_TeleportKey));
    EXPECT_FALSE(Runs(1, PORTALSEQ_C_ExchangeKey));
    EXPECT_FALSE(Runs(2, PORTALSEQ_C_NearSoundKey));
    std::vector<i32> ids;
    for (const AI_tdst_Message& m : Box(Vars()->o_Finish.Get())) ids.push_back(m.i_Id);
    EXPECT_EQ(ids, std::vector<i32>{110});
    Touch(Cell(0, PORTALSEQ_C_Entry));
    Frame();
    EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(seq_), 0);
    EXPECT_EQ(Vars()->i_Stage, c.stage);
    Place(Vars()->o_FinishPoint.Get(), {7, 8, 9});
    Touch(Vars()->o_Finish.Get(), 2, 206);
    Frame();
    EXPECT_FLOAT_EQ(HeroAt().x, 7.0f);
    EXPECT_FLOAT_EQ(HeroAt().z, 9.0f);
  }
}

// The dialogue's trigger starts the dialogue only at its stage; each part
// queues its lines and moves the track to the exchange; part 7 says nothing.
TEST_F(Portal, TheDialoguePlaysItsParts) {
  Vars()->i_DialogueStage = 1;
  Touch(Vars()->o_DialogueTrigger.Get());
  Frame();
  EXPECT_FALSE(Runs(1, PORTALSEQ_C_DialogueKey));
  Vars()->i_Stage = 1;
  Touch(Vars()->o_DialogueTrigger.Get());
  Frame();
  EXPECT_TRUE(Runs(1, PORTALSEQ_C_DialogueKey));
  calls_.Clear();
  Vars()->i_DialogueStage = 3;
  Frame();
  OBJ_tdst_GameObject* voice = Cell(1, PORTALSEQ_C_Voice);
  const i32 bank = PORTALSEQ_C_LinesBank;
  EXPECT_EQ(Said(), (Strings{Line(player_, bank, 19, 3, 2.0f), Line(voice, bank, 20, 0, 0.5f),
                             Line(player_, bank, 21, 0, 0.5f)}));
  EXPECT_EQ(Vars()->i_DialogueStage, 4);
  EXPECT_TRUE(Runs(1, PORTALSEQ_C_ExchangeKey));
  Vars()->i_DialogueStage = 7;
  SetTrack(1, PORTALSEQ_C_DialogueKey);
  calls_.Clear();
  Frame();
  for (const std::string& line : Said()) EXPECT_EQ(line.find(" 760100 "), std::string::npos) << line;
  EXPECT_EQ(Vars()->i_DialogueStage, 8);
  // The stop message: track 1 stopped, the dialogue stage brought to the
  // stage, the loop's handle 0.
  Touch(Peer(), 111);
  Frame();
  EXPECT_FALSE(Runs(1, PORTALSEQ_C_ExchangeKey));
  EXPECT_FALSE(Runs(1, PORTALSEQ_C_DialogueKey));
  EXPECT_EQ(Vars()->i_DialogueStage, 1);
  EXPECT_EQ(Vars()->i_LoopSound, 0);
}

// The chatter waits half a second after the return, says the numbered line
// (only the first seven) and three exchanges; the line wraps from 14 to 0.
TEST_F(Portal, TheChatterWrapsItsNumberedLine) {
  struct Case {
    i32 line, next;
    bool numbered;
  } cases[] = {{0, 1, true}, {6, 7, true}, {7, 8, false}, {14, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Vars()->i_ChatterLine = c.line;
    Vars()->f_LastTeleport = ENG_gf_GameTime;
    SetTrack(1, PORTALSEQ_C_ChatterKey);
    Frame(0.25f);
    EXPECT_TRUE(Said().empty());
    Frame(0.3f);
    const Strings said = Said();
    ASSERT_EQ(said.size(), c.numbered ? 7u : 6u);
    if (c.numbered) EXPECT_EQ(said[0], Line(player_, PORTALSEQ_C_LinesBank, c.line, 3, 0.0f));
    EXPECT_EQ(said[c.numbered ? 1 : 0], Line(player_, PORTALSEQ_C_ExchangeBank, 0, 0, 10.0f));
    EXPECT_EQ(Vars()->i_ChatterLine, c.next);
    EXPECT_TRUE(Runs(1, PORTALSEQ_C_ExchangeKey));
  }
}

// Rows the data does not hold are no rows: an order element naming row 20,
// or the stage past the order's own count (whose words the other variables
// hold), moves nobody and is reported.
TEST_F(Portal, ARowTheDataDoesNotHoldIsNoRow) {
  Vars()->ai_Order.at[0] = 20;
  const MATH_tdst_Vector before = HeroAt();
  Touch(Cell(0, PORTALSEQ_C_Entry));
  Frame();
  Frame();
  EXPECT_EQ(Reports("PortalSequence : no row of the stage table"), 1);
  // Not the expected entry: a return, not an advance.
  EXPECT_EQ(Vars()->i_Stage, 0);
  EXPECT_FLOAT_EQ(HeroAt().x, -5.0f);
  (void)before;
  AtStage(4);
  Vars()->ai_ExitRow.ul_Count = 4;  // stage 4's arrival row is past the count
  calls_.Clear();
  SetTrack(0, PORTALSEQ_C_TeleportKey);
  const MATH_tdst_Vector at = HeroAt();
  Frame();
  EXPECT_EQ(Reports("PortalSequence : no row of the stage table"), 1);
  EXPECT_EQ(Vars()->i_Stage, 4);
  EXPECT_FLOAT_EQ(HeroAt().x, at.x);
  EXPECT_EQ(Vars()->b_TeleportPending, 0);
  EXPECT_FALSE(Runs(0, PORTALSEQ_C_TeleportKey));
}

// The voice's loop: started on the stage's voice, heard within 5 units
// (squared distance below 25), silent at -96 from there on, started again
// once it stops; nothing before the stage is known or with the loop off.
TEST_F(Portal, TheVoiceLoopIsHeardOnlyNearIt) {
  StartSound();
  Vars()->i_NearSound = static_cast<i32>(smalltest::kSoundA);
  Vars()->b_NearSoundOn = 1;
  Vars()->i_LoopSound = -1;
  SetTrack(2, PORTALSEQ_C_NearSoundKey);
  OBJ_tdst_GameObject* voice = Cell(0, PORTALSEQ_C_Voice);  // at (3, 0, 0)
  struct Case {
    float x;
    float volume;
  } cases[] = {{3.0f + 4.99f, 0.0f}, {3.0f + 5.0f, -96.0f}, {3.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Place(player_, {c.x, 0, 0});
    Frame();
    EXPECT_FLOAT_EQ(SNDI_GetObjectVolume(voice, 2), c.volume);
  }
  const i32 first = Vars()->i_LoopSound;
  ASSERT_GE(first, 0);
  EXPECT_TRUE(SNDI_IsPlaying(first));
  Frame();
  EXPECT_EQ(Vars()->i_LoopSound, first);
  SNDI_Stop(first, 0.0f);
  Frame();
  EXPECT_NE(Vars()->i_LoopSound, first);
  EXPECT_TRUE(SNDI_IsPlaying(Vars()->i_LoopSound));
  // Off: the loop is left alone.
  for (auto off : {+[](V* v) { v->b_NearSoundOn = 0; }, +[](V* v) { v->i_Stage = -1; }}) {
    Vars()->b_NearSoundOn = 1;
    Vars()->i_Stage = 0;
    Vars()->i_LoopSound = -1;
    off(Vars());
    Frame();
    EXPECT_EQ(Vars()->i_LoopSound, -1);
  }
}

// The soft bodies: stage n's entry row pushed along (direction - voice) by
// 10 and 15, its arrival row back; the reset stills every row from the one
// given; the reapply pushes every stage passed again.
TEST_F(Portal, TheSoftBodiesArePushedAndReset) {
  calls_.Clear();
  PortalSequence_PushSoftBodies(seq_, 2);
  // Row 2's direction (21, 2) minus its voice (23, 2): (-1, 0, 0).
  EXPECT_EQ(calls_.Named("AI_EvalFunc_MDFSoftBodySetVectors_C"),
            (Strings{"AI_EvalFunc_MDFSoftBodySetVectors_C " + W(Cell(2, PORTALSEQ_C_SoftBody)) + " -10 0 0 -15 0 0",
                     "AI_EvalFunc_MDFSoftBodySetVectors_C " + W(Cell(3, PORTALSEQ_C_SoftBody)) + " 10 0 0 15 0 0"}));
  calls_.Clear();
  PortalSequence_ResetSoftBodies(seq_, 15);
  EXPECT_EQ(calls_.Named("AI_EvalFunc_MDFSoftBodySetVectors_C").size(), 2u);
  calls_.Clear();
  Vars()->i_Stage = 2;
  Vars()->ao_Stages(PORTALSEQ_C_SoftBody, 1).Set(nullptr);  // a row without one
  PortalSequence_ReapplyPushes(seq_);
  // 16 resets, then stage 0 (row 0; row 1 has none) and stage 1 (row 2).
  EXPECT_EQ(calls_.Named("AI_EvalFunc_MDFSoftBodySetVectors_C").size(), 16u + 1u + 1u);
}

// The vectors reach the soft-body modifier of the row's object: the smaller
// push first; the reset stills it and puts its time smoothing back.
TEST_F(Portal, TheSoftBodyModifierTakesThePush) {
  static MDF_tdst_Type s_type;
  s_type.ul_Id = MDF_C_Type_SoftBody;
  auto* body = static_cast<MDF_tdst_SoftBody*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoftBody)));
  auto* modifier = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
  modifier->pst_Type = &s_type;
  modifier->p_Data = body;
  OBJ_tdst_GameObject* o = Cell(2, PORTALSEQ_C_SoftBody);
  OBJ_EnsureBehaviourParts(o)->pst_Modifiers = modifier;
  PortalSequence_PushSoftBodies(seq_, 2);
  EXPECT_FLOAT_EQ(body->st_WindMin.x, -10.0f);
  EXPECT_FLOAT_EQ(body->st_WindMax.x, -15.0f);
  body->f_TimeSmoothing = 3.0f;
  PortalSequence_ResetSoftBodies(seq_, 2);
  EXPECT_FLOAT_EQ(body->st_WindMin.x, 0.0f);
  EXPECT_FLOAT_EQ(body->st_WindMax.x, 0.0f);
  EXPECT_FLOAT_EQ(body->f_TimeSmoothing, 0.5f);
  OBJ_EnsureBehaviourParts(o)->pst_Modifiers = nullptr;
  MEM_Free(modifier);
  MEM_Free(body);
}

// Every part of the final dialogue, speaker by speaker (H the hero, V the
// stage's voice): line, queue mode and delay.
TEST_F(Portal, EveryDialoguePartSaysItsLines) {
  const char* parts[] = {
      "H 7 3 2|V 8 0 1|H 9 0 0.5|V 10 0 10|V 11 0 2|H 12 0 0.5|V 13 0 5",
      "H 14 3 2|V 10 0 5|V 11 0 15|H 15 0 0.5",
      "H 14 3 2|V 16 0 5|H 17 0 0.5|H 7 0 0.5|V 18 0 5",
      "H 19 3 2|V 20 0 0.5|H 21 0 0.5",
      "H 30 3 2|H 22 0 2|V 23 0 0.5|H 24 0 0.5|V 25 0 5|H 26 0 0.5",
      "V 27 3 5|H 22 0 5|H 28 0 1|V 29 0 0.5",
      "H 14 3 2|H 14 0 10",
  };
  OBJ_tdst_GameObject* voice = Cell(0, PORTALSEQ_C_Voice);
  for (i32 part = 0; part < 7; ++part) {
    SCOPED_TRACE(part);
    Vars()->i_DialogueStage = part;
    SetTrack(1, PORTALSEQ_C_DialogueKey);
    calls_.Clear();
    Frame();
    std::string got;
    for (const std::string& line : Said()) {
      if (line.find(" 760100 ") == std::string::npos) continue;
      const std::string who = line.substr(0, line.find(' '));
      got += std::string(got.empty() ? "" : "|") + (who == W(player_) ? "H" : who == W(voice) ? "V" : "?") +
             line.substr(line.find(" 760100 ") + 7);
    }
    EXPECT_EQ(got, parts[part]);
  }
}

// A full box is taken in one pass; the start puts the chatter's line back
// to 0.
TEST_F(Portal, AFullBoxIsTakenInOnePass) {
  for (i32 i = 0; i < 5; ++i) Touch(Peer(), 111);
  Frame();
  EXPECT_EQ(AI_EvalFunc_MSGGetNumber_C(seq_), 0);
  Vars()->i_ChatterLine = 5;
  SetTrack(3, PORTALSEQ_C_InitKey);
  Frame();
  EXPECT_EQ(Vars()->i_ChatterLine, 0);
}

// An arrival at row 0 is a row like any other.
TEST_F(Portal, AnArrivalAtRowZero) {
  Vars()->ai_ExitRow.at[0] = 0;
  Enter(0);
  EXPECT_EQ(Vars()->i_Stage, 1);
  EXPECT_FLOAT_EQ(HeroAt().x, 2.0f);
}

}  // namespace

}  // namespace portal_sequence_test
