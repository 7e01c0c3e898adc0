// Valid sound data files for the fuzz harnesses of the project, bank and
// maps loaders (the seed writer and the harnesses share them).
#pragma once
#include <string>
#include <vector>

namespace sndseeds {

// The project every bank input is loaded through: bank set "s" of bank "b".
std::string BankHarnessProject();
// A map-mode project for the maps inputs.
std::string MapsHarnessProject();

std::vector<std::string> ProjectSeeds();
std::vector<std::string> BankSeeds();
std::vector<std::string> MapsSeeds();

}  // namespace sndseeds
