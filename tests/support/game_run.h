// Starting the game executable from an end-to-end test.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace test {

// How long a test waits for the game to reach what it waits for: long
// enough for a machine many times slower than ours, with every core busy
// (software rendering of a few hundred frames takes minutes there). A test
// that passes never waits this long; one that fails ends at it.
constexpr std::chrono::seconds kGameRunLimit = std::chrono::minutes(15);

// Starts exe with args, in the working folder dir, its output appended to
// outFile and errFile. Its environment is this process's without the names
// of unset, with the variables of set (a later setting of a name wins).
// Returns the process id (the caller waits for it). Safe to call from a
// process with threads: the child only sets its files and runs exe.
pid_t StartProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::pair<std::string, std::string>>& set,
                   const std::vector<std::string>& unset, const std::string& outFile,
                   const std::string& errFile);

// Starts the game copied into dir (as "tarvek"), with dir as its working
// folder and its output in dir/tarvek.out and dir/tarvek.err; message boxes
// are answered "ok" and sound goes to OpenAL's null output. It runs
// headless unless display names an X display; env adds variables. Returns
// the process id (the caller waits for it).
pid_t StartGame(const std::string& dir, const std::string& display = "",
                const std::vector<std::pair<std::string, std::string>>& env = {});

// Starts the game as StartGame does, holding the launcher's named mutex
// (the game runs only as the launcher's child), and waits for its end:
// its exit code, -1 when it did not exit by itself, -2 when it was killed
// at the limit.
int RunGame(const std::string& dir, const std::string& display,
            const std::vector<std::pair<std::string, std::string>>& env, std::chrono::seconds limit);

// Asks a running game to close (SIGTERM) and waits for its end; past limit
// it is killed. Returns false when it had to be killed.
bool CloseGame(pid_t pid, std::chrono::seconds limit);

// Copies the run's two screenshots beside the test log (the build's
// Testing/Temporary), named prefix_Screenshot000N.BMP, and says where.
void KeepScreenshots(const std::string& dir, const std::string& prefix);

}  // namespace test
