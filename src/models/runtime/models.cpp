/*
 * Connects compiled AI routines to the interpreter's records. Object words are turned into objects
 * and instances, a model's layout is matched against the variables file before its buffer is
 * viewed through a struct, and a frame switches the four AI context globals for as long as it
 * lives. World loads drive the caching: when the load counter moves, routines resolve their
 * references again and the table of kept layout answers is emptied. The byte accessors check
 * nothing themselves, so the binding or a bounds check has to come before them. The messaging,
 * flag and saved-state routines at the end rest on these parts.
 */
#include "models/runtime/models.h"
#include "models/runtime/model_reports.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ai/library/ai_model.h"
#include "ai/interp/ai.h"
#include "ai/interp/ai_stack.h"
#include "ai/library/ai_control.h"
#include "ai/library/ai_fact.h"
#include "ai/library/ai_gfx.h"
#include "ai/library/ai_msg.h"
#include "ai/library/ai_snd.h"
#include "ai/library/ai_time.h"
#include "base/bigfile/bigfile.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "models/runtime/call_log.h"

// ---------------------------------------------------------------------------
// Actor codes and instances

u32 AIC_ResolveSpecialActor(u32 reference) {
  // Read at each call, so a stored 1 or 2 follows the actor slot when another object takes it.
  if (reference == 1) return plat::PtrToWord(OBJ_gpst_MainActor);
  if (reference == 2) return plat::PtrToWord(OBJ_gpst_SpecialActor);
  return reference;
}

namespace {

bool IsUniverse(u32 reference) {
  // While there is no universe instance nothing matches, so a reference of 0 stays "no object".
  return AI_gpst_UniverseInstance && reference == plat::PtrToWord(AI_gpst_UniverseInstance);
}

AI_tdst_Instance* InstanceOfObject(OBJ_tdst_GameObject* o) {
  return o && o->pst_Behaviour ? o->pst_Behaviour->pst_AIInstance.get() : nullptr;
}

}  // namespace

OBJ_tdst_GameObject* MOD_Object(u32 reference) {
  // The universe's word is the address of an instance, not of a game object, so it must be caught
  // before the cast below.
  if (IsUniverse(reference)) return nullptr;
  return plat::WordToPtr<OBJ_tdst_GameObject>(AIC_ResolveSpecialActor(reference));
}

AI_tdst_Instance* AIC_GetObjectInstance(u32 reference) {
  // The one reference that has an instance but no object: MOD_Object would give null for it and
  // the instance would be lost.
  if (IsUniverse(reference)) return AI_gpst_UniverseInstance;
  return InstanceOfObject(MOD_Object(reference));
}

// ---------------------------------------------------------------------------
// The reference cache

bool MOD_RoutineMustResolve() {
  // The stamp is written before the caller has resolved anything, so true comes once per function
  // and load. The caller must then resolve all its references at once; one put off to a later call
  // would keep its value from the previous load. With no current function there is nowhere to keep
  // a stamp, and the answer stays true.
  AI_tdst_Function* f = AI_gpst_CurrentFunction;
  const u32 counter = static_cast<u32>(WOR_gi_LoadCounter);
  if (!f) return true;
  if (f->ul_LoadStamp == counter) return false;
  f->ul_LoadStamp = counter;
  return true;
}

u32 MOD_ResolveObject(u32 key) { return AI_ResolveModelRef(AI_C_Type_GameObject, key); }
AI_tdst_Function* MOD_ResolveFunction(u32 key) {
  return plat::WordToPtr<AI_tdst_Function>(AI_ResolveModelRef(AI_C_Type_Function, key));
}
AI_tdst_Model* MOD_ResolveModel(u32 key) {
  return plat::WordToPtr<AI_tdst_Model>(AI_ResolveModelRef(AI_C_Type_Model, key));
}
u32 MOD_ResolveSound(u32 key) { return AI_ResolveRef(AI_C_Type_SoundEvent, key); }

// ---------------------------------------------------------------------------
// Layouts and binding

