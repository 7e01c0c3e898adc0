/*
 * Loads sound banks from their .SB0 files and unloads them again, a small step at a time. Requests
 * for sets of banks are summed per bank, compared with the bank's reference count and turned into
 * load or unload operations on one queue. The update calls drive the operation at the head of that
 * queue through a loader or an unloader, both state machines, and then settle the state of the
 * sets. All of this shares g_Mode. SND_fn_vInitBankMode comes first, then SND_fn_bCopyBankSets,
 * then requests, and the update calls must be repeated until the work is done.
 */
#include "sound/snd/snd_bank.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "sound/sndi/sndi.h"
#include "sound/snd/snd_data.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_project.h"
#include "sound/snd/snd_res.h"
#include "sound/snd/snd_stop.h"
#include "sound/snd/snd_system.h"

namespace {

constexpr u32 kEventSize = SND_C_EventRecordSize;

// ---- memory transfers ----

constexpr u32 kCopyLive = 0x434F5059, kCopyDead = 0x636F7079;
constexpr u32 kWrapLive = 0x57524150, kWrapDead = 0x77726170;
constexpr u32 kHandleLive = 0x5846524D, kHandleDead = 0x7866726D;

// Borrows both memory blocks: they must stay in place until SND_fn_lPollTransfer has done the
// copy. The marker turns from live to dead there.
struct CopyRecord {
  const u8* source;
  u8* destination;
  u32 size;
  u32 marker;
};
struct WrapRecord {
  u32 marker;
  CopyRecord copy;
};
struct TransferHandle {
  u32 marker;
  u32 kind;
  union {
    CopyRecord copy;  // kind 1
    WrapRecord wrap;  // kinds 0, 2, 3
  };
};

// ---- state ----

struct Loader {
  i32 idle = 1;
  // 1 to 4 open the file and check the header, 5 to 12 read the tables, 13 to 15 the sub-blocks'
  // data, 16 creates the resources, 17 sets up the events, 18 drops temporary sub-blocks, 19
  // cleans up after a failure or an abort, 20 is the end without a bank, 21 the end with one.
  i32 state = 0;
  i32 cleanStep = 0;
  SND_tdst_Bank* bank = nullptr;
  u8* desc = nullptr;
  // Owned here until its checks pass, then handed to the bank.
  SND_tdst_BankHeader* header = nullptr;
  SndHandle stream = SND_C_NoStream;
  i32 readIdle = 1;
  // File offset after the last finished request; a new stream starts from it.
  u32 filePos = 0;
  u32 reqSize = 0;
  u32 reqDone = 0;
  u8* readDest = nullptr;
  u8* readDestStart = nullptr;
  i32 copyIdle = 1;
  // Which of the two slice buffers is being filled and which is being copied: 0, 1, or -2 for
  // none.
  i32 fillBuf = -2;
  i32 copyBuf = -2;
  u32 subSize = 0;
  u8* buf[2] = {};
  u32 fill[2] = {};
  u32 subRead = 0;
  u32 subCopied = 0;
  void* transfer = nullptr;
  // Moves on when a sub-block is begun, so the one in progress is nextSub - 1. nextRes, by
  // contrast, moves on when a resource's creation has ended.
  u32 nextSub = 0;
  u32 nextRes = 0;
  u32 cleanRes = 0;
  u32 cleanSub = 0;
  SndHandle creation = -1;
  // Our own: the raw bytes of the events and the sub-block table while
  // they are parsed, the file's size and how far the tables came.
  u8* raw = nullptr;
  u32 fileSize = 0;
  u32 resCount = 0;  // resource records allocated
  u32 subCount = 0;  // sub-block table entries allocated
};

struct Unloader {
  i32 idle = 1;
  i32 state = 0;
  SND_tdst_Bank* bank = nullptr;
  u32 nextSub = 0;
  u32 nextRes = 0;
  i32 done = 0;
};

struct Operation {
  u32 kind;  // 0 load, 1 unload
  SND_tdst_Bank* bank;
};
struct Request {
  u32 kind;
  SND_tdst_BankSet* set;
};

// Banks form a linked list and keep their address; the sets are one array rebuilt by
// SND_fn_bCopyBankSets. requests and inProgress point into that array, so both are emptied when it
// goes.
struct BankMode {
  i32 initialised = 0;
  SND_tdst_Bank* first = nullptr;
  SND_tdst_Bank* last = nullptr;
  std::deque<Operation> operations;
  std::deque<Request> requests;
  std::vector<SND_tdst_BankSet*> inProgress;
  SND_tdst_BankSet* sets = nullptr;
  u32 setCount = 0;
  // 0 before a table is copied, 1 for an empty one, where banks are handled singly, 2 when there
  // are sets.
  i32 tableState = 0;
  Loader* loader = nullptr;
  Unloader* unloader = nullptr;
};
BankMode g_Mode;
SND_tdpfn_SliceObserver g_pSliceObserver = nullptr;

// Holds the engine's critical section for a scope. Entry points that hold it call others that take
// it again, as SND_fn_pLoadBankSet does through SND_fn_vApplyBankSets, so the section has to be
// re-entrant.
struct EngineLock {
  EngineLock() { SND_M_EnterEngine("sndldbnk"); }
  ~EngineLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
};

void Trace(const char*) {}

// The event array outlives an unload and may be larger than the present bank needs: a header count
// of 40 with room for 100 gives 40. Without a header there are no events.
u32 EventCount(const SND_tdst_Bank* b) {
  if (!b->p_Header) return 0;
  return b->p_Header->ul_EventCount < b->ul_EventCapacity ? b->p_Header->ul_EventCount : b->ul_EventCapacity;
}

// ---- loader ----

void StartRead(Loader* l, u8* dest, u32 size) {
  // Only notes the request; PollRead does the reading. The range must lie within what
  // SND_fn_vStartStreamAsyncSnd was last asked for.
  l->readIdle = 0;
  l->reqSize = size;
  l->reqDone = 0;
  l->readDest = dest;
  l->readDestStart = dest;
}

// 1 when the request is complete, 0 while pending, -1 on failure.
i32 PollRead(Loader* l) {
  if (l->readIdle) return 1;
  // A bank without events asks for 0 bytes with a null buffer; that ends here without touching the
  // stream.
  if (l->reqSize == 0) {
    l->readIdle = 1;
    return 1;
  }
  for (;;) {
    u32 done = 0;
    i32 answer = SND_fn_eSynchStreamAsyncSnd(l->stream, l->reqSize - l->reqDone, l->readDest, &done);
    switch (answer) {
      case SND_E_StreamMore:
      case SND_E_StreamDone:
        l->reqDone += done;
        // reqDone already holds the whole request: 60 bytes from a short answer and 40 from the
        // last one advance the position by 100, once.
        l->filePos += l->reqDone;
        l->readIdle = 1;
        return 1;
      case SND_E_StreamShort:
        l->reqDone += done;
        l->readDest += done;
        continue;
      case SND_E_StreamNotReady: return 0;
      default:
        // readIdle stays 0, which makes CleanUp abort the read before it destroys the stream.
        SND_fn_vDisplayError(SND_E_ReadFile,
                             SND_fn_szFormatSnd("Unexpected return value %d of SND_fn_eSynchStreamAsyncSnd.", answer));
        return -1;
    }
  }
}

// Clears the pointers as it frees, so it can be called again. The stream and the header are left
// to the caller.
void FreeBuffers(Loader* l) {
  for (u8*& b : l->buf) {
    SND_fn_vFreeSnd(b);
    b = nullptr;
  }
  SND_fn_vFreeSnd(l->desc);
  l->desc = nullptr;
  SND_fn_vFreeSnd(l->raw);
  l->raw = nullptr;
}

// Leaves state, bank and stream alone. The buffer indexes go back to -2 and not 0, because 0 is a
// valid buffer.
void ResetCounters(Loader* l) {
  l->filePos = 0;
  l->reqSize = l->reqDone = 0;
  l->readDest = l->readDestStart = nullptr;
  l->readIdle = l->copyIdle = 1;
  l->fillBuf = l->copyBuf = -2;
  l->subSize = l->subRead = l->subCopied = 0;
  l->fill[0] = l->fill[1] = 0;
  l->transfer = nullptr;
  l->nextSub = l->nextRes = l->cleanRes = l->cleanSub = 0;
  l->creation = -1;
  l->resCount = l->subCount = 0;
  l->cleanStep = 0;
}

// Frees nothing itself: a read or a copy may still use the buffers, so state 19 takes the load
// apart one CleanUp step at a time.
void Fail(Loader* l) {
  l->state = 19;
  l->cleanStep = 1;
}

// The resource record i of the loading bank is created from its descriptor.
SndHandle StartResource(Loader* l, u32 i) {
  SND_tdst_Bank* b = l->bank;
  const u8* d = l->desc + u64{i} * SND_C_ResDescSize;
  SND_tdst_ResSource src{d, b->p_Extra, b->p_Header->ul_ExtraSize, nullptr, 0};
  const u32 kind = SND_fn_ulReadLe32(d + 4);
  // Samples and multitracks that are not streamed need their data now: the first sub-block of the
  // right kind that has memory supplies it. If there is none, p_Data stays null.
  if ((kind == SND_C_ResSample || kind == SND_C_ResMultiTrack) && !SND_fn_bDescStreamed(d)) {
    const i32 wanted = SND_fn_lSubBlockKindOfDesc(d);
    for (u32 s = 0; s < l->subCount; ++s)
      if (static_cast<i32>(b->p_SubBlocks[s].ul_Kind) == wanted && b->p_SubBlocks[s].p_Memory) {
        src.p_Data = b->p_SubBlocks[s].p_Memory;
        src.ul_DataSize = b->p_SubBlocks[s].ul_Size;
        break;
      }
  }
  return SND_fn_lStartResFromDescSnd(&src, &b->p_Res[i]);
}

// One step of undoing a load, in an order that matters: the stream goes first because it may be
// writing to a buffer, the pending copy before the sub-block it writes to, and the resources
// before the sub-blocks they were made from. Resources and sub-blocks are released one per call.
void CleanUp(Loader* l) {
  SND_tdst_Bank* b = l->bank;
  switch (l->cleanStep) {
    case 1:
      if (!l->readIdle && l->stream != SND_C_NoStream) SND_fn_vAbortLastStreamAsyncSnd(l->stream);
      l->readIdle = 1;
      if (l->stream != SND_C_NoStream) SND_fn_vDestroyStreamAsyncSnd(l->stream);
      l->stream = SND_C_NoStream;
      l->cleanStep = 2;
      return;
    case 2:
      // Polling also carries out the copy and frees the handle, so the target memory must still
      // exist here.
      if (l->transfer && SND_fn_lPollTransfer(l->transfer) == 2) return;
      l->transfer = nullptr;
      l->cleanStep = b ? 3 : 6;
      return;
    case 3:
      for (u32 i = 0; i < EventCount(b); ++i) b->p_Events[i].b_Loaded = 0;
      l->cleanStep = 4;
      return;
    case 4:
      if (l->creation != -1) {
        // A resource being created is finished first, in one go, and counted in nextRes, so that
        // the unloading below covers it too.
        while (SND_fn_lStepResPreparationSnd(l->creation) == 2) {
        }
        l->creation = -1;
        ++l->nextRes;
      }
      // Records from nextRes on were not started and hold just zeros and the default limit, so
      // they are not unloaded.
      if (l->cleanRes < l->nextRes && l->cleanRes < l->resCount) {
        SND_fn_vUnLoadResBinarySnd(&b->p_Res[l->cleanRes++]);
        return;
      }
      SND_fn_vFreeSnd(b->p_Res);
      b->p_Res = nullptr;
      l->cleanStep = 5;
      return;
    case 5:
      if (l->cleanSub < l->subCount) {
        SND_tdst_SubBlock& s = b->p_SubBlocks[l->cleanSub++];
        SND_fn_vFreeSubBlock(s.p_Memory, s.ul_Kind);
        s.p_Memory = nullptr;
        return;
      }
      SND_fn_vFreeSnd(b->p_SubBlocks);
      b->p_SubBlocks = nullptr;
      l->cleanStep = 6;
      return;
    // The bank itself stays on the list with its event array, so it can be loaded again later.
    default:
      FreeBuffers(l);
      if (b) {
        SND_fn_vFreeSnd(b->p_Header);
        b->p_Header = nullptr;
        SND_fn_vFreeSnd(b->p_Extra);
        b->p_Extra = nullptr;
      }
      SND_fn_vFreeSnd(l->header);  // a header the bank never took
      l->header = nullptr;
      ResetCounters(l);
      l->state = 20;
      return;
  }
}

// One step of the loader.
void LoaderStep(Loader* l) {
  // In the loop below, continue goes straight on to the next state; return ends the step, when the
  // loader must wait or has done a slice of work.
  if (l->idle) return;
  SND_tdst_Bank* b = l->bank;
  for (;;) {
    switch (l->state) {
      case 0:
        // A bank already in memory counts as loaded with nothing read.
        l->state = b->ul_Loaded ? 21 : 1;
        continue;
      case 1: {
        char fileName[24];
        char name[16] = {};
        // At most 15 characters are taken, so with .SB0 and the terminator the file name fills up
        // to 20 of its 24 bytes.
        std::strncpy(name, b->sz_Name, 15);
        std::snprintf(fileName, sizeof fileName, "%s.SB0", name);
        char path[256];
        SND_fn_vResolveFileName(fileName, path, sizeof path);
        l->stream = SND_fn_hCreateStreamAsyncSnd(path, SND_C_StreamBlocking);
        if (l->stream == SND_C_NoStream) {
          SND_fn_vDisplayError(SND_E_OpenFile, SND_fn_szFormatSnd("Problem while opening the bank file %s.", b->sz_Name));
          Fail(l);
          continue;
        }
        l->fileSize = SND_fn_ulGetStreamSizeSnd(l->stream);
        l->state = 2;
        continue;
      }
      case 2:
        l->raw = static_cast<u8*>(SND_fn_pvMallocSnd(SND_C_BankHeaderSize));
        SND_fn_vStartStreamAsyncSnd(l->stream, l->filePos, SND_C_BankHeaderSize);
        StartRead(l, l->raw, SND_C_BankHeaderSize);
        l->state = 3;
        continue;
      case 3: {
        const i32 r = PollRead(l);
        if (r < 0) Fail(l);
        else if (r == 0) return;
        else l->state = 4;
        continue;
      }
      case 4: {
        auto* h = static_cast<SND_tdst_BankHeader*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_BankHeader)));
        const u8* raw = l->raw;
        *h = {SND_fn_ulReadLe32(raw), SND_fn_ulReadLe32(raw + 4), SND_fn_ulReadLe32(raw + 8),
              SND_fn_ulReadLe32(raw + 12), SND_fn_ulReadLe32(raw + 16), {SND_fn_ulReadLe32(raw + 20), SND_fn_ulReadLe32(raw + 24)}};
        SND_fn_vFreeSnd(l->raw);
        l->raw = nullptr;
        l->header = h;
        // Checked before the counts are used, as another version could lay out its tables
        // differently.
        if (h->ul_Version != SND_C_DataVersion) {
          SND_fn_vDisplayError(9, SND_fn_szFormatSnd("The version of the bank %s is incorrect.", b->sz_Name));
          Fail(l);
          continue;
        }
        // The tables must fit in what the file holds after the header.
        const u64 tables = u64{h->ul_EventCount} * kEventSize + u64{h->ul_ResCount} * SND_C_ResDescSize +
                           h->ul_ExtraSize + u64{h->ul_SubBlockCount} * 8;
        // The sum is taken in 64 bits so that huge counts can't wrap round and pass. Once it fits
        // in the 32-bit file size, the 32-bit length worked out in state 5 can't overflow either.
        if (SND_C_BankHeaderSize + tables > l->fileSize) {
          SND_fn_vDisplayError(SND_E_ReadFile, SND_fn_szFormatSnd("The bank %s is corrupted.", b->sz_Name));
          Fail(l);
          continue;
        }
        // The bank owns the header now; clearing the loader's pointer keeps CleanUp from freeing
        // it twice.
        b->p_Header = h;
        l->header = nullptr;
        l->state = 5;
        continue;
      }
      case 5: {
        SND_tdst_BankHeader* h = b->p_Header;
        // An event array left from an earlier load is used again if it is large enough.
        // ul_EventCapacity remembers the array's size, not the present count.
        if (!b->p_Events || b->ul_EventCapacity < h->ul_EventCount) {
          SND_fn_vFreeSnd(b->p_Events);
          b->p_Events = h->ul_EventCount
                            ? static_cast<SND_tdst_Event*>(SND_fn_pvMallocSnd(h->ul_EventCount * kEventSize))
                            : nullptr;
          b->ul_EventCapacity = h->ul_EventCount;
        }
        // The four tables lie one after another, so one stream covers them and states 5 to 12 read
        // on in it without starting another.
        const u32 length = h->ul_EventCount * kEventSize + h->ul_ResCount * SND_C_ResDescSize + h->ul_ExtraSize +
                           h->ul_SubBlockCount * 8;
        SND_fn_vStartStreamAsyncSnd(l->stream, l->filePos, length);
        l->raw = h->ul_EventCount ? static_cast<u8*>(SND_fn_pvMallocSnd(h->ul_EventCount * kEventSize)) : nullptr;
        StartRead(l, l->raw, h->ul_EventCount * kEventSize);
        l->state = 6;
        continue;
      }
      case 6: {
        const i32 r = PollRead(l);
        if (r < 0) Fail(l);
        else if (r == 0) return;
        else {
          for (u32 i = 0; i < b->p_Header->ul_EventCount; ++i)
            SND_fn_vReadEventRecord(l->raw + u64{i} * kEventSize, &b->p_Events[i]);
          SND_fn_vFreeSnd(l->raw);
          l->raw = nullptr;
          l->state = 7;
        }
        continue;
      }
      case 7: {
        const u32 n = b->p_Header->ul_ResCount;
        if (n) {
          b->p_Res = static_cast<SND_tdst_ToolRes*>(SND_fn_pvMallocSnd(n * sizeof(SND_tdst_ToolRes)));
          // Zeroed, and resCount set along with the array, so that cleaning up after a failed read
          // finds empty records and a right bound.
          std::memset(b->p_Res, 0, n * sizeof(SND_tdst_ToolRes));
          for (u32 i = 0; i < n; ++i) b->p_Res[i].l_InstanceLimit = -1;
          l->resCount = n;
          l->desc = static_cast<u8*>(SND_fn_pvMallocSnd(n * SND_C_ResDescSize));
          StartRead(l, l->desc, n * SND_C_ResDescSize);
          l->state = 8;
        } else {
          l->state = 9;
        }
        continue;
      }
      case 8:
      case 10: {
        const i32 r = PollRead(l);
        if (r < 0) Fail(l);
        else if (r == 0) return;
        else l->state += 1;
        continue;
      }
      case 9:
        if (b->p_Header->ul_ExtraSize) {
          b->p_Extra = static_cast<u8*>(SND_fn_pvMallocSnd(b->p_Header->ul_ExtraSize));
          StartRead(l, b->p_Extra, b->p_Header->ul_ExtraSize);
          l->state = 10;
        } else {
          l->state = 11;
        }
        continue;
      case 11: {
        const u32 n = b->p_Header->ul_SubBlockCount;
        if (n) {
          b->p_SubBlocks = static_cast<SND_tdst_SubBlock*>(SND_fn_pvMallocSnd(n * sizeof(SND_tdst_SubBlock)));
          std::memset(b->p_SubBlocks, 0, n * sizeof(SND_tdst_SubBlock));
          l->subCount = n;
          l->raw = static_cast<u8*>(SND_fn_pvMallocSnd(n * 8));
          StartRead(l, l->raw, n * 8);
          l->state = 12;
        } else {
          l->state = 13;
        }
        continue;
      }
      case 12: {
        const i32 r = PollRead(l);
        if (r < 0) {
          Fail(l);
          continue;
        }
        if (r == 0) return;
        // The sub-blocks' sizes, summed, must fit in the rest of the file.
        u64 total = 0;
        // A table entry is 8 bytes, the kind and then the size. The sizes are summed in 64 bits:
        // with the table ending at 5,000 in a 20,000-byte file, sub-blocks of 9,000 and 7,000
        // bytes would end at 21,000, and the bank is refused.
        for (u32 i = 0; i < l->subCount; ++i) {
          b->p_SubBlocks[i].ul_Kind = SND_fn_ulReadLe32(l->raw + i * 8);
          b->p_SubBlocks[i].ul_Size = SND_fn_ulReadLe32(l->raw + i * 8 + 4);
          total += b->p_SubBlocks[i].ul_Size;
        }
        SND_fn_vFreeSnd(l->raw);
        l->raw = nullptr;
        if (l->filePos + total > l->fileSize) {
          SND_fn_vDisplayError(SND_E_ReadFile, SND_fn_szFormatSnd("The bank %s is corrupted.", b->sz_Name));
          Fail(l);
          continue;
        }
        l->state = 13;
        continue;
      }
      case 13: {
        // True just once, before the first sub-block: one stream covers the data of them all,
        // which lies back to back after the table.
        if (l->nextSub == 0 && l->subCount && l->fillBuf == -2 && l->subSize == 0) {
          u64 total = 0;
          for (u32 i = 0; i < l->subCount; ++i) total += b->p_SubBlocks[i].ul_Size;
          SND_fn_vStartStreamAsyncSnd(l->stream, l->filePos, static_cast<u32>(total));
        }
        if (l->nextSub >= l->subCount) {
          l->state = 16;
          continue;
        }
        SND_tdst_SubBlock& s = b->p_SubBlocks[l->nextSub];
        s.p_Memory = SND_fn_pAllocSubBlock(s.ul_Size, s.ul_Kind);
        if (!s.p_Memory && s.ul_Kind > 3) {
          SND_fn_vDisplayError(SND_E_AllocData, SND_fn_szFormatSnd("Problem while Allocating memory for Bank %s.", b->sz_Name));
          Fail(l);
          continue;
        }
        Trace(SND_fn_szFormatSnd("KORU: Load bank %s\n", b->sz_Name));
        if (!l->buf[0]) l->buf[0] = static_cast<u8*>(SND_fn_pvMallocSnd(SND_C_BankSliceSize));
        if (!l->buf[1]) l->buf[1] = static_cast<u8*>(SND_fn_pvMallocSnd(SND_C_BankSliceSize));
        l->subSize = s.ul_Size;
        l->subRead = l->subCopied = 0;
        l->fill[0] = l->fill[1] = 0;
        // Filling begins with buffer 0, and copying waits for the first slice to arrive. An empty
        // sub-block has nothing to fill, and state 13 goes on to the next.
        l->fillBuf = s.ul_Size ? 0 : -2;
        l->copyBuf = -2;
        ++l->nextSub;
        l->state = s.ul_Size ? 14 : 13;
        continue;
      }
      // Starts one round: a read into one buffer while the other is copied out. For a sub-block of
      // 2.5 slices, round 1 fills buffer 0; round 2 fills 1 and copies 0; round 3 puts the last
      // half slice in 0 and copies 1; round 4 copies 0, after which both indexes are -2.
      case 14: {
        SND_tdst_SubBlock& s = b->p_SubBlocks[l->nextSub - 1];
        if (l->fillBuf != -2) {
          const u32 left = l->subSize - l->subRead;
          const u32 n = left < SND_C_BankSliceSize ? left : SND_C_BankSliceSize;
          StartRead(l, l->buf[l->fillBuf], n);
        }
        if (l->copyBuf != -2) {
          l->transfer = SND_fn_pCreateTransfer(l->buf[l->copyBuf], s.p_Memory + l->subCopied, l->fill[l->copyBuf],
                                               s.ul_Kind);
          if (!l->transfer) {
            SND_fn_vDisplayError(SND_E_Warning, "Problem while transfering data to memory.");
            Fail(l);
            continue;
          }
          l->copyIdle = 0;
        }
        l->state = 15;
        continue;
      }
      // Waits until both the read and the copy of the round are finished. No new read starts
      // before that, so a slice is not overwritten while it is being copied.
      case 15: {
        if (!l->readIdle) {
          const i32 filling = l->fillBuf;
          const i32 r = PollRead(l);
          if (r < 0) {
            Fail(l);
            continue;
          }
          if (r == 1 && filling != -2) {
            l->fill[filling] = l->reqDone;
            l->subRead += l->reqDone;
            if (g_pSliceObserver) g_pSliceObserver(l->reqDone);
            l->fillBuf = l->subRead < l->subSize ? 1 - filling : -2;
            if (l->copyBuf == -2) l->copyBuf = 0;
          }
        }
        if (!l->copyIdle) {
          const i32 t = SND_fn_lPollTransfer(l->transfer);
          if (t == 3) {
            // The poll that answers 3 has freed the handle.
            l->transfer = nullptr;
            l->copyIdle = 1;
            l->subCopied += l->fill[l->copyBuf];
            l->fill[l->copyBuf] = 0;
            l->copyBuf = l->subCopied < l->subSize ? 1 - l->copyBuf : -2;
          } else if (t != 2) {
            l->transfer = nullptr;
            l->copyIdle = 1;
            Fail(l);
            continue;
          }
        }
        if (l->readIdle && l->copyIdle) {
          l->state = l->fillBuf == -2 && l->copyBuf == -2 ? 13 : 14;
          // The last sub-block has no pause after it: the loader goes on to the resources in the
          // same step.
          if (l->state == 13 && l->nextSub < l->subCount) return;  // one sub-block's end per step
          if (l->state == 14) return;  // one slice per step
          continue;
        }
        return;
      }
      case 16: {
        // Resources are created one at a time. The handle is kept between steps while the
        // preparation answers 2; any other answer ends it, and the loader moves to the next record
        // without looking at the outcome.
        if (l->creation != -1) {
          const i32 status = SND_fn_lStepResPreparationSnd(l->creation);
          if (status == 2) return;
          l->creation = -1;
          ++l->nextRes;
          return;
        }
        if (l->nextRes >= l->resCount) {
          l->state = 17;
          continue;
        }
        l->creation = StartResource(l, l->nextRes);
        if (l->creation == -1) {
          ++l->nextRes;  // a failed creation leaves the record unloaded
          return;
        }
        continue;
      }
      case 17:
        // The events are set up after the resources, from the extra block read in state 10.
        for (u32 i = 0; i < b->p_Header->ul_EventCount; ++i)
          SND_fn_bInitBinEvent(&b->p_Events[i], b->p_Extra, b->p_Header->ul_ExtraSize);
        l->state = 18;
        continue;
      case 18:
        for (u32 i = 0; i < l->subCount; ++i) {
          SND_tdst_SubBlock& s = b->p_SubBlocks[i];
          // Kept until now because StartResource gives this memory to the resources as their data.
          // The other kinds stay with the bank until it is unloaded.
          if (SND_fn_bSubBlockIsTemporary(s.ul_Kind) && s.p_Memory) {
            SND_fn_vFreeSubBlock(s.p_Memory, s.ul_Kind);
            s.p_Memory = nullptr;
          }
        }
        l->state = 21;
        continue;
      case 19:
        CleanUp(l);
        if (l->state == 20) return;
        return;
      case 20:
      case 21:
        // Cleared pointers make this a single release, however often the state is stepped.
        // SND_fn_lBankLoaderStatus does the same if it is asked first.
        if (l->state == 21 && (l->buf[0] || l->desc || l->stream != SND_C_NoStream || l->raw)) {
          FreeBuffers(l);
          if (l->stream != SND_C_NoStream) SND_fn_vDestroyStreamAsyncSnd(l->stream);
          l->stream = SND_C_NoStream;
        }
        return;
      default: return;
    }
  }
}

