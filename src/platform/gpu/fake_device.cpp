// The recording device.
#include "platform/gpu/fake_device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace gpu {

namespace {

// One table serves every device in the process, because FakeDevice::Name is static and has only
// the resource address to go by. Being a function-local static, it is built on first use.
std::map<const void*, u32>& Registry() {
  static std::map<const void*, u32> names;
  return names;
}

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The format attribute on the declaration lets the compiler check arguments against the format
// string. The result is cut at 511 characters, so callers with text of open length join strings
// instead of passing it all through here.
std::string Fmt(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string RectText(const Rect* r) {
  // A null rectangle stands for the whole level in Level::Lock, and it shows in the log as "null".
  return r ? Fmt("[%d %d %d %d]", r->left, r->top, r->right, r->bottom) : "null";
}

// Base of the fake resources: a log name and the owning device's count.
class Tag {
 public:
  // The number comes from the script, not the device, so devices that share a script never hand
  // out the same "#N". The key is the address of the enclosing object, which must be the same
  // address that callers later pass to Name.
  Tag(FakeDevice* device, const void* self) : device_(device), self_(self) {
    Registry()[self] = device->NewId();
    ++device->liveResources;
  }
  // Runs when the enclosing resource is destroyed, and still reaches into the device. A resource
  // must therefore not outlive its device. After the erase, Name gives "?" for the old address
  // until something else is registered there.
  ~Tag() {
    Registry().erase(self_);
    --device_->liveResources;
  }
  FakeDevice* device_;

 private:
  const void* self_;
};

// Memory of one level or plain surface.
struct Level {
  u32 width = 0, height = 0, pitch = 0, rows = 0;
  std::vector<u8> bytes;
  // Belongs to the memory rather than to the surface or texture object, so a level locked through
  // its texture cannot be locked again through a surface of that level, and the reverse.
  bool locked = false;
  void Make(u32 format, u32 w, u32 h) {
    width = w;
    height = h;
    pitch = FormatPitch(format, w);
    rows = FormatRows(format, h);
    // The product is formed in size_t so that it does not wrap at 32 bits where size_t is wider.
    // All bytes start at zero.
    bytes.assign(static_cast<size_t>(pitch) * rows, 0);
  }
  // Every check comes before the flag is set, so a refused lock leaves the level unlocked and the
  // output untouched. The pointer returned stays the level's own memory; nothing is copied in or
  // out.
  Result Lock(u32 format, LockedRect* out, const Rect* rect) {
    if (!out || locked) return kInvalidCall;
    u32 x = 0, y = 0;
    if (rect) {
      // The signs are tested first because the casts below would turn a negative edge into a huge
      // unsigned value. Empty and inverted rectangles are refused as well.
      if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
          static_cast<u32>(rect->right) > width || static_cast<u32>(rect->bottom) > height)
        return kInvalidCall;
      x = static_cast<u32>(rect->left);
      y = static_cast<u32>(rect->top);
      if (IsBlockFormat(format)) {
        // Block formats are addressed in blocks of 4 by 4 pixels, so the top left corner must lie
        // on a block edge. The right and bottom edges are not held to this.
        if (x % 4 || y % 4) return kInvalidCall;
        x /= 4;
        y /= 4;
        // From here x is a byte offset and y a row of blocks. With a unit of 8 bytes, the pixel
        // corner (8, 4) becomes block (2, 1) and then x = 16, so the pointer is one pitch plus 16
        // bytes into the memory.
        x *= FormatUnitBytes(format);
      } else {
        x *= FormatUnitBytes(format);
      }
    }
    locked = true;
    out->pitch = static_cast<i32>(pitch);
    out->bits = bytes.data() + static_cast<size_t>(y) * pitch + x;
    return kOk;
  }
};

class FakeTexture;

// A surface in one of two forms: with memory of its own, or as a view of one texture level. Every
// access goes through level_, so the methods need not know which form they serve.
class FakeSurface : public Surface {
 public:
  FakeSurface(FakeDevice* device, u32 w, u32 h, u32 format, bool lockable)
      : tag_(device, this), format_(format), lockable_(lockable) {
    own_.Make(format, w, h);
    // Points into this same object, so a surface must stay where it was built; a copy would still
    // refer to the memory of the first one.
    level_ = &own_;
  }
  FakeSurface(FakeDevice* device, FakeTexture* texture, Level* level, u32 format, bool lockable);
  ~FakeSurface() override;
  u32 Width() const override { return level_->width; }
  u32 Height() const override { return level_->height; }
  u32 Format() const override { return format_; }
  // The pattern shared by the resource methods: log through Enter first, give way to an injected
  // failure, then check the arguments. A refused call therefore still shows up in the log.
  Result LockRect(LockedRect* out, const Rect* rect, u32 flags) override {
    Result r = tag_.device_->Enter("Surface::LockRect", Fmt("%s, %s, 0x%x", FakeDevice::Name(this).c_str(), RectText(rect).c_str(), flags));
    if (Failed(r)) return r;
    if (!lockable_) return kInvalidCall;
    return level_->Lock(format_, out, rect);
  }
  Result UnlockRect() override {
    tag_.device_->Enter("Surface::UnlockRect", FakeDevice::Name(this));
    if (!level_->locked) return kInvalidCall;
    level_->locked = false;
    return kOk;
  }
  // Either &own_ or an element of texture_->levels_. It is never null once construction is done.
  Level* level_;

