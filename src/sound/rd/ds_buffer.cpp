/*
 * Wraps device sound buffers and fills them with sample data in bounded pieces, so that a voice's
 * attack and loop buffers can be built over many short calls. A DSVoicePairRequest drives a
 * DSVoicePairLoader, which creates each buffer, attaches it to a DSBufferEx and starts a write,
 * then passes the write's handle to DSStepWrite until it ends. Writes in progress sit in one table
 * shared by the wrappers, and refer to the source data and the device buffer by plain pointers, so
 * both must outlive the write. Finished buffers move from loader to request to caller, and each
 * holder deletes what was not taken from it.
 */
#include "sound/rd/ds_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "sound/snd/snd_thread.h"

using namespace plat;

namespace {

struct ResultText {
  i32 code;
  const char* text;
};

constexpr ResultText kResults[] = {
    {DSERR_INVALIDCALL, "Direct Sound : Invalid call for object's current state"},
    {DSERR_OUTOFMEMORY, "Direct Sound : Out of memory"},
    {DSERR_GENERIC, "Direct Sound : Undetermined error"},
    {DSERR_UNSUPPORTED, "Direct Sound : Unsupported function called"},
    {DSERR_NOINTERFACE, "Direct Sound : The requested COM interface is not available. "},
    {DSERR_NOAGGREGATION, "Direct Sound : Object does not support aggregation"},
    {DSERR_INVALIDPARAM, "Direct Sound : Invalid parameters passed to object"},
    {DSERR_ALLOCATED, "Direct Sound : Requested resources already in use"},
    {DSERR_CONTROLUNAVAIL, "Direct Sound : Control requested not available"},
    {DSERR_PRIOLEVELNEEDED, "Direct Sound : Caller does not have required priority level"},
    {DSERR_BADFORMAT, "Direct Sound : Wave format not supported"},
    {DSERR_NODRIVER, "Direct Sound : No sound driver available"},
    {DSERR_ALREADYINITIALIZED, "Direct Sound : Object already initialized"},
    {DSERR_BUFFERLOST, "Direct Sound : Buffer lost and must be restored"},
    {DSERR_OTHERAPPHASPRIO,
     "Direct Sound : Another application has a higher priority level, preventing this call "
     "from succeeding."},
    {DSERR_UNINITIALIZED,
     "Direct Sound : The IDirectSound::Initialize method has not been called or has not been "
     "called successfully before other methods were called."},
};

// An asynchronous write (states 0 not started, 1 copying, 2 copied,
// 3 failed, 4 done).
struct DSAsyncWrite {
  // Borrowed, not copied: the bytes are read in later steps and must stay valid until the write
  // ends.
  const u8* data;
  u32 m_dwNbBytes;
  // A lock can return two regions because a device buffer is circular. Each region has its own
  // size, pointer and progress count.
  u32 m_dwBytes1 = 0;
  u32 m_dwBytes2 = 0;
  void* m_lpvPtr1 = nullptr;
  void* m_lpvPtr2 = nullptr;
  u32 copied1 = 0;
  u32 copied2 = 0;
  i32 state = 0;
  // Not owned. It is null when the write was started on a wrapper without a buffer, and the first
  // step then fails with DSERR_INVALIDCALL.
  SndBuffer* buffer;
};

// Live writers by handle (a handle is the slot's index).
std::vector<DSAsyncWrite*>& Writers() {
  // Ended writes leave a null slot instead of being erased, since erasing would shift the later
  // entries and change what their handles mean.
  static std::vector<DSAsyncWrite*> writers;
  return writers;
}

}  // namespace

// A listed code answers with a static string and leaves the buffer untouched. Another code is
// formatted into the caller's buffer, so the result must not be used after that buffer is gone.
const char* DSResultText(i32 result, char* buffer, u32 size) {
  for (const ResultText& r : kResults)
    if (r.code == result) return r.text;
  std::snprintf(buffer, size, "Direct Sound : Undetermined error (%d)", result);
  return buffer;
}

