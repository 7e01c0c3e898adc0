// Object functions: fathers and children, bone chains, groups on bones,
// links of visuals, shared graphic objects and materials, modifiers, wind
// and an immediate dynamics step.
#include "ai/interp/ai.h"
#include "ai/library/ai_frame.h"
#include "ai/library/ai_obj.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "base/tab/table.h"
#include "collision/col/col.h"
#include "engine/ani/ani.h"
#include "engine/ani/shape.h"
#include "engine/eng/wind_sources.h"
#include "engine/obj/gao_load.h"
#include "engine/obj/obj.h"
#include "engine/world/world.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "modifiers/mdf/mdf.h"

using namespace ailib;

namespace {

// Gives scripts access to an object's father, bones, visual links, shared graphics, modifiers and
// wind. The handlers at the end take the applied object and then the arguments from the
// interpreter, call a C routine, push its result where there is one and return the next node. Link
// and visual-state routines work through a LinkBlock, a set of pointers into either the visual or
// the animation part, so one piece of code writes both. Changing a father has to keep the
// hierarchy flag, the local matrix, the animation root and the world's bone-children table in
// step, so the order of those steps matters.
constexpr int kMaxChain = 256;  // bound of every walk up the fathers (cycles in data)

// The link block of a visual or an animation part: the two links, the flag
// byte, and the value and state words kept in the record's spare words.
struct LinkBlock {
  // These pointers aim inside the object's own part; the block owns nothing and must not outlive
  // that part.
  P32<OBJ_tdst_GameObject>* link = nullptr;
  P32<OBJ_tdst_GameObject>* link2 = nullptr;
  // Doubles as the validity mark: a block is usable exactly when this is not null.
  u8* flags = nullptr;
  u32* values[3] = {};
  // An animation block fills only the first entry, so the second must be tested before use.
  u32* states[2] = {};
  explicit operator bool() const { return flags != nullptr; }
};

// Points the block at the visual's fields without copying them; a null visual gives an empty block
// that tests false.
LinkBlock VisualBlock(OBJ_tdst_Visual* v) {
  LinkBlock b;
  if (!v) return b;
  b.link = &v->pst_RefObject1;
  b.link2 = &v->pst_RefObject2;
  b.flags = &v->uc_VisualFlags;
  for (int i = 0; i < 3; ++i) b.values[i] = &v->aul_Zero2[i];
  b.states[0] = &v->aul_Zero2[3];
  b.states[1] = &v->aul_Zero2[4];
  return b;
}

// Same layout as for a visual, except that only one state word is provided and states[1] stays
// null.
LinkBlock AnimBlock(ANI_tdst_Anim* a) {
  LinkBlock b;
  if (!a) return b;
  b.link = &a->pst_RefObject1;
  b.link2 = &a->pst_RefObject2;
  b.flags = &a->uc_DisplayFlags;
  for (int i = 0; i < 3; ++i) b.values[i] = &a->aul_Zero[i];
  b.states[0] = &a->aul_Zero[3];
  return b;
}

bool HasVisual(OBJ_tdst_GameObject* o) { return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) && OBJ_pst_GetVisual(o); }
bool HasAnim(OBJ_tdst_GameObject* o) { return o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) && OBJ_pst_GetAnim(o); }

// The visual's block, else the animation part's.
LinkBlock BlockOf(OBJ_tdst_GameObject* o) {
  // The visual wins when an object has both parts; the animation part is only the fallback.
  if (HasVisual(o)) return VisualBlock(OBJ_pst_GetVisual(o));
  if (HasAnim(o)) return AnimBlock(OBJ_pst_GetAnim(o));
  return LinkBlock{};
}

// Unlike OBJ_GetFather, requires the hierarchy flag, so a father still stored in an unflagged part
// is ignored. The object must not be null.
OBJ_tdst_GameObject* FatherIf(OBJ_tdst_GameObject* o) {
  return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_GetFather(o) : nullptr;
}

// Step 1 of setting a link: only an empty link or one a script set.
void SetLinkIn(const LinkBlock& b, bool second, OBJ_tdst_GameObject* linked, bool always) {
  P32<OBJ_tdst_GameObject>* slot = second ? b.link2 : b.link;
  // Each link has its own "set by a script" bit, 0x10 for the first and 0x20 for the second, so
  // owning one link says nothing about the other.
  const u8 mine = second ? 0x20 : 0x10;
  // A filled link without its mark did not come from here and is kept. With flags 0x00 and a
  // filled first link nothing changes; with flags 0x18 the link is replaced.
  if (!always && *slot && !(*b.flags & mine)) return;
  *slot = linked;
  *b.flags |= 0x08 | mine;
}