i32 MOD_KindTypeId(MOD_VarKind kind) {
  // Array kinds have no id of their own and fall to 0, so callers pass the element kind of an
  // array row.
  switch (kind) {
    case MOD_VarKind::Int: return AI_C_Type_Int;
    case MOD_VarKind::Float: return AI_C_Type_Float;
    case MOD_VarKind::Vector: return AI_C_Type_Vector;
    case MOD_VarKind::Object: return AI_C_Type_GameObject;
    case MOD_VarKind::Function: return AI_C_Type_Function;
    case MOD_VarKind::Sound: return AI_C_Type_SoundEvent;
    case MOD_VarKind::Message: return AI_C_Type_Message;
    default: return 0;
  }
}

namespace {

u32 KindBytes(MOD_VarKind kind) {
  if (kind == MOD_VarKind::Vector) return 12;
  return kind == MOD_VarKind::Message ? 52 : 4;
}

u32 Elements(const MOD_tdst_VarLayout& row) {
  // Only the dimensions that the kind uses are multiplied; the unused ones may be left at 0 in a
  // layout row.
  if (row.e_Kind == MOD_VarKind::Array1) return row.aul_Dims[0];
  if (row.e_Kind == MOD_VarKind::Array2) return row.aul_Dims[0] * row.aul_Dims[1];
  if (row.e_Kind == MOD_VarKind::Array3) return row.aul_Dims[0] * row.aul_Dims[1] * row.aul_Dims[2];
  return 1;
}

u32 HeaderWords(const MOD_tdst_VarLayout& row) {
  // The number also serves as the count of dimensions, which DescFits compares with the
  // descriptor's.
  if (row.e_Kind == MOD_VarKind::Array1) return 1;
  if (row.e_Kind == MOD_VarKind::Array2) return 2;
  if (row.e_Kind == MOD_VarKind::Array3) return 3;
  return 0;
}

bool IsArray(const MOD_tdst_VarLayout& row) { return HeaderWords(row) != 0; }

MOD_VarKind ElementKind(const MOD_tdst_VarLayout& row) { return IsArray(row) ? row.e_Element : row.e_Kind; }

// The descriptor's type as the file gave it (a type row once relocated);
// id is one of the value type ids of MOD_KindTypeId.
bool SameType(const AI_tdst_Vars* vars, i16 type, i32 id) {
  // Relocation replaces the id in the descriptor by a table row, so the expected id goes through
  // the same mapping before the comparison.
  if (vars->uc_Relocated) return type == static_cast<i16>(AI_gaw_IdToRow[id]);
  return type == id;
}

const char* Why(const MOD_tdst_VarLayout& row) {
  // The wording completes the error lines of MOD_Bind and MOD_CacheOtherVar.
  switch (ElementKind(row)) {
    case MOD_VarKind::Int: return IsArray(row) ? "an int array" : "an int";
    case MOD_VarKind::Float: return IsArray(row) ? "a float array" : "a float";
    case MOD_VarKind::Vector: return IsArray(row) ? "a vector array" : "a vector";
    case MOD_VarKind::Object: return IsArray(row) ? "an object array" : "an object";
    case MOD_VarKind::Function: return IsArray(row) ? "an AI function array" : "an AI function";
    case MOD_VarKind::Sound: return IsArray(row) ? "a sound event array" : "a sound event";
    case MOD_VarKind::Message: return IsArray(row) ? "a message array" : "a message";
    default: return "a variable";
  }
}

// A check of one layout row against a descriptor at its position.
bool DescFits(const MOD_tdst_VarLayout& row, const AI_tdst_Vars* vars, const AI_tdst_VarDesc& desc) {
  // Reads header words from the initial buffer, so RowInBuffer must have accepted the row first.
  if (!SameType(vars, desc.w_Type, MOD_KindTypeId(ElementKind(row)))) return false;
  const u32 headers = HeaderWords(row);
  const u32 count = desc.ul_Count;
  if (headers == 0) return count == 1;
  // The element total alone does not settle the shape: {2, 3} and {3, 2} both hold 6 elements. The
  // loop below therefore compares each header word as well.
  if (AI_VarDimensions(count) != headers || AI_VarElements(count) != Elements(row)) return false;
  const u8* at = vars->pc_InitBuffer.get() + row.ul_Position;
  for (u32 h = 0; h < headers; ++h)
    if (MOD_GetInt(at, 4 * h) != static_cast<i32>(row.aul_Dims[h])) return false;
  return true;
}

bool RowInBuffer(const MOD_tdst_VarLayout& row, const AI_tdst_Vars* vars) {
  // Summed in 64 bits: position 0xFFFFFFFC plus 4 bytes would wrap to 0 in 32 bits and pass the
  // size test.
  const u64 end = static_cast<u64>(row.ul_Position) + MOD_LayoutBytes(row);
  return end <= vars->ul_InitSize && vars->pc_InitBuffer;
}

// The first descriptor at the row's position decides.
bool RowFits(const MOD_tdst_VarLayout& row, const AI_tdst_Vars* vars) {
  if (!RowInBuffer(row, vars)) return false;
  const AI_tdst_VarDesc* desc = vars->pst_Descriptors.get();
  for (u32 d = 0; d < vars->ul_NbDescriptors; ++d)
    if (desc[d].ul_Offset == row.ul_Position) return DescFits(row, vars, desc[d]);
  return false;
}

// Below this many layout rows a scan of the descriptors per row is cheaper
// than indexing them.
constexpr i32 kIndexFrom = 8;

// The descriptors indexed once by position (position, then file order), each
// row then found by a binary search: the first descriptor at a position in
// file order is the first of its position in the index.
i32 CheckIndexed(const MOD_tdst_Model& model, const AI_tdst_Vars* vars) {
  const AI_tdst_VarDesc* desc = vars->pst_Descriptors.get();
  std::vector<u64> index(vars->ul_NbDescriptors);
  bool sorted = true;
  for (u32 d = 0; d < vars->ul_NbDescriptors; ++d) {
    // Position in the high half, descriptor number in the low half, so plain integer order is
    // position first, then file order.
    index[d] = static_cast<u64>(desc[d].ul_Offset) << 32 | d;
    // Descriptors already in ascending order of position need no sort.
    if (d && index[d] < index[d - 1]) sorted = false;
  }
  if (!sorted) std::sort(index.begin(), index.end());
  for (i32 i = 0; i < model.i_NbLayout; ++i) {
    const MOD_tdst_VarLayout& row = model.pst_Layout[i];
    if (!RowInBuffer(row, vars)) return i;
    // The search key has descriptor number 0, so it lands on the lowest number at that position.
    // With descriptors 3 and 5 both at position 8, searching (8, 0) finds (8, 3), the one that the
    // plain scan in RowFits would meet first.
    const auto it = std::lower_bound(index.begin(), index.end(), static_cast<u64>(row.ul_Position) << 32);
    if (it == index.end() || (*it >> 32) != row.ul_Position) return i;
    // The cast drops the position and leaves the descriptor number.
    if (!DescFits(row, vars, desc[static_cast<u32>(*it)])) return i;
  }
  return -1;
}

// The kept answers: one entry per (layout, variables record), found by a
// hash of the pair, all forgotten when the load counter moves on. The table
// lives in engine memory and doubles when three quarters full.
struct Binding {
  // Both pointers are compared as addresses only. Null is a valid variables key, for an instance
  // or model without a record, so an empty entry is told by b_Used and not by a null pointer.
  const AI_tdst_Vars* pst_Vars;
  const MOD_tdst_Model* pst_Model;
  bool b_Used;
  bool b_Fits;       // the layout check's answer
  bool b_NoBufferTold;  // the missing buffer was reported in this load
};
struct Bindings {
  Binding* pst_Entries = nullptr;
  u32 ul_Size = 0;  // a power of two
  u32 ul_Used = 0;
  i32 i_Stamp = 0;
};
Bindings g_bindings;
u32 g_layoutChecks = 0;
constexpr u32 kFirstBindings = 32;

// The table size must be a power of two for the mask to work. The index comes from the upper half
// of the mixed products, where the low bits of both pointers have had their effect.
u32 Slot(const AI_tdst_Vars* vars, const MOD_tdst_Model* model, u32 size) {
  u64 h = reinterpret_cast<std::uintptr_t>(vars) * 0x9E3779B97F4A7C15ull;
  h ^= reinterpret_cast<std::uintptr_t>(model) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<u32>(h >> 32) & (size - 1);
}

Binding* Find(const AI_tdst_Vars* vars, const MOD_tdst_Model* model) {
  const Bindings& t = g_bindings;
  if (!t.ul_Size) return nullptr;
  // Linear probing that wraps at the end. It stops because Insert keeps at least a quarter of the
  // entries empty, and entries are not removed one at a time, so the first gap proves the pair
  // absent.
  for (u32 i = Slot(vars, model, t.ul_Size);; i = (i + 1) & (t.ul_Size - 1)) {
    Binding& b = t.pst_Entries[i];
    if (!b.b_Used) return nullptr;
    if (b.pst_Vars == vars && b.pst_Model == model) return &b;
  }
}

Binding* Insert(const AI_tdst_Vars* vars, const MOD_tdst_Model* model) {
  Bindings& t = g_bindings;
  // Counts the entry about to be added. At size 32 the 24th still fits (96 > 96 is false) and the
  // 25th doubles the table to 64. An empty table has size 0, so the first insert allocates here
  // too.
  if ((t.ul_Used + 1) * 4 > t.ul_Size * 3) {
    const u32 size = t.ul_Size ? t.ul_Size * 2 : kFirstBindings;
    // Zeroed memory makes every new entry read as unused. Growing moves the entries, so a Binding
    // pointer taken earlier does not survive an insert.
    auto* entries = static_cast<Binding*>(MEM_AllocZeroed(size * static_cast<u32>(sizeof(Binding))));
    for (u32 i = 0; i < t.ul_Size; ++i) {
      const Binding& old = t.pst_Entries[i];
      if (!old.b_Used) continue;
      // The mask has changed with the size, so each entry's place is worked out again.
      u32 at = Slot(old.pst_Vars, old.pst_Model, size);
      while (entries[at].b_Used) at = (at + 1) & (size - 1);
      entries[at] = old;
    }
    MEM_Free(t.pst_Entries);
    t.pst_Entries = entries;
    t.ul_Size = size;
  }
  // Does not look for the pair: the caller must have had null from Find, or the table would hold
  // it twice.
  u32 at = Slot(vars, model, t.ul_Size);
  while (t.pst_Entries[at].b_Used) at = (at + 1) & (t.ul_Size - 1);
  ++t.ul_Used;
  Binding& b = t.pst_Entries[at];
  // Starts as not fitting; MOD_Bind fills in the answer after the insert.
  b = {vars, model, true, false, false};
  return &b;
}

// A new world load: every answer is asked again.
void ForgetOlderLoads() {
  Bindings& t = g_bindings;
  if (t.i_Stamp == WOR_gi_LoadCounter) return;
  t.i_Stamp = WOR_gi_LoadCounter;
  // The table keeps its size, since the next load is likely to need about as many entries.
  // Clearing also resets the flags that hold back repeated error lines.
  if (t.ul_Used && t.pst_Entries) std::memset(static_cast<void*>(t.pst_Entries), 0, t.ul_Size * sizeof(Binding));
  t.ul_Used = 0;
}

}  // namespace

