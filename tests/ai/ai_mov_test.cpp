// Object arrays and bit arrays of scripts: nearest and best entries,
// filters, searches, copies, bits, ranges, conditions and bit fields.
#include <vector>

#include "ai/library/ai_mov.h"
#include "ai_call_fixture.h"

namespace ai_mov_test {

namespace {

using namespace aitest;

// Checks the script calls numbered 10500 to 10525 by running them against small arrays built in
// each test, mostly through Call and in a few places through the C++ function directly. Objects
// are placed by the fixture, turned into 32-bit words and stored as entries. The call gets the
// address of the array's dimension word, and the test then compares the returned index or count
// and the words left behind. Many cases pass a count larger than the dimension, so the dimension
// has to win over the script's count. The current bit array is the one piece of state that
// outlives a call, and the fixture resets it.
constexpr u32 kExt = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject;
constexpr u32 kGuard = 0xDEADBEEFu;

// An array variable: its dimension word, the entries, and a guard word
// after them.
struct Array {
  // Two words more than the entries: {5, 9} becomes {2, 5, 9, kGuard}. With no entries the
  // dimension 0 is followed directly by the guard.
  explicit Array(std::vector<u32> entries) : words(entries.size() + 2) {
    words[0] = static_cast<u32>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) words[i + 1] = entries[i];
    words.back() = kGuard;
  }
  // Index 0 is the first entry, one word after the dimension. The index is not checked, and an
  // index equal to the dimension reaches the guard.
  u32 operator[](size_t i) const { return words[i + 1]; }
  u32& operator[](size_t i) { return words[i + 1]; }
  u32 guard() const { return words.back(); }
  // Points at the dimension word, not at the first entry, because the calls take their bound from
  // it.
  void* data() { return words.data(); }
  std::vector<u32> words;
};

// Entries are 32-bit words, so an object is stored as its pointer's word. The tests use 0 and
// 0xFFFFFFFF for entries without an object.
u32 Ref(OBJ_tdst_GameObject* o) { return plat::PtrToWord(o); }

class AiMov : public AiCall {
 protected:
  void TearDown() override {
    // BitsAndRanges points this at an array local to the test, which is gone by now. Without the
    // reset the pointer would dangle into later tests, and the check that nothing is chosen would
    // depend on test order.
    AI_gpi_CurrentBitArray = nullptr;
    AiCall::TearDown();
  }
  OBJ_tdst_GameObject* At(float x, float y, float z, u32 identity = kExt) {
    OBJ_tdst_GameObject* o = Object(identity);
    // The position goes straight into the absolute matrix, so the identity passed in must give the
    // object one.
    OBJ_pst_GetAbsoluteMatrix(o)->T = {x, y, z};
    return o;
  }
};

TEST_F(AiMov, NearestObject) {
  Array empty({0, 0xFFFFFFFFu, 0});
  EXPECT_EQ(Call(10500, nullptr, {R(empty.data()), I(3), V(0, 0, 0)}, Val::I).i, -1);
  OBJ_tdst_GameObject* a = At(2, 0, 0);
  OBJ_tdst_GameObject* b = At(0, 2, 0);
  OBJ_tdst_GameObject* c = At(0, 0, 1);
  Array list({0, Ref(a), 0xFFFFFFFFu, Ref(b)});
  // Entries 1 and 3 both lie at distance 2, and the two entries without an object are passed over.
  EXPECT_EQ(Call(10500, nullptr, {R(list.data()), I(4), V(0, 0, 0)}, Val::I).i, 1);  // equal: lower index
  Array with({Ref(a), Ref(b), Ref(c)});
  EXPECT_EQ(Call(10500, nullptr, {R(with.data()), I(3), V(0, 0, 0)}, Val::I).i, 2);
  // A count beyond the array's dimension reads no further.
  Array shorter({Ref(a)});
  // Puts the nearer object, at distance 1 against 2, just behind the only entry. A walk that
  // trusted the count of 2 would return 1 instead of 0.
  shorter.words.back() = Ref(c);
  EXPECT_EQ(AI_EvalFunc_MOVFindNearestObject_C(static_cast<u8*>(shorter.data()), 2, &MATH_gst_ZeroVector), 0);
}

TEST_F(AiMov, BestInDirection) {
  OBJ_tdst_GameObject* ahead = At(10, 0, 0);
  OBJ_tdst_GameObject* near = At(1, 0.5f, 0);
  OBJ_tdst_GameObject* side = At(0, 5, 0);
  OBJ_tdst_GameObject* origin = At(0, 0, 0);
  // No usable entry: count - 1.
  Array none({0, 0xFFFFFFFFu, 0});
  EXPECT_EQ(Call(10505, nullptr, {R(none.data()), I(3), V(0, 0, 0), V(1, 0, 0), F(0)}, Val::I).i, 2);
  EXPECT_EQ(AI_MOVFindBestInDirection(static_cast<u8*>(none.data()), 0, &MATH_gst_ZeroVector,
                                      &MATH_gst_ZeroVector, 0.0f),
            -1);
  // Weight 0: direction alone.
  Array list({Ref(near), Ref(ahead), Ref(side), Ref(origin)});
  // Entry 1 lies exactly along the direction, while entry 0 is slightly off it at (1, 0.5, 0).
  EXPECT_EQ(Call(10505, nullptr, {R(list.data()), I(4), V(0, 0, 0), V(3, 0, 0), F(0)}, Val::I).i, 1);
  // A weight makes distance cost: the far one loses to the near one.
  EXPECT_EQ(Call(10505, nullptr, {R(list.data()), I(4), V(0, 0, 0), V(3, 0, 0), F(10)}, Val::I).i, 0);
  // Equal scores: the higher index.
  OBJ_tdst_GameObject* twin = At(20, 0, 0);
  Array twins({Ref(ahead), Ref(twin)});
  EXPECT_EQ(Call(10505, nullptr, {R(twins.data()), I(2), V(0, 0, 0), V(1, 0, 0), F(0)}, Val::I).i, 1);
  // The entry at the origin: skipped by 10505, scored 0 by the centre variant.
  Array behind({Ref(origin), Ref(At(-5, 0, 0))});
  EXPECT_EQ(Call(10505, nullptr, {R(behind.data()), I(2), V(0, 0, 0), V(1, 0, 0), F(0)}, Val::I).i, 1);
  // An ASSERT, so that the test ends here if the object has no pst_BV, before 10516 is called on
  // it.
  ASSERT_NE(origin->pst_BV.get(), nullptr);
  // The score of 0 at the origin beats the object at -5, which lies against the direction and
  // scores below 0.
  EXPECT_EQ(Call(10516, nullptr, {R(behind.data()), I(2), V(0, 0, 0), V(1, 0, 0), F(0)}, Val::I).i, 0);
}

TEST_F(AiMov, FilterByCriterionKeepsThePassingInFront) {
  constexpr u32 kDyn = kExt | OBJ_C_IdentityFlag_Dyna;
  OBJ_tdst_GameObject* a = At(0, 0, 0);
  OBJ_tdst_GameObject* b = At(0, 0, 0, kDyn);
  OBJ_tdst_GameObject* c = At(0, 0, 0, kDyn);
  Array list({Ref(a), Ref(b), Ref(c)});
  // A failing entry is swapped with the last one not yet examined, so order is not kept: a goes to
  // the end, c comes to the front and is tested there, giving c, b, a.
  EXPECT_EQ(Call(10521, nullptr, {R(list.data()), I(3), I(OBJ_C_IdentityFlag_Dyna), I(0), I(0)}, Val::I).i, 2);
  EXPECT_EQ(list[0], Ref(c));
  EXPECT_EQ(list[1], Ref(b));
  EXPECT_EQ(list[2], Ref(a));
  // A null entry stays in place and the walk goes on.
  Array holes({Ref(a), 0, Ref(b)});
  // The result is 2 though only b passes, because the null entry left in the front part is counted
  // too.
  EXPECT_EQ(AI_MOVFilterByCriterion(static_cast<u8*>(holes.data()), 3, OBJ_C_IdentityFlag_Dyna, 0, 0), 2);
  EXPECT_EQ(holes[0], Ref(b));
  EXPECT_EQ(holes[1], 0u);
  EXPECT_EQ(holes[2], Ref(a));
  // Never past the array, whatever the count.
  Array one({Ref(a)});
  EXPECT_EQ(AI_MOVFilterByCriterion(static_cast<u8*>(one.data()), 5, OBJ_C_IdentityFlag_Dyna, 0, 0), 0);
  EXPECT_EQ(one.guard(), kGuard);
}

TEST_F(AiMov, FiltersByIdentityAndStatus) {
  OBJ_tdst_GameObject* a = At(0, 0, 0, kExt | OBJ_C_IdentityFlag_Dyna);
  OBJ_tdst_GameObject* b = At(0, 0, 0, kExt | OBJ_C_IdentityFlag_Dyna | OBJ_C_IdentityFlag_AI);
  OBJ_tdst_GameObject* c = At(0, 0, 0);
  Array unused({});
  Array list({Ref(c), 0xFFFFFFFFu, Ref(a), Ref(b)});
  // The first mask excludes and the second is required: c lacks Dyna, b has AI, so only a stays.
  // Kept entries are packed to the front of the list itself, as the first array has no room for
  // any.
  EXPECT_EQ(Call(10502, nullptr, {R(unused.data()), R(list.data()), I(4), I(OBJ_C_IdentityFlag_AI),
                                  I(OBJ_C_IdentityFlag_Dyna)},
                 Val::I)
                .i,
            1);
  EXPECT_EQ(list[0], Ref(a));
  EXPECT_EQ(list[3], Ref(b));  // entries after the kept ones keep their values
  a->ul_StatusFlags = 0x00000100u;
  b->ul_StatusFlags = 0x00010300u;
  c->ul_StatusFlags = 0x00010001u;  // only bits 8-15 count
  Array status({Ref(a), Ref(b), Ref(c)});
  // Within bits 8-15 the required mask 0x10101 shrinks to 0x0100. Object a has that bit, b also
  // has the excluded 0x0200, and c has nothing in that byte.
  EXPECT_EQ(Call(10504, nullptr, {R(unused.data()), R(status.data()), I(9), I(0x0200), I(0x10101)}, Val::I).i, 1);
  EXPECT_EQ(status[0], Ref(a));
  EXPECT_EQ(status.guard(), kGuard);
}

TEST_F(AiMov, FindAndCopy) {
  OBJ_tdst_GameObject* a = At(0, 0, 0);
  Array list({7, Ref(a), 7, 0x35});
  EXPECT_EQ(Call(10506, nullptr, {R(list.data()), I(4), O(a)}, Val::I).i, 1);
  EXPECT_EQ(Call(10506, nullptr, {R(list.data()), I(1), O(a)}, Val::I).i, -1);
  EXPECT_EQ(Call(10523, nullptr, {R(list.data()), I(4), I(7)}, Val::I).i, 0);
  EXPECT_EQ(Call(10525, nullptr, {R(list.data()), I(4), F(6.6f)}, Val::I).i, 0);  // rounded to 7
  Array masked({0x11, 0x25, 0x35});
  // An entry matches when its masked value equals the last argument: 0x35 & 0xF0 is 0x30.
  EXPECT_EQ(Call(10524, nullptr, {R(masked.data()), I(3), I(0xF0), I(0x30)}, Val::I).i, 2);
  EXPECT_EQ(Call(10524, nullptr, {R(masked.data()), I(9), I(0xF0), I(0x40)}, Val::I).i, -1);
  Array destination({0, 0});
  // Four entries are requested but the destination holds two, so the copy stops at its dimension.
  Call(10501, nullptr, {R(destination.data()), R(list.data()), I(4)});
  EXPECT_EQ(destination[0], 7u);
  EXPECT_EQ(destination[1], Ref(a));
  EXPECT_EQ(destination.guard(), kGuard);
}

TEST_F(AiMov, BitsAndRanges) {
  Array bits({0, 0});
  // Both ends are included and bits run on across words: 30 and 31 are the top of word 0, 32 and
  // 33 the bottom of word 1.
  Call(10509, nullptr, {R(bits.data()), I(30), I(33)});
  EXPECT_EQ(bits[0], 0xC0000000u);
  EXPECT_EQ(bits[1], 0x3u);
  Call(10510, nullptr, {R(bits.data()), I(31), I(32)});
  EXPECT_EQ(bits[0], 0x40000000u);
  EXPECT_EQ(bits[1], 0x2u);
  Call(10509, nullptr, {R(bits.data()), I(3), I(5)});
  EXPECT_EQ(bits[0], 0x40000038u);
  // Clipped to bits 40-63, which are bits 8-31 of word 1; bit 1 was already set, hence the final
  // 02.
  Call(10509, nullptr, {R(bits.data()), I(40), I(1000)});  // the part inside the array
  EXPECT_EQ(bits[1], 0xFFFFFF02u);
  EXPECT_EQ(bits.guard(), kGuard);
  Call(10510, nullptr, {R(bits.data()), I(-10), I(63)});
  EXPECT_EQ(bits[0], 0u);
  EXPECT_EQ(bits[1], 0u);

  Call(10507, nullptr, {R(bits.data()), I(33)});
  EXPECT_EQ(bits[1], 0x2u);
  EXPECT_EQ(Call(10511, nullptr, {R(bits.data()), I(33)}, Val::I).i, 1);
  Call(10512, nullptr, {R(bits.data()), I(33)});
  EXPECT_EQ(Call(10511, nullptr, {R(bits.data()), I(33)}, Val::I).i, 0);
  Call(10512, nullptr, {R(bits.data()), I(0)});
  Call(10508, nullptr, {R(bits.data()), I(0)});
  EXPECT_EQ(bits[0], 0u);
  // Outside the array: ignored, and tests read clear.
  Call(10507, nullptr, {R(bits.data()), I(64)});
  Call(10507, nullptr, {R(bits.data()), I(-1)});
  EXPECT_EQ(bits.guard(), kGuard);
  // The guard word would supply bit 64, and its lowest bit is set, so reading past the array would
  // give 1.
  EXPECT_EQ(Call(10511, nullptr, {R(bits.data()), I(64)}, Val::I).i, 0);

  // The current bit array.
  EXPECT_EQ(Call(10520, nullptr, {I(1)}, Val::I).i, 0);
  Call(10518, nullptr, {I(1)});  // none chosen: nothing
  Call(10517, nullptr, {R(bits.data())});
  Call(10518, nullptr, {I(34)});
  EXPECT_EQ(bits[1], 0x4u);
  EXPECT_EQ(Call(10520, nullptr, {I(34)}, Val::I).i, 1);
  Call(10519, nullptr, {I(34)});
  EXPECT_EQ(Call(10520, nullptr, {I(34)}, Val::I).i, 0);
}

TEST_F(AiMov, BitConditions) {
  Array bits({0x5});  // bits 0 and 2
  Array numbers({0, 1, 2, 7});
  Array wanted({1, 0, 1, 1});
  auto all = [&](i32 count, i32 ignored) {
    return Call(10513, nullptr, {R(bits.data()), R(numbers.data()), R(wanted.data()), I(count), I(ignored)}, Val::I).i;
  };
  auto any = [&](i32 count, i32 ignored) {
    return Call(10514, nullptr, {R(bits.data()), R(numbers.data()), R(wanted.data()), I(count), I(ignored)}, Val::I).i;
  };
  EXPECT_EQ(all(0, -1), 0);
  EXPECT_EQ(any(0, -1), 0);
  EXPECT_EQ(all(3, -1), 1);
  EXPECT_EQ(all(4, -1), 0);  // bit 7 is clear
  EXPECT_EQ(all(4, 7), 1);   // ...unless it is the ignored one
  // The single condition is the ignored one. With no condition left to check the answer is 0, not
  // 1.
  EXPECT_EQ(all(1, 0), 0);   // nothing checked
  EXPECT_EQ(any(4, -1), 1);
  wanted[0] = 0;
  wanted[2] = 0;
  // Bit 1 is clear and wanted clear, which would satisfy the any form. Repeating bit 0, which is
  // set but now wanted clear, leaves no condition that holds.
  numbers[1] = 0;
  EXPECT_EQ(any(3, -1), 0);
  EXPECT_EQ(all(9, 7), 0);

  struct Case {
    i32 c1, c2, c3, c4, expected;
  };
  // With bits 0 and 2 set, a number n asks for bit n set and 10000 + n asks for it clear; every
  // condition must hold. So 10001 passes and 10002 fails. Plain 10000 is no condition, since it
  // passes although bit 0 is set. In the last case bit 3 is clear, which fails the whole call.
  for (const Case& c : {Case{0, 0, 0, 0, 1}, Case{2, 0, 0, 0, 1}, Case{1, 0, 0, 0, 0}, Case{10001, 0, 0, 0, 1},
                        Case{10002, 0, 0, 0, 0}, Case{10000, 0, 0, 0, 1}, Case{2, 10001, 10000, 0, 1},
                        Case{2, 10001, 3, 0, 0}}) {
    EXPECT_EQ(Call(10515, nullptr, {R(bits.data()), I(c.c1), I(c.c2), I(c.c3), I(c.c4)}, Val::I).i, c.expected)
        << c.c1 << " " << c.c2 << " " << c.c3;
  }
}

TEST_F(AiMov, BitFields) {
  struct Case {
    u32 value;
    i32 first, count, expected;
  };
  // A field has to end below bit 31 to be read: 28 + 3 gives 7, while 28 + 4 and 0 + 32 reach bit
  // 31 and give 0.
  for (const Case& c : {Case{0xF0, 4, 4, 15}, Case{0xFFFFFFFFu, 28, 3, 7}, Case{0xFFFFFFFFu, 28, 4, 0},
                        Case{0x12345678, 0, 32, 0}, Case{0x12345678, 8, 8, 0x56}, Case{0xFFFFFFFFu, 0, 31, 0x7FFFFFFF}}) {
    EXPECT_EQ(Call(10522, nullptr, {I(static_cast<i32>(c.value)), I(c.first), I(c.count)}, Val::I).i, c.expected)
        << std::hex << c.value << " " << c.first << " " << c.count;
  }
}

}  // namespace

}  // namespace ai_mov_test
