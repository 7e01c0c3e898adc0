/*
 * Turns a 32-bit shader key into vertex program text, has the device assemble it and keeps the
 * result in a map, so that a key is assembled once. Set is the entry point: a cached key is just
 * bound, a new one goes through BuildText and Make first, and the water bit bypasses the map. The
 * fragments pass values through fixed registers: r0 eye-space position, r1 eye-space normal, r2
 * summed light, r8 output position. Changing a register in one fragment or in the constant layout
 * therefore affects the others. Init supplies the device, and ReleaseDeviceObjects drops
 * everything created from it.
 */
#include "gfx/pcrender/vertex_shader_mgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/settings/settings.h"
#include "gfx/pcrender/d3d_error.h"

namespace {

// Program fragments.
const char kPass[] = "mov r8, v0\nmov oPos, r8\n";
const char kPos[] = "m4x4 r8, v0, c[%d]\n";
const char kOutPos[] = "mov oPos, r8\n";
// Blends three bone matrices of three registers each by the weights v1.xyz. The indices in v7 are
// register offsets, not bone numbers: with matrices from c42, offset 6 selects c48 to c50. The sge
// sets r0.w to 1, since the dp4s fill only xyz. r0 is copied to r9 before the last transform
// because that overwrites its own source.
const char kSkin[] =
    "; Skinning\nmov a0.x, v7.x\nmul r9, v1.x, c[a0.x + 0 + %d]\nmul r10, v1.x, c[a0.x + 1 + %d]\nmul r11, v1.x, "
    "c[a0.x + 2 + %d]\nmov a0.x, v7.y\nmad r9, v1.y, c[a0.x + 0 + %d], r9\nmad r10, v1.y, c[a0.x + 1 + %d], r10\nmad "
    "r11, v1.y, c[a0.x + 2 + %d], r11\nmov a0.x, v7.z\nmad r9, v1.z, c[a0.x + 0 + %d], r9\nmad r10, v1.z, c[a0.x + 1 "
    "+ %d], r10\nmad r11, v1.z, c[a0.x + 2 + %d], r11\ndp4 r0.x, v0, r9\ndp4 r0.y, v0, r10\ndp4 r0.z, v0, r11\ndp3 "
    "r9.x, v2, r9\ndp3 r9.y, v2, r10\ndp3 r9.z, v2, r11\nm3x3 r1, r9, c[%d]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, "
    "r1, r1.w\nsge r0.w, r0.x, r0.x\ndp4 oPos.x, r0, c[%d]\ndp4 oPos.y, r0, c[%d + 1]\ndp4 oPos.z, r0, c[%d + 2]\ndp4 "
    "r8.w, r0, c[%d + 3]\nmov oPos.w, r8.w\nmov r9, r0\ndp4 r0.x, r9, c[%d]\ndp4 r0.y, r9, c[%d + 1]\ndp4 r0.z, r9, "
    "c[%d + 2]\n";
const char kEyePos[] = "; s_pszTransformPosEye\nm4x4 r0, v0, c[%d]\n";
const char kEyeNormal[] =
    "; s_pszTransformNormalEye\nm3x3 r1, v2, c[%d]\ndp3 r1.w, r1, r1\nrsq r1.w, r1.w\nmul r1, r1, r1.w\n";
const char kAmbient[] = "; s_pszAmbientLight\nmov r2, c[%d]\n";
const char kDirLight[] =
    "; s_pszDirectionalLight\ndp3 r9.x, r1.xyz, c[%d]\nmax r9.x, r9, c[%d].x\nmad r2, r9.x, c[%d], r2\n";
// The distance d comes from rsq and rcp of the squared length; the falloff is (x - d) * y,
// clamped. With x 10, y 0.2 and d 7 it gives 0.6.
const char kAttDirLight[] =
    "; s_pszAttenuatedDirectionalLight\nsub r9, c[%d], r0.xyz\ndp3 r9.w, r9, r9\nrsq r9.w, r9.w\nrcp r9.w, r9.w\nsub "
    "r9.w, c[%d].x, r9.w\nmul r9.w, r9.w, c[%d].y\ndp3 r9.x, r1, c[%d]\nmax r9.xw, r9.xw, c[%d].x\nmin r9.xw, r9.xw, "
    "c[%d].y\nmul r10, c[%d], r9.w\nmad r2, r9.x, r10, r2\n";
const char kOmniLight[] =
    "; s_pszOmniLight\nsub r10, c[%d], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul r10, r10, "
    "r10.w\nsub r9, c[%d].x, r9.w\nmul r9, r9.w, c[%d].y\ndp3 r9.x, r1, r10\nmax r9.xw, r9.xw, c[%d].x\nmin r9.xw, "
    "r9.xw, c[%d].y\nmul r10, r9.w, c[%d]\nmad r2, r9.x, r10, r2\n";
// Adds a cone factor to the omni falloff: the cosine to the axis less z, times w. The diffuse term
// uses the axis too, not the direction to the light.
const char kSpotLight[] =
    "; s_pszSpotLight\nsub r10, c[%d], r0.xyz\ndp3 r10.w, r10, r10\nrsq r10.w, r10.w\nrcp r9.w, r10.w\nmul r10, r10, "
    "r10.w\nsub r9.w, c[%d].x, r9.w\nmul r9.w, r9.w, c[%d].y\ndp3 r9.y, r10, c[%d]\nsub r9.y, r9.y, c[%d].z\nmul r9.y, "
    "r9.y, c[%d].w\ndp3 r9.x, r1, c[%d]\nmax r9.xyw, r9.xyw, c[%d].x\nmin r9.xyw, r9.xyw, c[%d].y\nmul r10, r9.y, "
    "c[%d]\nmul r10, r9.w, r10\nmad r2, r9.x, r10, r2\n";
const char kOutDiffuse[] = "; s_pszOutputDiffuseLighting\nmov oD0, r2\n";
const char kColor[] = "mov oD%d, v%d\n";
// Writes oD0 as well as oT0: the colour falls as the projected depth moves away from 0 in either
// direction.
const char kShadow[] =
    "; s_pszTransformTexShadowMap\ndp4 oT0.x, v0, c[%d]\ndp4 oT0.y, v0, c[%d + 1]\ndp4 r6.z, v0, c[%d + 2]\ndp4 r6.w, "
    "v0, c[%d + 3]\nmov oT0.z, r6.z\nmax oT0.w, r6.w, c[%d].x\nmax r6.z, r6.z, -r6.z\nsub oD0, c[%d].y, r6.z\n";
// A two-component texture coordinate arrives with w 1, so .xyw makes the third matrix column a
// translation.
const char kTexXform[] = "dp3 oT%d.x, v%d.xyw, c[%d + 0]\ndp3 oT%d.y, v%d.xyw, c[%d + 1]\n";
const char kTexCopy[] = "mov oT%d, v%d\n";
const char kChrome[] = "; s_pszTexGenChrome\ndp4 oT%d.x, v2, c[%d]\ndp4 oT%d.y, v2, c[%d + 1]\n";
// Moves the vertex c[19].z units along the ray from the eye, then projects it with the separate
// matrix at c21.
const char kEyeOffset[] =
    "m4x4 r9, v0, c[%d]\ndp3 r10.w, r9, r9\nrsq r10.w, r10.w\nmul r11, r9, r10.w\nmul r10,r11, c[%d].z\nadd r0.xyz, "
    "r9, r10\nmov r0.w, r9.w\nm4x4 oPos, r0, c[%d]\n";
const char kFogInv[] =
    "m4x4 r7, v0, c[%d]\nsub r6.w, c[%d].y, r7.z\nmul r6.w, r6.w, c[%d].w\nmax r6.w, r6.w, c[%d].x\nmin r6.w, r6.w, "
    "c[%d].y\nsub r6.w, c[%d].y, r6.w\nmul oFog, r6.w, c[%d].z\n";
// Complement of kFogInv. With clamp limits 0 and 1, a clamped range value of 0.25 and a c[20].z of
// 0.8, kFogInv gives 0.6 and this gives 0.4.
const char kFog[] =
    "m4x4 r7, v0, c[%d]\nsub r6.w, c[%d].y, r7.z\nmul r6.w, r6.w, c[%d].w\nmax r6.w, r6.w, c[%d].x\nmin r6.w, r6.w, "
    "c[%d].y\nmul r6.w, r6.w, c[%d].z\nsub r6.w, c[%d].z, r6.w\nsub oFog, c[%d].y, r6.w\n";
const char kPSize[] = "dp3 r0, r0, r0\nrsq r0.x, r0.x\nmul r0.x, r0.x, v%d.x\nmin oPts, r0.x, c[%d].x\n";

const char kWater[] =
    "dcl_position v0\ndcl_normal v2\ndcl_color0 v3\ndcl_texcoord0 v9\nmov r1,v2\ndp3 r2.w,r1,r1\nrsq r2.w,r2.w\nmul "
    "r2,r1,r2.w\nmul r2,r2,r2\nmul r2,r2,r2\nmul r2,r2,r2\nsge r1,r1,r1\nsub r2,r1,r2\nmov oT0,r2.zzzz\nmov oD0, "
    "c[14]\nm4x4 r0,v0,c[4]\nmov r11.z,r0.z\ndp3 r3.w,r0,r0\nrsq r3.w,r3.w\nmul r3,r0,r3.w\nm4x4 r1,v2, c[8]\ndp3 "
    "r2.w,r1,r1\nrsq r2.w,r2.w\nmul r2,r1,r2.w\ndp3 r4.x,r3.xyz,r2.xyz\nmul r4.y,r4.x,r4.x\nsge r1,r1,r1\nsub "
    "r4.y,r1,r4\nmul r4.z,c[12].y,r4.y\nsub r4.z,r1,r4\nrsq r4.w,r4.z\nrcp r4.y,r4.w\nmul r5.xyz,c[12].x,r3.xyz\nmad "
    "r6.x,c[12].x,r4.x,r4.y\nmul r7.xyz,r6.xxx,r2.xyz\nsub r8.xyz,r5.xyz,r7.xyz\ndp3 r1.w,r8.xyz,r8.xyz\nrsq "
    "r1.w,r1.w\nmul r8.xyz,r8.xyz,r1.w\nsub r9.xy,r8.xy,r3.xy\nmul r10.xy,r9.xy,c[12].zw\nmin "
    "r11.z,r11.z,c[13].w\nadd r11.z,r11.z,c[13].z\nmul r10.xy,r10.xy,r11.z\nm4x4 r2, v0 , c[0]\nmov oPos, r2\nmov "
    "r0.zw, r2.w\nrcp r2.w, r2.w\nmul r0.xy, r2, r2.w\nmad r0.x, r0.x, c[16].z, c[16].z\nmad r0.y, r0.y, -c[16].z, "
    "c[16].z\nmul r0.xy, r0.xy, r0.w\nmov oT1,r0\nadd oT2,r0,r10.xy\nmul r11.xy,r10.xy,c[13].x\nadd oT3,r0,r11.xy\n";

void Light(ShaderText* t, u32 kind, int i) {
  // Each light owns four registers from c26: position, direction, colour, range. Light 2 has c34
  // to c37, and light 3 ends at c41, just below the bone matrices.
  const int a = 4 * i;
  switch (kind) {
    case 1: t->Printf(kDirLight, 27 + a, 16, 28 + a); break;
    case 2: t->Printf(kAttDirLight, 26 + a, 29 + a, 29 + a, 27 + a, 16, 16, 28 + a); break;
    case 3: t->Printf(kOmniLight, 26 + a, 29 + a, 29 + a, 16, 16, 28 + a); break;
    case 4: t->Printf(kSpotLight, 26 + a, 29 + a, 29 + a, 27 + a, 29 + a, 29 + a, 27 + a, 16, 16, 28 + a); break;
    default: break;
  }
}

// Assembles and creates a program; failures are reported under `method`.
gpu::VertexShader* Make(gpu::Device* device, const ShaderText& text, const char* method) {
  if (!device) return nullptr;
  gpu::ShaderCode* code = nullptr;
  std::string errors;
  gpu::Result hr = device->AssembleShader(text.m_pText ? text.m_pText : "", text.m_Length, &code, &errors);
  if (gpu::Failed(hr)) {
    D3DError(method, "D3DXAssembleShader", hr);
    return nullptr;
  }
  gpu::VertexShader* shader = nullptr;
  hr = device->CreateVertexShader(code, &shader);
  // Released before the result is tested, so the failure path does not leak the code.
  code->Release();
  if (gpu::Failed(hr)) {
    D3DError(method, "IDirect3DDevice9::CreateVertexShader", hr);
    return nullptr;
  }
  return shader;
}

}  // namespace

