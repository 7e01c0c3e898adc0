// Banks and bank sets: the bank file loader's states, the reference
// counted bank sets and their requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_fixture.h"
#include "sound/snd/snd_bank.h"
#include "sound/snd/snd_data.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/sndi/sndi.h"

namespace bank_test {

namespace {

using sndtest::SilenceBank;
using sndtest::SoundDataTest;

// Slice sizes in the order in which the loader reports them. The list outlives a test, so it is
// cleared before Slice is installed.
std::vector<u32> g_slices;
void Slice(u32 bytes) { g_slices.push_back(bytes); }

// Writes a project and its bank files, opens them and lets a test drive either the bank loader on
// its own or the request queue above it.
class Banks : public SoundDataTest {
 protected:
  // The observer is global to the sound code, so it is removed here and cannot reach into the next
  // test.
  ~Banks() override { SND_fn_vSetBankSliceObserver(nullptr); }
  // A project with the given sets and the given banks ({name, bank}).
  void Setup(const std::vector<tools::SndBankSetDef>& sets,
             const std::vector<std::pair<std::string, std::string>>& banks) {
    // Banks are looked for as sound/NAME.sb0. A set may name a bank that is left out of the list,
    // which is how the tests get a missing file.
    std::vector<tools::PackEntry> files = {
        {"sound/gamesnd.sp0", tools::BuildSoundProject(sndtest::BankProject(sets))}};
    for (const auto& b : banks) files.push_back({"sound/" + b.first + ".sb0", b.second});
    Write(files);
    ASSERT_TRUE(Open());
  }
  static std::string Plain(u32 n = 2) { return tools::BuildSoundBank(SilenceBank(n)); }
  // Runs the loader on its own until it is no longer busy (bounded).
  static i32 RunLoader() {
    // Status 1 means busy, 3 a finished load and 2 a failed or aborted one. A result of 1 means
    // that the loader was still busy when the step limit ran out.
    i32 s = 1;
    for (int i = 0; i < 100000 && (s = SND_fn_lBankLoaderStatus()) == 1; ++i) SND_fn_vStepBankLoader();
    return s;
  }
  static u32 State(const char* bank) {
    SND_tdst_Bank* b = SND_fn_pFindBank(bank);
    // 0 also stands for a bank that the project does not know.
    return b ? b->ul_State : 0;
  }
};

// ---- loader ----

TEST_F(Banks, LoadsEventsResourcesAndInitialisesEvents) {
  // SilenceBank numbers its events from 0x1000 and its resources from 0x100, so 0x1002 is the
  // third event and 0x101 the second resource.
  Setup({{"set", {"X"}}}, {{"X", Plain(3)}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  SND_tdst_Bank* x = SND_fn_pFindBank("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->ul_State, SND_C_BankLoaded);
  EXPECT_EQ(x->ul_Loaded, 1u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(x->p_Res[i].l_Loaded, 1);
    EXPECT_EQ(x->p_Events[i].b_Loaded, 1);
    // In the file, word 2 of a Play event is an index into the resource table; loading turns it
    // into a reference to the entry itself.
    EXPECT_EQ(SND_M_EventPtr<SND_tdst_ToolRes>(&x->p_Events[i], 2), &x->p_Res[i]);
  }
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x1002), &x->p_Events[2]);
  EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(0x101), &x->p_Res[1]);
  ASSERT_EQ(SND_fn_bUnloadBankSetAndWait("set"), 1);
  EXPECT_EQ(x->ul_State, SND_C_BankUnloaded);
  EXPECT_EQ(x->p_Res, nullptr);
  EXPECT_NE(x->p_Events, nullptr);  // kept for the next load
  // The event records remain after the unload, but their editor ids are taken out of the lookup,
  // which leaves the keys free for the next load.
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x1002), nullptr);
  // The same keys load again.
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  EXPECT_EQ(SND_fn_pGetEventFromEditorId(0x1002), &x->p_Events[2]);
}

