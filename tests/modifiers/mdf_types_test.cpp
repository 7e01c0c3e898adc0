// The shadow, sound-volume, room and portal, voice-bank, sound-placeholder
// and data-holder modifier types, read from chains our writer makes and
// from byte arrays written by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_pending_calls.h"
#include "base/loader/loa_read.h"
#include "base/loader/loader.h"
#include "base/bigfile/big_stream.h"
#include "base/math/math.h"
#include "base/memory/allocator.h"
#include "engine/obj/obj.h"
#include "engine/vcr/vcr.h"
#include "engine/vis/vis.h"
#include "gfx/pcrender/shadow_mgr.h"
#include "gfx/tex/tex.h"
#include "mdf/mdf_writer.h"
#include "mdf_test_objects.h"
#include "modifiers/mdf/mdf.h"
#include "modifiers/mdf/mdf_data.h"
#include "modifiers/mdf/mdf_types.h"
#include "platform/p32.h"
#include "sound/snd/snd_play.h"
#include "sound/sndi/sndi.h"
#include "support/game_sound.h"

namespace mdf_types_test {

using mdftool::Bytes;
using mdftool::Form;

class MdfTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    MATH_InitModule();
    MDF_InitTypes();
    TEX_InitList();
    VIS_ResetPortals();
    LOA_gb_BigEndianData = 0;
    Sound(false);
    OBJ_gpst_MainActor = nullptr;
  }
  void TearDown() override {
    for (OBJ_tdst_GameObject* o : objects_) OBJ_GameObject_Remove(o, 0);
    VIS_ResetPortals();
    TEX_CloseList();
    LOA_gb_BigEndianData = 0;
    LOA_gb_DynamicLoading = 0;
    LOA_gi_SpeedMode = 0;
    Sound(false);
    OBJ_gpst_MainActor = nullptr;
  }
  static void Sound(bool on) {
    SNDI_gb_SoundOn = on;
    SNDI_gb_SoundDisabled = 0;
    // Sound events are named by editor id: no conversion while loading.
    SNDI_gb_EditorIdHandles = 1;
  }
  static void Stream(bool on) {
    LOA_gb_DynamicLoading = on;
    LOA_gi_SpeedMode = on ? LOA_kSpeedModeOn : 0;
  }

  OBJ_tdst_GameObject* Object(float x = 0, float y = 0, float z = 0) {
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_EnsureBehaviourParts(o);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    MATH_SetIdentityMatrix(OBJ_pst_GetAbsoluteMatrix(o));
    *OBJ_pst_GetPosition(o) = MATH_tdst_Vector{x, y, z};
    objects_.push_back(o);
    return o;
  }
  static MDF_tdst_Modifier* First(OBJ_tdst_GameObject* o) { return o->pst_Behaviour->pst_Modifiers.get(); }
  template <class T>
  static T* Data(OBJ_tdst_GameObject* o) {
    return static_cast<T*>(First(o)->p_Data.get());
  }
  // Reads the bytes as a chain into the object's list; -1 when refused.
  static i64 Read(OBJ_tdst_GameObject* o, const Bytes& bytes) {
    return mdftest::LoadChain(o, bytes);
  }
  // One record of the type with the data, closed chain.
  static Bytes Chain(u32 type, const Bytes& data, bool big = false, u32 flags = 0) {
    return mdftool::WriteClosedChain({{type, flags, data}}, big);
  }

  std::vector<OBJ_tdst_GameObject*> objects_;
};

u32 Refs(i32 texture) { return TEX_RefCount(TEX_GetTexture(static_cast<i16>(texture))->ul_RefFlags); }

// ---------------------------------------------------------------------------
// The chain's flags word, in both byte orders.

TEST_F(MdfTypes, OnlyTheInactiveBitOfTheStoredFlagsIsTaken) {
  const u32 words[9] = {5, 6, 7, 8, 9, 10, 11, 12, 13};
  struct Case {
    u32 stored;
    u32 expected;
  } cases[] = {
      {0x02000000u, MDF_C_Flag_FrameStartEnd | MDF_C_Flag_Inactive},
      {0x01000000u, MDF_C_Flag_FrameStartEnd},
      {0x08000000u | 0xFFu, MDF_C_Flag_FrameStartEnd},
  };
  for (bool big : {false, true}) {
    for (const Case& c : cases) {
      OBJ_tdst_GameObject* o = Object();
      LOA_gb_BigEndianData = big;
      const Bytes chain = Chain(16, mdftool::DataHolderData(256, words, Form{false, big}), big, c.stored);
      // The end word is not counted.
      EXPECT_EQ(Read(o, chain), static_cast<i64>(chain.size()) - 4) << big;
      ASSERT_NE(First(o), nullptr);
      EXPECT_EQ(First(o)->pst_Next.get(), nullptr);
      EXPECT_EQ(First(o)->ul_Flags, c.expected) << std::hex << c.stored << " big " << big;
      EXPECT_EQ(Data<MDF_tdst_DataHolder>(o)->ul_Value8, 13u);
    }
  }
}

