/*
 * Gives scripts control over the graphic effects of the current world and the renderer's
 * full-screen effects. A handler takes its arguments in reverse order, last one first, hands them
 * to a plain function or straight to the effect library, pushes a result if there is one and
 * returns Next(node). Effects are named by an integer id: the whole id picks a list of the world,
 * and its low 16 bits are the key inside that list. Without a current world, creation answers -1
 * and the lookups by id find nothing.
 */
#include "ai/library/ai_gfx.h"

#include "ai/library/ai_frame.h"
#include "effects/gfx/gfx_effect.h"
#include "effects/gfx/gfx_types.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gdi/gdi.h"
#include "gfx/gro/gro.h"
#include "gfx/lod/lod.h"
#include "gfx/mat/mat.h"
#include "gfx/pcrender/pc_effect_mgr.h"

using namespace ailib;

namespace {

// The current world's list slot for an effect id (null without a world).
GFX_tdst_Effect** ListOf(i32 id) { return GFX_ListOfKey(WOR_gpst_CurrentWorld, id); }
// Null stands both for a missing world and for an empty list, so callers cannot tell the two
// apart.
GFX_tdst_Effect* HeadOf(i32 id) {
  GFX_tdst_Effect** list = ListOf(id);
  return list ? *list : nullptr;
}
// The effect of an id; the cache is tried first.
GFX_tdst_Effect* Find(i32 id) {
  // The list is chosen with the full id, but the search compares only 16 bits: id 0x10005 is
  // looked up as key 5.
  GFX_tdst_Effect** list = ListOf(id);
  return list ? GFX_Find(*list, static_cast<u16>(id)) : nullptr;
}

// The screen fade's fixed id.
constexpr i32 kScreenFadeId = 1023;
constexpr i32 kScreenFadeType = 25;
// The full-screen driver effect that the clearing removes.
constexpr u8 kScreenFXType = 26;
// Ids held per round while clearing.
constexpr u32 kClearRound = 32;

// The driver's screen request record.
struct ScreenRequest {
  // Handed to the driver by address, so field order and sizes are part of the interface. The alpha
  // sits in bits 24 to 31 of the colour word; AI_GFXDriverRequest leaves the other bits 0.
  u32 ul_Color;
  float f_X;
};

// Removes every effect of the type from a list, the ids gathered in rounds.
void RemoveAllOfType(GFX_tdst_Effect** list, u8 type) {
  // Ids are collected before anything is removed, so no pst_Next is followed out of an effect that
  // is already gone. With 70 matches the rounds take 32, 32 and 6, and a fourth round that finds
  // none ends the loop. It therefore relies on GFX_Remove taking each id out of the list.
  for (;;) {
    u16 ids[kClearRound];
    u32 n = 0;
    // The n < kClearRound test keeps ids within its 32 entries; matches further back are found by
    // the next round, which starts again at the head.
    for (GFX_tdst_Effect* e = *list; e && n < kClearRound; e = e->pst_Next)
      if (e->c_Type == type) ids[n++] = e->uw_Key;
    if (n == 0) return;
    for (u32 i = 0; i < n; ++i) GFX_Remove(list, ids[i]);
  }
}

}  // namespace

// The address of the list head is passed, not the head itself, so that creation can put a new
// effect in front.
i32 AI_EvalFunc_GFXCreate_C(OBJ_tdst_GameObject* object, i32 type) {
  if (!WOR_gpst_CurrentWorld) return -1;
  return GFX_Create(&WOR_gpst_CurrentWorld->pst_GFXList, type, object);
}

// Same as GFXCreate, but the effect goes into the world's late list.
i32 AI_EvalFunc_GFXCreateThird_C(OBJ_tdst_GameObject* object, i32 type) {
  if (!WOR_gpst_CurrentWorld) return -1;
  return GFX_CreateLate(&WOR_gpst_CurrentWorld->pst_GFXLateList, type, object);
}

// The caller picks the id here. The screen fade uses the same fixed list, so an effect made with
// id 1023 is destroyed by the next fade.
i32 AI_EvalFunc_GFXCreateWithId_C(OBJ_tdst_GameObject* object, i32 type, i32 id) {
  if (!WOR_gpst_CurrentWorld) return -1;
  return GFX_CreateWithKey(&WOR_gpst_CurrentWorld->pst_GFXFixedList, type, id, object);
}

