// The demo world from the demo bigfile, run in-process through the game
// step (its AI id maps stay built for the rest of the run): its
// rig's script asks for action 1 and the rig blends into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/demo_engine.h"
#include "base/clock/engine_clock.h"
#include "demo/demo_tree.h"
#include "frontend/menu/pc_save_pages.h"
#include "menu/frontend_menus.h"
#include "effects/gfx/gfx_beam.h"
#include "effects/gfx/gfx_effect.h"
#include "engine/ani/ani.h"
#include "engine/eng/eng.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "engine/vcr/vcr.h"
#include "engine/world/world_manage.h"
#include "gfx/gdi/gdi.h"
#include "gfx/light/light.h"

namespace demo_world_test {

namespace {

// The demo world with its scripts interpreted (no link table).
class DemoWorld : public test::DemoEngine {
 protected:
  DemoWorld() : DemoEngine({.linked = false, .staticLoading = true, .newGame = false}) {}
  // The demo game's first frame: the universe script loads the demo world
  // list and makes the container active; the container.
  WOR_tdst_World* Start(bool fixedView = false) {
    tools::SetDemoFixedView(fixedView);
    OpenBytes(bigtest::ToString(tools::DemoBigfile()));
    tools::SetDemoFixedView(false);
    WOR_LoadFirstWorld(BIG_FirstWorldKey());
    Frame();
    return WOR_GetNextActiveWorld(0);
  }
  // The object with an action kit.
  static OBJ_tdst_GameObject* Rig(WOR_tdst_World* w) {
    for (u32 i = 0; i < WOR_World_ObjectCount(w); ++i) {
      OBJ_tdst_GameObject* o = WOR_World_GetObject(w, i);
      ANI_tdst_Anim* a = o ? OBJ_pst_GetAnim(o) : nullptr;
      if (a && a->pst_ActionKit) return o;
    }
    return nullptr;
  }
  // One frame of the main loop's game step and recorder sampling.
  static void Frame() {
    ENG_gll_FrameMicro = kFrame;
    ENG_gll_TimeMicro += kFrame;
    ENG_gf_FrameTime = kFrame * 1e-6f;
    ENG_GameStep(nullptr);
    if (VCR_IsRecording()) VCR_Update();
  }
  static constexpr i64 kFrame = 16667;
};

TEST_F(DemoWorld, TheRigPlaysItsTransition) {
  WOR_tdst_World* w = Start();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w, WOR_gpst_DisplayedWorld);
  OBJ_tdst_GameObject* rig = Rig(w);
  ASSERT_NE(rig, nullptr);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(rig);
  ASSERT_EQ(ANI_GetBoneCount(rig), 3u);
  OBJ_tdst_GameObject* tip = ANI_GetBone(rig, 2);
  // The tip in the rig's own space (the rig stands upright in the world).
  auto local = [&](int axis) {
    const MATH_tdst_Matrix* m = OBJ_pst_GetAbsoluteMatrix(rig);
    const MATH_tdst_Vector& p = OBJ_pst_GetAbsoluteMatrix(tip)->T;
    const MATH_tdst_Vector d{p.x - m->T.x, p.y - m->T.y, p.z - m->T.z};
    const MATH_tdst_Vector& a = axis == 0 ? m->I : m->J;
    return d.x * a.x + d.y * a.y + d.z * a.z;
  };
  // The world's first update ran the rig's script: action 1, blending out
  // of action 0 (set when the world activated the rig).
  EXPECT_EQ(a->uw_CurrentAction, 1);
  EXPECT_TRUE(a->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_NEAR(local(0), 0.0f, 0.1f);
  // Half way the tip has moved part of the way; after the blend, bone 1
  // stands turned a quarter turn and the tip one unit to the side.
  for (int i = 0; i < 5; ++i) Frame();
  const float mid = local(0);
  EXPECT_LT(mid, -0.2f);
  EXPECT_GT(mid, -0.9f);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(a->uc_LayerFlags & ANI_C_BlendOut);
  EXPECT_NEAR(local(0), -1.0f, 2e-3f);
  EXPECT_NEAR(local(1), 2.0f, 2e-3f);
}

// What the rig was at a time of the recording.
struct Snapshot {
  i64 time;
  float x;
  u16 action;
  OBJ_tdst_GameObject* father;
};

OBJ_tdst_GameObject* FatherOf(OBJ_tdst_GameObject* o) {
  if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy)) return nullptr;
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
  return h ? h->pst_Father.get() : nullptr;
}

