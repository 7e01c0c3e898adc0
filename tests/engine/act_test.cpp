/*
 * Checks that action kits and their actions load into the right records, are looked up, shared,
 * counted and freed as they should be. Actions are built in memory, written to a bigfile, loaded
 * through the request queue and then compared as text or by pointer. The loads share global slots
 * and the loader's tables, so a test that opens a second bigfile must first close the old one and
 * set the tables up again. Reference counts start at 0 after a load and move only through the
 * explicit add, free, save and restore calls. The last test runs the command-line builder and
 * compares its files with the writer's bytes.
 */
#include "engine/act/act.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "act/act_writer.h"
#include "base/big_fixture.h"
#include "engine/ani/shape.h"
#include "engine/eve/eve.h"

namespace act_test {

namespace {

using acttool::Action;
using acttool::Item;
using acttool::kNoKey;
using acttool::Transition;
using bigtest::BigTest;
using bigtool::BigFileBuilder;
using bigtool::Bytes;
using ::testing::ExitedWithCode;

constexpr u32 kKit = 0x2A000010u;
constexpr u32 kKit2 = 0x2A000011u;
// This key is repeated as the text 2a000100 in the stop message of ShortFilesStop and in the
// builder's command line; change them together.
constexpr u32 kActionA = 0x2A000100u;
constexpr u32 kActionB = 0x2A000101u;
constexpr u32 kActionC = 0x2A000102u;

// The kit slot of an animation part (a pointer word in engine memory).
P32<ACT_tdst_ActionKit> g_kit;
P32<ACT_tdst_ActionKit> g_kit2;
P32<ACT_tdst_Action> g_action;

// Action A: two items, the first with a table holding an ordinary target,
// a blend-in entry and the action's own index.
Action ActionA() {
  Action a;
  a.loopItem = 1;
  Item first;
  first.frequency = 30.0f;
  first.repeat = 0;  // read as 1
  first.unused = 7;
  first.mode = 0x35;
  first.customFlags = 0x81;
  first.customFlags2 = 0xBEEF;
  first.growth = 6;
  // Fields are target, action, flags and blend frames: the first entry loads as 1:2,17,67 in
  // Describe's text. The last one answers with action 0, so a found transition can hold 0.
  first.transitions = {{1, 2, 0x11, 0x43}, {3, 3, 0x40, 0x00}, {0xFFFE, 0, 0, 0x85}};
  Item second;
  second.repeat = 3;
  second.table = true;  // a table with no entries
  a.items = {first, second};
  return a;
}

Action ActionB() {
  Action b;
  Item only;
  only.frequency = 15.5f;
  only.anims[0] = 0;  // 0 and 0xFFFFFFFF name no animation
  b.items = {only};
  return b;
}

// Everything a loaded action holds, as text: plain and streamed loads must
// give the same.
std::string Describe(const ACT_tdst_Action* a) {
  // The reference count is part of the text, so two descriptions match only when taken at equal
  // counts; the tests call this straight after a load, at 0.
  std::string s = std::to_string(a->uc_NbItems) + "/" + std::to_string(a->uc_LoopItem) + "/" +
                  std::to_string(a->uw_RefCount);
  for (u32 i = 0; i < a->uc_NbItems; ++i) {
    const ACT_tdst_ActionItem& it = a->ast_Items[i];
    s += " [" + std::to_string(it.f_Frequency) + " r" + std::to_string(it.uc_Repeat) + " u" +
         std::to_string(it.uc_Unused) + " m" + std::to_string(it.uc_Mode) + " f" +
         std::to_string(it.uc_CustomFlags) + " w" + std::to_string(it.uw_CustomFlags) + " z" +
         std::to_string(it.uc_Pad) + std::to_string(it.uc_Zero);
    // Only presence is written, since addresses may differ between two loads of the same data.
    // Eight animations and the shape give the nine marks in the expected strings.
    for (const auto& anim : it.apst_Anims) s += anim ? " A" : " -";
    s += it.pst_Shape ? " S" : " -";
    // A table with no entries still prints, as T0/0/4, while an item without a table prints
    // nothing; the two cases stay apart.
    if (const LOA_tdst_SortedArray* t = it.pst_Transitions) {
      s += " T" + std::to_string(t->i_Count) + "/" + std::to_string(t->i_Capacity) + "/" +
           std::to_string(t->i_Growth);
      for (i32 k = 0; k < t->i_Count; ++k) {
        // The pair's value is a pointer kept as a word, so it has to be turned back before the
        // transition can be read.
        auto* tr = plat::WordToPtr<ACT_tdst_Transition>(t->dst_Pairs[k].ul_Value);
        s += " " + std::to_string(t->dst_Pairs[k].ul_Key) + ":" + std::to_string(tr->uw_Action) + "," +
             std::to_string(tr->uc_Flags) + "," + std::to_string(tr->uc_BlendFrames);
      }
    }
    s += "]";
  }
  return s;
}

class ActionKits : public BigTest {
 protected:
  void SetUp() override {
    BigTest::SetUp();
    LOA_gb_DynamicLoading = 0;
    // The slots are globals and outlive a test; clearing them keeps a pointer from the previous
    // test from passing for a fresh load.
    g_kit = g_kit2 = nullptr;
    g_action = nullptr;
  }

