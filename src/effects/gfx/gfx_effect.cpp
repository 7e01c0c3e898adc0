// The effect manager's records and lists: creation by type, lookup by key,
// destruction, flags, material and parameters.
#include "effects/gfx/gfx_effect.h"

#include <bit>
#include <cstring>

#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "engine/world/world.h"

// Links heap-allocated effect records into singly linked lists and reaches their type-specific
// data through the rows of GFX_gast_Types. A creation call settles on a key, has the type build
// its data, then wraps that in a record and links it. Parameter calls go from key to record, from
// id to table entry, and from the entry's offset to a field or to the type's setter. They share
// GFX_gpst_LastFound, a one-entry cache that must be cleared before a record is freed, as
// GFX_Remove and GFX_DestroyList do.
const float GFX_Cf_EndlessLife = std::bit_cast<float>(0x7F7FFFF8u);

u16 GFX_guw_NextKey = GFX_Cuw_FirstDynamicKey;
u16 GFX_guw_NextLateKey = GFX_Cuw_FirstLateKey;
GFX_tdst_Effect* GFX_gpst_LastFound = nullptr;
GFX_tdst_Effect** GFX_gppst_DrawnList = nullptr;

namespace {

// The data record of a type, or null when the type cannot be created at all.
void* CreateData(i32 type, OBJ_tdst_GameObject* owner) {
  if (type < 1 || type > 26) return nullptr;
  const GFX_tdst_Type& t = GFX_gast_Types[type];
  if (t.e_Keys == GFX_C_Keys_None || !t.pfn_Create) return nullptr;
  return t.pfn_Create(owner);
}

bool TypeTakesKeys(i32 type, bool fixedList) {
  if (type < 1 || type > 26) return false;
  const GFX_tde_TypeKeys keys = GFX_gast_Types[type].e_Keys;
  return keys == GFX_C_Keys_All || (fixedList && keys == GFX_C_Keys_Fixed);
}

// Takes over data, which GFX_DestroyEffect later frees with the record. The caller must have
// checked type, since it indexes the table, and must link the result.
GFX_tdst_Effect* NewEffect(i32 type, u16 key, void* data, OBJ_tdst_GameObject* owner) {
  auto* e = static_cast<GFX_tdst_Effect*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(GFX_tdst_Effect)));
  std::memset(static_cast<void*>(e), 0, sizeof *e);
  e->c_Type = static_cast<u8>(type);
  e->uw_Flags = GFX_gast_Types[type].uw_InitialFlags;
  e->uw_Key = key;
  e->p_Data = data;
  e->pst_Material = nullptr;
  e->pst_Owner = owner;
  e->pst_Next = nullptr;
  // The value is so close to the largest float that subtracting an ordinary frame time rounds back
  // to it, so the ageing in GFX_DrawList does not wear it down.
  e->f_LifeTime = GFX_Cf_EndlessLife;
  GFX_gpst_LastFound = e;
  return e;
}

void PrepareSharedObject() {
  if (!GFX_gpst_SharedObject) GFX_PrepareSharedGeometry(4, 4, 1, 2, 1);
}

// The parameter entry of an id, or null when the id is outside the type's
// range of that kind.
const GFX_tdst_ParamEntry* EntryOf(const GFX_tdst_Effect* e, GFX_tde_ParamKind kind, i32 id) {
  if (e->c_Type >= GFX_Cl_NbTypes) return nullptr;
  const GFX_tdst_ParamRange& r = GFX_gast_Types[e->c_Type].ast_Params[kind];
  // With l_First 1000 and l_Count 2, id 1001 gives entry 1 and id 1002 gives null.
  if (r.l_Count <= 0 || id < r.l_First || id >= r.l_First + r.l_Count) return nullptr;
  static constexpr GFX_tdst_ParamEntry kIgnored{GFX_C_Field_Ignored, 0};
  if (!r.pst_Entries) return &kIgnored;
  return &r.pst_Entries[id - r.l_First];
}

