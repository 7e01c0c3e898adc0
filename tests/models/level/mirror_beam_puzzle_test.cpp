// The mirror puzzle in a world of solid boxes that its beams really meet: a
// source, mirrors whose fronts take the light and whose backs do not,
// receptors that switch on, glow, notify, hint and switch off again, the
// packed saved state, and the messages.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ai/interp/ai_factory.h"
#include "ai/library/ai_col.h"
#include "ai/library/ai_math.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_obj.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "models/level/mirror_beam_puzzle/mirror_beam_puzzle.h"
#include "models/runtime/small_model_world.h"

extern float ENG_gf_GameTime;

namespace mirror_beam_puzzle_test {

namespace {

using Vec = MATH_tdst_Vector;
using Strings = std::vector<std::string>;
std::string W(OBJ_tdst_GameObject* o) { return std::to_string(plat::PtrToWord(o)); }

constexpr u32 kOwnerKey = 0x5157;
constexpr float kRoot = 0.70710678f;
constexpr float kQuarter = 0.78539816f;  // an eighth of a turn

struct Cast {
  i32 k = -1, lit = -1;
  Vec start{}, end{};
  u32 hit = 0;
};

class Mirrors : public smalltest::SmallModelWorld {
 protected:
  using V = MIRROR_tdst_Vars;

  void SetUp() override {
    SmallModelWorld::SetUp();
    savedTime_ = ENG_gf_GameTime;
    ENG_gf_GameTime = 20.0f;
    ownDelayed_ = AI_gst_DelayedMessages == nullptr;
    if (ownDelayed_) AI_CreateDelayedMessages();
    extraFiles_.push_back({MIRROR_C_BeamLookKey, {0, 0, 0, 0}});
    extraFiles_.push_back({MIRROR_C_HubKey, {0, 0, 0, 0}});
    LoadModel(MIRROR_gst_Model, {},
              {{MIRROR_C_InitKey, MOD_Native<Mirror_Beam_Puzzle_Init>},
               {MIRROR_C_MessagesKey, MOD_Native<Mirror_Beam_Puzzle_Messages>},
               {MIRROR_C_RestoreKey, MOD_Native<Mirror_Beam_Puzzle_Restore>},
               {MIRROR_C_RemoveKey, MOD_Native<Mirror_Beam_Puzzle_Remove>},
               {MIRROR_C_StepKey, MOD_Native<Mirror_Beam_Puzzle_Step>},
               {MIRROR_C_RefreshKey, MOD_Native<Mirror_Beam_Puzzle_RefreshBeams>},
               {MIRROR_C_SaveStateKey, MOD_Native<Mirror_Beam_Puzzle_SaveState>}},
              {MIRROR_C_InitKey, 0, 0, 0, 0});
    puzzle_ = hero_;
    OBJ_gpst_MainActor = puzzle_;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    const Vec away{0.0f, 0.0f, -50.0f};
    AI_EvalFunc_OBJSetPosition_C(puzzle_, &away);
    hub_ = Loose();
    LOA_AddAddress(BIG_KeyToPos(MIRROR_C_HubKey), hub_);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->f_BeamWidth = 0.3f;
    Vars()->ul_OwnerKey = kOwnerKey;
    for (i32 j = 0; j < MIRROR_C_Receptors; ++j) Vars()->i_ReceptorHint[j] = -1;
  }
  void TearDown() override {
    if (ownDelayed_) AI_DestroyDelayedMessages();
    GFX_DestroyList(&World()->pst_GFXList);
    WOR_gpst_CurrentWorld = savedWorld_;
    ENG_gf_GameTime = savedTime_;
    SmallModelWorld::TearDown();
  }

  V* Vars() { return Mirror_Beam_Puzzle_Vars(Instance()); }
  AI_tdst_Function* Track(i32 t) { return Instance()->apst_Tracks[t].get(); }
  void SetTrack(i32 t, u32 key) {
    Instance()->apst_Tracks[t] = key ? Function(key) : nullptr;
    Instance()->al_NodeSlots[t] = 0;
  }

