// Skeleton refresh benchmark: 100 animated objects of 40 bones, each with
// two blended layers (the current action and a running blend-out), refreshed
// once per frame, against the same number of plain 4x4 matrix products in a
// loop (the arithmetic floor). The "ratio" counter is refresh time / floor
// time; goal within 3.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "base/bigfile/big_stream.h"
#include "base/bigfile/bigfile.h"
#include "base/clock/engine_clock.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/memory/allocator.h"
#include "bigfile/big_writer.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "eve/eve_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kObjects = 100;
constexpr u32 kBones = 40;
constexpr u32 kAnimA = 0x60000001u;
constexpr u32 kAnimB = 0x60000002u;

bigtool::Bytes Animation(float turn) {
  evetool::List list;
  auto track = [&](i16 number, evetool::Event e0, evetool::Event e1) {
    evetool::Track t;
    t.flags = 0x3;
    t.number = number;
    t.events.push_back(std::move(e0));
    t.events.push_back(std::move(e1));
    list.tracks.push_back(std::move(t));
  };
  track(-1, evetool::PointsKey(30, 0, {{0, 0, 0}}), evetool::PointsKey(30, 0, {{0, 0, 0}}));
  for (i16 b = 0; b < static_cast<i16>(kBones); ++b) {
    const float a = turn * (1 + b % 5) * 0.1f;
    const MATH_tdst_Quaternion q0{0, 0, 0, 1};
    const MATH_tdst_Quaternion q1{0, std::sin(a), 0, std::cos(a)};
    track(b, evetool::QuaternionKey(30, 0, q0), evetool::QuaternionKey(30, 0, q1));
  }
  return evetool::BuildListTracks(list);
}

struct Scene {
  std::vector<OBJ_tdst_GameObject*> owners;
  bool ok = false;
};

EVE_tdst_ListTracks* LoadAnim(u32 key) {
  P32<void> slot;
  LOA_AddRequest(key, &slot, EVE_LoadListTracks, LOA_kMustExist);
  LOA_Resolve();
  return static_cast<EVE_tdst_ListTracks*>(slot.get());
}

Scene& Build() {
  static Scene scene = [] {
    Scene s;
    LOA_gb_DynamicLoading = 1;
    LOA_InitTables();
    BIG_InitStreaming();
    bigtool::BigFileBuilder b;
    b.AddFile(kAnimA, Animation(1.0f));
    b.AddFile(kAnimB, Animation(-1.0f));
    const std::string path = "/tmp/tarvek_bench_" + std::to_string(::getpid()) + "_ani.bf";
    if (!b.WriteTo(path)) return s;
    BIG_Open(path.c_str());
    EVE_tdst_ListTracks* a = LoadAnim(kAnimA);
    EVE_tdst_ListTracks* c = LoadAnim(kAnimB);
    BIG_Close();
    ::unlink(path.c_str());
    if (!a || !c) return s;
    for (u32 i = 0; i < kObjects; ++i) {
      OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims);
      o->ul_StatusFlags |= OBJ_C_StatusFlag_InDisplayList;
      ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
      anim->uc_Flags = ANI_C_Flag_Synchronised | ANI_C_Flag_Initialised;
      anim->apst_Layers[0].ul_Key = 0;
      anim->st_Shape.ul_Key = 0;
      anim->st_SkeletonModel.ul_Key = 0;
      GRP_tdst_Group* g = GRP_Create();
      OBJ_tdst_GameObject* father = o;
      for (u32 k = 0; k < kBones; ++k) {
        OBJ_tdst_GameObject* bone = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy |
                                                          OBJ_C_IdentityFlag_Bone);
        OBJ_pst_GetHierarchy(bone)->pst_Father = father;
        OBJ_pst_GetHierarchy(bone)->pst_InitialFather = father;
        OBJ_pst_GetHierarchy(bone)->st_LocalMatrix.T = MATH_tdst_Vector{0, 0.1f, 0};
        GRP_AddObject(g, bone);
        father = bone;
      }
      g->ul_NbObjectsUsingMe = 1;
      anim->pst_Skeleton = g;
      OBJ_SetExtraMatrixCount(o, kBones, false);
      OBJ_SetAnimRootMatrix(o, OBJ_pst_GetAbsoluteMatrix(o));
      for (u32 l = 0; l < 2; ++l) {
        ANI_tdst_Layer* layer = ANI_CreateLayer(o);
        ANI_BlendSetEntryAnim(layer->st_Blend.dst_Entries.get(), l ? c : a);
        layer->st_Blend.f_Frequency = 60.0f;
        ANI_NormalizeBlendFrequencies(&layer->st_Blend);
        anim->apst_Layers[l].pst_Layer = layer;
      }
      anim->uc_LayerFlags = ANI_C_Layer0 | ANI_C_BlendOut;
      ANI_tdst_Layer* l1 = ANI_pst_GetLayer(anim, 1);
      l1->uc_BlendFrames = 0x3F;
      l1->st_StartMatrix = *OBJ_pst_GetAbsoluteMatrix(o);
      ANI_SetBlendFactor(l1, 0.5f);
      s.owners.push_back(o);
    }
    s.ok = true;
    return s;
  }();
  return scene;
}

void RefreshFrame(Scene& s) {
  ENG_gf_FrameTime = 1.0f / 60.0f;
  for (OBJ_tdst_GameObject* o : s.owners) {
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    ANI_tdst_PlayContext ctx{o, anim, ANI_pst_GetLayer(anim, 0), ENG_gf_FrameTime, 0};
    ANI_BlendPlay(&ANI_pst_GetLayer(anim, 0)->st_Blend, &ctx);
    anim->uc_LayerFlags |= ANI_C_BlendOut;
    ANI_UpdateSkeleton(o);
  }
}

double TimeRefresh(Scene& s, int frames) {
  auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) RefreshFrame(s);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double TimeFloor(int frames) {
  static std::vector<MATH_tdst_Matrix> a(kObjects * kBones), out(kObjects * kBones);
  static bool init = [] {
    for (auto& m : a) {
      MATH_SetIdentityMatrix(&m);
      MATH_MakeRotationZ(&m, 0.3f, 1);
      m.T = MATH_tdst_Vector{0, 0.1f, 0};
    }
    return true;
  }();
  (void)init;
  auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) {
    for (u32 i = 0; i < kObjects; ++i) {
      for (u32 k = 1; k < kBones; ++k) {
        const u32 at = i * kBones + k;
        MATH_MulMatrixMatrix(&out[at], &a[at], &out[at - 1]);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_SkeletonRefresh(benchmark::State& state) {
  Scene& s = Build();
  if (!s.ok) {
    state.SkipWithError("scene not built");
    return;
  }
  double refresh = 0, floor = 0;
  for (auto _ : state) {
    refresh += TimeRefresh(s, 4);
    floor += TimeFloor(4);
  }
  state.counters["refresh_ms_per_frame"] = refresh * 1000.0 / (4.0 * static_cast<double>(state.iterations()));
  state.counters["floor_ms_per_frame"] = floor * 1000.0 / (4.0 * static_cast<double>(state.iterations()));
  state.counters["ratio"] = floor > 0 ? refresh / floor : 0;
}
BENCHMARK(BM_SkeletonRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