// An object with a visual gets the link on that visual alone. One with only an animation part gets
// it there, and it is then passed on to the visuals of its skeleton's bones.
void SetLink(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* linked, bool second) {
  if (!object) return;
  if (HasVisual(object)) {
    SetLinkIn(VisualBlock(OBJ_pst_GetVisual(object)), second, linked, false);
    return;
  }
  if (!HasAnim(object)) return;
  // A sub-skeleton (an animated ancestor) takes no link.
  OBJ_tdst_GameObject* a = FatherIf(object);
  // The step bound ends the walk when the fathers form a cycle.
  for (int i = 0; a && i < kMaxChain; ++i) {
    if (a->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims) return;
    a = FatherIf(a);
  }
  LinkBlock anim = AnimBlock(OBJ_pst_GetAnim(object));
  // The first link only when empty or set by a script; the second always.
  const bool set = second || !*anim.link || (*anim.flags & 0x10);
  // The test above has already decided, so the write is forced. A refused link returns here,
  // before any bone is touched.
  if (set) SetLinkIn(anim, second, linked, true);
  else return;
  GRP_tdst_Group* skeleton = ANI_pst_GetSkeleton(object);
  TAB_tdst_Table* table = skeleton ? skeleton->pst_AllObjects.get() : nullptr;
  // Each bone is still checked on its own: a bone whose link was filled without the script mark
  // keeps it.
  TAB_ForEachLiveKey<OBJ_tdst_GameObject>(table, [&](OBJ_tdst_GameObject* bone) {
    if (HasVisual(bone)) SetLinkIn(VisualBlock(OBJ_pst_GetVisual(bone)), second, linked, false);
  });
}

bool IsBone(OBJ_tdst_GameObject* o) { return (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) != 0; }

void LeaveBoneChildren(OBJ_tdst_GameObject* o) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (world && world->st_BoneChildren.pul_Base) TAB_KeyTable_Remove(&world->st_BoneChildren, plat::PtrToWord(o));
}

// Length of the translation of the bone's initial matrix.
float BoneLength(OBJ_tdst_GameObject* o) { return MATH_NormVector(&OBJ_GetInitialMatrix(o)->T); }

// Computes a * inverse(b), which expresses the global matrix a in the frame of b. The product is
// built in a temporary, so out may be the same matrix as a or b.
void MulInverse(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* a, const MATH_tdst_Matrix* b) {
  MATH_tdst_Matrix inverse, r;
  MATH_InvertMatrix(&inverse, b);
  MATH_MulMatrixMatrix(&r, a, &inverse);
  *out = r;
}

// Gives the object's global matrix: computed through the hierarchy when it has a father, otherwise
// its absolute matrix as stored.
void ChainMatrix(OBJ_tdst_GameObject* o, MATH_tdst_Matrix* out) {
  if (OBJ_HasFather(o)) OBJ_ComputeHierarchyMatrix(o, out, true);
  else *out = *OBJ_pst_GetAbsoluteMatrix(o);
}

}  // namespace

// Reads the hierarchy part without looking at the identity flag; use FatherIf where the flag must
// count.
OBJ_tdst_GameObject* OBJ_GetFather(OBJ_tdst_GameObject* object) {
  if (!object || !object->pst_Body || !object->pst_Body->pst_Hierarchy) return nullptr;
  return object->pst_Body->pst_Hierarchy->pst_Father;
}

OBJ_WindReceiver* OBJ_GetWindReceiver(OBJ_tdst_GameObject* object) {
  return object && object->pst_Behaviour ? object->pst_Behaviour->pst_WindReceiver.get() : nullptr;
}

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetFather_C(OBJ_tdst_GameObject* object) {
  return object ? FatherIf(object) : nullptr;
}

