// The OpenGL 3.3 core device (through libepoxy) on an SDL window; headless on
// SDL's offscreen driver (Mesa llvmpipe over EGL).
//
// Drawing goes to the device's own back buffer (a texture with a depth
// buffer); Present copies it to the window through the gamma ramp (the ramp
// is applied in that final copy, not by the display) and keeps it as the
// front buffer for GetFrontBufferData.
//
// Threads: one context per drawing thread. The creating thread's context is
// the primary; a second thread gets a context sharing every texture, buffer
// and program with it. Each context is made current on a hidden window of
// its own, and the game window is attached only inside Present, so the two
// never need the same surface. A device mutex serialises the calls; the
// second thread flushes and lets go of its context at the end of each call
// (so that a later thread can take it), and while a second thread has drawn
// within the last two frames the first thread flushes at the end of each
// call too, so the two threads' work lands in call order. The first thread
// presents before a second thread starts drawing (its work queued before
// the second thread's first call is not ordered with it).
#include <SDL.h>
#include <epoxy/gl.h>
#if defined(TARVEK_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/gpu/gl_internal.h"
#include "platform/window.h"

namespace gpu {

// ---------------------------------------------------------------- formats
bool GlFormatOf(u32 format, GlFormat* out) {
  // GlFormat holds the GL storage format, the transfer format and type, whether the data is in
  // compressed blocks, and whether the alpha must read as one. An unknown format returns false and
  // leaves out untouched. Callers that want to know whether a format is supported pass a null out.
  GlFormat f;
  switch (format) {
    // The _REV type puts the first GL_BGRA component in the lowest bits of the 32-bit word, so
    // 0x80FF0000 uploads as alpha 0x80 and red 0xFF with no byte swapping on the CPU.
    case kFmtA8R8G8B8: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, false}; break;
    // Storage is the same as with alpha. The last flag makes the texture constructors swizzle
    // alpha to one, because the X bits hold whatever the caller left there.
    case kFmtX8R8G8B8: f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, true}; break;
    case kFmtR5G6B5: f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, true}; break;
    case kFmtA1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, false}; break;
    case kFmtX1R5G5B5: f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, true}; break;
    case kFmtA4R4G4B4: f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, false}; break;
    // Compressed formats have no transfer format or type: their blocks are sent unchanged through
    // the glCompressedTex calls, so the two fields stay 0.
    case kFmtDxt1: f = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true, false}; break;
    case kFmtDxt3: f = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true, false}; break;
    case kFmtDxt5: f = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true, false}; break;
    default: return false;
  }
  if (out) *out = f;
  return true;
}

// Sizes the CPU copy of one level and fills it with zeros, dropping what it held. For block
// formats pitch and rows count rows of blocks, not of pixels, and LockLevel relies on that when it
// steps by pitch.
void CpuLevel::Make(u32 format, u32 w, u32 h) {
  width = w;
  height = h;
  pitch = FormatPitch(format, w);
  rows = FormatRows(format, h);
  bytes.assign(static_cast<size_t>(pitch) * rows, 0);
}

namespace {

// Checks the rectangle, marks the level locked and returns a pointer into its CPU bytes. With
// 4-byte pixels and a pitch of 1024, a rectangle at left 10, top 2 starts at byte 2 * 1024 + 40 =
// 2088. A null rect gives the start of the level. The caller holds the device.
Result LockLevel(CpuLevel& level, u32 format, LockedRect* out, const Rect* rect) {
  // One lock at a time for a level: a second one fails until the first is unlocked, whatever
  // rectangles the two ask for.
  if (!out || level.locked) return kInvalidCall;
  u32 x = 0, y = 0;
  if (rect) {
    // Negative, empty, reversed or overhanging rectangles are refused before the casts to
    // unsigned, so the pointer worked out below stays inside the level.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
        static_cast<u32>(rect->right) > level.width || static_cast<u32>(rect->bottom) > level.height)
      return kInvalidCall;
    x = static_cast<u32>(rect->left);
    y = static_cast<u32>(rect->top);
    if (IsBlockFormat(format)) {
      // A block covers 4 by 4 pixels and can't be entered halfway. A corner at (8, 4) becomes
      // block (2, 1), that is one pitch plus two block units into the data.
      if (x % 4 || y % 4) return kInvalidCall;
      x /= 4;
      y /= 4;
    }
    x *= FormatUnitBytes(format);
  }
  level.locked = true;
  out->pitch = static_cast<i32>(level.pitch);
  out->bits = level.bytes.data() + static_cast<size_t>(y) * level.pitch + x;
  return kOk;
}


