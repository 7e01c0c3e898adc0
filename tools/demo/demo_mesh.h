// The geometry files of a demo mesh: a geometry drawn from a PC vertex block
// of its own, one triangle list. Any mesh type with points, normals, uvs
// (flat float lists) and indices serves.
#pragma once
#include <utility>
#include <vector>

#include "geo/geo_pc_writer.h"
#include "geo/geo_writer.h"
#include "platform/types.h"

namespace tools {

template <class Mesh>
void DemoMeshFiles(std::vector<std::pair<u32, std::vector<u8>>>* files, u32 geometryKey, u32 blockKey,
                   const Mesh& mesh) {
  geotool::Geometry g;
  g.version = 7;
  g.points = mesh.points;
  g.normals = mesh.normals;
  g.uvs = mesh.uvs;
  geotool::Element e;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const u16 a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    e.triangles.push_back({{a, b, c}, {a, b, c}, 0});
  }
  g.elements = {e};
  g.extraFlags = 4;
  g.bufferKey = blockKey;
  files->push_back({geometryKey, geotool::GeometryFile(g)});
  geotool::PCVertexBlock pc;
  pc.count = static_cast<u32>(mesh.points.size() / 3);
  pc.stride = 32;
  pc.vertices = geotool::PlainVertices(mesh.points, mesh.normals, mesh.uvs);
  pc.indices = mesh.indices;
  files->push_back({blockKey, geotool::PCVertexBlockBytes(pc)});
}

}  // namespace tools
