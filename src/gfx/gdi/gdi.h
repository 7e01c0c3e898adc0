// The display context (display data) of a window and its driver table.
//
// Every device operation of the graphics core goes through the 24 entries of
// the driver table, which the platform renderer fills; the device-independent
// code never names the device. The routines here make the record current
// (GDI_gpst_CurrentDisplayData) before they call into the driver.
#pragma once
#include "base/math/math.h"
#include "gfx/cam/camera.h"
#include "gfx/light/light.h"
#include "platform/types.h"

namespace plat {
struct Window;
}
struct WOR_tdst_World;
struct OBJ_tdst_GameObject;
struct GDI_tdst_DisplayData;
struct TEX_tdst_Texture;
struct GRO_tdst_Object;
struct TEX_tdst_FileInfo;
struct TEX_tdst_Palette;

// Fog of a context (worlds keep tables of the same record).
struct GDI_tdst_Fog {
  u8 uc_Unused;
  u8 uc_Flags;  // bit 0: fog on
  u16 uw_Unused;
  float f_Start;
  float f_End;
  u32 ul_Color;  // 0xAABBGGRR
  float f_Density;
};
static_assert(sizeof(GDI_tdst_Fog) == 20);

// How textures are converted and stored.
struct GDI_tdst_TexSettings {
  u32 ul_Flags;
};
static_assert(sizeof(GDI_tdst_TexSettings) == 4);
constexpr u32 GDI_Cul_TexSettingsAtCreation = 0x0090710D;

// The 24 driver entries, in table order. Element, UV array and sprite list
// are records of the object renderers that the driver reads as they give them.
struct GDI_tdst_DriverInterface {
  void* (*CreateDeviceData)(GDI_tdst_DisplayData* dd);
  void (*DestroyDeviceData)(void* deviceData);
  i32 (*Init)(plat::Window* window, GDI_tdst_DisplayData* dd);
  i32 (*Close)(GDI_tdst_DisplayData* dd);
  void* (*Reattach)(plat::Window* window, GDI_tdst_DisplayData* dd);
  i32 (*Clear)(u32 mode, u32 color);
  i32 (*DrawRectangle)(float x, float y, float width, float height, u32 color, u32 blendMode);
  void (*Flip)();
  i32 (*SetMatrix)(const MATH_tdst_Matrix* matrix);
  void (*SetCamera)(CAM_tdst_Camera* camera);
  i32 (*DrawElement)(const void* element, const MATH_tdst_Vector* points, const void* uvs, u32 pointCount);
  u32 (*Request)(u32 id, uintptr_t argument);
  void (*SetDrawMode)(i16 texture, u32 flags, u32 color);
  i32 (*DrawSprites)(const void* spriteList, const MATH_tdst_Vector* points);
  i32 (*InitTextureManager)(GDI_tdst_DisplayData* dd, u32 textureCapacity, u32 paletteCapacity);
  i32 (*LoadTexture)(GDI_tdst_DisplayData* dd, TEX_tdst_Texture* texture, TEX_tdst_FileInfo* info, i16 slot);
  i32 (*LoadTextureAlt)(GDI_tdst_DisplayData* dd, TEX_tdst_Texture* texture, TEX_tdst_FileInfo* info, i16 slot);
  i32 (*LoadPalette)(GDI_tdst_DisplayData* dd, TEX_tdst_Palette* palette, i16 slot);
  i32 (*SetTexturePalette)(GDI_tdst_DisplayData* dd, i16 texture, i16 baseTexture, i16 palette, i16 source);
  void (*Reserved19)();
  i32 (*UnloadTexture)(GDI_tdst_DisplayData* dd, i16 slot);
  i32 (*UnloadPalette)(GDI_tdst_DisplayData* dd, i16 slot);
  void (*SetRenderTarget)(i32 target, i32 flag);
  i32 (*SetMatrix2)(const MATH_tdst_Matrix* matrix);
};
static_assert(sizeof(GDI_tdst_DriverInterface) == 24 * sizeof(void*));

