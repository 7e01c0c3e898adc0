/*
 * Serves the sound engine's requests for packed files, asynchronous streams, memory and formatted
 * text. Opening a file or stream first runs OpenPackages, which builds the package objects once
 * and keeps them in globals until SND_fn_vClosePackagesSnd. The engine gets back a 32-bit word
 * holding an address: a PackedFile for a plain file, an SndStream record for a stream, so the two
 * kinds of handle cannot be swapped. A stream is created, started, polled with
 * SND_fn_eSynchStreamAsyncSnd and finally destroyed.
 */
#include "sound/snd/snd_system.h"

#include <cstdarg>
#include <atomic>
#include <cstring>

#include "base/file/file_exception.h"
#include "base/memory/allocator.h"
#include "base/packfiles/pack_file.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/message_box.h"
#include "platform/p32.h"

namespace {

constexpr const char* kMainPackage = "sound/sound";
constexpr u32 kWholeFileRead = 0x900000;
constexpr u32 kBlockingStreamRead = 102400;

PackFile* g_pMainPackage = nullptr;
PackFile* g_pLocalPackage = nullptr;
bool g_bPackagesOpen = false;
std::atomic<SND_tdpfn_StreamOpenObserver> g_pfnStreamOpenObserver{nullptr};

// A stream record lives in engine memory: its address is the handle.
struct SndStream {
  P32<PackedFile> file;
  u8 nonBlocking;
};
static_assert(sizeof(SndStream) == 8);

// The flag is raised between the two packages. If the main one throws, it stays false and the next
// call tries again; if the local one, "sound/soundlocal", throws a FileException, its pointer
// stays null and it is not tried again until the packages are closed.
void OpenPackages() {
  if (g_bPackagesOpen) return;
  g_pMainPackage = new PackFile(kMainPackage);
  g_bPackagesOpen = true;
  std::string local = std::string(kMainPackage) + "local";
  try {
    g_pLocalPackage = new PackFile(local.c_str());
  } catch (const zor::FileException&) {
    g_pLocalPackage = nullptr;
  }
}

void Lower(char* s) {
  for (; s && *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
}

// Works in place, so the name must be writable and the caller sees it changed: "Music\A.WAV"
// becomes "music/a.wav".
void LowerAndSlashes(char* s) {
  for (; s && *s; ++s) {
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + 32);
    else if (*s == '\\') *s = '/';
  }
}

template <class T>
T* FromHandle(SndHandle h) {
  // Only -1 and 0 are refused. Any other word is taken for an address, so a handle must not be
  // used after its close or destroy.
  if (h == -1 || h == 0) return nullptr;
  return plat::WordToPtr<T>(static_cast<u32>(h));
}

// An address of 0x80000000 or above gives a negative handle, so callers must compare with -1 and
// not test for less than zero.
SndHandle ToHandle(const void* p) { return static_cast<SndHandle>(plat::PtrToWord(p)); }

}  // namespace

extern "C" {

i32 SND_fn_iSoundDriverBusy(i32) {
  i32 answer = plat::ShowMessageBox(
      "Your Sound-Driver is currently used by an other application.\nClose any application using your "
      "Sound-Driver and try again ...\nelse you'll not be able to hear any sounds or musics.",
      "Cannot initialize Sound Driver", plat::kMbRetryCancel);
  if (answer == plat::kIdRetry) return 2;
  if (answer == plat::kIdAbort) return 4;
  return 3;
}

SndHandle SND_fn_hOpenFileReadSnd(char* name) {
  if (!name) return SND_C_NoFile;
  OpenPackages();
  Lower(name);
  PackedFile* f = g_pMainPackage->OpenFile(name, kWholeFileRead);
  if (!f) return SND_C_NoFile;
  f->StartRead(0, f->Size());
  return ToHandle(f);
}

u8 SND_fn_bTestFileExistSnd(char* name) {
  if (!name) return 0;
  OpenPackages();
  LowerAndSlashes(name);
  return g_pMainPackage->Exists(name) ? 1 : 0;
}

u32 SND_fn_ulReadFileSnd(SndHandle file, u32 length, void* buffer) {
  PackedFile* f = FromHandle<PackedFile>(file);
  if (!f || !buffer) return 0;
  return f->Read(buffer, length);
}

u32 SND_fn_ulSeekFileSnd(SndHandle file, i32 offset, i32 origin) {
  PackedFile* f = FromHandle<PackedFile>(file);
  if (!f || origin < 0 || origin > 2) return 0xFFFFFFFFu;
  return f->Seek(offset, origin);
}

void SND_fn_vCloseFileSnd(SndHandle file) {
  // Close cancels the read and frees the packed file's block.
  if (PackedFile* f = FromHandle<PackedFile>(file)) f->Close();
}

char SND_fn_cGetDirectorySeparator() { return '/'; }

namespace {
std::atomic<u32> g_ulHeapCalls{0};
}  // namespace

void* SND_fn_pvMallocSnd_Real(u32 size, i32) {
  // Counted before the allocation, so an attempt that fails counts too.
  g_ulHeapCalls.fetch_add(1, std::memory_order_relaxed);
  return Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), size);
}