  // A cube of half size `half` at the position facing along the sight; its
  // faces carry the surface flags.
  OBJ_tdst_GameObject* Solid(Vec at, Vec sight, u32 surface, float half = 0.25f) {
    OBJ_tdst_GameObject* o = modtest::HeroWorld::Box({-half, -half, -half}, {half, half, half});
    COL_GetCobSet(o)->dpst_Cobs[0]->pst_Surfaces->dst_Surfaces[0].ul_Flags = surface;
    AI_EvalFunc_OBJSetPosition_C(o, &at);
    Turn(o, sight);
    return o;
  }
  static void Turn(OBJ_tdst_GameObject* o, Vec sight) {
    const Vec up{0.0f, 0.0f, 1.0f};
    AI_EvalFunc_OBJOrientBySight_C(o, &sight, &up);
  }
  // Mirror k facing along the sight, its surface turned by the tilt about
  // its Z axis: its beam starts half a unit in front of it.
  OBJ_tdst_GameObject* Mirror(i32 k, Vec at, Vec sight, float tilt = 0.0f, u32 surface = MIRROR_C_MirrorSurface) {
    OBJ_tdst_GameObject* o = Solid(at, sight, surface);
    Vars()->o_Mirrors[k].Set(o);
    Vars()->f_MirrorTilt[k] = tilt;
    Vec front{}, local{};
    AI_EvalFunc_OBJGetSight_C(o, &front);
    front = {front.x * 0.5f, front.y * 0.5f, front.z * 0.5f};
    AI_EvalFunc_MATHGlobalToLocal_C(o, &front, &local);
    Vars()->v_BeamOffset[k] = local;
    offsets_[k] = local;
    return o;
  }
  OBJ_tdst_GameObject* Receptor(i32 j, Vec at) {
    OBJ_tdst_GameObject* o = Solid(at, {0.0f, -1.0f, 0.0f}, 0, 1.0f);
    Vars()->o_Receptors[j].Set(o);
    return o;
  }

  // The usual room: the source (mirror 0) at the origin facing +x, mirror 1
  // five units along facing back, its surface tilted to (-1, 1, 0) so that
  // it throws the light along +y, receptor 0 in that beam.
  void Room() {
    source_ = Mirror(0, {0, 0, 0}, {1, 0, 0});
    Vars()->o_Source.Set(source_);
    second_ = Mirror(1, {5, 0, 0}, {-1, 0, 0}, -kQuarter);
    receptor_ = Receptor(0, {4.5f, 5.0f, 0.0f});
  }

  // Set-up, restore (messages on track 0), then the start message.
  // The set-up of a fresh load: nothing running yet.
  void Init() {
    SetTrack(0, MIRROR_C_InitKey);
    SetTrack(2, 0);
    Vars()->b_Running = 0;
    Vars()->b_StopRequested = 0;
    for (const auto& [k, offset] : offsets_) Vars()->v_BeamOffset[k] = offset;
    Step();
  }
  // A receiver of messages in the world.
  OBJ_tdst_GameObject* Receiver() {
    OBJ_tdst_GameObject* o = Loose();
    o->ul_StatusFlags |= modtest::kActiveInWorld;
    return o;
  }
  void Restore() {
    SetTrack(0, MIRROR_C_RestoreKey);
    Step();
  }
  void Begin() {
    Init();
    Restore();
    calls_.Clear();
    Send(puzzle_, 110, 0);
    Step();
  }
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    Step();
  }