// Returns the father held before the call. A refused change returns the father that stays in
// place, and a null object or a missing hierarchy part gives null.
OBJ_tdst_GameObject* AI_EvalFunc_OBJSetFather_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* father) {
  if (!object) return nullptr;
  // A father whose own fathers come back to the object would close a loop
  // that no hierarchy walk leaves: refused.
  OBJ_tdst_GameObject* a = father;
  // The walk starts at the father itself, so making an object its own father is refused at the
  // first step. The bound ends the walk on a loop that does not contain the object.
  for (u32 i = 0; a && i <= OBJ_kMaxFatherChain; ++i, a = OBJ_GetFather(a)) {
    if (a != object) continue;
    LOG_Printf("[Error] AI_EvalFunc_OBJSetFather_C() - the father's fathers come back to the object, refused\n");
    return OBJ_pst_GetHierarchy(object) ? OBJ_pst_GetHierarchy(object)->pst_Father.get() : nullptr;
  }
  // The flag is raised before the hierarchy part is fetched, since an object that had no father
  // may not have the part yet.
  OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags | OBJ_C_IdentityFlag_Hierarchy, object->ul_IdentityFlags);
  OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(object);
  if (!h) return nullptr;
  // Read before the part is overwritten, because both the animation-root step and the return value
  // need the old father.
  OBJ_tdst_GameObject* previous = h->pst_Father;
  // The animation roots are carried from the previous father's frame into
  // the new one's.
  if (previous != father && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot))
    ANI_RootChangeFather(object, father);
  h->pst_Father = father;
  // Must follow the store above: the local matrix is derived from the global one relative to the
  // new father, so the object keeps its place in the world.
  OBJ_ComputeLocalFromGlobal(object);
  // An object that is not a bone but hangs below one, directly or through other objects, is listed
  // in the world's bone-children table. With object -> prop -> bone, the walk passes the prop and
  // stops at the bone.
  if (!IsBone(object)) {
    OBJ_tdst_GameObject* a = father;
    for (int i = 0; a && i < kMaxChain && !IsBone(a); ++i) a = OBJ_GetFather(a);
    WOR_tdst_World* world = WOR_gpst_CurrentWorld;
    if (a && IsBone(a) && world) {
      TAB_tdst_Table* t = &world->st_BoneChildren;
      // The base is tested first so that a table without storage is not searched; the search keeps
      // an object from being listed twice.
      if (!t->pul_Base || TAB_KeyTable_FindIndex(t, plat::PtrToWord(object)) < 0)
        TAB_KeyTable_Add(t, plat::PtrToWord(object), 0);
    }
  }
  return previous;
}

void AI_EvalFunc_OBJDetachFather_C(OBJ_tdst_GameObject* object) {
  if (!object || !OBJ_pst_GetHierarchy(object)) return;
  // Done while the hierarchy flag is still set, so the root can be carried out of its father's
  // frame before the link is dropped.
  if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AnimRoot) ANI_RootToWorld(object);
  OBJ_ChangeIdentityFlags(object, object->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Hierarchy, object->ul_IdentityFlags);
  LeaveBoneChildren(object);
}

// Scans the whole object table and stops once max entries are written, so out needs room for max
// pointers. A null father matches objects that have the hierarchy flag but no father.
i32 AI_FindChildren(OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** out, i32 max) {
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (!world || max <= 0 || !world->st_AllObjects.pul_Base) return 0;
  i32 n = 0;
  TAB_tdst_Table* t = &world->st_AllObjects;
  for (TAB_tdst_KeyElem* e = TAB_pst_KeyBase(t); e < TAB_pst_KeyNext(t) && n < max; ++e) {
    // Empty slots must be skipped before the key is turned into a pointer and read.
    if (TAB_IsEmptyEntry(e->ul_Key)) continue;
    OBJ_tdst_GameObject* o = plat::WordToPtr<OBJ_tdst_GameObject>(e->ul_Key);
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (o->ul_StatusFlags & OBJ_C_StatusFlag_Disabled)) continue;
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_GetFather(o) == father) out[n++] = o;
  }
  return n;
}

