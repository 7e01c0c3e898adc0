// Shared set-up of the bigfile and loader tests: bigfiles written by the
// tools' writer into a temporary folder and opened with BIG_Open.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ai/interp/ai.h"
#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"
#include "engine/world/world.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace bigtest {

// Assertion stops answer their box at once, display or not. Death tests
// start a fresh process: the file manager's worker threads do not survive
// a fork, and the exit of a forked child would wait for them. Both settings
// last until the test ends: a later test's box that offers Retry would
// otherwise be answered for ever.
inline void PrepareStops() {
  struct Restore : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
      if (!armed) return;
      armed = false;
      plat::SetMessageBoxHook(std::move(hook));
      GTEST_FLAG_SET(death_test_style, style);
    }
    bool armed = false;
    plat::MessageBoxHook hook;
    std::string style;
  };
  static Restore* restore = [] {
    auto* r = new Restore;
    ::testing::UnitTest::GetInstance()->listeners().Append(r);  // owned by the listeners
    return r;
  }();
  plat::MessageBoxHook before = plat::SetMessageBoxHook([](const char*, const char*, u32) { return plat::kIdOk; });
  if (!restore->armed) {
    restore->armed = true;
    restore->hook = std::move(before);
    restore->style = GTEST_FLAG_GET(death_test_style);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
}

inline std::string ToString(const bigtool::Bytes& b) { return std::string(b.begin(), b.end()); }
inline bigtool::Bytes Text(const std::string& s) { return bigtool::Bytes(s.begin(), s.end()); }

// Bytes that LZO compresses well but that are not all alike.
inline bigtool::Bytes Pattern(size_t n, u32 seed) {
  bigtool::Bytes b(n);
  u32 x = seed;
  for (size_t i = 0; i < n; ++i) {
    if (i % 64 == 0) x = x * 1103515245u + 12345u;
    b[i] = static_cast<u8>((x >> 16) + (i % 7));
  }
  return b;
}

// Bytes that LZO cannot compress.
inline bigtool::Bytes Noise(size_t n, u32 seed) {
  bigtool::Bytes b(n);
  u32 x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    b[i] = static_cast<u8>(x >> 24);
  }
  return b;
}

class BigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareStops();
    AI_gb_CompiledFunctions = 1;
    savedDynamic_ = LOA_gb_DynamicLoading;
    LOA_gb_DynamicLoading = 1;
    BIG_SetLinkVariant(1);
    LOA_SetFetchKey(0xFFFFFFFFu);
    LOA_SetSkipKeyCheck(0);
    LOA_InitTables();
    LOA_ResetHandles();
    BIG_InitStreaming();
  }
  void TearDown() override {
    LOA_EndSpeedMode();
    if (opened_) BIG_Close();
    // The text banks of a world loaded from that bigfile are keyed in it: a
    // later language change must not ask the closed file for them.
    WOR_gul_CurrentTextKey = 0xFFFFFFFFu;
    LOA_CloseTables();
    LOA_ResetHandles();
    // Later tests (world close) depend on the flag: it is given back.
    LOA_gb_DynamicLoading = savedDynamic_;
  }

  std::string Write(const bigtool::BigFileBuilder& b, const std::string& name = "Tarvek.BF") {
    std::string path = dir_ / name;
    EXPECT_TRUE(b.WriteTo(path));
    return path;
  }
  void Open(const bigtool::BigFileBuilder& b) {
    std::string path = Write(b);
    BIG_Open(path.c_str());
    opened_ = true;
  }
  void OpenBytes(const std::string& bytes) {
    std::string path = dir_ / "Tarvek.BF";
    test::WriteFile(path, bytes);
    BIG_Open(path.c_str());
    opened_ = true;
  }

  // Reads the entry of key whole (links followed).
  std::string Read(u32 key, i32 follow = 1) {
    u32 length = 0;
    u8* data = BIG_ReadFile(BIG_KeyToPos(key), &length, follow);
    return std::string(reinterpret_cast<char*>(data), length);
  }

  test::TempDir dir_;
  bool opened_ = false;
  u8 savedDynamic_ = 0;
};

}  // namespace bigtest