// Splits an 0xAARRGGBB word into red, green, blue, alpha in the order GL takes them: 0x80FF4000
// gives about 1.0, 0.25, 0.0, 0.5.
void ColorFloats(u32 argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// Float render states travel as raw bits in a u32, so 1.0f arrives as 0x3F800000. The memcpy reads
// those bits back without breaking the aliasing rules, and AsWord is the inverse.
float AsFloat(u32 v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
u32 AsWord(float f) {
  u32 v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Turns a blend factor into its GL name. A value outside the cases, 0 included, becomes GL_ONE
// instead of failing the draw.
GLenum GlBlend(u32 b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// Values outside the listed comparisons, 0 included, pass the test, as does kCmpAlways.
GLenum GlCmp(u32 c) {
  switch (c) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// A mode without a case, such as the 0 of a cleared state, repeats the texture.
GLenum GlAddress(u32 a) {
  switch (a) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// Turns a primitive count into a GL mode and a number of vertices or indices: 2 triangles need 6
// in a list and 4 in a strip or fan. The products can wrap for huge counts, so the draw calls also
// hold the count to maxPrimitiveCount before they use the result. An unknown type leaves the
// outputs unset.
bool PrimitiveShape(u32 type, u32 count, GLenum* mode, u32* vertices) {
  switch (type) {
    case kPointList: *mode = GL_POINTS; *vertices = count; return true;
    case kLineList: *mode = GL_LINES; *vertices = count * 2; return true;
    case kLineStrip: *mode = GL_LINE_STRIP; *vertices = count + 1; return true;
    case kTriangleList: *mode = GL_TRIANGLES; *vertices = count * 3; return true;
    case kTriangleStrip: *mode = GL_TRIANGLE_STRIP; *vertices = count + 2; return true;
    case kTriangleFan: *mode = GL_TRIANGLE_FAN; *vertices = count + 2; return true;
    default: return false;
  }
}

// Elements of an FVF code, in vertex order.
std::vector<VertexElement> FvfElements(u32 fvf) {
  // Offsets follow from the fixed order of the parts, each one packed against the last. Float3
  // position, diffuse and one texture set give offsets 0, 12 and 16 in a 24-byte vertex.
  // Everything is read from stream 0, and texture sets are taken as two floats.
  std::vector<VertexElement> e;
  u16 off = 0;
  if ((fvf & kFvfPositionMask) == kFvfXyz) {
    e.push_back({0, off, kDeclFloat3, 0, kUsagePosition, 0});
    off += 12;
  } else if ((fvf & kFvfPositionMask) == kFvfXyzRhw) {
    e.push_back({0, off, kDeclFloat4, 0, kUsagePositionT, 0});
    off += 16;
  }
  if (fvf & kFvfNormal) {
    e.push_back({0, off, kDeclFloat3, 0, kUsageNormal, 0});
    off += 12;
  }
  if (fvf & kFvfPSize) {
    e.push_back({0, off, kDeclFloat1, 0, kUsagePSize, 0});
    off += 4;
  }
  if (fvf & kFvfDiffuse) {
    e.push_back({0, off, kDeclColor, 0, kUsageColor, 0});
    off += 4;
  }
  if (fvf & kFvfSpecular) {
    e.push_back({0, off, kDeclColor, 0, kUsageColor, 1});
    off += 4;
  }
  const u32 sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  for (u32 i = 0; i < sets; ++i) {
    e.push_back({0, off, kDeclFloat2, 0, kUsageTexCoord, static_cast<u8>(i)});
    off += 8;
  }
  return e;
}

// The FVF form of a declaration, for the fixed vertex stage.
u32 ElementsFvf(const std::vector<VertexElement>& elements) {
  // Collects which inputs are present and drops their offsets, types and streams. That is enough
  // to choose a fixed vertex shader, since SpecifyInputs takes the layout from the elements
  // themselves.
  u32 fvf = 0, sets = 0;
  for (const VertexElement& e : elements) {
    switch (e.usage) {
      case kUsagePosition: fvf |= kFvfXyz; break;
      case kUsagePositionT: fvf |= kFvfXyzRhw; break;
      case kUsageNormal: fvf |= kFvfNormal; break;
      case kUsagePSize: fvf |= kFvfPSize; break;
      case kUsageColor: fvf |= e.usageIndex == 0 ? kFvfDiffuse : kFvfSpecular; break;
      // The count is the highest index plus one, so sets 0 and 2 alone give 3, and the gap is
      // counted as a set.
      case kUsageTexCoord: sets = std::max<u32>(sets, e.usageIndex + 1u); break;
      default: break;
    }
  }
  // The shift binds tighter than the bitwise or, so the capped count moves into its own field
  // before it joins the flags.
  return fvf | std::min<u32>(sets, 8) << kFvfTexCountShift;
}

// Attribute location of an element on the fixed vertex stage; -1: unused.
int FixedLocation(const VertexElement& e) {
  // These numbers are a contract with the fixed vertex shader's inputs: position 0, normal 1,
  // point size 2, colours 3 and 4, texture sets 5 to 12. They stay under the 16 attributes
  // SpecifyInputs clears. Both position kinds share location 0, as a vertex has one or the other.
  switch (e.usage) {
    case kUsagePosition:
    case kUsagePositionT: return 0;
    case kUsageNormal: return 1;
    case kUsagePSize: return 2;
    case kUsageColor: return e.usageIndex < 2 ? 3 + e.usageIndex : -1;
    case kUsageTexCoord: return e.usageIndex < 8 ? 5 + e.usageIndex : -1;
    default: return -1;
  }
}

// A size of 0 marks a type this device can't feed, and CreateVertexDeclaration refuses such an
// element. PrepareDraw uses the size for its bounds check and SpecifyInputs to get the number of
// floats.
u32 ElementBytes(u8 type) {
  switch (type) {
    case kDeclFloat1: return 4;
    case kDeclFloat2: return 8;
    case kDeclFloat3: return 12;
    case kDeclFloat4: return 16;
    case kDeclColor: return 4;
    case kDeclShort4: return 8;
    default: return 0;
  }
}

// One triangle covers the window without a vertex buffer: ids 0, 1 and 2 give (-1,-1), (3,-1) and
// (-1,3), and the parts outside the window are clipped. The v coordinate runs against y, so p.y =
// 1, the window's top, reads v = 0, the image's first row.
const char kPresentVs[] = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  uv = vec2((p.x + 1.0) * 0.5, 1.0 - (p.y + 1.0) * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
// The image's row 0 is its top: the window's top row is GL's last.
const char kPresentFs[] = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
uniform sampler2D ramp;
out vec4 color;
void main() {
  vec4 c = texture(image, uv);
  color = vec4(texture(ramp, vec2(c.r * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).r,
               texture(ramp, vec2(c.g * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).g,
               texture(ramp, vec2(c.b * 255.0 / 256.0 + 0.5 / 256.0, 0.5)).b, 1.0);
}
)";

}  // namespace

// ---------------------------------------------------------------- device
class GlDevice : public Device {
 public:
  GlDevice() = default;
  ~GlDevice() override;
  Result Create(void* focusWindow, u32 flags, PresentParams* params);

  // One call's hold on the device: mutex and a current context.
  class Hold {
   public:
    // Holds nest on one thread: a resource released inside a device call takes its own hold in its
    // destructor, and Enter then just counts. The device has to outlive the hold.
    explicit Hold(GlDevice* d) : d_(d) { d_->Enter(); }
    ~Hold() { d_->Leave(); }

   private:
    GlDevice* d_;
  };
  void Enter();
  void Leave();

  Result GetDeviceCaps(Caps* out) override;
  Result TestCooperativeLevel() override;
  Result Reset(PresentParams* params) override;
  Result BeginScene() override;
  Result EndScene() override;
  Result Present() override;
  Result Clear(u32 rectCount, const Rect* rects, u32 flags, u32 color, float z, u32 stencil) override;
  Result SetViewport(const Viewport& viewport) override;
  Result GetViewport(Viewport* out) override;
  Result SetGammaRamp(u32 swapChain, u32 flags, const GammaRamp& ramp) override;
  Result GetBackBuffer(u32 swapChain, u32 index, Surface** out) override;
  Result GetDepthStencilSurface(Surface** out) override;
  Result SetRenderTarget(u32 index, Surface* target) override;
  Result SetDepthStencilSurface(Surface* depth) override;
  Result CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool lockable,
                            Surface** out) override;
  Result CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** out) override;
  Result StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect, u32 filter) override;
  Result GetFrontBufferData(u32 swapChain, Surface* dst) override;
  Result CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) override;
  Result UpdateTexture(Texture* src, Texture* dst) override;
  Result SetTexture(u32 stage, Texture* texture) override;
  Result CreateVertexBuffer(u32 bytes, u32 usage, u32 fvf, u32 pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(u32 bytes, u32 usage, u32 format, u32 pool, IndexBuffer** out) override;
  Result CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) override;
  Result SetVertexDeclaration(VertexDeclaration* declaration) override;
  Result SetFVF(u32 fvf) override;
  Result SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result DrawPrimitive(u32 type, u32 startVertex, u32 primitiveCount) override;
  Result DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                              u32 primitiveCount) override;
  Result SetRenderState(u32 state, u32 value) override;
  Result GetRenderState(u32 state, u32* out) override;
  Result SetTextureStageState(u32 stage, u32 state, u32 value) override;
  Result SetSamplerState(u32 sampler, u32 state, u32 value) override;
  Result CreateVertexShader(ShaderCode* code, VertexShader** out) override;
  Result CreatePixelShader(ShaderCode* code, PixelShader** out) override;
  Result SetVertexShader(VertexShader* shader) override;
  Result SetPixelShader(PixelShader* shader) override;
  Result SetVertexShaderConstantF(u32 start, const float* values, u32 count) override;
  Result SetPixelShaderConstantF(u32 start, const float* values, u32 count) override;
  Result CreateQuery(u32 type, Query** out) override;
  Result AssembleShader(const char* text, u32 length, ShaderCode** out, std::string* errors) override;

  // Called by resources being destroyed.
  void Forget(const void* resource);
  // Called by resources that bound a texture on unit 0 to fill it.
  void UnitsTouched() { unitsValid_ = false; }
  // Drops the linked programs of a vertex (or pixel) program being destroyed.
  void ForgetShader(u32 vsId, u32 psId);
  // Ids start at 1, so 0 can stand for the fixed stage in Program and for "none" in ForgetShader.
  // Unlike an address, an id isn't used again after its object is destroyed. The constructors that
  // call this run under the device's hold.
  u32 NextId() { return nextId_++; }
  // Set by Create once a context is current. CreateTexture refuses block formats without it, and
  // GlSystem::Probe copies it.
  bool s3tc = false;

 private:
  // A linked program with the places of its uniforms. Location -1 means the program doesn't use
  // that uniform, and the code that sends it is skipped. Uniform values live in the GL program
  // object, so the versions last sent are kept per program; ~0u differs from the counters'
  // starting value and makes the first draw send everything.
  struct Program {
    GLuint name = 0;
    GLint vc = -1, pc = -1, posFixup = -1, screen = -1, pointRange = -1, pointSize = -1, pointSprite = -1;
    GLint alphaFunc = -1, alphaRef = -1, fogMode = -1, fogColor = -1, fogParams = -1, tfactor = -1;
    GLint texProjected = -1;
    GLint samplers[kMaxStages] = {-1, -1, -1, -1, -1, -1, -1, -1};
    u32 vcVersion = ~0u;
    u32 pcVersion = ~0u;
    u32 stateVersion = ~0u;  // of the render states, viewport and stages its uniforms were sent for
    // Part of what the state uniforms depend on: the point sprite switch is on for GL_POINTS draws
    // alone, so a change of mode sends them again.
    GLenum stateMode = 0;
    // The ids this program was linked from, 0 for a fixed stage. ForgetShader searches by them.
    u32 vsId = 0, psId = 0;
  };
  // What belongs to one GL context and isn't shared with the other. Vertex arrays and framebuffers
  // are such per-context objects, so each slot has its own, while textures, buffers and programs
  // serve both.
  struct Context {
    SDL_GLContext gl = nullptr;
    // The hidden 1 by 1 window this context is current on outside Present and SetPresentInterval.
    SDL_Window* idle = nullptr;
    GLuint vao = 0, drawFbo = 0, readFbo = 0;
    // Filled in for slot 0 by Create. Enter sends any other thread to slot 1 without looking at
    // that slot's value.
    std::thread::id thread;
    // What drawFbo holds while attachedValid.
    bool attachedValid = false;
    // GL names, not pointers. A deleted image's name can be given out again, so Forget clears
    // attachedValid instead of trusting the comparison.
    GLuint attachedColor = 0, attachedDepth = 0;
    GLint attachedLevel = 0;
    // The viewport sent while viewportValid.
    bool viewportValid = false;
    Viewport viewport{};
  };

  Result MakeBuffers();
  void ReleaseBuffers();
  void InitContextObjects(Context& c);
  void DefaultStates();
  // Meaningful while the caller holds the device, because Enter picks the slot.
  Context& Current() { return contexts_[currentSlot_]; }
  void BindTargets();
  Program* ProgramFor(bool pretransformed, u32 fixedFvf, const std::vector<u32>& pixelKey, u32 live,
                      std::string* log);
  // The output parts (kOutput...) a draw of `mode` needs by the states.
  u32 LiveOutput(GLenum mode) const;
  std::vector<u32> FixedPixelKey() const;
  Result PrepareDraw(GLenum mode, u32 vertexLimit, i32 baseVertex);
  void SendStateUniforms(const Program& program, GLenum mode);
  void ApplyRasterState();
  void SpecifyInputs(const std::vector<VertexElement>& elements, bool pretransformed);
  void ApplySamplers();
  Result Blit(GlSurface* src, const Rect* srcRect, GlSurface* dst, const Rect* dstRect, GLenum filter);
  void SetPresentInterval();

  // Guards holder_ and depthCount_ for the short moments they change. The device itself is held
  // through holder_, not by keeping this locked during GL calls.
  std::mutex mutex_;
  std::condition_variable cv_;
  // The thread that has the device, or an empty id when it is free.
  std::thread::id holder_;
  // Nested holds of that thread; the device is let go when it returns to 0.
  u32 depthCount_ = 0;
  Context contexts_[2];
  u32 currentSlot_ = 0;
  // Says that the current context's bindings may differ from what the caches describe. It is set
  // by a change of slot and by calls that rebind framebuffers, and a draw clears it once it has
  // sent everything again.
  bool slotSwitched_ = true;
  // Presents of the first thread since the second thread last drew.
  static constexpr u32 kNoSecond = ~0u;
  // Decides whether the first thread flushes after its calls. Enter sets it to 0 for the second
  // thread, Present counts it up on the first, and above 2 it goes back to kNoSecond.
  u32 presentsSinceSecond_ = kNoSecond;

  SDL_Window* window_ = nullptr;
  // True when Create made the window itself, so the destructor knows whether to destroy it. A
  // window passed in by the caller stays the caller's.
  bool ownWindow_ = false;
  PresentParams params_;
  Caps caps_;
  u32 nextId_ = 1;

  // The device's own references to its buffers. Binding one as target_ or depth_ takes a second
  // reference, so a buffer that isn't bound any more still lives.
  GlSurface* backBuffer_ = nullptr;
  GlSurface* autoDepth_ = nullptr;
  GlSurface* front_ = nullptr;
  GlSurface* target_ = nullptr;  // referenced
  GlSurface* depth_ = nullptr;   // referenced
  Viewport viewport_{};

  // Raw state words as the caller set them, floats as their bits. They reach GL at the next draw,
  // not when they are set.
  u32 rs_[kRenderStateCount] = {};
  u32 tss_[kMaxStages][kStageStateCount] = {};
  u32 samp_[kMaxStages][kSamplerStateCount] = {};
  bool sampDirty_[kMaxStages] = {};
  // Sampler objects carry filtering and addressing per stage, so one texture can be bound to two
  // stages with different settings.
  GLuint samplers_[kMaxStages] = {};
  GlTexture* textures_[kMaxStages] = {};  // referenced
  // One opaque black texel bound to stages that have no texture, so a shader reading such a stage
  // gets a defined colour.
  GLuint blackTexture_ = 0;

  GlVertexBuffer* streams_[kMaxStreams] = {};  // referenced
  u32 streamOffset_[kMaxStreams] = {};
  u32 streamStride_[kMaxStreams] = {};
  GlIndexBuffer* indices_ = nullptr;  // referenced
  GlDeclaration* decl_ = nullptr;     // referenced
  // The vertex layout used when decl_ is null. Setting a declaration clears it.
  u32 fvf_ = 0;
  GlVertexShader* vs_ = nullptr;  // referenced
  GlPixelShader* ps_ = nullptr;   // referenced
  // Four floats per register, 16 bytes, which the copy in SetVertexShaderConstantF and the
  // glUniform4fv upload both count on.
  float vc_[kVertexConstants][4] = {};
  // Raised by every constant upload and compared with the version a program last got, so a program
  // that sat out several changes catches up with a single send.
  u32 vcVersion_ = 0;
  float pc_[kPixelConstants][4] = {};
  u32 pcVersion_ = 0;
  // Bumped by every change that a program's state uniforms read.
  u32 stateVersion_ = 0;
  // The program of the last draw and what chose it; the fixed pixel key is
  // made again only after a stage or texture change.
  Program* lastProgram_ = nullptr;
  // Kept for comparing addresses and not followed. Forget clears lastProgram_ because a new shader
  // may be allocated where a destroyed one was.
  const void* lastVs_ = nullptr;
  const void* lastPs_ = nullptr;
  u32 lastFvf_ = ~0u;
  u32 lastLive_ = ~0u;
  bool fixedKeyDirty_ = true;
  std::vector<u32> fixedKey_;
  // The elements of the last FVF code drawn without a declaration.
  std::vector<VertexElement> fvfElements_;
  // The code fvfElements_ was built from; ~0u stands for none yet.
  u32 fvfElementsOf_ = ~0u;
  // The vertex inputs the context's vertex array was last given.
  struct InputsKey {
    // The pointers in this key are compared and not followed. Forget clears inputsValid_, so a new
    // buffer at an old address can't pass for the old one.
    const void* decl = nullptr;
    u32 fvf = 0;
    const void* vs = nullptr;
    GlVertexBuffer* streams[kMaxStreams] = {};
    u32 offsets[kMaxStreams] = {};
    u32 strides[kMaxStreams] = {};
    bool operator==(const InputsKey& o) const {
      return decl == o.decl && fvf == o.fvf && vs == o.vs && std::equal(streams, streams + kMaxStreams, o.streams) &&
             std::equal(offsets, offsets + kMaxStreams, o.offsets) &&
             std::equal(strides, strides + kMaxStreams, o.strides);
    }
  };
  InputsKey inputs_;
  bool inputsValid_ = false;
  // The raster states were sent for state version rasterVersion_ and nothing
  // else changed them since; usedProgram_ is the program in use.
  bool rasterValid_ = false;
  u32 rasterVersion_ = 0;
  GLuint usedProgram_ = 0;
  // The texture each unit holds while unitsValid_.
  bool unitsValid_ = false;
  GLuint unitTexture_[kMaxStages] = {};

  // lastProgram_ points into this map. Inserting into a std::map doesn't move its entries, which
  // keeps that pointer good until ForgetShader erases some.
  std::map<std::string, Program> programs_;
  // Keys of programs that didn't compile or link, so that later draws needing them fail at once.
  // Shader ids aren't given out twice, so an old key can't block a new shader.
  std::set<std::string> failedPrograms_;
  std::set<std::pair<std::string, GLenum>> reportedErrors_;
  // With the checks on, reports each GL error a call left, once per kind.
  void CheckGlErrors(const char* method, const char* call);
  // Compiled fixed vertex shaders by FVF code, shared by the programs that differ in their pixel
  // stage.
  std::map<u32, GLuint> fixedVs_;
  std::map<std::vector<u32>, GLuint> fixedPs_;  // by stage key, then the output parts
  GLuint presentProgram_ = 0;
  GLuint rampTexture_ = 0;
  GammaRamp ramp_{};
};

// ---------------------------------------------------------------- textures
GlTexture::GlTexture(GlDevice* device, u32 w, u32 h, u32 levels, u32 usage, u32 format, u32 pool)
    : device_(device), width_(w), height_(h), levels_(levels), usage_(usage), format_(format), pool_(pool) {
  // The pool decides which copies exist. The default pool has a GL texture alone, system memory
  // has CPU levels alone, and what lies between has both, with the GL copy following at unlock.
  // For pools with a GL copy the caller must hold the device.
  if (pool != kPoolDefault) {
    cpu_.resize(levels);
    for (u32 i = 0; i < levels; ++i) cpu_[i].Make(format, Width(i), Height(i));
  }
  if (pool == kPoolSystemMem) return;
  GlFormat f{};
  GlFormatOf(format, &f);
  glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default expects a chain down to 1 by 1. Without this limit a texture with fewer levels
  // would be incomplete and sample as black under a mipmap filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  // The stored alpha is ignored and sampling gives 1, which is what an X format promises.
  if (f.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (u32 i = 0; i < levels; ++i) {
    if (f.compressed) {
      const u32 bytes = FormatPitch(format, Width(i)) * FormatRows(format, Height(i));
      // Blocks are sent as zeros at their exact size. Uncompressed levels below are allocated
      // without data, and their contents are undefined until the first upload.
      std::vector<u8> zero(bytes, 0);
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f.internal, static_cast<GLsizei>(Width(i)),
                             static_cast<GLsizei>(Height(i)), 0, static_cast<GLsizei>(bytes), zero.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(f.internal), static_cast<GLsizei>(Width(i)),
                   static_cast<GLsizei>(Height(i)), 0, f.format, f.type, nullptr);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  device_->UnitsTouched();  // unit 0 was used
}

GlTexture::~GlTexture() {
  // A system memory texture has no GL name and can't be bound by SetTexture, so it needs neither
  // the device nor Forget. For the rest Forget comes before the delete, while the name still means
  // this texture.
  if (name_) {
    GlDevice::Hold hold(device_);
    device_->Forget(this);
    glDeleteTextures(1, &name_);
  }
}

// Sizes halve per level and stop at 1: a 256 by 64 texture is 2 by 1 at level 7. A level past the
// end gives 0.
u32 GlTexture::Width(u32 level) const { return level < levels_ ? std::max(1u, width_ >> level) : 0; }
u32 GlTexture::Height(u32 level) const { return level < levels_ ? std::max(1u, height_ >> level) : 0; }

// Sends one whole level from CPU memory. The caller holds the device, and the source must have
// this level's size and format, which UpdateTexture checks and the texture's own levels meet by
// construction.
void GlTexture::UploadLevel(u32 level, const CpuLevel& source) {
  if (!name_ || level >= levels_) return;
  GlFormat f{};
  GlFormatOf(format_, &f);
  glBindTexture(GL_TEXTURE_2D, name_);
  // Rows are read back to back. With GL's default alignment of 4, a row of three 16-bit pixels
  // would be read as 8 bytes instead of 6 and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (f.compressed) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(Width(level)),
                              static_cast<GLsizei>(Height(level)), f.internal,
                              static_cast<GLsizei>(source.bytes.size()), source.bytes.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(Width(level)),
                    static_cast<GLsizei>(Height(level)), f.format, f.type, source.bytes.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  device_->UnitsTouched();  // unit 0 was used
}

Result GlTexture::GetSurfaceLevel(u32 level, Surface** out) {
  // Each call makes a new surface object, which takes its own reference on the texture and so
  // keeps it alive after the caller drops it.
  if (!out || level >= levels_) return kInvalidCall;
  GlDevice::Hold hold(device_);
  *out = new GlSurface(device_, this, level);
  return kOk;
}

Result GlTexture::LockRect(u32 level, LockedRect* out, const Rect* rect, u32) {
  // Default pool textures have no CPU levels and can't be locked.
  if (level >= levels_ || cpu_.empty()) return kInvalidCall;
  GlDevice::Hold hold(device_);
  return LockLevel(cpu_[level], format_, out, rect);
}

Result GlTexture::UnlockRect(u32 level) {
  if (level >= levels_ || cpu_.empty() || !cpu_[level].locked) return kInvalidCall;
  GlDevice::Hold hold(device_);
  cpu_[level].locked = false;
  // The whole level is sent even if a small rectangle was locked, because the rectangle isn't
  // remembered.
  if (name_) UploadLevel(level, cpu_[level]);  // managed: the GL copy follows
  return kOk;
}

// There is no dirty region to keep: UnlockRect and UpdateTexture send whole levels.
Result GlTexture::AddDirtyRect(const Rect*) { return kOk; }

// ---------------------------------------------------------------- surfaces
GlSurface::GlSurface(GlDevice* device, Kind kind, u32 w, u32 h, u32 format, bool lockable)
    : device_(device), kind_(kind), width_(w), height_(h), format_(format), lockable_(lockable) {
  // A colour surface is a texture, not a renderbuffer, because Present samples the back buffer in
  // its shader. It has to be made with the device held.
  if (kind == Kind::kColor) {
    GlFormat f{};
    GlFormatOf(format, &f);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    // The surface has a single level, and GL's default minifying filter wants mipmaps. Limiting
    // the level and choosing nearest makes the texture complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (f.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                 f.format, f.type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    device_->UnitsTouched();  // unit 0 was used
  } else if (kind == Kind::kDepth) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // The storage is 24-bit depth with 8-bit stencil whatever format was passed. The depth bias
    // scale in ApplyRasterState counts on the 24 bits.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
  } else if (kind == Kind::kPlain) {
    // A plain surface is CPU memory without a GL object, so ColorTexture gives 0 and the copy
    // calls refuse it.
    plain_.Make(format, w, h);
  }
}

// A view of one texture level that owns no pixels. It can be locked when the texture has CPU
// levels, which is the case outside the default pool.
GlSurface::GlSurface(GlDevice* device, GlTexture* texture, u32 level)
    : device_(device), kind_(Kind::kTextureLevel), width_(texture->Width(level)), height_(texture->Height(level)),
      format_(texture->Format()), lockable_(texture->Pool() != kPoolDefault), texture_(texture), level_(level) {
  texture_->AddRef();
}

GlSurface::~GlSurface() {
  {
    // The device is held for the GL deletes and let go before the texture's reference is dropped.
    // If that was the last one, the texture's destructor takes a hold of its own.
    GlDevice::Hold hold(device_);
    device_->Forget(this);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
  if (texture_) texture_->Release();
}

// Returning 0 is how SetRenderTarget and StretchRect learn that a surface has no image GL can draw
// to or copy: depth surfaces, plain surfaces and levels of system memory textures.
GLuint GlSurface::ColorTexture() const {
  if (kind_ == Kind::kColor) return color_;
  if (kind_ == Kind::kTextureLevel) return texture_->Name();
  return 0;
}

// Null means there is no lasting CPU copy. LockRect and UnlockRect then fall back to plain_ as a
// temporary copy for colour surfaces.
CpuLevel* GlSurface::Cpu() {
  if (kind_ == Kind::kPlain) return &plain_;
  if (kind_ == Kind::kTextureLevel && texture_->HasCpu()) return &texture_->Cpu(level_);
  return nullptr;
}

Result GlSurface::LockRect(LockedRect* out, const Rect* rect, u32 flags) {
  if (!lockable_) return kInvalidCall;
  GlDevice::Hold hold(device_);
  if (CpuLevel* cpu = Cpu()) return LockLevel(*cpu, format_, out, rect);
  if (kind_ != Kind::kColor) return kInvalidCall;
  // A lockable render target: read it back, write it again at unlock.
  GlFormat f{};
  GlFormatOf(format_, &f);
  plain_.Make(format_, width_, height_);
  // A framebuffer made for this one read leaves the context's own framebuffers and their recorded
  // attachments alone, so the next draw needn't attach its target again.
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  // plain_ is filled with rows back to back, so GL mustn't pad them to multiples of 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), f.format, f.type, plain_.bytes.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  // Set when UnlockRect has to write the pixels back. A read-only lock skips that upload.
  readBack_ = !(flags & kLockReadOnly);
  return LockLevel(plain_, format_, out, rect);
}

Result GlSurface::UnlockRect() {
  GlDevice::Hold hold(device_);
  CpuLevel* cpu = Cpu();
  // Cpu() gives null for a colour surface; its pixels are in plain_, where LockRect read them.
  if (!cpu && kind_ == Kind::kColor) cpu = &plain_;
  if (!cpu || !cpu->locked) return kInvalidCall;
  cpu->locked = false;
  // The lock changed the texture's CPU level, so its GL copy has to follow, just as after
  // GlTexture::UnlockRect.
  if (kind_ == Kind::kTextureLevel && texture_->HasGl()) texture_->UploadLevel(level_, *cpu);
  if (kind_ == Kind::kColor && readBack_) {
    GlFormat f{};
    GlFormatOf(format_, &f);
    glBindTexture(GL_TEXTURE_2D, color_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), f.format,
                    f.type, plain_.bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    device_->UnitsTouched();  // unit 0 was used
    readBack_ = false;
  }
  return kOk;
}

// ---------------------------------------------------------------- buffers
GlBufferStore::GlBufferStore(GlDevice* device, GLenum target, u32 bytes)
    : device_(device), target_(target), cpu_(bytes, 0) {
  // The GL storage is allocated once at full size, so Unlock can replace ranges of it. cpu_ is a
  // full copy that stays for the buffer's life: locks point into it and Highest reads the indices
  // from it.
  glGenBuffers(1, &name_);
  glBindBuffer(target_, name_);
  glBufferData(target_, bytes, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(target_, 0);
}

// Called with the device's context held.
void GlBufferStore::Release() {
  // This is a separate call and not a destructor because the store is a member of its buffer.
  // Members are destroyed after the owner's destructor body, when the hold taken there has already
  // ended.
  glDeleteBuffers(1, &name_);
  name_ = 0;
}

// Hands out a pointer into the CPU copy and makes no GL call, so locking doesn't wait for draws in
// progress. The range and flags are remembered for Unlock, which does the sending.
Result GlBufferStore::Lock(u32 offset, u32 size, void** out, u32 flags) {
  if (!out || locked_) return kInvalidCall;
  // Offset 0 with size 0 asks for the whole buffer.
  if (offset == 0 && size == 0) size = Size();
  // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass.
  if (static_cast<u64>(offset) + size > Size()) return kInvalidCall;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  lockFlags_ = flags;
  *out = cpu_.data() + offset;
  return kOk;
}

Result GlBufferStore::Unlock() {
  if (!locked_) return kInvalidCall;
  locked_ = false;
  // A read-only lock changed nothing.
  if (lockFlags_ & kLockReadOnly) return kOk;
  GlDevice::Hold hold(device_);
  // Tells GlIndexBuffer::Highest that its remembered result may be out of date.
  ++version_;
  glBindBuffer(target_, name_);
  if (lockFlags_ & kLockDiscard) {
    // The old storage goes to the driver (draws still reading it keep it);
    // only the range written is sent: the rest is undefined after a
    // discard.
    glBufferData(target_, static_cast<GLsizeiptr>(cpu_.size()), nullptr, GL_DYNAMIC_DRAW);
    if (lockSize_) glBufferSubData(target_, lockOffset_, lockSize_, cpu_.data() + lockOffset_);
  } else if (lockSize_) {
    glBufferSubData(target_, lockOffset_, lockSize_, cpu_.data() + lockOffset_);
  }
  glBindBuffer(target_, 0);
  return kOk;
}

u32 GlIndexBuffer::Highest(u32 first, u32 count) {
  // Remembers one range. Repeated draws of the same indices skip the scan until the range or the
  // buffer's version changes.
  if (rangeVersion_ == store_.Version() && rangeFirst_ == first && rangeCount_ == count) return rangeHighest_;
  u32 highest = 0;
  // first and count are in 16-bit indices, hence the factor of 2. DrawIndexedPrimitive has already
  // checked that the range lies inside the buffer.
  const u8* p = store_.Data() + static_cast<size_t>(first) * 2;
  for (u32 i = 0; i < count; ++i) {
    u16 v;
    std::memcpy(&v, p + 2 * i, 2);
    highest = std::max<u32>(highest, v);
  }
  rangeFirst_ = first;
  rangeCount_ = count;
  rangeHighest_ = highest;
  rangeVersion_ = store_.Version();
  return highest;
}

GlVertexBuffer::GlVertexBuffer(GlDevice* device, u32 bytes, u32 fvf)
    : device_(device), store_(device, GL_ARRAY_BUFFER, bytes), fvf_(fvf) {}

GlVertexBuffer::~GlVertexBuffer() {
  // Holding the device keeps other threads from drawing while the buffer goes. Forget clears the
  // stream slots and the remembered inputs before the GL name is freed.
  GlDevice::Hold hold(device_);
  device_->Forget(this);
  store_.Release();
}

// Index data is bound to the element target only inside a vertex array, so
// it is filled through the copy target.
GlIndexBuffer::GlIndexBuffer(GlDevice* device, u32 bytes)
    : device_(device), store_(device, GL_COPY_WRITE_BUFFER, bytes) {}

GlIndexBuffer::~GlIndexBuffer() {
  GlDevice::Hold hold(device_);
  device_->Forget(this);
  store_.Release();
}

GlDeclaration::GlDeclaration(GlDevice* device, std::vector<VertexElement> elements)
    : id(device->NextId()), device_(device), elements_(std::move(elements)) {}
GlDeclaration::~GlDeclaration() {
  // A declaration has no GL object. The hold is for Forget, which changes device state.
  GlDevice::Hold hold(device_);
  device_->Forget(this);
}

// Takes over the compiled GL shader and deletes it in the destructor. The id, not the address,
// goes into program keys.
GlVertexShader::GlVertexShader(GlDevice* device, GLuint s, ShaderInfo i)
    : shader(s), info(std::move(i)), id(device->NextId()), device_(device) {}
GlVertexShader::~GlVertexShader() {
  GlDevice::Hold hold(device_);
  device_->Forget(this);
  // Programs linked from this shader can't be chosen again once its id is gone, so they are
  // deleted with it. The 0 leaves the pixel side out of the search.
  device_->ForgetShader(id, 0);
  glDeleteShader(shader);
}
// The GLSL text is kept because Variant compiles it again with other output defines when a draw
// first needs them.
GlPixelShader::GlPixelShader(GlDevice* device, GLuint s, ShaderInfo i, std::string text)
    : shader(s), info(std::move(i)), id(device->NextId()), glsl(std::move(text)), device_(device) {}
GlPixelShader::~GlPixelShader() {
  GlDevice::Hold hold(device_);
  device_->Forget(this);
  device_->ForgetShader(0, id);
  glDeleteShader(shader);
  // A variant that failed to compile is stored as 0 and has nothing to delete.
  for (auto& [live, v] : variants)
    if (v) glDeleteShader(v);
}
GLuint GlPixelShader::Variant(u32 live) {
  // 0 is the form CreatePixelShader already compiled, with none of the optional output parts.
  if (live == 0) return shader;
  auto it = variants.find(live);
  if (it != variants.end()) return it->second;
  // A failure is reported once and kept: the draws that need it are refused.
  return variants.emplace(live, CompileGlsl(GL_FRAGMENT_SHADER, WithOutputDefines(glsl, live), nullptr))
      .first->second;
}

GlQuery::GlQuery(GlDevice* device) : device_(device) { glGenQueries(1, &name_); }
GlQuery::~GlQuery() {
  GlDevice::Hold hold(device_);
  // A query still counting is ended first, so that the context isn't left with an active query
  // after its owner is gone.
  if (running_) glEndQuery(GL_SAMPLES_PASSED);
  glDeleteQueries(1, &name_);
}

// Begin and end have to alternate: a second begin or an end without a begin is refused. GL allows
// one active GL_SAMPLES_PASSED query per context, so two query objects mustn't be running at once.
Result GlQuery::Issue(u32 flags) {
  GlDevice::Hold hold(device_);
  if (flags & kIssueBegin) {
    if (running_) return kInvalidCall;
    glBeginQuery(GL_SAMPLES_PASSED, name_);
    running_ = true;
    // The old result can't be read while a new count is running; GetData fails until the end is
    // issued.
    issued_ = false;
  } else if (flags & kIssueEnd) {
    if (!running_) return kInvalidCall;
    glEndQuery(GL_SAMPLES_PASSED);
    running_ = false;
    issued_ = true;
  }
  return kOk;
}

Result GlQuery::GetData(void* data, u32 size, u32 flags) {
  GlDevice::Hold hold(device_);
  if (!issued_) return kInvalidCall;
  GLuint ready = 0;
  glGetQueryObjectuiv(name_, GL_QUERY_RESULT_AVAILABLE, &ready);
  // Asks first, because reading GL_QUERY_RESULT too early would block the thread. kFalse tells the
  // caller to try again.
  if (!ready) {
    // Commands still queued on the CPU side may not reach the driver by themselves, and a caller
    // that polls in a loop would then wait without end.
    if (flags & kGetDataFlush) glFlush();
    return kFalse;
  }
  GLuint samples = 0;
  glGetQueryObjectuiv(name_, GL_QUERY_RESULT, &samples);
  // A missing or too small buffer gets nothing written, and the call still reports that the result
  // is ready.
  if (data && size >= 4) std::memcpy(data, &samples, 4);
  return kOk;
}

// ---------------------------------------------------------------- device core
void GlDevice::Enter() {
  // Takes the device for this thread and makes the right context current. The first hold on a
  // thread waits until the device is free, nested ones add to the count, and each needs its own
  // Leave.
  const std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(mutex_);
  // This thread is inside a call already and its context is current, so waiting here would
  // deadlock.
  if (holder_ == self) {
    ++depthCount_;
    return;
  }
  cv_.wait(lock, [&] { return holder_ == std::thread::id(); });
  holder_ = self;
  depthCount_ = 1;
  // The mutex is free again before the GL work starts. holder_ keeps the other threads waiting in
  // cv_, so the context and the caches below are still this thread's alone.
  lock.unlock();
  // The creating thread has slot 0 and whoever else calls gets slot 1. Slot 1 passes from one
  // thread to another, since Leave releases it after each outermost call.
  const u32 slot = contexts_[0].thread == self ? 0 : 1;
#if defined(TARVEK_ASAN)
  // A second drawing thread gets the driver's per-thread allocations too:
  // they stay out of the leak check as the first thread's do.
  static thread_local bool s_leaksOff = false;
  if (slot == 1 && !s_leaksOff) {
    __lsan_disable();
    s_leaksOff = true;
  }
#endif
  Context& c = contexts_[slot];
  // The first thread's context stays current between calls, so the comparison normally saves the
  // switch. It also repairs things when another device or Probe has changed this thread's context.
  if (SDL_GL_GetCurrentContext() != c.gl) SDL_GL_MakeCurrent(c.idle, c.gl);
  // Vertex arrays and framebuffers aren't shared between contexts, so the second context gets its
  // own at its first use, when it is current for the first time.
  if (slot == 1 && c.vao == 0) InitContextObjects(c);
  if (slot == 1) presentsSinceSecond_ = 0;
  if (slot != currentSlot_) {
    // The caches describe the bindings of the other context. The flag makes the next draw send
    // everything to this one.
    currentSlot_ = slot;
    slotSwitched_ = true;
  }
}

void GlDevice::Leave() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An inner hold ends without giving up the device.
  if (--depthCount_ > 0) return;
  if (currentSlot_ == 1) {
    // The second thread's context is let go after each call.
    glFlush();
    // A context can be current on one thread at a time. Unless it is let go here, a later thread
    // couldn't take slot 1.
    SDL_GL_MakeCurrent(contexts_[1].idle, nullptr);
  } else if (presentsSinceSecond_ != kNoSecond) {
    // While a second thread draws, each call's work reaches the shared
    // images before the other thread's next call.
    glFlush();
  }
  // The device is marked free after the flush and the context release above. The other way round,
  // a waiting thread could enter and try to take a context that is still current here.
  holder_ = std::thread::id();
  lock.unlock();
  cv_.notify_all();
}

// Drops each pointer the device keeps to a resource that is being destroyed, together with the
// caches that could match its address or GL name. It doesn't call Release, as the object is
// already in its destructor. The caller holds the device.
void GlDevice::Forget(const void* resource) {
  for (auto& t : textures_)
    if (t == resource) t = nullptr;
  for (auto& s : streams_)
    if (s == resource) s = nullptr;
  if (indices_ == resource) indices_ = nullptr;
  if (decl_ == resource) decl_ = nullptr;
  if (target_ == resource) target_ = nullptr;
  if (depth_ == resource) depth_ = nullptr;
  if (vs_ == resource) vs_ = nullptr;
  if (ps_ == resource) ps_ = nullptr;
  // A new resource may come at a forgotten one's address, or a new image
  // under a forgotten one's GL name.
  for (Context& c : contexts_) c.attachedValid = false;
  // The last draw's shaders are compared by address, so the whole shortcut has to go.
  lastProgram_ = nullptr;
  rasterValid_ = false;  // the next draw uses its program again too
  unitsValid_ = false;
  inputsValid_ = false;
  fixedKeyDirty_ = true;
}

// Deletes the programs linked from one shader. A caller passes the id for its own side and 0 for
// the other, and the tests below skip a 0, so programs that use the fixed stage aren't caught by
// it.
void GlDevice::ForgetShader(u32 vsId, u32 psId) {
  // lastProgram_ may point to an entry erased below, and a program linked later may get a deleted
  // one's GL name, so both records are cleared.
  lastProgram_ = nullptr;
  usedProgram_ = 0;
  inputsValid_ = false;
  for (auto it = programs_.begin(); it != programs_.end();) {
    if ((vsId && it->second.vsId == vsId) || (psId && it->second.psId == psId)) {
      glDeleteProgram(it->second.name);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
}

// Needs the given context to be current, as the objects belong to it and the two settings at the
// end are context state.
void GlDevice::InitContextObjects(Context& c) {
  c.attachedValid = false;
  inputsValid_ = false;
  glGenVertexArrays(1, &c.vao);
  glGenFramebuffers(1, &c.drawFbo);
  glGenFramebuffers(1, &c.readFbo);
  glBindVertexArray(c.vao);
  // Lets the vertex shader set the size of points through gl_PointSize. In a core profile it is
  // off until enabled.
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Makes clip space depth run from 0 to 1 as this interface's vertices expect, instead of GL's -1
  // to 1. Create refuses a driver without the extension.
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
}

// Brings up windows, contexts, shared objects and buffers in an order where each step needs the
// one before. A failure returns at once and leaves the clean-up to the destructor, so the caller
// still has to release the device.
Result GlDevice::Create(void* focusWindow, u32, PresentParams* params) {
  // Must come before the first Enter, which uses it to recognise the primary thread.
  contexts_[0].thread = std::this_thread::get_id();
  params_ = *params;
  if (params_.backBufferWidth == 0 || params_.backBufferHeight == 0) {
    // A back buffer size with a 0 in it is replaced by the device window's client size, at least 1
    // by 1, or by 640 by 480 when there is no device window.
    i32 w = 640, h = 480;
    if (params_.deviceWindow) plat::GetClientSize(static_cast<plat::Window*>(params_.deviceWindow), &w, &h);
    params_.backBufferWidth = static_cast<u32>(std::max(w, 1));
    params_.backBufferHeight = static_cast<u32>(std::max(h, 1));
  }
  if (!GlFormatOf(params_.backBufferFormat, nullptr) || IsBlockFormat(params_.backBufferFormat)) return kInvalidCall;
  plat::IsHeadless();  // brings SDL's video up
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return kNotAvailable;
  void* windowHandle = params_.deviceWindow ? params_.deviceWindow : focusWindow;
  window_ = windowHandle ? static_cast<SDL_Window*>(plat::NativeWindowHandle(static_cast<plat::Window*>(windowHandle)))
                         : nullptr;
  // A window made without OpenGL support can't take the context. It is set aside, and the device
  // presents to a hidden window of its own.
  if (window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) window_ = nullptr;
  // SDL applies these attributes to windows and contexts created afterwards, so they have to be
  // set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window needs no depth or stencil: drawing goes to the device's own buffers, and the window
  // just receives the final copy.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  if (!window_) {
    window_ = SDL_CreateWindow("", 0, 0, static_cast<int>(params_.backBufferWidth),
                               static_cast<int>(params_.backBufferHeight), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return kNotAvailable;
    ownWindow_ = true;
  }
  for (Context& c : contexts_) {
    c.idle = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!c.idle) return kNotAvailable;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  contexts_[0].gl = SDL_GL_CreateContext(contexts_[0].idle);
  if (!contexts_[0].gl) return kNotAvailable;
  // Sharing is with whichever context is current, and creating the first one left it current on
  // this thread. The attribute goes back to 0 afterwards so that later contexts in the process
  // stay separate.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  contexts_[1].gl = SDL_GL_CreateContext(contexts_[1].idle);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!contexts_[1].gl) return kNotAvailable;
  // Creating the second context made it current here. It is let go so that another thread can take
  // it, and the primary one comes back.
  SDL_GL_MakeCurrent(contexts_[1].idle, nullptr);
  SDL_GL_MakeCurrent(contexts_[0].idle, contexts_[0].gl);
  // These checks need a current context, so they can't come earlier.
  if (epoxy_gl_version() < 33 || !epoxy_has_gl_extension("GL_ARB_clip_control")) return kNotAvailable;
  s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  // Enter works with both contexts, so the hold starts once they exist.
  Hold hold(this);
  InitContextObjects(contexts_[0]);

  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  GLfloat pointRange[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
  caps_.maxTextureWidth = caps_.maxTextureHeight = static_cast<u32>(maxTex);
  caps_.maxSimultaneousTextures = kMaxStages;
  caps_.maxTextureBlendStages = kMaxStages;
  // Also keeps the arithmetic in PrimitiveShape in range: 0xFFFFF triangles in a list are
  // 3,145,725 vertices, which fits 32 bits easily.
  caps_.maxPrimitiveCount = 0xFFFFF;
  // Index buffers are 16-bit, so this is the highest index one can hold.
  caps_.maxVertexIndex = 0xFFFF;
  caps_.maxStreams = kMaxStreams;
  caps_.maxStreamStride = 255;
  caps_.vertexShaderVersion = 0xFFFE0101;
  caps_.pixelShaderVersion = 0xFFFF0101;
  caps_.maxVertexShaderConst = kVertexConstants;
  caps_.maxPointSize = pointRange[1];

  glGenSamplers(kMaxStages, samplers_);
  const u8 black[4] = {0, 0, 0, 255};
  glGenTextures(1, &blackTexture_);
  glBindTexture(GL_TEXTURE_2D, blackTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  glGenTextures(1, &rampTexture_);
  glBindTexture(GL_TEXTURE_2D, rampTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // An identity ramp: 257 spreads 8 bits over 16, so 0 stays 0, 128 becomes 32896 and 255 becomes
  // 65535.
  for (u32 i = 0; i < 256; ++i) ramp_.red[i] = ramp_.green[i] = ramp_.blue[i] = static_cast<u16>(i * 257);
  // Fills the ramp texture through the normal call. The hold taken there nests inside this one.
  SetGammaRamp(0, 0, ramp_);
  glBindTexture(GL_TEXTURE_2D, 0);
  unitsValid_ = false;  // unit 0 was used

  std::string log;
  GLuint vs = CompileGlsl(GL_VERTEX_SHADER, kPresentVs, &log);
  GLuint fs = CompileGlsl(GL_FRAGMENT_SHADER, kPresentFs, &log);
  if (!vs || !fs) return kDriverInternalError;
  presentProgram_ = glCreateProgram();
  glAttachShader(presentProgram_, vs);
  glAttachShader(presentProgram_, fs);
  glLinkProgram(presentProgram_);
  // The linked program no longer depends on the shader objects. GL frees them once nothing has
  // them attached.
  glDeleteShader(vs);
  glDeleteShader(fs);
  glUseProgram(presentProgram_);
  // Units 0 and 1 are the ones Present binds the back buffer and the ramp to.
  glUniform1i(glGetUniformLocation(presentProgram_, "image"), 0);
  glUniform1i(glGetUniformLocation(presentProgram_, "ramp"), 1);
  glUseProgram(0);

  Result r = MakeBuffers();
  if (Failed(r)) return r;
  DefaultStates();
  SetPresentInterval();
  return kOk;
}

GlDevice::~GlDevice() {
  // Create didn't get as far as a context, so no GL object can exist and taking a hold would be
  // pointless. Just the windows made so far are destroyed.
  if (!contexts_[0].gl) {
    for (Context& c : contexts_)
      if (c.idle) SDL_DestroyWindow(c.idle);
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
    return;
  }
  {
    // The hold has a scope of its own because Leave still uses the context, so it has to end
    // before the contexts are deleted.
    Hold hold(this);
    for (auto& t : textures_) {
      // The device gives back the reference it took when the texture was bound. If that was the
      // last one, the destructor runs now and its hold nests in this one.
      if (t) t->Release();
      t = nullptr;
    }
    for (auto& s : streams_) {
      if (s) s->Release();
      s = nullptr;
    }
    if (indices_) indices_->Release();
    if (decl_) decl_->Release();
    if (vs_) vs_->Release();
    if (ps_) ps_->Release();
    indices_ = nullptr;
    decl_ = nullptr;
    vs_ = nullptr;
    ps_ = nullptr;
    ReleaseBuffers();
    for (auto& [k, p] : programs_) glDeleteProgram(p.name);
    for (auto& [k, s] : fixedVs_) glDeleteShader(s);
    for (auto& [k, s] : fixedPs_) glDeleteShader(s);
    glDeleteProgram(presentProgram_);
    glDeleteTextures(1, &blackTexture_);
    glDeleteTextures(1, &rampTexture_);
    glDeleteSamplers(kMaxStages, samplers_);
    // The second context's vertex array and framebuffers can't be reached from here; they go when
    // that context is deleted.
    Context& c = contexts_[0];
    glDeleteVertexArrays(1, &c.vao);
    glDeleteFramebuffers(1, &c.drawFbo);
    glDeleteFramebuffers(1, &c.readFbo);
  }
  SDL_GL_MakeCurrent(contexts_[0].idle, nullptr);
  for (Context& c : contexts_) {
    if (c.gl) SDL_GL_DeleteContext(c.gl);
    if (c.idle) SDL_DestroyWindow(c.idle);
  }
  if (ownWindow_ && window_) SDL_DestroyWindow(window_);
}

// Makes the back buffer, the front copy and, if asked for, the depth buffer, then binds them.
// Creation gives the device one reference and binding adds another, and ReleaseBuffers returns
// both. The caller holds the device.
Result GlDevice::MakeBuffers() {
  const u32 w = params_.backBufferWidth, h = params_.backBufferHeight;
  backBuffer_ = new GlSurface(this, GlSurface::Kind::kColor, w, h, params_.backBufferFormat, false);
  // The front copy is in A8R8G8B8 whatever the back buffer has, the one format GetFrontBufferData
  // accepts for its destination.
  front_ = new GlSurface(this, GlSurface::Kind::kColor, w, h, kFmtA8R8G8B8, false);
  if (params_.enableAutoDepthStencil) autoDepth_ = new GlSurface(this, GlSurface::Kind::kDepth, w, h, kFmtD24S8, false);
  backBuffer_->AddRef();
  target_ = backBuffer_;
  if (autoDepth_) {
    autoDepth_->AddRef();
    depth_ = autoDepth_;
  }
  viewport_ = {0, 0, w, h, 0.0f, 1.0f};
  return kOk;
}

// The binding references go first, then the device's own. target_ and depth_ may be the caller's
// surfaces by now, which then live on with the caller's references.
void GlDevice::ReleaseBuffers() {
  if (target_) target_->Release();
  if (depth_) depth_->Release();
  target_ = depth_ = nullptr;
  if (backBuffer_) backBuffer_->Release();
  if (autoDepth_) autoDepth_->Release();
  if (front_) front_->Release();
  backBuffer_ = autoDepth_ = front_ = nullptr;
}

void GlDevice::DefaultStates() {
  // Every state below is new to the caches of the draws.
  ++stateVersion_;
  // Marks the caches as stale first, because the arrays are overwritten below without the
  // comparisons the Set calls make.
  fixedKeyDirty_ = true;
  rasterValid_ = false;
  inputsValid_ = false;
  lastProgram_ = nullptr;
  usedProgram_ = 0;
  unitsValid_ = false;
  for (Context& c : contexts_) c.attachedValid = false;
  std::memset(rs_, 0, sizeof rs_);
  // The depth test starts on when the device has a depth buffer of its own, and off otherwise.
  rs_[kRsZEnable] = params_.enableAutoDepthStencil ? 1 : 0;
  rs_[kRsZWriteEnable] = 1;
  rs_[kRsZFunc] = kCmpLessEqual;
  rs_[kRsSrcBlend] = kBlendOne;
  rs_[kRsDestBlend] = kBlendZero;
  rs_[kRsCullMode] = kCullCcw;
  rs_[kRsAlphaFunc] = kCmpAlways;
  // Float states are stored as bits, since the readers pass them through AsFloat.
  rs_[kRsFogEnd] = AsWord(1.0f);
  rs_[kRsFogDensity] = AsWord(1.0f);
  rs_[kRsTextureFactor] = 0xFFFFFFFF;
  rs_[kRsLighting] = 1;
  rs_[kRsPointSize] = AsWord(1.0f);
  rs_[kRsPointSizeMax] = AsWord(64.0f);
  // All four channels: bits 1, 2, 4 and 8 for red, green, blue and alpha.
  rs_[kRsColorWriteEnable] = 0xF;
  for (u32 s = 0; s < kMaxStages; ++s) {
    std::memset(tss_[s], 0, sizeof tss_[s]);
    // Stage 0 multiplies the texture by the incoming colour, and the later stages are off.
    // FixedPixelKey stops at the first stage that is off, so the default key describes one stage.
    tss_[s][kTssColorOp] = s == 0 ? kTopModulate : kTopDisable;
    tss_[s][kTssColorArg1] = kTaTexture;
    tss_[s][kTssColorArg2] = kTaCurrent;
    tss_[s][kTssAlphaOp] = s == 0 ? kTopSelectArg1 : kTopDisable;
    tss_[s][kTssAlphaArg1] = kTaTexture;
    tss_[s][kTssAlphaArg2] = kTaCurrent;
    // Stage s starts with texture coordinate set s.
    tss_[s][kTssTexCoordIndex] = s;
    tss_[s][kTssColorArg0] = kTaCurrent;
    tss_[s][kTssAlphaArg0] = kTaCurrent;
    std::memset(samp_[s], 0, sizeof samp_[s]);
    samp_[s][kSampAddressU] = kAddressWrap;
    samp_[s][kSampAddressV] = kAddressWrap;
    samp_[s][kSampMagFilter] = kFilterPoint;
    samp_[s][kSampMinFilter] = kFilterPoint;
    samp_[s][kSampMipFilter] = kFilterNone;
    sampDirty_[s] = true;
  }
}

// Called with the device held. The window is bound just long enough to set the interval, and the
// context then returns to its hidden window, where Enter and the other thread expect it.
void GlDevice::SetPresentInterval() {
  if (!window_) return;
  // The swap interval belongs to the window's surface: set it while bound.
  SDL_GL_MakeCurrent(window_, Current().gl);
  SDL_GL_SetSwapInterval(SwapIntervalOf(params_.presentationInterval));
  SDL_GL_MakeCurrent(Current().idle, Current().gl);
}

// Needs no hold, as Create fills the caps and nothing changes them later.
Result GlDevice::GetDeviceCaps(Caps* out) {
  if (!out) return kInvalidCall;
  *out = caps_;
  return kOk;
}

Result GlDevice::TestCooperativeLevel() { return kOk; }

// Makes the buffers again with new parameters, unbinds every resource and puts the states back to
// their defaults. Shader constants and the gamma ramp keep their values. The parameters are
// checked before the first buffer is released, so a refused call leaves the device as it was.
Result GlDevice::Reset(PresentParams* params) {
  if (!params || !GlFormatOf(params->backBufferFormat, nullptr) || IsBlockFormat(params->backBufferFormat))
    return kInvalidCall;
  Hold hold(this);
  PresentParams p = *params;
  // A size with a 0 in it keeps the current size, not the window's as in Create.
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    p.backBufferWidth = params_.backBufferWidth;
    p.backBufferHeight = params_.backBufferHeight;
  }
  if (p.backBufferWidth > caps_.maxTextureWidth || p.backBufferHeight > caps_.maxTextureHeight) return kInvalidCall;
  ReleaseBuffers();
  params_ = p;
  Result r = MakeBuffers();
  if (Failed(r)) return r;
  // The references are given back here, but the caller's objects live on and can be bound again
  // after the reset.
  for (auto& t : textures_) {
    if (t) t->Release();
    t = nullptr;
  }
  for (auto& s : streams_) {
    if (s) s->Release();
    s = nullptr;
  }
  if (indices_) indices_->Release();
  if (decl_) decl_->Release();
  if (vs_) vs_->Release();
  if (ps_) ps_->Release();
  indices_ = nullptr;
  decl_ = nullptr;
  vs_ = nullptr;
  ps_ = nullptr;
  fvf_ = 0;
  DefaultStates();
  SetPresentInterval();
  return kOk;
}

// Nothing to do here: each draw call goes to GL on its own, with no batch to open or close.
Result GlDevice::BeginScene() { return kOk; }
Result GlDevice::EndScene() { return kOk; }

Result GlDevice::Present() {
  Hold hold(this);
  Context& c = Current();
  // Counts the frames since the second thread last entered. Its call leaves 0, two presents make
  // 2, and the third passes the limit and stops the extra flushes in Leave.
  if (currentSlot_ == 0 && presentsSinceSecond_ != kNoSecond && ++presentsSinceSecond_ > 2)
    presentsSinceSecond_ = kNoSecond;
  // Keep the frame as the front buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, c.readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->ColorTexture(), 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.drawFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, front_->ColorTexture(), 0);
  // The draw framebuffer may still hold the depth buffer of the last draw, which the colour copy
  // doesn't need.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  // A blit obeys the scissor test, so a leftover rectangle would cut the copy.
  glDisable(GL_SCISSOR_TEST);
  const GLint w = static_cast<GLint>(params_.backBufferWidth), h = static_cast<GLint>(params_.backBufferHeight);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  slotSwitched_ = true;  // the draw framebuffer's attachments changed
  if (!window_) return kOk;
  // The window: through the gamma ramp, upside down into GL's window rows.
  SDL_GL_MakeCurrent(window_, c.gl);
  int ww = 0, wh = 0;
  // The window's size in pixels can differ from the back buffer's. The triangle fills the window,
  // so the picture is stretched to fit.
  SDL_GL_GetDrawableSize(window_, &ww, &wh);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, ww, wh);
  c.viewportValid = false;
  // These and the colour mask overwrite raster states of the caller. slotSwitched_, set above,
  // makes the next draw send them all again.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(presentProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, backBuffer_->ColorTexture());
  // With no sampler object on the unit, the texture's own filters apply, and the next two lines
  // set those to linear for the stretch.
  glBindSampler(0, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, rampTexture_);
  glBindSampler(1, 0);
  // A core profile refuses to draw without a vertex array bound, even though the present shader
  // reads no attributes.
  glBindVertexArray(c.vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  SDL_GL_SwapWindow(window_);
  // Goes back to the hidden window, so the game window is free whenever no present is running.
  SDL_GL_MakeCurrent(c.idle, c.gl);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, backBuffer_->ColorTexture());
  // Puts back the nearest filters the surface was created with.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  for (u32 s = 0; s < kMaxStages; ++s) sampDirty_[s] = true;
  return kOk;
}

// Makes the draw framebuffer and viewport match target_, depth_ and viewport_, sending just what
// differs from this context's record. Draws and Clear both call it with the device held.
void GlDevice::BindTargets() {
  Context& c = Current();
  GLuint color = target_ ? target_->ColorTexture() : 0;
  const GLint level = color ? static_cast<GLint>(target_->ColorLevel()) : 0;
  const GLuint depth = depth_ ? depth_->DepthBuffer() : 0;
  // Binding or attaching again, even the same images, makes the driver
  // finish the work so far: only a change is sent. Present and the copies
  // bind other framebuffers and set slotSwitched_.
  if (slotSwitched_ || !c.attachedValid || c.attachedColor != color || c.attachedLevel != level ||
      c.attachedDepth != depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, c.drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, level);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    c.attachedColor = color;
    c.attachedLevel = level;
    c.attachedDepth = depth;
    c.attachedValid = true;
    // The viewport is sent again along with a new target.
    c.viewportValid = false;
  }
  if (!c.viewportValid || std::memcmp(&c.viewport, &viewport_, sizeof viewport_) != 0) {
    // y isn't turned round, because images in this device keep their top row at GL's row 0. The
    // flip takes place in the vertex stage and again in Present.
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
               static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height));
    glDepthRange(viewport_.minZ, viewport_.maxZ);
    c.viewport = viewport_;
    c.viewportValid = true;
  }
}

Result GlDevice::Clear(u32 rectCount, const Rect*, u32 flags, u32 color, float z, u32 stencil) {
  // Clearing a list of rectangles isn't offered. The call clears the current viewport.
  if (rectCount != 0) return kInvalidCall;
  if ((flags & (kClearZBuffer | kClearStencil)) && !depth_) return kInvalidCall;
  Hold hold(this);
  BindTargets();
  rasterValid_ = false;  // the masks change below
  // glClear ignores the viewport but obeys the scissor, so the scissor confines the clear to the
  // viewport.
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y), static_cast<GLsizei>(viewport_.width),
            static_cast<GLsizei>(viewport_.height));
  GLbitfield mask = 0;
  if (flags & kClearTarget) {
    float c[4];
    ColorFloats(color, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    // Clears are subject to the write masks, and the last draw may have left a channel, depth or
    // stencil closed. Each part opens its own mask before the clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearZBuffer) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kClearStencil) {
    glClearStencil(static_cast<GLint>(stencil));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  if (mask) glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  return kOk;
}

Result GlDevice::SetViewport(const Viewport& v) {
  // Rejects empty areas and depth ranges that are reversed or leave 0 to 1. SendStateUniforms
  // divides by width and height, so zero must not get in here.
  if (v.width == 0 || v.height == 0 || v.minZ < 0.0f || v.maxZ > 1.0f || v.minZ > v.maxZ) return kInvalidCall;
  Hold hold(this);
  viewport_ = v;
  // The position and screen uniforms are worked out from the viewport.
  ++stateVersion_;
  return kOk;
}

Result GlDevice::GetViewport(Viewport* out) {
  if (!out) return kInvalidCall;
  Hold hold(this);
  *out = viewport_;
  return kOk;
}

// Stores the ramp as a 256 by 1 texture that Present's shader looks each channel up in. The shader
// maps 0 to 0.5/256 and 1 to 255.5/256, the centres of the first and last texel, so the ends of
// the ramp are hit exactly. A new ramp shows at the next Present.
Result GlDevice::SetGammaRamp(u32, u32, const GammaRamp& ramp) {
  Hold hold(this);
  ramp_ = ramp;
  std::vector<u16> texels(256 * 4);
  for (u32 i = 0; i < 256; ++i) {
    texels[i * 4 + 0] = ramp.red[i];
    texels[i * 4 + 1] = ramp.green[i];
    texels[i * 4 + 2] = ramp.blue[i];
    // Alpha is filler: the present shader reads red, green and blue and writes 1.
    texels[i * 4 + 3] = 0xFFFF;
  }
  glBindTexture(GL_TEXTURE_2D, rampTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  unitsValid_ = false;  // unit 0 was used
  return kOk;
}

Result GlDevice::GetBackBuffer(u32 swapChain, u32 index, Surface** out) {
  if (!out || swapChain != 0 || index != 0) return kInvalidCall;
  Hold hold(this);
  // The caller gets a reference of its own and has to release it.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** out) {
  if (!out) return kInvalidCall;
  Hold hold(this);
  // Without an automatic depth buffer there is nothing to hand out.
  if (!autoDepth_) return kNotFound;
  autoDepth_->AddRef();
  *out = autoDepth_;
  return kOk;
}

Result GlDevice::SetRenderTarget(u32 index, Surface* target) {
  auto* s = static_cast<GlSurface*>(target);
  // Unlike the depth surface, the colour target can't be null, and it needs a GL image to attach.
  if (index != 0 || !s || !s->ColorTexture()) return kInvalidCall;
  Hold hold(this);
  // The new reference is taken before the old one is dropped. Setting the surface that is already
  // bound would otherwise be able to destroy it in between.
  s->AddRef();
  if (target_) target_->Release();
  target_ = s;
  // A new target resets the viewport to all of it.
  viewport_ = {0, 0, s->Width(), s->Height(), 0.0f, 1.0f};
  return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* depth) {
  auto* s = static_cast<GlSurface*>(depth);
  // Null is allowed and draws without depth: BindTargets attaches 0 and ApplyRasterState turns the
  // test off.
  if (s && s->kind() != GlSurface::Kind::kDepth) return kInvalidCall;
  Hold hold(this);
  if (s) s->AddRef();
  if (depth_) depth_->Release();
  depth_ = s;
  ++stateVersion_;  // the depth test needs a depth surface
  return kOk;
}

Result GlDevice::CreateRenderTarget(u32 width, u32 height, u32 format, u32, u32, bool lockable, Surface** out) {
  GlFormat f{};
  // The format test fills f before the last condition reads f.compressed. Block formats can't be
  // drawn to and are refused.
  if (!out || !width || !height || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
      !GlFormatOf(format, &f) || f.compressed)
    return kInvalidCall;
  Hold hold(this);
  *out = new GlSurface(this, GlSurface::Kind::kColor, width, height, format, lockable);
  return kOk;
}

Result GlDevice::CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** out) {
  if (!out || !width || !height || width > 16384 || height > 16384 || !GlFormatOf(format, nullptr)) return kInvalidCall;
  Hold hold(this);
  // The default pool gives a GL image for StretchRect that can't be locked. Other pools give
  // lockable CPU memory, the kind GetFrontBufferData writes to.
  if (pool == kPoolDefault)
    *out = new GlSurface(this, GlSurface::Kind::kColor, width, height, format, false);
  else
    *out = new GlSurface(this, GlSurface::Kind::kPlain, width, height, format, true);
  return kOk;
}

// Copies colour between two surfaces, scaling when the rectangles differ in size. A null rectangle
// means the whole surface. Both images keep their top row first, so no flip is needed. The caller
// holds the device and has checked that both surfaces have a GL image.
Result GlDevice::Blit(GlSurface* src, const Rect* sr, GlSurface* dst, const Rect* dr, GLenum filter) {
  Rect a = sr ? *sr : Rect{0, 0, static_cast<i32>(src->Width()), static_cast<i32>(src->Height())};
  Rect b = dr ? *dr : Rect{0, 0, static_cast<i32>(dst->Width()), static_cast<i32>(dst->Height())};
  // Right and bottom are exclusive, so they may equal the size. Reversed rectangles fail as well,
  // so the copy can't mirror an image.
  auto inside = [](const Rect& r, GlSurface* s) {
    return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
           static_cast<u32>(r.right) <= s->Width() && static_cast<u32>(r.bottom) <= s->Height();
  };
  if (!inside(a, src) || !inside(b, dst)) return kInvalidCall;
  Context& c = Current();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, c.readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src->ColorTexture(),
                         static_cast<GLint>(src->ColorLevel()));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.drawFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst->ColorTexture(),
                         static_cast<GLint>(dst->ColorLevel()));
  // The depth buffer of the last draw is taken off, as only colour is copied.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT, filter);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // The draw framebuffer now holds dst instead of the target, and scissor and colour mask were
  // changed. The flag has the next BindTargets and draw set them again.
  slotSwitched_ = true;
  return kOk;
}

Result GlDevice::StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect, u32 filter) {
  auto* s = static_cast<GlSurface*>(src);
  auto* d = static_cast<GlSurface*>(dst);
  if (!s || !d || !s->ColorTexture() || !d->ColorTexture()) return kInvalidCall;
  Hold hold(this);
  return Blit(s, srcRect, d, dstRect, filter == kFilterLinear ? GL_LINEAR : GL_NEAREST);
}

// Reads the frame kept by the last Present into CPU memory. Present copied it before the gamma
// ramp, so these are the colours as drawn. If the sizes differ, the common top left part is read.
Result GlDevice::GetFrontBufferData(u32 swapChain, Surface* dst) {
  auto* d = static_cast<GlSurface*>(dst);
  if (swapChain != 0 || !d || d->kind() != GlSurface::Kind::kPlain || d->Format() != kFmtA8R8G8B8)
    return kInvalidCall;
  Hold hold(this);
  CpuLevel* cpu = d->Cpu();
  if (cpu->locked) return kInvalidCall;
  const u32 w = std::min(d->Width(), front_->Width()), h = std::min(d->Height(), front_->Height());
  Context& c = Current();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, c.readFbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, front_->ColorTexture(), 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Row length is in pixels of 4 bytes. It steps by the destination's own pitch when fewer pixels
  // than a full row are read.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(cpu->pitch / 4));
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               cpu->bytes.data());
  // Back to 0, because the read in GlSurface::LockRect expects rows as wide as its image.
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return kOk;
}