i32 DSCheckResult(i32 result, const char* call) {
  // DS_NO_VIRTUALIZATION counts as success because the buffer does exist then; only its 3D
  // algorithm was substituted.
  if (result == DS_OK || result == DS_NO_VIRTUALIZATION) return 1;
  // Large enough for the longest formatted text, 47 characters with an eleven-character number,
  // plus the terminator.
  char number[64];
  std::string text = DSResultText(result, number, sizeof number);
  text += "\non calling\n";
  text += call;
  SND_fn_vDisplayError(SND_E_Warning, text.c_str());
  return 0;
}

bool DSBufferEx::Attach(std::unique_ptr<SndBuffer> buffer, i32 with3D, i32 withEAX) {
  // The old buffer goes first, so a failed attach leaves the wrapper empty, not holding its former
  // buffer.
  Release();
  // A null buffer is turned into a result code so that it is reported like a failed device call.
  if (!DSCheckResult(buffer ? DS_OK : DSERR_NOINTERFACE,
                     "pDSBuffer->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSBuffer8)"))
    return false;
  m_lpDSBuffer8 = std::move(buffer);
  if (!with3D) {
    // m_bEAX keeps its value here, which has no effect because SetEAXRoom tests m_b3D first.
    m_b3D = m_b3DOn = 0;
    return true;
  }
  if (!DSCheckResult(m_lpDSBuffer8->Set3DMode(true),
                     "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)")) {
    Release();
    return false;
  }
  m_bEAX = withEAX;
  m_b3D = m_b3DOn = 1;
  return true;
}

void DSBufferEx::Release() {
  m_lpDSBuffer8.reset();
  // m_b3D is nonzero only while a buffer is attached. Set3DMode relies on this when it uses the
  // pointer without testing it.
  m_b3D = m_b3DOn = 0;
}

void DSBufferEx::Set3DMode(i32 on) {
  // The modes are compared as truth values, so going from 1 to 5 is no change and makes no device
  // call.
  if (!m_b3D || (on != 0) == (m_b3DOn != 0)) return;
  m_b3DOn = on ? 1 : 0;
  DSCheckResult(m_lpDSBuffer8->Set3DMode(on != 0),
                on ? "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)"
                   : "m_lpDSBuffer3D8->SetMode(DS3DMODE_DISABLE, DS3D_DEFERRED)");
}

// Like the forwarding methods after it, this hands back the device's result unreported, leaving
// the check to the caller, and answers DSERR_INVALIDCALL when no buffer is attached.
i32 DSBufferEx::Play(u32 reserved, u32 priority, u32 flags) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->Play(reserved, priority, flags) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::SetVolume(i32 volume) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->SetVolume(volume) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::SetPan(i32 pan) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->SetPan(pan) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::SetFrequency(u32 frequency) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->SetFrequency(frequency) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::SetCurrentPosition(u32 position) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->SetCurrentPosition(position) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::GetCurrentPosition(u32* play, u32* write) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->GetCurrentPosition(play, write) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::GetStatus(u32* status) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->GetStatus(status) : DSERR_INVALIDCALL;
}
i32 DSBufferEx::Stop() { return m_lpDSBuffer8 ? m_lpDSBuffer8->Stop() : DSERR_INVALIDCALL; }
i32 DSBufferEx::AcquireResources(u32 flags) {
  return m_lpDSBuffer8 ? m_lpDSBuffer8->AcquireResources(flags) : DSERR_INVALIDCALL;
}

void DSBufferEx::SetEAXRoom(i32 room) {
  // The room can be set only on a 3D buffer that was attached with EAX.
  if (!m_b3D || !m_bEAX || !m_lpDSBuffer8) return;
  DSCheckResult(m_lpDSBuffer8->SetRoom(room),
                "m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, "
                "DSPROPERTY_EAXBUFFER_ROOM|DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL,0,&lRoom,sizeof(long))");
}

// Only registers the write. The buffer is not locked and no byte is copied until the first
// DSStepWrite.
i32 DSBufferEx::StartWrite(const u8* data, u32 bytes) {
  auto* w = new (std::nothrow) DSAsyncWrite{data, bytes, 0, 0, nullptr, nullptr, 0, 0, 0, nullptr};
  if (!w) {
    SND_fn_vDisplayErrorEx(SND_E_AllocData, "Problem while Allocating memory.", 3);
    return -1;
  }
  w->buffer = m_lpDSBuffer8.get();
  auto& writers = Writers();
  // The lowest free slot is reused, so a handle is good only until its write ends; afterwards the
  // same number may name another write.
  for (size_t i = 0; i < writers.size(); ++i)
    if (!writers[i]) {
      writers[i] = w;
      return static_cast<i32>(i);
    }
  writers.push_back(w);
  return static_cast<i32>(writers.size() - 1);
}

