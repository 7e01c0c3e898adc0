/*
 * Maps virtual paths onto file devices through roots_, a vector kept sorted by root name so that a
 * path's root is found by binary search. Resolve makes a path absolute with the current directory,
 * finds its root and hands the remainder to the root's device, with an alias putting its resolved
 * target in front. Opening, existence tests and folder creation go through Resolve first. A device
 * root has to be mounted before an alias that points below it. The lock is recursive because
 * locked methods call each other, as Open calls Resolve.
 */
#include "base/file/file_manager.h"

#include <cstring>

#include "base/file/file_exception.h"
#include "base/file/disk_cache.h"
#include "base/file/file_memory.h"
#include "base/system/singleton.h"
#include "base/file/win32_file_device.h"
#include "platform/crt.h"
#include "platform/path.h"

namespace zor {

namespace {

// Compares a path with a root name over the root name's length, as signed
// 8-bit characters: a path starting with the name compares equal to it.
int CompareRoot(const std::string& root, const char* path) {
  for (size_t i = 0; i < root.size(); ++i) {
    signed char a = static_cast<signed char>(root[i]);
    signed char b = static_cast<signed char>(path[i]);
    // A path that ends early differs here, its 0 meeting a character of the name: "/disks" against
    // "/disks/" gives 1, so a root is not matched without its closing slash.
    if (a != b) return a < b ? -1 : 1;
    if (b == 0) break;
  }
  return 0;
}

// Lower-case mapping of native paths: A-Z and the Latin-1 capitals.
char LowerNative(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Adding 0x20 turns 'A' (0x41) into 0x61 and 0xC0 into 0xE0; 0xD0, 0xD7 and 0xDE lie outside the
  // ranges and stay as they are.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xCF) || (u >= 0xD1 && u <= 0xD6) || (u >= 0xD8 && u <= 0xDD))
    return static_cast<char>(u + 0x20);
  return c;
}

// The native form of a folder of this machine as the file manager sees it:
// the one file system is drive c:.
std::string DriveForm(const std::string& native) {
  // "/opt/game" becomes "c:/opt/game", which NativeToVirtual can then turn into "/c/opt/game".
  if (!native.empty() && native[0] == '/') return "c:" + native;
  return native;
}

}  // namespace

FileManager* FileManager::GetInstance() { return Singleton<FileManager, DefaultAllocatorStorage>::GetInstance(); }

FileManager::FileManager(NoRoots) { std::strcpy(currentDirectory_, "/?/"); }

FileManager::FileManager() {
  // Until a folder is set, a relative name expands to "/?/name", which none of the default roots
  // serves.
  std::strcpy(currentDirectory_, "/?/");
  DiskCache* cache = DiskCache::GetInstance();
  // The cache needs its default layout before MountDefaults runs, because a Win32FileDevice copies
  // the block size when it is constructed.
  if (cache->TotalSize() != DiskCache::kDefaultTotal || cache->BlockSize() != DiskCache::kDefaultBlockSize ||
      cache->BlockCount() == 0)
    cache->Configure(DiskCache::kDefaultTotal, DiskCache::kDefaultBlockSize);
  std::lock_guard<std::recursive_mutex> g(lock_);
  MountDefaults();
}

FileManager::~FileManager() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  roots_.clear();
}

void FileManager::MountDefaults() {
  Ref<VirtualRoot> existing;
  for (const char* name : {"/cdroms/", "/disks/"}) {
    // Looking first avoids building a device, and starting its worker thread, just to have Mount
    // refuse it.
    if (FindRoot(name, &existing) != kFmOk) Mount(name, new Win32FileDevice());
  }
  u32 mask = LogicalDriveMask();
  for (u32 i = 0; i < 32; ++i) {
    char letter = static_cast<char>('a' + i);
    char name[4] = {'/', letter, '/', 0};
    // Bit 0 stands for drive a: bit 2 gives the alias "/c/" for "/disks/c:/". A drive without its
    // bit loses an alias it had.
    if (mask & (1u << i)) {
      char target[16];
      plat::Format(target, sizeof target, "/disks/%c:/", letter);
      MountAlias(name, target);
    } else if (FindRoot(name, &existing) == kFmOk) {
      Unmount(name);
    }
  }

  // "/exedir/": the executable's folder.
  char folder[256];
  // This alias usually rests on another one: "/opt/game" ends up as "/c/opt/game/", so the drive
  // aliases must be mounted by now.
  std::string exe = DriveForm(plat::ExecutableDir());
  if (exe.empty() || exe.back() != '/') exe += '/';
  NativeToVirtual(exe.c_str(), folder, sizeof folder);
  MountAlias("/exedir/", folder);

  // The process's current directory.
  std::string cwd = plat::GetCurrentDir();
  if (!cwd.empty()) {
    char dir[256];
    // One byte is held back for the slash added below: at most 254 characters, the slash and the
    // terminator fill the 256 bytes.
    NativeToVirtual(DriveForm(cwd).c_str(), dir, sizeof dir - 1);
    size_t n = std::strlen(dir);
    if (n == 0 || dir[n - 1] != '/') {
      dir[n] = '/';
      dir[n + 1] = 0;
    }
    // A refused folder is no error here; the current directory then stays "/?/".
    SetCurrentDirectory(dir);
  }
}

