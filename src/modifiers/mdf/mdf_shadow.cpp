// Type 6: the owner casts a real-time shadow. The block holds the shadow's
// parameters and texture; the shadow manager keeps the owner's shadow state
// from the modifier's creation to its destruction, and the world display
// asks every frame for the shadows of the owners that are drawn.
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "gfx/pcrender/shadow_mgr.h"
#include "gfx/tex/tex.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"

MDF_tdst_Shadow* MDF_gpst_ShadowList = nullptr;

namespace {

MDF_tdst_Shadow* ShadowOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Shadow*>(m->p_Data.get()); }

void SetDefaults(MDF_tdst_Shadow* s) {
  s->ul_Flags = MDF_C_Shadow_DefaultFlags;
  s->ul_TextureKey = 0xFFFFFFFFu;
  s->f_Param1 = 1.0f;
  s->f_Param2 = 1.0f;
  s->l_Texture = -1;
  s->f_Param3 = 2.0f;
  s->l_Param4 = 0;
  s->l_Param5 = 0;
  s->st_Param6 = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
  s->f_Param7 = 1.0f;
  s->l_Param8 = 0;
  s->uc_Param9 = 0;
}

// The index of the texture of the key in the texture list, the key added
// when the list does not hold it; -1 when the list has no room left.
i32 TextureOfKey(u32 key) {
  if (TEX_tdst_Texture* t = TEX_FindTextureByKey(key)) return t->w_Index;
  const TEX_tdst_List& l = TEX_gst_GlobalTexList;
  if (!l.dst_Texture || l.l_NumberOfTextures >= l.l_NumberMaxOfTextures) {
    LOG_Printf("[Error] MDF_Shadow_Load() - no room in the texture list for the shadow texture %08x\n", key);
    return -1;
  }
  return TEX_AddTexture(key);
}

// Gives back the shadow state made for this block. The manager releases
// the state its owner points at; an owner with two shadow modifiers points
// at the newer one only, so the owner is pointed at this block's state for
// the release (else the other state would be lost for ever).
void ReleaseState(MDF_tdst_Shadow* s) {
  OBJ_tdst_GameObject* owner = s->pst_Owner.get();
  OBJ_tdst_BehaviourParts* beh = owner ? owner->pst_Behaviour.get() : nullptr;
  if (!beh) return;
  ShadowMgr& mgr = ShadowMgr::Get();
  ShadowState* mine = nullptr;
  for (ShadowState& state : mgr.m_aStates)
    if (state.params.get() == reinterpret_cast<ShadowParams*>(s)) mine = &state;
  if (!mine) return;
  ShadowState* current = beh->pst_ShadowState.get();
  beh->pst_ShadowState = mine;
  mgr.DestroyShadow(owner);
  beh->pst_ShadowState = current != mine ? current : nullptr;
}

}  // namespace

void MDF_Shadow_Create(OBJ_tdst_GameObject* object, MDF_tdst_Modifier* modifier, void* source) {
  auto* s = static_cast<MDF_tdst_Shadow*>(MEM_AllocZeroed(sizeof(MDF_tdst_Shadow)));
  if (source) {
    *s = *static_cast<const MDF_tdst_Shadow*>(source);
    if (s->l_Texture != -1) TEX_AddTextureRef(static_cast<i16>(s->l_Texture));
  } else {
    SetDefaults(s);
  }
  s->pst_Owner = object;
  // The shadow state first: when the manager has none left it stops the
  // program before the block joins the list.
  ShadowMgr::Get().CreateShadow(object, reinterpret_cast<ShadowParams*>(s));
  modifier->p_Data = s;
  s->pst_NextShadow = MDF_gpst_ShadowList;
  MDF_gpst_ShadowList = s;
}

void MDF_Shadow_Destroy(MDF_tdst_Modifier* modifier) {
  MDF_tdst_Shadow* s = ShadowOf(modifier);
  if (!s) return;
  if (s->l_Texture != -1) TEX_ReleaseTexture(static_cast<i16>(s->l_Texture));
  // Unlinked from the list of shadows.
  if (MDF_gpst_ShadowList == s) {
    MDF_gpst_ShadowList = s->pst_NextShadow.get();
  } else {
    for (MDF_tdst_Shadow* p = MDF_gpst_ShadowList; p; p = p->pst_NextShadow.get())
      if (p->pst_NextShadow.get() == s) {
        p->pst_NextShadow = s->pst_NextShadow;
        break;
      }
  }
  ReleaseState(s);
  MEM_Free(s);
  modifier->p_Data = nullptr;
}

u32 MDF_Shadow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_Shadow* s = ShadowOf(modifier);
  const u8* start = c->pc_Cur;
  c->Skip(4, LOA_kAbsentInStream);
  const u32 flags = MDF_ReadU32(c);
  const u32 key = MDF_ReadU32(c);
  const float param1 = MDF_ReadF32(c);
  const float param2 = MDF_ReadF32(c);
  MDF_ReadU32(c);  // the stored texture index: replaced below
  c->Skip(8, LOA_kAbsentInStream);
  const float param3 = MDF_ReadF32(c);
  const i32 param4 = static_cast<i32>(MDF_ReadU32(c));
  const i32 param5 = static_cast<i32>(MDF_ReadU32(c));
  MATH_tdst_Vector param6;
  param6.x = MDF_ReadF32(c);
  param6.y = MDF_ReadF32(c);
  param6.z = MDF_ReadF32(c);
  const float param7 = MDF_ReadF32(c);
  const i32 param8 = static_cast<i32>(MDF_ReadU32(c));
  const u8 param9 = c->U8();
  c->Skip(3, LOA_kAbsentInStream);
  if (c->b_Bad || !s) return 0;
  // A block loaded again gives back the texture it held.
  if (s->l_Texture != -1) TEX_ReleaseTexture(static_cast<i16>(s->l_Texture));
  s->ul_Flags = flags & ~MDF_C_Shadow_ClearedByLoad;
  s->ul_TextureKey = key;
  s->f_Param1 = param1;
  s->f_Param2 = param2;
  s->f_Param3 = param3;
  s->l_Param4 = param4;
  s->l_Param5 = param5;
  s->st_Param6 = param6;
  s->f_Param7 = param7;
  s->l_Param8 = param8;
  s->uc_Param9 = param9;
  s->l_Texture = -1;
  if (key != 0 && key != 0xFFFFFFFFu) {
    s->l_Texture = TextureOfKey(key);
    if (s->l_Texture != -1) TEX_AddTextureRef(static_cast<i16>(s->l_Texture));
  }
  return static_cast<u32>(c->pc_Cur - start);
}

void MDF_Shadow_ListTextures(u8* used) {
  for (MDF_tdst_Shadow* s = MDF_gpst_ShadowList; s; s = s->pst_NextShadow.get())
    if (s->l_Texture != -1) used[s->l_Texture] = 1;
}

void MDF_Shadow_RequestAll() {
  for (MDF_tdst_Shadow* s = MDF_gpst_ShadowList; s; s = s->pst_NextShadow.get()) {
    OBJ_tdst_GameObject* owner = s->pst_Owner.get();
    if (!owner || !(owner->ul_StatusFlags & 0x1u) || (owner->ul_StatusFlags & 0x4u)) continue;
    if (!(s->ul_Flags & MDF_C_Shadow_Cast)) continue;
    ShadowMgr::Get().RequestClear(owner);
  }
}