// Written by hand: a big-endian room record, then the end word.
TEST_F(MdfTypes, AHandWrittenBigEndianRoom) {
  OBJ_tdst_GameObject* o = Object();
  const Bytes chain = {0, 0, 0, 36,  0, 0, 0, 0,     // type 36, flags
                       0, 0, 0, 1,                   // present
                       0, 0, 0, 1,   0, 0, 0x12, 0x34,  0, 0, 0x56, 0x78, 0, 0, 0, 0,
                       0xFF, 0xFF, 0xFF, 0xFF};
  LOA_gb_BigEndianData = 1;
  EXPECT_EQ(Read(o, chain), 28);
  auto* d = Data<MDF_tdst_RoomPortal>(o);
  EXPECT_EQ(d->ul_Kind, 1u);
  EXPECT_EQ(d->ul_KeyA, 0x1234u);
  EXPECT_EQ(d->ul_KeyB, 0x5678u);
  EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_FrameStartEnd);
}

// ---------------------------------------------------------------------------
// Type 6: shadow.

TEST_F(MdfTypes, ShadowRecordSizesInEveryForm) {
  mdftool::Shadow s;
  s.flags = 0x00040000u | 0x40u | 0x1u;
  // Every parameter its own value.
  s.param1 = 1.5f;
  s.param2 = 0.75f;
  s.param3 = 3;
  s.param4 = -7;
  s.param5 = 11;
  s.param6[0] = -1.25f;
  s.param6[1] = 2.5f;
  s.param6[2] = 4.5f;
  s.param7 = 0.125f;
  s.param8 = 13;
  s.param9 = 0xAB;
  for (bool stream : {false, true}) {
    for (bool big : {false, true}) {
      OBJ_tdst_GameObject* o = Object();
      Stream(stream);
      LOA_gb_BigEndianData = big;
      const Bytes data = mdftool::ShadowData(s, Form{stream, big});
      EXPECT_EQ(data.size(), stream ? 53u : 68u);
      EXPECT_EQ(Read(o, Chain(6, data, big)), 8 + static_cast<i64>(data.size()));
      auto* d = Data<MDF_tdst_Shadow>(o);
      EXPECT_EQ(d->ul_Flags, 0x00040001u) << "flag 0x40 is cleared by the load";
      EXPECT_EQ(d->f_Param1, 1.5f);
      EXPECT_EQ(d->f_Param2, 0.75f);
      EXPECT_EQ(d->f_Param3, 3.0f);
      EXPECT_EQ(d->l_Param4, -7);
      EXPECT_EQ(d->l_Param5, 11);
      EXPECT_EQ(d->st_Param6.x, -1.25f);
      EXPECT_EQ(d->st_Param6.y, 2.5f);
      EXPECT_EQ(d->st_Param6.z, 4.5f);
      EXPECT_EQ(d->f_Param7, 0.125f);
      EXPECT_EQ(d->l_Param8, 13);
      EXPECT_EQ(d->uc_Param9, 0xAB);
      EXPECT_EQ(d->l_Texture, -1);
      EXPECT_EQ(d->pst_Owner.get(), o);
      EXPECT_NE(o->pst_Behaviour->pst_ShadowState.get(), nullptr);
    }
  }
}

TEST_F(MdfTypes, ShadowDefaultsTexturesAndCopies) {
  OBJ_tdst_GameObject* plain = Object();
  MDF_tdst_Modifier* fresh = MDF_CreateModifier(plain, 6, nullptr);
  auto* def = static_cast<MDF_tdst_Shadow*>(fresh->p_Data.get());
  EXPECT_EQ(def->ul_Flags, 0x00045184u);
  EXPECT_EQ(def->ul_TextureKey, 0xFFFFFFFFu);
  EXPECT_EQ(def->f_Param3, 2.0f);
  EXPECT_EQ(fresh->ul_Flags, 0u) << "no pass flag";
  EXPECT_EQ(MDF_gpst_ShadowList, def);
  MDF_Modifier_Delete(fresh);
  EXPECT_EQ(plain->pst_Behaviour->pst_ShadowState.get(), nullptr);
  EXPECT_EQ(MDF_gpst_ShadowList, nullptr);

  // Key 0: no texture, none listed.
  mdftool::Shadow s;
  s.textureKey = 0;
  OBJ_tdst_GameObject* none = Object();
  Read(none, Chain(6, mdftool::ShadowData(s)));
  EXPECT_EQ(Data<MDF_tdst_Shadow>(none)->l_Texture, -1);
  u8 used[TEX_Cl_MaxTextures] = {};
  MDF_Shadow_ListTextures(used);
  for (u8 u : used) EXPECT_EQ(u, 0);

  // A key the list does not hold is added and referenced; a copy gets its
  // own shadow state and one more reference on the same texture.
  s.textureKey = 0x4321;
  OBJ_tdst_GameObject* o = Object();
  Read(o, Chain(6, mdftool::ShadowData(s)));
  const i32 t = Data<MDF_tdst_Shadow>(o)->l_Texture;
  ASSERT_NE(t, -1);
  EXPECT_EQ(TEX_GetTexture(static_cast<i16>(t))->ul_Key, 0x4321u);
  EXPECT_EQ(Refs(t), 1u);
  OBJ_tdst_GameObject* copy = Object();
  MDF_DuplicateModifiers(copy, First(o));
  EXPECT_EQ(Data<MDF_tdst_Shadow>(copy)->l_Texture, t);
  EXPECT_EQ(Data<MDF_tdst_Shadow>(copy)->pst_Owner.get(), copy);
  EXPECT_EQ(Refs(t), 2u);
  ASSERT_NE(copy->pst_Behaviour->pst_ShadowState.get(), nullptr);
  EXPECT_NE(copy->pst_Behaviour->pst_ShadowState.get(), o->pst_Behaviour->pst_ShadowState.get());
  MDF_Shadow_ListTextures(used);
  EXPECT_EQ(used[t], 1);
  MDF_DuplicateModifiers(copy, nullptr);
  EXPECT_EQ(Refs(t), 1u);
  EXPECT_EQ(copy->pst_Behaviour->pst_ShadowState.get(), nullptr);
}

