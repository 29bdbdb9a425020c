// SPDX-License-Identifier: MIT
// tests/cp437_test.cpp — code page 437 beside Unicode, as the window host uses it: typed
// UTF-8 text becomes PC characters, console text goes out as UTF-8. Every PC character
// survives the trip out and back, known characters land where the code page puts them,
// and what the code page lacks or UTF-8 does not allow is refused.
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace Cp437 = Platform::Cp437;

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// Characters written out as their UTF-8 bytes, so that a table shifted by one place, or a
// wrong entry, shows as a wrong character and not only as a broken round trip.
TEST(Cp437, KnownCharactersStandWhereTheCodePagePutsThem) {
  struct Case {
    int pc;
    char32_t unicode;
    const char* utf8;
  } const cases[] = {
      {0x20, U' ', " "},               {0x41, U'A', "A"},               {0x5C, U'\\', "\\"},
      {0x7E, U'~', "~"},               {0x80, 0x00C7, "\xC3\x87"},      {0x81, 0x00FC, "\xC3\xBC"},
      {0x8F, 0x00C5, "\xC3\x85"},      {0x9B, 0x00A2, "\xC2\xA2"},      {0x9E, 0x20A7, "\xE2\x82\xA7"},
      {0x9F, 0x0192, "\xC6\x92"},      {0xA8, 0x00BF, "\xC2\xBF"},      {0xA9, 0x2310, "\xE2\x8C\x90"},
      {0xB0, 0x2591, "\xE2\x96\x91"},  {0xB3, 0x2502, "\xE2\x94\x82"},  {0xBF, 0x2510, "\xE2\x94\x90"},
      {0xC4, 0x2500, "\xE2\x94\x80"},  {0xC9, 0x2554, "\xE2\x95\x94"},  {0xCD, 0x2550, "\xE2\x95\x90"},
      {0xDB, 0x2588, "\xE2\x96\x88"},  {0xDF, 0x2580, "\xE2\x96\x80"},  {0xE0, 0x03B1, "\xCE\xB1"},
      {0xE1, 0x00DF, "\xC3\x9F"},      {0xE3, 0x03C0, "\xCF\x80"},      {0xEC, 0x221E, "\xE2\x88\x9E"},
      {0xF0, 0x2261, "\xE2\x89\xA1"},  {0xF9, 0x2219, "\xE2\x88\x99"},  {0xFA, 0x00B7, "\xC2\xB7"},
      {0xFD, 0x00B2, "\xC2\xB2"},      {0xFE, 0x25A0, "\xE2\x96\xA0"},  {0xFF, 0x00A0, "\xC2\xA0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "PC character " << std::hex << c.pc);
    EXPECT_EQ(Cp437::ToUtf8(Byte(c.pc)), c.utf8);
    EXPECT_EQ(Cp437::DecodeUtf8(c.utf8), std::vector<char32_t>{c.unicode});
    EXPECT_EQ(Cp437::FromUnicode(c.unicode), c.pc);
  }
}

TEST(Cp437, EveryPrintablePcCharacterComesBackFromItsUtf8AndNoTwoShareOne) {
  std::set<char32_t> seen;
  for (int pc = 0x20; pc <= 0xFF; ++pc) {
    if (pc == 0x7F) continue;
    SCOPED_TRACE(testing::Message() << "PC character " << std::hex << pc);
    const std::vector<char32_t> decoded = Cp437::DecodeUtf8(Cp437::ToUtf8(Byte(pc)));
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(pc >= 0x80, decoded[0] >= 0x80) << "the upper half is never plain ASCII";
    EXPECT_TRUE(seen.insert(decoded[0]).second) << "two PC characters share U+" << std::hex << static_cast<unsigned>(decoded[0]);
    EXPECT_EQ(Cp437::FromUnicode(decoded[0]), pc);
  }
  // A whole line of them at once, out and back.
  std::string line;
  for (int pc = 0x20; pc <= 0xFF; ++pc) line.push_back(static_cast<char>(pc == 0x7F ? 'x' : pc));
  std::string back;
  for (char32_t c : Cp437::DecodeUtf8(Cp437::ToUtf8(line))) back.push_back(static_cast<char>(Cp437::FromUnicode(c)));
  EXPECT_EQ(back, line);
}

TEST(Cp437, ControlCodesPassOutAsTheyAreAndAreNeverTakenIn) {
  for (int pc = 0; pc < 0x20; ++pc) {
    EXPECT_EQ(Cp437::ToUtf8(Byte(pc)), Byte(pc)) << pc;
    EXPECT_EQ(Cp437::FromUnicode(static_cast<char32_t>(pc)), 0) << pc;
  }
  EXPECT_EQ(Cp437::ToUtf8("A\r\nB"), "A\r\nB");
  EXPECT_EQ(Cp437::FromUnicode(0x7F), 0);
}

TEST(Cp437, CharactersTheCodePageLacksAreRefused) {
  for (const char32_t c : {char32_t{0x80}, char32_t{0x9F}, char32_t{0xA4}, char32_t{0xC0}, char32_t{0x0100},
                           char32_t{0x20AC}, char32_t{0x2501}, char32_t{0xFFFD}, char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    EXPECT_EQ(Cp437::FromUnicode(c), 0) << std::hex << static_cast<unsigned>(c);
  }
}

// What the window receives is meant to be UTF-8; anything that is not is passed over, and
// a sequence that would spell a character in more bytes than it needs (an overlong "/",
// say) or a code point UTF-8 does not allow is refused like any other broken one.
TEST(Cp437, BrokenUtf8IsPassedOverAndTheRestKept) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<char32_t> want;
  } const cases[] = {
      {"plain", "ab", {U'a', U'b'}},
      {"two, three and four bytes", "\xC3\x87\xE2\x94\x80\xF0\x9F\x98\x80", {0x00C7, 0x2500, 0x1F600}},
      {"a lone continuation byte", "a\x80" "b", {U'a', U'b'}},
      {"a lead byte at the end", "a\xC3", {U'a'}},
      {"a sequence cut short", "\xE2\x94x", {U'x'}},
      {"bytes that lead nothing", "\xF8\xFF\xFE" "c", {U'c'}},
      {"an overlong slash", "\xC0\xAF" "d", {U'd'}},
      {"an overlong backslash in three bytes", "\xE0\x81\x9C" "e", {U'e'}},
      {"an overlong box corner in four bytes", "\xF0\x82\x94\x8C" "f", {U'f'}},
      {"a surrogate", "\xED\xA0\x80" "g", {U'g'}},
      {"past the last code point", "\xF4\x90\x80\x80" "h", {U'h'}},
      {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"the first of each length", std::string("\x01\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 10),
       {0x01, 0x80, 0x800, 0x10000}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437::DecodeUtf8(c.text), c.want) << c.what;
}

}  // namespace