// Solves on global matrices, then writes the results back as local matrices from root to end. Note
// the parameter order: length2, between middle and end, comes before length1, between root and
// middle.
void AI_SolveIK(OBJ_tdst_GameObject* end, OBJ_tdst_GameObject* middle, OBJ_tdst_GameObject* root, float length2,
                float length1) {
  if (!end || !middle || !root) return;
  MATH_tdst_Matrix r, m, e;
  ChainMatrix(root, &r);
  ChainMatrix(middle, &m);
  ChainMatrix(end, &e);
  // A length of exactly 0 asks for the bone's own length, taken from the translation of its
  // initial matrix. The root-to-middle length therefore comes from the middle bone, and the other
  // from the end bone.
  if (length1 == 0.0f) length1 = BoneLength(middle);
  if (length2 == 0.0f) length2 = BoneLength(end);
  MDF_SolveTwoBoneIK(&r, &m, &e, length1, length2);
  if (OBJ_tdst_GameObject* f = OBJ_GetFather(root)) {
    MATH_tdst_Matrix fm;
    ChainMatrix(f, &fm);
    MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(root);
    // Turns the solved global matrix into one relative to the father. Without rotation or scale, a
    // father at (10,0,0) and a solved root at (12,0,0) give a local translation of (2,0,0).
    MulInverse(local, &r, &fm);
    MATH_Orthonormalize(local);
  } else {
    *OBJ_pst_GetAbsoluteMatrix(root) = r;
  }
  if (OBJ_GetFather(middle)) {
    MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(middle);
    // Uses the solved root matrix as the father's frame, so the result fits a middle bone whose
    // father is the root.
    MulInverse(local, &m, &r);
    MATH_Orthonormalize(local);
  } else {
    *OBJ_pst_GetAbsoluteMatrix(middle) = m;
  }
  if (OBJ_tdst_GameObject* g = OBJ_GetFather(end)) {
    MATH_tdst_Matrix gm;
    // Computed only now, after the root and middle matrices were written, so that the end is made
    // relative to the solved pose and not the old one.
    ChainMatrix(g, &gm);
    MATH_tdst_Matrix* local = OBJ_GetLocalMatrix(end);
    MulInverse(local, &e, &gm);
    MATH_Orthonormalize(local);
  }
}

void AI_EvalFunc_OBJLookAt_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point, float factor, u32 flags) {
  if (!object) return;
  // The low 28 bits go through as a value and the top four bits become separate switches.
  // 0x80000005 gives the value 5 with only the first switch on.
  ANI_LookAt(object, point, factor, flags & 0x0FFFFFFFu, (flags & 0x80000000u) != 0, (flags & 0x40000000u) != 0,
             (flags & 0x20000000u) != 0, (flags & 0x10000000u) != 0);
}

void AI_EvalFunc_OBJAttachGroupToBone_C(OBJ_tdst_GameObject* object, i32 channel, OBJ_tdst_GameObject* other) {
  if (!HasAnim(object)) return;
  // Only the low byte of the channel counts: 0x105 selects channel 5.
  const u8 c = static_cast<u8>(channel);
  OBJ_tdst_GameObject* bone = ANI_GetBoneByChannel(object, c);
  if (!bone) return;
  // An object that carries a group hands it to the bone. Anything else, null included, strips the
  // bone of its group and graphics.
  if (other && (other->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) && other->pst_Behaviour) {
    GRP_ObjSetGroup(bone, static_cast<GRP_tdst_Group*>(other->pst_Behaviour->pst_Group.get()));
    ANI_SetBoneVisual(object, c, 0, 1);
  } else {
    GRP_ObjDetachGroup(bone, 0);
    if (OBJ_tdst_Visual* v = OBJ_pst_GetVisual(bone)) {
      // Each pointer is cleared right after its release, so the visual does not keep pointing at
      // something it no longer holds.
      GRO_Release(v->pst_GraphicObject);
      v->pst_GraphicObject = nullptr;
      GRO_Release(v->pst_Material);
      v->pst_Material = nullptr;
      MEM_Free(v->pul_VertexColors.get());
      v->pul_VertexColors = nullptr;
    }
    // Clearing the flag makes HasVisual false for this bone, so the link routines pass over it
    // from then on.
    if (ANI_GetBoneIndexByChannel(object, c) == 0xFF) bone->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
  }
  ANI_UpdateSkinFlag(object);
}

void AI_EvalFunc_OBJSetVisualLink_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* linked) {
  SetLink(object, linked, false);
}

void AI_EvalFunc_OBJSetVisualLink2_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* linked) {
  SetLink(object, linked, true);
}

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetVisualLink_C(OBJ_tdst_GameObject* object) {
  LinkBlock b = BlockOf(object);
  // Null means either that the object has no block or that the link is empty; a caller cannot tell
  // the two apart.
  return b ? b.link->get() : nullptr;
}

OBJ_tdst_GameObject* AI_EvalFunc_OBJGetVisualLink2_C(OBJ_tdst_GameObject* object) {
  LinkBlock b = BlockOf(object);
  return b ? b.link2->get() : nullptr;
}