u32 MOD_LayoutBytes(const MOD_tdst_VarLayout& row) {
  // A 2 by 3 vector array takes 2 x 4 + 6 x 12 = 80 bytes.
  return HeaderWords(row) * 4 + Elements(row) * KindBytes(ElementKind(row));
}

i32 MOD_CheckLayout(const MOD_tdst_Model& model, const AI_tdst_Vars* vars) {
  // Without a variables record the first row is the one that fails, while an empty layout still
  // fits.
  if (!vars) return model.i_NbLayout > 0 ? 0 : -1;
  // Both ways walk the rows in layout order and stop at the first misfit, so they name the same
  // row.
  if (model.i_NbLayout >= kIndexFrom) return CheckIndexed(model, vars);
  for (i32 i = 0; i < model.i_NbLayout; ++i)
    if (!RowFits(model.pst_Layout[i], vars)) return i;
  return -1;
}

bool MOD_Bind(const MOD_tdst_Model& model, AI_tdst_Instance* instance) {
  const AI_tdst_Model* m = instance ? instance->pst_Model.get() : nullptr;
  const AI_tdst_Vars* vars = m ? m->pst_Vars.get() : nullptr;
  // Has to come before the lookup: after a load another record may lie at an old address, and the
  // kept answer would be applied to it.
  ForgetOlderLoads();
  Binding* b = Find(vars, &model);
  // The check runs and its error is logged only when the pair is new, so a refused model stays
  // quiet on later calls in the same load.
  if (!b) {
    ++g_layoutChecks;
    const i32 bad = MOD_CheckLayout(model, vars);
    if (bad >= 0) {
      const MOD_tdst_VarLayout& row = model.pst_Layout[bad];
      LOG_Printf("[Error] MOD_Bind() - %s: the variables file does not declare +%u (%s) as %s\n", model.sz_Name,
                 row.ul_Position, row.sz_Name, Why(row));
    }
    b = Insert(vars, &model);
    b->b_Fits = bad < 0;
  }
  if (!b->b_Fits) return false;
  // The kept answer is shared by all instances with the same variables record, but the buffer
  // belongs to one instance, so it is tested at each call. A model without layout rows needs no
  // buffer.
  if (model.i_NbLayout == 0 || (instance && instance->pc_VarsBuffer)) return true;
  // The flag also belongs to the shared entry: of several instances lacking a buffer, only the
  // first is logged.
  if (!b->b_NoBufferTold) {
    b->b_NoBufferTold = true;
    LOG_Printf("[Error] MOD_Bind() - %s: the instance has no variables\n", model.sz_Name);
  }
  return false;
}

