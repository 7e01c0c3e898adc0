// Variables files laid out at fixed byte positions: the layouts that
// compiled models address their variables by. Gaps between the positions
// are filled with unnamed int variables, so that the values (which the
// loader reads one variable after the other) land where the descriptors say.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ai/ai_writer.h"
#include "models/runtime/models.h"

namespace aitool {

struct LayoutVar {
  std::string name;
  u32 position = 0;
  i32 type = 33;            // element type id (33 int, 34 float, 37 vector, 39 AI function, 40 object)
  std::vector<u32> dims;    // header words: none for a plain variable, 1 or 2 for an array
  std::vector<u32> words;   // initial element words; missing ones are 0
};

// The variables, sorted by position, gaps filled; false with *error set when
// two variables overlap or a position is not a multiple of 4. Variables
// declared twice at one position with one type and size are written once.
bool LayoutVars(std::vector<LayoutVar> vars, Vars* out, std::string* error);

// The layout of a compiled model, with initial words by variable name (a
// plain table's elements are named "name[i]").
std::vector<LayoutVar> ModelLayout(const MOD_tdst_Model& model,
                                   const std::map<std::string, std::vector<u32>>& initial = {});

// The hero model's variables file with the given initial words.
Bytes HeroVarsFile(const std::map<std::string, std::vector<u32>>& initial = {}, Form form = {});

}  // namespace aitool
