/*
 * Supplies the graph with sound bytes from a file or a memory block, and with timed pauses.
 * CreateSource picks the stream or memory node. SStream::Open opens its file on the spot, or
 * queues the open for g_Opener's thread when the calling thread defers opens, and later reads pick
 * the handle up. Read moves that handle from reading to draining once its last asynchronous read
 * is done, which frees the stream's place under the limit while its remaining bytes are still
 * delivered. The opener's mutex guards the queue, the record pool and both of its counters.
 */
#include "sound/graph/source.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/crt.h"
#include "sound/snd/snd_dir.h"
#include "sound/snd/snd_settings.h"

namespace {

// Raised by Open and lowered by Uncount. The opening thread touches neither this nor the ids, so
// they stay outside its mutex.
u32 g_ulReadingStreams = 0;
u32 g_aulStreamIds[16] = {};
char g_szStreamLimitReport[256] = {};

// Appends text while the whole stays within limit - 1 characters; false
// (nothing appended) when it would not fit.
bool AppendWithin(std::string& s, const std::string& text, size_t limit) {
  // The spare character is for the terminator: with a limit of 256, a string of 250 takes 5 more
  // characters but not 6.
  if (s.size() + text.size() > limit - 1) return false;
  s += text;
  return true;
}

// Resolves a stream's name, opens it and starts its read: -1 when the file
// cannot be opened.
SndHandle OpenStreamFile(const char* fileName, i32 bufferSize, u32 offset, u32 size) {
  char name[40];
  plat::CopyString(name, sizeof name, fileName);
  char path[256];
  SND_fn_vResolveFileName(name, path, 256);
  SndHandle h = SND_fn_hCreateStreamAsyncSnd(path, bufferSize);
  if (h != -1) SND_fn_vStartStreamAsyncSnd(h, offset, size);
  return h;
}

void CloseStreamFile(SndHandle h) {
  // Callers may pass a handle they never filled, as -1 stands for no file. An open file has its
  // last read aborted before its handle is destroyed.
  if (h == -1) return;
  SND_fn_vAbortLastStreamAsyncSnd(h);
  SND_fn_vDestroyStreamAsyncSnd(h);
}

}  // namespace

// ---------------------------------------------------------------- stream opening

struct SndStreamOpening {
  SStream* p_Stream;  // null once the stream gave the open up
  char sz_FileName[40];
  i32 l_BufferSize;
  u32 ul_Offset;
  u32 ul_Size;
  SndHandle h_File;
  // Set under the mutex together with h_File, and it decides who frees the record: the opening
  // thread while it is 0, the stream once it is 1.
  u8 b_Done;
  SndStreamOpening* p_Next;  // the queue, or the free list
};

namespace {

// Kept per thread, so that deferring on one thread leaves opens made on another immediate.
thread_local bool t_bDeferOpens = false;

// Records come from a pool (the heap only when it is exhausted), so that
// asking for an open on the tick takes nothing from the heap.
constexpr u32 kOpeningPool = 64;
SndStreamOpening g_aOpeningPool[kOpeningPool];

// A first-in, first-out queue of opens served by one thread. The mutex covers every field but is
// released while a file is opened or closed, so asking for an open never waits for the disk.
struct StreamOpener {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  SndStreamOpening* p_Free = nullptr;
  bool b_PoolReady = false;
  SndStreamOpening* p_First = nullptr;
  SndStreamOpening* p_Last = nullptr;
  // The two counts differ for an open that is finished but not yet taken: it is no longer pending
  // but still holds its record.
  u32 ul_Pending = 0;  // asked and not done with by the thread
  u32 ul_Records = 0;  // asked and not yet taken or given up
  bool b_Stop = false;
  std::thread thread;

  // Under the mutex.
  void StartLocked() {
    // A thread that was never started or has been joined is not joinable, so this can be called on
    // each ask and starts at most one.
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
  }

  // Destroying a std::thread that is still joinable terminates the program, so it is joined first.
  ~StreamOpener() { Stop(); }

  void Stop() {
    {
      // The flag is set under the mutex so that the thread cannot miss it between testing its
      // condition and going to sleep. The lock is released before the join because Run needs it to
      // finish.
      std::lock_guard lock(mutex);
      if (!thread.joinable()) return;
      b_Stop = true;
    }
    wake.notify_all();
    thread.join();
    std::lock_guard lock(mutex);
    // Cleared before any restart, since a Run that finds it set returns as soon as its queue is
    // empty.
    b_Stop = false;
    // An open asked while the thread ended gets a new one.
    if (p_First) StartLocked();
  }

