/*
 * Provides the sound engine's two re-entrant locks, its timers, its error reports and some text
 * helpers. SND_fn_vInitThreadSnd must run first: until then both enter calls only report an error
 * and take nothing. After that, an enter call takes its lock and a separate call records who took
 * it, so that when a holder's thread dies the next taker can report the last recorded caller. Lock
 * errors and the display-error calls pass through Report to one optional observer. Timers are heap
 * records addressed by a 32-bit handle, and they read a replaceable clock.
 */
#include "sound/snd/snd_thread.h"

#include <errno.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "base/memory/allocator.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/p32.h"

namespace {

std::atomic<SND_tdpfn_ErrorObserver> g_ErrorObserver{nullptr};

struct CodeText {
  i32 code;
  const char* text;
};
// "Module Snd"
const CodeText kCodes[] = {
    {0, "Sound Engine Fatal Error"},
    {1, "Cannot allocate main memory-block for sound engine"},
    {2, "Possible DeadLock with Sound Engine"},
    {3, "Detected Re-entrance in SoundLibrary"},
    {4, "Sound Engine cannot be used before initialization"},
    {5, "Sound Engine cannot be runned on this Machine. Missing component:"},
    {6, " text of the error # E_uwSndFatalError4"},
    {7, " Start of warning (this string should never be called)"},
    {8, "Warning: an error occured in SND library"},
    {9, "This sound file is obsolet"},
    {10, "Cannot allocate memory for sound data"},
    {11, "Cannot (re)allocate memory for sound data"},
    {12, "Cannot open file"},
    {13, "Error reading file"},
    {14, "INI file for Sound options cannot be found"},
    {15, "error while loading from script "},
    {16, "Cannot dynamically resolve function "},
    {17, "Cannot load DLL "},
    {19, " Missing Windows-Resource for Sound Library"},
    {21, " Too many Events for SOUND3D "},
    {22, " Invalid type of Sound Event "},
    {23, " Too many Voices for SNDPLAY "},
    {24, " Invalid type of Sound Resource "},
    {25, " Too many Voices for SNDSEQ"},
    {26, " Too many Voices for SNDXD "},
    {27, " Too many Voices for SNDSwitch"},
    {28, " Too many Voices for SNDSplits"},
    {29, " Invalid dynamic parameters for resource "},
    {30, " Invalid static parameters for resource "},
    {31, "Multi-threading not allowed with SoundLibrary"},
    {32, "Problem with your sound card"},
    {33, "Cannot create Wave thread"},
    {34, "Cannot create thread"},
    {35, "Cannot create user bank"},
    {36, "Mixer : No mixer available"},
    {37, "Mixer : No mixer Id available"},
    {38, "Mixer : Open command"},
    {39, "Mixer : Getcaps command"},
    {40, "Mixer : close command"},
    {41, "Sound Event is in no sound bank"},
    {42, "Bank containing sound event is not loaded"},
    {0xFFFF, nullptr},
};

// A re-entrant lock that survives the death of its holder: the next taker
// gets it with an abnormal-end answer.
struct SndLock {
  pthread_mutex_t mutex;
  // The id of the holding thread, 0 when free. Atomic because Release and HeldHere read it before
  // knowing whether this thread has the mutex.
  std::atomic<u32> owner{0};
  i32 depth = 0;

