// The MMC1 boards: iNES images through the real loader, UNIF-named boards through the bench's
// StartBoard (with the UNIF loader's own "CHRR" row), serial writes on a running clock, and the
// views of PRG, CHR and name tables after them.
#include "boards/mmc1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "boards/boardbench.h"
#include "bus.h"
#include "cheat.h"
#include "crc32.h"
#include "driver.h"
#include "general.h"
#include "ines.h"
#include "memory.h"
#include "savestate.h"
#include "state.h"
#include "testhost.h"
#include "tools/runner.h"
#include "x6502.h"
#include "zorv.h"

using boardbench::Rom;

namespace {

// ---- Writes on a running clock ----

// The chip drops a write made in the same CPU cycle as a reset write, so every write here
// happens two cycles after the one before unless it is marked as sharing its cycle.
struct Step {
  uint32 addr;
  uint8 value;
  bool sameCycle = false;
};
using Steps = std::vector<Step>;

// The five serial writes that load register n ($8000, $A000, $C000, $E000) with v.
Steps Reg(int n, uint8 v) {
  Steps s;
  for (int b = 0; b < 5; b++)
    s.push_back({0x8000u + 0x2000u * static_cast<uint32>(n), static_cast<uint8>((v >> b) & 1)});
  return s;
}
Steps W(uint32 addr, uint8 v) { return {{addr, v}}; }
Steps SameCycle(uint32 addr, uint8 v) { return {{addr, v, true}}; }
Steps ResetWrite() { return W(0x8000, 0x80); }
Steps Cat(std::initializer_list<Steps> parts) {
  Steps s;
  for (const Steps &p : parts) s.insert(s.end(), p.begin(), p.end());
  return s;
}

void Play(const Steps &steps) {
  for (const Step &s : steps) {
    if (!s.sameCycle) timestamp += 2;
    boardbench::Write(s.addr, s.value);
  }
}

// ---- Starting boards ----

// A board of the table: an iNES image (init null) or a UNIF board started on the bench's
// chips of the image's sizes, with the battery when flags6 has bit 1.
struct Board {
  const char *name;
  Rom rom;
  void (*init)(CartInfo *) = nullptr;
};

void (*unifInit)(CartInfo *);
int unifBattery;
CartInfo *unifCart;  // the record the UNIF board was given

// Runs between the bench's chip set-up and power-on, where the UNIF loader calls the board:
// a fresh state registry, the loader's CHR RAM row, its battery flag.
void UnifLoaderInit(CartInfo *info) {
  ResetExState(nullptr, nullptr);
  if (UNIFchrrama) AddExState(UNIFchrrama, 8192, 0, "CHRR");
  info->battery = unifBattery;
  unifCart = info;
  unifInit(info);
}

bool Start(const Board &b) {
  if (!b.init) return boardbench::Load(b.rom);
  unifInit = b.init;
  unifBattery = (b.rom.flags6 & 2) ? 1 : 0;
  boardbench::StartBoard(UnifLoaderInit, b.rom.prg16, b.rom.chr8);
  return true;
}

CartInfo *Cart(const Board &b) { return b.init ? unifCart : &iNESCart; }

void Stop() {
  boardbench::Close();
  ResetExState(nullptr, nullptr);  // no rows left pointing into the freed board
}

struct Row {
  const char *what;
  Steps steps;
  std::string expect;  // boardbench::View() after the steps
};

void RunRows(const Board &b, const std::vector<Row> &rows) {
  for (const Row &r : rows) {
    if (!Start(b)) {
      ADD_FAILURE() << b.name << ": not loaded";
      Stop();
      continue;
    }
    Play(r.steps);
    EXPECT_EQ(boardbench::View(), r.expect) << b.name << ": " << r.what;
    Stop();
  }
}

constexpr const char *kRAM8 = "C:r0,r1,r2,r3,r4,r5,r6,r7";
constexpr const char *kRAM4 = "C:r0,r1,r2,r3,r0,r1,r2,r3";
constexpr const char *kCHR0 = "C:0,1,2,3,0,1,2,3";  // 4 KiB bank 0 at both halves

std::string V(const char *prg, const char *chr, const char *nt) {
  return std::string("P:") + prg + " " + chr + " N:" + nt;
}

// ---- Register behaviour, board by board ----

TEST(Mmc1, Mapper1Registers) {
  const Board b{"iNES 1, 256 KiB PRG, 128 KiB CHR", {1, 16, 16, 0}};
  RunRows(b, {
      {"power: last bank fixed at $C000, 4 KiB CHR, horizontal", {}, V("0,0,1,30,31", kCHR0, "0011")},
      {"mirroring 0: one-screen first page", Reg(0, 0x1C), V("0,0,1,30,31", kCHR0, "0000")},
      {"mirroring 1: one-screen second page", Reg(0, 0x1D), V("0,0,1,30,31", kCHR0, "1111")},
      {"mirroring 2: vertical", Reg(0, 0x1E), V("0,0,1,30,31", kCHR0, "0101")},
      {"32 KiB mode ignores the bank's low bit",
       Cat({Reg(0, 0x13), Reg(3, 5)}),
       V("0,8,9,10,11", kCHR0, "0011")},
      {"first bank fixed at $8000", Cat({Reg(0, 0x1B), Reg(3, 6)}), V("0,0,1,12,13", kCHR0, "0011")},
      {"last bank fixed at $C000", Reg(3, 6), V("0,12,13,30,31", kCHR0, "0011")},
      {"two 4 KiB CHR banks",
       Cat({Reg(1, 5), Reg(2, 9)}),
       V("0,0,1,30,31", "C:20,21,22,23,36,37,38,39", "0011")},
      {"one 8 KiB CHR bank: reg 1 without its low bit, reg 2 unused",
       Cat({Reg(0, 0x0F), Reg(1, 5), Reg(2, 9)}),
       V("0,0,1,30,31", "C:16,17,18,19,20,21,22,23", "0011")},
      {"work RAM reads back", W(0x6000, 0x42), V("66,0,1,30,31", kCHR0, "0011")},
      {"reg 3 bit 4 disables work RAM: reads float",
       Cat({W(0x6000, 0x42), Reg(3, 0x10)}),
       V("-,0,1,30,31", kCHR0, "0011")},
      {"writes to disabled work RAM are dropped",
       Cat({W(0x6000, 0x42), Reg(3, 0x10), W(0x6000, 0x07), Reg(3, 0)}),
       V("66,0,1,30,31", kCHR0, "0011")},
      {"the fifth write's address picks the register",
       Cat({W(0x8000, 1), W(0x9FFF, 1), W(0xA000, 0), W(0xC000, 0), W(0xE000, 0)}),
       V("0,6,7,30,31", kCHR0, "0011")},
      {"a reset write forces the fixed-last mode, keeps mirroring and CHR",
       Cat({Reg(0, 0x12), Reg(1, 5), Reg(3, 4), ResetWrite()}),
       V("0,8,9,30,31", "C:20,21,22,23,0,1,2,3", "0101")},
      {"a reset write drops a half-shifted value",
       Cat({W(0xE000, 1), W(0xE000, 1), ResetWrite(), Reg(3, 2)}),
       V("0,4,5,30,31", kCHR0, "0011")},
      {"a write in the same cycle as a reset write is dropped",
       Cat({ResetWrite(), SameCycle(0xE000, 1), Reg(3, 2)}),
       V("0,4,5,30,31", kCHR0, "0011")},
  });
}

TEST(Mmc1, Mapper1HalvesOf512K) {
  const Board b{"iNES 1, 512 KiB PRG", {1, 32, 16, 0}};
  RunRows(b, {
      {"power: the lower 256 KiB", {}, V("0,0,1,30,31", kCHR0, "0011")},
      {"reg 1 bit 4 picks the upper 256 KiB",
       Reg(1, 0x10),
       V("0,32,33,62,63", "C:64,65,66,67,0,1,2,3", "0011")},
      {"upper half with the first bank fixed",
       Cat({Reg(0, 0x1B), Reg(1, 0x10), Reg(3, 1)}),
       V("0,32,33,34,35", "C:64,65,66,67,0,1,2,3", "0011")},
      {"reg 3 bit 4 disables work RAM and adds 16 to the bank",
       Reg(3, 0x12),
       V("-,36,37,30,31", kCHR0, "0011")},
  });
}

TEST(Mmc1, Mapper1CHRRAM) {
  const Board b{"iNES 1, CHR RAM, vertical header", {1, 8, 0, 1}};
  RunRows(b, {
      {"power: horizontal, 4 KiB RAM bank 0 twice", {}, V("0,0,1,14,15", kRAM4, "0011")},
      {"4 KiB RAM banks", Reg(2, 1), V("0,0,1,14,15", kRAM8, "0011")},
      {"8 KiB mode", Cat({Reg(0, 0x0E), Reg(1, 3)}), V("0,0,1,14,15", kRAM8, "0101")},
  });
}

TEST(Mmc1, Mapper155WorkRAMStaysOn) {
  const Board b{"iNES 155", {155, 32, 16, 0}};
  RunRows(b, {
      {"reg 3 bit 4 maps upper banks, work RAM still reads",
       Cat({W(0x6000, 0x42), Reg(3, 0x12)}),
       V("66,36,37,30,31", kCHR0, "0011")},
      {"and still takes writes",
       Cat({Reg(3, 0x10), W(0x6000, 0x09)}),
       V("9,32,33,30,31", kCHR0, "0011")},
  });
}

TEST(Mmc1, Mapper171KeepsHeaderMirroring) {
  RunRows({"iNES 171, vertical", {171, 2, 4, 1}},
          {
              {"power leaves the header's mirroring", {}, V("-,0,1,2,3", kCHR0, "0101")},
              {"control writes do not change it",
               Cat({Reg(0, 0x10), Reg(1, 3), Reg(2, 6)}),
               V("-,0,1,2,3", "C:12,13,14,15,24,25,26,27", "0101")},
              {"horizontal asked for", Reg(0, 0x13), V("-,0,1,2,3", kCHR0, "0101")},
          });
  RunRows({"iNES 171, horizontal", {171, 2, 4, 0}},
          {{"vertical asked for", Reg(0, 0x1E), V("-,0,1,2,3", kCHR0, "0011")}});
}

TEST(Mmc1, Mapper105Banks) {
  const Board b{"iNES 105", {105, 16, 0, 0}};
  RunRows(b, {
      {"power: first 32 KiB, CHR RAM", {}, V("0,0,1,2,3", kRAM8, "0011")},
      {"first half: 32 KiB from reg 1 bits 1-2",
       Cat({Reg(0, 0x0F), Reg(1, 0x04)}),
       V("0,8,9,10,11", kRAM8, "0011")},
      {"second half: MMC1 banking inside the upper 128 KiB",
       Cat({Reg(0, 0x0F), Reg(1, 0x08), Reg(3, 2)}),
       V("0,20,21,30,31", kRAM8, "0011")},
      {"4 KiB mode: the last CHR value (reg 2) rules; CHR itself never moves",
       Cat({Reg(1, 0x0B), Reg(2, 0x03)}),
       V("0,4,5,6,7", kRAM8, "0011")},
  });
}

// Feeds the board's cycle hook as the processor would, in large steps.
void Cycles(uint32 n) {
  while (n) {
    const uint32 c = n > 0x10000000u ? 0x10000000u : n;
    MapIRQHook(static_cast<int>(c));
    n -= c;
  }
}

TEST(Mmc1, Mapper105Timer) {
  ASSERT_TRUE(boardbench::Load({105, 16, 0, 0}));
  ASSERT_NE(MapIRQHook, nullptr);
  X.IRQlow = 0;
  // At power reg 2 (the last CHR value in 4 KiB mode) is 0: the timer runs.
  Cycles(0x22000000 - 1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  Cycles(1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT) << "fires 0x22000000 cycles after it starts";
  Play(Reg(2, 0x10));
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u) << "bit 4 acknowledges";
  Cycles(0x40000000);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u) << "and holds the timer at 0";
  Play(Reg(2, 0));
  Cycles(0x22000000 - 1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
  Cycles(1);
  EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT);
  Stop();
}

