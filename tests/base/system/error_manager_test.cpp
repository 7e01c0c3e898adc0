/*
 * Drives the process-wide error manager through a scripted platform layer: the fixture diverts
 * debugger text into a string and answers message boxes from a queue, so a test can check both
 * outputs without a user. Because the manager is a singleton, the fixture saves its category table
 * before a test and puts it back afterwards. Tests queue their answers first, raise a report, then
 * look at the return value, the recorded boxes and the debugger text. Answers that end the process
 * are tried in child processes. The last two tests check the buffered debugger stream.
 */
#include "base/system/error_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/system/debugger_stream.h"
#include "base/system/message_box.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

namespace error_manager_test {

namespace {

// Captures the debugger output and answers boxes from a script, remembering
// what each box showed.
class ErrorManagerTest : public testing::Test {
 protected:
  // Holds copies of the texts, so they can be compared after the report that showed them has
  // returned.
  struct Box {
    std::string caption, text;
    u32 style;
  };

  void SetUp() override {
    plat::SetDebugSink([this](const char* t) { debug += t; });
    plat::SetMessageBoxHook([this](const char* text, const char* caption, u32 style) {
      // The box is recorded before onBox runs, so it is already counted when onBox raises a report
      // of its own. An empty queue gives 0, which is no button and makes the box fall back to its
      // default answer.
      boxes.push_back({caption, text, style});
      if (onBox) onBox();
      if (answers.empty()) return 0;
      i32 a = answers.front();
      answers.erase(answers.begin());
      return a;
    });
    em = zor::ErrorManager::GetInstance();
    ASSERT_NE(em, nullptr);
    // Each test starts from the built-in categories: the allocators of other
    // tests may have taken every other entry. Their table is put back after.
    em->SaveCategories(&saved);
    // Asking for 0 still leaves the three built-in categories, so the first one a test registers
    // gets id 3.
    em->KeepCategories(0);
  }
  void TearDown() override {
    em->RestoreCategories(saved);
    // Both callbacks captured this fixture, so they must be removed before it is destroyed.
    plat::SetMessageBoxHook({});
    plat::SetDebugSink({});
  }

  zor::ErrorManager* em = nullptr;
  zor::ErrorManager::SavedCategories saved;
  std::string debug;
  std::vector<i32> answers;
  std::vector<Box> boxes;
  // Runs inside the box hook, while the report that opened the box is still in progress.
  std::function<void()> onBox;
};

TEST_F(ErrorManagerTest, StartsWithRootDefaultAndBase) {
  struct Row { i32 id; const char* name; i32 parent; } rows[] = {{0, "Root", -1}, {1, "Default", 0}, {2, "Base", 0}};
  for (const Row& r : rows) {
    EXPECT_STREQ(em->GetCategoryName(r.id), r.name);
    EXPECT_EQ(em->GetCategoryParent(r.id), r.parent);
    EXPECT_EQ(em->GetCategoryOutput(r.id), em->GetDefaultOutput());
  }
  EXPECT_GE(em->GetCategoryCount(), 3u);
}

TEST_F(ErrorManagerTest, RegistersCategoriesWithOptions) {
  u32 before = em->GetCategoryCount();
  i32 id = em->RegisterCategory(zor::ErrorManager::kCategoryBase, "Tests");
  // Ids are handed out in order, so the new id equals the count before the call.
  EXPECT_EQ(id, static_cast<i32>(before));
  EXPECT_EQ(em->GetCategoryCount(), before + 1);
  // Taken after the first registration, so the child alone accounts for the one added reference.
  u32 refs = em->GetDefaultOutput()->GetRefCount();
  i32 child = em->RegisterCategory(id, "Tests-");
  EXPECT_EQ(em->GetDefaultOutput()->GetRefCount(), refs + 1);
  EXPECT_EQ(em->GetCategoryParent(child), id);
  em->AddOption(id, "Validate FreeList");
  em->AddOption(id, "Real-Time Logging");
  EXPECT_EQ(em->GetOptionCount(id), 2u);
  EXPECT_STREQ(em->GetOptionName(id, 1), "Real-Time Logging");
  // Options beyond the limit are dropped: 40 calls leave the count at kMaxOptions.
  for (int i = 0; i < 40; ++i) em->AddOption(child, "many");
  EXPECT_EQ(em->GetOptionCount(child), zor::ErrorManager::kMaxOptions);
  em->AddOption(500, "nowhere");  // an unknown category is left alone
}

// A saved table comes back whole, with its outputs held again; keeping
// fewer categories never drops the built-in ones.
TEST_F(ErrorManagerTest, ASavedTableComesBackWithItsOutputs) {
  const u32 refs = em->GetDefaultOutput()->GetRefCount();
  const i32 id = em->RegisterCategory(zor::ErrorManager::kCategoryBase, "Saved");
  em->AddOption(id, "kept");
  zor::ErrorManager::SavedCategories table;
  em->SaveCategories(&table);
  em->KeepCategories(0);
  EXPECT_EQ(em->GetCategoryCount(), 3u);
  EXPECT_STREQ(em->GetCategoryName(2), "Base");
  EXPECT_EQ(em->GetCategoryName(id), nullptr);
  // The count is back at its start although the saved table still exists, so a saved table holds
  // no reference itself and restoring has to take them again.
  EXPECT_EQ(em->GetDefaultOutput()->GetRefCount(), refs);
  // Fills the freed slot with another category, so that restoring has to replace an entry and not
  // just raise the count.
  EXPECT_EQ(em->RegisterCategory(0, "Other"), id);
  em->RestoreCategories(table);
  EXPECT_EQ(em->GetCategoryCount(), static_cast<u32>(id) + 1);
  EXPECT_STREQ(em->GetCategoryName(id), "Saved");
  EXPECT_STREQ(em->GetOptionName(id, 0), "kept");
  EXPECT_EQ(em->GetDefaultOutput()->GetRefCount(), refs + 1);
}

TEST_F(ErrorManagerTest, FormatCutsLongTextsAndTakesNull) {
  std::string longText(3000, 'a');
  EXPECT_EQ(std::string(em->Format("%s", longText.c_str())), std::string(2047, 'a'));
  EXPECT_STREQ(em->Format(nullptr), "");
  EXPECT_STREQ(em->Format("%d-%s", 7, "x"), "7-x");
}

TEST_F(ErrorManagerTest, FatalWritesTheReportAndAsksToDebug) {
  // Yes has to be queued: with no answer the fatal box falls back to No, and that ends the
  // process.
  answers = {plat::kIdYes};
  EXPECT_EQ(em->Fatal(zor::ErrorManager::kCategoryBase, nullptr, "alloc.cpp", 179), zor::kAnswerYes);
  const char* expected = "\nFatal Error\n\nMessage: None\n\nFilename: alloc.cpp\nLineNo: 179\n\nDo you want to debug ?\n";
  // The debugger text may go on after the report, so just its beginning is compared; the box text
  // has to match whole.
  EXPECT_EQ(debug.find(expected), 0u) << debug;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].style, plat::kMbYesNo | plat::kMbIconError | plat::kMbDefButton2);
}