  void Create() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&mutex, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  // true: taken normally; false: taken after its holder died.
  bool Take() {
    int rc = pthread_mutex_lock(&mutex);
    bool normal = true;
    if (rc == EOWNERDEAD) {
      // Without this mark, the next unlock would leave a robust mutex unusable for good. The dead
      // thread's levels are dropped too, so counting starts again at 1.
      pthread_mutex_consistent(&mutex);
      depth = 0;
      normal = false;
    }
    owner = SND_fn_ulCurrentThreadId();
    ++depth;
    return normal;
  }
  void Release() {
    if (owner != SND_fn_ulCurrentThreadId()) return;  // not ours: nothing to release
    // The owner is cleared before the unlock, as afterwards another thread may already have
    // written its own id here.
    if (--depth == 0) owner = 0;
    pthread_mutex_unlock(&mutex);
  }
  bool HeldHere() const { return owner == SND_fn_ulCurrentThreadId(); }
};

SndLock g_EngineLockStorage;
SndLock g_ToolLockStorage;
std::atomic<SndLock*> g_hMutexSnd{nullptr};
std::atomic<SndLock*> g_hMutexTool{nullptr};
std::atomic<bool> g_bThreadInitialized{false};

SND_tdst_LockTrace g_EngineTrace;
// The tool lock's last entry: the caller's source text (a literal) and line,
// formatted only when a report or a reader asks for it, never on the tick.
std::atomic<const char*> g_pszToolTraceFile{""};
std::atomic<i32> g_lToolTraceLine{0};

const char* ToolTraceText() {
  thread_local char text[512];
  plat::Format(text, sizeof text, "Enter: %s Line %d\n", g_pszToolTraceFile.load(), g_lToolTraceLine.load());
  return text;
}

const SND_tdst_TimerClock kPlatformClock = {plat::CounterNow, plat::CounterFrequency};
SND_tdst_TimerClock g_TimerClock = kPlatformClock;

// start is the counter value that stands for time zero, and moves forward by the length of each
// pause that is resumed. pauseCount is the counter value at which the pause began, not a number of
// pauses, and has meaning only while paused is 1.
struct SndTimer {
  u8 paused;
  i64 start;
  i64 pauseCount;
};

SndTimer* TimerOf(SndHandle h) {
  if (h == SND_C_NoTimer || h == 0) return nullptr;
  return plat::WordToPtr<SndTimer>(static_cast<u32>(h));
}

void Report(i32 code, const char* text, i32 severity) {
  // The pointer is loaded once, so an observer removed meanwhile cannot turn this into a call
  // through null.
  if (SND_tdpfn_ErrorObserver o = g_ErrorObserver.load()) o(code, text ? text : "", severity);
}

// Returns with the lock held after a normal take, and also after a take from a dead holder, which
// is reported as SND_E_DeadLock. If the engine is not initialized or the slot is empty, it reports
// and returns without the lock, and the matching quit call then does nothing.
void EnterLock(std::atomic<SndLock*>& slot, const char* nullText, bool tool) {
  if (!g_bThreadInitialized) {
    Report(SND_E_NotInitialized, "", 3);
    return;
  }
  SndLock* lock = slot.load();
  if (!lock) {
    Report(SND_E_MultiThreading, nullText, 3);
    return;
  }
  if (!lock->Take()) {
    char text[512];
    if (tool) {
      plat::Format(text, sizeof text, "Last call by thread %x (line %d of %s)", 0u, g_lToolTraceLine.load(),
                   ToolTraceText());
    } else {
      // The trace still names the previous caller here, because SND_M_EnterEngine records the new
      // one only after the lock is taken.
      plat::Format(text, sizeof text, "Last call by thread %x (line %d of %s)", g_EngineTrace.threadId,
                   g_EngineTrace.line, g_EngineTrace.file);
    }
    Report(SND_E_DeadLock, text, 3);
  }
}

}  // namespace

