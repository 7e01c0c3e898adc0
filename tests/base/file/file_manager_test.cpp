/*
 * Exercises how FileManager resolves, mounts, opens and creates paths, and how it reports errors,
 * using real files in a temporary folder. The fixture starts a manager without roots, mounts one
 * device at /disks/ and puts the alias /c/ on its drive c:, so the native path /tmp/x is reached
 * as /c/tmp/x and resolves to c:/tmp/x. Fixture tests prepare and check files natively through the
 * test helpers and use the manager for the operation under test. The later tests need no fixture:
 * they build the default manager, the singleton or the exceptions directly.
 */
#include "base/file/file_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/file/disk_cache.h"
#include "base/file/file_exception.h"
#include "base/file/win32_file_device.h"
#include "platform/path.h"
#include "support/temp_dir.h"

namespace file_manager_test {

namespace {

using zor::FileManager;
using zor::FilePath;

// Virtual form of a native folder of this machine (drive c: is "/").
std::string Virtual(const std::string& native) { return "/c" + native; }

// Members are destroyed in reverse order, so the manager is gone before the temporary folder it
// worked in.
class FileManagerTest : public ::testing::Test {
 protected:
  // The order of the two mounts matters: an alias is refused with kFmNoTarget unless its target
  // already lies under a mounted root.
  FileManagerTest() : fm_(FileManager::NoRoots{}) {
    // The fixture never deletes this device. The pointer is kept to compare with the device that a
    // path resolves to.
    disks_ = new zor::Win32FileDevice();
    EXPECT_EQ(fm_.Mount("/disks/", disks_), zor::kFmOk);
    EXPECT_EQ(fm_.MountAlias("/c/", "/disks/c:/"), zor::kFmOk);
    // Ends with a slash so that tests can append a name: the folder /tmp/t gives /c/tmp/t/.
    base_ = Virtual(dir_.path()) + "/";
  }

  // Taking the path by value gives the manager a writable buffer, while the caller's string keeps
  // its backslashes whatever happens to the copy.
  i32 Resolve(std::string path, FilePath& out) { return fm_.Resolve(path.data(), out); }

