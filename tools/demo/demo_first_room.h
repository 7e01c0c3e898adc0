// The demo's first room: the world the demo game starts in after the front
// end (the hero, the block, the companion, the soldier, the mechanisms and
// the props), its world list and the files of its objects.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bigfile/big_writer.h"
#include "demo/demo_hero_kit.h"
#include "platform/types.h"

namespace tools {

// The demo game: the bigfile header names the universe instance, whose
// interpreted track-0 function loads the demo world list (a world with two
// objects) and ends its track.
constexpr u32 kDemoWorldList = 0x3E000001u;
constexpr u32 kDemoWorld = 0x3A000002u;
// The demo world's prop: a lit, textured box standing on the floor in the
// first view, and the directional light that lights it from above, in
// front and to the right, so each face the view sees has its own brightness.
constexpr u32 kDemoTexture = 0x3B000001u;
constexpr u32 kDemoMaterial = 0x3B000002u;
constexpr u32 kDemoGeometry = 0x3B000003u;
constexpr u32 kDemoVertexBlock = 0x3B000004u;
constexpr u32 kDemoLightGro = 0x3B000005u;
constexpr u32 kDemoTexel = 0xFF3C78C8u;       // 0xAARRGGBB
constexpr u32 kDemoLightColor = 0x00C0C0C0u;  // red in the low byte
constexpr float kDemoPropPosition[3] = {-2.3f, -6.0f, -1.4f};
constexpr float kDemoPropHalf = 0.6f;  // half the box's edge
// The direction the light travels (unit length).
constexpr float kDemoLightDirection[3] = {-0.35f / 0.99373f, -0.55f / 0.99373f, -0.75f / 0.99373f};
constexpr u32 kDemoPropDrawMask = 0x0D22557Fu & ~0x40u;  // lit, not prelit
// The fill: two dim lights slanting down from opposite corners of the room,
// so that every face turned from the sun gets one of them and keeps its
// shape instead of going black.
constexpr u32 kDemoFill = 0x3C000013u, kDemoFill2 = 0x3C000014u;
constexpr u32 kDemoFillGro = 0x3B0000F0u;
constexpr u32 kDemoFillColor = 0x00484848u;
// The falling block: a floor object with a mesh collision object and a
// checkered visual, and 4 m above it a textured block with dynamics and a
// sphere zone of radius 0.5, whose script gives it gravity.
constexpr u32 kDemoFloor = 0x3C000004u;
constexpr u32 kDemoFaller = 0x3C000005u;
constexpr u32 kDemoFloorCob = 0x3F000001u;
constexpr u32 kDemoFloorCobSet = 0x3F000002u;
constexpr u32 kDemoFallerZones = 0x3F000003u;
constexpr u32 kDemoFallerZoneSet = 0x3F000004u;
constexpr float kDemoFloorPosition[3] = {0.0f, -7.0f, -2.0f};
constexpr float kDemoFloorHalf = 6.0f;    // half the side, drawn and colliding
constexpr float kDemoFallerHeight = 4.5f;  // the zone's lowest point 4 m above the floor
constexpr float kDemoFallerRadius = 0.5f;
constexpr float kDemoGravity = -2.5f;  // a slow fall: about 1.8 s to the floor
constexpr u32 kDemoChecker = 0x3B00000Au;  // 8 x 8 texels, two colours
constexpr u32 kDemoCheckerA = 0xFFE0E0E0u, kDemoCheckerB = 0xFF305878u;
constexpr u32 kDemoFloorMaterial = 0x3B00000Bu;
constexpr u32 kDemoFloorGeometry = 0x3B00000Cu;
constexpr u32 kDemoFloorVertexBlock = 0x3B00000Du;
constexpr float kDemoFloorRepeat = 3.0f;  // the checker's repeats along each side
constexpr u32 kDemoFallerTexture = 0x3B00000Eu;
constexpr u32 kDemoFallerTexel = 0xFFD04030u;
constexpr u32 kDemoFallerMaterial = 0x3B00000Fu;
constexpr u32 kDemoFallerGeometry = 0x3B000010u;
constexpr u32 kDemoFallerVertexBlock = 0x3B000011u;
constexpr u32 kDemoFallerInstance = 0x4A000070u;
constexpr u32 kDemoFallerModel = 0x4A000071u;
constexpr u32 kDemoFallerVars = 0x4A000072u;
constexpr u32 kDemoFallerScript = 0x4A000073u;
// The floor's and the faller's files (their visuals and the faller's script).
std::vector<std::pair<u32, std::vector<u8>>> DemoFloorFiles();
// The walls round the floor: four slabs standing just outside its sides,
// their inner faces on its edge, so that the hero running or jumping at the
// edge stops there. They collide up to kDemoWallHeight above the floor,
// higher than the hero gets from the block's top, and are drawn lower so
// that the view keeps the scene: kDemoWallDrawn high at the far side and the
// two lateral ones, a kerb kDemoKerbDrawn high at the side toward the view.
constexpr u32 kDemoWalls = 0x3C00000Fu;
constexpr u32 kDemoWallsCob = 0x3F000009u;
constexpr u32 kDemoWallsCobSet = 0x3F00000Au;
constexpr u32 kDemoWallTexture = 0x3B000058u;
constexpr u32 kDemoWallTexel = 0xFF807C74u;  // grey stone
constexpr u32 kDemoWallMaterial = 0x3B000059u;
constexpr u32 kDemoWallGeometry = 0x3B00005Au;
constexpr u32 kDemoWallVertexBlock = 0x3B00005Bu;
constexpr float kDemoWallHeight = 6.0f;
constexpr float kDemoWallDrawn = 0.6f;
constexpr float kDemoKerbDrawn = 0.3f;
constexpr float kDemoWallThickness = 0.3f;
std::vector<std::pair<u32, std::vector<u8>>> DemoWallFiles();
// The emitter: a particle generator whose material's texture is animated
// (two frames of grey); the sparks are magenta.
constexpr u32 kDemoEmitter = 0x3C000006u;  // the emitter object
constexpr u32 kDemoParticles = 0x3B000006u;
constexpr u32 kDemoParticleMaterial = 0x3B000007u;
constexpr u32 kDemoAnimTexture = 0x3B000008u;
constexpr u32 kDemoTexture2 = 0x3B000009u;
constexpr u32 kDemoTexel2 = 0xFF707070u;  // 0xAARRGGBB
constexpr u32 kDemoTexture3 = 0x3B000019u;
constexpr u32 kDemoTexel3 = 0xFF808080u;
constexpr u32 kDemoSparkColor = 0xFFFF30E0u;
constexpr float kDemoEmitterPosition[3] = {0.9f, -4.6f, -1.0f};
// The emitter's files: generator, material, animated texture, second frame.
std::vector<std::pair<u32, std::vector<u8>>> DemoEmitterFiles();
// The prop's files: texture, material, geometry, its PC vertex block, light.
std::vector<std::pair<u32, std::vector<u8>>> DemoPropFiles();
// The demo world's rig (the rig writer's files under its demo keys) and its
// script: an AI instance whose model runs one function on track 0. The rig
// stands upright on the floor; a strip skinned to its three bones is drawn,
// and action 1 swings bone 1 to and fro across the view, so the strip's
// upper part moves.
constexpr u32 kDemoRigInstance = 0x4A000050u;
constexpr u32 kDemoRigModel = 0x4A000051u;
constexpr u32 kDemoRigVars = 0x4A000052u;
constexpr u32 kDemoRigScript = 0x4A000053u;
constexpr float kDemoRigPosition[3] = {2.3f, -7.0f, -2.0f};
constexpr u32 kDemoRigTexture = 0x3B000012u;
constexpr u32 kDemoRigTexel = 0xFF40C060u;
constexpr u32 kDemoRigMaterial = 0x3B000013u;
constexpr u32 kDemoRigGeometry = 0x3B000014u;
constexpr float kDemoRigHalfWidth = 0.25f;
constexpr u32 kDemoRigSkin = 0x3C00000Bu;  // the object drawing the skinned strip
// The slow swing, in frames from a quarter turn to rest (and on to a quarter
// turn the other way): slow, so that two moments seconds apart differ.
constexpr u16 kDemoRigSwingFrames = 450;
std::vector<std::pair<u32, std::vector<u8>>> DemoRigFiles();
// The gate: a portal object of the demo world whose script registers a
// portal to the second world list (the demo world and the far world). Near
// the gate the second list loads in the background for the main actor;
// through it the main actor enters the far world. The walker (kDemoHero) is
// a plain object beside it that a test can make the main actor.
constexpr u32 kDemoWorldList2 = 0x3E000002u;
// The demo world's text banks: the save-point captions the save pages show.
constexpr u32 kDemoTextList = 0x3E000010u;
constexpr u32 kDemoTextOffsets = 0x3E000020u;  // one key per language from here
constexpr u32 kDemoTextStrings = 0x3E000030u;
constexpr u32 kDemoWorld2 = 0x3A000004u;
constexpr u32 kDemoWorld2Objects = 0x3A000005u;
constexpr u32 kDemoGate = 0x3C000007u;
constexpr u32 kDemoFar = 0x3C000008u;
constexpr u32 kDemoHero = 0x3C000001u;
constexpr float kDemoGatePosition[3] = {0.0f, 20.0f, -10.0f};
constexpr float kDemoGateRadius = 3.0f;
constexpr float kDemoHeroPosition[3] = {0.0f, 0.0f, -10.0f};
constexpr u32 kDemoGateInstance = 0x4A000060u;
constexpr u32 kDemoGateModel = 0x4A000061u;
constexpr u32 kDemoGateVars = 0x4A000062u;
constexpr u32 kDemoGateScript = 0x4A000063u;
constexpr u32 kDemoHeroInstance = 0x4A000064u;
constexpr u32 kDemoHeroModel = 0x4A000065u;
constexpr u32 kDemoHeroVars = 0x4A000066u;
constexpr u32 kDemoHeroScript = 0x4A000067u;
// The eye: an object above and behind the scene, looking down at it, that
// the first view follows in the fixed view (set by its script).
constexpr u32 kDemoCamera = 0x3C000009u;
constexpr float kDemoCameraPosition[3] = {0.0f, 3.0f, 3.0f};
constexpr float kDemoCameraPitch = 0.4363323f;  // 25 degrees down
constexpr u32 kDemoCameraInstance = 0x4A000074u;
constexpr u32 kDemoCameraModel = 0x4A000075u;
constexpr u32 kDemoCameraVars = 0x4A000076u;
constexpr u32 kDemoCameraScript = 0x4A000077u;
// A red beam ribbon (graphic effect type 1) that the eye's script makes
// across the sky on the left of the fixed view (none under the game's camera): its ends, half width and colour.
// The eye's visual lends it its material (a white texture showing the
// ribbon's own colours); the visual's geometry has no triangles.
constexpr u32 kDemoBeamTexture = 0x3B000040u;
constexpr u32 kDemoBeamMaterial = 0x3B000041u;
constexpr u32 kDemoBeamGeometry = 0x3B000042u;
constexpr float kDemoBeamA[3] = {3.2f, -3.051f, 1.778f};
constexpr float kDemoBeamB[3] = {2.07f, -3.051f, 1.778f};
constexpr float kDemoBeamHalfWidth = 0.08f;
constexpr u32 kDemoBeamColor = 0xFF0000FFu;  // alpha, blue, green, red: opaque red
// The caption: a text visual whose script writes a line of our own words
// near the top left of the screen, in a font texture drawn by us.
constexpr u32 kDemoCaption = 0x3C00000Au;
constexpr const char* kDemoCaptionText = "HELLO FROM VOSMIR";
constexpr float kDemoCaptionPosition[2] = {0.06f, 0.08f};  // fractions of the view
constexpr u32 kDemoCaptionInstance = 0x4A000078u;
constexpr u32 kDemoCaptionModel = 0x4A000079u;
constexpr u32 kDemoCaptionVars = 0x4A00007Au;
constexpr u32 kDemoCaptionScript = 0x4A00007Bu;
constexpr u32 kDemoFont = 0x3B000015u;
constexpr u32 kDemoFontDesc = 0x3B000016u;
constexpr u32 kDemoFontMaterial = 0x3B000017u;
constexpr u32 kDemoCaptionVisual = 0x3B000018u;  // the text visual (type 10)
// The eye's and the caption's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoViewFiles();
// The fixed view: the demo bigfiles made while it is on leave the game's
// camera out, and view 0 follows the eye, which stands still (off until
// set: view 0 follows the game's camera around the hero).
void SetDemoFixedView(bool on);
bool DemoFixedView();
// The passages from the first room into the other demo worlds: the tree the
// game runs on has them; the demo bigfiles made while they are off (until
// set) leave them out, so that the hero's runs in the first room stay in it.
void SetDemoPassages(bool on);
// The gate's, the hero's and the far world's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoGateFiles();
// The compiled hero (Tarvek) on the floor, facing along -Y like view 0's
// camera, and a block ahead of it: the pad walks the hero up to the block,
// jumps it to the block's top edge, where it hangs, and drops it back down.
// The hero has dynamics, zones 0-4, an action kit with the actions of that
// scenario (walk 3 moves the root 0.02 m a frame along the sight) and an
// instance of the hero model whose start reflexes run rows 393 then 359.
// The scene stands on the left of the picture, clear of the falling block's
// column, the rig and the sparks. The hero is drawn by its root bone: an
// violet body with a head; the block is a sandstone box.
constexpr u32 kDemoTarvek = 0xCC000431u;
constexpr float kDemoTarvekPosition[3] = {3.3f, -3.0f, -2.0f};  // on the floor
// Where the hero starts in the falling variant: beyond the walls on the
// side toward the view, in the air, with nothing below it.
constexpr float kDemoTarvekOffFloorPosition[3] = {3.3f, 1.5f, -2.0f};
// The falling variant: the demo bigfiles made while it is on start the hero
// off the floor, so that it falls out of the world (off until set).
void SetDemoHeroOffFloor(bool on);
constexpr u32 kDemoTarvekTexture = 0x3B000054u;
constexpr u32 kDemoTarvekTexel = 0xFF7050E0u;
constexpr u32 kDemoTarvekMaterial = 0x3B000055u;
constexpr u32 kDemoTarvekGeometry = 0x3B000056u;
constexpr u32 kDemoTarvekVertexBlock = 0x3B000057u;
constexpr u32 kDemoTarvekInstance = 0x4A000080u;
constexpr u32 kDemoTarvekModel = 0xCC000230u;  // the hero model's own key, which other models test
constexpr u32 kDemoTarvekVars = 0x4A000082u;
constexpr u32 kDemoTarvekZones = 0x3F000005u;
constexpr u32 kDemoTarvekZoneSet = 0x3F000006u;
constexpr u32 kDemoTarvekKit = 0x4B000001u;
constexpr u32 kDemoTarvekAction = 0x4B000100u;  // + the action number
constexpr u32 kDemoTarvekStill = 0x4B000400u;   // the root stays
constexpr u32 kDemoTarvekWalk = 0x4B000401u;    // the root moves along the sight
constexpr u32 kDemoTarvekRun = 0x4B000405u;     // the same, faster
constexpr u32 kDemoTarvekBone = 0x4B000402u;
constexpr u32 kDemoTarvekSkeleton = 0x4B000403u;
constexpr u32 kDemoTarvekBoneTable = 0x4B000404u;
constexpr float kDemoWalkStep = 0.02f;          // per frame of 1/60 s
constexpr u32 kDemoWalkFrames = 60;
// The run's step per frame of its animation, which the ground movement
// plays at 12 to 16 frames a second: about 4 m/s.
constexpr float kDemoRunStep = 0.3f;
// The kit's actions: kDemoTarvekActions and DemoHeroKitFiles (demo_hero_kit.h).
// The block: its face toward the hero 1.0 m ahead of where 60 frames of
// walking end, its top 2.8 m above the floor; the top front edge is a line
// event of flags 0x1 whose direction points toward the hero.
constexpr u32 kDemoBlock = 0x3C00000Cu;
constexpr u32 kDemoBlockCob = 0x3F000007u;
constexpr u32 kDemoBlockCobSet = 0x3F000008u;
constexpr float kDemoBlockFaceY = kDemoTarvekPosition[1] - kDemoWalkStep * kDemoWalkFrames - 1.0f;
constexpr float kDemoBlockTopZ = kDemoTarvekPosition[2] + 2.8f;
constexpr float kDemoBlockCentreX = kDemoTarvekPosition[0];
constexpr float kDemoBlockHalfWidth = 0.45f, kDemoBlockDepth = 1.0f;
constexpr u32 kDemoBlockTexture = 0x3B000050u;
constexpr u32 kDemoBlockTexel = 0xFF9A7B5Au;
constexpr u32 kDemoBlockMaterial = 0x3B000051u;
constexpr u32 kDemoBlockGeometry = 0x3B000052u;
constexpr u32 kDemoBlockVertexBlock = 0x3B000053u;
// The hero's, its kit's and the block's files.
std::vector<std::pair<u32, std::vector<u8>>> DemoHeroFiles();
// The banner: a flat yellow cloth of 16 x 4 squares facing the view, up on
// the right of the picture, whose modifier chain holds a vertex wave along
// its length: the cloth ripples up and down, the phase moving half a turn
// every half second of game time (so the heights of two moments half a
// second apart are opposite). Its geometry has no vertex block of its own:
// it is drawn from its points, which the wave moves.
constexpr u32 kDemoBanner = 0x3C00000Du;
constexpr u32 kDemoBannerTexture = 0x3B00001Au;
constexpr u32 kDemoBannerTexel = 0xFFF0D020u;
constexpr u32 kDemoBannerMaterial = 0x3B00001Bu;
constexpr u32 kDemoBannerGeometry = 0x3B00001Cu;
constexpr float kDemoBannerPosition[3] = {-3.9f, -6.0f, 0.7f};
constexpr float kDemoBannerHalf[2] = {0.8f, 0.4f};  // along X and up
constexpr u32 kDemoBannerColumns = 16, kDemoBannerRows = 4;
constexpr float kDemoWaveAmplitude = 0.15f;
constexpr float kDemoWaveFrequency = 3.14159265f / kDemoBannerHalf[0];  // one wave along the cloth
constexpr float kDemoWaveSpeed = 3.14159265f / 15.0f;  // x 30 rad/s: pi every half second
std::vector<std::pair<u32, std::vector<u8>>> DemoBannerFiles();

struct DemoWorldExtra;
// The first room's world lists, world, text banks and objects' files into
// the bigfile, with the extra objects and files when given; frontEnd says
// that the front end's files (which hold the page kinds' bank) are there.
void AddDemoFirstRoom(bigtool::BigFileBuilder& b, bool frontEnd, const DemoWorldExtra* extra);

}  // namespace tools