  // A bigfile holding a kit [A, 0, -1, B] and the actions.
  void OpenKit() {
    BigFileBuilder b;
    b.AddFile(kKit, acttool::ActionKitFile({kActionA, 0, kNoKey, kActionB}));
    b.AddFile(kKit2, acttool::ActionKitFile({kActionA, kActionB, kActionC}));
    b.AddFile(kActionA, acttool::ActionFile(ActionA()));
    b.AddFile(kActionB, acttool::ActionFile(ActionB()));
    // C has the same bytes as B under its own key, so comparing pointers shows that records are
    // shared by key and not by content.
    b.AddFile(kActionC, acttool::ActionFile(ActionB()));
    Open(b);
  }
  // The request only queues the load; LOA_Resolve fills the slot, so the slot must live until
  // then. A second kit needs its own slot, or it replaces the pointer in g_kit.
  static ACT_tdst_ActionKit* LoadKit(u32 key, P32<ACT_tdst_ActionKit>* slot = &g_kit) {
    LOA_AddRequest(key, reinterpret_cast<P32<void>*>(slot), ACT_LoadActionKit, LOA_kMustExist);
    LOA_Resolve();
    return *slot;
  }
  // Goes from key to file position to address, so it needs the bigfile that holds the key to be
  // open.
  static bool Loaded(u32 key) { return LOA_PosToAddress(BIG_KeyToPos(key)) != LOA_NoAddress(); }
};

TEST_F(ActionKits, AKitNamesItsActionsAndEmptySlotsStayNull) {
  OpenKit();
  ACT_tdst_ActionKit* kit = LoadKit(kKit);
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->uw_NbActions, 4);
  EXPECT_EQ(kit->uw_RefCount, 0);
  EXPECT_EQ(kit->dpst_InitActions.get(), nullptr);
  EXPECT_EQ(kit->apst_Actions[1].get(), nullptr);
  EXPECT_EQ(kit->apst_Actions[2].get(), nullptr);
  EXPECT_EQ(Describe(kit->apst_Actions[0]),
            "2/1/0 [30.000000 r1 u7 m53 f129 w48879 z00 - - - - - - - - - T3/3/6 1:2,17,67 3:3,64,0 "
            "65534:0,0,133] [60.000000 r3 u0 m0 f0 w0 z00 - - - - - - - - - T0/0/4]");
  EXPECT_EQ(Describe(kit->apst_Actions[3]), "1/255/0 [15.500000 r1 u0 m0 f0 w0 z00 - - - - - - - - -]");

