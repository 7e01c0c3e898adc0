// The sector first-visit remarks: the remark of each sector by the shared
// counter, once per sector, the values and types heard, the registration
// with the sector manager, and the road from the sector manager's notice.
#include <cstring>

#include "base/memory/allocator.h"
#include "models/level/dialogue_sequencer_world.h"
#include "models/level/io_sector_remarks/io_sector_remarks.h"

namespace io_sector_remarks_test {

namespace {

using dlgtest::Strings;
using dlgtest::W;

const dlgtest::Routines kRemarks = {0x8A000480u,
                                    0,
                                    0x8A000483u,
                                    0x8A000481u,
                                    0,
                                    {{0x8A000480u, MOD_Native<IO_SectorRemarks_fn_OnMessage>},
                                     {0x8A000481u, MOD_Native<IO_SectorRemarks_fn_Exit>},
                                     {0x8A000483u, MOD_Native<IO_SectorRemarks_fn_Init>}}};

constexpr const char* kP = "0.100000001";

class SectorRemarks : public dlgtest::SequencerWorld {
 protected:
  void StartRemarks(i32 manager = 1) { Start(IOSECREM_gst_Model, kRemarks, {}, manager, 1); }
  i32 Count() { return MOD_GetInt(State(), IOSECREM_C_GsRemarkCount); }
  void SetCount(i32 c) { MOD_SetInt(State(), IOSECREM_C_GsRemarkCount, c); }
  i32 On(i32 i) { return Int(IOSECREM_C_SectorOn + 4 + 4 * static_cast<u32>(i)); }
  i32 Seen(i32 i) { return Int(IOSECREM_C_SectorSeen + 4 + 4 * static_cast<u32>(i)); }
  std::string R(i32 line, const char* delay) { return H(IOSECREM_C_Bank, line, delay); }
  u32 ManagerListener() {
    return static_cast<u32>(
        MOD_GetInt(SectorManager_Vars(manager_->pst_Behaviour->pst_AIInstance), SECTORMANAGER_C_Listeners));
  }
};

// Each sector's remark by the counter at its first switch-on; sector 0
// raises the counter whatever it says, sectors 1 to 4 speak only at 0,
// sector 5 reports the object, sector 6 does nothing.
TEST_F(SectorRemarks, EachSectorsRemarkByTheCounter) {
  struct Case {
    i32 sector, count;
    Strings lines;
    i32 countAfter;
    size_t reports;  // besides the one that names the index
  } cases[] = {
      {0, -1, {"0 0.699999988"}, 0, 0}, {0, 0, {"6 3"}, 1, 0},   {0, 1, {}, 2, 0},
      {0, -5, {}, -4, 0},               {1, 0, {"1 p"}, 0, 0},   {1, -1, {}, -1, 0},
      {1, 1, {}, 1, 0},                 {2, 0, {"8 p"}, 0, 0},   {3, 0, {"2 p"}, 0, 0},
      {3, 2, {}, 2, 0},                 {4, 0, {"3 1"}, 0, 0},   {4, -1, {}, -1, 0},
      {5, 0, {}, 0, 1},                 {6, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sector << " at " << c.count);
    StartRemarks();
    SetCount(c.count);
    Strings expected;
    for (const std::string& l : c.lines) {
      const size_t space = l.find(' ');
      const std::string delay = l.substr(space + 1);
      expected.push_back(R(std::stoi(l.substr(0, space)), delay == "p" ? kP : delay.c_str()));
    }
    Tell(350, IOSECREM_C_Base + c.sector);
    Step();
    const Strings reports = calls_.Named("AIC_ReportError");
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(Count(), c.countAfter);
    ASSERT_EQ(reports.size(), 1 + c.reports);
    EXPECT_EQ(reports[0], "AIC_ReportError " + std::to_string(c.sector));
    if (c.reports) {
      EXPECT_EQ(reports[1], "AIC_ReportError  " + W(seq_));
    }
    EXPECT_EQ(On(c.sector), 1);
    EXPECT_EQ(Seen(c.sector), 1);
  }
}

// A sector switched on while the counter forbids its remark is seen all
// the same: no remark later, whatever the counter; the off switch clears
// only the on flag.
TEST_F(SectorRemarks, ASectorIsSeenAtItsFirstSwitchOn) {
  StartRemarks();
  SetCount(-1);
  Play({{-1, 350, 4002, {}}, {-1, 351, 4002, {}}});
  EXPECT_EQ(On(2), 0);
  EXPECT_EQ(Seen(2), 1);
  SetCount(0);
  Play({{-1, 350, 4002, {}}, {-1, 350, 4003, {R(2, kP)}}, {-1, 351, 4003, {}}, {-1, 350, 4003, {}}});
  // Sector 0 speaks once per object even while the counter would allow it
  // again.
  SetCount(-1);
  Play({{-1, 350, 4000, {R(0, "0.699999988")}}, {-1, 351, 4000, {}}});
  SetCount(-1);
  Play({{-1, 350, 4000, {}}});
  EXPECT_EQ(Count(), -1);
}

// The counter is shared: the first sector-0 remark says line 0, the next
// line 6, then none, and sectors 1 to 4 fall silent once it left 0.
TEST_F(SectorRemarks, TheCounterOrdersTheSectorZeroRemarks) {
  StartRemarks();
  SetCount(-1);
  for (const Strings& lines : {Strings{R(0, "0.699999988")}, Strings{R(6, "3")}, Strings{}}) {
    IO_SectorRemarks_Remark0(seq_);
    EXPECT_EQ(Calls(), lines);
  }
  EXPECT_EQ(Count(), 2);
  Play({{-1, 350, 4001, {}}, {-1, 350, 4004, {}}});
}

// Only id 2 with types 350 and 351 and values 4000-4006 count.
TEST_F(SectorRemarks, OtherValuesAndTypesAreIgnored) {
  StartRemarks();
  struct Case {
    i32 id, type, value;
  } cases[] = {{2, 350, 4007}, {2, 350, 3999}, {2, 350, 4100}, {2, 352, 4001}, {2, 206, 4001},
               {3, 350, 4001}, {7, 1, 0},      {2, 351, 4007}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.type << " " << c.value);
    Send(seq_, c.id, c.type, c.value);
    Step();
    EXPECT_EQ(Calls(), Strings{});
    for (i32 i = 0; i < IOSECREM_C_NbSectors; ++i) {
      EXPECT_EQ(On(i), 0);
      EXPECT_EQ(Seen(i), 0);
    }
  }
  // Sector 6 is heard, and has no remark.
  Play({{-1, 350, 4006, {}}});
  EXPECT_EQ(Seen(6), 1);
}

// The seen question answers the flag, and 0 for an index outside the
// seven sectors.
TEST_F(SectorRemarks, TheSeenQuestion) {
  StartRemarks();
  SetCount(5);
  Play({{-1, 350, 4003, {}}});
  for (const auto& [index, seen] : std::vector<std::pair<i32, i32>>{{3, 1}, {2, 0}, {-1, 0}, {7, 0}, {1000, 0}}) {
    SCOPED_TRACE(index);
    i32 out = -1;
    IO_SectorRemarks_IsSeen(seq_, &out, index);
    EXPECT_EQ(out, seen);
  }
  // An index outside them is no sector to remark on.
  for (i32 index : {-1, 7, 1000}) IO_SectorRemarks_OnSector(seq_, index, 1);
  EXPECT_EQ(Calls(), Strings{});
}

// Switching a sector off, or hearing it leave though it never came, makes
// no remark.
TEST_F(SectorRemarks, ALeaveMakesNoRemark) {
  StartRemarks();
  for (i32 sector = 0; sector < IOSECREM_C_NbSectors; ++sector) {
    SCOPED_TRACE(sector);
    SetCount(sector == 0 ? -1 : 0);
    Play({{-1, 351, IOSECREM_C_Base + sector, {}}});
    IO_SectorRemarks_OnSector(seq_, sector, 0);
    EXPECT_EQ(Calls(), Strings{});
    EXPECT_EQ(Seen(sector), 0);
    EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{});
  }
}