TEST_F(DemoWorld, ARewindGivesBackTheRigsPositionActionAndFather) {
  WOR_tdst_World* w = Start();
  ASSERT_NE(w, nullptr);
  OBJ_tdst_GameObject* rig = Rig(w);
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(VCR_FindRecord(rig), nullptr);
  OBJ_tdst_GameObject* prop = nullptr;
  for (u32 i = 0; i < WOR_World_ObjectCount(w) && !prop; ++i) {
    OBJ_tdst_GameObject* o = WOR_World_GetObject(w, i);
    if (o && o != rig && OBJ_pst_GetVisual(o) && !OBJ_pst_GetAnim(o)) prop = o;
  }
  ASSERT_NE(prop, nullptr);
  ANI_tdst_Anim* a = OBJ_pst_GetAnim(rig);
  VCR_StartRecording();  // as the scripts do once the objects are registered
  ASSERT_TRUE(VCR_IsRecording());
  ASSERT_NE(OBJ_pst_GetAnimRootMatrix(rig), nullptr);
  // Two seconds: the rig moves along x; at frame 40 a script sets action 0
  // again, at frame 80 it is hung under the prop.
  std::vector<Snapshot> shots;
  for (int f = 0; f < 120; ++f) {
    // The animation places the rig from its root matrix: moving that moves
    // the rig.
    if (f < 80 && OBJ_pst_GetAnimRootMatrix(rig))
      OBJ_pst_GetAnimRootMatrix(rig)->T.x = static_cast<float>(ENG_gll_TimeMicro) * 1e-6f;
    if (f == 40) ACT_SetAction(rig, 0, 0, nullptr);
    if (f == 80) {
      OBJ_ChangeIdentityFlags(rig, rig->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, rig->ul_IdentityFlags);
      OBJ_pst_GetHierarchy(rig)->pst_Father = prop;
    }
    Frame();
    // What the recorder sampled at the end of the frame.
    shots.push_back({ENG_gll_TimeMicro, rig->pst_Matrix->T.x, a->uw_CurrentAction, FatherOf(rig)});
  }
  auto at = [&](i64 t) {
    const Snapshot* best = &shots.front();
    for (const Snapshot& s : shots)
      if (s.time <= t + 1000) best = &s;
    return *best;
  };
  // Three rewinds through the main loop's rewind branch, each asked to
  // stop once it has passed a frame of the recording: the rig is what it was
  // at the rewound time.
  std::vector<Snapshot> seen;
  for (int target : {100, 60, 20}) {
    SCOPED_TRACE(target);
    Frame();  // recording again after the last rewind
    Frame();
    VCR_StartRewind();
    ASSERT_TRUE(VCR_IsRewinding());
    for (int i = 0; i < 300 && VCR_IsRewinding(); ++i) {
      if (VCR_gpst_Recorder->ll_LastSampleTime <= shots[target].time) VCR_RequestStopRewind();
      Frame();
    }
    ASSERT_FALSE(VCR_IsRewinding());
    EXPECT_LE(ENG_gll_TimeMicro, shots[target].time);
    const Snapshot want = at(ENG_gll_TimeMicro);
    EXPECT_NEAR(rig->pst_Matrix->T.x, want.x, 0.05f);
    EXPECT_EQ(a->uw_CurrentAction, want.action);
    EXPECT_EQ(FatherOf(rig), want.father);
    seen.push_back(want);
  }
  // The rewinds crossed the father and the action changes.
  EXPECT_EQ(seen.front().father, prop);
  EXPECT_EQ(seen.back().father, nullptr);
  EXPECT_EQ(seen.back().action, 1);
}

