// The census of the textures a world's objects use: visual objects, the
// bones of their skeletons, with and without a material.
#include <gtest/gtest.h>

#include <vector>

#include "base/memory/allocator.h"
#include "engine/ani/ani.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"

namespace used_textures_test {

namespace {

// Row 9 is used by no type; row 13 is the type that lists its textures
// without a material when it stands on a world object.
constexpr i32 kFake = 9;
constexpr i32 kBare = 13;
constexpr u32 kSize = 16;

// The fake types mark the texture index their object keeps in its count.
void MarkOwnIndex(GRO_tdst_Object* o, u8* used, GRO_tdst_Object*) { used[o->l_RefCount] = 1; }

// Graphic objects and materials are held through 4-byte words: static.
GRO_tdst_Object g_objects[8];
GRO_tdst_Object g_material;

class UsedTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    GRO_InitTypeTable();
    GRO_gast_TypeTable[kFake].ListTextures = MarkOwnIndex;
    GRO_gast_TypeTable[kBare].ListTextures = MarkOwnIndex;
    world_ = WOR_World_New();
    WOR_World_Init(world_, 8, false);
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : owners_) OBJ_pst_GetAnim(o)->pst_Skeleton = nullptr;
    WOR_FreeWorld(world_);
    for (OBJ_tdst_GameObject* o : made_) {
      if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) v->pst_GraphicObject = v->pst_Material = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    GRO_InitTypeTable();
  }

  // A graphic object of `type` that marks texture `index`.
  static GRO_tdst_Object* Graphic(u32 slot, i32 type, i32 index) {
    GRO_tdst_Object* g = &g_objects[slot];
    GRO_Init(g, type);
    g->l_RefCount = index;
    return g;
  }
  OBJ_tdst_GameObject* Object(u32 flags, GRO_tdst_Object* graphic, bool material) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(flags);
    made_.push_back(o);
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o)) {
      v->pst_GraphicObject = graphic;
      v->pst_Material = material ? &g_material : nullptr;
    }
    return o;
  }
  OBJ_tdst_GameObject* InWorld(OBJ_tdst_GameObject* o) {
    WOR_AddToAllObjects(world_, o);
    return o;
  }
  void Skeleton(OBJ_tdst_GameObject* owner, const std::vector<OBJ_tdst_GameObject*>& bones) {
    GRP_tdst_Group* g = GRP_Create();
    for (OBJ_tdst_GameObject* b : bones) GRP_AddObject(g, b);
    OBJ_pst_GetAnim(owner)->pst_Skeleton = g;
    owners_.push_back(owner);
  }
  std::vector<u8> Census() {
    u8* used = GRO_CollectUsedTextures(nullptr, kSize, world_);
    std::vector<u8> out(used, used + kSize);
    MEM_Free(used);
    return out;
  }

  WOR_tdst_World* world_ = nullptr;
  std::vector<OBJ_tdst_GameObject*> made_;
  std::vector<OBJ_tdst_GameObject*> owners_;
};

constexpr u32 kVisual = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;

TEST_F(UsedTextures, WorldObjectsAndTheirBonesMarkTheirGraphicObjects) {
  InWorld(Object(kVisual, Graphic(0, kFake, 1), true));    // listed with its material
  InWorld(Object(kVisual, Graphic(1, kFake, 2), false));   // no material: not listed
  InWorld(Object(kVisual, Graphic(2, kBare, 3), false));   // type 13 lists itself without one
  InWorld(Object(OBJ_C_IdentityFlag_Visu, Graphic(3, kFake, 4), true));  // not a base object

  OBJ_tdst_GameObject* owner = InWorld(Object(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Anims, nullptr, false));
  Skeleton(owner, {
                      Object(kVisual, Graphic(4, kFake, 5), true),                   // a visual bone
                      Object(kVisual, Graphic(5, kBare, 6), false),                  // type 13, no material: not on a bone
                      Object(OBJ_C_IdentityFlag_BaseObject, nullptr, false),         // a bone without a visual
                      Object(OBJ_C_IdentityFlag_Visu, Graphic(6, kFake, 7), true),   // not a base object
                  });
  ASSERT_EQ(ANI_GetBoneCount(owner), 4u);

  std::vector<u8> expected(kSize, 0);
  expected[1] = expected[3] = expected[5] = 1;
  EXPECT_EQ(Census(), expected);
}

}  // namespace

}  // namespace used_textures_test