 private:
  Tag tag_;
  u32 format_;
  bool lockable_;
  Level own_;
  // Null for a surface with its own memory. Otherwise it holds a counted reference, taken in the
  // constructor and given back in the destructor.
  FakeTexture* texture_ = nullptr;
};

class FakeTexture : public Texture {
 public:
  FakeTexture(FakeDevice* device, u32 w, u32 h, u32 levels, u32 usage, u32 format, u32 pool)
      : tag_(device, this), usage_(usage), format_(format), pool_(pool) {
    // The vector gets its final size here and must never be resized later, because surfaces made
    // by GetSurfaceLevel keep pointers to its elements.
    levels_.resize(levels);
    for (u32 i = 0; i < levels; ++i) {
      levels_[i].Make(format, w, h);
      // Each side halves and stops at 1, so an 8x2 texture with four levels gets 8x2, 4x1, 2x1 and
      // 1x1.
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  }
  u32 Levels() const override { return static_cast<u32>(levels_.size()); }
  // A level out of range has size 0 rather than being an error, as the return type leaves no room
  // for a Result.
  u32 Width(u32 level) const override { return level < levels_.size() ? levels_[level].width : 0; }
  u32 Height(u32 level) const override { return level < levels_.size() ? levels_[level].height : 0; }
  u32 Format() const override { return format_; }
  u32 Usage() const override { return usage_; }
  u32 Pool() const override { return pool_; }
  // Every call makes a new surface object with its own "#N", even for the same level, and counts
  // as one more live resource. The pixels are shared with the texture, so writes through one are
  // seen by the other. The surface is lockable only when the texture is outside the default pool.
  Result GetSurfaceLevel(u32 level, Surface** out) override {
    Result r = tag_.device_->Enter("Texture::GetSurfaceLevel", Fmt("%s, %u", FakeDevice::Name(this).c_str(), level));
    if (Failed(r)) return r;
    if (!out || level >= levels_.size()) return kInvalidCall;
    *out = new FakeSurface(tag_.device_, this, &levels_[level], format_, pool_ != kPoolDefault);
    return kOk;
  }
  Result LockRect(u32 level, LockedRect* out, const Rect* rect, u32 flags) override {
    Result r = tag_.device_->Enter("Texture::LockRect", Fmt("%s, %u, %s, 0x%x", FakeDevice::Name(this).c_str(), level, RectText(rect).c_str(), flags));
    if (Failed(r)) return r;
    // Textures in the default pool cannot be locked; their contents arrive through UpdateTexture.
    if (level >= levels_.size() || pool_ == kPoolDefault) return kInvalidCall;
    return levels_[level].Lock(format_, out, rect);
  }
  Result UnlockRect(u32 level) override {
    tag_.device_->Enter("Texture::UnlockRect", Fmt("%s, %u", FakeDevice::Name(this).c_str(), level));
    if (level >= levels_.size() || !levels_[level].locked) return kInvalidCall;
    levels_[level].locked = false;
    return kOk;
  }
  // Only logged. UpdateTexture copies whole levels whatever was marked dirty.
  Result AddDirtyRect(const Rect* rect) override {
    return tag_.device_->Enter("Texture::AddDirtyRect", Fmt("%s, %s", FakeDevice::Name(this).c_str(), RectText(rect).c_str()));
  }
  std::vector<Level> levels_;

 private:
  Tag tag_;
  u32 usage_, format_, pool_;
};

FakeSurface::FakeSurface(FakeDevice* device, FakeTexture* texture, Level* level, u32 format, bool lockable)
    : level_(level), tag_(device, this), format_(format), lockable_(lockable), texture_(texture) {
  // The view points into the texture's level memory, so it keeps the texture alive even after the
  // caller has released it.
  texture_->AddRef();
}
FakeSurface::~FakeSurface() {
  // This may destroy the texture and with it the memory behind level_, so nothing after this point
  // may touch the level.
  if (texture_) texture_->Release();
}

// Buffer memory with checked lock ranges.
class FakeBufferMemory {
 public:
  explicit FakeBufferMemory(u32 bytes) : bytes_(bytes, 0) {}
  Result Lock(u32 offset, u32 size, void** out) {
    if (!out || locked_) return kInvalidCall;
    // Offset 0 with size 0 means the whole buffer. Size 0 at any other offset within the buffer is
    // taken literally and gives an empty range.
    if (offset == 0 && size == 0) size = static_cast<u32>(bytes_.size());
    // The sum is made in 64 bits, since offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
    // bits and pass the test.
    if (static_cast<u64>(offset) + size > bytes_.size()) return kInvalidCall;
    locked_ = true;
    *out = bytes_.data() + offset;
    return kOk;
  }
  Result Unlock() {
    if (!locked_) return kInvalidCall;
    locked_ = false;
    return kOk;
  }
  u32 Size() const { return static_cast<u32>(bytes_.size()); }

