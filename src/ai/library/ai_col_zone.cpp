// Zones of scripts: the zone set's activation and flag words, its
// parameters and reference matrix, and the size, centre, tag and flag byte of
// one zone.
#include "ai/library/ai_col.h"
#include "ai/library/ai_col_frame.h"
#include "collision/col/col_pass.h"
#include "collision/col/col_res.h"
#include "engine/obj/obj.h"

using namespace ailib;
using namespace ailib::col;

// One factor shared by every object. It stays 0.5 until COLSetGlobalFactor stores another value,
// which is taken as given, with no range check.
float COL_gf_GlobalFactor = 0.5f;

namespace {

// A mask of alternatives: ZonesOf tests for a non-zero AND, so an object with just one of the two
// identities passes.
constexpr u32 kZoneIdentity = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
constexpr u8 kScriptFlag = 0x10;

// The zone set of an object with zones; null otherwise.
COL_tdst_ZoneSet* ZonesOf(OBJ_tdst_GameObject* o) {
  // The null test has to come before the flags are read. Callers treat the null result as "no
  // zones" and either do nothing or answer 0.
  if (!o || !(o->ul_IdentityFlags & kZoneIdentity)) return nullptr;
  return COL_GetZoneSet(o);
}

// Zone number n: null outside 0-15, for a number without a slot or a missing
// record.
COL_tdst_Zone* ZoneOf(OBJ_tdst_GameObject* o, i32 n) {
  // The range test must precede the cast: -1 converted to u32 would become 4294967295.
  if (n < 0 || n > 15) return nullptr;
  return COL_GetZoneByNumber(o, static_cast<u32>(n), nullptr);
}

// The type is compared before the geometry pointer is cast, because the cast itself checks
// nothing. A null zone is accepted, so the result of ZoneOf can be passed straight in.
const COL_tdst_BoxShape* BoxOf(const COL_tdst_Zone* z) {
  return z && z->uc_Type == COL_C_ZoneBox ? static_cast<const COL_tdst_BoxShape*>(z->p_Geometry.get()) : nullptr;
}

// Clears first and sets afterwards, so a bit present in both masks ends up set: word 0x0F with
// clear 0x03 and set 0x01 gives 0x0C, then 0x0D. Bits above 15 are lost in the narrowing to u16.
u16 Combine(u16 word, i32 set, i32 clear) {
  return static_cast<u16>((word & ~static_cast<u32>(clear)) | static_cast<u32>(set));
}

}  // namespace

void AI_EvalFunc_COLSetZDEFlags_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (COL_tdst_ZoneSet* z = ZonesOf(object)) z->uw_CrossingBits = Combine(z->uw_CrossingBits, set, clear);
}

i32 AI_EvalFunc_COLGetZDEFlags_C(OBJ_tdst_GameObject* object) {
  COL_tdst_ZoneSet* z = ZonesOf(object);
  return z ? z->uw_CrossingBits : 0;
}

void AI_EvalFunc_COLWriteZDEFlags_C(OBJ_tdst_GameObject* object, i32 value) {
  // Replaces the whole word, unlike the set/clear pair, and keeps the low 16 bits: 0x12345 is
  // stored as 0x2345.
  if (COL_tdst_ZoneSet* z = ZonesOf(object)) z->uw_CrossingBits = static_cast<u16>(value);
}

void AI_EvalFunc_COLSetZDEActivation_C(OBJ_tdst_GameObject* object, i32 set, i32 clear) {
  if (COL_tdst_ZoneSet* z = ZonesOf(object)) z->uw_ActivationMask = Combine(z->uw_ActivationMask, set, clear);
}

i32 AI_EvalFunc_COLGetZDEActivation_C(OBJ_tdst_GameObject* object) {
  COL_tdst_ZoneSet* z = ZonesOf(object);
  return z ? z->uw_ActivationMask : 0;
}

void AI_EvalFunc_COLSetZDEMatrixPos_C(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position) {
  COL_tdst_ZoneSet* z = ZonesOf(object);
  // Only T is replaced; the rest of the reference matrix keeps its values. A set without a matrix
  // is left as it is.
  if (z && z->pst_RefMatrix) z->pst_RefMatrix->T = *position;
}

void AI_EvalFunc_COLZDESetCenter_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* centre) {
  // ZoneOf is called just as a guard here: it proves that the number is in range and has a record
  // before the cast number goes on to the collision code.
  if (ZoneOf(object, n)) COL_ZDESetCenter(object, static_cast<u32>(n), centre);
}

