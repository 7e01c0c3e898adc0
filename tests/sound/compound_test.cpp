// Compound resource kinds and the Theme player, on resources loaded from a
// bank of our writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_fixture.h"
#include "platform/crt.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/tool/snd_compound.h"
#include "sound/tool/snd_theme.h"

namespace compound_test {

namespace {

using sndtest::SoundDataTest;
constexpr i32 kOne = tools::kSndOne;

// Resources by handle: 0..3 silences of 1..4 s, then the compounds.
enum : u32 {
  // A value here is both the handle and the index in the bank's resource array, so the order must
  // be that of the add calls in CompoundBank; a new compound needs a place in both.
  kSeq = 4,
  kRandomNothing,
  kRandomTwo,
  kSwitch,
  kLayers,
  kBadTheme,
  kSelfSeq,
  kThemeABC,
  kThemeD2,
  kThemeD0,
  kThemeEnding,
  kThemeNext,
  kThemeSync,
  kThemeSyncNext,
  kThemeOnce,
  kThemeFields,
  kCount
};

// Builds the one bank that the tests here load. The compound builders put their extra data in x,
// which goes into the bank after the last of them has run.
std::string CompoundBank() {
  tools::SndBankDef b;
  tools::SndExtra x;
  for (u32 i = 0; i < 4; ++i) b.resources.push_back(tools::SilenceDesc(0x100 + i, 0, static_cast<i32>(i + 1) * kOne));
  auto add = [&b](u32 handle, const tools::SndDesc& d) {
    EXPECT_EQ(b.resources.size(), handle);
    b.resources.push_back(d);
  };
  // Parts 1 to 2 form the looped section, repeated twice after its first pass: 0, 1 2, 1 2, 1 2,
  // 3.
  add(kSeq, tools::SequenceDesc(0x200, 0, {0, 1, 2, 3}, true, 1, 2, 2, &x));
  // The two silences weigh a quarter each and nothing weighs a half, together one.
  add(kRandomNothing, tools::RandomDesc(0x201, 0, {{0, kOne / 4, true}, {1, kOne / 4, true}}, kOne / 2, false, &x));
  add(kRandomTwo, tools::RandomDesc(0x202, 0, {{0, kOne / 2, false}, {1, kOne / 2, false}}, 0, false, &x));
  // The pairs are child and state: state 1 plays silence 0, state 2 plays silence 1.
  add(kSwitch, tools::SwitchDesc(0x203, 0, {{0, 1}, {1, 2}}, 0, -1, false, &x));
  // Layer 0 maps parameter 0 through a curve from -20 dB at 0 to 0 dB at 100. Layer 1 has no curve
  // and hangs on switch bit 3.
  tools::SndLayerDef l0{0, -1, false, {{0, 0, {{0, -20 * kOne}, {100, 0}}}}};
  tools::SndLayerDef l1{1, 3, false, {}};
  add(kLayers, tools::MultiLayerDesc(0x204, 0, {l0, l1}, &x));
  tools::SndThemeDef bad;
  bad.id = 0x205;
  // A part is its resource, loop start, loop end and repeat count. Here the second part opens a
  // loop while the first one's is still open.
  bad.parts = {{0, true, false, 1}, {1, true, false, 1}, {2, false, true, 1}};
  add(kBadTheme, tools::ThemeDesc(bad, &x));
  add(kSelfSeq, tools::SequenceDesc(0x206, 0, {kSelfSeq}, false, 0, 0, 0, &x));
  tools::SndThemeDef abc;
  abc.id = 0x210;
  abc.noLoop = true;
  // The count of a loop over several parts gives the passes after the first: 2 makes ABC play
  // three times.
  abc.parts = {{0, true, false, 2}, {1}, {2, false, true}};
  add(kThemeABC, tools::ThemeDesc(abc, &x));
  tools::SndThemeDef d2;
  d2.id = 0x211;
  d2.noLoop = true;
  // When one part both starts and ends the loop, the count is the total of plays: 2 gives DD, and
  // 0 in the next Theme leaves D out altogether, while a count of 0 on its A B group still plays
  // that group once.
  d2.parts = {{3, true, true, 2}};
  add(kThemeD2, tools::ThemeDesc(d2, &x));
  d2.id = 0x212;
  d2.parts = {{3, true, true, 0}, {0, true, false, 0}, {1, false, true, 0}};
  add(kThemeD0, tools::ThemeDesc(d2, &x));
  tools::SndThemeDef ending;
  ending.id = 0x213;
  // This Theme loops over A and B, with D kept for when another list takes over.
  ending.parts = {{0}, {1}};
  ending.hasEnd = true;
  ending.end = {3};
  add(kThemeEnding, tools::ThemeDesc(ending, &x));
  tools::SndThemeDef next;
  next.id = 0x214;
  next.parts = {{2}};
  add(kThemeNext, tools::ThemeDesc(next, &x));
  tools::SndThemeDef sync;
  sync.id = 0x215;
  sync.switchMode = 3;
  sync.parts = {{0}, {1}, {2}};
  add(kThemeSync, tools::ThemeDesc(sync, &x));
  sync.id = 0x216;
  sync.parts = {{1}, {2}, {3}};
  add(kThemeSyncNext, tools::ThemeDesc(sync, &x));
  tools::SndThemeDef once;
  once.id = 0x217;
  once.noLoop = true;
  once.parts = {{0}, {1}};
  add(kThemeOnce, tools::ThemeDesc(once, &x));
  // Each field of the Theme's description at its own offset, each with a
  // value of its own.
  tools::SndThemeDef fields;
  fields.id = 0x218;
  fields.parts = {{0}, {1}};
  tools::SndDesc f = tools::ThemeDesc(fields, &x);
  // Writes the low byte first: 0x11000 becomes 00 10 01 00.
  auto put32 = [&f](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<u8>(v >> (8 * i));
  };
  put32(28, 0x11000);  // first transition time
  put32(32, 2);        // its curve
  put32(36, 0x22000);  // second transition time
  put32(40, 5);        // its curve
  put32(44, 1);        // plays once through
  put32(48, 3);        // synchronised switch
  put32(52, 0x0504);   // track mask
  put32(56, 0x33000);  // fade time
  put32(60, 4);        // fade curve
  put32(64, 1);        // fades at once
  put32(68, 0x50000);  // length
  add(kThemeFields, f);
  b.extra = x.bytes;
  return tools::BuildSoundBank(b);
}

// What the Theme player asked of its voice.
std::vector<std::string> g_calls;
// Start of the loaded resource array; Name needs it, as it turns the distance from here into a
// letter: silence 0 is A, silence 3 is D. SetUp sets it again for each bank load.
SND_tdst_ToolRes* g_base = nullptr;
std::string Name(SND_tdst_ToolRes* r) { return std::string(1, static_cast<char>('A' + (r - g_base))); }
// Records the first part alone: later parts are recorded when FakeQueue receives them, which makes
// the log one line of parts in the order they were asked for.
SndHandle FakePlay(SND_tdst_ToolRes* first, SND_tdst_ToolRes*, const SND_tdst_SndPar*, i32, u32) {
  g_calls.push_back(Name(first));
  return 1;
}
i32 FakeParams(SndHandle, const SND_tdst_SndPar*) { return 1; }
i32 FakeQueue(SndHandle, SND_tdst_ToolRes* next) {
  g_calls.push_back(Name(next));
  return 1;
}
void FakeStop(SndHandle) { g_calls.push_back("stop"); }
void FakeNothing(SndHandle) {}
// The voice position stays at 0, so a list position worked out in a test is made of whole part
// lengths, which come from the loaded resources.
SndReal FakePosition(SndHandle) { return 0; }
SndReal FakeLength(SND_tdst_ToolRes* r) { return r->r_Duration; }
void FakeFade(SndReal, SndReal, i32, i32, u32) {}
const SND_tdst_ThemeVoiceOps kFake = {FakePlay, FakeParams, FakeQueue,    FakeStop, FakeNothing,
                                      FakeNothing, FakePosition, FakeLength, FakeFade};

class Compounds : public SoundDataTest {
 protected:
  // Loads the bank into the running tool layer before each test. res_ and g_base can only be taken
  // once the set is loaded, and the call log is global, so what an earlier test left in it has to
  // go.
  void SetUp() override {
    Write({{"sound/gamesnd.sp0", tools::BuildSoundProject(sndtest::BankProject({{"set", {"C"}}}))},
           {"sound/C.sb0", CompoundBank()}});
    ASSERT_TRUE(Open());
    ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
    res_ = SND_fn_pFindBank("C")->p_Res;
    g_base = res_;
    g_calls.clear();
  }
  SND_tdst_SndPar Params() const {
    SND_tdst_SndPar p{};
    p.r_Pitch = SND_C_One;
    p.uc_Pan = 64;
    p.ul_Flags = SND_C_ParNotPositioned;
    return p;
  }
  // The silence a live resource voice plays (-1 none), the first found.
  i32 PlayingSilence(SndHandle* slot) const {
    // Compound voices take slots as well, so the resource's index decides: only 0 to 3 are
    // silences. Slots that are not active are passed over.
    for (u32 i = 0; i < SND_C_ResVoiceSlots; ++i) {
      const SND_tdst_ResVoice* v = SND_fn_pstGetResVoice(static_cast<SndHandle>(i));
      if (v->b_Free || !v->b_Active) continue;
      const i64 k = v->p_Resource - res_;
      if (k >= 0 && k < 4) {
        *slot = static_cast<SndHandle>(i);
        return static_cast<i32>(k);
      }
    }
    return -1;
  }
  u32 LiveSlots() const {
    u32 n = 0;
    for (u32 i = 0; i < SND_C_ResVoiceSlots; ++i) n += SND_fn_pstGetResVoice(static_cast<SndHandle>(i))->b_Free ? 0 : 1;
    return n;
  }
  SND_tdst_ToolRes* res_ = nullptr;
};

TEST_F(Compounds, AllLoad) {
  for (u32 i = 0; i < kCount; ++i) EXPECT_EQ(res_[i].l_Loaded, i == kBadTheme ? 0 : 1) << i;
}

TEST_F(Compounds, AThemeReadsEachFieldFromItsOffset) {
  ASSERT_EQ(res_[kThemeFields].l_Loaded, 1);
  const auto* t = static_cast<const SND_tdst_ThemeRes*>(res_[kThemeFields].p_Compound);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->r_Time1, 0x11000);
  EXPECT_EQ(t->l_Curve1, 2);
  EXPECT_EQ(t->r_Time2, 0x22000);
  EXPECT_EQ(t->l_Curve2, 5);
  EXPECT_EQ(t->b_NoLoop, 1u);
  EXPECT_EQ(t->ul_SwitchMode, 3u);
  EXPECT_EQ(t->ul_TrackMask, 0x0504u);
  EXPECT_EQ(t->r_FadeTime, 0x33000);
  EXPECT_EQ(t->l_FadeCurve, 4);
  EXPECT_EQ(t->b_FadeAtOnce, 1u);
  EXPECT_EQ(t->r_Length, 0x50000);
  EXPECT_EQ(t->ul_PartCount, 2u);
}

// The next part follows when the one playing has ended, whether the
// sequence is asked whether it plays or is given new parameters; new
// parameters while a part plays keep that part.
TEST_F(Compounds, SequenceLoopsItsSection) {
  for (bool updated : {false, true}) {
    SCOPED_TRACE(updated ? "updated" : "asked");
    SND_tdst_SndPar p = Params();
    SndHandle seq = SND_fn_lPlayResSnd(&res_[kSeq], -1, &p, 0, nullptr);
    ASSERT_NE(seq, -1);
    std::vector<i32> heard;
    // Eight parts are expected; the bound of 20 keeps a sequence that never leaves its section
    // from hanging the test.
    for (int guard = 0; guard < 20; ++guard) {
      SndHandle slot;
      const i32 part = PlayingSilence(&slot);
      if (part < 0) break;
      heard.push_back(part);
      if (updated) {
        ASSERT_EQ(SND_fn_bUpdateResSnd(seq, &p, nullptr), 1);
        SndHandle same;
        ASSERT_EQ(PlayingSilence(&same), part);
      }
      // Stopping the child's slot from outside stands in for its end, so no time has to pass.
      SND_fn_vStopResSnd(slot);  // the part ends
      if (!(updated ? SND_fn_bUpdateResSnd(seq, &p, nullptr) : SND_fn_bIsResPlayingSnd(seq))) break;
    }
    EXPECT_EQ(heard, (std::vector<i32>{0, 1, 2, 1, 2, 1, 2, 3}));
    EXPECT_EQ(LiveSlots(), 0u);
  }
}

TEST_F(Compounds, ASequenceContainingItselfFailsToPlay) {
  // A refused play must leave no slot taken, neither for the sequence nor for the nested attempt.
  SND_tdst_SndPar p = Params();
  EXPECT_EQ(SND_fn_lPlayResSnd(&res_[kSelfSeq], -1, &p, 0, nullptr), -1);
  EXPECT_EQ(LiveSlots(), 0u);
  EXPECT_EQ(SND_fn_lGetResLoopStateSnd(&res_[kSelfSeq]), 0);  // the walk over it ends too
}

TEST_F(Compounds, RandomDraws) {
  struct Case {
    u32 handle;
    bool nothingTwiceAllowed;
  } cases[] = {{kRandomNothing, false}, {kRandomTwo, false}};
  for (const Case& c : cases) {
    auto* r = static_cast<SND_tdst_RandomRes*>(res_[c.handle].p_Compound);
    plat::SRand(12345);
    // -3 is neither nothing (-1) nor a child, so the first draw counts as no repeat.
    i32 last = -3;
    u32 nothing = 0, repeats = 0, nothingTwice = 0;
    for (int i = 0; i < 10000; ++i) {
      const i32 k = SND_fn_lRandomChoice(r);
      if (k == -1) ++nothing;
      if (k == -1 && last == -1) ++nothingTwice;
      if (k >= 0 && k == last) ++repeats;
      last = k;
    }
    EXPECT_EQ(nothingTwice, 0u) << c.handle;
    if (c.handle == kRandomTwo) {
      EXPECT_EQ(repeats, 0u);
      EXPECT_EQ(nothing, 0u);
    } else {
      // After a sound, nothing comes up half the time; after nothing it cannot come up again. Its
      // share is then a third, about 3333 of 10000 draws, so 2000 leaves a wide margin.
      EXPECT_GT(nothing, 2000u);
    }
  }
}

TEST_F(Compounds, SwitchWithoutMatchPlaysNothing) {
  SND_tdst_SndPar p = Params();
  p.b_StateValid = 1;
  // State 5 matches neither pair. The play still returns a handle, yet the first query says it has
  // ended, and no slot is left.
  p.al_State[0] = 5;
  SndHandle h = SND_fn_lPlayResSnd(&res_[kSwitch], -1, &p, 0, nullptr);
  ASSERT_NE(h, -1);
  SndHandle slot;
  EXPECT_EQ(PlayingSilence(&slot), -1);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 0);
  EXPECT_EQ(LiveSlots(), 0u);
  p.al_State[0] = 2;
  h = SND_fn_lPlayResSnd(&res_[kSwitch], -1, &p, 0, nullptr);
  EXPECT_EQ(PlayingSilence(&slot), 1);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 1);
  SND_fn_vStopResSnd(h);
  EXPECT_EQ(LiveSlots(), 0u);
}