Result GlDevice::CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) {
  GlFormat f{};
  if (!out || !width || !height || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
      !GlFormatOf(format, &f) || pool > kPoolSystemMem)
    return kInvalidCall;
  // A supported format without driver support is reported as not available, not as an invalid
  // call.
  if (f.compressed && !s3tc) return kNotAvailable;
  if ((usage & kUsageRenderTarget) && (pool != kPoolDefault || f.compressed)) return kInvalidCall;
  // Counts the levels of a full chain: 256 by 64 is halved eight times to reach 1 by 1, which
  // makes 9. A request for 0 levels, or for more than exist, gets the full chain.
  u32 full = 1;
  for (u32 w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
  if (levels == 0 || levels > full) levels = full;
  Hold hold(this);
  *out = new GlTexture(this, width, height, levels, usage, format, pool);
  return kOk;
}

Result GlDevice::UpdateTexture(Texture* src, Texture* dst) {
  auto* s = static_cast<GlTexture*>(src);
  auto* d = static_cast<GlTexture*>(dst);
  // Copies go from system memory to the default pool, with the same format and size. The source
  // may have more levels than the destination but not fewer, as every destination level is read
  // from it.
  if (!s || !d || s->Pool() != kPoolSystemMem || d->Pool() != kPoolDefault || s->Format() != d->Format() ||
      s->Width(0) != d->Width(0) || s->Height(0) != d->Height(0) || s->Levels() < d->Levels())
    return kInvalidCall;
  Hold hold(this);
  for (u32 i = 0; i < d->Levels(); ++i) d->UploadLevel(i, s->Cpu(i));
  return kOk;
}

Result GlDevice::SetTexture(u32 stage, Texture* texture) {
  auto* t = static_cast<GlTexture*>(texture);
  // A system memory texture has no GL image to sample. Null unbinds the stage.
  if (stage >= kMaxStages || (t && !t->HasGl())) return kInvalidCall;
  Hold hold(this);
  if (t) t->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  // The fixed pixel key records whether a stage has a texture, not which one. Exchanging one
  // texture for another keeps the shader, and ApplySamplers notices the new name.
  if ((textures_[stage] != nullptr) != (t != nullptr)) fixedKeyDirty_ = true;
  textures_[stage] = t;
  return kOk;
}

Result GlDevice::CreateVertexBuffer(u32 bytes, u32, u32 fvf, u32, VertexBuffer** out) {
  if (!out || bytes == 0 || bytes > (1u << 30)) return kInvalidCall;
  Hold hold(this);
  *out = new GlVertexBuffer(this, bytes, fvf);
  return kOk;
}

Result GlDevice::CreateIndexBuffer(u32 bytes, u32, u32 format, u32, IndexBuffer** out) {
  // Just 16-bit indices are accepted: Highest and the draw call both count on two bytes per index.
  if (!out || bytes == 0 || bytes > (1u << 30) || format != kFmtIndex16) return kInvalidCall;
  Hold hold(this);
  *out = new GlIndexBuffer(this, bytes);
  return kOk;
}

Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
  if (!out || !elements) return kInvalidCall;
  std::vector<VertexElement> list;
  for (u32 i = 0;; ++i) {
    // The list ends at an element whose stream is 0xFF. The limit stops the walk when that end
    // mark is missing, before a 65th element is read.
    if (i >= 64) return kInvalidCall;
    if (elements[i].stream == 0xFF) break;
    // A valid stream number here lets PrepareDraw and SpecifyInputs index streams_ without
    // checking again.
    if (elements[i].stream >= kMaxStreams || !ElementBytes(elements[i].type)) return kInvalidCall;
    list.push_back(elements[i]);
  }
  Hold hold(this);
  *out = new GlDeclaration(this, std::move(list));
  return kOk;
}