TEST(Mmc1, UnifBoards) {
  RunRows({"SAROM", {0, 8, 8, 0}, SAROM_Init},
          {{"power", {}, V("0,0,1,14,15", kCHR0, "0011")},
           {"CHR banks wrap by the image, work RAM",
            Cat({Reg(1, 0x13), W(0x6000, 5)}),
            V("5,0,1,14,15", "C:12,13,14,15,0,1,2,3", "0011")}});
  RunRows({"SBROM", {0, 8, 8, 0}, SBROM_Init},
          {{"no work RAM", Cat({Reg(3, 3), W(0x6000, 5)}), V("-,6,7,14,15", kCHR0, "0011")}});
  RunRows({"SCROM", {0, 8, 16, 0}, SCROM_Init},
          {{"8 KiB CHR bank, one-screen",
            Cat({Reg(0, 0x0C), Reg(1, 0x0E)}),
            V("-,0,1,14,15", "C:56,57,58,59,60,61,62,63", "0000")}});
  RunRows({"SEROM", {0, 2, 8, 0}, SEROM_Init},
          {{"power: 32 KiB of PRG", {}, V("-,0,1,2,3", kCHR0, "0011")},
           {"the 16 KiB banks wrap",
            Cat({Reg(3, 1), Reg(2, 7)}),
            V("-,2,3,2,3", "C:0,1,2,3,28,29,30,31", "0011")}});
  RunRows({"SGROM", {0, 16, 0, 0}, SGROM_Init},
          {{"power: its own CHR RAM", {}, V("-,0,1,30,31", kRAM4, "0011")},
           {"banks", Cat({Reg(2, 1), Reg(3, 9)}), V("-,18,19,30,31", kRAM8, "0011")}});
  RunRows({"SKROM", {0, 16, 8, 0}, SKROM_Init},
          {{"8 KiB CHR bank, work RAM",
            Cat({Reg(0, 0x0F), Reg(1, 6), W(0x7FFF, 1), W(0x6000, 0x21)}),
            V("33,0,1,30,31", "C:24,25,26,27,28,29,30,31", "0011")}});
  RunRows({"SLROM", {0, 16, 16, 0}, SLROM_Init},
          {{"CHR banks 31 and 30",
            Cat({Reg(1, 0x1F), Reg(2, 0x1E)}),
            V("-,0,1,30,31", "C:124,125,126,127,120,121,122,123", "0011")}});
  RunRows({"SL1ROM", {0, 8, 16, 0}, SL1ROM_Init},
          {{"PRG bank", Reg(3, 5), V("-,10,11,14,15", kCHR0, "0011")}});
  RunRows({"SNROM", {0, 16, 0, 0}, SNROM_Init},
          {{"work RAM and CHR RAM", W(0x6000, 0x33), V("51,0,1,30,31", kRAM4, "0011")},
           {"work RAM disabled", Cat({W(0x6000, 0x33), Reg(3, 0x10)}), V("-,0,1,30,31", kRAM4, "0011")}});
  for (const Board &b : {Board{"SL2ROM", {0, 16, 16, 0}, SL2ROM_Init},
                         Board{"SFROM", {0, 16, 16, 0}, SFROM_Init},
                         Board{"SHROM", {0, 16, 16, 0}, SHROM_Init}})
    RunRows(b, {{"8 KiB CHR bank, vertical",
                 Cat({Reg(0, 0x0E), Reg(1, 0x0B)}),
                 V("-,0,1,30,31", "C:40,41,42,43,44,45,46,47", "0101")}});
}

