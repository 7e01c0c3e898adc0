// The model folders' tables: the hero's rows 359-416, the Global model's
// and the sector manager's rows, every folder's rows installed together
// with no key twice, a duplicate key refused, and a function file loaded
// under a row's key taking that row's routine.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/interp/ai_load.h"
#include "ai/library/ai_control.h"
#include "models/hero/hero_world.h"
#include "models/managers/global/global.h"
#include "models/managers/sector_manager/sector_manager.h"

namespace links_test {

namespace {

TEST(HeroLinks, RowsInOrderWithOneKeyEach) {
  ASSERT_EQ(MOD_gi_NbHeroLinks, MOD_C_LastHeroRow - MOD_C_FirstHeroRow + 1);
  std::set<u32> keys;
  std::set<std::string> names;
  for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i) {
    const MOD_tdst_LinkRow& row = MOD_gast_HeroLinks[i];
    SCOPED_TRACE(row.i_Row);
    EXPECT_EQ(row.i_Row, MOD_C_FirstHeroRow + i);
    EXPECT_TRUE(keys.insert(row.ul_Key).second);
    EXPECT_TRUE(names.insert(row.sz_Name).second);
    EXPECT_NE(row.pfn_Native, nullptr);
    // Our keys lie in a range no data key uses, and only there.
    EXPECT_EQ(row.b_Provisional, (row.ul_Key >> 24) == 0xFEu);
    if (row.b_Provisional) {
      EXPECT_EQ(row.ul_Key, 0xFE000000u + static_cast<u32>(row.i_Row));
    }
  }
  // Rows the descriptions give by row and key.
  struct Given {
    i32 row;
    u32 key;
    const char* name;
  } given[] = {
      {359, 0xbb000011u, "Tarvek_InitTracks"}, {360, 0xbb000013u, "Tarvek_Movement"},
      {376, 0xbb00002fu, "Tarvek_Control"},    {377, 0xbb000030u, "Tarvek_FrameUpdate"},
      {393, 0x0a000420u, "Tarvek_Init"},       {418, 0x33001303u, "HeroInteractionTrigger_WaitDone"},
      {428, 0x32000407u, "AmbientSound_Idle"},
  };
  // Rows 359-428 (the hero and the small models after it) as a test world
  // installs them, in row order.
  std::map<i32, const MOD_tdst_LinkRow*> byRow;
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t)
    for (i32 i = 0; i < MOD_gapst_LinkTables[t]->i_NbRows; ++i)
      byRow[MOD_gapst_LinkTables[t]->pst_Rows[i].i_Row] = &MOD_gapst_LinkTables[t]->pst_Rows[i];
  for (const Given& g : given) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(byRow.count(g.row));
    EXPECT_EQ(byRow[g.row]->ul_Key, g.key);
    EXPECT_STREQ(byRow[g.row]->sz_Name, g.name);
  }
  // Rows 417, 420 and 426 have neither key nor routine: no row stands for
  // them.
  const std::set<i32> absent = {417, 420, 426};
  i32 count = 0;
  const AI_tdst_CompiledLink* table = MOD_HeroLinkTable(&count);
  ASSERT_EQ(count, MOD_C_LastRowAfterHero - MOD_C_FirstHeroRow + 2 - static_cast<i32>(absent.size()));
  i32 at = 0;
  for (i32 row = MOD_C_FirstHeroRow; row <= MOD_C_LastRowAfterHero; ++row) {
    SCOPED_TRACE(row);
    if (absent.count(row)) {
      EXPECT_FALSE(byRow.count(row));
      continue;
    }
    ASSERT_TRUE(byRow.count(row));
    EXPECT_EQ(table[at].ul_Key, byRow[row]->ul_Key);
    EXPECT_EQ(table[at].pfn_Native, byRow[row]->pfn_Native);
    ++at;
  }
  EXPECT_EQ(table[count - 1].ul_Key, 0xFFFFFFFFu);
}

class HeroLinkLoad : public aitest::AiTest {};

