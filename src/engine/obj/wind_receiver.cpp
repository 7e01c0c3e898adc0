/*
 * Holds references to shared wind sources and answers with the wind they carry. The base class
 * holds nothing and reports no wind. One derived class looks up its target's source in Refresh;
 * the other is handed up to two through AddSource and averages them. A stored pointer stands for
 * one reference, given back on refresh, replacement, removal or destruction. GetPosition reads
 * only what is held, so a change of target shows only after the next Refresh.
 */
#include "engine/obj/wind_receiver.h"

#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_swing.h"

namespace {

// The cast holds only while the void slots are filled with nothing but wind sources.
MDF_tdst_WindSource* Source(P32<void>& held) { return static_cast<MDF_tdst_WindSource*>(held.get()); }

}  // namespace

void* OBJ_WindReceiver::operator new(size_t size) {
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), static_cast<u32>(size));
}
void OBJ_WindReceiver::operator delete(void* p) { MEM_Free(p); }

OBJ_WindReceiver::~OBJ_WindReceiver() {}
i32 OBJ_WindReceiver::GetKind() { return 0; }
void OBJ_WindReceiver::Refresh() {}
bool OBJ_WindReceiver::GetPosition(MATH_tdst_Vector*) { return false; }

// A receiver that goes away gives its sources back.
OBJ_WindReceiverSingle::~OBJ_WindReceiverSingle() {
  if (p_Source) MDF_WindSource_Release(Source(p_Source));
}

i32 OBJ_WindReceiverSingle::GetKind() { return 1; }

void OBJ_WindReceiverSingle::Refresh() {
  if (p_Source) MDF_WindSource_Release(Source(p_Source));
  // Cleared at once, so the early returns below leave no pointer to a source already given back.
  p_Source = nullptr;
  OBJ_tdst_GameObject* target = pst_Target;
  if (!target || !target->pst_Behaviour || !target->pst_Behaviour->pst_Modifiers) return;
  // Only a wind modifier's source is held: any other type's data is no
  // reference-counted source.
  MDF_tdst_WindSource* source = MDF_WindSource_OfModifier(target->pst_Behaviour->pst_Modifiers);
  if (!source) return;
  MDF_WindSource_AddRef(source);
  p_Source = source;
}

bool OBJ_WindReceiverSingle::GetPosition(MATH_tdst_Vector* out) {
  if (!p_Source) return false;
  *out = Source(p_Source)->st_Wind;
  return true;
}

OBJ_WindReceiverDouble::~OBJ_WindReceiverDouble() {
  for (P32<void>& s : ap_Sources) {
    if (s) MDF_WindSource_Release(Source(s));
  }
}

i32 OBJ_WindReceiverDouble::GetKind() { return 2; }

void OBJ_WindReceiverDouble::Refresh() {
  for (P32<void>& s : ap_Sources) {
    if (s) MDF_WindSource_Release(Source(s));
    s = nullptr;
  }
  ul_ScanSlot = 0;
}

bool OBJ_WindReceiverDouble::GetPosition(MATH_tdst_Vector* out) {
  MATH_tdst_Vector sum{0, 0, 0};
  u32 n = 0;
  for (P32<void>& s : ap_Sources) {
    if (!s) continue;
    MATH_AddEqualVector(&sum, &Source(s)->st_Wind);
    ++n;
  }
  if (!n) return false;
  // Divides by the sources found, not by two: (2,0,0) and (0,4,0) give (1,2,0), one alone gives
  // its own wind. With none, out is left untouched.
  MATH_ScaleVector(out, &sum, 1.0f / static_cast<float>(n));
  return true;
}

// A result of 0 or 1 means the source was already held there, and no second reference is taken.
i32 OBJ_WindReceiverDouble::AddSource(void* source) {
  for (i32 i = 0; i < 2; ++i) {
    if (ap_Sources[i].get() == source) return i;
  }
  i32 slot = 0;
  for (i32 i = 0; i < 2; ++i) {
    if (!ap_Sources[i]) slot = i;
  }
  // Both taken: slot 0 is replaced, and its source given back.
  if (ap_Sources[slot]) MDF_WindSource_Release(Source(ap_Sources[slot]));
  MDF_WindSource_AddRef(static_cast<MDF_tdst_WindSource*>(source));
  ap_Sources[slot] = source;
  return 2;
}

// A source that is not held changes nothing.
void OBJ_WindReceiverDouble::RemoveSource(void* source) {
  for (P32<void>& s : ap_Sources) {
    if (s && s.get() == source) {
      MDF_WindSource_Release(Source(s));
      s = nullptr;
    }
  }
}
