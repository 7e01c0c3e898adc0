// Shared set-up of the AI tests: AI files written by the AI writers into a
// bigfile in a temporary folder, loaded through the key loader, with the run
// log open in that folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_writer.h"
#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_records.h"
#include "ai/interp/ai_tables.h"
#include "base/big_fixture.h"
#include "base/log/log.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace aitest {

using aitool::Bytes;

inline Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

class AiTest : public bigtest::BigTest {
 protected:
  void SetUp() override {
    bigtest::BigTest::SetUp();
    old_ = plat::GetCurrentDir();
    ASSERT_TRUE(plat::SetCurrentDir(dir_.path()));
    LOG_Open();
    AI_InitGlobals();
    AI_SetCompiledLinks(nullptr, 0);
    AI_FreeDynAIFunctionTT();
    AI_ClearDynAINodeStacks();
    // Objects destroyed in an earlier test's frame are not this test's.
    AI_ClearDestroyedObjects();
    LOA_gb_BigEndianData = 0;
  }
  void TearDown() override {
    LOA_gb_BigEndianData = 0;
    AI_SetCompiledLinks(nullptr, 0);
    AI_FreeDynAIFunctionTT();
    AI_ClearDynAINodeStacks();
    AI_ClearDestroyedObjects();
    LOG_Close();
    plat::SetCurrentDir(old_);
    bigtest::BigTest::TearDown();
  }

  // The run log after its banner.
  std::string Log() const { return test::ReadFile(dir_ / "JIX.LOG"); }

  // Loads one file of the bigfile by key with a loader callback, as the key
  // loader would, and resolves what it requested.
  void* LoadKey(u32 key, LOA_tdpfnLoader loader, u32 flags = LOA_kMustExist) {
    static P32<void> s_out;
    s_out = nullptr;
    LOA_AddRequest(key, &s_out, loader, flags);
    LOA_Resolve();
    void* out = s_out.get();
    s_out = nullptr;
    return out;
  }
  template <class T>
  T* Load(u32 key, LOA_tdpfnLoader loader) {
    return static_cast<T*>(LoadKey(key, loader));
  }

  u32 Word(const u8* p, u32 at) const {
    u32 v;
    std::memcpy(&v, p + at, 4);
    return v;
  }

  std::string old_;
};

}  // namespace aitest
