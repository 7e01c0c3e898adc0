/*
 * Builds a list of byte vectors, each an options byte followed by one chain of typed records.
 * Single chains come first, then loops write groups of record types once for each form, meaning a
 * byte order and, in all but the last loop, a choice of plain or stream layout. In a loop the form
 * sets both the Form given to the record writers and the options byte, and the two have to agree
 * or the bytes would be read in the wrong layout. Each add serialises its chain at once, so a
 * struct can be changed and used again afterwards.
 */
#include "fuzz/mdf_seeds.h"

#include <utility>

#include "mdf/mdf_writer.h"

namespace mdfseeds {

std::vector<std::vector<u8>> ChainSeeds() {
  using mdftool::KneeData;
  using mdftool::ReachData;
  std::vector<std::vector<u8>> seeds;
  // Puts the options byte in front of a copy of the chain. Nothing here checks that the byte
  // describes the chain, so the caller must keep them in step.
  auto add = [&](u8 options, const mdftool::Bytes& chain) {
    std::vector<u8> s{options};
    s.insert(s.end(), chain.begin(), chain.end());
    seeds.push_back(s);
  };
  // The first number of a record is its type and has to match the writer beside it: 3 goes with
  // KneeData and 25 with ReachData throughout.
  add(0, mdftool::WriteClosedChain({{3, 0, KneeData(0, 1, 3, 4, 0xFFFFFFFFu, 0x10 | 0x20)},
                                    {25, 0, ReachData(0, 1.0f)},
                                    {3, 0x02000000u, KneeData(0x10000001u, 0, 5, 5, 0, 0)}}));
  // Options bit 1 asks for a single record, yet two are written, so data remains after the first
  // one.
  add(2, mdftool::WriteClosedChain({{25, 0, ReachData(2, 0.5f)}, {25, 0, ReachData(0, 1.0f)}}));
  // With no records, the options byte is followed just by what WriteClosedChain writes for an
  // empty list.
  add(0, mdftool::WriteClosedChain({}));
  // Big-endian: every word swapped.
  mdftool::Bytes be = mdftool::WriteClosedChain({{25, 0, ReachData(1, 0.75f)}, {3, 0, KneeData(1, 0, 2, 2, 0, 0x10)}});
  // Reverses each group of four bytes, so 03 00 00 00 becomes 00 00 00 03. This suits data made
  // wholly of 32-bit fields; a 16-bit or byte field would end up out of place. Testing i + 4
  // against the size leaves a tail of one to three bytes alone and cannot underflow on a short
  // buffer.
  for (size_t i = 0; i + 4 <= be.size(); i += 4) std::swap(be[i], be[i + 3]), std::swap(be[i + 1], be[i + 2]);
  add(1, be);
  // The vertex types: links onto a key the loader does not hold, a mirror,
  // and morphs of every stored mode.
  mdftool::Morph morph;
  morph.mode = 3;
  morph.nbVertices = 4;
  morph.cyclePeriod = 2.0f;
  morph.noise[0] = 0.5f;
  morph.noise[1] = 2.0f;
  morph.noise[2] = 1.0f;
  morph.noise[3] = 0.5f;
  // Three floats go with each index: two indices and six floats, then three and nine, then an
  // empty target. The index 7 lies past nbVertices, which is 4.
  morph.targets = {{{0, 2}, {1, 0, 0, 0, 1, 0}}, {{1, 3, 7}, {0, 0, 1, 1, 1, 1, 2, 2, 2}}, {{}, {}}};
  morph.channels = {{1.0f, 1.5f, {0, 1, -1}}, {0.5f, 3.0f, {-1, 1}}, {1.0f, 0.0f, {}}};
  add(0, mdftool::WriteClosedChain({{12, 0, mdftool::MirrorData(6, 5.0f)},
                                    {0, 0, mdftool::VertexAttachData(0x12345678u, {{0, 1}, {3, 0}, {0, 2}})},
                                    {4, 0, mdftool::MorphData(morph)}}));
  // The same morph is reused: targets, channels and noise set for mode 3 carry over to mode 2 and
  // then to mode 0, which also keeps the period and fade width assigned here.
  morph.mode = 2;
  morph.cyclePeriod = 1.0f;
  morph.fadeWidth = 0.5f;
  // Unlike the earlier chain with options 2, this one really holds a single record.
  add(2, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(morph)}}));
  morph.mode = 0;
  add(0, mdftool::WriteClosedChain({{4, 0, mdftool::MorphData(morph)}, {12, 0, mdftool::MirrorData(1, 0.0f)}}));
  // The shadow, sound-volume, room and portal, voice-bank, placeholder and
  // data-holder types, in every form: options bit 0 big-endian, bit 2 a
  // binarized stream, bit 3 sound on, bit 4 a hero.
  for (u8 form = 0; form < 4; ++form) {
    // Bit 0 of form picks big-endian and bit 1 the stream layout, so the passes run plain little,
    // plain big, stream little, stream big.
    const bool big = form & 1, stream = form & 2;
    // The stream flag comes first. Both members are set from bools, so swapping them would compile
    // and silently write the wrong layout.
    const mdftool::Form f{stream, big};
    // The four passes give 24, 25, 28 and 29: sound and hero are on in all of them, and bit 1
    // stays clear because the chains hold several records.
    const u8 options = static_cast<u8>((big ? 1 : 0) | (stream ? 4 : 0) | 8 | 16);
    mdftool::Shadow shadow;
    shadow.textureKey = 0x70000001u;
    mdftool::SoundVolume v3;
    v3.flags = 0x08;
    v3.enter = {{0x60010, 2}, {0x60011, 3}};
    v3.exit = {{0x60012, 2}};
    v3.enterShape.shape = 1;
    v3.enterShape.a[0] = v3.enterShape.a[1] = v3.enterShape.a[2] = 50;
    v3.enterShape.b[0] = v3.enterShape.b[1] = v3.enterShape.b[2] = -50;
    v3.exitShape.shape = 2;
    v3.exitShape.radius = 80;
    // The copies have to be taken after v3 is filled in, since they inherit its lists and shapes
    // and then change just the version or the flags. The unknown volume is not a copy: it keeps
    // the defaults apart from version 7 and a five-byte body.
    mdftool::SoundVolume v1 = v3, v2 = v3, directional = v3, unknown;
    v1.version = 1;
    v2.version = 2;
    directional.flags = 0x10;
    unknown.version = 7;
    unknown.unknownBody = {1, 2, 3, 4, 5};
    const u32 words[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The byte order is passed twice, in f for the record bodies and in big for the chain around
    // them. Both derive from the same bit of form and must stay equal.
    add(options, mdftool::WriteClosedChain({{6, 0, mdftool::ShadowData(shadow, f)},
                                            {15, 0, mdftool::SoundVolumeData(v3, f)},
                                            {15, 0x02000000u, mdftool::SoundVolumeData(v1, f)},
                                            {15, 0, mdftool::SoundVolumeData(v2, f)},
                                            {15, 0, mdftool::SoundVolumeData(directional, f)},
                                            {15, 0, mdftool::SoundVolumeData(unknown, f)}},
                                           big));
    add(options, mdftool::WriteClosedChain({{36, 0, mdftool::RoomPortalData(0, 0xA0, 0, 0, true, f)},
                                            {36, 0, mdftool::RoomPortalData(1, 0xA0, 0xB0, 0, true, f)},
                                            {36, 0, mdftool::RoomPortalData(0, 0, 0, 0, false, f)},
                                            {35, 0, mdftool::VoiceBankData(3, {0x60020, 0x60021}, f)},
                                            {8, 0, mdftool::SoundPlaceholderData(266, f)},
                                            {16, 0, mdftool::DataHolderData(256, words, f)},
                                            {16, 0, mdftool::DataHolderData(12, words, f)}},
                                           big));
    // The wave in every mode, the display-time types and object copies.
    mdftool::VertexWave wave;
    // The wave, camera card and object copy records prepared from here on are written by the last
    // add of this loop, after the soft bodies, ropes and bridges.
    wave.length = 28;
    wave.element = 1;
    wave.flags = 0x1 | 0x10;
    mdftool::VertexWave cross = wave;
    // Assigning replaces the copied flags, so 0x1 and 0x10 are gone from cross, while element 1 is
    // kept.
    cross.flags = 0x4 | 0x8;
    cross.length = 24;
    mdftool::CameraCard screen, toward, away;
    screen.mode = 0;
    screen.format = 4;
    toward.mode = 1;
    toward.format = 28;
    toward.groupIndex = 0;
    away.targetKey = 0x12345678u;
    mdftool::CopyEntry entry;
    entry.matrix[12] = 3;
    entry.enabled = 1;
    // Taken after the matrix and enabled are set, so the two entries differ by slot alone. The
    // list written below holds entry twice, which makes a duplicate on either side of other.
    mdftool::CopyEntry other = entry;
    other.slot = 1;
    // 0x12345678 is the same key that the vertex links above name and the loader does not hold;
    // the away card uses it too.
    const u32 keys[5] = {0, 0x12345678u, 0, 0, 0};
    // Soft bodies: a cloth of two free points and a pinned one over the
    // group (indices 0 and 1; 2 is missing), with a plane, and the older
    // versions.
    mdftool::SoftBody cloth;
    // The leading 1 marks the pinned point and the second number is the index into the group, so
    // the third point is the one whose object is missing.
    cloth.points = {{1, 0, 0, 0}, {0, 1, 0.5f, 0.5f}, {0, 2, 1, 1}};
    // The pairs 0-1, 1-2 and 2-0 close a ring through all three points, and the last carries 0
    // where the others carry 1.
    cloth.constraints = {{0, 1, 1.0f}, {1, 2, 1.0f}, {2, 0, 0.0f}};
    cloth.planes = {{{0, 0, 1}, -1}};
    cloth.windMax[0] = 3;
    // The version 1 body keeps the cloth's points, constraints and plane, so this copy must follow
    // them. The version 0 body starts from the struct's defaults instead.
    mdftool::SoftBody old = cloth, v0;
    old.version = 1;
    v0.version = 0;
    add(options, mdftool::WriteClosedChain({{18, 0, mdftool::SoftBodyData(cloth, f)},
                                            {18, 0, mdftool::SoftBodyData(old, f)},
                                            {18, 0, mdftool::SoftBodyData(v0, f)}},
                                           big));
    // Ropes: object points over the group (2 is missing), bare points, an
    // attached end, with collisions, and the older versions.
    mdftool::Rope rope;
    // The second number is the index for object points, which makes {0, 2} the one with no object
    // behind it.
    rope.points = {{0, 0}, {4, 0}, {0, 1}, {0, 2}, {8, 0}, {1, 1}};
    rope.flags = 0x100;
    // As with the cloth, version 1 reuses the filled-in points and flags while version 0 keeps the
    // defaults.
    mdftool::Rope oldRope = rope, v0Rope;
    oldRope.version = 1;
    v0Rope.version = 0;
    add(options, mdftool::WriteClosedChain({{20, 0, mdftool::RopeData(rope, f)},
                                            {20, 0, mdftool::RopeData(oldRope, f)},
                                            {20, 0, mdftool::RopeData(v0Rope, f)}},
                                           big));
    // Bridges along Y and X, with skins past the line, and the marker form.
    mdftool::Bridge walk;
    walk.points = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    // Four points have indices 0 to 3, so {3, 0} sits exactly on the last point, whereas 9 is past
    // the line.
    walk.vertexSkin = {{0, 0.5f}, {2, 1}, {3, 0}, {9, 0.5f}};
    walk.meshSkin = {{1, 0.25f}};
    mdftool::Bridge acrossX = walk, marked;
    acrossX.flags = 0;
    // The second and third points coincide, giving a stretch of zero length between two normal
    // ones. The skins copied from walk stay in place.
    acrossX.points = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}};
    marked.marker = 1;
    add(options, mdftool::WriteClosedChain({{29, 0, mdftool::BridgeData(walk, f)},
                                            {29, 0, mdftool::BridgeData(acrossX, f)},
                                            {29, 0, mdftool::BridgeData(marked, f)}},
                                           big));
    add(options, mdftool::WriteClosedChain({{1, 0, mdftool::VertexWaveData(wave, f)},
                                            {1, 0, mdftool::VertexWaveData(cross, f)},
                                            {2, 0, mdftool::DisplayFlagData(f)},
                                            {5, 0, mdftool::DisplayFlagData(f)},
                                            {7, 0, mdftool::CameraCardData(screen, f)},
                                            {7, 0, mdftool::CameraCardData(toward, f)},
                                            {7, 0, mdftool::CameraCardData(away, f)},
                                            {26, 0x02000000u, mdftool::ScaleWobbleData({1, 1, 1}, {2, 3, 4}, {1, 0, 2}, f)},
                                            {31, 0, mdftool::ObjectCopiesData(keys, {entry, other, entry}, f)}},
                                           big));
  }
  // The drawing types: halos of both stored sizes, trails smoothed and
  // camera-facing, overlays of every mode.
  for (u8 form = 0; form < 4; ++form) {
    const bool big = form & 1, stream = form & 2;
    const mdftool::Form f{stream, big};
    // Sound and hero bits are left out here, so the four passes give 0, 1, 4 and 5.
    const u8 options = static_cast<u8>((big ? 1 : 0) | (stream ? 4 : 0));
    mdftool::Halo oldHalo;
    oldHalo.version = 2;
    mdftool::Trail smooth, facing;
    smooth.flags = 0x1 | 0x2 | 0x10;
    smooth.points = {{0, 1.0f}, {3, 0.5f}};
    facing.axisMode = 3;
    facing.points = {{1, 2.0f}};
    // The empty braces give a Halo with default fields, written beside the one set to version 2.
    add(options, mdftool::WriteClosedChain({{32, 0, mdftool::HaloData({}, f)},
                                            {32, 0, mdftool::HaloData(oldHalo, f)},
                                            {9, 0, mdftool::TrailData(smooth, f)},
                                            {9, 0, mdftool::TrailData(facing, f)}},
                                           big));
    std::vector<mdftool::Record> overlays;
    // A fresh Overlay is made for each mode, so no setting leaks from one to the next; the six
    // records then share one chain.
    for (u32 mode = 0; mode <= 5; ++mode) {
      mdftool::Overlay v;
      v.mode = mode;
      v.countA = 3;
      v.countB = mode == 4 ? 0x00000003u : 3;
      // Mode 5 alone gets the extra bit: its flags are 0x100D and those of modes 0 to 4 are
      // 0x1005.
      v.flags = 0x1 | 0x4 | 0x1000 | (mode == 5 ? 0x8 : 0);
      v.params[1] = 0.3f;
      v.params[4] = 0.1f;
      v.params[6] = 0.2f;
      v.beams = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0}};
      v.points = {mdftool::OverlayPoint{}, mdftool::OverlayPoint{{1, 1, 1}, {0, 1, 0, 0}, {128, 127, 0, 0}}};
      overlays.push_back({23, 0, mdftool::OverlayData(v, f)});
    }
    add(options, mdftool::WriteClosedChain(overlays, big));
    // Staged effects: a graph over the owner's gizmos (one branch past the
    // nodes, one node past the gizmos), an old record, a burst and a tint.
    mdftool::Staged graph, old, burst, tint;
    graph.growDuration = 0.1f;
    graph.dieDuration = 0.1f;
    graph.flicker[0] = 30.0f;
    graph.flicker[1] = 0.5f;
    graph.nbSubMaterials = 2;
    // The nodes have to exist before they are indexed below. Three nodes give the valid indices 0
    // to 2, so the branch to 7 leads nowhere.
    graph.nodes.resize(3);
    graph.nodes[0].next[0] = 1;
    graph.nodes[0].next[1] = 2;
    graph.nodes[0].next[2] = 7;
    graph.nodes[1].time = 30;
    graph.nodes[1].firstNext = 2;
    // Names node 0 again, which already branches to node 1, so the links form a loop and a walk
    // along them need not reach an end.
    graph.nodes[1].next[0] = 0;
    graph.nodes[1].flags = 0x20;
    graph.nodes[2].time = 60;
    graph.nodes[2].flags = 0x41;
    old.version = 10;
    // Takes the finished nodes but not the durations or flicker, which keep their defaults in the
    // version 10 record.
    old.nodes = graph.nodes;
    burst.mode = 1;
    burst.hideDelay = 0.01f;
    tint.mode = 3;
    // Point clouds: jittered over the harness geometry's elements in the
    // main pass, one in the secondary pass, one on a path, an old record.
    mdftool::PointCloud cloud, queued, bent, oldCloud;
    cloud.flags = 0x04;
    cloud.jitterSpread = 0.5f;
    cloud.subdivisions = 3;
    cloud.cameraOffset = 0.25f;
    bent.flags = 0;
    bent.pathMode = 1;
    bent.angleMax = 1.0f;
    bent.wave[0] = 0.5f;
    bent.wave[3] = 2.0f;
    oldCloud.version = 0;
    add(options, mdftool::WriteClosedChain({{11, 0, mdftool::PointCloudData(cloud, f)},
                                            {11, 0, mdftool::PointCloudData(queued, f)},
                                            {11, 0, mdftool::PointCloudData(bent, f)},
                                            {11, 0, mdftool::PointCloudData(oldCloud, f)}},
                                           big));
    add(options, mdftool::WriteClosedChain({{28, 0, mdftool::StagedData(graph, f)},
                                            {28, 0, mdftool::StagedData(old, f)},
                                            {28, 0, mdftool::StagedData(burst, f)},
                                            {28, 0, mdftool::StagedData(tint, f)}},
                                           big));
  }
  // The swinging types in every form: a particle chain over the group
  // (index 7 missing), wind sources, spring bones with limit planes, gizmo
  // springs (one index past the owner's gizmos), spring instances, a
  // dangling child, a lagging orientation and a follower chain.
  for (u8 form = 0; form < 4; ++form) {
    const bool big = form & 1, stream = form & 2;
    const mdftool::Form f{stream, big};
    // The hero bit is set in the plain big-endian pass alone: the four values are 8, 25, 12 and
    // 13.
    const u8 options = static_cast<u8>((big ? 1 : 0) | (stream ? 4 : 0) | 8 | (form == 1 ? 16 : 0));
    mdftool::ParticleChain chain;
    chain.nbNodes = 3;
    chain.nodeIndex[1] = 7;
    chain.flags = 0x9;
    chain.floorZ = 0.5f;
    // The vertical chain inherits the missing index 7 and the floor, then raises the node count
    // from 3 to 60. The empty one starts from defaults with version 0.
    mdftool::ParticleChain vertical = chain, empty;
    vertical.version = 1;
    vertical.nbNodes = 60;
    vertical.anchorIndex = 1;
    empty.version = 0;
    mdftool::WindSource wind;
    wind.gustJitter = 0.5f;
    wind.gustRandom = 0.7f;
    wind.gustBias = -0.3f;
    wind.waverAmplitude = 0.2f;
    mdftool::WindSource oldWind;
    oldWind.version = 1;
    mdftool::Spring bone;
    mdftool::SpringPlane wedge;
    wedge.a[0] = 1;
    wedge.a[2] = 0;
    wedge.b[1] = 1;
    wedge.b[2] = 0;
    // c and d are perpendicular unit vectors: 0.36 + 0.64 = 1 for each, and 0.48 - 0.48 = 0
    // between them. The third component is 0 in all four vectors of the wedge.
    wedge.c[0] = 0.6f;
    wedge.c[1] = 0.8f;
    wedge.c[2] = 0;
    wedge.d[0] = 0.8f;
    wedge.d[1] = -0.6f;
    wedge.d[2] = 0;
    // The same wedge is listed twice, giving two identical limits. The bone must be complete here
    // because the gizmo springs and instances below are built from it.
    bone.planes = {wedge, wedge};
    mdftool::Spring plain;
    plain.version = 0;
    mdftool::GizmoSprings gizmos;
    // The leading number is the gizmo index: 0 exists, while 5 is the one past the owner's gizmos.
    gizmos.entries = {{0, {}, bone}, {5, {}, plain}};
    gizmos.entries[0].rest.f[12] = 1;
    mdftool::SpringInstances instances;
    instances.soundId = 0x60030;
    instances.entries = {{{}, {}, bone}, {{}, {}, plain}};
    instances.entries[0].rest.f[12] = 1;
    instances.entries[1].root.f[14] = 50;
    // Copied once the entries and sound are in place, so the version 1 record differs from the
    // other by its version alone.
    mdftool::SpringInstances oldInstances = instances;
    oldInstances.version = 1;
    mdftool::Dangle dangle, oldDangle;
    oldDangle.version = 1;
    mdftool::FollowerChain follow;
    follow.nbObjects = 2;
    follow.lengthRate = 0.5f;
    follow.turnRateStep = -0.5f;
    // Keeps the rates and raises the object count from 2 to 30, a short and a long chain with the
    // same motion settings.
    mdftool::FollowerChain longFollow = follow;
    longFollow.nbObjects = 30;
    add(options, mdftool::WriteClosedChain({{10, 0, mdftool::ParticleChainData(chain, f)},
                                            {10, 0, mdftool::ParticleChainData(vertical, f)},
                                            {10, 0, mdftool::ParticleChainData(empty, f)},
                                            {27, 0, mdftool::WindSourceData(wind, f)},
                                            {27, 0, mdftool::WindSourceData(oldWind, f)},
                                            {22, 0, mdftool::SpringData(bone, f)},
                                            {22, 0, mdftool::SpringData(plain, f)}},
                                           big));
    add(options, mdftool::WriteClosedChain({{33, 0, mdftool::GizmoSpringsData(gizmos, f)},
                                            {34, 0, mdftool::SpringInstancesData(instances, f)},
                                            {34, 0, mdftool::SpringInstancesData(oldInstances, f)},
                                            {19, 0, mdftool::DangleData(dangle, f)},
                                            {19, 0, mdftool::DangleData(oldDangle, f)},
                                            {13, 0, mdftool::LagOrientationData(0, 2, 2, 2, 0, f)},
                                            {14, 0, mdftool::FollowerChainData(follow, f)},
                                            {14, 0, mdftool::FollowerChainData(longFollow, f)}},
                                           big));
  }
  // The water types: surfaces of both stored sizes, with rain and with
  // distances, a wading disturber, a random one, and a generator link.
  for (u8 form = 0; form < 2; ++form) {
    // With form below 2 this bit is the whole choice: the stream flag is fixed at false and the
    // options byte is just 0 or 1.
    const bool big = form & 1;
    const mdftool::Form f{false, big};
    mdftool::WaterSurface rainy;
    rainy.rainDrops = 1;
    rainy.nearDistance = 0;
    mdftool::WaterSurface old;
    old.version = 3;
    old.farDistance = 50;
    mdftool::WaterDisturber random;
    random.random = 1;
    random.randomPeriod = 0.01f;
    mdftool::WaterDisturber v1;
    v1.version = 1;
    // The disturber written from empty braces is the wading one, with default fields. The
    // generator link again names the key the loader does not hold.
    add(big ? 1 : 0, mdftool::WriteClosedChain({{21, 0, mdftool::WaterSurfaceData(rainy, f)},
                                                {24, 0, mdftool::WaterDisturberData({}, f)},
                                                {24, 0, mdftool::WaterDisturberData(random, f)},
                                                {30, 0, mdftool::GeneratorLinkData(1, 1, 0x12345678u, f)}},
                                               big));
    add(big ? 1 : 0, mdftool::WriteClosedChain({{21, 0, mdftool::WaterSurfaceData(old, f)},
                                                {24, 0, mdftool::WaterDisturberData(v1, f)}},
                                               big));
  }
  // Seven single chains, then 24, 16, 8 and 4 from the four loops, make 59 seeds.
  return seeds;
}

}  // namespace mdfseeds
