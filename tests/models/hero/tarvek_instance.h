// A hero for the worlds of other models that call the hero's procedures: an
// instance of the hero model's variables (laid out by its layout), written
// into the world's bigfile by a fixture's AddFiles and loaded after it, for
// an object of the world that the hero's key is bound to.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai.h"
#include "bigfile/big_writer.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace herotest {

constexpr u32 kHeroModel = 0x6E000071u, kHeroVars = 0x6E000072u, kHeroInstance = 0x6E000073u;

inline void WriteHero(bigtool::BigFileBuilder& b) {
  aitool::Vars vars;
  std::string error;
  EXPECT_TRUE(aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model, {}), &vars, &error)) << error;
  b.AddFile(kHeroVars, aitool::VarsFile(vars));
  b.AddFile(kHeroModel, aitool::ModelFile({{kHeroVars, ".ova"}}));
  b.AddFile(kHeroInstance, aitool::InstanceFile(kHeroModel, 0));
}

// The hero's instance, once the bigfile is open.
inline AI_tdst_Instance* LoadHero() { return AI_LoadUniverseInstance(kHeroInstance); }

}  // namespace herotest