// 16 KiB of work RAM: the 8 KiB bank at $6000 follows reg 1 bit 4 in 4 KiB CHR mode and bit 3
// in 8 KiB mode.
TEST(Mmc1, SoromWorkRAMBanks) {
  const Steps fill = Cat({W(0x6000, 0x11), Reg(1, 0x10), W(0x6000, 0x22)});
  const Steps fill8 = Cat({Reg(0, 0x0F), W(0x6000, 0x11), Reg(1, 0x08), W(0x6000, 0x22)});
  RunRows({"SOROM", {0, 16, 0, 0}, SOROM_Init},
          {{"power: bank 0", W(0x6000, 0x11), V("17,0,1,30,31", kRAM4, "0011")},
           {"4 KiB mode, bit 4: bank 1", fill, V("34,0,1,30,31", kRAM4, "0011")},
           {"and back to bank 0", Cat({fill, Reg(1, 0)}), V("17,0,1,30,31", kRAM4, "0011")},
           {"8 KiB mode, bit 3: bank 1", fill8, V("34,0,1,30,31", kRAM8, "0011")},
           {"8 KiB mode ignores bit 4", Cat({fill8, Reg(1, 0x10)}), V("17,0,1,30,31", kRAM8, "0011")}});
}

// ---- Work RAM, battery, cheats ----

