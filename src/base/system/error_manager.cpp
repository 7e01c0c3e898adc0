/*
 * Keeps a table of error categories with reference-counted outputs, and shows fatal errors and
 * warnings through a category's output and a message box. ReportFatal and ReportWarning hold the
 * manager's lock from formatting into the shared message_ until the report ends, then act on the
 * answer. Fatal and Warning run between BeginReport and EndReport, whose reporting_ flag turns
 * away a report raised during another one.
 */
#include "base/system/error_manager.h"

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/system/message_box.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/debug_output.h"

namespace zor {

void DebuggerErrorOutput::Write(const char* text) {
  plat::DebugOutput(text);
  plat::SleepMs(1);
}

ErrorManager::ErrorManager() {
  std::memset(message_, 0, sizeof(message_));
  std::memset(categories_, 0, sizeof(categories_));
  // The manager holds a reference of its own beside those of the categories, and the destructor
  // drops it last.
  defaultOutput_.AddRef();
  // Ids follow the order of these calls, 0, 1 and 2, so reordering them would change which
  // category an id means.
  RegisterCategory(-1, "Root");
  RegisterCategory(kCategoryRoot, "Default");
  RegisterCategory(kCategoryRoot, "Base");
}

ErrorManager::~ErrorManager() {
  for (u32 i = 0; i < count_; ++i) {
    if (categories_[i].output) categories_[i].output->Release();
    categories_[i].output = nullptr;
  }
  defaultOutput_.Release();
}

i32 ErrorManager::RegisterCategory(i32 parent, const char* name) {
  CriticalSectionLock guard(lock_);
  // A full table answers with the default category, so the caller still gets an id to report
  // under.
  if (count_ >= kMaxCategories) return kCategoryDefault;
  i32 id = static_cast<i32>(count_++);
  Category& c = categories_[id];
  std::memset(&c, 0, sizeof(c));
  c.parent = parent;
  // Only the pointer is kept, so the name must outlive the category.
  c.name = name;
  c.output = &defaultOutput_;
  defaultOutput_.AddRef();
  return id;
}

void ErrorManager::KeepCategories(u32 count) {
  CriticalSectionLock guard(lock_);
  // The floor keeps every category up to kCategoryBase, even for a count of 0.
  if (count < kCategoryBase + 1) count = kCategoryBase + 1;
  while (count_ > count) {
    Category& c = categories_[--count_];
    if (c.output) c.output->Release();
    std::memset(&c, 0, sizeof(c));
  }
}

void ErrorManager::SaveCategories(SavedCategories* saved) {
  CriticalSectionLock guard(lock_);
  // The copy takes no references of its own, so the saved outputs must be kept alive by others
  // until RestoreCategories.
  std::memcpy(saved->categories, categories_, sizeof(categories_));
  saved->count = count_;
}

void ErrorManager::RestoreCategories(const SavedCategories& saved) {
  CriticalSectionLock guard(lock_);
  // The saved outputs gain their references before the current ones are dropped; an output in both
  // tables could otherwise lose its last reference in between.
  for (u32 i = 0; i < saved.count && i < kMaxCategories; ++i)
    if (saved.categories[i].output) saved.categories[i].output->AddRef();
  KeepCategories(0);
  // KeepCategories stops at the built-in categories, so their outputs are released here before the
  // copy overwrites the pointers.
  for (u32 i = 0; i <= kCategoryBase; ++i)
    if (categories_[i].output) categories_[i].output->Release();
  std::memcpy(categories_, saved.categories, sizeof(categories_));
  count_ = saved.count <= kMaxCategories ? saved.count : kMaxCategories;
}

void ErrorManager::AddOption(i32 id, const char* name) {
  CriticalSectionLock guard(lock_);
  if (!Valid(id)) return;
  Category& c = categories_[id];
  // Options beyond kMaxOptions are dropped without notice.
  if (c.optionCount >= kMaxOptions) return;
  c.options[c.optionCount++] = name;
}

char* ErrorManager::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  return message_;
}

char* ErrorManager::FormatV(const char* format, va_list args) {
  if (!format) {
    message_[0] = 0;
    return message_;
  }
  // The text lands in the shared message_, which the next call overwrites, so a caller needs the
  // lock for as long as it uses the result.
  plat::FormatV(message_, sizeof(message_), format, args);
  return message_;
}

const char* ErrorManager::GetCategoryName(i32 id) const { return Valid(id) ? categories_[id].name : nullptr; }
i32 ErrorManager::GetCategoryParent(i32 id) const { return Valid(id) ? categories_[id].parent : -1; }
u32 ErrorManager::GetOptionCount(i32 id) const { return Valid(id) ? categories_[id].optionCount : 0; }
const char* ErrorManager::GetOptionName(i32 id, u32 option) const {
  return Valid(id) && option < categories_[id].optionCount ? categories_[id].options[option] : nullptr;
}
ErrorOutput* ErrorManager::GetCategoryOutput(i32 id) const { return Valid(id) ? categories_[id].output : nullptr; }

