// The renderer's drawing device: one interface with two backends, OpenGL
// (gl_device.cpp, headless on Mesa) and a recording fake for tests
// (fake_device.h).
//
// The interface is shaped after the operations the renderer performs and
// keeps their conventions: results are 32-bit codes (0 success, negative
// failure), numeric codes of formats, states and vertex layouts are the
// numbers the renderer's tables use, depth runs from 0 to 1, pixel centres
// sit on integer coordinates of pre-transformed vertices minus one half,
// every target, texture and read-back has its first row at the top, and
// vertex colours are 32-bit words with blue in the low byte (ARGB order).
//
// Resources are reference counted: a Create call hands out one reference,
// AddRef adds one, Release drops one and destroys the resource at zero.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

namespace gpu {

// ---------------------------------------------------------------- results
using Result = i32;
constexpr Result kOk = 0;
constexpr Result kFalse = 1;  // success, but "not yet" / "nothing"
constexpr Result kNotImplemented = static_cast<i32>(0x80004001u);
constexpr Result kFail = static_cast<i32>(0x80004005u);
constexpr Result kOutOfMemory = static_cast<i32>(0x8007000Eu);
constexpr Result kInvalidArg = static_cast<i32>(0x80070057u);
constexpr Result kOutOfVideoMemory = static_cast<i32>(0x8876017Cu);
constexpr Result kWasStillDrawing = static_cast<i32>(0x8876021Cu);
constexpr Result kDriverInternalError = static_cast<i32>(0x88760827u);
constexpr Result kNotFound = static_cast<i32>(0x88760866u);
constexpr Result kMoreData = static_cast<i32>(0x88760867u);
constexpr Result kDeviceLost = static_cast<i32>(0x88760868u);
constexpr Result kDeviceNotReset = static_cast<i32>(0x88760869u);
constexpr Result kNotAvailable = static_cast<i32>(0x8876086Au);
constexpr Result kInvalidCall = static_cast<i32>(0x8876086Cu);
constexpr Result kInvalidData = static_cast<i32>(0x88760B59u);

inline bool Failed(Result r) { return r < 0; }
// The symbolic name of a result code ("E_OUTOFMEMORY", "D3DERR_INVALIDCALL"
// ...), or "Unknown" for a code of no known name.
const char* ResultName(Result r);

// ---------------------------------------------------------------- formats
constexpr u32 FourCC(char a, char b, char c, char d) {
  return static_cast<u32>(static_cast<u8>(a)) | static_cast<u32>(static_cast<u8>(b)) << 8 |
         static_cast<u32>(static_cast<u8>(c)) << 16 | static_cast<u32>(static_cast<u8>(d)) << 24;
}
enum Format : u32 {
  kFmtUnknown = 0,
  kFmtR8G8B8 = 20,
  kFmtA8R8G8B8 = 21,
  kFmtX8R8G8B8 = 22,
  kFmtR5G6B5 = 23,
  kFmtX1R5G5B5 = 24,
  kFmtA1R5G5B5 = 25,
  kFmtA4R4G4B4 = 26,
  kFmtP8 = 41,
  kFmtD16 = 80,
  kFmtD24S8 = 75,
  kFmtIndex16 = 101,
  kFmtDxt1 = FourCC('D', 'X', 'T', '1'),
  kFmtDxt3 = FourCC('D', 'X', 'T', '3'),
  kFmtDxt5 = FourCC('D', 'X', 'T', '5'),
};
bool IsBlockFormat(u32 format);  // DXT1/3/5: 4 x 4 blocks
// Bytes per texel (uncompressed) or per 4 x 4 block (DXT); 0 when the device
// cannot hold the format.
u32 FormatUnitBytes(u32 format);
// Bytes of one row (of blocks for DXT) of a level of that width.
u32 FormatPitch(u32 format, u32 width);
// Rows (of blocks for DXT) of a level of that height.
u32 FormatRows(u32 format, u32 height);

// ---------------------------------------------------------------- codes
enum Usage : u32 {
  kUsageRenderTarget = 0x1,
  kUsageDepthStencil = 0x2,
  kUsageWriteOnly = 0x8,
  kUsageDynamic = 0x200,
};
enum Pool : u32 { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };
enum LockFlags : u32 {
  kLockReadOnly = 0x10,
  kLockNoSysLock = 0x800,
  kLockNoOverwrite = 0x1000,
  kLockDiscard = 0x2000,
};
enum ClearFlags : u32 { kClearTarget = 0x1, kClearZBuffer = 0x2, kClearStencil = 0x4 };
enum Primitive : u32 {
  kPointList = 1,
  kLineList = 2,
  kLineStrip = 3,
  kTriangleList = 4,
  kTriangleStrip = 5,
  kTriangleFan = 6,
};

// Flexible vertex codes: the components of a vertex in a fixed order.
enum Fvf : u32 {
  kFvfXyz = 0x2,
  kFvfXyzRhw = 0x4,
  kFvfPositionMask = 0xE,
  kFvfNormal = 0x10,
  kFvfPSize = 0x20,
  kFvfDiffuse = 0x40,
  kFvfSpecular = 0x80,
  kFvfTexCountShift = 8,
  kFvfTexCountMask = 0xF00,
};
// Bytes per vertex of an FVF code (two floats per texture set).
u32 FvfStride(u32 fvf);

// Render states (the value kinds are in the comments).
enum RenderState : u32 {
  kRsZEnable = 7,            // 0 off, else on
  kRsZWriteEnable = 14,
  kRsAlphaTestEnable = 15,
  kRsSrcBlend = 19,          // Blend
  kRsDestBlend = 20,         // Blend
  kRsCullMode = 22,          // Cull
  kRsZFunc = 23,             // Cmp
  kRsAlphaRef = 24,          // 0..255
  kRsAlphaFunc = 25,         // Cmp
  kRsDitherEnable = 26,
  kRsAlphaBlendEnable = 27,
  kRsFogEnable = 28,
  kRsFogColor = 34,          // ARGB
  kRsFogTableMode = 35,      // FogMode
  kRsFogStart = 36,          // float bits
  kRsFogEnd = 37,            // float bits
  kRsFogDensity = 38,        // float bits
  kRsTextureFactor = 60,     // ARGB
  kRsLighting = 137,
  kRsFogVertexMode = 140,    // FogMode
  kRsPointSize = 154,        // float bits
  kRsPointSizeMin = 155,     // float bits
  kRsPointSpriteEnable = 156,
  kRsPointSizeMax = 166,     // float bits
  kRsColorWriteEnable = 168, // bits: 1 red, 2 green, 4 blue, 8 alpha
  kRsSlopeScaleDepthBias = 175,  // float bits
  kRsDepthBias = 195,        // float bits
  kRenderStateCount = 256,
};
enum Blend : u32 {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSrcColor = 3,
  kBlendInvSrcColor = 4,
  kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6,
  kBlendDestAlpha = 7,
  kBlendInvDestAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
};
enum Cmp : u32 {
  kCmpNever = 1,
  kCmpLess = 2,
  kCmpEqual = 3,
  kCmpLessEqual = 4,
  kCmpGreater = 5,
  kCmpNotEqual = 6,
  kCmpGreaterEqual = 7,
  kCmpAlways = 8,
};
// Culling removes triangles whose corners run clockwise (kCullCw) or
// counter-clockwise (kCullCcw) on screen.
enum Cull : u32 { kCullNone = 1, kCullCw = 2, kCullCcw = 3 };
enum FogMode : u32 { kFogNone = 0, kFogExp = 1, kFogExp2 = 2, kFogLinear = 3 };

// Texture-stage states of the fixed pixel path.
enum StageState : u32 {
  kTssColorOp = 1,
  kTssColorArg1 = 2,
  kTssColorArg2 = 3,
  kTssAlphaOp = 4,
  kTssAlphaArg1 = 5,
  kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
  kTssTextureTransformFlags = 24,  // coordinate count, 0x100 projected
  kTssColorArg0 = 26,
  kTssAlphaArg0 = 27,
  kStageStateCount = 33,
};
// Texture transform flag: the stage's coordinates are divided by their last.
constexpr u32 kTtfProjected = 0x100;
enum StageOp : u32 {
  kTopDisable = 1,
  kTopSelectArg1 = 2,
  kTopSelectArg2 = 3,
  kTopModulate = 4,
  kTopModulate2x = 5,
  kTopModulate4x = 6,
  kTopAdd = 7,
  kTopMultiplyAdd = 25,
  kTopLerp = 26,
};
enum StageArg : u32 {
  kTaDiffuse = 0,
  kTaCurrent = 1,
  kTaTexture = 2,
  kTaTFactor = 3,
  kTaSelectMask = 0xF,
  kTaComplement = 0x10,
  kTaAlphaReplicate = 0x20,
};
enum SamplerState : u32 {
  kSampAddressU = 1,
  kSampAddressV = 2,
  kSampBorderColor = 4,  // ARGB
  kSampMagFilter = 5,
  kSampMinFilter = 6,
  kSampMipFilter = 7,
  kSamplerStateCount = 14,
};
enum Address : u32 { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };
enum Filter : u32 { kFilterNone = 0, kFilterPoint = 1, kFilterLinear = 2 };

constexpr u32 kMaxStages = 8;
constexpr u32 kMaxStreams = 2;
constexpr u32 kVertexConstants = 256;
constexpr u32 kPixelConstants = 8;

// Vertex declarations: one element per component, closed by kDeclEnd.
enum DeclType : u8 {
  kDeclFloat1 = 0,
  kDeclFloat2 = 1,
  kDeclFloat3 = 2,
  kDeclFloat4 = 3,
  kDeclColor = 4,  // 32-bit ARGB word, read as four 0..1 values
  kDeclShort4 = 7,  // four signed 16-bit integers, read as their values
  kDeclUnused = 17,
};
enum DeclUsage : u8 {
  kUsagePosition = 0,
  kUsageBlendWeight = 1,
  kUsageBlendIndices = 2,
  kUsageNormal = 3,
  kUsagePSize = 4,
  kUsageTexCoord = 5,
  kUsagePositionT = 9,
  kUsageColor = 10,
  kUsageFog = 11,
};
struct VertexElement {
  u16 stream;  // 0xFF closes the list
  u16 offset;
  u8 type;     // DeclType
  u8 method;   // always 0
  u8 usage;    // DeclUsage
  u8 usageIndex;
};
constexpr VertexElement kDeclEnd = {0xFF, 0, kDeclUnused, 0, 0, 0};

// ---------------------------------------------------------------- records
struct Rect {
  i32 left, top, right, bottom;
};
struct Viewport {
  u32 x, y, width, height;
  float minZ, maxZ;
};
struct GammaRamp {
  u16 red[256], green[256], blue[256];
};
struct LockedRect {
  i32 pitch;
  void* bits;
};

// What a device can do (the fields the renderer reads).
struct Caps {
  u32 maxTextureWidth = 0;
  u32 maxTextureHeight = 0;
  u32 maxSimultaneousTextures = 0;
  u32 maxTextureBlendStages = 0;
  u32 maxPrimitiveCount = 0;
  u32 maxVertexIndex = 0;
  u32 maxStreams = 0;
  u32 maxStreamStride = 0;
  u32 vertexShaderVersion = 0;  // 0xFFFE0000 | major << 8 | minor
  u32 pixelShaderVersion = 0;   // 0xFFFF0000 | major << 8 | minor
  u32 maxVertexShaderConst = 0;
  float maxPointSize = 0.0f;
};

// The identity of an adapter.
struct AdapterInfo {
  std::string driver;
  std::string description;
  u64 driverVersion = 0;
  u32 vendorId = 0;
  u32 deviceId = 0;
};

// How the device presents its back buffer.
constexpr u32 kPresentIntervalDefault = 0;
constexpr u32 kPresentIntervalOne = 1;
constexpr u32 kPresentIntervalImmediate = 0x80000000u;
// The swap interval a present interval asks of the window: the default and
// one wait for the retrace, immediate does not.
constexpr int SwapIntervalOf(u32 presentationInterval) {
  return presentationInterval == kPresentIntervalImmediate ? 0 : 1;
}
struct PresentParams {
  u32 backBufferWidth = 0;
  u32 backBufferHeight = 0;
  u32 backBufferFormat = kFmtA8R8G8B8;
  u32 backBufferCount = 1;
  u32 multiSampleType = 0;
  u32 multiSampleQuality = 0;
  u32 swapEffect = 1;  // discard
  void* deviceWindow = nullptr;  // plat::Window*
  bool windowed = true;
  bool enableAutoDepthStencil = true;
  u32 autoDepthStencilFormat = kFmtD24S8;
  u32 flags = 0;
  u32 fullScreenRefreshRate = 0;
  u32 presentationInterval = kPresentIntervalDefault;
};

// Device creation behaviour flags.
enum CreateFlags : u32 {
  kCreateFpuPreserve = 0x2,
  kCreateMultithreaded = 0x4,
  kCreatePureDevice = 0x10,
  kCreateHardwareVertexProcessing = 0x40,
};

enum QueryType : u32 { kQueryOcclusion = 9 };
enum IssueFlags : u32 { kIssueEnd = 0x1, kIssueBegin = 0x2 };
constexpr u32 kGetDataFlush = 0x1;

// ---------------------------------------------------------------- resources
class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  u32 AddRef() { return ++refs_; }
  u32 Release() {
    const u32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  u32 RefCount() const { return refs_; }

 protected:
  Resource() = default;
  virtual ~Resource() = default;

 private:
  u32 refs_ = 1;
};

// One level of a texture, a render target, a depth buffer or an off-screen
// plain surface.
class Surface : public Resource {
 public:
  virtual u32 Width() const = 0;
  virtual u32 Height() const = 0;
  virtual u32 Format() const = 0;
  // rect null: the whole surface. Only system-memory and lockable surfaces.
  virtual Result LockRect(LockedRect* out, const Rect* rect, u32 flags) = 0;
  virtual Result UnlockRect() = 0;
};

class Texture : public Resource {
 public:
  virtual u32 Levels() const = 0;
  virtual u32 Width(u32 level) const = 0;
  virtual u32 Height(u32 level) const = 0;
  virtual u32 Format() const = 0;
  virtual u32 Usage() const = 0;
  virtual u32 Pool() const = 0;
  // Level `level` as a surface (one more reference on the surface).
  virtual Result GetSurfaceLevel(u32 level, Surface** out) = 0;
  virtual Result LockRect(u32 level, LockedRect* out, const Rect* rect, u32 flags) = 0;
  virtual Result UnlockRect(u32 level) = 0;
  // Marks the whole texture as changed for the next UpdateTexture from it.
  virtual Result AddDirtyRect(const Rect* rect) = 0;
};

class VertexBuffer : public Resource {
 public:
  virtual u32 Size() const = 0;
  virtual u32 Fvf() const = 0;
  virtual Result Lock(u32 offset, u32 size, void** out, u32 flags) = 0;
  virtual Result Unlock() = 0;
};

class IndexBuffer : public Resource {
 public:
  virtual u32 Size() const = 0;
  virtual Result Lock(u32 offset, u32 size, void** out, u32 flags) = 0;
  virtual Result Unlock() = 0;
};

class VertexDeclaration : public Resource {
 public:
  virtual const std::vector<VertexElement>& Elements() const = 0;
};

class VertexShader : public Resource {};
class PixelShader : public Resource {};

class Query : public Resource {
 public:
  virtual Result Issue(u32 flags) = 0;
  // kOk with the result in `data` (4 bytes: passed samples), kFalse while
  // the result is not ready; never waits.
  virtual Result GetData(void* data, u32 size, u32 flags) = 0;
};

// Assembled shader code: the checked program text, ready for CreateVertex-
// or CreatePixelShader.
class ShaderCode : public Resource {
 public:
  explicit ShaderCode(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  bool IsPixelShader() const;

 private:
  std::string text_;
};

// ---------------------------------------------------------------- device
class Device : public Resource {
 public:
  // State and presentation.
  virtual Result GetDeviceCaps(Caps* out) = 0;
  virtual Result TestCooperativeLevel() = 0;
  virtual Result Reset(PresentParams* params) = 0;
  virtual Result BeginScene() = 0;
  virtual Result EndScene() = 0;
  virtual Result Present() = 0;
  // rectCount must be 0: the whole viewport is cleared. color is ARGB.
  virtual Result Clear(u32 rectCount, const Rect* rects, u32 flags, u32 color, float z, u32 stencil) = 0;
  virtual Result SetViewport(const Viewport& viewport) = 0;
  virtual Result GetViewport(Viewport* out) = 0;
  virtual Result SetGammaRamp(u32 swapChain, u32 flags, const GammaRamp& ramp) = 0;