// Request ids.
constexpr u32 GDI_Cul_Request_SetFog = 1;
constexpr u32 GDI_Cul_Request_ProceduralPixels = 12;
constexpr u32 GDI_Cul_Request_BeginSpecialLayers = 18;
constexpr u32 GDI_Cul_Request_SpecialLayerPrimitive = 19;
constexpr u32 GDI_Cul_Request_EndSpecialLayers = 20;
constexpr u32 GDI_Cul_Request_ReloadPalette = 22;
constexpr u32 GDI_Cul_Request_ScreenOverlay = 23;
constexpr u32 GDI_Cul_Request_EffectQuad = 27;
// Reads the scene depth at a screen point into GFX_gf_SceneDepth.
constexpr u32 GDI_Cul_Request_ReadDepth = 27;
constexpr u32 GDI_Cul_Request_BeginOverlayEffects = 31;
constexpr u32 GDI_Cul_Request_EndOverlayEffects = 32;
constexpr u32 GDI_Cul_Request_TextureBuffer = 34;
constexpr u32 GDI_Cul_Request_BeforeWorldDetach = 35;
constexpr u32 GDI_Cul_Request_Modifier = 37;

constexpr u32 GDI_Cul_DefaultDrawMask = 0x0D22557F;
// Display flag: the next begin frame keeps the colour buffer.
constexpr u32 GDI_Cul_DF_KeepColorOnce = 0x400000;
// Drawing-state bit: the current positions are in the vertex work block
// (skinned or moved by a modifier), so the normals are out of date.
constexpr u32 GDI_Cul_DS_PositionsInWork = 0x400;
// Current drawing flags read by the skinning.
constexpr u32 GDI_Cul_DF_Mirrored = 0x8000;
constexpr u32 GDI_Cul_DF_Skinning = 0x20000;
// Size of the vertex work block of a context.
constexpr u32 GDI_Cul_VertexBufferSize = 782096;

struct GDI_tdst_DisplayData {
  GDI_tdst_DriverInterface st_Driver;
  plat::Window* h_Wnd;  // null while detached
  u32 ul_DefaultDrawMask;
  u32 ul_DrawState;
  const MATH_tdst_Vector* pst_CurrentPoints;  // point array handed to DrawElement
  u32 ul_CurrentDrawMask;
  float f_ByteScale;  // 255 / max(width, height)
  u8* puc_VertexCursor;  // into the vertex work block
  OBJ_tdst_GameObject* pst_CurrentObject;
  GRO_tdst_Object* pst_CurrentGraphicObject;  // the graphic object that draws the current object
  u32 ul_DisplayParam;                         // the current object's display word (body part)
  u32 ul_VisualDrawMask;
  i32 l_Width, l_Height;  // current video mode
  GDI_tdst_ViewSettings st_ViewSettings;
  CAM_tdst_Camera st_Camera;
  MATH_tdst_Matrix* pst_CurrentMatrix;
  LIGHT_tdst_LightList st_LightList;
  GDI_tdst_MatrixStack st_MatrixStack;
  u8* pst_VertexBuffer;  // GDI_Cul_VertexBufferSize bytes
  GDI_tdst_Fog st_Fog;
  GDI_tdst_TexSettings st_TexSettings;
  u32 ul_DisplayFlags;
  void* pst_DeviceData;
  WOR_tdst_World* pst_World;
  float f_ScriptValue;
  u32 ul_FrameCounter;
  float f_Letterbox;  // height fraction of each letterbox bar; bars while above 0
};

extern GDI_tdst_DisplayData* GDI_gpst_CurrentDisplayData;
// Set while GDI_ReattachWindow attaches the window again.
extern u8 GDI_gb_Reattaching;
// The main window and its display context.
extern plat::Window* GDI_gh_DisplayWindow;
extern GDI_tdst_DisplayData* GDI_gpst_MainDisplayData;

void GDI_Init();
void GDI_Close();
GDI_tdst_DisplayData* GDI_CreateDisplayData();
void GDI_DestroyDisplayData(GDI_tdst_DisplayData* dd);
i32 GDI_InstallPCDriver(GDI_tdst_DisplayData* dd);
i32 GDI_AttachWindow(GDI_tdst_DisplayData* dd, plat::Window* window);
i32 GDI_DetachWindow(GDI_tdst_DisplayData* dd);
i32 GDI_ReattachWindow(GDI_tdst_DisplayData* dd, plat::Window* window);
i32 GDI_AttachWorld(GDI_tdst_DisplayData* dd, WOR_tdst_World* world);
i32 GDI_DetachWorld(GDI_tdst_DisplayData* dd);
void GDI_BeginFrame(GDI_tdst_DisplayData* dd);
void GDI_EndFrame(GDI_tdst_DisplayData* dd);
// The specular vectors that the texture-coordinate generation asks for:
// none any more (null, after a debug line); its specular step is left out.
MATH_tdst_Vector* GDI_GetSpecularVectors();
