#include "demo/demo_shuttle.h"

#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ai/interp/ai_records.h"
#include "demo/demo_mesh.h"
#include "gao/gao_writer.h"
#include "mat/mat_writer.h"
#include "models/shuttle/shuttle.h"
#include "tex/tex_writer.h"

extern const MOD_tdst_LinkTable MOD_gst_ShuttleLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

// base object, behaviour part, AI, dynamics, message box, visual, and its
// initial place, where a re-initialised world puts it back
constexpr u32 kIdentity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x8000 | 0x4000 | 0x10000;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit

// The platform: one box, each face with its own points.
struct Slab {
  std::vector<float> points, normals, uvs;
  std::vector<u16> indices;
  explicit Slab(const float h[3]) {
    for (int axis = 0; axis < 3; ++axis)
      for (float s : {1.0f, -1.0f}) {
        float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        n[axis] = s;
        u[a] = s * h[a];
        v[b] = h[b];
        const u16 first = static_cast<u16>(points.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
          for (int i = 0; i < 3; ++i) points.push_back(n[i] * h[i] + k[0] * u[i] + k[1] * v[i]);
          normals.insert(normals.end(), {n[0], n[1], n[2]});
          uvs.insert(uvs.end(), {(k[0] + 1) / 2, (k[1] + 1) / 2});
        }
        for (u16 i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<u16>(first + i));
      }
  }
};

void LookFiles(Files* files) {
  textool::Trailer t;
  t.format = 16;
  t.width = 4;
  t.height = 4;
  bigtool::Bytes pixels;
  const u32 texel = kDemoShuttleTexel;
  for (int i = 0; i < 16; ++i)
    pixels.insert(pixels.end(), {static_cast<u8>(texel), static_cast<u8>(texel >> 8), static_cast<u8>(texel >> 16),
                                 static_cast<u8>(texel >> 24)});
  files->push_back({kDemoShuttleTexture, textool::TextureFile(pixels, t)});
  mattool::SingleMaterial m;
  m.color = 0xFFFFFFFF;
  mattool::Layer layer;
  layer.textureKey = kDemoShuttleTexture;
  m.layers = {layer};
  files->push_back({kDemoShuttleMaterial, mattool::SingleMaterialFile(m)});
  DemoMeshFiles(files, kDemoShuttleGeometry, kDemoShuttleVertexBlock, Slab(kDemoShuttleHalf));
}

// The model: an empty function file under each row's key, the distance and
// the speed as data, the start on track 0.
void ModelFiles(Files* files) {
  const MOD_tdst_LinkTable& rows = MOD_gst_ShuttleLinkTable;
  std::vector<aitool::ModelEntry> model = {{kDemoShuttleVars, ".ova"}};
  aitool::Function empty;
  empty.nodes.push_back({0, 0, 0, AI_C_Category_End});
  for (i32 i = 0; i < rows.i_NbRows; ++i) {
    files->push_back({rows.pst_Rows[i].ul_Key, aitool::FunctionFile(empty)});
    model.push_back({rows.pst_Rows[i].ul_Key, ".ofc"});
  }
  const std::vector<aitool::LayoutVar> layout =
      aitool::ModelLayout(SHUTTLE_gst_Model, {{"f_Distance", {aitool::FloatWord(kDemoShuttleDistance)}},
                                              {"f_Speed", {aitool::FloatWord(kDemoShuttleSpeed)}}});
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(layout, &vars, &error);
  vars.tracks[0] = SHUTTLE_C_KeyStart;
  files->push_back({kDemoShuttleVars, aitool::VarsFile(vars)});
  files->push_back({kDemoShuttleModel, aitool::ModelFile(model)});
  files->push_back({kDemoShuttleInstance, aitool::InstanceFile(kDemoShuttleModel, 0)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoShuttleFiles() {
  Files files;
  LookFiles(&files);
  ModelFiles(&files);
  gaotool::Gao shuttle;
  shuttle.identity = kIdentity;
  shuttle.name = "Shuttle";
  // Its sight (the negative second axis) along kDemoShuttleSight, up the
  // third axis.
  const float j[3] = {-kDemoShuttleSight[0], -kDemoShuttleSight[1], 0.0f};
  const float i[3] = {j[1], -j[0], 0.0f};
  const float* at = kDemoShuttlePosition;
  shuttle.matrix.f = {i[0], i[1], i[2], 0, j[0], j[1], j[2], 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
  const float* h = kDemoShuttleHalf;
  shuttle.box = {-h[0], -h[1], -h[2], h[0], h[1], h[2]};
  shuttle.aiKey = kDemoShuttleInstance;
  shuttle.visual.graphicKey = kDemoShuttleGeometry;
  shuttle.visual.materialKey = kDemoShuttleMaterial;
  shuttle.visual.drawMask = kDrawMask;
  files.push_back({kDemoShuttle, gaotool::WriteGao(shuttle)});
  return files;
}

}  // namespace tools
