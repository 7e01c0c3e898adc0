// Letter effects: fade, blink, gradient, colour change, wave and shake over
// a range of a sub-string's letters, applied to the letter quads the text
// display has just built in the shared geometry.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/math.h"
#include "effects/gfx/gfx.h"
#include "effects/str/str_effect.h"
#include "base/clock/engine_clock.h"
#include "gfx/color/color.h"
#include "gfx/geo/geo.h"
#include "gfx/str/str.h"

// Ids grow across all texts and are not reused when an effect is removed, so a stored id keeps
// naming the same effect even after its slot has moved.
i32 STR_gl_NextLetterEffectId = 0;
STR_tdst_LetterEffect* STR_gpst_CurrentLetterEffect = nullptr;

namespace {

// Each x_P word holds either a colour or the bits of a float, depending on the effect's kind; F
// and W convert without changing the bits.
float F(u32 w) { return MATH_BitsFloat(w); }
u32 W(float f) { return MATH_FloatBits(f); }
void AddTime(u32* word, float t) { *word = W(F(*word) + t); }

// part / whole, taken as 1 for a whole of 0 (an effect of no duration is
// at its end at once).
float Ratio(float part, float whole) { return whole != 0.0f ? part / whole : 1.0f; }

// The kind sits in the low byte of the word; the option byte at bits 16-23 and the blink's phase
// bit share the rest, so they are masked off here.
i32 Kind(const STR_tdst_LetterEffect& e) { return static_cast<i32>(e.ul_Word & 0xFFu); }

// True when e is one of the live effects of the text.
bool IsLive(const STR_tdst_Text* text, const STR_tdst_LetterEffect* e) {
  // The current effect is shared by all texts, so a pointer into another text, or into a slot past
  // the live count, must not match here.
  return text && e >= text->ast_Effect && e < text->ast_Effect + text->uc_NbEffects;
}

// The effect with that id, the current effect looked at first.
STR_tdst_LetterEffect* Find(STR_tdst_Text* text, i32 id) {
  // The scan makes what it finds current, so a run of parameter calls on one effect skips the
  // search. A failed search leaves the current effect as it was.
  STR_tdst_LetterEffect* current = STR_gpst_CurrentLetterEffect;
  if (IsLive(text, current) && current->l_Id == id) return current;
  for (u32 i = 0; i < text->uc_NbEffects; ++i)
    if (text->ast_Effect[i].l_Id == id) return STR_gpst_CurrentLetterEffect = &text->ast_Effect[i];
  return nullptr;
}

// Removes slot i, moving the last effect into it.
void RemoveAt(STR_tdst_Text* text, u32 i) {
  // Needs i below a live count of at least 1. The order of the effects is not kept: with A, B, C,
  // removing slot 0 leaves C, B. Pointers to slot i or to the last slot no longer name the same
  // effect, which is why the callers clear the current one.
  const u32 last = text->uc_NbEffects - 1u;
  if (i != last) text->ast_Effect[i] = text->ast_Effect[last];
  text->ast_Effect[last] = {};
  text->uc_NbEffects = static_cast<u8>(last);
}

void RemoveAll(STR_tdst_Text* text) {
  std::memset(text->ast_Effect, 0, sizeof(text->ast_Effect));
  text->uc_NbEffects = 0;
  STR_gpst_CurrentLetterEffect = nullptr;
}

// This frame's letter quads: points and colours, each bounded by the shared
// geometry's points (quads past them are left alone).
struct Quads {
  MATH_tdst_Vector* points = nullptr;
  u32* colors = nullptr;
  i32 count = 0;  // points
  // The product is taken in 64 bits so that a large quad index can't wrap. With count 10, quads 0
  // and 1 fit (1 ends at point 8), while quad 2 would need 12.
  bool HasQuad(i32 q) const { return q >= 0 && 4 * static_cast<i64>(q) + 4 <= count; }
};

Quads FrameQuads() {
  Quads out;
  GRO_tdst_Geometry* geo = GFX_GetSharedGeometry();
  // Without points the count stays 0, so HasQuad refuses each index and no effect touches the
  // geometry.
  if (!geo || !geo->dst_Point) return out;
  out.points = geo->dst_Point.get();
  out.count = geo->l_NbPoints;
  if (geo->pul_Colors) {
    // The first word of the array is the number of colours; the colours themselves start after it.
    // The smaller of the two counts becomes the limit, so one check covers points and colours.
    out.colors = geo->pul_Colors.get() + 1;
    const i32 colors = static_cast<i32>(geo->pul_Colors.get()[0]);
    if (colors < out.count) out.count = colors;
  }
  return out;
}

// Sets every colour of quads [q0, q0 + n) with colour(k, first colour).
template <class Fn>
void Recolour(const Quads& quads, i32 q0, i32 n, Fn colour) {
  if (!quads.colors) return;
  for (i32 q = q0; q < q0 + n; ++q) {
    if (!quads.HasQuad(q)) continue;
    u32* c = quads.colors + 4 * q;
    // The callback sees the quad's first colour and its result goes to all four corners, so any
    // shading across the letter is flattened.
    const u32 value = colour(c[0]);
    for (int k = 0; k < 4; ++k) c[k] = value;
  }
}

}  // namespace