// ---- unloader ----

void UnloaderStep(Unloader* u) {
  // Spreads the work over many steps: sound is stopped in the first, then one resource or one
  // sub-block is freed per step. The event array stays with the bank for the next load.
  if (u->idle || u->done) return;
  SND_tdst_Bank* b = u->bank;
  switch (u->state) {
    case 0:
      // Cleared first, so the searches by editor id pass over this bank while it is taken apart.
      b->ul_Loaded = 0;
      u->state = 1;
      [[fallthrough]];
    case 1: {
      // Events and resources are stopped before the next step frees the first resource, or sounds
      // could go on using freed data.
      for (u32 i = 0; i < EventCount(b); ++i) {
        SND_fn_vStopEventBeforeUnloadSnd(&b->p_Events[i]);
        b->p_Events[i].b_Loaded = 0;
      }
      const u32 n = b->p_Header ? b->p_Header->ul_ResCount : 0;
      for (u32 i = 0; i < n && b->p_Res; ++i) SND_fn_vStopBeforeUnLoadResSnd(&b->p_Res[i]);
      SND_fn_vSynchroSound();
      u->state = 2;
      return;
    }
    case 2: {
      const u32 n = b->p_Header && b->p_Res ? b->p_Header->ul_ResCount : 0;
      if (u->nextRes < n) {
        SND_fn_vUnLoadResBinarySnd(&b->p_Res[u->nextRes++]);
        return;
      }
      SND_fn_vFreeSnd(b->p_Res);
      b->p_Res = nullptr;
      SND_fn_vFreeSnd(b->p_Extra);
      b->p_Extra = nullptr;
      u->state = 3;
      return;
    }
    case 3: {
      // The sub-blocks follow the resources, which may still use their memory. Temporary ones have
      // had a null p_Memory since the load.
      const u32 n = b->p_Header && b->p_SubBlocks ? b->p_Header->ul_SubBlockCount : 0;
      if (u->nextSub < n) {
        SND_tdst_SubBlock& s = b->p_SubBlocks[u->nextSub++];
        if (s.p_Memory) SND_fn_vFreeSubBlock(s.p_Memory, s.ul_Kind);
        s.p_Memory = nullptr;
        return;
      }
      SND_fn_vFreeSnd(b->p_SubBlocks);
      b->p_SubBlocks = nullptr;
      u->state = 4;
      SND_fn_vFreeSnd(b->p_Header);
      b->p_Header = nullptr;
      u->bank = nullptr;
      u->done = 1;
      return;
    }
    default: return;
  }
}

