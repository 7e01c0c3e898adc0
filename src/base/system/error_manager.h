// The base library's error reports.
//
// ErrorManager keeps a tree of named debug categories. Every report is
// written to its category's output (the debugger) and then asks the user
// what to do: a fatal error offers to debug and otherwise ends the process;
// a warning offers abort, debug or ignore and can be silenced per call site.
//
// Reports share one message buffer, so a caller holds the manager's lock from
// formatting to reporting:
//
//   ErrorManager* em = ErrorManager::GetInstance();
//   em->Lock();
//   u32 answer = em->Fatal(id, em->Format("Bad block 0x%08X", a), __FILE__, __LINE__);
//   em->Unlock();
//
// ReportFatal and ReportWarning below do all of this, including what follows
// the answer.
#pragma once
#include <cstdarg>

#include "base/system/critical_section.h"
#include "base/system/singleton.h"
#include "platform/types.h"

namespace zor {

// A counted output object that receives report texts.
class ErrorOutput {
 public:
  virtual ~ErrorOutput() = default;
  virtual void Write(const char* text) = 0;
  void AddRef() { ++refCount_; }
  void Release() { --refCount_; }
  u32 GetRefCount() const { return refCount_; }

 private:
  u32 refCount_ = 0;
};

// Passes every text to the debugger, then sleeps 1 ms so that a slow
// debugger keeps up.
class DebuggerErrorOutput : public ErrorOutput {
 public:
  void Write(const char* text) override;
};

class ErrorManager {
 public:
  static constexpr const char kSingletonName[] = "ErrorManager";
  static ErrorManager* GetInstance() { return Singleton<ErrorManager>::GetInstance(); }

  static constexpr u32 kMaxCategories = 64;
  static constexpr u32 kMaxOptions = 32;
  static constexpr u32 kMessageSize = 2048;

  static constexpr i32 kCategoryRoot = 0;
  static constexpr i32 kCategoryDefault = 1;
  static constexpr i32 kCategoryBase = 2;

  // A new category under parent; its id is the next free entry. When all 64
  // entries are taken, reports of the would-be category go to "Default".
  i32 RegisterCategory(i32 parent, const char* name);
  // Forgets the categories from `count` on (their outputs released); the
  // three built-in ones always stay. Ids handed out for them are unknown
  // again and report under "Default".
  void KeepCategories(u32 count);
  // The category table as it stands, to be put back later with its outputs
  // (a test starts from the built-in categories and restores the table).
  struct SavedCategories;
  void SaveCategories(SavedCategories* saved);
  void RestoreCategories(const SavedCategories& saved);
  // Names an option of a category (at most 32 per category).
  void AddOption(i32 id, const char* name);

  // Formats into the shared message buffer and returns it; a NULL format
  // gives an empty text, a longer text is cut at 2047 characters.
  char* Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  char* FormatV(const char* format, va_list args);

  // Reports a fatal error and returns the answer: 32 (Yes) to debug; No ends
  // the process with exit code -1. A report raised while another one is
  // being shown returns 4 at once.
  u32 Fatal(i32 category, const char* message, const char* file, u32 line);
  // Reports a warning and returns the answer: 8 (Retry) to debug; Abort ends
  // the process with exit code -1; Ignore asks whether to see this warning
  // again and returns that answer (64, No, sets *doNotShow). A set
  // *doNotShow skips the boxes and gives 4.
  u32 Warning(i32 category, i32* doNotShow, const char* message, const char* file, u32 line);

  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }

  u32 GetCategoryCount() const { return count_; }
  const char* GetCategoryName(i32 id) const;
  i32 GetCategoryParent(i32 id) const;
  u32 GetOptionCount(i32 id) const;
  const char* GetOptionName(i32 id, u32 option) const;
  ErrorOutput* GetCategoryOutput(i32 id) const;
  ErrorOutput* GetDefaultOutput() { return &defaultOutput_; }

 private:
  friend class Singleton<ErrorManager>;
  ErrorManager();
  ~ErrorManager();

  struct Category {
    u32 state[2];
    i32 parent;
    ErrorOutput* output;
    u32 optionCount;
    const char* name;
    const char* options[kMaxOptions];
  };


 public:
  struct SavedCategories {
    Category categories[kMaxCategories];
    u32 count = 0;
  };

 private:
  bool Valid(i32 id) const { return static_cast<u32>(id) < count_; }
  // Enters the lock and marks a report in progress; false (lock left) when
  // one already is.
  bool BeginReport();
  void EndReport();

  char message_[kMessageSize];
  Category categories_[kMaxCategories];
  u32 count_ = 0;
  CriticalSection lock_;
  u8 reporting_ = 0;
  DebuggerErrorOutput defaultOutput_;
};

// Breaks into an attached debugger; does nothing when none is attached.
void BreakIntoDebugger();

// The full fatal report as the base library raises it: takes the manager's
// lock, formats, reports, breaks into the debugger on Yes, and ends the
// process with exit code -1 in any case.
[[noreturn]] void ReportFatal(i32 category, const char* file, u32 line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The full warning report: takes the lock, formats, reports and breaks into
// the debugger on Retry; returns the answer. doNotShow is the call site's own
// process-wide flag, initially 0.
u32 ReportWarning(i32 category, i32* doNotShow, const char* file, u32 line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace zor