uint8 *WorkRAMAt6000() { return &Page[0x6000 >> 11][0x6000]; }

// Power keeps a battery-backed 8 KiB RAM (the save file fills it before), clears it otherwise;
// of 16 KiB it clears the first half and keeps the second, which is the battery area.
TEST(Mmc1, BatteryAreasAndPower) {
  struct Case {
    Board board;
    bool hasArea;
    uint8 afterPowerBank0, afterPowerBank1;
  };
  const Case cases[] = {
      {{"SAROM with battery", {0, 8, 8, 2}, SAROM_Init}, true, 0x11, 0},
      {{"SAROM without battery", {0, 8, 8, 0}, SAROM_Init}, false, 0, 0},
      {{"SKROM with battery", {0, 16, 8, 2}, SKROM_Init}, true, 0x11, 0},
      {{"SNROM with battery", {0, 16, 0, 2}, SNROM_Init}, true, 0x11, 0},
      {{"SOROM with battery", {0, 16, 0, 2}, SOROM_Init}, true, 0, 0x22},
      {{"SOROM without battery", {0, 16, 0, 0}, SOROM_Init}, false, 0, 0x22},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.board.name);
    ASSERT_TRUE(Start(c.board));
    uint8 *bank0 = WorkRAMAt6000();
    CartInfo *info = Cart(c.board);
    const bool sixteen = std::string(c.board.name).find("SOROM") == 0;
    if (c.hasArea) {
      EXPECT_EQ(info->SaveGame[0], bank0 + (sixteen ? 8192 : 0));
      EXPECT_EQ(info->SaveGameLen[0], 8192u);
    } else {
      EXPECT_EQ(info->SaveGame[0], nullptr);
    }
    Play(W(0x6000, 0x11));
    if (sixteen) Play(Cat({Reg(1, 0x10), W(0x6000, 0x22)}));
    info->Power();
    EXPECT_EQ(ARead[0x6000](0x6000), c.afterPowerBank0);
    if (sixteen) {
      Play(Reg(1, 0x10));
      EXPECT_EQ(ARead[0x6000](0x6000), c.afterPowerBank1);
      if (c.hasArea) {
        EXPECT_EQ(info->SaveGame[0][0], 0x22) << "the battery area is bank 1";
      }
    }
    Stop();
  }
}

