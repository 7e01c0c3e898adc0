// Type 15: a trigger volume for sound and music. When the listener or the
// hero enters the volume the enter actions run (sound events started, music
// tracks set); once both have left it the exit actions run. In the
// directional mode the hero's side of the object picks the list instead.
#include <initializer_list>

#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "sound/sndi/sndi.h"

namespace {

MDF_tdst_SoundVolume* VolumeOf(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_SoundVolume*>(m->p_Data.get()); }

bool SoundLive() { return SNDI_gb_SoundOn && !SNDI_gb_SoundDisabled; }

// These kinds name music tracks and go to the music manager; the others, among them the kind 2
// given to version 1 actions, are played as sound events.
bool IsMusicKind(u32 kind) { return kind == 0 || kind == 3 || kind == 4 || kind == 5; }

// Size 0 means a shape without data. The loader and the copy both take their block size from here,
// so a new shape has to be added here as well.
u32 ShapeSize(u8 shape) {
  if (shape == MDF_C_SoundShape_Box) return sizeof(MDF_tdst_SoundBox);
  if (shape == MDF_C_SoundShape_Sphere) return sizeof(MDF_tdst_SoundSphere);
  return 0;
}

template <class T>
T* CopyArray(const T* source, u32 n) {
  if (!source || n == 0) return nullptr;
  auto* out = static_cast<T*>(MEM_AllocZeroed(n * static_cast<u32>(sizeof(T))));
  for (u32 i = 0; i < n; ++i) out[i] = source[i];
  return out;
}

// Gives dst its own data block, so that the two shapes can be freed separately. The old pointer in
// dst is overwritten, not freed.
void CopyShape(MDF_tdst_SoundShape* dst, const MDF_tdst_SoundShape* src) {
  dst->uc_Shape = src->uc_Shape;
  dst->p_Data = nullptr;
  const u32 size = ShapeSize(src->uc_Shape);
  if (!size || !src->p_Data) return;
  void* data = MEM_AllocZeroed(size);
  __builtin_memcpy(data, src->p_Data.get(), size);
  dst->p_Data = data;
}

// Frees the arrays, the shapes and a separate exit volume; the block stays.
void FreeContents(MDF_tdst_SoundVolume* d) {
  MEM_Free(d->pul_EnterKinds.get());
  MEM_Free(d->pul_EnterValues.get());
  MEM_Free(d->pul_ExitKinds.get());
  MEM_Free(d->pul_ExitValues.get());
  MDF_tdst_SoundShape* exit = d->pst_ExitVolume.get();
  // The exit pointer often refers to the enter volume embedded in d itself. That is no allocation
  // of its own, and its data is freed once, below.
  if (exit && exit != &d->st_EnterVolume) {
    MEM_Free(exit->p_Data.get());
    MEM_Free(exit);
  }
  MEM_Free(d->st_EnterVolume.p_Data.get());
  const u32 flags = d->ul_Flags;
  *d = MDF_tdst_SoundVolume{};
  d->ul_Flags = flags;
}

// The stored sound event of an action as the running engine names it.
u32 ConvertValue(u32 value) {
  // With sound off no handle can be looked up, so the id is kept with its top four bits set:
  // 0x1234 becomes 0xF0001234. It is never 0, which would mark an action to be skipped.
  if (!SoundLive()) return value | 0xF0000000u;
  if (SNDI_gb_EditorIdHandles) return value;
  const u32 h = SND_fn_hGetSoundEventHandleFromEditorId(value);
  // An event that cannot be found becomes 0, and RunActions passes over it without counting a
  // failure.
  return h == 0xFFFFFFFFu ? 0 : h;
}

// Reads n actions ({value, kind} pairs, or values of kind 2 in version 1)
// into fresh arrays; false when the count passes the bytes left.
bool ReadActions(LOA_tdst_Cursor* c, u32 version, u32* count, P32<u32>* kinds, P32<u32>* values) {
  const u32 n = MDF_ReadU32(c);
  // The product is taken in 64 bits: 0x20000000 entries of 8 bytes would wrap to 0 in 32 bits and
  // pass the test. The check also comes before the allocation, so a wrong count cannot ask for a
  // huge block.
  const u64 entry = version == 1 ? 4 : 8;
  if (c->b_Bad || static_cast<u64>(n) * entry > c->Left()) {
    c->b_Bad = true;
    return false;
  }
  *count = n;
  if (n == 0) return true;
  u32* k = static_cast<u32*>(MEM_AllocZeroed(n * 4));
  u32* v = static_cast<u32*>(MEM_AllocZeroed(n * 4));
  *kinds = k;
  *values = v;
  for (u32 i = 0; i < n; ++i) {
    v[i] = ConvertValue(MDF_ReadU32(c));
    k[i] = version == 1 ? 2 : MDF_ReadU32(c);
  }
  return !c->b_Bad;
}

// A shape byte and its data; a shape above 2 refuses the record.
bool ReadShape(LOA_tdst_Cursor* c, MDF_tdst_SoundShape* shape) {
  const u8 kind = c->U8();
  if (c->b_Bad) return false;
  if (kind > MDF_C_SoundShape_Sphere) {
    LOG_Printf("[Error] MDF_SoundVolume_Load() - unknown volume shape %u\n", kind);
    c->b_Bad = true;
    return false;
  }
  shape->uc_Shape = kind;
  const u32 size = ShapeSize(kind);
  if (!size) return true;
  // The shape kind is already set but its data is still null here; LoadVersion treats the false as
  // a bad record and clears the volume.
  if (!c->Has(size)) return false;
  if (kind == MDF_C_SoundShape_Box) {
    auto* box = static_cast<MDF_tdst_SoundBox*>(MEM_AllocZeroed(size));
    shape->p_Data = box;
    // The upper corner is stored before the lower one, three floats each.
    for (MATH_tdst_Vector* v : {&box->st_Upper, &box->st_Lower}) {
      v->x = MDF_ReadF32(c);
      v->y = MDF_ReadF32(c);
      v->z = MDF_ReadF32(c);
    }
  } else {
    auto* sphere = static_cast<MDF_tdst_SoundSphere*>(MEM_AllocZeroed(size));
    shape->p_Data = sphere;
    sphere->st_Centre.x = MDF_ReadF32(c);
    sphere->st_Centre.y = MDF_ReadF32(c);
    sphere->st_Centre.z = MDF_ReadF32(c);
    sphere->f_Radius = MDF_ReadF32(c);
  }
  return !c->b_Bad;
}

// The three stored versions share one reader: they differ in the action
// entries, the skipped block and when an exit shape is stored.
u32 LoadVersion(MDF_tdst_SoundVolume* d, LOA_tdst_Cursor* c, u32 version) {
  const u8* start = c->pc_Cur;
  d->ul_Flags = MDF_ReadU32(c);
  bool ok = ReadActions(c, version, &d->ul_NbEnter, &d->pul_EnterKinds, &d->pul_EnterValues) &&
            ReadActions(c, version, &d->ul_NbExit, &d->pul_ExitKinds, &d->pul_ExitValues);
  if (ok && version != 3) c->Skip(version == 2 ? 16 : 8);
  ok = ok && !c->b_Bad && ReadShape(c, &d->st_EnterVolume);
  // The enter volume serves for leaving too unless an exit shape is kept below.
  d->pst_ExitVolume = &d->st_EnterVolume;
  // Version 3 stores an exit shape only if there are exit actions and the volume is not
  // directional; the directional mode tests the enter volume alone. The older versions have the
  // shape in each record, so it must be read to keep the cursor in step.
  const bool exitStored =
      version == 3 ? d->ul_NbExit > 0 && !(d->ul_Flags & MDF_C_SoundVolume_Directional) : true;
  if (ok && exitStored) {
    auto* exit = static_cast<MDF_tdst_SoundShape*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoundShape)));
    ok = ReadShape(c, exit);
    // Versions 1 and 2 store an exit shape that no exit action uses.
    if (ok && d->ul_NbExit > 0) {
      d->pst_ExitVolume = exit;
    } else {
      // Also reached when the read failed: the exit shape is not yet owned by d, so it has to be
      // freed here rather than by FreeContents.
      MEM_Free(exit->p_Data.get());
      MEM_Free(exit);
    }
  }
  if (!ok || c->b_Bad) {
    c->b_Bad = true;
    FreeContents(d);
    return 0;
  }
  return static_cast<u32>(c->pc_Cur - start);
}