u32 MOD_LayoutChecks() { return g_layoutChecks; }

void MOD_ForgetBindings() {
  // Resetting the whole struct puts the size back to 0, which makes Find answer null and the next
  // Insert allocate afresh.
  MEM_Free(g_bindings.pst_Entries);
  g_bindings = {};
}

// ---------------------------------------------------------------------------
// Typed access

u8* MOD_Element1D(i32 row, u8* array, i32 i) { return AI_ArrayElement1D(row, array, i); }
u8* MOD_Element2D(i32 row, u8* array, i32 i, i32 j) { return AI_ArrayElement2D(row, array, i, j); }
u8* MOD_Element3D(i32 row, u8* array, i32 i, i32 j, i32 k) { return AI_ArrayElement3D(row, array, i, j, k); }

u8* MOD_BadIndex(const char* table, i32 index) {
  // Sixteen bytes cover the 12 of a vector. All bad indexes share them, and clearing at each call
  // keeps an earlier stray write from being read back as a value.
  static u8 s_scratch[16];
  LOG_Printf("[Error] MOD_BadIndex() - index %d outside the model's %s\n", index, table);
  std::memset(s_scratch, 0, sizeof(s_scratch));
  return s_scratch;
}

i32 MOD_FloatToInt(float f) { return AI_FloatToInt(f); }