// The battery file of an iNES mapper 1 game: its 8 KiB of work RAM, back at the next load.
TEST(Mmc1, Mapper1BatteryFile) {
  const std::string dir = boardbench::TempFolder() + "mmc1sav";
  mkdir(dir.c_str(), 0755);
  ZORVI_SetDirOverride(ZORVIOD_NV, const_cast<char *>(dir.c_str()));
  const std::string path =
      boardbench::WriteFile("mmc1batt.nes", boardbench::MakeImage({1, 8, 4, 2}));
  ASSERT_TRUE(boardbench::LoadFile(path));
  char *fn = ZORV_MakeFName(FNK_SAV, 0, "sav");
  const std::string sav = fn ? fn : "";
  ZORV_free(fn);
  std::remove(sav.c_str());
  Play(Cat({W(0x6000, 0x12), W(0x7FFF, 0x34)}));
  Stop();
  FILE *fp = std::fopen(sav.c_str(), "rb");
  ASSERT_NE(fp, nullptr) << sav;
  std::vector<uint8> bytes(9000);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), fp));
  std::fclose(fp);
  ASSERT_EQ(bytes.size(), 8192u);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[0x1FFF], 0x34);

  ASSERT_TRUE(boardbench::LoadFile(path));
  EXPECT_EQ(ARead[0x6000](0x6000), 0x12) << "power keeps what the file loaded";
  EXPECT_EQ(ARead[0x7FFF](0x7FFF), 0x34);
  Stop();
  ZORVI_SetDirOverride(ZORVIOD_NV, nullptr);
}