i32 DSStepWrite(i32 handle) {
  auto& writers = Writers();
  if (handle < 0 || static_cast<size_t>(handle) >= writers.size() || !writers[handle]) {
    SND_fn_vDisplayError(SND_E_Warning, "Invalid async DirectSound buffer write data handle.");
    return 0;
  }
  DSAsyncWrite* w = writers[handle];
  // The states are tested in sequence, not as alternatives, so one call can lock, copy and unlock.
  // In a single region, 50000 bytes finish in one call, while 100000 take two: 66688, then 33312.
  if (w->state == 0) {
    // The lock covers the whole write from offset 0 and is held across calls until the copy is
    // complete. The buffer must hold at least m_dwNbBytes, which MakeBuffer ensures by using one
    // count for both.
    const i32 r = w->buffer ? w->buffer->Lock(0, w->m_dwNbBytes, &w->m_lpvPtr1, &w->m_dwBytes1,
                                              &w->m_lpvPtr2, &w->m_dwBytes2, 0)
                            : DSERR_INVALIDCALL;
    w->state = DSCheckResult(r, "m_lpDSBuffer8->Lock(0, m_dwNbBytes, &m_lpvPtr1, &m_dwBytes1, "
                                "&m_lpvPtr2, &m_dwBytes2, 0)")
                   ? 1
                   : 3;
  }
  if (w->state == 1) {
    // A call copies from one region only, so the second region waits for a later call even if the
    // first ended with a short piece.
    if (w->copied1 < w->m_dwBytes1) {
      const u32 n = std::min(DS_C_WriteStep, w->m_dwBytes1 - w->copied1);
      std::memcpy(static_cast<u8*>(w->m_lpvPtr1) + w->copied1, w->data + w->copied1, n);
      w->copied1 += n;
    } else if (w->copied2 < w->m_dwBytes2) {
      const u32 n = std::min(DS_C_WriteStep, w->m_dwBytes2 - w->copied2);
      // The second region continues the source where the first ended, hence the added m_dwBytes1.
      std::memcpy(static_cast<u8*>(w->m_lpvPtr2) + w->copied2,
                  w->data + w->m_dwBytes1 + w->copied2, n);
      w->copied2 += n;
    }
    if (w->copied1 >= w->m_dwBytes1 && w->copied2 >= w->m_dwBytes2) w->state = 2;
  }
  if (w->state == 2) {
    w->state = DSCheckResult(w->buffer->Unlock(w->m_lpvPtr1, w->m_dwBytes1, w->m_lpvPtr2,
                                               w->m_dwBytes2),
                             "m_lpDSBuffer8->Unlock(m_lpvPtr1, m_dwBytes1, m_lpvPtr2, m_dwBytes2)")
                   ? 4
                   : 3;
  }
  const i32 status = w->state == 3 ? 1 : w->state == 4 ? 3 : 2;
  // The status was worked out beforehand because the writer no longer exists after this block.
  if (status != 2) {
    delete w;
    writers[handle] = nullptr;
  }
  return status;
}

void DSDestroyVoicePair(DSVoicePair* pair) {
  if (!pair) return;
  // Either half may be null, which delete accepts.
  delete pair->attack;
  delete pair->loop;
  delete pair;
}

DSVoicePairLoader::DSVoicePairLoader(SndDevice* device, SND_tdst_ToolRes* resource,
                                     i32 algorithm, i32 eaxSupported)
    : m_Device(device), m_Resource(resource), m_Algorithm(algorithm), m_bEAX(eaxSupported) {}

DSVoicePairLoader::~DSVoicePairLoader() {
  delete m_Attack;
  delete m_Loop;
}