i32 MOD_FloatArgToInt(float f) {
  // Outside the int range (and NaN) the conversion gives 0x80000000.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<i32>(f);
}

// ---------------------------------------------------------------------------
// The procedure frame

MOD_ProcFrame::MOD_ProcFrame(OBJ_tdst_GameObject* object)
    : savedCurrentInstance_(AI_gpst_CurrentInstance),
      savedApplyInstance_(AI_gpst_ApplyInstance),
      savedApplyObject_(AI_gpst_ApplyGameObject),
      savedCurrentObject_(AI_gpst_CurrentGameObject) {
  // The body runs after the initialisers above, so the globals are already saved when Enter
  // overwrites them.
  Enter(object, InstanceOfObject(object));
}

MOD_ProcFrame::MOD_ProcFrame(u32 reference)
    : savedCurrentInstance_(AI_gpst_CurrentInstance),
      savedApplyInstance_(AI_gpst_ApplyInstance),
      savedApplyObject_(AI_gpst_ApplyGameObject),
      savedCurrentObject_(AI_gpst_CurrentGameObject) {
  // For the universe the object is null while the instance is not, which is why the two are looked
  // up separately.
  Enter(MOD_Object(reference), AIC_GetObjectInstance(reference));
}

void MOD_ProcFrame::Enter(OBJ_tdst_GameObject* object, AI_tdst_Instance* instance) {
  object_ = object;
  instance_ = instance;
  // A null object gives a frame whose globals are all null; it does not leave the outer context in
  // force.
  AI_gpst_CurrentInstance = AI_gpst_ApplyInstance = instance;
  AI_gpst_CurrentGameObject = AI_gpst_ApplyGameObject = object;
}

