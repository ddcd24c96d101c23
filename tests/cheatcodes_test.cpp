// Game Genie and Pro Action Replay decoding.
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include "cheat.h"

namespace {
struct GenieCase {
  const char *code;
  uint16 addr;
  uint8 val;
  int compare;
};

// Letters stand for nibbles: A0 P1 Z2 L3 G4 I5 T6 Y7 E8 O9 XA UB KC SD VE NF. With L1-L8 the
// letters' nibbles:
//   address = 8000 + (L4&7)000 + ((L5&8)|(L6&7))00 + ((L2&8)|(L3&7))0 + ((L4&8)|(L5&7))
//   value   = ((L1&8)|(L2&7)) ((L1&7)|(Llast&8))      compare = ((L7&8)|(L8&7)) ((L7&7)|(L6&8))
const GenieCase kGenie[] = {
    // S X I O P O = D A 5 9 1 9: 8000+1000+100+D0+9, value A D.
    {"SXIOPO", 0x91D9, 0xAD, -1},
    // G O S S I P = 4 9 D D 5 1: 8000+5000+100+D0+D, value (0|1)(4|0) = 14.
    {"GOSSIP", 0xD1DD, 0x14, -1},
    // A P Z L G I = 0 1 2 3 4 5: 8000+3000+500+20+4, value 1 0.
    {"APZLGI", 0xB524, 0x10, -1},
    // T V V O A E = 6 E E 9 0 8: 8000+1000+000+E0+8, value (0|6)(6|8) = 6E.
    {"TVVOAE", 0x90E8, 0x6E, -1},
    // Every nibble F: every field all ones; every nibble 0: the bare base.
    {"NNNNNN", 0xFFFF, 0xFF, -1},
    {"AAAAAA", 0x8000, 0x00, -1},
    // A E K P P G Z A = 0 8 C 1 1 4 2 0: 8000+1000+400+C0+1, value 0 (0|0),
    // compare (0|0)(2|0) = 02.
    {"AEKPPGZA", 0x94C1, 0x00, 0x02},
    // Z E X P Y G L A = 2 8 A 1 7 4 3 0: 8000+1000+400+A0+7, value 0 (2|0), compare 0 (3|0).
    {"ZEXPYGLA", 0x94A7, 0x02, 0x03},
    // Y E U Z U G A A = 7 8 B 2 B 4 0 0: 8000+2000+C00+B0+3, value 0 7, compare 00.
    {"YEUZUGAA", 0xACB3, 0x07, 0x00},
    // G Z U X X K V S = 4 2 B A A C E D: 8000+2000+C00+30+A, value (0|2)(4|8) = 2C,
    // compare (8|5)(6|8) = DE.
    {"GZUXXKVS", 0xAC3A, 0x2C, 0xDE},
    // P E U X X K U A = 1 8 B A A C B 0: 8000+2000+C00+B0+A, value 0 (1|0),
    // compare (8|0)(3|8) = 8B.
    {"PEUXXKUA", 0xACBA, 0x01, 0x8B},
    {"NNNNNNNN", 0xFFFF, 0xFF, 0xFF},
};
}  // namespace

TEST(CheatCodes, GenieCodesDecode) {
  for (const GenieCase &g : kGenie) {
    SCOPED_TRACE(g.code);
    uint16 a = 0;
    uint8 v = 0;
    int c = 0;
    ASSERT_EQ(ZORVI_DecodeGG(g.code, &a, &v, &c), 1);
    EXPECT_EQ(a, g.addr);
    EXPECT_EQ(v, g.val);
    EXPECT_EQ(c, g.compare);

    std::string lower = g.code;
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    uint16 la = 0;
    uint8 lv = 0;
    int lc = 0;
    ASSERT_EQ(ZORVI_DecodeGG(lower.c_str(), &la, &lv, &lc), 1);
    EXPECT_EQ(la, a);
    EXPECT_EQ(lv, v);
    EXPECT_EQ(lc, c);
  }
}

TEST(CheatCodes, GenieLettersOutsideTheAlphabetCountAsA) {
  uint16 a1, a2;
  uint8 v1, v2;
  int c1, c2;
  ASSERT_EQ(ZORVI_DecodeGG("SXIOP!", &a1, &v1, &c1), 1);
  ASSERT_EQ(ZORVI_DecodeGG("SXIOPA", &a2, &v2, &c2), 1);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(c1, c2);
}

TEST(CheatCodes, GenieCodesOfOtherLengthsAreRefused) {
  for (const char *code : {"", "SXIOP", "SXIOPOA", "SXIOPOAAA", "AEKPPGZAAAAA"}) {
    SCOPED_TRACE(code);
    uint16 a = 0x1234;
    uint8 v = 0x56;
    int c = 0x78;
    EXPECT_EQ(ZORVI_DecodeGG(code, &a, &v, &c), 0);
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(v, 0x56);
    EXPECT_EQ(c, 0x78);
  }
}

TEST(CheatCodes, ParCodesDecode) {
  struct ParCase {
    const char *code;
    uint16 addr;
    int type;
  };
  // Bytes b1 b2 b3 b4: address = (b4 << 8) | (b3 + 7F), value 0, no compare; read substitution
  // above $FF.
  const ParCase cases[] = {
      {"00000100", 0x0080, 0},  // 01+7F = 80: zero page, periodic
      {"12348000", 0x00FF, 0},  // 80+7F = FF: last zero-page byte; b1, b2 unused
      {"00008100", 0x0100, 1},  // 81+7F carries into bit 8
      {"0000FF12", 0x137E, 1},  // 1200 | 17E
      {"1234c07e", 0x7F3F, 1},  // 7E00 | 13F, lower-case digits
      {"FFFFFFFF", 0xFF7E, 1},  // FF00 | 17E
  };
  for (const ParCase &p : cases) {
    SCOPED_TRACE(p.code);
    uint16 a = 0;
    uint8 v = 0xEE;
    int c = 0, type = -5;
    ASSERT_EQ(ZORVI_DecodePAR(p.code, &a, &v, &c, &type), 1);
    EXPECT_EQ(a, p.addr);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(type, p.type);
  }
}

TEST(CheatCodes, ParCodesOfOtherLengthsOrWithNonHexCharactersAreRefused) {
  for (const char *code : {"", "0000800", "000080000", "0000G000", " 0008000", "+0008000",
                           "0x008000", "00-08000", "0000800 "}) {
    SCOPED_TRACE(code);
    uint16 a = 0x1234;
    uint8 v = 0x56;
    int c = 7, type = 9;
    EXPECT_EQ(ZORVI_DecodePAR(code, &a, &v, &c, &type), 0);
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(v, 0x56);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(type, 9);
  }
}
