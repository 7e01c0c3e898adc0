// Time recorder sampling benchmark: 500 moving objects recorded (position
// and rotation keys, every 100 ms and at each global sample), against two
// plain loops on the same frames:
// - a copy of the same bytes into a ring ("ratio" counter: recorder time /
//   copy time);
// - the work the recorder must do in a plain loop ("work_ratio" counter):
//   every frame the frame time is added to every object's entry (entries
//   allocated one by one and reached through an array of pointers), and on
//   the sampled frames the position and the rotation turned into a
//   quaternion are written into the entry's own ring;
// - the same work in the recorder's event format ("format_ratio" counter):
//   two ring tracks an entry, each of events beside a block of key slots,
//   the last event closed and the next appended on each sample.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "base/clock/engine_clock.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr u32 kObjects = 500;
constexpr i64 kFrame = 16667;
constexpr u32 kRing = 151;
constexpr u32 kSampleBytes = 12 + 16;  // a position key and a rotation key

struct Scene {
  std::vector<OBJ_tdst_GameObject*> objects;
  std::vector<u32> sampled;  // frames on which the objects were sampled
};

Scene& Build() {
  static Scene scene = [] {
    Scene s;
    VCR_gpst_Recorder = VCR_Create();
    ENG_gll_TimeMicro = 1000000;
    ENG_gll_FrameMicro = kFrame;
    for (u32 i = 0; i < kObjects; ++i) {
      OBJ_tdst_GameObject* o =
          OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
      o->pst_Behaviour->uw_AIFlags = 0x0100 | 0x0200;
      VCR_AddObject(o);
      s.objects.push_back(o);
    }
    VCR_StartRecording();
    return s;
  }();
  return scene;
}

void Move(Scene& s, u32 frame) {
  for (u32 i = 0; i < kObjects; ++i) {
    MATH_tdst_Matrix* m = s.objects[i]->pst_Matrix.get();
    m->T.x = static_cast<float>(frame) * 0.01f + static_cast<float>(i);
    MATH_MakeRotationZ(m, static_cast<float>(frame) * 0.01f, 1);
  }
}

double TimeRecorder(Scene& s, int frames, std::vector<bool>* ticks) {
  double total = 0;
  for (int f = 0; f < frames; ++f) {
    Move(s, static_cast<u32>(f));
    ENG_gll_TimeMicro += kFrame;
    const i64 before = VCR_FindRecord(s.objects[0])->ll_SampleTime;
    auto t0 = Clock::now();
    VCR_Update();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    ticks->push_back(VCR_FindRecord(s.objects[0])->ll_SampleTime != before);
  }
  return total;
}

