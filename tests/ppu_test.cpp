// Register behaviour of the picture unit, its save-state rows and settings.
#include <gtest/gtest.h>
#include <string>
#include "git.h"
#include "ppu_testenv.h"

using namespace ppuenv;

namespace {

// Drives the picture unit through the bus handlers that power-on installs, then checks its global
// registers, memories and picture directly. PowerUp has to come first in a test, since it installs
// the handlers, clears the memories and removes hooks that an earlier test set; PowerLive also
// runs the two dead frames, so that later frames draw. The register tests go through W and R, the
// state tests through the rows of ZORVPPU_STATEINFO, and the settings tests render frames and look
// at XBuf or the dots handed out. The shared teardown gives the processor and hooks back.
struct PpuRegisters : ppuenv::Test {};
struct PpuSettings : ppuenv::Test {};
struct PpuState : ppuenv::Test {};

// PPU_hook is a plain function pointer without a context argument, so the recorded addresses need
// a global. It outlives a test, hence the clear() next to each place that installs the hook.
std::vector<uint32> hookcalls;
void RecordHook(uint32 a) { hookcalls.push_back(a); }

// The read of $2002 resets the write toggle, so the next $2006 write counts as the high byte
// whatever came before. It also clears the vertical-blank flag, so a test that needs that flag has
// to set it afterwards.
void SetAddr(uint32 a) {
  R(0x2002);
  W(0x2006, (uint8)(a >> 8));
  W(0x2006, (uint8)a);
}

TEST_F(PpuRegisters, PowerInstallsHandlersOnEveryMirror) {
  PowerUp();
  // The eight registers repeat up to $3FFF, so the low three bits choose the handler: $200A & 7 =
  // 2 must give A2002.
  for (uint32 a = 0x2000; a < 0x4000; a++) {
    uint32 r = a & 7;
    readfunc want = r == 2 ? A2002 : (r == 7 ? A2007 : A200x);
    static const writefunc w[8] = {B2000, B2001, B2002, B2003, B2004, B2005, B2006, B2007};
    ASSERT_EQ(ARead[a], want) << a;
    ASSERT_EQ(BWrite[a], w[r]) << a;
  }
  EXPECT_EQ(BWrite[0x4014], B4014);
}

TEST_F(PpuRegisters, PowerClearsMemoriesResetKeepsThem) {
  PowerUp();
  NTARAM[5] = PALRAM[3] = SPRAM[7] = 9;
  // These writes leave PPU[0], PPU[3] and the latch nonzero, so the zeros after the reset show
  // that it cleared them.
  W(0x2000, 0x84);
  W(0x2003, 0x40);
  ZORVPPU_Reset();
  EXPECT_EQ(NTARAM[5], 9);
  EXPECT_EQ(PALRAM[3], 9);
  EXPECT_EQ(SPRAM[7], 9);
  for (int i = 0; i < 4; i++) EXPECT_EQ(PPU[i], 0);
  EXPECT_EQ(PPUGenLatch, 0);
  ZORVPPU_Power();
  EXPECT_EQ(NTARAM[5], 0);
  EXPECT_EQ(PALRAM[3], 0);
  EXPECT_EQ(SPRAM[7], 0);
}

TEST_F(PpuRegisters, StatusReadClearsVblankOnceAndShowsLatchBits) {
  PowerUp();
  PPU[2] = 0xE0;
  W(0x2003, 0x3B);  // the latch holds the last value written to any register
  // The low five bits come from the latch: $3B & $1F = $1B, which gives $FB. This read drops bit
  // 7, so the next one gives $7B, and that value stays in the latch.
  EXPECT_EQ(R(0x2002), 0xE0 | 0x1B);
  EXPECT_EQ(R(0x200A), 0x60 | 0x1B);  // a mirror; hit and overflow stay
  EXPECT_EQ(PPUGenLatch, 0x7B);
}

TEST_F(PpuRegisters, DebuggerReadOfStatusHasNoSideEffects) {
  PowerUp();
  PPU[2] = 0x80;
  W(0x2005, 0x11);  // first write of a pair
  zorvindbg = 1;
  EXPECT_EQ(R(0x2002), 0x91);
  EXPECT_EQ(R(0x2002), 0x91);
  zorvindbg = 0;
  // The toggle still stands at 1 after the two debugger reads, so the next $2005 write is taken as
  // the second of the pair and brings it back to 0.
  EXPECT_EQ(vtoggle, 1);
  W(0x2005, 0x22);
  EXPECT_EQ(vtoggle, 0);
}

TEST_F(PpuRegisters, OtherRegistersReadTheLatch) {
  PowerUp();
  W(0x2001, 0x5A);
  for (uint32 a : {0x2000u, 0x2001u, 0x2003u, 0x2004u, 0x2005u, 0x2006u, 0x3FFCu})
    EXPECT_EQ(R(a), 0x5A) << a;
}

TEST_F(PpuRegisters, ScrollAndAddressLatches) {
  PowerUp();
  W(0x2000, 0x02);
  EXPECT_EQ(TempAddr, 0x0800u);
  R(0x2002);
  // $7D is 125: 125 >> 3 = 15 goes to the low bits of t and 125 & 7 = 5 to XOffset. Bit 11, set
  // through $2000 above, must survive.
  W(0x2005, 0x7D);  // coarse X 15, fine X 5
  EXPECT_EQ(TempAddr, 0x080Fu);
  EXPECT_EQ(XOffset, 5);
  W(0x2005, 0x5E);  // coarse Y 11, fine Y 6
  EXPECT_EQ(TempAddr, 0x080Fu | (11u << 5) | (6u << 12));
  EXPECT_EQ(RefreshAddr, 0u);  // v changes only through $2006 and rendering
  PPU_hook = RecordHook;
  hookcalls.clear();
  // Two $2005 writes have left the toggle at 0, so no status read is needed here. $FD & $3F = $3D
  // becomes the high byte, and the hook must run once only, with the complete address.
  W(0x2006, 0xFD);  // bits 6-7 of the high byte are dropped
  W(0x2006, 0xF0);
  EXPECT_EQ(TempAddr, 0x3DF0u);
  EXPECT_EQ(RefreshAddr, 0x3DF0u);
  EXPECT_EQ(hookcalls, std::vector<uint32>{0x3DF0u});
  W(0x2000, 0x00);  // name-table bits of t follow $2000
  EXPECT_EQ(TempAddr, 0x31F0u);
}

TEST_F(PpuRegisters, PaletteWrites) {
  struct Case {
    uint32 addr;
    uint8 value;
    std::vector<int> changed;  // entries that take value & $3F
  };
  // With the low four bits zero, a write sets entries 0, 4, 8 and 12 together. With only the low
  // two bits zero, it changes nothing. Other addresses set entry addr & $1F, so $3F2E reaches
  // entry 14.
  const Case cases[] = {
      {0x3F10, 0x2C, {0, 4, 8, 12}}, {0x3F00, 0xEC, {0, 4, 8, 12}}, {0x3F30, 0x01, {0, 4, 8, 12}},
      {0x3F14, 0x2C, {}},            {0x3F04, 0x2C, {}},            {0x3F1C, 0x2C, {}},
      {0x3F01, 0x16, {1}},           {0x3F11, 0xD6, {17}},          {0x3FFF, 0x3F, {31}},
      {0x3F2E, 0x05, {14}},
  };
  for (const Case &c : cases) {
    PowerUp();
    // No case writes a value that masks to $3E, so an entry that still holds it was not touched.
    std::memset(PALRAM, 0x3E, sizeof(PALRAM));
    SetAddr(c.addr);
    W(0x2007, c.value);
    for (int i = 0; i < 32; i++) {
      bool hit = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
      EXPECT_EQ(PALRAM[i], hit ? (c.value & 0x3F) : 0x3E) << std::hex << c.addr << " entry " << i;
    }
  }
}

TEST_F(PpuRegisters, DataReadsAreBufferedAlsoInThePaletteRange) {
  PowerUp();
  chr[0x0123] = 0xA1;
  chr[0x0124] = 0xA2;
  ntram[3][0x300] = 0xB3;  // under $3F00
  PALRAM[0] = 0x21;
  VRAMBuffer = 0x77;
  SetAddr(0x0123);
  EXPECT_EQ(R(0x2007), 0x77);  // stale
  EXPECT_EQ(R(0x2007), 0xA1);
  EXPECT_EQ(R(0x2007), 0xA2);
  SetAddr(0x3F00);
  // This read only refills the buffer. $3F00 falls in name-table slot 3 at offset $300, so the
  // byte it fetches is $B3, and the following read returns it.
  R(0x2007);
  EXPECT_EQ(R(0x2007), 0xB3);  // the name-table byte underneath, not the palette
  EXPECT_EQ(PPUGenLatch, 0xB3);
}

TEST_F(PpuRegisters, DataAccessStepsAndHooks) {
  PowerUp();
  W(0x2000, 0x04);
  SetAddr(0x2000);
  PPU_hook = RecordHook;
  hookcalls.clear();
  W(0x2007, 1);
  W(0x2007, 2);
  R(0x2007);
  EXPECT_EQ(ntram[0][0x00], 1);
  EXPECT_EQ(ntram[0][0x20], 2);
  EXPECT_EQ(RefreshAddr, 0x2060u);
  // The step is 32. Each write reports the address once, after the step ($2020, then $2040), while
  // the read reports the address before its step and again after it ($2040, $2060).
  EXPECT_EQ(hookcalls, (std::vector<uint32>{0x2020, 0x2040, 0x2040, 0x2060}));
  // The address counts past $3FFF; every use masks it.
  W(0x2000, 0x00);
  SetAddr(0x3FFF);
  W(0x2007, 0x05);
  EXPECT_EQ(RefreshAddr, 0x4000u);
  // $4000 & $3FFF = 0, so this byte lands at the start of pattern memory.
  W(0x2007, 0x66);
  EXPECT_EQ(chr[0], 0x66);
  EXPECT_EQ(PALRAM[31], 0x05);
}

TEST_F(PpuRegisters, WritesToReadOnlyMemoryAreDropped) {
  PowerUp();
  PPUCHRRAM = 0xFF & ~(1 << 1);  // page $0400 is ROM
  PPUNTARAM = 0x0F & ~(1 << 2);  // slot $2800 is ROM
  // Both ends of the protected pattern page are tried, then the first and last byte of the
  // protected slot. $3BFF is the mirror of $2BFF, offset $3FF in slot 2.
  for (uint32 a : {0x0400u, 0x07FFu, 0x2800u, 0x3BFFu}) {
    SetAddr(a);
    W(0x2007, 0x99);
  }
  SetAddr(0x0000);
  W(0x2007, 0x11);
  SetAddr(0x3400);  // $3000-$3EFF reach the slots again
  W(0x2007, 0x22);
  EXPECT_EQ(chr[0x0400], 0);
  EXPECT_EQ(chr[0x07FF], 0);
  EXPECT_EQ(ntram[2][0], 0);
  EXPECT_EQ(ntram[2][0x3FF], 0);
  EXPECT_EQ(chr[0], 0x11);
  EXPECT_EQ(ntram[1][0], 0x22);
}

TEST_F(PpuRegisters, OamWritesAfterAddressFive) {
  PowerUp();
  W(0x2003, 0x05);
  for (int i = 0; i < 10; i++) W(0x2004, (uint8)(0xA0 + i));
  for (int i = 0; i < 256; i++) {
    int want = (i >= 5 && i <= 14) ? 0xA0 + i - 5 : 0;
    ASSERT_EQ(SPRAM[i], want) << i;
  }
  EXPECT_EQ(PPU[3], 15);
  EXPECT_EQ(PPUSPL, 15);
}

TEST_F(PpuRegisters, OamWritesFollowTheSecondPointer) {
  PowerUp();
  // $0D: the pointer starts at 5, so OAM 5-7 are written and 13-15 are skipped.
  W(0x2003, 0x0D);
  for (int i = 0; i < 4; i++) W(0x2004, (uint8)(0x10 + i));
  EXPECT_EQ(SPRAM[5], 0x10);
  EXPECT_EQ(SPRAM[7], 0x12);
  EXPECT_EQ(SPRAM[13], 0);
  // Both pointers advance with each write. Three writes went to 5, 6 and 7; for the fourth, PPU[3]
  // has reached 13 + 3 = 16, and that is where the byte lands.
  EXPECT_EQ(SPRAM[16], 0x13);
  // A whole page after $2003 = 0 fills OAM in order and wraps to the start.
  W(0x2003, 0x00);
  for (int i = 0; i < 257; i++) W(0x2004, (uint8)i);
  EXPECT_EQ(SPRAM[0], 0);  // the 257th write went to 0 again
  for (int i = 1; i < 256; i++) ASSERT_EQ(SPRAM[i], i);
  EXPECT_EQ(PPU[3], 1);
}

TEST_F(PpuRegisters, EnablingNmiDuringVblankRequestsTheLateNmi) {
  PowerUp();
  struct Case {
    uint8 ctrlbefore, status, value;
    bool nmi;
  };
  // The request needs bit 7 of $2000 to go from 0 to 1 while the vertical-blank flag is set. The
  // second row has no such change, the third no flag, and the last sets every bit except bit 7.
  const Case cases[] = {
      {0x00, 0x80, 0x80, true},  {0x80, 0x80, 0x80, false}, {0x00, 0x00, 0x80, false},
      {0x00, 0x80, 0x7F, false},
  };
  for (const Case &c : cases) {
    // The registers are set directly, not through the handler, so the preparation cannot itself
    // raise a request. IRQlow is cleared so that a request from an earlier row does not count for
    // this one.
    PPU[0] = c.ctrlbefore;
    PPU[2] = c.status;
    X.IRQlow = 0;
    W(0x2000, c.value);
    EXPECT_EQ((X.IRQlow & ZORV_IQNMI2) != 0, c.nmi) << int(c.ctrlbefore) << " " << int(c.value);
    EXPECT_EQ(X.IRQlow & ZORV_IQNMI, 0u);
  }
}

TEST_F(PpuRegisters, SpriteDmaCopiesAPageThroughOamWrites) {
  PowerUp();
  // i ^ $5A differs for every i, so a byte copied to the wrong place shows up.
  for (int i = 0; i < 256; i++) RAM[0x200 + i] = (uint8)(i ^ 0x5A);
  W(0x2003, 0x00);
  X.count = 0;
  uint32 before = timestamp;
  W(0x4014, 0x02);
  for (int i = 0; i < 256; i++) ASSERT_EQ(SPRAM[i], i ^ 0x5A) << i;
  // 256 bytes at two cycles each, one to read and one to write, make 512.
  EXPECT_EQ(timestamp - before, 512u);
}

TEST_F(PpuState, RowsHaveTheirTagsSizesAndOrder) {
  struct Row {
    const char *tag;
    uint32 size;
  };
  const Row rows[] = {{"NTAR", 2048}, {"PRAM", 32}, {"SPRA", 256}, {"PPUR", 4}, {"KOOK", 1},
                      {"DEAD", 1},    {"PSPL", 1},  {"XOFF", 1},   {"VTOG", 1}, {"RADD", 2 | SFMULTI},
                      {"TADD", 2 | SFMULTI}, {"VBUF", 1}, {"PGEN", 1}};
  int n = 0;
  for (const SFORMAT *s = ZORVPPU_STATEINFO; s->v; s++, n++) {
    // Stops before rows[n] would be read past its 13 entries if the table has grown.
    ASSERT_LT(n, 13);
    EXPECT_EQ(std::string(s->desc, 4), rows[n].tag);
    EXPECT_EQ(s->s, rows[n].size) << rows[n].tag;
  }
  EXPECT_EQ(n, 13);
  EXPECT_EQ(ZORVPPU_STATEINFO[0].v, NTARAM);
  EXPECT_EQ(ZORVPPU_STATEINFO[3].v, PPU);
}

// Writes bytes into a row's variable as a state reader would.
void Restore(const char *tag, std::initializer_list<uint8> bytes) {
  for (SFORMAT *s = ZORVPPU_STATEINFO; s->v; s++)
    if (std::memcmp(s->desc, tag, 4) == 0) {
      // The size field also carries the SFMULTI flag, which has to be masked off to get the byte
      // count. A failed ASSERT leaves only this helper, and the calling test runs on.
      ASSERT_EQ(bytes.size(), s->s & ~SFMULTI) << tag;
      std::memcpy(s->v, bytes.begin(), bytes.size());
      return;
    }
  FAIL() << tag;
}

TEST_F(PpuState, AddressesTravelAsSixteenBitCopies) {
  PowerUp();
  // Both values are wider than 16 bits, so the loss of the upper part is visible: $12345 comes
  // back as $2345. They are zeroed before loading so that only the saved copies can restore them.
  TempAddr = 0x12345;
  RefreshAddr = 0x2ABCD;
  ZORVPPU_SaveState();
  TempAddr = RefreshAddr = 0;
  ZORVPPU_LoadState(9813);
  EXPECT_EQ(TempAddr, 0x2345u);
  EXPECT_EQ(RefreshAddr, 0xABCDu);
  Restore("RADD", {0x34, 0x12});  // least significant byte first on every host
  ZORVPPU_LoadState(9813);
  EXPECT_EQ(RefreshAddr & 0xFFFF, 0x1234u);
}

TEST_F(PpuState, CraftedValuesAreBroughtIntoRange) {
  PowerLive();
  Restore("XOFF", {0xFF});
  Restore("KOOK", {0xFE});
  Restore("VTOG", {0x07});
  Restore("DEAD", {0xC8});
  Restore("PPUR", {0x1E, 0x1E, 0xFF, 0xFF});
  Restore("RADD", {0xFF, 0xFF});
  Restore("TADD", {0xFF, 0xFF});
  uint8 pal[32];
  std::memset(pal, 0xFF, 32);
  std::memcpy(PALRAM, pal, 32);
  ZORVPPU_LoadState(9813);
  EXPECT_LE(XOffset, 7);
  EXPECT_LE(vtoggle, 1);
  EXPECT_EQ(PPU[2] & 0x1F, 0);
  for (uint8 c : PALRAM) EXPECT_LE(c, 0x3F);
  // Whatever the state held, the frames that follow stay inside every table: the frame after
  // the dead ones renders without the sanitizers finding anything.
  for (int i = 0; i < 4; i++) Frame();
  for (int i = 0; i < 256 * 240; i++) ASSERT_NE(XBuf[i], 0xFF) << i;
}

TEST_F(PpuSettings, VideoSystemSetsLineCountsAndDrawnLines) {
  PowerUp();
  FSettings.UsrFirstSLine[0] = 8;
  FSettings.UsrLastSLine[0] = 231;
  FSettings.UsrFirstSLine[1] = 1;
  FSettings.UsrLastSLine[1] = 238;
  struct Case {
    int w, first, last;
    uint64 even, odd;
  };
  // A frame is 341 dots times 262 lines = 89342, or times 312 lines = 106392, and every other
  // frame is one dot shorter.
  const Case cases[] = {{0, 8, 231, 89342, 89341}, {1, 1, 238, 106392, 106391}};
  for (const Case &c : cases) {
    PowerLive(c.w);
    ZORVPPU_SetVideoSystem(c.w);
    EXPECT_EQ(FSettings.FirstSLine, c.first);
    EXPECT_EQ(FSettings.LastSLine, c.last);
    // Dead frames have the full length; live frames alternate, rendering on or off.
    for (int mask : {0x00, 0x18}) {
      W(0x2001, (uint8)mask);
      dots = 0;
      Frame();
      uint64 a = dots;
      dots = 0;
      Frame();
      EXPECT_EQ(a + dots, c.even + c.odd) << c.w;
      // Which of the two frames is the short one depends on how many ran before, so either order
      // passes.
      EXPECT_TRUE((a == c.even && dots == c.odd) || (a == c.odd && dots == c.even)) << a;
    }
  }
}

TEST_F(PpuSettings, RenderDisableSwitches) {
  // In the rows below, 0 shows a layer, 1 and 5 hide it, 2 flips its current state and -1 leaves
  // it alone.
  struct Case {
    int sprites, bg;
    bool sprhidden, bghidden;
  };
  // Applied in sequence: each row starts from the previous one's result.
  const Case seq[] = {{0, 0, false, false}, {1, -1, true, false}, {-1, 5, true, true},
                      {2, -1, false, true}, {-1, 2, false, false}, {2, 2, true, true},
                      {0, 0, false, false}};
  PowerLive();
  std::memset(chr, 0xFF, 16);  // tile 0 opaque colour 3
  PALRAM[0] = 0x0F;
  PALRAM[3] = 0x16;
  PALRAM[0x13] = 0x2A;
  std::memcpy(SPRAM, "\x10\x00\x00\x40", 4);
  W(0x2001, 0x1E);
  for (const Case &c : seq) {
    ZORVI_SetRenderDisable(c.sprites, c.bg);
    Frame();
    uint8 spr = XBuf[20 * 256 + 0x44], bg = XBuf[100 * 256 + 100];
    EXPECT_EQ(spr & 0x3F, c.sprhidden ? (c.bghidden ? 0x0F : 0x16) : 0x2A) << c.sprites << c.bg;
    EXPECT_EQ(bg & 0x3F, c.bghidden ? 0x0F : 0x16);
  }
}

}  // namespace
