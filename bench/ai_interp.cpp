// AI interpreter benchmark: a script summing 1..N into an instance variable
// with a keyword loop, run node by node through AI_ExecuteFunction, against
// the same loop in plain C++ on the same variable buffer, in one run. The
// counters report both times, their ratio (goal: within 30x) and the cost
// per node, by the wall clock and by the thread's own CPU clock (the cpu_
// counters: time the thread spent waiting for a shared core counts in the
// wall-clock figures only).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstring>
#include <string>

#include "ai/ai_writer.h"
#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_load.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "base/memory/allocator.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Variables: sum at 0, i at 4, N at 8.
const char kLoop[] =
    "loop:\n"
    "var int 4\nvar int 8\nkw 2212\nkw 2305 done\n"  // i > N: done
    "var int 0\nvar int 4\nkw 2201\n"                // sum += i
    "var int 4\nkw 2203\n"                           // ++i
    "kw 2300 loop\n"
    "done:\nend\n";
constexpr u32 kNodesPerTurn = 10;

struct Script {
  AI_tdst_Model* model;
  AI_tdst_Function* function;
  AI_tdst_Instance* instance;
};

Script Build() {
  AI_InitGlobals();
  aitool::Function f;
  std::string error;
  aitool::Assemble(kLoop, &f, &error);
  auto* fn = static_cast<AI_tdst_Function*>(MEM_AllocZeroed(sizeof(AI_tdst_Function)));
  auto* nodes = static_cast<AI_tdst_Node*>(MEM_AllocZeroed(static_cast<u32>(f.nodes.size() * 8)));
  for (size_t i = 0; i < f.nodes.size(); ++i)
    nodes[i] = {f.nodes[i].value, f.nodes[i].param, f.nodes[i].flags, f.nodes[i].category};
  fn->pst_Nodes = nodes;
  fn->ul_NbNodes = static_cast<u32>(f.nodes.size());
  fn->w_RefCount = 1;
  auto* vars = static_cast<AI_tdst_Vars*>(MEM_AllocZeroed(sizeof(AI_tdst_Vars)));
  vars->ul_InitSize = 12;
  auto* model = static_cast<AI_tdst_Model*>(MEM_AllocZeroed(sizeof(AI_tdst_Model)));
  auto* list = static_cast<P32<AI_tdst_Function>*>(MEM_AllocZeroed(4));
  list[0] = fn;
  model->ppst_Functions = list;
  model->ul_NbFunctions = 1;
  model->pst_Vars = vars;
  AI_RelocateModelFunctions(model);
  auto* instance = static_cast<AI_tdst_Instance*>(MEM_AllocZeroed(sizeof(AI_tdst_Instance)));
  instance->pst_Model = model;
  instance->pc_VarsBuffer = static_cast<u8*>(MEM_AllocZeroed(12));
  return {model, fn, instance};
}

void Set(u8* vars, i32 sum, i32 i, i32 n) {
  std::memcpy(vars, &sum, 4);
  std::memcpy(vars + 4, &i, 4);
  std::memcpy(vars + 8, &n, 4);
}

void BM_SumLoop(benchmark::State& state) {
  static Script s = Build();
  const i32 n = static_cast<i32>(state.range(0));
  u8* vars = s.instance->pc_VarsBuffer.get();
  double scriptNs = 0, plainNs = 0, scriptCpuNs = 0, plainCpuNs = 0;
  for (auto _ : state) {
    Set(vars, 0, 1, n);
    AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = s.instance;
    i32 slot = static_cast<i32>(plat::PtrToWord(s.function->pst_Nodes.get()));
    const double c0 = ThreadCpuNs();
    auto t0 = Clock::now();
    AI_gi_StackOffset = AI_gi_StackLevel = 0;
    AI_StartRunBudget();  // each run has its own node budget, as a track's
    AI_ExecuteFunction(s.function, &slot, 0, 0);
    auto t1 = Clock::now();
    const double c1 = ThreadCpuNs();
    i32 sum;
    std::memcpy(&sum, vars, 4);
    benchmark::DoNotOptimize(sum);
    // The same loop in C++ on the same buffer.
    Set(vars, 0, 1, n);
    const double c2 = ThreadCpuNs();
    auto t2 = Clock::now();
    for (;;) {
      i32 i, limit, total;
      std::memcpy(&i, vars + 4, 4);
      std::memcpy(&limit, vars + 8, 4);
      if (i > limit) break;
      std::memcpy(&total, vars, 4);
      total += i;
      std::memcpy(vars, &total, 4);
      ++i;
      std::memcpy(vars + 4, &i, 4);
      benchmark::ClobberMemory();
    }
    auto t3 = Clock::now();
    const double c3 = ThreadCpuNs();
    scriptCpuNs += c1 - c0;
    plainCpuNs += c3 - c2;
    scriptNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
  }
  const double iters = static_cast<double>(state.iterations());
  state.counters["script_ns"] = scriptNs / iters;
  state.counters["plain_ns"] = plainNs / iters;
  state.counters["ratio"] = plainNs > 0 ? scriptNs / plainNs : 0;
  state.counters["ns_per_node"] = scriptNs / iters / (static_cast<double>(n) * kNodesPerTurn);
  state.counters["cpu_ratio"] = plainCpuNs > 0 ? scriptCpuNs / plainCpuNs : 0;
  state.counters["cpu_ns_per_node"] = scriptCpuNs / iters / (static_cast<double>(n) * kNodesPerTurn);
}
BENCHMARK(BM_SumLoop)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
