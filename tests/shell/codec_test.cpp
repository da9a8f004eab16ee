// Stored array text: formats, empty arrays, missing keys, the vector rule, separators.
#include <gtest/gtest.h>

#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "shell/stored_array_codec.h"

using shell::StoredArrayCodec;

namespace {

TEST(StoredArrayCodec, WritesEachKindInItsTextForm) {
  engine::Sim sim;
  ASSERT_TRUE(StoredArrayCodec::SetIntArray("ints", std::vector<int>(10, 0)));
  EXPECT_EQ(engine::store().getString("ints"), "0|0|0|0|0|0|0|0|0|0");
  // Ten digits and nine separators make 19 characters: the separator stands between values and
  // none trails.
  EXPECT_EQ(engine::store().getString("ints").size(), 19u);

  ASSERT_TRUE(StoredArrayCodec::SetIntArray("signed", {-3, 12, 0}));
  EXPECT_EQ(engine::store().getString("signed"), "-3|12|0");
  ASSERT_TRUE(StoredArrayCodec::SetFloatArray("floats", {1.5f, 0.0f, -2.25f}));
  // A whole number drops its fraction, so 0.0f is stored as "0" and not "0.0".
  EXPECT_EQ(engine::store().getString("floats"), "1.5|0|-2.25");
  ASSERT_TRUE(StoredArrayCodec::SetBoolArray("bools", {true, false}));
  EXPECT_EQ(engine::store().getString("bools"), "True|False");
  ASSERT_TRUE(StoredArrayCodec::SetVector3("vec", {0, 1, 0}));
  EXPECT_EQ(engine::store().getString("vec"), "0|1|0");
  // With no separator given, strings are joined by a newline, not by the bar the other kinds use,
  // so the space in "b c" stays part of its element.
  ASSERT_TRUE(StoredArrayCodec::SetStringArray("names", {"a", "b c"}));
  EXPECT_EQ(engine::store().getString("names"), "a\nb c");
  ASSERT_TRUE(StoredArrayCodec::SetStringArray("csv", ',', {"x", "", "y"}));
  EXPECT_EQ(engine::store().getString("csv"), "x,,y");
}

TEST(StoredArrayCodec, ValuesReadBackAsStored) {
  engine::Sim sim;
  // The comparison below is exact, so the text must carry enough digits to restore each float bit
  // for bit. 0.1f has no exact binary form, and -1e-7f would be lost if the writer kept only a
  // fixed few decimals.
  std::vector<float> floats = {0.1f, 3.14159274f, -1e-7f, 123456.789f};
  StoredArrayCodec::SetFloatArray("f", floats);
  EXPECT_EQ(StoredArrayCodec::GetFloatArray("f"), floats);
  // 2147483647 is the largest 32-bit int and must still parse. A number beyond that range reads as
  // zero, as the last test shows.
  StoredArrayCodec::SetIntArray("i", {7, -8, 2147483647});
  EXPECT_EQ(StoredArrayCodec::GetIntArray("i"), (std::vector<int>{7, -8, 2147483647}));
  StoredArrayCodec::SetVector3("v", {1.25f, -2, 3});
  engine::Vec3 v = StoredArrayCodec::GetVector3("v");
  EXPECT_EQ(v.x, 1.25f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 3.0f);
  // Booleans read in any letter case.
  engine::store().setString("b", "TRUE|false|True|fAlSe");
  EXPECT_EQ(StoredArrayCodec::GetBoolArray("b"), (std::vector<bool>{true, false, true, false}));
}

TEST(StoredArrayCodec, EmptyArraysAreRefusedAndKeepTheOldValue) {
  engine::Sim sim;
  StoredArrayCodec::SetIntArray("k", {1, 2});
  StoredArrayCodec::SetStringArray("s", {"old"});
  // All three numeric kinds aim at the same key, so a setter that wrote before checking for
  // emptiness would replace "1|2" and show up below.
  EXPECT_FALSE(StoredArrayCodec::SetIntArray("k", {}));
  EXPECT_FALSE(StoredArrayCodec::SetFloatArray("k", {}));
  EXPECT_FALSE(StoredArrayCodec::SetBoolArray("k", {}));
  EXPECT_FALSE(StoredArrayCodec::SetStringArray("s", {}));
  EXPECT_EQ(engine::store().getString("k"), "1|2");
  EXPECT_EQ(engine::store().getString("s"), "old");
  // On a key that was never set, a refusal must not create it either. Callers therefore cannot
  // clear an array by storing an empty one: the old value, or the absence of one, remains.
  EXPECT_FALSE(StoredArrayCodec::SetIntArray("never", {}));
  EXPECT_FALSE(engine::store().hasKey("never"));
}

TEST(StoredArrayCodec, MissingKeysReadEmptyOrAsTheDefaults) {
  engine::Sim sim;
  EXPECT_TRUE(StoredArrayCodec::GetIntArray("none").empty());
  EXPECT_TRUE(StoredArrayCodec::GetFloatArray("none").empty());
  EXPECT_TRUE(StoredArrayCodec::GetBoolArray("none").empty());
  EXPECT_TRUE(StoredArrayCodec::GetStringArray("none").empty());
  // The longer overload takes a fill value and a length, used only when the key is missing: here
  // ten zeros.
  EXPECT_EQ(StoredArrayCodec::GetIntArray("none", 0, 10), std::vector<int>(10, 0));
  EXPECT_EQ(StoredArrayCodec::GetFloatArray("none", 0.5f, 2), (std::vector<float>{0.5f, 0.5f}));
  EXPECT_EQ(StoredArrayCodec::GetBoolArray("none", true, 3), std::vector<bool>(3, true));
  EXPECT_EQ(StoredArrayCodec::GetStringArray("none", "x", 2), (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(StoredArrayCodec::GetVector3("none"), engine::Vec3());
  // A stored key wins over the defaults, whatever its length.
  StoredArrayCodec::SetIntArray("three", {4, 5, 6});
  // Three values are stored and ten asked for, yet three come back: the length given with the
  // default neither pads nor cuts a stored array, so callers must check the size before indexing.
  EXPECT_EQ(StoredArrayCodec::GetIntArray("three", 0, 10), (std::vector<int>{4, 5, 6}));
  EXPECT_FALSE(engine::store().hasKey("none"));  // reading writes nothing
}

TEST(StoredArrayCodec, AVectorNeedsThreeNumbers) {
  engine::Sim sim;
  // Too few numbers give the whole default vector and not a partly filled one such as (1, 2, 0).
  engine::store().setString("two", "1|2");
  EXPECT_EQ(StoredArrayCodec::GetVector3("two"), engine::Vec3());
  // Extra numbers are ignored: the first three are used and the 4 is dropped.
  engine::store().setString("four", "1|2|3|4");
  EXPECT_EQ(StoredArrayCodec::GetVector3("four"), engine::Vec3(1, 2, 3));
}

TEST(StoredArrayCodec, StringsSplitAtEverySeparatorWithoutEscaping) {
  engine::Sim sim;
  // The second element holds the separator itself, so two strings go in and three come out. Text
  // that may contain a newline needs another separator to keep its element count.
  StoredArrayCodec::SetStringArray("lines", {"one", "two\nthree"});
  EXPECT_EQ(StoredArrayCodec::GetStringArray("lines"),
            (std::vector<std::string>{"one", "two", "three"}));
  // Empty pieces count, at either end too.
  engine::store().setString("edges", "|a||");
  // Three bars always cut the text into four pieces: one before the first bar, "a", one between
  // the last two bars and one after the last.
  EXPECT_EQ(StoredArrayCodec::GetStringArray("edges", '|'),
            (std::vector<std::string>{"", "a", "", ""}));
  engine::store().setString("blank", "");
  EXPECT_EQ(StoredArrayCodec::GetStringArray("blank"), (std::vector<std::string>{""}));
}

TEST(StoredArrayCodec, UnparsablePiecesReadAsZeroAndLog) {
  engine::Sim sim;
  engine::store().setString("bad", "1|x|3");
  // The bad piece becomes 0 in its own place instead of being skipped, so the 3 after it keeps
  // index 2.
  EXPECT_EQ(StoredArrayCodec::GetIntArray("bad"), (std::vector<int>{1, 0, 3}));
  EXPECT_TRUE(sim.logged("Stored array 'bad': 'x' is not an integer"));
  // 99999999999 is all digits but does not fit an int. It reads as 0, like any unparsable piece,
  // and is not clamped to the largest int.
  engine::store().setString("overflow", "99999999999");
  EXPECT_EQ(StoredArrayCodec::GetIntArray("overflow"), (std::vector<int>{0}));
}

}  // namespace
