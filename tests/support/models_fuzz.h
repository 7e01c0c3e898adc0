// Fuzz harness of the hero model's variables file; the libFuzzer target
// (fuzz/) and the replay test call the same function.
//
// Input: a flags byte (bit 0 big-endian data), then the variables file. It
// is loaded as the hero model's variables, bound against the hero layout,
// and a routine that reads and writes every variable of the layout runs on
// the instance for a few frames of the AI pass, under a time bound.
#pragma once
#include <cstddef>

#include "ai/interp/ai_records.h"
#include "platform/types.h"

namespace modfuzz {

// The variables file (after the flags byte, bit 0 big-endian) loaded as the
// variables of a model whose one function runs the routine; an object with
// the instance runs it on track 0 for three frames of the AI pass under a
// time bound (`what` names it when it runs past); before and after run
// around the frames (null: nothing).
void RunVarsFile(const u8* data, size_t size, AI_tdpfnNative routine, const char* what, void (*before)(),
                 void (*after)());

// The frames on which the routine found the variables bound.
i32 RunHeroVars(const u8* data, size_t size);

}  // namespace modfuzz