  // A second kit shares the loaded actions.
  ACT_tdst_ActionKit* kit2 = LoadKit(kKit2, &g_kit2);
  EXPECT_EQ(kit2->apst_Actions[0].get(), kit->apst_Actions[0].get());
  EXPECT_EQ(kit2->apst_Actions[1].get(), kit->apst_Actions[3].get());
  // B and C are equal in content, yet each key has its own record.
  EXPECT_NE(kit2->apst_Actions[2].get(), kit->apst_Actions[3].get());
}

TEST_F(ActionKits, EmptyFilesGiveEmptyRecordsWithRoom) {
  BigFileBuilder b;
  b.AddFile(kKit, {});
  b.AddFile(kActionA, {});
  Open(b);
  ACT_tdst_ActionKit* kit = LoadKit(kKit);
  EXPECT_EQ(kit->uw_NbActions, 0);
  EXPECT_EQ(kit->uw_RefCount, 0);
  EXPECT_EQ(kit->dpst_InitActions.get(), nullptr);
  kit->apst_Actions[ACT_kEmptyKitSlots - 1] = nullptr;  // the room is there

  LOA_AddRequest(kActionA, reinterpret_cast<P32<void>*>(&g_action), ACT_LoadAction, LOA_kMustExist);
  LOA_Resolve();
  EXPECT_EQ(g_action->uc_NbItems, 0);
  EXPECT_EQ(g_action->uc_LoopItem, 0);
  EXPECT_EQ(g_action->uw_RefCount, 0);
  // The last spare item must be writable too, even though the count is 0.
  g_action->ast_Items[ACT_kEmptyActionItems - 1].uc_Repeat = 1;
}

TEST_F(ActionKits, TransitionLookup) {
  OpenKit();
  ACT_tdst_ActionKit* kit = LoadKit(kKit);
  struct Case {
    u16 action;
    u8 item;
    u16 target;
    // Wider than the u16 action it is compared with, so -1 cannot collide with a real index.
    i32 expectAction;  // -1: no transition
  };
  // Slots 0 and 3 of the kit hold A and B, 1 and 2 are null. Index 4 is the first past the end,
  // and item 1 of A has a table without entries, so both must give null.
  const Case cases[] = {
      {0, 0, 1, 2},          {0, 0, 3, 3},       {0, 0, ACT_C_TransitionBlendIn, 0},
      {0, 0, 2, -1},         {0, 1, 1, -1},      {0, 2, 1, -1},  // no item 2
      {3, 0, 1, -1},                                             // item without a table
      {1, 0, 1, -1},                                             // empty slot
      {0xFFFF, 0, 1, -1},    {4, 0, 1, -1},      {999, 0, 1, -1},
      {0, 0, ACT_C_TransitionBlendOut, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + "/" + std::to_string(c.item) + "/" + std::to_string(c.target));
    ACT_tdst_Transition* t = ACT_GetTransition(kit, c.action, c.item, c.target);
    if (c.expectAction < 0) {
      EXPECT_EQ(t, nullptr);
    } else {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->uw_Action, c.expectAction);
    }
  }
  // The blend-in target is looked up by its raw value here, and the frames byte must come back
  // whole, top bit included.
  ACT_tdst_Transition* blendIn = ACT_GetTransition(kit, 0, 0, 0xFFFE);
  EXPECT_EQ(blendIn->uc_BlendFrames, 0x85);
}