  // Under the mutex.
  SndStreamOpening* NewRecord() {
    if (!b_PoolReady) {
      for (u32 i = 0; i < kOpeningPool; ++i) g_aOpeningPool[i].p_Next = i + 1 < kOpeningPool ? &g_aOpeningPool[i + 1] : nullptr;
      p_Free = g_aOpeningPool;
      b_PoolReady = true;
    }
    ++ul_Records;
    // The record may still hold values from an earlier open. AskOpen fills in each field.
    if (SndStreamOpening* r = p_Free) {
      p_Free = r->p_Next;
      return r;
    }
    return static_cast<SndStreamOpening*>(SND_fn_pvMallocSnd(sizeof(SndStreamOpening)));
  }

  // Under the mutex.
  void FreeRecord(SndStreamOpening* r) {
    --ul_Records;
    // The address tells a pool record from a heap one, so the record needs no mark of its origin.
    if (r >= g_aOpeningPool && r < g_aOpeningPool + kOpeningPool) {
      r->p_Next = p_Free;
      p_Free = r;
    } else {
      SND_fn_vFreeSnd(r);
    }
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      // A stop alone does not end the loop while opens are queued: with three waiting, all three
      // are handled before the wait returns with an empty queue.
      wake.wait(lock, [this] { return b_Stop || p_First; });
      SndStreamOpening* r = p_First;
      if (!r) return;  // stopped, nothing left
      p_First = r->p_Next;
      if (!p_First) p_Last = nullptr;
      SndHandle h = -1;
      // A stream that gave up while its record was still queued left null here, so no file is
      // opened for it.
      if (r->p_Stream) {
        char name[40];
        // The values are copied while the lock is held, so that the open reads nothing from the
        // record outside it.
        plat::CopyString(name, sizeof name, r->sz_FileName);
        const i32 bufferSize = r->l_BufferSize;
        const u32 offset = r->ul_Offset, size = r->ul_Size;
        lock.unlock();
        // An exception leaving a thread's function would terminate the program, so a failed open
        // is turned into a handle of -1.
        try {
          h = OpenStreamFile(name, bufferSize, offset, size);
        } catch (...) {
          h = -1;  // a package that cannot be opened: no file
        }
        lock.lock();
      }
      // Tested again because DropOpening may have cleared it while the lock was released.
      if (r->p_Stream) {
        r->h_File = h;
        r->b_Done = 1;
        // The record now owns the handle, and -1 keeps the close below from touching it.
        h = -1;
      } else {
        FreeRecord(r);
      }
      if (h != -1) {
        lock.unlock();
        CloseStreamFile(h);  // the stream went while its file was opened
        lock.lock();
      }
      // Done only once a file opened for a stream that went is closed again.
      --ul_Pending;
      if (ul_Pending == 0) idle.notify_all();
    }
  }
};

StreamOpener g_Opener;

// Queues the open of the described file for the stream.
SndStreamOpening* AskOpen(SStream* stream, const SND_tdst_SourceDesc* desc) {
  {
    // The record is queued, counted and given to the stream under one lock, so the thread cannot
    // finish it before it is counted.
    std::lock_guard lock(g_Opener.mutex);
    SndStreamOpening* r = g_Opener.NewRecord();
    r->p_Stream = stream;
    plat::CopyString(r->sz_FileName, sizeof r->sz_FileName, desc->sz_FileName);
    r->l_BufferSize = desc->l_BufferSize;
    r->ul_Offset = desc->ul_Offset;
    r->ul_Size = desc->ul_Size;
    r->h_File = -1;
    r->b_Done = 0;
    r->p_Next = nullptr;
    if (g_Opener.p_Last) g_Opener.p_Last->p_Next = r; else g_Opener.p_First = r;
    g_Opener.p_Last = r;
    ++g_Opener.ul_Pending;
    g_Opener.StartLocked();
    stream->m_pOpening = r;
  }
  // Notified after the lock is released, so that the woken thread can take it at once.
  g_Opener.wake.notify_one();
  return stream->m_pOpening;
}

}  // namespace