// Makes the last four bytes of `data` (from `from` on) bring its CRC-32 to `want`: every CRC
// step shifts its state right by a byte, so after four steps only the table entries chosen by
// the four bytes remain, and each entry is found from the top byte it leaves.
void ForgeCRC32(std::vector<uint8> &data, size_t from, uint32 want) {
  uint32 table[256];
  for (uint32 i = 0; i < 256; i++) {
    uint32 c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint8 idx[4];
  uint32 s = ~want;
  for (int k = 3; k >= 0; k--) {
    for (uint32 i = 0; i < 256; i++)
      if ((table[i] >> 24) == (s >> 24)) idx[k] = static_cast<uint8>(i);
    s = (s ^ table[idx[k]]) << 8;
  }
  const size_t end = data.size() - 4;
  uint32 st = ~CalcCRC32(0, data.data() + from, static_cast<uint32>(end - from));
  for (int k = 0; k < 4; k++) {
    data[end + k] = static_cast<uint8>(st ^ idx[k]);
    st = (st >> 8) ^ table[idx[k]];
  }
}

// Games known to have 16 KiB of work RAM get it under mapper 1 too; the battery area is then
// the upper 8 KiB.
TEST(Mmc1, Mapper1KnownSixteenKiBGames) {
  std::vector<uint8> image = boardbench::MakeImage({1, 16, 1, 2});
  ForgeCRC32(image, 16, 0xC6182024);
  ASSERT_EQ(CalcCRC32(0, image.data() + 16, static_cast<uint32>(image.size() - 16)), 0xC6182024u);
  testhost::Clear();
  ASSERT_TRUE(boardbench::LoadFile(boardbench::WriteFile("mmc1wram16.nes", image)));
  EXPECT_NE(testhost::messages.find(
                " >8KB external WRAM present.  Use UNIF if you hack the ROM image.\n"),
            std::string::npos);
  uint8 *bank0 = WorkRAMAt6000();
  EXPECT_EQ(iNESCart.SaveGame[0], bank0 + 8192);
  Play(Cat({W(0x6000, 0x11), Reg(1, 0x10), W(0x6000, 0x22)}));
  EXPECT_EQ(iNESCart.SaveGame[0][0], 0x22);
  Play(Reg(1, 0));
  EXPECT_EQ(ARead[0x6000](0x6000), 0x11);
  Stop();

  testhost::Clear();
  ASSERT_TRUE(boardbench::Load({1, 16, 1, 2}));
  EXPECT_EQ(testhost::messages.find(">8KB"), std::string::npos);
  Play(Cat({W(0x6000, 0x11), Reg(1, 0x10)}));
  EXPECT_EQ(ARead[0x6000](0x6000), 0x11) << "8 KiB: no second bank";
  Stop();
}

// Cheats and the RAM search see the work RAM the processor sees, bank switching included.
TEST(Mmc1, WorkRAMVisibleToCheats) {
  ASSERT_TRUE(boardbench::Load({1, 16, 16, 0}));
  uint8 *wram = WorkRAMAt6000();
  for (int p = 0; p < 8; p++) {
    EXPECT_EQ(CheatRPtrs[24 + p].base, wram);
    EXPECT_EQ(CheatRPtrs[24 + p].offset, static_cast<uint32>(p) << 10);
  }
  Stop();

  ASSERT_TRUE(boardbench::Load({171, 2, 4, 0}));
  EXPECT_EQ(CheatRPtrs[24].base, nullptr) << "no work RAM";
  Stop();

  ASSERT_TRUE(Start({"SOROM", {0, 16, 0, 0}, SOROM_Init}));
  wram = WorkRAMAt6000();
  EXPECT_EQ(CheatRPtrs[24].base, wram);
  Play(Reg(1, 0x10));
  EXPECT_EQ(CheatRPtrs[24].base, wram + 8192);
  EXPECT_EQ(CheatRPtrs[31].offset, 7u << 10);
  Stop();
}

// A UNIF file without a PRG chip: the windows float, and writes change nothing else.
TEST(Mmc1, MissingPRGChipReadsOpenBus) {
  ASSERT_TRUE(Start({"SNROM", {0, 16, 0, 0}, SNROM_Init}));
  SetupCartPRGMapping(0, nullptr, 0, 0);
  unifCart->Power();
  EXPECT_EQ(boardbench::View(), V("0,-,-,-,-", kRAM4, "0011"));
  Play(Cat({Reg(0, 0x00), Reg(3, 0x07), W(0x6000, 3)}));
  EXPECT_EQ(boardbench::View(), V("3,-,-,-,-", kRAM8, "0000"));
  Stop();
}

// Both writes of a read-modify-write instruction come in one cycle: INC of a byte $FF writes
// $FF (a reset) and then $00, which the chip ignores.
TEST(Mmc1, ReadModifyWriteAfterReset) {
  ASSERT_TRUE(boardbench::Load({1, 16, 16, 0}));
  Play(Cat({Reg(0, 0x12), Reg(3, 4)}));
  ASSERT_EQ(boardbench::View(), V("0,8,9,10,11", kCHR0, "0101"));
  PRGptr[0][5 * 0x4000] = 0xFF;  // first byte of the 16 KiB bank now at $C000
  const uint8 code[] = {0xEE, 0x00, 0xC0};  // INC $C000
  std::memcpy(&RAM[0x300], code, sizeof code);
  X.IRQlow = 0;
  X.P = I_FLAG;
  X.PC = 0x300;
  X.count = 0;
  X6502_Run(6 * 3);  // its six cycles
  ASSERT_EQ(X.PC, 0x303);
  Play(Reg(3, 2));
  EXPECT_EQ(boardbench::View(), V("0,4,5,30,31", kCHR0, "0101"));
  Stop();
}

// ---- Saved state ----

// Every byte of a list of rows, nested lists included, in order.
struct Snapshot {
  std::vector<std::pair<uint8 *, std::vector<uint8>>> rows;
  void Take(const SFORMAT *list) {
    for (; list->v; list++) {
      if (list->s == SFNESTED) {
        Take(static_cast<const SFORMAT *>(list->v));
        continue;
      }
      uint8 *p = static_cast<uint8 *>(list->v);
      rows.emplace_back(p, std::vector<uint8>(p, p + (list->s & ~SFMULTI)));
    }
  }
  void Put() const {
    for (const auto &r : rows) std::memcpy(r.first, r.second.data(), r.second.size());
  }
};

// The game's rows by their four-character tag.
std::map<std::string, SFORMAT> Tags() {
  std::map<std::string, SFORMAT> m;
  for (int x = 0; x < SFEXINDEX; x++)
    if (SFMDATA[x].desc) m[std::string(SFMDATA[x].desc).substr(0, 4)] = SFMDATA[x];
  return m;
}

const Board kAllBoards[] = {
    {"iNES 1", {1, 32, 16, 0}},
    {"iNES 1, CHR RAM", {1, 16, 0, 0}},
    {"iNES 105", {105, 16, 0, 0}},
    {"iNES 155", {155, 32, 16, 0}},
    {"iNES 171", {171, 2, 4, 0}},
    {"SAROM", {0, 8, 8, 2}, SAROM_Init},
    {"SBROM", {0, 8, 8, 0}, SBROM_Init},
    {"SCROM", {0, 8, 16, 0}, SCROM_Init},
    {"SEROM", {0, 2, 8, 0}, SEROM_Init},
    {"SGROM", {0, 16, 0, 0}, SGROM_Init},
    {"SKROM", {0, 16, 8, 2}, SKROM_Init},
    {"SLROM", {0, 16, 16, 0}, SLROM_Init},
    {"SL1ROM", {0, 8, 16, 0}, SL1ROM_Init},
    {"SNROM", {0, 16, 0, 2}, SNROM_Init},
    {"SOROM", {0, 16, 0, 2}, SOROM_Init},
    {"SL2ROM", {0, 16, 16, 0}, SL2ROM_Init},
    {"SFROM", {0, 16, 16, 0}, SFROM_Init},
    {"SHROM", {0, 16, 16, 0}, SHROM_Init},
};

// Each row answers to its own tag; the MMC1 rows are there with their sizes.
TEST(Mmc1State, RowsAndTags) {
  for (const Board &b : kAllBoards) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(Start(b));
    std::set<std::string> seen;
    for (int x = 0; x < SFEXINDEX; x++) {
      if (!SFMDATA[x].desc) continue;
      const std::string tag = std::string(SFMDATA[x].desc).substr(0, 4);
      EXPECT_TRUE(seen.insert(tag).second) << "tag " << tag << " twice";
    }
    std::map<std::string, SFORMAT> t = Tags();
    ASSERT_TRUE(t.count("DREG") && t.count("LRST"));
    EXPECT_EQ(t["DREG"].s, 4u);
    EXPECT_EQ(t["LRST"].s, 8u | SFMULTI);
    const bool wram = t.count("WRAM") != 0;
    EXPECT_EQ(wram, Page[0x6000 >> 11] != nullptr && PRGIsRAM[0x6000 >> 11]);
    if (wram) {
      EXPECT_EQ(t["WRAM"].v, WorkRAMAt6000());
    }
    if (b.init && !b.rom.chr8) {
      // The loader's CHR RAM keeps "CHRR"; the board's own, the one mapped, has its own tag.
      EXPECT_EQ(t["CHRR"].v, UNIFchrrama);
      ASSERT_TRUE(t.count("MCHR"));
      EXPECT_EQ(t["MCHR"].v, CHRptr[0]);
      EXPECT_EQ(t["MCHR"].s, 8192u);
    }
    Stop();
  }
}

