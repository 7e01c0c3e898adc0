// The collision fuzz harness on writer-made records and damaged copies of
// them: every input is read, used and freed without a fault.
#include <gtest/gtest.h>

#include "col/col_writer.h"
#include "support/col_fuzz.h"
#include "support/damage.h"

namespace col_fuzz_test {

namespace {

TEST(ColFuzzReplay, RecordsAndDamagedCopies) {
  coltool::Cob mesh;
  mesh.type = 5;
  mesh.flags = 0x08;
  mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
  mesh.faceNormals = {{0, 0, 1}, {0, 0, 1}};
  coltool::Element e;
  e.triangles = {{{0, 1, 2}, {0xFFFF, 1, 0xFFFF}}, {{1, 3, 2}, {0, 0xFFFF, 0xFFFF}}};
  mesh.elements = {e};
  mesh.tree = {{{4, 4, 1}, {0, 0, -1}, {{0, {0, 1}}}}};
  mesh.lineEvents = coltool::WriteLineEvents(
      {{1, 3, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f, false, 0}, {2, 4, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, 1, true, 7}});
  const bigtool::Bytes valid = coltool::WriteCob(mesh);
  colfuzz::RunCob(valid.data(), valid.size());
  for (const test::Damaged& d : test::DamagedCopies(valid, 0xF022u, 64, 64)) {
    SCOPED_TRACE(d.what);
    colfuzz::RunCob(d.bytes.data(), d.bytes.size());
  }
}

}  // namespace

}  // namespace col_fuzz_test
