// Fuzz harnesses of the readers of event-track lists, textures and game
// objects. The libFuzzer targets (fuzz/) and the corpus replay tests call the
// same functions.
//
// Input of each: one byte of options, then files, each a u32 length and its
// bytes, put into a bigfile under the keys kFirstKey, kFirstKey + 1, ... (at
// most 16); the first file is the one loaded, the others are there for the
// keys it names (resseeds::Join writes such inputs).
#pragma once
#include <cstddef>

#include "fuzz/res_seeds.h"
#include "platform/types.h"

namespace resfuzz {

using resseeds::kFirstKey;

// Loads the first file as an event-track list (options bit 0: big-endian
// data), plays it on an object for a few frames, frees it, and loads it
// again.
void RunEventTracks(const u8* data, size_t size);

// Registers the first file as a texture and uploads it (options bits 0-3
// choose the texture settings: red/blue swap, palette pairs, mipmaps, the
// power-of-two resize), releases it and uploads it again.
void RunTextures(const u8* data, size_t size);
// The options that give the texture settings the game starts with (every
// one of the four on).
constexpr u8 kGameTextureOptions = 0x0F;

// Loads the first file as a game object (options bit 0: big-endian data),
// looks at its parts, removes it, and loads it again. Stops by design (a key
// that must exist and is missing, a version above ten) end the round.
void RunObjects(const u8* data, size_t size);

// Loads the first file as a graphic object through the loader, so that a
// multi-material's entries are the input's other files (options bit 0:
// big-endian data); counts it, asks a material for its information, its
// textures, a layer and a copy, releases it and loads it again.
void RunMaterials(const u8* data, size_t size);

}  // namespace resfuzz