 private:
  std::vector<u8> bytes_;
  bool locked_ = false;
};

class FakeVertexBuffer : public VertexBuffer {
 public:
  FakeVertexBuffer(FakeDevice* device, u32 bytes, u32 fvf) : tag_(device, this), mem_(bytes), fvf_(fvf) {}
  u32 Size() const override { return mem_.Size(); }
  u32 Fvf() const override { return fvf_; }
  Result Lock(u32 offset, u32 size, void** out, u32 flags) override {
    Result r = tag_.device_->Enter("VertexBuffer::Lock", Fmt("%s, %u, %u, 0x%x", FakeDevice::Name(this).c_str(), offset, size, flags));
    return Failed(r) ? r : mem_.Lock(offset, size, out);
  }
  Result Unlock() override {
    tag_.device_->Enter("VertexBuffer::Unlock", FakeDevice::Name(this));
    return mem_.Unlock();
  }

 private:
  Tag tag_;
  FakeBufferMemory mem_;
  u32 fvf_;
};

class FakeIndexBuffer : public IndexBuffer {
 public:
  FakeIndexBuffer(FakeDevice* device, u32 bytes) : tag_(device, this), mem_(bytes) {}
  u32 Size() const override { return mem_.Size(); }
  Result Lock(u32 offset, u32 size, void** out, u32 flags) override {
    Result r = tag_.device_->Enter("IndexBuffer::Lock", Fmt("%s, %u, %u, 0x%x", FakeDevice::Name(this).c_str(), offset, size, flags));
    return Failed(r) ? r : mem_.Lock(offset, size, out);
  }
  Result Unlock() override {
    tag_.device_->Enter("IndexBuffer::Unlock", FakeDevice::Name(this));
    return mem_.Unlock();
  }

 private:
  Tag tag_;
  FakeBufferMemory mem_;
};

class FakeDeclaration : public VertexDeclaration {
 public:
  FakeDeclaration(FakeDevice* device, std::vector<VertexElement> e) : tag_(device, this), elements_(std::move(e)) {}
  const std::vector<VertexElement>& Elements() const override { return elements_; }

 private:
  Tag tag_;
  std::vector<VertexElement> elements_;
};

class FakeVertexShader : public VertexShader {
 public:
  explicit FakeVertexShader(FakeDevice* device) : tag_(device, this) {}

 private:
  Tag tag_;
};
class FakePixelShader : public PixelShader {
 public:
  explicit FakePixelShader(FakeDevice* device) : tag_(device, this) {}

 private:
  Tag tag_;
};

// An occlusion query that imitates a slow GPU by counting polls instead of time. Issue with the
// end flag arms it, and GetData then counts down before it reports the device's queryResult.
class FakeQuery : public Query {
 public:
  explicit FakeQuery(FakeDevice* device) : tag_(device, this) {}
  Result Issue(u32 flags) override {
    Result r = tag_.device_->Enter("Query::Issue", Fmt("%s, 0x%x", FakeDevice::Name(this).c_str(), flags));
    if (Failed(r)) return r;
    if (flags & kIssueEnd) {
      // The latency is copied here, so a test that changes queryLatency afterwards affects only
      // the next Issue. Issuing again restarts the countdown.
      wait_ = tag_.device_->queryLatency;
      issued_ = true;
    }
    return kOk;
  }
  Result GetData(void* data, u32 size, u32 flags) override {
    Result r = tag_.device_->Enter("Query::GetData", Fmt("%s, %u, 0x%x", FakeDevice::Name(this).c_str(), size, flags));
    if (Failed(r)) return r;
    // Polling before the first Issue with the end flag is an error, not a "not ready yet".
    if (!issued_) return kInvalidCall;
    // With queryLatency 2, the first two polls answer kFalse and the third gives the result. Later
    // polls keep succeeding until the query is issued again.
    if (wait_ > 0) {
      --wait_;
      return kFalse;
    }
    // The result is read at poll time, so a test may set queryResult after the Issue. A null
    // pointer or a size below 4 writes nothing but still returns kOk, which lets a caller ask only
    // whether the query is done.
    if (data && size >= 4) std::memcpy(data, &tag_.device_->queryResult, 4);
    return kOk;
  }

