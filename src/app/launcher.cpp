// The launcher: holds "JIX_Launcher", starts the game from its own folder
// with its own arguments, waits for it and explains a non-zero exit code.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/named_objects.h"
#include "platform/path.h"
#include "platform/types.h"

namespace {

volatile sig_atomic_t g_child = -1;

// Ctrl+C and termination go to the game, which ends cleanly by itself.
void Forward(int sig) {
  if (g_child > 0) kill(g_child, sig);
}

const char* Meaning(i32 code) {
  switch (code) {
    case -1: return "the game stopped on an error (see JIX.LOG)";
    case 100: return "the game is already running";
    case 101: return "the game must be started with TarvekOfVosmir";
    case 200: return "the bigfile \"Tarvek.BF\" is missing";
    case 300: return "the data pack \"JIXData.BF\" is missing or cannot be opened";
    case 301: return "a read from the data pack \"JIXData.BF\" failed";
    case 302: return "a menu package or menu page cannot be found";
    case 400: return "\"Sound/Sound.BIG\" or \"Sound/Sound.FAT\" is missing";
    case 401: return "\"Sound/SoundLocal.BIG\" or \"Sound/SoundLocal.FAT\" is missing";
    case 1000: return "the local settings or the input devices cannot be initialised";
    case 1001: return "no usable display mode";
    case 1002: return "a vertex or index buffer cannot be created";
    default: return "unknown exit code";
  }
}

// The process status holds only the low byte of the game's code; the game
// writes the whole code to "JIXError.DAT".
i32 FullCode(const std::string& dir, int status) {
  std::ifstream in(plat::ResolvePath(dir + "/JIXError.DAT"), std::ios::binary);
  unsigned char b[4];
  if (in.read(reinterpret_cast<char*>(b), 4) && in.gcount() == 4) {
    i32 code = static_cast<i32>(static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 |
                                static_cast<u32>(b[2]) << 16 | static_cast<u32>(b[3]) << 24);
    if ((code & 0xFF) == status) return code;
  }
  return status == 255 ? -1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  plat::NamedMutex launcherMutex;
  if (!launcherMutex.Create("JIX_Launcher")) {
    std::fprintf(stderr, "TarvekOfVosmir: cannot create the launcher lock (%s)\n",
                 std::strerror(launcherMutex.LastError()));
    return 1;
  }

  std::string dir = plat::ExecutableDir();
  std::string game = dir + "/tarvek";
  std::vector<char*> args;
  args.push_back(game.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);

  struct sigaction sa {};
  sa.sa_handler = Forward;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  // Held back until the game's process id is known, so that a signal that
  // arrives while the game is being started is forwarded, not lost.
  sigset_t closing, previous;
  sigemptyset(&closing);
  sigaddset(&closing, SIGINT);
  sigaddset(&closing, SIGTERM);
  sigprocmask(SIG_BLOCK, &closing, &previous);
  g_child = fork();
  if (g_child < 0) {
    std::perror("TarvekOfVosmir: fork");
    return 1;
  }
  if (g_child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execv(game.c_str(), args.data());
    std::fprintf(stderr, "TarvekOfVosmir: cannot start %s: %s\n", game.c_str(), std::strerror(errno));
    _exit(127);
  }

  sigprocmask(SIG_SETMASK, &previous, nullptr);

  int status = 0;
  pid_t child = g_child;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  g_child = -1;  // no more forwarding to a process that is gone
  if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    std::printf("The game ended on signal %d (%s); see Crash.log\n", sig, strsignal(sig));
    return 128 + sig;
  }
  int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  if (exitStatus != 0) {
    i32 code = FullCode(dir, exitStatus);
    std::printf("The game ended with exit code %d: %s\n", code, Meaning(code));
  }
  return exitStatus;
}
