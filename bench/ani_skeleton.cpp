// Skeleton refresh benchmark: 100 animated objects of 40 bones, each with
// two blended layers (the current action and a running blend-out), refreshed
// once per frame, against two floors:
// - the same number of plain 4x4 matrix products in a loop ("ratio" counter:
//   refresh time / floor time);
// - the rotation math every bone needs in a plain loop over flat arrays
//   ("math_ratio" counter): a slerp between two keys for each layer (the
//   angle from acos, two sines), the two layer poses turned back into
//   quaternions and mixed by a third slerp, the translations mixed, and the
//   product with the father's matrix.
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

// Builds one animation in memory. Track -1 holds two zero point keys, and tracks 0 to 39 each turn
// one bone from no rotation to a rotation about Y. The end key (0, sin a, 0, cos a) is a unit
// quaternion for an angle of 2a, so the largest a of 0.5 turns a bone by 1 radian. A turn of -1
// gives the mirrored motion.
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
    // The angle repeats every five bones: with turn 1, bone 7 gets (1 + 7 % 5) * 0.1 = 0.3.
    // TimeMathFloor uses the same formula, so a change here has to be made there too.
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

// Needs an open bigfile holding the key. The loader is given the address of a local slot, so the
// request must be resolved before this function returns. The result is null if the slot was not
// filled, which Build checks.
EVE_tdst_ListTracks* LoadAnim(u32 key) {
  P32<void> slot;
  LOA_AddRequest(key, &slot, EVE_LoadListTracks, LOA_kMustExist);
  LOA_Resolve();
  return static_cast<EVE_tdst_ListTracks*>(slot.get());
}

// Builds the scene on the first call and hands out the same one afterwards. Each early return
// leaves ok false, and that failed scene is kept too, so the build is not tried again in the same
// process.
Scene& Build() {
  static Scene scene = [] {
    Scene s;
    LOA_gb_DynamicLoading = 1;
    LOA_InitTables();
    BIG_InitStreaming();
    bigtool::BigFileBuilder b;
    b.AddFile(kAnimA, Animation(1.0f));
    b.AddFile(kAnimB, Animation(-1.0f));
    // The process id keeps two runs of the benchmark at the same time from writing the same file.
    const std::string path = "/tmp/tarvek_bench_" + std::to_string(::getpid()) + "_ani.bf";
    if (!b.WriteTo(path)) return s;
    BIG_Open(path.c_str());
    EVE_tdst_ListTracks* a = LoadAnim(kAnimA);
    EVE_tdst_ListTracks* c = LoadAnim(kAnimB);
    // Both requests have been resolved by now, so the file is closed and deleted before any object
    // is set up.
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
      // The object itself is the father of the first bone, and each later bone hangs from the one
      // before it. The skeleton is thus a single chain 40 deep, where a bone's matrix depends on
      // all those above it.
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
      // One extra matrix per bone; the root matrix set next is the object's own absolute matrix.
      OBJ_SetExtraMatrixCount(o, kBones, false);
      OBJ_SetAnimRootMatrix(o, OBJ_pst_GetAbsoluteMatrix(o));
      // Layer 0 plays the first animation and layer 1 the mirrored one. The two track lists are
      // shared by all 100 objects, while each object has its own layers.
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
      // An even mix of the two layers, matched by the 0.5 of the third slerp in TimeMathFloor.
      ANI_SetBlendFactor(l1, 0.5f);
      s.owners.push_back(o);
    }
    s.ok = true;
    return s;
  }();
  return scene;
}