 private:
  Tag tag_;
  u32 wait_ = 0;
  bool issued_ = false;
};

}  // namespace

// ---------------------------------------------------------------- script
std::vector<std::string> FakeScript::CallsNamed(const std::string& name) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    // The "(" right after the name rules out longer names: "SetTexture" does not match
    // "SetTextureStageState(0, 1, 0x4)". The size test keeps the index inside the line.
    if (c.compare(0, name.size(), name) == 0 && c.size() > name.size() && c[name.size()] == '(') out.push_back(c);
  }
  return out;
}

std::vector<std::string> FakeScript::CallsOf(const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    for (const std::string& name : names) {
      if (c.compare(0, name.size(), name) == 0 && c.size() > name.size() && c[name.size()] == '(') {
        out.push_back(c);
        // Stops at the first match, so a line is listed once even if a name was given twice. The
        // outer loop runs over the log, so the result keeps call order, not the order of the
        // names.
        break;
      }
    }
  }
  return out;
}

Caps FakeDefaultCaps() {
  Caps c;
  c.maxTextureWidth = c.maxTextureHeight = 4096;
  c.maxSimultaneousTextures = 8;
  c.maxTextureBlendStages = 8;
  c.maxPrimitiveCount = 0xFFFFF;
  c.maxVertexIndex = 0xFFFFF;
  c.maxStreams = 16;
  c.maxStreamStride = 255;
  c.vertexShaderVersion = 0xFFFE0101;
  c.pixelShaderVersion = 0xFFFF0101;
  c.maxVertexShaderConst = 256;
  c.maxPointSize = 8192.0f;
  return c;
}

// ---------------------------------------------------------------- system
FakeSystem::FakeSystem() {
  FakeAdapter a;
  a.info.driver = "fake.drv";
  a.info.description = "Fake Device";
  a.info.driverVersion = 0x0006000E000A0000ull;
  a.info.vendorId = 0x10DE;
  a.info.deviceId = 0x0300;
  a.caps = FakeDefaultCaps();
  adapters.push_back(a);
}

u32 FakeSystem::GetAdapterCount() {
  script.calls.push_back("GetAdapterCount()");
  return static_cast<u32>(adapters.size());
}

Result FakeSystem::GetAdapterIdentifier(u32 adapter, AdapterInfo* out) {
  script.calls.push_back(Fmt("GetAdapterIdentifier(%u)", adapter));
  // A test makes this fail for one adapter through its identifierFails flag, while the adapter
  // still counts in GetAdapterCount.
  if (adapter >= adapters.size() || !out || adapters[adapter].identifierFails) return kInvalidCall;
  *out = adapters[adapter].info;
  return kOk;
}

Result FakeSystem::CheckDeviceFormat(u32 adapter, u32 displayFormat, u32 usage, u32 format) {
  script.calls.push_back(Fmt("CheckDeviceFormat(%u, %u, 0x%x, %u)", adapter, displayFormat, usage, format));
  if (adapter >= adapters.size()) return kInvalidCall;
  // An entry in this list rules the format out for every usage and display format, since neither
  // is looked at here.
  const auto& bad = adapters[adapter].unsupportedFormats;
  if (std::find(bad.begin(), bad.end(), format) != bad.end()) return kNotAvailable;
  // A unit size of 0 marks a format the helper does not know, which is reported as unavailable.
  return FormatUnitBytes(format) ? kOk : kNotAvailable;
}

Result FakeSystem::CreateDevice(u32 adapter, void*, u32 flags, PresentParams* params, Device** out) {
  script.calls.push_back(Fmt("CreateDevice(%u, 0x%x, %ux%u, %u, %s, 0x%x)", adapter, flags,
                             params ? params->backBufferWidth : 0, params ? params->backBufferHeight : 0,
                             params ? params->backBufferFormat : 0, params && params->windowed ? "windowed" : "fullscreen",
                             params ? params->presentationInterval : 0));
  auto it = script.failures.find("CreateDevice");
  // Repeats the failure handling of FakeDevice::Enter, because there is no device yet to call it
  // on. The log line is already written, so failed attempts can be counted.
  if (it != script.failures.end() && it->second.second > 0) {
    const Result r = it->second.first;
    if (--it->second.second == 0) script.failures.erase(it);
    return r;
  }
  if (adapter >= adapters.size() || !params || !out) return kInvalidCall;
  if (adapters[adapter].createFails) return kNotAvailable;
  // The device writes into this system's script, so system calls and device calls form one
  // sequence. The system must therefore outlive the device.
  auto* d = new FakeDevice(&script, adapters[adapter].caps, *params);
  // Kept so a test can reach the fake behind the Device it was given. The caller owns the object,
  // so this pointer dangles once the device is destroyed.
  lastDevice = d;
  *out = d;
  return kOk;
}

// ---------------------------------------------------------------- device
FakeDevice::FakeDevice() : caps(FakeDefaultCaps()), script_(&own_) {
  params.backBufferWidth = 640;
  params.backBufferHeight = 480;
  MakeTargets();
}