// ---- banks ----

SND_tdst_Bank* FindBank(const char* name) {
  for (SND_tdst_Bank* b = g_Mode.first; b; b = b->p_Next)
    if (SND_fn_lStriCmp(b->sz_Name, name) == 0) return b;
  return nullptr;
}

SND_tdst_Bank* FindOrCreateBank(const char* name) {
  // Names are cut to 10 characters, so LEVEL_ONE_A and LEVEL_ONE_B are one bank, LEVEL_ONE_. An
  // unload leaves the bank on the list, so its pointer stays good until the mode is closed.
  char shortName[11] = {};
  std::strncpy(shortName, name, 10);
  if (SND_tdst_Bank* b = FindBank(shortName)) return b;
  auto* b = static_cast<SND_tdst_Bank*>(SND_fn_pvMallocSnd(sizeof(SND_tdst_Bank)));
  std::memset(b, 0, sizeof *b);
  std::memcpy(b->sz_Name, shortName, sizeof shortName);
  b->ul_State = SND_C_BankUnloaded;
  b->p_Prev = g_Mode.last;
  if (g_Mode.last) g_Mode.last->p_Next = b;
  else g_Mode.first = b;
  g_Mode.last = b;
  return b;
}

// Takes back queued work of one kind for a bank. With firstOnly set just the earliest entry goes
// and later ones stay.
void RemoveOperations(SND_tdst_Bank* b, u32 kind, bool firstOnly) {
  for (auto it = g_Mode.operations.begin(); it != g_Mode.operations.end();) {
    if (it->bank == b && it->kind == kind) {
      it = g_Mode.operations.erase(it);
      if (firstOnly) return;
    } else {
      ++it;
    }
  }
}

