// The OpenGL device's resources and program builder (internal to the
// OpenGL backend).
//
// Conventions kept on OpenGL:
// - Every image (back buffer, render targets, textures, read-back) keeps its
//   top row in GL row 0. Draws therefore negate clip-space y, and the final
//   blit to the window flips once more.
// - Pixel centres: a device pixel's centre is its integer coordinate; GL's
//   is at +0.5. Vertex programs get dx_pos_fixup = (1, -1, 1/w, 1/h) and
//   pre-transformed vertices are moved by half a pixel, so both cover the
//   same pixels as on the device the renderer was written for.
// - Depth runs 0..1 (glClipControl with GL_ZERO_TO_ONE).
// - Culling: after the flip, a triangle the renderer calls clockwise is
//   counter-clockwise to GL; the cull mode is mapped accordingly.
#pragma once
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/shader_translate.h"

namespace gpu {

class GlDevice;

// GL upload form of a device format.
struct GlFormat {
  GLenum internal = 0;
  GLenum format = 0;
  GLenum type = 0;
  bool compressed = false;
  bool opaque = false;  // X formats: alpha reads as 1
};
bool GlFormatOf(u32 format, GlFormat* out);

// CPU memory of one image level (system-memory and managed textures,
// lockable surfaces).
struct CpuLevel {
  u32 width = 0, height = 0, pitch = 0, rows = 0;
  std::vector<u8> bytes;
  bool locked = false;
  void Make(u32 format, u32 w, u32 h);
};

class GlTexture : public Texture {
 public:
  GlTexture(GlDevice* device, u32 w, u32 h, u32 levels, u32 usage, u32 format, u32 pool);
  ~GlTexture() override;
  u32 Levels() const override { return levels_; }
  u32 Width(u32 level) const override;
  u32 Height(u32 level) const override;
  u32 Format() const override { return format_; }
  u32 Usage() const override { return usage_; }
  u32 Pool() const override { return pool_; }
  Result GetSurfaceLevel(u32 level, Surface** out) override;
  Result LockRect(u32 level, LockedRect* out, const Rect* rect, u32 flags) override;
  Result UnlockRect(u32 level) override;
  Result AddDirtyRect(const Rect* rect) override;

  bool HasGl() const { return name_ != 0; }
  bool HasCpu() const { return !cpu_.empty(); }
  GLuint Name() const { return name_; }
  // Sends one level of CPU memory (this texture's or another's) to GL.
  void UploadLevel(u32 level, const CpuLevel& source);
  CpuLevel& Cpu(u32 level) { return cpu_[level]; }

  GlDevice* device_;

 private:
  u32 width_, height_, levels_, usage_, format_, pool_;
  GLuint name_ = 0;
  std::vector<CpuLevel> cpu_;
};

// A surface: a level of a texture, the back buffer, a render target, a
// depth buffer or a plain system-memory surface.
class GlSurface : public Surface {
 public:
  enum class Kind { kTextureLevel, kColor, kDepth, kPlain };
  GlSurface(GlDevice* device, Kind kind, u32 w, u32 h, u32 format, bool lockable);
  GlSurface(GlDevice* device, GlTexture* texture, u32 level);
  ~GlSurface() override;
  u32 Width() const override { return width_; }
  u32 Height() const override { return height_; }
  u32 Format() const override { return format_; }
  Result LockRect(LockedRect* out, const Rect* rect, u32 flags) override;
  Result UnlockRect() override;

  Kind kind() const { return kind_; }
  // The GL texture holding a colour surface and its level (0 when none).
  GLuint ColorTexture() const;
  u32 ColorLevel() const { return level_; }
  GLuint DepthBuffer() const { return depth_; }
  CpuLevel* Cpu();

  GlDevice* device_;

 private:
  Kind kind_;
  u32 width_, height_, format_;
  bool lockable_;
  GlTexture* texture_ = nullptr;  // kTextureLevel: referenced
  u32 level_ = 0;
  GLuint color_ = 0;  // kColor: own texture
  GLuint depth_ = 0;  // kDepth: renderbuffer
  CpuLevel plain_;    // kPlain, or a lockable colour surface's read-back
  bool readBack_ = false;
};

// The store behind a vertex or index buffer: a CPU copy that locks hand out
// and a GL buffer that unlocking fills (a new store on a discarding lock, so
// draws still reading the old one are not disturbed).
class GlBufferStore {
 public:
  GlBufferStore(GlDevice* device, GLenum target, u32 bytes);
  void Release();
  u32 Size() const { return static_cast<u32>(cpu_.size()); }
  Result Lock(u32 offset, u32 size, void** out, u32 flags);
  Result Unlock();
  GLuint Name() const { return name_; }
  const u8* Data() const { return cpu_.data(); }
  // Changes with every write that reaches the buffer.
  u32 Version() const { return version_; }

