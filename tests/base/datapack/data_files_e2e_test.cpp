// The game's data-file check against trees written by our tools, run through
// the real executable in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "datapack/datapack_writer.h"
#include "demo/demo_tree.h"
#include "support/temp_dir.h"

namespace data_files_e2e_test {

namespace {

// The game works in its own folder: it runs from a copy inside the tree.
int RunGame(const std::string& dir) {
  std::string cmd = "cp '" + test::BinDir() + "/tarvek' '" + dir + "/' && cd '" + dir +
                    "' && TARVEK_MESSAGEBOX_ANSWER=ok timeout 60 ./tarvek >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataFilesEndToEnd, StartUpChecksThePackAndThePackages) {
  struct Case {
    const char* what;
    const char* remove;    // a file of the demo tree to delete
    bool corruptPack;      // an entry whose fourth word is not 0
    int code;
  } cases[] = {
      {"missing data pack", "JIXData.BF", false, 300},
      {"missing common package table", "Sound/Sound.FAT", false, 400},
      {"missing local package table", "Sound/SoundLocal.FAT", false, 401},
      {"malformed data pack", nullptr, true, 301},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(tools::WriteDemoTree(dir.path(), &error)) << error;
    if (c.remove) std::remove((dir / c.remove).c_str());
    if (c.corruptPack) {
      std::string table = tools::PackTableRecord("jix4pclocal.dat", 0, 1, 7);
      std::string pack;
      tools::PutU32(pack, static_cast<u32>(table.size()));
      test::WriteFile(dir / "JIXData.BF", pack + table + "x");
    }
    EXPECT_EQ(RunGame(dir.path()), c.code & 0xFF) << c.what;  // the process sees the low byte
    std::string code = test::ReadFile(dir / "JIXError.DAT");
    ASSERT_EQ(code.size(), 4u) << c.what;
    EXPECT_EQ(static_cast<u8>(code[0]) | (static_cast<u8>(code[1]) << 8), c.code) << c.what;
  }
}

}  // namespace

}  // namespace data_files_e2e_test