int FileManager::FindServing(const char* path) const {
  // Lower bound by the root comparison, then a prefix test.
  size_t lo = 0, hi = roots_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (CompareRoot(roots_[mid]->Name(), path) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The search yields the first root not below the path, which may merely sort after it. With
  // "/c/", "/cdroms/", "/disks/" and "/exedir/" mounted, "/disks/c:/x" lands on index 2 and
  // passes, while "/exe/x" lands on "/exedir/" and fails.
  if (lo < roots_.size() && std::strncmp(roots_[lo]->Name().c_str(), path, roots_[lo]->Name().size()) == 0)
    return static_cast<int>(lo);
  return -1;
}

i32 FileManager::FindRoot(const char* name, Ref<VirtualRoot>* out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // The name may be a longer path; the answer is the root that serves it.
  int i = FindServing(name);
  if (i < 0) return kFmNotFound;
  if (out) *out = roots_[i];
  return kFmOk;
}

namespace {

// Inserts at the lower bound under the same comparison FindServing uses. Any other order would
// make its binary search miss roots.
void InsertSorted(std::vector<Ref<VirtualRoot>>& roots, VirtualRoot* root) {
  size_t lo = 0, hi = roots.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (CompareRoot(roots[mid]->Name(), root->Name().c_str()) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  roots.insert(roots.begin() + static_cast<std::ptrdiff_t>(lo), Ref<VirtualRoot>(root));
}

}  // namespace

i32 FileManager::Mount(const char* name, FileDevice* device) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  Ref<FileDevice> keep(device);  // a refused device is released here
  // A name below a mounted root counts as taken too: "/disks/x/" is refused while "/disks/" is
  // mounted.
  if (FindRoot(name, nullptr) == kFmOk) return kFmExists;
  InsertSorted(roots_, new DeviceRoot(name, device));
  return kFmOk;
}

i32 FileManager::MountAlias(const char* name, const char* target) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (FindRoot(name, nullptr) == kFmOk) return kFmExists;
  // The target is flattened down to its device root now, so Resolve never has to follow a chain of
  // aliases. For "/c/games/" the serving alias "/c/" holds "c:/" and the rest is "games/", giving
  // "c:/games/".
  int i = FindServing(target);
  if (i < 0) return kFmNoTarget;
  VirtualRoot* serving = roots_[i].get();
  const char* rest = target + serving->Name().size();
  std::string resolved;
  DeviceRoot* deviceRoot;
  if (serving->Kind() == VirtualRoot::kDevice) {
    resolved = rest;
    deviceRoot = static_cast<DeviceRoot*>(serving);
  } else {
    auto* alias = static_cast<AliasRoot*>(serving);
    resolved = alias->ResolvedTarget() + rest;
    deviceRoot = alias->GetDeviceRoot();
  }
  InsertSorted(roots_, new AliasRoot(name, target, deviceRoot, resolved));
  return kFmOk;
}

i32 FileManager::Unmount(const char* name) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  int i = FindServing(name);
  if (i < 0) return kFmNotFound;
  // Aliases hold their own reference to their device root, so they go on resolving after it leaves
  // the table.
  roots_.erase(roots_.begin() + i);
  return kFmOk;
}

// Rewrites the caller's buffer in place, so path must be writable; callers with a const path pass
// a copy.
i32 FileManager::Resolve(char* path, FilePath& out) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (char* c = path; *c; ++c) {
    if (*c == '\\') *c = '/';
  }
  // Filled in before the lookup so that a failure still leaves the virtual path for the exception
  // text, with no device set.
  out.Clear();
  plat::CopyString(out.virtualPath, sizeof out.virtualPath, path);

  char absolute[256];
  if (path[0] == '/')
    plat::CopyString(absolute, sizeof absolute, path);
  else
    plat::Format(absolute, sizeof absolute, "%s%s", currentDirectory_, path);

  int i = FindServing(absolute);
  if (i < 0) return kFmUnresolved;
  VirtualRoot* root = roots_[i].get();
  // For "/c/data/a.txt" the root "/c/" leaves "data/a.txt", and its target "c:/" makes that
  // "c:/data/a.txt" inside the device.
  const char* rest = absolute + root->Name().size();
  if (root->Kind() == VirtualRoot::kDevice) {
    plat::CopyString(out.resolvedPath, sizeof out.resolvedPath, rest);
    out.device = static_cast<DeviceRoot*>(root)->Device();
  } else {
    auto* alias = static_cast<AliasRoot*>(root);
    plat::Format(out.resolvedPath, sizeof out.resolvedPath, "%s%s", alias->ResolvedTarget().c_str(), rest);
    out.device = alias->GetDeviceRoot()->Device();
  }
  return kFmOk;
}

