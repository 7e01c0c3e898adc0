// Fuzz harnesses of the bigfile reader and the block decoder. The libFuzzer
// targets (fuzz/) and the corpus replay tests call the same functions.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace bigfuzz {

// Opens data as a bigfile and reads every key it holds, plain, whole and
// (for stream files) through speed mode. The reader's stops on malformed
// data end the run of this input and are not failures.
void RunBigfile(const u8* data, size_t size);

// Decodes data as a chain of compressed blocks, streaming and counted.
void RunBlocks(const u8* data, size_t size);

// Number of inputs the reader refused with a stop (for the replay tests).
size_t StopCount();

}  // namespace bigfuzz
