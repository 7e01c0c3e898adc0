/*
 * Writes a sound configuration file and points OpenAL Soft at it through environment variables.
 */
#include "support/openal_config.h"

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace test {

void OpenAlLoopbackConfiguration::SetUp() {
  // Never deleted, so the object lasts until the process ends.
  static TempDir* dir = new TempDir;
  const std::string conf = *dir / "alsoft.conf";
  WriteFile(conf, "[general]\ndither = false\nvolume-adjust = 0\n");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("ALSOFT_LOGLEVEL", "0", 1);
}

}  // namespace test