TEST_F(ActionKits, TheBinarizedStreamGivesTheSameRecords) {
  OpenKit();
  ACT_tdst_ActionKit* plain = LoadKit(kKit);
  // The texts are taken now because the tables are reset below, before the streamed load.
  std::string a = Describe(plain->apst_Actions[0]);
  std::string b = Describe(plain->apst_Actions[3]);
  BIG_Close();
  opened_ = false;
  // With fresh tables the second load cannot be answered by records of the first.
  LOA_InitTables();

  BigFileBuilder builder;
  std::vector<bigtool::StreamRecord> records = {
      {kKit, acttool::ActionKitFile({kActionA, 0, kNoKey, kActionB}, true)},
      {kActionA, acttool::ActionFile(ActionA(), true)},
      {kActionB, acttool::ActionFile(ActionB(), true)},
  };
  // The bigfile holds this one stream and no plain files for the kit or its actions, so the
  // records can come from nowhere else.
  builder.AddFile(bigtool::StreamKeyFor(kKit, false),
                  bigtool::CompressedStreamFile(bigtool::StreamRecords(records), bigtool::BlockMode::kBest));
  Open(builder);
  LOA_gb_DynamicLoading = 1;
  LOA_BeginSpeedMode(kKit, 0);
  // Outside speed mode the load would look for plain files that this bigfile lacks, so there is no
  // point in going on.
  ASSERT_TRUE(LOA_IsSpeedMode());
  ACT_tdst_ActionKit* streamed = LoadKit(kKit);
  LOA_EndSpeedMode();
  EXPECT_EQ(streamed->uw_NbActions, 4);
  EXPECT_EQ(streamed->apst_Actions[1].get(), nullptr);
  EXPECT_EQ(Describe(streamed->apst_Actions[0]), a);
  EXPECT_EQ(Describe(streamed->apst_Actions[3]), b);
}

// Bytes written from the format's tables, one field at a time.
TEST_F(ActionKits, HandWrittenActionFile) {
  Bytes file = {1, 0, 0xAA, 0xAA};  // one item, loop to item 0, padding
  for (int i = 0; i < 8; ++i) file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0xFF});
  file.insert(file.end(), {0x00, 0x00, 0xF0, 0x41});  // 30.0f
  file.insert(file.end(), {0x01, 0x00, 0x00, 0x00});  // a table follows
  file.insert(file.end(), {0xFF, 0xFF, 0xFF, 0xFF});  // no shape
  // Repeat 0 loads as 1, then unused 9, mode 18, flags 52 and the little-endian word 0x5678, or
  // 22136. The 0xAA padding must not reach the record, which shows z00.
  file.insert(file.end(), {0, 9, 0x12, 0x34, 0x78, 0x56, 0xAA, 0xAA});
  // The table's header: the second word is the count, 2, and the last the growth, 8. The loaded
  // capacity is 2, equal to the count.
  file.insert(file.end(), {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0});
  // Two pairs of key and value word, with the values zero in the file; the loaded pairs point at
  // the transitions that follow.
  file.insert(file.end(), {3, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0});
  // Four bytes per transition: 4,0 is action 4 with flags 1 and 5 frames; 0x00,0x01 is action 256
  // with flags 16 and 128 frames.
  file.insert(file.end(), {4, 0, 0x01, 0x05, 0x00, 0x01, 0x10, 0x80});
  BigFileBuilder b;
  b.AddFile(kActionA, file);
  Open(b);
  LOA_AddRequest(kActionA, reinterpret_cast<P32<void>*>(&g_action), ACT_LoadAction, LOA_kMustExist);
  LOA_Resolve();
  EXPECT_EQ(Describe(g_action),
            "1/0/0 [30.000000 r1 u9 m18 f52 w22136 z00 - - - - - - - - - T2/2/8 3:4,1,5 65534:256,16,128]");
}

TEST_F(ActionKits, ShortFilesStop) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Action oneItem;
  oneItem.items.resize(1);
  Bytes noItem = acttool::ActionFile(oneItem);
  // One byte less than a whole item is enough to stop the load.
  noItem.resize(noItem.size() - 1);
  Action withTable = ActionA();
  Bytes shortTable = acttool::ActionFile(withTable);
  shortTable.resize(shortTable.size() - 4);
  const Case cases[] = {{"header", {1}}, {"item", noItem}, {"table", shortTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BigFileBuilder b;
    b.AddFile(kActionA, c.file);
    Open(b);
    LOA_AddRequest(kActionA, reinterpret_cast<P32<void>*>(&g_action), ACT_LoadAction, LOA_kMustExist);
    // The load runs in a child process, which exits; in this process the request is never
    // resolved. That is why the tables are set up again and the bigfile closed before the next
    // case reuses the key.
    EXPECT_EXIT(LOA_Resolve(), ExitedWithCode(255), "Action file too short \\(2a000100\\)");
    LOA_InitTables();
    BIG_Close();
    opened_ = false;
  }
}