const char* VertexShaderMgr_WaterProgram() { return kWater; }

// ---------------------------------------------------------------- text
ShaderText::~ShaderText() { std::free(m_pText); }

// Makes room for n characters and the terminator, with slack: Reserve(100) on an empty text
// allocates 4196 bytes. The sum is 64-bit so that an overflow is caught. On failure the old text
// is untouched.
gpu::Result ShaderText::Reserve(u32 n) {
  if (m_Capacity >= n + 1) return gpu::kOk;
  const u64 size = static_cast<u64>(n) + 4096;
  if (size > 0xFFFFFFFFu) return gpu::kOutOfMemory;
  char* text = static_cast<char*>(std::malloc(size));
  if (!text) return gpu::kOutOfMemory;
  if (m_pText) std::memcpy(text, m_pText, m_Length);
  std::free(m_pText);
  m_pText = text;
  m_Capacity = static_cast<u32>(size);
  m_pText[m_Length] = '\0';
  return gpu::kOk;
}

// s must not point into this text, because Reserve may free the old buffer before the copy.
gpu::Result ShaderText::Append(const char* s, u32 len) {
  gpu::Result r = Reserve(m_Length + len);
  if (gpu::Failed(r)) return r;
  std::memcpy(m_pText + m_Length, s, len);
  m_Length += len;
  m_pText[m_Length] = '\0';
  return gpu::kOk;
}

