/*
 * Connects the menu library to the engine: menu files come from the data pack or the disk,
 * materials hold renderer textures, image widgets become textured quads, and texts and button
 * labels take their strings from the local settings. While a document is read, the load visitor
 * pairs each text or button with the name of its element and fills in the strings once the
 * enclosing area or page has been read. Drawing passes through the host driver table, and page
 * units are scaled to the back buffer anew on each draw. A texture is obtained from the texture
 * manager and must go back to it, so materials change textures only through release and lookup.
 */
#include "menu/mnu/mnu_vexa.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "app/app.h"
#include "base/datapack/pc_pack_file.h"
#include "base/log/log.h"
#include "engine/eng/eng.h"
#include "frontend/menu/pc_menu_manager.h"
#include "frontend/settings/settings.h"
#include "gfx/pcrender/pc_graphics.h"
#include "gfx/pcrender/pc_render.h"
#include "gfx/pcrender/pc_texture_mgr.h"
#include "menu/mnu/fnt_vexa.h"
#include "menu/mnu/mnu_button.h"
#include "menu/mnu/mnu_page.h"
#include "menu/mnu/mnu_text.h"
#include "platform/crt.h"
#include "platform/path.h"

// The page scale and the image drawing call through this table each time, so a replaced entry
// takes effect at the next draw.
MNU_tdst_HostDriver MNU_gst_HostDriver = {&Xbox_DrawRotatedRectangle, &Xbox_GetBackBufferWidth,
                                          &Xbox_GetBackBufferHeight};

// The axes are scaled separately: a 640 by 480 page on a 1280 by 720 back buffer gives 2.0 and
// 1.5. On false neither output is written, so callers must test the result before using them.
bool MNU_GetPageScale(float* pScaleX, float* pScaleY) {
  if (MNU_gwPageWidth <= 0 || MNU_gwPageHeight <= 0) return false;
  *pScaleX = static_cast<float>(MNU_gst_HostDriver.pfnGetScreenWidth()) / static_cast<float>(MNU_gwPageWidth);
  *pScaleY = static_cast<float>(MNU_gst_HostDriver.pfnGetScreenHeight()) / static_cast<float>(MNU_gwPageHeight);
  return true;
}

