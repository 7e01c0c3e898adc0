// The texts of a save list row: the play time through the data's format, the
// progress percent, and formats from data that are not what they claim.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "frontend/menu/pc_save_pages.h"
#include "frontend/settings/settings.h"

namespace save_row_text_test {

std::string Narrow(const MNU_CString& s) { return std::string(s.begin(), s.end()); }

TEST(SaveRowText, IntegerFormatsFromData) {
  const u32 args[2] = {1, 2};
  const struct {
    const char* format;
    size_t maxChars;
    std::string expected;
  } cases[] = {
      {"%uh %02um", 32, "1h 02m"},
      {"%d:%i", 32, "1:2"},
      {"%x %X %o", 32, "1 2 %o"},               // a third conversion has no argument
      {"%-3u|%3.2u", 32, "1  | 02"},
      {"%lu %hu", 32, "1 2"},
      {"100%% %u", 32, "100% 1"},
      {"%s%n", 32, "%s%n"},                    // never reaches printf
      {"%s %u %n %u", 32, "%s 1 %n 2"},        // text conversions keep their arguments for the next
      {"%", 32, "%"},
      {"%123u", 32, "%123u"},                  // widths of three digits are text
      {"abc%u", 4, "abc%"},                    // only the first characters count
      {"0123456789012345678901234567890123456789", 32, "01234567890123456789012345678901"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PCMenu_FormatIntegers(c.format, c.maxChars, args, 2), c.expected) << c.format;
  }
  EXPECT_EQ(PCMenu_FormatIntegers(nullptr, 32, args, 2), "");
  const u32 big[2] = {0xFFFFFFFFu, 0x12345u};
  EXPECT_EQ(PCMenu_FormatIntegers("%u %d %hu %hhu", 32, big, 2), "4294967295 74565 %hu %hhu");
  EXPECT_EQ(PCMenu_FormatIntegers("%d %hd", 32, big, 2), "-1 9029");
}

class SaveTime : public ::testing::Test {
 protected:
  void TearDown() override { APP_gp_LocalSettings = old_; }
  void Use(const std::string& text) {
    settings_.ProcessText(text.data(), static_cast<u32>(text.size()));
    APP_gp_LocalSettings = &settings_;
  }
  PCLocalSettings settings_;
  PCLocalSettings* old_ = APP_gp_LocalSettings;
};

TEST_F(SaveTime, HoursAndMinutesOfThePlayTimeInThePagesFormat) {
  Use("[P_LoadSavedGame]\nSaveTime=%uh %02um\n[P_SaveGame]\nSaveTime=%u:%02u\n");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_LoadSavedGame", 3725)), "1h 02m");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 3725)), "1:02");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 59)), "0:00");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 100 * 3600 + 59 * 60 + 59)), "100:59");
}

TEST_F(SaveTime, FormatThatNamesOtherConversionsPrintsAsText) {
  Use("[P_SaveGame]\nSaveTime=%s%n\n");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 3725)), "%s%n");
}

TEST_F(SaveTime, MissingKeyShowsASpace) {
  Use("[P_SaveGame]\nEmptySlot=New\n");
  EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 3725)), " ");
}

TEST(SavePoint, RowAndPercentOfAProgressValue) {
  const struct {
    u32 progress;
    u32 row;
    const char* percent;
  } cases[] = {
      {0, 0, "0%"}, {1, 1, "2%"}, {2, 1, "2%"}, {3, 2, "5%"}, {42, 41, "98%"},
      {43, 42, "0%"},                 // past the table (a save from elsewhere)
      {0xFFFFFFFFu, 0xFFFFFFFEu, "0%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PCMenu_SavePointRow(c.progress), c.row) << c.progress;
    EXPECT_EQ(Narrow(PCMenu_SavePercentText(c.progress)), c.percent) << c.progress;
  }
}

}  // namespace save_row_text_test