void AI_EvalFunc_COLZDESetSize_C(OBJ_tdst_GameObject* object, i32 n, const MATH_tdst_Vector* size) {
  if (ZoneOf(object, n)) COL_ZDESetSize(object, static_cast<u32>(n), size);
}

float AI_EvalFunc_COLZDEGetSize_C(OBJ_tdst_GameObject* object, i32 n) {
  // 0.0 is also the answer for a missing zone, so a script that must tell the cases apart asks
  // COLZDEExists.
  return ZoneOf(object, n) ? COL_ZDEGetSize(object, static_cast<u32>(n)) : 0.0f;
}

// The null vector is written first, so the output is defined even when the zone is missing; the
// handler passes in an uninitialised vector and relies on this.
void AI_EvalFunc_COLZDEGetCenter_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out) {
  *out = kNull;
  if (ZoneOf(object, n)) COL_ZDEGetCenter(object, static_cast<u32>(n), out);
}

void AI_EvalFunc_COLZDEGetMax_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out) {
  // Corners exist for boxes only. A zone of another type gives the null vector, just as a missing
  // one does.
  const COL_tdst_BoxShape* box = BoxOf(ZoneOf(object, n));
  *out = box ? box->st_Max : kNull;
}

void AI_EvalFunc_COLZDEGetMin_C(OBJ_tdst_GameObject* object, i32 n, MATH_tdst_Vector* out) {
  const COL_tdst_BoxShape* box = BoxOf(ZoneOf(object, n));
  *out = box ? box->st_Min : kNull;
}

i32 AI_EvalFunc_COLZDEGetTag_C(OBJ_tdst_GameObject* object, i32 n) {
  COL_tdst_ZoneSet* set = ZonesOf(object);
  // Two failures have different answers: no zone set or a number outside 0-15 gives 0, while a
  // valid number without a zone gives -1. So number 16 yields 0, and an empty number 5 yields -1.
  if (!set || n < 0 || n > 15) return 0;
  COL_tdst_Zone* zone = ZoneOf(object, n);
  return zone ? zone->uc_Tag : -1;
}

void AI_EvalFunc_COLZDESetTag_C(OBJ_tdst_GameObject* object, i32 n, i32 tag) {
  // Only the low byte of the tag is kept: 256 is stored as 0 and -1 as 255.
  if (COL_tdst_Zone* zone = ZoneOf(object, n)) zone->uc_Tag = static_cast<u8>(tag);
}

i32 AI_EvalFunc_COLZDEExists_C(OBJ_tdst_GameObject* object, i32 n) { return ZoneOf(object, n) ? 1 : 0; }

void AI_EvalFunc_COLSetGlobalFactor_C(float value) { COL_gf_GlobalFactor = value; }

// ---------------------------------------------------------------------------
// Handlers