  test::TempDir dir_;
  FileManager fm_;
  zor::Win32FileDevice* disks_;
  std::string base_;
};

// Resolution works on the text of the path, so the files named in the table are not created. Only
// the current directory has to exist.
TEST_F(FileManagerTest, ResolvesAbsoluteRelativeAndAliasedPaths) {
  ASSERT_EQ(fm_.MountAlias("/exedir/", "/c/games/demo/"), zor::kFmOk);
  // The file is written for the sake of its folder, because SetCurrentDirectory refuses a folder
  // that is missing.
  test::WriteFile(dir_ / "games/keep", "");
  std::string games = base_ + "games/";
  ASSERT_EQ(fm_.SetCurrentDirectory(games.c_str()), zor::kFmOk);
  std::string gamesResolved = "c:" + dir_.path() + "/games/";

  // The path /exedir/data/a.bin goes through two aliases: /exedir/ leads to /c/games/demo/, and
  // /c/ leads to /disks/c:/, which leaves c:/games/demo/data/a.bin for the device. A path directly
  // under /disks/ passes through no alias, so its rest reaches the device without a drive.
  struct Case {
    std::string path;
    i32 result;
    std::string resolved;
  } cases[] = {
      {"/c/games/x.bin", zor::kFmOk, "c:/games/x.bin"},
      {"\\c\\games\\x.bin", zor::kFmOk, "c:/games/x.bin"},
      {"/exedir/data/a.bin", zor::kFmOk, "c:/games/demo/data/a.bin"},
      {"data\\x.bin", zor::kFmOk, gamesResolved + "data/x.bin"},
      {"/disks/raw.bin", zor::kFmOk, "raw.bin"},
      {"/nowhere/a", zor::kFmUnresolved, ""},
  };
  for (const Case& c : cases) {
    FilePath out;
    EXPECT_EQ(Resolve(c.path, out), c.result) << c.path;
    EXPECT_STREQ(out.resolvedPath, c.resolved.c_str()) << c.path;
    if (c.result == zor::kFmOk) {
      EXPECT_EQ(out.device.get(), disks_) << c.path;
    }
    // The virtual path is the path as given, with slashes.
    std::string slashed = c.path;
    for (char& ch : slashed) ch = ch == '\\' ? '/' : ch;
    EXPECT_STREQ(out.virtualPath, slashed.c_str());
  }
}

// A name already in use gives kFmExists for devices and aliases alike, and an alias whose target
// matches no root gives kFmNoTarget.
TEST_F(FileManagerTest, MountingAndUnmounting) {
  EXPECT_EQ(fm_.Mount("/disks/", new zor::Win32FileDevice()), zor::kFmExists);
  EXPECT_EQ(fm_.MountAlias("/c/", "/disks/c:/"), zor::kFmExists);
  EXPECT_EQ(fm_.MountAlias("/x/", "/nowhere/x/"), zor::kFmNoTarget);
  // An alias of an alias resolves straight onto the device root.
  EXPECT_EQ(fm_.MountAlias("/games/", "/c/games/"), zor::kFmOk);
  FilePath out;
  EXPECT_EQ(Resolve("/games/a", out), zor::kFmOk);
  EXPECT_STREQ(out.resolvedPath, "c:/games/a");
  zor::Ref<zor::VirtualRoot> root;
  // Asserted rather than expected, since root is dereferenced below.
  ASSERT_EQ(fm_.FindRoot("/games/", &root), zor::kFmOk);
  EXPECT_EQ(root->Kind(), zor::VirtualRoot::kAlias);
  // The downcast relies on the kind being kAlias. The device root is /disks/ and not /c/, so the
  // chain of aliases is followed to its end.
  EXPECT_EQ(static_cast<zor::AliasRoot*>(root.get())->GetDeviceRoot()->Name(), "/disks/");
  EXPECT_EQ(fm_.Unmount("/games/"), zor::kFmOk);
  EXPECT_EQ(fm_.Unmount("/games/"), zor::kFmNotFound);
  // This also requires that a lookup which finds nothing leaves a null out pointer alone.
  EXPECT_EQ(fm_.FindRoot("/games/", nullptr), zor::kFmNotFound);
}

// The starting directory /?/ lies under no mounted root, so relative paths fail until a real one
// is set. With /c/ as the current directory, games/data/x.bin is taken as /c/games/data/x.bin.
TEST_F(FileManagerTest, RelativePathsNeedACurrentDirectory) {
  EXPECT_STREQ(fm_.CurrentDirectory(), "/?/");
  FilePath out;
  EXPECT_EQ(Resolve("data/x.bin", out), zor::kFmUnresolved);
  // A missing folder is refused and the old directory kept.
  EXPECT_EQ(fm_.SetCurrentDirectory((base_ + "missing/").c_str()), zor::kFmUnresolved);
  EXPECT_STREQ(fm_.CurrentDirectory(), "/?/");
  EXPECT_EQ(fm_.SetCurrentDirectory("/c/"), zor::kFmOk);
  EXPECT_EQ(Resolve("games/data/x.bin", out), zor::kFmOk);
  EXPECT_STREQ(out.resolvedPath, "c:/games/data/x.bin");
}

TEST_F(FileManagerTest, UnresolvedOpenThrowsVirtualPathNotFound) {
  std::string path = "/nowhere/a";
  try {
    fm_.Open(path.data(), zor::kOpenRead);
    FAIL() << "no exception";
  } catch (const zor::FileNotFoundException& e) {
    EXPECT_STREQ(e.GetText(), "Virtual path not found - Virtual Path: /nowhere/a");
    // Kind 2 is shared with the device's "Path not found". The system error tells them apart: it
    // is 0 here, because the path failed before any device was asked, and 3 there.
    EXPECT_EQ(e.GetKind(), 2u);
    EXPECT_EQ(e.GetSystemError(), 0u);
  }
  // The two queries answer false for an unresolved path, where Open throws.
  EXPECT_FALSE(fm_.FileExists(path.data()));
  EXPECT_FALSE(fm_.DirectoryExists(path.data()));
}

TEST_F(FileManagerTest, DeviceErrorsCarryTheirKindAndText) {
  test::WriteFile(dir_ / "there.bin", "abc");
  test::WriteFile(dir_ / "folder/keep", "");
  // Two cases differ just by the parent folder: missing.bin in an existing folder is system error
  // 2 and kind 1, while nofolder/missing.bin is system error 3 and kind 2. Flags of 0 ask for a
  // new file, so the existing there.bin gives 80.
  struct Case {
    std::string name;
    u32 flags;
    const char* text;
    u32 kind;
    u32 system;
  } cases[] = {
      {"missing.bin", zor::kOpenRead | zor::kOpenExisting, "File not found", 1, 2},
      {"nofolder/missing.bin", zor::kOpenRead, "Path not found", 2, 3},
      {"there.bin", 0 /* write, create new */, "File already exists", 0, 80},
      {"folder", zor::kOpenRead, "Access denied", 5, 5},
      {"nofolder/new.bin", zor::kOpenCreateAlways, "Path not found", 2, 3},
  };
  for (const Case& c : cases) {
    std::string path = base_ + c.name;
    try {
      // If the open succeeds after all, the unique_ptr releases the file, and ADD_FAILURE lets the
      // remaining cases run where FAIL would leave the test.
      std::unique_ptr<zor::File> f(fm_.Open(path.data(), c.flags));
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const zor::FileException& e) {
      EXPECT_EQ(std::string(e.GetText()), std::string(c.text) + " - Virtual Path: " + path) << c.name;
      EXPECT_EQ(e.GetKind(), c.kind) << c.name;
      EXPECT_EQ(e.GetSystemError(), c.system) << c.name;
      // The path was resolved before the open failed, so the exception's path names the device.
      EXPECT_EQ(e.GetPath().device.get(), disks_);
    }
  }
  // The derived kinds are caught by their own handlers.
  std::string path = base_ + "there.bin";
  // The loop above catches the base class and cannot tell the derived types apart. EXPECT_THROW
  // fails if a plain FileException is thrown.
  EXPECT_THROW(fm_.Open(path.data(), 0), zor::FileExistsException);
  path = base_ + "missing.bin";
  EXPECT_THROW(fm_.Open(path.data(), zor::kOpenRead), zor::FileNotFoundException);
}

// The folder and the file are both spelled in another case than on disk, and the separator is a
// backslash, so the name must be matched without regard to case even where the file system
// distinguishes it.
TEST_F(FileManagerTest, OpensCaseInsensitivelyAndReportsSize) {
  test::WriteFile(dir_ / "Data/File.BIN", "0123456789");
  std::string path = base_ + "DATA\\file.bin";
  std::unique_ptr<zor::File> f(fm_.Open(path.data(), zor::kOpenRead | zor::kOpenExisting));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetSize(), 10u);
  char buf[4] = {};
  EXPECT_EQ(f->ReadAt(6, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "6789");
  // The buffer already passed to Open is used again, so it must still name the file afterwards.
  EXPECT_TRUE(fm_.FileExists(path.data()));
}

// A file keeps its position after every transfer, so that transfers that
// follow one another need no seek; a transfer elsewhere moves it.
TEST_F(FileManagerTest, TransfersKeepTheFilePosition) {
  struct Step {
    u64 at;
    const char* bytes;  // written; for a read, the bytes it must give
    u32 size;           // bytes asked for
    u64 position;       // the file's position afterwards
  };
  // The first two writes follow one another and give abcde. The third jumps back and makes it
  // aXcde, leaving the position at 2, and the fourth continues there by writing c over c, so a
  // transfer at a wrong position would change the content.
  const Step writes[] = {{0, "abc", 3, 3}, {3, "de", 2, 5}, {1, "X", 1, 2}, {2, "c", 1, 3}};
  std::string path = base_ + "pos.bin";
  std::unique_ptr<zor::File> w(fm_.Open(path.data(), zor::kOpenCreateAlways));
  ASSERT_TRUE(w);
  for (const Step& st : writes) {
    SCOPED_TRACE(st.at);
    EXPECT_EQ(w->WriteAt(st.at, st.bytes, st.size), static_cast<i64>(st.size));
    EXPECT_EQ(w->Position(), st.position);
  }
  // The writer is released before the native read, so the check sees the finished file.
  w.reset();
  EXPECT_EQ(test::ReadFile(dir_ / "pos.bin"), "aXcde");

  test::WriteFile(dir_ / "digits.bin", "0123456789");
  // The third read asks for 5 bytes at offset 8 of a 10-byte file: it gives 2, and the position
  // becomes 10, not 13. The position moves by the bytes transferred, not by those requested.
  const Step reads[] = {{2, "234", 3, 5}, {5, "567", 3, 8}, {8, "89", 5, 10}, {0, "01", 2, 2}, {2, "2", 1, 3}};
  std::string digits = base_ + "digits.bin";
  std::unique_ptr<zor::File> r(fm_.Open(digits.data(), zor::kOpenRead | zor::kOpenExisting));
  ASSERT_TRUE(r);
  for (const Step& st : reads) {
    SCOPED_TRACE(st.at);
    char buf[8] = {};
    const std::string want = st.bytes;
    EXPECT_EQ(r->ReadAt(st.at, buf, st.size), static_cast<i64>(want.size()));
    EXPECT_EQ(std::string(buf, want.size()), want);
    EXPECT_EQ(r->Position(), st.position);
  }
}

// Without kOpenCreateFolders the missing parent would make this open fail with "Path not found",
// as kOpenCreateAlways does alone in the error cases above.
TEST_F(FileManagerTest, WritingWithFolderCreationMakesEveryLevel) {
  std::string path = base_ + "a/b/c/new.bin";
  std::unique_ptr<zor::File> f(fm_.Open(path.data(), zor::kOpenCreateFolders | zor::kOpenCreateAlways));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->WriteAt(0, "xyz", 3), 3);
  f.reset();
  EXPECT_EQ(test::ReadFile(dir_ / "a/b/c/new.bin"), "xyz");
  // SetSize cuts the file.
  f.reset(fm_.Open(path.data(), zor::kOpenAlways));
  // kOpenAlways kept the old content, so cutting xyz to one byte leaves x. Had the open emptied
  // the file, the x would be lost.
  f->SetSize(1);
  f.reset();
  EXPECT_EQ(test::ReadFile(dir_ / "a/b/c/new.bin"), "x");
}

TEST_F(FileManagerTest, CreatesFoldersRecursivelyOrOneAtATime) {
  std::string deep = base_ + "x/y/z/";
  // The parent x/y/ does not exist yet, and without recursion only the last level may be created.
  EXPECT_THROW(fm_.CreateDirectory(deep.data(), false), zor::FileNotFoundException);
  fm_.CreateDirectory(deep.data(), true);
  EXPECT_TRUE(test::PathExists(dir_ / "x/y/z"));
  EXPECT_TRUE(fm_.DirectoryExists(deep.data()));
  // Existing levels are left alone.
  fm_.CreateDirectory(deep.data(), true);
  std::string one = base_ + "x/w/";
  // Works without recursion because the recursive call above has already made x/.
  fm_.CreateDirectory(one.data(), false);
  EXPECT_TRUE(test::PathExists(dir_ / "x/w"));

  std::string nowhere = "/nowhere/a/";
  try {
    fm_.CreateDirectory(nowhere.data(), false);
    FAIL() << "no exception";
  } catch (const zor::FileNotFoundException& e) {
    EXPECT_STREQ(e.GetText(), "Virtual path not found - Virtual Path: /nowhere/a/");
    // The text is the same as for an unresolved Open, but the kind is 3 here and 2 there.
    EXPECT_EQ(e.GetKind(), 3u);
  }
}

TEST_F(FileManagerTest, DriveRootsAnswerFromTheDriveMask) {
  std::string c = "/c/";
  EXPECT_TRUE(fm_.DirectoryExists(c.data()));
  // Mounting needs the target to lie under a root, not the drive to exist, so the alias is
  // accepted while the folder query on it answers false.
  EXPECT_EQ(fm_.MountAlias("/q/", "/disks/q:/"), zor::kFmOk);
  std::string q = "/q/";
  EXPECT_FALSE(fm_.DirectoryExists(q.data()));
}

TEST(FileManagerNative, NativeToVirtual) {
  // The size counts the closing zero: with 6, /c/ga is 5 characters plus the zero. Lower case
  // covers Latin-1 letters too, so 0xC0 becomes 0xE0, but 0xD7 is the multiplication sign and
  // stays. A path without a drive gets no leading slash.
  struct Case {
    const char* native;
    u32 size;
    const char* expected;
  } cases[] = {
      {"C:\\Games\\Data.BF", 256, "/c/games/data.bf"},
      {"Data\\X.bin", 256, "data/x.bin"},
      {"D:\\\xC0\xD7\xDD", 256, "/d/\xE0\xD7\xFD"},
      {"C:\\Games\\Data.BF", 6, "/c/ga"},
  };
  for (const Case& c : cases) {
    char buf[256];
    FileManager::NativeToVirtual(c.native, buf, c.size);
    EXPECT_STREQ(buf, c.expected) << c.native;
  }
}

TEST(FileManagerDefaults, MountsDrivesExedirAndTheCurrentDirectory) {
  FileManager fm;
  zor::Ref<zor::VirtualRoot> root;
  for (const char* name : {"/cdroms/", "/disks/", "/c/", "/exedir/"})
    EXPECT_EQ(fm.FindRoot(name, &root), zor::kFmOk) << name;
  // CD-ROM drives have a device of their own, while /exedir/ is served by the one behind /disks/.
  EXPECT_NE(fm.DeviceOf("/cdroms/"), fm.DeviceOf("/disks/"));
  EXPECT_EQ(fm.DeviceOf("/exedir/"), fm.DeviceOf("/disks/"));

  // The test executable is found through "/exedir/" and, with the current
  // directory set there, by its bare name.
  std::string exe = plat::ExecutableDir();
  char self[512];
  // readlink writes no closing zero, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  std::string name = std::strrchr(self, '/') + 1;
  std::string viaExedir = "/exedir/" + name;
  EXPECT_TRUE(fm.FileExists(viaExedir.data()));

  char cwd[256];
  FileManager::NativeToVirtual(("c:" + plat::GetCurrentDir()).c_str(), cwd, sizeof cwd);
  // The current directory ends in one slash. Started in the root folder, the converted path is
  // already /c/ and gets no second one.
  EXPECT_EQ(std::string(fm.CurrentDirectory()), std::string(cwd) + (cwd[std::strlen(cwd) - 1] == '/' ? "" : "/"));
}

TEST(FileManagerSingleton, IsCreatedOnceWithTheDefaultCache) {
  FileManager* a = FileManager::GetInstance();
  EXPECT_EQ(a, FileManager::GetInstance());
  // The default cache is 16 blocks of 256 KiB, 4 MiB in all.
  EXPECT_EQ(zor::DiskCache::GetInstance()->BlockSize(), 256u * 1024);
  EXPECT_EQ(zor::DiskCache::GetInstance()->BlockCount(), 16u);
}

TEST(FileExceptionTest, CopiesKeepTheDeviceCounted) {
  zor::Win32FileDevice* device = new zor::Win32FileDevice();
  // This reference is the first count and keeps the device alive throughout. The path p adds the
  // second, the exception's own path the third and the copy the fourth, and leaving the block
  // gives the last two back.
  zor::Ref<zor::FileDevice> keep(device);
  FilePath p("/disks/x.dat");
  p.device = device;
  EXPECT_EQ(device->RefCount(), 2u);
  {
    zor::FileNotFoundException e("File not found", p, 1, 2);
    EXPECT_STREQ(e.GetText(), "File not found - Virtual Path: /disks/x.dat");
    EXPECT_EQ(device->RefCount(), 3u);
    zor::FileException copy = e;
    EXPECT_EQ(device->RefCount(), 4u);
  }
  EXPECT_EQ(device->RefCount(), 2u);
  // A long message is cut with the path appended inside the buffer.
  std::string longText(5000, 'x');
  zor::FileException big(longText.c_str(), p, 9, 0);
  // Message and path together overrun the buffer, so the text fills it up to the closing zero.
  EXPECT_EQ(std::strlen(big.GetText()), zor::Exception::kTextSize - 1);
}

TEST(FileExceptionTest, EverySystemErrorThrowsByTheErrorTable) {
  FilePath p("/disks/a.bin");
  // {system error, text, kind, which exception: 0 exists, 1 not found, 2 other}
  struct Row {
    u32 system;
    const char* text;
    u32 kind;
    int type;
  } rows[] = {
      {80, "File already exists", 0, 0}, {183, "File already exists", 0, 0}, {2, "File not found", 1, 1},
      {3, "Path not found", 2, 1},        {4, "Too many open files", 4, 2},   {5, "Access denied", 5, 2},
      {39, "Disk is full", 6, 2},         {21, "Device not ready", 7, 2},     {87, "Unknown error", 9, 2},
      {32, "Unknown error", 9, 2},
  };
  for (const Row& r : rows) {
    // The type argument is the number of the handler that caught the exception, which shows the
    // type that was thrown.
    auto check = [&](const zor::FileException& e, int type) {
      EXPECT_EQ(std::string(e.GetText()), std::string(r.text) + " - Virtual Path: /disks/a.bin") << r.system;
      EXPECT_EQ(e.GetKind(), r.kind) << r.system;
      EXPECT_EQ(e.GetSystemError(), r.system);
      EXPECT_EQ(type, r.type) << r.system;
    };
    // The handlers run from derived to base. With FileException first, it would take the derived
    // types as well.
    try {
      zor::ThrowFileError(r.system, p);
    } catch (const zor::FileExistsException& e) {
      check(e, 0);
    } catch (const zor::FileNotFoundException& e) {
      check(e, 1);
    } catch (const zor::FileException& e) {
      check(e, 2);
    }
  }
  // The POSIX errors behind them.
  const std::pair<int, u32> errors[] = {
      {EEXIST, 80}, {EMFILE, 4}, {ENFILE, 4},  {EACCES, 5}, {EPERM, 5},  {EROFS, 5},
      {ENOSPC, 39}, {EDQUOT, 39}, {ENXIO, 21}, {ENODEV, 21}, {ENOTDIR, 3}, {EIO, 87},
  };
  // The path has no influence on these codes. ENOENT alone is split by it, as the next two lines
  // show.
  for (const auto& [err, system] : errors) EXPECT_EQ(zor::SystemErrorFromErrno(err, "/x"), system) << err;
  // The parent folder decides: if it is missing the result is 3, path not found, and if it exists,
  // as /tmp does, the result is 2, file not found.
  EXPECT_EQ(zor::SystemErrorFromErrno(ENOENT, "/no-such-folder-here/x"), 3u);
  EXPECT_EQ(zor::SystemErrorFromErrno(ENOENT, "/tmp/no-such-file-here"), 2u);
}

}  // namespace

}  // namespace file_manager_test
