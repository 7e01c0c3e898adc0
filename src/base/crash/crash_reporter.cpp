/*
 * Installs handlers for the fault signals and, when one arrives, writes a text report from inside
 * the handler and ends the process. The constructor does in advance what a handler must not do: it
 * builds the report path, looks up the time zone and loads the unwinder. CrashReporter_Filter lets
 * one thread through, opens the file and runs the section writers in order. They share the open
 * descriptor through CrashReporter_Write, which does nothing while no report is open. Every way
 * out of a report leads through CrashReporter_Terminate.
 */
#include "base/crash/crash_reporter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "base/crash/safe_format.h"
#include "platform/crt.h"
#include "platform/path.h"

// Everything below that runs inside the handler keeps to calls that are safe
// in a signal handler: open, read, write, close, readlink, statx, sigaction,
// nanosleep, _exit, clock_gettime, and the unwinder of the C++ runtime.

char CrashReporter_gsz_Title[128] = "Crash Report";
char CrashReporter_gsz_FileName[64] = "Crash.log";

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// The handlers found at the first installation, index for index with kSignals;
// CrashReporter_Terminate puts them back.
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
int g_reportFile = -1;
char g_reportPath[4096 + 64];  // the report's full path, set at installation
long g_utcOffset = 0;  // seconds east of UTC, taken at installation
// Id of the thread writing the report; 0 means none, which no real thread id equals.
std::atomic<long> g_reportingThread{0};
// The signal being reported, kept so that a second fault during the report still exits with the
// code of the first.
int g_reportSignal = 0;

// The handler's own stack, so that a stack overflow can still be reported.
constexpr size_t kAltStackSize = 256 * 1024;
alignas(64) unsigned char g_altStack[kAltStackSize];

long CurrentThreadId() { return syscall(SYS_gettid); }

