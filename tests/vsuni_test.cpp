// VS UniSystem: the title table, what a matched title changes, the cabinet's ports, switches,
// coin and switch panel, and the switches in a save state.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include "bus.h"
#include "input/share.h"
#include "palette.h"
#include "ppu.h"
#include "state_env.h"
#include "vsuni.h"

using namespace stateenv;

namespace {

class VSUni : public GameTest {
 protected:
  int32 aim[3] = {0, 0, 0};
  void TearDown() override {
    if (vsdipview) ZORVI_VSUniToggleDIPView();
    ZORV_VSUniSwapHook = nullptr;
    GameTest::TearDown();
  }
  // The fixture game loaded afresh and taken for the title with this digest, as the iNES loader
  // does for a file of that digest; then the host plugs what the game asks for and powers on.
  void PlayAs(uint64 md5, int *mapper, uint8 *mirroring) {
    ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
    ZORV_VSUniCheck(md5, mapper, mirroring);
    AddExState(ZORV_VSUNI_STATEINFO, SFNESTED, 0, nullptr);
    for (int w = 0; w < 2; w++) {
      int kind = ZORVGameInfo->input[w];
      ZORVI_SetInput(w, kind, kind == 1 ? static_cast<void *>(&pads) : aim, 0);
    }
    PowerNES();
  }
  static std::string Bits(uint32 a, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += (ARead[a](a) & 1) ? '1' : '0';
    return s;
  }
  static void Strobe() {
    BWrite[0x4016](0x4016, 1);
    BWrite[0x4016](0x4016, 0);
  }
};

}  // namespace

TEST(VSUniTable, EveryRowFoundByItsDigest) {
  EXPECT_EQ(ZORV_VSUniCount(), 35);
  std::set<uint64> digests;
  const uint64 some[] = {0x691D4200EA42BE45ull, 0x47735D1E5F1205BBull, 0x6E1EE06171D8CE3Aull};
  for (uint64 d : some) ASSERT_NE(ZORV_VSUniFind(d), nullptr) << std::hex << d;
  EXPECT_STREQ(ZORV_VSUniFind(0x47735D1E5F1205BBull)->name, "Duck Hunt");
  EXPECT_EQ(ZORV_VSUniFind(0), nullptr);
  EXPECT_EQ(ZORV_VSUniFind(0x47735D1E5F1205BAull), nullptr);
}

TEST_F(VSUni, ConsoleGameStaysACartridge) {
  EXPECT_EQ(ZORVGameInfo->type, GIT_CART);
  EXPECT_EQ(ZORVGameInfo->input[0], -1);
  EXPECT_EQ(ZORVGameInfo->input[1], -1);
  EXPECT_EQ(pale, 0);
  int mapper = 7;
  uint8 mirroring = 1;
  ZORV_VSUniCheck(0x0123456789ABCDEFull, &mapper, &mirroring);
  EXPECT_EQ(mapper, 7);
  EXPECT_EQ(mirroring, 1);
  EXPECT_EQ(ZORVGameInfo->type, GIT_CART);
  // No coin slot, switches or panel on a console.
  ZORVI_VSUniCoin();
  ZORVI_VSUniToggleDIP(2);
  ZORVI_VSUniToggleDIPView();
  EXPECT_EQ(coinon, 0);
  EXPECT_EQ(vsdip, 0);
  EXPECT_EQ(vsdipview, 0);
}