// On success the write has only been started. On failure a wrapper may already be in *out; Step
// deletes it when it enters state 6.
bool DSVoicePairLoader::MakeBuffer(u32 bytes, DSBufferEx** out, const u8* data) {
  m_dsBufferDesc.bufferBytes = bytes;
  std::unique_ptr<SndBuffer> raw;
  const char* call = out == &m_Attack
                         ? "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpAttackDSBuffer, NULL)"
                         : "m_lpDSObject8->CreateSoundBuffer(&m_dsBufferDesc, &lpLoopDSBuffer, NULL)";
  if (!DSCheckResult(m_Device->CreateSoundBuffer(m_dsBufferDesc, &raw), call)) return false;
  *out = new DSBufferEx;
  if (!(*out)->Attach(std::move(raw), m_b3D, m_bEAX)) return false;
  if (m_b3D) (*out)->SetRoomFlag(m_Resource->b_Room);
  m_Write = (*out)->StartWrite(data, bytes);
  return m_Write != -1;
}

// Runs one state per call: 1 and 2 create and fill the attack buffer, 3 and 4 the loop buffer.
// States 6 and 7 are final, and further calls change nothing.
void DSVoicePairLoader::Step() {
  switch (m_State) {
    case 0: {
      const SND_tdst_ToolRes* r = m_Resource;
      m_Format.formatTag = WAVE_FORMAT_PCM;
      m_Format.channels = r->uw_Channels;
      m_Format.samplesPerSec = r->ul_Rate;
      // For 16-bit stereo this gives 4 bytes a frame, and at 44100 Hz 176400 bytes a second.
      m_Format.blockAlign = static_cast<u16>(r->uw_Channels * r->uw_Bits / 8);
      m_Format.avgBytesPerSec = r->ul_Rate * m_Format.blockAlign;
      m_Format.bitsPerSample = r->uw_Bits;
      m_Format.cbSize = 0;
      m_dsBufferDesc.size = 36;
      // Points into this loader, so the description from Desc() is usable only while the loader
      // lives.
      m_dsBufferDesc.format = &m_Format;
      // DirectSound allows 3D control on mono buffers only, and not together with pan control. A
      // stereo resource marked 3D therefore gets an ordinary buffer with pan.
      if (r->uw_Channels == 1 && r->b_3D) {
        m_dsBufferDesc.flags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME |
                               DSBCAPS_LOCDEFER;
        m_dsBufferDesc.algorithm = m_Algorithm;
        m_b3D = 1;
      } else {
        m_dsBufferDesc.flags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME |
                               DSBCAPS_LOCDEFER;
        m_b3D = 0;
      }
      m_dsBufferDesc.flags |= DSBCAPS_GETCURRENTPOSITION2;
      if (r->b_HasLoop) {
        m_AttackSize = r->ul_AttackSize;
        // The loop is everything after the attack: 170000 bytes in total with an attack of 100000
        // leave 70000. The sizes are unsigned, so the attack must not exceed the total.
        m_LoopSize = r->ul_TotalSize - r->ul_AttackSize;
      } else {
        m_AttackSize = r->ul_TotalSize;
        m_LoopSize = 0;
      }
      m_Data = r->p_Data;
      m_State = 1;
      break;
    }
    case 1: {
      if (m_AttackSize == 0) {
        m_State = 3;
        break;
      }
      u32 bytes = m_AttackSize;
      if (m_LoopSize) {
        // With a loop, the attack buffer also takes the loop's first 0.2 seconds, which follow
        // directly in the data. At 176400 bytes a second an attack of 100000 grows to 135280
        // bytes, but with a loop of only 20000 it stops at 120000. The sum is 64-bit so that it
        // cannot wrap.
        const u64 extended =
            static_cast<u64>(m_AttackSize) + static_cast<u32>(m_Format.avgBytesPerSec * 0.2);
        bytes = static_cast<u32>(std::min<u64>(extended, static_cast<u64>(m_AttackSize) + m_LoopSize));
        // Cuts the size to whole frames, so 135282 bytes at 4 a frame become 135280. The lower
        // bound of 1 prevents a division by zero.
        bytes -= bytes % std::max<u16>(1, m_Format.blockAlign);
      }
      m_State = MakeBuffer(bytes, &m_Attack, m_Data) ? 2 : 6;
      break;
    }
    case 2: {
      const i32 s = DSStepWrite(m_Write);
      if (s == 3) m_State = 3;
      else if (s != 2) m_State = 6;
      break;
    }
    case 3:
      if (m_LoopSize == 0) {
        m_State = 7;
        break;
      }
      // The loop starts at the plain attack size, not at the extended end, so its opening is
      // present in both buffers.
      m_State = MakeBuffer(m_LoopSize, &m_Loop, m_Data + m_AttackSize) ? 4 : 6;
      break;
    case 4: {
      const i32 s = DSStepWrite(m_Write);
      if (s == 3) m_State = 7;
      else if (s != 2) m_State = 6;
      break;
    }
    default:
      break;
  }
  // Placed after the switch so that a failure in any state drops both buffers within the same
  // call.
  if (m_State == 6) {
    delete m_Attack;
    delete m_Loop;
    m_Attack = m_Loop = nullptr;
  }
}