  // Targets.
  virtual Result GetBackBuffer(u32 swapChain, u32 index, Surface** out) = 0;
  virtual Result GetDepthStencilSurface(Surface** out) = 0;
  virtual Result SetRenderTarget(u32 index, Surface* target) = 0;
  virtual Result SetDepthStencilSurface(Surface* depth) = 0;
  virtual Result CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality,
                                    bool lockable, Surface** out) = 0;
  virtual Result CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** out) = 0;
  // rects null: whole surfaces. filter: Filter.
  virtual Result StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect, u32 filter) = 0;
  // The last presented frame into a system-memory A8R8G8B8 surface of at
  // least the back buffer's size.
  virtual Result GetFrontBufferData(u32 swapChain, Surface* dst) = 0;

  // Textures.
  virtual Result CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                               Texture** out) = 0;
  // Copies the levels of a system-memory texture into a default-pool one
  // of the same size and format.
  virtual Result UpdateTexture(Texture* src, Texture* dst) = 0;
  virtual Result SetTexture(u32 stage, Texture* texture) = 0;

  // Buffers and layouts.
  virtual Result CreateVertexBuffer(u32 bytes, u32 usage, u32 fvf, u32 pool, VertexBuffer** out) = 0;
  virtual Result CreateIndexBuffer(u32 bytes, u32 usage, u32 format, u32 pool, IndexBuffer** out) = 0;
  virtual Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) = 0;
  virtual Result SetVertexDeclaration(VertexDeclaration* declaration) = 0;
  virtual Result SetFVF(u32 fvf) = 0;
  virtual Result SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) = 0;
  virtual Result SetIndices(IndexBuffer* buffer) = 0;
  virtual Result DrawPrimitive(u32 type, u32 startVertex, u32 primitiveCount) = 0;
  virtual Result DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount,
                                      u32 startIndex, u32 primitiveCount) = 0;

  // States.
  virtual Result SetRenderState(u32 state, u32 value) = 0;
  virtual Result GetRenderState(u32 state, u32* out) = 0;
  virtual Result SetTextureStageState(u32 stage, u32 state, u32 value) = 0;
  virtual Result SetSamplerState(u32 sampler, u32 state, u32 value) = 0;

  // Shaders.
  virtual Result CreateVertexShader(ShaderCode* code, VertexShader** out) = 0;
  virtual Result CreatePixelShader(ShaderCode* code, PixelShader** out) = 0;
  virtual Result SetVertexShader(VertexShader* shader) = 0;
  virtual Result SetPixelShader(PixelShader* shader) = 0;
  virtual Result SetVertexShaderConstantF(u32 start, const float* values, u32 count) = 0;
  virtual Result SetPixelShaderConstantF(u32 start, const float* values, u32 count) = 0;

  // Queries.
  virtual Result CreateQuery(u32 type, Query** out) = 0;

  // Assembles a shader text (vs.1.1 / vs_1_1 or ps.1.1 / ps_1_1) of
  // `length` bytes (a terminating zero may be counted). Fails with
  // kInvalidCall and an error text when the text is not a program this
  // device can run.
  virtual Result AssembleShader(const char* text, u32 length, ShaderCode** out, std::string* errors) = 0;
};