FakeDevice::FakeDevice(FakeScript* script, const Caps& c, const PresentParams& p)
    : caps(c), params(p), script_(script) {
  MakeTargets();
}

// The releases happen in the body, while script_ and liveResources still exist, because the
// surfaces' Tags update the count as they go.
FakeDevice::~FakeDevice() {
  if (backBuffer_) backBuffer_->Release();
  if (depth_) depth_->Release();
}

// Used at construction and again by Reset, so the targets get new numbers after each reset. An old
// target that a caller still references lives on, but is no longer what GetBackBuffer returns.
// Both targets count in liveResources, which therefore starts at 2.
void FakeDevice::MakeTargets() {
  if (backBuffer_) backBuffer_->Release();
  if (depth_) depth_->Release();
  // Each side falls back on its own: 800x0 gives 800x480. The stored params keep the 0.
  const u32 w = params.backBufferWidth ? params.backBufferWidth : 640;
  const u32 h = params.backBufferHeight ? params.backBufferHeight : 480;
  backBuffer_ = new FakeSurface(this, w, h, params.backBufferFormat, false);
  depth_ = new FakeSurface(this, w, h, kFmtD24S8, false);
  viewport_ = {0, 0, w, h, 0.0f, 1.0f};
}

std::string FakeDevice::Name(const void* resource) {
  if (!resource) return "null";
  auto it = Registry().find(resource);
  // "?" marks an address that is not registered, such as a destroyed resource or an object not
  // made by these fakes.
  return it == Registry().end() ? "?" : Fmt("#%u", it->second);
}

// The single gate for logging and injected failures. The line is written first, so a failing call
// is logged too. The key is the exact call name, with the class for resource methods, as in
// "Texture::LockRect".
Result FakeDevice::Enter(const std::string& call, const std::string& args) {
  script_->calls.push_back(call + "(" + args + ")");
  auto it = script_->failures.find(call);
  // A count of 0 is treated as no failure; without this test the decrement below would wrap to a
  // huge number.
  if (it == script_->failures.end() || it->second.second == 0) return kOk;
  const Result r = it->second.first;
  // The result was copied out above because the erase invalidates the iterator. With times = 2,
  // two calls fail, the entry goes away, and the third call succeeds.
  if (--it->second.second == 0) script_->failures.erase(it);
  return r;
}

Result FakeDevice::GetDeviceCaps(Caps* out) {
  Result r = Enter("GetDeviceCaps", "");
  if (Failed(r)) return r;
  if (!out) return kInvalidCall;
  *out = caps;
  return kOk;
}

Result FakeDevice::TestCooperativeLevel() {
  Result r = Enter("TestCooperativeLevel", "");
  // An injected failure takes precedence over the level the test has set.
  return Failed(r) ? r : cooperativeLevel;
}

Result FakeDevice::Reset(PresentParams* p) {
  Result r = Enter("Reset", p ? Fmt("%ux%u, %u, %s, 0x%x", p->backBufferWidth, p->backBufferHeight, p->backBufferFormat,
                                    p->windowed ? "windowed" : "fullscreen", p->presentationInterval)
                              : "null");
  if (Failed(r)) return r;
  if (!p) return kInvalidCall;
  // The params must be stored first, since MakeTargets reads the size and format from them. A
  // failed Reset returns before this, leaving the params, targets and cooperative level as they
  // were.
  params = *p;
  MakeTargets();
  cooperativeLevel = kOk;
  return kOk;
}

Result FakeDevice::BeginScene() { return Enter("BeginScene", ""); }
Result FakeDevice::EndScene() { return Enter("EndScene", ""); }
Result FakeDevice::Present() {
  Result r = Enter("Present", "");
  if (Failed(r)) return r;
  // Any level other than kOk is reported as lost here, including kDeviceNotReset; only
  // TestCooperativeLevel tells them apart.
  return cooperativeLevel == kOk ? kOk : kDeviceLost;
}

Result FakeDevice::Clear(u32 rectCount, const Rect* rects, u32 flags, u32 color, float z, u32 stencil) {
  (void)rects;
  Result r = Enter("Clear", Fmt("%u, 0x%x, 0x%08X, %g, %u", rectCount, flags, color, z, stencil));
  if (Failed(r)) return r;
  // Only clears of the whole target are accepted. No pixels are changed.
  return rectCount == 0 ? kOk : kInvalidCall;
}

Result FakeDevice::SetViewport(const Viewport& v) {
  Result r = Enter("SetViewport", Fmt("%u, %u, %u, %u, %g, %g", v.x, v.y, v.width, v.height, v.minZ, v.maxZ));
  if (Failed(r)) return r;
  viewport_ = v;
  return kOk;
}

Result FakeDevice::GetViewport(Viewport* out) {
  // Answered without a log line, like GetRenderState, so reading state back does not disturb the
  // sequence a test compares.
  if (!out) return kInvalidCall;
  *out = viewport_;
  return kOk;
}

