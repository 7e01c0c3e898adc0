// The AI loaders, relocation, instance variables and freeing.
#include "ai/interp/ai_load.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/interp/ai.h"
#include "ai/interp/ai_exec.h"
#include "ai/interp/ai_stack.h"
#include "ai/interp/ai_tables.h"
#include "ai/library/ai_sav.h"
#include "base/bigfile/bigfile.h"
#include "base/crc/crc32.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/log/log.h"
#include "base/memory/allocator.h"
#include "engine/loading/loader_thread.h"

namespace {

// The routine of the terminator row: nothing to run.
u32 AI_NativeNone(AI_tdst_Function*, i32*, u32, i32) { return 0; }

// The caller passes its own line, so the assertion names the place that failed and not this
// wrapper.
[[noreturn]] void Stop(i32 line, const char* expression, const char* message) {
  ERR_AssertFailed(1, "AIload", line, expression, message, nullptr, 1);
}

// A bounded read position over a loaded file; multi-byte fields are
// little-endian, byte-swapped when the data is big-endian. A read past the
// end yields zeros and marks the reader bad.
struct Reader {
  const u8* p;
  const u8* end;
  bool big;
  // The mark is sticky: after one failed read, Left gives 0 and Has refuses, so a loader can read
  // several fields in a row and test once at the end.
  bool bad = false;

  u64 Left() const { return bad ? 0 : static_cast<u64>(end - p); }
  bool Has(u64 n) {
    // The length is compared with what remains rather than added to the pointer, so a huge length
    // from a damaged file cannot overflow it.
    if (bad || static_cast<u64>(end - p) < n) {
      bad = true;
      return false;
    }
    return true;
  }
  u32 U32() {
    if (!Has(4)) return 0;
    // The bytes 00 00 01 02 give 258 in big-endian data, and 02 01 00 00 give the same in
    // little-endian data.
    u32 v = big ? (u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | p[3])
                : (u32{p[3]} << 24 | u32{p[2]} << 16 | u32{p[1]} << 8 | p[0]);
    p += 4;
    return v;
  }
  u16 U16() {
    if (!Has(2)) return 0;
    u16 v = static_cast<u16>(big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    p += 2;
    return v;
  }
  // An 8-byte value, reversed whole when big-endian.
  void U64(u8* out) {
    // On a short read the destination keeps what it held, here and in Bytes. The loaders pass
    // zeroed memory, which is what makes the missing value read as zero.
    if (!Has(8)) return;
    for (int i = 0; i < 8; ++i) out[i] = big ? p[7 - i] : p[i];
    p += 8;
  }
  void Bytes(void* out, u32 n) {
    if (!Has(n)) return;
    // A null destination only moves the position on.
    if (out && n) std::memcpy(out, p, n);
    p += n;
  }
  void Skip(u64 n) {
    if (Has(n)) p += n;
  }
};

Reader MakeReader(const u8* data, u32 size) {
  return Reader{data, data + size, LOA_gb_BigEndianData != 0};
}

// Copies bytes because a position in a value buffer need not be aligned for a word.
void PutWord(u8* at, u32 v) { std::memcpy(at, &v, 4); }

// Takes a size in bytes, not a count of elements. The loaders rely on the zero fill: parts of a
// record not loaded yet are null pointers and zero counts.
template <class T>
T* NewZeroed(u64 bytes) {
  return static_cast<T*>(MEM_AllocZeroed(static_cast<u32>(bytes)));
}

void ReportCorrupt(const char* loader) {
  LOG_Printf("[Error] %s() - corrupt AI file (%08x)\n", loader, LOA_GetCurrentKey());
}

// Only the file's letters are folded, so the wanted text must be lower case. Four characters are
// compared, dot included: ".OVA" matches ".ova".
bool SameExt(const u8* ext, const char* wanted) {
  for (int i = 0; i < 4; ++i) {
    u8 c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<u8>(c - 'A' + 'a');
    if (c != static_cast<u8>(wanted[i])) return false;
  }
  return true;
}

// Element size of a variables-file type; 0 for a type the loader refuses.
u32 FileTypeSize(i32 type) {
  // Each size is a multiple of four, which lets the variables loader read elements word by word.
  switch (type) {
    case 32: case 33: case 34: case 38: case 39: case 40: case 42: case 43: case 45: case 46: case 47: case 48:
      return 4;
    case AI_C_Type_Vector: return 12;
    case AI_C_Type_Message: return 52;
    case AI_C_Type_TextRef: return 8;
    case AI_C_Type_Int64: return 8;
    default: return 0;
  }
}

// Declared ahead of the registry below because FreeVarsParts has to sign a record off before it
// frees it.
void Gone(const void* record);

// Frees without looking at the user count. AI_FreeVars comes here for the last user, and the
// loader for a record it gives up halfway.
void FreeVarsParts(AI_tdst_Vars* vars) {
  Gone(vars);
  MEM_Free(vars->pc_InitBuffer.get());
  MEM_Free(vars->pst_Descriptors.get());
  MEM_Free(vars->pul_NameHashes.get());
  MEM_Free(vars->ppst_Reflexes.get());
  MEM_Free(vars);
}

// What each live AI record is. A key names any kind of file, and the key
// loader hands back whatever is loaded under it: a slot is checked against
// the kind it wants before the record is used.
enum class Kind : u8 { kFunction, kVars, kModel, kInstance };
std::unordered_map<const void*, Kind>& Kinds() {
  // Allocated on first use and never destroyed, so it is usable during static initialisation and
  // still there while other statics are torn down.
  static auto* kinds = new std::unordered_map<const void*, Kind>();
  return *kinds;
}
// The answers last given, by address: an instance run or a reflex asks for
// the same few records every frame. An entry is dropped with its record.
struct KindCacheEntry {
  const void* record;
  i32 kind;  // -1: not an AI record
};
KindCacheEntry g_kindCache[1024];
KindCacheEntry& CacheEntry(const void* record) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(record);
  // The low three bits say little in aligned addresses and are shifted out, and higher bits are
  // mixed in. Address 0x10000 gives 0x2000 ^ 0x8 = 0x2008, which masks to slot 8. Two records that
  // share a slot just replace each other's answer.
  return g_kindCache[((a >> 3) ^ (a >> 13)) & 1023];
}
// Registers a new record. The cached answer must be overwritten as well, since an earlier query of
// the same address may have left "not an AI record" there.
template <class T>
T* Made(T* record, Kind kind) {
  AI_ForgetVarsCache();
  Kinds()[record] = kind;
  CacheEntry(record) = {record, static_cast<i32>(kind)};
  return record;
}
// Has to run before the memory is released. The allocator may give the same address to something
// else, which would then pass for the old kind of record.
void Gone(const void* record) {
  AI_ForgetVarsCache();
  Kinds().erase(record);
  KindCacheEntry& e = CacheEntry(record);
  // The slot may meanwhile belong to another record with the same hash, whose answer is still
  // good.
  if (e.record == record) e = {nullptr, -1};
}

}  // namespace