// Advances every object by a fixed 1/60 s, whatever the real time, so the work does not depend on
// the machine's speed. Layer 0's blend is played first, then the skeleton is updated from it.
void RefreshFrame(Scene& s) {
  ENG_gf_FrameTime = 1.0f / 60.0f;
  for (OBJ_tdst_GameObject* o : s.owners) {
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    ANI_tdst_PlayContext ctx{o, anim, ANI_pst_GetLayer(anim, 0), ENG_gf_FrameTime, 0};
    ANI_BlendPlay(&ANI_pst_GetLayer(anim, 0)->st_Blend, &ctx);
    // Set again on each frame so that the blend-out is on for the update, whatever the previous
    // refresh did to the flag. Without it a frame could end up measuring one layer instead of two.
    anim->uc_LayerFlags |= ANI_C_BlendOut;
    ANI_UpdateSkeleton(o);
  }
}

double TimeRefresh(Scene& s, int frames) {
  auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) RefreshFrame(s);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times the bare matrix products. Each one reads the result of the bone before it, as in a real
// chain, so the products of one object cannot be computed independently of each other.
double TimeFloor(int frames) {
  static std::vector<MATH_tdst_Matrix> a(kObjects * kBones), out(kObjects * kBones);
  // Runs once, on the first call and before the clock is read, so filling the array is not
  // counted.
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
      // Starts at 1 because the first bone has no predecessor in its own row. That makes 39
      // products per object and 3,900 per frame.
      for (u32 k = 1; k < kBones; ++k) {
        const u32 at = i * kBones + k;
        MATH_MulMatrixMatrix(&out[at], &a[at], &out[at - 1]);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The rotation math of one frame in a plain loop: per bone two key slerps
// (one per layer), the layer mix (both poses to quaternions, a slerp, back
// to a matrix) and the product with the father. Same libm calls as the
// engine (acos, sin and sqrt in double).
struct Quat {
  float x, y, z, w;
};

inline Quat Slerp(const Quat& a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping b when the dot product is negative picks the
  // shorter way round.
  if (d < 0.0f) {
    b = Quat{-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Rounding can push the dot product of two unit quaternions just over 1, where acos and the
  // square root below would give NaN.
  if (d > 1.0f) d = 1.0f;
  // For nearly equal inputs 1 - d * d goes to zero and k would be a division by zero, so a is
  // returned as it is.
  if (std::fabs(d - 1.0f) <= 1e-7f) return a;
  const float angle = static_cast<float>(std::acos(static_cast<double>(d)));
  const float k = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(1.0f - d * d)));
  const float f1 = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * angle))) * k;
  const float f2 = static_cast<float>(std::sin(static_cast<double>(t * angle))) * k;
  return Quat{a.x * f1 + b.x * f2, a.y * f1 + b.y * f2, a.z * f1 + b.z * f2, a.w * f1 + b.w * f2};
}

