// Starting the game executable from an end-to-end test.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace test {

// Starts the game copied into dir (as "tarvek"), with dir as its working
// folder and its output in dir/tarvek.out and dir/tarvek.err; message boxes
// are answered "ok" and sound goes to OpenAL's null output. It runs
// headless unless display names an X display; env adds variables. Returns
// the process id (the caller waits for it).
pid_t StartGame(const std::string& dir, const std::string& display = "",
                const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace test
