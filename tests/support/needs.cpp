/*
 * Tells whether a missing tool fails a test, and which of the named programs cannot be found.
 */
#include "support/needs.h"

#include <cstdlib>
#include <sstream>

#include "support/x_screen.h"

namespace test {

bool MissingFailsTheTest() {
  // Unset, empty and exactly "0" mean no; "false" would count as yes.
  const char* v = std::getenv("TARVEK_TESTS_COMPLETE");
  return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::string MissingPrograms(const std::string& names) {
  std::istringstream in(names);
  std::string name, missing;
  while (in >> name)
    if (FindProgram(name).empty()) missing += (missing.empty() ? "" : " ") + name;
  return missing;
}

}  // namespace test