// One load step for the bank: true when the operation is finished.
bool LoadStep(SND_tdst_Bank* b) {
  // The loader gives out its end status once and is idle afterwards, so the status is asked for a
  // single time per step.
  switch (SND_fn_lBankLoaderStatus()) {
    case 0:
      SND_fn_vStartBankLoader(b);
      b->ul_State = SND_C_BankLoading;
      SND_fn_vStepBankLoader();
      return false;
    case 1: SND_fn_vStepBankLoader(); return false;
    case 3:
      b->ul_State = SND_C_BankLoaded;
      b->ul_Loaded = 1;
      return true;
    default:
      // The load ended without a bank, and the state says why. Loading means that it failed,
      // unloading that SND_fn_pUnloadBank cut it short, and load behind unload that the bank was
      // asked for again meanwhile, with a second operation already queued.
      if (b->ul_State == SND_C_BankLoading) b->ul_State = SND_C_BankLoadFailed;
      else if (b->ul_State == SND_C_BankUnloading) b->ul_State = SND_C_BankUnloaded;
      else if (b->ul_State == SND_C_BankLoadBehindUnload) b->ul_State = SND_C_BankLoadQueued;
      return true;
  }
}

bool UnloadStep(SND_tdst_Bank* b) {
  switch (SND_fn_lBankUnloaderStatus()) {
    case 0:
      SND_fn_vStartBankUnloader(b);
      b->ul_State = SND_C_BankUnloading;
      SND_fn_vStepBankUnloader();
      return false;
    case 1: SND_fn_vStepBankUnloader(); return false;
    default:
      // If a load was asked for during the unload, its operation is already in the queue and the
      // bank goes back to waiting for it.
      if (b->ul_State == SND_C_BankUnloading) b->ul_State = SND_C_BankUnloaded;
      else if (b->ul_State == SND_C_BankLoadBehindUnload) b->ul_State = SND_C_BankLoadQueued;
      b->ul_Loaded = 0;
      return true;
  }
}

