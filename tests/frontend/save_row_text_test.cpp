// The texts of a save list row: the play time through the data's format, the
// progress percent, and formats from data that are not what they claim.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "frontend/menu/pc_save_pages.h"
#include "frontend/settings/settings.h"

namespace save_row_text_test {

std::string Narrow(const MNU_CString& s) { return std::string(s.begin(), s.end()); }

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

// 3725 s: 1 hour and 2 minutes, through formats as the data may give them.
TEST(SaveTimeFormats, OnlyTwoIntegerConversionsOfTheFirst32Characters) {
  const struct {
    const char* format;
    std::string expected;
  } cases[] = {
      {"%d:%i", "1:2"},
      {"%u %u %u", "1 2 %u"},  // a third conversion has no value
      {"%-3u|%3u", "1  |  2"},
      {"100%% %u", "100% 1"},
      {"%s %u %n %u", "%s 1 %n 2"},  // text conversions leave the values to the next
      {"%x%", "%x%"},
      {"0123456789012345678901234567890123%u", "01234567890123456789012345678901"},
      {"0123456789012345678901234567890%u", "0123456789012345678901234567890%"},
  };
  PCLocalSettings* old = APP_gp_LocalSettings;
  for (const auto& c : cases) {
    PCLocalSettings settings;
    const std::string text = std::string("[P_SaveGame]\nSaveTime=") + c.format + "\n";
    settings.ProcessText(text.data(), static_cast<u32>(text.size()));
    APP_gp_LocalSettings = &settings;
    EXPECT_EQ(Narrow(PCMenu_SaveTimeText("P_SaveGame", 3725)), c.expected) << c.format;
  }
  APP_gp_LocalSettings = old;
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
