/*
 * Keeps a table of pixel-stage setups that drawers pick by index through PixelShaderMgr::Set. Init
 * fills it according to the pixel-shader capability, either with programs assembled from the texts
 * here or with objects that set the fixed texture stages. Both sorts work on
 * PixelShaderMgr_gpDevice, which therefore has to be set before the objects are built.
 * ReleaseDeviceObjects empties the table, and Set does nothing until Init runs again.
 */
#include "gfx/pcrender/pixel_shader_mgr.h"

#include <cstdio>
#include <string>

#include "frontend/settings/settings.h"
#include "gfx/pcrender/d3d_error.h"

gpu::Device* PixelShaderMgr_gpDevice = nullptr;

namespace {

// The slot programs.
const char kProgramA[] = "ps.1.1\ntex t0\nmul_x2 r0.rgb, v0, t0\n+mul r0.a, v0, t0\n";
// Sums four textures weighted by c0 to c3, which the drawer must supply.
const char kProgramB[] =
    "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmul r0, c0, t0\nmad r0, c1, t1, r0\nmad r0, c2, t2, r0\nmad r0, c3, t3, r0\n";
const char kProgramC[] = "ps.1.1\ntex t0\nmov r0.rgb, v0\nmul r0.a, v0, t0\n";
const char kProgramD[] = "ps.1.1\ntex t0\nmul r0.rgb, t0, v0\nmov r0.a, v0\n";
const char kProgramE[] = "ps.1.1\ntex t0\nmov r0, t0\nmov r0.a, v0.a\n";
// The alpha of t0 mixes two layers: 0 shows t0 * v0 * 2, and 1 shows t1 * c0 * 2.
const char kProgramF[] =
    "ps.1.1\ntex t0\ntex t1\nmov r0.rgb, t0\nmov_sat r0.a, t0.a\nmov r1, t1\nmul_x2 r0.rgb, r0, v0\nmul_x2 r1.rgb, r1, "
    "c0\nlrp r0, r0.a, r1, r0\n";
// Ignores textures and vertex colour; the drawer must load c7.
const char kProgramG[] = "ps.1.1\n; use c7 as a constant color\nmov r0,c7\n";
const char kProgramH[] = "ps.1.1\ntex t0\ntex t1\nmul_x2 r0, c0, t0\nmul_x2 r1, c0, t1\nadd r0, r0, r1\n";
// The weights are built in by def: 8.5% of the vertex colour goes over the mixed texels, then 10%
// of the t0 coordinates taken as a colour. The last line makes the result opaque.
const char kProgramW[] =
    "ps.1.1\n"
    "def c0, 0.0f, 0.0f, 0.0f, 0.1f ; specular coefficient stored in c0.a\n"
    "def c1, 0.0f, 0.0f, 0.0f, 0.085f ; constant coefficient stored in c1.a\n"
    "def c2, 1.0f, 1.0f, 1.0f, 1.0f  ; constant 1\n"
    "; source textures\n"
    "texcoord t0\n"
    "tex t1\n"
    "tex t2\n"
    "tex t3\n"
    "; if fetching above water texels,\n"
    "; use non-perturbed UVs\n"
    "lrp_sat r1,t2.a,t2,t3\n"
    "lrp r1,r1.a,r1,t1\n"
    "; blend water constant color with texel color\n"
    "lrp r1,c1.a,v0,r1\n"
    "; blend specular with current color\n"
    "lrp r0,c0.a,t0,r1\n"
    "mov r0.a,c2.a\n";

// Stage 0 colour and alpha of a fixed slot; stage 1 disabled.
void SetStage0(u32 colorOp, u32 colorArg2, u32 alphaOp, u32 alphaArg2) {
  gpu::Device* d = PixelShaderMgr_gpDevice;
  if (!d) return;
  // The fixed stages take effect only with no pixel shader bound, so the program of the previous
  // slot is removed first.
  d->SetPixelShader(nullptr);
  d->SetTextureStageState(0, gpu::kTssColorOp, colorOp);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssColorArg2, colorArg2);
  d->SetTextureStageState(0, gpu::kTssAlphaOp, alphaOp);
  d->SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssAlphaArg2, alphaArg2);
  // Ends the stage chain here. PCFixedShaderFourTextures may have left stages 1 to 3 switched on.
  d->SetTextureStageState(1, gpu::kTssColorOp, gpu::kTopDisable);
}

