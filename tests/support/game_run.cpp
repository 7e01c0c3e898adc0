#include "support/game_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace test {

pid_t StartGame(const std::string& dir, const std::string& display,
                const std::vector<std::pair<std::string, std::string>>& env) {
  const std::string exe = dir + "/tarvek";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  if (display.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("TARVEK_MESSAGEBOX_ANSWER", "ok", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);  // no sound card: OpenAL's null output
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  if (!freopen((dir + "/tarvek.out").c_str(), "a", stdout) || !freopen((dir + "/tarvek.err").c_str(), "a", stderr))
    _exit(126);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  execv(exe.c_str(), argv);
  _exit(127);
}

}  // namespace test