Result GlDevice::SetVertexDeclaration(VertexDeclaration* declaration) {
  Hold hold(this);
  auto* d = static_cast<GlDeclaration*>(declaration);
  if (d) d->AddRef();
  if (decl_) decl_->Release();
  decl_ = d;
  // A declaration and an FVF code exclude each other, and the one set last counts. Setting a null
  // declaration leaves the code as it is.
  if (d) fvf_ = 0;
  return kOk;
}

Result GlDevice::SetFVF(u32 fvf) {
  Hold hold(this);
  fvf_ = fvf;
  // A code of 0 doesn't drop the declaration.
  if (fvf && decl_) {
    decl_->Release();
    decl_ = nullptr;
  }
  return kOk;
}

Result GlDevice::SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) {
  if (stream >= kMaxStreams) return kInvalidCall;
  Hold hold(this);
  auto* b = static_cast<GlVertexBuffer*>(buffer);
  // As with the other bindings, the new reference is taken first, so binding the same buffer again
  // can't destroy it.
  if (b) b->AddRef();
  if (streams_[stream]) streams_[stream]->Release();
  streams_[stream] = b;
  streamOffset_[stream] = offset;
  streamStride_[stream] = stride;
  return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer) {
  Hold hold(this);
  auto* b = static_cast<GlIndexBuffer*>(buffer);
  if (b) b->AddRef();
  if (indices_) indices_->Release();
  indices_ = b;
  return kOk;
}