i32 STR_AddLetterEffect(OBJ_tdst_GameObject* object, i32 kind, i32 string, i32 from, i32 count) {
  STR_tdst_Text* text = STR_GetObjectText(object);
  // Both limits must hold: the text's own maximum and the size of the fixed array.
  if (!text || text->uc_NbEffects >= text->uc_MaxEffects || text->uc_NbEffects >= STR_kMaxEffects) return -1;
  STR_tdst_LetterEffect* e = &text->ast_Effect[text->uc_NbEffects++];
  *e = {};
  // The slot was cleared just above, so elapsed times start at 0, options are off and a blink
  // starts in its first half. The other parameters also stay 0 until they are set.
  e->ul_Word = static_cast<u32>(kind) & 0xFFu;
  e->i_String = string;
  e->i_From = from;
  e->i_Count = count;
  e->l_Id = STR_gl_NextLetterEffectId++;
  STR_gpst_CurrentLetterEffect = e;
  return e->l_Id;
}

void STR_RemoveLetterEffect(OBJ_tdst_GameObject* object, i32 id) {
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (!text) return;
  if (id < 0) {
    RemoveAll(text);
    return;
  }
  for (u32 i = 0; i < text->uc_NbEffects; ++i) {
    if (text->ast_Effect[i].l_Id != id) continue;
    RemoveAt(text, i);
    break;
  }
  // Cleared even when no id matched, because a removal may have moved the effect that the pointer
  // named.
  STR_gpst_CurrentLetterEffect = nullptr;
}

void STR_SetLetterEffectParam(OBJ_tdst_GameObject* object, i32 id, i32 code, i32 value) {
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (!text) return;
  // Code -1 is a command, not a parameter: id then selects the action, 0 removing all effects and
  // 1 those on the sub-string numbered by value.
  if (code == -1) {
    if (id == 0) RemoveAll(text);
    else if (id == 1) STR_RemoveStringLetterEffects(text, value);
    return;
  }
  STR_tdst_LetterEffect* e = Find(text, id);
  if (!e) return;
  const u32 v = static_cast<u32>(value);
  switch (code) {
    // Replaces bits 16-23 only, so value 1 turns the smooth blink on while the kind and the
    // running phase bit are kept.
    case 0: e->ul_Word = (e->ul_Word & ~0x00FF0000u) | ((v & 0xFFu) << 16); break;
    // The hundreds of a code follow the effect kind: 2xx blink, 3xx gradient, 4xx colour change.
    // The effect's real kind is not checked, so a code of another kind overwrites whatever that
    // word means there.
    case 300: e->x_P[0] = v; break;
    case 301: e->x_P[1] = v; break;
    case 200: case 302: case 400: e->x_P[2] = v; break;
    case 201: case 303: case 401: e->x_P[3] = v; break;
    default: break;
  }
}

void STR_SetLetterEffectParamF(OBJ_tdst_GameObject* object, i32 id, i32 code, float value) {
  STR_tdst_Text* text = STR_GetObjectText(object);
  if (!text) return;
  STR_tdst_LetterEffect* e = Find(text, id);
  if (!e) return;
  const u32 v = W(value);
  switch (code) {
    // Word 0 is the duration for fade, blink and colour change, the strength for a wave and the
    // horizontal range for a shake. Wave and shake keep their durations in words 3 and 2 (codes
    // 553 and 652).
    case 150: case 250: case 450: case 550: case 650: e->x_P[0] = v; break;
    case 551: case 651: e->x_P[1] = v; break;
    case 552: case 652: e->x_P[2] = v; break;
    case 553: e->x_P[3] = v; break;
    default: break;
  }
}

void STR_FindLetterEffect(STR_tdst_Text* text, i32 id) {
  // Cleared first because Find leaves the old pointer in place when the id is unknown.
  STR_gpst_CurrentLetterEffect = nullptr;
  if (text) Find(text, id);
}

