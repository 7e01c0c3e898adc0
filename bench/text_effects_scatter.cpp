// Letter effects and sprite scatter benchmarks, each against a plain loop
// doing the same arithmetic into plain arrays (the floor). The "ratio"
// counter is engine time / floor time; goal within 1.25 for both.
//   BM_LetterEffects1000: a wave and a colour change over 1,000 letters.
//   BM_Scatter200Triangles: a 200-triangle layer facing the camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/clock/engine_clock.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "effects/gfx/gfx.h"
#include "effects/gfx/gfx_scatter.h"
#include "effects/str/str_effect.h"
#include "engine/obj/obj.h"
#include "gfx/color/color.h"
#include "gfx/gdi/gdi.h"
#include "gfx/geo/geo.h"
#include "gfx/gro/gro.h"
#include "gfx/mat/mat.h"
#include "gfx/str/str.h"
#include "gfx/tex/tex.h"

namespace {

using Clock = std::chrono::steady_clock;
using V = MATH_tdst_Vector;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

u32 Bits(float f) { return MATH_FloatBits(f); }
float Float(u32 w) { return MATH_BitsFloat(w); }

constexpr i32 kLetters = 1000;

// Hangs one text of 1,000 letters on an object, gives it two effects, and then times the engine
// and the floor one after the other inside each iteration. The benchmark's own time covers both,
// so the separate results are in the counters.
void BM_LetterEffects1000(benchmark::State& state) {
  MATH_InitModule();
  GRO_InitTypeTable();
  GRO_GeometryRegister();
  OBJ_tdst_GameObject* object = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
  STR_tdst_Text* text = STR_CreateText(kLetters);
  text->st_Header.l_RefCount = 1;
  OBJ_pst_GetVisual(object)->pst_GraphicObject = &text->st_Header;
  text->dst_String.get()[0].uw_Number = kLetters;
  // Letter i uses quad i, so its corners are points 4i to 4i + 3, the layout the floor relies on
  // too.
  for (i32 i = 0; i < kLetters; ++i) text->pl_LetterQuad.get()[i] = i;
  // Four points and two triangles per letter. The point and colour pointers below are taken after
  // this call, from the geometry it prepares.
  GFX_PrepareSharedGeometry(4 * kLetters, 4 * kLetters, 1, 2 * kLetters, 1);
  GRO_tdst_Geometry* geo = GFX_GetSharedGeometry();
  V* points = geo->dst_Point.get();
  u32* colors = geo->pul_Colors.get() + 1;
  // Letters are 8 wide and 8 apart: letter 3 has its corners at x = 24, 32, 24, 32. All points
  // start at y = 10.
  for (i32 p = 0; p < 4 * kLetters; ++p) points[p] = {static_cast<float>(p / 4) * 8.0f + (p & 1) * 8.0f, 10.0f, 1.0f};
  ENG_gf_FrameTime = 1.0f / 60.0f;

  // The wave's numbers come back in the floor: 0.001 scales the height, 3 multiplies the time
  // left, 0.02 multiplies x, and 1e9 is the duration. Change them in both places or the ratio
  // compares different work.
  const i32 wave = STR_AddLetterEffect(object, 5, 0, 0, kLetters);
  STR_SetLetterEffectParamF(object, wave, 550, 0.001f);
  STR_SetLetterEffectParamF(object, wave, 551, 3.0f);
  STR_SetLetterEffectParamF(object, wave, 552, 0.02f);
  STR_SetLetterEffectParamF(object, wave, 553, 1e9f);
  const i32 change = STR_AddLetterEffect(object, 4, 0, 0, kLetters);
  STR_SetLetterEffectParamF(object, change, 450, 1e9f);
  STR_SetLetterEffectParam(object, change, 400, static_cast<i32>(0xFF102030u));
  STR_SetLetterEffectParam(object, change, 401, static_cast<i32>(0xFFF0E0D0u));

  // Copied before the first iteration, so the floor starts from the same positions as the engine
  // and then moves its own points.
  std::vector<V> plainPoints(points, points + 4 * kLetters);
  std::vector<u32> plainColors(4 * kLetters);
  float plainWaveElapsed = 0.0f, plainChangeElapsed = 0.0f;
  double engine = 0, plain = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    STR_ApplyLetterEffects(text);
    auto t1 = Clock::now();
    // The floor: the same wave and colour change on plain arrays.
    {
      // Near 1e9 neighbouring floats are 64 apart, so left stays at exactly 1e9 for about the
      // first 32 s of elapsed time, and a at about 1e15.
      const float left = 1e9f - plainWaveElapsed;
      const float a = 0.001f * left * left;
      for (i32 q = 0; q < kLetters; ++q) {
        V* p = &plainPoints[4 * q];
        const float cx = (p[0].x + p[2].x) / 2.0f;
        const float dy = a * std::fabs(MATH_FastSin(3.0f * left + cx * 0.02f));
        // The points carry over from one iteration to the next, so a NaN or infinity subtracted
        // once would stay in the letter for good.
        if (!std::isfinite(dy)) continue;
        for (int k = 0; k < 4; ++k) p[k].y -= dy;
      }
      plainWaveElapsed += ENG_gf_FrameTime;
      // The colour depends only on time, not on the letter, so one blend per frame is enough for
      // all 4,000 corners.
      const u32 c = COLOR_Blend(0xFF102030u, 0xFFF0E0D0u, plainChangeElapsed / 1e9f);
      std::fill(plainColors.begin(), plainColors.end(), c);
      plainChangeElapsed += ENG_gf_FrameTime;
      // Nothing else reads the plain arrays; without these two lines the compiler could drop the
      // writes being measured.
      benchmark::DoNotOptimize(plainPoints.data());
      benchmark::DoNotOptimize(plainColors.data());
    }
    auto t2 = Clock::now();
    engine += Seconds(t0, t1);
    plain += Seconds(t1, t2);
    benchmark::DoNotOptimize(colors[0]);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["engine_us"] = engine * 1e6 / n;
  state.counters["floor_us"] = plain * 1e6 / n;
  state.counters["ratio"] = plain > 0 ? engine / plain : 0;
  (void)Float;
}
BENCHMARK(BM_LetterEffects1000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------

struct Sprites {
  // The sum reads a corner of every counted sprite, so the callback uses the data and not just the
  // call.
  u64 count = 0;
  float sum = 0;
};
// Global because the driver's callback gets no pointer of ours. It is cleared before the engine's
// half and again before the floor's.
Sprites g_sprites;
// Takes the driver's place for both halves, so each pays for the same indirect call per sprite.
// The argument is the sprite's address, read only during the call.
u32 CountSprite(u32 id, uintptr_t argument) {
  if (id == GDI_Cul_Request_SpecialLayerPrimitive) {
    const auto* s = reinterpret_cast<const GFX_tdst_ScatterSprite*>(argument);
    ++g_sprites.count;
    g_sprites.sum += s->ast_Corner[0].x;
  }
  return 0;
}

constexpr i32 kGrid = 10;  // 10 x 10 quads: 200 triangles

void BM_Scatter200Triangles(benchmark::State& state) {
  MATH_InitModule();
  TEX_InitList();
  static TEX_tdst_Descriptor descriptor{};
  const i16 sprites = TEX_AddTexture(0x7001, 1);
  // The layer names the special texture, whose descriptor in turn names the sprite texture.
  const i16 special = TEX_AddTexture(0x7000, 1);
  TEX_GetTexture(special)->uw_Flags |= TEX_Cuw_Descriptor;
  descriptor.w_TextureSlot = sprites;
  descriptor.f_0 = 10.0f;
  descriptor.f_5 = 1.0f;
  // The floor repeats this 1.2 as its stretch limit and the 0.5 of f_8 as its size variation.
  descriptor.f_6 = 1.2f;
  descriptor.f_8 = 0.5f;
  descriptor.ul_4 = Bits(1.0f);
  TEX_SetTextureDescriptor(TEX_GetTexture(special), &descriptor);
  GRO_tdst_MaterialLayer layer{};
  layer.w_Texture = special;

  GDI_tdst_DisplayData* dd = GDI_CreateDisplayData();
  dd->st_Driver.Request = CountSprite;
  dd->st_Driver.SetDrawMode = [](i16, u32, u32) {};
  GDI_InitMatrixStack(&dd->st_MatrixStack, nullptr);
  // In radians; the floor uses the half angle, 0.5. At depth 2.2 the view reaches 2.2 x tan(0.5) =
  // 1.2 to each side, so the whole square is visible.
  dd->st_Camera.f_FieldOfVision = 1.0f;

  // A 2 x 2 square 2.2 ahead cut into 10 x 10 quads, texture 0..1 over it.
  constexpr i32 n = kGrid + 1;
  GRO_tdst_Geometry* g = GRO_GeometryCreate(n * n, n * n, 1, 0);
  for (i32 y = 0; y < n; ++y)
    for (i32 x = 0; x < n; ++x) {
      const i32 i = y * n + x;
      g->dst_Point.get()[i] = {-1.0f + 2.0f * x / kGrid, -1.0f + 2.0f * y / kGrid, 2.2f};
      g->dst_Normal.get()[i] = {0, 0, -1};
      g->dst_UV.get()[i][0] = static_cast<float>(x) / kGrid;
      g->dst_UV.get()[i][1] = static_cast<float>(y) / kGrid;
    }
  GRO_tdst_Element* e = &g->dst_Element.get()[0];
  // Set before the allocation, which is given only the element.
  e->l_NbTriangles = 2 * kGrid * kGrid;
  GRO_ElementAllocTriangles(e);
  GRO_tdst_Triangle* t = e->dst_Triangle.get();
  for (i32 y = 0, k = 0; y < kGrid; ++y)
    for (i32 x = 0; x < kGrid; ++x) {
      // The quad's corners: a, its neighbour b, and c and d in the next row. The first quad has 0,
      // 1, 11 and 12, and its two triangles share the edge from b to c.
      const u16 a = static_cast<u16>(y * n + x), b = static_cast<u16>(a + 1), c = static_cast<u16>(a + n),
                d = static_cast<u16>(a + n + 1);
      const u16 tris[2][3] = {{a, b, c}, {b, d, c}};
      for (auto& tri : tris) {
        for (int j = 0; j < 3; ++j) t[k].auw_Index[j] = t[k].auw_UV[j] = tri[j];
        ++k;
      }
    }
  // With no colour array the constant applies to every vertex. The floor reads the same globals.
  GRO_gst_VertexWork.pul_Colors = nullptr;
  GRO_gst_VertexWork.ul_ColorConstant = 0xFF808080u;
  GRO_gst_VertexWork.ul_AlphaOverride = 0;

  double engine = 0, plain = 0;
  u64 engineSprites = 0, plainSprites = 0;
  for (auto _ : state) {
    g_sprites = {};
    auto t0 = Clock::now();
    GFX_DrawSpriteLayer(dd, g, &layer, e);
    auto t1 = Clock::now();
    engineSprites = g_sprites.count;
    g_sprites = {};
    // The floor: the same arithmetic straight through on plain arrays:
    // the scatter vertices, both gradients and the stretch test, the side
    // planes and the depth band weight of each vertex, then each row's
    // edges and each cell's centre, size, corners and colour.
    {
      const V X{-1, 0, 0}, Y{0, 1, 0};
      const float cot = std::cos(0.5f) / std::sin(0.5f);
      const float ch = std::cos(0.5f), sh = std::sin(0.5f);
      // Outward normals of the four sides of the view. A point is inside a side when its dot
      // product is not above the margin: x = 1 at depth 2.2 gives about -0.18 on the last plane.
      const V planes[4] = {{0, -ch, -sh}, {0, ch, -sh}, {-ch, 0, -sh}, {ch, 0, -sh}};
      for (i32 k = 0; k < e->l_NbTriangles; ++k) {
        // Slots per vertex: 0 to 2 position, 3 depth band weight, 4 to 7 colour channels, 8 and 9
        // texture coordinates in cells, 10 depth. The gradients and edges below treat all eleven
        // alike.
        float vx[3][11];
        for (int j = 0; j < 3; ++j) {
          const V& p = g->dst_Point.get()[t[k].auw_Index[j]];
          const V& nn = g->dst_Normal.get()[t[k].auw_Index[j]];
          const u32 c = GRO_gst_VertexWork.ul_ColorConstant ^ GRO_gst_VertexWork.ul_AlphaOverride;
          float* x = vx[j];
          x[0] = p.x + nn.x * 0.0f;
          x[1] = p.y + nn.y * 0.0f;
          x[2] = p.z + nn.z * 0.0f;
          x[3] = 1.0f;
          for (int q = 0; q < 4; ++q) x[4 + q] = static_cast<float>((c >> (8 * q)) & 255u) * 0.9f + 0.05f;
          // The texture is 32 cells across, so one quad of the grid spans 3.2 cells each way.
          x[8] = g->dst_UV.get()[t[k].auw_UV[j]][0] * 32.0f;
          x[9] = g->dst_UV.get()[t[k].auw_UV[j]][1] * 32.0f;
          x[10] = 0;
        }
        // Gradients from the vertices sorted by u, then by v.
        int o[3] = {0, 1, 2};
        std::sort(o, o + 3, [&](int a, int b) { return vx[a][8] < vx[b][8]; });
        float gu[11], gv[11];
        {
          // Finds the point on the long edge with the same u as the middle vertex. The two then
          // differ only in v, so gu is the change per cell of v, and gv below the change per cell
          // of u. In the first triangle gu moves y by 0.2 / 3.2 = 0.0625. No divisor is zero,
          // because every triangle of the grid spans 3.2 cells in both directions.
          const float ta = (vx[o[1]][8] - vx[o[0]][8]) / (vx[o[2]][8] - vx[o[0]][8]);
          float mid[11];
          for (int q = 0; q < 11; ++q) mid[q] = vx[o[0]][q] + (vx[o[2]][q] - vx[o[0]][q]) * ta;
          const float d = 1.0f / (mid[9] - vx[o[1]][9]);
          for (int q = 0; q < 11; ++q) gu[q] = (mid[q] - vx[o[1]][q]) * d;
        }
        std::sort(o, o + 3, [&](int a, int b) { return vx[a][9] < vx[b][9]; });
        {
          const float ta = (vx[o[1]][9] - vx[o[0]][9]) / (vx[o[2]][9] - vx[o[0]][9]);
          float mid[11];
          for (int q = 0; q < 11; ++q) mid[q] = vx[o[0]][q] + (vx[o[2]][q] - vx[o[0]][q]) * ta;
          const float d = 1.0f / (mid[8] - vx[o[1]][8]);
          for (int q = 0; q < 11; ++q) gv[q] = (mid[q] - vx[o[1]][q]) * d;
        }
        const V cr{gv[1] * gu[2] - gv[2] * gu[1], gv[2] * gu[0] - gv[0] * gu[2], gv[0] * gu[1] - gv[1] * gu[0]};
        // The cross product's length is the area of one cell, and the outer root turns it into a
        // side: 0.0625 here.
        const float m = std::sqrt(std::sqrt(cr.x * cr.x + cr.y * cr.y + cr.z * cr.z));
        const float lu = std::sqrt(gu[0] * gu[0] + gu[1] * gu[1] + gu[2] * gu[2]);
        const float lv = std::sqrt(gv[0] * gv[0] + gv[1] * gv[1] + gv[2] * gv[2]);
        // Drops triangles whose cells are stretched. These cells are square, so lu, lv and m agree
        // and all pass.
        if (std::max(lu, lv) > m * 1.2f) continue;
        const float kk = m * 200.0f, size0 = 0.1f * kk, margin = 0.1f * kk * 0.03f / 200.0f;
        bool inside = true;
        for (const V& pl : planes)
          for (int j = 0; j < 3; ++j)
            inside = inside && pl.x * vx[j][0] + pl.y * vx[j][1] + pl.z * vx[j][2] <= margin;
        if (!inside) continue;
        // With m = 0.0625, kk is 12.5, far about 18.3 and nearL about 2.29. The square at 2.2 is
        // just nearer than that, so its weight is 1.
        const float far = kk * cot * 0.8f, nearL = far * 0.125f;
        for (int j = 0; j < 3; ++j) {
          vx[j][10] = vx[j][2];
          vx[j][3] = vx[j][10] <= nearL ? 1.0f : (far - vx[j][10]) / (far - nearL);
        }
        const float umin = std::min({vx[0][8], vx[1][8], vx[2][8]});
        const float umax = std::max({vx[0][8], vx[1][8], vx[2][8]});
        // Rows are the whole values of u, with the upper end left out, so a row on a border shared
        // by two triangles is not drawn twice. From 0 to 3.2 the rows are 0 to 3, and the next
        // quad begins at 4.
        for (i32 r = static_cast<i32>(std::ceil(umin)); r < static_cast<i32>(std::ceil(umax)); ++r) {
          int li = -1, ri = -1;
          float tl = 0, tr = 0, vl = 0, vr = 0;
          for (int j = 0; j < 3; ++j) {
            const int q = (j + 1) % 3;
            const float a = std::min(vx[j][8], vx[q][8]), b = std::max(vx[j][8], vx[q][8]);
            // Skips edges the row does not cross, and edges of constant u, which would divide by
            // zero in the next line.
            if (r < a || r > b || a == b) continue;
            const float tt = (r - vx[j][8]) / (vx[q][8] - vx[j][8]);
            const float at = vx[j][9] + (vx[q][9] - vx[j][9]) * tt;
            if (li < 0 || at < vl) li = j, tl = tt, vl = at;
            if (ri < 0 || at > vr) ri = j, tr = tt, vr = at;
          }
          // No whole v lies between the two edges, so the row has no cell. Past this test vr - vl
          // cannot be zero.
          if (li < 0 || std::ceil(vl) >= std::ceil(vr)) continue;
          float L[11], R[11], step[11], cur[11];
          for (int q = 0; q < 11; ++q) {
            L[q] = vx[li][q] + (vx[(li + 1) % 3][q] - vx[li][q]) * tl;
            R[q] = vx[ri][q] + (vx[(ri + 1) % 3][q] - vx[ri][q]) * tr;
          }
          const float c0 = std::ceil(vl);
          for (int q = 0; q < 11; ++q) {
            step[q] = (R[q] - L[q]) / (vr - vl);
            // Moves from the edge to the first whole cell, so centres do not depend on where the
            // edge cuts the row.
            cur[q] = L[q] + step[q] * (c0 - vl);
          }
          const u32 rr = static_cast<u32>(r);
          // The seed includes the first column and h grows by one per column, so a cell's index
          // depends only on its row and column, whichever triangle covers it. Row 5, column 2
          // gives 32 + 2 + 1 + 2 = 37, and 37 ^ 5 = 32.
          u32 h = ((1u << (rr & 15u)) + ((rr >> 1) & 15u) + ((rr >> 2) & 7u) + static_cast<u32>(c0)) & 255u;
          for (i32 c = static_cast<i32>(c0); c < static_cast<i32>(std::ceil(vr)); ++c) {
            const u32 i = (h ^ (rr & 255u)) & 255u;
            const float t1 = GFX_gaf_ScatterT1[i], t2 = GFX_gaf_ScatterT2[i];
            const V& nrm = g->dst_Normal.get()[t[k].auw_Index[0]];
            const float lift = std::fabs(t2) * 0.0f;
            const V centre{cur[0] + t1 * gv[0] + t2 * gu[0] + lift * nrm.x, cur[1] + t1 * gv[1] + t2 * gu[1] + lift * nrm.y,
                           cur[2] + t1 * gv[2] + t2 * gu[2] + lift * nrm.z};
            // size0 is 1.25 here, so a table value of 0.4 gives a half side of 1.5.
            const float s = size0 * (GFX_gaf_ScatterT3[i] * 0.5f + 1.0f);
            GFX_tdst_ScatterSprite sprite;
            sprite.ast_Corner[0] = {centre.x - (X.x + Y.x) * s, centre.y - (X.y + Y.y) * s, centre.z};
            sprite.ast_Corner[1] = {centre.x + (X.x - Y.x) * s, centre.y + (X.y - Y.y) * s, centre.z};
            sprite.ast_Corner[2] = {centre.x + (X.x + Y.x) * s, centre.y + (X.y + Y.y) * s, centre.z};
            sprite.ast_Corner[3] = {centre.x + (Y.x - X.x) * s, centre.y + (Y.y - X.y) * s, centre.z};
            u32 color = 0;
            for (int q = 0; q < 4; ++q) {
              const float f = cur[4 + q];
              // Clamps before the conversion, since a negative or too large float has no defined
              // value as u32. The colour 128 x 0.9 + 0.05 = 115.25 becomes 115.
              color |= (f >= 255.0f ? 255u : f > 0.0f ? static_cast<u32>(f) : 0u) << (8 * q);
            }
            sprite.ul_Color = color;
            dd->st_Driver.Request(GDI_Cul_Request_SpecialLayerPrimitive, reinterpret_cast<uintptr_t>(&sprite));
            h = (h + 1u) & 255u;
            // Only the position and the weight advance along the row; the colour keeps its value
            // from the row's start.
            for (int q = 0; q < 3; ++q) cur[q] += gu[q];
            cur[3] += step[3];
          }
        }
      }
    }
    auto t2 = Clock::now();
    plainSprites = g_sprites.count;
    engine += Seconds(t0, t1);
    plain += Seconds(t1, t2);
  }
  const double iters = static_cast<double>(state.iterations());
  // Both counts are from the last iteration. The ratio means something only if they agree; the 32
  // x 32 cells give about 1,024 sprites.
  state.counters["sprites"] = static_cast<double>(engineSprites);
  state.counters["floor_sprites"] = static_cast<double>(plainSprites);
  state.counters["engine_us"] = engine * 1e6 / iters;
  state.counters["floor_us"] = plain * 1e6 / iters;
  state.counters["ratio"] = plain > 0 ? engine / plain : 0;
  // Frees what the geometry holds first; the structure itself needs its own call after that.
  GRO_GeometryFree(g);
  MEM_Free(g);
  GDI_DestroyDisplayData(dd);
  TEX_CloseList();
}
BENCHMARK(BM_Scatter200Triangles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