// Takes the text as an array reference so that sizeof gives its full length with the terminating
// zero. A plain pointer would give the pointer's size.
template <class T>
PCPixelShader* Program(const T& text) {
  return new PCProgrammablePixelShader(text, true, sizeof text);
}

}  // namespace

// ---------------------------------------------------------------- programs
PCProgrammablePixelShader::PCProgrammablePixelShader(const char* source, bool bFromText, u32 length) {
  gpu::Device* device = PixelShaderMgr_gpDevice;
  // Without a device m_pShader stays null, and Set then has nothing to put on a device.
  if (!device) return;
  gpu::ShaderCode* code = nullptr;
  std::string errors;
  gpu::Result hr;
  if (bFromText) {
    hr = device->AssembleShader(source, length, &code, &errors);
    if (gpu::Failed(hr)) D3DError("PCProgrammablePixelShader::PCProgrammablePixelShader", "D3DXAssembleShader", hr);
  } else {
    std::string text;
    // Stays the result when the file cannot be opened, so a missing file is reported like a failed
    // assembly.
    hr = gpu::kNotFound;
    if (FILE* f = source ? std::fopen(source, "rb") : nullptr) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
      hr = device->AssembleShader(text.c_str(), static_cast<u32>(text.size()), &code, &errors);
    }
    if (gpu::Failed(hr))
      D3DError("PCProgrammablePixelShader::PCProgrammablePixelShader", "D3DXAssembleShaderFromFile", hr);
  }
  if (code) {
    hr = device->CreatePixelShader(code, &m_pShader);
    if (gpu::Failed(hr)) {
      m_pShader = nullptr;
      D3DError("PCProgrammablePixelShader::PCProgrammablePixelShader", "IDirect3DDevice9::CreatePixelShader", hr);
    }
    // The assembled code is needed just to create the shader object and is released whether or not
    // that worked.
    code->Release();
  }
}

PCProgrammablePixelShader::~PCProgrammablePixelShader() {
  if (m_pShader) m_pShader->Release();
}

// If the program failed to build, m_pShader is null. Setting null selects the fixed stages as they
// were last programmed.
void PCProgrammablePixelShader::Set() {
  if (PixelShaderMgr_gpDevice) PixelShaderMgr_gpDevice->SetPixelShader(m_pShader);
}