TEST_F(ErrorManagerTest, UnknownCategoriesReportUnderDefault) {
  for (i32 category : {100, -5, 64}) {
    answers = {plat::kIdYes};
    // Without this, the message of the round before would satisfy the search below.
    debug.clear();
    EXPECT_EQ(em->Fatal(category, "m", "f", 1), zor::kAnswerYes);
    EXPECT_NE(debug.find("Message: m"), std::string::npos);
  }
}

TEST_F(ErrorManagerTest, ReportRaisedDuringAReportReturnsIgnoreAtOnce) {
  u32 inner = 0;
  onBox = [&] {
    onBox = nullptr;
    inner = em->Warning(1, nullptr, "inner", "f", 2);
  };
  answers = {plat::kIdYes};
  EXPECT_EQ(em->Fatal(1, "outer", "f", 1), zor::kAnswerYes);
  EXPECT_EQ(inner, zor::kAnswerIgnore);
  // The inner warning opened no box, so it took no answer from the queue either.
  EXPECT_EQ(boxes.size(), 1u);
  // The mark is cleared again afterwards.
  answers = {plat::kIdRetry};
  EXPECT_EQ(em->Warning(1, nullptr, "after", "f", 3), zor::kAnswerRetry);
}

TEST_F(ErrorManagerTest, WarningTextAndAnswers) {
  static i32 flag;
  flag = 0;
  // Retry goes straight back to the caller, while Ignore would open a second box.
  answers = {plat::kIdRetry};
  EXPECT_EQ(em->Warning(2, &flag, "Pool is full", "pool.cpp", 42), zor::kAnswerRetry);
  const char* expected = "Pool is full\n\nFilename: pool.cpp\nLineNo: 42\n\nPress 'Retry' to debug\n";
  EXPECT_EQ(debug.find(expected), 0u) << debug;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].text, expected);
  EXPECT_EQ(boxes[0].style, plat::kMbAbortRetryIgnore | plat::kMbIconWarning | plat::kMbDefButton3);
  EXPECT_EQ(flag, 0);
}