// Save every row, change every register and memory, put the bytes back and restore: banks,
// the half-shifted value, work RAM bank, CHR RAM and the timer come back.
TEST(Mmc1State, RoundTripOnEveryBoard) {
  const Steps setup = Cat({Reg(0, 0x1A), Reg(1, 0x13), Reg(2, 0x05), Reg(3, 0x06),
                           W(0x6000, 0x5A), W(0x7FFF, 0xA5), W(0xE000, 1), W(0xE000, 0),
                           W(0xE000, 1)});
  const Steps tail = Cat({W(0xE000, 0), W(0xE000, 0)});  // completes reg 3 = 5
  const Steps change = Cat({Reg(0, 0x0D), Reg(1, 0x08), Reg(2, 0x1C), Reg(3, 0x11),
                            W(0x6000, 0x01), W(0x7FFF, 0x02), W(0xA000, 1)});
  for (const Board &b : kAllBoards) {
    SCOPED_TRACE(b.name);
    ASSERT_TRUE(Start(b));
    X.IRQlow = 0;
    Play(setup);
    if (CHRram[0]) CHRptr[0][0x1234] = 0x77;
    if (MapIRQHook) Cycles(0x21000000);
    Snapshot snap;
    snap.Take(SFMDATA);
    snap.Take(SFCPUC);
    const std::string v1 = boardbench::View();
    const bool wram = Tags().count("WRAM") != 0;
    Play(tail);
    const std::string v2 = boardbench::View();

    Play(change);
    if (CHRram[0]) CHRptr[0][0x1234] = 0x88;
    if (MapIRQHook) {
      Cycles(0x22000000);
      ASSERT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT);
    }
    ASSERT_NE(boardbench::View(), v1);

    snap.Put();
    ASSERT_NE(GameStateRestore, nullptr);
    GameStateRestore(ZORVSS_VERSION);
    EXPECT_EQ(boardbench::View(), v1);
    if (wram) {
      EXPECT_EQ(ARead[0x7FFF](0x7FFF), 0xA5);
    }
    if (CHRram[0]) {
      EXPECT_EQ(CHRptr[0][0x1234], 0x77);
    }
    if (MapIRQHook) {
      EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u);
      Cycles(0x01000000 - 1);
      EXPECT_EQ(X.IRQlow & ZORV_IQEXT, 0u) << "the timer continues where it was saved";
      Cycles(1);
      EXPECT_EQ(X.IRQlow & ZORV_IQEXT, ZORV_IQEXT);
    }
    Play(tail);
    EXPECT_EQ(boardbench::View(), v2) << "the half-shifted value came back";
    Stop();
  }
}

// Register bytes from a state file are kept to five bits, the shift count below five.
TEST(Mmc1State, DamagedRegistersAreMasked) {
  const Board b{"SOROM", {0, 16, 0, 0}, SOROM_Init};
  ASSERT_TRUE(Start(b));
  Play(Cat({Reg(0, 0x1F), Reg(1, 0x1F), Reg(2, 0x1F), Reg(3, 0x1F)}));
  const std::string all = boardbench::View();
  Stop();

  ASSERT_TRUE(Start(b));
  std::map<std::string, SFORMAT> t = Tags();
  ASSERT_TRUE(t.count("DREG") && t.count("BUFF") && t.count("BUFS"));
  uint8 *dregs = static_cast<uint8 *>(t["DREG"].v);
  std::memset(dregs, 0xFF, 4);
  *static_cast<uint8 *>(t["BUFF"].v) = 0xFF;
  *static_cast<uint8 *>(t["BUFS"].v) = 0xFF;
  GameStateRestore(ZORVSS_VERSION);
  EXPECT_EQ(boardbench::View(), all);
  for (int x = 0; x < 4; x++) EXPECT_EQ(dregs[x], 0x1F);
  Play(Reg(3, 2));
  EXPECT_EQ(boardbench::View(), V("0,4,5,30,31", "C:r4,r5,r6,r7,r4,r5,r6,r7", "0011"))
      << "the next five writes load a register";
  Stop();
}