void AI_ForEachInstance(void (*visit)(AI_tdst_Instance* instance, void* context), void* context) {
  // The instances are collected first because a visit that creates or frees one would change the
  // map under the loop. A visit must not free an instance that is still waiting in the list. The
  // order is that of a hash map, so it cannot be relied on.
  std::vector<AI_tdst_Instance*> instances;
  for (const auto& [record, kind] : Kinds())
    if (kind == Kind::kInstance) instances.push_back(static_cast<AI_tdst_Instance*>(const_cast<void*>(record)));
  for (AI_tdst_Instance* i : instances) visit(i, context);
}

// The pointer is only looked up, never followed, so an address of any origin may be asked about.
// Unknown addresses are cached too, as -1.
bool AI_IsRecordOfKind(const void* record, i32 kind) {
  KindCacheEntry& e = CacheEntry(record);
  // The null test is needed: an unused slot holds null with kind 0, which is also kFunction, and a
  // null record would otherwise be taken for a function.
  if (e.record == record && record) return e.kind == kind;
  auto it = Kinds().find(record);
  const i32 found = it != Kinds().end() ? static_cast<i32>(it->second) : -1;
  e = {record, found};
  return found == kind;
}

namespace {

// Clears a slot whose record is not of the kind wanted (reported once).
template <class T>
void Check(P32<T>* slot, Kind kind, const char* what) {
  // An empty slot is left alone. A wrong one is cleared below, so later code only has to test for
  // null.
  if (!*slot || AI_IsRecordOfKind(slot->get(), static_cast<i32>(kind))) return;
  LOG_Printf("[Error] AI_InitLoadedInstance() - %s key names another kind of file\n", what);
  *slot = nullptr;
}

void CheckVarsLinks(AI_tdst_Vars* vars) {
  for (auto& t : vars->apst_TrackFunctions) Check(&t, Kind::kFunction, "track function");
  for (u32 i = 0; i < vars->ul_NbReflexes; ++i) Check(&vars->ppst_Reflexes[i], Kind::kFunction, "reflex function");
}

}  // namespace

void AI_CheckModelLinks(AI_tdst_Model* model) {
  Check(&model->pst_Vars, Kind::kVars, "variables");
  // Tested again because the check above may just have cleared it. The links inside the variables
  // may only be followed once the record is known to be variables.
  if (model->pst_Vars) CheckVarsLinks(model->pst_Vars.get());
  for (u32 i = 0; i < model->ul_NbFunctions; ++i) Check(&model->ppst_Functions[i], Kind::kFunction, "function");
}

// ---------------------------------------------------------------------------
// Compiled links and the dynamic-function table.

AI_tdst_CompiledLink AI_gast_CompiledLinks[] = {
    {0xFFFFFFFFu, AI_NativeNone},
};
const AI_tdst_CompiledLink* AI_gpst_CompiledLinks = AI_gast_CompiledLinks;
// The count includes the terminator row, so 1 means that no compiled functions are installed. This
// is why the loaders below compare with 1 and not with 0.
i32 AI_gi_NbCompiledLinks = static_cast<i32>(sizeof(AI_gast_CompiledLinks) / sizeof(AI_gast_CompiledLinks[0]));

i32 AI_GetNbCompiledLinks() { return AI_gi_NbCompiledLinks; }

// The rows are used in place, not copied, and must outlive their use here. A null pointer or a
// count below 1 goes back to the built-in table.
void AI_SetCompiledLinks(const AI_tdst_CompiledLink* rows, i32 count) {
  if (rows && count > 0) {
    AI_gpst_CompiledLinks = rows;
    AI_gi_NbCompiledLinks = count;
  } else {
    AI_gpst_CompiledLinks = AI_gast_CompiledLinks;
    AI_gi_NbCompiledLinks = static_cast<i32>(sizeof(AI_gast_CompiledLinks) / sizeof(AI_gast_CompiledLinks[0]));
  }
}

// The first AI_i_DynAIFunctionTTLevel slots are in use, and NewDescriptor gives each descriptor
// its slot number as index.
P32<AI_tdst_DynAIFunction> AI_gpast_DynAIFunctionTT[AI_C_MaxDynAIFunctions];
i32 AI_i_DynAIFunctionTTLevel = 0;
// Relocation collects nodes here: category 28 goes on stack 0 and category 27 on stack 1.
AI_tdst_Node* AI_gpst_DynAINodeStack[2][AI_C_DynAINodeStackSize];
i32 AI_gi_DynAINodeLevel[2] = {0, 0};

// A linear search for the id. Both table parsers look here before adding a descriptor, which keeps
// ids unique.
AI_tdst_DynAIFunction* AI_FindDynAIFunction(i32 id) {
  for (i32 i = 0; i < AI_i_DynAIFunctionTTLevel; ++i) {
    AI_tdst_DynAIFunction* d = AI_gpast_DynAIFunctionTT[i].get();
    if (d && d->l_ID == id) return d;
  }
  return nullptr;
}

void AI_FreeDynAIFunctionTT() {
  for (i32 i = 0; i < AI_i_DynAIFunctionTTLevel; ++i) {
    MEM_Free(AI_gpast_DynAIFunctionTT[i].get());
    AI_gpast_DynAIFunctionTT[i] = nullptr;
  }
  AI_i_DynAIFunctionTTLevel = 0;
  // The function level goes back to zero too, so this must not run while a function is being
  // executed: AI_EvalKeyword_Return would take it for the outermost one.
  AI_gi_FunctionStackLevel = 0;
  AI_gi_LocalHighWater = 0;
}

void AI_ClearDynAINodeStacks() {
  // Only the levels are reset. The node pointers above them are stale and must not be read.
  AI_gi_DynAINodeLevel[0] = 0;
  AI_gi_DynAINodeLevel[1] = 0;
}

// ---------------------------------------------------------------------------
// ".ofc"