// The device provider: adapters and device creation.
class System : public Resource {
 public:
  virtual u32 GetAdapterCount() = 0;
  virtual Result GetAdapterIdentifier(u32 adapter, AdapterInfo* out) = 0;
  // kOk when textures of `format` with `usage` can be made on the adapter.
  virtual Result CheckDeviceFormat(u32 adapter, u32 displayFormat, u32 usage, u32 format) = 0;
  virtual Result CreateDevice(u32 adapter, void* focusWindow, u32 flags, PresentParams* params,
                              Device** out) = 0;
};

// The OpenGL system (null when OpenGL cannot be used at all). Thread-safe to
// call once per process.
System* CreateGlSystem();

// ---------------------------------------------------------------- messages
// Lines the backends write about their own failures (a program that does not
// link, a GL error), in the renderer's Direct3D error form:
// "[D3DError] <method>() - Call to <call>() failed [<detail>]\n". They go to
// the sink (the renderer installs the run log), else to the debugger output.
using MessageSink = void (*)(const char* line);
MessageSink SetMessageSink(MessageSink sink);
void ReportFailure(const char* method, const char* call, const std::string& detail);
// Whether the OpenGL device checks glGetError after its draws and uploads:
// on in debug builds and wherever the setting TARVEK_GL_CHECKS is set (not
// "0"); tests switch it on.
bool GlErrorChecks();
void SetGlErrorChecks(bool on);

// ---------------------------------------------------------------- helpers
// Fills levels 1.. of a system-memory or managed texture from level 0 by a
// 2 x 2 box filter (uncompressed 32-bit and 16-bit formats).
Result FilterTexture(Texture* texture);
// Writes `rect` of a lockable A8R8G8B8 or X8R8G8B8 surface (null: all of it)
// as a 24-bit BMP file.
Result SaveSurfaceToBmp(const char* path, Surface* surface, const Rect* rect);

}  // namespace gpu