TEST_F(Compounds, MultiLayerCurvesAndSwitches) {
  SND_tdst_MultiLayerBlock block{};
  // 150 lies past the curve's last point at 100: the value is reported and held at 100.
  block.al_Param[0] = 150;
  SND_tdst_SndPar p = Params();
  SND_tdst_SndPar out;
  ASSERT_EQ(SND_fn_bGetLayerParams(&res_[kLayers], 0, &p, &block, &out), 1);
  EXPECT_TRUE(log_.Has(29, std::string("MULTILAYER : The parameter value you try to send is higher than the maximum "
                                       "range value setted in the multilayer.\nThe sound designer should higher the "
                                       "maximum range in sound editor or a programmer should fix the bug in the "
                                       "game.\n(Note : the current param value will be set to the maximum range value "
                                       "to prevent a crash)")));
  EXPECT_EQ(out.r_Volume, 0);  // the point at 100
  // Halfway along the curve: -20 + 20 x 50 / 100 = -10 dB.
  block.al_Param[0] = 50;
  ASSERT_EQ(SND_fn_bGetLayerParams(&res_[kLayers], 0, &p, &block, &out), 1);
  EXPECT_EQ(out.r_Volume, -10 * kOne);
  // Layer 1's switch bit 3 is off: it plays at -96 dB.
  ASSERT_EQ(SND_fn_bGetLayerParams(&res_[kLayers], 1, &p, &block, &out), 1);
  EXPECT_EQ(out.r_Volume, SND_C_MinVolume);
  block.ul_SwitchMask = 1u << 3;
  ASSERT_EQ(SND_fn_bGetLayerParams(&res_[kLayers], 1, &p, &block, &out), 1);
  EXPECT_EQ(out.r_Volume, 0);
  block.ul_SwitchMask = 0;
  SndHandle h = SND_fn_lPlayResSnd(&res_[kLayers], -1, &p, 0, &block);
  ASSERT_NE(h, -1);
  EXPECT_EQ(LiveSlots(), 3u);  // both layers play, the silent one too
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 1);
  SND_fn_vStopResSnd(h);
  EXPECT_EQ(LiveSlots(), 0u);
  // Without a block the curves fail and so does the play.
  EXPECT_EQ(SND_fn_lPlayResSnd(&res_[kLayers], -1, &p, 0, nullptr), -1);
}

