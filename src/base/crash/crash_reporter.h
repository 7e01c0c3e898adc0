// The crash report.
//
// When the process dies of a fault (segmentation fault, bus error, arithmetic
// exception, illegal instruction, abort), the crash reporter writes a
// plain-text report "Crash.log" describing the fault, the processor
// registers, the memory status, the loaded modules and a stack walk, and ends
// the process with 128 + the signal number as its exit code.
//
// Install it before anything else runs: the game's first static initialiser
// constructs one with the title "Tarvek of Vosmir" and the file "Crash.log".
// The handlers stay installed for the whole process.
#pragma once
#include "platform/types.h"

extern char CrashReporter_gsz_Title[128];    // "Crash Report" until installation
extern char CrashReporter_gsz_FileName[64];  // "Crash.log"

class CrashReporter {
 public:
  // Copies title and file name, deletes an old report of that name (next to
  // the executable, unless the name is absolute) and installs the fault
  // handlers on an alternate stack.
  CrashReporter(const char* title, const char* fileName);
  ~CrashReporter() = default;
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;
};

// The handler of the fault signals (a sigaction handler); writes the report
// and ends the process. Never returns.
extern "C" void CrashReporter_Filter(int signal, void* info, void* context);

// One report line: formatted (at most 253 characters), then "\r\n". Only
// while a report is open; safe inside the signal handler.
void CrashReporter_Write(const char* format, ...) __attribute__((format(printf, 1, 2)));

// value in decimal with a comma between groups of three digits (1,234,567).
// The buffer is cleared first; the text is cut to size - 1 characters.
char* CrashReporter_FormatNumber(u32 value, char* buffer, u32 size);

// Puts the previous handlers back, closes the report and ends the process
// with code as its exit code.
[[noreturn]] void CrashReporter_Terminate(u32 code);