void AI_EvalFunc_OBJRefreshVisual_C(OBJ_tdst_GameObject* object) {
  // Raises 0x08 and drops 0x40, leaving the other bits alone: 0x51 becomes 0x19.
  if (LinkBlock b = BlockOf(object)) *b.flags = static_cast<u8>((*b.flags | 0x08) & ~0x40);
}

void AI_EvalFunc_OBJSetVisualWords_C(OBJ_tdst_GameObject* object, u32 value) {
  LinkBlock b = BlockOf(object);
  if (!b) return;
  *b.flags |= 0x08;
  // All three value words receive the same number; the state words are left as they were.
  for (u32* w : b.values) *w = value;
  *b.flags &= static_cast<u8>(~0x40);
}

// Copies flags, values and states from source to object, then climbs both father chains in step
// and repeats, until one chain ends or the object's father has neither a visual nor an animation
// part.
void AI_EvalFunc_OBJCopyVisualState_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  for (int i = 0; i < kMaxChain && object && source; ++i) {
    LinkBlock target;
    if (HasVisual(object)) {
      target = VisualBlock(OBJ_pst_GetVisual(object));
      // A first link that no script set protects the visual, and it ends the whole climb, not just
      // this level.
      if (*target.link && !(*target.flags & 0x10)) return;
    } else if (HasAnim(object)) {
      target = AnimBlock(OBJ_pst_GetAnim(object));
    }
    LinkBlock from = BlockOf(source);
    if (!target || !from) return;
    // These bits add up to 0x4F and are replaced by the source's; the rest stay, and 0x10 is
    // raised. Target 0x20 with source 0x45 gives 0x75. The raised 0x10 lets a later copy pass the
    // link test above.
    constexpr u8 kCopied = 0x08 | 0x01 | 0x04 | 0x02 | 0x40;
    *target.flags = static_cast<u8>(((*target.flags | 0x10) & ~kCopied) | (*from.flags & kCopied));
    for (int k = 0; k < 3; ++k) *target.values[k] = *from.values[k];
    // The second state word is copied only from visual to visual, since an animation block has
    // none.
    for (int k = 0; k < 2; ++k)
      if (target.states[k] && from.states[k]) *target.states[k] = *from.states[k];
    OBJ_tdst_GameObject* of = FatherIf(object);
    OBJ_tdst_GameObject* sf = FatherIf(source);
    if (!of || !sf || !(of->ul_IdentityFlags & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims))) return;
    object = of;
    source = sf;
  }
}

void AI_EvalFunc_OBJShareGraphics_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source) {
  if (!HasVisual(object)) return;
  OBJ_tdst_Visual* v = OBJ_pst_GetVisual(object);
  if (source) {
    if (!HasVisual(source)) return;
    OBJ_tdst_Visual* s = OBJ_pst_GetVisual(source);
    // The source must have both a graphic object and a material; otherwise the object keeps what
    // it has.
    if (!s->pst_GraphicObject || !s->pst_Material) return;
    GRO_Release(v->pst_GraphicObject);
    v->pst_GraphicObject = s->pst_GraphicObject;
    GRO_AddRefObject(v->pst_GraphicObject);
    // A material already in place is kept; the source's is borrowed only to fill an empty slot,
    // with its own reference.
    if (!v->pst_Material) {
      v->pst_Material = s->pst_Material;
      GRO_AddRefObject(v->pst_Material);
    }
  } else {
    // A null source means "share nothing": both graphic object and material are released and
    // emptied.
    GRO_Release(v->pst_GraphicObject);
    v->pst_GraphicObject = nullptr;
    GRO_Release(v->pst_Material);
    v->pst_Material = nullptr;
  }
}

// The material taken from another object is the body part's fifth word.
void AI_EvalFunc_OBJSetMaterialFromObject_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, i32 n) {
  if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_BaseObject) || !object->pst_Body) return;
  // Handled before the source is looked at, so -1 clears the material with any source, even null.
  if (n == -1) {
    object->pst_Body->ul_DisplayParam = 0;
    return;
  }
  if (!HasVisual(source)) return;
  GRO_tdst_Object* material = OBJ_pst_GetVisual(source)->pst_Material;
  if (material && material->pst_Type && material->pst_Type->l_Type == GRO_Cl_MultiMaterial) {
    auto* multi = reinterpret_cast<GRO_tdst_MultiMaterial*>(material);
    const i32 count = multi->l_NbSubMaterials;
    if (count <= 0 || !multi->dpst_SubMaterial) {
      material = nullptr;
    } else {
      // The index wraps in both directions. With 3 sub-materials, 7 gives 1, and -2 gives a
      // remainder of -2, which becomes 1 after adding the count.
      i32 k = n % count;
      if (k < 0) k += count;
      material = reinterpret_cast<GRO_tdst_Object*>(multi->dpst_SubMaterial.get()[k].get());
    }
  }
  object->pst_Body->ul_DisplayParam = plat::PtrToWord(material);
}

