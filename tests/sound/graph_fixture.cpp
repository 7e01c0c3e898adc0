/*
 * Feeds scripted data into the audio graph and drains nodes under test. Both sources work alike: a
 * call logs the requested amount, picks its script step, cuts the amount to what the step and the
 * remaining data allow, and returns the step's code. The script needs at least one step, since the
 * last one is reused once the others are spent.
 */
#include "sound/graph_fixture.h"

#include <algorithm>
#include <cstring>

namespace sndtest {

ScriptedPcm::ScriptedPcm(const TFormat& format, std::vector<i16> d, std::vector<Step> s)
    : data(std::move(d)), script(std::move(s)) {
  m_stFormat = format;
}

i32 ScriptedPcm::GetData(TBuffer* out, u32* count, TNode*) {
  asked.push_back(out->ul_Count);
  const Step& s = script[std::min(step, script.size() - 1)];
  ++step;
  const u32 ch = m_stFormat.uw_Channels;
  u32 n = std::min<u32>(out->ul_Count, s.count);
  // With 256 mono frames and a step of 100, requests for 256 give 100, 100 and then 56. After that
  // the count is 0, but the code still comes from the script.
  n = static_cast<u32>(std::min<size_t>(n, data.size() / ch - frame));
  // Skipped for 0 frames, as data may be empty and have no storage to copy from.
  if (n) std::memcpy(out->p_Data, data.data() + frame * ch, size_t{n} * ch * 2);
  frame += n;
  *count = n;
  return s.code;
}

ScriptedBytes::ScriptedBytes(std::string b, std::vector<Step> s) : bytes(std::move(b)), script(std::move(s)) {
  m_stFormat = Bytes();
}

i32 ScriptedBytes::Read(TBuffer* out, u32* count, TNode*) {
  asked.push_back(out->ul_Count);
  const Step& s = script[std::min(step, script.size() - 1)];
  ++step;
  u32 n = std::min<u32>(out->ul_Count, s.count);
  n = static_cast<u32>(std::min<size_t>(n, bytes.size() - at));
  if (n) std::memcpy(out->p_Data, bytes.data() + at, n);
  at += n;
  *count = n;
  return s.code;
}

TFormat Pcm(u16 channels, u32 rate) { return TFormat{1, 16, channels, rate}; }
TFormat Bytes() { return TFormat{2, 16, 1, 0}; }

std::vector<i16> PullAll(TNode* node, u32 block, u32 channels, std::vector<i32>* codes, u32 max) {
  std::vector<i16> out;
  std::vector<i16> buf(size_t{block} * channels);
  // The limit is tested between calls, so the result can pass it: blocks of 256 with a max of 1000
  // end at 1024. A node that keeps answering a continuing code with 0 frames would never end the
  // loop.
  while (out.size() / channels < max) {
    u32 got = 0;
    TBuffer b = {block, buf.data()};
    i32 code = node->GetData(&b, &got, nullptr);
    if (codes) codes->push_back(code);
    // Appended before the code is examined, so frames delivered with the final code are kept.
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(size_t{got} * channels));
    if (code != GD_OK && code != GD_NEAR_END && code != GD_SILENT && code != GD_SILENT_NEAR_END) break;
  }
  return out;
}

}  // namespace sndtest
