// Profile (INI) files with the original system's rules: section and key
// names compare without regard to case, blanks around names and values are
// trimmed, one pair of quotes around a value is removed, lines starting
// with ';' are comments, and the first matching section and key win.
// Copies into the caller's buffer are cut to size - 1 characters.
//
// A write replaces the value in place, or appends the key to its section,
// or the section to the file, creating the file when needed; every other
// line is kept as it was. The new text goes to a temporary file that then
// replaces the old one. A file without any write permission bit counts as
// read-only and is never written.
#pragma once
#include "platform/types.h"

namespace plat {

// The value of key in section (the default, or "", when missing), cut to
// size - 1 characters. Returns the characters stored.
u32 IniGetString(const char* section, const char* key, const char* defaultValue, char* out, u32 size,
                 const char* file);
// The section names, each terminated, the list ending with one more zero;
// a list that does not fit is cut (still ending with two zeros). Returns
// the characters stored without the final zero.
u32 IniGetSectionNames(char* out, u32 size, const char* file);
// Writes key = value into section. False when the file cannot be written.
bool IniWriteString(const char* section, const char* key, const char* value, const char* file);

}  // namespace plat
