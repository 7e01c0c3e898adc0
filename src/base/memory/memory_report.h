// How the memory system reports its problems: through the error manager's
// "Memory" category, with the message boxes it shows.
#pragma once
#include "platform/types.h"

namespace mem {

// Message-box answers of the error manager.
constexpr i32 kAnswerRetry = 8;
constexpr i32 kAnswerYes = 32;

// Fatal error in category with a formatted message; returns the answer (the
// caller breaks into the debugger on Yes and then ends the process).
i32 ReportFatal(i32 category, const char* file, u32 line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Warning that a call site can silence through its own flag; returns the answer.
i32 ReportWarning(i32 category, i32* doNotShow, const char* file, u32 line, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
// Registers a category under parent and returns its id.
i32 RegisterCategory(i32 parent, const char* name);
void AddCategoryOption(i32 category, const char* name);
// Id of the error manager's "Base" category.
i32 BaseCategory();

// Stops in an attached debugger; nothing when none is attached.
void BreakIntoDebugger();
// Ends the process with exit code -1 after a fatal memory error.
[[noreturn]] void EndProcess();

}  // namespace mem