TEST_F(Banks, ALoadedBankSucceedsWithoutItsFile) {
  Setup({{"set", {"Y"}}}, {});
  SND_tdst_Bank* y = SND_fn_pLoadBank("Y");
  ASSERT_NE(y, nullptr);
  // Set by hand: with this flag up the loader ends in success before it tries to open the file,
  // which does not exist here.
  y->ul_Loaded = 1;
  SND_fn_vStartBankLoader(y);
  EXPECT_EQ(RunLoader(), 3);
  EXPECT_FALSE(log_.Has(12, "Problem while opening the bank file Y."));
  // Without the flag the missing file fails.
  y->ul_Loaded = 0;
  SND_fn_vStartBankLoader(y);
  EXPECT_EQ(RunLoader(), 2);
  EXPECT_TRUE(log_.Has(12, "Problem while opening the bank file Y."));
}

TEST_F(Banks, WrongVersionKeepsOnlyTheEventRecords) {
  tools::SndBankDef old = SilenceBank(2);
  old.version = 0x000A0003;
  Setup({{"set", {"X"}}}, {{"X", Plain(2)}});
  // A good load followed by an unload leaves the event records behind, which gives the failing
  // load below something to keep.
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  ASSERT_EQ(SND_fn_bUnloadBankSetAndWait("set"), 1);
  SND_tdst_Bank* x = SND_fn_pFindBank("X");
  SND_tdst_Event* kept = x->p_Events;
  ASSERT_NE(kept, nullptr);
  // The file is replaced while the project stays open, so x and its kept events remain valid.
  Write({{"sound/gamesnd.sp0", tools::BuildSoundProject(sndtest::BankProject({{"set", {"X"}}}))},
         {"sound/X.sb0", tools::BuildSoundBank(old)}});
  SND_fn_vStartBankLoader(x);
  EXPECT_EQ(RunLoader(), 2);
  EXPECT_TRUE(log_.Has(9, "The version of the bank X is incorrect."));
  // The same pointer as before: the version check fails without freeing or replacing the old event
  // records, while the other blocks end up null.
  EXPECT_EQ(x->p_Events, kept);
  EXPECT_EQ(x->p_Header, nullptr);
  EXPECT_EQ(x->p_Res, nullptr);
  EXPECT_EQ(x->p_SubBlocks, nullptr);
  EXPECT_EQ(x->p_Extra, nullptr);
}

TEST_F(Banks, SubBlockDataMovesIn32KSlices) {
  tools::SndBankDef b = SilenceBank(1);
  b.subBlocks.push_back({0, std::string(70000, '\x5A')});
  b.subBlocks.push_back({2, std::string(10, '\x01')});
  Setup({{"set", {"X"}}}, {{"X", tools::BuildSoundBank(b)}});
  g_slices.clear();
  SND_fn_vSetBankSliceObserver(Slice);
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  // 70000 = 32768 + 32768 + 4464. A slice does not run on into the next sub-block, so the ten
  // bytes of the second one are reported by themselves.
  EXPECT_EQ(g_slices, (std::vector<u32>{32768, 32768, 4464, 10}));
  SND_tdst_Bank* x = SND_fn_pFindBank("X");
  ASSERT_NE(x->p_SubBlocks[0].p_Memory, nullptr);
  // The last byte, to show that the short third slice landed at its proper offset.
  EXPECT_EQ(x->p_SubBlocks[0].p_Memory[69999], 0x5A);
  EXPECT_EQ(x->p_SubBlocks[1].p_Memory, nullptr);  // kind 2 is freed once the resources exist
}

