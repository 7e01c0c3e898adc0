// The game object record: creation, duplication, freeing, the small
// accessors and the per-pass frame marks.
#include <bit>
#include <cstring>
#include <unordered_set>

#include "ai/interp/ai.h"
#include "ai/library/ai_msg.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "effects/gfx/gfx_forget.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "engine/obj/wind_receiver.h"
#include "engine/vcr/vcr.h"
#include "engine/loading/loader_thread.h"
#include "engine/world/world.h"
#include "engine/world/world_manage.h"
#include "frontend/menu/pc_menu.h"
#include "gfx/gro/gro.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/light/light.h"
#include "gfx/pcrender/pc_offscreen_target.h"
#include "gfx/pcrender/pc_render.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_forget.h"
#include "sound/sndi/sndi.h"

OBJ_tdst_GameObject* OBJ_gpst_MainActor = nullptr;
OBJ_tdst_GameObject* OBJ_gpst_SpecialActor = nullptr;

namespace {

// The float just below the largest one, used as "no speed limit".
const float kNoLimit = std::bit_cast<float>(0x7F7FFFF8u);


template <class T>
T* New() {
  return static_cast<T*>(MEM_AllocZeroed(sizeof(T)));
}

u32 MatrixCount(u32 identity) {
  return 1 + ((identity & OBJ_C_IdentityFlag_HasInitialPos) ? 1 : 0) +
         ((identity & OBJ_C_IdentityFlag_AnimRoot) ? 1 : 0);
}

u32 ExtraEntrySize(u32 identity) {
  return (identity & OBJ_C_IdentityFlag_MatrixRefs) ? sizeof(OBJ_tdst_MatrixRef) : sizeof(MATH_tdst_Matrix);
}

OBJ_tdst_Visual* NewVisual() {
  auto* visual = New<OBJ_tdst_Visual>();
  visual->ul_DrawMask = 0xFFFFFFFFu & OBJ_C_DefaultDrawMask;
  visual->uc_VisualFlags |= 0x08;
  return visual;
}

// Every game object alive: a word taken from script data stands for an
// object only when it names one of these.
std::unordered_set<u32>& LiveObjects() {
  static auto* live = new std::unordered_set<u32>();
  return *live;
}

// Frees every part the object holds and the record itself. Works on a
// partly built object too (absent parts are null).
void FreeObject(OBJ_tdst_GameObject* o, i32 bYield) {
  u32 id = o->ul_IdentityFlags;
  if (!(id & 0x8)) {
    MEM_Free(o->pst_Matrix.get());
    o->pst_Matrix = nullptr;
  }
  if (OBJ_tdst_BodyParts* body = o->pst_Body) {
    if ((id & OBJ_C_IdentityFlag_Visu) && !(id & OBJ_C_IdentityFlag_Anims)) {
      WOR_ReleaseVisual(static_cast<OBJ_tdst_Visual*>(body->pst_VisualOrAnim.get()));
    }
    if ((id & OBJ_C_IdentityFlag_Anims) && body->pst_VisualOrAnim) {
      ANI_Free(static_cast<ANI_tdst_Anim*>(body->pst_VisualOrAnim.get()), bYield);
    }
    body->pst_VisualOrAnim = nullptr;
    if (body->pst_Dyna) DYN_FreeDynamics(body->pst_Dyna);
    if (!(id & 0x8)) MEM_Free(body->pst_Hierarchy.get());
    if (OBJ_tdst_ExtraMatrices* extra = body->pst_ExtraMatrices) {
      MEM_Free(extra->p_Array.get());
      MEM_Free(extra);
    }
    MEM_Free(body);
    o->pst_Body = nullptr;
  }
  if (OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour) {
    if (id & OBJ_C_IdentityFlag_Group) GRP_ObjDetachGroup(o, bYield);
    if (beh->pst_AIInstance) {
      AI_FreeInstance(beh->pst_AIInstance, bYield);
      beh->pst_AIInstance = nullptr;
    }
    if (beh->pst_Events) EVE_FreeObjectEvents(o);
    // The waypoint link list goes with its object (and leaves the loader's
    // tables): the object's next load reads it anew.
    if ((id & OBJ_C_IdentityFlag_Links) && beh->pst_NetworkLinks) {
      OBJ_FreeNetworkLinks(beh->pst_NetworkLinks);
      beh->pst_NetworkLinks = nullptr;
    }
    // The light gained its reference when the object was activated after
    // its load (kind bit 0x04); an object never activated holds none.
    if ((id & OBJ_C_IdentityFlag_Lights) && beh->pst_Light && (o->uc_Kind & 0x04)) {
      GRO_Release(beh->pst_Light);
      beh->pst_Light = nullptr;
    }
    MEM_Free(beh->pst_ExtraData.get());
    if (beh->pst_Messages) AI_FreeMessageBox(beh->pst_Messages);
    delete beh->pst_WindReceiver.get();
    beh->pst_WindReceiver = nullptr;
    COL_FreeCollisionParts(o);
    // The modifiers go head first, each next taken before its modifier is
    // freed; the list is not unlinked piece by piece.
    MDF_tdst_Modifier* m = beh->pst_Modifiers.get();
    beh->pst_Modifiers = nullptr;
    for (i32 n = 0; m && n < MDF_C_MaxListWalk; ++n) {
      MDF_tdst_Modifier* next = m->pst_Next.get();
      MDF_Modifier_Delete(m);
      m = next;
    }
    if (beh->pst_Sound) {
      OBJ_tdst_SoundData* sound = beh->pst_Sound;
      SNDI_FreeSoundParam(&sound);
      beh->pst_Sound = sound;
    }
    MEM_Free(beh);
    o->pst_Behaviour = nullptr;
  }
  MEM_Free(o->pst_BV.get());
  // A later request for the same key must load the object anew, never get
  // this freed record back.
  LOA_ClearAddressInHandles(o);
  LOA_DeleteAddress(o);
  LiveObjects().erase(plat::PtrToWord(o));
  MEM_Free(o);
}

}  // namespace

