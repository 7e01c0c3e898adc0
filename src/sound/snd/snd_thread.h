// Small services of the whole sound engine: error reports and their codes,
// the engine lock and the tool lock (re-entrant, with a trace of the last
// caller), high-resolution timers in 16.16 seconds, and string and version
// helpers.
#pragma once
#include "platform/types.h"
#include "sound/snd/snd_real.h"

// A 32-bit handle word: an engine record's address, or a negative marker.
using SndHandle = i32;

extern "C" {

// Error reports (codes below); this game discards them.
void SND_fn_vDisplayError(i32 code, const char* text);
void SND_fn_vDisplayErrorEx(i32 code, const char* text, i32 severity);
void _snd_assert(const char* text, const char* sourceFile, u32 line);
void _snd_assert_message(const char* text, const char* sourceFile, u32 line, const char* message);

// Locks.
void SND_fn_vInitThreadSnd();
void SND_fn_vDesInitThreadSnd();
void SND_fn_vEnterCriticalSectionThreadSnd_();
void SND_fn_vQuitCriticalSectionThreadSnd();
void SND_fn_vMouchardThreadsnd(const char* file, i32 line);
void EnterCriticalSectionTool_();
void QuitCriticalSectionTool();
void MouchardThreadTool(const char* file, i32 line);

// Timers (16.16 seconds); -2 is "no timer".
SndHandle SND_fn_lCreateTimer();
void SND_fn_vResetTimer(SndHandle timer);
void SND_fn_vPauseTimer(SndHandle timer);
void SND_fn_vResumeTimer(SndHandle timer);
SndReal SND_fn_rGetCurrentTime(SndHandle timer);
void SND_fn_vDestroyTimer(SndHandle timer);

// Strings.
i32 SND_fn_lStriCmp(const char* a, const char* b);
char* SND_fn_lStrLwr(char* s);
void SND_fn_vStrncpy(char* destination, const char* source, i32 size);

}  // extern "C"

constexpr SndHandle SND_C_NoTimer = -2;

// Error codes of the sound engine (the standard wording of each is in
// SND_fn_szErrorCodeText).
enum : i32 {
  SND_E_FatalError = 0,
  SND_E_DeadLock = 2,
  SND_E_NotInitialized = 4,
  SND_E_Warning = 8,
  SND_E_AllocData = 10,
  SND_E_OpenFile = 12,
  SND_E_ReadFile = 13,
  SND_E_CannotLoadDll = 17,
  SND_E_InvalidStaticParams = 30,
  SND_E_MultiThreading = 31,
  SND_E_BadDirectory = 47,
};
// The standard text of a code, or null for an unknown code.
const char* SND_fn_szErrorCodeText(i32 code);

// Every report also goes to this observer when one is installed (tests and
// tools watch the engine's reports through it).
using SND_tdpfn_ErrorObserver = void (*)(i32 code, const char* text, i32 severity);
SND_tdpfn_ErrorObserver SND_fn_vSetErrorObserver(SND_tdpfn_ErrorObserver observer);

// Takes the lock and records the caller; every locked entry starts with it.
#define SND_M_EnterEngine(file)                \
  do {                                         \
    SND_fn_vEnterCriticalSectionThreadSnd_();  \
    SND_fn_vMouchardThreadsnd(file, __LINE__); \
  } while (0)

// The engine trace and the owners, for reports and tests.
struct SND_tdst_LockTrace {
  char file[129];
  i32 line;
  u32 threadId;
};
const SND_tdst_LockTrace* SND_fn_pstGetEngineTrace();
const char* SND_fn_szGetToolTrace();
// Whether the calling thread holds the engine lock / the tool lock.
bool SND_fn_bEngineLockHeld();
bool SND_fn_bToolLockHeld();
// The calling thread's id as the traces show it.
u32 SND_fn_ulCurrentThreadId();

// The clock timers read: a counter and its frequency (ticks per second).
// Tests install a fake one; null restores the platform counter.
struct SND_tdst_TimerClock {
  u64 (*now)();
  u64 (*frequency)();
};
void SND_fn_vSetTimerClock(const SND_tdst_TimerClock* clock);

// Version helpers.
i32 SND_fn_lParseDecimal(const char* text);
void SND_fn_vParseVersion(const char* text, i32* major, i32* minor, i32* patch);
void SND_fn_vGetEngineVersion(i32* major, i32* minor, i32* patch);
