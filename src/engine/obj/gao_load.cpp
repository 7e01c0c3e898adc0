// Reading game objects from their ".gao" files.
#include "engine/obj/gao_load.h"

#include <bit>
#include <cstring>

#include "ai/interp/ai.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loa_memory.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "collision/col/col.h"
#include "engine/act/act.h"
#include "engine/ani/ani.h"
#include "engine/eve/eve.h"
#include "engine/obj/wind_receiver.h"
#include "gfx/gro/gro.h"
#include "gfx/geo/geo_pc.h"
#include "gfx/light/light.h"
#include "gfx/pcrender/pc_render.h"
#include "modifiers/mdf/mdf.h"

// Set by OBJ_LoadGaoFile as soon as the object exists and before its parts are read. It is not
// cleared when the load ends, so outside a load it still names the last object read.
OBJ_tdst_GameObject* OBJ_gpst_LoadingObject = nullptr;

namespace {

// Passed to cursor reads of fields that the speed-mode stream leaves out. Such a read must stay in
// the sequence, since the other stream still holds the bytes.
constexpr u32 kAbsent = LOA_kAbsentInStream;
constexpr u32 kNone = 0xFFFFFFFFu;

template <class T>
T* NewArray(u32 n) {
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(n * sizeof(T))));
}


// Graphic objects and materials whose key the bigfile does not place are
// left null without a request.
void RequestGraphic(u32 key, P32<GRO_tdst_Object>* slot) {
  if (key == kNone || BIG_KeyToPos(key) == kNone) {
    *slot = nullptr;
    return;
  }
  LOA_AddRequest(key, LOA_Slot(slot), GRO_Load, LOA_kMustExist);
}

// With a null slot the request is still queued, only without a place for the result. Callers use
// this when the file names an object but the part that would hold it is missing.
void RequestObject(u32 key, P32<OBJ_tdst_GameObject>* slot) {
  LOA_AddRequest(key, slot ? LOA_Slot(slot) : nullptr, OBJ_LoadGaoFile, LOA_kMustExist);
}

// A visual that an object file holds but the object cannot keep (the
// animation part took the slot): its record is read past, its graphic
// object and material are not requested, and what reading it made (vertex
// colours, the shared lighting reference, the renderer buffer) is given
// back at once.
OBJ_tdst_Visual g_DiscardedVisual;
// Read by OBJ_ReadVisual, and true only while ReadDiscardedVisual is calling it.
bool g_Discarding = false;

// The extras must be released before the record is reset, because the reset wipes the pointers to
// them.
void ReadDiscardedVisual(LOA_tdst_Cursor* c, u32 version) {
  g_Discarding = true;
  OBJ_ReadVisual(c, &g_DiscardedVisual, version);
  g_Discarding = false;
  OBJ_VisualFreeExtras(&g_DiscardedVisual);
  g_DiscardedVisual = OBJ_tdst_Visual{};
}