TEST_F(Banks, AbortInsideTheSubBlockDataFreesEverything) {
  tools::SndBankDef b = SilenceBank(1);
  b.subBlocks.push_back({0, std::string(70000, '\x5A')});
  b.subBlocks.push_back({1, std::string(50000, '\x5B')});
  Setup({{"set", {"X"}}}, {{"X", tools::BuildSoundBank(b)}});
  SND_tdst_Bank* x = SND_fn_pLoadBank("X");
  g_slices.clear();
  SND_fn_vSetBankSliceObserver(Slice);
  SND_fn_vStartBankLoader(x);
  // Two slices are 65536 bytes, so the abort falls inside the first sub-block, with its memory
  // allocated and the second one not yet read.
  for (int i = 0; i < 1000 && g_slices.size() < 2; ++i) SND_fn_vStepBankLoader();
  ASSERT_EQ(g_slices.size(), 2u);
  ASSERT_NE(x->p_SubBlocks, nullptr);
  SND_fn_vAbortBankLoader();
  // An abort ends with the same status as a failed load.
  EXPECT_EQ(RunLoader(), 2);
  EXPECT_EQ(x->p_SubBlocks, nullptr);
  EXPECT_EQ(x->p_Res, nullptr);
  EXPECT_EQ(x->p_Header, nullptr);
  // The event table outlives the abort, but its events must not count as loaded.
  EXPECT_EQ(x->p_Events[0].b_Loaded, 0);
}

