// Damaged files: one rule for every loader routine.
// - Every size, count, offset and index read from a file is outside input:
//   it is checked against the bytes left before it is used (sizes are
//   multiplied in 64 bits, counts are checked as running totals), and every
//   walk over references read from data is bounded (they may form cycles).
// - Where the format asks for the assertion stop (a key that must exist and
//   does not: "Key does not exists (%x)"; a record the format calls fatal),
//   the routine stops with that assertion, as the program always has.
// - Otherwise the routine refuses what is damaged with one log line
//   "[Error] <routine>() - <what>": a damaged file gives null (the loader
//   registers nothing and the request's slot stays null) after the routine
//   frees whatever it had made; a record that stands alone in its file
//   (a binding, a key of a list) is skipped alone. A half-made record is
//   never handed out, and a record is never handed out with references
//   it does not hold.
// - A file already loaded as one kind of file is not handed to a request
//   of another kind: the request gets null and an error line (LOA_Resolve).

#include "base/loader/loader.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "base/bigfile/bigfile.h"
#include "base/loader/loa_read.h"
#include "base/loader/sorted_array.h"
#include "base/log/log.h"
#include "engine/loading/loader_thread.h"
#include "platform/crt.h"

u8 LOA_gb_DynamicLoading = 0;
i32 LOA_gi_ReadRequest = 0;
i32 LOA_gi_WriteRequest = 0;
LOA_tdst_Request LOA_gast_Requests[LOA_kRequestRing];

namespace {

LOA_tdst_SortedArray LOA_gast_PosBuckets[LOA_kPosBuckets];
LOA_tdst_SortedArray LOA_gst_AddressTable;
// The address table keeps one position per address (the last registered);
// the other positions of an address registered more than once (a merged
// world kept under its own key and the key of the world merged into it)
// wait here, so that forgetting the address forgets them all.
std::multimap<u32, u32>& OtherPositions() {
  static std::multimap<u32, u32> m;
  return m;
}

// The loader routine that loaded each registered position. Damaged data
// can name one file as two kinds of file (a network and a text list, say):
// the second kind would take the first kind's record and free it again as
// its own. Positions registered directly (not by a loader routine) have no
// kind and are shared with every request.
std::unordered_map<u32, LOA_tdpfnLoader>& Kinds() {
  static std::unordered_map<u32, LOA_tdpfnLoader> m;
  return m;
}

bool SameKind(u32 position, LOA_tdpfnLoader loader) {
  if (!loader) return true;
  auto it = Kinds().find(position);
  return it == Kinds().end() || it->second == loader;
}

// Held during a whole resolution pass, loaders and their yields included;
// re-entrant for its owner so that loaders may queue requests.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

u32 Bucket(u32 position) { return ((position >> 8) + position) & 0xFF; }

u32 Word(void* address) { return plat::PtrToWord(address); }

// An empty ring whose slots name no file: the current key of an idle loader
// is never one an earlier run of the tables read.
void ClearRequests() {
  for (LOA_tdst_Request& r : LOA_gast_Requests) r = LOA_tdst_Request{};
  LOA_gi_ReadRequest = LOA_gi_WriteRequest = 0;
}

}  // namespace

void LOA_InitTables() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  for (auto& b : LOA_gast_PosBuckets) {
    LOA_SortedArray_Free(&b);
    LOA_SortedArray_Init(&b, 40);
  }
  LOA_SortedArray_Free(&LOA_gst_AddressTable);
  LOA_SortedArray_Init(&LOA_gst_AddressTable, 10000);
  OtherPositions().clear();
  Kinds().clear();
  ClearRequests();
}

void LOA_CloseTables() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  for (auto& b : LOA_gast_PosBuckets) LOA_SortedArray_Free(&b);
  LOA_SortedArray_Free(&LOA_gst_AddressTable);
  OtherPositions().clear();
  Kinds().clear();
  ClearRequests();
}

void LOA_AddRequest(u32 key, P32<void>* out, LOA_tdpfnLoader loader, u32 flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (key != 0 && key != 0xFFFFFFFFu) {
    i32 next = (LOA_gi_WriteRequest + 1) % LOA_kRequestRing;
    // A full ring would look empty: stop instead of losing every request.
    if (next == LOA_gi_ReadRequest % LOA_kRequestRing) {
      ERR_AssertFailed(0, __FILE__, __LINE__, "", "Too many pending load requests", nullptr, 1);
    }
    LOA_tdst_Request& r = LOA_gast_Requests[LOA_gi_WriteRequest];
    r.ul_Key = key;
    r.ppv_Out = out;
    r.pfn_Loader = loader;
    r.ul_Flags = flags;
    LOA_gi_WriteRequest = next;
  } else if (out) {
    *out = nullptr;
  }
}

