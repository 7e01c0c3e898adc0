// The crash reporter: writes "Crash.log" when the process crashes.
#pragma once

class CrashReporter {
 public:
  CrashReporter(const char* title, const char* fileName);
  ~CrashReporter();
};