Result GlDevice::SetRenderState(u32 state, u32 value) {
  if (state >= kRenderStateCount) return kInvalidCall;
  Hold hold(this);
  // Setting a state to the value it already has leaves the version alone, so the next draw doesn't
  // send raster states and uniforms for nothing.
  if (rs_[state] != value) ++stateVersion_;
  rs_[state] = value;
  return kOk;
}

Result GlDevice::GetRenderState(u32 state, u32* out) {
  if (state >= kRenderStateCount || !out) return kInvalidCall;
  Hold hold(this);
  *out = rs_[state];
  return kOk;
}

Result GlDevice::SetTextureStageState(u32 stage, u32 state, u32 value) {
  if (stage >= kMaxStages || state >= kStageStateCount) return kInvalidCall;
  Hold hold(this);
  if (tss_[stage][state] != value) {
    // A stage state can change both the generated pixel shader, through the key, and the uniforms,
    // through the version.
    fixedKeyDirty_ = true;
    ++stateVersion_;
  }
  tss_[stage][state] = value;
  return kOk;
}

Result GlDevice::SetSamplerState(u32 sampler, u32 state, u32 value) {
  if (sampler >= kMaxStages || state >= kSamplerStateCount) return kInvalidCall;
  Hold hold(this);
  samp_[sampler][state] = value;
  // Sampler settings aren't part of the state version. ApplySamplers sends them for the stages
  // marked here.
  sampDirty_[sampler] = true;
  return kOk;
}