TEST_F(VSUni, MatchedTitleFollowsItsRow) {
  struct {
    const char *name;
    uint64 md5;
    int mapper, mirroring, pale;
    bool gun, swappads, swapregs;
    int id;  // $2002 bits 0-5, or -1 for the plain status register
    uint8 dip;
  } cases[] = {
      {"Duck Hunt", 0x47735D1E5F1205BBull, 99, 2, 0, true, false, false, -1, 0},
      {"Dr Mario", 0xE1AF09C477DC0081ull, 1, 0, 3, false, true, false, -1, 0},
      {"Ninja Jajamaru Kun", 0xB26A2C31474099C0ull, 99, 2, 0, false, true, true, -1, 0},
      {"Mighty Bomb Jack", 0xE6A89F4873FAC37Bull, 0, 2, 0, false, false, true, 0x3D, 0},
      {"Gumshoe", 0xB8500780BF69CE29ull, 99, 2, 0, true, false, true, 0x1C, 0},
      {"Top Gun", 0xF1DEA36E6A7B531Dull, 2, 0, 0, false, false, true, 0x1B, 0},
      {"Super Sky Kid", 0x78D04C1DD4EC0101ull, 4, 1, 0, false, true, false, -1, 0x20},
      {"Ladies Golf", 0x781B24BE57EF6785ull, 99, 2, 2, false, true, false, -1, 0x01},
      {"VS Super Mario Bros", 0x39D8CFA788E20B6Cull, 99, 2, 4, false, false, false, -1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int mapper = -1;
    uint8 mirroring = 9;
    vsdip = 0xFF;  // a preset replaces whatever the last game left
    PlayAs(c.md5, &mapper, &mirroring);
    EXPECT_EQ(ZORVGameInfo->type, GIT_VSUNI);
    EXPECT_EQ(ZORVGameInfo->cspecial, SIS_VSUNISYSTEM);
    EXPECT_EQ(ZORVGameInfo->inputfc, 0);
    EXPECT_EQ(mapper, c.mapper);
    EXPECT_EQ(mirroring, c.mirroring);
    EXPECT_EQ(pale, c.pale);
    EXPECT_EQ(vsdip, c.dip);
    EXPECT_EQ(ZORVGameInfo->input[0], c.gun ? 2 : 1);
    EXPECT_EQ(ZORVGameInfo->input[1], c.gun ? 0 : 1);

    if (c.id >= 0)
      EXPECT_EQ(ARead[0x2002](0x2002) & 0x3F, c.id);
    else
      EXPECT_EQ(GetReadHandler(0x2002), A2002);

    PPU[0] = PPU[1] = 0;
    BWrite[0x2000](0x2000, 0x04);
    BWrite[0x2001](0x2001, 0x18);
    EXPECT_EQ(PPU[0], c.swapregs ? 0x18 : 0x04);
    EXPECT_EQ(PPU[1], c.swapregs ? 0x04 : 0x18);
    BWrite[0x2000](0x2000, 0);
    BWrite[0x2001](0x2001, 0);

    // Pad 1 A and Right, pad 2 Select, Start, Up, Down: swapped, each keeps Select and Start.
    pads = 0x00003C81;
    ZORV_UpdateInput();
    Strobe();
    if (c.gun) {
      EXPECT_EQ(Bits(0x4016, 8), "00001000") << "the arcade zapper's fifth read";
      EXPECT_EQ(Bits(0x4017, 8), "00000000") << "nothing on port 2";
    } else {
      EXPECT_EQ(Bits(0x4016, 9), c.swappads ? "000011001" : "100000011");
      EXPECT_EQ(Bits(0x4017, 9), c.swappads ? "101100011" : "001111001");
    }
  }
}

TEST_F(VSUni, SwitchesAndCoinOnThePorts) {
  int mapper;
  uint8 mirroring;
  PlayAs(0x691D4200EA42BE45ull, &mapper, &mirroring);  // Baseball
  ZORVI_VSUniSetDIP(0, 1);
  ZORVI_VSUniSetDIP(0, 1);  // already on: no toggle
  ZORVI_VSUniSetDIP(7, 1);
  ZORVI_VSUniSetDIP(3, 0);
  EXPECT_EQ(ZORVI_VSUniGetDIPs(), 0x81);
  X.DB = 0xFF;  // no open bus on the cabinet's ports
  EXPECT_EQ(ARead[0x4016](0x4016), 0x08);
  EXPECT_EQ(ARead[0x4017](0x4017), 0x80);
  ZORVI_VSUniCoin();
  std::string coin;
  for (int i = 0; i < 8; i++) {
    coin += (ARead[0x4016](0x4016) & 4) ? '1' : '0';
    Frames(1);
  }
  EXPECT_EQ(coin, "11111100");
}

TEST_F(VSUni, PanelShowsTheSwitches) {
  int mapper;
  uint8 mirroring;
  PlayAs(0x691D4200EA42BE45ull, &mapper, &mirroring);
  vsdip = 0x01;
  std::vector<uint8> plain = Overlays();
  ZORVI_VSUniToggleDIPView();
  std::vector<uint8> shown = Overlays();
  // The box of colour 0, eight switches of colour 1, a knob of colour 0 at the top of switch 0
  // and at the bottom of the others.
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 256; x++) {
      int want = plain[y * 256 + x];
      if (x >= 164 && x < 236 && y >= 12 && y < 36) {
        want = 0;
        int n = (x - 170) / 8;
        if (x >= 170 && (x - 170) % 8 < 4 && n < 8 && y >= 16 && y < 32) {
          int knob = n == 0 ? 17 : 27;
          want = (y >= knob && y < knob + 4) ? 0 : 1;
        }
      }
      ASSERT_EQ(shown[y * 256 + x], want) << x << "," << y;
    }
  ZORVI_VSUniToggleDIPView();
  EXPECT_EQ(Overlays(), plain);
}

TEST_F(VSUni, SwitchesSurviveASaveState) {
  int mapper;
  uint8 mirroring;
  PlayAs(0x531A5E8EEA4CE157ull, &mapper, &mirroring);  // Tetris: preset 0x20
  ASSERT_EQ(vsdip, 0x20);
  ZORVI_VSUniToggleDIP(3);
  ZORVI_VSUniToggleDIP(3);
  EXPECT_EQ(vsdip, 0x20) << "toggled twice";
  ZORVI_VSUniToggleDIP(3);
  ZORVI_VSUniCoin();
  Frames(2);
  const std::string saved = StateBytes();
  ZORVI_VSUniToggleDIP(3);
  ZORVI_VSUniToggleDIP(6);
  Frames(5);
  ASSERT_EQ(LoadBytes(saved), 1);
  EXPECT_EQ(vsdip, 0x28);
  EXPECT_EQ(coinon, 4);
}