SND_tdst_BankSet* FindSet(const char* name) {
  for (u32 i = 0; i < g_Mode.setCount; ++i)
    if (SND_fn_lStriCmp(g_Mode.sets[i].sz_Name, name) == 0) return &g_Mode.sets[i];
  return nullptr;
}

// Requests and inProgress still point at the sets afterwards, so callers must empty both.
void FreeSets() {
  for (u32 i = 0; i < g_Mode.setCount; ++i) SND_fn_vFreeSnd(g_Mode.sets[i].p_Entries);
  SND_fn_vFreeSnd(g_Mode.sets);
  g_Mode.sets = nullptr;
  g_Mode.setCount = 0;
}

bool InProgress(SND_tdst_BankSet* s) {
  for (SND_tdst_BankSet* p : g_Mode.inProgress)
    if (p == s) return true;
  return false;
}

bool LoadCheck(SND_tdst_BankSet* set) {
  for (u32 i = 0; i < set->ul_EntryCount; ++i) {
    SND_tdst_BankSetEntry& e = set->p_Entries[i];
    // An entry has a handle only while a load it caused is being followed. Without one the bank is
    // finished, or another set's entry follows it.
    if (!e.p_LoadHandle) continue;
    const i32 status = SND_fn_lGetBankLoadStatus(e.p_LoadHandle);
    if (status == 3) {
      e.p_LoadHandle = nullptr;
      continue;
    }
    if (status == 2) return false;
    set->ul_State = status == 1 ? SND_C_BankSetLoadFailed : SND_C_BankSetInvalid;
    e.p_LoadHandle = nullptr;
    // Roll back: the set's banks it holds alone are unloaded again.
    set->ul_State = SND_C_BankSetUnloading;
    for (u32 j = 0; j < set->ul_EntryCount; ++j) {
      SND_tdst_BankSetEntry& f = set->p_Entries[j];
      SND_tdst_Bank* bank = FindBank(f.sz_BankName);
      // A count of 1 is taken as this set's own hold, so the bank is unloaded; a count of 3 falls
      // to 2 and the bank stays for the others.
      if (!bank || bank->l_RefCount == 0) continue;
      if (bank->l_RefCount == 1) f.p_UnloadHandle = SND_fn_pUnloadBank(bank->sz_Name);
      --bank->l_RefCount;
    }
    return true;
  }
  set->ul_State = SND_C_BankSetLoaded;
  return true;
}

bool UnloadCheck(SND_tdst_BankSet* set) {
  bool pending = false;
  for (u32 i = 0; i < set->ul_EntryCount; ++i) {
    SND_tdst_BankSetEntry& e = set->p_Entries[i];
    if (!e.p_UnloadHandle) continue;
    const i32 status = SND_fn_lGetBankUnloadStatus(e.p_UnloadHandle);
    // An answer of 0, as for a bank that waits to be loaded again, doesn't hold the set back.
    if (status == 2) e.p_UnloadHandle = nullptr;
    else if (status == 1) pending = true;
  }
  if (pending) return false;
  set->ul_State = SND_C_BankSetUnloaded;
  return true;
}

}  // namespace

// ---- loader and unloader objects ----

void SND_fn_vStartBankLoader(SND_tdst_Bank* bank) {
  Loader* l = g_Mode.loader;
  if (!l) return;
  FreeBuffers(l);
  ResetCounters(l);
  l->idle = 0;
  l->state = 0;
  l->bank = bank;
  l->stream = SND_C_NoStream;
}

// 0 idle, 1 working, 2 ended without a loaded bank, 3 loaded. The answers 2 and 3 also make the
// loader idle, so they come once.
i32 SND_fn_lBankLoaderStatus() {
  Loader* l = g_Mode.loader;
  if (!l || l->idle) return 0;
  if (l->state == 20 || l->state == 21) {
    const i32 answer = l->state == 21 ? 3 : 2;
    if (l->state == 21) {
      FreeBuffers(l);
      if (l->stream != SND_C_NoStream) SND_fn_vDestroyStreamAsyncSnd(l->stream);
      l->stream = SND_C_NoStream;
    }
    l->idle = 1;
    l->bank = nullptr;
    return answer;
  }
  return 1;
}

void SND_fn_vStepBankLoader() {
  if (g_Mode.loader) LoaderStep(g_Mode.loader);
}

