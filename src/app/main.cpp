// The game's entry point.
#include <string>

#include "app/app.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  APP_StaticInit();
  plat::InstallCloseSignals();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  // The exit status carries the low byte of the code; the full code is in
  // "JIXError.DAT".
  return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
