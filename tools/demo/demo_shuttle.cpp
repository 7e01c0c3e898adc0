#include "demo/demo_shuttle.h"

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "models/mechanisms/shuttle/shuttle.h"

extern const MOD_tdst_LinkTable MOD_gst_ShuttleLinkTable;

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

// base object, behaviour part, AI, dynamics, message box, visual, and its
// initial place, where a re-initialised world puts it back
constexpr u32 kIdentity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x8000 | 0x4000 | 0x10000;
constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit

// The platform: one box about its origin, in one colour.
void LookFiles(Files* files) {
  const float centre[3] = {0.0f, 0.0f, 0.0f};
  DemoBox slab;
  slab.Add(centre, kDemoShuttleHalf);
  DemoSolidMeshFiles(files, kDemoShuttleTexel, kDemoShuttleTexture, kDemoShuttleMaterial, kDemoShuttleGeometry,
                     kDemoShuttleVertexBlock, slab);
}

// The model: an empty function file under each row's key, the distance and
// the speed as data, the start on track 0.
void ModelFiles(Files* files) {
  const std::vector<aitool::LayoutVar> layout =
      aitool::ModelLayout(SHUTTLE_gst_Model, {{"f_Distance", {aitool::FloatWord(kDemoShuttleDistance)}},
                                              {"f_Speed", {aitool::FloatWord(kDemoShuttleSpeed)}}});
  DemoAddModel(files, DemoRowKeys(MOD_gst_ShuttleLinkTable), layout, {{0, SHUTTLE_C_KeyStart}}, kDemoShuttleModel,
               kDemoShuttleVars, kDemoShuttleInstance);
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
  shuttle.matrix = DemoSighted(kDemoShuttleSight, kDemoShuttlePosition);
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