// Runs the actions of one list; 1 when every sound action played.
i32 RunActions(OBJ_tdst_GameObject* owner, const MDF_tdst_SoundVolume* d, u32 n, const u32* kinds, const u32* values,
               i32 bExit) {
  // With sound off the list counts as done, so a caller waiting for success is not held up.
  if (!SoundLive()) return 1;
  i32 ok = 1;
  for (u32 i = 0; i < n; ++i) {
    // A value of 0 is an action without an event and does not count as a failure.
    if (!values[i]) continue;
    if (IsMusicKind(kinds[i])) {
      CMusicManager::GetInstance()->SetTrack(static_cast<i32>(kinds[i]), values[i]);
      continue;
    }
    const i32 mode = (d->ul_Flags & MDF_C_SoundVolume_NoPosition) ? -1 : 1;
    // One failed event makes the result 0 but the rest of the list still runs. Apply then leaves
    // its state bits as they were, so the whole list is run again on its next call.
    if (SNDI_PlayEventAt(owner, mode, static_cast<i32>(kinds[i]), values[i], bExit) == -1) ok = 0;
  }
  return ok;
}

MATH_tdst_Vector WorldSphereCentre(const MATH_tdst_Matrix* m, const MDF_tdst_SoundSphere* s) {
  MATH_tdst_Vector c;
  MATH_TransformVertex(&c, m, &s->st_Centre);
  return c;
}

}  // namespace