gpu::Result ShaderText::Append(const char* s) { return Append(s, static_cast<u32>(std::strlen(s))); }

gpu::Result ShaderText::Printf(const char* format, ...) {
  // An empty text has capacity 0 and takes this path too, ending with 6096 bytes, so vsnprintf
  // gets a real buffer.
  if (m_Capacity - m_Length < 1000) {
    if (gpu::Failed(Reserve(m_Capacity + 2000))) return gpu::kOutOfMemory;
  }
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args; a second pass needs its own copy.
  va_copy(again, args);
  const u32 room = m_Capacity - m_Length;
  const int n = std::vsnprintf(m_pText + m_Length, room, format, args);
  va_end(args);
  gpu::Result r = gpu::kOk;
  if (n < 0) {
    m_pText[m_Length] = '\0';
    r = gpu::kFail;
  } else if (static_cast<u32>(n) < room) {
    // n leaves out the terminator, so a room of 1000 holds at most 999 characters.
    m_Length += static_cast<u32>(n);
  } else if (gpu::Failed(Reserve(m_Length + static_cast<u32>(n)))) {
    m_pText[m_Length] = '\0';  // what did not fit is dropped
    r = gpu::kOutOfMemory;
  } else {
    std::vsnprintf(m_pText + m_Length, m_Capacity - m_Length, format, again);
    m_Length += static_cast<u32>(n);
  }
  va_end(again);
  return r;
}