// Seen from the eye, whose visual lends the beam its material.
TEST_F(DemoWorld, TheEyesScriptMakesARedBeamAcrossTheSky) {
  WOR_tdst_World* w = Start(true);
  ASSERT_NE(w, nullptr);
  int beams = 0;
  for (WOR_tdst_World* world : {w, WOR_gpst_ContainerWorld, WOR_gpst_CurrentWorld}) {
    if (!world) continue;
    for (GFX_tdst_Effect* e = world->pst_GFXList; e; e = e->pst_Next) {
      if (e->c_Type != 1) continue;
      ++beams;
      const auto* b = static_cast<const GFX_tdst_Beam*>(e->p_Data);
      EXPECT_TRUE(e->uw_Flags & GFX_C_Flag_Visible);
      EXPECT_NE(e->pst_Material, nullptr);
      EXPECT_EQ(b->st_A.x, tools::kDemoBeamA[0]);
      EXPECT_EQ(b->st_B.z, tools::kDemoBeamB[2]);
      EXPECT_EQ(b->f_Width, tools::kDemoBeamHalfWidth);
      EXPECT_EQ(b->ul_Color, tools::kDemoBeamColor);
      EXPECT_EQ(world, WOR_gpst_DisplayedWorld);
    }
    if (beams) break;
  }
  EXPECT_EQ(beams, 1);
}

// Under the game's camera, which turns round the hero, the room keeps what a
// shipped level would: no beam hangs in it (the fixed eye's alone), the
// caption on the screen is drawn whichever way the view turns, and two
// fill lights from opposite corners reach the faces turned from the sun.
TEST_F(DemoWorld, UnderTheGamesCameraTheRoomHasNoBeamAKeptCaptionAndAFill) {
  WOR_tdst_World* w = Start(false);
  ASSERT_NE(w, nullptr);
  Frame();
  for (WOR_tdst_World* world : {w, WOR_gpst_ContainerWorld, WOR_gpst_CurrentWorld}) {
    if (!world) continue;
    for (GFX_tdst_Effect* e = world->pst_GFXList; e; e = e->pst_Next) EXPECT_NE(e->c_Type, 1);
  }
  OBJ_tdst_GameObject* caption = Keyed(tools::kDemoCaption);
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->ul_StatusFlags & OBJ_C_StatusFlag_AlwaysDrawn);
  // Each horizontal face normal meets one fill head on (the lights shine
  // along their objects' negative second axis).
  std::vector<MATH_tdst_Vector> toward;
  for (u32 key : {tools::kDemoFill, tools::kDemoFill2}) {
    OBJ_tdst_GameObject* fill = Keyed(key);
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights);
    const auto* light = reinterpret_cast<const LIGHT_tdst_Light*>(fill->pst_Behaviour->pst_Light.get());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->ul_Flags & LIGHT_Cul_KindMask, LIGHT_Cul_Directional);
    EXPECT_TRUE(light->ul_Flags & LIGHT_Cul_Lighting);
    EXPECT_NE(light->ul_Color & 0xFFFFFFu, 0u);
    toward.push_back(OBJ_pst_GetAbsoluteMatrix(fill)->J);  // from the face toward the light
  }
  for (const MATH_tdst_Vector n : {MATH_tdst_Vector{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}) {
    float best = 0.0f;
    for (const MATH_tdst_Vector& t : toward) best = std::max(best, n.x * t.x + n.y * t.y + n.z * t.z);
    EXPECT_GT(best, 0.5f) << n.x << " " << n.y;
  }
}

// The demo world's text list brings the save-point captions that the save
// pages show beside each saved game.
TEST_F(DemoWorld, TheWorldBringsTheSavePointCaptions) {
  ASSERT_NE(Start(), nullptr);
  for (const u32 progress : {0u, 1u, 2u, 42u}) {
    const MNU_CString caption = PCMenu_SaveCaption(progress);
    EXPECT_EQ(std::string(caption.begin(), caption.end()), menutool::SavePointCaption(static_cast<i32>(progress)));
  }
  EXPECT_TRUE(PCMenu_SaveCaption(43).empty());  // no such string
}

}  // namespace

}  // namespace demo_world_test
