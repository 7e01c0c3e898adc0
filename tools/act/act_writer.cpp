/*
 * Turns action kits and actions into the bytes of their files. ActionFile goes over the items
 * twice, first for their fixed-size records and then for their transition tables; the tables carry
 * no item number, so their order and the flag in each record tie them together.
 */
#include "act/act_writer.h"

#include <cstring>

namespace acttool {

namespace {

void Put16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}

// Words the engine does not read: a recognisable filler.
constexpr u32 kUnusedWord = 0xCDCDCDCDu;

}  // namespace

Bytes ActionKitFile(const std::vector<u32>& actionKeys, bool binarized) {
  Bytes out;
  for (u32 key : actionKeys) {
    bigtool::PutU32(out, key);
    if (!binarized) bigtool::PutU32(out, kUnusedWord);
  }
  return out;
}

Bytes ActionFile(const Action& action, bool binarized) {
  Bytes out;
  // The count is a single byte, so an action can have at most 255 items.
  out.push_back(static_cast<u8>(action.items.size()));
  out.push_back(action.loopItem);
  if (!binarized) Put16(out, 0);
  for (const Item& item : action.items) {
    for (u32 key : item.anims) bigtool::PutU32(out, key);
    u32 frequency;
    // Copies the float's bits unchanged: 60.0f is written as 0x42700000.
    std::memcpy(&frequency, &item.frequency, 4);
    bigtool::PutU32(out, frequency);
    // Must agree with the test that skips items in the second loop, or the tables no longer match
    // the flags.
    bool table = item.table || !item.transitions.empty();
    bigtool::PutU32(out, table ? 1 : 0);
    bigtool::PutU32(out, item.shapeKey);
    out.push_back(item.repeat);
    out.push_back(item.unused);
    out.push_back(item.mode);
    out.push_back(item.customFlags);
    Put16(out, item.customFlags2);
    if (!binarized) Put16(out, 0);
  }
  for (const Item& item : action.items) {
    if (!item.table && item.transitions.empty()) continue;
    if (!binarized) bigtool::PutU32(out, kUnusedWord);
    bigtool::PutU32(out, static_cast<u32>(item.transitions.size()));
    if (!binarized) bigtool::PutU32(out, kUnusedWord);
    bigtool::PutU32(out, item.growth);
    for (const Transition& t : item.transitions) {
      bigtool::PutU32(out, t.key);
      if (!binarized) bigtool::PutU32(out, kUnusedWord);
    }
    // A second pass, since all keys come before the action records: two transitions take 24 bytes
    // with the table header when binarized, 40 otherwise.
    for (const Transition& t : item.transitions) {
      Put16(out, t.action);
      out.push_back(t.flags);
      out.push_back(t.blendFrames);
    }
  }
  return out;
}

}  // namespace acttool
