// A menu page's toggle items on the page's variables, and the vizier's
// interaction state read by other models.
#include "models/managers/menus/menus.h"
#include "models/enemies/vizier/vizier_queries.h"
#include "models/runtime/small_model_world.h"

namespace menus_page_toggle_test {

namespace {

using K = MOD_VarKind;
// Byte offsets into the page's variable buffer. kItems is where the array variable starts, and its
// elements begin one word later: item 0 is at 564 and item 9 at 600.
constexpr u32 kCount = 144, kLast = 148, kItems = 560, kLineHeight = 760, kNextLineY = 836;

const MOD_tdst_VarLayout kPageRows[] = {
    {kCount, K::Int, K::Int, {}, "i_ItemCount"},
    {kLast, K::Object, K::Object, {}, "o_LastItem"},
    {kItems, K::Array1, K::Int, {10, 0, 0}, "a_Items"},
    {kLineHeight, K::Float, K::Float, {}, "f_LineHeight"},
    {kNextLineY, K::Float, K::Float, {}, "f_NextLineY"},
};
// The last number matches the count of rows above, so adding a row means raising it too.
const MOD_tdst_Model kPage = {"Page", kPageRows, 5};

class MenusPageToggle : public smalltest::SmallModelWorld {
 protected:
  void SetUp() override {
    SmallModelWorld::SetUp();
    // A line height of 0.25 is exact in binary, so the sums the tests expect, up to 2.5, carry no
    // rounding error.
    LoadModel(kPage, {{"f_LineHeight", {aitool::FloatWord(0.25f)}}}, {}, {0, 0, 0, 0, 0});
    page_ = hero_;
    owner_ = Loose();
    // The call that builds an item is recorded and answered with 700, so a stored 700 shows what
    // the toggle function did with the returned id.
    calls_.Answer("Menus_fn_PageAddFadableItem", 700);
  }
  u8* Vars() { return Instance()->pc_VarsBuffer.get(); }
  i32 Count() { return MOD_GetInt(Vars(), kCount); }
  // The result starts at -1, so a 0 coming back was written by the call and was not simply left
  // over.
  i32 Add() {
    i32 item = -1;
    Menus_fn_PageAddTogglableItem(page_, &item, owner_);
    return item;
  }
  size_t Built() { return calls_.Named("Menus_fn_PageAddFadableItem").size(); }
  size_t TooMany() {
    return calls_.Named("AI_ModelErrorReport Menus fn_PageAddTogglableItem: Too much items used in page").size();
  }
  OBJ_tdst_GameObject* page_ = nullptr;
  OBJ_tdst_GameObject* owner_ = nullptr;
};

// Ten items each a line below the last; the eleventh is reported and not
// built.
TEST_F(MenusPageToggle, TenItemsThenTheReport) {
  // For i = 3 the id goes to byte 560 + 4 + 12 = 576, the count becomes 4 and the next line is at
  // 1.0.
  for (i32 i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Add(), 700);
    EXPECT_EQ(Count(), i + 1);
    EXPECT_EQ(MOD_GetInt(Vars(), kItems + 4 + 4 * static_cast<u32>(i)), 700);
    EXPECT_EQ(MOD_GetInt(Vars(), kLast), 700);
    EXPECT_FLOAT_EQ(MOD_GetFloat(Vars(), kNextLineY), 0.25f * static_cast<float>(i + 1));
  }
  EXPECT_EQ(calls_.Named("Menus_fn_PageAddFadableItem"),
            std::vector<std::string>(10, "Menus_fn_PageAddFadableItem " + std::to_string(plat::PtrToWord(page_)) + " " +
                                             std::to_string(plat::PtrToWord(owner_)) + " 0"));
  // Forgets the ten recorded builds, so the zero expected below speaks for the eleventh call
  // alone.
  calls_.Clear();
  EXPECT_EQ(Add(), 0);
  EXPECT_EQ(TooMany(), 1u);
  EXPECT_EQ(Built(), 0u);
  EXPECT_EQ(Count(), 10);
  EXPECT_FLOAT_EQ(MOD_GetFloat(Vars(), kNextLineY), 2.5f);
}

// A count outside 0..9 builds nothing and writes nothing.
TEST_F(MenusPageToggle, CountOutsideTheTable) {
  // A negative count is refused silently, while a count of ten or more is refused with a report.
  // Both give item 0.
  const struct {
    i32 count;
    size_t reports;
  } cases[] = {{-1, 0}, {-100, 0}, {10, 1}, {12, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    calls_.Clear();
    MOD_SetInt(Vars(), kCount, c.count);
    // The copy is taken after the bad count is set, and its 840 bytes reach just past the last
    // variable, the float at 836. Any write to the count, table or line position would show.
    const std::vector<u8> before(Vars(), Vars() + 840);
    EXPECT_EQ(Add(), 0);
    EXPECT_EQ(TooMany(), c.reports);
    EXPECT_EQ(Built(), 0u);
    EXPECT_EQ(std::vector<u8>(Vars(), Vars() + 840), before);
  }
  // An object whose variables end before the page's builds nothing.
  i32 item = -1;
  Menus_fn_PageAddTogglableItem(Loose(), &item, owner_);
  EXPECT_EQ(item, 0);
  EXPECT_EQ(Built(), 0u);
}

// The vizier's interaction state is its variable at byte 28; an object
// whose variables stop short answers 0.
const MOD_tdst_VarLayout kVizierRows[] = {{28, K::Int, K::Int, {}, "i_InteractionState"}};
const MOD_tdst_Model kVizier = {"Vizier", kVizierRows, 1};
const MOD_tdst_VarLayout kShortRows[] = {{0, K::Int, K::Int, {}, "i_First"}};
const MOD_tdst_Model kShort = {"Short", kShortRows, 1};

class VizierQueries : public smalltest::SmallModelWorld {};

TEST_F(VizierQueries, InteractionState) {
  // Each state gets a fresh world. The SetUp that ends the last round also provides the world for
  // the short model below and for the fixture's own TearDown.
  for (i32 state : {128, 8, 0}) {
    LoadModel(kVizier, {{"i_InteractionState", {static_cast<u32>(state)}}}, {}, {0, 0, 0, 0, 0});
    i32 out = -1;
    Vizier_fn_GetInteractionState(hero_, &out);
    EXPECT_EQ(out, state);
    TearDown();
    SetUp();
  }
  // The only variable covers bytes 0 to 3, so a read at byte 28 would run past the end. Its value
  // 5 must not come back as the state.
  LoadModel(kShort, {{"i_First", {5}}}, {}, {0, 0, 0, 0, 0});
  i32 out = -1;
  Vizier_fn_GetInteractionState(hero_, &out);
  EXPECT_EQ(out, 0);
  Vizier_fn_GetInteractionState(nullptr, &out);
  EXPECT_EQ(out, 0);
}

}  // namespace

}  // namespace menus_page_toggle_test
