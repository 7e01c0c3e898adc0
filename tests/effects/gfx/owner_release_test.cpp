// Effects whose owner is freed: by the script library's destroy of a
// generated object, by the unload of the owner's world and by the
// re-initialisation of its world. The effects the owner asked for end with
// it, the effects that only point at it let go, the next frames draw
// without it, and an object made afterwards owns nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/library/ai_obj.h"
#include "base/loader/loader.h"
#include "effects/gfx/gfx_glow.h"
#include "effects/gfx/gfx_map.h"
#include "effects/gfx/gfx_screen_object.h"
#include "effects/gfx/gfx_screen_set.h"
#include "effects/gfx/gfx_types.h"
#include "engine/world/world.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "particle_fixture.h"
#include "sound/sndi/sndi.h"

namespace owner_release_test {

using namespace particle_test;

enum class Path { Script, Unload, Reinit };

const char* Name(Path p) {
  switch (p) {
    case Path::Script:
      return "Script";
    case Path::Unload:
      return "Unload";
    default:
      return "Reinit";
  }
}

class OwnerRelease : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    savedDynamic_ = LOA_gb_DynamicLoading;
    LOA_gb_DynamicLoading = 1;
    main_ = WOR_World_New();
    WOR_World_Init(main_, 8, true);
    WOR_gpst_CurrentWorld = main_;
    WOR_gpst_ContainerWorld = main_;
    other_ = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    other_->uc_Fade = 255;
  }
  void TearDown() override {
    if (side_) WOR_FreeWorld(side_);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_ContainerWorld = nullptr;
    WOR_FreeWorld(main_);
    OBJ_GameObject_Remove(other_, 0);
    for (OBJ_tdst_GameObject* o : made_) OBJ_GameObject_Remove(o, 0);
    LOA_gb_DynamicLoading = savedDynamic_;
    ParticleTest::TearDown();
  }

  // The object that will be freed by the path: generated for the script's
  // destroy and the re-initialisation, loaded in a second world for the
  // unload and the re-initialisation.
  OBJ_tdst_GameObject* Doomed(Path path) {
    u32 identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
    if (path != Path::Unload) identity |= OBJ_C_IdentityFlag_Generated;
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    o->uc_Fade = 255;
    OBJ_pst_GetAbsoluteMatrix(o)->T = {1, 2, 3};
    if (path != Path::Script) {
      side_ = WOR_World_New();
      WOR_World_Init(side_, 8, false);
      WOR_AddToAllObjects(side_, o);
    }
    return o;
  }
  void Free(Path path, OBJ_tdst_GameObject* o) {
    switch (path) {
      case Path::Script:
        AI_EvalFunc_OBJDestroy_C(o);
        break;
      case Path::Unload:
        WOR_FreeWorld(side_);
        side_ = nullptr;
        break;
      case Path::Reinit:
        WOR_ResetWorld(side_, 15);
        WOR_gpst_CurrentWorld = main_;
        break;
    }
  }
  // A visible effect of the type owned by the object in the main world's
  // list for it (types 23 and 24 take a fixed key); -1 when the type cannot
  // be made.
  i32 MakeIn(i32 type, OBJ_tdst_GameObject* owner, i32 fixedKey) {
    i32 key = -1;
    if (type == 23 || type == 24)
      key = GFX_CreateWithKey(&main_->pst_GFXFixedList, type, fixedKey, owner);
    else
      key = GFX_Create(&main_->pst_GFXList, type, owner);
    if (key >= 0) GFX_SetFlag(*GFX_ListOfKey(main_, key), static_cast<u16>(key), 0, 1);
    return key;
  }
  GFX_tdst_Effect* Find(i32 key) { return GFX_GetEffect(GFX_ListOfKey(main_, key), static_cast<u16>(key)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ENG_gf_FrameTime = 1.0f / 30.0f;
      GFX_DrawList(&main_->pst_GFXList, 0);
      GFX_DrawList(&main_->pst_GFXLateList, 2);
      GFX_DrawList(&main_->pst_GFXFixedList, 1);
    }
  }
  // Every effect of the main world's lists that the object owns.
  int Owned(const OBJ_tdst_GameObject* o) {
    int n = 0;
    for (GFX_tdst_Effect* list : {main_->pst_GFXList, main_->pst_GFXFixedList, main_->pst_GFXLateList})
      for (GFX_tdst_Effect* e = list; e; e = e->pst_Next) n += e->pst_Owner == o;
    return n;
  }

  WOR_tdst_World* main_ = nullptr;
  WOR_tdst_World* side_ = nullptr;
  OBJ_tdst_GameObject* other_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> made_;
  u8 savedDynamic_ = 0;
};