// An unknown id is ignored. Find succeeds only when ListOf gave a slot, so the second ListOf needs
// no null test.
void AI_EvalFunc_GFXDestroy_C(OBJ_tdst_GameObject*, i32 id) {
  if (GFX_tdst_Effect* e = Find(id)) GFX_Destroy(ListOf(id), e);
}

// Writes the field directly, without a range check; an unknown id changes nothing.
void AI_GFXSetLifeTime(i32 id, float seconds) {
  if (GFX_tdst_Effect* e = Find(id)) e->f_LifeTime = seconds;
}

// Finding the effect is left to GFX_SetFlag, which gets the list head, possibly null, and the
// 16-bit key. The parameter functions below pass their calls on in the same way.
void AI_EvalFunc_GFXSetFlag_C(OBJ_tdst_GameObject*, i32 id, i32 bit, i32 bOn) {
  GFX_SetFlag(HeadOf(id), static_cast<u16>(id), bit, bOn);
}

float AI_EvalFunc_GFXGetFloat_C(OBJ_tdst_GameObject*, i32 id, i32 parameter) {
  return GFX_GetFloatParam(HeadOf(id), static_cast<u16>(id), parameter);
}

void AI_EvalFunc_GFXSetFloat_C(OBJ_tdst_GameObject*, i32 id, i32 parameter, float value) {
  GFX_SetFloatParam(HeadOf(id), static_cast<u16>(id), parameter, value);
}

i32 AI_GFXGetInt(i32 id, i32 parameter) { return GFX_GetIntParam(HeadOf(id), static_cast<u16>(id), parameter); }

void AI_EvalFunc_GFXSetInt_C(OBJ_tdst_GameObject*, i32 id, i32 parameter, i32 value) {
  GFX_SetIntParam(HeadOf(id), static_cast<u16>(id), parameter, value);
}

// The script handler passes the address of a local variable, so the vector is valid only until
// this call returns.
void AI_EvalFunc_GFXSetVector_C(OBJ_tdst_GameObject*, i32 id, i32 parameter, const MATH_tdst_Vector* vector) {
  GFX_SetVectorParam(HeadOf(id), static_cast<u16>(id), parameter, vector);
}

void AI_EvalFunc_GFXSetObject_C(OBJ_tdst_GameObject*, i32 id, i32 parameter, OBJ_tdst_GameObject* target) {
  GFX_SetObjectParam(HeadOf(id), static_cast<u16>(id), parameter, target);
}

// Gives the effect the material of the source's visual. For a multi-material, index picks a
// sub-material modulo the count; a negative index hands over the multi-material itself. A source
// without a visual leaves the effect as it was.
void AI_EvalFunc_GFXSetGraphicObject_C(OBJ_tdst_GameObject*, i32 id, OBJ_tdst_GameObject* source, i32 index) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(source);
  if (!visual) return;
  GRO_tdst_Object* material = visual->pst_Material.get();
  // The index >= 0 test also protects the modulo below, since -1 % 3 is -1 in C++ and would read
  // in front of the array.
  if (GRO_GetTypeOf(material) == GRO_Cl_MultiMaterial && index >= 0) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    // A multi-material without sub-materials is given as it is (no
    // division by a count of 0).
    if (multi->l_NbSubMaterials > 0 && multi->dpst_SubMaterial) {
      // With 3 sub-materials, index 5 picks number 2. An empty entry gives a null material, which
      // is still passed on.
      GRO_tdst_SingleMaterial* sub = multi->dpst_SubMaterial.get()[index % multi->l_NbSubMaterials].get();
      material = sub ? &sub->st_Header : nullptr;
    }
  }
  GFX_SetMaterial(HeadOf(id), static_cast<u16>(id), material);
}

