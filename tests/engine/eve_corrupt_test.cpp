// Event-track lists read from damaged copies of valid files: each load gives
// a list or none, and a loaded list plays without reading past its data.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ai/interp/ai_tables.h"
#include "eve_fixture.h"
#include "support/damage.h"

namespace eve_corrupt_test {

namespace {

using evetest::EveTest;
using evetest::V;
using namespace evetool;

Track ShortTrack(u16 flags, u16 format, std::vector<Event> events) {
  Track t;
  t.flags = flags;
  t.format = static_cast<u16>(format | kShortHeader);
  t.events = std::move(events);
  return t;
}

List Of(std::vector<Track> tracks, i16 version = 0) {
  List l;
  l.version = version;
  l.tracks = std::move(tracks);
  return l;
}

// Waiting on an AI call is no longer supported: the player stops on such an
// event by design, so a damaged list that sets those flags is not played.
bool HasWaitFlags(const EVE_tdst_ListTracks* l) {
  for (u32 t = 0; t < l->uw_NbTracks; ++t) {
    const EVE_tdst_Track& track = l->dst_Track.get()[t];
    for (u32 e = 0; e < track.uw_NbEvents; ++e) {
      if (track.dst_Event.get()[e].uw_Flags & (EVE_C_EventFlag_WaitFalse | EVE_C_EventFlag_WaitTrue)) return true;
    }
  }
  return false;
}

// The interpreter's maps built as the game builds them: a damaged call's
// node categories mean what they mean in the game.
class EveCorrupt : public EveTest {
 protected:
  void SetUp() override {
    EveTest::SetUp();
    std::memcpy(saved_, AI_gaw_IdToRow, sizeof saved_);
    AI_BuildIdMaps();
  }
  void TearDown() override {
    std::memcpy(AI_gaw_IdToRow, saved_, sizeof saved_);
    EveTest::TearDown();
  }
  u16 saved_[std::size(AI_gaw_IdToRow)];
};

TEST_F(EveCorrupt, DamagedListsLoadOrGiveNoneAndPlayWithinTheirData) {
  Track keys = ShortTrack(0x0001, 0,
                          {PointsKey(6, 0, {V(1, 2, 3)}), QuaternionKey(6, 0, MATH_tdst_Quaternion{0, 0, 0.6f, 0.8f}),
                           RawKey(6, 0, 10, 0x0010 | 0x0080, {0xE8, 0x03, 0x30, 0xF8, 0xB8, 0x0B}, 12)});
  Track ref = ShortTrack(0x0001, 0, {RefKey(6, 0, 0, 0), Plain(6)});
  Track compact = ShortTrack(0x0001, kCompact | kByteDurations, {Plain(3), Plain(4)});
  Track calls = ShortTrack(0x0001, 0, {AICall(6, 0, {{0x11, 5, 0, 2}, {0, 0, 0, 31}}), Plain(6)});
  Track longHeader;
  longHeader.flags = 0x0001;
  longHeader.events = {MatrixKey(6, 0, MATH_tdst_Matrix{}), Plain(6)};
  const List lists[] = {Of({keys, ref}), Of({compact, calls}, 3), Of({longHeader})};
  std::vector<Bytes> files;
  std::vector<std::string> what;
  for (size_t i = 0; i < std::size(lists); ++i) {
    Bytes valid = BuildListTracks(lists[i]);
    for (test::Damaged& d : test::DamagedCopies(valid, 0xE7Eu + static_cast<u32>(i), 64, 64)) {
      files.push_back(d.bytes);
      what.push_back("list " + std::to_string(i) + ": " + d.what);
    }
  }
  std::vector<EVE_tdst_ListTracks*> loaded = LoadBytes(files);
  for (size_t i = 0; i < loaded.size(); ++i) {
    SCOPED_TRACE(what[i]);
    if (getenv("DAMAGE_TRACE")) fprintf(stderr, "variant %s\n", what[i].c_str());
    if (!loaded[i] || HasWaitFlags(loaded[i])) continue;
    OBJ_tdst_GameObject* o = Owner(loaded[i]);
    for (int frame = 0; frame < 4; ++frame) Play(o, 0.1f);
    ResetContext();
  }
}

}  // namespace

}  // namespace eve_corrupt_test