// The earlier value is kept so that these objects nest: when an inner one ends, opens stay
// deferred until the outer one ends too.
SndDeferredStreamOpens::SndDeferredStreamOpens() : m_bPrevious(t_bDeferOpens) { t_bDeferOpens = true; }
SndDeferredStreamOpens::~SndDeferredStreamOpens() { t_bDeferOpens = m_bPrevious; }

u32 SND_fn_ulPendingStreamOpens() {
  std::lock_guard lock(g_Opener.mutex);
  return g_Opener.ul_Pending;
}

bool SND_fn_bWaitStreamOpens(u32 timeoutMs) {
  std::unique_lock lock(g_Opener.mutex);
  // False means the time ran out with opens still pending. True does not mean the streams have
  // their files yet, as each takes its own at a later read.
  return g_Opener.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_Opener.ul_Pending == 0; });
}

u32 SND_fn_ulStreamOpenRecords() {
  std::lock_guard lock(g_Opener.mutex);
  return g_Opener.ul_Records;
}

void SND_fn_vStopStreamOpens() { g_Opener.Stop(); }

// ---------------------------------------------------------------- SStream

bool SStream::TakeOpened() {
  // True means that nothing is being waited for, not that there is a file: a failed open also
  // returns true and leaves m_hReading as it was.
  SndStreamOpening* r = m_pOpening;
  if (!r) return true;
  SndHandle h;
  {
    std::lock_guard lock(g_Opener.mutex);
    if (!r->b_Done) return false;
    h = r->h_File;
    g_Opener.FreeRecord(r);
  }
  m_pOpening = nullptr;
  if (h == -1) Uncount();  // no file: the stream ends as one that could not be opened
  else m_hReading = h;
  return true;
}

void SStream::DropOpening() {
  // A finished open is freed here and its file closed after the lock is released. An unfinished
  // one is only cut off from the stream. The reading count is left to the caller.
  SndStreamOpening* r = m_pOpening;
  if (!r) return;
  m_pOpening = nullptr;
  SndHandle h = -1;
  {
    std::lock_guard lock(g_Opener.mutex);
    if (r->b_Done) {
      h = r->h_File;
      g_Opener.FreeRecord(r);
    } else {
      r->p_Stream = nullptr;  // the thread frees it, and closes what it opened
    }
  }
  CloseStreamFile(h);
}

SStream::~SStream() {
  // Comes first so that the opening thread no longer holds a pointer to this stream.
  DropOpening();
  CloseStreamFile(m_hReading);
  CloseStreamFile(m_hDraining);
  Uncount();
}

void SStream::Uncount() {
  // The flag makes repeated calls harmless: a stream that gave up its place when its last read
  // finished is not counted down again by the destructor.
  if (!m_bCounted) return;
  m_bCounted = 0;
  if (g_ulReadingStreams > 0) --g_ulReadingStreams;
}

SndReal SStream::GetPosByte() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  return static_cast<SndReal>(m_ulDelivered);
}

bool SStream::Attach(const SND_tdst_SourceDesc*, void* owner) {
  m_pOwner = owner;
  // The description is not used, since Open has already dealt with it. A file still being opened
  // counts as success, even if it later proves missing.
  TakeOpened();
  return m_hReading != -1 || m_pOpening;
}

