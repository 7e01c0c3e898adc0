// The texture list: registration, reference counts, release, pending lists,
// descriptors and private palette copies.
#include <gtest/gtest.h>

#include <cstring>

#include "base/big_fixture.h"
#include "tex/tex_writer.h"
#include "tex_fixture.h"

namespace list_test {

namespace {

using textest::g_calls;

// Each test gets a freshly opened list, which is why the tests can expect slots to be handed out
// from 0.
class TexList : public ::testing::Test {
 protected:
  void SetUp() override { env_.Up(); }
  void TearDown() override { env_.Down(); }
  textest::TexListEnv env_;
  // An alias of the global list, not a copy: a test that writes a counter here changes what the
  // TEX functions see.
  TEX_tdst_List& l_ = TEX_gst_GlobalTexList;
};

// Walks the pending list from a null cursor, which each call moves on, until null comes back. The
// keys keep the order of the list, so callers can check the sorting too.
std::vector<u32> PendingKeys() {
  std::vector<u32> keys;
  LST_tdst_Node* c = nullptr;
  while (TEX_tdst_Texture* t = TEX_NextPendingTexture(&c)) keys.push_back(t->ul_Key);
  return keys;
}

TEST_F(TexList, InitGivesEmptyRowsAndTheMaxima) {
  EXPECT_EQ(l_.l_NumberMaxOfTextures, 500);
  EXPECT_EQ(l_.l_NumberMaxOfPalettes, 150);
  EXPECT_EQ(l_.l_NumberOfTextures, 0);
  // 0xFFFFFFFF stands for no texture, as in a descriptor made without data. Adding it gives -1 and
  // must not set the changed flag.
  EXPECT_EQ(TEX_AddTexture(0xFFFFFFFFu, 0), -1);
  EXPECT_EQ(TEX_AddPalette(0xFFFFFFFFu, 0), -1);
  EXPECT_EQ(l_.c_Changed, 0);
}

TEST_F(TexList, SameKeyTwiceGivesTheSameSlotAndNoReference) {
  i16 a = TEX_AddTexture(0x100, 0);
  // Cleared so that the check below proves the second call sets the flag again, although it adds
  // no row.
  l_.c_Changed = 0;
  i16 b = TEX_AddTexture(0x100, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(l_.c_Changed, 1);
  EXPECT_EQ(l_.l_NumberOfTextures, 1);
  TEX_tdst_Texture* t = TEX_GetTexture(a);
  ASSERT_NE(t, nullptr);
  // Equality with the in-use bit alone also shows a reference count of 0: adding a texture, even
  // twice, takes no reference.
  EXPECT_EQ(t->ul_RefFlags, TEX_Cul_InUse);
  EXPECT_EQ(t->w_Index, a);
  // A private row is a new one that never becomes pending.
  i16 p = TEX_AddTexture(0x100, 1);
  // The private row shares key 0x100 with the first one, so the key appearing only once below
  // shows that the private row stayed out of the list.
  EXPECT_NE(p, a);
  EXPECT_EQ(PendingKeys(), std::vector<u32>{0x100});
  // Palettes: the same, without touching the changed flag.
  l_.c_Changed = 0;
  EXPECT_EQ(TEX_AddPalette(0x200, 0), TEX_AddPalette(0x200, 0));
  EXPECT_EQ(l_.c_Changed, 0);
}

// Compared as signed numbers, 0x80000000 would come first instead of last.
TEST_F(TexList, PendingTexturesAreOrderedByUnsignedKey) {
  TEX_AddTexture(0x80000000u, 0);
  TEX_AddTexture(0x10, 0);
  TEX_AddTexture(0x7FFFFFFF, 0);
  TEX_AddTexture(0x20, 0);
  EXPECT_EQ(PendingKeys(), (std::vector<u32>{0x10, 0x20, 0x7FFFFFFF, 0x80000000u}));
  i16 cursor = 0;
  std::vector<i16> slots;
  while (TEX_tdst_Texture* t = TEX_NextTexture(&cursor)) slots.push_back(t->w_Index);
  // This walk goes by slot, not by key: 0x80000000 was added first and so comes first here.
  EXPECT_EQ(slots, (std::vector<i16>{0, 1, 2, 3}));
}

TEST_F(TexList, ReferenceCountsLeaveTheStateBitsAlone) {
  i16 s = TEX_AddTexture(0x100, 0);
  TEX_MarkTextureRead(s);
  TEX_MarkTextureOnDevice(s);
  TEX_AddTextureRef(s);
  TEX_AddTextureRef(s);
  TEX_ReleaseTexture(s);
  TEX_tdst_Texture* t = TEX_GetTexture(s);
  // Two references added and one released leave 1. The count shares this word with the state bits,
  // so counting must not spill into them.
  EXPECT_EQ(t->ul_RefFlags, TEX_Cul_InUse | TEX_Cul_Read | TEX_Cul_OnDevice | 1u);
  EXPECT_TRUE(PendingKeys().empty());  // on the device: no longer pending
}

TEST_F(TexList, ReleasingTheLastReferenceFreesTheRowAndLowersTheHint) {
  // The rows take slots 0, 1 and 2, which leaves 3 as the first free one.
  i16 a = TEX_AddTexture(0x1, 0), b = TEX_AddTexture(0x2, 0), c = TEX_AddTexture(0x3, 0);
  EXPECT_EQ(l_.l_FirstFreeTexture, 3);
  TEX_AddTextureRef(b);
  TEX_ReleaseTexture(b);
  // Not on the device: removed from the pending list without the driver.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(PendingKeys(), (std::vector<u32>{0x1, 0x3}));
  EXPECT_EQ(TEX_GetTexture(b), nullptr);
  EXPECT_EQ(l_.l_NumberOfTextures, 2);
  EXPECT_EQ(l_.l_FirstFreeTexture, b);
  // The freed row is reused; the hint moves to the next free row above.
  EXPECT_EQ(TEX_AddTexture(0x4, 0), b);
  // Row 1 is taken again and row 2 is still in use, so the search passes over it to 3.
  EXPECT_EQ(l_.l_FirstFreeTexture, 3);
  // A texture on the device is unloaded through the driver.
  TEX_AddTextureRef(c);
  TEX_MarkTextureOnDevice(c);
  TEX_ReleaseTexture(c);
  // The driver call names the slot, here 2, not the key 0x3.
  EXPECT_EQ(g_calls, std::vector<std::string>{"UnloadTexture 2"});
  // A count of 0 releases nothing.
  TEX_ReleaseTexture(a);
  // This row never had a reference; a release must neither free it nor take the count below 0.
  EXPECT_NE(TEX_GetTexture(a), nullptr);
}

// The count is 2: the texture's reference to itself and one holder. Releasing the holder leaves 1,
// which only the texture itself accounts for, so the row must go then or it would never be freed.
// Its palette goes with it.
TEST_F(TexList, APalettizedTextureThatIsItsOwnBaseIsFreedWithItsOwnReference) {
  i16 t = TEX_AddTexture(0x100, 0);
  i16 p = TEX_AddPalette(0x200, 0);
  TEX_GetTexture(t)->uw_Flags |= TEX_Cuw_Palettized;
  TEX_SetTexturePalette(t, p);
  TEX_SetBaseTexture(t, t);  // its own reference
  TEX_AddTextureRef(t);      // one holder
  TEX_ReleaseTexture(t);
  EXPECT_EQ(TEX_GetTexture(t), nullptr);
  EXPECT_EQ(TEX_GetPalette(p), nullptr);
  EXPECT_EQ(l_.l_NumberOfTextures, 0);
  EXPECT_EQ(l_.l_NumberOfPalettes, 0);
  EXPECT_TRUE(PendingKeys().empty());
}

TEST_F(TexList, PalettesOnTheDeviceAreUnloadedAndKeptColoursFreed) {
  i16 p = TEX_AddPalette(0x200, 0);
  TEX_tdst_Palette* row = TEX_GetPalette(p);
  const u8 colors[48] = {};
  ASSERT_EQ(TEX_DecodePalette(row, colors, 48, 0), 1);
  EXPECT_EQ(row->uw_Flags & TEX_Cuw_PalKeep, TEX_Cuw_PalKeep);
  TEX_MarkPaletteOnDevice(p);
  // The texture exists only to hold the palette, so that the release below has a reference to
  // drop.
  TEX_SetTexturePalette(TEX_AddTexture(0x1, 0), p);
  TEX_ReleasePalette(p);
  // The row pointer was fetched before the release, because TEX_GetPalette gives null for the slot
  // afterwards.
  EXPECT_EQ(row->pul_Colors.get(), nullptr);
  EXPECT_EQ(g_calls, std::vector<std::string>{"UnloadPalette 0"});
  EXPECT_EQ(TEX_GetPalette(p), nullptr);
}

// Slots 500 and 150 are one past the last row, while 3 is in range but unused; both kinds must be
// handled.
TEST_F(TexList, MissingRowsMakeEveryOperationANoOp) {
  EXPECT_EQ(TEX_GetTexture(-1), nullptr);
  EXPECT_EQ(TEX_GetTexture(500), nullptr);
  EXPECT_EQ(TEX_GetTexture(3), nullptr);
  EXPECT_EQ(TEX_GetPalette(150), nullptr);
  EXPECT_EQ(TEX_IsTexture(3), 0);
  TEX_AddTextureRef(3);
  TEX_ReleaseTexture(3);
  TEX_ReleasePalette(3);
  TEX_SetBaseTexture(3, 4);
  EXPECT_EQ(TEX_FindTextureByKey(0x1234), nullptr);
  // With nothing to copy, the slot passed in comes back unchanged.
  EXPECT_EQ(TEX_MakePrivatePaletteCopy(3), 3);
}

TEST_F(TexList, PaletteDataSizeByFlags) {
  // Bit 0x1 selects 16 colours instead of 256, at 4 bytes each: 64 or 1024. Bit 0x40 adds 128
  // bytes to either, giving 192 or 1152, and 0x18 changes nothing.
  const struct { u16 flags; u32 size; } cases[] = {{0, 1024}, {0x40, 1152}, {0x41, 192}, {0x1, 64}, {0x18, 1024}};
  for (const auto& c : cases) {
    TEX_tdst_Palette p = {};
    p.uw_Flags = c.flags;
    EXPECT_EQ(TEX_PaletteDataSize(&p), c.size) << c.flags;
  }
}

TEST_F(TexList, DescriptorsAreKeptByKeyAndReferenceTheirTexture) {
  TEX_tdst_Descriptor* d = TEX_GetDescriptor(0x500, nullptr, 0);
  EXPECT_EQ(d->ul_Magic0, 0xC0DE1999u);
  EXPECT_EQ(d->ul_TextureKey, 0xFFFFFFFFu);
  EXPECT_EQ(d->w_TextureSlot, -1);
  EXPECT_EQ(d->ul_2, 0x80000000u);
  EXPECT_FLOAT_EQ(d->f_6, 1.2f);
  EXPECT_EQ(d->l_7, -1);

  bigtool::Bytes data = textool::DescriptorData(0x777, 5);
  TEX_tdst_Descriptor* e = TEX_GetDescriptor(0x501, data.data(), static_cast<u32>(data.size()));
  EXPECT_EQ(e->ul_TextureKey, 0x777u);
  EXPECT_EQ(e->w_Copied, 5);
  // No texture with key 0x777 was added beforehand: making the descriptor registers it and takes
  // the first reference.
  ASSERT_GE(e->w_TextureSlot, 0);
  EXPECT_EQ(TEX_GetTexture(e->w_TextureSlot)->ul_Key, 0x777u);
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(e->w_TextureSlot)->ul_RefFlags), 1u);
  EXPECT_EQ(e->pst_DataBlock.get(), nullptr);
  // The same key again: the same record, one more reference.
  EXPECT_EQ(TEX_GetDescriptor(0x501, nullptr, 0), e);
  // Looking up an existing descriptor counts as a further use, even with no data passed.
  EXPECT_EQ(TEX_RefCount(TEX_GetTexture(e->w_TextureSlot)->ul_RefFlags), 2u);
}

TEST_F(TexList, PrivatePaletteCopySharesTheImageWithItsOwnColours) {
  i16 index = TEX_AddTexture(0x10, 0);
  i16 src = TEX_AddTexture(0x11, 0);
  i16 pal = TEX_AddPalette(0x20, 0);
  TEX_tdst_Texture* s = TEX_GetTexture(src);
  s->uw_Flags |= TEX_Cuw_Palettized;
  TEX_SetTexturePalette(src, pal);
  TEX_SetBaseTexture(src, index);
  u8 colors[64];
  // Every byte differs, so a shifted or partly copied palette would fail the comparison below.
  for (u32 i = 0; i < 64; ++i) colors[i] = static_cast<u8>(i);
  ASSERT_EQ(TEX_DecodePalette(TEX_GetPalette(pal), colors, 64, 0), 1);

  i16 e = TEX_MakePrivatePaletteCopy(src);
  ASSERT_NE(e, src);
  TEX_tdst_Texture* copy = TEX_GetTexture(e);
  // The copy keeps the key of its source, so only the slot tells the two rows apart.
  EXPECT_EQ(copy->ul_Key, 0x11u);
  EXPECT_EQ(copy->uw_Flags, TEX_Cuw_Palettized | TEX_Cuw_PrivatePalette);
  TEX_tdst_Palette* np = TEX_GetPalette(copy->w_Palette);
  ASSERT_NE(np, nullptr);
  EXPECT_NE(copy->w_Palette, pal);
  EXPECT_EQ(np->ul_Key, 0x20u);
  // Only the low byte is compared; the flags above it are left unchecked.
  EXPECT_EQ(np->uw_Flags & 0xFF, TEX_GetPalette(pal)->uw_Flags & 0xFF);
  EXPECT_EQ(std::memcmp(np->pul_Colors.get(), TEX_GetPalette(pal)->pul_Colors.get(), 64), 0);
  // Equal colours in separate memory: changing one palette must not show in the other.
  EXPECT_NE(np->pul_Colors.get(), TEX_GetPalette(pal)->pul_Colors.get());
  i16 f = copy->w_Base;
  // The colours must reach the driver before the texture is tied to them. The last argument is the
  // source's base, whose image is shared, while f is a new row that serves as the copy's own base.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"LoadPalette " + std::to_string(copy->w_Palette),
                                               "SetTexturePalette " + std::to_string(e) + " " + std::to_string(f) +
                                                   " " + std::to_string(copy->w_Palette) + " " +
                                                   std::to_string(index)}));
  EXPECT_TRUE(np->ul_RefFlags & TEX_Cul_OnDevice);
  EXPECT_TRUE(TEX_GetTexture(f)->ul_RefFlags & TEX_Cul_OnDevice);
  // Private rows never become pending.
  EXPECT_EQ(PendingKeys(), (std::vector<u32>{0x10, 0x11}));
}