void* AI_LoadFunction(u32 position) {
  void* loaded = LOA_PosToAddress(position);
  // A function that is already loaded is shared. The count taken here is given back when
  // AI_FreeModel releases its slots.
  if (loaded != LOA_NoAddress() && loaded) {
    if (!AI_IsRecordOfKind(loaded, static_cast<i32>(Kind::kFunction))) return loaded;  // refused at first use
    auto* shared = static_cast<AI_tdst_Function*>(loaded);
    ++shared->w_RefCount;
    return shared;
  }
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  auto* f = Made(NewZeroed<AI_tdst_Function>(sizeof(AI_tdst_Function)), Kind::kFunction);
  f->w_RefCount = 1;
  f->ul_Key = LOA_GetCurrentKey();
  // An empty file still yields a registered function without nodes, which relocation later passes
  // over.
  if (!data || size == 0) return f;

  Reader r = MakeReader(data, size);
  f->ul_SizeLocals = r.U32();
  if (AI_gb_CompiledFunctions) {
    const u32 key = LOA_GetCurrentKey();
    // The function's file key selects its native routine, and the first matching row wins. With no
    // match the routine stays null.
    for (i32 i = 0; i < AI_GetNbCompiledLinks(); ++i) {
      if (AI_gpst_CompiledLinks[i].ul_Key == key) {
        f->p_Native = AI_gpst_CompiledLinks[i].pfn_Native;
        break;
      }
    }
  }
  const bool stream = LOA_IsSpeedMode();
  const u32 n = r.U32();
  // The length is in bytes and must cover whole nodes, all of them within the file, before memory
  // is reserved for them.
  if (n % sizeof(AI_tdst_Node) != 0 || !r.Has(n)) r.bad = true;
  if (!r.bad) {
    // In speed mode with compiled functions installed the nodes are not kept, but they still have
    // to be stepped over because the strings follow them.
    if (stream && AI_GetNbCompiledLinks() > 1) {
      r.Skip(n);
    } else if (n) {
      auto* nodes = NewZeroed<AI_tdst_Node>(n);
      f->pst_Nodes = nodes;
      f->ul_NbNodes = n / sizeof(AI_tdst_Node);
      for (u32 i = 0; i < f->ul_NbNodes; ++i) {
        // The nodes are read field by field, eight bytes each, so that the byte order is corrected
        // for each field at its own width.
        nodes[i].l_Value = static_cast<i32>(r.U32());
        nodes[i].w_Param = static_cast<i16>(r.U16());
        r.Bytes(&nodes[i].uc_Flags, 1);
        r.Bytes(&nodes[i].uc_Category, 1);
      }
      // Relocation is marked on the first node once its function has been
      // checked and relocated here; a file's node never carries the mark.
      nodes[0].uc_Flags &= static_cast<u8>(~AI_C_NodeFlag_Relocated);
    }
  }
  if (!stream) r.Skip(r.U32());  // editor nodes
  const u32 l = r.U32();
  if (!r.bad && l) {
    if (r.Has(l)) {
      auto* strings = static_cast<char*>(MEM_AllocZeroed(l));
      r.Bytes(strings, l);
      // Forces an end on the last string, so reading one never runs past the area even if the file
      // lacks the final zero.
      strings[l - 1] = 0;
      f->pc_Data = strings;
      f->ul_DataSize = l;
      // String nodes point into this block after relocation. AI_FreeFunction must withdraw the
      // area before it frees the block.
      AI_AddStringArea(strings, l);
    }
  }
  if (!LOA_gb_DynamicLoading && !r.bad && r.Left()) r.Skip(r.U32());  // editor records
  if (r.bad) {
    ReportCorrupt("AI_LoadFunction");
    // The record may be half filled at this point. AI_FreeFunction releases the parts that exist
    // and signs the record off.
    AI_FreeFunction(f);
    return nullptr;
  }
  return f;
}

// Does not look at the reference count: a caller that shares functions, like AI_FreeModel, must
// have brought it to zero first.
void AI_FreeFunction(AI_tdst_Function* function) {
  if (!function) return;
  Gone(function);
  MEM_Free(function->pst_Nodes.get());
  AI_RemoveStringArea(function->pc_Data.get());
  MEM_Free(function->pc_Data.get());
  MEM_Free(function);
}

// ---------------------------------------------------------------------------
// ".ova"