u32 LOA_GetCurrentKey() { return LOA_gast_Requests[LOA_gi_ReadRequest % LOA_kRequestRing].ul_Key; }

void LOA_DropRequestsSince(i32 since) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (since < 0 || since >= LOA_kRequestRing) return;
  for (i32 i = since; i != LOA_gi_WriteRequest; i = (i + 1) % LOA_kRequestRing) LOA_gast_Requests[i].ppv_Out = nullptr;
}

void LOA_Resolve() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  while (LOA_gi_ReadRequest % LOA_kRequestRing != LOA_gi_WriteRequest) {
    LOA_tdst_Request r = LOA_gast_Requests[LOA_gi_ReadRequest];
    u32 p = BIG_KeyToPos(r.ul_Key);
    if (p == 0xFFFFFFFFu) {
      if (r.ul_Flags & LOA_kMustExist) {
        char text[64];
        plat::Format(text, sizeof text, "Key does not exists (%x)", r.ul_Key);
        ERR_AssertFailed(0, __FILE__, __LINE__, "", text, nullptr, 1);
      }
    } else {
      void* a = LOA_PosToAddress(p);
      if (a != LOA_NoAddress() && a && !SameKind(p, r.pfn_Loader)) {
        LOG_Printf("[Error] LOA_Resolve() - file %08x is already loaded as another kind of file\n", r.ul_Key);
        a = nullptr;
      } else if (a != LOA_NoAddress() && a && (r.ul_Flags & LOA_kCallWhenLoaded) && r.pfn_Loader) {
        a = r.pfn_Loader(p);
      } else if (a == LOA_NoAddress()) {
        if (r.ul_Flags & LOA_kNeverLoad) {
          a = nullptr;
        } else {
          a = r.pfn_Loader ? r.pfn_Loader(p) : nullptr;
          if (!(r.ul_Flags & LOA_kNoRegister) && p && a) {
            LOA_AddAddress(p, a);
            Kinds()[p] = r.pfn_Loader;
          }
        }
      }
      if (r.ppv_Out) *r.ppv_Out = a;
    }
    LOA_gi_ReadRequest = (LOA_gi_ReadRequest + 1) % LOA_kRequestRing;
    if (LOA_gb_DynamicLoading) cLoader::YieldToLoader("LOA_Resolve", static_cast<i32>(r.ul_Key), 0);
  }
  LOA_ResolveHandles();
  BIG_FreeTmpBuffers();
}

void* LOA_PosToAddress(u32 position) {
  u32 a = LOA_SortedArray_Search(position, &LOA_gast_PosBuckets[Bucket(position)]);
  return plat::WordToPtr<void>(a);
}

LOA_tdpfnLoader LOA_KindOf(u32 position) {
  auto it = Kinds().find(position);
  return it == Kinds().end() ? nullptr : it->second;
}

u32 LOA_AddressToPos(void* address) {
  return LOA_SortedArray_Search(Word(address), &LOA_gst_AddressTable);
}

void LOA_AddAddress(u32 position, void* address) {
  u32 a = Word(address);
  Kinds().erase(position);
  LOA_SortedArray_Insert(position, a, &LOA_gast_PosBuckets[Bucket(position)]);
  u32 before = LOA_SortedArray_Search(a, &LOA_gst_AddressTable);
  if (before != 0xFFFFFFFFu && before != position) {
    auto range = OtherPositions().equal_range(a);
    bool known = false;
    for (auto it = range.first; it != range.second; ++it) known = known || it->second == before;
    if (!known) OtherPositions().emplace(a, before);
  }
  LOA_SortedArray_Insert(a, position, &LOA_gst_AddressTable);
}

namespace {

// Forgets position -> address when the position still names that address
// (it may have been registered for another object since).
void ForgetPosition(u32 position, u32 address) {
  LOA_tdst_SortedArray* bucket = &LOA_gast_PosBuckets[Bucket(position)];
  if (LOA_SortedArray_Search(position, bucket) != address) return;
  u32 ignored;
  LOA_SortedArray_Remove(position, bucket, &ignored);
  Kinds().erase(position);
}

}  // namespace

// The one rule of every free: the freed record is forgotten at every
// position it was registered under.
void LOA_DeleteAddress(void* address) {
  u32 a = Word(address);
  u32 position = 0;
  LOA_SortedArray_Remove(a, &LOA_gst_AddressTable, &position);
  if (position) ForgetPosition(position, a);
  auto range = OtherPositions().equal_range(a);
  if (range.first == range.second) return;
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second) ForgetPosition(it->second, a);
  }
  OtherPositions().erase(range.first, range.second);
}