void* SND_fn_pvReAllocSnd(void* block, u32 size) {
  if (!block) return SND_fn_pvMallocSnd_Real(size, 0);
  g_ulHeapCalls.fetch_add(1, std::memory_order_relaxed);
  return Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), block, size);
}

u32 SND_fn_ulHeapCallCount() { return g_ulHeapCalls.load(std::memory_order_relaxed); }

void SND_fn_vFreeSnd(void* block) { MEM_Free(block); }

// Returns an address inside a larger raw block, with two words just before it: the size at -2 and
// the raw address at -1. The alignment is first rounded up to a multiple of 4. For size 100 and
// alignment 16 the raw block has 124 bytes; if it starts at 0x1004, the result is 0x1010 and the
// words lie at 0x1008 and 0x100C.
void* SND_fn_pvMallocSndAligned(u32 size, u32 alignment) {
  if (size == 0) return nullptr;
  u32 a = (alignment + 3u) & ~3u;
  if (a == 0) a = 4;
  // Summed in 64 bits, since in 32 bits a size of 0xFFFFFFFC with a of 4 would wrap to 8 and yield
  // a tiny block.
  u64 rawSize = u64{size} + a + 8;
  if (rawSize > 0xFFFFFFFFu) throw zor::MemoryException("There is not enough memory!");
  auto* raw = static_cast<u8*>(SND_fn_pvMallocSnd_Real(static_cast<u32>(rawSize), 0));
  uintptr_t p = (reinterpret_cast<uintptr_t>(raw) + 8 + a - 1) / a * a;
  auto* words = reinterpret_cast<u32*>(p);
  words[-2] = size;
  words[-1] = plat::PtrToWord(raw);
  return reinterpret_cast<void*>(p);
}

void* SND_fn_pvReAllocSndAligned(void* block, u32 size, u32 alignment) {
  if (size == 0) {
    SND_fn_vFreeSndAligned(block, 0);
    return nullptr;
  }
  // The new block is taken before the old one is released, so if the allocation throws, the old
  // block is still intact. The size word bounds the copy: going from 100 bytes to 40 copies 40.
  void* fresh = SND_fn_pvMallocSndAligned(size, alignment);
  if (block) {
    u32 old = static_cast<u32*>(block)[-2];
    std::memcpy(fresh, block, old < size ? old : size);
    SND_fn_vFreeSndAligned(block, 0);
  }
  return fresh;
}

void SND_fn_vFreeSndAligned(void* block, i32) {
  if (!block) return;
  // The raw address comes from the word before the block, so only blocks made by the aligned calls
  // may come here.
  MEM_Free(plat::WordToPtr<void>(static_cast<u32*>(block)[-1]));
}

u32 SND_fn_vMemCopySnd(void* destination, const void* source, u32 length) {
  std::memmove(destination, source, length);
  return length;
}

void SND_fn_vMemMoveSnd(void* destination, const void* source, u32 length) { std::memmove(destination, source, length); }

void SND_fn_vMemsetSnd(void* buffer, i32 value, u32 length) { std::memset(buffer, value & 0xFF, length); }

u8 SND_fn_bInitStreamAsyncSnd(i32, float) { return 1; }

