// The system services the game gives the sound engine: error hooks, the
// driver-busy question, read-only files and asynchronous streams over the
// two sound packages, and memory blocks. The engine reaches files and
// memory only through these entries.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_thread.h"

class PackFile;
class PackedFile;

constexpr SndHandle SND_C_NoFile = -1;
constexpr SndHandle SND_C_NoStream = -1;

// Answers of SND_fn_eSynchStreamAsyncSnd.
enum : i32 {
  SND_E_StreamMore = 0,        // the chunk came, more remains
  SND_E_StreamDone = 1,        // came exactly up to the end
  SND_E_StreamShort = 2,       // fewer bytes before the end
  SND_E_StreamShortEnd = 3,    // fewer bytes at the end
  SND_E_StreamNotReady = 4,    // not there yet (non-blocking streams)
};

// The stream parameter that asks for blocking polls.
constexpr i32 SND_C_StreamBlocking = -2;

extern "C" {

i32 SND_fn_iSoundDriverBusy(i32 ignored);

SndHandle SND_fn_hOpenFileReadSnd(char* name);
u8 SND_fn_bTestFileExistSnd(char* name);
u32 SND_fn_ulReadFileSnd(SndHandle file, u32 length, void* buffer);
u32 SND_fn_ulSeekFileSnd(SndHandle file, i32 offset, i32 origin);
void SND_fn_vCloseFileSnd(SndHandle file);
char SND_fn_cGetDirectorySeparator();

void* SND_fn_pvMallocSnd_Real(u32 size, i32 ignored);
void* SND_fn_pvReAllocSnd(void* block, u32 size);
// Blocks the sound engine took from the heap (allocations and moves) since
// the process started; the mixing tick should add none.
u32 SND_fn_ulHeapCallCount();
void SND_fn_vFreeSnd(void* block);
void* SND_fn_pvMallocSndAligned(u32 size, u32 alignment);
void* SND_fn_pvReAllocSndAligned(void* block, u32 size, u32 alignment);
void SND_fn_vFreeSndAligned(void* block, i32 ignored);
u32 SND_fn_vMemCopySnd(void* destination, const void* source, u32 length);
void SND_fn_vMemMoveSnd(void* destination, const void* source, u32 length);
void SND_fn_vMemsetSnd(void* buffer, i32 value, u32 length);

u8 SND_fn_bInitStreamAsyncSnd(i32 a, float b);
SndHandle SND_fn_hCreateStreamAsyncSnd(char* name, i32 parameter);
void SND_fn_vStartStreamAsyncSnd(SndHandle stream, u32 offset, u32 length);
i32 SND_fn_eSynchStreamAsyncSnd(SndHandle stream, u32 length, void* buffer, u32* done);
u8 SND_fn_bIsLastStreamAsyncDoneSnd(SndHandle stream);
void SND_fn_vAbortLastStreamAsyncSnd(SndHandle stream);
void SND_fn_vDestroyStreamAsyncSnd(SndHandle stream);

}  // extern "C"

#define SND_fn_pvMallocSnd(size) SND_fn_pvMallocSnd_Real((size), 0)

// Formats into a static 2048-byte buffer (at most 2047 characters) and
// returns it.
const char* SND_fn_szFormatSnd(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every stream open also goes to this observer, with the path, on the
// thread that opens it (tests watch where and when files are opened).
using SND_tdpfn_StreamOpenObserver = void (*)(const char* path);
SND_tdpfn_StreamOpenObserver SND_fn_vSetStreamOpenObserver(SND_tdpfn_StreamOpenObserver observer);

// The size in bytes of a stream's entry (0 for no stream).
u32 SND_fn_ulGetStreamSizeSnd(SndHandle stream);

// The stream answer for a package reader's poll answer.
i32 SND_fn_eStreamAnswerFromPoll(i32 answer);

// The package pair (opened on first use). Tests close it between cases.
PackFile* SND_fn_pGetMainPackage();
PackFile* SND_fn_pGetLocalPackage();
void SND_fn_vClosePackagesSnd();
// The packed file behind a file handle (null for -1 or 0).
PackedFile* SND_fn_pGetPackedFile(SndHandle file);