// The copy takes two texture rows and one palette row. The counters are set by hand to reach the
// limits without filling the list: 498 + 2 and 149 + 1 are both just too many. The true counts, 1
// and 0, are put back afterwards.
TEST_F(TexList, ThePrivateCopyNeedsRoomForOneMoreRowOfEach) {
  i16 src = TEX_AddTexture(0x11, 0);
  TEX_GetTexture(src)->uw_Flags |= TEX_Cuw_Palettized;
  l_.l_NumberOfTextures = 498;  // + 2 is not below 500
  EXPECT_EQ(TEX_MakePrivatePaletteCopy(src), src);
  l_.l_NumberOfTextures = 1;
  l_.l_NumberOfPalettes = 149;
  EXPECT_EQ(TEX_MakePrivatePaletteCopy(src), src);
  l_.l_NumberOfPalettes = 0;
}

using TexListDeathTest = TexList;

// Each EXPECT_EXIT body runs in a child process, so the rows added there never reach this
// process's list. That is why the last loop can still add 500 textures, showing that the limit
// itself fits and only one more stops the process.
TEST_F(TexListDeathTest, TheFiveHundredAndFirstTextureStopsTheProcess) {
  bigtest::PrepareStops();
  EXPECT_EXIT(
      {
        for (u32 k = 1; k <= 501; ++k) TEX_AddTexture(k, 0);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        for (u32 k = 1; k <= 151; ++k) TEX_AddPalette(k, 0);
      },
      ::testing::ExitedWithCode(255), "");
  for (u32 k = 1; k <= 500; ++k) ASSERT_GE(TEX_AddTexture(k, 0), 0);
}

}  // namespace

}  // namespace list_test