// The point is in world space and the volume in the object's. A missing volume or one without data
// contains nothing.
i32 MDF_SoundVolume_Contains(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix,
                             const MDF_tdst_SoundShape* volume) {
  if (!volume || !volume->p_Data) return 0;
  if (volume->uc_Shape == MDF_C_SoundShape_Box) {
    const auto* box = static_cast<const MDF_tdst_SoundBox*>(volume->p_Data.get());
    MATH_tdst_Vector p;
    // The point is brought into the object's space, so the box turns with the object. Its faces
    // count as inside.
    MATH_InvTransformVertex(&p, matrix, point);
    return box->st_Lower.x <= p.x && p.x <= box->st_Upper.x && box->st_Lower.y <= p.y && p.y <= box->st_Upper.y &&
                   box->st_Lower.z <= p.z && p.z <= box->st_Upper.z
               ? 1
               : 0;
  }
  if (volume->uc_Shape == MDF_C_SoundShape_Sphere) {
    const auto* sphere = static_cast<const MDF_tdst_SoundSphere*>(volume->p_Data.get());
    const MATH_tdst_Vector c = WorldSphereCentre(matrix, sphere);
    // The centre follows the object's matrix while the radius is compared as stored. Unlike the
    // box, a point exactly on the surface is outside.
    return MATH_Distance(point, &c) < sphere->f_Radius ? 1 : 0;
  }
  return 0;
}