// Every type that can be made with an owner, by every path: the owned
// effect is gone before the next frame, the effect of another owner stays
// and draws, and an object made in its place owns nothing.
TEST_F(OwnerRelease, EveryTypeEndsWithItsOwnerOnEveryPath) {
  for (Path path : {Path::Script, Path::Unload, Path::Reinit}) {
    for (i32 type = 1; type <= 26; ++type) {
      SCOPED_TRACE(std::string(Name(path)) + " type " + std::to_string(type));
      OBJ_tdst_GameObject* owner = Doomed(path);
      const i32 key = MakeIn(type, owner, 500);
      if (key < 0) {
        // Type 3 is never made; type 19 needs an owner with a text visual.
        EXPECT_TRUE(type == 3 || type == 19);
        Free(path, owner);
        if (path == Path::Script) continue;
        if (side_) {
          WOR_FreeWorld(side_);
          side_ = nullptr;
        }
        continue;
      }
      const i32 kept = MakeIn(type, other_, 400);
      ASSERT_GE(kept, 0);
      Frames(1);
      Free(path, owner);
      EXPECT_EQ(Find(key), nullptr);
      EXPECT_EQ(Owned(owner), 0);
      ASSERT_NE(Find(kept), nullptr);
      EXPECT_EQ(Find(kept)->pst_Owner, other_);
      // The next frames draw without the freed owner; an object made now
      // (often in the freed memory) owns nothing.
      Frames(3);
      OBJ_tdst_GameObject* next = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
      made_.push_back(next);
      EXPECT_EQ(Owned(next), 0);
      Frames(1);
      if (side_) {
        WOR_FreeWorld(side_);
        side_ = nullptr;
      }
      GFX_DestroyList(&main_->pst_GFXList);
      GFX_DestroyList(&main_->pst_GFXFixedList);
      GFX_DestroyList(&main_->pst_GFXLateList);
    }
  }
}

// A glow that fades before removal ends at once with its owner: the fade
// would read the freed owner.
TEST_F(OwnerRelease, AFadingGlowEndsWithoutItsFade) {
  OBJ_tdst_GameObject* owner = Doomed(Path::Script);
  const i32 key = MakeIn(4, owner, 0);
  ASSERT_GE(key, 0);
  GFX_SetIntParam(main_->pst_GFXList, static_cast<u16>(key), 4100, static_cast<i32>(GFX_Cul_Glow_FadeBeforeEnd));
  AI_EvalFunc_OBJDestroy_C(owner);
  EXPECT_EQ(Find(key), nullptr);
  Frames(2);
}

// The late list and the cached lookup: an owned effect leaves the late list,
// and the manager's last-found effect no longer names it.
TEST_F(OwnerRelease, LateListAndTheCachedLookupForgetTheEffect) {
  OBJ_tdst_GameObject* owner = Doomed(Path::Script);
  const i32 late = GFX_CreateLate(&main_->pst_GFXLateList, 20, owner);
  ASSERT_GE(late, 2048);
  const i32 kept = GFX_CreateLate(&main_->pst_GFXLateList, 20, other_);
  GFX_Find(main_->pst_GFXLateList, static_cast<u16>(late));
  AI_EvalFunc_OBJDestroy_C(owner);
  EXPECT_EQ(GFX_GetEffect(&main_->pst_GFXLateList, static_cast<u16>(late)), nullptr);
  EXPECT_NE(GFX_GetEffect(&main_->pst_GFXLateList, static_cast<u16>(kept)), nullptr);
  EXPECT_EQ(GFX_gpst_LastFound, nullptr);
  Frames(2);
}

// Effects that only point at the freed object let go of it: the map's
// markers on it leave the map (the others keep their order as the script's
// removal gives it), an object screen element showing it shows nothing.
TEST_F(OwnerRelease, MarkersAndObjectElementsLetGo) {
  for (Path path : {Path::Script, Path::Unload, Path::Reinit}) {
    SCOPED_TRACE(Name(path));
    OBJ_tdst_GameObject* doomed = Doomed(path);
    OBJ_tdst_GameObject* third = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    made_.push_back(third);
    const i32 map = MakeIn(16, other_, 0);
    ASSERT_GE(map, 0);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(map), other_, 0, 1);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(map), doomed, 1, 2);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(map), third, 1, 3);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(map), doomed, 1, 4);
    const i32 set = MakeIn(24, other_, 300);
    ASSERT_GE(set, 0);
    auto* elements = static_cast<GFX_tdst_ElementSet*>(Find(set)->p_Data);
    auto* shown = new GFX_CObjectElement1(GFX_C_Element_Visible, doomed);
    auto* kept = new GFX_CObjectElement1(GFX_C_Element_Visible, third);
    elements->apst_Elements[0] = shown;
    elements->apst_Elements[1] = kept;

    // A second map centred on the doomed object: its other marker takes
    // the centre.
    const i32 centred = MakeIn(16, other_, 0);
    ASSERT_GE(centred, 0);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(centred), doomed, 0, 1);
    GFX_MapSetMarker(main_->pst_GFXList, static_cast<u16>(centred), third, 1, 5);

    Free(path, doomed);
    auto* c = static_cast<GFX_tdst_Map*>(Find(centred)->p_Data);
    ASSERT_EQ(c->l_NbMarkers, 1);
    EXPECT_EQ(c->apst_Markers[0], third);
    EXPECT_EQ(c->al_MarkerKinds[0], 5);
    auto* m = static_cast<GFX_tdst_Map*>(Find(map)->p_Data);
    ASSERT_EQ(m->l_NbMarkers, 2);
    EXPECT_EQ(m->apst_Markers[0], other_);
    EXPECT_EQ(m->apst_Markers[1], third);
    EXPECT_EQ(m->al_MarkerKinds[1], 3);
    EXPECT_EQ(m->apst_Markers[2], nullptr);
    EXPECT_EQ(m->apst_Markers[3], nullptr);
    EXPECT_EQ(shown->pst_Object, nullptr);
    EXPECT_EQ(kept->pst_Object, third);
    Frames(2);
    if (side_) {
      WOR_FreeWorld(side_);
      side_ = nullptr;
    }
    GFX_DestroyList(&main_->pst_GFXList);
    GFX_DestroyList(&main_->pst_GFXFixedList);
  }
}