u8* FieldOf(const GFX_tdst_Effect* e, const GFX_tdst_ParamEntry* entry) {
  return e->p_Data ? static_cast<u8*>(e->p_Data) + entry->uw_Offset : nullptr;
}

}  // namespace

// Returns the address of the world's head pointer, so that creation and removal can change the
// head itself.
GFX_tdst_Effect** GFX_ListOfKey(WOR_tdst_World* world, i32 key) {
  if (!world) return nullptr;
  if (key < GFX_Cuw_FirstDynamicKey) return &world->pst_GFXFixedList;
  if (key < GFX_Cuw_FirstLateKey) return &world->pst_GFXList;
  return &world->pst_GFXLateList;
}

// ---------------------------------------------------------------------------
// Lookup.

GFX_tdst_Effect* GFX_Find(GFX_tdst_Effect* list, u16 key) {
  // The cache is matched by key alone; list is walked only on a miss. After a failed walk the
  // cache is null.
  if (GFX_gpst_LastFound && GFX_gpst_LastFound->uw_Key == key) return GFX_gpst_LastFound;
  GFX_gpst_LastFound = list;
  while (GFX_gpst_LastFound && GFX_gpst_LastFound->uw_Key != key) GFX_gpst_LastFound = GFX_gpst_LastFound->pst_Next;
  return GFX_gpst_LastFound;
}