Result GlDevice::AssembleShader(const char* text, u32 length, ShaderCode** out, std::string* errors) {
  if (!text || !out || length > kMaxShaderTextBytes) return kInvalidCall;
  // Translated here just to find errors while the caller can still get the message. The result is
  // dropped, and the code object keeps the source text, which the Create calls translate again.
  std::string glsl, error;
  ShaderInfo info;
  if (!TranslateShader(text, length, &glsl, &info, &error)) {
    if (errors) *errors = error;
    return kInvalidCall;
  }
  *out = new ShaderCode(std::string(text, strnlen(text, length)));
  return kOk;
}

Result GlDevice::CreateVertexShader(ShaderCode* code, VertexShader** out) {
  if (!code || !out || code->IsPixelShader()) return kInvalidCall;
  std::string glsl, error;
  ShaderInfo info;
  // The text already passed translation in AssembleShader, so its error text isn't handed on from
  // here.
  if (!TranslateShader(code->Text().c_str(), code->Text().size(), &glsl, &info, &error)) return kInvalidCall;
  Hold hold(this);
  GLuint s = CompileGlsl(GL_VERTEX_SHADER, glsl, &error);
  if (!s) return kInvalidCall;
  *out = new GlVertexShader(this, s, std::move(info));
  return kOk;
}

Result GlDevice::CreatePixelShader(ShaderCode* code, PixelShader** out) {
  if (!code || !out || !code->IsPixelShader()) return kInvalidCall;
  std::string glsl, error;
  ShaderInfo info;
  if (!TranslateShader(code->Text().c_str(), code->Text().size(), &glsl, &info, &error)) return kInvalidCall;
  Hold hold(this);
  // Made for draws without alpha test, fog or sprites, the usual ones; the
  // others get theirs at their first draw.
  GLuint s = CompileGlsl(GL_FRAGMENT_SHADER, WithOutputDefines(glsl, 0), &error);
  if (!s) return kInvalidCall;
  *out = new GlPixelShader(this, s, std::move(info), std::move(glsl));
  return kOk;
}

// Needs no version bump, since PrepareDraw compares the shader itself with the last draw's. Null
// selects the fixed vertex stage.
Result GlDevice::SetVertexShader(VertexShader* shader) {
  Hold hold(this);
  auto* s = static_cast<GlVertexShader*>(shader);
  if (s) s->AddRef();
  if (vs_) vs_->Release();
  vs_ = s;
  return kOk;
}

Result GlDevice::SetPixelShader(PixelShader* shader) {
  Hold hold(this);
  auto* s = static_cast<GlPixelShader*>(shader);
  if (s) s->AddRef();
  if (ps_) ps_->Release();
  ps_ = s;
  return kOk;
}