// ---------------------------------------------------------------- fixed slots
void PCFixedShaderModulate2X::Set() {
  // Same result as kProgramA: colour is texture times diffuse, doubled, and alpha is their plain
  // product.
  SetStage0(gpu::kTopModulate2x, gpu::kTaDiffuse, gpu::kTopModulate, gpu::kTaDiffuse);
}
void PCFixedShaderDiffuseColor::Set() {
  // The fixed form of kProgramC: diffuse colour, with the texture acting on alpha alone.
  SetStage0(gpu::kTopSelectArg2, gpu::kTaDiffuse, gpu::kTopModulate, gpu::kTaDiffuse);
}
void PCFixedShaderModulateColor::Set() {
  // The fixed form of kProgramD: the product without doubling, and alpha from the diffuse colour.
  SetStage0(gpu::kTopModulate, gpu::kTaDiffuse, gpu::kTopSelectArg2, gpu::kTaDiffuse);
}
void PCFixedShaderTextureColor::Set() {
  // The fixed form of kProgramE. The first argument is the texture, so the diffuse colour argument
  // is not read here.
  SetStage0(gpu::kTopSelectArg1, gpu::kTaDiffuse, gpu::kTopSelectArg2, gpu::kTaDiffuse);
}
void PCFixedShaderConstantColor::Set() {
  // Takes colour and alpha from the texture factor where kProgramG reads c7, so the drawer has to
  // set that render state.
  SetStage0(gpu::kTopSelectArg2, gpu::kTaTFactor, gpu::kTopSelectArg2, gpu::kTaTFactor);
}
void PCFixedShaderFourTextures::Set() {
  gpu::Device* d = PixelShaderMgr_gpDevice;
  if (!d) return;
  d->SetPixelShader(nullptr);
  // Each weight is 0x3F / 255, about 0.247, so four white textures add up to about 0.99. The
  // weights are equal and fixed, unlike c0 to c3 in kProgramB.
  d->SetRenderState(gpu::kRsTextureFactor, 0x3F3F3F3F);
  d->SetTextureStageState(0, gpu::kTssColorOp, gpu::kTopModulate);
  d->SetTextureStageState(0, gpu::kTssColorArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssColorArg2, gpu::kTaTFactor);
  d->SetTextureStageState(0, gpu::kTssAlphaOp, gpu::kTopModulate);
  d->SetTextureStageState(0, gpu::kTssAlphaArg1, gpu::kTaTexture);
  d->SetTextureStageState(0, gpu::kTssAlphaArg2, gpu::kTaTFactor);
  for (u32 stage = 1; stage <= 3; ++stage) {
    // Multiply-add gives Arg0 + Arg1 * Arg2, so each stage adds its weighted texture to the colour
    // from the stage before.
    d->SetTextureStageState(stage, gpu::kTssColorOp, gpu::kTopMultiplyAdd);
    d->SetTextureStageState(stage, gpu::kTssColorArg0, gpu::kTaCurrent);
    d->SetTextureStageState(stage, gpu::kTssColorArg1, gpu::kTaTexture);
    d->SetTextureStageState(stage, gpu::kTssColorArg2, gpu::kTaTFactor);
    d->SetTextureStageState(stage, gpu::kTssAlphaOp, gpu::kTopModulate);
    d->SetTextureStageState(stage, gpu::kTssAlphaArg0, gpu::kTaCurrent);
    d->SetTextureStageState(stage, gpu::kTssAlphaArg1, gpu::kTaTexture);
    d->SetTextureStageState(stage, gpu::kTssAlphaArg2, gpu::kTaTFactor);
  }
}

// ---------------------------------------------------------------- manager
PixelShaderMgr& PixelShaderMgr::Get() {
  static PixelShaderMgr manager;
  return manager;
}

PixelShaderMgr::~PixelShaderMgr() { ReleaseDeviceObjects(); }

// Can be called again: the old objects are deleted before new ones take their places. The global
// device is set first because the shader constructors read it.
void PixelShaderMgr::Init(gpu::Device* pDevice) {
  m_pDevice = pDevice;
  PixelShaderMgr_gpDevice = pDevice;
  for (PCPixelShader*& s : m_apShaders) {
    delete s;
    s = nullptr;
  }
  PCPixelShader** slot = m_apShaders;
  // Slot 0 uses the fixed stages in both branches, and slot 10 stays empty.
  if (GSM_Get().GetCaps() & GSM_kCapsPixelShader11) {
    slot[0] = new PCFixedShaderModulate2X();
    slot[1] = Program(kProgramA);
    slot[3] = Program(kProgramC);
    slot[4] = Program(kProgramD);
    slot[5] = Program(kProgramE);
    slot[6] = Program(kProgramF);
    slot[2] = Program(kProgramB);
    slot[8] = Program(kProgramG);
    slot[9] = Program(kProgramH);
    slot[7] = Program(kProgramW);
  } else {
    // Slots 7 and 9 have no fixed form here and remain null. Set leaves the device untouched for
    // them, so whatever was selected before stays active.
    slot[0] = new PCFixedShaderModulate2X();
    slot[1] = new PCFixedShaderModulate2X();
    slot[3] = new PCFixedShaderDiffuseColor();
    slot[4] = new PCFixedShaderModulateColor();
    slot[5] = new PCFixedShaderTextureColor();
    slot[2] = new PCFixedShaderFourTextures();
    slot[8] = new PCFixedShaderConstantColor();
  }
}

void PixelShaderMgr::Set(i32 index) {
  if (index < 0 || static_cast<u32>(index) >= kSlotCount || !m_apShaders[index]) return;
  m_apShaders[index]->Set();
}

// The destructors release the shader objects. Nulling the slots makes a repeated call, such as the
// one from the destructor, harmless.
void PixelShaderMgr::ReleaseDeviceObjects() {
  for (PCPixelShader*& s : m_apShaders) {
    delete s;
    s = nullptr;
  }
}