// Sends two overlay requests that differ only in f_X, -1 and 1. The first argument is unused and
// the result is -1 on both paths, so it says nothing about success.
i32 AI_GFXDriverRequest(i32, i32 alpha) {
  GDI_tdst_DisplayData* app = GDI_gpst_MainDisplayData;
  if (!app) return -1;
  // SetCamera and SetMatrix receive no display argument, so the main display is made current
  // around them. The previous one is put back before the requests are sent.
  GDI_tdst_DisplayData* const saved = GDI_gpst_CurrentDisplayData;
  GDI_gpst_CurrentDisplayData = app;
  if (app->st_Driver.SetCamera) app->st_Driver.SetCamera(&GDI_gst_OverlayCamera);
  if (app->st_Driver.SetMatrix) app->st_Driver.SetMatrix(&MATH_gst_IdentityMatrix);
  GDI_gpst_CurrentDisplayData = saved;
  // The cast comes before the shift so that an alpha above 127 does not overflow a signed int: 128
  // gives 0x80000000. Only the low 8 bits of alpha survive.
  const u32 color = static_cast<u32>(alpha) << 24;
  ScreenRequest left{color, -1.0f};
  ScreenRequest right{color, 1.0f};
  if (app->st_Driver.Request) {
    app->st_Driver.Request(GDI_Cul_Request_ScreenOverlay, reinterpret_cast<uintptr_t>(&left));
    app->st_Driver.Request(GDI_Cul_Request_ScreenOverlay, reinterpret_cast<uintptr_t>(&right));
  }
  // Set even when the driver has no Request entry.
  app->ul_DisplayFlags |= GDI_Cul_DF_KeepColorOnce;
  return -1;
}

// Takes only effects of type 26 out of the normal and late lists; other effects and the whole
// fixed list stay. The two renderer effects go off even without a world.
void AI_EvalFunc_GFXClearAll_C() {
  if (WOR_tdst_World* w = WOR_gpst_CurrentWorld) {
    RemoveAllOfType(&w->pst_GFXList, kScreenFXType);
    RemoveAllOfType(&w->pst_GFXLateList, kScreenFXType);
  }
  PCEffect_Enable(17, false);
  PCEffect_Enable(4, false);
}

// Empties the normal and late lists whatever the effect type. The fixed list is not touched, so
// effects made with a chosen id and a running screen fade remain.
void AI_EvalFunc_GFXResetScreenEffects_C() {
  if (WOR_tdst_World* w = WOR_gpst_CurrentWorld) {
    GFX_DestroyList(&w->pst_GFXList);
    GFX_DestroyList(&w->pst_GFXLateList);
  }
  PCEffect_Enable(17, false);
  PCEffect_Enable(4, false);
}

// Only one fade exists at a time: an old one is destroyed first, which frees the fixed id for the
// new one.
void AI_EvalFunc_GFXScreenFade_C(i32 colour, float fadeIn, float hold, float fadeOut) {
  if (!WOR_gpst_CurrentWorld) return;
  GFX_tdst_Effect** list = &WOR_gpst_CurrentWorld->pst_GFXFixedList;
  if (GFX_tdst_Effect* old = GFX_GetEffect(list, kScreenFadeId)) GFX_Destroy(list, old);
  GFX_CreateWithKey(list, kScreenFadeType, kScreenFadeId, nullptr);
  // The head is read through list again for each call, because the creation above may have changed
  // it.
  GFX_SetIntParam(*list, kScreenFadeId, 25100, colour);
  GFX_SetFloatParam(*list, kScreenFadeId, 25000, fadeIn);
  GFX_SetFloatParam(*list, kScreenFadeId, 25001, hold);
  GFX_SetFloatParam(*list, kScreenFadeId, 25002, fadeOut);
}

void AI_EvalFunc_GFXSetScreenEffect_C(i32 index, i32 bEnable, i32 a, float b) {
  PCEffect_EnableAndSet(index, bEnable != 0, a, b);
}