// Just turns the load to cleaning up; the caller must keep stepping until the status is no longer
// 1. A load that has ended is left alone.
void SND_fn_vAbortBankLoader() {
  Loader* l = g_Mode.loader;
  if (!l || l->idle || l->state == 20 || l->state == 21) return;
  if (l->state != 19) Fail(l);
}

SND_tdst_Bank* SND_fn_pBankLoaderBank() { return g_Mode.loader && !g_Mode.loader->idle ? g_Mode.loader->bank : nullptr; }

void SND_fn_vStartBankUnloader(SND_tdst_Bank* bank) {
  Unloader* u = g_Mode.unloader;
  if (!u) return;
  *u = {};
  u->idle = 0;
  u->bank = bank;
}

// 0 idle, 1 working, 2 finished. The 2 comes once and makes the unloader idle.
i32 SND_fn_lBankUnloaderStatus() {
  Unloader* u = g_Mode.unloader;
  if (!u || u->idle) return 0;
  if (u->done) {
    u->idle = 1;
    u->done = 0;
    return 2;
  }
  return 1;
}

void SND_fn_vStepBankUnloader() {
  if (g_Mode.unloader) UnloaderStep(g_Mode.unloader);
}

void SND_fn_vSetBankSliceObserver(SND_tdpfn_SliceObserver observer) { g_pSliceObserver = observer; }

// ---- sub-blocks and transfers ----

u8* SND_fn_pAllocSubBlock(u32 size, u32 kind) {
  if (kind > 3) return nullptr;
  return static_cast<u8*>(SND_fn_pvMallocSnd(size ? size : 1));
}

void SND_fn_vFreeSubBlock(u8* memory, u32 kind) {
  if (kind <= 3) SND_fn_vFreeSnd(memory);
}

bool SND_fn_bSubBlockIsTemporary(u32 kind) {
  if (kind > 2) {
    SND_fn_vDisplayError(SND_E_FatalError, "ERROR: Invalid SubBlock Id.");
    return false;
  }
  return kind == 2;
}

// Copies nothing yet, it just records the job. The handle is freed by the poll that completes it,
// not by the caller.
void* SND_fn_pCreateTransfer(const u8* source, u8* destination, u32 size, u32 kind) {
  if (kind > 3) return nullptr;
  auto* h = static_cast<TransferHandle*>(SND_fn_pvMallocSnd(sizeof(TransferHandle)));
  h->marker = kHandleLive;
  h->kind = kind;
  if (kind == 1) h->copy = {source, destination, size, kCopyLive};
  else h->wrap = {kWrapLive, {source, destination, size, kCopyLive}};
  return h;
}

// Does the whole copy in one call, turns the markers dead, frees the handle and answers 3; a bad
// handle gets 0. The 2 that callers take for pending doesn't come from here. After a 3 the handle
// must not be polled again.
i32 SND_fn_lPollTransfer(void* transfer) {
  auto* h = static_cast<TransferHandle*>(transfer);
  if (!h || h->marker != kHandleLive) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound transfer handle.");
    return 0;
  }
  CopyRecord* c = h->kind == 1 ? &h->copy : &h->wrap.copy;
  if (c->marker != kCopyLive || (h->kind != 1 && h->wrap.marker != kWrapLive)) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound transfer handle.");
    return 0;
  }
  if (c->size) std::memcpy(c->destination, c->source, c->size);
  c->marker = kCopyDead;
  if (h->kind != 1) h->wrap.marker = kWrapDead;
  h->marker = kHandleDead;
  SND_fn_vFreeSnd(h);
  return 3;
}

// ---- project side ----

void SND_fn_vInitBankMode() {
  g_Mode.first = g_Mode.last = nullptr;
  g_Mode.operations.clear();
  g_Mode.requests.clear();
  g_Mode.inProgress.clear();
  g_Mode.initialised = 1;
  // Existing objects are kept and reset to idle.
  if (!g_Mode.loader) g_Mode.loader = new Loader;
  if (!g_Mode.unloader) g_Mode.unloader = new Unloader;
  *g_Mode.loader = Loader{};
  *g_Mode.unloader = Unloader{};
}

u8 SND_fn_bCopyBankSets(const u8* data, u32 dataSize, u32 offset, u32 count) {
  FreeSets();
  g_Mode.inProgress.clear();
  g_Mode.requests.clear();
  // Without sets, tableState 1 makes SND_fn_lUpdateBankLoading serve single banks.
  if (count == 0) {
    g_Mode.tableState = 1;
    return 1;
  }
  if (u64{offset} + u64{count} * SND_C_BankSetRecordSize > dataSize) return 0;
  // Every record and its entries are checked before anything is kept.
  u64 entriesTotal = 0;
  for (u32 i = 0; i < count; ++i) {
    const u8* r = data + offset + u64{i} * SND_C_BankSetRecordSize;
    // A record holds the name in its first 36 bytes, the offset of its entries at 40 and their
    // number at 44.
    const u32 entries = SND_fn_ulReadLe32(r + 40), n = SND_fn_ulReadLe32(r + 44);
    // Names are later read as strings, so one without a terminator inside its field is refused.
    if (!std::memchr(r, 0, 36)) return 0;
    if (n && u64{entries} + u64{n} * SND_C_BankSetEntrySize > dataSize) return 0;
    for (u32 j = 0; j < n; ++j)
      if (!std::memchr(data + entries + u64{j} * SND_C_BankSetEntrySize, 0, 12)) return 0;
    entriesTotal += n;
    // Records may point at overlapping entries, each within bounds; limiting their sum keeps the
    // memory allocated below in proportion to the data.
    if (entriesTotal > dataSize / SND_C_BankSetEntrySize) return 0;
  }
  // Names and entries are copied, so the caller's data need not stay.
  g_Mode.sets = static_cast<SND_tdst_BankSet*>(SND_fn_pvMallocSnd(count * sizeof(SND_tdst_BankSet)));
  g_Mode.setCount = count;
  for (u32 i = 0; i < count; ++i) {
    const u8* r = data + offset + u64{i} * SND_C_BankSetRecordSize;
    SND_tdst_BankSet& s = g_Mode.sets[i];
    std::memcpy(s.sz_Name, r, 36);
    s.ul_State = SND_C_BankSetUnloaded;
    const u32 entries = SND_fn_ulReadLe32(r + 40);
    s.ul_EntryCount = SND_fn_ulReadLe32(r + 44);
    s.p_Entries = s.ul_EntryCount ? static_cast<SND_tdst_BankSetEntry*>(
                                        SND_fn_pvMallocSnd(s.ul_EntryCount * sizeof(SND_tdst_BankSetEntry)))
                                  : nullptr;
    for (u32 j = 0; j < s.ul_EntryCount; ++j) {
      SND_tdst_BankSetEntry& e = s.p_Entries[j];
      std::memcpy(e.sz_BankName, data + entries + u64{j} * SND_C_BankSetEntrySize, 12);
      e.p_LoadHandle = e.p_UnloadHandle = nullptr;
    }
  }
  g_Mode.tableState = 2;
  return 1;
}

