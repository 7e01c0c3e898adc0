// Pieces every demo object and world is made of: textures of texels given
// by a function, single-layer materials, meshes of quads, boxes, matrices
// facing a direction or placed along a sight, objects running an
// interpreted script, and a compiled model's instance files.
#pragma once
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "col/col_writer.h"
#include "demo/demo_mesh.h"
#include "gao/gao_writer.h"
#include "models/runtime/models.h"
#include "platform/types.h"
#include "tex/tex_writer.h"

namespace tools {

using DemoFileList = std::vector<std::pair<u32, std::vector<u8>>>;

// The builders the demo worlds share, under the short names their files use.
namespace demobuild {

using Files = DemoFileList;

// A w x h texture of 32-bit texels (bytes B, G, R, A), each texel the
// colour (0xAARRGGBB) at its column and row.
template <typename Colour>
std::vector<u8> RawTexture(u16 w, u16 h, Colour at, u16 flags = 0, u32 fontDescKey = 0) {
  textool::Trailer t;
  t.format = 16;
  t.width = w;
  t.height = h;
  t.flags = flags;
  t.fontDescKey = fontDescKey;
  std::vector<u8> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const u32 c = at(x, y);
      pixels.insert(pixels.end(), {static_cast<u8>(c), static_cast<u8>(c >> 8), static_cast<u8>(c >> 16),
                                   static_cast<u8>(c >> 24)});
    }
  return textool::TextureFile(pixels, t);
}

// One opaque layer: the texture, modulated by the vertex colours. The
// colour source is in bits 13-15 of the flags (0 lit, 3 the geometry's own
// colours); flags 3 repeat the texture along u and v.
constexpr u32 kOwnColours = 3u << 13;
std::vector<u8> LayerMaterial(u32 textureKey, u32 layerFlags = 0);

struct Vec {
  float x, y, z;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a) { return {-a.x, -a.y, -a.z}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec Unit(Vec a) {
  const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return a * (1.0f / n);
}

// A mesh of flat quads, each with its own four points, normal and
// texture coordinates (so the faces of a box keep their own normals).
struct Mesh {
  std::vector<float> points, normals, uvs;
  std::vector<u16> indices;
  // A quad about centre c with outward normal n, `up` within its plane; the
  // right direction is n x up, which keeps the winding of every face the
  // one the view draws. uv spans 0..repeat.
  void Quad(Vec c, Vec n, Vec up, float halfRight, float halfUp, float repeat = 1.0f);
  // A closed box of half edge h about the origin.
  void Box(float h) { Cuboid({0, 0, 0}, {h, h, h}); }
  // A closed box about c with half extents h along X, Y and Z.
  void Cuboid(Vec c, Vec h);
};

// The geometry of a mesh, drawn from a PC vertex block of its own.
inline void MeshFiles(Files* files, u32 geometryKey, u32 blockKey, const Mesh& mesh) {
  DemoMeshFiles(files, geometryKey, blockKey, mesh);
}

// The collision of a closed box from corner lo to corner hi: its front
// (+Y), top, back, left and right faces (not its bottom), two triangles
// each, wound counter-clockwise seen from outside, as the collision tests a
// point against the edges. Vertices 0-3 are the front face's, from its
// bottom left (-X) round to its top left.
coltool::Cob BoxCob(Vec lo, Vec hi);

// A matrix whose second axis is j (the others completed about it, the
// third as near the world's up as j allows) at position t.
gaotool::Matrix Facing(Vec j, const float t[3]);

// An object whose behaviour part runs one interpreted function on track 0
// (its instance, model, variables and function under the given keys).
void ScriptFiles(Files* files, u32 instance, u32 modelKey, u32 varsKey, u32 scriptKey, const std::string& source);

// The script lines that push a vector.
std::string VectorSource(float x, float y, float z);

}  // namespace demobuild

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

// The custom bits of an object's behaviour that tell the time recorder what
// to keep of it: its trigger state, its moves.
constexpr u16 kKeptTrigger = 0x1000, kKeptMove = 0x0100;

// A zone set of its own over a shared list of count zones (numbered from
// 0), every zone active: an object's zone set is its own (a second object
// naming the same set file finds it taken and goes without zones, so it
// neither collides nor is detected).
std::vector<u8> DemoOwnZoneSet(u32 listKey, u8 count);

// A figure's skeleton of two bones: the root, which draws the figure, and a
// bone above it (the head, a reference point); the group and its table.
struct DemoRootBone {
  const char* name;
  u32 key;
  float height;
  u32 geometry, material;
};
struct DemoUpperBone {
  const char* name;
  u32 key;
  float height;
};
void DemoSkeletonFiles(const DemoRootBone& root, const DemoUpperBone& upper, u32 skeleton, u32 table,
                       DemoFileList* files);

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