// ---------------------------------------------------------------- manager
VertexShaderMgr& VertexShaderMgr::Get() {
  static VertexShaderMgr manager;
  return manager;
}

VertexShaderMgr::~VertexShaderMgr() { ReleaseDeviceObjects(); }

// Clearing the flag lets the water program be built again after a release. Cached programs are not
// dropped here, so ReleaseDeviceObjects must come before a change of device.
void VertexShaderMgr::Init(gpu::Device* pDevice) {
  m_pDevice = pDevice;
  m_bWaterShader = 0;
  CreateWaterShader();
}

// Declarations come first, then position, lighting, texture coordinates, fog and point size. Later
// fragments rely on registers written earlier, and a later write to the same output replaces the
// earlier one.
void VertexShaderMgr::BuildText(u32 key, ShaderText* t) {
  auto dcl = [t](const char* usage, int reg) { t->Printf("dcl_%s v%d\n", usage, reg); };
  t->Append("vs_1_1\n\n");
  dcl("position", 0);
  if (key & VSK_Normal) dcl("normal", 2);
  if (key & VSK_Color) dcl("color0", 3);
  if (key & VSK_Skinning) {
    dcl("blendweight", 1);
    dcl("blendindices", 7);
  }
  // Swapping happens in the declarations alone: the fragments still read v9, which now carries the
  // second set.
  if (key & VSK_SwappedTexSets) {
    dcl("texcoord0", 10);
    dcl("texcoord1", 9);
  } else {
    const u32 n = (key >> VSK_TexSetShift) & 7;
    if (n > 0) dcl("texcoord0", 9);
    if (n > 1) dcl("texcoord1", 10);
    if (n > 2) dcl("texcoord2", 11);
    if (n > 3) dcl("texcoord3", 12);
  }
  if (key & VSK_PointSize) dcl("psize", 4);

  if (!(key & VSK_Transform)) {
    t->Append(kPass);
  } else if (key & VSK_Skinning) {
    t->Printf(kSkin, 42, 42, 42, 42, 42, 42, 42, 42, 42, 8, 0, 0, 0, 0, 4, 4, 4);
  } else {
    t->Printf(kPos, 0);
  }

  if (key & VSK_Lighting) {
    t->Printf(kAmbient, 25);
    bool eye = (key & VSK_Skinning) != 0;  // skinning wrote the eye-space position and normal
    for (int i = 0; i < 4; ++i) {
      // Three bits per light from bit 2: kind 3 in light 1 is 3 << 5. The fields end at bit 13,
      // below VSK_Skinning.
      const u32 kind = (key >> (2 + 3 * i)) & 7;
      if (kind == 0) continue;
      // The eye-space fragments come before the first light, also when that
      // is not light 0.
      if (!eye) {
        t->Printf(kEyePos, 4);
        t->Printf(kEyeNormal, 8);
        eye = true;
      }
      Light(t, kind, i);
    }
    t->Append(kOutDiffuse);
  } else if ((key & VSK_Color) && !(key & VSK_Shadow)) {
    // The shadow fragment writes oD0 itself, so the vertex colour is left out with it.
    t->Printf(kColor, 0, 3);
  }

  if (key & VSK_Shadow) {
    // The shadow matrix and the texture matrix both start at c12, so a program uses one or the
    // other.
    t->Printf(kShadow, 12, 12, 12, 12, 16, 16);
  } else if ((key >> VSK_TexSetShift) & 7) {
    if (key & VSK_TexTransform) t->Printf(kTexXform, 0, 9, 12, 0, 9, 12);
    else t->Printf(kTexCopy, 0, 9);
  }

  // The chrome fragments read v2, which is declared only with this bit. Chrome 0 replaces the oT0
  // written above.
  if (key & VSK_Normal) {
    if (key & VSK_Chrome0) t->Printf(kChrome, 0, 17, 0, 17);
    if (key & VSK_Chrome1) t->Printf(kChrome, 1, 17, 1, 17);
  }
  if (key & VSK_EyeOffset) t->Printf(kEyeOffset, 4, 19, 21);
  if (GSM_Get().GetCaps() & GSM_kCapsInvertFogRange)
    t->Printf(kFogInv, 4, 20, 20, 16, 16, 16, 20);
  else
    t->Printf(kFog, 4, 20, 20, 16, 16, 20, 20, 16);
  // The untransformed, skinned and eye-offset fragments write oPos themselves.
  if (!(key & VSK_Skinning) && (key & VSK_Transform) && !(key & VSK_EyeOffset)) t->Append(kOutPos);
  if (key & VSK_PointSize) {
    // r0 is computed afresh because it may be unset or moved by the eye offset; kPSize then
    // overwrites it, so this pair stays last.
    t->Printf(kEyePos, 4);
    t->Printf(kPSize, 4, 19);
  }
  t->Append("\n");
}