TEST_F(Banks, ABankWithoutResourcesInitialisesItsEventsOnce) {
  tools::SndBankDef b;
  b.events.push_back(tools::EventOf(0x10, 3));   // StopAll
  tools::SndEvent stop = tools::EventOf(0x11, 2);  // Stop of event 0
  // Word 2 is the index of the event to stop. It becomes a reference during the load, just like
  // the resource index of a Play event.
  stop[2] = 0;
  b.events.push_back(stop);
  Setup({{"set", {"X"}}}, {{"X", tools::BuildSoundBank(b)}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  SND_tdst_Bank* x = SND_fn_pFindBank("X");
  EXPECT_EQ(x->p_Events[0].b_Loaded, 1);
  EXPECT_EQ(x->p_Events[1].b_Loaded, 1);
  // Initialised twice, the reference word would be taken for a handle.
  EXPECT_EQ(SND_M_EventPtr<SND_tdst_Event>(&x->p_Events[1], 2), &x->p_Events[0]);
}

TEST_F(Banks, BadBankFilesFail) {
  const std::string good = tools::BuildSoundBank([] {
    tools::SndBankDef b = SilenceBank(2);
    b.subBlocks.push_back({0, std::string(1000, 'x')});
    return b;
  }());
  // Returns a copy of the good bank with the little-endian word at the given offset replaced, so
  // that each case has a single fault.
  auto with = [&good](size_t at, u32 v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  // The header is 28 bytes, with the counts of events, resources and sub-blocks at 4, 8 and 12 and
  // the extra size at 16. Event records take 100 bytes and resource records 128, so the sub-block
  // table starts at 28 + 200 + 256 = 484 and the first size is at 488.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 10)},
      {"header only", good.substr(0, 28)},
      {"short header", good.substr(0, 20)},
      {"event count", with(4, 0x01000000)},
      {"resource count", with(8, 0x00400000)},
      {"extra size", with(16, 0xFFFFFF00)},
      {"sub-block count", with(12, 0x20000000)},
      {"sub-block size", with(28 + 2 * 100 + 2 * 128 + 4, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write({{"sound/gamesnd.sp0", tools::BuildSoundProject(sndtest::BankProject({{"set", {"X"}}}))},
           {"sound/X.sb0", c.bytes}});
    // Closing and opening again makes each case start from fresh bank records instead of those
    // left by the case before.
    SND_fn_bCloseProject();
    ASSERT_TRUE(Open());
    SND_tdst_BankSet* set = SND_fn_pLoadBankSet("set", 0);
    Settle();
    EXPECT_EQ(State("X"), SND_C_BankUnloaded);
    // The bank is already released here while its set is still in the unloading state of the
    // roll-back.
    EXPECT_EQ(set->ul_State, SND_C_BankSetUnloading);
    SND_tdst_Bank* x = SND_fn_pFindBank("X");
    EXPECT_EQ(x->p_Res, nullptr);
    EXPECT_EQ(x->p_Header, nullptr);
  }
}

TEST_F(Banks, HandWrittenMinimalBank) {
  // Header, one Play event of resource 0, one silence of 0.5 s.
  std::string b(28 + 100 + 128, '\0');
  auto put = [&b](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The version the loader accepts; the words left at zero declare no sub-blocks and no extra
  // data.
  put(0, 0x000A0004);
  put(4, 1);
  put(8, 1);
  put(28 + 0, 0x77);   // editor id
  put(28 + 4, 1);      // Play
  put(28 + 8, 0);      // resource 0
  put(128 + 0, 0x55);  // resource id
  put(128 + 4, 15);    // silence
  // Durations are 16.16 seconds: 0x8000 / 65536 = 0.5.
  put(128 + 12, 0x8000);
  Setup({{"set", {"hand"}}}, {{"hand", b}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  SND_tdst_Event* e = SND_fn_pGetEventFromEditorId(0x77);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->b_Loaded, 1);
  SND_tdst_ToolRes* r = SND_M_EventPtr<SND_tdst_ToolRes>(e, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ul_Id, 0x55u);
  EXPECT_EQ(r->l_Kind, 15);
  EXPECT_EQ(r->r_Duration, 0x8000);
}

TEST_F(Banks, EventReferencesOutsideTheirTablesLeaveTheEventUnloaded) {
  tools::SndBankDef b = SilenceBank(1);
  b.events.push_back(tools::PlayEvent(0x20, 5));  // resource 5 of 1
  tools::SndEvent sw = tools::EventOf(0x21, 11);
  sw[4] = 0xFFFFFFFF;
  sw[5] = 0;
  sw[6] = 1000;  // pairs past the extra data
  b.events.push_back(sw);
  // A thousand pairs cannot fit into these 16 bytes.
  b.extra = std::string(16, '\0');
  Setup({{"set", {"X"}}}, {{"X", tools::BuildSoundBank(b)}});
  // A bad reference costs just the event that holds it: the bank still loads, and event 0 is
  // usable.
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("set"), 1);
  SND_tdst_Bank* x = SND_fn_pFindBank("X");
  EXPECT_EQ(x->p_Events[0].b_Loaded, 1);
  EXPECT_EQ(x->p_Events[1].b_Loaded, 0);
  EXPECT_EQ(x->p_Events[2].b_Loaded, 0);
  EXPECT_TRUE(log_.Has(13, "ERROR: Event 0x20 refers outside its bank or map."));
}

// The sub-block a resource of a bank or map plays from: software samples
// and MultiTracks in memory take kind 1, hardware samples whose instances
// all have pairs (or that play once at a time) kind 2, other hardware
// samples kind 0; streamed resources and other kinds have none (-2) and are
// reported with code 24.
TEST(SubBlockKind, FollowsTheResourcesDescription) {
  struct Case {
    const char* what;
    u32 kind, streamed, software, pairs;
    i32 limit;
    i32 expected;
    const char* report;  // code 24, or null: none
  };
  const Case cases[] = {
      {"software sample", SND_C_ResSample, 0, 1, 0, 4, 1, nullptr},
      {"hardware sample, a pair per instance", SND_C_ResSample, 0, 0, 3, 3, 2, nullptr},
      {"hardware sample, one instance", SND_C_ResSample, 0, 0, 0, 1, 2, nullptr},
      {"hardware sample, fewer pairs", SND_C_ResSample, 0, 0, 2, 3, 0, nullptr},
      {"MultiTrack in memory", SND_C_ResMultiTrack, 0, 0, 0, 0, 1, nullptr},
      {"streamed sample", SND_C_ResSample, 1, 1, 0, 4, -2, "\nResource must not be streamed!\n"},
      {"streamed MultiTrack", SND_C_ResMultiTrack, 1, 0, 0, 0, -2, "\nResource must not be streamed!\n"},
      {"a silence", SND_C_ResSilence, 0, 0, 0, 0, -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A log for each case, so that a report from an earlier row cannot satisfy or spoil this one.
    sndtest::ReportLog log;
    using namespace snddesc;
    u8 d[SND_C_ResDescSize] = {};
    auto put = [&d](u32 at, u32 v) {
      for (int i = 0; i < 4; ++i) d[at + i] = static_cast<u8>(v >> (8 * i));
    };
    put(kKind, c.kind);
    // The streamed flag sits at a different offset in MultiTrack and sample descriptions.
    put(c.kind == SND_C_ResMultiTrack ? kMtStreamed : kSmpStreamed, c.streamed);
    if (c.kind == SND_C_ResSample) {
      put(kSmpSoftware, c.software);
      put(kSmpPairs, c.pairs);
      put(kSmpInstanceLimit, static_cast<u32>(c.limit));
    }
    EXPECT_EQ(SND_fn_lSubBlockKindOfDesc(d), c.expected);
    if (c.report) {
      EXPECT_TRUE(log.Has(24, c.report));
    } else {
      EXPECT_TRUE(log.reports().empty());
    }
  }
}

// ---- bank sets ----

// The bank-set table must lie inside the data block it is copied from: a
// table ending at the block's end is taken, one a byte longer is not.
TEST(BankSetTable, MustLieInsideItsDataBlock) {
  std::vector<u8> data(4 * SND_C_BankSetRecordSize, 0);  // room past every block tried
  data[0] = 'a';  // the first set's name; the others are empty, with no entries
  const u32 two = 2 * SND_C_BankSetRecordSize;
  // The rule is offset + two records <= size. From offset 1 the table needs two + 1 bytes, so a
  // block of size two is refused and one of two + 1 is taken.
  struct Case {
    u32 size, offset;
    u8 taken;
  } cases[] = {{two, 0, 1}, {two - 1, 0, 0}, {two, 1, 0}, {two + 1, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SND_fn_bCopyBankSets(data.data(), c.size, c.offset, 2), c.taken) << c.size << " " << c.offset;
    // From offset 1 the copy starts behind the 'a', so that name is not found even though the
    // table is taken. The second case follows one that stored "a" and still finds nothing: a
    // refused table also drops the sets held before.
    EXPECT_EQ(SND_fn_pFindBankSet("a") != nullptr, c.taken && c.offset == 0) << c.size << " " << c.offset;
  }
  EXPECT_EQ(SND_fn_bCopyBankSets(nullptr, 0, 0, 0), 1);  // no sets left behind
  EXPECT_EQ(SND_fn_pFindBankSet("a"), nullptr);
}

TEST_F(Banks, SharedBanksAreReferenceCounted) {
  Setup({{"A", {"X", "Y"}}, {"B", {"Y", "Z"}}}, {{"X", Plain()}, {"Y", Plain()}, {"Z", Plain()}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("A"), 1);
  SND_fn_pLoadBankSet("B", 0);
  // Y is already loaded through A, so B just raises its count to 2 and a single load is queued.
  EXPECT_EQ(SND_fn_ulGetOperationCount(), 1u);  // only Z
  Settle();
  EXPECT_EQ(SND_fn_lGetBankSetLoadStatus(SND_fn_pFindBankSet("B")), 3);
  EXPECT_EQ(SND_fn_pFindBank("Y")->l_RefCount, 2);
  ASSERT_EQ(SND_fn_bUnloadBankSetAndWait("A"), 1);
  EXPECT_EQ(State("X"), SND_C_BankUnloaded);
  // A gave back one of the two references to Y; the one held by B keeps it loaded.
  EXPECT_EQ(State("Y"), SND_C_BankLoaded);
  EXPECT_EQ(State("Z"), SND_C_BankLoaded);
  ASSERT_EQ(SND_fn_bUnloadBankSetAndWait("B"), 1);
  EXPECT_EQ(State("Y"), SND_C_BankUnloaded);
  EXPECT_EQ(State("Z"), SND_C_BankUnloaded);
}

TEST_F(Banks, LoadAndUnloadInOneApplyDoNothing) {
  Setup({{"A", {"X", "Y"}}}, {{"X", Plain()}, {"Y", Plain()}});
  // With 1 as the last argument the request waits for SND_fn_vApplyBankSets; with 0 it is queued
  // at once.
  ASSERT_NE(SND_fn_pLoadBankSet("A", 1), nullptr);
  ASSERT_NE(SND_fn_pUnloadBankSet("A", 1), nullptr);
  SND_fn_vApplyBankSets();
  // The load and the unload cancel out before any bank operation is made, so neither file is
  // touched.
  EXPECT_EQ(SND_fn_ulGetOperationCount(), 0u);
  EXPECT_EQ(State("X"), SND_C_BankUnloaded);
  EXPECT_EQ(State("Y"), SND_C_BankUnloaded);
  Settle();
  EXPECT_EQ(SND_fn_pFindBankSet("A")->ul_State, SND_C_BankSetUnloaded);
}

TEST_F(Banks, UnloadDuringALoadAbortsIt) {
  tools::SndBankDef big = SilenceBank(1);
  // 100000 bytes take four slices, three full ones and 1696 bytes, so the bank is still loading
  // after the two updates below.
  big.subBlocks.push_back({0, std::string(100000, 'b')});
  Setup({{"A", {"X"}}}, {{"X", tools::BuildSoundBank(big)}});
  SND_tdst_Bank* x = SND_fn_pLoadBank("X");
  SND_fn_vUpdateBankOperations();
  SND_fn_vUpdateBankOperations();
  ASSERT_EQ(x->ul_State, SND_C_BankLoading);
  ASSERT_EQ(SND_fn_pBankLoaderBank(), x);
  EXPECT_EQ(SND_fn_pUnloadBank("X"), x);
  EXPECT_EQ(x->ul_State, SND_C_BankUnloading);
  // Asking again during the unload does not cancel it: the bank is marked to load once the unload
  // is done.
  EXPECT_EQ(SND_fn_pLoadBank("X"), x);
  EXPECT_EQ(x->ul_State, SND_C_BankLoadBehindUnload);
  // Runs until the queue is empty, with a limit so that a stuck operation fails the checks below
  // instead of hanging the test.
  for (int i = 0; i < 10000 && SND_fn_ulGetOperationCount(); ++i) SND_fn_vUpdateBankOperations();
  EXPECT_EQ(x->ul_State, SND_C_BankLoaded);
  EXPECT_EQ(x->ul_Loaded, 1u);
}

TEST_F(Banks, RepeatedRequestsWarnAndChangeNothing) {
  Setup({{"A", {"X"}}}, {{"X", Plain()}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("A"), 1);
  // Drops whatever the first load logged, so the warnings checked below come from the repeated
  // requests.
  log_.Clear();
  EXPECT_EQ(SND_fn_pLoadBankSet("A", 0), nullptr);
  EXPECT_TRUE(log_.Has(8, "Warning: BankSet already loaded or is being loaded."));
  EXPECT_EQ(SND_fn_ulGetOperationCount(), 0u);
  EXPECT_EQ(SND_fn_bIsBankLoading(), 0);
  EXPECT_EQ(SND_fn_pLoadBankSet("nope", 0), nullptr);
  EXPECT_TRUE(log_.Has(8, "BankSet not found."));
  // An accepted unload returns the set; once that has settled, a second one returns null and
  // warns.
  EXPECT_EQ(SND_fn_pUnloadBankSet("A", 0), SND_fn_pFindBankSet("A"));
  Settle();
  EXPECT_EQ(SND_fn_pUnloadBankSet("A", 0), nullptr);
  EXPECT_TRUE(log_.Has(8, "BankSet not loaded."));
}

TEST_F(Banks, AMissingBankRollsItsSetBack) {
  Setup({{"A", {"X", "missing", "Y"}}}, {{"X", Plain()}, {"Y", Plain()}});
  SND_tdst_BankSet* a = SND_fn_pLoadBankSet("A", 0);
  ASSERT_NE(a, nullptr);
  Settle();
  // Many more polls than needed, to show that the rolled-back set stays as it is and does not try
  // to load again.
  for (int i = 0; i < 1000; ++i) SND_fn_lUpdateBankLoading();
  // Cleared right before the query, so the message has to come from the status call itself.
  log_.Clear();
  EXPECT_EQ(SND_fn_lGetBankSetLoadStatus(a), 0);
  EXPECT_TRUE(log_.Has(8, "Invalid load status for BankSet A."));
  EXPECT_EQ(SND_fn_lGetBankSetUnloadStatus(a), 1);
  // X and Y have good files, yet one missing bank is enough to release them too: a set loads as a
  // whole or not at all.
  EXPECT_EQ(State("X"), SND_C_BankUnloaded);
  EXPECT_EQ(State("Y"), SND_C_BankUnloaded);
  EXPECT_EQ(State("missing"), SND_C_BankUnloaded);  // failed, then released by the roll-back
  // A new load request is accepted.
  EXPECT_NE(SND_fn_pLoadBankSet("A", 0), nullptr);
}

TEST_F(Banks, CloseUnloadsEveryBank) {
  Setup({{"A", {"X", "Y"}}}, {{"X", Plain()}, {"Y", Plain()}});
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("A"), 1);
  EXPECT_EQ(SND_fn_bCloseProject(), 1);
  // Closing drops the bank records as well, so pointers taken from SND_fn_pFindBank before it must
  // not be used afterwards.
  EXPECT_EQ(SND_fn_pFindBank("X"), nullptr);
  EXPECT_EQ(SND_fn_bIsBankLoading(), 0);
  // The project opens again and the same set loads.
  ASSERT_TRUE(Open());
  EXPECT_EQ(SND_fn_bLoadBankSetAndWait("A"), 1);
}

}  // namespace

namespace {

TEST_F(Banks, TheDemoBankPlaysItsSample) {
  Write(tools::DemoSoundFiles());
  ASSERT_TRUE(Open());
  ASSERT_EQ(SND_fn_bLoadBankSetAndWait("demo"), 1);
  SND_tdst_Event* e = SND_fn_pGetEventFromEditorId(0x1000);
  ASSERT_NE(e, nullptr);
  SND_tdst_ToolRes* r = SND_M_EventPtr<SND_tdst_ToolRes>(e, 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->l_Loaded, 1);
  EXPECT_EQ(r->l_Kind, SND_C_ResSample);
  // The sample plays straight from the memory of the bank's first sub-block; the resource holds no
  // copy.
  EXPECT_EQ(r->p_Data, SND_fn_pFindBank("demo")->p_SubBlocks[0].p_Memory);
  SND_tdst_SndPar p{};
  // The other fields stay zero from the initialiser; pitch has to be set because 1.0 is SND_C_One,
  // not 0.
  p.r_Pitch = SND_C_One;
  p.uc_Pan = 64;
  p.ul_Flags = SND_C_ParNotPositioned;
  const SndHandle h = SND_fn_lPlayResSnd(r, -1, &p, 0, nullptr);
  // -1 is the handle of a sound that did not start.
  ASSERT_NE(h, -1);
  EXPECT_EQ(SND_fn_bIsResPlayingSnd(h), 1);
  // Stopped before the unload, which frees the sample memory that the sound reads from.
  SND_fn_vStopResSnd(h);
  EXPECT_EQ(SND_fn_bUnloadBankSetAndWait("demo"), 1);
  EXPECT_EQ(r->l_Loaded, 0);
}

}  // namespace

}  // namespace bank_test
