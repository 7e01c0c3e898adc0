#include "support/game_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "platform/named_objects.h"
#include "support/temp_dir.h"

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

int RunGame(const std::string& dir, const std::string& display,
            const std::vector<std::pair<std::string, std::string>>& env, std::chrono::seconds limit) {
  plat::NamedMutex launcher;
  if (!launcher.Create("JIX_Launcher")) return -3;
  const pid_t pid = StartGame(dir, display, env);
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2;
}

bool CloseGame(pid_t pid, std::chrono::seconds limit) {
  kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void KeepScreenshots(const std::string& dir, const std::string& prefix) {
  const std::filesystem::path logs = std::filesystem::path(BinDir()) / ".." / "Testing" / "Temporary";
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  for (const char* name : {"Screenshot0000.BMP", "Screenshot0001.BMP"}) {
    const std::filesystem::path to = logs / (prefix + "_" + name);
    std::filesystem::copy_file(std::filesystem::path(dir) / name, to, std::filesystem::copy_options::overwrite_existing,
                               ec);
    std::cout << "screenshot kept: " << std::filesystem::weakly_canonical(to, ec).string() << "\n";
  }
}

}  // namespace test