TEST_F(ActionKits, EachUserHoldsAReferenceOfEveryAction) {
  OpenKit();
  ACT_tdst_ActionKit* kit = LoadKit(kKit);
  ACT_tdst_Action* a = kit->apst_Actions[0];
  ACT_tdst_Action* b = kit->apst_Actions[3];
  // An action item's animations and shape count the action's references.
  static EVE_tdst_ListTracks list{};
  static ANI_tdst_Shape shape{};
  // Starting at 10 keeps the counts clear of zero. Two kit references times two animation slots
  // give 14, and times one shape slot give 12.
  list.ul_RefCount = 10;
  shape.uw_RefCount = 10;
  a->ast_Items[1].apst_Anims[0] = &list;
  a->ast_Items[1].apst_Anims[7] = &list;
  a->ast_Items[0].pst_Shape = &shape;

  ACT_ActionKitAddRef(kit);
  // Copying the pointer counts nothing: each user must call ACT_ActionKitAddRef, as the count of 2
  // below confirms.
  P32<ACT_tdst_ActionKit> second = kit;
  ACT_ActionKitAddRef(kit);
  EXPECT_EQ(kit->uw_RefCount, 2);
  EXPECT_EQ(a->uw_RefCount, 2);
  EXPECT_EQ(b->uw_RefCount, 2);
  EXPECT_EQ(list.ul_RefCount, 14u);
  EXPECT_EQ(shape.uw_RefCount, 12);
  // The borrowed static records are taken out before the frees, so that those never release memory
  // the loader did not give.
  a->ast_Items[1].apst_Anims[0] = a->ast_Items[1].apst_Anims[7] = nullptr;
  a->ast_Items[0].pst_Shape = nullptr;

  // One of two users leaves: its holder is cleared and the kit and its actions drop by one, but
  // the records stay, so kit, a and b may still be read.
  ACT_FreeActionKit(&g_kit, 0);
  EXPECT_EQ(g_kit.get(), nullptr);
  EXPECT_EQ(kit->uw_RefCount, 1);
  EXPECT_EQ(kit->apst_Actions[0].get(), a);  // the other user still has them
  EXPECT_EQ(a->uw_RefCount, 1);
  EXPECT_EQ(b->uw_RefCount, 1);
  EXPECT_TRUE(Loaded(kKit));

  ACT_FreeActionKit(&second, 1);
  EXPECT_EQ(second.get(), nullptr);
  // The last user took the kit and both actions along; kit, a and b now dangle.
  for (u32 key : {kKit, kActionA, kActionB}) EXPECT_FALSE(Loaded(key)) << std::hex << key;
}

