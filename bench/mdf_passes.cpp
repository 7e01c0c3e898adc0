// Modifier pass benchmark: 1,000 objects with three modifiers each (one of
// the frame-start/end pass, one of the world pass, one drawn at display
// time) run through the frame-start, world, display and frame-end passes,
// against a plain loop over the objects' lists that makes the same Apply
// and Unapply calls (the floor). The "ratio" counter is pass time /
// floor time; goal within 1.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kObjects = 1000;
// The row the benchmark gives its own operations.
constexpr u32 kType = 16;

u32 g_work = 0;

// A little work per call, so that the call itself is what is measured.
__attribute__((noinline)) void Apply(MDF_tdst_Modifier* m, void* argument) {
  g_work += m->ul_Flags ^ static_cast<u32>(reinterpret_cast<uintptr_t>(argument));
}
__attribute__((noinline)) void Unapply(MDF_tdst_Modifier* m, void*) { g_work -= m->ul_Flags; }

struct Scene {
  WOR_tdst_World* world = nullptr;
  std::vector<OBJ_tdst_GameObject*> objects;
  // The floor's view: the objects and their body words.
  struct Entry {
    OBJ_tdst_GameObject* object;
    void* body;
  };
  std::vector<Entry> entries;
};

Scene& Build() {
  static Scene s;
  if (s.world) return s;
  MDF_InitTypes();
  MDF_gast_Types[kType].pfn_Apply = Apply;
  MDF_gast_Types[kType].pfn_Unapply = Unapply;
  static GDI_tdst_DisplayData* dd =
      static_cast<GDI_tdst_DisplayData*>(MEM_AllocZeroed(sizeof(GDI_tdst_DisplayData)));
  GDI_gpst_CurrentDisplayData = dd;
  s.world = static_cast<WOR_tdst_World*>(MEM_AllocZeroed(sizeof(WOR_tdst_World)));
  TAB_KeyTable_Create(&s.world->st_FrameModifierObjects, kObjects, 0.1f);
  TAB_KeyTable_Create(&s.world->st_WorldModifierObjects, kObjects, 0.1f);
  for (u32 i = 0; i < kObjects; ++i) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_EnsureBehaviourParts(o);
    MDF_tdst_Modifier* m[3];
    const u32 flags[3] = {MDF_C_Flag_FrameStartEnd, MDF_C_Flag_WorldPass, MDF_C_Flag_DisplayTime};
    for (int k = 0; k < 3; ++k) {
      m[k] = MDF_CreateModifier(o, kType, nullptr);
      m[k]->ul_Flags = flags[k];
      if (k) {
        m[k - 1]->pst_Next = m[k];
        m[k]->pst_Prev = m[k - 1];
      }
    }
    o->pst_Behaviour->pst_Modifiers = m[0];
    TAB_KeyTable_Add(&s.world->st_FrameModifierObjects, plat::PtrToWord(o), 0);
    TAB_KeyTable_Add(&s.world->st_WorldModifierObjects, plat::PtrToWord(o), 0);
    s.objects.push_back(o);
    void* body = o->pst_Body && o->pst_Body->pst_VisualOrAnim
                     ? static_cast<P32<void>*>(o->pst_Body->pst_VisualOrAnim.get())->get()
                     : nullptr;
    s.entries.push_back({o, body});
  }
  return s;
}

void PassesFrame(Scene& s) {
  MDF_ApplyFrameStartModifiers(&s.world->st_FrameModifierObjects);
  MDF_ApplyWorldModifiers(s.world);
  for (OBJ_tdst_GameObject* o : s.objects) {
    MDF_ApplyFlaggedModifiers(o, MDF_C_Flag_DisplayTime);
    MDF_UnapplyDisplayModifiers(o);
  }
  MDF_UnapplyFrameEndModifiers(&s.world->st_FrameModifierObjects);
}

// The same calls through the same type rows, from a plain loop over the
// objects and their lists: no table, no status or inactive checks; the
// body word is read for each object as the passes read it.
void FloorFrame(Scene& s) {
  GDI_tdst_DisplayData* dd = GDI_gpst_CurrentDisplayData;
  auto each = [&](u32 flag, auto call) {
    for (Scene::Entry& e : s.entries) {
      OBJ_tdst_BodyParts* b = e.object->pst_Body.get();
      e.body = b && b->pst_VisualOrAnim ? static_cast<P32<void>*>(b->pst_VisualOrAnim.get())->get() : nullptr;
      for (MDF_tdst_Modifier* m = e.object->pst_Behaviour->pst_Modifiers.get(); m; m = m->pst_Next.get())
        if (m->ul_Flags & flag) call(e, m);
    }
  };
  each(MDF_C_Flag_FrameStartEnd, [](const Scene::Entry& e, MDF_tdst_Modifier* m) { m->pst_Type->pfn_Apply(m, e.object); });
  each(MDF_C_Flag_WorldPass, [&](const Scene::Entry& e, MDF_tdst_Modifier* m) {
    dd->pst_CurrentObject = e.object;
    m->pst_Type->pfn_Apply(m, e.body);
  });
  each(MDF_C_Flag_DisplayTime, [&](const Scene::Entry& e, MDF_tdst_Modifier* m) {
    dd->pst_CurrentObject = e.object;
    m->pst_Type->pfn_Apply(m, e.body);
  });
  each(MDF_C_Flag_DisplayTime, [&](const Scene::Entry& e, MDF_tdst_Modifier* m) {
    dd->pst_CurrentObject = e.object;
    m->pst_Type->pfn_Unapply(m, e.body);
  });
  each(MDF_C_Flag_FrameStartEnd, [](const Scene::Entry& e, MDF_tdst_Modifier* m) { m->pst_Type->pfn_Unapply(m, e.object); });
}

template <class F>
double Time(Scene& s, int frames, F frame) {
  const auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) frame(s);
  benchmark::DoNotOptimize(g_work);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ModifierPasses(benchmark::State& state) {
  Scene& s = Build();
  double passes = 0, floor = 0;
  for (auto _ : state) {
    passes += Time(s, 16, PassesFrame);
    floor += Time(s, 16, FloorFrame);
  }
  const double frames = 16.0 * static_cast<double>(state.iterations());
  state.counters["passes_us_per_frame"] = passes * 1e6 / frames;
  state.counters["floor_us_per_frame"] = floor * 1e6 / frames;
  state.counters["ratio"] = floor > 0 ? passes / floor : 0;
}
BENCHMARK(BM_ModifierPasses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