TEST_F(MdfTypes, OnlyActiveShownOwnersAskForTheirShadow) {
  struct Case {
    u32 status;
    u32 flags;
    bool asked;
  } cases[] = {
      {0x1, 0x00045184u, true},
      {0x1 | 0x4, 0x00045184u, false},
      {0x0, 0x00045184u, false},
      {0x1, 0x00005184u, false},  // the cast bit is off
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object();
    mdftool::Shadow s;
    s.flags = c.flags;
    Read(o, Chain(6, mdftool::ShadowData(s)));
    o->ul_StatusFlags = c.status;
    ShadowState* state = o->pst_Behaviour->pst_ShadowState.get();
    ASSERT_NE(state, nullptr);
    state->clear = 0;
    MDF_Shadow_RequestAll();
    EXPECT_EQ(state->clear, c.asked ? 1 : 0) << std::hex << c.status << " " << c.flags;
    // Active again: asked again in the next frame.
    o->ul_StatusFlags = 0x1;
    MDF_Shadow_RequestAll();
    EXPECT_EQ(state->clear, (c.flags & MDF_C_Shadow_Cast) ? 1 : 0);
    MDF_DuplicateModifiers(o, nullptr);
  }
}

// Two shadows on one object: each gives back its own state.
TEST_F(MdfTypes, EveryShadowGivesBackItsOwnState) {
  auto inUse = [] {
    int n = 0;
    for (const ShadowState& s : ShadowMgr::Get().m_aStates) n += s.params ? 1 : 0;
    return n;
  };
  const int before = inUse();
  OBJ_tdst_GameObject* o = Object();
  Read(o, mdftool::WriteClosedChain({{6, 0, mdftool::ShadowData({})}, {6, 0, mdftool::ShadowData({})}}));
  EXPECT_EQ(inUse(), before + 2);
  ShadowState* newer = o->pst_Behaviour->pst_ShadowState.get();
  MDF_tdst_Modifier* first = First(o);
  MDF_UnlinkModifier(o, first);
  MDF_Modifier_Delete(first);
  EXPECT_EQ(inUse(), before + 1);
  EXPECT_EQ(o->pst_Behaviour->pst_ShadowState.get(), newer);
  MDF_DuplicateModifiers(o, nullptr);
  EXPECT_EQ(inUse(), before);
  EXPECT_EQ(o->pst_Behaviour->pst_ShadowState.get(), nullptr);
}

TEST_F(MdfTypes, TheThirtyThirdShadowStops) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 33; ++i) MDF_CreateModifier(Object(), 6, nullptr);
      },
      ::testing::ExitedWithCode(255), "ShadowMgr::CreateShadow");
}

// ---------------------------------------------------------------------------
// Type 15: sound and music trigger volume.

mdftool::SoundShape Box(float lo, float hi) {
  mdftool::SoundShape s;
  s.shape = 1;
  for (int i = 0; i < 3; ++i) s.a[i] = hi, s.b[i] = lo;
  return s;
}
mdftool::SoundShape Sphere(float x, float radius) {
  mdftool::SoundShape s;
  s.shape = 2;
  s.a[0] = x;
  s.radius = radius;
  return s;
}

class MdfSoundVolume : public MdfTypes {
 protected:
  // A volume on an object at the origin, its enter actions playing event 11
  // as sound type 2 and its exit actions event 12.
  MDF_tdst_Modifier* Volume(mdftool::SoundVolume v) {
    owner_ = Object();
    EXPECT_GT(Read(owner_, Chain(15, mdftool::SoundVolumeData(v))), 0);
    return First(owner_);
  }
  static mdftool::SoundVolume Plain(mdftool::SoundShape enter) {
    mdftool::SoundVolume v;
    v.enter = {{11, 2}};
    v.exit = {{12, 2}};
    v.enterShape = enter;
    v.exitShape = enter;
    return v;
  }
  void Frame() { MDF_ApplyObjectFrameStartModifiers(owner_); }
  // The game's sound started on the demo's data, events 11, 12, 24 and 25
  // playing its tone; plays are allowed.
  void StartSound() {
    allowed_ = SNDI_gb_PlayAllowed;
    SNDI_gb_PlayAllowed = 1;
    sound_ = std::make_unique<test::GameSound>(std::vector<u32>{11, 12, 24, 25});
    ASSERT_TRUE(sound_->ok());
    Sound(true);
  }
  void TearDown() override {
    if (sound_) {
      sound_.reset();
      SNDI_gb_PlayAllowed = allowed_;
    }
    MdfTypes::TearDown();
  }
  // Every play started so far: "item object type event" (object "owner"
  // for the volume's owner).
  std::vector<std::string> Plays() {
    for (i32 id : sound_->NewPlays()) {
      const SND_tdst_PlayingSound* p = SND_fn_pFindPlayingSound(id);
      const std::string object = p->l_Object == static_cast<i32>(plat::PtrToWord(owner_)) ? "owner"
                                                                                          : std::to_string(p->l_Object);
      played_.push_back(std::to_string(p->l_Item) + " " + object + " " + std::to_string(p->l_Type) + " " +
                        std::to_string(SND_fn_ulGetEventEditorId(p->p_Event)));
    }
    return played_;
  }
  // A play of the volume's centre (item 1) on the owner, of a sound type.
  static std::string Play(u32 event, i32 category = 2) {
    return "1 owner " + std::to_string(SNDI_TypeOfCategory(category)) + " " + std::to_string(event);
  }
  u32 Flags() { return Data<MDF_tdst_SoundVolume>(owner_)->ul_Flags; }

