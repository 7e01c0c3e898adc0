// File access of the profile and save files: Windows-style paths resolved by
// the platform layer, whole reads and writes.
#pragma once
#include "platform/types.h"

namespace pchd {

// -1 when the file cannot be opened.
int OpenForRead(const char* path);
// Creates or truncates; -1 (errno set) when that fails. A file without any
// write permission bit is read-only (errno EACCES) and left as it is.
int CreateForWrite(const char* path);
// Reads up to length bytes: the count read, short at the end of the file;
// -1 when reading fails.
i64 ReadAll(int file, void* destination, u32 length);
// True when every byte was written.
bool WriteAll(int file, const void* source, u32 length);

}  // namespace pchd