void* AI_ul_CallbackLoadVars(u32 position) {
  // A record named by several models or instances is shared and counted.
  void* loaded = LOA_PosToAddress(position);
  if (loaded != LOA_NoAddress() && loaded) {
    if (!AI_IsRecordOfKind(loaded, static_cast<i32>(Kind::kVars))) return loaded;  // refused at first use
    auto* shared = static_cast<AI_tdst_Vars*>(loaded);
    ++shared->uw_Users;
    return shared;
  }
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  auto* vars = Made(NewZeroed<AI_tdst_Vars>(sizeof(AI_tdst_Vars)), Kind::kVars);
  vars->uw_Users = 1;
  if (!data || size == 0) return vars;
  const bool stream = LOA_IsSpeedMode();
  Reader r = MakeReader(data, size);

  vars->ul_Header = r.U32();
  const u32 d = r.U32();
  // A descriptor takes 4 + 4 + 2 + 2 = 12 bytes in the file, so a block of 36 bytes holds three.
  // Any remainder marks the file as damaged.
  if (d % 12 != 0 || !r.Has(d)) r.bad = true;
  const u32 count = r.bad ? 0 : d / 12;
  if (count) {
    auto* desc = NewZeroed<AI_tdst_VarDesc>(d);
    vars->pst_Descriptors = desc;
    vars->ul_NbDescriptors = count;
    for (u32 i = 0; i < count; ++i) {
      desc[i].ul_Offset = r.U32();
      desc[i].ul_Count = r.U32();
      desc[i].w_Type = static_cast<i16>(r.U16());
      desc[i].uw_Flags = r.U16();
    }
  }
  const u32 h = r.U32();
  // The names run parallel to the descriptors, so the two counts have to agree.
  if (!r.bad && h != count) r.bad = true;
  if (!r.bad && count) {
    // In speed mode a variable has a 4-byte hash. Otherwise it has a 30-byte name field and four
    // more bytes.
    if (!r.Has(static_cast<u64>(count) * (stream ? 4 : 34))) {
      r.bad = true;
    } else {
      // Two words are reserved per variable and only the first is filled, which is why lookups use
      // 2 * i.
      auto* hashes = NewZeroed<u32>(static_cast<u64>(count) * 8);
      vars->pul_NameHashes = hashes;
      for (u32 i = 0; i < count; ++i) {
        if (stream) {
          hashes[2 * i] = r.U32();
        } else {
          // The hash covers the whole name field, including what follows the end of the name. Two
          // variables match only if those bytes agree as well.
          hashes[2 * i] = CRC32::Compute(r.p, 30);
          r.Skip(34);
        }
      }
    }
  }
  if (!stream && !r.bad) {
    const u32 e = r.U32();
    r.Skip(4);
    // Each record is 4 + 4 + 4 + 12 = 24 bytes. Its two middle words say whether a text follows
    // for it, and the texts come after all records, so they are remembered for a second pass.
    if (!r.Has(static_cast<u64>(e) * 24)) r.bad = true;
    std::vector<std::pair<u32, u32>> texts;
    for (u32 i = 0; i < e && !r.bad; ++i) {
      r.Skip(4);
      const u32 first = r.U32();
      const u32 second = r.U32();
      r.Skip(12);
      texts.emplace_back(first, second);
    }
    auto skipText = [&r]() {
      // The length of a text is not stored, so its closing zero is searched for, but only within
      // what is left of the file.
      const void* nul = r.bad ? nullptr : std::memchr(r.p, 0, static_cast<size_t>(r.Left()));
      if (!nul) {
        r.bad = true;
        return;
      }
      r.p = static_cast<const u8*>(nul) + 1;
    };
    for (auto& t : texts) {
      if (t.first) skipText();
      if (t.second) skipText();
    }
  }
  const u32 s = r.U32();
  // Every value comes from the file: a buffer larger than the variables
  // (with the alignment of a word) is a damaged size.
  if (!r.bad) {
    // reach is the furthest end of any variable, sequential the sum of their sizes, both in 64
    // bits so that large counts do not wrap. A 4-byte variable at offset 0 and a 12-byte one at
    // offset 4, without dimension words, make both 16, so a buffer size of up to 19 is accepted.
    u64 reach = 0, sequential = 0;
    for (u32 i = 0; i < count; ++i) {
      const u32 elemSize = FileTypeSize(static_cast<u16>(vars->pst_Descriptors[i].w_Type));
      if (!elemSize) Stop(__LINE__, "0", "AI_ul_CallbackLoadVars: Unsupported type");
      const u64 bytes = AI_VarDimensions(vars->pst_Descriptors[i].ul_Count) * 4ull +
                        static_cast<u64>(AI_VarElements(vars->pst_Descriptors[i].ul_Count)) * elemSize;
      sequential += bytes;
      if (vars->pst_Descriptors[i].ul_Offset + bytes > reach) reach = vars->pst_Descriptors[i].ul_Offset + bytes;
    }
    // The values follow in the file one variable after the other, and every
    // variable's place lies in the image they make.
    if (sequential > r.Left() || reach > sequential + 3 || s > sequential + 3) r.bad = true;
  }
  if (!r.bad && s) {
    vars->pc_InitBuffer = static_cast<u8*>(MEM_AllocZeroed(s));
    vars->ul_InitSize = s;
  }
  u8* values = vars->pc_InitBuffer.get();
  u64 at = 0;
  AI_tdst_VarDesc* desc = vars->pst_Descriptors.get();
  // Values are laid down in file order at a running position. The descriptor's offset is only
  // checked here, and relocation uses it later to find the variable.
  for (u32 i = 0; i < count && !r.bad; ++i) {
    const u32 type = static_cast<u16>(desc[i].w_Type);
    const u32 elemSize = FileTypeSize(static_cast<i32>(type));
    if (!elemSize) Stop(__LINE__, "0", "AI_ul_CallbackLoadVars: Unsupported type");
    const u32 dims = AI_VarDimensions(desc[i].ul_Count);
    const u64 elems = AI_VarElements(desc[i].ul_Count);
    const u64 bytes = dims * 4ull + elems * elemSize;
    // The test above does not refuse a buffer smaller than the variables, so each one is checked
    // again. With s = 8 in the example above, the first fits, but the second would end at 16 and
    // the file is refused.
    if (at + bytes > s || static_cast<u64>(desc[i].ul_Offset) + bytes > s || bytes > r.Left()) {
      r.bad = true;
      break;
    }
    // The dimension words come first and the elements follow. Relocation and merging skip the same
    // words to reach the elements.
    for (u32 k = 0; k < dims; ++k, at += 4) PutWord(values + at, r.U32());
    for (u64 k = 0; k < elems; ++k) {
      // Read whole because big-endian data reverses all eight bytes. Two separate word reads would
      // leave the halves swapped.
      if (type == AI_C_Type_Int64) {
        r.U64(values + at);
        at += 8;
      } else {
        for (u32 w = 0; w < elemSize / 4; ++w, at += 4) PutWord(values + at, r.U32());
      }
    }
  }
  u32 trackKeys[AI_C_NbTracks];
  // The track keys are mandatory: a file that ends before them marks the reader bad and is
  // refused.
  for (u32& k : trackKeys) k = r.U32();
  u32 reflexCount = 0;
  std::vector<u32> reflexKeys;
  // The reflex list is optional, and a file may end right after the track keys.
  if (!r.bad && r.Left()) {
    reflexCount = r.U32();
    if (!r.Has(static_cast<u64>(reflexCount) * 4)) r.bad = true;
    for (u32 i = 0; i < reflexCount && !r.bad; ++i) reflexKeys.push_back(r.U32());
  }
  // No request has been made so far. The loader therefore holds no slot inside this record, and it
  // can be freed at once.
  if (r.bad) {
    ReportCorrupt("AI_ul_CallbackLoadVars");
    FreeVarsParts(vars);
    return nullptr;
  }
  // The slots lie inside the record and are filled when the loader serves the requests, so the
  // record must stay at its address until then.
  for (i32 t = 0; t < AI_C_NbTracks; ++t)
    LOA_AddRequest(trackKeys[t], LOA_Slot(&vars->apst_TrackFunctions[t]), AI_LoadFunction, LOA_kMustExist);
  if (reflexCount) {
    auto* reflexes = NewZeroed<P32<AI_tdst_Function>>(static_cast<u64>(reflexCount) * 4);
    vars->ppst_Reflexes = reflexes;
    vars->ul_NbReflexes = reflexCount;
    for (u32 i = 0; i < reflexCount; ++i)
      LOA_AddRequest(reflexKeys[i], LOA_Slot(&reflexes[i]), AI_LoadFunction, LOA_kMustExist);
  }
  return vars;
}

void AI_FreeVars(AI_tdst_Vars* vars) {
  if (!vars) return;
  // Each model or instance that named the record holds one use, and only the last one frees it.
  if (vars->uw_Users > 1) {
    --vars->uw_Users;
    return;
  }
  // Withdrawn from the loader before the memory goes, or a later load of the same key would be
  // given the freed record.
  LOA_DeleteAddress(vars);
  FreeVarsParts(vars);
}

// ---------------------------------------------------------------------------
// ".ttt"

namespace {

constexpr const char* kCorrupt = "The Translation table is corupt. Remove all engine AI reference from AI menu";
constexpr const char* kTableFull =
    "AI Engine Error: DynAIFunction:The maximum number of AI function is obtained. Please make the buffer bigger";

// Does not test for room, so both parsers compare the level with the maximum before they call it.
AI_tdst_DynAIFunction* NewDescriptor(i32 id) {
  auto* d = NewZeroed<AI_tdst_DynAIFunction>(sizeof(AI_tdst_DynAIFunction));
  d->l_Index = AI_i_DynAIFunctionTTLevel;
  d->l_ID = id;
  AI_gpast_DynAIFunctionTT[AI_i_DynAIFunctionTTLevel++] = d;
  return d;
}

void ReportTooManyParams(i32 id, u32 count) {
  LOG_Printf("[Error] AI_ParseTranslationTable() - function %d declares %u parameters, at most 16 (%08x)\n", id,
             count, LOA_GetCurrentKey());
}

// Returns null on success and an error message otherwise. A record is a line each for the id, an
// ignored line, the model, the file, the parameter count and the return type, followed by one line
// per parameter.
const char* ParseText(const u8* data, u32 size) {
  // Lines split at LF; the first must end with one.
  std::vector<std::string> lines;
  u32 start = 0;
  bool firstEnded = false;
  for (u32 i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
      start = i + 1;
      firstEnded = true;
    }
  }
  if (!firstEnded) return kCorrupt;
  // A last line without an LF still counts.
  if (start < size) lines.emplace_back(reinterpret_cast<const char*>(data + start), size - start);
  int version = 0;
  if (std::sscanf(lines[0].c_str(), "Version #%d", &version) != 1) return kCorrupt;
  // A table of another version, or one with fewer than three lines, is passed over without an
  // error.
  if (version != 1 || lines.size() < 3) return nullptr;