  OBJ_tdst_GameObject* owner_ = nullptr;
  aitest::PendingCalls calls_;
  std::unique_ptr<test::GameSound> sound_;
  std::vector<std::string> played_;
  u8 allowed_ = 1;
};

// The listener (at the origin while no listener object exists) alone
// enters; leaving needs the listener and the hero outside.
TEST_F(MdfSoundVolume, TheListenerEntersAloneAndLeavingNeedsBothOutside) {
  StartSound();
  Volume(Plain(Box(-1, 1)));
  OBJ_tdst_GameObject* hero = Object(10, 0, 0);
  OBJ_gpst_MainActor = hero;
  Frame();
  EXPECT_EQ(Plays(), (std::vector<std::string>{Play(11)}));
  EXPECT_EQ(Flags() & MDF_C_SoundVolume_Inside, MDF_C_SoundVolume_Inside);
  // The volume moves onto the hero: the listener is out, the hero in.
  *OBJ_pst_GetPosition(owner_) = MATH_tdst_Vector{10, 0, 0};
  Frame();
  EXPECT_EQ(Plays().size(), 1u);
  // Both outside: the exit actions run once, forced: they play while
  // plays are not allowed.
  SNDI_gb_PlayAllowed = 0;
  *OBJ_pst_GetPosition(owner_) = MATH_tdst_Vector{30, 0, 0};
  Frame();
  Frame();
  EXPECT_EQ(Plays(), (std::vector<std::string>{Play(11), Play(12)}));
  EXPECT_EQ(Flags() & MDF_C_SoundVolume_Inside, 0u);
  SNDI_gb_PlayAllowed = 1;
  // No hero: the listener alone still works.
  OBJ_gpst_MainActor = nullptr;
  *OBJ_pst_GetPosition(owner_) = MATH_tdst_Vector{0.5f, 0, 0};
  Frame();
  EXPECT_EQ(Plays().size(), 3u);
}

// A play that fails (-1) leaves the state: the whole list runs again at the
// next update. Music kinds (0, 3, 4, 5) set the track and always succeed.
TEST_F(MdfSoundVolume, AFailedPlayRetriesAndMusicKindsSetTracks) {
  StartSound();
  CMusicManager* music = CMusicManager::GetInstance();
  music->Reset();
  mdftool::SoundVolume v = Plain(Box(-1, 1));
  v.enter = {{20, 0}, {21, 3}, {22, 4}, {23, 5}, {24, 1}, {0, 2}, {25, 6}};
  Volume(v);
  // Unforced enter plays fail while plays are not allowed.
  SNDI_gb_PlayAllowed = 0;
  Frame();
  EXPECT_EQ(music->GetTrack(0), 20u);
  EXPECT_EQ(music->GetTrack(3), 21u);
  EXPECT_EQ(music->GetTrack(4), 22u);
  EXPECT_EQ(music->GetTrack(5), 23u);
  EXPECT_EQ(music->GetTrack(1), 0u) << "kind 1 is a sound type, not a music slot";
  EXPECT_EQ(music->GetTrack(6), 0u);
  EXPECT_TRUE(Plays().empty());
  EXPECT_EQ(Flags() & MDF_C_SoundVolume_Inside, 0u);
  // The null event is skipped; kinds 1 and 6 are sound types.
  SNDI_gb_PlayAllowed = 1;
  Frame();
  EXPECT_EQ(Plays(), (std::vector<std::string>{Play(24, 1), Play(25, 6)}));
  EXPECT_EQ(Flags() & MDF_C_SoundVolume_Inside, MDF_C_SoundVolume_Inside);
  Frame();
  EXPECT_EQ(Plays().size(), 2u);
  music->Reset();
}

TEST_F(MdfSoundVolume, NothingRunsWithSoundOffOrTheOwnerDeactivated) {
  Volume(Plain(Box(-1, 1)));
  Frame();  // sound off
  Sound(true);
  First(owner_)->ul_Flags |= MDF_C_Flag_ObjectDeactivated;
  Frame();
  EXPECT_TRUE(calls_.calls.empty());
  EXPECT_EQ(Flags() & MDF_C_SoundVolume_Inside, 0u);
}