bool SStream::Open(const SND_tdst_SourceDesc* desc) {
  if (!desc) return false;
  if (m_pOpening) {
    // A newer open replaces one still waiting.
    DropOpening();
    Uncount();
  }
  // The owner must be set before Open, as the resource id in the report and in the stream list
  // comes from it.
  const u32 id = SND_fn_ulOwnerResourceId(m_pOwner);
  const i32 limit = SND_fn_lGetMaxStreams();
  // A negative limit refuses every stream. With a limit of 8, the ninth is refused before any file
  // is touched.
  if (limit < 0 || g_ulReadingStreams >= static_cast<u32>(limit)) {
    std::string text = SND_fn_szFormatSnd(
        "There are currently more than %d Streaming Source playing at the same time !\n->Res 0x%x cannot be started "
        "because ",
        limit, id);
    std::string shortText = SND_fn_szFormatSnd(">%d streams, 0x%08X not started, playing: ", limit, id);
    const u32 listed = g_ulReadingStreams < 16 ? g_ulReadingStreams : 16;
    for (u32 i = 0; i < listed; ++i) {
      // Ids 1, 2 and 3 are listed as "0x1, 0x2 and 0x3".
      const char* format = i == 0 ? "0x%x" : (i + 1 == listed ? " and 0x%x" : ", 0x%x");
      std::string item = SND_fn_szFormatSnd(format, g_aulStreamIds[i]);
      // An id that does not fit is left out whole, so neither text ends in the middle of a number.
      AppendWithin(text, item, 1024);
      AppendWithin(shortText, item, 256);
    }
    AppendWithin(text, " are already being streamed.\n", 1024);
    plat::CopyString(g_szStreamLimitReport, sizeof g_szStreamLimitReport, shortText.c_str());
    SND_fn_vDisplayErrorEx(8, text.c_str(), 3);
    return false;
  }
  plat::CopyString(m_szFileName, sizeof m_szFileName, desc->sz_FileName);
  // A deferred open returns true before the file is known to exist. If it does not, TakeOpened
  // gives the place back and Read returns GD_LAST.
  if (t_bDeferOpens) {
    AskOpen(this, desc);
  } else {
    SndHandle h = OpenStreamFile(desc->sz_FileName, desc->l_BufferSize, desc->ul_Offset, desc->ul_Size);
    if (h == -1) return false;
    m_hReading = h;
  }
  // m_ulLeftToDrain is left alone, because the previous file may still be draining while this one
  // waits its turn.
  m_ulTotal = m_ulLeftToRead = desc->ul_Size;
  if (g_ulReadingStreams < 16) g_aulStreamIds[g_ulReadingStreams] = id;
  ++g_ulReadingStreams;
  m_bCounted = 1;
  return true;
}

void SStream::CloseDraining() {
  // No abort is needed here: a handle becomes the draining one only after its last read is
  // reported done. The restart flag makes the next Read count delivered bytes from zero again.
  SND_fn_vDestroyStreamAsyncSnd(m_hDraining);
  m_hDraining = -1;
  m_bRestart = 1;
}

i32 SStream::DrainEndCheck(u32 asked, u32 got) {
  // A short file is only reported. It ends the stream the same way as a complete one.
  if (got < asked)
    SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Size of file %s size was lower than expected.", m_szFileName), 3);
  CloseDraining();
  return GD_LAST;
}

i32 SStream::Read(TBuffer* buffer, u32* count, TNode*) {
  *count = 0;
  if (m_bRestart) {
    m_bRestart = 0;
    m_ulDelivered = 0;
  }
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) return m_lState;
  // A file still being opened leaves the read starved once the one before
  // it is drained.
  if (m_pOpening && !TakeOpened() && m_hDraining == -1) return GD_STARVED;
  u32 got = 0;
  i32 result;
  if (m_hDraining != -1) {
    u32 asked = buffer->ul_Count < m_ulLeftToDrain ? buffer->ul_Count : m_ulLeftToDrain;
    i32 code = SND_fn_eSynchStreamAsyncSnd(m_hDraining, asked, buffer->p_Data, &got);
    // Keeps the subtraction below from wrapping around zero.
    if (got > asked) got = asked;
    m_ulLeftToDrain -= got;
    switch (code) {
      case SND_E_StreamMore:
        result = GD_OK;
        break;
      case SND_E_StreamDone:
        CloseDraining();
        result = GD_LAST;
        break;
      case SND_E_StreamShortEnd:
        result = DrainEndCheck(asked, got);
        break;
      case SND_E_StreamNotReady:
        // Not ready with bytes still owed is a wait. With none owed there is nothing to wait for,
        // so the stream ends instead of starving forever.
        if (m_ulLeftToDrain > 0) {
          result = GD_STARVED;
        } else {
          SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("GetData requested too many data while streaming %s.", m_szFileName), 3);
          result = DrainEndCheck(asked, got);
        }
        break;
      default:
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Unexpected return value %d for SND_fn_eSynchStreamAsyncSnd.", code), 3);
        result = GD_ERROR;
        break;
    }
  } else if (m_hReading == -1) {
    // Nothing is draining, reading or being opened, so the file was missing or has been fully
    // delivered.
    return GD_LAST;
  } else if (SND_fn_bIsLastStreamAsyncDoneSnd(m_hReading)) {
    // The last asynchronous read is done, so the handle changes over to draining. With 10000 bytes
    // left and 4096 delivered now, 5904 remain to drain. Uncount frees the place, so another
    // stream can be opened before this one has run out.
    u32 asked = buffer->ul_Count < m_ulLeftToRead ? buffer->ul_Count : m_ulLeftToRead;
    SND_fn_eSynchStreamAsyncSnd(m_hReading, asked, buffer->p_Data, &got);
    if (got > asked) got = asked;
    m_hDraining = m_hReading;
    m_hReading = -1;
    m_ulLeftToRead -= got;
    m_ulDrainSize = m_ulLeftToDrain = m_ulLeftToRead;
    m_ulLeftToRead = 0;
    Uncount();
    result = GD_NEAR_END;
  } else {
    u32 asked = buffer->ul_Count < m_ulLeftToRead ? buffer->ul_Count : m_ulLeftToRead;
    i32 code = SND_fn_eSynchStreamAsyncSnd(m_hReading, asked, buffer->p_Data, &got);
    if (got > asked) got = asked;
    m_ulLeftToRead -= got;
    switch (code) {
      case SND_E_StreamMore:
        result = GD_OK;
        break;
      case SND_E_StreamDone:
      case SND_E_StreamShortEnd:
        SND_fn_vDisplayErrorEx(
            13, SND_fn_szFormatSnd("End of file %s occured too soon (file is probably not big enough).", m_szFileName), 3);
        result = GD_LAST;
        break;
      case SND_E_StreamNotReady:
        result = GD_STARVED;
        break;
      default:
        SND_fn_vDisplayErrorEx(13, SND_fn_szFormatSnd("Unexpected error %d while streaming %s.", code, m_szFileName), 3);
        result = GD_LAST;
        break;
    }
  }
  m_ulDelivered += got;
  *count = got;
  return result;
}