SndHandle SND_fn_hCreateStreamAsyncSnd(char* name, i32 parameter) {
  if (!name) return SND_C_NoStream;
  // The observer runs before the lookup and before the name is rewritten, so it sees the path as
  // passed, even for a stream that then fails to open.
  if (SND_tdpfn_StreamOpenObserver o = g_pfnStreamOpenObserver.load()) o(name);
  OpenPackages();
  auto* s = static_cast<SndStream*>(SND_fn_pvMallocSnd_Real(sizeof(SndStream), 0));
  LowerAndSlashes(name);
  u32 readParameter = parameter == SND_C_StreamBlocking ? kBlockingStreamRead : static_cast<u32>(parameter);
  s->nonBlocking = parameter == SND_C_StreamBlocking ? 0 : 1;
  PackedFile* f = g_pMainPackage->OpenFile(name, readParameter);
  if (!f && g_pLocalPackage) f = g_pLocalPackage->OpenFile(name, readParameter);
  if (!f) {
    SND_fn_vFreeSnd(s);
    return SND_C_NoStream;
  }
  s->file = f;
  return ToHandle(s);
}

void SND_fn_vStartStreamAsyncSnd(SndHandle stream, u32 offset, u32 length) {
  if (SndStream* s = FromHandle<SndStream>(stream)) s->file->StartRead(offset, length);
}

i32 SND_fn_eSynchStreamAsyncSnd(SndHandle stream, u32 length, void* buffer, u32* done) {
  u32 got = 0;
  SndStream* s = FromHandle<SndStream>(stream);
  if (!s) {
    // A missing stream answers as ended with no bytes, so a caller that polls until the end stops.
    if (done) *done = 0;
    return SND_E_StreamShortEnd;
  }
  // A blocking stream waits for its data: the reader is asked without
  // waiting until it has the bytes (or the read has ended).
  i32 answer = s->file->Poll(length, buffer, &got, 1);
  while (answer == kPollNotReady && !s->nonBlocking) {
    plat::SleepMs(1);
    answer = s->file->Poll(length, buffer, &got, 1);
  }
  if (done) *done = got;
  return SND_fn_eStreamAnswerFromPoll(answer);
}

u8 SND_fn_bIsLastStreamAsyncDoneSnd(SndHandle stream) {
  SndStream* s = FromHandle<SndStream>(stream);
  return s && s->file->IsDone() ? 1 : 0;
}

void SND_fn_vAbortLastStreamAsyncSnd(SndHandle stream) {
  if (SndStream* s = FromHandle<SndStream>(stream)) s->file->Abort();
}

void SND_fn_vDestroyStreamAsyncSnd(SndHandle stream) {
  SndStream* s = FromHandle<SndStream>(stream);
  if (!s) return;
  // The file pointer lives in the record, so the file must be closed before the record is freed.
  s->file->Close();
  SND_fn_vFreeSnd(s);
}

}  // extern "C"

// One buffer per thread: the mixing thread formats its reports too.
const char* SND_fn_szFormatSnd(const char* format, ...) {
  // The next call on the same thread overwrites the text, so a result that must last has to be
  // copied.
  thread_local char buffer[2048];
  va_list args;
  va_start(args, format);
  plat::FormatV(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

i32 SND_fn_eStreamAnswerFromPoll(i32 answer) {
  switch (answer) {
    case kPollMore: return SND_E_StreamMore;
    case kPollDone: return SND_E_StreamDone;
    case kPollShort: return SND_E_StreamShort;
    case kPollLast: return SND_E_StreamShortEnd;
    default: return SND_E_StreamNotReady;
  }
}

PackFile* SND_fn_pGetMainPackage() {
  OpenPackages();
  return g_pMainPackage;
}

PackFile* SND_fn_pGetLocalPackage() {
  OpenPackages();
  return g_pLocalPackage;
}

void SND_fn_vClosePackagesSnd() {
  delete g_pLocalPackage;
  delete g_pMainPackage;
  g_pLocalPackage = g_pMainPackage = nullptr;
  // With the flag cleared, the next use builds both packages again, including another try at a
  // local one that was missing.
  g_bPackagesOpen = false;
}

SND_tdpfn_StreamOpenObserver SND_fn_vSetStreamOpenObserver(SND_tdpfn_StreamOpenObserver observer) {
  return g_pfnStreamOpenObserver.exchange(observer);
}

u32 SND_fn_ulGetStreamSizeSnd(SndHandle stream) {
  SndStream* s = FromHandle<SndStream>(stream);
  return s ? s->file->Size() : 0;
}

PackedFile* SND_fn_pGetPackedFile(SndHandle file) { return FromHandle<PackedFile>(file); }