H(COLSetZDEFlags) {
  // The stack returns the last pushed value first, so clear comes off before set. Swapping these
  // two lines would exchange the masks.
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  AI_EvalFunc_COLSetZDEFlags_C(TakeApplied(), set, clear);
  return Next(node);
}
H(COLGetZDEFlags) {
  AI_PushInt(AI_EvalFunc_COLGetZDEFlags_C(TakeApplied()));
  return Next(node);
}
H(COLWriteZDEFlags) {
  const i32 value = AI_TakeInt();
  AI_EvalFunc_COLWriteZDEFlags_C(TakeApplied(), value);
  return Next(node);
}
H(COLSetZDEActivation) {
  const i32 clear = AI_TakeInt();
  const i32 set = AI_TakeInt();
  AI_EvalFunc_COLSetZDEActivation_C(TakeApplied(), set, clear);
  return Next(node);
}
H(COLGetZDEActivation) {
  AI_PushInt(AI_EvalFunc_COLGetZDEActivation_C(TakeApplied()));
  return Next(node);
}
H(COLSetZDEMatrixPos) {
  const MATH_tdst_Vector v = TakeVector();
  AI_EvalFunc_COLSetZDEMatrixPos_C(TakeApplied(), &v);
  return Next(node);
}
H(COLGetZDEParam) {
  COL_tdst_ZoneSet* z = ZonesOf(TakeApplied());
  AI_PushInt(z ? z->uc_PushPriority : 0);
  return Next(node);
}
H(COLSetZDEParam) {
  const i32 value = AI_TakeInt();
  // The value is popped before the object is tested, so the stack stays balanced when the object
  // has no zones.
  if (COL_tdst_ZoneSet* z = ZonesOf(TakeApplied())) z->uc_PushPriority = static_cast<u8>(value);
  return Next(node);
}
H(COLSetZDEParams) {
  const i32 b = AI_TakeInt();
  const i32 a = AI_TakeInt();
  if (COL_tdst_ZoneSet* z = ZonesOf(TakeApplied())) {
    // The value pushed first goes to uc_Byte5 and the one pushed last to uc_Byte4.
    z->uc_Byte5 = static_cast<u8>(a);
    z->uc_Byte4 = static_cast<u8>(b);
  }
  return Next(node);
}
H(COLSetZDESwitch) {
  const i32 value = AI_TakeInt();
  // Any non-zero value is stored as 1.
  if (COL_tdst_ZoneSet* z = ZonesOf(TakeApplied())) z->ul_Loaded = value ? 1 : 0;
  return Next(node);
}
H(COLZDESetCenter) {
  // The vector lies above the zone number on the stack and must be taken first.
  const MATH_tdst_Vector v = TakeVector();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_COLZDESetCenter_C(TakeApplied(), n, &v);
  return Next(node);
}
H(COLZDESetSize) {
  const MATH_tdst_Vector v = TakeVector();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_COLZDESetSize_C(TakeApplied(), n, &v);
  return Next(node);
}
H(COLZDEGetSize) {
  const i32 n = AI_TakeInt();
  AI_PushFloat(AI_EvalFunc_COLZDEGetSize_C(TakeApplied(), n));
  return Next(node);
}
H(COLZDEGetCenter) {
  const i32 n = AI_TakeInt();
  MATH_tdst_Vector v;
  AI_EvalFunc_COLZDEGetCenter_C(TakeApplied(), n, &v);
  PushVector(v);
  return Next(node);
}
H(COLZDEGetMax) {
  const i32 n = AI_TakeInt();
  MATH_tdst_Vector v;
  AI_EvalFunc_COLZDEGetMax_C(TakeApplied(), n, &v);
  PushVector(v);
  return Next(node);
}
H(COLZDEGetMin) {
  const i32 n = AI_TakeInt();
  MATH_tdst_Vector v;
  AI_EvalFunc_COLZDEGetMin_C(TakeApplied(), n, &v);
  PushVector(v);
  return Next(node);
}
H(COLZDEGetType) {
  const i32 n = AI_TakeInt();
  COL_tdst_Zone* zone = ZoneOf(TakeApplied(), n);
  // A missing zone still pushes an int, so the script finds a result on the stack in either case.
  AI_PushInt(zone ? zone->uc_Type : 0);
  return Next(node);
}
H(COLZDEGetTag) {
  const i32 n = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLZDEGetTag_C(TakeApplied(), n));
  return Next(node);
}
H(COLZDESetTag) {
  const i32 tag = AI_TakeInt();
  const i32 n = AI_TakeInt();
  AI_EvalFunc_COLZDESetTag_C(TakeApplied(), n, tag);
  return Next(node);
}
H(COLZDESetFlag) {
  const i32 n = AI_TakeInt();
  if (COL_tdst_Zone* zone = ZoneOf(TakeApplied(), n)) zone->uc_Flags |= kScriptFlag;
  return Next(node);
}
H(COLZDEClearFlag) {
  const i32 n = AI_TakeInt();
  // ~0x10 is computed as an int; the cast trims it to 0xEF, which leaves the other seven flag bits
  // alone.
  if (COL_tdst_Zone* zone = ZoneOf(TakeApplied(), n)) zone->uc_Flags &= static_cast<u8>(~kScriptFlag);
  return Next(node);
}
H(COLZDEExists) {
  const i32 n = AI_TakeInt();
  AI_PushInt(AI_EvalFunc_COLZDEExists_C(TakeApplied(), n));
  return Next(node);
}
H(COLSetGlobalFactor) {
  const float value = AI_TakeFloat();
  // Called for its effect alone: the factor belongs to no object, but the applied pair still has
  // to be consumed.
  TakeApplied();
  AI_EvalFunc_COLSetGlobalFactor_C(value);
  return Next(node);
}
H(COLResetStamp) {
  TakeApplied();
  return Next(node);
}
