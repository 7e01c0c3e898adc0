// The hero world of the visual-layer tests: objects with a visual of plain
// materials (two layers each, no textures), the overlay and glow objects
// bound by key, the body visual and flash object in the hero's variables,
// and the four glow-modifier objects each with one type-23 modifier.
#pragma once
#include <vector>

#include "ai/library/ai_geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_drawing.h"
#include "models/hero/tarvek_leaf_world.h"

namespace bodytest {

constexpr u32 kOverlayObject = 0x2e010f40u;
constexpr u32 kGlowObject = 0x13006dd8u;

class BodyWorld : public leaftest::LeafWorld {
 protected:
  void SetUp() override {
    LeafWorld::SetUp();
    GRO_InitTypeTable();
    GRO_MaterialRegister();
    LoadLeaf();
    overlay_ = Visual(2);
    Bind(kOverlayObject, overlay_);
    glow_ = Visual(1);
    Bind(kGlowObject, glow_);
    body_ = Visual(18);
    flash_ = Visual(2);
    Vars()->o_BodyVisual.Set(body_);
    Vars()->o_FlashObject.Set(flash_);
    OBJ_tdst_GameObject* parts[4] = {body_, Visual(1), Visual(1), Visual(1)};
    Vars()->o_GlowPart2.Set(parts[1]);
    Vars()->o_GlowPart3.Set(parts[2]);
    Vars()->o_GlowPart4.Set(parts[3]);
    for (OBJ_tdst_GameObject* o : parts) glows_.push_back(AddModifier(o, MDF_C_Type_Overlay));
  }
  void AddFiles(bigtool::BigFileBuilder& b) override {
    LeafWorld::AddFiles(b);
    for (u32 key : ExtraKeys()) b.AddFile(key, bigtool::Bytes{0, 0, 0, 0});
  }
  // Keys of objects bound by a test beyond the overlay and glow objects.
  virtual std::vector<u32> ExtraKeys() { return {kOverlayObject, kGlowObject}; }

  void TearDown() override {
    for (OBJ_tdst_GameObject* o : visuals_) {
      OBJ_tdst_Visual* v = OBJ_pst_GetVisual(o);
      GRO_Release(v->pst_Material);
      v->pst_Material = nullptr;
      o->pst_Behaviour->pst_Modifiers = nullptr;
      OBJ_GameObject_Remove(o, 0);
    }
    visuals_.clear();
    for (void* b : blocks_) MEM_Free(b);
    blocks_.clear();
    glows_.clear();
    LeafWorld::TearDown();
  }

  // An object whose visual holds a multi-material of plain materials.
  OBJ_tdst_GameObject* Visual(i32 materials) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                   OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Visu);
    OBJ_EnsureBehaviourParts(o);
    GRO_tdst_MultiMaterial* multi = GRO_MultiMaterialCreateEmpty();
    GRO_MultiMaterialSetCount(multi, materials);
    for (i32 i = 0; i < materials; ++i) {
      GRO_tdst_SingleMaterial* m = GRO_SingleMaterialCreate();
      P32<GRO_tdst_MaterialLayer>* link = &m->pst_FirstLayer;
      for (i32 k = 0; k < 2; ++k) {
        auto* l = static_cast<GRO_tdst_MaterialLayer*>(MEM_AllocZeroed(sizeof(GRO_tdst_MaterialLayer)));
        l->w_Texture = -1;
        *link = l;
        link = &l->pst_Next;
      }
      *link = P32<GRO_tdst_MaterialLayer>::FromWord(0xFFFFFFFFu);
      multi->dpst_SubMaterial.get()[i] = m;
    }
    OBJ_pst_GetVisual(o)->pst_Material = &multi->st_Header;
    visuals_.push_back(o);
    return o;
  }

  // The type-23 data of a new modifier of the object (data id 0).
  MDF_tdst_Modifier* AddModifier(OBJ_tdst_GameObject* o, u32 type) {
    static MDF_tdst_Type s_types[64];
    s_types[type].ul_Id = type;
    auto* data = static_cast<MDF_tdst_Overlay*>(MEM_AllocZeroed(sizeof(MDF_tdst_Overlay)));
    auto* m = static_cast<MDF_tdst_Modifier*>(MEM_AllocZeroed(sizeof(MDF_tdst_Modifier)));
    blocks_.push_back(data);
    blocks_.push_back(m);
    m->pst_Type = &s_types[type];
    m->p_Data = data;
    P32<MDF_tdst_Modifier>* slot = &o->pst_Behaviour->pst_Modifiers;
    while (*slot) slot = &slot->get()->pst_Next;
    *slot = m;
    return m;
  }
  static float GlowParam(MDF_tdst_Modifier* m) {
    return static_cast<MDF_tdst_Overlay*>(m->p_Data.get())->af_Param[10];
  }
  static bool Inactive(MDF_tdst_Modifier* m) { return (m->ul_Flags & MDF_C_Modifier_Inactive) != 0; }

  static GRO_tdst_MaterialLayer* LayerOf(OBJ_tdst_GameObject* o, i32 material, i32 layer) {
    return GRO_MaterialGetLayer(AI_GEOGetMaterial(o, material), 0, layer);
  }
  // The level as written (top five bits of the byte) and the on/off state.
  static i32 Level(OBJ_tdst_GameObject* o, i32 material, i32 layer) {
    return (LayerOf(o, material, layer)->uw_Level >> 8) & 0xF8;
  }
  static bool On(OBJ_tdst_GameObject* o, i32 material, i32 layer) {
    return !(LayerOf(o, material, layer)->ul_Flags & GRO_Cul_LF_Hidden);
  }
  // Every layer of the object hidden, as a fresh object shows them off.
  static void AllOff(OBJ_tdst_GameObject* o, i32 materials) {
    for (i32 m = 0; m < materials; ++m)
      for (i32 l = 0; l < 2; ++l) LayerOf(o, m, l)->ul_Flags |= GRO_Cul_LF_Hidden;
  }

  OBJ_tdst_GameObject* overlay_ = nullptr;
  OBJ_tdst_GameObject* glow_ = nullptr;
  OBJ_tdst_GameObject* body_ = nullptr;
  OBJ_tdst_GameObject* flash_ = nullptr;
  std::vector<MDF_tdst_Modifier*> glows_;

 private:
  std::vector<OBJ_tdst_GameObject*> visuals_;
  std::vector<void*> blocks_;
};

}  // namespace bodytest
