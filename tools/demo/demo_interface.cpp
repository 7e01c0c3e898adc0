#include "demo/demo_interface.h"

#include <cstring>
#include <map>
#include <string>

#include "ai/ai_layout.h"
#include "ai/ai_writer.h"
#include "demo/demo_builders.h"
#include "gao/gao_writer.h"
#include "geo/geo_writer.h"
#include "mat/mat_writer.h"
#include "models/managers/game_interface/game_interface.h"
#include "tex/tex_writer.h"
#include "models/managers/menus/menus.h"

namespace tools {

namespace {

using Files = std::vector<std::pair<u32, std::vector<u8>>>;

u32 Word(float f) {
  u32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// An object of the demo world whose behaviour part holds the instance; with
// a material, a visual part that holds it and the graphic object given.
void AddObject(Files* files, u32 key, const char* name, u32 instance, u32 status, u32 material = 0,
               u32 graphic = 0) {
  gaotool::Gao o;
  o.identity = 0x1000 | 0x2000 | 0x20 | 0x8000;  // base object, behaviour part, AI, messages
  if (material) {
    o.identity |= 0x4000;
    o.visual.materialKey = material;
    if (graphic) o.visual.graphicKey = graphic;
  }
  o.name = name;
  o.status = status;
  o.aiKey = instance;
  files->push_back({key, gaotool::WriteGao(o)});
}


// One layer of the texture, coloured by the geometry's own colours (the
// elements give them).
std::vector<u8> OwnColourMaterial(u32 texture) {
  mattool::SingleMaterial m;
  mattool::Layer layer;
  layer.flags = 3u << 13;
  layer.textureKey = texture;
  m.layers = {layer};
  return mattool::SingleMaterialFile(m);
}

// A compiled model's instance from its layout with the initial words.
void AddModel(Files* files, const MOD_tdst_LinkRow* rows, i32 count, const MOD_tdst_Model& layout,
              const std::map<std::string, std::vector<u32>>& initial, const std::map<i32, u32>& tracks, u32 modelKey,
              u32 varsKey, u32 instanceKey) {
  DemoAddModel(files, DemoRowKeys(rows, count), aitool::ModelLayout(layout, initial), tracks, modelKey, varsKey,
               instanceKey);
}

// A geometry without triangles whose elements name the sub-materials 0 to
// count - 1: the world uploads the textures of a visual's graphic object
// with its material, so the elements make every sub-material's texture part
// of the world.
std::vector<u8> MaterialNames(u32 count) {
  geotool::Geometry names;
  names.version = 7;
  names.points = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  names.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  names.uvs = {0, 0, 0, 0, 0, 0};
  for (u32 i = 0; i < count; ++i) {
    geotool::Element e;
    e.materialId = i;
    names.elements.push_back(e);
  }
  return geotool::GeometryFile(names);
}

}  // namespace

std::vector<std::pair<u32, std::vector<u8>>> DemoInterfaceFiles() {
  Files files;
  const u32 none = 0xFFFFFFFFu, minusOne = Word(-1.0f);
  // The interface: the pages made on track 0, their items wired on track 2
  // (which then runs the message handler on track 0 and the per-frame
  // routine on track 2). Pages, effects and sounds not made yet are -1.
  std::map<std::string, std::vector<u32>> initial = {
      {"f_OpenTime", {minusOne}}, {"f_OpenTimeout", {minusOne}}, {"f_SavedTimeFactor", {Word(1.0f)}},
      {"h_Voice", {none}},        {"h_Ambience", {none}},        {"h_Preview", {none}},
      {"i_MenuBackdrop", {none}}, {"i_HudBackdrop", {none}}};
  for (const char* page : {"i_CameraPage", "i_ControlsPage", "i_OptionsPage", "i_LastOptionPage",
                           "i_GameOptionsPage", "i_SoundPage", "i_SavePage", "i_LanguagePage", "i_PausePage",
                           "i_GameOverPage"})
    initial[page] = {none};
  AddModel(&files, MOD_gast_MenusLinks, MOD_gi_NbMenusLinks, MENUS_gst_Model, initial,
           {{0, MENUS_C_BuildRest}, {2, MENUS_C_BuildPages}}, kDemoInterfaceModel, kDemoInterfaceVars,
           kDemoInterfaceInstance);
  // Its materials: the menu backdrop (the band the pages stand on, its
  // shading the band's own colours) in the slot the page builder names.
  files.push_back({kDemoMenuBackdropTexture, DemoSolidTexture(kDemoMenuBackdropColour)});
  files.push_back({kDemoMenuBackdropMaterial, OwnColourMaterial(kDemoMenuBackdropTexture)});
  const std::vector<u32> slots(kDemoMenuBackdropSlot + 1, kDemoMenuBackdropMaterial);
  files.push_back({kDemoMenuMaterial, mattool::MultiMaterialFile(static_cast<u32>(slots.size()), slots)});
  files.push_back({kDemoMenuGeometry, MaterialNames(static_cast<u32>(slots.size()))});
  AddObject(&files, kDemoInterface, "Menus", kDemoInterfaceInstance, kDemoInterfaceStatus, kDemoMenuMaterial,
            kDemoMenuGeometry);
  return files;
}

std::vector<std::pair<u32, std::vector<u8>>> DemoHudFiles() {
  Files files;
  const u32 none = 0xFFFFFFFFu, minusOne = Word(-1.0f);
  // The display: built on track 2 (which then runs the per-frame update),
  // the world's display value watched on track 1.
  const std::map<std::string, std::vector<u32>> initial = {
      {"h_Heartbeat", {none}},       {"f_ShowStart", {minusOne}}, {"f_FadeInStart", {minusOne}},
      {"f_HeartbeatTime", {minusOne}}, {"f_BlinkTime", {minusOne}}, {"f_WaitStart", {minusOne}},
      {"f_FadeOutTime", {Word(kDemoHudFadeOut)}}};
  AddModel(&files, MOD_gst_GameInterfaceManagerLinkTable.pst_Rows, MOD_gst_GameInterfaceManagerLinkTable.i_NbRows,
           GIM_gst_Model, initial,
           {{2, GIM_C_Create}, {1, GIM_C_Watch}}, kDemoHudModel, kDemoHudVars, kDemoHudInstance);
  // Its materials by the elements' numbers (0-29): the life bar's red, the
  // gauge's and the tanks' gold, the rest grey.
  const u32 red = kDemoHudMaterial + 1, gold = kDemoHudMaterial + 2, grey = kDemoHudMaterial + 3;
  const struct {
    u32 material, texture, colour;
  } kinds[] = {{red, kDemoHudMaterial + 4, kDemoHudLifeColour},
               {gold, kDemoHudMaterial + 5, kDemoHudGoldColour},
               {grey, kDemoHudMaterial + 6, kDemoHudFrameColour}};
  for (const auto& k : kinds) {
    files.push_back({k.texture, DemoSolidTexture(k.colour)});
    files.push_back({k.material, OwnColourMaterial(k.texture)});
  }
  std::vector<u32> slots(30, grey);
  slots[0] = red;
  for (u32 i : {3u, 10u, 26u, 27u}) slots[i] = gold;
  files.push_back({kDemoHudMaterial, mattool::MultiMaterialFile(static_cast<u32>(slots.size()), slots)});
  files.push_back({kDemoHudGeometry, MaterialNames(static_cast<u32>(slots.size()))});
  AddObject(&files, kDemoHud, "GameInterfaceManager", kDemoHudInstance, kDemoInterfaceStatus, kDemoHudMaterial,
            kDemoHudGeometry);
  return files;
}

}  // namespace tools