TEST_F(HeroLinkLoad, AFunctionFileUnderARowsKeyTakesItsRoutine) {
  i32 count = 0;
  const AI_tdst_CompiledLink* rows = MOD_HeroLinkTable(&count);
  AI_SetCompiledLinks(rows, count);
  bigtool::BigFileBuilder b;
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  // The default behaviour, the per-frame function and a key with no row.
  for (u32 key : {0xbb000013u, 0xbb000030u, 0x6E000400u}) b.AddFile(key, aitool::FunctionFile(f));
  LOA_InitTables();
  Open(b);
  auto* movement = static_cast<AI_tdst_Function*>(LoadKey(0xbb000013u, AI_LoadFunction));
  auto* frame = static_cast<AI_tdst_Function*>(LoadKey(0xbb000030u, AI_LoadFunction));
  auto* plain = static_cast<AI_tdst_Function*>(LoadKey(0x6E000400u, AI_LoadFunction));
  ASSERT_TRUE(movement && frame && plain);
  EXPECT_EQ(movement->p_Native, MOD_gast_HeroLinks[360 - MOD_C_FirstHeroRow].pfn_Native);
  EXPECT_EQ(frame->p_Native, MOD_gast_HeroLinks[377 - MOD_C_FirstHeroRow].pfn_Native);
  EXPECT_EQ(plain->p_Native, nullptr);
  // Rows with a routine start at the native entry.
  AI_tdst_Instance inst{};
  AI_gpst_CurrentInstance = &inst;
  AI_gi_CurrentTrack = 2;
  AI_EvalFunc_AITrackCurChange_C(movement);
  EXPECT_EQ(inst.al_NodeSlots[2], -1);
  AI_gpst_CurrentInstance = nullptr;
  for (AI_tdst_Function* fn : {movement, frame, plain}) AI_FreeFunction(fn);
}

TEST_F(HeroLinkLoad, TheGamesTableHoldsTheGlobalModelsRows) {
  const struct {
    u32 key;
    AI_tdpfnNative native;
  } rows[] = {{0xbb000038u, MOD_Native<Global_fn_Init>},
              {0xbb000039u, MOD_Native<Global_fn_UpdateInput>},
              {0xbb00003cu, MOD_Native<Global_fn_CreateType11Effect>},
              {0xbb00003du, MOD_Native<Global_fn_CreateType14Effect>},
              {0xbb00003bu, MOD_Native<Global_fn_MapChange>}};
  ASSERT_EQ(MOD_gi_NbGlobalLinks, 5);
  for (i32 i = 0; i < MOD_gi_NbGlobalLinks; ++i) {
    EXPECT_EQ(MOD_gast_GlobalLinks[i].ul_Key, rows[i].key);
    EXPECT_EQ(MOD_gast_GlobalLinks[i].pfn_Native, rows[i].native);
    EXPECT_FALSE(MOD_gast_GlobalLinks[i].b_Provisional);
  }
  MOD_InstallLinkTable();
  i32 installed = 1;
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t) installed += MOD_gapst_LinkTables[t]->i_NbRows;
  EXPECT_EQ(AI_GetNbCompiledLinks(), installed);
  bigtool::BigFileBuilder b;
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  // A Global function, a hero function and a function of a key the table
  // does not name.
  for (u32 key : {0xbb000039u, 0xbb000013u, 0xbb00003au}) b.AddFile(key, aitool::FunctionFile(f));
  LOA_InitTables();
  Open(b);
  auto* update = static_cast<AI_tdst_Function*>(LoadKey(0xbb000039u, AI_LoadFunction));
  auto* movement = static_cast<AI_tdst_Function*>(LoadKey(0xbb000013u, AI_LoadFunction));
  auto* mapChange = static_cast<AI_tdst_Function*>(LoadKey(0xbb00003au, AI_LoadFunction));
  ASSERT_TRUE(update && movement && mapChange);
  EXPECT_EQ(update->p_Native, rows[1].native);
  EXPECT_EQ(movement->p_Native, MOD_gast_HeroLinks[360 - MOD_C_FirstHeroRow].pfn_Native);
  EXPECT_EQ(mapChange->p_Native, nullptr);
  for (AI_tdst_Function* fn : {update, movement, mapChange}) AI_FreeFunction(fn);
  AI_SetCompiledLinks(nullptr, 0);
}