// ---------------------------------------------------------------- SMemory

bool SMemory::Attach(const SND_tdst_SourceDesc* desc, void* owner) {
  m_lState = NODE_RUNNING;
  m_pOwner = owner;
  // The description is copied but not the bytes it points to, which must outlive this node.
  m_stDesc = *desc;
  m_ulPosition = 0;
  m_bNearEndReported = 0;
  // Half the buffer size, 0x8000 being one half in 16.16 fixed point: a buffer of 32768 bytes
  // gives 16384.
  m_ulNearEndThreshold =
      static_cast<u32>(SND_fn_rMulRealRealSnd(static_cast<SndReal>(desc->l_BufferSize), 0x8000));
  return true;
}

void SMemory::SetPosByte(SndReal pos) {
  // With 10000 bytes, position 10000 is accepted, 10400 is pulled back to 10000, and 10501 is
  // reported and ignored. Only a position inside the data sets an ended node running again. The
  // 64-bit sum cannot wrap for sizes near the 32-bit limit.
  const u32 p = static_cast<u32>(pos);
  if (pos >= 0 && p <= m_stDesc.ul_Size) {
    m_ulPosition = p;
    m_lState = NODE_RUNNING;
  } else if (pos >= 0 && u64{p} <= u64{m_stDesc.ul_Size} + 500) {
    m_ulPosition = m_stDesc.ul_Size;
  } else {
    SND_fn_vDisplayErrorEx(0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range.", 3);
  }
}

SndReal SMemory::GetPosByte() {
  if (m_lState == NODE_ENDED) return SND_C_PosEnded;
  return static_cast<SndReal>(m_ulPosition);
}

i32 SMemory::Read(TBuffer* buffer, u32* count, TNode*) {
  *count = 0;
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) return m_lState;
  // Cannot wrap, as SetPosByte and Read keep the position within the size.
  const u32 left = m_stDesc.ul_Size - m_ulPosition;
  const u32 n = buffer->ul_Count < left ? buffer->ul_Count : left;
  if (n) std::memcpy(buffer->p_Data, m_stDesc.p_Data + m_ulPosition, n);
  m_ulPosition += n;
  *count = n;
  // A buffer that ends exactly at the last byte does not pass here: those bytes go out with
  // GD_LAST, and the next Read returns the ended state with a count of 0.
  if (n == buffer->ul_Count && m_ulPosition < m_stDesc.ul_Size) {
    if (!m_bNearEndReported && m_stDesc.ul_Size - m_ulPosition <= m_ulNearEndThreshold) {
      m_bNearEndReported = 1;
      return GD_NEAR_END;
    }
    return GD_OK;
  }
  m_lState = NODE_ENDED;
  return GD_LAST;
}

