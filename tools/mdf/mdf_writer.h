// Writer of the modifier chains that object files carry: records of
// {u32 type id, u32 flags, the type's stored data}, the chain closed by the
// word 0xFFFFFFFF (the object writer adds that word itself).
#pragma once
#include <vector>

#include "bigfile/big_writer.h"
#include "platform/types.h"

namespace mdftool {

using bigtool::Bytes;

constexpr u32 kEnd = 0xFFFFFFFFu;

struct Record {
  u32 type = 0;
  u32 flags = 0;
  Bytes data;  // the type's stored data
};

// The records one after the other, without the end word; bBig writes the
// header words big-endian (the record data comes in the order its writer
// was given).
Bytes WriteChain(const std::vector<Record>& records, bool bBig = false);
// The same, closed by the end word.
Bytes WriteClosedChain(const std::vector<Record>& records, bool bBig = false);

// How a record's data is stored: in ordinary object data or in a binarized
// stream (fields absent from streams left out), little- or big-endian.
struct Form {
  bool stream = false;
  bool big = false;
};

// Type 3 (knee): root, end and other as object keys (0 or -1: none) or, with
// flag 0x10, as group indices.
Bytes KneeData(u32 root, u32 end, float length1, float length2, u32 other, u32 flags);
// Type 25 (reach chain).
Bytes ReachData(u32 extra, float reach);

// Type 0 (vertex attach): the target's object key (-1: none) and the links
// {owner's vertex, target's vertex}. The leading editor word is written
// unless bStream (a binarized stream leaves it out).
struct VertexLink {
  u32 vertex = 0;
  u32 targetVertex = 0;
};
Bytes VertexAttachData(u32 targetKey, const std::vector<VertexLink>& links, bool bStream = false);
// Type 12 (mirror).
Bytes MirrorData(u32 flags, float plane, bool bStream = false);

// Type 4 (morph). Targets and channels carry a 64-byte name unless bStream.
struct MorphTarget {
  std::vector<u32> vertices;
  std::vector<float> offsets;  // three floats per vertex
};
struct MorphChannel {
  float weight = 0;
  float position = 0;
  std::vector<i32> targets;
};
struct Morph {
  u32 mode = 0;
  u32 param4 = 0;
  u32 nbVertices = 0;
  float cyclePeriod = 0, fadeWidth = 0;  // modes 2 and 3
  float noise[4] = {0, 0, 0, 0};         // mode 3: min and max period, frequency, amount
  std::vector<MorphTarget> targets;
  std::vector<MorphChannel> channels;
};
Bytes MorphData(const Morph& morph, bool bStream = false);

// Type 1 (vertex wave): the length word L (the element word is read only
// when L > 24), flags, phase, amplitude, frequency, speed and element.
struct VertexWave {
  u32 length = 24;
  u32 flags = 1;
  float phase = 0, amplitude = 1, frequency = 1, speed = 0.1f;
  i32 element = -1;
};
Bytes VertexWaveData(const VertexWave& wave, Form form = {});
// Types 2 (shatter) and 5 (face the camera): one word, left out of streams.
Bytes DisplayFlagData(Form form = {});
// Type 7 (camera card): the format word F decides the fields (4: no group
// index and no parameters; 28: a group index; else the two parameters).
struct CameraCard {
  u32 format = 24;
  u8 mode = 2;
  u8 stored[3] = {0, 0, 0};
  float distance = 5;
  i32 groupIndex = -1;  // written only with F = 28
  u32 targetKey = 0;
  float param1 = 5, param2 = 5;
};
Bytes CameraCardData(const CameraCard& card, Form form = {});
// Type 26 (scale wobble): minimum, maximum and noise frequency per axis.
Bytes ScaleWobbleData(const float (&min)[3], const float (&max)[3], const float (&frequency)[3], Form form = {});
// Type 31 (object copies): five object keys (0: none) and the entries
// {matrix (16 floats and the type word), object slot, enabled}.
struct CopyEntry {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 type = 0;
  i32 slot = 0;
  i32 enabled = 0;
};
Bytes ObjectCopiesData(const u32 (&keys)[5], const std::vector<CopyEntry>& entries, Form form = {});
// The same with a count word of its own (what a damaged record holds).
Bytes ObjectCopiesDataWithCount(const u32 (&keys)[5], i32 count, const std::vector<CopyEntry>& entries,
                                Form form = {});

// Type 6 (shadow), with the defaults of a new shadow.
struct Shadow {
  u32 flags = 0x00045184;
  u32 textureKey = 0xFFFFFFFFu;
  float param1 = 1, param2 = 1;
  u32 storedIndex = 0;  // replaced by the reader
  float param3 = 2;
  i32 param4 = 0, param5 = 0;
  float param6[3] = {0, 0, 0};
  float param7 = 1;
  i32 param8 = 0;
  u8 param9 = 0;
};
Bytes ShadowData(const Shadow& shadow, Form form = {});

// Type 15 (sound and music trigger volume). Shapes: 0 none, 1 box (a is the
// upper corner, b the lower), 2 sphere (a is the centre).
struct SoundAction {
  u32 value = 0;
  u32 kind = 2;  // version 1 stores no kind
};
struct SoundShape {
  u8 shape = 0;
  float a[3] = {0, 0, 0};
  float b[3] = {0, 0, 0};
  float radius = 0;
};
struct SoundVolume {
  u32 version = 3;
  u32 flags = 0;
  std::vector<SoundAction> enter, exit;
  SoundShape enterShape, exitShape;
  Bytes unknownBody;  // the bytes after the version word of a version other than 1 to 3
};
// Writes the length word L from what follows the version word.
Bytes SoundVolumeData(const SoundVolume& volume, Form form = {});

// Type 36 (room: kind 0; portal: kind 1); absent writes the presence word 0 alone.
Bytes RoomPortalData(u32 kind, u32 keyA, u32 keyB, u32 state = 0, bool bPresent = true, Form form = {});
// Type 35 (voice bank).
Bytes VoiceBankData(u32 bank, const std::vector<u32>& lines, Form form = {});
// Type 8 (sound placeholder): the marker and the editor data.
Bytes SoundPlaceholderData(u32 marker = 266, Form form = {});
// Type 16 (data holder): the marker, and with marker 256 the nine words and
// the editor name (left out of streams).
Bytes DataHolderData(u32 marker, const u32 (&words)[9], Form form = {});

// Type 18 (soft body). Version 0 stores nothing more; the flags word is
// stored only in version 3, the contact shares from version 2 on.
struct SoftPoint {
  u32 flags = 0;  // bit 0: pinned
  u32 index = 0;
  float u = 0, v = 0;
};
struct SoftConstraint {
  u32 a = 0, b = 0;
  float rest = 0;
};
struct SoftPlane {
  float normal[3] = {0, 0, 1};
  float d = 0;
};
struct SoftBody {
  u32 version = 3;
  u32 flags = 0;
  u32 rounds = 2, passes = 2;
  float gravity[3] = {0, 0, -5};
  float timeSmoothing = 1;
  float windMin[3] = {0, 0, 0}, windMax[3] = {0, 0, 0};
  float noiseScale[2] = {0.8f, 0.8f}, noiseSpeed[2] = {1.2f, 1.2f};
  float slowKeep = 0.5f, fastKeep = 0.95f;
  std::vector<SoftPoint> points;
  std::vector<SoftConstraint> constraints;
  std::vector<SoftPlane> planes;
  // Counts written in place of the real ones when set (damaged records).
  i64 pointCount = -1, constraintCount = -1, planeCount = -1;
};
Bytes SoftBodyData(const SoftBody& body, Form form = {});

// Type 29 (sagging bridge). A non-zero marker stores nothing more.
struct BridgeSkin {
  u8 point = 0;
  float t = 0;
};
struct Bridge {
  u32 marker = 0;
  u32 flags = 2;
  float segmentLength = 1, standerWeight = 60, windScale = 20;
  float gravity[3] = {0, 0, -25};
  std::vector<std::vector<float>> points;  // three floats each
  std::vector<BridgeSkin> vertexSkin, meshSkin;
  i64 pointCount = -1;  // written in place of the real count when set
};
Bytes BridgeData(const Bridge& bridge, Form form = {});

// Type 20 (rope): newer versions put their fields first; version 4 stores
// a swing period that the reader replaces by 0.75. Kind 8 (a bare point)
// stores no index word.
struct RopePoint {
  u32 kind = 0;
  u32 index = 0;
};
struct Rope {
  u32 version = 5;
  float amplitude = 0.7853982f, period = 0.75f;
  float damping = 0.05f, stiffness = 10;
  float valueA = 10, valueB = 0.5f;
  float segmentLength = 0.5f;
  float gravity[3] = {0, 0, -10};
  float valueC = 0, valueD = 0;
  u32 flags = 0;
  std::vector<RopePoint> points;
  i64 pointCount = -1;  // written in place of the real count when set
};
Bytes RopeData(const Rope& rope, Form form = {});
// ---------------------------------------------------------------------------
// The drawing types (mdf_writer_drawing.cpp).

// Type 32 (halo): version 3 and later store 40 bytes; older versions 48,
// with two skipped words (written as `skipped`).
struct Halo {
  u32 version = 3;
  float occlusionSize = 0.3f, spriteSize = 4.0f, cameraPull = 1.0f;
  float offset[3] = {0, 0, 0};
  float intensityMin = 255, intensityMax = 255;
  u32 materialKey = 0xFFFFFFFFu;
  u32 skipped = 0;
};
Bytes HaloData(const Halo& halo, Form form = {});
// Type 9 (gizmo ribbon trail): the editor word outside streams, then the
// fields the version v has (axis mode from 1, period from 2, id from 3,
// offset from 4). count, when set, is written in place of the point count.
struct TrailPoint {
  u32 gizmo = 0;
  float width = 1;
};
struct Trail {
  u32 version = 4;
  u32 flags = 0;
  std::vector<TrailPoint> points;
  u32 materialKey = 0xFFFFFFFFu;
  u32 axisMode = 0;
  float period = 0;
  u32 id = 0;
  float offset[3] = {0, 0, 0};
  i64 count = -1;
};
Bytes TrailData(const Trail& trail, Form form = {});
// Type 23 (light beam overlay), the fields its version and mode store.
// Mode 4's point count and mode 3's beam count can be given in place of the
// real ones (count).
struct OverlayPoint {
  float position[3] = {0, 0, 0};
  u8 bones[4] = {0, 0, 0, 0};
  u8 weights[4] = {255, 0, 0, 0};
};
struct Overlay {
  u32 version = 7;
  u32 flags = 0;
  u32 mode = 0;
  u32 countA = 1, countB = 1;  // mode 4: countA's low 16 bits, countB's low and high halves
  std::vector<std::vector<float>> beams;  // mode 3: start and direction, six floats each
  u32 objectKey = 0;                      // mode 4
  std::vector<OverlayPoint> points;       // mode 4
  float params[13] = {1, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  u32 colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
  u32 materialKey = 0xFFFFFFFFu;
  u32 dataId = 0;
  i64 count = -1;
};
Bytes OverlayData(const Overlay& overlay, Form form = {});
// Type 28 (staged effect), the fields its version and sub-mode store. A
// node keeps its first three branches below version 14, its flags from 13
// and its last-branch values from 15. count, when set, is written in place
// of the node count.
struct StagedNode {
  u32 time = 0;
  u32 start[7] = {0, 0, 0, 0, 0, 0, 0};
  u32 end[7] = {0, 0, 0, 0, 0, 0, 0};
  u8 firstNext = 255;
  u8 next[7] = {255, 255, 255, 255, 255, 255, 255};
  u8 flags = 0;
  u32 lastA = 0, lastB = 0;
};
struct Staged {
  u32 version = 17;
  u32 dataId = 0;
  u32 mode = 0;
  // Sub-mode 0.
  u32 flags = 0;
  float growDuration = 1, dieDuration = 1;
  float skipped = 0;  // versions 4 to 7, outside streams
  u32 generators[3] = {0, 0, 0};
  float fadeTime = 1, holdTime = 1, param4 = 0;
  float paletteBlend = 1;
  u32 paletteBlendMode = 0;
  // Flicker speed and amplitude, fade light time, light out and in times.
  float flicker[5] = {0, 0, 1, 1, 1};
  i32 nbSubMaterials = -4;
  i32 extraSubMaterial = -1;
  u32 startNode = 0;
  std::vector<StagedNode> nodes;
  i64 count = -1;
  float brightnessBias = 0;
  u32 targetKey = 0;
  // Sub-mode 1: emitters E0..E3 and their offsets.
  u32 emitters[4] = {0, 0, 0, 0};
  float hideDelay = 0;
  float offsets[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  // Sub-mode 2: a vector and a float; sub-mode 3: colour and sub-material.
  float stored[4] = {0, 0, 0, 0};
  u32 baseColour = 0xFFFFFFFFu;
  u32 subMaterial = 0;
};
Bytes StagedData(const Staged& staged, Form form = {});
// Type 11 (surface point cloud), the fields its version v stores; the
// defaults are the type's own.
struct PointCloudLayer {
  u32 subMaterial = 0;
  float size = 1, param = 0, width = 1;
};
struct PointCloud {
  u32 version = 10;
  u32 editorWord = 0, unusedWord = 0;  // stored, never read
  float pointSize = 0.01f, sizeFactor = 1;
  float pathHeight = 0, subdivSize = 0;
  i32 subdivisions = 2;
  u32 elementMask = 0xFFFFFFFFu;
  float jitterSpread = 0;
  u8 layerBytes[4][8] = {};
  PointCloudLayer layers[4];
  float visibility = 1;
  u32 flags = 1;
  float cameraOffset = 0;
  float angleMin = 0, angleMax = 0;
  u32 pathMode = 0;
  float wave[4] = {0, 0, 0, 0};  // amplitude, phase, stored, frequency
  float stored[3] = {0, 0, 0};
};
Bytes PointCloudData(const PointCloud& cloud, Form form = {});
// The stored data of a new modifier of one of the drawing types.
bool DrawingDefaultData(u32 type, Form form, Bytes* out);

// The stored data of a new modifier of a built type (0 to 36), for the
// object builders; false when the writer does not know the type.
bool DefaultData(u32 type, Form form, Bytes* out);

// ---------------------------------------------------------------------------
// Swinging types: particle chain (10), wind source (27), springs (22, 33,
// 34), dangling child (19), lagging orientation (13), follower chain (14).

// Type 10. Version 0 stores nothing more; version 1 a gravity z alone.
struct ParticleChain {
  u32 version = 2;
  float segmentLength = 1;
  float gravity[3] = {0, 0, -10};
  float valueC = 0, floorZ = -1000, valueB = 0, valueA = 0;
  u32 flags = 0;
  u32 nbNodes = 0;
  i32 anchorIndex = -1;
  i32 nodeIndex[50] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                       34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
};
Bytes ParticleChainData(const ParticleChain& chain, Form form = {});

// Type 27. A version other than 0 stores nothing more.
struct WindSource {
  u32 version = 0;
  float minStrength = 0, maxStrength = 1, gustRandom = 0, gustBias = 0, gustJitter = 0, gustFrequency = 1;
  float halfWidth = 10, halfDepth = 10, waverAmplitude = 0, waverFrequency = 1;
};
Bytes WindSourceData(const WindSource& source, Form form = {});

// A stored spring (type 22's data, and part of every entry of 33 and 34).
// Planes are written A, B, D, C, each followed outside streams by the 20
// editor bytes; version 1 adds the wind factor.
struct SpringPlane {
  float a[3] = {0, 0, 1}, b[3] = {0, 0, 1}, c[3] = {0, 0, 1}, d[3] = {0, 0, 1};
};
struct Spring {
  u32 version = 1;
  u32 flags = 8;
  float inertia = 1, speed = 1;
  float gravity[3] = {0, 0, -10};
  std::vector<SpringPlane> planes;
  float windFactor = 2;
  i64 planeCount = -1;  // written in place of the real count when set
};
Bytes SpringData(const Spring& spring, Form form = {});
// A stored matrix: 16 floats and the type word.
struct StoredMatrix {
  float f[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  u32 type = 0;
};
// Type 33. A version other than 1 stores nothing more.
struct GizmoSpring {
  u32 gizmo = 0;
  StoredMatrix rest;
  Spring spring;
};
struct GizmoSprings {
  u32 version = 1;
  u32 word = 0;
  std::vector<GizmoSpring> entries;
  i64 count = -1;
};
Bytes GizmoSpringsData(const GizmoSprings& springs, Form form = {});
// Type 34. Version 2 stores the sound fields; above 2 nothing more.
struct SpringInstance {
  StoredMatrix rest, root;
  Spring spring;
};
struct SpringInstances {
  u32 version = 2;
  u32 soundId = 0xFFFFFFFFu;
  float soundThreshold2 = 225;
  float pushRadius2 = 1, pushFactor = 2, pushLift = -8;
  std::vector<SpringInstance> entries;
  i64 count = -1;
};
Bytes SpringInstancesData(const SpringInstances& instances, Form form = {});

// Type 19. Version 0 stores nothing more; the wind factor only in version 2.
struct Dangle {
  u32 version = 2;
  float stiffness = 10, damping = 0.1f;
  float min[3] = {-2, 0, 0}, max[3] = {2, 2, 2}, gravity[3] = {0, 0, -10};
  float windFactor = 5;
};
Bytes DangleData(const Dangle& dangle, Form form = {});
// Type 13.
Bytes LagOrientationData(u32 stored1, float rateX, float rateY, float rateZ, u32 stored2, Form form = {});
// Type 14.
struct FollowerChain {
  i32 nbObjects = 0;
  float turnRate = 1, lengthRate = 0, turnRateStep = 0;
  u32 index[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
};
Bytes FollowerChainData(const FollowerChain& chain, Form form = {});
// The stored data of a new modifier of one of these types; false for others.
bool SwingDefaultData(u32 type, Form form, Bytes* out);

// ---------------------------------------------------------------------------
// Water types (mdf_writer_water.cpp).

// Type 17 (water waves): 8 bytes without a mask, else 16 + the row counts
// and the columns; rows and cells, when set, are written in place of the
// real counts.
struct WaterWaves {
  bool mask = false;
  std::vector<u8> rowCounts;
  std::vector<u8> columns;
  i64 rows = -1, cells = -1;
};
Bytes WaterWavesData(const WaterWaves& waves, Form form = {});
// Type 21 (water surface): 116 bytes, 120 from version 4 (the extra word).
struct WaterSurface {
  u32 version = 4;
  StoredMatrix matrix;
  float keep = 0.975f, speed = 5.0f, impulseScale = 1.0f, impulseInput = 0.8f, rainForce = -0.15f;
  i32 rainDrops = 0;
  i32 resolution = 700;
  float nearDistance = 10.0f, farKeep = 0.9f;
  i32 noFarRain = 1;
  float farDistance = 0.0f;
  i32 extra = 0;
};
Bytes WaterSurfaceData(const WaterSurface& surface, Form form = {});
// Type 24 (water disturber): version 1 stores one more word (8 bytes);
// later versions 60 bytes: the floats of link groups 1 and 2, group 1's key
// and word, group 3's float, group 2's key and word, the last word, group
// 3's key and word.
struct WaterDisturber {
  u32 version = 2;
  u32 random = 0;
  float randomAmplitude = 1.0f, randomPeriod = 0.0f;
  float values[3] = {0, 0, 0};
  u32 keys[3] = {0, 0, 0};
  u32 words[3] = {0, 0, 0};
  u32 last = 0;
};
Bytes WaterDisturberData(const WaterDisturber& disturber, Form form = {});
// Type 30 (generator link): 16 bytes.
Bytes GeneratorLinkData(u32 value, u32 flags, u32 generatorKey, Form form = {});
// The stored data of a new modifier of a water type; false for others.
bool WaterDefaultData(u32 type, Form form, Bytes* out);

}  // namespace mdftool