// The start-up reports the first string constant of its function, read no
// further than the function's data.
TEST_F(SectorRemarks, TheStartUpReportsItsFunctionsText) {
  struct Case {
    std::string data;
    const char* text;
  } cases[] = {{std::string("Remarks on\0second\0", 18), "Remarks on"}, {"no end", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LoadSequencer(IOSECREM_gst_Model, kRemarks, {kRemarks.startUp, 0, 0, 0, 0});
    AI_tdst_Function* f = Function(kRemarks.startUp);
    char* data = static_cast<char*>(MEM_AllocZeroed(static_cast<u32>(c.data.size()) + 1));
    std::memcpy(data, c.data.data(), c.data.size());
    if (!c.data.empty()) {
      f->pc_Data = data;
      f->ul_DataSize = static_cast<u32>(c.data.size());
    }
    calls_.Clear();
    Step();
    f->pc_Data = nullptr;
    f->ul_DataSize = 0;
    MEM_Free(data);
    EXPECT_EQ(calls_.Named("AIC_ReportError"), Strings{"AIC_ReportError " + std::string(c.text) + " " + W(seq_)});
  }
}

// The start-up takes the hero, reports, and joins the sector manager while
// the game state says it exists; the exit leaves it. The manager's notice
// reaches the remarks.
TEST_F(SectorRemarks, RegistersWithTheSectorManager) {
  for (i32 manager : {0, 1}) {
    SCOPED_TRACE(manager);
    StartRemarks(manager);
    EXPECT_EQ(MOD_GetObjectWord(Buf(), IOSECREM_C_Hero), plat::PtrToWord(player_));
    EXPECT_EQ(ManagerListener(), manager ? plat::PtrToWord(seq_) : 0u);
    SectorSays(4004, 350);
    Step();
    EXPECT_EQ(Calls(), manager ? Strings{R(3, "1")} : Strings{});
    SetTrack(0, kRemarks.shutdown);
    Step();
    EXPECT_EQ(ManagerListener(), 0u);
  }
}

}  // namespace

}  // namespace io_sector_remarks_test