// Expands to the signature of a handler; the function of the same name with _C at the end takes
// plain values instead.
#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(GFXCreate) {
  // Taken in its own statement because C++ does not fix the order in which call arguments are
  // evaluated, and the applied object must come after the type.
  const i32 type = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_GFXCreate_C(TakeApplied(), type));
  return Next(node);
}
H(GFXCreateThird) {
  const i32 type = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_GFXCreateThird_C(TakeApplied(), type));
  return Next(node);
}
H(GFXCreateWithId) {
  const i32 id = AI_TakeInt();
  const i32 type = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_GFXCreateWithId_C(TakeApplied(), type, id));
  return Next(node);
}
H(GFXDestroy) {
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXDestroy_C(TakeApplied(), id);
  return Next(node);
}
H(GFXSetLifeTime) {
  const float seconds = AI_TakeFloat();
  const i32 id = AI_TakeInt();
  // The object is not needed, but it still has to be taken, as in the other handlers that drop
  // this result.
  TakeApplied();
  AI_GFXSetLifeTime(id, seconds);
  return Next(node);
}
H(GFXSetFlag) {
  const i32 on = AI_TakeInt();
  const i32 bit = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetFlag_C(TakeApplied(), id, bit, on);
  return Next(node);
}
H(GFXGetFloat) {
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_GFXGetFloat_C(TakeApplied(), id, parameter));
  return Next(node);
}
H(GFXSetFloat) {
  const float value = AI_TakeFloat();
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetFloat_C(TakeApplied(), id, parameter, value);
  return Next(node);
}
H(GFXGetInt) {
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  TakeApplied();
  AI_PushInt(AI_GFXGetInt(id, parameter));
  return Next(node);
}
H(GFXSetInt) {
  const i32 value = AI_TakeInt();
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetInt_C(TakeApplied(), id, parameter, value);
  return Next(node);
}
H(GFXGetVector) {
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  TakeApplied();
  const MATH_tdst_Vector* v = GFX_GetVectorParam(HeadOf(id), static_cast<u16>(id), parameter);
  // A missing vector is pushed as zero, so the script gets a vector in either case but cannot tell
  // a missing one from a real zero.
  PushVector(v ? *v : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
  return Next(node);
}
H(GFXSetVector) {
  const MATH_tdst_Vector v = TakeVector();
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetVector_C(TakeApplied(), id, parameter, &v);
  return Next(node);
}
H(GFXSetObject) {
  OBJ_tdst_GameObject* target = TakeObject();
  const i32 parameter = AI_TakeInt();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetObject_C(TakeApplied(), id, parameter, target);
  return Next(node);
}
H(GFXSetGraphicObject) {
  const i32 index = AI_TakeInt();
  OBJ_tdst_GameObject* source = TakeObject();
  const i32 id = AI_TakeInt();
  AI_EvalFunc_GFXSetGraphicObject_C(TakeApplied(), id, source, index);
  return Next(node);
}
H(GFXExplosion) {
  OBJ_tdst_GameObject* source = TakeObject();
  const MATH_tdst_Vector position = TakeVector();
  const float b = AI_TakeFloat();
  const float a = AI_TakeFloat();
  OBJ_tdst_GameObject* applied = TakeApplied();
  // The arguments are all taken by now, so a source without a visual or material just creates
  // nothing.
  if (OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(source)) {
    if (GRO_tdst_Object* material = visual->pst_Material.get()) GFX_CreateExplosion(a, b, &position, applied, material);
  }
  return Next(node);
}
H(GFXSetPair) {
  const i32 value = AI_TakeInt();
  const i32 mode = AI_TakeInt();
  OBJ_tdst_GameObject* key = TakeObject();
  const i32 id = AI_TakeInt();
  TakeApplied();
  GFX_MapSetMarker(HeadOf(id), static_cast<u16>(id), key, mode, value);
  return Next(node);
}

// These handlers leave the applied pair as it is.
H(GFXDriverRequest) {
  const i32 alpha = AI_TakeInt();
  const i32 ignored = AI_TakeInt();
  AI_PushInt(AI_GFXDriverRequest(ignored, alpha));
  return Next(node);
}
H(GFXClearAll) {
  AI_EvalFunc_GFXClearAll_C();
  return Next(node);
}
H(GFXScreenFade) {
  const float fadeOut = AI_TakeFloat();
  const float hold = AI_TakeFloat();
  const float fadeIn = AI_TakeFloat();
  // The colour is the first script argument and the only one still to be taken, so it can be read
  // inside the call.
  AI_EvalFunc_GFXScreenFade_C(AI_TakeInt(), fadeIn, hold, fadeOut);
  return Next(node);
}
H(GFXQuery) {
  const i32 c = AI_TakeInt();
  const i32 b = AI_TakeInt();
  const i32 a = AI_TakeInt();
  const i32 id = AI_TakeInt();
  // The id goes in whole, without a list lookup here, and the pointer found is pushed as an
  // integer word.
  AI_PushInt(static_cast<i32>(plat::PtrToWord(GFX_GetPointerParam(id, a, b, c))));
  return Next(node);
}
H(GFXSetScreenEffect) {
  const float b = AI_TakeFloat();
  const i32 a = AI_TakeInt();
  const i32 on = AI_TakeInt();
  AI_EvalFunc_GFXSetScreenEffect_C(AI_TakeInt(), on, a, b);
  return Next(node);
}
H(GFXGetScreenEffectParam) {
  const i32 param = AI_TakeInt();
  AI_PushFloat(PCEffect_GetParam(AI_TakeInt(), param));
  return Next(node);
}
H(GFXIsScreenEffectOn) {
  AI_PushInt(PCEffect_IsEnabled(AI_TakeInt()));
  return Next(node);
}