OBJ_tdst_Visual* OBJ_pst_GetVisual(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) ||
      !o->pst_Body)
    return nullptr;
  return static_cast<OBJ_tdst_Visual*>(o->pst_Body->pst_VisualOrAnim.get());
}

ANI_tdst_Anim* OBJ_pst_GetAnim(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) || !o->pst_Body) return nullptr;
  return static_cast<ANI_tdst_Anim*>(o->pst_Body->pst_VisualOrAnim.get());
}

OBJ_tdst_Hierarchy* OBJ_pst_GetHierarchy(OBJ_tdst_GameObject* o) {
  if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || !o->pst_Body) return nullptr;
  return o->pst_Body->pst_Hierarchy;
}

bool OBJ_IsLiveObject(const void* object) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(object);
  return object && at <= 0xFFFFFFFFu && LiveObjects().count(static_cast<u32>(at)) != 0;
}

OBJ_tdst_BehaviourParts* OBJ_AllocBehaviourParts(OBJ_tdst_GameObject* object) {
  auto* beh = New<OBJ_tdst_BehaviourParts>();
  beh->uc_AIPriority = 127;
  beh->f_TimeFactor = 1.0f;
  object->pst_Behaviour = beh;
  return beh;
}

OBJ_tdst_BehaviourParts* OBJ_EnsureBehaviourParts(OBJ_tdst_GameObject* object) {
  if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)) {
    OBJ_AllocBehaviourParts(object);
    object->ul_IdentityFlags |= OBJ_C_IdentityFlag_ExtendedObject;
  }
  return object->pst_Behaviour;
}