// The effects of every world the engine holds are searched: an effect in a
// listed world that is neither current nor the container ends as well.
TEST_F(OwnerRelease, EffectsOfAListedWorldEndToo) {
  WOR_tdst_World* listed = WOR_World_New();
  WOR_World_Init(listed, 8, false);
  if (!WOR_gst_WorldTable.pul_Base) WOR_InitWorldTable();
  TAB_KeyTable_Add(&WOR_gst_WorldTable, plat::PtrToWord(listed), 1);
  OBJ_tdst_GameObject* owner = Doomed(Path::Script);
  const i32 key = GFX_Create(&listed->pst_GFXList, 20, owner);
  ASSERT_GE(key, 0);
  AI_EvalFunc_OBJDestroy_C(owner);
  EXPECT_EQ(listed->pst_GFXList, nullptr);
  TAB_KeyTable_Remove(&WOR_gst_WorldTable, plat::PtrToWord(listed));
  WOR_FreeWorld(listed);
}

// The container's lists and the current world's lists are searched each
// on their own when the two differ.
TEST_F(OwnerRelease, ContainerAndCurrentWorldsAreBothSearched) {
  WOR_tdst_World* current = WOR_World_New();
  WOR_World_Init(current, 8, false);
  WOR_gpst_CurrentWorld = current;
  OBJ_tdst_GameObject* owner = Doomed(Path::Script);
  const i32 inContainer = GFX_Create(&main_->pst_GFXList, 20, owner);
  const i32 inCurrent = GFX_Create(&current->pst_GFXList, 20, owner);
  ASSERT_GE(inContainer, 0);
  ASSERT_GE(inCurrent, 0);
  AI_EvalFunc_OBJDestroy_C(owner);
  EXPECT_EQ(main_->pst_GFXList, nullptr);
  EXPECT_EQ(current->pst_GFXList, nullptr);
  WOR_gpst_CurrentWorld = main_;
  WOR_FreeWorld(current);
}

// The sound listener and the renderer's off-screen entries let go of a
// freed object: the listener stays on the other object of its pair.
TEST_F(OwnerRelease, ListenerAndOffscreenEntriesLetGo) {
  OBJ_pst_GetAbsoluteMatrix(other_)->T = {10, 20, 30};
  for (Path path : {Path::Script, Path::Unload, Path::Reinit}) {
    SCOPED_TRACE(Name(path));
    OBJ_tdst_GameObject* doomed = Doomed(path);
    CSoundListener* listener = CSoundListener::GetInstance();
    listener->SetObjects(doomed, other_, 0.5f);
    listener->SetOrientationObject(doomed);
    PCOffscreenTarget& offscreen = PCOffscreenTarget::Get();
    offscreen.ClearRegistrations();
    offscreen.m_aEntries[0].object = other_;
    offscreen.m_aEntries[1].object = doomed;
    offscreen.m_aEntries[2].object = other_;
    offscreen.m_Count = 3;

    Free(path, doomed);
    float p[3];
    listener->GetPosition(p);
    EXPECT_EQ(p[0], 10.0f);
    EXPECT_EQ(p[1], 20.0f);
    EXPECT_EQ(p[2], 30.0f);
    float front[3];
    listener->GetFront(front);
    EXPECT_EQ(front[0], 1.0f);
    EXPECT_EQ(offscreen.m_Count, 2u);
    EXPECT_FALSE(offscreen.IsRegistered(doomed));
    EXPECT_EQ(offscreen.m_aEntries[1].object, other_);
    // The second object of the pair goes: the listener keeps the first.
    OBJ_tdst_GameObject* second = Doomed(Path::Script);
    listener->SetObjects(other_, second, 0.5f);
    AI_EvalFunc_OBJDestroy_C(second);
    listener->GetPosition(p);
    EXPECT_EQ(p[0], 10.0f);
    offscreen.ClearRegistrations();
    CSoundListener::Destroy();
    if (side_) {
      WOR_FreeWorld(side_);
      side_ = nullptr;
    }
  }
}

}  // namespace owner_release_test