Result FakeDevice::SetGammaRamp(u32 swapChain, u32 flags, const GammaRamp& ramp) {
  // Three samples of the red channel stand for the whole ramp in the log; green and blue do not
  // appear.
  return Enter("SetGammaRamp", Fmt("%u, %u, %u, %u, %u", swapChain, flags, ramp.red[1], ramp.red[128], ramp.red[255]));
}

Result FakeDevice::GetBackBuffer(u32 swapChain, u32 index, Surface** out) {
  Result r = Enter("GetBackBuffer", Fmt("%u, %u", swapChain, index));
  if (Failed(r)) return r;
  if (!out || swapChain != 0 || index != 0) return kInvalidCall;
  // The caller receives a reference of its own and must release it.
  backBuffer_->AddRef();
  *out = backBuffer_;
  return kOk;
}

Result FakeDevice::GetDepthStencilSurface(Surface** out) {
  Result r = Enter("GetDepthStencilSurface", "");
  if (Failed(r)) return r;
  if (!out) return kInvalidCall;
  depth_->AddRef();
  *out = depth_;
  return kOk;
}

Result FakeDevice::SetRenderTarget(u32 index, Surface* target) {
  Result r = Enter("SetRenderTarget", Fmt("%u, %s", index, Name(target).c_str()));
  if (Failed(r)) return r;
  // Target 0 cannot be removed, but null is accepted for the other indices. The target is only
  // logged, not remembered.
  return (index == 0 && !target) ? kInvalidCall : kOk;
}

Result FakeDevice::SetDepthStencilSurface(Surface* depth) {
  return Enter("SetDepthStencilSurface", Name(depth));
}

Result FakeDevice::CreateRenderTarget(u32 width, u32 height, u32 format, u32 multiSample, u32 quality, bool lockable,
                                      Surface** out) {
  Result r = Enter("CreateRenderTarget", Fmt("%u, %u, %u, %u, %u, %d", width, height, format, multiSample, quality, lockable));
  if (Failed(r)) return r;
  if (!out || !width || !height || !FormatUnitBytes(format)) return kInvalidCall;
  *out = new FakeSurface(this, width, height, format, lockable);
  return kOk;
}

Result FakeDevice::CreateOffscreenPlainSurface(u32 width, u32 height, u32 format, u32 pool, Surface** out) {
  Result r = Enter("CreateOffscreenPlainSurface", Fmt("%u, %u, %u, %u", width, height, format, pool));
  if (Failed(r)) return r;
  if (!out || !width || !height || !FormatUnitBytes(format)) return kInvalidCall;
  *out = new FakeSurface(this, width, height, format, pool != kPoolDefault);
  return kOk;
}

Result FakeDevice::StretchRect(Surface* src, const Rect* srcRect, Surface* dst, const Rect* dstRect, u32 filter) {
  Result r = Enter("StretchRect", Fmt("%s, %s, %s, %s, %u", Name(src).c_str(), RectText(srcRect).c_str(), Name(dst).c_str(),
                                      RectText(dstRect).c_str(), filter));
  if (Failed(r)) return r;
  return (src && dst) ? kOk : kInvalidCall;
}

Result FakeDevice::GetFrontBufferData(u32 swapChain, Surface* dst) {
  Result r = Enter("GetFrontBufferData", Fmt("%u, %s", swapChain, Name(dst).c_str()));
  if (Failed(r)) return r;
  return dst ? kOk : kInvalidCall;
}

