#include "demo/demo_first_room.h"
#include "demo/demo_builders.h"
#include "demo/demo_front_end.h"
#include "demo/demo_tree.h"
#include "demo/demo_global.h"
#include "demo/demo_interface.h"
#include "demo/demo_door.h"
#include "demo/demo_fight.h"
#include "demo/demo_lever.h"
#include "demo/demo_shuttle.h"
#include "demo/demo_soldier.h"
#include "demo/demo_camera.h"
#include "demo/demo_checkpoint.h"
#include "demo/demo_main_menu.h"
#include "demo/demo_mech.h"
#include "models/managers/game_state/game_state.h"
#include "demo/demo_companion.h"
#include "demo/demo_sector.h"
#include "demo/demo_story.h"
#include "demo/demo_sound.h"
#include "demo/demo_sound_set.h"
#include "datapack/datapack_writer.h"
#include "menu/demo_menu.h"
#include "menu/frontend_menus.h"
#include "packfiles/package_writer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <unistd.h>
#include "act/act_writer.h"
#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "ani/ani_writer.h"
#include "bigfile/big_writer.h"
#include "col/col_writer.h"
#include "frontend/frontend_writer.h"
#include "gao/gao_writer.h"
#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "eve/eve_writer.h"
#include "gro/gro_writer.h"
#include "gro/particle_writer.h"
#include "input/gamepads_writer.h"
#include "light/light_writer.h"
#include "mat/mat_writer.h"
#include "mdf/mdf_writer.h"
#include "tex/tex_writer.h"
#include "text/text_writer.h"
#include "video/movie_writer.h"
#include "world/world_writer.h"
#include "ai/interp/ai_records.h"
#include "models/runtime/models.h"
#include "models/hero/tarvek/tarvek_vars.h"

