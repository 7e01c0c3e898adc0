// Least form until the crash reporter lands: it only removes an old report.
#include <cstdio>

#include "base/crash/crash_reporter.h"

CrashReporter::CrashReporter(const char*, const char* fileName) { std::remove(fileName); }
CrashReporter::~CrashReporter() {}