Result GlDevice::SetVertexShaderConstantF(u32 start, const float* values, u32 count) {
  // start and count are in registers of four floats. The sum is made in 64 bits so that a huge
  // count can't wrap round and pass.
  if (!values || static_cast<u64>(start) + count > kVertexConstants) return kInvalidCall;
  Hold hold(this);
  std::memcpy(vc_[start], values, static_cast<size_t>(count) * 16);
  // Values aren't compared, so each call makes the next draw send the whole array to a program
  // that uses it.
  ++vcVersion_;
  return kOk;
}

Result GlDevice::SetPixelShaderConstantF(u32 start, const float* values, u32 count) {
  if (!values || static_cast<u64>(start) + count > kPixelConstants) return kInvalidCall;
  Hold hold(this);
  std::memcpy(pc_[start], values, static_cast<size_t>(count) * 16);
  ++pcVersion_;
  return kOk;
}

Result GlDevice::CreateQuery(u32 type, Query** out) {
  if (type != kQueryOcclusion) return kNotAvailable;
  if (!out) return kOk;  // the availability probe
  Hold hold(this);
  *out = new GlQuery(this);
  return kOk;
}

// ---------------------------------------------------------------- drawing
std::vector<u32> GlDevice::FixedPixelKey() const {
  // Lists nine values per active stage, which together select the fixed pixel shader. ProgramFor
  // makes them part of the program key and gives them to the shader generator, so anything that
  // changes the generated code has to be in here.
  std::vector<u32> key;
  for (u32 s = 0; s < kMaxStages; ++s) {
    const u32* t = tss_[s];
    // The first stage that is off ends the chain, even if a later one is set. Changes to stages
    // beyond it therefore give the same key.
    if (t[kTssColorOp] == kTopDisable || t[kTssColorOp] == 0) break;
    key.insert(key.end(), {t[kTssColorOp], t[kTssColorArg1], t[kTssColorArg2], t[kTssColorArg0], t[kTssAlphaOp],
                           t[kTssAlphaArg1], t[kTssAlphaArg2], t[kTssAlphaArg0], textures_[s] ? 1u : 0u});
  }
  return key;
}

u32 GlDevice::LiveOutput(GLenum mode) const {
  // Gathers the optional parts of the pixel output. Every combination is a shader variant of its
  // own, so a draw that needs none gets the plain one.
  u32 live = 0;
  // An alpha test that lets everything pass counts as no test, which avoids a variant without
  // effect.
  if (rs_[kRsAlphaTestEnable] && rs_[kRsAlphaFunc] != kCmpAlways) live |= kOutputAlphaTest;
  if (rs_[kRsFogEnable]) live |= kOutputFog;
  if (mode == GL_POINTS && rs_[kRsPointSpriteEnable]) live |= kOutputPointSprite;
  return live;
}

GlDevice::Program* GlDevice::ProgramFor(bool pretransformed, u32 fixedFvf, const std::vector<u32>& pixelKey,
                                        u32 live, std::string* log) {
  // Pre-transformed vertices bypass the vertex program, as on the
  // original device.
  GlVertexShader* const vsUsed = pretransformed ? nullptr : vs_;
  // The key spells out both stages and the output parts: vertex shader 3 with pixel shader 7 and
  // no extra parts is "v3p7o0". A fixed vertex stage writes f and its FVF code, a fixed pixel
  // stage x and its key values.
  std::string key;
  if (vsUsed) key = "v" + std::to_string(vsUsed->id);
  else key = "f" + std::to_string(fixedFvf);
  if (ps_) {
    key += "p" + std::to_string(ps_->id);
  } else {
    key += "x";
    // The commas keep different lists apart: 1,12 and 11,2 would otherwise both read 112.
    for (u32 k : pixelKey) key += std::to_string(k) + ",";
  }
  key += "o" + std::to_string(live);
  auto it = programs_.find(key);
  if (it != programs_.end()) return &it->second;
  // A program that failed is reported once, not tried at every draw.
  if (failedPrograms_.count(key)) return nullptr;
  // Records the key as failed on every early return below, without a line at each. Setting done
  // after a successful link calls it off.
  struct MarkFailed {
    std::set<std::string>& failed;
    const std::string& key;
    bool done = false;
    ~MarkFailed() {
      if (!done) failed.insert(key);
    }
  } mark{failedPrograms_, key};

  GLuint vs = 0, fs = 0;
  if (vsUsed) {
    vs = vsUsed->shader;
  } else {
    auto f = fixedVs_.find(fixedFvf);
    // Compiled on first use and then shared by each program with the same FVF code.
    if (f == fixedVs_.end()) {
      GLuint s = CompileGlsl(GL_VERTEX_SHADER, FixedVertexGlsl(fixedFvf), log);
      if (!s) return nullptr;
      f = fixedVs_.emplace(fixedFvf, s).first;
    }
    vs = f->second;
  }
  if (ps_) {
    fs = ps_->Variant(live);
    if (!fs) return nullptr;
  } else {
    // The output parts go at the end of the key, because the same stages need a different shader
    // for each combination.
    std::vector<u32> fixedKey = pixelKey;
    fixedKey.push_back(live);
    auto f = fixedPs_.find(fixedKey);
    if (f == fixedPs_.end()) {
      GLuint s = CompileGlsl(GL_FRAGMENT_SHADER, WithOutputDefines(FixedPixelGlsl(pixelKey), live), log);
      if (!s) return nullptr;
      f = fixedPs_.emplace(fixedKey, s).first;
    }
    fs = f->second;
  }
  Program p;
  p.vsId = vsUsed ? vsUsed->id : 0;
  p.psId = ps_ ? ps_->id : 0;
  p.name = LinkGlsl(vs, fs, log);
  if (!p.name) return nullptr;
  mark.done = true;
  // A uniform the linker dropped or the shader doesn't have gives -1, which the senders test for.
  auto loc = [&](const char* name) { return glGetUniformLocation(p.name, name); };
  p.vc = loc("dx_vc");
  p.pc = loc("dx_pc");
  p.posFixup = loc("dx_pos_fixup");
  p.screen = loc("dx_screen");
  p.pointRange = loc("dx_point_size_range");
  p.pointSize = loc("dx_point_size");
  p.pointSprite = loc("dx_point_sprite");
  p.alphaFunc = loc("dx_alpha_func");
  p.alphaRef = loc("dx_alpha_ref");
  p.fogMode = loc("dx_fog_mode");
  p.fogColor = loc("dx_fog_color");
  p.fogParams = loc("dx_fog_params");
  p.tfactor = loc("dx_tfactor");
  p.texProjected = loc("dx_tex_projected");
  for (u32 s = 0; s < kMaxStages; ++s) p.samplers[s] = loc(("dx_s" + std::to_string(s)).c_str());
  // glUniform1i acts on the program in use. The sampler of stage s reads unit s for good, so this
  // is done once; PrepareDraw selects the program again itself, since the name differs from
  // usedProgram_.
  glUseProgram(p.name);
  for (u32 s = 0; s < kMaxStages; ++s)
    if (p.samplers[s] >= 0) glUniform1i(p.samplers[s], static_cast<GLint>(s));
  // The address stays good while other programs are added, so PrepareDraw can keep it as
  // lastProgram_.
  return &programs_.emplace(key, p).first->second;
}

// Brings texture units and sampler objects up to date for a draw. Texture bindings belong to the
// context and are sent again after a switch. Sampler settings live in shared objects, so a change
// sent by one thread holds for both.
void GlDevice::ApplySamplers() {
  // Each unit keeps what the last draw bound unless something else bound
  // there (textures are filled on unit 0).
  const bool fresh = slotSwitched_ || !unitsValid_;
  unitsValid_ = true;
  bool moved = false;
  for (u32 s = 0; s < kMaxStages; ++s) {
    // An empty stage gets the black texture, so every unit has a complete image.
    const GLuint name = textures_[s] ? textures_[s]->Name() : blackTexture_;
    if (fresh || unitTexture_[s] != name) {
      moved = true;
      glActiveTexture(GL_TEXTURE0 + s);
      glBindTexture(GL_TEXTURE_2D, name);
      glBindSampler(s, samplers_[s]);
      unitTexture_[s] = name;
    }
    if (!sampDirty_[s]) continue;
    moved = true;
    sampDirty_[s] = false;
    const u32* st = samp_[s];
    glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_S, static_cast<GLint>(GlAddress(st[kSampAddressU])));
    glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_T, static_cast<GLint>(GlAddress(st[kSampAddressV])));
    // Filters above linear are treated as linear.
    const bool magLinear = st[kSampMagFilter] >= kFilterLinear;
    const bool minLinear = st[kSampMinFilter] >= kFilterLinear;
    glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLint min;
    switch (st[kSampMipFilter]) {
      case kFilterPoint: min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST; break;
      case kFilterLinear: min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR; break;
      // Without a mip filter the sampler stays on the base level, even if the texture has more.
      default: min = minLinear ? GL_LINEAR : GL_NEAREST; break;
    }
    glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, min);
  }
  // Texture uploads bind without choosing a unit and report unit 0 as used, so unit 0 has to be
  // the active one when the draw is done.
  if (moved) glActiveTexture(GL_TEXTURE0);
}

// Binds targets, states, program and vertex inputs for a draw reading
// vertices below `vertexLimit` (plus baseVertex).
Result GlDevice::PrepareDraw(GLenum mode, u32 vertexLimit, i32 baseVertex) {
  // The element list for an FVF code is built once and kept until a draw uses a different code.
  if (!decl_ && fvfElementsOf_ != fvf_) {
    fvfElements_ = FvfElements(fvf_);
    fvfElementsOf_ = fvf_;
  }
  const std::vector<VertexElement>& elements = decl_ ? decl_->Elements() : fvfElements_;
  bool pretransformed = false;
  // One element with a transformed position makes the whole draw skip the vertex shader.
  for (const VertexElement& e : elements) pretransformed |= e.usage == kUsagePositionT;
  // Every element must lie inside its stream for every vertex drawn.
  for (const VertexElement& e : elements) {
    GlVertexBuffer* b = streams_[e.stream];
    if (!b) return kInvalidCall;
    const u64 last = static_cast<u64>(static_cast<i64>(vertexLimit) + baseVertex);
    if (static_cast<i64>(vertexLimit) + baseVertex <= 0) return kInvalidCall;
    // The end of the last vertex's element in bytes. With a limit of 4, stride 24, offset 16 and a
    // Float2, that is 3 * 24 + 16 + 8 = 96, so a buffer of 95 bytes is refused. The 64-bit sum
    // can't wrap as a 32-bit one could.
    const u64 end = streamOffset_[e.stream] + (last - 1) * streamStride_[e.stream] + e.offset + ElementBytes(e.type);
    if (end > b->Size()) return kInvalidCall;
  }
  if (!target_) return kInvalidCall;
  const u32 fixedFvf = decl_ ? ElementsFvf(elements) : fvf_;
  // Null stands for the fixed vertex stage, so changing vs_ between pre-transformed draws doesn't
  // cost a program lookup.
  const void* vsUsed = pretransformed ? nullptr : vs_;
  const u32 live = LiveOutput(mode);
  Program* p = nullptr;
  // The same choices as in the last draw give the same program without building a key string. The
  // fixed pixel key matters just when no pixel shader is set.
  if (lastProgram_ && !slotSwitched_ && lastVs_ == vsUsed && lastPs_ == ps_ && lastFvf_ == fixedFvf &&
      lastLive_ == live && (ps_ || !fixedKeyDirty_)) {
    p = lastProgram_;
  } else {
    if (!ps_ && fixedKeyDirty_) {
      fixedKey_ = FixedPixelKey();
      fixedKeyDirty_ = false;
    }
    std::string log;
    p = ProgramFor(pretransformed, fixedFvf, ps_ ? std::vector<u32>() : fixedKey_, live, &log);
    if (!p) return kInvalidCall;
    lastProgram_ = p;
    lastLive_ = live;
    lastVs_ = vsUsed;
    lastPs_ = ps_;
    lastFvf_ = fixedFvf;
  }
  Context& c = Current();
  BindTargets();
  glBindVertexArray(c.vao);
  // The raster states are sent again after a switch of context, after a call that disturbed them
  // and after a change of state. Otherwise GL still has them from the last draw.
  const bool fresh = slotSwitched_ || !rasterValid_ || rasterVersion_ != stateVersion_;
  rasterValid_ = true;
  rasterVersion_ = stateVersion_;
  if (fresh) ApplyRasterState();
  // Program and its uniforms, each sent when it changed since this program
  // last drew.
  if (fresh || usedProgram_ != p->name) glUseProgram(p->name);
  usedProgram_ = p->name;
  // The versions belong to the program, as each program stores its own constants. One that was
  // idle while the constants changed gets the current ones now.
  if (p->vc >= 0 && p->vcVersion != vcVersion_) {
    glUniform4fv(p->vc, kVertexConstants, &vc_[0][0]);
    p->vcVersion = vcVersion_;
  }
  if (p->pc >= 0 && p->pcVersion != pcVersion_) {
    glUniform4fv(p->pc, kPixelConstants, &pc_[0][0]);
    p->pcVersion = pcVersion_;
  }
  // The mode counts too, because the point sprite uniform depends on it.
  if (p->stateVersion != stateVersion_ || p->stateMode != mode) {
    p->stateVersion = stateVersion_;
    p->stateMode = mode;
    SendStateUniforms(*p, mode);
  }
  ApplySamplers();
  // Vertex inputs.
  InputsKey key;
  key.decl = decl_;
  key.fvf = decl_ ? 0 : fvf_;
  key.vs = vsUsed;
  std::copy(streams_, streams_ + kMaxStreams, key.streams);
  std::copy(streamOffset_, streamOffset_ + kMaxStreams, key.offsets);
  std::copy(streamStride_, streamStride_ + kMaxStreams, key.strides);
  // The vertex array still holds these attributes, so there is nothing to specify. baseVertex
  // isn't in the key, as the draw call adds it itself.
  if (inputsValid_ && !slotSwitched_ && key == inputs_) {
    slotSwitched_ = false;
    return kOk;
  }
  inputs_ = key;
  inputsValid_ = true;
  SpecifyInputs(elements, pretransformed);
  // Cleared last, because BindTargets, the raster test, ApplySamplers and the input test above all
  // read it. A draw refused earlier leaves it set, and the next one sends everything.
  slotSwitched_ = false;
  return kOk;
}