Result FakeDevice::CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, Texture** out) {
  Result r = Enter("CreateTexture", Fmt("%u, %u, %u, 0x%x, %u, %u", width, height, levels, usage, format, pool));
  if (Failed(r)) return r;
  if (!out || !width || !height || !FormatUnitBytes(format) || width > caps.maxTextureWidth ||
      height > caps.maxTextureHeight)
    return kInvalidCall;
  // Counts the full chain down to 1x1, following the larger side. For 256x64 the loop runs 8
  // times, giving 9 levels; a request for 0 or for 20 levels then becomes 9.
  u32 full = 1;
  for (u32 w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
  if (levels == 0 || levels > full) levels = full;
  *out = new FakeTexture(this, width, height, levels, usage, format, pool);
  return kOk;
}

Result FakeDevice::UpdateTexture(Texture* src, Texture* dst) {
  Result r = Enter("UpdateTexture", Fmt("%s, %s", Name(src).c_str(), Name(dst).c_str()));
  if (Failed(r)) return r;
  // The casts give null for a null argument as well as for a texture of another class, so one test
  // below covers both.
  auto* s = dynamic_cast<FakeTexture*>(src);
  auto* d = dynamic_cast<FakeTexture*>(dst);
  if (!s || !d || s->Format() != d->Format() || s->Levels() != d->Levels() || s->Width(0) != d->Width(0) ||
      s->Height(0) != d->Height(0) || s->Pool() != kPoolSystemMem || d->Pool() != kPoolDefault)
    return kInvalidCall;
  // Format, size and level count match at this point, so the byte vectors have equal lengths and
  // each level keeps its pitch and rows. All levels are copied in full.
  for (u32 i = 0; i < s->Levels(); ++i) d->levels_[i].bytes = s->levels_[i].bytes;
  return kOk;
}

Result FakeDevice::SetTexture(u32 stage, Texture* texture) {
  Result r = Enter("SetTexture", Fmt("%u, %s", stage, Name(texture).c_str()));
  if (Failed(r)) return r;
  if (stage >= kMaxStages) return kInvalidCall;
  // Stored without taking a reference, so the slot does not keep the texture alive. A failed call
  // leaves the former binding in place.
  textures[stage] = texture;
  return kOk;
}

Result FakeDevice::CreateVertexBuffer(u32 bytes, u32 usage, u32 fvf, u32 pool, VertexBuffer** out) {
  Result r = Enter("CreateVertexBuffer", Fmt("%u, 0x%x, 0x%x, %u", bytes, usage, fvf, pool));
  if (Failed(r)) return r;
  if (!out || bytes == 0) return kInvalidCall;
  *out = new FakeVertexBuffer(this, bytes, fvf);
  return kOk;
}

Result FakeDevice::CreateIndexBuffer(u32 bytes, u32 usage, u32 format, u32 pool, IndexBuffer** out) {
  Result r = Enter("CreateIndexBuffer", Fmt("%u, 0x%x, %u, %u", bytes, usage, format, pool));
  if (Failed(r)) return r;
  // Only 16-bit indices are accepted.
  if (!out || bytes == 0 || format != kFmtIndex16) return kInvalidCall;
  *out = new FakeIndexBuffer(this, bytes);
  return kOk;
}

Result FakeDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
  std::vector<VertexElement> list;
  std::string args;
  // Reads up to the end marker, an element with stream 0xFF, which is neither logged nor stored.
  // The limit of 64 stops the scan when no marker is found. This runs before Enter so that the log
  // shows the elements even when the call fails.
  for (u32 i = 0; elements && i < 64 && elements[i].stream != 0xFF; ++i) {
    list.push_back(elements[i]);
    args += Fmt("%s{%u %u %u %u %u}", i ? " " : "", elements[i].stream, elements[i].offset, elements[i].type,
                elements[i].usage, elements[i].usageIndex);
  }
  Result r = Enter("CreateVertexDeclaration", args);
  if (Failed(r)) return r;
  if (!out || !elements) return kInvalidCall;
  *out = new FakeDeclaration(this, std::move(list));
  return kOk;
}

