/*
 * Maps Windows-style paths onto a case-sensitive file system and answers simple questions about
 * folders and files. ResolvePath does the main work, and SetCurrentDir and FileExists pass their
 * argument through it first.
 */
#include "platform/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/crt.h"

namespace plat {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
  return lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name matches name ignoring case; empty if none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (StrICmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

// Rebuilds the path one component at a time, replacing each with its spelling on disk. With
// /data/a.txt on disk and no other spelling, "C:\Data\A.TXT" gives "/data/a.txt".
std::string ResolvePath(const std::string& in) {
  std::string path = in;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // A drive letter names the root of the one file system.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path = path.substr(2);
    // Even a drive-relative path is taken from the root: "C:foo" becomes "/foo", and "C:" becomes
    // "/".
    if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  }
  if (path.empty()) return path;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    // "/a/b/" splits into "", "a", "b" and "". The leading empty part is skipped below, and the
    // last one marks the trailing separator.
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }

  bool absolute = path[0] == '/';
  std::string out = absolute ? "/" : "";
  bool onDisk = true;  // every component so far exists
  bool first = true;
  for (size_t i = absolute ? 1 : 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    // Empty parts in the middle are dropped, so "a//b/" comes out as "a/b/".
    if (part.empty()) {
      if (last && !first) out += '/';  // keep a trailing separator
      continue;
    }
    std::string name = part;
    if (onDisk && part != "." && part != "..") {
      std::string here = out.empty() ? "." : out;
      std::string joined = out;
      if (!joined.empty() && joined.back() != '/') joined += '/';
      // The exact spelling is tried first, so it wins over entries that differ only in case and
      // saves a folder scan.
      if (!Exists(joined + part)) {
        std::string match = FindNoCase(here, part);
        if (match.empty()) {
          // From here the remaining parts are copied as given, which lets the path of a file yet
          // to be created pass through.
          onDisk = false;
        } else {
          name = match;
        }
      }
    }
    if (!first && out.back() != '/') out += '/';
    out += name;
    first = false;
  }
  return out;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = 0;
  std::string p(buf);
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string GetCurrentDir() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

bool SetCurrentDir(const std::string& dir) { return chdir(ResolvePath(dir).c_str()) == 0; }

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a regular file counts, while a folder does not.
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace plat