// Returns 0 outside the volume, 32 on the side the axis points to and 64 on the other; a point
// level with the reference gives 64. With axis (0, 1, 0), an offset of (3, 2, 0) has the product 2
// and gives 32.
i32 MDF_SoundVolume_Side(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix,
                         const MDF_tdst_SoundShape* volume, const MATH_tdst_Vector* axis) {
  if (!MDF_SoundVolume_Contains(point, matrix, volume)) return 0;
  // A box is divided at the object's origin, not at the middle of the box; a sphere is divided at
  // its own centre.
  MATH_tdst_Vector reference = matrix->T;
  if (volume->uc_Shape == MDF_C_SoundShape_Sphere)
    reference = WorldSphereCentre(matrix, static_cast<const MDF_tdst_SoundSphere*>(volume->p_Data.get()));
  MATH_tdst_Vector d;
  MATH_SubVector(&d, point, &reference);
  return MATH_DotProduct(&d, axis) > 0.0f ? 32 : 64;
}

i32 MDF_SoundVolume_RunEnter(OBJ_tdst_GameObject* owner, const MDF_tdst_SoundVolume* d) {
  return RunActions(owner, d, d->ul_NbEnter, d->pul_EnterKinds.get(), d->pul_EnterValues.get(), 0);
}

i32 MDF_SoundVolume_RunExit(OBJ_tdst_GameObject* owner, const MDF_tdst_SoundVolume* d) {
  return RunActions(owner, d, d->ul_NbExit, d->pul_ExitKinds.get(), d->pul_ExitValues.get(), 1);
}

void MDF_SoundVolume_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, void* source) {
  auto* d = static_cast<MDF_tdst_SoundVolume*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoundVolume)));
  // The block starts with the enter volume doubling as exit volume, so Apply has a valid pointer
  // even if nothing is copied or loaded.
  d->pst_ExitVolume = &d->st_EnterVolume;
  modifier->p_Data = d;
  if (source) MDF_SoundVolume_Copy(d, static_cast<const MDF_tdst_SoundVolume*>(source));
  modifier->ul_Flags |= MDF_C_Flag_FrameStartEnd;
}

// A deep copy: arrays and shapes are allocated anew. The pointers already in d are overwritten
// without being freed, so d must be a fresh block, as in Create.
void MDF_SoundVolume_Copy(MDF_tdst_SoundVolume* d, const MDF_tdst_SoundVolume* s) {
  d->ul_Flags = s->ul_Flags;
  d->ul_NbEnter = s->ul_NbEnter;
  d->pul_EnterKinds = CopyArray(s->pul_EnterKinds.get(), s->ul_NbEnter);
  d->pul_EnterValues = CopyArray(s->pul_EnterValues.get(), s->ul_NbEnter);
  d->ul_NbExit = s->ul_NbExit;
  d->pul_ExitKinds = CopyArray(s->pul_ExitKinds.get(), s->ul_NbExit);
  d->pul_ExitValues = CopyArray(s->pul_ExitValues.get(), s->ul_NbExit);
  CopyShape(&d->st_EnterVolume, &s->st_EnterVolume);
  const MDF_tdst_SoundShape* exit = s->pst_ExitVolume.get();
  // An exit pointer aimed at the source's own enter volume must be redirected to the copy's.
  // Copied as it is, it would refer into the source and dangle once that is destroyed.
  if (!exit || exit == &s->st_EnterVolume) {
    d->pst_ExitVolume = &d->st_EnterVolume;
  } else {
    auto* own = static_cast<MDF_tdst_SoundShape*>(MEM_AllocZeroed(sizeof(MDF_tdst_SoundShape)));
    CopyShape(own, exit);
    d->pst_ExitVolume = own;
  }
}

void MDF_SoundVolume_Destroy(MDF_tdst_Modifier* modifier) {
  if (MDF_tdst_SoundVolume* d = VolumeOf(modifier)) {
    FreeContents(d);
    MEM_Free(d);
  }
  modifier->p_Data = nullptr;
  modifier->ul_Flags = MDF_C_Flag_Inactive;
}