Result FakeDevice::SetVertexDeclaration(VertexDeclaration* declaration) {
  return Enter("SetVertexDeclaration", Name(declaration));
}
Result FakeDevice::SetFVF(u32 fvf) { return Enter("SetFVF", Fmt("0x%x", fvf)); }
Result FakeDevice::SetStreamSource(u32 stream, VertexBuffer* buffer, u32 offset, u32 stride) {
  Result r = Enter("SetStreamSource", Fmt("%u, %s, %u, %u", stream, Name(buffer).c_str(), offset, stride));
  if (Failed(r)) return r;
  return stream < kMaxStreams ? kOk : kInvalidCall;
}
Result FakeDevice::SetIndices(IndexBuffer* buffer) { return Enter("SetIndices", Name(buffer)); }
Result FakeDevice::DrawPrimitive(u32 type, u32 startVertex, u32 primitiveCount) {
  return Enter("DrawPrimitive", Fmt("%u, %u, %u", type, startVertex, primitiveCount));
}
Result FakeDevice::DrawIndexedPrimitive(u32 type, i32 baseVertex, u32 minIndex, u32 vertexCount, u32 startIndex,
                                        u32 primitiveCount) {
  return Enter("DrawIndexedPrimitive",
               Fmt("%u, %d, %u, %u, %u, %u", type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
}

Result FakeDevice::SetRenderState(u32 state, u32 value) {
  Result r = Enter("SetRenderState", Fmt("%u, 0x%x", state, value));
  if (Failed(r)) return r;
  // The state number indexes the array below, so it has to be checked before the write; the
  // refused call is in the log already.
  if (state >= kRenderStateCount) return kInvalidCall;
  renderStates[state] = value;
  return kOk;
}
Result FakeDevice::GetRenderState(u32 state, u32* out) {
  if (state >= kRenderStateCount || !out) return kInvalidCall;
  *out = renderStates[state];
  return kOk;
}
Result FakeDevice::SetTextureStageState(u32 stage, u32 state, u32 value) {
  Result r = Enter("SetTextureStageState", Fmt("%u, %u, 0x%x", stage, state, value));
  if (Failed(r)) return r;
  if (stage >= kMaxStages || state >= kStageStateCount) return kInvalidCall;
  stageStates[stage][state] = value;
  return kOk;
}
Result FakeDevice::SetSamplerState(u32 sampler, u32 state, u32 value) {
  Result r = Enter("SetSamplerState", Fmt("%u, %u, 0x%x", sampler, state, value));
  if (Failed(r)) return r;
  if (sampler >= kMaxStages || state >= kSamplerStateCount) return kInvalidCall;
  samplerStates[sampler][state] = value;
  return kOk;
}

Result FakeDevice::CreateVertexShader(ShaderCode* code, VertexShader** out) {
  Result r = Enter("CreateVertexShader", Name(code));
  if (Failed(r)) return r;
  // The code must be of the matching kind: pixel shader code is refused here, and anything else is
  // refused by CreatePixelShader.
  if (!out || !code || code->IsPixelShader()) return kInvalidCall;
  *out = new FakeVertexShader(this);
  return kOk;
}
Result FakeDevice::CreatePixelShader(ShaderCode* code, PixelShader** out) {
  Result r = Enter("CreatePixelShader", Name(code));
  if (Failed(r)) return r;
  if (!out || !code || !code->IsPixelShader()) return kInvalidCall;
  *out = new FakePixelShader(this);
  return kOk;
}
Result FakeDevice::SetVertexShader(VertexShader* shader) {
  Result r = Enter("SetVertexShader", Name(shader));
  // The binding changes only on success. Null is accepted and clears it, and no reference is
  // taken.
  if (!Failed(r)) vertexShader = shader;
  return r;
}
Result FakeDevice::SetPixelShader(PixelShader* shader) {
  Result r = Enter("SetPixelShader", Name(shader));
  if (!Failed(r)) pixelShader = shader;
  return r;
}

Result FakeDevice::SetVertexShaderConstantF(u32 start, const float* values, u32 count) {
  std::string args = Fmt("%u, %u", start, count);
  // Logs at most 16 floats, which is four registers, to keep lines short. The first value follows
  // a comma and the rest follow spaces, so register 4 set to 1 0 0 0 reads "4, 1, 1 0 0 0".
  for (u32 i = 0; values && i < count * 4 && i < 16; ++i) args += Fmt(i ? " %g" : ", %g", values[i]);
  Result r = Enter("SetVertexShaderConstantF", args);
  if (Failed(r)) return r;
  // The 64-bit sum keeps a large start from wrapping past the limit, which protects the copy
  // below.
  if (!values || static_cast<u64>(start) + count > kVertexConstants) return kInvalidCall;
  // One register is four floats of 4 bytes, hence 16 bytes for each count.
  std::memcpy(vsConstants[start], values, static_cast<size_t>(count) * 16);
  return kOk;
}
Result FakeDevice::SetPixelShaderConstantF(u32 start, const float* values, u32 count) {
  std::string args = Fmt("%u, %u", start, count);
  for (u32 i = 0; values && i < count * 4 && i < 16; ++i) args += Fmt(i ? " %g" : ", %g", values[i]);
  Result r = Enter("SetPixelShaderConstantF", args);
  if (Failed(r)) return r;
  if (!values || static_cast<u64>(start) + count > kPixelConstants) return kInvalidCall;
  std::memcpy(psConstants[start], values, static_cast<size_t>(count) * 16);
  return kOk;
}

Result FakeDevice::CreateQuery(u32 type, Query** out) {
  // The query has no number yet, so the log records only whether the caller passed an output
  // pointer.
  Result r = Enter("CreateQuery", Fmt("%u, %s", type, out ? "out" : "null"));
  if (Failed(r)) return r;
  if (type != kQueryOcclusion) return kNotAvailable;
  // A null output is allowed and creates nothing, so a caller can ask whether occlusion queries
  // are supported.
  if (out) *out = new FakeQuery(this);
  return kOk;
}

Result FakeDevice::AssembleShader(const char* text, u32 length, ShaderCode** out, std::string* errors) {
  // Stops at length or at the first zero byte, whichever comes first, so the text needs no
  // terminator.
  std::string source = text ? std::string(text, strnlen(text, length)) : std::string();
  // The source is joined directly rather than passed through Fmt, whose buffer would cut a long
  // shader.
  Result r = Enter("AssembleShader", "\"" + source + "\"");
  if (Failed(r)) {
    // The message is written only for an injected failure; a bad argument below leaves errors
    // alone.
    if (errors) *errors = "injected failure";
    return r;
  }
  if (!out || !text) return kInvalidCall;
  auto* code = new ShaderCode(std::move(source));
  // Shader code carries no Tag, so it is numbered by hand. This lets the create calls log it as
  // "#N", but it does not count in liveResources.
  Registry()[code] = NewId();
  *out = code;
  return kOk;
}

}  // namespace gpu