// The sector manager's rows 318-323 in order, and a function file under one
// of their keys taking its routine from the game's table.
TEST_F(HeroLinkLoad, TheGamesTableHoldsTheSectorManagersRows) {
  const struct {
    u32 key;
    AI_tdpfnNative native;
    const char* name;
  } rows[] = {{0x080003cdu, MOD_Native<Sector_Manager_DrainMessages>, "Sector_Manager_DrainMessages"},
              {0x080003d0u, MOD_Native<Sector_Manager_Start>, "Sector_Manager_Start"},
              {0x080003d1u, MOD_Native<Sector_Manager_Update>, "Sector_Manager_Update"},
              {0x08002827u, MOD_Native<Sector_Manager_Init>, "Sector_Manager_Init"},
              {0x08002828u, MOD_Native<Sector_Manager_Setup>, "Sector_Manager_Setup"},
              {0x32002f98u, MOD_Native<Sector_Manager_OnRemoved>, "Sector_Manager_OnRemoved"}};
  ASSERT_EQ(MOD_gi_NbSectorManagerLinks, 6);
  for (i32 i = 0; i < MOD_gi_NbSectorManagerLinks; ++i) {
    const MOD_tdst_LinkRow& row = MOD_gast_SectorManagerLinks[i];
    EXPECT_EQ(row.i_Row, 318 + i);
    EXPECT_EQ(row.ul_Key, rows[i].key);
    EXPECT_EQ(row.pfn_Native, rows[i].native);
    EXPECT_STREQ(row.sz_Name, rows[i].name);
    EXPECT_FALSE(row.b_Provisional);
  }
  MOD_InstallLinkTable();
  bigtool::BigFileBuilder b;
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  b.AddFile(0x080003d1u, aitool::FunctionFile(f));
  LOA_InitTables();
  Open(b);
  auto* update = static_cast<AI_tdst_Function*>(LoadKey(0x080003d1u, AI_LoadFunction));
  ASSERT_NE(update, nullptr);
  EXPECT_EQ(update->p_Native, rows[2].native);
  AI_FreeFunction(update);
  AI_SetCompiledLinks(nullptr, 0);
}


// Every folder's table: named once, not empty; no key twice and no row
// number twice among the numbered rows, over all tables; our keys only on
// flagged rows. The game's table installs every row, says nothing, and a
// function file under each key takes its row's routine.
TEST_F(HeroLinkLoad, EveryModelsRowsInstallTogether) {
  std::set<std::string> models;
  std::map<u32, std::string> keys;
  std::map<i32, std::string> numbers;
  std::vector<const MOD_tdst_LinkRow*> all;
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t) {
    const MOD_tdst_LinkTable& table = *MOD_gapst_LinkTables[t];
    SCOPED_TRACE(table.sz_Model);
    EXPECT_TRUE(models.insert(table.sz_Model).second);
    EXPECT_GT(table.i_NbRows, 0);
    for (i32 i = 0; i < table.i_NbRows; ++i) {
      const MOD_tdst_LinkRow& row = table.pst_Rows[i];
      const std::string who = std::string(table.sz_Model) + " " + row.sz_Name;
      const auto key = keys.emplace(row.ul_Key, who);
      EXPECT_TRUE(key.second) << who << " and " << key.first->second;
      if (row.i_Row >= 0) {
        const auto number = numbers.emplace(row.i_Row, who);
        EXPECT_TRUE(number.second) << who << " and " << number.first->second << " at row " << row.i_Row;
      } else {
        EXPECT_EQ(row.i_Row, -1) << who;
      }
      EXPECT_NE(row.pfn_Native, nullptr) << who;
      EXPECT_EQ(row.b_Provisional, (row.ul_Key >> 24) == 0xFEu) << who;
      if (row.b_Provisional) {
        EXPECT_EQ(row.ul_Key, MOD_ProvisionalKey(row.i_Row)) << who;
      }
      all.push_back(&row);
    }
  }
  for (const char* model : {"SectorManager", "Tarvek", "HeroZoneTrigger", "MessageSound", "SoundSet",
                            "AmbientSound", "Camera", "Global"})
    EXPECT_TRUE(models.count(model)) << model;
  MOD_InstallLinkTable();
  ASSERT_EQ(AI_GetNbCompiledLinks(), static_cast<i32>(all.size()) + 1);
  EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();
  bigtool::BigFileBuilder b;
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  for (const MOD_tdst_LinkRow* row : all) b.AddFile(row->ul_Key, aitool::FunctionFile(f));
  LOA_InitTables();
  Open(b);
  for (const MOD_tdst_LinkRow* row : all) {
    auto* fn = static_cast<AI_tdst_Function*>(LoadKey(row->ul_Key, AI_LoadFunction));
    ASSERT_NE(fn, nullptr) << row->sz_Name;
    EXPECT_EQ(fn->p_Native, row->pfn_Native) << row->sz_Name;
    AI_FreeFunction(fn);
  }
  AI_SetCompiledLinks(nullptr, 0);
}