OBJ_tdst_GameObject* OBJ_GameObject_Create(u32 identity) {
  auto* o = New<OBJ_tdst_GameObject>();
  LiveObjects().insert(plat::PtrToWord(o));
  o->ul_IdentityFlags = identity;
  o->w_BroadPhaseSlot = -1;
  o->uc_VisiCoef = 16;
  try {
    // The block is reserved at its largest size (global, initial and
    // animation-root matrices): a matrix added later never moves it, so the
    // references other objects keep to this object's matrices stay valid.
    u32 n = MatrixCount(identity);
    auto* m = static_cast<MATH_tdst_Matrix*>(MEM_AllocZeroed(OBJ_C_MatrixBlockSize * sizeof(MATH_tdst_Matrix)));
    o->pst_Matrix = m;
    for (u32 i = 0; i < n; ++i) MATH_SetIdentityMatrix(&m[i]);
    m[0].lType &= ~MATH_Ci_RotationOrScale;

    if (identity & OBJ_C_IdentityFlag_BaseObject) {
      auto* body = New<OBJ_tdst_BodyParts>();
      o->pst_Body = body;
      if (identity & OBJ_C_IdentityFlag_Visu) body->pst_VisualOrAnim = NewVisual();
      if (identity & OBJ_C_IdentityFlag_Anims) {
        // The animation part takes the visual's slot: an object carries one
        // of the two, so a visual made just before is given back.
        WOR_ReleaseVisual(static_cast<OBJ_tdst_Visual*>(body->pst_VisualOrAnim.get()));
        body->pst_VisualOrAnim = nullptr;
        body->pst_VisualOrAnim = ANI_Create();
        if (body->pst_VisualOrAnim && (identity & OBJ_C_IdentityFlag_AnimSecondary)) ANI_LayerInit(o);
      }
      if (identity & OBJ_C_IdentityFlag_Dyna) {
        DYN_tdst_Dynamics* dyna = DYN_CreateDynamics();
        body->pst_Dyna = dyna;
        if (dyna) DYN_InitDynamics(dyna, 0x80000041u, 1.0f, kNoLimit, kNoLimit, &MATH_gst_ZeroVector, &m[0].T);
      }
      if (identity & OBJ_C_IdentityFlag_Hierarchy) {
        auto* h = New<OBJ_tdst_Hierarchy>();
        MATH_SetIdentityMatrix(&h->st_LocalMatrix);
        body->pst_Hierarchy = h;
      }
      if (identity & OBJ_C_IdentityFlag_MatrixRefs) {
        identity |= OBJ_C_IdentityFlag_ExtraMatrices;
        o->ul_IdentityFlags = identity;
      }
      if (identity & OBJ_C_IdentityFlag_ExtraMatrices) body->pst_ExtraMatrices = New<OBJ_tdst_ExtraMatrices>();
    }

    o->pst_BV = static_cast<OBJ_tdst_BV*>(
        MEM_AllocZeroed((identity & OBJ_C_IdentityFlag_GeoBV) ? OBJ_C_BVLongSize : OBJ_C_BVShortSize));

    if (identity & OBJ_C_IdentityFlag_ExtendedObject) {
      OBJ_tdst_BehaviourParts* beh = OBJ_AllocBehaviourParts(o);
      if (identity & (OBJ_C_IdentityFlag_Cobs | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) {
        beh->pst_Collision = New<COL_tdst_CollisionParts>();
      }
      if (identity & OBJ_C_IdentityFlag_AI) {
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
        COL_CreateDetectionList(o);
      }
      if (identity & OBJ_C_IdentityFlag_Msg) beh->pst_Messages = AI_CreateMessageBox();
    }
  } catch (...) {
    // No partial object: what was built is given back.
    FreeObject(o, 0);
    throw;
  }
  return o;
}

void OBJ_SoundData_Create(P32<OBJ_tdst_SoundData>* slot) {
  auto* s = New<OBJ_tdst_SoundData>();
  s->l_Key = -1;
  s->f_Value1 = -1.0f;
  s->f_Value2 = -1.0f;
  *slot = s;
}

void OBJ_SoundData_Copy(const OBJ_tdst_SoundData* source, P32<OBJ_tdst_SoundData>* slot) {
  auto* s = New<OBJ_tdst_SoundData>();
  *s = *source;
  s->ul_Last = 0;
  *slot = s;
}

OBJ_tdst_GameObject* OBJ_GameObject_Duplicate(WOR_tdst_World* world, OBJ_tdst_GameObject* src, bool bActivate,
                                              bool bCopyInitialStatus, const MATH_tdst_Vector* position) {
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(src->ul_IdentityFlags | OBJ_C_IdentityFlag_Generated);
  try {
    o->uc_Marks = src->uc_Marks & static_cast<u8>(~OBJ_C_Mark_Merging);
    o->uc_UserFlags = src->uc_UserFlags;
    o->uc_VisiCoef = src->uc_VisiCoef;
    o->ul_StatusFlags = (o->ul_StatusFlags & 0xFF7F00FFu) | (src->ul_StatusFlags & 0x0080FF00u) | OBJ_C_StatusFlag_Ready;
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
    u32 copied = 0x1000000u | 0x2000000u | 0x80u;
    if (bCopyInitialStatus) copied |= OBJ_C_StatusFlag_InitDisabled | OBJ_C_StatusFlag_InitNotDisplayed;
    o->ul_StatusFlags = (o->ul_StatusFlags & ~copied) | (src->ul_StatusFlags & copied);
    const u32 id = o->ul_IdentityFlags;

    OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
    OBJ_tdst_BehaviourParts* sbeh = src->pst_Behaviour;
    if (beh && sbeh) {
      beh->uw_AIFlags = sbeh->uw_AIFlags;
      beh->w_LinkIndex1 = -1;
      beh->w_LinkIndex2 = -1;
    }

    // Matrices: the same block layout on both sides.
    u32 n = MatrixCount(id);
    for (u32 i = 0; i < n; ++i) {
      MATH_tdst_Matrix* m = &o->pst_Matrix.get()[i];
      *m = src->pst_Matrix.get()[i];
      if (position) {
        m->T = *position;
        m->lType |= MATH_Ci_Translation;
      }
    }

    OBJ_tdst_BodyParts* body = o->pst_Body;
    OBJ_tdst_BodyParts* sbody = src->pst_Body;
    if (body && sbody) {
      OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
      OBJ_tdst_Visual* svisual = OBJ_pst_GetVisual(src);
      if (visual && svisual) {
        *visual = *svisual;
        if (GRO_GetTypeOf(visual->pst_GraphicObject) == GRO_Cl_ParticleGenerator) visual->p_TypeExtra = nullptr;
        visual->pul_VertexColors = nullptr;
        if (const u32* colors = svisual->pul_VertexColors) {
          u32 size = (colors[0] + 1) * 4;
          auto* copy = static_cast<u32*>(MEM_AllocZeroed(size));
          std::memcpy(copy, colors, size);
          visual->pul_VertexColors = copy;
        }
        // The second-pass texture entry and the renderer's buffer are held
        // by both visuals now; the graphic object and the material gain
        // their references when the copy is activated.
        if (visual->pst_SharedLighting) {
          u32 key = *static_cast<const u32*>(visual->pst_SharedLighting.get());
          GRO_SecondPassTextureGet(key, false, true, true);
        }
        if (visual->pst_VertexBuffer) PCVertexBuffer_AddRef(visual->pst_VertexBuffer.get());
        visual->uc_VisualFlags |= OBJ_C_VisualFlag_Uncounted;
      }
      if (body->pst_Hierarchy && sbody->pst_Hierarchy) *body->pst_Hierarchy = *sbody->pst_Hierarchy;
      OBJ_tdst_ExtraMatrices* extra = body->pst_ExtraMatrices;
      OBJ_tdst_ExtraMatrices* sextra = sbody->pst_ExtraMatrices;
      if (extra && sextra && sextra->p_Array) {
        u32 size = sextra->ul_Count * ExtraEntrySize(src->ul_IdentityFlags);
        void* array = MEM_AllocZeroed(size);
        std::memcpy(array, sextra->p_Array.get(), size);
        extra->p_Array = array;
        extra->ul_Count = sextra->ul_Count;
      }
    }
    if (beh && sbeh && (id & OBJ_C_IdentityFlag_Group)) beh->pst_Group = sbeh->pst_Group;

    OBJ_BV_Copy(src, o);
    if (beh && sbeh) {
      beh->uw_InitBehaviourFlags = sbeh->uw_InitBehaviourFlags;
      beh->uc_AIPriority = sbeh->uc_AIPriority;
      MDF_DuplicateModifiers(o, sbeh->pst_Modifiers);
    }
    if (OBJ_pst_GetAnim(src)) ANI_Duplicate(world, o, src);
    if (beh && sbeh) {
      if (id & OBJ_C_IdentityFlag_AI) AI_CopyInstance(src, o);
      if (id & OBJ_C_IdentityFlag_Events) EVE_DuplicateEvents(src, o);
      if ((id & OBJ_C_IdentityFlag_Sound) && sbeh->pst_Sound) OBJ_SoundData_Copy(sbeh->pst_Sound, &beh->pst_Sound);
      if (id & OBJ_C_IdentityFlag_Lights) beh->pst_Light = sbeh->pst_Light;
      if (id & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) COL_DuplicateZoneSet(o, src);
      if (id & OBJ_C_IdentityFlag_Cobs) COL_DuplicateCobSet(o, src);
      if ((id & OBJ_C_IdentityFlag_ExtraData) && sbeh->pst_ExtraData) {
        auto* data = New<OBJ_tdst_ExtraData>();
        *data = *sbeh->pst_ExtraData;
        beh->pst_ExtraData = data;
      }
    }
  } catch (...) {
    FreeObject(o, 0);
    throw;
  }
  if (bActivate) WOR_ActivateLoadedObject(world, o, true);
  VCR_AddObject(o);
  return o;
}

namespace {

// The first steps of a removal: a generated object's visual, and every
// visual of a removal nested in such a removal, is released a few displayed
// frames later; the actor slots forget the object. True when this removal
// set the nested-removal deferral (it clears it at its end).
bool BeginRemoval(OBJ_tdst_GameObject* object) {
  bool ownsDeferral = false;
  if (WOR_gb_DeferGraphicsRelease &&
      (WOR_gb_RemovalDefers || (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))) {
    WOR_QueueGraphicsRelease(object);
    if (!WOR_gb_RemovalDefers) {
      WOR_gb_RemovalDefers = 1;
      ownsDeferral = true;
    }
  }
  if (object == OBJ_gpst_MainActor) OBJ_gpst_MainActor = nullptr;
  else if (object == OBJ_gpst_SpecialActor) OBJ_gpst_SpecialActor = nullptr;
  return ownsDeferral;
}

// The removal reflex (event 6), which may not hand control to the main
// thread.
void RunRemovalReflex(OBJ_tdst_GameObject* object) {
  u8 yieldAllowed = 0;
  if (WOR_gpst_Loader) {
    yieldAllowed = WOR_gpst_Loader->b_YieldAllowed;
    WOR_gpst_Loader->b_YieldAllowed = 0;
  }
  AI_RunReflex(object, 6);
  if (WOR_gpst_Loader) WOR_gpst_Loader->b_YieldAllowed = yieldAllowed;
}

void FinishRemoval(OBJ_tdst_GameObject* object, i32 bYield, bool ownsDeferral);

}  // namespace

void OBJ_GameObject_Remove(OBJ_tdst_GameObject* object, i32 bYield) {
  if (!object) return;
  const bool ownsDeferral = BeginRemoval(object);
  RunRemovalReflex(object);
  FinishRemoval(object, bYield, ownsDeferral);
}

void OBJ_RunRemovalReflex(OBJ_tdst_GameObject* object) {
  if (!object) return;
  const bool ownsDeferral = BeginRemoval(object);
  RunRemovalReflex(object);
  if (ownsDeferral) WOR_gb_RemovalDefers = 0;
}

void OBJ_GameObject_RemoveAfterReflex(OBJ_tdst_GameObject* object, i32 bYield) {
  if (!object) return;
  FinishRemoval(object, bYield, BeginRemoval(object));
}

namespace {

// Everything after the removal reflex: what keeps the object lets go of it,
// then its parts and the record are freed.
void FinishRemoval(OBJ_tdst_GameObject* object, i32 bYield, bool ownsDeferral) {
  const bool canYield = bYield && WOR_gpst_Loader;
  auto step = [canYield](i32 n) {
    if (canYield) cLoader::YieldToLoader("OBJ_GameObject_Remove", n, 0);
  };
  step(0);
  AI_PurgeDelayedMessages(object);
  AI_SectorRemoveObject(object);
  COL_RemoveObjectReports(object, WOR_gpst_CurrentWorld);
  GRO_SecondPassForget(object);
  step(1);
  if (SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled) CVoiceManager::GetInstance()->RemoveObjectLines(object);
  // Custom bits that make the time recorder keep an entry for the object.
  if (object->pst_Behaviour && (object->pst_Behaviour->uw_AIFlags & 0xFFE3u)) VCR_RemoveObject(object);
  step(2);
  SNDI_StopObjectSounds(object, 1);
  SNDI_StopObjectSounds(object, 2);
  AI_ReleaseObjectRefs(object);
  PCMenu_ForgetObject(object);
  // Nothing that outlives the object keeps it: the effects it owns end, the
  // effects, modifiers, off-screen entries and the listener that point at
  // it let go of it.
  GFX_ForgetObject(object);
  MDF_ForgetObject(object);
  PCOffscreenTarget::Get().Forget(object);
  CSoundListener::GetInstance()->ForgetObject(object);
  // The event player's current objects outlive a frame (the next player
  // starts from them): they must not name a freed object.
  if (EVE_gpst_CurrentGO == object) EVE_gpst_CurrentGO = nullptr;
  if (EVE_gpst_CurrentOwner == object) EVE_gpst_CurrentOwner = nullptr;
  step(3);
  FreeObject(object, bYield);
  if (ownsDeferral) WOR_gb_RemovalDefers = 0;
}

}  // namespace

void OBJ_SetExtraMatrixCount(OBJ_tdst_GameObject* object, u32 count, bool bReferences) {
  if (!object) return;
  if ((object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrices) && object->pst_Body &&
      object->pst_Body->pst_ExtraMatrices && object->pst_Body->pst_ExtraMatrices->p_Array) {
    OBJ_tdst_ExtraMatrices* extra = object->pst_Body->pst_ExtraMatrices;
    MEM_Free(extra->p_Array.get());
    extra->p_Array = nullptr;
    extra->ul_Count = 0;
    object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_MatrixRefs;
  }
  u32 wanted = object->ul_IdentityFlags | OBJ_C_IdentityFlag_ExtraMatrices;
  if (bReferences) wanted |= OBJ_C_IdentityFlag_MatrixRefs;
  OBJ_ChangeIdentityFlags(object, wanted, 0xFFFFFFFFu);
  if (!object->pst_Body || !object->pst_Body->pst_ExtraMatrices) return;
  OBJ_tdst_ExtraMatrices* extra = object->pst_Body->pst_ExtraMatrices;
  u32 size = bReferences ? sizeof(OBJ_tdst_MatrixRef) : sizeof(MATH_tdst_Matrix);
  extra->p_Array = count ? MEM_AllocZeroed(count * size) : nullptr;
  extra->ul_Count = count;
}

GRO_tdst_Object* OBJ_GetGraphicObject(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(object);
  return visual ? visual->pst_GraphicObject.get() : nullptr;
}

i32 OBJ_HasFather(OBJ_tdst_GameObject* object) {
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  return (h && h->pst_Father) ? 1 : 0;
}

i32 OBJ_IsFrameMarkSet(OBJ_tdst_GameObject* object, u32 passCounter, u8 mark) {
  if (!object) return 0;
  bool set = (object->uc_Marks & mark) != 0;
  return (passCounter & 1) ? !set : set;
}

void OBJ_SetFrameMark(OBJ_tdst_GameObject* object, u32 passCounter, u8 mark) {
  if (!object) return;
  if (passCounter & 1) object->uc_Marks &= static_cast<u8>(~mark);
  else object->uc_Marks |= mark;
}

void OBJ_SetMarkBits(OBJ_tdst_GameObject* object, u32 value, u8 bits) {
  if (!object) return;
  if (value & 1) object->uc_Marks |= bits;
  else object->uc_Marks &= static_cast<u8>(~bits);
}

OBJ_tdst_GameObject* OBJ_GetBoneOwner(OBJ_tdst_GameObject* object) {
  constexpr u32 kBoneChild = OBJ_C_IdentityFlag_Hierarchy | OBJ_C_IdentityFlag_Bone;
  while (object && (object->ul_IdentityFlags & kBoneChild) == kBoneChild) {
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
    if (!h || !h->pst_Father) break;
    object = h->pst_Father;
  }
  return object;
}

void OBJ_JoinWorldOf(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other) {
  if (!object || !other || !other->pst_World || other->pst_World == object->pst_World) return;
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated) {
    if (object->pst_World) WOR_RemoveFromAllObjects(object->pst_World, object);
    WOR_AddToAllObjects(other->pst_World, object);
  }
  if (object == OBJ_gpst_MainActor) WOR_ForgetPendingPortal();
  object->pst_World = other->pst_World;
}