// Properties gather over a compound's children; a resource that is not
// loaded reports it and gives the unknown bits.
TEST_F(Compounds, ResourcePropertiesGatherOverChildren) {
  constexpr u32 kUnknown = 0x4C4B400;
  u32 bits = 0;
  SND_fn_vGetResPropertiesSnd(&res_[0], &bits);
  EXPECT_EQ(bits, 0u);
  SND_fn_vGetResPropertiesSnd(&res_[kSeq], &bits);
  EXPECT_EQ(bits, 0u);
  EXPECT_TRUE(log_.reports().empty());
  // The flag is cleared by hand to act out an unloaded child, and set again once both compounds
  // have been asked. The report names it by its id in decimal: 0x101 is 257.
  res_[1].l_Loaded = 0;
  SND_fn_vGetResPropertiesSnd(&res_[kSeq], &bits);
  u32 themeBits = 0;
  SND_fn_vGetResPropertiesSnd(&res_[kThemeABC], &themeBits);  // a theme's parts count too
  res_[1].l_Loaded = 1;
  EXPECT_EQ(bits, kUnknown);
  EXPECT_EQ(themeBits, kUnknown);
  EXPECT_TRUE(log_.Has(20, "The resource 257 is not currently loaded in the project"));
  SND_tdst_ToolRes odd = res_[0];
  odd.l_Kind = 99;
  bits = 0;
  SND_fn_vGetResPropertiesSnd(&odd, &bits);
  EXPECT_EQ(bits, kUnknown);
}

