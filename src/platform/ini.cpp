/*
 * Looks up values in INI text, lists its section names and sets single keys. No state is kept
 * between calls: the file is split into lines afresh, and the same small parsers tell section
 * headers from key lines for both reading and writing. Callers test for a header first, so a line
 * such as "[a=b]" is never taken as a key. A write edits the line list in memory, then puts a
 * complete new file in place of the old one, so untouched lines keep their text and line ends.
 */
#include "platform/ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/path.h"

namespace plat {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The length test comes first because the comparison stops after a.size() characters; without it
// "vol" would match "volume".
bool SameName(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && StrNICmp(a.c_str(), b, a.size()) == 0;
}

// One line of the file, with its end kept as it was.
struct Line {
  std::string text;  // without the line end
  std::string end;   // "\n", "\r\n" or "" for a last line without one
};

bool ReadLines(const std::string& path, std::vector<Line>* lines) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  std::fclose(f);
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    Line l;
    if (nl == std::string::npos) {
      l.text = data.substr(pos);
      pos = data.size();
    } else {
      l.text = data.substr(pos, nl - pos);
      l.end = "\n";
      pos = nl + 1;
    }
    // Only a '\r' directly before '\n' belongs to the line end. One at the end of an unterminated
    // last line stays in the text.
    if (!l.end.empty() && !l.text.empty() && l.text.back() == '\r') {
      l.text.pop_back();
      l.end = "\r\n";
    }
    lines->push_back(std::move(l));
  }
  return true;
}

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& text, std::string* name) {
  std::string t = Trim(text);
  if (t.empty() || t[0] != '[') return false;
  // A missing ']' is tolerated: the name then runs to the end of the line. Text after the bracket
  // is ignored, so "[ video ] x" gives "video".
  size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// The key and value of a "key=value" line, or false (comments, blank lines).
bool KeyOf(const std::string& text, std::string* key, std::string* value) {
  std::string t = Trim(text);
  if (t.empty() || t[0] == ';') return false;
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return true;
}

// Strips one matching pair of quotes, which lets a value keep outer blanks that Trim would remove.
// A lone quote character is left alone.
std::string Unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Cuts the text to fit and always terminates it: "hello" with size 4 gives "hel" and returns 3.
// The result does not count the zero.
u32 CopyOut(const std::string& s, char* out, u32 size) {
  if (!out || size == 0) return 0;
  u32 n = static_cast<u32>(std::min<size_t>(s.size(), size - 1));
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  // A value holding a zero byte ends there, as it would for the caller.
  return static_cast<u32>(std::strlen(out));
}

}  // namespace

u32 IniGetString(const char* section, const char* key, const char* defaultValue, char* out, u32 size,
                 const char* file) {
  std::string def = defaultValue ? defaultValue : "";
  if (!section || !key || !file) return CopyOut(def, out, size);
  std::vector<Line> lines;
  if (!ReadLines(ResolvePath(file), &lines)) return CopyOut(def, out, size);
  bool inSection = false, sectionSeen = false;
  for (const Line& l : lines) {
    std::string name, k, v;
    if (SectionOf(l.text, &name)) {
      // Only the first section of that name is searched.
      if (sectionSeen) break;
      inSection = SameName(name, section);
      if (inSection) sectionSeen = true;
      continue;
    }
    // The first matching key wins. Only values from the file are unquoted; the default is copied
    // as given.
    if (inSection && KeyOf(l.text, &k, &v) && SameName(k, key)) return CopyOut(Unquote(v), out, size);
  }
  return CopyOut(def, out, size);
}

// Fills `out` with zero-terminated names and one more zero after the last. The result counts the
// zero after each complete name but not the final one.
u32 IniGetSectionNames(char* out, u32 size, const char* file) {
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (size == 1) return 0;
  std::vector<Line> lines;
  if (!file || !ReadLines(ResolvePath(file), &lines)) {
    out[1 < size ? 1 : 0] = 0;
    return 0;
  }
  u32 used = 0;
  for (const Line& l : lines) {
    std::string name;
    if (!SectionOf(l.text, &name)) continue;
    name = name.substr(0, std::strlen(name.c_str()));
    // Room for the name, its zero and the list's final zero.
    if (u64{used} + name.size() + 2 > size) {
      // Fills what is left with a cut name and two zeros. With size 10, "video" takes 6 bytes,
      // then "audio" has room for 2: "au" is stored and 8 is returned.
      u32 room = size - used >= 2 ? size - used - 2 : 0;
      std::memcpy(out + used, name.data(), room);
      used += room;
      out[used] = 0;
      out[used + 1 < size ? used + 1 : used] = 0;
      return used;
    }
    std::memcpy(out + used, name.data(), name.size());
    used += static_cast<u32>(name.size());
    out[used++] = 0;
  }
  out[used] = 0;
  return used > 0 ? used : 0;
}

bool IniWriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !key || !value || !file) return false;
  std::string path = ResolvePath(file);
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  // The rename below needs no write permission on the old file itself, so a read-only file has to
  // be refused here.
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) return false;

  std::vector<Line> lines;
  if (exists && !ReadLines(path, &lines)) return false;
  const std::string newLine = std::string(Trim(key)) + "=" + value;

  // lastInSection is the header or the last key line seen in the section, so a new key lands
  // before trailing blank lines and comments. With "[a]", "x=1", "", "[b]" it is 1 and the key is
  // inserted at index 2.
  i64 sectionAt = -1, lastInSection = -1, keyAt = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionOf(lines[i].text, &name)) {
      if (sectionAt >= 0) break;
      if (SameName(name, section)) sectionAt = lastInSection = static_cast<i64>(i);
      continue;
    }
    if (sectionAt < 0) continue;
    if (KeyOf(lines[i].text, &k, &v)) {
      lastInSection = static_cast<i64>(i);
      if (SameName(k, key)) {
        keyAt = static_cast<i64>(i);
        break;
      }
    }
  }
  // New lines follow the style of the first line; an empty or new file gets "\r\n".
  std::string eol = lines.empty() || lines[0].end.empty() ? "\r\n" : lines[0].end;
  if (keyAt >= 0) {
    lines[keyAt].text = newLine;
  } else if (sectionAt >= 0) {
    // Without an end on this line, the inserted key would be joined to it.
    if (lines[lastInSection].end.empty()) lines[lastInSection].end = eol;
    lines.insert(lines.begin() + lastInSection + 1, Line{newLine, eol});
  } else {
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
    lines.push_back(Line{"[" + std::string(section) + "]", eol});
    lines.push_back(Line{newLine, eol});
  }

  // Being in the same directory keeps the temporary file on the same file system, which rename
  // requires.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  for (const Line& l : lines) {
    ok = ok && std::fwrite(l.text.data(), 1, l.text.size(), f) == l.text.size();
    ok = ok && std::fwrite(l.end.data(), 1, l.end.size(), f) == l.end.size();
  }
  // The calls stand before `ok` so that they run even after a failed write. Buffered data may only
  // fail to reach the disk here.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // The new file was created with default permissions, so the old mode is carried over; `st` is
  // filled only when the file existed.
  if (ok && exists) ::chmod(tmp.c_str(), st.st_mode & 07777);
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace plat