GFX_tdst_Effect* GFX_GetEffect(GFX_tdst_Effect** list, u16 key) {
  if (!list) return nullptr;
  // Walks without reading or moving the cache, so the answer concerns this list alone and
  // GFX_Create can probe many keys without losing the last effect found.
  for (GFX_tdst_Effect* e = *list; e; e = e->pst_Next)
    if (e->uw_Key == key) return e;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Creation.

i32 GFX_Create(GFX_tdst_Effect** list, i32 type, OBJ_tdst_GameObject* owner) {
  PrepareSharedObject();
  if (!list || !TypeTakesKeys(type, false)) return -1;
  // The dynamic keys stay within 1024-2047: past the end the counter starts
  // again at 1024, and keys still in use are skipped.
  u16 key = GFX_guw_NextKey;
  bool found = false;
  // At most 1024 tries, one per dynamic key. After key 2047 the counter holds 2048, which the
  // range check turns into 1024; if that is taken, 1025 comes next.
  for (u32 tries = 0; tries <= GFX_Cuw_LastDynamicKey - GFX_Cuw_FirstDynamicKey; ++tries, ++key) {
    if (key < GFX_Cuw_FirstDynamicKey || key > GFX_Cuw_LastDynamicKey) key = GFX_Cuw_FirstDynamicKey;
    if (!GFX_GetEffect(list, key)) {
      found = true;
      break;
    }
  }
  if (!found) return -1;
  void* data = CreateData(type, owner);
  if (!data) return -1;
  GFX_tdst_Effect* e = NewEffect(type, key, data, owner);
  // Goes in at the head, so a draw pass already walking the list does not reach it until the next
  // pass.
  e->pst_Next = *list;
  *list = e;
  GFX_guw_NextKey = static_cast<u16>(key + 1);
  return key;
}

i32 GFX_CreateLate(GFX_tdst_Effect** list, i32 type, OBJ_tdst_GameObject* owner) {
  PrepareSharedObject();
  if (!list || !TypeTakesKeys(type, false)) return -1;
  void* data = CreateData(type, owner);
  if (!data) return -1;
  // After key 65535 the 16-bit counter holds 0, which is below the late range, so it starts again
  // at 2048.
  if (GFX_guw_NextLateKey < GFX_Cuw_FirstLateKey) GFX_guw_NextLateKey = GFX_Cuw_FirstLateKey;
  const u16 key = GFX_guw_NextLateKey;
  GFX_tdst_Effect* e = NewEffect(type, key, data, owner);
  e->pst_Next = *list;
  *list = e;
  GFX_guw_NextLateKey = static_cast<u16>(key + 1);
  return key;
}

i32 GFX_CreateWithKey(GFX_tdst_Effect** list, i32 type, i32 key, OBJ_tdst_GameObject* owner) {
  PrepareSharedObject();
  if (!list || key < 0 || key >= GFX_Cuw_FirstDynamicKey) return -1;
  // Descending keys: the new one goes before the first smaller key.
  GFX_tdst_Effect** slot = list;
  // With keys 900, 500 and 100 in the list, a new 300 passes 900 and 500 and stops at the slot
  // that leads to 100. The order lets the walk end at the first smaller key without missing a
  // duplicate.
  while (*slot && (*slot)->uw_Key >= key) {
    if ((*slot)->uw_Key == key) return -1;
    slot = &(*slot)->pst_Next;
  }
  if (!TypeTakesKeys(type, true)) return -1;
  void* data = CreateData(type, owner);
  if (!data) return -1;
  GFX_tdst_Effect* e = NewEffect(type, static_cast<u16>(key), data, owner);
  e->pst_Next = *slot;
  *slot = e;
  return key;
}

// ---------------------------------------------------------------------------
// Destruction.

i32 GFX_Destroy(GFX_tdst_Effect** list, GFX_tdst_Effect* effect) {
  if (!effect) return 0;
  if (effect->c_Type < GFX_Cl_NbTypes && effect->p_Data) {
    // 1 tells the caller that the effect stays in its list because the type wants to fade out
    // first; after a 0 the pointer must not be used again.
    if (i32 (*dying)(void*) = GFX_gast_Types[effect->c_Type].pfn_MarkDying; dying && dying(effect->p_Data)) return 1;
  }
  GFX_Remove(list, effect->uw_Key);
  return 0;
}

void GFX_Remove(GFX_tdst_Effect** list, u16 key) {
  // Cleared before the walk because the cached record may be the one about to be freed; a stale
  // pointer would make GFX_Find read freed memory.
  GFX_gpst_LastFound = nullptr;
  if (!list) return;
  for (GFX_tdst_Effect** slot = list; *slot; slot = &(*slot)->pst_Next) {
    GFX_tdst_Effect* e = *slot;
    if (e->uw_Key != key) continue;
    *slot = e->pst_Next;
    GFX_DestroyEffect(e);
    return;
  }
}

void GFX_DestroyEffect(GFX_tdst_Effect* effect) {
  if (!effect) return;
  if (effect->p_Data) {
    if (effect->c_Type < GFX_Cl_NbTypes) {
      // The type's routine runs while data is still allocated and must not free data itself,
      // because MEM_Free follows.
      if (auto destroy = GFX_gast_Types[effect->c_Type].pfn_Destroy) destroy(effect->p_Data, effect->pst_Material);
    }
    MEM_Free(effect->p_Data);
  }
  MEM_Free(effect);
}

void GFX_DestroyList(GFX_tdst_Effect** list) {
  GFX_gpst_LastFound = nullptr;
  if (!list) return;
  // The head is emptied first, so a destroy routine that looks at this list finds nothing instead
  // of records already freed.
  GFX_tdst_Effect* e = *list;
  *list = nullptr;
  while (e) {
    GFX_tdst_Effect* next = e->pst_Next;
    GFX_DestroyEffect(e);
    e = next;
  }
}

// ---------------------------------------------------------------------------
// Flags, material and parameters.

GFX_tdst_Effect* GFX_SetFlag(GFX_tdst_Effect* list, u16 key, i32 bit, i32 on) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return nullptr;
  // bit is a bit number, not a mask: 0 is GFX_C_Flag_Visible and 2 gives mask 4, GFX_C_Flag_ModeB.
  // Numbers wrap at 32, and 16 to 31 change nothing because the flags are 16 bits wide.
  const u32 mask = 1u << (static_cast<u32>(bit) & 31);
  if (on)
    e->uw_Flags = static_cast<u16>(e->uw_Flags | mask);
  else
    e->uw_Flags = static_cast<u16>(e->uw_Flags & ~mask);
  return e;
}

void GFX_SetMaterial(GFX_tdst_Effect* list, u16 key, GRO_tdst_Object* material) {
  if (GFX_tdst_Effect* e = GFX_Find(list, key)) e->pst_Material = material;
}

