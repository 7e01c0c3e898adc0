// Binding of compiled-model layouts to variables files: the hero's layout
// and 40 small models' layouts, each over its own variables file loaded
// through the AI loader from a bigfile.
//   BindHit        the hero's binding asked again in one world load (the
//                  hero asks about 30 times a frame);
//   BindCycle/41   41 (layout, variables) pairs asked in turn, as a world
//                  with that many compiled models live asks them;
//   FirstBindHero  the first binding of the hero's layout after a world
//                  load: the layout check of its 465 variables against the
//                  file's descriptors.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_tables.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "bigfile/big_writer.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace {

constexpr i32 kSmall = 40;
constexpr u32 kHeroVars = 0x6E500000u, kHeroModel = 0x6E500001u, kHeroInstance = 0x6E500002u;
constexpr u32 kSmallBase = 0x6E510000u;  // + 4 x model: variables, model, instance

// Small model k: an int, a float, a vector and an int array of k + 1.
struct SmallLayout {
  MOD_tdst_VarLayout rows[4];
  MOD_tdst_Model model;
};

struct World {
  AI_tdst_Instance* hero = nullptr;
  std::vector<SmallLayout> layouts = std::vector<SmallLayout>(kSmall);
  std::vector<AI_tdst_Instance*> small;
};

World& Loaded() {
  static World* s_world = [] {
    auto* w = new World;
    AI_InitGlobals();
    AI_BuildIdMaps();
    LOA_gb_DynamicLoading = 1;
    bigtool::BigFileBuilder b;
    aitool::Vars hero;
    std::string error;
    aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model), &hero, &error);
    b.AddFile(kHeroVars, aitool::VarsFile(hero));
    b.AddFile(kHeroModel, aitool::ModelFile({{kHeroVars, ".ova"}}));
    b.AddFile(kHeroInstance, aitool::InstanceFile(kHeroModel, 0));
    for (i32 k = 0; k < kSmall; ++k) {
      SmallLayout& l = w->layouts[k];
      const u32 n = static_cast<u32>(k) + 1;
      l.rows[0] = {0, MOD_VarKind::Int, MOD_VarKind::Int, {0, 0, 0}, "i_State"};
      l.rows[1] = {4, MOD_VarKind::Float, MOD_VarKind::Float, {0, 0, 0}, "f_Time"};
      l.rows[2] = {8, MOD_VarKind::Vector, MOD_VarKind::Vector, {0, 0, 0}, "v_Place"};
      l.rows[3] = {20, MOD_VarKind::Array1, MOD_VarKind::Int, {n, 0, 0}, "ai_List"};
      l.model = {"Small", l.rows, 4};
      aitool::Vars v;
      aitool::LayoutVars(aitool::ModelLayout(l.model), &v, &error);
      const u32 key = kSmallBase + 4u * static_cast<u32>(k);
      b.AddFile(key, aitool::VarsFile(v));
      b.AddFile(key + 1, aitool::ModelFile({{key, ".ova"}}));
      b.AddFile(key + 2, aitool::InstanceFile(key + 1, 0));
    }
    const std::string path = "/tmp/tarvek_bench_bind_" + std::to_string(::getpid()) + ".bf";
    b.WriteTo(path);
    LOA_InitTables();
    BIG_Open(path.c_str());
    w->hero = AI_LoadUniverseInstance(kHeroInstance);
    for (i32 k = 0; k < kSmall; ++k) w->small.push_back(AI_LoadUniverseInstance(kSmallBase + 4u * k + 2));
    std::remove(path.c_str());
    return w;
  }();
  return *s_world;
}

void BM_BindHit(benchmark::State& state) {
  World& w = Loaded();
  MOD_ForgetBindings();
  ++WOR_gi_LoadCounter;
  if (!MOD_Bind(TARVEK_gst_Model, w.hero)) state.SkipWithError("the hero's layout does not bind");
  for (auto _ : state) benchmark::DoNotOptimize(MOD_Bind(TARVEK_gst_Model, w.hero));
}
BENCHMARK(BM_BindHit);

void BM_BindCycle(benchmark::State& state) {
  World& w = Loaded();
  MOD_ForgetBindings();
  ++WOR_gi_LoadCounter;
  for (i32 k = 0; k < kSmall; ++k)
    if (!MOD_Bind(w.layouts[k].model, w.small[k])) state.SkipWithError("a small layout does not bind");
  for (auto _ : state) {
    benchmark::DoNotOptimize(MOD_Bind(TARVEK_gst_Model, w.hero));
    for (i32 k = 0; k < kSmall; ++k) benchmark::DoNotOptimize(MOD_Bind(w.layouts[k].model, w.small[k]));
  }
  state.SetItemsProcessed(state.iterations() * (kSmall + 1));
}
BENCHMARK(BM_BindCycle)->Name("BM_BindCycle/41");

void BM_FirstBindHero(benchmark::State& state) {
  World& w = Loaded();
  MOD_ForgetBindings();
  for (auto _ : state) {
    ++WOR_gi_LoadCounter;
    benchmark::DoNotOptimize(MOD_Bind(TARVEK_gst_Model, w.hero));
  }
}
BENCHMARK(BM_FirstBindHero);

}  // namespace

BENCHMARK_MAIN();