TEST_F(ErrorManagerTest, IgnoreThenNoSilencesTheCallSite) {
  static i32 flag;
  flag = 0;  // a run before in the same process silenced it
  // Ignore opens a second box, and the answer to that one is what Warning returns. Yes leaves the
  // flag at 0; No sets it to 1, and later warnings with this flag show no box.
  answers = {plat::kIdIgnore, plat::kIdYes};
  EXPECT_EQ(em->Warning(2, &flag, "w", "f", 1), zor::kAnswerYes);  // see it again
  EXPECT_EQ(flag, 0);
  answers = {plat::kIdIgnore, plat::kIdNo};
  EXPECT_EQ(em->Warning(2, &flag, "w", "f", 1), zor::kAnswerNo);
  EXPECT_EQ(flag, 1);
  // Two calls with two boxes each, so index 3 is the question of the second call.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[3].text, "Do you want to see again any new occurence of this warning ?");
  EXPECT_EQ(boxes[3].style, plat::kMbYesNo);

  boxes.clear();
  debug.clear();
  EXPECT_EQ(em->Warning(2, &flag, "again", "f", 9), zor::kAnswerIgnore);
  EXPECT_TRUE(boxes.empty());
  // A silenced warning still writes its text to the debugger output.
  EXPECT_EQ(debug, "again\n\nFilename: f\nLineNo: 9\n\nPress 'Retry' to debug\n");
}

TEST_F(ErrorManagerTest, WarningTextIsBoundedByItsBuffer) {
  std::string message(3000, 'w');
  answers = {plat::kIdRetry};
  em->Warning(2, nullptr, message.c_str(), "f", 1);
  ASSERT_EQ(boxes.size(), 1u);
  // The limit covers the whole report, not the message alone: a long message pushes the file name
  // and line number out of the text.
  EXPECT_EQ(boxes[0].text, std::string(2047, 'w'));
}

TEST_F(ErrorManagerTest, ReportWarningFormatsAndReturnsTheAnswer) {
  static i32 flag = 0;
  answers = {plat::kIdRetry};
  EXPECT_EQ(zor::ReportWarning(2, &flag, "heap.cpp", 12, "Block %d lost", 5), zor::kAnswerRetry);
  ASSERT_EQ(boxes.size(), 1u);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(boxes[0].text.rfind("Block 5 lost\n\nFilename: heap.cpp\nLineNo: 12\n", 0), 0u);
}

using ErrorManagerDeathTest = ErrorManagerTest;

TEST_F(ErrorManagerDeathTest, AnswersThatEndTheProcess) {
  // This style starts the test binary again for each child, so changes a statement makes to
  // answers stay in that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        answers = {plat::kIdNo};
        em->Fatal(1, "fatal", "f", 1);
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        answers = {plat::kIdAbort};
        em->Warning(1, nullptr, "warning", "f", 1);
      },
      testing::ExitedWithCode(255), "");
  // The full fatal report ends the process whatever the answer.
  EXPECT_EXIT(
      {
        answers = {plat::kIdYes};
        zor::ReportFatal(1, "alloc.cpp", 179, "Unable to find an allocator owner for allocation at address: 0x%08X", 0x1234u);
      },
      testing::ExitedWithCode(255), "");
}

TEST_F(ErrorManagerTest, DebuggerStreamSendsFullWindowsAndFlushes) {
  zor::DebuggerStream* stream = zor::DebuggerStream::GetInstance();
  ASSERT_NE(stream, nullptr);
  // The stream is shared by the whole process and may still hold text of an earlier test.
  stream->Flush();
  debug.clear();
  zor::StreamPrintf(stream, "%s %d\n", "pages", 12);
  EXPECT_EQ(debug, "");  // still in the window
  stream->Flush();
  EXPECT_EQ(debug, "pages 12\n");

  debug.clear();
  std::string big(1500, 'b');
  stream->WriteBytes(reinterpret_cast<const u8*>(big.data()), static_cast<u32>(big.size()));
  // The window takes 1023 characters: of 1500, the first 1023 go out at once and 477 wait for the
  // flush.
  EXPECT_EQ(debug, std::string(1023, 'b'));
  stream->Flush();
  EXPECT_EQ(debug, big);

  debug.clear();
  std::string huge(5000, 'h');
  zor::StreamPrintf(stream, "%s", huge.c_str());
  stream->Flush();
  EXPECT_EQ(debug, std::string(2047, 'h'));
}

// Text still in the window when the process exits reaches the debugger
// output (stderr here) through the stream's destruction.
TEST(DebuggerStreamDeathTest, PendingTextIsSentAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Nothing calls Flush here: std::exit runs the destructors of static objects. Removing the sink
  // first lets the text reach stderr, where the expected output is looked for.
  EXPECT_EXIT(
      {
        plat::SetDebugSink({});
        zor::StreamPrintf(zor::DebuggerStream::GetInstance(), "pending %s\n", "statistics");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "pending statistics\n");
}

}  // namespace

}  // namespace error_manager_test