// Through the state file itself: an iNES mapper 1 game saved and loaded with ZORVSS.
TEST(Mmc1State, StateFileRoundTrip) {
  ASSERT_TRUE(boardbench::Load({1, 32, 0, 0}));
  Play(Cat({Reg(0, 0x0E), Reg(1, 0x12), Reg(3, 0x03), W(0x6000, 0x42), W(0xE000, 1)}));
  CHRptr[0][0x0100] = 0x99;
  const std::string v1 = boardbench::View();
  FILE *fp = std::tmpfile();
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(ZORVSS_SaveFP(fp), 1);
  Play(Cat({Reg(0, 0x1F), Reg(1, 0), Reg(3, 0x10), W(0xE000, 0)}));
  CHRptr[0][0x0100] = 0;
  ASSERT_NE(boardbench::View(), v1);
  std::rewind(fp);
  ASSERT_EQ(ZORVSS_LoadFP(fp), 1);
  std::fclose(fp);
  EXPECT_EQ(boardbench::View(), v1);
  EXPECT_EQ(CHRptr[0][0x0100], 0x99);
  Play(Cat({W(0xE000, 1), W(0xE000, 0), W(0xE000, 0), W(0xE000, 0)}));  // reg 3 = 3
  EXPECT_EQ(boardbench::View(), v1);
  Stop();
}

// ---- Public test ROMs on MMC1 ----

struct Mmc1Rom {
  const char *file;
  int status;          // final status at $6000, -1 when the ROM never reports
  const char *reached; // text the report must contain: how far the multi-ROM got
  const char *note;    // why a status other than 0 is expected
};

std::ostream &operator<<(std::ostream &o, const Mmc1Rom &r) { return o << r.file; }

class TestRomMmc1 : public ::testing::TestWithParam<Mmc1Rom> {};

// The console's power-up reset leaves S at $FD; this processor leaves it at 0, where these
// shells' RAM clearing wipes their own return address. Started the hardware's way, the runs
// test the board's bank switching through every single ROM in the file.
void PowerUpStack(int frame, void *) {
  if (frame == 0) X.S = 0xFD;
}

TEST_P(TestRomMmc1, Reports) {
  ZORV_REQUIRE_TESTROMS();
  const Mmc1Rom &r = GetParam();
  ASSERT_EQ(ZORVI_Initialize(), 1);
  const std::string path = testhost::TestRomDir() + "/" + r.file;
  ASSERT_TRUE(runner::Load(path.c_str())) << path;
  const runner::Run run = runner::RunFrames(4000, true, PowerUpStack);
  const int status = runner::Status();
  const std::string text = runner::Text();
  ZORVI_CloseGame();
  ZORVI_Kill();
  EXPECT_EQ(run.done, r.status >= 0);
  EXPECT_EQ(status, r.status) << text << r.note;
  EXPECT_NE(text.find(r.reached), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    TestRomMmc1, TestRomMmc1,
    ::testing::Values(
        Mmc1Rom{"instr_test-v5/official_only.nes", 0, "All 16 tests passed", ""},
        Mmc1Rom{"instr_misc/instr_misc.nes", 0, "All 4 tests passed", ""},
        Mmc1Rom{"instr_test-v5/all_instrs.nes", 1, "03-immediate",
                "LXA uses (A OR $EE); the ROM stops at its first failing test"},
        Mmc1Rom{"instr_timing/instr_timing.nes", 1, "1-instr_timing",
                "LAS abs,Y takes no extra cycle on a page change"},
        Mmc1Rom{"apu_test/apu_test.nes", 1, "4-jitter",
                "the frame sequencer runs its interrupt step first"},
        Mmc1Rom{"ppu_vbl_nmi/ppu_vbl_nmi.nes", 1, "01-vbl_basics",
                "the pre-render line is one dot shorter every other frame with the background off"},
        // 5 x 16 KiB of PRG, rounded up to 8 banks whose last three read $FF: the bank fixed
        // at $C000 (15, masked to 7) holds no reset vector.
        Mmc1Rom{"cpu_interrupts_v2/cpu_interrupts.nes", -1, "",
                "the fixed last bank lies in the padding of a 80 KiB image"}),
    [](const ::testing::TestParamInfo<Mmc1Rom> &info) {
      std::string n = info.param.file;
      n = n.substr(n.rfind('/') + 1);
      n = n.substr(0, n.find('.'));
      for (char &c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