// ---------------------------------------------------------------- SSilence

i32 SSilence::GetData(TBuffer* out, u32* count, TNode*) {
  if (m_lState == NODE_ENDED || m_lState == NODE_PAUSED) {
    *count = 0;
    return m_lState;
  }
  const u32 asked = out->ul_Count;
  // Times are 16.16 fixed point: 24000 frames at a rate of 48000 give 0x8000, half a second. The
  // buffer itself is never written, and the GD_SILENT codes tell the caller so.
  SndReal d = SND_fn_rDivRealRealSnd(static_cast<SndReal>(asked), static_cast<SndReal>(m_ulRate));
  // The sum is made in 64 bits so that it cannot overflow. With length 0x18000, position 0x14000
  // and d 0x8000, the pause ends inside this pull and the remaining 0x4000 becomes 12000 frames at
  // 48000.
  if (static_cast<i64>(m_rPosition) + d > m_rLength) {
    SndReal frames = SND_fn_rMulRealRealSnd(m_rLength - m_rPosition, static_cast<SndReal>(m_ulRate));
    *count = frames < 0 ? 0 : (static_cast<u32>(frames) > asked ? asked : static_cast<u32>(frames));
    m_lState = NODE_ENDED;
    m_rPosition = SND_C_PosEnded;
    m_bNearEndReported = 0;
    return GD_SILENT_LAST;
  }
  m_rPosition += d;
  if (m_bCountdown) {
    m_rCountdown -= d;
    if (m_rCountdown <= 0) m_bCountdown = 0;
  }
  *count = asked;
  // With the default threshold this is reported once, when less than half a second remains.
  if (m_rLength - m_rPosition < m_rNearEndThreshold && !m_bNearEndReported) {
    m_bNearEndReported = 1;
    return GD_SILENT_NEAR_END;
  }
  return GD_SILENT;
}

// ---------------------------------------------------------------- creation

i32 CreateSource(SSource** out, const SND_tdst_SourceDesc* desc, void* owner) {
  if (!desc) return -1;
  SSource* s;
  if (desc->ul_Streamed) {
    s = SND_NewNode<SStream>();
    TFormat f = {2, 16, 1, 0};
    s->TNode::SetFormat(&f);
    // Must come before Open, which reads the resource id from the owner.
    s->SetOwner(owner);
    if (!s->Open(desc)) {
      TNode* n = s;
      TNode_Destroy(&n);
      return -1;
    }
  } else {
    s = SND_NewNode<SMemory>();
    TFormat f = {2, 16, 1, 0};
    s->TNode::SetFormat(&f);
    if (!s->Attach(desc, owner)) {
      TNode* n = s;
      TNode_Destroy(&n);
      return -1;
    }
  }
  *out = s;
  return 0;
}

i32 CreateSilence(SSilence** out, const TFormat* format, u32 lengthFrames, u32 rate) {
  SSilence* s = SND_NewNode<SSilence>();
  // A zero rate would be a divisor below and in GetData. On failure the node is destroyed and *out
  // is left untouched.
  if (!s->SetFormat(format) || lengthFrames == 0 || rate == 0) {
    TNode* n = s;
    TNode_Destroy(&n);
    return -1;
  }
  s->m_ulRate = rate;
  s->m_ulLengthFrames = lengthFrames;
  s->m_rLength = SND_fn_rDivRealRealSnd(static_cast<SndReal>(lengthFrames), static_cast<SndReal>(rate));
  *out = s;
  return 0;
}

void InitStreams() {
  {
    // The opening thread starts here, not on the mixing tick's first open.
    std::lock_guard lock(g_Opener.mutex);
    g_Opener.StartLocked();
  }
  // Turns a 16-bit fraction into a float: 0xFFFF becomes 1.0 and 0x7FFF becomes 0.5.
  SND_fn_bInitStreamAsyncSnd(SND_fn_lGetMaxStreams(),
                             static_cast<float>(SND_fn_lGetStreamParameter() + 1) / 65536.0f);
}

u32 SND_fn_ulGetReadingStreams() { return g_ulReadingStreams; }
const char* SND_fn_szGetStreamLimitReport() { return g_szStreamLimitReport; }
