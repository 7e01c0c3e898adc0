// The graphic-effects harness shared by the libFuzzer target and its replay
// test; the input's form is in fuzz/gfx_seeds.h. Effects of every type are
// created in the three lists of a world through the script library's effect
// functions, set up from the input, and drawn for some frames through the
// PC renderer on the recording device with a camera that sees their owner;
// the owner leaves the game part way and the later calls and frames run
// without it.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace gfxfuzz {

// The display and its renderer are made at the first run and kept for the
// next ones; Close ends them (the replay test's last step).
void RunEffects(const u8* data, size_t size);
void Close();

}  // namespace gfxfuzz