u8 SND_fn_bCloseBankMode() {
  EngineLock lock;
  if (!g_Mode.initialised) {
    SND_fn_vDisplayError(SND_E_Warning, "ERROR: Cannot unload project, project has not been initialized yet.");
    return 0;
  }
  u8 ok = 1;
  // An unfinished load is given up first.
  if (g_Mode.loader && !g_Mode.loader->idle) {
    // The abort needs further steps to release the stream and the memory; they are run here
    // without pause.
    SND_fn_vAbortBankLoader();
    while (SND_fn_lBankLoaderStatus() == 1) SND_fn_vStepBankLoader();
  }
  g_Mode.operations.clear();
  while (SND_tdst_Bank* b = g_Mode.first) {
    if (b->ul_Loaded) {
      // Forces the state in which SND_fn_pUnloadBank queues an unload, whatever was pending for
      // the bank.
      b->ul_State = SND_C_BankLoaded;
      SND_fn_pUnloadBank(b->sz_Name);
      while (SND_fn_lGetBankUnloadStatus(b) == 1) SND_fn_vUpdateBankOperations();
      if (SND_fn_lGetBankUnloadStatus(b) != 2) ok = 0;
    }
    g_Mode.first = b->p_Next;
    SND_fn_vFreeSnd(b->p_Events);
    SND_fn_vFreeSnd(b);
  }
  g_Mode.last = nullptr;
  FreeSets();
  g_Mode.requests.clear();
  g_Mode.inProgress.clear();
  g_Mode.operations.clear();
  // The unloads above needed these objects, so they go after the banks.
  delete g_Mode.loader;
  delete g_Mode.unloader;
  g_Mode.loader = nullptr;
  g_Mode.unloader = nullptr;
  g_Mode.initialised = 0;
  g_Mode.tableState = 0;
  return ok;
}

// The handle is an index into the bank now being loaded. Outside a load there is no such bank and
// the answer is null.
SND_tdst_ToolRes* SND_fn_pGetBankRes(i32 handle) {
  SND_tdst_Bank* b = SND_fn_pBankLoaderBank();
  if (!b || !b->p_Res || !b->p_Header || handle < 0 || static_cast<u32>(handle) >= b->p_Header->ul_ResCount)
    return nullptr;
  return &b->p_Res[handle];
}

SND_tdst_Event* SND_fn_pGetBankEvent(i32 handle) {
  SND_tdst_Bank* b = SND_fn_pBankLoaderBank();
  if (!b || handle < 0 || static_cast<u32>(handle) >= EventCount(b)) return nullptr;
  return &b->p_Events[handle];
}

// Looks just at loaded banks, in the order they were created; the first match wins.
SND_tdst_Event* SND_fn_pFindBankEventByEditorId(u32 id) {
  for (SND_tdst_Bank* b = g_Mode.first; b; b = b->p_Next) {
    if (!b->ul_Loaded) continue;
    for (u32 i = 0; i < EventCount(b); ++i)
      if (b->p_Events[i].ul_EditorId == id) return &b->p_Events[i];
  }
  return nullptr;
}

SND_tdst_ToolRes* SND_fn_pFindBankResByEditorId(u32 id) {
  for (SND_tdst_Bank* b = g_Mode.first; b; b = b->p_Next) {
    if (!b->ul_Loaded || !b->p_Res || !b->p_Header) continue;
    for (u32 i = 0; i < b->p_Header->ul_ResCount; ++i)
      if (b->p_Res[i].ul_Id == id) return &b->p_Res[i];
  }
  return nullptr;
}

SND_tdst_Bank* SND_fn_pFindBank(const char* name) { return FindBank(name); }
SND_tdst_BankSet* SND_fn_pFindBankSet(const char* name) { return FindSet(name); }
u32 SND_fn_ulGetOperationCount() { return static_cast<u32>(g_Mode.operations.size()); }

// ---- entry points ----