// Returns the bytes taken, counting the 8 of the length and version words, or 0 on failure. Both
// words are read before d is checked, and the length is used only for a version that is not 1 to
// 3.
u32 MDF_SoundVolume_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* c) {
  MDF_tdst_SoundVolume* d = VolumeOf(modifier);
  const u32 length = MDF_ReadU32(c);
  const u32 version = MDF_ReadU32(c);
  if (c->b_Bad || !d) return 0;
  if (version < 1 || version > 3) {
    // A version this reader does not know: its bytes are passed over and
    // the modifier stays as created.
    if (length > c->Left()) {
      c->b_Bad = true;
      return 0;
    }
    c->Skip(length);
    return 8 + length;
  }
  // Drops what Create may have copied from a source, since LoadVersion overwrites the pointers.
  // The exit pointer is null after this and is set again at once.
  FreeContents(d);
  d->pst_ExitVolume = &d->st_EnterVolume;
  const u32 used = LoadVersion(d, c, version);
  return c->b_Bad ? 0 : 8 + used;
}

// These three start after the length and version words, with the cursor on the flags; like
// LoadVersion they expect an emptied volume.
u32 MDF_SoundVolume_LoadV1(MDF_tdst_SoundVolume* d, LOA_tdst_Cursor* c) { return LoadVersion(d, c, 1); }
u32 MDF_SoundVolume_LoadV2(MDF_tdst_SoundVolume* d, LOA_tdst_Cursor* c) { return LoadVersion(d, c, 2); }
u32 MDF_SoundVolume_LoadV3(MDF_tdst_SoundVolume* d, LOA_tdst_Cursor* c) { return LoadVersion(d, c, 3); }

// Forgets where the listener and hero were without running any action, so a volume they are
// already in runs its enter actions again. The modifier's flags are replaced, not added to, which
// also drops the inactive bit.
void MDF_SoundVolume_Reinit(MDF_tdst_Modifier* modifier) {
  modifier->ul_Flags = MDF_C_Flag_FrameStartEnd;
  if (MDF_tdst_SoundVolume* d = VolumeOf(modifier))
    d->ul_Flags &= ~(MDF_C_SoundVolume_Inside | MDF_C_SoundVolume_Front | MDF_C_SoundVolume_Back);
}

u32 MDF_SoundVolume_Reset(MDF_tdst_Modifier* modifier) {
  MDF_tdst_SoundVolume* d = modifier ? VolumeOf(modifier) : nullptr;
  if (!d) return 0;
  // Unlike Reinit, this closes an entered volume by running its exit actions. In the directional
  // mode the exit list belongs to the back side, not to leaving, so it is not run. The bits are
  // cleared whether or not the actions succeeded.
  if ((d->ul_Flags & MDF_C_SoundVolume_Inside) && !(d->ul_Flags & MDF_C_SoundVolume_Directional))
    MDF_SoundVolume_RunExit(modifier->pst_Owner.get(), d);
  d->ul_Flags &= ~(MDF_C_SoundVolume_Inside | MDF_C_SoundVolume_Front | MDF_C_SoundVolume_Back);
  return d->ul_Flags;
}

// The centre is in the object's space, not the world's. Without a shape or its data, out is left
// untouched, so the caller should give it a value first.
void MDF_SoundVolume_GetCentre(const MDF_tdst_SoundVolume* d, MATH_tdst_Vector* out) {
  if (!d || !d->st_EnterVolume.p_Data) return;
  if (d->st_EnterVolume.uc_Shape == MDF_C_SoundShape_Box) {
    const auto* box = static_cast<const MDF_tdst_SoundBox*>(d->st_EnterVolume.p_Data.get());
    out->x = (box->st_Upper.x + box->st_Lower.x) * 0.5f;
    out->y = (box->st_Upper.y + box->st_Lower.y) * 0.5f;
    out->z = (box->st_Upper.z + box->st_Lower.z) * 0.5f;
  } else if (d->st_EnterVolume.uc_Shape == MDF_C_SoundShape_Sphere) {
    *out = static_cast<const MDF_tdst_SoundSphere*>(d->st_EnterVolume.p_Data.get())->st_Centre;
  }
}

