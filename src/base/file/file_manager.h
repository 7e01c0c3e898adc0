// Virtual paths: device roots ("/disks/") served by a file device and alias
// roots ("/c/", "/exedir/") that stand for a folder below another root.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "base/file/counted.h"
#include "base/file/file_device.h"
#include "base/file/file_path.h"
#include "platform/types.h"

namespace zor {

class VirtualRoot : public CountedObject {
 public:
  static constexpr u32 kAlias = 0;
  static constexpr u32 kDevice = 1;
  VirtualRoot(const char* name, u32 kind) : name_(name), kind_(kind) {}
  const std::string& Name() const { return name_; }
  u32 Kind() const { return kind_; }

 private:
  std::string name_;  // ends with a slash
  u32 kind_;
};

class DeviceRoot : public VirtualRoot {
 public:
  DeviceRoot(const char* name, FileDevice* device) : VirtualRoot(name, kDevice), device_(device) {}
  FileDevice* Device() const { return device_.get(); }

 private:
  Ref<FileDevice> device_;
};

class AliasRoot : public VirtualRoot {
 public:
  AliasRoot(const char* name, const char* target, DeviceRoot* deviceRoot, const std::string& resolvedTarget)
      : VirtualRoot(name, kAlias), target_(target), resolvedTarget_(resolvedTarget), deviceRoot_(deviceRoot) {}
  const std::string& Target() const { return target_; }
  const std::string& ResolvedTarget() const { return resolvedTarget_; }
  DeviceRoot* GetDeviceRoot() const { return deviceRoot_.get(); }

 private:
  std::string target_;
  std::string resolvedTarget_;
  Ref<DeviceRoot> deviceRoot_;
};

// Answers of the file manager's queries.
constexpr i32 kFmOk = 0;
constexpr i32 kFmExists = 2;
constexpr i32 kFmNotFound = 3;
constexpr i32 kFmNoTarget = 4;
constexpr i32 kFmUnresolved = 5;

class FileManager {
 public:
  static constexpr const char kSingletonName[] = "FileManager";
  // The process-wide file manager, created on first use.
  static FileManager* GetInstance();

  // Mounts the default roots ("/cdroms/", "/disks/", the drives, "/exedir/")
  // and takes the process's current directory.
  FileManager();
  // An empty manager, for callers that mount their own roots.
  struct NoRoots {};
  explicit FileManager(NoRoots);
  ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  i32 FindRoot(const char* name, Ref<VirtualRoot>* out);
  i32 Mount(const char* name, FileDevice* device);
  i32 MountAlias(const char* name, const char* target);
  i32 Unmount(const char* name);
  i32 Resolve(char* path, FilePath& out);
  File* Open(char* path, u32 flags);
  bool FileExists(const char* path);
  bool DirectoryExists(const char* path);
  i32 SetCurrentDirectory(const char* path);
  const char* CurrentDirectory() const { return currentDirectory_; }
  void CreateDirectory(char* path, bool recursive);
  static void NativeToVirtual(const char* native, char* buffer, u32 size);

  // The device serving a virtual root (null when the root is not mounted).
  FileDevice* DeviceOf(const char* rootName);
  u32 RootCount() const { return static_cast<u32>(roots_.size()); }

 private:
  void MountDefaults();
  // Index of the root serving path, or -1.
  int FindServing(const char* path) const;
  void CreateOne(const char* path);

  char currentDirectory_[256];
  std::vector<Ref<VirtualRoot>> roots_;
  std::recursive_mutex lock_;
};

}  // namespace zor