MOD_ProcFrame::~MOD_ProcFrame() {
  // Each frame puts back what it found, so nested frames must end in reverse order, as block scope
  // ensures.
  AI_gpst_CurrentInstance = savedCurrentInstance_;
  AI_gpst_ApplyInstance = savedApplyInstance_;
  AI_gpst_ApplyGameObject = savedApplyObject_;
  AI_gpst_CurrentGameObject = savedCurrentObject_;
}

u8* MOD_ProcFrame::Vars() const { return instance_ ? instance_->pc_VarsBuffer.get() : nullptr; }

namespace {

u8* OtherVar(const MOD_ProcFrame& frame, u32 at, u32 bytes) {
  AI_tdst_Instance* inst = frame.Instance();
  const AI_tdst_Model* m = inst ? inst->pst_Model.get() : nullptr;
  const AI_tdst_Vars* vars = m ? m->pst_Vars.get() : nullptr;
  u8* buffer = frame.Vars();
  // The limit is the size in the variables file's record. The sum is 64-bit so that a large
  // position cannot wrap under it, and the type at the position is not checked.
  if (!buffer || !vars || static_cast<u64>(at) + bytes > vars->ul_InitSize) return nullptr;
  return buffer + at;
}

}  // namespace

bool MOD_ReadOtherVar(u32 reference, u32 at, void* out, u32 bytes) {
  // Resolves the reference and restores the caller's context on both returns.
  MOD_ProcFrame frame(reference);
  const u8* p = OtherVar(frame, at, bytes);
  if (!p) return false;
  std::memcpy(out, p, bytes);
  return true;
}

bool MOD_WriteOtherVar(u32 reference, u32 at, const void* value, u32 bytes) {
  MOD_ProcFrame frame(reference);
  u8* p = OtherVar(frame, at, bytes);
  if (!p) return false;
  std::memcpy(p, value, bytes);
  return true;
}

u8* MOD_CacheOtherVar(u32 reference, u32 at, MOD_VarKind kind) {
  AI_tdst_Instance* inst = AIC_GetObjectInstance(reference);
  const AI_tdst_Model* m = inst ? inst->pst_Model.get() : nullptr;
  const AI_tdst_Vars* vars = m ? m->pst_Vars.get() : nullptr;
  // A layout of one row lets the ordinary check judge a single variable. It goes to
  // MOD_CheckLayout and not MOD_Bind, because kept answers are found by the model's address and
  // this one is a local.
  const MOD_tdst_VarLayout row{at, kind, kind, {0, 0}, "cached variable"};
  const MOD_tdst_Model one{"another object", &row, 1};
  if (!inst || !inst->pc_VarsBuffer || MOD_CheckLayout(one, vars) >= 0) {
    LOG_Printf("[Error] MOD_CacheOtherVar() - object 0x%X has no %s at +%u\n", reference, Why(row), at);
    return nullptr;
  }
  // Points into the instance's own buffer, so it is good only while that buffer lives and must be
  // taken again after a world load.
  return inst->pc_VarsBuffer.get() + at;
}

// ---------------------------------------------------------------------------
// Idioms

int MOD_SwitchCurrentTrack(AI_tdst_Function* next) {
  AI_EvalFunc_AITrackCurChange_C(next);
  return MOD_Return();
}

int MOD_SwitchTrack(i32 track, AI_tdst_Function* next) {
  AI_EvalFunc_AITrackChange_C(track, next);
  return MOD_Return();
}

int MOD_Return() {
  // Outside a running node there is no slot, and only the result is given.
  if (AI_gpi_CurrentNodeSlot) *AI_gpi_CurrentNodeSlot = -1;
  return MOD_C_Done;
}