inline void ToMatrix(MATH_tdst_Matrix* m, const Quat& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m->I = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
  m->J = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
  m->K = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

// Rotation matrices here have a positive trace, the branch the keys take.
inline Quat ToQuat(const MATH_tdst_Matrix& m) {
  // The trace plus 1 equals 4w², so s is 2w and f is 1 / (4w). Each difference of mirrored
  // elements is 4w times one component: J.z - K.y is 4wx, which f turns into x. For a turn of 1
  // radian the trace is 2.08, s is 1.755 and w is 0.878.
  const float s = static_cast<float>(std::sqrt(static_cast<double>(m.I.x + m.J.y + m.K.z + 1.0f)));
  const float f = 0.5f / s;
  Quat q{(m.J.z - m.K.y) * f, (m.K.x - m.I.z) * f, (m.I.y - m.J.x) * f, s * 0.5f};
  // Brought back to unit length because Slerp takes the dot product as a cosine.
  const float inv = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w)));
  return Quat{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

// Times the same frame layout as TimeFloor, but each local matrix is computed from the keys first.
// Keys and output are set up once, outside the timed part.
double TimeMathFloor(int frames) {
  constexpr u32 n = kObjects * kBones;
  struct Keys {
    Quat from[2], to[2];
    MATH_tdst_Vector pos[2];
  };
  static std::vector<Keys> keys(n);
  static std::vector<MATH_tdst_Matrix> out(n);
  static bool init = [] {
    for (u32 i = 0; i < n; ++i) {
      // i % kBones is the bone number: entry 87 is bone 7 of object 2 and gets 0.3. Layer 1 takes
      // the negated angle, like the second animation.
      const float a = (1 + (i % kBones) % 5) * 0.1f;
      for (u32 l = 0; l < 2; ++l) {
        const float s = l ? -a : a;
        keys[i].from[l] = Quat{0, 0, 0, 1};
        keys[i].to[l] = Quat{0, std::sin(s), 0, std::cos(s)};
        keys[i].pos[l] = MATH_tdst_Vector{0, 0.1f, 0};
      }
    }
    for (auto& m : out) MATH_SetIdentityMatrix(&m);
    return true;
  }();
  (void)init;
  // Kept between calls, so the key position goes on moving from one measurement to the next. It
  // runs from 0.1 to about 0.9 and starts over. At t = 0 both poses would be the identity and the
  // third slerp would take its early return, which would make the floor too cheap.
  static float t = 0.1f;
  auto t0 = Clock::now();
  for (int f = 0; f < frames; ++f) {
    t = t > 0.9f ? 0.1f : t + 1.0f / 60.0f;
    for (u32 i = 0; i < kObjects; ++i) {
      for (u32 k = 0; k < kBones; ++k) {
        const u32 at = i * kBones + k;
        const Keys& key = keys[at];
        MATH_tdst_Matrix pose[2];
        for (u32 l = 0; l < 2; ++l) ToMatrix(&pose[l], Slerp(key.from[l], key.to[l], t));
        MATH_tdst_Matrix local;
        ToMatrix(&local, Slerp(ToQuat(pose[0]), ToQuat(pose[1]), 0.5f));
        // ToMatrix leaves these fields unset, and local is a fresh uninitialised matrix for every
        // bone.
        local.Sx = local.Sy = local.Sz = 0.0f;
        local.T = MATH_tdst_Vector{(key.pos[0].x + key.pos[1].x) * 0.5f, (key.pos[0].y + key.pos[1].y) * 0.5f,
                                   (key.pos[0].z + key.pos[1].z) * 0.5f};
        local.w = 1.0f;
        local.lType = MATH_Ci_Rotation | MATH_Ci_Translation;
        // The first bone has no father in the array. The others read out[at - 1], which this frame
        // has already written, so bones must be visited in rising order.
        if (k == 0)
          out[at] = local;
        else
          MATH_MulMatrixMatrix(&out[at], &local, &out[at - 1]);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Runs four frames of the refresh and of each floor in every iteration, so that a change in
// machine load touches all three. The time the library itself reports covers their sum; the
// separate figures are in the counters.
void BM_SkeletonRefresh(benchmark::State& state) {
  Scene& s = Build();
  if (!s.ok) {
    state.SkipWithError("scene not built");
    return;
  }
  double refresh = 0, floor = 0, math = 0;
  for (auto _ : state) {
    refresh += TimeRefresh(s, 4);
    floor += TimeFloor(4);
    math += TimeMathFloor(4);
  }
  // Seconds to milliseconds, divided by the four frames of each iteration: 0.2 s over 10
  // iterations is 200 / 40 = 5 ms per frame.
  state.counters["refresh_ms_per_frame"] = refresh * 1000.0 / (4.0 * static_cast<double>(state.iterations()));
  state.counters["floor_ms_per_frame"] = floor * 1000.0 / (4.0 * static_cast<double>(state.iterations()));
  state.counters["math_floor_ms_per_frame"] = math * 1000.0 / (4.0 * static_cast<double>(state.iterations()));
  state.counters["ratio"] = floor > 0 ? refresh / floor : 0;
  state.counters["math_ratio"] = math > 0 ? refresh / math : 0;
}
BENCHMARK(BM_SkeletonRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