void WriteAll(int fd, const char* text, size_t n) {
  // write may take only part of the text, so the rest is offered again; an error or a zero count
  // drops what is left.
  while (n > 0) {
    ssize_t w = write(fd, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

// Groups of three digits separated by commas.
char* FormatGrouped(u64 value, char* buffer, u32 size) {
  // Digits are produced lowest first into rev, with a comma before every fourth, seventh and so
  // on, then copied backwards: 1234567 becomes "765,432,1" and then "1,234,567". The largest u64
  // needs 20 digits and 6 commas, so rev cannot overflow. A short buffer keeps the leading digits:
  // size 4 gives "1,2".
  if (!buffer || size == 0) return buffer;
  std::memset(buffer, 0, size);
  char rev[32];
  size_t r = 0, digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) rev[r++] = ',';
    rev[r++] = static_cast<char>('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value);
  size_t n = 0;
  while (r > 0 && n + 1 < size) buffer[n++] = rev[--r];
  return buffer;
}

struct CivilTime {
  int year, month, day, hour, minute, second, weekday;
};

// Calendar fields of a count of seconds since 1970 (proleptic Gregorian).
CivilTime ToCivil(long long t) {
  long long days = t / 86400;
  long long secs = t % 86400;
  // Division truncates toward zero, so times before 1970 need a borrowed day: -1 becomes day -1
  // with 86399 seconds, which is 23:59:59 on 31 December 1969.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  CivilTime c{};
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  // days % 7 lies between -6 and 6, so adding 11 keeps the sum positive for earlier dates too. Day
  // 0 gives 11 % 7 = 4, Thursday when Sunday is 0.
  c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // Counts days from 1 March of year 0, so that a leap day is the last day of its year, and splits
  // them into 400-year eras of 146097 days. Day 0 of 1970 gives z = 719468, era 4, day of era
  // 135080, year of era 369 and day of year 306.
  long long z = days + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so January and February are 10 and 11 and belong to the next
  // calendar year. Day of year 306 gives mp = 10, hence day 1, month 1 and year 369 + 1600 + 1 =
  // 1970.
  long long mp = (5 * doy + 2) / 153;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  return c;
}

// The C library's ctime form, ending in a newline.
void FormatCtime(long long t, char* out, size_t size) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Uses the offset saved at installation, because localtime may take locks and is not usable in a
  // signal handler.
  CivilTime c = ToCivil(t + g_utcOffset);
  crash::SafeFormat(out, size, "%s %s%3d %02d:%02d:%02d %d\n", kDays[c.weekday], kMonths[c.month - 1],
                    c.day, c.hour, c.minute, c.second, c.year);
}

// Reads a file line by line with a fixed buffer; longer lines are cut.
class LineReader {
 public:
  explicit LineReader(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~LineReader() {
    if (fd_ >= 0) close(fd_);
  }
  // Returns false when the file could not be opened or nothing is left; a last line without a
  // newline is still returned. A read error counts as the end of the file. size must be at least
  // 1, for the terminator.
  bool Next(char* line, size_t size) {
    if (fd_ < 0) return false;
    size_t n = 0;
    for (;;) {
      if (pos_ == len_) {
        ssize_t r = read(fd_, buf_, sizeof(buf_));
        if (r <= 0) {
          line[n] = 0;
          return n > 0;
        }
        pos_ = 0;
        len_ = static_cast<size_t>(r);
      }
      char c = buf_[pos_++];
      if (c == '\n') {
        line[n] = 0;
        return true;
      }
      // Characters that do not fit are read and dropped, so the next call starts at the next line
      // and not in the middle of this one.
      if (n + 1 < size) line[n++] = c;
    }
  }

 private:
  int fd_;
  char buf_[4096];
  size_t pos_ = 0, len_ = 0;
};

// Moves p to the first character that is not a hex digit, which lets the caller check the
// separator; without any digit the result is 0.
u64 ParseHex(const char*& p) {
  u64 v = 0;
  for (;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') v = v * 16 + static_cast<u64>(c - '0');
    else if (c >= 'a' && c <= 'f') v = v * 16 + static_cast<u64>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v = v * 16 + static_cast<u64>(c - 'A' + 10);
    else return v;
  }
}

// One line of /proc/self/maps: range and path (empty for anonymous memory).
bool ParseMapsLine(const char* line, u64* begin, u64* end, const char** path) {
  // For "1000-3000 r-xp 0 08:02 77 /bin/x" this gives the range 0x1000 to 0x3000 and a path
  // pointing at "/bin/x". The path points into line, so it is valid only until the buffer is read
  // into again.
  const char* p = line;
  *begin = ParseHex(p);
  if (*p != '-') return false;
  ++p;
  *end = ParseHex(p);
  // Skip permissions, offset, device and inode: the path is the sixth field.
  for (int field = 0; field < 4; ++field) {
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  *path = p;
  return true;
}

// Returns all ones when the line has a different key, so that a real value of 0 can be told apart.
// "MemTotal: 2048 kB" with the key "MemTotal:" gives 2097152.
u64 MeminfoValue(const char* line, const char* key) {
  size_t k = std::strlen(key);
  if (std::strncmp(line, key, k) != 0) return ~0ull;
  const char* p = line + k;
  while (*p == ' ') ++p;
  u64 v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<u64>(*p++ - '0');
  return v * 1024;  // the file counts kB
}

void WriteHeader() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  CivilTime c = ToCivil(static_cast<long long>(now.tv_sec) + g_utcOffset);
  char date[64];
  crash::SafeFormat(date, sizeof(date), "%02d/%02d/%d %02d:%02d:%02d", c.month, c.day, c.year, c.hour,
                    c.minute, c.second);

  CrashReporter_Write("************************************************");
  CrashReporter_Write("**");
  CrashReporter_Write("**  Crash Report for: %s ", CrashReporter_gsz_Title);
  CrashReporter_Write("**  Date:             %s", date);

  char exe[260];
  // readlink does not terminate the string, so one byte is held back for the zero added below.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n > 0) {
    exe[n] = 0;
    struct statx st {};
    if (statx(AT_FDCWD, exe, 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &st) == 0) {
      char size[64];
      CrashReporter_Write("**  Executable Size:  %s", FormatGrouped(st.stx_size, size, sizeof(size)));
      // Not every file system records a creation time; the mask tells whether it was filled in,
      // and the modification time stands in otherwise.
      long long created = (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
      char when[64];
      FormatCtime(created, when, sizeof(when));
      // The formatted time ends in a newline, so the closing asterisks land on a line of their
      // own.
      CrashReporter_Write("**  Executable Time:  %s**", when);
    }
  }
  CrashReporter_Write("************************************************");
}

void WriteDescription(int sig, const siginfo_t* info, const ucontext_t* uc) {
  CrashReporter_Write("\r\n-- DESCRIPTION --\r\n");
  const greg_t* r = uc ? uc->uc_mcontext.gregs : nullptr;
  u64 address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  int code = info ? info->si_code : 0;
  switch (sig) {
    case SIGSEGV: {
      u64 sp = r ? static_cast<u64>(r[REG_RSP]) : 0;
      // The distance is taken in the direction that cannot wrap, since both values are unsigned.
      u64 distance = address > sp ? address - sp : sp - address;
#ifdef SEGV_BNDERR
      if (code == SEGV_BNDERR) {
        CrashReporter_Write("Array bounds exceeded");
        break;
      }
#endif
      // A heuristic: a fault within 64 KB of the stack pointer on either side counts as a stack
      // overflow. With the pointer at 0x7000 and the fault at 0x6FF8 the distance is 8. Address 0
      // is left out, so a null access is reported as an access violation.
      if (address != 0 && sp != 0 && distance <= 65536) {
        CrashReporter_Write("Stack overflow");
        break;
      }
      // Bit 1 of the page-fault error code: the access was a write.
      bool write = r && (r[REG_ERR] & 2) != 0;
      CrashReporter_Write("Access Violation: Attempt to %s data at 0x%08lX", write ? "write" : "read",
                          static_cast<unsigned long>(address));
      break;
    }
    case SIGBUS:
      if (code == BUS_ADRALN) CrashReporter_Write("Data type misalignment");
      else CrashReporter_Write("Page fault: read error");
      break;
    case SIGILL:
      CrashReporter_Write("Illegal instruction");
      break;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: CrashReporter_Write("Integer Division by zero"); break;
        case FPE_INTOVF: CrashReporter_Write("Integer overflow"); break;
        case FPE_FLTDIV: CrashReporter_Write("Float Division by zero"); break;
        case FPE_FLTOVF: CrashReporter_Write("Float overflow"); break;
        default: CrashReporter_Write("Exception error 0x%08X", 128u + static_cast<unsigned>(sig)); break;
      }
      break;
    default:
      // SIGABRT ends up here: signal 6 is shown as 0x00000086, the same 128 + signal that becomes
      // the exit code.
      CrashReporter_Write("Exception error 0x%08X", 128u + static_cast<unsigned>(sig));
      break;
  }
  long tid = CurrentThreadId();
  CrashReporter_Write("Error occured in thread: 0x%08lX (%ld)", tid, tid);
}

void WriteRegisters(const ucontext_t* uc) {
  CrashReporter_Write("\r\n-- EXCEPTION --\r\n");
  // Without a context the heading still appears, with no registers below it.
  if (!uc) return;
  const greg_t* r = uc->uc_mcontext.gregs;
  auto g = [r](int i) { return static_cast<unsigned long>(r[i]); };
  CrashReporter_Write("Exception at:         0x%08lX", g(REG_RIP));
  CrashReporter_Write(
      "Integer Registers:    RDI=%016lX    RSI=%016lX    RAX=%016lX    RBX   =%016lX    RCX  =%016lX   RDX  =%016lX",
      g(REG_RDI), g(REG_RSI), g(REG_RAX), g(REG_RBX), g(REG_RCX), g(REG_RDX));
  // This line comes to 218 characters; CrashReporter_Write cuts at 253, so there is little room
  // for more.
  CrashReporter_Write(
      "Extended Registers:   R8 =%016lX    R9 =%016lX    R10=%016lX    R11   =%016lX    R12  =%016lX   R13  =%016lX"
      "   R14  =%016lX   R15  =%016lX",
      g(REG_R8), g(REG_R9), g(REG_R10), g(REG_R11), g(REG_R12), g(REG_R13), g(REG_R14), g(REG_R15));
  // The segment word holds cs, gs, fs and (on current kernels) ss, 16 bits each.
  unsigned long segments = g(REG_CSGSFS);
  CrashReporter_Write(
      "Control Registers:    RBP=%016lX    RIP=%016lX    RSP=%016lX    EFlags=%08lX    SegCS=%08lX   SegSS=%08lX",
      g(REG_RBP), g(REG_RIP), g(REG_RSP), g(REG_EFL), segments & 0xFFFF, (segments >> 48) & 0xFFFF);
}

void WriteMemoryStatus() {
  CrashReporter_Write("\r\n-- MEMORY STATUS --\r\n");
  u64 total = 0, available = 0;
  {
    LineReader meminfo("/proc/meminfo");
    char line[256];
    while (meminfo.Next(line, sizeof(line))) {
      u64 v = MeminfoValue(line, "MemTotal:");
      if (v != ~0ull) total = v;
      v = MeminfoValue(line, "MemAvailable:");
      if (v != ~0ull) available = v;
    }
  }
  // Available is clamped to the total so that the subtraction cannot wrap, and a missing total
  // gives 0 instead of a division by zero. A total of 16 GB with 4 GB available gives a load of
  // 75.
  u64 load = total ? (total - (available < total ? available : total)) * 100 / total : 0;

  // Virtual memory: the 4 GB that engine pointer words reach, and what of it
  // is not mapped.
  const u64 kVirtualTotal = 1ull << 32;
  u64 used = 0;
  {
    LineReader maps("/proc/self/maps");
    char line[512];
    while (maps.Next(line, sizeof(line))) {
      u64 b, e;
      const char* path;
      if (!ParseMapsLine(line, &b, &e, &path) || b >= kVirtualTotal) continue;
      // A mapping that crosses the 4 GB line counts only up to it, so used never exceeds
      // kVirtualTotal and the subtraction below cannot wrap.
      used += (e < kVirtualTotal ? e : kVirtualTotal) - b;
    }
  }
  char a[64], b[64], c[64];
  CrashReporter_Write("Load          = %15s  Total Physical    = %15s  Available Physical = %15s",
                      FormatGrouped(load, a, sizeof(a)), FormatGrouped(total, b, sizeof(b)),
                      FormatGrouped(available, c, sizeof(c)));
  CrashReporter_Write("Total Virtual = %15s  Available Virtual = %15s", FormatGrouped(kVirtualTotal, a, sizeof(a)),
                      FormatGrouped(kVirtualTotal - used, b, sizeof(b)));
}

void WriteModules() {
  CrashReporter_Write("\r\n-- MODULES LIST --\r\n");
  LineReader maps("/proc/self/maps");
  char line[512];
  char current[400] = "";
  u64 base = 0, end = 0;
  // Writes the module gathered so far. It runs when a different path turns up and once more after
  // the loop, without which the last module would be missing; before the first module it does
  // nothing.
  auto flush = [&] {
    if (!current[0]) return;
    char size[64];
    CrashReporter_Write("Module: %-48s  Size: %10s   Base Adress: 0x%08lX", current,
                        FormatGrouped(end - base, size, sizeof(size)), static_cast<unsigned long>(base));
  };
  // Consecutive mappings of one file make one module.
  while (maps.Next(line, sizeof(line))) {
    u64 b, e;
    const char* path;
    if (!ParseMapsLine(line, &b, &e, &path)) continue;
    // Anonymous memory and entries such as [heap] or [stack] are passed over without ending the
    // current module. Its size therefore spans any gap: mappings at 0x1000-0x3000 and
    // 0x5000-0x6000 of one file give 0x5000, shown as 20,480.
    if (path[0] != '/') continue;
    if (std::strcmp(path, current) == 0) {
      end = e;
      continue;
    }
    flush();
    plat::CopyString(current, sizeof(current), path);
    base = b;
    end = e;
  }
  flush();
}

struct WalkFrame {
  u64 ip, frame, cfa;
};
constexpr int kMaxFrames = 128;
// Static storage, so the walk neither allocates nor takes up handler stack; only the one reporting
// thread uses it.
WalkFrame g_frames[kMaxFrames];
int g_frameCount = 0;

_Unwind_Reason_Code CollectFrame(_Unwind_Context* ctx, void*) {
  // Any result other than _URC_NO_REASON stops the unwinder, which caps the walk at kMaxFrames.
  if (g_frameCount >= kMaxFrames) return _URC_END_OF_STACK;
  int beforeInsn = 0;
  WalkFrame& f = g_frames[g_frameCount++];
  f.ip = _Unwind_GetIPInfo(ctx, &beforeInsn);
  f.frame = _Unwind_GetGR(ctx, 6);  // rbp
  f.cfa = _Unwind_GetCFA(ctx);
  return _URC_NO_REASON;
}

void WriteStackWalk(const ucontext_t* uc) {
  CrashReporter_Write("\r\n-- STACK WALK --\r\n");
  g_frameCount = 0;
  _Unwind_Backtrace(&CollectFrame, nullptr);
  // The walk starts in this handler; the report starts at the faulting frame.
  int first = 0;
  u64 rip = uc ? static_cast<u64>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
  // The unwinder passes through the signal frame and then shows the interrupted code with its
  // exact instruction pointer, so the faulting frame is the one equal to RIP. If none matches, the
  // report starts at the handler's own frames.
  for (int i = 0; i < g_frameCount; ++i) {
    if (g_frames[i].ip == rip) {
      first = i;
      break;
    }
  }
  for (int i = first; i < g_frameCount; ++i) {
    u64 pc = g_frames[i].ip;
    // A frame returns to the point where the next outer frame continues; the outermost one has no
    // successor and shows 0.
    u64 ret = i + 1 < g_frameCount ? g_frames[i + 1].ip : 0;
    u64 frame = g_frames[i].frame;
    // The canonical frame address of the inner frame is the stack pointer its caller had just
    // before the call.
    u64 stack = i > first ? g_frames[i - 1].cfa : 0;
    // For the faulting frame the saved context holds the true registers at the moment of the
    // fault, so they replace the unwinder's values.
    if (i == first && uc && pc == rip) {
      frame = static_cast<u64>(uc->uc_mcontext.gregs[REG_RBP]);
      stack = static_cast<u64>(uc->uc_mcontext.gregs[REG_RSP]);
    }
    if (pc == 0) break;
    CrashReporter_Write("Address: 0x%08lX   Return : 0x%08lX   Frame : 0x%08lX   Stack : 0x%08lX",
                        static_cast<unsigned long>(pc), static_cast<unsigned long>(ret),
                        static_cast<unsigned long>(frame), static_cast<unsigned long>(stack));
  }
}

// Asks for the next frame each time, so the trial walk in the constructor runs through the whole
// stack.
_Unwind_Reason_Code IgnoreFrame(_Unwind_Context*, void*) { return _URC_NO_REASON; }

}  // namespace

CrashReporter::CrashReporter(const char* title, const char* fileName) {
  plat::CopyString(CrashReporter_gsz_Title, sizeof(CrashReporter_gsz_Title), title ? title : "");
  plat::CopyString(CrashReporter_gsz_FileName, sizeof(CrashReporter_gsz_FileName), fileName ? fileName : "");
  // The report lives next to the executable whatever the current folder is
  // now or at the time of the crash; an absolute name is taken as it is.
  if (fileName && fileName[0] == '/')
    plat::CopyString(g_reportPath, sizeof(g_reportPath), fileName);
  else
    plat::Format(g_reportPath, sizeof(g_reportPath), "%s/%s", plat::ExecutableDir().c_str(), CrashReporter_gsz_FileName);
  // Removes the report of an earlier run, so a file found afterwards comes from this one; a
  // missing file is no error here.
  unlink(g_reportPath);

  time_t now = time(nullptr);
  struct tm local {};
  // On failure the offset stays as it was, initially 0, and the report shows UTC.
  if (localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;

  // Binds and warms the unwinder now, outside any handler.
  _Unwind_Backtrace(&IgnoreFrame, nullptr);

  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = sizeof(g_altStack);
  // The alternate stack is registered for the calling thread only.
  sigaltstack(&ss, nullptr);

  struct sigaction sa {};
  // CrashReporter_Filter takes the signal information as void*, so the header needs no signal
  // types; the cast restores the signature that sigaction expects.
  sa.sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(&CrashReporter_Filter);
  sigemptyset(&sa.sa_mask);
  // SA_NODEFER: a fault inside the report comes back here and ends the process.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kSignals[i], &sa, &old);
    // Constructing a second reporter would find this file's own handler as the old one, so only
    // the first installation is remembered.
    if (!g_installed) g_previous[i] = old;
  }
  g_installed = true;
}

void CrashReporter_Write(const char* format, ...) {
  if (g_reportFile < 0) return;
  char line[256];
  va_list args;
  va_start(args, format);
  // The limit of 254 yields at most 253 characters, which leaves room for the line ending: the
  // carriage return overwrites the terminator and the newline lands at index 254 at most. The line
  // goes out by length, so it needs no terminator.
  size_t n = crash::SafeFormatV(line, 254, format, args);
  va_end(args);
  line[n++] = '\r';
  line[n++] = '\n';
  WriteAll(g_reportFile, line, n);
}

char* CrashReporter_FormatNumber(u32 value, char* buffer, u32 size) { return FormatGrouped(value, buffer, size); }

void CrashReporter_Terminate(u32 code) {
  if (g_installed) {
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  }
  if (g_reportFile >= 0) {
    close(g_reportFile);
    g_reportFile = -1;
  }
  // _exit skips exit handlers and static destructors, which could fault again or hang in the
  // damaged process.
  _exit(static_cast<int>(code));
}

extern "C" void CrashReporter_Filter(int sig, void* infoArg, void* context) {
  auto* info = static_cast<siginfo_t*>(infoArg);
  auto* uc = static_cast<ucontext_t*>(context);
  long self = CurrentThreadId();
  long expected = 0;
  // Only the first faulting thread swaps 0 for its id. On failure expected receives the id of the
  // owner, which separates a nested fault from a fault in another thread.
  if (!g_reportingThread.compare_exchange_strong(expected, self)) {
    // A fault while this thread writes the report ends it with the code
    // of the fault being reported.
    if (expected == self) CrashReporter_Terminate(128u + static_cast<u32>(g_reportSignal));
    // Another thread is reporting and will end the process.
    for (;;) {
      timespec ts{0, 10 * 1000 * 1000};
      nanosleep(&ts, nullptr);
    }
  }
  // Set before any section is written, since a fault in one of them reads it for the exit code.
  g_reportSignal = sig;
  u32 code = 128u + static_cast<u32>(sig);

  g_reportFile = open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (g_reportFile < 0) CrashReporter_Terminate(code);

  // Lines go straight to the file, so a fault in one section keeps those before it. The stack walk
  // depends most on intact memory and comes last, where its failure costs no other section.
  WriteHeader();
  WriteDescription(sig, info, uc);
  WriteRegisters(uc);
  WriteMemoryStatus();
  WriteModules();
  WriteStackWalk(uc);
  CrashReporter_Terminate(code);
}