// Each link of the chain may be null, depending on the parts the object was created with.
bool HasDetectionList(OBJ_tdst_GameObject* o) {
  OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
  return beh && beh->pst_Collision && beh->pst_Collision->pst_OverlapList;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cursor.

// ---------------------------------------------------------------------------
// Visual records.

void OBJ_ReadName(LOA_tdst_Cursor* c, OBJ_tdst_GameObject*) {
  u32 n = c->U32();
  c->Skip(n);
}

// The fields are read strictly in file order, and the version decides which ones exist. Every
// field present must be consumed even when its value is dropped, or all that follows in the object
// file would be read from the wrong place.
void OBJ_ReadVisual(LOA_tdst_Cursor* c, OBJ_tdst_Visual* v, u32 version) {
  const u32 graphicKey = c->U32();
  const u32 materialKey = c->U32();
  if (!g_Discarding) {
    RequestGraphic(graphicKey, &v->pst_GraphicObject);
    RequestGraphic(materialKey, &v->pst_Material);
  }
  // The object's activation takes the references.
  v->uc_VisualFlags |= OBJ_C_VisualFlag_Uncounted;
  u32 mask = c->U32();
  // Bits that files of these older versions must not switch on are cleared, whatever the file
  // holds. A version 8 file loses both groups, a version 9 file only the second.
  if (version < 9) mask &= ~0x100000u;
  if (version < 10) mask &= ~(0x200u | 0x40000u | 0x80000u);
  v->uc_DrawOrderFlags = version >= 3 ? c->U8() : 0;
  v->uc_VisualByte = version >= 5 ? c->U8() : 0;

  u32 option = c->U32();
  u8 low = static_cast<u8>(option);
  // The level is the signed low byte, with 0xFF standing for 0. Values above 10 wrap down by 16:
  // 10 stays 10, 11 becomes -5 and 15 becomes -1. Bytes from 0x80 to 0xFE are already negative and
  // stay as they are.
  i8 level = low == 0xFF ? 0 : static_cast<i8>(low);
  if (level > 10) level = static_cast<i8>(level - 16);
  v->c_Level = level;
  bool hasSkipped = true, hasLighting = true, hasRef1 = true, hasRef2 = true;
  // Before version 4 the option word tells which of the later blocks the file lacks; a set bit
  // means absent. From version 4 on all of them are present and only the low byte of the word
  // counts.
  if (version < 4) {
    hasSkipped = !(option & 0x100);
    hasLighting = !(option & 0x200);
    hasRef1 = !(option & 0x400);
    hasRef2 = !(option & 0x2000);
    if (option & 0x800) mask &= ~0x70000000u;
    // This toggles instead of setting: a bit of the constant that is on in the mask goes off, and
    // the reverse.
    if (option & 0x1000) mask ^= 0x02C1A800u;
  }
  v->ul_DrawMask = mask;

  u32 colours = c->U32();
  if (colours) {
    // Checked before the allocation, so a damaged count cannot ask for more memory than the file
    // could fill.
    if (colours > c->Left() / 4) {
      c->b_Bad = true;
    } else {
      // The block carries its own length in word 0, with the colours after it: three colours make
      // four words, {3, c0, c1, c2}.
      u32* block = NewArray<u32>(colours + 1);
      block[0] = colours;
      for (u32 i = 0; i < colours; ++i) block[i + 1] = c->U32();
      v->pul_VertexColors = block;
    }
  }

  // A first word of 1 announces two more words, which are read past. After another value the next
  // field follows at once.
  if (hasSkipped && c->U32(kAbsent) == 1) {
    c->U32(kAbsent);
    c->U32(kAbsent);
  }

  if (hasLighting) {
    c->U32();
    u32 lighting = c->U32();
    // A truncated record reads as zeros: no entry is taken for it.
    if (lighting == kNone || c->b_Bad) {
      v->ul_LightingWord = 0;
      v->pst_SharedLighting = nullptr;
    } else {
      // A discarded visual takes no lighting entry, but the blocks below are still read past for
      // it.
      v->pst_SharedLighting = g_Discarding ? nullptr : GRO_SecondPassTextureGet(lighting, true, true, false);
      // Outside speed mode the lighting data follows inline as counted blocks of 24-byte records,
      // which are skipped. Because m is checked against the bytes left, m * 24 cannot overflow.
      if (!LOA_IsSpeedMode()) {
        u32 blocks = c->U32();
        for (u32 i = 0; i < blocks && !c->b_Bad; ++i) {
          u32 m = c->U32();
          if (m > c->Left() / 24) {
            c->b_Bad = true;
            break;
          }
          c->Skip(m * 24);
        }
      }
    }
  }
  // For a discarded visual the key is consumed and the object still requested, but no slot
  // receives it.
  if (hasRef1) RequestObject(c->U32(), g_Discarding ? nullptr : &v->pst_RefObject1);
  if (hasRef2) RequestObject(c->U32(), g_Discarding ? nullptr : &v->pst_RefObject2);
  if (version >= 4 && version < 7) c->Skip(2);
  if (version >= 7) {
    c->U32(kAbsent);
    c->U32(kAbsent);
    // Of these four words only the third is kept; it goes to the second-stream reader along with
    // the cursor, which by then stands behind all four.
    u32 bufferKey = c->U32(kAbsent);
    c->U32(kAbsent);
    GRO_VisualLoadSecondStream(v, c, bufferKey);
  }
}

// ---------------------------------------------------------------------------
// Object files.

namespace {

void ReadStatus(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o) {
  u32 word = c->U32();
  // Only the bits covered by the two masks are taken from the file; the remaining runtime bits
  // start clear.
  u32 status = (word & OBJ_C_GaoStatusMask) | (word & OBJ_C_StatusFlag_FileBits);
  // The detection bit follows the list the object really has, not what the file says. The parts
  // must therefore exist before the status is read.
  if (HasDetectionList(o))
    status |= OBJ_C_StatusFlag_Detection;
  else
    status &= ~OBJ_C_StatusFlag_Detection;
  // The two initial-state bits are copied into their live counterparts, so the object starts out
  // hidden or disabled.
  if (word & OBJ_C_StatusFlag_InitNotDisplayed) status |= OBJ_C_StatusFlag_NotDisplayed;
  if (word & OBJ_C_StatusFlag_InitDisabled) status |= OBJ_C_StatusFlag_Disabled;
  o->ul_StatusFlags = status;
  // An object that must keep detection but has no list yet gets one here, after its flags are
  // stored, since the creation call works on the object itself.
  if (!(status & OBJ_C_StatusFlag_Detection) && (status & OBJ_C_StatusFlag_KeepDetection)) {
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
    COL_CreateDetectionList(o);
  }
}

// The identity bits tell which sections the file holds, in this fixed order. A section whose part
// is missing from the object is still read, into scratch storage or null slots, so that the next
// one starts at the right byte.
void ReadBodyItems(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o, u32 id, u32 version) {
  OBJ_tdst_BodyParts* body = o->pst_Body;
  if (id & OBJ_C_IdentityFlag_Visu) {
    OBJ_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    if (visual) {
      OBJ_ReadVisual(c, visual, version);
    } else {
      ReadDiscardedVisual(c, version);
    }
  }
  if (id & OBJ_C_IdentityFlag_Hierarchy) {
    OBJ_tdst_Hierarchy* h = body ? body->pst_Hierarchy.get() : nullptr;
    u32 father = c->U32();
    // One key fills two slots: the father in force now and the one that restoring the initial
    // position goes back to.
    RequestObject(father, h ? &h->pst_InitialFather : nullptr);
    RequestObject(father, h ? &h->pst_Father : nullptr);
    MATH_tdst_Matrix scratch;
    c->Matrix(h ? &h->st_LocalMatrix : &scratch);
  }
  if (id & OBJ_C_IdentityFlag_Anims) {
    ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o);
    u32 animKey = c->U32();
    u32 shapeKey = c->U32();
    u32 skeletonKey = c->U32();
    if (anim) ANI_SetLoadKeys(anim, animKey, shapeKey, skeletonKey);
    if (version >= 2) {
      u32 count = c->U32();
      // Each bone slot takes at least its presence word, which bounds the count before the array
      // is allocated.
      if (count > c->Left() / 4) {
        c->b_Bad = true;
      } else {
        P32<OBJ_tdst_Visual>* array = anim && count ? NewArray<P32<OBJ_tdst_Visual>>(count) : nullptr;
        for (u32 i = 0; i < count && !c->b_Bad; ++i) {
          // A zero word marks a bone without a visual. It has no record in the file, and its array
          // entry stays null so that later indices do not shift.
          if (!c->U32()) continue;
          if (array) {
            auto* v = NewArray<OBJ_tdst_Visual>(1);
            OBJ_ReadVisual(c, v, version);
            array[i] = v;
          } else {
            ReadDiscardedVisual(c, version);
          }
        }
        if (anim) ANI_SetBoneVisuals(anim, count, array);
      }
    }
    u32 kit = c->U32();
    LOA_AddRequest(kit, anim ? ANI_GetActionKitSlot(anim) : nullptr, ACT_LoadActionKit, LOA_kMustExist);
  }
  if (id & OBJ_C_IdentityFlag_ExtraMatrices) {
    OBJ_tdst_ExtraMatrices* extra = body ? body->pst_ExtraMatrices.get() : nullptr;
    u32 count = c->U32();
    // With nowhere to store the matrices the section is not read past; the cursor is marked bad
    // and the load is reported as truncated.
    if (!extra) {
      c->b_Bad = true;
      return;
    }
    // The count stays 0 until the array is filled and attached, so the early returns below leave
    // an empty set and never a count without its array.
    extra->ul_Count = 0;
    if (!count) return;
    if (id & OBJ_C_IdentityFlag_MatrixRefs) {
      if (count > c->Left() / 8) {
        c->b_Bad = true;
        return;
      }
      auto* refs = NewArray<OBJ_tdst_MatrixRef>(count);
      for (u32 i = 0; i < count; ++i) {
        RequestObject(c->U32(), &refs[i].pst_Object);
        refs[i].l_Index = static_cast<i32>(c->U32());
      }
      extra->p_Array = refs;
    } else {
      // Outside speed mode each matrix is followed by 64 more bytes, which the loop skips.
      u32 entry = LOA_kMatrixSize + (LOA_IsSpeedMode() ? 0 : 64);
      if (count > c->Left() / entry) {
        c->b_Bad = true;
        return;
      }
      auto* matrices = NewArray<MATH_tdst_Matrix>(count);
      for (u32 i = 0; i < count; ++i) {
        c->Matrix(&matrices[i]);
        c->Skip(64, kAbsent);
      }
      extra->p_Array = matrices;
    }
    extra->ul_Count = count;
  }
}

void ReadBehaviourItems(LOA_tdst_Cursor* c, OBJ_tdst_GameObject* o, u32 id, u32 version) {
  OBJ_tdst_BehaviourParts* beh = o->pst_Behaviour;
  if (!beh) {
    c->b_Bad = true;
    return;
  }
  u32 group = c->U32();
  if ((id & OBJ_C_IdentityFlag_Group) && group != 0)
    LOA_AddRequest(group, &beh->pst_Group, GRP_LoadGroup, LOA_kMustExist);
  u32 modifiers = c->U32();
  beh->ul_BehaviourWord = c->U32();
  beh->ul_DrawDistance = c->U32();
  // The word has to be read to keep the cursor in step, but the object starts with 0 whatever the
  // file holds.
  beh->ul_DrawDistance = 0;
  c->Skip(20, kAbsent);
  beh->uw_InitBehaviourFlags = c->U16();
  beh->uw_BehaviourFlags = beh->uw_InitBehaviourFlags;
  c->Skip(2, kAbsent);
  beh->uc_AIPriority = c->U8();
  beh->uc_BehaviourByte = c->U8();
  u16 aiFlags = c->U16();
  // Bit 0x08 is dropped for all files, 0x02 before version 6 and 0x01 before version 8. A stored
  // 0x0F becomes 0x04 in version 5, 0x06 in version 7 and 0x07 from version 8 on.
  aiFlags &= ~0x08;
  if (version < 6) aiFlags &= ~0x02;
  if (version < 8) aiFlags &= ~0x01;
  beh->uw_AIFlags = aiFlags;
  beh->w_LinkIndex1 = -1;
  beh->w_LinkIndex2 = -1;

  if (id & OBJ_C_IdentityFlag_AI) LOA_AddRequest(c->U32(), LOA_Slot(&beh->pst_AIInstance), AI_LoadInstance, 0x11);
  if (id & OBJ_C_IdentityFlag_Events) {
    u32 key = c->U32();
    // Both 0 and all ones mean that there is no track list, and then no events data is created.
    if (key != 0 && key != kNone) {
      EVE_tdst_ObjectEvents* events = EVE_CreateObjectEvents(o);
      // The track-list pointer is the first word of the events data; the
      // empty list of a new events data gives way to the loaded one.
      P32<void>* list = reinterpret_cast<P32<void>*>(events);
      if (events) {
        beh->pst_Events = events;
        if (*list) EVE_ReleaseListTracks(static_cast<EVE_tdst_ListTracks*>(list->get()));
        *list = nullptr;
      }
      LOA_AddRequest(key, list, EVE_LoadListTracks, LOA_kMustExist);
    }
  }
  if (id & OBJ_C_IdentityFlag_Reserved27) c->U32();
  if (id & OBJ_C_IdentityFlag_Sound) {
    u32 size = c->U32();
    u32 words[3] = {c->U32(), c->U32(), c->U32()};
    OBJ_SoundData_Create(&beh->pst_Sound);
    OBJ_tdst_SoundData* s = beh->pst_Sound;
    s->l_Key = static_cast<i32>(words[0]);
    s->ul_Word1 = words[1];
    s->ul_Word2 = words[2];
    // The size word tells whether two floats follow the three words. With a smaller size they keep
    // the values they were created with.
    if (size >= 16) {
      s->f_Value1 = std::bit_cast<float>(c->U32());
      s->f_Value2 = std::bit_cast<float>(c->U32());
    }
  }
  if (id & OBJ_C_IdentityFlag_Links)
    LOA_AddRequest(c->U32(), LOA_Slot(&beh->pst_NetworkLinks), OBJ_LoadNetworkLinks, LOA_kMustExist);
  if (id & OBJ_C_IdentityFlag_Lights) LOA_AddRequest(c->U32(), LOA_Slot(&beh->pst_Light), GRO_Load, LOA_kMustExist);
  if (id & OBJ_C_IdentityFlag_ExtraData) {
    c->U32();
    auto* extra = NewArray<OBJ_tdst_ExtraData>(1);
    for (u32& w : extra->aul_Head) w = c->U32();
    for (MATH_tdst_Vector& v : extra->ast_Vectors) c->Vector(&v);
    for (u32& w : extra->aul_Tail) w = c->U32();
    // Word 19 takes word 20 (counted from 1 over the 22 words).
    extra->aul_Tail[7] = extra->aul_Tail[8];
    // A block the object already owns is freed before the new one replaces it.
    MEM_Free(beh->pst_ExtraData.get());
    beh->pst_ExtraData = extra;
  }
  if (modifiers && c->Has(4)) {
    // The chain is parsed through a cursor of its own, so ours moves only once the length used has
    // been checked. The chain is followed by 4 more bytes: 40 bytes used move the cursor by 44.
    // Has(4) above keeps Left() - 4 from going below zero.
    LOA_tdst_Cursor chain{c->pc_Cur, c->pc_End, false};
    u32 used = MDF_LoadModifierChain(&beh->pst_Modifiers, &chain, 1, o);
    if (chain.b_Bad || used > c->Left() - 4) {
      c->b_Bad = true;
    } else {
      c->pc_Cur += used + 4;
    }
  }
  // The caller has to set uc_Kind before it comes here. Bit 0x10 wins when both are set, and only
  // that kind has words in the file, the second being the key of its target.
  if (o->uc_Kind & 0x10) {
    c->U32();
    u32 target = c->U32();
    auto* receiver = new OBJ_WindReceiverSingle();
    beh->pst_WindReceiver = receiver;
    RequestObject(target, &receiver->pst_Target);
  } else if (o->uc_Kind & 0x20) {
    beh->pst_WindReceiver = new OBJ_WindReceiverDouble();
  }
}

}  // namespace

