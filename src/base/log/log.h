// The run log "JIX.LOG", debugger lines and the assertion stop.
//
// Callers format their own lines ("[Error] Class::Method() - message\n");
// the log adds nothing to them.
#pragma once
#include "platform/types.h"

// Deletes "ERRasser.log", creates "JIX.LOG" in the current folder and writes
// the banner. When the file cannot be created the log stays closed.
void LOG_Open();
// Formats into a 2048-byte buffer (longer texts are cut) and, when the log is
// open, writes and flushes it. Returns the characters written, 0 when closed.
i32 LOG_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same text to the debugger output; no file involved.
void LOG_DebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void LOG_Close();
bool LOG_IsOpen();

constexpr u32 LOG_kLineSize = 2048;

// Ends the process with exit code -1 after showing (when show is non-zero)
// the message and the extra text in a message box. kind 0 is a detected
// error, any other kind a failed assertion. Exit-time destructors run.
[[noreturn]] void ERR_AssertFailed(i32 kind, const char* sourceFile, i32 line,
                                   const char* expression, const char* message,
                                   const char* extra, i32 show);

// The text and caption that ERR_AssertFailed shows; text is cut to fit size.
void ERR_BuildAssertText(char* text, u32 size, const char* message, const char* extra);
const char* ERR_AssertCaption(i32 kind);