TEST_F(ActionKits, RestoringPutsTheSavedActionsBack) {
  OpenKit();
  ACT_tdst_ActionKit* kit = LoadKit(kKit);
  ACT_tdst_ActionKit* other = LoadKit(kKit2, &g_kit2);
  ACT_ActionKitAddRef(kit);
  ACT_ActionKitAddRef(other);
  ACT_tdst_Action* a = kit->apst_Actions[0];
  ACT_tdst_Action* b = kit->apst_Actions[3];
  ACT_tdst_Action* c = other->apst_Actions[2];

  ACT_ActionRestoreInit(kit, 0);  // nothing saved: nothing happens
  // A and B stand at 2 because both kits hold them; C is at 1, held by the second kit alone.
  EXPECT_EQ(a->uw_RefCount, 2);

  ACT_ActionSaveInit(kit);
  ACT_ActionSaveInit(kit);  // once only
  ASSERT_NE(kit->dpst_InitActions.get(), nullptr);
  // The saved list holds its own reference to each action, 2 + 1. A second save that counted again
  // would give 4.
  EXPECT_EQ(a->uw_RefCount, 3);
  EXPECT_EQ(b->uw_RefCount, 3);

  // A script puts C in slot 3 and fills the empty slot 1.
  ACT_FreeAction(&kit->apst_Actions[3], 0);
  kit->apst_Actions[3] = c;
  // Storing the pointer does not count it, so each slot filled by hand needs its own reference: C
  // goes from 1 to 3.
  ACT_ActionAddRef(c);
  kit->apst_Actions[1] = c;
  ACT_ActionAddRef(c);
  EXPECT_EQ(c->uw_RefCount, 3);

  ACT_ActionRestoreInit(kit, 1);
  EXPECT_EQ(kit->dpst_InitActions.get(), nullptr);
  EXPECT_EQ(kit->apst_Actions[3].get(), b);
  EXPECT_EQ(kit->apst_Actions[1].get(), nullptr);
  // Restoring lets go of what the slots held and hands them the saved references. A drops from 3
  // to 2, B was at 2 after its slot was freed and stays there, and C loses the two added by hand.
  EXPECT_EQ(a->uw_RefCount, 2);
  EXPECT_EQ(b->uw_RefCount, 2);
  EXPECT_EQ(c->uw_RefCount, 1);

  // Freeing an action's last reference frees it and clears the holder.
  g_action = c;
  // C's one reference passes from the kit's slot to g_action; emptying the slot keeps the kit from
  // pointing at a freed record.
  other->apst_Actions[2] = nullptr;
  ACT_FreeAction(&g_action, 0);
  EXPECT_EQ(g_action.get(), nullptr);
  EXPECT_FALSE(Loaded(kActionC));
  EXPECT_TRUE(Loaded(kActionA));
}

}  // namespace

namespace {

bigtool::Bytes FileBytes(const std::string& path) {
  std::string s = test::ReadFile(path);
  return bigtool::Bytes(s.begin(), s.end());
}

TEST(ActionFilesBuilder, WritesWhatTheWriterWrites) {
  test::TempDir dir;
  std::string tool = test::BinDir() + "/make_action_files ";
  ASSERT_EQ(std::system((tool + "kit " + (dir / "kit") + " 2a000100 0 ffffffff").c_str()), 0);
  // The tool reads keys as hexadecimal without a prefix, so ffffffff is the same as kNoKey here.
  EXPECT_EQ(FileBytes(dir / "kit"), acttool::ActionKitFile({kActionA, 0, kNoKey}));

  // Item fields and transitions are given in decimal: 53 is 0x35, 48879 is 0xBEEF, and
  // trans:1=2/17/67 is target 1, action 2, flags 0x11, frames 0x43. A trans argument belongs to
  // the item before it.
  ASSERT_EQ(std::system((tool + "action " + (dir / "action") +
                         " --loop 1 item:freq=30,repeat=0,mode=53,flags=129,flags2=48879,growth=6"
                         " trans:1=2/17/67 trans:3=3/64/0 trans:65534=0/0/133 item:repeat=3,table=1")
                            .c_str()),
            0);
  EXPECT_EQ(FileBytes(dir / "action"), acttool::ActionFile([] {
              Action a = ActionA();
              // The command line above sets no unused byte, so ActionA's 7 has to go before the
              // bytes can match.
              a.items[0].unused = 0;
              return a;
            }()));
  ASSERT_EQ(std::system((tool + "action " + (dir / "b") + " item:freq=15.5,anim0=0").c_str()), 0);
  EXPECT_EQ(FileBytes(dir / "b"), acttool::ActionFile(ActionB()));
  // An unknown field name must make the tool fail; its error text is kept out of the test's
  // output.
  EXPECT_NE(std::system((tool + "action " + (dir / "c") + " item:bogus=1 2>/dev/null").c_str()), 0);
}

}  // namespace

}  // namespace act_test
