/*
 * Runs the game as a child process and watches over its end. StartProcess prepares the
 * environment, arguments and output files before forking, and StartGame calls it with the test
 * defaults. RunGame polls such a child until it exits or the limit passes, whereas CloseGame first
 * asks it to end; both kill and reap a child that takes too long. KeepScreenshots works on the
 * run's folder afterwards.
 */
#include "support/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

#include "platform/named_objects.h"
#include "support/temp_dir.h"

extern char** environ;

namespace test {

pid_t StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::pair<std::string, std::string>>& set,
                   const std::vector<std::string>& unset, const std::string& outFile,
                   const std::string& errFile) {
  // Everything the child needs is made here: between fork and exec a child
  // of a threaded process may only make async-signal-safe calls (an
  // allocation, setenv or freopen there can wait forever on a lock another
  // thread held when the process forked).
  // A later setting of a name wins, as setenv would have it.
  std::map<std::string, std::string> chosen;
  // Keeps the names in the order they were first given, which the map would sort. Setting A=1,
  // B=2, A=3 yields A=3 and then B=2.
  std::vector<std::string> order;
  for (const auto& [name, value] : set) {
    if (!chosen.count(name)) order.push_back(name);
    chosen[name] = value;
  }
  std::vector<std::string> strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // An entry without '=' counts as a name in full, since find then returns npos.
    const std::string name = entry.substr(0, entry.find('='));
    if (chosen.count(name) || std::find(unset.begin(), unset.end(), name) != unset.end()) continue;
    strings.push_back(entry);
  }
  for (const std::string& name : order) strings.push_back(name + "=" + chosen[name]);
  // Pointers are taken only once the list of strings is complete; adding a string could move the
  // others and leave the pointers dangling.
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = args;
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Opened before the child changes folder, so relative names refer to the caller's folder.
  // Close-on-exec drops these descriptors in the new program, while the copies made by dup2 stay
  // open.
  const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const pid_t pid = fork();
  // A failed fork also comes this way and returns -1.
  if (pid != 0) {
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    return pid;
  }
  // Exit code 126 means the folder or the files could not be set up, and 127 below means that exe
  // could not be run. _exit skips the exit handlers and stdio buffers inherited from the parent.
  if (chdir(dir.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  execve(exe.c_str(), argv.data(), envp.data());
  _exit(127);
}

pid_t StartGame(const std::string& dir, const std::string& display,
                const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::pair<std::string, std::string>> set = {
      {"TARVEK_MESSAGEBOX_ANSWER", "ok"},
      {"ALSOFT_DRIVERS", "null"},          // no sound card: OpenAL's null output
      {"TARVEK_TEST_RANDOM_SEED", "1"}};  // the same sparks and draws in every run
  if (!display.empty()) set.push_back({"DISPLAY", display});
  // The caller's variables come last, so they can replace the defaults above.
  for (const auto& e : env) set.push_back(e);
  // Both display names are removed from the inherited environment; DISPLAY comes back only through
  // the set list.
  return StartProcess(dir + "/tarvek", {}, dir, set, {"DISPLAY", "WAYLAND_DISPLAY"}, dir + "/tarvek.out",
                      dir + "/tarvek.err");
}

int RunGame(const std::string& dir, const std::string& display,
            const std::vector<std::pair<std::string, std::string>>& env, std::chrono::seconds limit) {
  // Held until this function returns, so for the whole run. If it cannot be created the game is
  // not started and the result is -3.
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
  // Reaps the killed child so that no zombie remains.
  waitpid(pid, nullptr, 0);
  return -2;
}

bool CloseGame(pid_t pid, std::chrono::seconds limit) {
  kill(pid, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // A result of 0 means the child is still running. The way it ended is not examined, so any end
  // within the limit counts as closed.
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
  // File errors go into ec instead of being thrown into the test.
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