// Switches one modifier of the given type, picked by n, or each of that type when n is -1. Being
// inactive is the flag 0x2000000 on the modifier itself.
void AI_EvalFunc_OBJSetModifierInactive_C(OBJ_tdst_GameObject* object, i32 type, i32 n, i32 bInactive) {
  if (!object) return;
  auto apply = [&](MDF_tdst_Modifier* m) {
    if (bInactive) {
      // For this type the volume is reset before the modifier is switched off.
      if (type == 15) MDF_SoundVolume_Reset(m);
      MDF_SetFlags(m, 0x2000000u, 0);
    } else {
      MDF_SetFlags(m, 0, 0x2000000u);
    }
  };
  if (n != -1) {
    if (MDF_tdst_Modifier* m = MDF_FindModifier(object, type, true, n)) apply(m);
    return;
  }
  // Bounded by the modifiers an object can carry.
  for (i32 i = 0; i < 4096; ++i) {
    MDF_tdst_Modifier* m = MDF_FindModifier(object, type, true, i);
    // The first index without a modifier marks the end of those of this type.
    if (!m) break;
    apply(m);
  }
}

void AI_EvalFunc_OBJSetModifierTarget_C(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target) {
  if (!object || !object->pst_Behaviour) return;
  MDF_tdst_Modifier* m = object->pst_Behaviour->pst_Modifiers;
  // Walks the whole list, so several modifiers of type 11 all receive the target, and a null
  // target is passed on as it is.
  for (i32 i = 0; m && i < 4096; ++i, m = MDF_GetNext(m))
    if (MDF_GetTypeId(m) == 11) MDF_SetTargetObject(m, target);
}

void AI_EvalFunc_OBJGetWind_C(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out) {
  *out = MATH_tdst_Vector{0, 0, 0};
  // The zero above is written before this test, so a null object still leaves a defined vector in
  // out.
  if (!object) return;
  MDF_WindSources_Evaluate(MDF_GetWindSources(), object, OBJ_GetWindReceiver(object), out);
}

// ---------------------------------------------------------------------------
// Handlers

#define H(name) AI_tdst_Node* AI_EvalFunc_##name(AI_tdst_Node* node)

H(OBJGetFather) {
  PushObject(AI_EvalFunc_OBJGetFather_C(TakeApplied()));
  return Next(node);
}

H(OBJSetFather) {
  // Taken in its own statement because C++ does not fix the order in which call arguments are
  // evaluated, and each take consumes the next value. Handlers with several arguments follow the
  // same pattern.
  OBJ_tdst_GameObject* o = TakeApplied();
  PushObject(AI_EvalFunc_OBJSetFather_C(o, TakeObject()));
  return Next(node);
}

H(OBJDetachFather) {
  AI_EvalFunc_OBJDetachFather_C(TakeApplied());
  return Next(node);
}

// At most the array's own dimension word of entries are written, whatever
// maximum the script passes.
H(OBJGetChildren) {
  OBJ_tdst_GameObject* o = TakeApplied();
  i32 max = AI_TakeInt();
  u8* array = TakeRef();
  i32 n = 0;
  if (array && max > 0) {
    i32 dimension;
    // The array starts with one word for its dimension; the entries follow it.
    std::memcpy(&dimension, array, 4);
    if (max > dimension) max = dimension;
    OBJ_tdst_GameObject* found[1024];
    // The local buffer holds 1024 pointers, so longer requests are cut to that size even when the
    // script's array is larger.
    if (max > 1024) max = 1024;
    n = AI_FindChildren(o, found, max);
    for (i32 i = 0; i < n; ++i) {
      const u32 w = plat::PtrToWord(found[i]);
      // Entries are 32-bit object words placed after the dimension word: entry 2 lands at byte 12.
      std::memcpy(array + 4 + 4 * i, &w, 4);
    }
  }
  // Pushed on each path, so the script receives 0 when the array is missing or the maximum is not
  // positive.
  AI_PushInt(n);
  return Next(node);
}

