// Animated textures: a texture row whose base switches between a list of
// frame textures at 60 ticks per second.
#include <cstring>

#include "base/clock/engine_clock.h"
#include "base/memory/allocator.h"
#include "gfx/tex/tex.h"

// Plays animated textures by rewriting the base slot of a texture row. TEX_AddAnimated files a
// frame list under a slot, TEX_UpdateAnimated turns frame time into whole ticks and moves the live
// records on, and TEX_ReleaseAnimated empties a record for reuse. The array can move when it
// grows, so a record pointer must not be kept across an add.
TEX_tdst_Animated* TEX_gdst_Animated = nullptr;
i32 TEX_gl_NbAnimated = 0;
i32 TEX_gl_MaxAnimated = 0;
float TEX_gf_AnimatedAccu = 0.0f;

namespace {

void SetBase(i16 slot, i16 base) {
  if (TEX_tdst_Texture* t = TEX_GetTexture(slot)) t->w_Base = base;
}

}  // namespace

void TEX_AddAnimated(i16 slot, u8 frameCount, i16 timeBase, TEX_tdst_AnimFrame* frames) {
  TEX_tdst_Animated* a = nullptr;
  for (i32 i = 0; i < TEX_gl_NbAnimated && !a; ++i)
    if (TEX_gdst_Animated[i].w_Texture == -1) a = &TEX_gdst_Animated[i];
  if (!a) {
    if (TEX_gl_NbAnimated >= TEX_gl_MaxAnimated) {
      TEX_gl_MaxAnimated += 16;
      TEX_gdst_Animated = static_cast<TEX_tdst_Animated*>(
          Allocator::ReallocOrThrow(MEM_GetDefaultAllocator(), TEX_gdst_Animated,
                                    static_cast<u32>(TEX_gl_MaxAnimated * sizeof(TEX_tdst_Animated))));
    }
    a = &TEX_gdst_Animated[TEX_gl_NbAnimated++];
  }
  a->w_Texture = slot;
  a->w_TimeBase = timeBase;
  // The record takes over the frame block. With a count of zero the block is freed below, and the
  // record stays in use without frames.
  a->dst_Frame = frameCount ? frames : nullptr;
  a->uc_NbFrames = frames ? frameCount : 0;
  if (a->uc_NbFrames) {
    a->uc_Current = 0;
    a->w_TicksLeft = frames[0].w_Duration;
    SetBase(slot, frames[0].w_Slot);
  } else {
    MEM_Free(frames);
    a->dst_Frame = nullptr;
    a->uc_Current = 255;
    a->w_TicksLeft = 0;
    SetBase(slot, -1);
  }
}

TEX_tdst_Animated* TEX_FindAnimated(i16 slot) {
  for (i32 i = 0; i < TEX_gl_NbAnimated; ++i)
    if (TEX_gdst_Animated[i].w_Texture == slot) return &TEX_gdst_Animated[i];
  return nullptr;
}

void TEX_ReleaseAnimated(i16 slot) {
  // Free records hold -1 as well, so a search for -1 would return one of them.
  TEX_tdst_Animated* a = slot == -1 ? nullptr : TEX_FindAnimated(slot);
  if (!a) return;
  a->w_Texture = -1;
  TEX_tdst_AnimFrame* frames = a->dst_Frame;
  const u8 count = a->uc_NbFrames;
  // The record is emptied before the frame textures are released; from here on only the locals
  // refer to the frames.
  a->dst_Frame = nullptr;
  a->uc_NbFrames = 0;
  a->uc_Current = 255;
  for (u8 i = 0; i < count; ++i)
    if (frames[i].w_Slot != -1) TEX_ReleaseTexture(frames[i].w_Slot);
  MEM_Free(frames);
}

void TEX_CloseAnimated() {
  for (i32 i = 0; i < TEX_gl_NbAnimated; ++i) MEM_Free(TEX_gdst_Animated[i].dst_Frame);
  MEM_Free(TEX_gdst_Animated);
  TEX_gdst_Animated = nullptr;
  TEX_gl_NbAnimated = 0;
  TEX_gl_MaxAnimated = 0;
}

void TEX_UpdateAnimated(GDI_tdst_DisplayData*) {
  TEX_gf_AnimatedAccu += ENG_gf_FrameTime;
  // Starting from zero, a frame time of 0.04 s gives 2.4, so 2 ticks; the remaining 0.0067 s waits
  // for the next update.
  const i32 ticks = static_cast<i32>(TEX_gf_AnimatedAccu * 60.0f);
  TEX_gf_AnimatedAccu -= static_cast<float>(ticks) * 0.016666668f;
  for (i32 i = 0; i < TEX_gl_NbAnimated; ++i) {
    TEX_tdst_Animated* a = &TEX_gdst_Animated[i];
    if (a->w_Texture == -1 || !a->uc_NbFrames) continue;
    a->w_TicksLeft = static_cast<i16>(a->w_TicksLeft - ticks);
    // A frame still shows at zero: with duration 3 and one tick per update, the fourth update
    // switches. An update passes at most one frame and drops the overshoot.
    if (a->w_TicksLeft >= 0) continue;
    a->uc_Current = static_cast<u8>((a->uc_Current + 1) % a->uc_NbFrames);
    a->w_TicksLeft = a->dst_Frame[a->uc_Current].w_Duration;
    SetBase(a->w_Texture, a->dst_Frame[a->uc_Current].w_Slot);
  }
}