// The identity word decides which parts the object is created with, and the same bits then tell
// which sections follow. A bad tag or header returns null; a file that ends later still gives an
// object, with the missing fields read as zeros and an error logged.
void* OBJ_LoadGaoFile(u32 position) {
  u32 length = 0;
  u8* shared = BIG_ReadFile(position, &length, 1);
  if (!shared || length < 4 || std::memcmp(shared, ".gao", 4) != 0) return nullptr;
  // Nested readers (vertex buffer files, lighting records) may reuse the
  // shared read buffer: work on a copy.
  u8* data = static_cast<u8*>(LOA_MemAlloc(length));
  std::memcpy(data, shared, length);
  LOA_tdst_Cursor c{data + 4, data + length, false};

  u32 version = c.U32();
  if (version > OBJ_C_GaoVersion) {
    ERR_AssertFailed(1, "OBJload", 850, "ulGaoVersion <= 10",
                     "The gao file format is newer than supported by this version of the editor", nullptr, 1);
  }
  c.Skip(4);
  u32 id = c.U32();
  if (c.b_Bad) {
    LOG_Printf("[Error] OBJ_LoadGaoFile() - truncated object file (%08x)\n", position);
    LOA_MemFree(data);
    return nullptr;
  }
  // From here on the object exists and requests may point into it, so later errors are logged but
  // no longer abandon the load.
  OBJ_tdst_GameObject* o = OBJ_GameObject_Create(id);
  OBJ_gpst_LoadingObject = o;

  // The name sits here from version 2 on and at the very end in version 1; version 0 has none.
  if (version >= 2) OBJ_ReadName(&c, o);
  ReadStatus(&c, o);
  o->uc_Kind = c.U8() & 0xF0;
  u8 visi = c.U8();
  // A stored 0 stands for the default of 16.
  o->uc_VisiCoef = visi ? visi : 16;
  c.Skip(2, kAbsent);
  o->uc_Fade = c.U8();
  o->uc_Misc = c.U8();
  o->uc_UserFlags = c.U8();
  u8 marks = c.U8();
  // Bits 2 and 3 are kept and copied down to bits 0 and 1; the rest is dropped. 0x08 gives 0x0A,
  // and 0x0C gives 0x0F.
  o->uc_Marks = static_cast<u8>((marks & 0x0C) | ((marks >> 2) & 0x03));

  MATH_tdst_Matrix* global = OBJ_pst_GetAbsoluteMatrix(o);
  c.Matrix(global);
  // The type must be worked out before the copy below, so that the initial matrix gets the same
  // one.
  MATH_UpdateMatrixType(global);
  if (MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o)) *initial = *global;
  c.Skip(4, kAbsent);

  OBJ_tdst_BV* bv = o->pst_BV;
  c.Vector(&bv->st_BoxMin);
  c.Vector(&bv->st_BoxMax);
  // The working bounds start as the box from the file.
  bv->st_Min = bv->st_BoxMin;
  bv->st_Max = bv->st_BoxMax;
  if (id & OBJ_C_IdentityFlag_GeoBV) {
    c.Vector(&bv->st_GeoMin);
    c.Vector(&bv->st_GeoMax);
  }

  if (id & OBJ_C_IdentityFlag_BaseObject) ReadBodyItems(&c, o, id, version);
  if (id & OBJ_C_IdentityFlag_ExtendedObject) ReadBehaviourItems(&c, o, id, version);

  COL_tdst_CollisionParts* col = o->pst_Behaviour ? o->pst_Behaviour->pst_Collision.get() : nullptr;
  // One key serves both zone bits. It is consumed even when the object has no collision part, so
  // that the Cobs key after it is read from the right place.
  if (id & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
    LOA_AddRequest(c.U32(), col ? LOA_Slot(&col->pst_Zones) : nullptr, COL_LoadZoneSet,
                   LOA_kMustExist | LOA_kCallWhenLoaded);
  if (id & OBJ_C_IdentityFlag_Cobs) {
    LOA_AddRequest(c.U32(), col ? LOA_Slot(&col->pst_Cobs) : nullptr, COL_LoadCobSet, 0x11 | LOA_kCallWhenLoaded);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_HasCobs;
  }
  if (version == 1) OBJ_ReadName(&c, o);

  if (c.b_Bad) LOG_Printf("[Error] OBJ_LoadGaoFile() - truncated object file (%08x)\n", position);
  LOA_MemFree(data);
  return o;
}