  std::vector<Cast> Casts() {
    std::vector<Cast> out;
    for (const std::string& line : calls_.Named("Mirror_Beam_Puzzle_CastBeam")) {
      Cast c;
      EXPECT_EQ(std::sscanf(line.c_str(), "Mirror_Beam_Puzzle_CastBeam %d %d %f %f %f %f %f %f %u", &c.k, &c.lit,
                            &c.start.x, &c.start.y, &c.start.z, &c.end.x, &c.end.y, &c.end.z, &c.hit),
                9)
          << line;
      out.push_back(c);
    }
    return out;
  }
  // The last cast of mirror k since the log was cleared.
  Cast LastCast(i32 k) {
    Cast last;
    for (const Cast& c : Casts())
      if (c.k == k) last = c;
    return last;
  }
  static void ExpectNear(const Vec& a, const Vec& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
  i32 Saved() {
    P32<void> slot;
    if (!AI_FactoryFind(kOwnerKey, &slot)) return 0;
    auto* d = static_cast<AI_tdst_FactoryData*>(slot.get());
    return (d->uc_Flag & AI_C_FactoryInteger) ? static_cast<i32>(d->al_Words[6]) : 0;
  }
  void Store(i32 packed) {
    P32<void> slot;
    AI_FactoryAttach(kOwnerKey, &slot);
    auto* d = static_cast<AI_tdst_FactoryData*>(slot.get());
    d->al_Words[6] = static_cast<u32>(packed);
    d->uc_Flag |= AI_C_FactoryInteger;
  }
  static Strings Ids(OBJ_tdst_GameObject* o) {
    Strings out;
    for (const AI_tdst_Message& m : Box(o))
      out.push_back(std::to_string(m.i_Id) + "/" + std::to_string(m.i_Type) + "/" + W(m.pst_Sender.get()));
    return out;
  }
  // The delayed messages waiting, as target/id/delay in hundredths.
  static Strings Delayed() {
    Strings out;
    AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages->st_Head;
    for (AI_tdst_DelayedMessage* n = head->pst_Next; n != head; n = n->pst_Next)
      out.push_back(W(n->pst_Target) + "/" + std::to_string(n->st_Message.i_Id) + "/" +
                    std::to_string((n->ll_DueTime - n->ll_SendTime) / 10000));
    return out;
  }
  i32 LiveEffects() {
    i32 n = 0;
    for (GFX_tdst_Effect* e = World()->pst_GFXList; e; e = e->pst_Next) ++n;
    return n;
  }

  OBJ_tdst_GameObject* puzzle_ = nullptr;
  OBJ_tdst_GameObject* hub_ = nullptr;
  OBJ_tdst_GameObject* source_ = nullptr;
  OBJ_tdst_GameObject* second_ = nullptr;
  OBJ_tdst_GameObject* receptor_ = nullptr;
  float savedTime_ = 0;
  bool ownDelayed_ = false;
  std::map<i32, Vec> offsets_;  // the mirrors' offsets as the data gives them
  WOR_tdst_World* savedWorld_ = nullptr;
};

// The reflection: the incoming direction mirrored on the normal, both
// stored back as unit vectors; without incoming light the beam leaves along
// the normal.
TEST_F(Mirrors, TheBeamLeavesAlongTheMirroredLight) {
  Room();
  Init();
  const struct {
    Vec normal, incoming, out;
  } cases[] = {
      {{0, 1, 0}, {1, -1, 0}, {kRoot, kRoot, 0}},
      {{0, 2, 0}, {0, -3, 0}, {0, 1, 0}},
      {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}},
      {{0, 3, 0}, {0, 0, 0}, {0, 3, 0}},
  };
  for (const auto& c : cases) {
    Vars()->v_MirrorNormal[1] = c.normal;
    Vars()->v_Incoming[1] = c.incoming;
    Vec out{};
    Mirror_Beam_Puzzle_ReflectedDirection(puzzle_, &out, 1);
    ExpectNear(out, c.out);
  }
  Vars()->v_MirrorNormal[1] = {0, 2, 0};
  Vars()->v_Incoming[1] = {3, -3, 0};
  Vec out{};
  Mirror_Beam_Puzzle_ReflectedDirection(puzzle_, &out, 1);
  ExpectNear(Vars()->v_MirrorNormal[1], {0, 1, 0});
  ExpectNear(Vars()->v_Incoming[1], {kRoot, -kRoot, 0});