  auto blank = [](const std::string& s) {
    for (char c : s)
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
  };
  size_t at = 1;
  auto restBlank = [&]() {
    // Blank lines at the end close the table. A blank line inside a record fails to match its
    // field, except in the ignored place after the id.
    for (size_t i = at; i < lines.size(); ++i)
      if (!blank(lines[i])) return false;
    return true;
  };
  while (!restBlank()) {
    auto next = [&](const char* format, void* out) {
      if (at >= lines.size()) return false;
      // The line is used up even when it does not match, and every caller then gives up with an
      // error.
      return std::sscanf(lines[at++].c_str(), format, out) == 1;
    };
    i32 id = 0;
    u32 modelKey = 0, fileKey = 0;
    i32 nbParam = 0, returnType = 0;
    if (!next("ID=%d", &id)) return kCorrupt;
    if (at >= lines.size()) return kCorrupt;
    ++at;
    if (!next("MODEL=%x", &modelKey) || !next("File=%x", &fileKey) || !next("NBParam=%d", &nbParam) ||
        !next("ReturnType=%d", &returnType))
      return kCorrupt;
    if (nbParam < 0) return kCorrupt;
    i32 types[AI_C_MaxDynParams] = {};
    bool tooMany = nbParam > AI_C_MaxDynParams;
    for (i32 i = 0; i < nbParam; ++i) {
      i32 t = 0;
      if (!next("ParamType=%d", &t)) return kCorrupt;
      // Surplus types are read but not stored, so the next record starts on the right line. With
      // 18 parameters and room for 16, all 18 lines are consumed before the function is refused.
      if (i < AI_C_MaxDynParams) types[i] = t;
    }
    if (tooMany) {
      ReportTooManyParams(id, static_cast<u32>(nbParam));
      continue;
    }
    // A known id is updated in its existing descriptor and keeps its index. The binary table does
    // the opposite and keeps the first definition.
    AI_tdst_DynAIFunction* d = AI_FindDynAIFunction(id);
    if (!d) {
      if (AI_i_DynAIFunctionTTLevel >= AI_C_MaxDynAIFunctions) return kTableFull;
      d = NewDescriptor(id);
    }
    d->ul_ModelKey = modelKey;
    d->ul_FileKey = fileKey;
    d->l_NbParam = nbParam;
    d->l_ReturnType = returnType;
    std::memcpy(d->al_ParamType, types, sizeof(types));
  }
  return nullptr;
}

void ParseBinary(const u8* data, u32 size, bool stream) {
  Reader r = MakeReader(data, size);
  const u32 count = r.U32();
  // Six words and 16 parameter types make 24 + 64 = 88 bytes. Outside speed mode 4 and 40 bytes
  // more are present and skipped, 132 in all.
  const u64 recordSize = stream ? 88 : 88 + 4 + 40;
  // The whole table is measured in 64 bits before the loop, so no record inside it can run past
  // the end.
  if (r.bad || static_cast<u64>(count) * recordSize > r.Left()) {
    ReportCorrupt("AI_LoadTranslationTable");
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    AI_tdst_DynAIFunction rec{};
    rec.l_Index = static_cast<i32>(r.U32());
    rec.l_ID = static_cast<i32>(r.U32());
    rec.ul_ModelKey = r.U32();
    rec.ul_FileKey = r.U32();
    if (!stream) r.Skip(4);
    const u32 nbParam = r.U32();
    rec.l_ReturnType = static_cast<i32>(r.U32());
    for (i32& t : rec.al_ParamType) t = static_cast<i32>(r.U32());
    if (!stream) r.Skip(40);
    // The count is unsigned, so a negative number in the file is refused as too large. All fields
    // of the record have been read by then, and skipping it keeps the position right.
    if (nbParam > static_cast<u32>(AI_C_MaxDynParams)) {
      ReportTooManyParams(rec.l_ID, nbParam);
      continue;
    }
    rec.l_NbParam = static_cast<i32>(nbParam);
    if (AI_FindDynAIFunction(rec.l_ID)) continue;
    if (AI_i_DynAIFunctionTTLevel >= AI_C_MaxDynAIFunctions)
      ERR_AssertFailed(1, "AIload", __LINE__, "AI_i_DynAIFunctionTTLevel < 4096",
                       "AI Engine Error: Too many Function defined", nullptr, 1);
    AI_tdst_DynAIFunction* d = NewDescriptor(rec.l_ID);
    // The index stored in the file is replaced by the slot really taken, which differs once
    // records are skipped or the table already has entries.
    rec.l_Index = d->l_Index;
    *d = rec;
  }
}

bool IsText(const u8* data, u32 size) { return size >= 7 && std::memcmp(data, "Version", 7) == 0; }

}  // namespace

const char* AI_ParseTranslationTable(const u8* data, u32 size) {
  if (!data) return nullptr;
  const bool stream = LOA_IsSpeedMode();
  // Text is recognised only outside speed mode, and it is parsed whether or not compiled functions
  // are installed. The binary form below is ignored when they are.
  if (!stream && IsText(data, size)) return ParseText(data, size);
  if (AI_GetNbCompiledLinks() <= 1) ParseBinary(data, size, stream);
  return nullptr;
}