namespace tools {

using namespace demobuild;

namespace {
// An object drawn whatever the view's frustum (the status flag).
constexpr u32 kStatusAlwaysDrawn = 0x10000000;
}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoPropFiles() {
  Files files;
  files.push_back({kDemoTexture, DemoSolidTexture(kDemoTexel)});
  files.push_back({kDemoMaterial, LayerMaterial(kDemoTexture)});
  Mesh box;
  box.Box(kDemoPropHalf);
  MeshFiles(&files, kDemoGeometry, kDemoVertexBlock, box);

  lighttool::Light sun;
  sun.flags = 0x100 | 0x200 | 1;  // a directional light in the lit list (no fog volume)
  sun.color = kDemoLightColor;
  files.push_back({kDemoLightGro, lighttool::LightFile(sun)});
  lighttool::Light fill;
  fill.flags = 0x100 | 0x200 | 1;  // directional, in the lit list
  fill.color = kDemoFillColor;
  files.push_back({kDemoFillGro, lighttool::LightFile(fill)});
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoFloorFiles() {
  Files files;
  // The floor: a checker of two colours, one texel a square, repeated.
  files.push_back({kDemoChecker, RawTexture(8, 8, [](int x, int y) {
                     return ((x + y) & 1) ? kDemoCheckerB : kDemoCheckerA;
                   })});
  files.push_back({kDemoFloorMaterial, LayerMaterial(kDemoChecker, 3)});
  Mesh floor;
  floor.Quad({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, kDemoFloorHalf, kDemoFloorHalf, kDemoFloorRepeat);
  MeshFiles(&files, kDemoFloorGeometry, kDemoFloorVertexBlock, floor);

  // The faller: a red block the size of its sphere, given gravity by its
  // script (forces on, awake; no-forces off), which then ends its track.
  files.push_back({kDemoFallerTexture, DemoSolidTexture(kDemoFallerTexel)});
  files.push_back({kDemoFallerMaterial, LayerMaterial(kDemoFallerTexture)});
  Mesh block;
  block.Box(kDemoFallerRadius * 0.8f);
  MeshFiles(&files, kDemoFallerGeometry, kDemoFallerVertexBlock, block);
  ScriptFiles(&files, kDemoFallerInstance, kDemoFallerModel, kDemoFallerVars, kDemoFallerScript,
              "const int " + std::to_string(0x80000004u | 0u) + "\nconst int 1\nfunc 10003\n" +
                  VectorSource(0, 0, kDemoGravity) + "func 10006\nfunc 6024\nend\n");
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoWallFiles() {
  Files files;
  const float h = kDemoFloorHalf, t = kDemoWallThickness, top = kDemoWallHeight;
  // The collision: the four inner faces, each a quad of two triangles wound
  // counter-clockwise about its normal (toward the floor's middle), as the
  // block's faces are.
  coltool::Cob cob;
  cob.type = 5;
  coltool::Element element;
  const Vec up{0, 0, 1};
  const Vec inward[4] = {{0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};  // far, near, and the two sides
  for (const Vec& n : inward) {
    const Vec c = n * -h + up * (top / 2);
    const Vec r = Cross(n, up) * h, u = up * (top / 2);
    const u16 first = static_cast<u16>(cob.vertices.size());
    for (const Vec& v : {c + -r + -u, c + r + -u, c + r + u, c + -r + u}) cob.vertices.push_back({v.x, v.y, v.z});
    element.triangles.push_back({{first, static_cast<u16>(first + 2), static_cast<u16>(first + 1)}, {0xFFFF, 0xFFFF, 0xFFFF}});
    element.triangles.push_back({{first, static_cast<u16>(first + 3), static_cast<u16>(first + 2)}, {0xFFFF, 0xFFFF, 0xFFFF}});
    cob.faceNormals.push_back({n.x, n.y, n.z});
    cob.faceNormals.push_back({n.x, n.y, n.z});
  }
  cob.elements = {element};
  files.push_back({kDemoWallsCob, coltool::WriteCob(cob)});
  files.push_back({kDemoWallsCobSet, coltool::WriteCobSet({kDemoWallsCob})});

  // The drawing: slabs of the wall's thickness outside the edge, the far
  // and lateral ones kDemoWallDrawn high, the near one a kerb.
  files.push_back({kDemoWallTexture, DemoSolidTexture(kDemoWallTexel)});
  files.push_back({kDemoWallMaterial, LayerMaterial(kDemoWallTexture)});
  Mesh walls;
  const float drawn = kDemoWallDrawn, kerb = kDemoKerbDrawn;
  walls.Cuboid({0, -h - t / 2, drawn / 2}, {h + t, t / 2, drawn / 2});
  walls.Cuboid({0, h + t / 2, kerb / 2}, {h + t, t / 2, kerb / 2});
  for (float side : {-1.0f, 1.0f}) walls.Cuboid({side * (h + t / 2), 0, drawn / 2}, {t / 2, h, drawn / 2});
  MeshFiles(&files, kDemoWallGeometry, kDemoWallVertexBlock, walls);

  gaotool::Gao object;
  object.identity = 0x1000 | 0x2000 | 0x100 | 0x4000;  // base object, behaviour part, collision objects, visual
  object.name = "Walls";
  object.status = 0x80;  // in the broad phase
  object.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1], kDemoFloorPosition[2]);
  object.box = {-h - t, -h - t, 0, h + t, h + t, top};
  object.cobSetKey = kDemoWallsCobSet;
  object.visual.graphicKey = kDemoWallGeometry;
  object.visual.materialKey = kDemoWallMaterial;
  object.visual.drawMask = kDemoPropDrawMask;
  files.push_back({kDemoWalls, gaotool::WriteGao(object)});
  return files;
}

namespace {

// Action 1 of the demo rig: bone 1 holds a quarter turn about Z for half a
// second (where the transition from action 0 leads), then swings slowly
// through rest to a quarter turn the other way and quickly back, the keys
// interpolated; the other bones keep their rest rotation. The slow swing
// goes one way only, so two moments of it never share a pose however the
// frames between them were timed.
bigtool::Bytes SwingAnimation() {
  evetool::List list;
  const MATH_tdst_Quaternion rest{0, 0, 0, 1};
  const float s = std::sqrt(0.5f);
  const MATH_tdst_Quaternion quarter{0, 0, s, s};
  const MATH_tdst_Quaternion otherQuarter{0, 0, -s, s};
  const u16 hold = 30, swing = kDemoRigSwingFrames, back = 15;
  const u16 all = static_cast<u16>(hold + 2 * swing + 2 * back);
  auto track = [&](i16 number, std::vector<evetool::Event> events) {
    evetool::Track t;
    t.flags = 0x3;
    t.number = number;
    t.events = std::move(events);
    list.tracks.push_back(std::move(t));
  };
  track(-1, {evetool::PointsKey(all, 0, {{0, 0, 0}})});
  track(-1, {evetool::QuaternionKey(all, 0, rest)});
  for (i16 b = 0; b < 3; ++b) {
    track(b, {evetool::PointsKey(all, 0, {{0, 1, 0}})});
    if (b == 1)
      track(b, {evetool::QuaternionKey(hold, 0, quarter), evetool::QuaternionKey(swing, 0, quarter),
                evetool::QuaternionKey(swing, 0, rest), evetool::QuaternionKey(back, 0, otherQuarter),
                evetool::QuaternionKey(back, 0, rest)});
    else
      track(b, {evetool::QuaternionKey(all, 0, rest)});
  }
  return evetool::BuildListTracks(list);
}

// The rig's upright place: the bones' axis (the owner's second) along the
// world's up, the owner's negative third axis toward the view.
gaotool::Matrix RigMatrix() {
  gaotool::Matrix m;
  m.f = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, kDemoRigPosition[0], kDemoRigPosition[1], kDemoRigPosition[2], 1};
  return m;
}

// The rig's skin: an object in the owner's place whose visual is a strip
// skinned to the rig's three bones through references to the owner's bone
// matrices. Two points a row at the heights 0 to 3 of the owner (its bones
// stand at 1, 2 and 3), facing the view; rows 0 and 1 follow bone 0, row 2
// bone 1 and row 3 bone 2, so the part above bone 1 turns with it.
void RigSkinFiles(Files* files, const anitool::RigKeys& keys) {
  files->push_back({kDemoRigTexture, DemoSolidTexture(kDemoRigTexel)});
  files->push_back({kDemoRigMaterial, LayerMaterial(kDemoRigTexture)});
  geotool::Geometry g;
  g.version = 7;
  const float w = kDemoRigHalfWidth;
  geotool::Element e;
  for (u16 r = 0; r < 4; ++r) {
    g.points.insert(g.points.end(), {-w, static_cast<float>(r), 0, w, static_cast<float>(r), 0});
    g.normals.insert(g.normals.end(), {0, 0, -1, 0, 0, -1});
    g.uvs.insert(g.uvs.end(), {0, 1.0f - r / 3.0f, 1, 1.0f - r / 3.0f});
    if (r == 3) break;
    const u16 c0 = static_cast<u16>(2 * r), c1 = static_cast<u16>(c0 + 1), c2 = static_cast<u16>(c0 + 3),
              c3 = static_cast<u16>(c0 + 2);
    e.triangles.push_back({{c0, c2, c1}, {c0, c2, c1}, 0});
    e.triangles.push_back({{c0, c3, c2}, {c0, c3, c2}, 0});
  }
  g.elements = {e};
  // Each bone's offset is the inverse of its place at rest in the owner.
  std::vector<geotool::Bone> bones(3);
  const u16 rows[3][2] = {{0, 1}, {2, 2}, {3, 3}};
  for (u16 b = 0; b < 3; ++b) {
    bones[b].number = b;
    bones[b].matrix[13] = -(b + 1.0f);
    bones[b].matrixType = 0x02;  // translation
    for (u16 r = rows[b][0]; r <= rows[b][1]; ++r)
      for (u16 p = 0; p < 2; ++p) bones[b].entries.push_back(0x3F800000u | static_cast<u32>(2 * r + p));
  }
  g.boneTable = geotool::BoneTableBlock(bones);
  files->push_back({kDemoRigGeometry, geotool::GeometryFile(g)});

  gaotool::Gao skin;
  skin.identity = 0x1000 | 0x4000 | 0x200000 | 0x1000000;  // base, visual, extra matrices as references
  skin.name = "Skin";
  skin.matrix = RigMatrix();
  skin.box = {-1.5f, -0.5f, -0.5f, 1.5f, 3.5f, 0.5f};
  for (u32 b = 0; b < 3; ++b) skin.matrixRefs.push_back({keys.owner, b});  // the owner's bone matrix b
  skin.visual.graphicKey = kDemoRigGeometry;
  skin.visual.materialKey = kDemoRigMaterial;
  skin.visual.drawMask = kDemoPropDrawMask;
  files->push_back({kDemoRigSkin, gaotool::WriteGao(skin)});
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoRigFiles() {
  const anitool::RigKeys keys = anitool::DemoRigKeys();
  Files files;
  for (auto& [key, bytes] : anitool::RigFiles(keys)) {
    if (key == keys.anims[1]) bytes = SwingAnimation();
    if (key != keys.owner) files.push_back({key, std::move(bytes)});
  }
  // The owner as the rig writes it, with a behaviour part running the script
  // (set action 1, end the track).
  ScriptFiles(&files, kDemoRigInstance, kDemoRigModel, kDemoRigVars, kDemoRigScript,
              "const int 1\nfunc 13201\nfunc 6024\nend\n");
  RigSkinFiles(&files, keys);
  anitool::RigOptions options;
  options.ownerMatrix = RigMatrix();
  // The time recorder keeps its action, father, position and rotation.
  files.push_back(
      {keys.owner, anitool::RigOwner(keys, options, kDemoRigInstance, 0x0400 | 0x0001 | 0x0100 | 0x0200)});
  return files;
}

// The red beam ribbon the eye's script makes across the sky on the left of
// the view: created on the world's effect list (its id kept in a local),
// then its ends, half width and colour, the material of the eye's own
// visual (view 0's object), shown.
std::string DemoBeamSource() {
  auto vec = [](const float v[3]) {
    std::string s;
    for (int i = 0; i < 3; ++i) s += "const float " + std::to_string(v[i]) + "\n";
    return s + "func 6000\n";
  };
  const std::string id = "local int 0\n";
  std::string s = id + "const int 1\nfunc 15400\nkw 2200\n";
  s += id + "const int 1200\n" + vec(kDemoBeamA) + "func 15420\n";
  s += id + "const int 1201\n" + vec(kDemoBeamB) + "func 15420\n";
  s += id + "const int 1000\nconst float " + std::to_string(kDemoBeamHalfWidth) + "\nfunc 15416\n";
  s += id + "const int 1100\nconst int " + std::to_string(static_cast<i32>(kDemoBeamColor)) + "\nfunc 15418\n";
  s += id + "const int 0\nfunc 12504\nconst int 0\nfunc 15412\n";
  s += id + "const int 0\nconst int 1\nfunc 15410\n";
  return s;
}


namespace {
// Set by SetDemoFixedView.
bool g_fixedView = false;
}  // namespace

void SetDemoFixedView(bool on) { g_fixedView = on; }
bool DemoFixedView() { return g_fixedView; }

namespace {
bool g_passages = false;
}  // namespace
void SetDemoPassages(bool on) { g_passages = on; }

namespace {
// Set by SetDemoHeroOffFloor.
bool g_heroOffFloor = false;
}  // namespace

void SetDemoHeroOffFloor(bool on) { g_heroOffFloor = on; }

std::vector<std::pair<u32, std::vector<u8>>> DemoViewFiles() {
  Files files;
  // The eye. In the fixed view, view 0 follows it (CAMSetViewObject of view
  // 0) and it makes the beam across the sky there, which its visual lends
  // its material; under the game's camera, which turns round the hero, it
  // makes none (a slab floating in the room).
  ScriptFiles(&files, kDemoCameraInstance, kDemoCameraModel, kDemoCameraVars, kDemoCameraScript,
              std::string(g_fixedView ? "const int 0\nfunc 12500\n" + DemoBeamSource() : "") + "func 6024\nend\n");
  files.push_back({kDemoBeamTexture, DemoSolidTexture(0xFFFFFFFFu)});
  files.push_back({kDemoBeamMaterial, LayerMaterial(kDemoBeamTexture, kOwnColours)});
  geotool::Geometry empty;
  empty.version = 7;
  empty.points = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  empty.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  empty.uvs = {0, 0, 0, 0, 0, 0};
  empty.elements = {geotool::Element{}};
  files.push_back({kDemoBeamGeometry, geotool::GeometryFile(empty)});
  gaotool::Gao camera;
  camera.identity = 0x1000 | 0x2000 | 0x4000 | 0x20;
  // The eye's visual draws nothing (its geometry has no triangles: it makes
  // the world load the texture); its material paints the beam.
  camera.visual.graphicKey = kDemoBeamGeometry;
  camera.visual.materialKey = kDemoBeamMaterial;
  camera.visual.drawMask = kDemoPropDrawMask;
  camera.name = "Eye";
  camera.matrix = Facing({0, std::cos(kDemoCameraPitch), std::sin(kDemoCameraPitch)}, kDemoCameraPosition);
  camera.aiKey = kDemoCameraInstance;
  files.push_back({kDemoCamera, gaotool::WriteGao(camera)});

  // The caption's font: 8 x 8 cells of a 64 x 64 texture, one letter of 5 x
  // 7 texels a cell, white on transparent black.
  struct Glyph {
    char c;
    const char* rows[7];
  };
  static const Glyph glyphs[] = {
      {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
      {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
      {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
      {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
      {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
      {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
      {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
      {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
      {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
  };
  constexpr int kGlyphs = sizeof glyphs / sizeof glyphs[0];
  std::vector<textool::FontEntry> entries;
  for (int i = 0; i < kGlyphs; ++i) {
    const float u = (i % 8) / 8.0f, v = (i / 8) / 8.0f;
    entries.push_back({static_cast<u32>(static_cast<u8>(glyphs[i].c)), u, v, u + 0.125f, v + 0.125f});
  }
  files.push_back({kDemoFont, RawTexture(
                                  64, 64,
                                  [](int x, int y) {
                                    // Rows are stored bottom first; a free column and
                                    // row keep each cell's letter off its neighbours.
                                    const int cell = (y / 8) * 8 + x / 8, gx = x % 8 - 1, gy = 7 - y % 8;
                                    if (cell >= kGlyphs || gx < 0 || gx >= 5 || gy >= 7) return 0u;
                                    return glyphs[cell].rows[gy][gx] == '#' ? 0xFFFFFFFFu : 0u;
                                  },
                                  0x40, kDemoFontDesc)});
  files.push_back({kDemoFontDesc, textool::FontDescFile(entries)});
  files.push_back({kDemoFontMaterial, LayerMaterial(kDemoFont, kOwnColours)});  // the letters' colours

  // The text visual (its letter pool) and the script that writes string 0
  // and places it.
  bigtool::Bytes pool;
  const u32 letters = 64;
  for (int i = 0; i < 4; ++i) pool.push_back(static_cast<u8>(letters >> (8 * i)));
  files.push_back({kDemoCaptionVisual, grotool::GraphicObjectFile(10, 0, pool)});
  ScriptFiles(&files, kDemoCaptionInstance, kDemoCaptionModel, kDemoCaptionVars, kDemoCaptionScript,
              std::string("const int 0\nconst string \"") + kDemoCaptionText + "\"\nfunc 8350\nconst int 0\n" +
                  VectorSource(kDemoCaptionPosition[0], kDemoCaptionPosition[1], 0) + "func 8365\nfunc 6024\nend\n");
  gaotool::Gao caption;
  caption.identity = 0x1000 | 0x2000 | 0x20 | 0x4000;
  caption.name = "Caption";
  // Drawn whichever way the view turns (its letters stand on the screen).
  caption.status = kStatusAlwaysDrawn;
  // Its letters are placed on the screen by their string.
  caption.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1], kDemoFloorPosition[2]);
  caption.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 1};
  caption.visual.graphicKey = kDemoCaptionVisual;
  caption.visual.materialKey = kDemoFontMaterial;
  caption.visual.drawMask = kDemoPropDrawMask;
  caption.aiKey = kDemoCaptionInstance;
  files.push_back({kDemoCaption, gaotool::WriteGao(caption)});
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoEmitterFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  // Sparks: 20 a second from a disc, thrown up, falling back to a floor
  // that ends them.
  grotool::ParticleGeneratorFile g;
  g.particles = 64;
  g.flags = 0x40 | 0x400 | 0x20000000 | 0x8 | 0x4;  // active, floor kills, death fade, square
  g.shape = 2;
  g.speedMode = 1;
  g.rate = 20.0f;
  g.params[1] = 0.5f;                        // disc radius
  g.params[4] = 2.0f, g.params[5] = 3.0f;    // speed
  g.params[6] = 0.4f;                        // cone
  g.params[8] = g.params[9] = 0.15f;         // size
  g.params[12] = 1.0f, g.params[13] = 1.5f;  // main phase
  g.params[14] = g.params[15] = 0.3f;        // death phase
  g.params[21] = -4.0f;                      // gravity
  g.params[23] = kDemoFloorPosition[2];      // floor
  g.colorBirth = g.colorMain = g.colorMainEnd = kDemoSparkColor;  // a colour nothing else in the scene has
  g.colorDeath = kDemoSparkColor & 0x00FFFFFFu;
  files.push_back({kDemoParticles, grotool::ParticleGeneratorFileBytes(g)});

  files.push_back({kDemoParticleMaterial, LayerMaterial(kDemoAnimTexture, kOwnColours)});  // the sparks' colours

  // Two frames of a quarter second each (15 ticks), two greys that keep the
  // sparks' magenta (modulated twice over) and make it flicker.
  textool::Trailer anim;
  anim.type = 9;
  files.push_back({kDemoAnimTexture, textool::TextureFile(textool::AnimatedData(0, {{kDemoTexture3, 15},
                                                                                    {kDemoTexture2, 15}}),
                                                          anim)});
  files.push_back({kDemoTexture3, DemoSolidTexture(kDemoTexel3)});
  files.push_back({kDemoTexture2, DemoSolidTexture(kDemoTexel2)});
  return files;
}


std::vector<std::pair<u32, std::vector<u8>>> DemoGateFiles() {
  std::vector<std::pair<u32, std::vector<u8>>> files;
  // The walker: its track ends at once. The main actor (slot 0) is the
  // compiled hero, whom the camera follows; a test that takes the walker
  // through the gate makes it the main actor itself.
  ScriptFiles(&files, kDemoHeroInstance, kDemoHeroModel, kDemoHeroVars, kDemoHeroScript, "func 6024\nend\n");
  gaotool::Gao hero;
  hero.identity = 0x1000 | 0x2000 | 0x20;  // base object, behaviour part, AI
  hero.name = "Hero";
  hero.matrix = gaotool::Matrix::Translation(kDemoHeroPosition[0], kDemoHeroPosition[1], kDemoHeroPosition[2]);
  hero.aiKey = kDemoHeroInstance;
  files.push_back({kDemoHero, gaotool::WriteGao(hero)});

  // The gate: AddPortal (destination world, world list, no objects to tell,
  // yield permission 1), then its track ends. A portal object has a sphere.
  ScriptFiles(&files, kDemoGateInstance, kDemoGateModel, kDemoGateVars, kDemoGateScript,
              "const int " + std::to_string(kDemoWorld2) + "\nconst int " + std::to_string(kDemoWorldList2) +
                  "\nconst int 0\nconst int 0\nconst int 1\nfunc 8026\nfunc 6024\nend\n");
  gaotool::Gao gate;
  gate.identity = 0x1000 | 0x2000 | 0x20;
  gate.name = "Gate";
  gate.matrix = gaotool::Matrix::Translation(kDemoGatePosition[0], kDemoGatePosition[1], kDemoGatePosition[2]);
  float sphereMarker;
  const i32 marker = -1;
  std::memcpy(&sphereMarker, &marker, 4);
  gate.box = {0, 0, 0, kDemoGateRadius, 0, sphereMarker};
  gate.aiKey = kDemoGateInstance;
  files.push_back({kDemoGate, gaotool::WriteGao(gate)});

  // The far world: one plain object beyond the gate.
  gaotool::Gao far;
  far.identity = 0x1000;
  far.name = "Far";
  far.matrix = gaotool::Matrix::Translation(kDemoGatePosition[0], kDemoGatePosition[1] + 10.0f, kDemoGatePosition[2]);
  files.push_back({kDemoFar, gaotool::WriteGao(far)});
  worldtool::WowFile w;
  w.objectCount = 1;
  w.name = "Far";
  w.objectListKey = kDemoWorld2Objects;
  files.push_back({kDemoWorld2, worldtool::Wow(w)});
  files.push_back({kDemoWorld2Objects, worldtool::KeyList({kDemoFar})});
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoHeroFiles() {
  Files files;
  // The instance of the hero model: a function file under every link key of
  // the hero's rows (the game links their routines), and the variables from
  // the hero layout: pad 0, input and actions on, time powers off, on the
  // ground (behaviour 3, sub-state 1031). The start reflexes (re-initialise,
  // 5, then 4) run rows 393 and 359.
  std::vector<u32> keys;
  for (i32 i = 0; i < MOD_gi_NbHeroLinks; ++i) {
    const MOD_tdst_LinkRow& row = MOD_gast_HeroLinks[i];
    if (!row.b_Provisional && row.i_Row <= 416) keys.push_back(row.ul_Key);
  }
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(aitool::ModelLayout(TARVEK_gst_Model, {{"i_PadIndex", {0}},
                                                            {"b_InputEnabled", {1}},
                                                            {"b_ActionsEnabled", {1}},
                                                            {"b_TimePowersEnabled", {0}},
                                                            {"i_Behaviour", {3}},
                                                            {"i_SubState", {1031}}}),
                     &vars, &error);
  vars.reflexes = {0, 0, 0, 0, MOD_gast_HeroLinks[359 - MOD_C_FirstHeroRow].ul_Key,
                   MOD_gast_HeroLinks[393 - MOD_C_FirstHeroRow].ul_Key};
  DemoModelFiles(&files, keys, vars, kDemoTarvekModel, kDemoTarvekVars, kDemoTarvekInstance);

  // Zones 0-4: three spheres stacked along the body (0, 1, 4), zone 2 at
  // the waist and the weapon's small zone 3; 0, 1 and 4 collide; zone 2 is
  // what detection zones (a pressure plate's) find.
  auto sphere = [](const char* name, coltool::Vec c, float r, u8 flags) {
    u32 w;
    std::memcpy(&w, &r, 4);
    return coltool::Zone{{flags, 2, 0, 0}, name, coltool::ZoneSphere(c, w)};
  };
  coltool::ZoneList zones;
  zones.block = {0x03020100u, 0xFFFFFF04u, 0xFFFFFFFFu, 0xFFFFFFFFu};  // numbers 0-4 name zones 0-4
  zones.zones = {sphere("Feet", {0, 0, 0.5f}, 0.5f, 0x01), sphere("Head", {0, -0.1f, 1.6f}, 0.3f, 0x01),
                 sphere("Waist", {0, 0, 1.0f}, 0.3f, 0x04), sphere("Weapon", {0, -0.5f, 1.0f}, 0.1f, 0x00),
                 sphere("Chest", {0, -0.1f, 1.2f}, 0.3f, 0x01)};
  files.push_back({kDemoTarvekZones, coltool::WriteZoneList(zones)});
  coltool::ZoneSet set;
  set.listKey = kDemoTarvekZones;
  set.zones = 5;
  set.shared = 5;
  set.index = {0, 1, 2, 3, 4};
  set.first = -1;
  files.push_back({kDemoTarvekZoneSet, coltool::WriteZoneSet(set)});

  // A skeleton of one bone at the hero's feet, which draws the hero: an
  // animated object's own visual is not drawn, its bones' are.
  files.push_back({kDemoTarvekTexture, DemoSolidTexture(kDemoTarvekTexel)});
  files.push_back({kDemoTarvekMaterial, LayerMaterial(kDemoTarvekTexture)});
  Mesh figure;
  figure.Cuboid({0, 0, 0.75f}, {0.25f, 0.15f, 0.75f});    // the body, 1.5 m
  figure.Cuboid({0, -0.03f, 1.66f}, {0.13f, 0.13f, 0.16f});  // the head, up to 1.82 m
  MeshFiles(&files, kDemoTarvekGeometry, kDemoTarvekVertexBlock, figure);
  gaotool::Gao bone;
  bone.identity = 0x1000 | 0x400000 | 0x4000;
  bone.name = "TarvekRoot";
  bone.box = {-0.3f, -0.3f, 0, 0.3f, 0.3f, 1.9f};
  bone.visual.graphicKey = kDemoTarvekGeometry;
  bone.visual.materialKey = kDemoTarvekMaterial;
  bone.visual.drawMask = kDemoPropDrawMask;
  files.push_back({kDemoTarvekBone, gaotool::WriteGao(bone)});
  files.push_back({kDemoTarvekSkeleton, gaotool::WriteGroup(kDemoTarvekBoneTable, 0)});
  files.push_back({kDemoTarvekBoneTable, gaotool::WriteObjectTable({kDemoTarvekBone, kDemoHeroHeadBone})});
  for (auto& f : DemoHeroSearchFiles(kDemoTarvekBone)) files.push_back(std::move(f));
  // The kit: its animations, its actions and the kit itself.
  for (auto& f : DemoHeroKitFiles()) files.push_back(std::move(f));

  gaotool::Gao hero;
  // base object, behaviour part, AI, dynamics, zones (colliding and
  // detected), actions, message box, and its initial place, where a re-initialised world puts it back
  hero.identity = 0x1000 | 0x2000 | 0x20 | 0x4 | 0x200 | 0x400 | 0x2 | 0x8000 | 0x10000;
  hero.name = "Tarvek";
  hero.status = 0x80 | 0x00100000;  // in the broad phase, keeps its detection
  const float* start = g_heroOffFloor ? kDemoTarvekOffFloorPosition : kDemoTarvekPosition;
  hero.matrix = gaotool::Matrix::Translation(start[0], start[1], start[2]);
  hero.box = {-0.5f, -0.5f, 0, 0.5f, 0.5f, 1.9f};
  hero.animKeys[1] = kDemoHeroShape;
  hero.animKeys[2] = kDemoTarvekSkeleton;
  hero.identity |= 0x100;  // his collision sphere
  hero.cobSetKey = kDemoHeroCobSet;
  hero.actionKit = kDemoTarvekKit;
  hero.zoneSetKey = kDemoTarvekZoneSet;
  hero.aiKey = kDemoTarvekInstance;
  files.push_back({kDemoTarvek, gaotool::WriteGao(hero)});

  // The block: a box of triangles, its top front edge a line event, drawn
  // as a box of the same size.
  const float x0 = kDemoBlockCentreX - kDemoBlockHalfWidth, x1 = kDemoBlockCentreX + kDemoBlockHalfWidth;
  const float yf = kDemoBlockFaceY, yb = kDemoBlockFaceY - kDemoBlockDepth;
  const float zb = kDemoTarvekPosition[2], zt = kDemoBlockTopZ;
  coltool::Cob cob = BoxCob({x0, yb, zb}, {x1, yf, zt});
  coltool::LineEvent edge;
  edge.type = 1;
  edge.flags = 0x1;
  edge.a = {x0, yf, zt};
  edge.b = {x1, yf, zt};
  edge.direction = {0, 1, 0};
  edge.radius = 0.1f;
  cob.lineEvents = coltool::WriteLineEvents({edge});
  files.push_back({kDemoBlockCob, coltool::WriteCob(cob)});
  files.push_back({kDemoBlockCobSet, coltool::WriteCobSet({kDemoBlockCob})});
  files.push_back({kDemoBlockTexture, DemoSolidTexture(kDemoBlockTexel)});
  files.push_back({kDemoBlockMaterial, LayerMaterial(kDemoBlockTexture)});
  Mesh box;
  box.Cuboid({(x0 + x1) / 2, (yf + yb) / 2, (zb + zt) / 2}, {(x1 - x0) / 2, (yf - yb) / 2, (zt - zb) / 2});
  MeshFiles(&files, kDemoBlockGeometry, kDemoBlockVertexBlock, box);
  gaotool::Gao block;
  // base object, behaviour part, collision objects, visual
  block.identity = 0x1000 | 0x2000 | 0x100 | 0x4000;
  block.name = "Block";
  block.status = 0x80;
  block.box = {x0, yb, zb, x1, yf, zt};
  block.cobSetKey = kDemoBlockCobSet;
  block.visual.graphicKey = kDemoBlockGeometry;
  block.visual.materialKey = kDemoBlockMaterial;
  block.visual.drawMask = kDemoPropDrawMask;
  files.push_back({kDemoBlock, gaotool::WriteGao(block)});
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoBannerFiles() {
  Files files;
  files.push_back({kDemoBannerTexture, DemoSolidTexture(kDemoBannerTexel)});
  files.push_back({kDemoBannerMaterial, LayerMaterial(kDemoBannerTexture)});
  // The cloth in the owner's XZ plane, facing +Y (toward the view), one
  // point per grid corner, drawn from its points (no vertex block).
  geotool::Geometry g;
  g.version = 7;
  const u32 across = kDemoBannerColumns + 1, up = kDemoBannerRows + 1;
  for (u32 r = 0; r < up; ++r)
    for (u32 c = 0; c < across; ++c) {
      const float u = static_cast<float>(c) / kDemoBannerColumns, v = static_cast<float>(r) / kDemoBannerRows;
      g.points.insert(g.points.end(), {-kDemoBannerHalf[0] + 2 * kDemoBannerHalf[0] * u, 0.0f,
                                       -kDemoBannerHalf[1] + 2 * kDemoBannerHalf[1] * v});
      g.normals.insert(g.normals.end(), {0.0f, 1.0f, 0.0f});
      g.uvs.insert(g.uvs.end(), {u, 1.0f - v});
    }
  geotool::Element e;
  for (u32 r = 0; r < kDemoBannerRows; ++r)
    for (u32 c = 0; c < kDemoBannerColumns; ++c) {
      const u16 p00 = static_cast<u16>(r * across + c), p10 = static_cast<u16>(p00 + 1);
      const u16 p01 = static_cast<u16>(p00 + across), p11 = static_cast<u16>(p01 + 1);
      e.triangles.push_back({{p00, p11, p10}, {p00, p11, p10}, 0});
      e.triangles.push_back({{p00, p01, p11}, {p00, p01, p11}, 0});
    }
  g.elements = {e};
  files.push_back({kDemoBannerGeometry, geotool::GeometryFile(g)});

  // The object: a visual, and the behaviour part that holds the chain.
  mdftool::VertexWave wave;
  wave.flags = 0x01;  // along X: the cloth's height and depth move
  wave.amplitude = kDemoWaveAmplitude;
  wave.frequency = kDemoWaveFrequency;
  wave.speed = kDemoWaveSpeed;
  gaotool::Gao banner;
  banner.identity = 0x1000 | 0x2000 | 0x4000;  // base object, behaviour part, visual
  banner.name = "Banner";
  banner.matrix = gaotool::Matrix::Translation(kDemoBannerPosition[0], kDemoBannerPosition[1], kDemoBannerPosition[2]);
  const float reach = kDemoBannerHalf[0] + kDemoWaveAmplitude;
  banner.box = {-reach, -kDemoWaveAmplitude, -reach, reach, kDemoWaveAmplitude, reach};
  banner.visual.graphicKey = kDemoBannerGeometry;
  banner.visual.materialKey = kDemoBannerMaterial;
  banner.visual.drawMask = kDemoPropDrawMask;
  banner.modifierWord = 1;
  banner.modifierBlock = mdftool::WriteChain({{1, 0, mdftool::VertexWaveData(wave)}});
  files.push_back({kDemoBanner, gaotool::WriteGao(banner)});
  return files;
}

void AddDemoFirstRoom(bigtool::BigFileBuilder& b, bool frontEnd, const DemoWorldExtra* extra) {
  constexpr u32 kObjects = 0x3A000003u, kProp = 0x3C000002u, kDemoLight = 0x3C000003u;
  constexpr u32 kStatusInBroadPhase = 0x80, kStatusKeepDetection = 0x00100000;
  // The world list: one world with the hero, a lit and textured box, a
  // directional light, the skinned rig, the checkered floor, the faller, the
  // sparks, the gate, the camera, the caption and the waving banner.
  b.AddFile(kDemoWorldList, worldtool::WorldList({worldtool::World(kDemoWorld)}));
  // The second list, behind the gate: the demo world and the far world.
  b.AddFile(kDemoWorldList2, worldtool::WorldList({worldtool::World(kDemoWorld), worldtool::World(kDemoWorld2)}));
  const anitool::RigKeys rig = anitool::DemoRigKeys();
  worldtool::WowFile w;
  w.name = "Demo";
  w.objectListKey = kObjects;
  w.textKey = kDemoTextList;
  // The world's banks: the save-point captions, and the page kinds' names
  // that the interface's pages are named by (the front end's set holds
  // their files when it is there).
  texttool::TextBankSet texts;
  if (!frontEnd) {
    menutool::AddSavePointCaptions(texts, kDemoTextOffsets, kDemoTextStrings);
    AddDemoMenuBank(texts, 1);
    texts.AddList(kDemoTextList, {{menutool::kSavePointCaptionBank}, {kDemoPageKindBank}});
    // The main-menu world's banks: its pages' names, and the save-point
    // captions that name the rows of its load page.
    AddDemoMenuBank(texts, 0);
    texts.AddList(kDemoMenuTextList,
                  {{kDemoPageNameBank}, {kDemoPageKindBank}, {menutool::kSavePointCaptionBank}});
  } else {
    // The page kinds' and the captions' banks are the front end's (their
    // files come with it).
    texts.AddList(kDemoTextList, {{menutool::kSavePointCaptionBank}, {kDemoPageKindBank}});
  }
  texts.AddTo(b);
  std::vector<u32> objects = {kDemoHero,    kProp,        kDemoLight,  rig.owner,    kDemoFloor,   kDemoFaller,
                              kDemoEmitter, kDemoGate,    kDemoCamera, kDemoCaption, kDemoRigSkin, kDemoTarvek,
                              kDemoBlock,   kDemoBanner,  kDemoSoundSet, kDemoWalls, kDemoGlobal, kDemoFill, kDemoFill2};
  for (auto& [key, bytes] : DemoWallFiles()) b.AddFile(key, std::move(bytes));
  for (auto& [key, bytes] : DemoGlobalFiles()) b.AddFile(key, std::move(bytes));
  objects.insert(objects.end(), std::begin(kDemoSectorObjects), std::end(kDemoSectorObjects));
  for (auto& [key, bytes] : DemoSectorFiles()) b.AddFile(key, std::move(bytes));
  AddDemoCheckpoint(b, &objects, kDemoWorldList);
  // The lever, the hub it registers with, the trigger it switches on and the
  // beacon that the trigger shows.
  objects.insert(objects.end(), std::begin(kDemoLeverObjects), std::end(kDemoLeverObjects));
  for (auto& [key, bytes] : DemoLeverFiles()) b.AddFile(key, std::move(bytes));
  // The plate on the hero's right and the door it opens.
  objects.insert(objects.end(), std::begin(kDemoDoorObjects), std::end(kDemoDoorObjects));
  for (auto& [key, bytes] : DemoDoorFiles()) b.AddFile(key, std::move(bytes));
  // The shuttle running to and fro at the back of the room.
  objects.insert(objects.end(), std::begin(kDemoShuttleObjects), std::end(kDemoShuttleObjects));
  for (auto& [key, bytes] : DemoShuttleFiles()) b.AddFile(key, std::move(bytes));
  // The companion following the hero, and the grid she and the soldier walk on.
  objects.insert(objects.end(), std::begin(kDemoCompanionObjects), std::end(kDemoCompanionObjects));
  for (auto& [key, bytes] : DemoCompanionFiles()) b.AddFile(key, std::move(bytes));
  w.gridKeyA = kDemoFloorGridGroup;
  for (auto& [key, bytes] : DemoFloorGridFiles()) b.AddFile(key, std::move(bytes));
  // The sand soldier, its managers, owner and way point.
  objects.insert(objects.begin(), std::begin(kDemoSoldierManagers), std::end(kDemoSoldierManagers));
  objects.insert(objects.end(), std::begin(kDemoSoldierObjects), std::end(kDemoSoldierObjects));
  for (auto& [key, bytes] : DemoSoldierFiles()) b.AddFile(key, std::move(bytes));
  if (!g_fixedView) {
    objects.insert(objects.end(), std::begin(kDemoCameraObjects), std::end(kDemoCameraObjects));
    for (auto& [key, bytes] : DemoCameraFiles()) b.AddFile(key, std::move(bytes));
  }
  // The in-game interface, and the main-menu world list that quitting the
  // game goes to (its banks are the front end's when the front end is
  // there).
  objects.push_back(kDemoInterface);
  for (auto& [key, bytes] : DemoInterfaceFiles()) b.AddFile(key, std::move(bytes));
  AddDemoMainMenu(b, kDemoMenuTextList, kDemoWorldList);
  // The passages to the other worlds (their files are those worlds').
  if (g_passages) objects.push_back(kDemoMechPassage);
  // The heads-up display, in every demo world.
  objects.push_back(kDemoHud);
  for (auto& [key, bytes] : DemoHudFiles()) b.AddFile(key, std::move(bytes));
  // The passages to the combat and story worlds, and those worlds.
  if (g_passages) objects.insert(objects.end(), std::begin(kDemoPassageObjects), std::end(kDemoPassageObjects));
  AddDemoFight(b, g_fixedView);
  AddDemoStory(b, &objects, !g_fixedView, g_passages);
  if (extra) {
    objects.insert(objects.end(), extra->objects.begin(), extra->objects.end());
    for (const auto& [key, bytes] : extra->files) b.AddFile(key, bytes);
  }
  w.objectCount = static_cast<u32>(objects.size());
  b.AddFile(kDemoWorld, worldtool::Wow(w));
  b.AddFile(kObjects, worldtool::KeyList(objects));
  for (auto& [key, bytes] : DemoSoundSetFiles()) b.AddFile(key, std::move(bytes));
  for (auto& [key, bytes] : DemoHeroFiles()) b.AddFile(key, std::move(bytes));
  for (auto& [key, bytes] : DemoViewFiles()) b.AddFile(key, std::move(bytes));

  // The hero, the gate and the far world.
  for (auto& [key, bytes] : DemoGateFiles()) b.AddFile(key, std::move(bytes));

  // The prop: a box standing on the floor, its geometry drawn from a PC
  // vertex block, with one single-colour texture layer lit per vertex.
  gaotool::Gao prop;
  prop.identity = 0x1000 | 0x4000;  // base object with a visual
  prop.name = "Prop";
  prop.matrix = gaotool::Matrix::Translation(kDemoPropPosition[0], kDemoPropPosition[1], kDemoPropPosition[2]);
  prop.box = {-kDemoPropHalf, -kDemoPropHalf, -kDemoPropHalf, kDemoPropHalf, kDemoPropHalf, kDemoPropHalf};
  prop.visual.graphicKey = kDemoGeometry;
  prop.visual.materialKey = kDemoMaterial;
  prop.visual.drawMask = kDemoPropDrawMask;
  b.AddFile(kProp, gaotool::WriteGao(prop));
  for (auto& [key, bytes] : DemoPropFiles()) b.AddFile(key, bytes);

  // The light shines along its negative second axis: down, away from the
  // view and to the left, so the box's top, front and right faces each
  // receive a different part of it.
  gaotool::Gao light;
  light.identity = 0x1000 | 0x2000 | 0x10;  // base object, behaviour part, light
  light.name = "Sun";
  light.lightKey = kDemoLightGro;
  light.matrix = Facing(-Vec{kDemoLightDirection[0], kDemoLightDirection[1], kDemoLightDirection[2]},
                        kDemoFloorPosition);
  b.AddFile(kDemoLight, gaotool::WriteGao(light));
  // The fills travel along (1, 1, -0.5) and (-1, -1, -0.5): between them
  // they reach the faces of all four sides.
  for (const auto& [key, sign] : {std::pair{kDemoFill, 1.0f}, std::pair{kDemoFill2, -1.0f}}) {
    gaotool::Gao fill;
    fill.identity = 0x1000 | 0x2000 | 0x10;  // base object, behaviour part, light
    fill.name = "Fill";
    fill.lightKey = kDemoFillGro;
    fill.matrix = Facing(-Unit(Vec{sign, sign, -0.5f}), kDemoFloorPosition);
    b.AddFile(key, gaotool::WriteGao(fill));
  }

  // The rig: three bones, two actions with a blended transition. Its script
  // starts in action 0 (set when the world activates it) and asks for
  // action 1 on its first run, so the transition plays in the first frames;
  // then bone 1 swings for as long as the game runs.
  for (auto& [key, bytes] : DemoRigFiles()) b.AddFile(key, std::move(bytes));

  // The floor: a collision mesh of the drawn square, in two triangles
  // facing up.
  const float f = kDemoFloorHalf;
  coltool::Cob floorCob;
  floorCob.type = 5;
  floorCob.vertices = {{-f, -f, 0}, {f, -f, 0}, {f, f, 0}, {-f, f, 0}};
  floorCob.faceNormals = {{0, 0, 1}, {0, 0, 1}};
  coltool::Element floorElement;
  floorElement.triangles = {{{0, 1, 2}, {0xFFFF, 0xFFFF, 1}}, {{0, 2, 3}, {0, 0xFFFF, 0xFFFF}}};
  floorCob.elements = {floorElement};
  b.AddFile(kDemoFloorCob, coltool::WriteCob(floorCob));
  b.AddFile(kDemoFloorCobSet, coltool::WriteCobSet({kDemoFloorCob}));
  gaotool::Gao floor;
  floor.identity = 0x1000 | 0x2000 | 0x100 | 0x4000;  // base object, behaviour part, collision objects, visual
  floor.name = "Floor";
  floor.status = kStatusInBroadPhase;
  floor.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1], kDemoFloorPosition[2]);
  floor.box = {-f, -f, -0.1f, f, f, 0.1f};
  floor.cobSetKey = kDemoFloorCobSet;
  floor.visual.graphicKey = kDemoFloorGeometry;
  floor.visual.materialKey = kDemoFloorMaterial;
  floor.visual.drawMask = kDemoPropDrawMask;
  b.AddFile(kDemoFloor, gaotool::WriteGao(floor));

  // The faller: one sphere zone (number 0) taking part in collisions.
  coltool::ZoneList zones;
  u32 radius;
  std::memcpy(&radius, &kDemoFallerRadius, 4);
  zones.block = {0xFFFFFF00u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // number 0 names zone 0
  zones.zones = {coltool::Zone{{0x01, 2, 0, 0}, "Body", coltool::ZoneSphere({0, 0, 0}, radius)}};
  b.AddFile(kDemoFallerZones, coltool::WriteZoneList(zones));
  coltool::ZoneSet set;
  set.listKey = kDemoFallerZones;
  set.zones = 1;
  set.shared = 1;
  set.index = {0};
  set.first = -1;  // every zone number active
  b.AddFile(kDemoFallerZoneSet, coltool::WriteZoneSet(set));
  gaotool::Gao faller;
  // base object, behaviour part, dynamics, zones, AI, visual
  faller.identity = 0x1000 | 0x2000 | 0x4 | 0x200 | 0x20 | 0x4000;
  faller.name = "Faller";
  faller.status = kStatusInBroadPhase | kStatusKeepDetection;
  faller.matrix = gaotool::Matrix::Translation(kDemoFloorPosition[0], kDemoFloorPosition[1],
                                               kDemoFloorPosition[2] + kDemoFallerHeight);
  faller.box = {-kDemoFallerRadius, -kDemoFallerRadius, -kDemoFallerRadius,
                kDemoFallerRadius,  kDemoFallerRadius,  kDemoFallerRadius};
  faller.zoneSetKey = kDemoFallerZoneSet;
  faller.aiKey = kDemoFallerInstance;
  faller.visual.graphicKey = kDemoFallerGeometry;
  faller.visual.materialKey = kDemoFallerMaterial;
  faller.visual.drawMask = kDemoPropDrawMask;
  b.AddFile(kDemoFaller, gaotool::WriteGao(faller));
  for (auto& [key, bytes] : DemoFloorFiles()) b.AddFile(key, std::move(bytes));

  // The emitter beside the prop.
  gaotool::Gao emitter;
  emitter.identity = 0x1000 | 0x4000;
  emitter.name = "Sparks";
  emitter.matrix =
      gaotool::Matrix::Translation(kDemoEmitterPosition[0], kDemoEmitterPosition[1], kDemoEmitterPosition[2]);
  emitter.visual.graphicKey = kDemoParticles;
  emitter.visual.materialKey = kDemoParticleMaterial;
  emitter.visual.drawMask = 0x0D22557Fu;  // prelit: the sparks keep their own colours
  b.AddFile(kDemoEmitter, gaotool::WriteGao(emitter));
  for (auto& [key, bytes] : DemoEmitterFiles()) b.AddFile(key, bytes);

  // The banner waving on the right.
  for (auto& [key, bytes] : DemoBannerFiles()) b.AddFile(key, std::move(bytes));
}

}  // namespace tools