// ---------------------------------------------------------------------------
// Shared routines

void AIC_ReportError(const char* text) {
  AI_ModelErrorLog(text);
  MOD_LogCall("AIC_ReportError %s", text ? text : "");
}

bool MOD_IsOwnKey(OBJ_tdst_GameObject* object, i32 key) {
  if (!object || key == -1) return false;
  // A key the bigfile lacks is turned away before the positions are compared; otherwise it could
  // match an object whose own lookup finds nothing.
  const u32 position = BIG_KeyToPos(static_cast<u32>(key));
  return position != BIG_kNone && LOA_AddressToPos(object) == position;
}

// Written in the same form as a report, so the call log alone does not tell the two apart; the
// difference is that AI_ModelErrorLog is not called.
void AIC_Trace(const char* text) { MOD_LogCall("AIC_ReportError %s", text ? text : ""); }

void AIC_ReportError(const char* text, OBJ_tdst_GameObject* about) {
  AI_ModelErrorLog(text);
  MOD_LogCall("AIC_ReportError %s %u", text ? text : "", plat::PtrToWord(about));
}

void AIC_SendMessageIdType(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* target, i32 id, i32 type) {
  OBJ_tdst_GameObject* to = MOD_Object(plat::PtrToWord(target));
  // Logged after the target is resolved but before the null test, so a message without a receiver
  // still appears, with the target's word as 0.
  MOD_LogCall("AIC_SendMessageIdType %u %u %d %d", plat::PtrToWord(object), plat::PtrToWord(to), id, type);
  if (!to) return;
  AI_tdst_Message m = MOD_NewMessage();
  m.pst_Sender = object;
  m.i_Id = id;
  m.i_Type = type;
  AI_EvalFunc_MSGSend_C(to, &m);
}

i32 MOD_AddLightBeam(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* start, const MATH_tdst_Vector* end,
                     float width, float spread, OBJ_tdst_GameObject* look) {
  // Both points are read here, before the effect exists, so neither may be null. Nine significant
  // digits are enough to recover a 32-bit float exactly.
  MOD_LogCall("MOD_AddLightBeam %u %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %u", plat::PtrToWord(object), start->x,
              start->y, start->z, end->x, end->y, end->z, width, spread, plat::PtrToWord(look));
  // The effect comes first because each later call names it by this id.
  const i32 id = AI_EvalFunc_GFXCreate_C(object, 1);
  AI_EvalFunc_GFXSetFlag_C(object, id, 0, 1);
  AI_EvalFunc_GFXSetFlag_C(object, id, 2, 1);
  AI_EvalFunc_GFXSetVector_C(object, id, 1200, start);
  AI_EvalFunc_GFXSetVector_C(object, id, 1201, end);
  AI_EvalFunc_GFXSetFloat_C(object, id, 1000, width);
  AI_EvalFunc_GFXSetFloat_C(object, id, 1001, spread);
  AI_EvalFunc_GFXSetInt_C(object, id, 1100, 0x4C9B8474);
  AI_EvalFunc_GFXSetGraphicObject_C(object, id, look, 0);
  return id;
}

i32 AIC_VectorsEqual(const MATH_tdst_Vector* a, const MATH_tdst_Vector* b) {
  // Equal infinities subtract to NaN, which is not equal to 0, so they count as different, as does
  // a NaN coordinate.
  const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx == 0.0f && dy == 0.0f && dz == 0.0f ? 1 : 0;
}

int AIC_InitMessagesPriority100() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  AI_EvalFunc_AISetPriority_C(AI_gpst_CurrentGameObject, 100);
  return MOD_C_Done;
}

int AIC_InitMessages() {
  AI_EvalFunc_MSGActivate_C(AI_gpst_CurrentGameObject);
  return MOD_C_Done;
}

int AIC_DrainMessages() {
  // Taking a message already removes it, so the handler has nothing to do. The loop's guard ends
  // one call after 256 messages.
  MOD_ForEachMessage(AI_gpst_CurrentGameObject, [](const AI_tdst_Message&) {});
  return MOD_C_Done;
}