  // The normal follows the mirror's sight turned by its tilt about its own
  // Z axis, or its X axis.
  Turn(second_, {1, 0, 0});
  Vars()->f_MirrorTilt[1] = 1.5707964f;
  Mirror_Beam_Puzzle_ComputeNormal(puzzle_, 1);
  ExpectNear(Vars()->v_MirrorNormal[1], {0, 1, 0});
  Vars()->b_TiltAboutX[1] = 1;
  Mirror_Beam_Puzzle_ComputeNormal(puzzle_, 1);
  EXPECT_NEAR(std::fabs(Vars()->v_MirrorNormal[1].z), 1.0f, 1e-4f);
  Vars()->f_MirrorTilt[1] = 0.0f;
  Mirror_Beam_Puzzle_ComputeNormal(puzzle_, 1);
  ExpectNear(Vars()->v_MirrorNormal[1], {1, 0, 0});
}

// The set-up: only the source is lit, no beam or target yet, receptors off
// with their glow at 0; a mirror's stored beam offset is turned into the
// world by the mirror's frame.
TEST_F(Mirrors, TheSetUpLightsOnlyTheSource) {
  Room();
  Vars()->i_GlowLayers(0, 0) = 3;
  Vars()->b_ReceptorOn[0] = 1;
  Vars()->b_ReceptorHit[0] = 1;
  Vars()->i_GlowState[0] = 3;
  Init();
  for (i32 k = 0; k < MIRROR_C_Mirrors; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Vars()->b_MirrorLit[k], k == 0 ? 1 : 0);
    EXPECT_EQ(Vars()->i_MirrorTarget[k], -1);
    EXPECT_EQ(Vars()->i_BeamIds[k], -1);
  }
  ExpectNear(Vars()->v_BeamOffset[0], {0.5f, 0, 0});
  ExpectNear(Vars()->v_BeamOffset[1], {-0.5f, 0, 0});
  EXPECT_EQ(Vars()->b_ReceptorOn[0], 0);
  EXPECT_EQ(Vars()->b_ReceptorHit[0], 0);
  EXPECT_EQ(Vars()->i_GlowState[0], 0);
  EXPECT_EQ(calls_.Named("Mirror_Beam_Puzzle_GlowLevel"), Strings{"Mirror_Beam_Puzzle_GlowLevel 0 0"});
  EXPECT_EQ(Track(2), nullptr);
}

// The chain: the source's beam meets mirror 1's front and ends a quarter
// unit past the hit; mirror 1 is lit with the source's light as its own and
// throws it along +y onto the receptor, which switches on. A beam that
// meets nothing ends 100 units from its start.
TEST_F(Mirrors, ABeamOnAMirrorsFrontLightsItAndTheReflectionReachesTheReceptor) {
  Room();
  Vars()->i_ReceptorHint[0] = 77;
  Begin();
  Frame();
  const Cast first = LastCast(0);
  EXPECT_EQ(first.lit, 1);
  ExpectNear(first.start, {0.5f, 0, 0});
  ExpectNear(first.end, {5.0f, 0, 0});
  EXPECT_EQ(first.hit, plat::PtrToWord(second_));
  EXPECT_EQ(Vars()->b_MirrorLit[1], 1);
  EXPECT_EQ(Vars()->i_MirrorTarget[0], 1);
  ExpectNear(Vars()->v_Incoming[1], {1, 0, 0});
  const Cast second = LastCast(1);
  EXPECT_EQ(second.lit, 1);
  EXPECT_EQ(second.hit, plat::PtrToWord(receptor_));
  ExpectNear(second.end, {second.start.x, 4.0f + 0.25f, 0});
  EXPECT_EQ(Vars()->b_ReceptorOn[0], 1);
  EXPECT_EQ(Vars()->b_ReceptorHit[0], 1);
  EXPECT_FLOAT_EQ(Vars()->f_LastHit[0], ENG_gf_GameTime);
  EXPECT_EQ(calls_.Named("IO_ListenerHub_SendToListeners"),
            Strings{"IO_ListenerHub_SendToListeners " + W(hub_) + " 2 352 77"});
  // Both beams are effects of the puzzle: one each, made once.
  EXPECT_EQ(calls_.Named("MOD_AddLightBeam").size(), 2u);
  for (i32 f = 0; f < 20; ++f) Frame();
  EXPECT_EQ(calls_.Named("MOD_AddLightBeam").size(), 2u);
  EXPECT_EQ(calls_.Named("IO_ListenerHub_SendToListeners").size(), 1u);

  // Mirror 1 moved away: the source's beam meets nothing and reaches 100.
  const Vec far{5.0f, 0.0f, 40.0f};
  AI_EvalFunc_OBJSetPosition_C(second_, &far);
  calls_.Clear();
  Frame();
  const Cast miss = LastCast(0);
  EXPECT_EQ(miss.hit, 0u);
  ExpectNear(miss.end, {100.5f, 0, 0});
  EXPECT_EQ(Vars()->b_MirrorLit[0], 1);
  EXPECT_EQ(Vars()->b_MirrorLit[1], 0);
  // The effects follow every cast: mirror 1's collapsed beam starts and ends
  // where it stands now, the source's reaches 100.
  const Cast moved = LastCast(1);
  ExpectNear(moved.start, {4.5f, 0, 40});
  for (const auto& [k, end] : {std::pair{0, miss.end}, std::pair{1, moved.start}}) {
    SCOPED_TRACE(k);
    const u16 id = static_cast<u16>(Vars()->i_BeamIds[k]);
    ExpectNear(*GFX_GetVectorParam(World()->pst_GFXList, id, 1200), k == 0 ? miss.start : moved.start);
    ExpectNear(*GFX_GetVectorParam(World()->pst_GFXList, id, 1201), end);
  }
}