u32 RoutineA(AI_tdst_Function*, i32*, u32, i32) { return 1; }
u32 RoutineB(AI_tdst_Function*, i32*, u32, i32) { return 2; }
u32 RoutineC(AI_tdst_Function*, i32*, u32, i32) { return 3; }

// A key given twice, in two tables and inside one: the first row keeps it,
// the later one is left out with a line naming both rows; the other rows
// install.
TEST_F(HeroLinkLoad, ADuplicateKeyIsRefusedNamingBothRows) {
  const MOD_tdst_LinkRow first[] = {{10, 0x6E600001u, false, RoutineA, "First_A"},
                                    {11, 0x6E600002u, false, RoutineB, "First_B"}};
  const MOD_tdst_LinkRow second[] = {{20, 0x6E600003u, false, RoutineC, "Second_C"},
                                     {21, 0x6E600001u, false, RoutineC, "Second_A"},
                                     {-1, 0x6E600003u, false, RoutineA, "Second_Again"}};
  const MOD_tdst_LinkTable a{"First", first, 2}, b{"Second", second, 3};
  const MOD_tdst_LinkTable* const tables[] = {&a, &b};
  EXPECT_EQ(MOD_InstallLinkTables(tables, 2), 4);
  EXPECT_EQ(AI_GetNbCompiledLinks(), 4);
  const std::string log = Log();
  EXPECT_NE(log.find("[Error] MOD_InstallLinkTable() - key 0x6E600001 of Second row 21 (Second_A) is already the "
                     "key of First row 10 (First_A): the row is left out\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[Error] MOD_InstallLinkTable() - key 0x6E600003 of Second row -1 (Second_Again) is already "
                     "the key of Second row 20 (Second_C): the row is left out\n"),
            std::string::npos)
      << log;
  bigtool::BigFileBuilder builder;
  aitool::Function f;
  f.nodes.push_back({0, 0, 0, AI_C_Category_End});
  const struct {
    u32 key;
    AI_tdpfnNative native;
  } expect[] = {{0x6E600001u, RoutineA}, {0x6E600002u, RoutineB}, {0x6E600003u, RoutineC}};
  for (const auto& e : expect) builder.AddFile(e.key, aitool::FunctionFile(f));
  LOA_InitTables();
  Open(builder);
  for (const auto& e : expect) {
    auto* fn = static_cast<AI_tdst_Function*>(LoadKey(e.key, AI_LoadFunction));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->p_Native, e.native) << std::hex << e.key;
    AI_FreeFunction(fn);
  }
  // The game's table again: all its rows, the refused ones forgotten.
  MOD_InstallLinkTable();
  i32 rows = 1;
  for (i32 t = 0; t < MOD_gi_NbLinkTables; ++t) rows += MOD_gapst_LinkTables[t]->i_NbRows;
  EXPECT_EQ(AI_GetNbCompiledLinks(), rows);
  AI_SetCompiledLinks(nullptr, 0);
}

}  // namespace

}  // namespace links_test