double TimeCopy(Scene& s, const std::vector<bool>& ticks) {
  static std::vector<u8> ring(static_cast<size_t>(kObjects) * kRing * kSampleBytes);
  static u32 slot = 0;
  double total = 0;
  for (size_t f = 0; f < ticks.size(); ++f) {
    Move(s, static_cast<u32>(f));
    auto t0 = Clock::now();
    if (ticks[f]) {
      for (u32 i = 0; i < kObjects; ++i) {
        const MATH_tdst_Matrix* m = s.objects[i]->pst_Matrix.get();
        u8* out = ring.data() + (static_cast<size_t>(i) * kRing + slot) * kSampleBytes;
        std::memcpy(out, &m->T, 12);
        std::memcpy(out + 12, &m->I, 16);
      }
      slot = (slot + 1) % kRing;
      benchmark::DoNotOptimize(ring.data());
    }
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  return total;
}

struct PlainEntry {
  i64 remaining = 0;
  i64 sample_time = 0;
  u32 slot = 0;
  std::vector<u8> ring = std::vector<u8>(static_cast<size_t>(kRing) * kSampleBytes);
};

// A floor's frames: every frame the frame time is added to every entry
// (allocated one by one, reached through an array of pointers); on the
// sampled frames sample(entry, matrix, now) records the object.
template <class Entry, class Sample>
double TimeFloor(Scene& s, const std::vector<bool>& ticks, Sample sample) {
  static std::vector<std::unique_ptr<Entry>> entries = [] {
    std::vector<std::unique_ptr<Entry>> v;
    for (u32 i = 0; i < kObjects; ++i) v.push_back(std::make_unique<Entry>());
    return v;
  }();
  static i64 now = 0;
  double total = 0;
  for (size_t f = 0; f < ticks.size(); ++f) {
    Move(s, static_cast<u32>(f));
    auto t0 = Clock::now();
    now += kFrame;
    for (u32 i = 0; i < kObjects; ++i) {
      Entry* e = entries[i].get();
      e->remaining += kFrame;
      if (!ticks[f]) continue;
      sample(e, s.objects[i]->pst_Matrix.get(), now);
    }
    benchmark::DoNotOptimize(entries.data());
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  return total;
}

double TimePlainWork(Scene& s, const std::vector<bool>& ticks) {
  return TimeFloor<PlainEntry>(s, ticks, [](PlainEntry* e, const MATH_tdst_Matrix* m, i64 now) {
    e->sample_time = now;
    MATH_tdst_Quaternion q;
    MATH_MatrixToQuaternion(&q, m);
    u8* out = e->ring.data() + static_cast<size_t>(e->slot) * kSampleBytes;
    std::memcpy(out, &m->T, 12);
    std::memcpy(out + 12, &q, 16);
    e->slot = (e->slot + 1) % kRing;
  });
}

// The floor of the specified event format: each entry holds a position and
// a rotation track, each a ring of 151 events of 8 bytes ({u16 length, u16
// flags, u32 data word}) beside its key block (one slot per event: a 4-byte
// header, then the point, or the quaternion); a sample closes the track's
// last event with the time since the last sample, appends the next event
// (length 1) and writes the key into its slot. Entries are allocated one
// by one and reached through an array of pointers.
struct FormatTrack {
  std::vector<u64> events = std::vector<u64>(kRing);
  std::vector<u8> keys;
  u32 count = 0, start = 0;
  explicit FormatTrack(u32 slot) : keys(static_cast<size_t>(kRing) * slot) {}
  u8* CloseAndAppend(u16 close, u32 slot) {
    const u32 next = (start + count) % kRing;
    if (count) reinterpret_cast<u16*>(&events[next == 0 ? kRing - 1 : next - 1])[0] = close;
    if (count < kRing) ++count;
    else start = (start + 1) % kRing;
    reinterpret_cast<u16*>(&events[next])[0] = 1;
    return keys.data() + static_cast<size_t>(next) * slot + 4;
  }
};
struct FormatEntry {
  i64 remaining = 0;
  i64 sample_time = 0;
  FormatTrack position{16}, rotation{20};
};

double TimeFormatFloor(Scene& s, const std::vector<bool>& ticks) {
  return TimeFloor<FormatEntry>(s, ticks, [](FormatEntry* e, const MATH_tdst_Matrix* m, i64 now) {
    const u16 E = static_cast<u16>((now - e->sample_time) / 1000);
    e->sample_time = now;
    std::memcpy(e->position.CloseAndAppend(E, 16), &m->T, 12);
    MATH_tdst_Quaternion q;
    MATH_MatrixToQuaternion(&q, m);
    std::memcpy(e->rotation.CloseAndAppend(E, 20), &q, 16);
  });
}

void BM_RecorderSampling(benchmark::State& state) {
  Scene& s = Build();
  double recorder = 0, copy = 0, work = 0, format = 0;
  int frames = 0;
  for (auto _ : state) {
    std::vector<bool> ticks;
    recorder += TimeRecorder(s, 60, &ticks);
    copy += TimeCopy(s, ticks);
    work += TimePlainWork(s, ticks);
    format += TimeFormatFloor(s, ticks);
    frames += 60;
  }
  state.counters["recorder_us_per_frame"] = recorder * 1e6 / frames;
  state.counters["copy_us_per_frame"] = copy * 1e6 / frames;
  state.counters["work_us_per_frame"] = work * 1e6 / frames;
  state.counters["ratio"] = copy > 0 ? recorder / copy : 0;
  state.counters["work_ratio"] = work > 0 ? recorder / work : 0;
  state.counters["format_us_per_frame"] = format * 1e6 / frames;
  state.counters["format_ratio"] = format > 0 ? recorder / format : 0;
}
BENCHMARK(BM_RecorderSampling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