// Unlike the existence tests, which answer false, an unresolved path throws here.
File* FileManager::Open(char* path, u32 flags) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  FilePath fp;
  if (Resolve(path, fp) != kFmOk)
    throw FileNotFoundException("Virtual path not found", fp, kFileErrorPathNotFound, 0);
  return fp.device->Open(fp, flags);
}

bool FileManager::FileExists(const char* path) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  char copy[256];
  plat::CopyString(copy, sizeof copy, path);
  FilePath fp;
  if (Resolve(copy, fp) != kFmOk) return false;
  return fp.device->FileExists(fp);
}

bool FileManager::DirectoryExists(const char* path) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  char copy[256];
  plat::CopyString(copy, sizeof copy, path);
  FilePath fp;
  if (Resolve(copy, fp) != kFmOk) return false;
  return fp.device->DirectoryExists(fp);
}

// Resolve puts this text directly in front of relative names, so the path should be absolute and
// end with a slash. On failure the old directory is kept.
i32 FileManager::SetCurrentDirectory(const char* path) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  char copy[256];
  plat::CopyString(copy, sizeof copy, path);
  if (!DirectoryExists(copy)) return kFmUnresolved;
  plat::CopyString(currentDirectory_, sizeof currentDirectory_, copy);
  return kFmOk;
}

void FileManager::CreateOne(const char* path) {
  char copy[256];
  plat::CopyString(copy, sizeof copy, path);
  // An existing folder is accepted silently. An unresolved path also answers false here and then
  // throws below.
  if (DirectoryExists(copy)) return;
  FilePath fp;
  if (Resolve(copy, fp) != kFmOk)
    throw FileNotFoundException("Virtual path not found", fp, kFileErrorVirtualPathNotFound, 0);
  fp.device->CreateDirectory(fp);
}

void FileManager::CreateDirectory(char* path, bool recursive) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!recursive) {
    CreateOne(path);
    return;
  }
  for (char* c = path; *c; ++c) {
    if (*c == '\\') *c = '/';
  }
  size_t len = std::strlen(path);
  // Starting at 1 skips the leading slash. "/c/a/b/" visits "/c/", "/c/a/" and "/c/a/b/"; a last
  // part without a closing slash is not created.
  for (size_t i = 1; i < len; ++i) {
    if (path[i] != '/') continue;
    char prefix[256];
    // The size i + 2 covers the i + 1 characters up to and including the slash, plus the
    // terminator.
    plat::CopyString(prefix, i + 2 < sizeof prefix ? i + 2 : sizeof prefix, path);
    CreateOne(prefix);
  }
}

void FileManager::NativeToVirtual(const char* native, char* buffer, u32 size) {
  if (size == 0) return;
  char tmp[512];
  u32 n = 0;
  // Stops at the end of the input, the caller's size or the size of tmp, whichever comes first,
  // leaving room for the terminator.
  while (native[n] && n + 1 < size && n + 1 < sizeof tmp) {
    char c = LowerNative(native[n]);
    tmp[n] = c == '\\' ? '/' : c;
    ++n;
  }
  tmp[n] = 0;
  if (n >= 2 && tmp[1] == ':') {
    // "c:/games" -> "/c/games"
    char out[514];
    // "c:" and "/c" are equally long, so the swap cannot make the text outgrow the caller's
    // buffer.
    plat::Format(out, sizeof out, "/%c%s", tmp[0], tmp + 2);
    plat::CopyString(buffer, size, out);
  } else {
    plat::CopyString(buffer, size, tmp);
  }
}

// The pointer is borrowed: the caller gets no reference that would keep the device alive after an
// unmount.
FileDevice* FileManager::DeviceOf(const char* rootName) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  int i = FindServing(rootName);
  if (i < 0) return nullptr;
  VirtualRoot* root = roots_[i].get();
  if (root->Kind() == VirtualRoot::kDevice) return static_cast<DeviceRoot*>(root)->Device();
  return static_cast<AliasRoot*>(root)->GetDeviceRoot()->Device();
}

// ---------------------------------------------------------------- FilePath

FilePath::FilePath(const char* path) { plat::CopyString(virtualPath, sizeof virtualPath, path ? path : ""); }

// Defined here, where FileDevice is a complete type; the header only declares it.
FilePath::~FilePath() = default;

FilePath::FilePath(const FilePath& o) : device(o.device) {
  std::memcpy(virtualPath, o.virtualPath, sizeof virtualPath);
  std::memcpy(resolvedPath, o.resolvedPath, sizeof resolvedPath);
}

FilePath& FilePath::operator=(const FilePath& o) {
  if (this != &o) {
    std::memcpy(virtualPath, o.virtualPath, sizeof virtualPath);
    std::memcpy(resolvedPath, o.resolvedPath, sizeof resolvedPath);
    device = o.device;
  }
  return *this;
}

// Zeroing the first character empties each string; the bytes behind it remain, so the buffers are
// to be read as C strings.
void FilePath::Clear() {
  virtualPath[0] = 0;
  resolvedPath[0] = 0;
  device.reset();
}

}  // namespace zor
