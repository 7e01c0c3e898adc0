// File names as the engine writes them, on a case-sensitive file system.
//
// Data and texts name files Windows-style: '\' separators, any letter case,
// sometimes a drive or a leading '\' for the drive's root. ResolvePath maps the
// separators and matches every component case-insensitively against what is
// really on disk, keeping the real names' case. Components that do not exist
// (yet) are kept as written, so a path for a new file resolves too.
#pragma once
#include <string>

namespace plat {

std::string ResolvePath(const std::string& path);

// The folder of the running executable, without a trailing '/'.
std::string ExecutableDir();

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);

bool FileExists(const std::string& path);  // resolves first; regular files only

}  // namespace plat