void MOD_SetFlagBitAt(u32 at, OBJ_tdst_GameObject* object, i32 bit, i32 on) {
  // Tested before the shift, which is undefined in C++ for a negative count or one of 32 and more.
  if (bit < 0 || bit > 31) return;
  const u32 ref = plat::PtrToWord(object);
  u32 word = 0;
  if (!MOD_ReadOtherVar(ref, at, &word, 4)) return;
  const u32 mask = 1u << bit;
  // With a word of 5, turning bit 1 on gives 7 and turning bit 0 off gives 4; the other bits are
  // written back as read.
  word = on ? word | mask : word & ~mask;
  MOD_WriteOtherVar(ref, at, &word, 4);
}

void MOD_TestFlagBitAt(u32 at, OBJ_tdst_GameObject* object, i32* out, i32 bit) {
  u32 word = 0;
  // The output is written in every case. It is the masked bit, not 1: a word of 12 tested for bit
  // 3 gives 8, and bit 31 gives a negative number, so callers should compare with 0.
  if (bit < 0 || bit > 31 || !MOD_ReadOtherVar(plat::PtrToWord(object), at, &word, 4)) word = 0;
  *out = static_cast<i32>(word & (bit < 0 || bit > 31 ? 0u : 1u << bit));
}

// ---------------------------------------------------------------------------
// Saved state

bool MOD_StoreState(u8* vars, i32 ownerKey, const MOD_tdst_SavedSlot* slots, i32 count) {
  if (ownerKey == -1 || !vars) return false;
  const u32 key = static_cast<u32>(ownerKey);
  // Existing data is reused and attached only when missing. The slot calls below carry no key, so
  // this step must precede them.
  if (!AI_EvalFunc_FACTFind_C(key)) AI_EvalFunc_FACTAttach_C(key);
  for (i32 i = 0; i < count && i < MOD_C_SavedSlots; ++i) {
    const MOD_tdst_SavedSlot& s = slots[i];
    if (s.e_Kind == MOD_SlotKind::Int) {
      AI_EvalFunc_FACTSetIntAt_C(i, MOD_GetInt(vars, s.ul_Position));
      continue;
    }
    float f = MOD_GetFloat(vars, s.ul_Position);
    // Keeps the age of a timer, not its start: a start of 100 stored at time 130 becomes -30. Zero
    // is left alone, so an unset timer stays unset.
    if (s.e_Kind == MOD_SlotKind::Time && f != 0.0f) f -= AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_FACTSetFloatAt_C(i, f);
  }
  return true;
}

bool MOD_RestoreState(u8* vars, i32 ownerKey, const MOD_tdst_SavedSlot* slots, i32 count) {
  // The slots hold no record of their kinds or positions, so the table passed here must match the
  // one used for storing, in the same order.
  if (ownerKey == -1 || !vars || !AI_EvalFunc_FACTFind_C(static_cast<u32>(ownerKey))) return false;
  for (i32 i = 0; i < count && i < MOD_C_SavedSlots; ++i) {
    const MOD_tdst_SavedSlot& s = slots[i];
    if (s.e_Kind == MOD_SlotKind::Int) {
      MOD_SetInt(vars, s.ul_Position, AI_EvalFunc_FACTGetIntAt_C(i));
      continue;
    }
    float f = AI_EvalFunc_FACTGetFloatAt_C(i);
    // Moves the start to the present clock: -30 restored at time 500 gives 470, again 30 before
    // now.
    if (s.e_Kind == MOD_SlotKind::Time && f != 0.0f) f += AI_EvalFunc_TIMEGet_C();
    MOD_SetFloat(vars, s.ul_Position, f);
  }
  return true;
}

void MOD_SayLine(OBJ_tdst_GameObject* speaker, i32 bank, i32 line, i32 mode, float delay) {
  // Logged under the name of the library routine it calls, before the call is made.
  MOD_LogCall("AI_EvalFunc_SNDPlayVoice_C %u %d %d %d %.9g", plat::PtrToWord(speaker), bank, line, mode,
              static_cast<double>(delay));
  AI_EvalFunc_SNDPlayVoice_C(speaker, bank, line, mode, delay);
}