i32 DSVoicePairLoader::Status() const { return m_State == 6 ? 1 : m_State == 7 ? 3 : 2; }

void DSVoicePairLoader::Take(DSBufferEx** attack, DSBufferEx** loop) {
  // Before the loader is done the caller's pointers are left as they were, so they need values
  // beforehand.
  if (m_State != 7) return;
  *attack = m_Attack;
  *loop = m_Loop;
  // Gives up ownership; otherwise the destructor would delete the buffers just handed over.
  m_Attack = m_Loop = nullptr;
}

DSVoicePairRequest::DSVoicePairRequest(SndDevice* device, SND_tdst_ToolRes* resource,
                                       i32 preallocated, i32 algorithm, i32 eaxSupported)
    : m_Resource(resource), m_Preallocated(preallocated) {
  m_Loader = new (std::nothrow) DSVoicePairLoader(device, resource, algorithm, eaxSupported);
  // The failed state keeps Step from using the null loader.
  if (!m_Loader) m_State = 2;
}

DSVoicePairRequest::~DSVoicePairRequest() {
  delete m_Loader;
  DSDestroyVoicePair(m_Pair);
}

void DSVoicePairRequest::Step() {
  if (m_State == 0) {
    m_Loader->Step();
    const i32 s = m_Loader->Status();
    if (s == 3) m_State = 1;
    else if (s == 1) m_State = 2;
  }
  // Not an alternative to the block above: the pair is made in the same call in which the loader
  // finishes.
  if (m_State == 1) {
    // The braces zero the members that are not set below, inUse and stamp.
    auto* pair = new (std::nothrow) DSVoicePair{};
    if (!pair) {
      m_State = 2;
    } else {
      // Counts the resource's bytes, not the overlap in the attack buffer. An attack of 100000 and
      // a loop of 70000 give 170000, although the buffers may hold 205280.
      pair->size = m_Loader->AttackSize() + m_Loader->LoopSize();
      pair->preallocated = m_Preallocated;
      pair->resource = m_Resource;
      m_Loader->Take(&pair->attack, &pair->loop);
      m_Pair = pair;
      m_State = 3;
    }
    // Must follow Take. If the pair could not be allocated, this also deletes the finished
    // buffers.
    delete m_Loader;
    m_Loader = nullptr;
  }
}

i32 DSVoicePairRequest::Status() const { return m_State == 2 ? 1 : m_State == 3 ? 3 : 2; }

DSVoicePair* DSVoicePairRequest::TakePair() {
  DSVoicePair* pair = m_State == 3 ? m_Pair : nullptr;
  // Clearing the member passes ownership on, so a second call answers null and the destructor
  // leaves the pair alone.
  if (pair) m_Pair = nullptr;
  return pair;
}

// Does the whole load before returning, so the caller waits for every copy step.
DSVoicePair* DSCreateVoicePairSync(SndDevice* device, SND_tdst_ToolRes* resource,
                                   i32 preallocated, i32 algorithm, i32 eaxSupported) {
  DSVoicePairRequest request(device, resource, preallocated, algorithm, eaxSupported);
  while (request.Status() == 2) request.Step();
  return request.TakePair();
}