void MDF_SoundVolume_Apply(MDF_tdst_Modifier* modifier, void* argument) {
  if (!SoundLive() || (modifier->ul_Flags & MDF_C_Flag_ObjectDeactivated)) return;
  MDF_tdst_SoundVolume* d = VolumeOf(modifier);
  auto* owner = static_cast<OBJ_tdst_GameObject*>(argument);
  if (!d || !owner || !owner->pst_Matrix) return;
  const MATH_tdst_Matrix* matrix = OBJ_pst_GetAbsoluteMatrix(owner);
  float l[3];
  CSoundListener::GetInstance()->GetPosition(l);
  const MATH_tdst_Vector listener{l[0], l[1], l[2]};
  OBJ_tdst_GameObject* hero = OBJ_gpst_MainActor;
  // Null when there is no hero or it has no matrix; the plain mode then goes by the listener alone
  // and the directional mode does nothing.
  const MATH_tdst_Vector* h = hero && hero->pst_Matrix ? OBJ_pst_GetPosition(hero) : nullptr;

  if (!(d->ul_Flags & MDF_C_SoundVolume_Directional)) {
    if (d->ul_Flags & MDF_C_SoundVolume_Inside) {
      // Leaving is tested against the exit volume and entering against the enter volume, so a
      // larger exit volume stops flicker at the edge. With radii 5 and 8, a listener at 6 stays
      // inside if it had entered but does not enter from outside.
      const MDF_tdst_SoundShape* exit = d->pst_ExitVolume.get();
      // Both must be out, whereas either one is enough to enter. The bit is cleared only after the
      // actions succeeded, so a failed exit is tried again.
      if (!MDF_SoundVolume_Contains(&listener, matrix, exit) && (!h || !MDF_SoundVolume_Contains(h, matrix, exit)) &&
          MDF_SoundVolume_RunExit(owner, d))
        d->ul_Flags &= ~MDF_C_SoundVolume_Inside;
    } else if (!VCR_IsRewinding()) {
      const MDF_tdst_SoundShape* enter = &d->st_EnterVolume;
      if ((MDF_SoundVolume_Contains(&listener, matrix, enter) || (h && MDF_SoundVolume_Contains(h, matrix, enter))) &&
          MDF_SoundVolume_RunEnter(owner, d))
        d->ul_Flags |= MDF_C_SoundVolume_Inside;
    }
    return;
  }
  if (!h) return;
  // Only the hero counts here, and the side is taken along the object's J axis. The front side
  // runs the enter list and the back side the exit list.
  switch (MDF_SoundVolume_Side(h, matrix, &d->st_EnterVolume, &matrix->J)) {
    case 32:
      // The side's bit keeps the list from running each frame while the hero stays there. Setting
      // one bit clears the other, so crossing over and back runs both lists again.
      if (!(d->ul_Flags & MDF_C_SoundVolume_Front) && MDF_SoundVolume_RunEnter(owner, d))
        d->ul_Flags = (d->ul_Flags | MDF_C_SoundVolume_Front) & ~MDF_C_SoundVolume_Back;
      break;
    case 64:
      if (!(d->ul_Flags & MDF_C_SoundVolume_Back) && MDF_SoundVolume_RunExit(owner, d))
        d->ul_Flags = (d->ul_Flags | MDF_C_SoundVolume_Back) & ~MDF_C_SoundVolume_Front;
      break;
    default:
      // Out of the volume both sides are forgotten without any action, so coming back in on the
      // same side runs its list again.
      d->ul_Flags &= ~(MDF_C_SoundVolume_Front | MDF_C_SoundVolume_Back);
      break;
  }
}