H(OBJSolveIKToFathers) {
  OBJ_tdst_GameObject* o = TakeApplied();
  OBJ_tdst_GameObject* middle = o ? OBJ_GetFather(o) : nullptr;
  OBJ_tdst_GameObject* root = middle ? OBJ_GetFather(middle) : nullptr;
  // A non-null root implies that the other two exist. The zero lengths ask the solver to measure
  // the bones.
  if (root) AI_SolveIK(o, middle, root, 0.0f, 0.0f);
  return Next(node);
}

H(OBJSolveIK) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const float length1 = AI_TakeFloat();
  const float length2 = AI_TakeFloat();
  // The root is taken before the middle and length1 before length2, while AI_SolveIK expects both
  // pairs the other way round; swapping takes here would mix up the bones.
  OBJ_tdst_GameObject* root = TakeObject();
  OBJ_tdst_GameObject* middle = TakeObject();
  AI_SolveIK(o, middle, root, length2, length1);
  return Next(node);
}

H(OBJLookAt) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const u32 flags = static_cast<u32>(AI_TakeInt());
  const float factor = AI_TakeFloat();
  MATH_tdst_Vector point = TakeVector();
  AI_EvalFunc_OBJLookAt_C(o, &point, factor, flags);
  return Next(node);
}

H(OBJAttachGroupToBone) {
  OBJ_tdst_GameObject* o = TakeApplied();
  OBJ_tdst_GameObject* other = TakeObject();
  AI_EvalFunc_OBJAttachGroupToBone_C(o, AI_TakeInt(), other);
  return Next(node);
}

H(OBJSetVisualLink) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetVisualLink_C(o, TakeObject());
  return Next(node);
}

H(OBJGetVisualLink) {
  PushObject(AI_EvalFunc_OBJGetVisualLink_C(TakeApplied()));
  return Next(node);
}

H(OBJSetVisualLink2) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetVisualLink2_C(o, TakeObject());
  return Next(node);
}

H(OBJGetVisualLink2) {
  PushObject(AI_EvalFunc_OBJGetVisualLink2_C(TakeApplied()));
  return Next(node);
}

H(OBJRefreshVisual) {
  AI_EvalFunc_OBJRefreshVisual_C(TakeApplied());
  return Next(node);
}

H(OBJCopyVisualState) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJCopyVisualState_C(o, TakeObject());
  return Next(node);
}

H(OBJSetVisualWords) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetVisualWords_C(o, static_cast<u32>(AI_TakeInt()));
  return Next(node);
}

H(OBJShareGraphics) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJShareGraphics_C(o, TakeObject());
  return Next(node);
}

H(OBJSetMaterialFromObject) {
  OBJ_tdst_GameObject* o = TakeApplied();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_OBJSetMaterialFromObject_C(o, TakeObject(), n);
  return Next(node);
}

H(OBJSetModifierInactive) {
  OBJ_tdst_GameObject* o = TakeApplied();
  // The arguments come off in the reverse of the C routine's order: state, index, then type.
  const i32 bInactive = AI_TakeInt();
  const i32 n = AI_TakeInt();
  const i32 type = AI_TakeInt();
  if (o && o->pst_Behaviour && o->pst_Behaviour->pst_Modifiers) AI_EvalFunc_OBJSetModifierInactive_C(o, type, n, bInactive);
  return Next(node);
}

H(OBJSetModifierTarget) {
  OBJ_tdst_GameObject* o = TakeApplied();
  AI_EvalFunc_OBJSetModifierTarget_C(o, TakeObject());
  return Next(node);
}

H(OBJGetWind) {
  MATH_tdst_Vector v;
  AI_EvalFunc_OBJGetWind_C(TakeApplied(), &v);
  PushVector(v);
  return Next(node);
}

H(OBJUpdateDynamicsNow) {
  OBJ_tdst_GameObject* o = TakeApplied();
  WOR_tdst_World* world = WOR_gpst_CurrentWorld;
  if (o && world) {
    // Read before the update and the collision pass, so reports already present can be told from
    // those added here. The reports are processed last, once the pass has produced them.
    const i32 count = world->l_NbReports;
    DYN_UpdateObject(o);
    COL_ObjectCollisionPass(o);
    DYN_ProcessCollisionReports(world, count);
  }
  return Next(node);
}
