/*
 * Tests the functions that read numbers, strings and records from a byte cursor and move it on.
 * Two globals steer them: with dynamic loading and speed mode both on, flag 0x02 marks most data
 * as absent from the stream, and some records have a shorter form. The tests switch speed mode on
 * and off and compare both the values read and how far the cursor moved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "big_fixture.h"

namespace readers_test {

namespace {

class Readers : public ::testing::Test {
 protected:
  // One test clears this flag and does not restore it; setting it here gives each test the same
  // start. Speed mode is reset in TearDown.
  void SetUp() override { LOA_gb_DynamicLoading = 1; }
  void TearDown() override { LOA_gi_SpeedMode = 0; }
  void Speed(bool on) { LOA_gi_SpeedMode = on ? LOA_kSpeedModeOn : 0; }
  std::vector<u8> buf = std::vector<u8>(512);
  u8* Start() {
    // The byte at offset i is i + 1, wrapping after 255, so a value tells where it was read: the
    // four bytes at offset 0 give 0x04030201.
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<u8>(i + 1);
    return buf.data();
  }
};

TEST_F(Readers, ScalarsAndTheAbsentFlag) {
  u8* c = Start();
  EXPECT_EQ(LOA_ReadLong(&c, 0x02), 0x04030201);
  EXPECT_EQ(c, buf.data() + 4);
  Speed(true);
  // In speed mode an absent value reads as 0 and the cursor stays put. The form with a destination
  // leaves the old content, here 5.
  EXPECT_EQ(LOA_ReadLong(&c, 0x02), 0);
  EXPECT_EQ(LOA_ReadShort(&c, 0x02), 0);
  EXPECT_EQ(LOA_ReadFloat(&c, 0x02), 0.0f);
  EXPECT_EQ(LOA_ReadChar(&c, 0x02), 0);
  i32 keep = 5;
  LOA_ReadLong(&c, &keep, 0x02);
  EXPECT_EQ(keep, 5);
  EXPECT_EQ(c, buf.data() + 4);
  EXPECT_EQ(LOA_ReadShort(&c, 0x01), 0x0605);
  EXPECT_EQ(LOA_ReadChar(&c, 0x01), 7);
  LOA_gb_DynamicLoading = 0;  // speed mode needs dynamic loading
  EXPECT_EQ(LOA_ReadChar(&c, 0x02), 8);
  float f;
  u8 one[4] = {0, 0, 0x80, 0x3F};
  u8* p = one;
  LOA_ReadFloat(&p, &f, 1);
  EXPECT_EQ(f, 1.0f);
}

TEST_F(Readers, StringsAndArrays) {
  const char letters[] = "abcd";
  u8* c = reinterpret_cast<u8*>(const_cast<char*>(letters));
  char s[4];
  // Four bytes are consumed, but the last place of the destination becomes the terminator, so 'd'
  // is lost.
  LOA_ReadString(&c, s, 4, 1);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(c, reinterpret_cast<const u8*>(letters) + 4);
  c = Start();
  u8 arr[3];
  LOA_ReadCharArray(&c, arr, 3, 1);
  EXPECT_EQ(arr[2], 3);
  // A null destination skips the data: the cursor still moves by 5, from 3 to 8. Absent data does
  // not move it at all.
  LOA_ReadCharArray(&c, nullptr, 5, 1);
  EXPECT_EQ(c, buf.data() + 8);
  Speed(true);
  LOA_ReadCharArray(&c, nullptr, 5, 0x02);
  LOA_ReadString(&c, nullptr, 5, 0x02);
  EXPECT_EQ(c, buf.data() + 8);
}

TEST_F(Readers, RecordSizesInBothForms) {
  struct Case {
    const char* name;
    void (*read)(u8**, u32);
    size_t plain;
    size_t stream;  // with flag 1 in speed mode
  };
  // Sizes are in bytes; the matrix is 16 floats plus a type word, 68. The named entry is two words
  // and a 30 byte name, 38, and the plain form carries 2 bytes more. Null destinations suffice, as
  // just the cursor is compared.
  const Case cases[] = {
      {"vector", [](u8** c, u32 f) { LOA_ReadVector(c, nullptr, f); }, 12, 12},
      {"matrix", [](u8** c, u32 f) { LOA_ReadMatrix(c, nullptr, f); }, 68, 68},
      {"quaternion", [](u8** c, u32 f) { LOA_ReadQuaternion(c, nullptr, f); }, 16, 16},
      {"short3", [](u8** c, u32 f) { LOA_ReadShort3(c, nullptr, f); }, 6, 6},
      {"short4", [](u8** c, u32 f) { LOA_ReadShort4(c, nullptr, f); }, 8, 8},
      {"shortbytes", [](u8** c, u32 f) { LOA_ReadShortAndBytes(c, nullptr, f); }, 4, 4},
      {"ainode", [](u8** c, u32 f) { LOA_ReadAINode(c, nullptr, f); }, 8, 8},
      {"long3", [](u8** c, u32 f) { LOA_ReadLong3(c, nullptr, f); }, 12, 12},
      {"named", [](u8** c, u32 f) { LOA_ReadNamedEntry(c, nullptr, f); }, 40, 38},
  };
  for (const Case& k : cases) {
    for (bool speed : {false, true}) {
      Speed(speed);
      u8* c = Start();
      k.read(&c, 1);
      EXPECT_EQ(static_cast<size_t>(c - buf.data()), speed ? k.stream : k.plain) << k.name;
      c = Start();
      k.read(&c, 0x02);
      // Recognises long3 by its position in the table, so a row added before it means changing the
      // index 7.
      size_t absent = (k.read == cases[7].read) ? k.stream : 0;  // long3 is never absent
      EXPECT_EQ(static_cast<size_t>(c - buf.data()), speed ? absent : k.plain) << k.name;
    }
  }
}

TEST_F(Readers, RecordContents) {
  u8* c = Start();
  u16 s3[3];
  LOA_ReadShort3(&c, s3, 1);
  EXPECT_EQ(s3[2], 0x0605);
  u32 l3[3];
  LOA_ReadLong3(&c, l3, 1);
  // The three shorts took 6 bytes, so this word starts at offset 6 with the byte 7. Its 12 bytes
  // end at 18, where the next record begins with 19, or 0x13.
  EXPECT_EQ(l3[0], 0x0A090807u);
  u8 sb[4];
  LOA_ReadShortAndBytes(&c, sb, 1);
  EXPECT_EQ(sb[0], 0x13);
  EXPECT_EQ(sb[3], 0x16);
  std::vector<u8> entry(40, 'n');
  entry[0] = 1;
  entry[4] = 2;
  c = entry.data();
  LOA_tdst_NamedEntry e;
  LOA_ReadNamedEntry(&c, &e, 1);
  EXPECT_EQ(e.ul_Word0, 0x6E6E6E01u);
  // The source holds 'n' in every name byte and no terminator, so the reader must have put one in
  // the last place.
  EXPECT_EQ(e.asz_Name[29], 0);
  EXPECT_EQ(std::strlen(e.asz_Name), 29u);
}

TEST_F(Readers, MatricesVectorsAndQuaternions) {
  std::vector<u8> bytes;
  for (u32 i = 0; i < 16; ++i) {
    float f = static_cast<float>(i) + 0.5f;
    u32 w;
    std::memcpy(&w, &f, 4);
    // Shifting writes the low byte first on a host of either byte order, which is the order the
    // readers expect.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<u8>(w >> (8 * b)));
  }
  for (u8 b : {0x0E, 0, 0, 0}) bytes.push_back(b);  // type word
  u8* c = bytes.data();
  MATH_tdst_Matrix m;
  LOA_ReadMatrix(&c, &m, 1);
  EXPECT_EQ(m.I.x, 0.5f);
  EXPECT_EQ(m.T.z, 14.5f);
  EXPECT_EQ(m.w, 15.5f);
  EXPECT_EQ(m.lType, 0x0Eu);
  // Starts at the second float: the vector takes 1.5 to 3.5 and the quaternion 4.5 to 7.5, ending
  // at 4 + 12 + 16 = 32.
  c = bytes.data() + 4;
  MATH_tdst_Vector v;
  LOA_ReadVector(&c, &v, 1);
  EXPECT_EQ(v.z, 3.5f);
  MATH_tdst_Quaternion q;
  LOA_ReadQuaternion(&c, &q, 1);
  EXPECT_EQ(q.w, 7.5f);
  EXPECT_EQ(c, bytes.data() + 32);
}

TEST_F(Readers, DynamicAIFunctionDescriptor) {
  for (bool speed : {false, true}) {
    Speed(speed);
    u8* c = Start();
    u32 slots[23];
    // A marker value makes a slot that the reader skips visible.
    std::fill(std::begin(slots), std::end(slots), 0xABABABABu);
    LOA_ReadDynAIFunction(&c, slots, 1);
    EXPECT_EQ(static_cast<size_t>(c - buf.data()), speed ? 88u : 228u);
    EXPECT_EQ(slots[0], 0x04030201u);
    EXPECT_EQ(slots[4], 0xABABABABu);  // untouched
    // The plain form has a word at offset 16 that is passed over, so slot 5 comes from offset 20.
    // The speed form lacks that word and slot 5 comes from offset 16; its 88 bytes are the 22
    // slots other than slot 4.
    EXPECT_EQ(slots[5], speed ? 0x14131211u : 0x18171615u);
  }
  Speed(true);
  u8* c = Start();
  u32 slots[23];
  LOA_ReadDynAIFunction(&c, slots, 0x02);
  // Even when marked absent, 24 bytes are read. The array was not initialised, so the zeros below
  // were written by the call.
  EXPECT_EQ(c - buf.data(), 24);
  EXPECT_EQ(slots[7], 0u);
  EXPECT_EQ(slots[22], 0u);
}

}  // namespace

}  // namespace readers_test