// A beam on a mirror's back, or on a face that is no mirror surface, lights
// nothing; the source stays lit whatever its beam meets.
TEST_F(Mirrors, TheBackOfAMirrorOrAPlainFaceTakesNoLight) {
  const struct {
    const char* name;
    Vec sight;
    u32 surface;
  } cases[] = {
      {"back", {1, 0, 0}, MIRROR_C_MirrorSurface},
      {"edge", {-1, 0, 0}, 0x40000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = Mirror(0, {0, 0, 0}, {1, 0, 0});
    Vars()->o_Source.Set(source_);
    second_ = Mirror(1, {5, 0, 0}, c.sight, c.sight.x < 0 ? -kQuarter : kQuarter, c.surface);
    Begin();
    for (i32 f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(LastCast(0).hit, plat::PtrToWord(second_));
    EXPECT_EQ(Vars()->b_MirrorLit[1], 0);
    EXPECT_EQ(Vars()->b_MirrorLit[0], 1);
    EXPECT_EQ(Vars()->i_MirrorTarget[0], -1);
    const Cast dark = LastCast(1);
    EXPECT_EQ(dark.lit, 0);
    ExpectNear(dark.end, dark.start);
    const Vec far{0, 0, 60};
    AI_EvalFunc_OBJSetPosition_C(second_, &far);
  }
}

// A mirror that loses its light collapses its beam to its start and darkens
// the mirror it lit; the next one collapses in turn.
TEST_F(Mirrors, AMirrorThatLosesItsLightDarkensTheNext) {
  source_ = Mirror(0, {0, 0, 0}, {1, 0, 0});
  Vars()->o_Source.Set(source_);
  second_ = Mirror(1, {5, 0, 0}, {-1, 0, 0}, -kQuarter);
  OBJ_tdst_GameObject* third = Mirror(2, {4.5f, 5.0f, 0.0f}, {0, -1, 0}, kQuarter);
  Begin();
  for (i32 f = 0; f < 3; ++f) Frame();
  EXPECT_EQ(Vars()->b_MirrorLit[1], 1);
  EXPECT_EQ(Vars()->b_MirrorLit[2], 1);
  EXPECT_EQ(Vars()->i_MirrorTarget[1], 2);
  EXPECT_EQ(LastCast(1).hit, plat::PtrToWord(third));
  ExpectNear(Vars()->v_Incoming[2], {0, 1, 0});
  // Mirror 2 sends the light on along +x.
  EXPECT_GT(LastCast(2).end.x, 90.0f);

  // The source turns away: mirror 1 goes dark at once, its beam collapses
  // and mirror 2 goes dark with it.
  Turn(source_, {0, -1, 0});
  calls_.Clear();
  Frame();
  EXPECT_EQ(Vars()->b_MirrorLit[0], 1);
  EXPECT_EQ(Vars()->b_MirrorLit[1], 0);
  EXPECT_EQ(Vars()->b_MirrorLit[2], 0);
  const Cast collapsed = LastCast(1);
  EXPECT_EQ(collapsed.lit, 0);
  ExpectNear(collapsed.end, collapsed.start);
  EXPECT_EQ(Vars()->i_MirrorTarget[1], -1);
  Frame();
  const Cast last = LastCast(2);
  EXPECT_EQ(last.lit, 0);
  ExpectNear(last.end, last.start);
}

// A beam that moves from the source onto another mirror's front darkens the
// source; a mirror once darkened is not darkened again by a beam that left
// it, so another beam can light it.
TEST_F(Mirrors, ABeamThatMovesOffTheSourceOntoAMirrorDarkensTheSource) {
  // Mirror 1 lights the source (at index 2 here), then turns to mirror 3.
  OBJ_tdst_GameObject* first = Mirror(0, {0, -5, 0}, {0, 1, 0});
  Vars()->o_Source.Set(Mirror(2, {0, 5, 0}, {0, -1, 0}, -kQuarter));
  // In the way of mirror 0's beam once it turns to +x.
  Mirror(3, {5, -4.5f, 0}, {-1, 0, 0});
  Begin();
  Vars()->b_MirrorLit[0] = 1;
  Vars()->b_MirrorLit[2] = 0;
  Frame();
  EXPECT_EQ(Vars()->i_MirrorTarget[0], 2);
  EXPECT_EQ(Vars()->b_MirrorLit[2], 1);
  Turn(first, {1, 0, 0});
  Frame();
  EXPECT_EQ(Vars()->i_MirrorTarget[0], 3);
  EXPECT_EQ(Vars()->b_MirrorLit[3], 1);
  EXPECT_EQ(Vars()->b_MirrorLit[2], 0);

  // Turned to face nothing: the mirror it lit goes dark, once.
  Turn(first, {-1, 0, 0});
  Frame();
  EXPECT_EQ(Vars()->b_MirrorLit[3], 0);
  EXPECT_EQ(Vars()->i_MirrorTarget[0], -1);
  Vars()->b_MirrorLit[3] = 1;
  Frame();
  EXPECT_EQ(Vars()->b_MirrorLit[3], 1);
}

// Switching on: the receivers' ids by kind (another kind keeps the previous
// id), sent at once or after their delay; nothing goes to receivers when the
// receptor does not send, but the hint and the glow still come.
TEST_F(Mirrors, AReceptorSwitchedOnTellsItsReceiversByKindAndDelay) {
  Room();
  OBJ_tdst_GameObject* rx[4];
  const i32 kinds[4] = {1, 7, 0, 1};
  const float delays[4] = {0.0f, 0.0f, 1.5f, -1.0f};
  for (i32 m = 0; m < 4; ++m) {
    rx[m] = Receiver();
    Vars()->o_Receivers(m, 0).Set(rx[m]);
    Vars()->i_SendKind(m, 0) = kinds[m];
    Vars()->f_SendDelay(m, 0) = delays[m];
  }
  for (i32 sends : {1, 0}) {
    SCOPED_TRACE(sends);
    Vars()->b_ReceptorSends[0] = sends;
    Vars()->b_ReceptorOn[0] = 0;
    Begin();
    Frame();
    EXPECT_EQ(Vars()->b_ReceptorOn[0], 1);
    EXPECT_EQ(Vars()->i_GlowState[0], MIRROR_C_GlowRising);
    if (sends) {
      const std::string from = "/0/" + W(puzzle_);
      EXPECT_EQ(Ids(rx[0]), Strings{"111" + from});
      EXPECT_EQ(Ids(rx[1]), Strings{"111" + from});
      EXPECT_EQ(Ids(rx[2]), Strings{});
      EXPECT_EQ(Ids(rx[3]), Strings{"111" + from});
      EXPECT_EQ(Delayed(), Strings{W(rx[2]) + "/110/150"});
    } else {
      for (OBJ_tdst_GameObject* o : rx) EXPECT_EQ(Ids(o), Strings{});
    }
    // Staying in the beam sends nothing more.
    for (i32 f = 0; f < 30; ++f) Frame();
    for (i32 m : {0, 1, 3}) EXPECT_EQ(Ids(rx[m]), Strings{});
  }
}

// A receptor that the beam keeps touching stays on; 0.25 s after the last
// touch it switches off only when it may, telling every receiver 111 and
// letting its glow fall.
TEST_F(Mirrors, AReceptorSwitchesOffAQuarterSecondAfterTheLastTouchOnlyWhenItMay) {
  for (i32 releases : {1, 0}) {
    SCOPED_TRACE(releases);
    Room();
    OBJ_tdst_GameObject* rx = Receiver();
    Vars()->o_Receivers(0, 0).Set(rx);
    Vars()->b_ReceptorReleases[0] = releases;
    Vars()->b_ReceptorOn[0] = 0;
    Begin();
    for (i32 f = 0; f < 100; ++f) Frame();
    EXPECT_EQ(Vars()->b_ReceptorOn[0], 1);
    Box(rx);
    const Vec far{4.5f, 5.0f, 70.0f};
    AI_EvalFunc_OBJSetPosition_C(receptor_, &far);
    const float last = Vars()->f_LastHit[0];
    i32 frames = 0;
    while (Vars()->b_ReceptorOn[0] == 1 && frames < 2000) {
      Frame(0.01f);
      ++frames;
    }
    if (releases) {
      EXPECT_GE(ENG_gf_GameTime - last, MIRROR_C_ReleaseTime - 1e-4f);
      EXPECT_LT(ENG_gf_GameTime - last, MIRROR_C_ReleaseTime + 0.015f);
      EXPECT_EQ(Ids(rx), Strings{"111/0/" + W(puzzle_)});
      EXPECT_EQ(Vars()->i_GlowState[0], MIRROR_C_GlowFalling);
    } else {
      EXPECT_EQ(frames, 2000);
      EXPECT_EQ(Ids(rx), Strings{});
    }
    AI_EvalFunc_OBJSetPosition_C(source_, &far);
    const Vec farther{0, 0, 90};
    AI_EvalFunc_OBJSetPosition_C(second_, &farther);
  }
}

// The glow rises as (int)(p x 115) over 0.25 s on both glow materials'
// layer 0, stays lit, then falls the same way and rests.
TEST_F(Mirrors, TheGlowClimbsAndFallsOverAQuarterSecond) {
  Room();
  Vars()->i_GlowLayers(0, 0) = 4;
  Vars()->i_GlowLayers(1, 0) = 9;
  Begin();
  Vars()->i_GlowState[0] = MIRROR_C_GlowStartRising;
  Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
  EXPECT_EQ(Vars()->i_GlowState[0], MIRROR_C_GlowRising);
  const float start = Vars()->f_GlowStart[0];
  const struct {
    float at;
    i32 level, state;
  } rising[] = {{0.0f, 0, 2}, {0.0625f, 28, 2}, {0.125f, 57, 2}, {0.25f, 115, 3}};
  for (const auto& c : rising) {
    SCOPED_TRACE(c.at);
    calls_.Clear();
    ENG_gf_GameTime = start + c.at;
    Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
    const std::string level = std::to_string(c.level);
    EXPECT_EQ(calls_.Named("Mirror_Beam_Puzzle_GlowLevel"), Strings{"Mirror_Beam_Puzzle_GlowLevel 0 " + level});
    EXPECT_EQ(Vars()->i_GlowState[0], c.state);
  }
  Mirror_Beam_Puzzle_SetGlow(puzzle_, 0, 0);
  EXPECT_EQ(Vars()->i_GlowState[0], MIRROR_C_GlowStartFalling);
  Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
  const float fall = Vars()->f_GlowStart[0];
  const struct {
    float at;
    i32 level, state;
  } falling[] = {{0.0625f, 86, 5}, {0.3f, 0, 6}};
  for (const auto& c : falling) {
    SCOPED_TRACE(c.at);
    calls_.Clear();
    ENG_gf_GameTime = fall + c.at;
    Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
    EXPECT_EQ(calls_.Named("Mirror_Beam_Puzzle_GlowLevel"),
              Strings{"Mirror_Beam_Puzzle_GlowLevel 0 " + std::to_string(c.level)});
    EXPECT_EQ(Vars()->i_GlowState[0], c.state);
  }
  calls_.Clear();
  Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
  EXPECT_EQ(Vars()->i_GlowState[0], MIRROR_C_GlowIdle);
  Mirror_Beam_Puzzle_GlowStep(puzzle_, 0);
  EXPECT_EQ(calls_.Named("Mirror_Beam_Puzzle_GlowLevel"), Strings{});
}

// The packed state: receptors 0 and 3 on and hit, the others never hit,
// only mirror 0 lit, the puzzle not started: bits 0, 3, 4, 7 and 21.
// Loading sets the flags of the set bits and leaves the others; receptors on
// glow again; a running puzzle takes its step again.
TEST_F(Mirrors, TheStateIsPackedIntoOneIntegerAndLoadedBack) {
  Room();
  Init();
  Restore();
  for (i32 j : {0, 3}) Vars()->b_ReceptorOn[j] = Vars()->b_ReceptorHit[j] = 1;
  Send(puzzle_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 0x00200099);
  const struct {
    i32 running, stop, mirror, on;
    i32 packed;
  } cases[] = {{1, 0, 13, 1, static_cast<i32>(0x80000000u | (1u << 8) | (1u << 2))},
               {0, 1, 5, 3, (1 << 30) | (1 << 16) | 1},
               {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    Init();
    Vars()->b_ReceptorHit[2] = 1;
    Vars()->b_MirrorLit[7] = 1;
    Store(c.packed);
    calls_.Clear();
    Mirror_Beam_Puzzle_LoadState(puzzle_);
    EXPECT_EQ(Vars()->b_Running, c.running);
    EXPECT_EQ(Vars()->b_StopRequested, c.stop);
    EXPECT_EQ(Track(2), c.running ? Function(MIRROR_C_StepKey) : nullptr);
    EXPECT_EQ(Vars()->b_ReceptorHit[2], 1);
    EXPECT_EQ(Vars()->b_MirrorLit[7], 1);
    if (c.packed == 0) continue;
    EXPECT_EQ(Vars()->b_MirrorLit[c.mirror], 1);
    EXPECT_EQ(Vars()->b_ReceptorOn[c.on], 1);
    EXPECT_EQ(Vars()->i_GlowState[c.on], MIRROR_C_GlowStartRising);
    EXPECT_FLOAT_EQ(Vars()->f_LastHit[c.on], ENG_gf_GameTime);
    EXPECT_EQ(Mirror_Beam_Puzzle_Pack(puzzle_) & c.packed, c.packed);
  }
  // Without an owner key nothing is saved or loaded, and the restore says so.
  AI_FactoryReset(1);
  Vars()->ul_OwnerKey = -1;
  Init();
  calls_.Clear();
  Restore();
  EXPECT_EQ(Saved(), 0);
  EXPECT_EQ(calls_.Named("AIC_ReportError").size(), 1u);
  Send(puzzle_, 7, 1);
  Step();
  EXPECT_EQ(Saved(), 0);
}

// The messages: 110 starts the step once; 111 is stored only while running;
// the restore starts it when it starts by itself; the removal saves and
// destroys every beam, over many starts and removals.
TEST_F(Mirrors, MessagesStartAndStopAndTheRemovalFreesTheBeams) {
  Room();
  Init();
  Restore();
  EXPECT_EQ(Track(0), Function(MIRROR_C_MessagesKey));
  Send(puzzle_, 111, 0);
  Step();
  EXPECT_EQ(Vars()->b_StopRequested, 0);
  EXPECT_EQ(Track(2), nullptr);
  Send(puzzle_, 110, 0);
  Step();
  EXPECT_EQ(Vars()->b_Running, 1);
  EXPECT_EQ(Track(2), Function(MIRROR_C_StepKey));
  Send(puzzle_, 111, 0);
  Step();
  EXPECT_EQ(Vars()->b_StopRequested, 1);
  EXPECT_EQ(Track(2), Function(MIRROR_C_StepKey));  // stored only

  const i32 before = LiveEffects();
  for (i32 round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Init();
    Vars()->b_AutoStart = 1;
    Vars()->b_Running = 0;
    Restore();
    EXPECT_EQ(Vars()->b_Running, 1);
    EXPECT_EQ(Track(2), Function(MIRROR_C_StepKey));
    for (i32 f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(LiveEffects(), before + 2);
    SetTrack(2, 0);
    SetTrack(1, MIRROR_C_RemoveKey);
    Step();
    SetTrack(1, 0);
    SetTrack(2, 0);
    EXPECT_EQ(LiveEffects(), before);
    for (i32 k = 0; k < MIRROR_C_Mirrors; ++k) EXPECT_EQ(Vars()->i_BeamIds[k], -1);
    EXPECT_EQ(static_cast<u32>(Saved()) & 0x80000000u, 0x80000000u);
  }

  // The refresh recasts every beam by its light flag.
  calls_.Clear();
  SetTrack(1, MIRROR_C_RefreshKey);
  Step();
  SetTrack(1, 0);
  EXPECT_EQ(LastCast(0).lit, 1);
  EXPECT_EQ(LastCast(1).lit, Vars()->b_MirrorLit[1] == 1 ? 1 : 0);
  SetTrack(1, MIRROR_C_SaveStateKey);
  Vars()->b_StopRequested = 1;
  Step();
  EXPECT_EQ(static_cast<u32>(Saved()) & (1u << 30), 1u << 30);
}

}  // namespace

}  // namespace mirror_beam_puzzle_test