extern "C" {

// Mode 0 applies the request at once, 1 leaves it for a later SND_fn_vApplyBankSets; both return
// the set. Other modes queue it too but answer null.
SND_tdst_BankSet* SND_fn_pLoadBankSet(const char* name, i32 mode) {
  EngineLock lock;
  SND_tdst_BankSet* s = name ? FindSet(name) : nullptr;
  if (!s) {
    SND_fn_vDisplayErrorEx(SND_E_Warning, "BankSet not found.", 3);
    return nullptr;
  }
  if (s->ul_State == SND_C_BankSetLoading || s->ul_State == SND_C_BankSetLoaded) {
    SND_fn_vDisplayError(SND_E_Warning, "Warning: BankSet already loaded or is being loaded.");
    return nullptr;
  }
  s->ul_State = SND_C_BankSetLoading;
  g_Mode.requests.push_back({0, s});
  if (mode == 0) SND_fn_vApplyBankSets();
  return mode == 0 || mode == 1 ? s : nullptr;
}

SND_tdst_BankSet* SND_fn_pUnloadBankSet(const char* name, i32 mode) {
  EngineLock lock;
  SND_tdst_BankSet* s = name ? FindSet(name) : nullptr;
  if (!s) {
    SND_fn_vDisplayErrorEx(SND_E_Warning, "BankSet not found.", 3);
    return nullptr;
  }
  if (s->ul_State == SND_C_BankSetUnloading || s->ul_State == SND_C_BankSetUnloaded) {
    SND_fn_vDisplayError(SND_E_Warning, "BankSet not loaded.");
    return nullptr;
  }
  s->ul_State = SND_C_BankSetUnloading;
  g_Mode.requests.push_back({1, s});
  if (mode == 0) SND_fn_vApplyBankSets();
  return mode == 0 || mode == 1 ? s : nullptr;
}

// Sums the changes of all requests per bank before acting, so a bank that one set drops and
// another takes is not reloaded. Unloading a set with banks X and Y while loading one with Y and Z
// gives X -1, Y 0, Z +1: X goes, Z comes, and Y is left as it is.
void SND_fn_vApplyBankSets() {
  EngineLock lock;
  if (g_Mode.tableState != 2 || g_Mode.requests.empty()) return;
  for (const Request& r : g_Mode.requests)
    for (u32 i = 0; i < r.set->ul_EntryCount; ++i) {
      SND_tdst_Bank* b = FindOrCreateBank(r.set->p_Entries[i].sz_BankName);
      b->l_PendingChange += r.kind == 0 ? 1 : -1;
    }
  while (!g_Mode.requests.empty()) {
    SND_tdst_BankSet* set = g_Mode.requests.front().set;
    g_Mode.requests.pop_front();
    for (u32 i = 0; i < set->ul_EntryCount; ++i) {
      SND_tdst_BankSetEntry& e = set->p_Entries[i];
      SND_tdst_Bank* b = FindOrCreateBank(e.sz_BankName);
      i32 d = b->l_PendingChange;
      // Gains and losses cancelled out, or an earlier set in the queue has already settled this
      // bank.
      if (d == 0) continue;
      // No more holds are dropped than exist: a count of 1 and a change of -2 give -1.
      if (d < 0 && -d > b->l_RefCount) d = -b->l_RefCount;
      // The first hold loads the bank and the last one let go unloads it; anything between just
      // changes the count.
      if (b->l_RefCount == 0 && d > 0) {
        e.p_UnloadHandle = nullptr;
        e.p_LoadHandle = SND_fn_pLoadBank(b->sz_Name);
        if (!e.p_LoadHandle) SND_fn_vDisplayError(SND_E_Warning, "Error while loading a bank of a BankSet.");
      } else if (b->l_RefCount + d == 0) {
        e.p_LoadHandle = nullptr;
        e.p_UnloadHandle = SND_fn_pUnloadBank(b->sz_Name);
        if (!e.p_UnloadHandle) SND_fn_vDisplayError(SND_E_Warning, "Error while unloading a bank of a BankSet.");
      }
      b->l_RefCount += d;
      // Cleared so that the change isn't made again for the next entry naming this bank.
      b->l_PendingChange = 0;
    }
    if (!InProgress(set)) g_Mode.inProgress.push_back(set);
  }
}

void SND_fn_vUpdateBankOperations() {
  EngineLock lock;
  while (!g_Mode.operations.empty()) {
    const Operation op = g_Mode.operations.front();
    const bool finished = op.kind == 0 ? LoadStep(op.bank) : UnloadStep(op.bank);
    // The queue runs strictly in order: nothing behind an unfinished operation starts. After a
    // finished one the next begins in the same call.
    if (!finished) return;
    // The step may have changed the queue; drop this operation where it is.
    for (auto it = g_Mode.operations.begin(); it != g_Mode.operations.end(); ++it)
      if (it->bank == op.bank && it->kind == op.kind) {
        g_Mode.operations.erase(it);
        break;
      }
  }
}

void SND_fn_vUpdateBankSets() {
  EngineLock lock;
  // The operations come first, so that the checks below see the banks' newest states.
  SND_fn_vUpdateBankOperations();
  for (size_t i = 0; i < g_Mode.inProgress.size();) {
    SND_tdst_BankSet* s = g_Mode.inProgress[i];
    bool done = false;
    if (s->ul_State == SND_C_BankSetLoading) done = LoadCheck(s);
    else if (s->ul_State == SND_C_BankSetUnloading) done = UnloadCheck(s);
    if (done) g_Mode.inProgress.erase(g_Mode.inProgress.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
}

// Picks the update that suits the table; before a table is copied it does nothing.
i32 SND_fn_lUpdateBankLoading() {
  if (g_Mode.tableState == 1) SND_fn_vUpdateBankOperations();
  else if (g_Mode.tableState == 2) SND_fn_vUpdateBankSets();
  return 0;
}

i32 SND_fn_lGetBankSetLoadStatus(SND_tdst_BankSet* set) {
  if (!set) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound bank handle.");
    return 0;
  }
  // 1 failed, 2 loading, 3 loaded; any other state is reported as an error and answers 0.
  switch (set->ul_State) {
    case SND_C_BankSetLoading: return 2;
    case SND_C_BankSetLoaded: return 3;
    case SND_C_BankSetLoadFailed: return 1;
    default:
      SND_fn_vDisplayError(SND_E_Warning, SND_fn_szFormatSnd("Invalid load status for BankSet %s.", set->sz_Name));
      return 0;
  }
}

i32 SND_fn_lGetBankSetUnloadStatus(SND_tdst_BankSet* set) {
  if (!set) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound bank handle.");
    return 0;
  }
  if (set->ul_State == SND_C_BankSetUnloading) return 1;
  if (set->ul_State == SND_C_BankSetUnloaded) return 2;
  SND_fn_vDisplayError(SND_E_Warning, "Invalid load status.");
  return 0;
}

u8 SND_fn_bIsBankLoading() {
  if (g_Mode.tableState == 1) return g_Mode.operations.empty() ? 0 : 1;
  if (g_Mode.tableState == 2) return g_Mode.inProgress.empty() ? 0 : 1;
  return 0;
}

// Blocks the caller and drives the updates itself. Mode 0 is needed: a request left unapplied
// would keep the set loading for ever.
u8 SND_fn_bLoadBankSetAndWait(const char* name) {
  SND_tdst_BankSet* s = SND_fn_pLoadBankSet(name, 0);
  if (!s) return 0;
  while (SND_fn_lGetBankSetLoadStatus(s) == 2) SND_fn_vUpdateBankSets();
  return s->ul_State == SND_C_BankSetLoaded ? 1 : 0;
}

u8 SND_fn_bUnloadBankSetAndWait(const char* name) {
  SND_tdst_BankSet* s = SND_fn_pUnloadBankSet(name, 0);
  if (!s) return 0;
  while (SND_fn_lGetBankSetUnloadStatus(s) == 1) SND_fn_vUpdateBankSets();
  return s->ul_State == SND_C_BankSetUnloaded ? 1 : 0;
}

// The returned bank serves as the handle for the status calls; null means the request was refused.
// Nothing is read here, the work begins in the update calls.
SND_tdst_Bank* SND_fn_pLoadBank(const char* name) {
  EngineLock lock;
  SND_tdst_Bank* b = FindOrCreateBank(name);
  switch (b->ul_State) {
    case SND_C_BankLoadQueued:
    case SND_C_BankLoading:
    case SND_C_BankLoaded:
    case SND_C_BankLoadBehindUnload:
      SND_fn_vDisplayError(SND_E_Warning, "Warning: Bank is already loaded or is being loaded.");
      return nullptr;
    case SND_C_BankLoadFailed:
    case SND_C_BankUnloaded:
      g_Mode.operations.push_back({0, b});
      b->ul_State = SND_C_BankLoadQueued;
      return b;
    // The bank is still in memory, so taking back the queued unload is enough.
    case SND_C_BankUnloadQueued:
      RemoveOperations(b, 1, false);
      b->ul_State = SND_C_BankLoaded;
      return b;
    // The unload has begun and is not taken back; the load waits behind it.
    case SND_C_BankUnloading:
      g_Mode.operations.push_back({0, b});
      b->ul_State = SND_C_BankLoadBehindUnload;
      return b;
    default: return nullptr;
  }
}

SND_tdst_Bank* SND_fn_pUnloadBank(const char* name) {
  EngineLock lock;
  SND_tdst_Bank* b = name ? FindBank(name) : nullptr;
  if (!b) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid bank");
    return nullptr;
  }
  switch (b->ul_State) {
    // The load has not begun, so dropping it from the queue is all there is to do.
    case SND_C_BankLoadQueued:
      RemoveOperations(b, 0, false);
      b->ul_State = SND_C_BankUnloaded;
      return b;
    case SND_C_BankLoading:
      if (SND_fn_pBankLoaderBank() == b) {
        // No unload is queued: the loader's cleaning up frees what was read, and LoadStep turns
        // the state to unloaded when the aborted operation ends.
        SND_fn_vAbortBankLoader();
        b->ul_State = SND_C_BankUnloading;
      } else {
        LoadStep(b);
        RemoveOperations(b, 0, true);
        g_Mode.operations.push_back({1, b});
        b->ul_State = SND_C_BankUnloadQueued;
      }
      return b;
    case SND_C_BankLoaded:
      g_Mode.operations.push_back({1, b});
      b->ul_State = SND_C_BankUnloadQueued;
      return b;
    // A failed load has already been cleaned up, so just the state changes.
    case SND_C_BankLoadFailed:
      b->ul_State = SND_C_BankUnloaded;
      return b;
    case SND_C_BankLoadBehindUnload:
      // Just one load is removed. If the earlier load is still being aborted, its own operation
      // must stay queued for LoadStep to finish it.
      RemoveOperations(b, 0, true);
      b->ul_State = SND_C_BankUnloading;
      return b;
    default:
      SND_fn_vDisplayError(SND_E_Warning, "Warning: Bank is already unloaded or is being unloaded.");
      return nullptr;
  }
}

i32 SND_fn_lGetBankLoadStatus(SND_tdst_Bank* bank) {
  if (!bank) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound bank handle.");
    return 0;
  }
  switch (bank->ul_State) {
    case SND_C_BankLoadQueued:
    case SND_C_BankLoading:
    // A load waiting behind an unload counts as pending, like a queued one.
    case SND_C_BankLoadBehindUnload: return 2;
    case SND_C_BankLoaded: return 3;
    case SND_C_BankLoadFailed: return 1;
    default: SND_fn_vDisplayError(SND_E_Warning, "Invalid load status."); return 0;
  }
}

i32 SND_fn_lGetBankUnloadStatus(SND_tdst_Bank* bank) {
  if (!bank) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid sound bank handle.");
    return 0;
  }
  // 1 while queued or running, 2 when unloaded. A bank that has meanwhile been asked for again is
  // in neither and answers 0.
  switch (bank->ul_State) {
    case SND_C_BankUnloadQueued:
    case SND_C_BankUnloading: return 1;
    case SND_C_BankUnloaded: return 2;
    default: SND_fn_vDisplayError(SND_E_Warning, "Invalid load status."); return 0;
  }
}

}  // extern "C"
