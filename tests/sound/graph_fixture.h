// Test nodes for the audio graph: a PCM input and a byte source that answer
// from a script of (frames or bytes, code) steps and record what they were
// asked.
#pragma once
#include <string>
#include <vector>

#include "sound/graph/node.h"

namespace sndtest {

struct Step {
  u32 count;  // frames (PCM) or bytes (bytes); more than asked is cut
  i32 code;
};

// Delivers frames of data in order; after the script, the last step repeats.
class ScriptedPcm : public TNode {
 public:
  ScriptedPcm(const TFormat& format, std::vector<i16> data, std::vector<Step> script);
  i32 Connect(TNode*) override { return -1; }
  bool Reconnect(TNode*, i32) override { return false; }
  bool Disconnect(i32) override { return false; }
  bool AcceptsInputFormat(const TFormat*) override { return false; }
  i32 GetData(TBuffer* out, u32* count, TNode* caller) override;
  void SetVolume(SndReal v) override { volumes.push_back(v); }

  std::vector<i16> data;
  std::vector<Step> script;
  size_t step = 0;
  size_t frame = 0;
  std::vector<u32> asked;
  std::vector<SndReal> volumes;
};

// Delivers bytes in order, each call limited by its script step.
class ScriptedBytes : public TNode {
 public:
  ScriptedBytes(std::string bytes, std::vector<Step> script);
  i32 Connect(TNode*) override { return -1; }
  bool Reconnect(TNode*, i32) override { return false; }
  bool Disconnect(i32) override { return false; }
  bool AcceptsInputFormat(const TFormat*) override { return false; }
  i32 Read(TBuffer* out, u32* count, TNode* caller) override;

  std::string bytes;
  std::vector<Step> script;
  size_t step = 0;
  size_t at = 0;
  std::vector<u32> asked;
};

TFormat Pcm(u16 channels, u32 rate);
TFormat Bytes();

// Pulls frames from a node in blocks until it answers something other than
// 0, 5, 3 or 8, or until max frames came; the codes seen are kept.
std::vector<i16> PullAll(TNode* node, u32 block, u32 channels, std::vector<i32>* codes, u32 max = 1u << 22);

}  // namespace sndtest