void* AI_LoadTranslationTable(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  const char* error = AI_ParseTranslationTable(data, size);
  if (error) ERR_AssertFailed(1, "AIload", __LINE__, "!sz_Error", error, nullptr, 1);
  BIG_FreeTmpBuffers();
  // There is no record to hand back: the result lives in the global table, which is why
  // AI_LoadModel requests this file without a slot and without registration.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Models and instances

void* AI_LoadModel(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  // An entry is a 4-byte key and a 4-character extension. A size that is not a multiple of eight
  // is refused before any record is made.
  if (size % 8 != 0) {
    ReportCorrupt("AI_LoadModel");
    return nullptr;
  }
  auto* model = Made(NewZeroed<AI_tdst_Model>(sizeof(AI_tdst_Model)), Kind::kModel);
  // AI_AllocInstanceVars adds one for an instance and AI_FreeInstance takes it away. Starting at
  // 1, a model with one instance goes to 2 and back to 1, and so stays loaded. Starting at 0, it
  // goes to 1 and back to 0, and is freed.
  model->w_RefCount = AI_GetNbCompiledLinks() <= 1 ? 1 : 0;
  const u32 entries = size / 8;
  u32 functions = 0;
  // Counted beforehand so that the array is allocated once. The loader is given the addresses of
  // its slots, so it must not move afterwards.
  for (u32 i = 0; i < entries; ++i)
    if (SameExt(data + i * 8 + 4, ".ofc")) ++functions;
  if (functions) {
    model->ppst_Functions = NewZeroed<P32<AI_tdst_Function>>(static_cast<u64>(functions) * 4);
    model->ul_NbFunctions = functions;
  }
  Reader r = MakeReader(data, size);
  u32 slot = 0;
  for (u32 i = 0; i < entries; ++i) {
    const u32 key = r.U32();
    const u8* ext = r.p;
    r.Skip(4);
    const bool function = SameExt(ext, ".ofc");
    // The slot is taken before the key is tested. A function entry with key 0 leaves a null in its
    // place, and the later functions keep the index their position gives them.
    P32<AI_tdst_Function>* functionSlot = function ? &model->ppst_Functions[slot++] : nullptr;
    if (key == 0) continue;
    if (SameExt(ext, ".ova")) {
      LOA_AddRequest(key, LOA_Slot(&model->pst_Vars), AI_ul_CallbackLoadVars, AI_C_RequestVars | LOA_kCallWhenLoaded);
    } else if (function) {
      LOA_AddRequest(key, LOA_Slot(functionSlot), AI_LoadFunction, LOA_kMustExist | LOA_kCallWhenLoaded);
    } else if (SameExt(ext, ".ttt")) {
      LOA_AddRequest(key, nullptr, AI_LoadTranslationTable, LOA_kNoRegister);
    }
  }
  return model;
}

void* AI_LoadInstance(u32 position) {
  u32 size = 0;
  u8* data = BIG_ReadFile(position, &size, 1);
  Reader r = MakeReader(data, size);
  const u32 modelKey = r.U32();
  const u32 varsKey = r.U32();
  if (r.bad) {
    ReportCorrupt("AI_LoadInstance");
    return nullptr;
  }
  auto* instance = Made(NewZeroed<AI_tdst_Instance>(sizeof(AI_tdst_Instance)), Kind::kInstance);
  // Both 0 and 0xFFFFFFFF mean that there is no file. The links are only requested here, so
  // AI_InitLoadedInstance has to run once they are resolved.
  if (modelKey != 0 && modelKey != 0xFFFFFFFFu)
    LOA_AddRequest(modelKey, LOA_Slot(&instance->pst_Model), AI_LoadModel, LOA_kMustExist);
  if (varsKey != 0 && varsKey != 0xFFFFFFFFu)
    LOA_AddRequest(varsKey, LOA_Slot(&instance->pst_OwnVars), AI_ul_CallbackLoadVars,
                   AI_C_RequestVars | LOA_kCallWhenLoaded);
  return instance;
}

AI_tdst_Instance* AI_NewInstanceRecord() {
  // An instance made in memory must be registered like a loaded one, or AI_FreeInstance and
  // AI_InitLoadedInstance would turn it away.
  return Made(NewZeroed<AI_tdst_Instance>(sizeof(AI_tdst_Instance)), Kind::kInstance);
}

AI_tdst_Vars* AI_CopyVars(const AI_tdst_Vars* vars) {
  auto* copy = Made(NewZeroed<AI_tdst_Vars>(sizeof(AI_tdst_Vars)), Kind::kVars);
  *copy = *vars;
  copy->uw_Users = 1;
  // The struct copy brought over the original's pointers. They are cleared before new buffers are
  // made, so the two records never free the same memory. Reflexes are left out, while the track
  // function pointers and the relocated mark stay as copied.
  copy->ul_NbReflexes = 0;
  copy->ppst_Reflexes = nullptr;
  copy->pc_InitBuffer = nullptr;
  copy->pst_Descriptors = nullptr;
  copy->pul_NameHashes = nullptr;
  if (vars->ul_InitSize) {
    copy->pc_InitBuffer = static_cast<u8*>(MEM_AllocZeroed(vars->ul_InitSize));
    std::memcpy(copy->pc_InitBuffer.get(), vars->pc_InitBuffer.get(), vars->ul_InitSize);
  }
  if (vars->ul_NbDescriptors) {
    // Twelve bytes per descriptor, and eight per variable for the hash pairs below, the same sizes
    // the loader uses.
    copy->pst_Descriptors = NewZeroed<AI_tdst_VarDesc>(vars->ul_NbDescriptors * 12ull);
    std::memcpy(copy->pst_Descriptors.get(), vars->pst_Descriptors.get(), vars->ul_NbDescriptors * 12ull);
    if (vars->pul_NameHashes) {
      copy->pul_NameHashes = NewZeroed<u32>(vars->ul_NbDescriptors * 8ull);
      std::memcpy(copy->pul_NameHashes.get(), vars->pul_NameHashes.get(), vars->ul_NbDescriptors * 8ull);
    }
  }
  return copy;
}

AI_tdst_Instance* AI_LoadUniverseInstance(u32 key) {
  if (key == 0xFFFFFFFFu || key == 0) return nullptr;
  // The loader writes the result through this address, so it is kept in static storage and cleared
  // before and after use.
  static P32<void> s_instance;
  s_instance = nullptr;
  LOA_AddRequest(key, &s_instance, AI_LoadInstance, AI_C_RequestVars);
  LOA_Resolve();
  auto* instance = static_cast<AI_tdst_Instance*>(s_instance.get());
  s_instance = nullptr;
  if (!instance) return nullptr;
  // Initialising comes first, since it checks the links, relocates the model and creates the
  // variable buffers.
  AI_InitLoadedInstance(instance);
  AI_ReinitInstance(instance, 0);
  AI_SaveCheckUniverse(instance);
  return instance;
}

// ---------------------------------------------------------------------------
// Relocation

namespace {

[[noreturn]] void StackFull(i32 which) {
  ERR_AssertFailed(1, "AIload", __LINE__, which ? "AI_gi_DynAINodeLevel[1] < 6000" : "AI_gi_DynAINodeLevel[0] < 6000",
                   "Too Many functions called. See an engineer.", nullptr, 1);
}

void PushDynNode(i32 which, AI_tdst_Node* node) {
  AI_gpst_DynAINodeStack[which][AI_gi_DynAINodeLevel[which]++] = node;
  // Tested after the store, so the push that fills the last slot already stops the engine and no
  // write goes past the array.
  if (AI_gi_DynAINodeLevel[which] >= AI_C_DynAINodeStackSize) StackFull(which);
}

// Ids outside the table fall back to row 0 instead of reading beyond it.
u16 RowOf(i32 id) { return id >= 0 && id < AI_C_NbIds ? AI_gaw_IdToRow[id] : 0; }

// Must run once per function: a second pass would add the string base again and map rows as if
// they were ids. The node that ends the list is left unconverted.
void RelocateNodes(AI_tdst_Node* nodes, u32 count, const AI_tdst_Function* function) {
  for (u32 i = 0; i < count; ++i) {
    AI_tdst_Node* node = &nodes[i];
    const i32 category = node->uc_Category;
    if (category == AI_C_Category_End) break;
    if (category == 1) {
      if (node->w_Param == AI_C_Type_String) {
        // A string node holds an offset into the function's text block and gets the 32-bit address
        // instead: offset 8 becomes base + 8.
        const u32 base = function ? plat::PtrToWord(function->pc_Data.get()) : 0;
        node->l_Value = static_cast<i32>(base + static_cast<u32>(node->l_Value));
      } else if (AI_IsKeyType(node->w_Param)) {
        node->l_Value = static_cast<i32>(AI_ResolveRef(node->w_Param, static_cast<u32>(node->l_Value)));
      }
    } else if (category == 27) {
      if (node->w_Param < 0)
        ERR_AssertFailed(1, "AIload", __LINE__, "_pst_Node->w_Param >= 0", "Invalid AI Node. See an engineer", nullptr,
                         1);
      PushDynNode(1, node);
    } else if (category == 28) {
      PushDynNode(0, node);
    }
    // Converted last, because the branches above compare the parameter with type ids and the
    // category with its original number.
    if (!AI_IsSpecialCategory(category)) node->w_Param = static_cast<i16>(RowOf(node->w_Param));
    node->uc_Category = static_cast<u8>(RowOf(category));
  }
}

}  // namespace

void AI_RelocateNodes(AI_tdst_Node* first, AI_tdst_Model* model, i32 functionIndex) {
  if (!first) return;
  const AI_tdst_Function* function = nullptr;
  if (model && functionIndex >= 0 && static_cast<u32>(functionIndex) < model->ul_NbFunctions)
    function = model->ppst_Functions[functionIndex].get();
  // The count is known only when the nodes are the function's own array. For any other pointer it
  // is 0 and nothing is relocated.
  const u32 count = function && function->pst_Nodes.get() == first ? function->ul_NbNodes : 0;
  RelocateNodes(first, count, function);
}

void AI_RelocateModelFunctions(AI_tdst_Model* model) {
  for (u32 i = 0; i < model->ul_NbFunctions; ++i) {
    AI_tdst_Function* f = model->ppst_Functions[i].get();
    if (!f || !f->pst_Nodes || !f->ul_NbNodes) continue;
    AI_tdst_Node* first = f->pst_Nodes.get();
    // Functions are shared between models, so the mark sits on the function's first node, and the
    // second model to arrive skips it.
    if (first->uc_Flags & AI_C_NodeFlag_Relocated) continue;
    // Marked before the check so that a refused function is not examined again for each model that
    // uses it.
    first->uc_Flags |= AI_C_NodeFlag_Relocated;
    // A function with a bad node is never relocated nor run.
    if (!AI_CheckFunctionNodes(f, model)) {
      f->uw_Flags |= AI_C_FunctionFlag_Refused;
      continue;
    }
    RelocateNodes(first, f->ul_NbNodes, f);
  }
}

void AI_RelocateVarValues(u8* values, AI_tdst_VarDesc* descriptors, u32 count, i32 typesAreIds) {
  if (!descriptors) return;
  for (u32 i = 0; i < count; ++i) {
    AI_tdst_VarDesc& d = descriptors[i];
    // With typesAreIds set the descriptors still hold file type ids, and they are turned into rows
    // at the end of the loop. Passing it again for the same descriptors would read those rows as
    // ids.
    const i32 typeId = typesAreIds ? d.w_Type : AI_TypeRowId(d.w_Type);
    if (values && AI_IsKeyType(typeId)) {
      // The elements start after the dimension words, which hold sizes and must not be resolved as
      // references.
      u8* at = values + d.ul_Offset + AI_VarDimensions(d.ul_Count) * 4;
      for (u32 k = 0; k < AI_VarElements(d.ul_Count); ++k, at += 4) {
        u32 v;
        std::memcpy(&v, at, 4);
        v = AI_ResolveRef(typeId, v);
        std::memcpy(at, &v, 4);
      }
    } else if (values && typeId == AI_C_Type_String) {
      // A string word in a file is no address: strings start empty.
      u8* at = values + d.ul_Offset + AI_VarDimensions(d.ul_Count) * 4;
      for (u32 k = 0; k < AI_VarElements(d.ul_Count); ++k, at += 4) {
        u32 v;
        std::memcpy(&v, at, 4);
        if (v == 0) continue;
        LOG_Printf("[Error] AI_RelocateVarValues() - string variable holds %08x, null is used\n", v);
        std::memset(at, 0, 4);
      }
    }
    // A type id without a row becomes row 0.
    if (typesAreIds) d.w_Type = static_cast<i16>(AI_TypeIdRow(typeId) < 0 ? 0 : AI_TypeIdRow(typeId));
  }
}

namespace {

void RelocateModel(AI_tdst_Model* model) {
  if (model->uc_Relocated) return;
  AI_RelocateModelFunctions(model);
  AI_tdst_Vars* vars = model->pst_Vars.get();
  // The variables carry their own mark because several models may share one record.
  if (vars && !vars->uc_Relocated) {
    AI_RelocateVarValues(vars->pc_InitBuffer.get(), vars->pst_Descriptors.get(), vars->ul_NbDescriptors, 1);
    vars->uc_Relocated = 1;
  }
  model->uc_Relocated = 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Instance variables

void AI_InitLoadedInstance(AI_tdst_Instance* instance) {
  if (!instance || !AI_IsRecordOfKind(instance, static_cast<i32>(Kind::kInstance))) return;
  // Each link is checked before anything follows it, and relocation comes after all the checks
  // because it reads through those links.
  Check(&instance->pst_Model, Kind::kModel, "model");
  Check(&instance->pst_OwnVars, Kind::kVars, "own variables");
  if (!instance->pst_Model) return;
  AI_CheckModelLinks(instance->pst_Model.get());
  if (instance->pst_OwnVars) CheckVarsLinks(instance->pst_OwnVars.get());
  RelocateModel(instance->pst_Model.get());
  AI_AllocInstanceVars(instance);
}

void AI_AllocInstanceVars(AI_tdst_Instance* instance) {
  if (instance->pc_VarsBuffer) return;
  AI_ForgetVarsCache();
  AI_tdst_Model* model = instance->pst_Model.get();
  if (!model) return;
  // The instance's hold on its model, given back in AI_FreeInstance.
  ++model->w_RefCount;
  AI_tdst_Vars* vars = model->pst_Vars.get();
  if (vars && vars->ul_InitSize) {
    instance->pc_VarsBuffer = static_cast<u8*>(MEM_AllocZeroed(vars->ul_InitSize));
    // Two buffers of the same size: the starting values are filled in below, while the working
    // buffer stays zero here.
    instance->pc_VarsBufferInit = static_cast<u8*>(MEM_AllocZeroed(vars->ul_InitSize));
  }
  if (instance->pst_OwnVars) {
    AI_MergeOwnVars(instance);
    // The merge has copied the values out, so the instance gives up its use of the record and
    // clears the link. AI_FreeInstance would otherwise release it a second time.
    AI_FreeVars(instance->pst_OwnVars.get());
    instance->pst_OwnVars = nullptr;
  } else if (instance->pc_VarsBufferInit && vars) {
    std::memcpy(instance->pc_VarsBufferInit.get(), vars->pc_InitBuffer.get(), vars->ul_InitSize);
  }
}

void AI_MergeOwnVars(AI_tdst_Instance* instance) {
  AI_tdst_Model* model = instance->pst_Model.get();
  AI_tdst_Vars* vars = model ? model->pst_Vars.get() : nullptr;
  AI_tdst_Vars* own = instance->pst_OwnVars.get();
  u8* init = instance->pc_VarsBufferInit.get();
  if (!vars || !init) return;
  // The model's values are the base. Variables the instance does not override, or cannot override
  // for lack of names, keep them.
  std::memcpy(init, vars->pc_InitBuffer.get(), vars->ul_InitSize);
  if (!own) return;
  if (!own->uc_Relocated) {
    AI_RelocateVarValues(own->pc_InitBuffer.get(), own->pst_Descriptors.get(), own->ul_NbDescriptors, 1);
    own->uc_Relocated = 1;
  }
  const u8* ownValues = own->pc_InitBuffer.get();
  if (!ownValues || !vars->pul_NameHashes || !own->pul_NameHashes) return;
  u32 matched = 0;
  // The search ends early once as many matches were found as the instance has variables.
  for (u32 i = 0; i < vars->ul_NbDescriptors && matched < own->ul_NbDescriptors; ++i) {
    const AI_tdst_VarDesc& m = vars->pst_Descriptors[i];
    const u32 hash = vars->pul_NameHashes[2 * i];
    for (u32 j = 0; j < own->ul_NbDescriptors; ++j) {
      if (own->pul_NameHashes[2 * j] != hash) continue;
      const AI_tdst_VarDesc& o = own->pst_Descriptors[j];
      ++matched;
      // The type is read as a table row, so the model's variables must have been relocated before
      // this point. AI_InitLoadedInstance sees to that order.
      const u64 size = AI_TypeRowSize(m.w_Type);
      const u64 modelElems = AI_VarElements(m.ul_Count);
      const u64 ownElems = AI_VarElements(o.ul_Count);
      // Arrays of different length share their first elements: with 10 in the model and 4 in the
      // instance, 4 are copied and the other 6 keep the model's values.
      const u64 elems = m.ul_Count == o.ul_Count ? modelElems : (modelElems < ownElems ? modelElems : ownElems);
      u64 ownAt = o.ul_Offset >= own->ul_InitSize ? 0 : o.ul_Offset;
      ownAt += AI_VarDimensions(o.ul_Count) * 4ull;
      const u64 modelAt = m.ul_Offset + AI_VarDimensions(m.ul_Count) * 4ull;
      u64 bytes = elems * size;
      // Never past either buffer (a type that differs between the two).
      if (ownAt + bytes > own->ul_InitSize) bytes = ownAt < own->ul_InitSize ? own->ul_InitSize - ownAt : 0;
      // With a 16-byte model buffer and a variable at 8, a copy of 12 bytes is cut to 8.
      if (modelAt + bytes > vars->ul_InitSize) bytes = modelAt < vars->ul_InitSize ? vars->ul_InitSize - modelAt : 0;
      if (bytes) std::memcpy(init + modelAt, ownValues + ownAt, bytes);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Freeing

void AI_FreeModel(AI_tdst_Model* model, i32 bYield) {
  if (!model) return;
  // The functions and the model are withdrawn from the loader before the first yield, so a load
  // that runs in between cannot pick up a record that is being taken apart.
  for (u32 i = 0; i < model->ul_NbFunctions; ++i)
    if (AI_tdst_Function* f = model->ppst_Functions[i].get()) LOA_DeleteAddress(f);
  LOA_DeleteAddress(model);
  AI_FreeVars(model->pst_Vars.get());
  model->pst_Vars = nullptr;
  if (bYield) cLoader::YieldToLoader("AI_FreeModel", 1, 0);
  for (u32 i = 0; i < model->ul_NbFunctions; ++i) {
    AI_tdst_Function* f = model->ppst_Functions[i].get();
    if (!f) continue;
    // Other models may still use the function, so it is freed only with its last reference. The
    // slot is cleared in either case.
    if (--f->w_RefCount <= 0) AI_FreeFunction(f);
    model->ppst_Functions[i] = nullptr;
    if (bYield) cLoader::YieldToLoader("AI_FreeModel", 0, static_cast<i32>(i));
  }
  MEM_Free(model->ppst_Functions.get());
  Gone(model);
  MEM_Free(model);
}

void AI_FreeInstance(AI_tdst_Instance* instance, i32 bYield) {
  if (!instance || !AI_IsRecordOfKind(instance, static_cast<i32>(Kind::kInstance))) return;
  if (instance->pst_Model && !AI_IsRecordOfKind(instance->pst_Model.get(), static_cast<i32>(Kind::kModel)))
    instance->pst_Model = nullptr;  // never initialised: its key named another kind of file
  if (!instance->pst_Model) return;
  AI_tdst_Model* model = instance->pst_Model.get();
  // Gives back the count taken in AI_AllocInstanceVars. The model is freed before the rest of the
  // instance, which no longer needs it.
  if (--model->w_RefCount <= 0) {
    AI_FreeModel(model, bYield);
    instance->pst_Model = nullptr;
  }
  if (bYield) cLoader::YieldToLoader("AI_FreeInstance", 0, 0);
  LOA_DeleteAddress(instance);
  MEM_Free(instance->pst_ReflexEntries.get());
  // Normally null by now, since AI_AllocInstanceVars releases the own variables after merging
  // them.
  AI_FreeVars(instance->pst_OwnVars.get());
  if (bYield) cLoader::YieldToLoader("AI_FreeInstance", 1, 0);
  MEM_Free(instance->pc_VarsBuffer.get());
  MEM_Free(instance->pc_VarsBufferInit.get());
  // Signed off while the address still belongs to the instance, just before its memory is
  // released.
  Gone(instance);
  MEM_Free(instance);
  if (bYield) cLoader::YieldToLoader("AI_FreeInstance", 2, 0);
}
