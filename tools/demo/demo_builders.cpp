/*
 * Builds demo resources in memory: box meshes and their collision, placement matrices, a two-bone
 * skeleton, textures with materials, and script models. Builders that make files append key and
 * bytes pairs to the caller's list, while the others return a value or grow a mesh. The caller
 * chooses the keys, and files refer to each other only through them, so the same key must be
 * passed wherever a file is stored and referred to.
 */
#include "demo/demo_builders.h"

#include <string>

#include "ai/interp/ai_records.h"
#include "col/col_writer.h"
#include "mat/mat_writer.h"
#include "tex/tex_writer.h"

namespace tools {

namespace demobuild {

std::vector<u8> LayerMaterial(u32 textureKey, u32 layerFlags) {
  mattool::SingleMaterial m;
  m.color = 0xFFFFFFFF;
  mattool::Layer layer;
  layer.flags = layerFlags;
  layer.textureKey = textureKey;
  m.layers = {layer};
  return mattool::SingleMaterialFile(m);
}

// Appends four vertices and two triangles. n and up should be perpendicular unit vectors, or the
// half sizes are no longer true lengths. first is the vertex count so far, at three floats each,
// which lets several quads share one mesh as long as the indices fit in u16.
void Mesh::Quad(Vec c, Vec n, Vec up, float halfRight, float halfUp, float repeat) {
  const Vec r = Cross(n, up) * halfRight, u = up * halfUp;
  const u16 first = static_cast<u16>(points.size() / 3);
  const Vec corners[4] = {c + -r + -u, c + r + -u, c + r + u, c + -r + u};
  // v runs downwards: the lower corners get repeat and the upper ones 0, so the texture is tiled
  // repeat times each way.
  const float uv[4][2] = {{0, repeat}, {repeat, repeat}, {repeat, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    points.insert(points.end(), {corners[i].x, corners[i].y, corners[i].z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    uvs.insert(uvs.end(), {uv[i][0], uv[i][1]});
  }
  // With r = n x up, r x u points along -n. Taking the corners as 0, 2, 1 therefore makes the
  // triangles turn counter-clockwise around n.
  for (u16 i : {0, 2, 1, 0, 3, 2}) indices.push_back(static_cast<u16>(first + i));
}

// h holds half sizes. Each face gets its own four vertices so that its normals stay flat, 24
// vertices and 36 indices in all. The z faces use y as up, since z would be parallel to their
// normal.
void Mesh::Cuboid(Vec c, Vec h) {
  const Vec x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  for (float s : {1.0f, -1.0f}) Quad(c + x * (s * h.x), x * s, z, h.y, h.z);
  for (float s : {1.0f, -1.0f}) Quad(c + y * (s * h.y), y * s, z, h.x, h.z);
  for (float s : {1.0f, -1.0f}) Quad(c + z * (s * h.z), z * s, y, h.x, h.y);
}

// Makes a collision mesh with five faces: there is none at lo.z, so the underside is open. lo must
// be below hi on each axis for the winding to agree with the listed normals.
coltool::Cob BoxCob(Vec lo, Vec hi) {
  coltool::Cob cob;
  cob.type = 5;
  const float x0 = lo.x, x1 = hi.x, y0 = lo.y, y1 = hi.y, z0 = lo.z, z1 = hi.z;
  cob.vertices = {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1},
                  {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}};
  const u16 quads[5][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}};
  const coltool::Vec normals[5] = {{0, 1, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
  coltool::Element element;
  for (int q = 0; q < 5; ++q) {
    // Each quad is cut along its 0-2 diagonal. The order 0, 2, 1 turns counter-clockwise around
    // the outward normal, which is pushed twice below because there is one normal per triangle: 10
    // of each.
    element.triangles.push_back({{quads[q][0], quads[q][2], quads[q][1]}, {0xFFFF, 0xFFFF, 0xFFFF}});
    element.triangles.push_back({{quads[q][0], quads[q][3], quads[q][2]}, {0xFFFF, 0xFFFF, 0xFFFF}});
    cob.faceNormals.push_back(normals[q]);
    cob.faceNormals.push_back(normals[q]);
  }
  cob.elements = {element};
  return cob;
}

// Builds a rotation whose second row is j, with the position in the last row. j must be a unit
// vector and not vertical, as its cross product with z would then be zero and have no direction. j
// = (0, 1, 0) gives i = (1, 0, 0) and k = (0, 0, 1), which is no rotation.
gaotool::Matrix Facing(Vec j, const float t[3]) {
  const Vec i = Unit(Cross(j, Vec{0, 0, 1}));
  const Vec k = Cross(i, j);
  gaotool::Matrix m;
  m.f = {i.x, i.y, i.z, 0, j.x, j.y, j.z, 0, k.x, k.y, k.z, 0, t[0], t[1], t[2], 1};
  return m;
}

// The instance names the model, and the model lists the variables and the script. Track 0 of the
// variables names the script as well, so both places must carry the same scriptKey.
void ScriptFiles(Files* files, u32 instance, u32 modelKey, u32 varsKey, u32 scriptKey, const std::string& source) {
  aitool::Function f;
  std::string error;
  aitool::Assemble(source, &f, &error);
  aitool::Vars vars;
  vars.tracks[0] = scriptKey;
  const std::vector<aitool::ModelEntry> model = {{varsKey, ".ova"}, {scriptKey, ".ofc"}};
  files->push_back({instance, aitool::InstanceFile(modelKey, 0)});
  files->push_back({modelKey, aitool::ModelFile(model)});
  files->push_back({varsKey, aitool::VarsFile(vars)});
  files->push_back({scriptKey, aitool::FunctionFile(f)});
}

// to_string writes six decimals, so 1.5 becomes "1.500000" and anything finer is lost.
std::string VectorSource(float x, float y, float z) {
  return "const float " + std::to_string(x) + "\nconst float " + std::to_string(y) + "\nconst float " +
         std::to_string(z) + "\nfunc 6000\n";
}

}  // namespace demobuild

std::vector<u8> DemoOwnZoneSet(u32 listKey, u8 count) {
  coltool::ZoneSet set;
  set.listKey = listKey;
  set.zones = count;
  // Shared must equal zones, with privates left at 0; otherwise WriteZoneSet would stop after the
  // three counts. The index then maps each slot to itself: a count of 3 gives 0, 1, 2.
  set.shared = count;
  for (u8 i = 0; i < count; ++i) set.index.push_back(i);
  set.first = -1;
  return coltool::WriteZoneSet(set);
}

std::vector<u8> DemoSolidTexture(u32 colour) {
  return demobuild::RawTexture(4, 4, [colour](int, int) { return colour; });
}

void DemoSolidLook(DemoFileList* files, u32 colour, u32 textureKey, u32 materialKey) {
  files->push_back({textureKey, DemoSolidTexture(colour)});
  files->push_back({materialKey, demobuild::LayerMaterial(textureKey)});
}

void DemoBox::Add(const float c[3], const float h[3]) {
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {1.0f, -1.0f}) {
      // The face's normal n, and two axes u, v in its plane with u x v = n.
      float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      n[axis] = s;
      // Only u takes the sign s, so u x v flips together with n and the index order 0, 1, 2 suits
      // both faces of an axis. For the -x face, u is -y and v is +z, whose cross product is -x.
      u[a] = s * h[a];
      v[b] = h[b];
      const u16 first = static_cast<u16>(points.size() / 3);
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corners) {
        // n * h is non-zero only along the face's axis and moves the corner from the centre onto
        // the face. With c at 0 and h all 1, the first corner of the +x face is (1, -1, -1).
        for (int i = 0; i < 3; ++i) points.push_back(c[i] + n[i] * h[i] + k[0] * u[i] + k[1] * v[i]);
        normals.insert(normals.end(), {n[0], n[1], n[2]});
        uvs.insert(uvs.end(), {(k[0] + 1) / 2, (k[1] + 1) / 2});
      }
      for (u16 i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<u16>(first + i));
    }
}

// The second row is the sight turned round and flattened; its z is ignored. Nothing is normalised,
// so sight needs a horizontal part of length 1 to avoid scaling. A sight of (0, -1, 0) gives the
// identity rotation.
gaotool::Matrix DemoSighted(const float sight[3], const float at[3]) {
  const float j[3] = {-sight[0], -sight[1], 0.0f};
  const float i[3] = {j[1], -j[0], 0.0f};  // j x up
  gaotool::Matrix m;
  m.f = {i[0], i[1], i[2], 0, j[0], j[1], j[2], 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
  return m;
}

// Writes two bones, then a group that names the table and the table listing both bones, root
// first. Only the root has a visual; the upper bone is tied to it by fatherKey and placed by its
// local offset, root.key being used in all three places.
void DemoSkeletonFiles(const DemoRootBone& root, const DemoUpperBone& upper, u32 skeleton, u32 table,
                       DemoFileList* files) {
  constexpr u32 kDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
  gaotool::Gao bone;
  bone.identity = 0x1000 | 0x400000 | 0x4000;
  bone.name = root.name;
  bone.box = {-0.3f, -0.3f, 0, 0.3f, 0.3f, root.height};
  bone.visual.graphicKey = root.geometry;
  bone.visual.materialKey = root.material;
  bone.visual.drawMask = kDrawMask;
  files->push_back({root.key, gaotool::WriteGao(bone)});
  gaotool::Gao above;
  above.identity = 0x1000 | 0x400000;
  above.name = upper.name;
  above.fatherKey = root.key;
  above.local = gaotool::Matrix::Translation(0, 0, upper.height);
  files->push_back({upper.key, gaotool::WriteGao(above)});
  files->push_back({skeleton, gaotool::WriteGroup(table, 0)});
  files->push_back({table, gaotool::WriteObjectTable({root.key, upper.key})});
}

std::vector<u32> DemoRowKeys(const MOD_tdst_LinkRow* rows, i32 count) {
  std::vector<u32> keys;
  for (i32 i = 0; i < count; ++i) keys.push_back(rows[i].ul_Key);
  return keys;
}

aitool::Vars DemoVars(const std::vector<aitool::LayoutVar>& layout, const std::map<i32, u32>& tracks) {
  aitool::Vars vars;
  std::string error;
  aitool::LayoutVars(layout, &vars, &error);
  for (const auto& [track, key] : tracks) vars.tracks[track] = key;
  return vars;
}

// Replaces any reflexes already there with six slots: first goes to slot 5, second to slot 4, and
// the rest are 0. The size follows from kFirstStart, so that must stay the higher of the two
// slots.
void DemoStartReflexes(aitool::Vars* vars, u32 first, u32 second) {
  constexpr size_t kFirstStart = 5, kSecondStart = 4;
  vars->reflexes.assign(kFirstStart + 1, 0);
  vars->reflexes[kFirstStart] = first;
  vars->reflexes[kSecondStart] = second;
}

void DemoModelFiles(DemoFileList* files, const std::vector<u32>& functionKeys, const aitool::Vars& vars,
                    u32 modelKey, u32 varsKey, u32 instanceKey) {
  std::vector<aitool::ModelEntry> model = {{varsKey, ".ova"}};
  aitool::Function empty;
  // A lone end node makes a function that does nothing. The same body is stored under each
  // function key, so the model's entries all have a file behind them.
  empty.nodes.push_back({0, 0, 0, AI_C_Category_End});
  for (u32 key : functionKeys) {
    files->push_back({key, aitool::FunctionFile(empty)});
    model.push_back({key, ".ofc"});
  }
  files->push_back({varsKey, aitool::VarsFile(vars)});
  files->push_back({modelKey, aitool::ModelFile(model)});
  files->push_back({instanceKey, aitool::InstanceFile(modelKey, 0)});
}

void DemoAddModel(DemoFileList* files, const std::vector<u32>& functionKeys, const std::vector<aitool::LayoutVar>& layout,
                  const std::map<i32, u32>& tracks, u32 modelKey, u32 varsKey, u32 instanceKey,
                  std::optional<std::pair<u32, u32>> starts) {
  aitool::Vars vars = DemoVars(layout, tracks);
  // This has to come before DemoModelFiles, which turns the variables into bytes; later changes to
  // vars wouldn't reach the file. Without starts, the reflexes stay as DemoVars left them.
  if (starts) DemoStartReflexes(&vars, starts->first, starts->second);
  DemoModelFiles(files, functionKeys, vars, modelKey, varsKey, instanceKey);
}

}  // namespace tools
