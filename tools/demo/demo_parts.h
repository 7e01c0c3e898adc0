// Pieces every demo object is made of: a solid-coloured look, boxes, a
// placement along a sight, and a compiled model's instance files.
#pragma once
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_mesh.h"
#include "gao/gao_writer.h"
#include "models/runtime/models.h"
#include "platform/types.h"

namespace tools {

using DemoFileList = std::vector<std::pair<u32, std::vector<u8>>>;

// A 4 x 4 texture of one colour (0xAARRGGBB).
std::vector<u8> DemoSolidTexture(u32 colour);

// The texture of one colour and a single-layer material drawing it.
void DemoSolidLook(DemoFileList* files, u32 colour, u32 textureKey, u32 materialKey);

// A mesh drawn in one colour: its look and its geometry files.
template <class Mesh>
void DemoSolidMeshFiles(DemoFileList* files, u32 colour, u32 textureKey, u32 materialKey, u32 geometryKey,
                        u32 blockKey, const Mesh& mesh) {
  DemoSolidLook(files, colour, textureKey, materialKey);
  DemoMeshFiles(files, geometryKey, blockKey, mesh);
}

// Boxes of half extents h about c: their quads' points, normals, texture
// coordinates and triangles, each face with its own points.
struct DemoBox {
  std::vector<float> points, normals, uvs;
  std::vector<u16> indices;
  void Add(const float c[3], const float h[3]);
};

// The object's matrix at the position whose sight (its negative second
// axis) is the given horizontal direction, its third axis up.
gaotool::Matrix DemoSighted(const float sight[3], const float at[3]);

// The link keys of a model's rows.
std::vector<u32> DemoRowKeys(const MOD_tdst_LinkRow* rows, i32 count);
inline std::vector<u32> DemoRowKeys(const MOD_tdst_LinkTable& table) {
  return DemoRowKeys(table.pst_Rows, table.i_NbRows);
}

// Variables from a layout, with the first functions of the tracks.
aitool::Vars DemoVars(const std::vector<aitool::LayoutVar>& layout, const std::map<i32, u32>& tracks = {});

// The start reflexes: event 5 (every object's first) runs `first`, then
// event 4 runs `second`.
void DemoStartReflexes(aitool::Vars* vars, u32 first, u32 second);

// A compiled model's instance: an empty function file under each key (the
// game links the model's routines to them), the variables, the model and
// the instance.
void DemoModelFiles(DemoFileList* files, const std::vector<u32>& functionKeys, const aitool::Vars& vars,
                    u32 modelKey, u32 varsKey, u32 instanceKey);

// The same from a layout and the tracks' first functions, with the start
// reflexes (first, second) when given.
void DemoAddModel(DemoFileList* files, const std::vector<u32>& functionKeys, const std::vector<aitool::LayoutVar>& layout,
                  const std::map<i32, u32>& tracks, u32 modelKey, u32 varsKey, u32 instanceKey,
                  std::optional<std::pair<u32, u32>> starts = std::nullopt);

}  // namespace tools