extern "C" {

void SND_fn_vDisplayError(i32 code, const char* text) { Report(code, text, 3); }

void SND_fn_vDisplayErrorEx(i32 code, const char* text, i32 severity) { Report(code, text, severity); }

void _snd_assert(const char* text, const char* sourceFile, u32 line) {
  char buffer[1024];
  plat::Format(buffer, sizeof buffer, "Sound Error : \"%s\"\nFile : %s\nLine : %u", text ? text : "",
               sourceFile ? sourceFile : "", line);
}

void _snd_assert_message(const char* text, const char* sourceFile, u32 line, const char*) {
  _snd_assert(text, sourceFile, line);
}

// The calling thread still holds both locks on return, one level deeper for each call, so other
// threads wait until it has quit each of them as often. A lock already in its slot is not created
// again.
void SND_fn_vInitThreadSnd() {
  if (!g_hMutexSnd.load()) {
    g_EngineLockStorage.Create();
    g_hMutexSnd = &g_EngineLockStorage;
  }
  if (!g_hMutexTool.load()) {
    g_ToolLockStorage.Create();
    g_hMutexTool = &g_ToolLockStorage;
  }
  g_EngineLockStorage.Take();
  g_ToolLockStorage.Take();
  g_bThreadInitialized = true;
}

void SND_fn_vDesInitThreadSnd() {
  // Emptying the slot first makes later enter calls report SND_E_MultiThreading, since the
  // initialized flag stays true. The levels this thread holds are then released, as a locked mutex
  // must not be destroyed. The tool lock is not touched.
  SndLock* lock = g_hMutexSnd.exchange(nullptr);
  if (!lock) return;
  while (lock->HeldHere()) lock->Release();
  pthread_mutex_destroy(&lock->mutex);
}

void SND_fn_vEnterCriticalSectionThreadSnd_() {
  EnterLock(g_hMutexSnd, "g_hMutexSnd is NULL; maybe KORU is currenlty not initialized.", false);
}

void SND_fn_vQuitCriticalSectionThreadSnd() {
  if (SndLock* lock = g_hMutexSnd.load()) lock->Release();
}

void SND_fn_vMouchardThreadsnd(const char* file, i32 line) {
  plat::CopyString(g_EngineTrace.file, sizeof g_EngineTrace.file, file ? file : "");
  g_EngineTrace.line = line;
  g_EngineTrace.threadId = SND_fn_ulCurrentThreadId();
}

void EnterCriticalSectionTool_() {
  EnterLock(g_hMutexTool, "g_hMutexTool is NULL; maybe KORU is currenlty not initialized.", true);
}

void QuitCriticalSectionTool() {
  if (SndLock* lock = g_hMutexTool.load()) lock->Release();
}

void MouchardThreadTool(const char* file, i32 line) {
  g_pszToolTraceFile.store(file ? file : "");
  g_lToolTraceLine.store(line);
}

SndHandle SND_fn_lCreateTimer() {
  // Time is counted in units of frequency / 65536 ticks; a clock below 65536 ticks per second
  // would make that unit 0, so it gets no timer.
  if ((g_TimerClock.frequency() >> 16) == 0) return SND_C_NoTimer;
  auto* t = static_cast<SndTimer*>(MEM_GetDefaultAllocator()->Malloc(sizeof(SndTimer)));
  if (!t) return SND_C_NoTimer;
  t->paused = 0;
  t->start = static_cast<i64>(g_TimerClock.now());
  t->pauseCount = 0;
  return static_cast<SndHandle>(plat::PtrToWord(t));
}

void SND_fn_vResetTimer(SndHandle timer) {
  if (SndTimer* t = TimerOf(timer)) {
    t->paused = 0;
    t->start = static_cast<i64>(g_TimerClock.now());
  }
}

void SND_fn_vPauseTimer(SndHandle timer) {
  SndTimer* t = TimerOf(timer);
  if (!t || t->paused) return;
  t->pauseCount = static_cast<i64>(g_TimerClock.now());
  t->paused = 1;
}

void SND_fn_vResumeTimer(SndHandle timer) {
  SndTimer* t = TimerOf(timer);
  if (!t || !t->paused) return;
  t->paused = 0;
  // Moves the start by the length of the pause, so that the pause does not count: start 100,
  // paused at 400, resumed at 1000 gives start 700, and the elapsed 300 ticks carry on.
  t->start += static_cast<i64>(g_TimerClock.now()) - t->pauseCount;
}

SndReal SND_fn_rGetCurrentTime(SndHandle timer) {
  SndTimer* t = TimerOf(timer);
  if (!t) return 0;
  i64 unit = static_cast<i64>(g_TimerClock.frequency() >> 16);
  if (unit == 0) return 0;
  i64 now = t->paused ? t->pauseCount : static_cast<i64>(g_TimerClock.now());
  // At 1000000000 ticks per second the unit is 15258, so one second reads as 65539, near the 65536
  // that is 1.0 in 16.16.
  i64 q = (now - t->start) / unit;
  // Reached after about 32768 seconds, a little over nine hours, when the count no longer fits a
  // signed 32-bit value. The answer is then the same number as SND_C_NoTimer.
  if (q >= (i64{1} << 31)) return -2;
  return static_cast<SndReal>(q);
}

void SND_fn_vDestroyTimer(SndHandle timer) {
  if (SndTimer* t = TimerOf(timer)) MEM_Free(t);
}

// Folds only the letters A to Z and compares bytes as unsigned, so bytes above 127 sort after
// ASCII. The result is the difference of the first unlike pair: "ab" against "AC" gives -1.
// Neither text may be null.
i32 SND_fn_lStriCmp(const char* a, const char* b) {
  auto low = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
  for (;; ++a, ++b) {
    i32 ca = low(static_cast<unsigned char>(*a)), cb = low(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

char* SND_fn_lStrLwr(char* s) {
  for (char* p = s; p && *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
  return s;
}

void SND_fn_vStrncpy(char* destination, const char* source, i32 size) {
  if (!destination || size <= 0) return;
  // strncpy's way: the copy stops at the source's end and the rest is zeros.
  const char* from = source ? source : "";
  i32 i = 0;
  for (; i < size && from[i]; ++i) destination[i] = from[i];
  for (; i < size; ++i) destination[i] = 0;
  // Nonzero only when the source filled the whole buffer: with size 4, "abc" fits, while "abcd" is
  // reported and cut to "abc".
  if (destination[size - 1] != 0) {
    SND_fn_vDisplayError(SND_E_Warning, "Could not copy entirely source into destination string.");
    destination[size - 1] = 0;
  }
}

}  // extern "C"

const char* SND_fn_szErrorCodeText(i32 code) {
  // The table has gaps, such as 18 and 20, and no row for SND_E_BadDirectory; these give null, as
  // does the 0xFFFF row that closes it.
  for (const CodeText& c : kCodes)
    if (c.code == code) return c.text;
  return nullptr;
}

SND_tdpfn_ErrorObserver SND_fn_vSetErrorObserver(SND_tdpfn_ErrorObserver observer) {
  return g_ErrorObserver.exchange(observer);
}

const SND_tdst_LockTrace* SND_fn_pstGetEngineTrace() { return &g_EngineTrace; }
const char* SND_fn_szGetToolTrace() { return ToolTraceText(); }

bool SND_fn_bEngineLockHeld() {
  SndLock* l = g_hMutexSnd.load();
  return l && l->HeldHere();
}

bool SND_fn_bToolLockHeld() {
  SndLock* l = g_hMutexTool.load();
  return l && l->HeldHere();
}

// The kernel's id of the calling thread, asked once per thread: the locks
// ask for it on every take and release.
u32 SND_fn_ulCurrentThreadId() {
  static thread_local u32 id = static_cast<u32>(syscall(SYS_gettid));
  return id;
}

// Timers already running keep counts from the former clock, so they need a reset after a change.
void SND_fn_vSetTimerClock(const SND_tdst_TimerClock* clock) { g_TimerClock = clock ? *clock : kPlatformClock; }

i32 SND_fn_lParseDecimal(const char* text) {
  if (!text) return 0;
  bool negative = *text == '-';
  if (negative) ++text;
  // Unsigned, so that too many digits wrap instead of overflowing a signed value: "4294967297"
  // gives 1. Reading stops at the first character that is no digit, so "-12x" gives -12.
  u32 v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) v = v * 10u + static_cast<u32>(*text - '0');
  return static_cast<i32>(negative ? 0u - v : v);
}

// "M10.4.2" gives 10, 4, 2 and "10.4" gives 10, 4, 0, but "10" without a point gives 0, 0, 0. An
// output the caller does not want may be null.
void SND_fn_vParseVersion(const char* text, i32* major, i32* minor, i32* patch) {
  i32 dummy;
  if (!major) major = &dummy;
  if (!minor) minor = &dummy;
  if (!patch) patch = &dummy;
  *major = *minor = *patch = 0;
  if (!text) return;
  if (*text == 'M') ++text;
  // The points are overwritten with terminators below, so the work is done on a copy, which keeps
  // at most 15 characters.
  char copy[16];
  SND_fn_vStrncpy(copy, text, sizeof copy);
  char* dot1 = std::strchr(copy, '.');
  if (!dot1) return;
  *dot1 = 0;
  *major = SND_fn_lParseDecimal(copy);
  // A text without a second point still carries its minor number.
  char* dot2 = std::strchr(dot1 + 1, '.');
  if (!dot2) {
    *minor = SND_fn_lParseDecimal(dot1 + 1);
    return;
  }
  *dot2 = 0;
  *minor = SND_fn_lParseDecimal(dot1 + 1);
  *patch = SND_fn_lParseDecimal(dot2 + 1);
}

void SND_fn_vGetEngineVersion(i32* major, i32* minor, i32* patch) { SND_fn_vParseVersion("10.4.2", major, minor, patch); }
