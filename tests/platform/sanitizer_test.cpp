// The sanitizer build still stops on the faults its sanitizers exist for: a
// build that lost one of them would otherwise pass every other test quietly.
// Built in the sanitizer build only.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#if defined(TARVEK_ASAN)

namespace sanitizer_test {

namespace {

// Volatile, so that the compiler cannot see the fault and drop the access.
volatile int g_index = 16;
volatile int g_shift = 40;

void WritePastAHeapBlock() {
  char* block = new char[16];
  block[g_index] = 1;
  std::printf("%d\n", block[g_index]);
  delete[] block;
}

void ShiftTooFar() {
  volatile unsigned one = 1;
  std::printf("%u\n", one << g_shift);
}

void ReadFreedMemory() {
  int* value = new int(7);
  delete value;
  std::printf("%d\n", *static_cast<volatile int*>(value));
}

// Blocks that nothing points to any more when the program ends; only the
// last may still sit in a register or on the stack.
char* volatile g_block = nullptr;
void LeakAndExit() {
  for (int i = 0; i < 8; ++i) g_block = new char[64];
  g_block = nullptr;
  std::exit(0);
}

TEST(Sanitizers, EachFaultStopsTheProgramWithItsReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    void (*fault)();
    const char* report;
  } kCases[] = {
      {WritePastAHeapBlock, "AddressSanitizer: heap-buffer-overflow"},
      {ReadFreedMemory, "AddressSanitizer: heap-use-after-free"},
      {ShiftTooFar, "runtime error: shift exponent 40"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.report);
    EXPECT_DEATH(c.fault(), c.report);
  }
}

// The leak check at the program's end still runs with the options the
// tests run under.
TEST(Sanitizers, BlocksLeftAtTheEndAreReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(LeakAndExit(), [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; },
              "LeakSanitizer: detected memory leaks");
}

}  // namespace

}  // namespace sanitizer_test

#endif  // TARVEK_ASAN
