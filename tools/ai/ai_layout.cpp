/*
 * Places variables at fixed byte positions and produces a list whose values land there when
 * written one after the other. ModelLayout reads the positions from a compiled model's table,
 * LayoutVars sorts, checks and fills the gaps, and HeroVarsFile runs both before VarsFile writes
 * the bytes.
 */
#include "ai/ai_layout.h"

#include <algorithm>

#include "models/hero/tarvek/tarvek_vars.h"

namespace aitool {

namespace {

// Packs the number of dimensions into the top two bits and the element count into the low 30: dims
// {3, 4} give 0x8000000C.
u32 Count(const LayoutVar& v) {
  if (v.dims.empty()) return 1;
  u32 elements = 1;
  for (u32 d : v.dims) elements *= d;
  return (static_cast<u32>(v.dims.size()) << 30) | elements;
}

// Includes the dimension words stored before the elements: an int array of {3, 4} takes 8 + 48 =
// 56 bytes.
u32 SizeOf(const LayoutVar& v) {
  Var w{v.name, v.type, Count(v), v.dims};
  return VarSize(w);
}

}  // namespace

bool LayoutVars(std::vector<LayoutVar> vars, Vars* out, std::string* error) {
  // A stable sort keeps declaration order at equal positions, so the first of two duplicates is
  // the one written.
  std::stable_sort(vars.begin(), vars.end(),
                   [](const LayoutVar& a, const LayoutVar& b) { return a.position < b.position; });
  *out = Vars{};
  u32 at = 0;
  const LayoutVar* last = nullptr;
  for (const LayoutVar& v : vars) {
    if (v.position % 4 != 0) {
      *error = v.name + " lies at a position that is not a multiple of 4";
      return false;
    }
    if (last && v.position == last->position && v.type == last->type && Count(v) == Count(*last)) continue;
    if (v.position < at) {
      *error = v.name + " overlaps " + (last ? last->name : std::string("the variable before"));
      return false;
    }
    // With at 8 and the next position 20, unnamed ints go in at 8, 12 and 16. Sizes and positions
    // are multiples of 4, so the steps meet the position exactly.
    for (; at < v.position; at += 4) out->vars.push_back(Var{"", 33, 1, {}, {}, 0, at});
    out->vars.push_back(Var{v.name, v.type, Count(v), v.dims, v.words, 0, v.position});
    at = v.position + SizeOf(v);
    last = &v;
  }
  return true;
}

std::vector<LayoutVar> ModelLayout(const MOD_tdst_Model& model,
                                   const std::map<std::string, std::vector<u32>>& initial) {
  std::vector<LayoutVar> out;
  for (i32 i = 0; i < model.i_NbLayout; ++i) {
    const MOD_tdst_VarLayout& row = model.pst_Layout[i];
    LayoutVar v;
    v.name = row.sz_Name;
    v.position = row.ul_Position;
    if (row.e_Kind == MOD_VarKind::Array1 || row.e_Kind == MOD_VarKind::Array2 || row.e_Kind == MOD_VarKind::Array3) {
      v.type = MOD_KindTypeId(row.e_Element);
      v.dims.push_back(row.aul_Dims[0]);
      if (row.e_Kind != MOD_VarKind::Array1) v.dims.push_back(row.aul_Dims[1]);
      if (row.e_Kind == MOD_VarKind::Array3) v.dims.push_back(row.aul_Dims[2]);
    } else {
      v.type = MOD_KindTypeId(row.e_Kind);
    }
    auto it = initial.find(v.name);
    // Variables without an entry keep an empty list and are written as zeros.
    if (it != initial.end()) v.words = it->second;
    out.push_back(v);
  }
  return out;
}

Bytes HeroVarsFile(const std::map<std::string, std::vector<u32>>& initial, Form form) {
  Vars vars;
  std::string error;
  // A layout error gives an empty file, and its text is dropped.
  if (!LayoutVars(ModelLayout(TARVEK_gst_Model, initial), &vars, &error)) return {};
  return VarsFile(vars, form);
}

}  // namespace aitool