// Depth, blending, colour mask, culling and depth bias from the render
// states.
void GlDevice::ApplyRasterState() {
  // Depth.
  if (rs_[kRsZEnable] && depth_) glEnable(GL_DEPTH_TEST);
  else glDisable(GL_DEPTH_TEST);
  // Function and write mask are sent even with the test off. Without the test GL doesn't write
  // depth at all.
  glDepthFunc(GlCmp(rs_[kRsZFunc]));
  glDepthMask(rs_[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
  // Blending and colour mask.
  if (rs_[kRsAlphaBlendEnable]) glEnable(GL_BLEND);
  else glDisable(GL_BLEND);
  glBlendFunc(GlBlend(rs_[kRsSrcBlend]), GlBlend(rs_[kRsDestBlend]));
  const u32 mask = rs_[kRsColorWriteEnable];
  glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
              mask & 8 ? GL_TRUE : GL_FALSE);
  // Culling: clockwise on the device's screen is counter-clockwise in GL's
  // window rows.
  if (rs_[kRsCullMode] == kCullCw || rs_[kRsCullMode] == kCullCcw) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // GL culls back faces here, so the winding to keep is named as the front. For kCullCw the
    // front is GL_CW; GL's counter-clockwise triangles go, and those are the clockwise ones on the
    // device's screen.
    glFrontFace(rs_[kRsCullMode] == kCullCw ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  const float slope = AsFloat(rs_[kRsSlopeScaleDepthBias]), bias = AsFloat(rs_[kRsDepthBias]);
  if (slope != 0.0f || bias != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // glPolygonOffset counts its second value in the smallest depth steps, while the state is in
    // depth units from 0 to 1. With a 24-bit buffer a step is about 1/16777216, so a bias of
    // 0.0001 becomes roughly 1678 steps.
    glPolygonOffset(slope, bias * 16777216.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// Sends the uniforms that come from render states, viewport and stage states. The program must be
// in use. PrepareDraw calls it when the program's state version or primitive mode is out of date,
// so a new uniform that reads other data needs a version bump where that data changes.
void GlDevice::SendStateUniforms(const Program& program, GLenum mode) {
  const Program* p = &program;
  const float vw = static_cast<float>(viewport_.width), vh = static_cast<float>(viewport_.height);
  // The -1 turns y round, as images are kept top row first. The last two are half a pixel in clip
  // space, where the viewport is 2 units wide: for 640 pixels a pixel is 2/640 and half of it
  // 1/640.
  if (p->posFixup >= 0) glUniform4f(p->posFixup, 1.0f, -1.0f, 1.0f / vw, 1.0f / vh);
  if (p->screen >= 0)
    glUniform4f(p->screen, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y), vw, vh);
  // The caller's limit may be above what the driver can draw, so the smaller one counts.
  const float maxPoint = std::min(AsFloat(rs_[kRsPointSizeMax]), caps_.maxPointSize);
  if (p->pointRange >= 0) glUniform2f(p->pointRange, AsFloat(rs_[kRsPointSizeMin]), maxPoint);
  if (p->pointSize >= 0) glUniform1f(p->pointSize, AsFloat(rs_[kRsPointSize]));
  if (p->pointSprite >= 0) glUniform1i(p->pointSprite, mode == GL_POINTS && rs_[kRsPointSpriteEnable] ? 1 : 0);
  if (p->alphaFunc >= 0)
    glUniform1i(p->alphaFunc, static_cast<GLint>(rs_[kRsAlphaTestEnable] ? rs_[kRsAlphaFunc] : u32{kCmpAlways}));
  // The reference is a whole number from 0 to 255; higher bits are dropped.
  if (p->alphaRef >= 0) glUniform1i(p->alphaRef, static_cast<GLint>(rs_[kRsAlphaRef] & 0xFF));
  if (p->fogMode >= 0) {
    GLint fog = 0;
    // 0 switches fog off in the shader, a table mode is passed on with its own number, and 4
    // stands for fog that is enabled without a table mode.
    if (rs_[kRsFogEnable]) fog = rs_[kRsFogTableMode] != kFogNone ? static_cast<GLint>(rs_[kRsFogTableMode]) : 4;
    glUniform1i(p->fogMode, fog);
  }
  float color[4];
  if (p->fogColor >= 0) {
    ColorFloats(rs_[kRsFogColor], color);
    glUniform4fv(p->fogColor, 1, color);
  }
  if (p->fogParams >= 0)
    glUniform4f(p->fogParams, AsFloat(rs_[kRsFogStart]), AsFloat(rs_[kRsFogEnd]), AsFloat(rs_[kRsFogDensity]), 0.0f);
  if (p->tfactor >= 0) {
    ColorFloats(rs_[kRsTextureFactor], color);
    glUniform4fv(p->tfactor, 1, color);
  }
  if (p->texProjected >= 0) {
    // Stages whose coordinates are divided by their last component.
    GLint projected = 0;
    // One bit per stage: stages 0 and 2 projected give 5.
    for (u32 s = 0; s < kMaxStages; ++s)
      if (tss_[s][kTssTextureTransformFlags] & kTtfProjected) projected |= 1 << s;
    glUniform1i(p->texProjected, projected);
  }
}

void GlDevice::SpecifyInputs(const std::vector<VertexElement>& elements, bool pretransformed) {
  // Enabled attributes stay on in the vertex array. One left over from an earlier layout could
  // make GL read a buffer this draw never checked, so all are turned off first.
  for (GLuint i = 0; i < 16; ++i) glDisableVertexAttribArray(i);
  for (const VertexElement& e : elements) {
    int location = -1;
    if (vs_ && !pretransformed) {
      // A vertex shader declares which usage goes to which register, and the register number is
      // the attribute location. An element the shader doesn't ask for keeps -1 and is skipped.
      for (const ShaderInput& in : vs_->info.inputs)
        if (in.usage == e.usage && in.usageIndex == e.usageIndex) location = in.reg;
    } else {
      location = FixedLocation(e);
    }
    if (location < 0) continue;
    // Not null, since PrepareDraw has refused the draw if a stream used by an element is empty.
    GlVertexBuffer* b = streams_[e.stream];
    glBindBuffer(GL_ARRAY_BUFFER, b->Name());
    // With a buffer bound, GL takes the pointer argument as a byte offset into it, hence the cast
    // further down.
    const auto offset = static_cast<uintptr_t>(streamOffset_[e.stream] + e.offset);
    const GLsizei stride = static_cast<GLsizei>(streamStride_[e.stream]);
    const GLuint loc = static_cast<GLuint>(location);
    glEnableVertexAttribArray(loc);
    // Colours are 0xAARRGGBB words, so their bytes lie as blue, green, red, alpha in memory.
    // GL_BGRA puts them in order, and normalising turns 255 into 1.0.
    if (e.type == kDeclColor)
      glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offset));
    else if (e.type == kDeclShort4)
      glVertexAttribPointer(loc, 4, GL_SHORT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    else
      glVertexAttribPointer(loc, static_cast<GLint>(ElementBytes(e.type) / 4), GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offset));
  }
  // glVertexAttribPointer has stored the buffer with each attribute, so unbinding here doesn't
  // undo the layout.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Result GlDevice::DrawPrimitive(u32 type, u32 startVertex, u32 primitiveCount) {
  GLenum mode;
  u32 vertices;
  // The shape is worked out first, but its numbers are used after the count has passed its limits.
  // A count of 0 is refused, as a strip would still claim vertices.
  if (!PrimitiveShape(type, primitiveCount, &mode, &vertices) || primitiveCount == 0 ||
      primitiveCount > caps_.maxPrimitiveCount)
    return kInvalidCall;
  Hold hold(this);
  // The limit is one past the last vertex read: starting at 10 with 6 vertices, vertices up to 15
  // are fetched and the limit is 16.
  Result r = PrepareDraw(mode, startVertex + vertices, 0);
  if (Failed(r)) return r;
  glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
  CheckGlErrors("GlDevice::DrawPrimitive", "glDrawArrays");
  return kOk;
}

Result GlDevice::DrawIndexedPrimitive(u32 type, i32 baseVertex, u32, u32, u32 startIndex, u32 primitiveCount) {
  GLenum mode;
  u32 count;
  if (!PrimitiveShape(type, primitiveCount, &mode, &count) || primitiveCount == 0 ||
      primitiveCount > caps_.maxPrimitiveCount)
    return kInvalidCall;
  Hold hold(this);
  // Two bytes per index, in 64 bits so that a large start can't wrap. It has to come before
  // Highest, which reads the range without checking.
  if (!indices_ || (static_cast<u64>(startIndex) + count) * 2 > indices_->Size()) return kInvalidCall;
  // The vertices the indices reach, from the CPU copy of the indices.
  const u32 highest = indices_->Highest(startIndex, count);
  // The highest index plus one is the limit the vertex streams are checked against, so the bounds
  // come from the real indices and not from the caller's vertex range.
  Result r = PrepareDraw(mode, highest + 1, baseVertex);
  if (Failed(r)) return r;
  // The element buffer binding is part of the vertex array, so it is made after PrepareDraw has
  // bound this context's array. SetIndices changes no GL state and needs nothing sent before this.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->Name());
  glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2), baseVertex);
  CheckGlErrors("GlDevice::DrawIndexedPrimitive", "glDrawElementsBaseVertex");
  return kOk;
}

void GlDevice::CheckGlErrors(const char* method, const char* call) {
  if (!GlErrorChecks()) return;
  // GL can have several errors queued and returns one per call. The limit of 16 ends the loop on a
  // driver that keeps reporting errors, as one may without a working context.
  for (GLenum e = glGetError(), n = 0; e != GL_NO_ERROR && n < 16; e = glGetError(), ++n) {
    // A pair of method and error is reported the first time; a draw that fails in every frame
    // doesn't fill the log.
    if (!reportedErrors_.insert({method, e}).second) continue;
    char detail[32];
    std::snprintf(detail, sizeof detail, "GL error 0x%04X", e);
    ReportFailure(method, call, detail);
  }
}

// ---------------------------------------------------------------- system
namespace {

// Mesa keeps allocations for the life of the process on stacks the leak
// checker cannot walk: under the sanitizers the driver rasterises on the
// drawing thread and the thread's allocations stay out of the leak check
// while a system (and so its devices) lives.
class GlSystem : public System {
 public:
  GlSystem() {
#if defined(TARVEK_ASAN)
    // The last 0 keeps a value already set in the environment. The driver reads these when it
    // starts, so they are set before the first device.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    __lsan_disable();
#endif
  }
  ~GlSystem() override {
#if defined(TARVEK_ASAN)
    // Pairs with the disable in the constructor, and LeakSanitizer counts these per thread, so the
    // system should be destroyed on the thread that made it.
    __lsan_enable();
#endif
  }
  u32 GetAdapterCount() override { return 1; }

  Result GetAdapterIdentifier(u32 adapter, AdapterInfo* out) override {
    if (adapter != 0 || !out) return kInvalidCall;
    // The strings need a GL context, so they are fetched at the first question instead of when the
    // system is created.
    if (!known_ && !Probe()) return kNotAvailable;
    out->driver = version_;
    out->description = renderer_;
    // GL offers no numbers for these, so they are reported as 0.
    out->driverVersion = 0;
    out->vendorId = 0;
    out->deviceId = 0;
    return kOk;
  }

  Result CheckDeviceFormat(u32 adapter, u32, u32 usage, u32 format) override {
    if (adapter != 0) return kInvalidCall;
    GlFormat f{};
    if (!GlFormatOf(format, &f)) return kNotAvailable;
    if (f.compressed) {
      if (usage & kUsageRenderTarget) return kNotAvailable;
      // Whether block formats work depends on the driver and needs the probe. The other formats
      // are answered without a context.
      if (!known_ && !Probe()) return kNotAvailable;
      return s3tc_ ? kOk : kNotAvailable;
    }
    return kOk;
  }

  Result CreateDevice(u32 adapter, void* focusWindow, u32 flags, PresentParams* params, Device** out) override {
    if (adapter != 0 || !params || !out) return kInvalidCall;
    auto* d = new GlDevice();
    Result r = d->Create(focusWindow, flags, params);
    if (Failed(r)) {
      // Create may have stopped halfway. Releasing the device runs the destructor, which copes
      // with missing contexts and windows, and out stays untouched.
      d->Release();
      return r;
    }
    *out = d;
    return kOk;
  }

 private:
  // Reads the GL strings once, on a small context of its own when no
  // device exists yet.
  bool Probe() {
    // The smallest useful device: 4 by 4 pixels, no depth buffer and, with no window passed, a
    // hidden one of its own.
    PresentParams p;
    p.backBufferWidth = p.backBufferHeight = 4;
    p.enableAutoDepthStencil = false;
    auto* d = new GlDevice();
    const bool ok = !Failed(d->Create(nullptr, 0, &p));
    if (ok) {
      // glGetString needs a current context. Create's own hold has ended, so one is taken around
      // the reads.
      d->Enter();
      const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
      // The strings are copied because GL owns the originals, and they go with the context. A null
      // answer becomes an empty string.
      renderer_ = r ? r : "";
      version_ = v ? v : "";
      s3tc_ = d->s3tc;
      d->Leave();
      // Set on success alone, so a failed probe is tried again at the next question.
      known_ = true;
    }
    // Destroying the probe device leaves this thread without a current context. A device already
    // in use gets its own back at its next Enter.
    d->Release();
    return ok;
  }
  bool known_ = false;
  bool s3tc_ = false;
  std::string renderer_, version_;
};

}  // namespace

// The caller owns the system. No context or window is made until a device is created or a question
// needs the probe.
System* CreateGlSystem() { return new GlSystem(); }

}  // namespace gpu