// Box faces are inside, a sphere's radius is outside; shape 0 never holds.
TEST_F(MdfSoundVolume, BoundariesOfTheShapes) {
  MATH_tdst_Matrix m;
  MATH_SetIdentityMatrix(&m);
  m.T = MATH_tdst_Vector{1, 0, 0};
  m.lType |= MATH_Ci_Translation;
  // Every bound different, so that no face can stand in for another.
  static MDF_tdst_SoundBox box{{2, 3, 4}, {-1, -2, -3}};
  static MDF_tdst_SoundSphere sphere{{1, 0, 0}, 2};
  MDF_tdst_SoundShape b{MDF_C_SoundShape_Box, {}, &box};
  MDF_tdst_SoundShape s{MDF_C_SoundShape_Sphere, {}, &sphere};
  MDF_tdst_SoundShape none{MDF_C_SoundShape_None, {}, nullptr};
  struct Case {
    MDF_tdst_SoundShape* shape;
    MATH_tdst_Vector p;
    i32 inside;
  } cases[] = {
      {&b, {3, 3, 4}, 1},          // on the three upper faces (owner at x = 1)
      {&b, {0, -2, -3}, 1},        // on the three lower faces
      {&b, {3.001f, 0, 0}, 0},
      {&b, {-0.001f, 0, 0}, 0},
      {&b, {1, 3.001f, 0}, 0},
      {&b, {1, -2.001f, 0}, 0},
      {&b, {1, 0, 4.001f}, 0},
      {&b, {1, 0, -3.001f}, 0},
      {&s, {4, 0, 0}, 0},         // exactly at the radius from the world centre (2, 0, 0)
      {&s, {3.999f, 0, 0}, 1},
      {&none, {0, 0, 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MDF_SoundVolume_Contains(&c.p, &m, c.shape), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  const MATH_tdst_Vector front{1, 1, 0}, back{1, -1, 0}, out{9, 9, 9};
  EXPECT_EQ(MDF_SoundVolume_Side(&front, &m, &b, &m.J), 32);
  EXPECT_EQ(MDF_SoundVolume_Side(&back, &m, &b, &m.J), 64);
  EXPECT_EQ(MDF_SoundVolume_Side(&out, &m, &b, &m.J), 0);
}

// The directional mode needs a hero: its side of the owner's Y axis picks
// the list, each side once until the hero changes side or leaves.
TEST_F(MdfSoundVolume, TheDirectionalModeFollowsTheHerosSide) {
  StartSound();
  mdftool::SoundVolume v = Plain(Box(-2, 2));
  v.flags = MDF_C_SoundVolume_Directional;
  Volume(v);
  Frame();  // no hero: nothing, though the listener is inside
  EXPECT_TRUE(Plays().empty());
  OBJ_tdst_GameObject* hero = Object(0, 1, 0);
  OBJ_gpst_MainActor = hero;
  Frame();
  Frame();
  EXPECT_EQ(Plays(), (std::vector<std::string>{Play(11)}));
  *OBJ_pst_GetPosition(hero) = MATH_tdst_Vector{0, -1, 0};
  Frame();
  EXPECT_EQ(Plays().back(), Play(12));
  EXPECT_EQ(Flags() & (MDF_C_SoundVolume_Front | MDF_C_SoundVolume_Back), MDF_C_SoundVolume_Back);
  *OBJ_pst_GetPosition(hero) = MATH_tdst_Vector{0, 9, 0};
  Frame();
  EXPECT_EQ(Flags() & (MDF_C_SoundVolume_Front | MDF_C_SoundVolume_Back), 0u);
  EXPECT_EQ(Plays().size(), 2u);
}

// Every stored version, and the versions' own exit-shape rules.
TEST_F(MdfTypes, SoundVolumeVersions) {
  struct Case {
    u32 version;
    u32 flags;
    bool exits;
    bool separateExit;
  } cases[] = {
      {1, 0, true, true}, {2, 0, true, true}, {3, 0, true, true},
      {1, 0, false, false},  // stored but dropped
      {3, 0, false, false},  // not stored
      {3, MDF_C_SoundVolume_Directional, true, false},
  };
  for (bool big : {false, true}) {
    for (const Case& c : cases) {
      mdftool::SoundVolume v;
      v.version = c.version;
      v.flags = c.flags;
      v.enter = {{7, 4}, {8, 9}};
      if (c.exits) v.exit = {{9, 2}};
      v.enterShape = Box(-1, 1);
      v.enterShape.a[1] = 2;  // every bound different
      v.enterShape.a[2] = 3;
      v.enterShape.b[1] = -5;
      v.enterShape.b[2] = -6;
      v.exitShape = Sphere(3, 4);
      v.exitShape.a[1] = 5;
      v.exitShape.a[2] = 7;
      OBJ_tdst_GameObject* o = Object();
      LOA_gb_BigEndianData = big;
      const Bytes data = mdftool::SoundVolumeData(v, Form{false, big});
      ASSERT_EQ(Read(o, Chain(15, data, big)), 8 + static_cast<i64>(data.size())) << c.version;
      auto* d = Data<MDF_tdst_SoundVolume>(o);
      EXPECT_EQ(d->ul_Flags, c.flags);
      ASSERT_EQ(d->ul_NbEnter, 2u);
      // Sound is off: the editor ids are kept with their top four bits set.
      EXPECT_EQ(d->pul_EnterValues.get()[1], 0xF0000008u);
      EXPECT_EQ(d->pul_EnterKinds.get()[0], c.version == 1 ? 2u : 4u);
      EXPECT_EQ(d->ul_NbExit, c.exits ? 1u : 0u);
      EXPECT_EQ(d->st_EnterVolume.uc_Shape, MDF_C_SoundShape_Box);
      const auto* box = static_cast<const MDF_tdst_SoundBox*>(d->st_EnterVolume.p_Data.get());
      EXPECT_EQ(box->st_Upper.x, 1.0f);
      EXPECT_EQ(box->st_Upper.y, 2.0f);
      EXPECT_EQ(box->st_Upper.z, 3.0f);
      EXPECT_EQ(box->st_Lower.x, -1.0f);
      EXPECT_EQ(box->st_Lower.y, -5.0f);
      EXPECT_EQ(box->st_Lower.z, -6.0f);
      EXPECT_EQ(d->pst_ExitVolume.get() != &d->st_EnterVolume, c.separateExit) << c.version;
      if (c.separateExit) {
        EXPECT_EQ(d->pst_ExitVolume->uc_Shape, MDF_C_SoundShape_Sphere);
        const auto* sphere = static_cast<MDF_tdst_SoundSphere*>(d->pst_ExitVolume->p_Data.get());
        EXPECT_EQ(sphere->f_Radius, 4.0f);
        EXPECT_EQ(sphere->st_Centre.x, 3.0f);
        EXPECT_EQ(sphere->st_Centre.y, 5.0f);
        EXPECT_EQ(sphere->st_Centre.z, 7.0f);
      }
      MATH_tdst_Vector centre{9, 9, 9};
      MDF_SoundVolume_GetCentre(d, &centre);
      EXPECT_EQ(centre.x, 0.0f);
      // A copy owns its arrays and shapes.
      OBJ_tdst_GameObject* copy = Object();
      MDF_DuplicateModifiers(copy, First(o));
      auto* e = Data<MDF_tdst_SoundVolume>(copy);
      EXPECT_NE(e->pul_EnterValues.get(), d->pul_EnterValues.get());
      EXPECT_NE(e->st_EnterVolume.p_Data.get(), d->st_EnterVolume.p_Data.get());
      EXPECT_EQ(e->pst_ExitVolume.get() != &e->st_EnterVolume, c.separateExit);
      EXPECT_EQ(First(copy)->ul_Flags, MDF_C_Flag_FrameStartEnd);
    }
  }
}

// Written by hand: a version-5 record is passed over by its length; the
// next record is read.
TEST_F(MdfTypes, AnUnknownSoundVolumeVersionIsPassedOver) {
  OBJ_tdst_GameObject* o = Object();
  const Bytes chain = {15, 0, 0, 0, 0, 0, 0, 0,             // type 15
                       6,  0, 0, 0, 5, 0, 0, 0,             // L = 6, version 5
                       1,  2, 3, 4, 5, 6,                   // skipped
                       36, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // type 36, absent
                       0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Read(o, chain), static_cast<i64>(chain.size()) - 4);
  auto* d = Data<MDF_tdst_SoundVolume>(o);
  EXPECT_EQ(d->ul_NbEnter + d->ul_NbExit, 0u);
  EXPECT_EQ(d->st_EnterVolume.uc_Shape, MDF_C_SoundShape_None);
  ASSERT_NE(First(o)->pst_Next.get(), nullptr);
  EXPECT_EQ(MDF_GetTypeId(First(o)->pst_Next.get()), 36);
}

// Counts, lengths and shapes that the data cannot hold refuse the chain.
TEST_F(MdfTypes, BadSoundVolumesAndVoiceBanksAreRefused) {
  auto withWord = [](Bytes b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
    return b;
  };
  mdftool::SoundVolume v;
  v.enter = {{1, 2}};
  v.enterShape = Box(-1, 1);
  const Bytes good = mdftool::SoundVolumeData(v);
  Bytes badShape = good;
  badShape[8 + 4 + 4 + 8 + 4] = 3;  // the enter shape byte
  mdftool::SoundVolume unknown;
  unknown.version = 9;
  unknown.unknownBody = {1, 2, 3};
  struct Case {
    const char* name;
    u32 type;
    Bytes data;
  } cases[] = {
      {"enter count past the data", 15, withWord(good, 12, 0x20000000u)},
      {"exit count past the data", 15, withWord(good, 24, 0xFFFFFFFFu)},
      {"shape byte 3", 15, badShape},
      {"unknown version longer than the data", 15, withWord(mdftool::SoundVolumeData(unknown), 0, 1000)},
      {"voice lines past the data", 35, withWord(mdftool::VoiceBankData(1, {2, 3}), 8, 0x40000001u)},
      {"room cut short", 36, Bytes{1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    OBJ_tdst_GameObject* o = Object();
    Bytes chain = mdftool::WriteChain({{16, 0, mdftool::DataHolderData(0, {})}, {c.type, 0, c.data}});
    EXPECT_EQ(Read(o, chain), -1) << c.name;
    EXPECT_EQ(First(o), nullptr) << c.name << ": the modifiers read before are destroyed";
  }
}

// ---------------------------------------------------------------------------
// Types 36, 35, 8 and 16.

TEST_F(MdfTypes, RoomsAndPortalsRegisterOnceAndGoOnePerDestroy) {
  LOA_ResetHandles();
  OBJ_tdst_GameObject* room = Object();
  OBJ_tdst_GameObject* portal1 = Object();
  OBJ_tdst_GameObject* portal2 = Object();
  Read(room, Chain(36, mdftool::RoomPortalData(0, 0xA0, 0)));
  Read(portal1, Chain(36, mdftool::RoomPortalData(1, 0xA0, 0xB0)));
  Read(portal2, Chain(36, mdftool::RoomPortalData(1, 0xA0, 0xB0)));
  const VIS_tdst_PortalManager& r = VIS_gst_PortalManager;
  EXPECT_EQ(r.ul_NbSectors + r.ul_NbPortals, 0u) << "nothing before the first frame-start pass";
  for (OBJ_tdst_GameObject* o : {room, portal1, portal2}) MDF_ApplyObjectFrameStartModifiers(o);
  EXPECT_EQ(r.ul_NbSectors, 1u);
  EXPECT_EQ(r.ul_NbPortals, 2u);
  EXPECT_EQ(r.ast_Sectors[0].uc_NbPortals, 2);
  EXPECT_EQ(r.ast_Sectors[0].pst_Position.get(), OBJ_pst_GetPosition(room));
  for (OBJ_tdst_GameObject* o : {room, portal1, portal2}) {
    MDF_ReinitObjectModifiers(o);
    MDF_ApplyObjectFrameStartModifiers(o);
  }
  EXPECT_EQ(r.ul_NbSectors, 1u);
  EXPECT_EQ(r.ul_NbPortals, 2u);
  // A copy of a registered room is never registered and takes nothing
  // away when it goes; a copy of one not yet registered registers itself.
  OBJ_tdst_GameObject* copy = Object();
  MDF_DuplicateModifiers(copy, First(room));
  MDF_ApplyObjectFrameStartModifiers(copy);
  EXPECT_EQ(r.ul_NbSectors, 1u);
  MDF_DuplicateModifiers(copy, nullptr);
  EXPECT_EQ(r.ul_NbSectors, 1u);
  OBJ_tdst_GameObject* fresh = Object();
  Read(fresh, Chain(36, mdftool::RoomPortalData(0, 0xC0, 0)));
  MDF_DuplicateModifiers(copy, First(fresh));
  MDF_ApplyObjectFrameStartModifiers(copy);
  EXPECT_EQ(r.ul_NbSectors, 2u);
  MDF_DuplicateModifiers(copy, nullptr);
  EXPECT_EQ(r.ul_NbSectors, 1u);
  MDF_DuplicateModifiers(portal1, nullptr);
  EXPECT_EQ(r.ul_NbPortals, 1u);
  EXPECT_EQ(r.ast_Sectors[0].uc_NbPortals, 1);
  MDF_DuplicateModifiers(portal2, nullptr);
  EXPECT_EQ(r.ul_NbPortals, 0u);
  MDF_DuplicateModifiers(room, nullptr);
  EXPECT_EQ(r.ul_NbSectors, 0u);
  EXPECT_EQ(LOA_HandlesInUse(), 0);
}

// A stored registered bit keeps the owner out of the registry; a room the
// full registry refused takes nothing away when it goes.
TEST_F(MdfTypes, ARoomNeverRegisteredRemovesNothing) {
  LOA_ResetHandles();
  OBJ_tdst_GameObject* kept = Object();
  Read(kept, Chain(36, mdftool::RoomPortalData(0, 0xA0, 0)));
  MDF_ApplyObjectFrameStartModifiers(kept);
  OBJ_tdst_GameObject* stored = Object();
  Read(stored, Chain(36, mdftool::RoomPortalData(0, 0xA0, 0, MDF_C_RoomPortal_Registered)));
  MDF_ApplyObjectFrameStartModifiers(stored);
  for (u32 i = 1; i < VIS_C_MaxSectors; ++i) {
    OBJ_tdst_GameObject* o = Object();
    Read(o, Chain(36, mdftool::RoomPortalData(0, 0xB0 + i, 0)));
    MDF_ApplyObjectFrameStartModifiers(o);
  }
  OBJ_tdst_GameObject* seventeenth = Object();
  Read(seventeenth, Chain(36, mdftool::RoomPortalData(0, 0xA0, 0)));
  MDF_ApplyObjectFrameStartModifiers(seventeenth);
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbSectors, VIS_C_MaxSectors);
  MDF_DuplicateModifiers(stored, nullptr);
  MDF_DuplicateModifiers(seventeenth, nullptr);
  EXPECT_EQ(VIS_gst_PortalManager.ul_NbSectors, VIS_C_MaxSectors);
  EXPECT_EQ(LOA_GetHandleKey(VIS_gst_PortalManager.ast_Sectors[0].pst_World.get()), 0xA0u);
}

TEST_F(MdfTypes, VoiceBanksAreDeclaredOnlyWithSoundOn) {
  aitest::PendingCalls calls;
  OBJ_tdst_GameObject* o = Object();
  EXPECT_EQ(Read(o, Chain(35, mdftool::VoiceBankData(4, {0x60001, 0x60002}))), 8 + 12 + 8);
  auto* d = Data<MDF_tdst_VoiceBank>(o);
  EXPECT_EQ(d->ul_NbLines, 2u);
  EXPECT_EQ(d->pul_Lines.get()[1], 0x60002u);
  EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_DisplayTime);
  MDF_DuplicateModifiers(o, nullptr);
  EXPECT_TRUE(calls.calls.empty());

  CVoiceManager* voices = CVoiceManager::GetInstance();
  voices->Reset();
  EXPECT_EQ(voices->GetBankLines(4), nullptr);

  Sound(true);
  Read(o, Chain(35, mdftool::VoiceBankData(4, {0x60001, 0x60002})));
  Read(Object(), Chain(35, mdftool::VoiceBankData(5, {})));
  ASSERT_NE(voices->GetBankLines(4), nullptr);
  EXPECT_EQ(*voices->GetBankLines(4), (std::vector<u32>{0x60001, 0x60002}));
  ASSERT_NE(voices->GetBankLines(5), nullptr) << "an empty bank is declared";
  EXPECT_TRUE(voices->GetBankLines(5)->empty());
  EXPECT_EQ(voices->IsBankReady(4), 0) << "declared, not resident";
  MDF_DuplicateModifiers(o, nullptr);
  EXPECT_EQ(voices->GetBankLines(4), nullptr) << "the removed modifier takes its bank";
  EXPECT_NE(voices->GetBankLines(5), nullptr);
  voices->Reset();
}

TEST_F(MdfTypes, SoundPlaceholdersSkipTheirEditorData) {
  for (bool stream : {false, true}) {
    OBJ_tdst_GameObject* o = Object();
    Stream(stream);
    const Bytes data = mdftool::SoundPlaceholderData(266, Form{stream, false});
    EXPECT_EQ(data.size(), stream ? 112u : 196u);
    EXPECT_EQ(Read(o, Chain(8, data, false, MDF_C_Flag_Inactive)), 8 + static_cast<i64>(data.size()));
    EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_FrameStartEnd) << "the stored inactive bit is lost";
    EXPECT_EQ(First(o)->p_Data.get(), nullptr);
    MDF_ReinitObjectModifiers(o);
    EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_FrameStartEnd);
  }
  OBJ_tdst_GameObject* bad = Object();
  EXPECT_EXIT(Read(bad, Chain(8, mdftool::SoundPlaceholderData(265))), ::testing::ExitedWithCode(255),
              "Sound modifier inconsistency detected in your BigFile");
}

TEST_F(MdfTypes, DataHoldersLoadCopyAndReset) {
  const u32 words[9] = {7, 2, std::bit_cast<u32>(3.5f), 4, 5, 6, 7, 8, 9};
  for (bool stream : {false, true}) {
    OBJ_tdst_GameObject* o = Object();
    Stream(stream);
    const Bytes data = mdftool::DataHolderData(256, words, Form{stream, false});
    EXPECT_EQ(data.size(), stream ? 40u : 296u);
    EXPECT_EQ(Read(o, Chain(16, data)), 8 + static_cast<i64>(data.size()));
    auto* d = Data<MDF_tdst_DataHolder>(o);
    EXPECT_EQ(d->ul_Value0, 7u);
    EXPECT_EQ(d->f_Value2, 3.5f);
    // A copy has the source's values with the first one cleared.
    OBJ_tdst_GameObject* copy = Object();
    MDF_DuplicateModifiers(copy, First(o));
    auto* e = Data<MDF_tdst_DataHolder>(copy);
    EXPECT_EQ(e->ul_Value0, 0u);
    EXPECT_EQ(e->ul_Value8, 9u);
    EXPECT_EQ(e->f_Value2, 3.5f);
    First(o)->ul_Flags |= MDF_C_Flag_Inactive;
    MDF_ReinitObjectModifiers(o);
    EXPECT_EQ(d->ul_Value0, 0u);
    EXPECT_EQ(First(o)->ul_Flags, MDF_C_Flag_FrameStartEnd);
  }
  // A new holder has the defaults, and a copy of it takes them.
  OBJ_tdst_GameObject* fresh = Object();
  MDF_tdst_Modifier* made = MDF_CreateModifier(fresh, 16, nullptr);
  auto* h = static_cast<MDF_tdst_DataHolder*>(made->p_Data.get());
  EXPECT_EQ(h->ul_Marker, 256u);
  EXPECT_EQ(h->ul_Value1, 1u);
  EXPECT_EQ(h->f_Value2, 10.0f);
  EXPECT_EQ(h->ul_Value6, 50u);
  EXPECT_EQ(made->ul_Flags, MDF_C_Flag_FrameStartEnd);
  h->ul_Value6 = 51;
  MDF_tdst_Modifier* copied = MDF_CreateModifier(fresh, 16, h);
  EXPECT_EQ(static_cast<MDF_tdst_DataHolder*>(copied->p_Data.get())->ul_Value6, 51u);
  MDF_Modifier_Delete(copied);
  MDF_Modifier_Delete(made);
  // Another marker reads nothing else and keeps the defaults.
  OBJ_tdst_GameObject* other = Object();
  EXPECT_EQ(Read(other, Chain(16, mdftool::DataHolderData(255, words))), 12);
  EXPECT_EQ(Data<MDF_tdst_DataHolder>(other)->ul_Marker, 255u);
  EXPECT_EQ(Data<MDF_tdst_DataHolder>(other)->ul_Value5, 300u);
  // Its copy does not take its words: they are not the stored ones.
  Data<MDF_tdst_DataHolder>(other)->ul_Value5 = 301;
  OBJ_tdst_GameObject* otherCopy = Object();
  MDF_DuplicateModifiers(otherCopy, First(other));
  EXPECT_EQ(Data<MDF_tdst_DataHolder>(otherCopy)->ul_Value5, 300u);
}

}  // namespace mdf_types_test
