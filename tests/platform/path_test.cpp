/*
 * Checks how names written in the Windows manner, with backslashes, drive letters and any case,
 * are turned into the paths that exist on a case-sensitive disk. Files are laid out in a temporary
 * folder with a known spelling, and the resolved path must show that spelling rather than the
 * caller's.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/path.h"
#include "support/temp_dir.h"

namespace path_test {

namespace {

TEST(Path, ResolvesEachComponentIgnoringCase) {
  test::TempDir dir;
  test::WriteFile(dir / "sound/soundlocal.fat", "x");
  test::WriteFile(dir / "Video/x.int", "y");
  EXPECT_EQ(plat::ResolvePath(dir.path() + "/Sound/SoundLocal.FAT"), dir / "sound/soundlocal.fat");
  EXPECT_EQ(plat::ResolvePath(dir.path() + "\\Video\\x.int"), dir / "Video/x.int");
  EXPECT_EQ(plat::ResolvePath(dir.path() + "\\VIDEO\\X.INT"), dir / "Video/x.int");
}

TEST(Path, AnEntryNamedLikeFolderAndFileRunTogetherIsNotTakenForTheFile) {
  // "sound" + "SoundLocal.FAT" without the separator is a real entry here:
  // the file inside the folder must still be found under its own case.
  test::TempDir dir;
  test::WriteFile(dir / "sound/soundlocal.fat", "x");
  test::WriteFile(dir / "soundSoundLocal.FAT", "decoy");
  EXPECT_EQ(plat::ResolvePath(dir.path() + "/Sound/SoundLocal.FAT"), dir / "sound/soundlocal.fat");
}

TEST(Path, KeepsMissingComponentsAsWritten) {
  test::TempDir dir;
  test::WriteFile(dir / "Profiles/a.dat", "");
  // Profiles takes its case from the disk. New and Profile.DAT do not exist and keep their
  // spelling, but the backslash between them still becomes a slash.
  EXPECT_EQ(plat::ResolvePath(dir.path() + "/profiles/New\\Profile.DAT"),
            dir / "Profiles/New/Profile.DAT");
}

TEST(Path, RelativeNamesResolveAgainstTheCurrentDirectory) {
  test::TempDir dir;
  test::WriteFile(dir / "JIXData.BF", "");
  // The current directory belongs to the whole process, so it is remembered here and put back
  // before the temporary folder goes away.
  std::string old = plat::GetCurrentDir();
  ASSERT_TRUE(plat::SetCurrentDir(dir.path()));
  EXPECT_EQ(plat::ResolvePath("jixdata.bf"), "JIXData.BF");
  // The result stays relative: the leading dot is kept and no folder is put in front.
  EXPECT_EQ(plat::ResolvePath(".\\JIXDATA.BF"), "./JIXData.BF");
  EXPECT_TRUE(plat::FileExists("JixData.bf"));
  EXPECT_FALSE(plat::FileExists("Tarvek.BF"));
  ASSERT_TRUE(plat::SetCurrentDir(old));
}

TEST(Path, DriveNamesMapToTheRoot) {
  EXPECT_EQ(plat::ResolvePath("C:\\"), "/");
  // This relies on the machine having a /tmp folder, since a missing component would keep its
  // capitals.
  EXPECT_EQ(plat::ResolvePath("c:\\TMP"), "/tmp");
}

TEST(Path, ExecutableDirIsAbsolute) {
  std::string d = plat::ExecutableDir();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0], '/');
  // Without a closing slash, a file name can be joined on with a single separator.
  EXPECT_NE(d.back(), '/');
}

}  // namespace

}  // namespace path_test
