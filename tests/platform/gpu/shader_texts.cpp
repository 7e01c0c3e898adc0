/*
 * Builds shader assembly text from fixed fragments whose register numbers are filled in
 * printf-style. A vertex program is put together by testing the bits of a key in a fixed order:
 * declarations, position, lighting or colour, texture outputs, fog, then point size. The fragments
 * hand values on through temporaries: r8 holds the clip position still to be output, r0 the eye
 * position, r1 the unit eye normal and r2 the light sum, so a fragment that reads one must follow
 * the fragment that writes it. The pixel programs and the water vertex program are constant texts.
 */
#include "platform/gpu/shader_texts.h"

#include <cstdio>

namespace shader_texts {
namespace {

const char kPass[] = "mov r8, v0\nmov oPos, r8\n";
// Leaves the clip position in r8 without writing oPos, because kEyeOffset may supply oPos instead.
const char kPos[] = "m4x4 r8, v0, c[%d]\n";
const char kOutPos[] = "mov oPos, r8\n";
// Blends three matrices of three rows, picked by v7.xyz and weighted by v1.xyz, into r9 to r11.
// The sge of r0.x with itself puts 1 in r0.w for the four-component products that follow. The
// position is copied to r9 before r0 turns into its eye-space form, since writing r0.x first would
// spoil the input of the next row.
const char kSkin[] =
    "; Skinning\nmov a0.x, v7.x\nmul r9, v1.x, c[a0.x + 0 + %d]\nmul r10, v1.x, c[a0.x + 1 + %d]\nmul r11, "
    "v1.x, c[a0.x + 2 + %d]\nmov a0.x, v7.y\nmad r9, v1.y, c[a0.x + 0 + %d], r9\nmad r10, v1.y, c[a0.x + 1 + "
    "%d], r10\nmad r11, v1.y, c[a0.x + 2 + %d], r11\nmov a0.x, v7.z\nmad r9, v1.z, c[a0.x + 0 + %d], r9\nmad "
    "r10, v1.z, c[a0.x + 1 + %d], r10\nmad r11, v1.z, c[a0.x + 2 + %d], r11\ndp4 r0.x, v0, r9\ndp4 r0.y, v0, "
    "r10\ndp4 r0.z, v0, r11\ndp3 r9.x, v2, r9\ndp3 r9.y, v2, r10\ndp3 r9.z, v2, r11\nm3x3 r1, r9, c[%d]\ndp3 "
    "r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\nsge r0.w, r0.x, r0.x\ndp4 oPos.x, r0, c[%d]\ndp4 oPos.y, "
    "r0, c[%d + 1]\ndp4 oPos.z, r0, c[%d + 2]\ndp4 r8.w, r0, c[%d + 3]\nmov oPos.w, r8.w\nmov r9, r0\ndp4 "
    "r0.x, r9, c[%d]\ndp4 r0.y, r9, c[%d + 1]\ndp4 r0.z, r9, c[%d + 2]\n";
const char kEyePos[] = "; s_pszTransformPosEye\nm4x4 r0, v0, c[%d]\n";
const char kEyeNormal[] =
    "; s_pszTransformNormalEye\nm3x3 r1, v2, c[%d]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n";
const char kAmbient[] = "; s_pszAmbientLight\nmov r2, c[%d]\n";
const char kDirLight[] =
    "; s_pszDirectionalLight\ndp3 r9.x, r1.xyz, c[%d]\nmax r9.x, r9, c[%d].x\nmad r2, r9.x, c[%d], r2\n";
// rsq followed by rcp turns the squared distance into the distance d, and the attenuation is
// (range - d) x scale. N.L uses a constant direction; the light position serves the distance.
const char kAttDirLight[] =
    "; s_pszAttenuatedDirectionalLight\nsub r9, c[%d], r0.xyz\ndp3 r9.w, r9, r9\nrsq r9.w, r9.w\nrcp r9.w, "
    "r9.w\nsub r9.w, c[%d].x, r9.w\nmul r9.w, r9.w, c[%d].y\ndp3 r9.x, r1, c[%d]\nmax r9.xw, r9.xw, "
    "c[%d].x\nmin r9.xw, r9.xw, c[%d].y\nmul r10, c[%d], r9.w\nmad r2, r9.x, r10, r2\n";
const char kOmniLight[] =
    "; s_pszOmniLight\nsub r10, c[%d], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul "
    "r10, r10, r10.w\nsub r9, c[%d].x, r9.w\nmul r9, r9.w, c[%d].y\ndp3 r9.x, r1, r10\nmax r9.xw, r9.xw, "
    "c[%d].x\nmin r9.xw, r9.xw, c[%d].y\nmul r10, r9.w, c[%d]\nmad r2, r9.x, r10, r2\n";
// r9 gathers three factors that are clamped together: x is N.L, y the cone term and w the range
// attenuation. The cone term compares the normalised vector to the light with the same constant
// direction that N.L uses.
const char kSpotLight[] =
    "; s_pszSpotLight\nsub r10, c[%d], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul "
    "r10, r10, r10.w\nsub r9.w, c[%d].x, r9.w\nmul r9.w, r9.w, c[%d].y\ndp3 r9.y, r10, c[%d]\nsub r9.y, r9.y, "
    "c[%d].z\nmul r9.y, r9.y, c[%d].w\ndp3 r9.x, r1, c[%d]\nmax r9.xyw, r9.xyw, c[%d].x\nmin r9.xyw, r9.xyw, "
    "c[%d].y\nmul r10, r9.y, c[%d]\nmul r10, r9.w, r10\nmad r2, r9.x, r10, r2\n";
const char kOutDiffuse[] = "; s_pszOutputDiffuseLighting\nmov oD0, r2\n";
const char kColor[] = "mov oD%d, v%d\n";
const char kShadow[] =
    "; s_pszTransformTexShadowMap\ndp4 oT0.x, v0, c[%d]\ndp4 oT0.y, v0, c[%d + 1]\ndp4 r6.z, v0, c[%d + "
    "2]\ndp4 r6.w, v0, c[%d + 3]\nmov oT0.z, r6.z\nmax oT0.w, r6.w, c[%d].x\nmax r6.z, r6.z, -r6.z\nsub oD0, "
    "c[%d].y, r6.z\n";
// The .xyw swizzle multiplies the third constant component by w, so a two-component coordinate,
// whose w defaults to 1, picks up the translation.
const char kTexXform[] = "dp3 oT%d.x, v%d.xyw, c[%d + 0]\ndp3 oT%d.y, v%d.xyw, c[%d + 1]\n";
const char kTexCopy[] = "mov oT%d, v%d\n";
const char kChrome[] = "; s_pszTexGenChrome\ndp4 oT%d.x, v2, c[%d]\ndp4 oT%d.y, v2, c[%d + 1]\n";
// Moves the eye position along its own direction by a constant length, restores w, then projects
// the result straight into oPos.
const char kEyeOffset[] =
    "m4x4 r9, v0, c[%d]\ndp3 r10.w, r9, r9\nrsq r10.w, r10.w\nmul r11, r9, r10.w\nmul r10,r11, c[%d].z\nadd "
    "r0.xyz, r9, r10\nmov r0.w, r9.w\nm4x4 oPos, r0, c[%d]\n";
// With f as the clamped range factor and s as the .z constant, this gives (1 - f) x s, while kFog
// gives 1 - s + f x s. For f 0.35 and s 0.8 that is 0.52 against 0.48.
const char kFogInv[] =
    "m4x4 r7, v0, c[%d]\nsub r6.w, c[%d].y, r7.z\nmul r6.w, r6.w, c[%d].w\nmax r6.w, r6.w, c[%d].x\nmin r6.w, "
    "r6.w, c[%d].y\nsub r6.w, c[%d].y, r6.w\nmul oFog, r6.w, c[%d].z\n";
const char kFog[] =
    "m4x4 r7, v0, c[%d]\nsub r6.w, c[%d].y, r7.z\nmul r6.w, r6.w, c[%d].w\nmax r6.w, r6.w, c[%d].x\nmin r6.w, "
    "r6.w, c[%d].y\nmul r6.w, r6.w, c[%d].z\nsub r6.w, c[%d].z, r6.w\nsub oFog, c[%d].y, r6.w\n";
const char kPSize[] = "dp3 r0, r0, r0\nrsq r0.x, r0.x\nmul r0.x, r0.x, v%d.x\nmin oPts, r0.x, c[%d].x\n";

// Three squarings give the eighth power of the unit normal for oT0. oT1 is the projective screen
// position, and oT2 and oT3 add two sizes of an offset taken from the bent view ray.
const char kWater[] =
    "dcl_position v0\ndcl_normal v2\ndcl_color0 v3\ndcl_texcoord0 v9\nmov r1,v2\ndp3 r2.w,r1,r1\nrsq "
    "r2.w,r2.w\nmul r2,r1,r2.w\nmul r2,r2,r2\nmul r2,r2,r2\nmul r2,r2,r2\nsge r1,r1,r1\nsub r2,r1,r2\nmov "
    "oT0,r2.zzzz\nmov oD0, c[14]\nm4x4 r0,v0,c[4]\nmov r11.z,r0.z\ndp3 r3.w,r0,r0\nrsq r3.w,r3.w\nmul "
    "r3,r0,r3.w\nm4x4 r1,v2, c[8]\ndp3 r2.w,r1,r1\nrsq r2.w,r2.w\nmul r2,r1,r2.w\ndp3 r4.x,r3.xyz,r2.xyz\nmul "
    "r4.y,r4.x,r4.x\nsge r1,r1,r1\nsub r4.y,r1,r4\nmul r4.z,c[12].y,r4.y\nsub r4.z,r1,r4\nrsq r4.w,r4.z\nrcp "
    "r4.y,r4.w\nmul r5.xyz,c[12].x,r3.xyz\nmad r6.x,c[12].x,r4.x,r4.y\nmul r7.xyz,r6.xxx,r2.xyz\nsub "
    "r8.xyz,r5.xyz,r7.xyz\ndp3 r1.w,r8.xyz,r8.xyz\nrsq r1.w,r1.w\nmul r8.xyz,r8.xyz,r1.w\nsub "
    "r9.xy,r8.xy,r3.xy\nmul r10.xy,r9.xy,c[12].zw\nmin r11.z,r11.z,c[13].w\nadd r11.z,r11.z,c[13].z\nmul "
    "r10.xy,r10.xy,r11.z\nm4x4 r2, v0 , c[0]\nmov oPos, r2\nmov r0.zw, r2.w\nrcp r2.w, r2.w\nmul r0.xy, r2, "
    "r2.w\nmad r0.x, r0.x, c[16].z, c[16].z\nmad r0.y, r0.y, -c[16].z, c[16].z\nmul r0.xy, r0.xy, r0.w\nmov "
    "oT1,r0\nadd oT2,r0,r10.xy\nmul r11.xy,r10.xy,c[13].x\nadd oT3,r0,r11.xy\n";

// The arguments must match the placeholders in number and order; a fragment that names one
// register twice needs it passed twice.
template <typename... Args>
void Append(std::string& t, const char* format, Args... args) {
  char buf[4096];
  int n = std::snprintf(buf, sizeof(buf), format, args...);
  t.append(buf, static_cast<size_t>(n));
}

// Light i owns four registers from 26 + 4i: position, direction, colour, attenuation. Light 3 ends
// at c41, just below the skinning matrices at c42. Kinds outside 1 to 4 add no text.
void AppendLight(std::string& t, u32 kind, int i) {
  int a = 4 * i;
  switch (kind) {
    case 1: Append(t, kDirLight, 27 + a, 16, 28 + a); break;
    case 2: Append(t, kAttDirLight, 26 + a, 29 + a, 29 + a, 27 + a, 16, 16, 28 + a); break;
    case 3: Append(t, kOmniLight, 26 + a, 29 + a, 29 + a, 16, 16, 28 + a); break;
    case 4: Append(t, kSpotLight, 26 + a, 29 + a, 29 + a, 27 + a, 29 + a, 29 + a, 27 + a, 16, 16, 28 + a); break;
    default: break;
  }
}

}  // namespace

const std::vector<Named>& PixelPrograms() {
  // Built on the first call and kept, so the returned reference stays valid. Tests also pick
  // entries by position (0 is A, 6 is G), so the order matters.
  static const std::vector<Named> kPrograms = {
      {"A", "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n"},
      {"B", "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, "
            "r0\nmad r0, c3, t3, r0\n"},
      {"C", "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n"},
      {"D", "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n"},
      {"E", "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n"},
      {"F", "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov_sat r0.a, t0.a\nmov r1, t1\nmul_x2 r0.rgb, r0, "
            "v0\nmul_x2 r1.rgb, r1, c0\nlrp r0, r0.a, r1, r0\n"},
      {"G", "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n"},
      {"H", "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n"},
      {"W", "ps.1.1\ndef c0, 0.0f, 0.0f, 0.0f, 0.1f ; specular coefficient stored in c0.a\ndef c1, 0.0f, "
            "0.0f, 0.0f, 0.085f ; constant coefficient stored in c1.a\ndef c2, 1.0f, 1.0f, 1.0f, 1.0f  ; "
            "constant 1\n; source textures\ntexcoord t0\ntex t1\ntex t2\ntex t3\n; if fetching above water "
            "texels,\n; use non-perturbed UVs\nlrp_sat r1,t2.a,t2,t3\nlrp r1,r1.a,r1,t1\n; blend water "
            "constant color with texel color\nlrp r1,c1.a,v0,r1\n; blend specular with current color\nlrp "
            "r0,c0.a,t0,r1\nmov r0.a,c2.a\n"},
  };
  return kPrograms;
}

std::string WaterVertexProgram() { return std::string("vs_1_1\n\n") + kWater + "\n"; }

std::string GeneratedVertexProgram(u32 key, bool invertFog) {
  auto bit = [key](int b) { return (key >> b) & 1u; };
  std::string t = "vs_1_1\n\n";
  auto dcl = [&t](const char* usage, int reg) { Append(t, "dcl_%s v%d\n", usage, reg); };
  dcl("position", 0);
  if (bit(19)) dcl("normal", 2);
  if (bit(17)) dcl("color0", 3);
  if (bit(14)) {
    dcl("blendweight", 1);
    dcl("blendindices", 7);
  }
  u32 sets = (key >> 20) & 7;
  // The first two sets trade registers. Later fragments read v9, which then carries the second
  // set.
  if (bit(16)) {
    dcl("texcoord0", 10);
    dcl("texcoord1", 9);
  } else {
    if (sets > 0) dcl("texcoord0", 9);
    if (sets > 1) dcl("texcoord1", 10);
    if (sets > 2) dcl("texcoord2", 11);
    if (sets > 3) dcl("texcoord3", 12);
  }
  if (bit(27)) dcl("psize", 4);
  if (!bit(18)) {
    t += kPass;
  } else if (bit(14)) {
    Append(t, kSkin, 42, 42, 42, 42, 42, 42, 42, 42, 42, 8, 0, 0, 0, 0, 4, 4, 4);
  } else {
    Append(t, kPos, 0);
  }
  if (bit(1)) {
    Append(t, kAmbient, 25);
    for (int i = 0; i < 4; ++i) {
      u32 kind = (key >> (2 + 3 * i)) & 7;
      // Skinning has already left the eye position and normal in r0 and r1. Otherwise they are
      // computed once, ahead of light 0, and the later lights reuse them.
      if (i == 0 && kind != 0 && !bit(14)) {
        Append(t, kEyePos, 4);
        Append(t, kEyeNormal, 8);
      }
      AppendLight(t, kind, i);
    }
    t += kOutDiffuse;
  } else if (bit(17) && !bit(28)) {
    Append(t, kColor, 0, 3);
  }
  // The shadow fragment writes oT0 and oD0 itself, so it replaces the texture coordinate output
  // and, above, the plain vertex colour.
  if (bit(28)) {
    Append(t, kShadow, 12, 12, 12, 12, 16, 16);
  } else if (sets != 0) {
    if (bit(0)) {
      Append(t, kTexXform, 0, 9, 12, 0, 9, 12);
    } else {
      Append(t, kTexCopy, 0, 9);
    }
  }
  if (bit(19)) {
    if (bit(24)) Append(t, kChrome, 0, 17, 0, 17);
    if (bit(25)) Append(t, kChrome, 1, 17, 1, 17);
  }
  if (bit(26)) Append(t, kEyeOffset, 4, 19, 21);
  if (invertFog) {
    Append(t, kFogInv, 4, 20, 20, 16, 16, 16, 20);
  } else {
    Append(t, kFog, 4, 20, 20, 16, 16, 20, 20, 16);
  }
  // kSkin, kPass and kEyeOffset write oPos themselves; the plain transform still has it waiting in
  // r8.
  if (!bit(14) && bit(18) && !bit(26)) t += kOutPos;
  if (bit(27)) {
    // kPSize measures the distance from r0, so the eye position is computed afresh after fragments
    // that may have changed it or never set it.
    Append(t, kEyePos, 4);
    Append(t, kPSize, 4, 19);
  }
  t += "\n";
  return t;
}

}  // namespace shader_texts
