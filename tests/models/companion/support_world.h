// The hero world of the acrobatics on supports (walls, beams, columns,
// poles, ropes): the hang world's hero with one routine of its own on
// track 2, the ray probe, collision reports with surfaces staged by hand,
// and frames stepped by the real AI pass.
#pragma once
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ai/library/ai_col.h"
#include "ai/library/ai_dyn.h"
#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "collision/col/col_world.h"
#include "models/hero/hang_world.h"
#include "models/hero/one_point_rope.h"
#include "modifiers/mdf/mdf_data.h"

namespace supporttest {

using V = MATH_tdst_Vector;

constexpr float kPi = 3.14159265f;
constexpr V kSightY{0, 1, 0};

inline void ExpectNear(const V& got, const V& want, float eps = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}
// The horizontal unit vector `degrees` to the left of +y.
inline V Heading(float degrees) {
  const float a = degrees * kPi / 180.0f;
  return V{-std::sin(a), std::cos(a), 0.0f};
}

class SupportWorld : public modtest::HangWorld {
 protected:
  // The hero with `routine` as the function of key `key` on track 2, the
  // probe, at the origin looking along +y at game time 100.
  void LoadWith(u32 key, AI_tdpfnNative routine, const std::vector<modtest::Row>& more = {},
                const std::vector<u32>& plain = {}) {
    WithProbe();
    std::vector<modtest::Row> rows = {{key, routine}};
    rows.insert(rows.end(), more.begin(), more.end());
    LoadHero(key, {}, rows, plain);
    calls_.calls.clear();
    Place({0, 0, 0});
    Vars()->f_Surface53Time = -100.0f;
  }
  void TearDown() override {
    if (ropeHolder_) ropeHolder_->pst_Behaviour->pst_Modifiers = nullptr;
    if (ropeSegment_) {
      ropeSegment_->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
      ropeSegment_->pst_Body->pst_Hierarchy = nullptr;
    }
    if (hero_) AI_EvalFunc_OBJDetachFather_C(hero_);
    ropeHolder_ = ropeSegment_ = nullptr;
    rope_ = nullptr;
    camera_ = nullptr;  // a loose object, gone with the world
    for (void* p : blocks_) MEM_Free(p);
    blocks_.clear();
    HangWorld::TearDown();
  }

  // A surface record with these flags, type and id (freed with the test).
  COL_tdst_Surface* Surface(u32 flags, u8 type = 0) {
    auto* s = static_cast<COL_tdst_Surface*>(MEM_AllocZeroed(sizeof(COL_tdst_Surface)));
    s->ul_Flags = flags;
    s->uc_Type = type;
    blocks_.push_back(s);
    return s;
  }
  // A collision report of the hero this frame.
  void Report(u32 flags, V normal, COL_tdst_Surface* surface = nullptr, OBJ_tdst_GameObject* other = nullptr) {
    WOR_tdst_World* w = World();
    COL_tdst_Report& r = w->dst_Reports[w->l_NbReports++];
    r = COL_tdst_Report{};
    r.pst_A = hero_;
    r.pst_B = other;
    r.ul_Flags = flags;
    r.st_Normal = normal;
    r.pst_Surface = surface;
  }
  void ClearReports() { World()->l_NbReports = 0; }

  // One frame of the AI pass, the game time on by dt first.
  void Frame(float dt = 0.02f) {
    ENG_gf_GameTime += dt;
    Step();
  }
  V Sight() {
    V s;
    AI_EvalFunc_OBJGetSight_C(hero_, &s);
    return s;
  }
  bool Swept() { return (AI_EvalFunc_DYNGetFlags_C(hero_) & 0x40000000) != 0; }
  // The transition the last action change went through (0xFFFF none).
  i32 Transition() { return Anim()->st_Transition.uw_Action; }

  template <class T>
  T* Block() {
    blocks_.push_back(MEM_AllocZeroed(sizeof(T)));
    return static_cast<T*>(blocks_.back());
  }
  // A rope: `segment` (an object of Edges) hangs from a holder whose rope
  // modifier (type 20, 10 m long) has one point on the segment's object,
  // hanging from `pivot`. The rope data is rope_.
  MDF_tdst_Rope* Rope(OBJ_tdst_GameObject* segment, OBJ_tdst_GameObject* pivot) {
    ropeSegment_ = segment;
    ropeHolder_ = Loose();
    rope_ = ropetest::OnePointRope(ropeHolder_, segment, MDF_C_RopePoint_Simulated, pivot, 10.0f, &blocks_);
    return rope_;
  }

  std::vector<void*> blocks_;
  OBJ_tdst_GameObject* ropeHolder_ = nullptr;
  OBJ_tdst_GameObject* ropeSegment_ = nullptr;
  MDF_tdst_Rope* rope_ = nullptr;
};

}  // namespace supporttest