TEST_F(Compounds, ThemeWithTwoLoopStartsInARowIsInvalid) {
  EXPECT_EQ(res_[kBadTheme].l_Loaded, 0);
  SND_tdst_SndPar p = Params();
  EXPECT_EQ(SND_fn_lPlayResSnd(&res_[kBadTheme], -1, &p, 0, nullptr), -1);
}

TEST_F(Compounds, ThemePartLists) {
  struct Case {
    u32 handle;
    std::string parts;
  } cases[] = {{kThemeABC, "ABCABCABC"}, {kThemeD2, "DD"}, {kThemeD0, "AB"}};
  for (const Case& c : cases) {
    std::vector<SND_tdst_ToolRes*> list;
    SND_fn_vBuildThemePartList(static_cast<SND_tdst_ThemeRes*>(res_[c.handle].p_Compound), &list);
    std::string s;
    for (SND_tdst_ToolRes* r : list) s += Name(r);
    EXPECT_EQ(s, c.parts) << c.handle;
  }
}

// Repeat counts come from the data: a part repeated 2^32 - 1 times fills
// the list up to its limit only.
TEST_F(Compounds, ThemePartListsStopAtTheirLimit) {
  for (u32 handle : {kThemeD2, kThemeABC}) {
    auto* theme = static_cast<SND_tdst_ThemeRes*>(res_[handle].p_Compound);
    // The repeat counts are changed in the loaded resource itself, so they are saved here and put
    // back afterwards.
    std::vector<u32> saved;
    for (u32 i = 0; i < theme->ul_PartCount; ++i) {
      saved.push_back(theme->a_Parts[i].ul_Repeat);
      theme->a_Parts[i].ul_Repeat = 0xFFFFFFFFu;
    }
    std::vector<SND_tdst_ToolRes*> list;
    SND_fn_vBuildThemePartList(theme, &list);
    EXPECT_EQ(list.size(), SND_C_MaxThemeListParts) << handle;
    for (u32 i = 0; i < theme->ul_PartCount; ++i) theme->a_Parts[i].ul_Repeat = saved[i];
  }
}

