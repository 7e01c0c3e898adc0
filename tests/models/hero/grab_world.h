// The hero world of the grab and catch tests: the hang world's hero (action
// kit, staged actions, segments on collision objects, recorded calls of
// procedures of later work) loaded with every track function a grab names
// as a plain function, the marker objects registered, and the hero at the
// origin looking along +y.
#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "collision/col/broad_phase.h"
#include "collision/col/col.h"
#include "models/hero/hang_world.h"
#include "models/hero/segment_object.h"

namespace grabtest {

using V = MATH_tdst_Vector;

constexpr u32 kHangFn = 0xbb000019u, kHangOnTheMoveFn = 0x057ccadbu, kBarFn = 0x057cca46u;
constexpr u32 kColumnFn = 0x057cc848u, kPoleOrRopeFn = 0xbb000024u, kHoldFn = 0x4e000910u;
constexpr u32 kWallRunFn = 0xbb00001cu, kOrientFn = 0xbb000014u;
constexpr u32 kTarget = 0xbb0000ddu, kFacing = 0xbb0000d9u, kBack = 0xbb0000dau;
constexpr u32 kProbeKey = 0x330057fdu;
constexpr V kNoPoint{100000, 100000, 100000};

inline void ExpectNear(const V& got, const V& want, float eps = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class GrabWorld : public modtest::HangWorld {
 protected:
  // The hero at the origin looking along +y, in the air (behaviour 4) at
  // game time 100, nothing around it.
  void SetUp() override {
    HangWorld::SetUp();
    std::vector<std::pair<u32, aitool::Bytes>> markers;
    for (u32 key : {kTarget, kFacing, kBack, kProbeKey}) markers.push_back({key, bigtool::Bytes{0, 0, 0, 0}});
    Load(HeroVars(), Rows(), {0, 0, Track2(), 0, 0}, 1,
         {kHangFn, kHangOnTheMoveFn, kBarFn, kColumnFn, kPoleOrRopeFn, kHoldFn, kWallRunFn, kOrientFn}, markers);
    ASSERT_NE(Vars(), nullptr);
    WOR_gi_LoadCounter = FreshLoadCounter();
    Vars()->b_InputEnabled = 1;
    LoadGlobalObject();
    GiveKit(hero_);
    ENG_gf_GameTime = 100.0f;
    savedWorld_ = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = World();
    for (u32 key : {kTarget, kFacing, kBack}) {
      OBJ_tdst_GameObject* m = Loose();
      LOA_AddAddress(BIG_KeyToPos(key), m);
      marker_[key] = m;
    }
    Place({0, 0, 0});
    Tarvek_tdst_Vars* v = Vars();
    v->i_Behaviour = 4;
    v->i_PoleLandAction = -1;
    v->i_CurrentAction = 59;
    probe_ = nullptr;
    calls_.Clear();
  }
  // Routines the hero runs, and the function of track 2.
  virtual std::vector<modtest::Row> Rows() { return {}; }
  virtual u32 Track2() { return kHangFn; }

  // The ray probe that the filtered rays are cast for (far below), with the
  // collision objects given in its detection list; the procedures resolve it
  // once per load, so it is made before the first call.
  void Probe(std::initializer_list<OBJ_tdst_GameObject*> near) {
    if (!probe_) {
      probe_ = Box({-0.01f, -0.01f, -60}, {0.01f, 0.01f, -59.99f});
      LOA_AddAddress(BIG_KeyToPos(kProbeKey), probe_);
      probe_->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
      COL_CreateDetectionList(probe_);
    }
    for (OBJ_tdst_GameObject* o : near) {
      COL_CreateDetectionList(o);
      COL_BroadPhaseAddPair(probe_, o);
    }
  }
  // A new world for the next case of a table.
  void Again() {
    TearDown();
    SetUp();
  }

  // A segment across x at (ahead, up) facing the hero.
  OBJ_tdst_GameObject* Ledge(float ahead, float up, u32 flags, u32 typeFlags = 0) {
    return Edges({{{-2, ahead, up}, {2, ahead, up}, {0, -1, 0}, flags}}, typeFlags);
  }
  void Speed(V s) { AI_EvalFunc_DYNSetSpeed_C(hero_, &s); }
  void Fall(float height) {
    Vars()->b_Descending = 1;
    Vars()->f_FallStartZ = height;
  }
  V Sight() {
    V s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  V Marker(u32 key) {
    V p;
    AI_EvalFunc_OBJGetPosition_C(marker_[key], &p);
    return p;
  }

  // The first orient step the procedure loaded.
  struct OrientStep {
    V position, sight;
    float time;
    i32 action, fit, endAction;
    AI_tdst_Function* function;
  };
  OrientStep StepOf(i32 i) {
    Tarvek_tdst_Vars* v = Vars();
    return OrientStep{v->av_StepPosition[i], v->av_StepSight[i],  v->af_TurnDuration[i], v->ai_StepAction[i],
                v->ai_StepFitFrequency[i], v->ai_StepEndAction[i], v->ao_StepFunction[i].get()};
  }
  // The timed-queue entries added, as their argument text after the queue.
  std::vector<std::string> QueueEntries() {
    std::vector<std::string> out;
    for (const std::string& c : calls_.Named("TimedQueue_AddEntry")) out.push_back(c.substr(c.find(' ', 20) + 1));
    return out;
  }

  std::map<u32, OBJ_tdst_GameObject*> marker_;
  OBJ_tdst_GameObject* probe_ = nullptr;
};

}  // namespace grabtest