void STR_RemoveStringLetterEffects(STR_tdst_Text* text, i32 string) {
  if (!text) return;
  // After a removal i stays put, since the effect moved into the slot has not been tested yet.
  for (u32 i = 0; i < text->uc_NbEffects;) {
    if (text->ast_Effect[i].i_String == string) RemoveAt(text, i);
    else ++i;
  }
  STR_gpst_CurrentLetterEffect = nullptr;
}

void STR_ForgetLetterEffects(STR_tdst_Text* text) {
  if (!text) return;
  const STR_tdst_LetterEffect* e = STR_gpst_CurrentLetterEffect;
  // Compares against the whole array rather than the live count, so the pointer is dropped
  // wherever it lies in the text and can't outlive it.
  if (e >= text->ast_Effect && e < text->ast_Effect + STR_kMaxEffects) STR_gpst_CurrentLetterEffect = nullptr;
}

i32 STR_ApplyLetterEffect(STR_tdst_Text* text, STR_tdst_LetterEffect* e) {
  STR_tdst_String* string = STR_GetString(text, e->i_String);
  // An effect whose sub-string no longer exists reports itself ended, so the caller removes it.
  if (!string) return 1;
  // Returning here, or below for an empty range, leaves the elapsed time alone: the effect waits
  // instead of running out.
  if (string->ul_Flags & 0xC00u) return 0;
  i32 first, n;
  STR_ResolveRange(text, e->i_String, e->i_From, e->i_Count, &first, &n);
  if (n <= 0) return 0;
  const i32* letterQuad = text->pl_LetterQuad.get();
  // The range is relative to the sub-string, while pl_LetterQuad is indexed over the whole text:
  // uw_First 10, first 2 and n 3 give letters 12 to 14.
  const i64 a = static_cast<i64>(string->uw_First) + first;
  const i64 b = a + n - 1;
  if (!letterQuad || a < 0 || b >= text->l_NbLetters) return 0;
  const i32 q0 = letterQuad[a];
  const i32 qLast = letterQuad[b];
  const Quads quads = FrameQuads();
  const float t = ENG_gf_FrameTime;
  // Points of the range: from the first quad's first point up to the last
  // quad's end, within this frame's points.
  const i64 p0 = 4 * static_cast<i64>(q0);
  const i64 pEnd = std::min<i64>(4 * static_cast<i64>(qLast) + 4, quads.count);
  const bool havePoints = q0 >= 0 && qLast >= q0 && quads.points && p0 < pEnd;

  switch (Kind(*e)) {
    case STR_LetterEffect_FadeOut: {
      // Drawn before the time is added, so the first run uses 0. With a duration of 2 s and frames
      // of 0.5 s the ratios are 0, 0.25, 0.5 and 0.75, and the fourth run reports the end.
      const float g = Ratio(F(e->x_P[1]), F(e->x_P[0]));
      if (q0 >= 0) Recolour(quads, q0, n, [g](u32 c) { return COLOR_Blend(c, 0, g); });
      AddTime(&e->x_P[1], t);
      return F(e->x_P[1]) >= F(e->x_P[0]);
    }
    case STR_LetterEffect_Blink: {
      const bool phase = (e->ul_Word & STR_Cul_LetterEffectPhase) != 0;
      u32 colour;
      if (e->ul_Word & STR_Cul_LetterEffectSmooth) {
        // h runs from -0.5 to 0.5 over a half, so l goes 0.5, 0, 0.5, and 1 - l goes 0.5, 1, 0.5
        // in the other half. Both meet at 0.5, so the colour doesn't jump when the phase flips.
        const float h = Ratio(F(e->x_P[1]) - F(e->x_P[0]) / 2.0f, F(e->x_P[0]));
        const float l = 2.0f * h * h;
        colour = COLOR_Blend(e->x_P[2], e->x_P[3], phase ? 1.0f - l : l);
      } else {
        colour = phase ? e->x_P[2] : e->x_P[3];
      }
      if (q0 >= 0) Recolour(quads, q0, n, [colour](u32) { return colour; });
      AddTime(&e->x_P[1], t);
      if (F(e->x_P[1]) >= F(e->x_P[0])) {
        // A blink does not end by itself: each half restarts from 0, dropping any time beyond the
        // duration, and flips the phase.
        e->x_P[1] = 0;
        e->ul_Word ^= STR_Cul_LetterEffectPhase;
      }
      return 0;
    }
    case STR_LetterEffect_Gradient: {
      if (!havePoints || !quads.colors || pEnd - 2 < p0) return 0;
      const MATH_tdst_Vector& origin = quads.points[p0];
      // Point pEnd - 2 is the third of the last quad, diagonal to its first, so origin and this
      // point span the range. A span of zero width or height is left alone, as u and v divide by
      // it.
      const float w = quads.points[pEnd - 2].x - origin.x;
      const float h = quads.points[pEnd - 2].y - origin.y;
      if (w == 0.0f || h == 0.0f) return 0;
      for (i64 p = p0; p < pEnd; ++p) {
        const float u = (quads.points[p].x - origin.x) / w;
        const float v = (quads.points[p].y - origin.y) / h;
        // Words 0 and 1 are mixed along u, words 3 and 2 likewise, and the two results along v, so
        // the four words act as the corner colours in order around the range.
        quads.colors[p] =
            COLOR_Blend(COLOR_Blend(e->x_P[0], e->x_P[1], u), COLOR_Blend(e->x_P[3], e->x_P[2], u), v);
      }
      return 0;
    }
    case STR_LetterEffect_ColorChange: {
      const u32 colour = COLOR_Blend(e->x_P[2], e->x_P[3], Ratio(F(e->x_P[1]), F(e->x_P[0])));
      if (q0 >= 0) Recolour(quads, q0, n, [colour](u32) { return colour; });
      AddTime(&e->x_P[1], t);
      return F(e->x_P[1]) >= F(e->x_P[0]);
    }
    case STR_LetterEffect_Wave: {
      // Strength falls with the square of the time left: with word 0 at 3 and a duration of 2 s,
      // it is 12 at the start and 3 after 1 s.
      const float left = F(e->x_P[3]) - F(e->x_P[4]);
      const float amplitude = F(e->x_P[0]) * left * left;
      if (havePoints) {
        for (i64 p = p0; p + 4 <= pEnd; p += 4) {
          const float cx = (quads.points[p].x + quads.points[p + 2].x) / 2.0f;
          // The phase follows the letter's centre, so neighbours differ, and the absolute value
          // keeps the movement to one side of the line.
          const float s = std::fabs(MATH_FastSin(F(e->x_P[1]) * left + cx * F(e->x_P[2])));
          const float dy = amplitude * s;
          // Extreme parameters can overflow; such a quad keeps its place instead of receiving
          // infinite coordinates.
          if (!std::isfinite(dy)) continue;
          for (int k = 0; k < 4; ++k) quads.points[p + k].y -= dy;
        }
      }
      AddTime(&e->x_P[4], t);
      return F(e->x_P[4]) >= F(e->x_P[3]);
    }
    case STR_LetterEffect_Shake: {
      const float r = 1.0f - Ratio(F(e->x_P[3]), F(e->x_P[2]));
      // The shake dies away quadratically: halfway through, a quarter of the range is left. A
      // duration of 0 gives 0, so nothing moves.
      const float m = r * r;
      if (havePoints) {
        for (i64 p = p0; p + 4 <= pEnd; p += 4) {
          // One offset is drawn per quad and applied to its four points, so letters jump
          // separately but keep their shape.
          const float dx = MATH_RandFloat(-F(e->x_P[0]), F(e->x_P[0]));
          const float dy = MATH_RandFloat(-F(e->x_P[1]), F(e->x_P[1]));
          if (!std::isfinite(m * dx) || !std::isfinite(m * dy)) continue;
          for (int k = 0; k < 4; ++k) {
            quads.points[p + k].x += m * dx;
            quads.points[p + k].y -= m * dy;
          }
        }
      }
      AddTime(&e->x_P[3], t);
      return F(e->x_P[3]) >= F(e->x_P[2]);
    }
    // An unknown kind does nothing and stays until it is removed by a call.
    default: return 0;
  }
}

void STR_ApplyLetterEffects(STR_tdst_Text* text) {
  if (!text) return;
  for (u32 i = 0; i < text->uc_NbEffects && i < STR_kMaxEffects;) {
    STR_tdst_LetterEffect* e = &text->ast_Effect[i];
    if (!STR_ApplyLetterEffect(text, e)) {
      ++i;
      continue;
    }
    // Must come before RemoveAt, while the count still locates the last slot: both the ended
    // effect and the one about to move into its place would leave the pointer naming something
    // else.
    if (STR_gpst_CurrentLetterEffect == &text->ast_Effect[text->uc_NbEffects - 1u] ||
        STR_gpst_CurrentLetterEffect == e)
      STR_gpst_CurrentLetterEffect = nullptr;
    RemoveAt(text, i);  // the moved effect runs in this same pass
  }
}