class Themes : public Compounds {
 protected:
  // The base has to load the bank first; the fakes then replace the real voice operations, and the
  // destructor of SoundDataTest puts nullptr in their place.
  void SetUp() override {
    Compounds::SetUp();
    SND_fn_vSetThemeVoiceOps(&kFake);
  }
  SndHandle Play(u32 handle, i32 group) {
    SND_tdst_SndPar p = Params();
    return SND_fn_lThemeListPlay(&res_[handle], &p, group, 0);
  }
  // Part names are single letters and go in as they are; other calls are bracketed, as in A(stop).
  static std::string Calls() {
    std::string s;
    for (const std::string& c : g_calls) s += c.size() == 1 ? c : "(" + c + ")";
    return s;
  }
};

TEST_F(Themes, LoopsPlayTheirGroups) {
  const SndHandle list = Play(kThemeABC, 1);
  ASSERT_NE(list, -1);
  TThemeInstance* t = SND_fn_pGetThemeInstance(1);
  // The first part is played on starting and eight more are queued; the remaining four calls find
  // the list used up and add nothing.
  for (int i = 0; i < 12; ++i) t->OnNearEnd();
  EXPECT_EQ(Calls(), "ABCABCABC");
  EXPECT_EQ(t->m_lState, 6);
}

// Without a group each Theme is its own instance, keyed by its id: two
// Themes start side by side; a group other than none keys by the group.
TEST_F(Themes, WithoutAGroupEachThemeIsItsOwnInstance) {
  ASSERT_NE(Play(kThemeABC, -1), -1);
  ASSERT_NE(Play(kThemeNext, -1), -1);
  TThemeInstance* abc = SND_fn_pGetThemeInstance(res_[kThemeABC].ul_Id);
  TThemeInstance* next = SND_fn_pGetThemeInstance(res_[kThemeNext].ul_Id);
  ASSERT_NE(abc, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(abc, next);
  EXPECT_EQ(Calls(), "AC");  // each started at once
  ASSERT_NE(Play(kThemeOnce, -2), -1);
  // Group -2 read as an unsigned key is 0xFFFFFFFE; only -1 means no group.
  EXPECT_NE(SND_fn_pGetThemeInstance(0xFFFFFFFEu), nullptr);
  EXPECT_EQ(SND_fn_pGetThemeInstance(res_[kThemeOnce].ul_Id), nullptr);
}

TEST_F(Themes, AQueuedListFollowsTheEndingPart) {
  ASSERT_NE(Play(kThemeEnding, 7), -1);
  TThemeInstance* t = SND_fn_pGetThemeInstance(7);
  // A plays, B is queued, then the second list arrives in the same group. The Theme goes on to its
  // ending part D before C of the new list follows.
  t->OnNearEnd();
  const SndHandle second = Play(kThemeNext, 7);
  ASSERT_NE(second, -1);
  t->OnNearEnd();
  EXPECT_EQ(t->m_lState, 4);  // the ending part
  t->OnNearEnd();
  EXPECT_EQ(Calls(), "ABDC");
  EXPECT_EQ(t->m_lState, 3);
}

TEST_F(Themes, SynchronisedListTakesOverAtTheNextIndex) {
  ASSERT_NE(Play(kThemeSync, 8), -1);
  TThemeInstance* t = SND_fn_pGetThemeInstance(8);
  t->OnNearEnd();  // B
  const SndHandle second = Play(kThemeSyncNext, 8);
  // The old list had reached index 1, so the new one takes over at its index 2, which is D,
  // instead of starting at its own B.
  t->OnNearEnd();  // index 2 of the new list
  EXPECT_EQ(Calls(), "ABD");
  EXPECT_EQ(t->m_lState, 5);
  t->OnHeard();  // A heard
  t->OnHeard();  // B heard: the new list is heard from here
  // The skipped parts B (2 s) and C (3 s) of the new list.
  EXPECT_EQ(SND_fn_rThemeListPosition(second), 5 * kOne);
}

TEST_F(Themes, ANonLoopingThemeEndsInState6) {
  const SndHandle list = Play(kThemeOnce, 9);
  TThemeInstance* t = SND_fn_pGetThemeInstance(9);
  t->OnNearEnd();
  t->OnNearEnd();
  // B is already queued and nothing follows, hence state 6 here; the list still counts as playing
  // until both parts have been heard.
  EXPECT_EQ(t->m_lState, 6);
  EXPECT_EQ(SND_fn_lThemeListIsPlaying(list), 1);
  t->OnHeard();
  t->OnHeard();
  EXPECT_EQ(SND_fn_lThemeListIsPlaying(list), 0);
  EXPECT_EQ(SND_fn_pGetThemeInstance(9), nullptr);  // empty instances go
}

TEST_F(Themes, StopEndsTheInstance) {
  SND_tdst_SndPar p = Params();
  // The second argument becomes the group, so the instance is found under key 4 and not under the
  // Theme's id.
  const SndHandle h = SND_fn_lPlayResSnd(&res_[kThemeEnding], 4, &p, 0, nullptr);
  ASSERT_NE(h, -1);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 1);
  SND_fn_vStopResSnd(h);
  EXPECT_EQ(Calls(), "A(stop)");
  EXPECT_EQ(SND_fn_pGetThemeInstance(4), nullptr);
}

}  // namespace

}  // namespace compound_test