// extra is stored with a new entry but takes no part in the lookup or the text.
void VertexShaderMgr::Set(u32 key, u32 extra) {
  if (key & VSK_Water) {
    if (!m_bWaterShader) CreateWaterShader();
    else if (m_pDevice) m_pDevice->SetVertexShader(m_pWaterShader);
    return;
  }
  auto it = m_Shaders.find(key);
  if (it != m_Shaders.end()) {
    if (m_pDevice) m_pDevice->SetVertexShader(it->second.shader);
    return;
  }
  ShaderText text;
  BuildText(key, &text);
  Entry entry;
  entry.key = key;
  entry.extra = extra;
  entry.shader = Make(m_pDevice, text, "VertexShaderMgr::Set");
  // A null shader from a failed Make is cached as well, so the key is not assembled again on each
  // call.
  m_Shaders[key] = entry;
  if (m_pDevice) m_pDevice->SetVertexShader(entry.shader);
}

void VertexShaderMgr::CreateWaterShader() {
  const GameSettingsMgr& settings = GSM_Get();
  // Needs video option 7 and both low capability bits. Otherwise the flag stays 0, the bound
  // shader is unchanged, and the next water Set tests the settings again.
  if (!settings.GetVideoOption(7) || (settings.GetCaps() & 3) != 3) return;
  ShaderText text;
  text.Append("vs_1_1\n\n");
  text.Append(kWater);
  text.Append("\n");
  if (m_pWaterShader) m_pWaterShader->Release();
  m_pWaterShader = Make(m_pDevice, text, "VertexShaderMgr::CreateWaterShader");
  // Bound here because Set does not bind after calling this function.
  if (m_pDevice) m_pDevice->SetVertexShader(m_pWaterShader);
  m_bWaterShader = 1;
}

// Safe to repeat, since the map is emptied and the pointers are nulled. The water flag keeps its
// value until Init.
void VertexShaderMgr::ReleaseDeviceObjects() {
  for (auto& [key, e] : m_Shaders)
    if (e.shader) e.shader->Release();
  m_Shaders.clear();
  if (m_pWaterShader) m_pWaterShader->Release();
  m_pWaterShader = nullptr;
  m_pDevice = nullptr;
}