namespace {

// The data pack's name of a path: lower case, forward slashes.
std::string PackName(std::string path) {
  // "Menu\Main.XML" becomes "menu/main.xml". The cast to unsigned char keeps bytes above 127 from
  // reaching the conversion as negative numbers.
  for (char& c : path) {
    c = c == '\\' ? '/' : static_cast<char>(plat::ToLowerLatin1(static_cast<unsigned char>(c)));
  }
  return path;
}

// The whole entry, or false when there is no pack or it lacks the entry.
bool ReadFromPack(const std::string& path, std::vector<u8>* data) {
  PCPackFile* pack = APP_GetDataPack();
  if (pack == nullptr) return false;
  PCPackFileData* entry = pack->ReadFile(PackName(path).c_str());
  if (entry == nullptr) return false;
  // The bytes are copied, replacing what the vector held, because the entry is released on the
  // next line.
  data->assign(entry->data, entry->data + entry->size);
  entry->Release();
  return true;
}

// One byte becomes one character of the same value. Without the unsigned cast a byte such as 0xE9
// could be sign-extended instead of giving 233. The text must not be null.
MNU_CString Widen(const char* text) {
  MNU_CString out;
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

bool MNU_ReadMenuFile(const std::string& path, const char* szOwner, const char* szKind, std::vector<u8>* pData) {
  // Only the pack lookup uses the shortened path; the disk and the log lines get the path as
  // passed. A pack entry counts as found even with no bytes, since the check for emptiness covers
  // only the disk.
  std::string cut = path.substr(0, MNU_CMaterialVexa::MAX_PATH_LENGTH);
  if (ReadFromPack(cut, pData)) return true;
  FILE* f = std::fopen(plat::ResolvePath(path).c_str(), "rb");
  if (f == nullptr) {
    LOG_Printf("[Error] %s::LoadFileFromDisk() - %s file '%s' was not found\n", szOwner, szKind, path.c_str());
    return false;
  }
  // The loop below appends, so anything the caller left in the vector would otherwise stay in
  // front of the file.
  pData->clear();
  u8 chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) pData->insert(pData->end(), chunk, chunk + n);
  std::fclose(f);
  if (pData->empty()) {
    LOG_Printf("[Error] %s::LoadFileFromDisk() - %s file '%s' is empty\n", szOwner, szKind, path.c_str());
    return false;
  }
  return true;
}

// --- material ---------------------------------------------------------------

MNU_CMaterialVexa::~MNU_CMaterialVexa() { ReleaseTexture(); }

// Clearing the pointer makes a second call do nothing, so a texture is handed back once even when
// the destructor follows.
void MNU_CMaterialVexa::ReleaseTexture() {
  if (m_pTexture != nullptr) PCTextureMgr::Get().ReleaseTexture(m_pTexture);
  m_pTexture = nullptr;
}

void MNU_CMaterialVexa::LoadTexture(MNU_CPackage*, const char* szRoot, const char* szFile) {
  // Root and file are joined with no separator between them, and a null counts as empty. A failed
  // load is only logged: the material stays without a texture and images using it draw nothing.
  m_Path = std::string(szRoot != nullptr ? szRoot : "") + (szFile != nullptr ? szFile : "");
  if (m_Path.size() > MAX_PATH_LENGTH) m_Path.resize(MAX_PATH_LENGTH);
  if (!LoadTextureFile(szFile != nullptr ? szFile : "")) {
    LOG_Printf("[Error] MNU_CMaterialVexa::LoadTexture() - Unable to load '%s'\n", m_Path.c_str());
  }
}

// The manager is asked for the bare file name, while the bytes are read from m_Path, so m_Path
// must be set first, as LoadTexture does. The old texture is given up before the lookup, so a
// failure leaves the material with none.
bool MNU_CMaterialVexa::LoadTextureFile(const char* szFile) {
  ReleaseTexture();
  PCTextureMgr& mgr = PCTextureMgr::Get();
  m_pTexture = mgr.FindTexture(szFile);
  if (m_pTexture != nullptr) return true;
  std::vector<u8> data;
  if (!MNU_ReadMenuFile(m_Path, "MNU_CMaterialVexa", "Texture", &data)) return false;
  m_pTexture = mgr.CreateTextureFromMemory(szFile, data.data(), static_cast<u32>(data.size()), 2);
  return m_pTexture != nullptr;
}

void MNU_CMaterialVexa::SetDefault(MNU_CMaterial* pNewDefault, MNU_CMaterial* pPreviousDefault) {
  // Materials that showed the previous default's texture give it back; the
  // previous default itself keeps its own.
  auto* previous = dynamic_cast<MNU_CMaterialVexa*>(pPreviousDefault);
  // With A the previous default, B the new one and C showing A's texture, C releases it here and
  // takes B's below, while A and B keep theirs. A material with a different texture of its own
  // passes through unchanged.
  if (previous != nullptr && this != pNewDefault && this != previous && m_pTexture != nullptr &&
      m_pTexture == previous->m_pTexture) {
    ReleaseTexture();
  }
  auto* next = dynamic_cast<MNU_CMaterialVexa*>(pNewDefault);
  if (m_pTexture == nullptr && next != nullptr && next->m_pTexture != nullptr) {
    // The texture is looked up again rather than its pointer copied, so that this material's later
    // release is matched by a request of its own.
    m_pTexture = PCTextureMgr::Get().FindTexture(next->m_pTexture->m_Name.c_str());
  }
}

void MNU_CMaterialVexa::GetSize(i16* pWidth, i16* pHeight) {
  *pWidth = m_pTexture != nullptr ? static_cast<i16>(m_pTexture->m_Width) : 0;
  *pHeight = m_pTexture != nullptr ? static_cast<i16>(m_pTexture->m_Height) : 0;
}

// --- image ------------------------------------------------------------------

void MNU_CImageVexa::SetRect(float x, float y, float width, float height) {
  m_fX = x;
  m_fY = y;
  m_fWidth = width;
  m_fHeight = height;
  // From here on Draw ignores the rectangle of the property; colours, rotation and texture offsets
  // still come from it.
  m_bExplicitRect = 1;
}

void MNU_CImageVexa::Draw() {
  // An override material replaces the widget's own for the whole draw, including its blend and
  // texture coordinates.
  MNU_CMaterial* material = MNU_gpMaterialOverride != nullptr ? MNU_gpMaterialOverride : m_pMaterial;
  auto* m = dynamic_cast<MNU_CMaterialVexa*>(material);
  if (m == nullptr || m->GetTexture() == nullptr) return;
  MNU_CImageProperty state;
  MNU_CDisplayStack::Get().Apply(&state, *m_pProperty);
  // Indexed by the material's blend operation: 1 gives mode 4, 2 gives mode 1 and the other
  // entries give 0. An operation outside 0 to 5 falls back to mode 4.
  static const u32 kBlend[6] = {0, 4, 1, 0, 0, 0};
  const i32 op = m->GetBlendOp();
  const u32 blend = op >= 0 && op < 6 ? kBlend[op] : 4;
  // The offset moves both edges and the tiling stretches only the extent: U 0.25, offset 0.5,
  // width 0.25 and tiling 2 run from 0.75 to 1.25.
  const float u0 = m->GetU() + state.m_fOffsetU;
  const float v0 = m->GetV() + state.m_fOffsetV;
  const float u1 = u0 + m->GetWidthU() * state.m_fTilingU;
  const float v1 = v0 + m->GetHeightV() * state.m_fTilingV;
  float sx = 0.0f, sy = 0.0f;
  if (!MNU_GetPageScale(&sx, &sy)) return;
  float left, top, right, bottom;
  if (m_bExplicitRect) {
    left = m_fX;
    top = m_fY;
    right = m_fX + m_fWidth;
    bottom = m_fY + m_fHeight;
  } else {
    left = state.m_Rect.left;
    top = state.m_Rect.top;
    right = state.m_Rect.right;
    bottom = state.m_Rect.bottom;
  }
  // Rounding outwards keeps partly covered pixels: at scale 2, edges 10.3 and 20.2 become 20.6 and
  // 40.4, then 20 and 41, and after the half-pixel shift 19.5 and 40.5.
  const float x1 = std::floor(left * sx) - 0.5f, y1 = std::floor(top * sy) - 0.5f;
  const float x2 = std::ceil(right * sx) - 0.5f, y2 = std::ceil(bottom * sy) - 0.5f;
  // The rotation is kept in degrees and the factor is pi / 180, so 90 becomes about 1.5708
  // radians.
  MNU_gst_HostDriver.pfnDrawRotatedRectangle(x1, y1, x2, y2, u0, v0, u1, v1, state.m_Colors[0], state.m_Colors[1],
                                             state.m_Colors[2], state.m_Colors[3],
                                             state.GetRotation() * 0.017453292f, blend,
                                             m->GetTexture()->m_pTexture);
}

// --- load visitor -----------------------------------------------------------

bool MNU_CLoadVisitorVexa::Open(const char* szPath) {
  if (szPath == nullptr) return false;
  std::string path = m_RootPath;
  if (szPath[0] != '\\') path += '\\';
  path += szPath;
  if (path.size() > MAX_PATH_LENGTH) path.resize(MAX_PATH_LENGTH);
  std::vector<u8> data;
  // The base class gets the path as it came in, not the joined one, because it works below the
  // root folder itself.
  if (!ReadFromPack(path, &data)) return MNU_CLoadVisitor::Open(szPath);
  // The parser is given no length, so the data needs a closing zero.
  data.push_back(0);
  return m_xml.Parse(reinterpret_cast<const char*>(data.data()));
}

// The widget does not know its element's name, so it is only remembered here until VisitElement
// can pair the two. Clearing the other pointer leaves at most one pending.
void MNU_CLoadVisitorVexa::VisitText(MNU_CText* pWidget) {
  MNU_CLoadVisitor::VisitText(pWidget);
  m_pCurrentText = pWidget;
  m_pCurrentButton = nullptr;
}

void MNU_CLoadVisitorVexa::VisitButtonInstance(MNU_CButtonInstance* pWidget) {
  MNU_CLoadVisitor::VisitButtonInstance(pWidget);
  m_pCurrentButton = pWidget;
  m_pCurrentText = nullptr;
}

void MNU_CLoadVisitorVexa::VisitElement(MNU_CElement* pElement) {
  // The base call must come first: reading the element's children is what sets the pending widget.
  // Both pointers are cleared at the end so that the next element cannot inherit it.
  MNU_CLoadVisitor::VisitElement(pElement);
  if (m_pCurrentText != nullptr) {
    m_Texts.emplace_back(m_pCurrentText, pElement->GetName());
  } else if (m_pCurrentButton != nullptr) {
    m_Labels.emplace_back(m_pCurrentButton, pElement->GetName());
  }
  m_pCurrentText = nullptr;
  m_pCurrentButton = nullptr;
}

void MNU_CLoadVisitorVexa::VisitArea(MNU_CArea* pArea) {
  MNU_CLoadVisitor::VisitArea(pArea);
  // For an area of another type the collected pairs stay queued until a later section takes them.
  if (pArea != nullptr && pArea->GetType() == MNU_AREA) ApplyTexts(pArea->GetName());
}

void MNU_CLoadVisitorVexa::VisitPage(MNU_CPage* pPage) {
  MNU_CLoadVisitor::VisitPage(pPage);
  if (pPage == nullptr) return;
  // The strings are in place before the handlers are attached.
  ApplyTexts(pPage->GetName());
  if (PCMenu_gp_Manager != nullptr) PCMenu_gp_Manager->AttachHandlers(pPage);
}

// For a page "Options", an element "Title" gets the text of section "Options", key "Title".
// Without settings or without a text it gets a single blank. Emptying the lists keeps the next
// section from overwriting these widgets.
void MNU_CLoadVisitorVexa::ApplyTexts(const char* szSection) {
  auto text = [szSection](const std::string& key) {
    const char* t = APP_gp_LocalSettings != nullptr ? APP_gp_LocalSettings->GetText(szSection, key.c_str()) : " ";
    return Widen(t != nullptr ? t : " ");
  };
  for (auto& [widget, name] : m_Texts) widget->m_String = text(name);
  for (auto& [widget, name] : m_Labels) widget->m_Label = text(name);
  m_Texts.clear();
  m_Labels.clear();
}

// --- factories --------------------------------------------------------------

MNU_CImage* MNU_CWidgetFactoryVexa::CreateImage() { return new MNU_CImageVexa; }
// Texts and placeholders use the library's own classes; only images and materials need engine
// versions.
MNU_CText* MNU_CWidgetFactoryVexa::CreateText() { return new MNU_CText; }
MNU_CPlaceholder* MNU_CWidgetFactoryVexa::CreatePlaceholder() { return new MNU_CPlaceholder; }
MNU_CMaterial* MNU_CWidgetFactoryVexa::CreateMaterial() { return new MNU_CMaterialVexa; }

// The visitor is newly allocated and passes to the caller.
MNU_CLoadVisitor* MNU_CVisitorFactoryVexa::CreateLoadVisitor(MNU_CPackage* pPackage, const char* szRootPath,
                                                             const MNU_CPackageList& packages) {
  return new MNU_CLoadVisitorVexa(pPackage, szRootPath, packages);
}

// A kind other than these two yields null, which the caller must expect.
FNT_CFont* FNT_CFontFactoryVexa::CreateFont(i32 eKind) {
  switch (eKind) {
    case FNT_PIXMAP: return new FNT_CPixmapFontVexa;
    case FNT_EXTERNAL: return new FNT_CExternalFont;
    default: return nullptr;
  }
}