i32 GFX_GetIntParam(GFX_tdst_Effect* list, u16 key, i32 id) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return 0;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Int, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field) return 0;
  switch (entry->e_Field) {
    case GFX_C_Field_Byte:
      // Sign-extended: a byte set to 200 reads back as -56.
      return static_cast<i8>(*field);
    case GFX_C_Field_Short: {
      i16 v;
      std::memcpy(&v, field, 2);
      return v;
    }
    case GFX_C_Field_Long: {
      i32 v;
      std::memcpy(&v, field, 4);
      return v;
    }
    // Ids that go to a setter end here too: they can be written but read as 0.
    default:
      return 0;
  }
}

void GFX_SetIntParam(GFX_tdst_Effect* list, u16 key, i32 id, i32 value) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Int, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field) return;
  switch (entry->e_Field) {
    // Keeps the low 8 bits: 300 is stored as 44. The short case keeps the low 16 in the same way.
    case GFX_C_Field_Byte:
      *field = static_cast<u8>(value);
      break;
    case GFX_C_Field_Short: {
      const u16 v = static_cast<u16>(value);
      std::memcpy(field, &v, 2);
      break;
    }
    case GFX_C_Field_Long:
      std::memcpy(field, &value, 4);
      break;
    case GFX_C_Field_Setter:
      if (auto set = GFX_gast_Types[e->c_Type].pfn_SetInt) set(e->p_Data, id, value, entry->uw_Offset);
      break;
    default:
      break;
  }
}

float GFX_GetFloatParam(GFX_tdst_Effect* list, u16 key, i32 id) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return 0.0f;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Float, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field || entry->e_Field != GFX_C_Field_Float) return 0.0f;
  float v;
  std::memcpy(&v, field, 4);
  return v;
}

void GFX_SetFloatParam(GFX_tdst_Effect* list, u16 key, i32 id, float value) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Float, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field) return;
  if (entry->e_Field == GFX_C_Field_Float) {
    std::memcpy(field, &value, 4);
  } else if (entry->e_Field == GFX_C_Field_Setter) {
    if (auto set = GFX_gast_Types[e->c_Type].pfn_SetFloat) set(e->p_Data, id, value, entry->uw_Offset);
  }
}

MATH_tdst_Vector* GFX_GetVectorParam(GFX_tdst_Effect* list, u16 key, i32 id) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return nullptr;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Vector, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field || entry->e_Field != GFX_C_Field_Vector) return nullptr;
  // Points into the effect's own data: writes through it change the effect, and it is valid only
  // as long as the effect is.
  return reinterpret_cast<MATH_tdst_Vector*>(field);
}

void GFX_SetVectorParam(GFX_tdst_Effect* list, u16 key, i32 id, const MATH_tdst_Vector* value) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e || !value) return;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Vector, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field) return;
  if (entry->e_Field == GFX_C_Field_Vector) {
    const float xyz[3] = {value->x, value->y, value->z};
    std::memcpy(field, xyz, 12);
  } else if (entry->e_Field == GFX_C_Field_Setter) {
    if (auto set = GFX_gast_Types[e->c_Type].pfn_SetVector) set(e->p_Data, id, value, entry->uw_Offset);
  }
}

void GFX_SetObjectParam(GFX_tdst_Effect* list, u16 key, i32 id, OBJ_tdst_GameObject* object) {
  GFX_tdst_Effect* e = GFX_Find(list, key);
  if (!e) return;
  const GFX_tdst_ParamEntry* entry = EntryOf(e, GFX_C_Kind_Object, id);
  u8* field = entry ? FieldOf(e, entry) : nullptr;
  if (!field || entry->e_Field != GFX_C_Field_Object) return;
  // Stores the pointer itself, not a copy of the object, so the field must be as wide as a
  // pointer.
  std::memcpy(field, &object, sizeof object);
}

void* GFX_GetPointerParam(i32, i32, i32, i32) { return nullptr; }