// True means the lock stays held until EndReport. Another thread waits at Enter, while a nested
// report on the same thread passes the re-entrant lock, finds reporting_ set and is refused.
bool ErrorManager::BeginReport() {
  lock_.Enter();
  if (reporting_) {
    lock_.Leave();
    return false;
  }
  reporting_ = 1;
  return true;
}

void ErrorManager::EndReport() {
  reporting_ = 0;
  lock_.Leave();
}

namespace {
// Exit-time destruction takes this manager's lock, so it is left before the
// process ends; the report stays marked so nothing else is shown meanwhile.
[[noreturn]] void EndProcess(CriticalSection& lock) {
  lock.Leave();
  std::exit(-1);
}
}  // namespace

u32 ErrorManager::Fatal(i32 category, const char* message, const char* file, u32 line) {
  if (!BeginReport()) return kAnswerIgnore;
  if (!Valid(category)) category = kCategoryDefault;

  // The message may be the shared buffer itself, so the report has its own.
  char text[kMessageSize];
  plat::Format(text, sizeof(text),
               "\nFatal Error\n\nMessage: %s\n\nFilename: %s\nLineNo: %u\n\nDo you want to debug ?\n",
               message ? message : "None", file ? file : "", line);
  if (ErrorOutput* out = categories_[category].output) out->Write(text);

  u32 answer = MessageBox(kMessageBoxFatal, "Error", text);
  // No ends the process here; any other answer goes back to the caller, and ReportFatal breaks
  // into the debugger on Yes.
  if (answer == kAnswerNo) EndProcess(lock_);
  EndReport();
  return answer;
}

u32 ErrorManager::Warning(i32 category, i32* doNotShow, const char* message, const char* file, u32 line) {
  if (!BeginReport()) return kAnswerIgnore;
  if (!Valid(category)) category = kCategoryDefault;

  char text[kMessageSize];
  char number[16];
  plat::Format(number, sizeof(number), "%u", line);
  const char* parts[] = {message ? message : "", "\n\nFilename: ", file ? file : "", "\nLineNo: ",
                         number, "\n\nPress 'Retry' to debug\n"};
  size_t used = 0;
  text[0] = 0;
  for (const char* part : parts) used += plat::CopyString(text + used, sizeof(text) - used, part);
  // The output gets the text even when doNotShow suppresses the message box.
  if (ErrorOutput* out = categories_[category].output) out->Write(text);

  u32 answer = kAnswerIgnore;
  if (!(doNotShow && *doNotShow)) {
    answer = MessageBox(kMessageBoxWarning, "Warning", text);
    if (answer == kAnswerAbort) EndProcess(lock_);
    // Ignore brings up a second box, whose answer replaces the first as the return value. A No
    // there sets the caller's flag, which silences the boxes of later calls that pass it.
    if (answer == kAnswerIgnore) {
      answer = MessageBox(kMessageBoxSeeAgain, "Warning",
                          "Do you want to see again any new occurence of this warning ?");
      if (answer == kAnswerNo && doNotShow) *doNotShow = 1;
    }
  }
  EndReport();
  return answer;
}

void BreakIntoDebugger() {
  // A tracer shows in the process status; without one SIGTRAP would kill us.
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof(line), f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // The number follows the 10 characters of the label, and strtol skips the blanks between
      // them; 0 means that no tracer is attached.
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  if (tracer != 0) std::raise(SIGTRAP);
}

void ReportFatal(i32 category, const char* file, u32 line, const char* format, ...) {
  ErrorManager* em = ErrorManager::GetInstance();
  u32 answer = 0;
  if (em) {
    // The lock spans formatting and report because message points into the shared buffer.
    em->Lock();
    va_list args;
    va_start(args, format);
    char* message = em->FormatV(format, args);
    va_end(args);
    answer = em->Fatal(category, message, file, line);
    em->Unlock();
  }
  if (answer == kAnswerYes) BreakIntoDebugger();
  // The process ends whatever the answer was, and also when there is no manager.
  std::exit(-1);
}

u32 ReportWarning(i32 category, i32* doNotShow, const char* file, u32 line, const char* format, ...) {
  ErrorManager* em = ErrorManager::GetInstance();
  if (!em) return kAnswerIgnore;
  em->Lock();
  va_list args;
  va_start(args, format);
  char* message = em->FormatV(format, args);
  va_end(args);
  u32 answer = em->Warning(category, doNotShow, message, file, line);
  em->Unlock();
  // The manager is unlocked before this point, so a stop in the debugger does not keep this call's
  // lock.
  if (answer == kAnswerRetry) BreakIntoDebugger();
  return answer;
}

}  // namespace zor