 private:
  GlDevice* device_;
  GLenum target_;
  std::vector<u8> cpu_;
  GLuint name_ = 0;
  bool locked_ = false;
  u32 lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
  u32 version_ = 0;
};

class GlVertexBuffer : public VertexBuffer {
 public:
  GlVertexBuffer(GlDevice* device, u32 bytes, u32 fvf);
  ~GlVertexBuffer() override;
  u32 Size() const override { return store_.Size(); }
  u32 Fvf() const override { return fvf_; }
  Result Lock(u32 offset, u32 size, void** out, u32 flags) override { return store_.Lock(offset, size, out, flags); }
  Result Unlock() override { return store_.Unlock(); }
  GLuint Name() const { return store_.Name(); }

 private:
  GlDevice* device_;
  GlBufferStore store_;
  u32 fvf_;
};

class GlIndexBuffer : public IndexBuffer {
 public:
  GlIndexBuffer(GlDevice* device, u32 bytes);
  ~GlIndexBuffer() override;
  u32 Size() const override { return store_.Size(); }
  Result Lock(u32 offset, u32 size, void** out, u32 flags) override { return store_.Lock(offset, size, out, flags); }
  Result Unlock() override { return store_.Unlock(); }
  GLuint Name() const { return store_.Name(); }
  // The highest of `count` indices from `first`, kept for the last range
  // asked while the data stay the same.
  u32 Highest(u32 first, u32 count);

 private:
  GlDevice* device_;
  GlBufferStore store_;
  u32 rangeFirst_ = 0, rangeCount_ = 0, rangeHighest_ = 0, rangeVersion_ = ~0u;
};

class GlDeclaration : public VertexDeclaration {
 public:
  GlDeclaration(GlDevice* device, std::vector<VertexElement> elements);
  ~GlDeclaration() override;
  const std::vector<VertexElement>& Elements() const override { return elements_; }
  u32 id;

 private:
  GlDevice* device_;
  std::vector<VertexElement> elements_;
};

class GlVertexShader : public VertexShader {
 public:
  GlVertexShader(GlDevice* device, GLuint shader, ShaderInfo info);
  ~GlVertexShader() override;
  GLuint shader;
  ShaderInfo info;
  u32 id;

 private:
  GlDevice* device_;
};

// What a pixel program's output stage does beyond the clamp, by the draw's
// states: the parts left out are compiled out of the program it draws with.
constexpr u32 kOutputAlphaTest = 1;    // alpha test on, comparison not always
constexpr u32 kOutputFog = 2;          // fog on
constexpr u32 kOutputPointSprite = 4;  // point draw with sprites on
// The shader text with the defines that leave out what `live` lacks.
std::string WithOutputDefines(const std::string& source, u32 live);

class GlPixelShader : public PixelShader {
 public:
  GlPixelShader(GlDevice* device, GLuint shader, ShaderInfo info, std::string glsl);
  ~GlPixelShader() override;
  // The shader compiled for the output parts `live` (made on first use; 0
  // when it does not compile).
  GLuint Variant(u32 live);
  GLuint shader;  // without alpha test, fog and sprites
  ShaderInfo info;
  u32 id;
  std::string glsl;
  std::map<u32, GLuint> variants;

 private:
  GlDevice* device_;
};

class GlQuery : public Query {
 public:
  explicit GlQuery(GlDevice* device);
  ~GlQuery() override;
  Result Issue(u32 flags) override;
  Result GetData(void* data, u32 size, u32 flags) override;

 private:
  GlDevice* device_;
  GLuint name_ = 0;
  bool issued_ = false;
  bool running_ = false;
};

// The vertex stage of draws without a vertex program: positions pass
// through (pre-transformed ones are turned from screen to clip space), the
// colours and texture sets go out as the translated pixel programs expect.
std::string FixedVertexGlsl(u32 fvf);
// The fixed pixel stage for the texture-stage states: `key` holds nine words
// per enabled stage (colour op, args 1, 2, 0, alpha op, args 1, 2, 0, and
// whether a texture is bound).
std::string FixedPixelGlsl(const std::vector<u32>& key);

// Compiles one shader; 0 and `log` filled on failure.
GLuint CompileGlsl(GLenum kind, const std::string& source, std::string* log);
// Links a program of the two shaders (left attached to nothing); 0 on a
// failure, whose log is reported and given in log.
GLuint LinkGlsl(GLuint vertexShader, GLuint fragmentShader, std::string* log);

}  // namespace gpu
