// The bank-switching layer: windows, masks, the small-chip rule, pattern pages and name tables.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <vector>
#include "cart.h"
#include "ppu.h"
#include "x6502.h"

namespace {

uint8 prg[0x10000];     // chip 0 (ROM), sized per case
uint8 wram[0x2000];     // chip 16 (RAM)
uint8 chr[0x8000];      // CHR chip 0
uint8 chrram[0x2000];   // CHR chip 16 (RAM)

// Offset of CPU address A within `base` through the page tables, or -1 when unmapped.
long CPUOffset(uint32 A, const uint8 *base) {
  // An entry covers 2 KiB and is stored less its window's address, so it is indexed with the full
  // CPU address: with bank 1 at $8000, &Page[16][0x8000] is prg + 0x2000.
  const uint8 *p = Page[A >> 11];
  if (!p) return -1;
  return static_cast<long>(&p[A] - base);
}

// VPage works the same way in 1 KiB entries. There is no unmapped result here, and the offset
// means something only if the page lies in `base`.
long PPUOffset(uint32 A, const uint8 *base) { return static_cast<long>(&VPage[A >> 10][A] - base); }

// One mapping call and what it must leave. The chips with a size other than 0 are set up first,
// then `call` runs, then the addresses in `expect` are looked up.
struct PrgCase {
  const char *what;
  uint32 prgsize;  // 0: no chip 0
  uint32 wramsize; // 0: no chip 16
  std::function<void()> call;
  std::vector<std::pair<uint32, long>> expect;  // CPU address -> offset in its chip (-1 unmapped)
  bool fromWram;   // offsets are into the RAM chip
  bool writable;
};

// Starts each test from the reset mapping, so no chip or page is left over from the one before.
class CartLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCartMapping();
    // Each 2 KiB piece of PRG holds its own number, and each 1 KiB piece of CHR likewise, so a
    // byte read tells which piece is mapped: prg[0x1000] is 2.
    for (uint32 x = 0; x < sizeof prg; x++) prg[x] = static_cast<uint8>(x >> 11);
    for (uint32 x = 0; x < sizeof chr; x++) chr[x] = static_cast<uint8>(x >> 10);
    std::memset(wram, 0, sizeof wram);
    std::memset(chrram, 0, sizeof chrram);
    PPUCHRRAM = 0;
  }
};

TEST_F(CartLayer, PrgWindowsMaskAndRepeat) {
  // Bank numbers are masked by the chip's size: 32 KiB holds sixteen 2 KiB banks, so bank 17 is 17
  // & 15 = 1, at offset 0x800. A chip smaller than the window is repeated through it, whatever the
  // bank number. The expected addresses sit at window edges and repeat points, where a wrong mask
  // or step shows first.
  const PrgCase cases[] = {
      {"8 KiB bank 5 of 32 KiB is bank 1", 0x8000, 0, [] { setprg8(0x8000, 5); },
       {{0x8000, 0x2000}, {0x9FFF, 0x3FFF}}, false, false},
      {"8 KiB RAM chip in a 16 KiB window repeats", 0, 0x2000, [] { setprg16r(16, 0x8000, 0); },
       {{0x8000, 0}, {0x9FFF, 0x1FFF}, {0xA000, 0}, {0xBFFF, 0x1FFF}}, true, true},
      {"16 KiB in a 32 KiB window shows twice", 0x4000, 0, [] { setprg32(0x8000, 0); },
       {{0x8000, 0}, {0xBFFF, 0x3FFF}, {0xC000, 0}, {0xFFFF, 0x3FFF}}, false, false},
      {"last bank by all ones", 0x20000, 0, [] { setprg16(0xC000, ~0u); },
       {{0xC000, 0x1C000}, {0xFFFF, 0x1FFFF}}, false, false},
      {"odd bank of a small chip in a big window", 0x4000, 0, [] { setprg32(0x8000, 1); },
       {{0x8000, 0}, {0xC000, 0}}, false, false},
      {"2 KiB window without small-chip rule", 0x8000, 0, [] { setprg2(0x6800, 17); },
       {{0x6800, 0x800}, {0x6FFF, 0xFFF}}, false, false},
      {"4 KiB window over a 2 KiB chip repeats it", 0, 0x800, [] { setprg4r(16, 0x6000, 3); },
       {{0x6000, 0}, {0x6800, 0}, {0x6FFF, 0x7FF}}, true, true},
      {"absent chip unmaps the window", 0x8000, 0, [] { setprg8r(1, 0x6000, 0); },
       {{0x6000, -1}, {0x7FFF, -1}}, false, false},
      {"window past the end of CPU space stops at $FFFF", 0x8000, 0,
       [] { setprg32(0xC000, 0); }, {{0xC000, 0}, {0xFFFF, 0x3FFF}}, false, false},
      {"unaligned window start is aligned down", 0x8000, 0, [] { setprg8(0x8123, 2); },
       {{0x8000, 0x4000}, {0x9FFF, 0x5FFF}}, false, false},
  };
  for (const PrgCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Without this reset a chip from an earlier case would still be there, and the rows that rely
    // on an absent chip would prove nothing.
    ResetCartMapping();
    if (c.prgsize) SetupCartPRGMapping(0, prg, c.prgsize, 0);
    if (c.wramsize) SetupCartPRGMapping(16, wram, c.wramsize, 1);
    c.call();
    const uint8 *base = c.fromWram ? wram : prg;
    for (auto [addr, off] : c.expect) {
      EXPECT_EQ(CPUOffset(addr, base), off) << std::hex << addr;
      if (off >= 0) {
        EXPECT_EQ(PRGIsRAM[addr >> 11], c.writable ? 1 : 0) << std::hex << addr;
      } else {
        EXPECT_EQ(PRGIsRAM[addr >> 11], 0);
        // An unmapped read returns whatever was last on the data bus, so a known value is put
        // there first.
        X.DB = 0x5A;
        EXPECT_EQ(CartBR(addr), 0x5A) << "unmapped page floats";
      }
    }
  }
}

TEST_F(CartLayer, CartBusHandlers) {
  SetupCartPRGMapping(0, prg, 0x8000, 0);
  SetupCartPRGMapping(16, wram, 0x2000, 1);
  // A page after reset is mapped to zeros, which differs from the unmapped page below, where the
  // read gives X.DB.
  EXPECT_EQ(CartBR(0x8000), 0) << "reset mapping reads zero";
  setprg32(0x8000, 0);
  setprg8r(16, 0x6000, 0);
  CartBW(0x8000, 0x99);
  EXPECT_EQ(prg[0], 0) << "ROM page ignores writes";
  CartBW(0x6123, 0x77);
  EXPECT_EQ(wram[0x123], 0x77);
  EXPECT_EQ(CartBR(0x6123), 0x77);
  EXPECT_EQ(CartBR(0x9000), prg[0x1000]);
  setprg8r(3, 0x6000, 0);  // no chip 3
  X.DB = 0x42;
  EXPECT_EQ(CartBROB(0x6000), 0x42);
  EXPECT_EQ(CartBR(0x7FFF), 0x42);
  CartBW(0x6000, 1);  // dropped, no crash
  EXPECT_EQ(wram[0], 0);
}

// The steps build on each other: each one expects the pages and PPUCHRRAM bits left by the step
// before, so their order matters.
TEST_F(CartLayer, PatternPages) {
  // No CHR chip 0: nothing changes.
  uint8 *before[8];
  std::memcpy(before, VPage, sizeof before);
  setchr1(0x0400, 3);
  EXPECT_EQ(std::memcmp(before, VPage, sizeof before), 0);
  EXPECT_EQ(PPUCHRRAM, 0);

  // Writable chip 0: its fourth 1 KiB bank at $0400, page 1 writable.
  SetupCartCHRMapping(0, chrram, 0x2000, 1);
  setchr1(0x0400, 3);
  EXPECT_EQ(PPUOffset(0x0400, chrram), 0xC00);
  EXPECT_EQ(PPUOffset(0x07FF, chrram), 0xFFF);
  // PPUCHRRAM has one bit for each 1 KiB pattern page; page 1 gives 1 << 1 = 0x02.
  EXPECT_EQ(PPUCHRRAM, 0x02);

  // ROM: 8 KiB, then 4 KiB and 2 KiB windows; bits cleared for ROM pages.
  SetupCartCHRMapping(0, chr, 0x8000, 0);
  setchr8(5);  // 5 & 3 = 1
  EXPECT_EQ(PPUOffset(0x0000, chr), 0x2000);
  EXPECT_EQ(PPUOffset(0x1FFF, chr), 0x3FFF);
  EXPECT_EQ(PPUCHRRAM, 0x00);
  setchr4(0x1000, 6);
  EXPECT_EQ(PPUOffset(0x1000, chr), 0x6000);
  setchr2(0x0800, 15);
  EXPECT_EQ(PPUOffset(0x0800, chr), 0x7800);
  EXPECT_EQ(PPUOffset(0x0C00, chr), 0x7C00);

  // RAM chip 16 beside the ROM: setchr8r sets the whole mask.
  SetupCartCHRMapping(16, chrram, 0x2000, 1);
  setchr8r(16, 0);
  EXPECT_EQ(PPUCHRRAM, 0xFF);
  setchr4r(0, 0x0000, 0);
  // Only the four ROM pages at $0000-$0FFF lose their bits, so 0xFF becomes 0xF0.
  EXPECT_EQ(PPUCHRRAM, 0xF0);

  // A window larger than a small chip repeats it; a window past $1FFF stops at the last page.
  uint8 small[0x1000];
  // Only addresses inside `small` are compared, so its contents are never set.
  SetupCartCHRMapping(2, small, sizeof small, 0);
  setchr8r(2, 0);
  EXPECT_EQ(PPUOffset(0x0000, small), 0);
  EXPECT_EQ(PPUOffset(0x1000, small), 0);
  EXPECT_EQ(PPUOffset(0x1FFF, small), 0xFFF);
  setchr4r(0, 0x1C00, 1);
  EXPECT_EQ(PPUOffset(0x1C00, chr), 0x1000);
  EXPECT_EQ(PPUOffset(0x1800, small), 0x800) << "pages below the window untouched";
}

TEST_F(CartLayer, VramCalls) {
  setvram8(chrram);
  EXPECT_EQ(PPUOffset(0x1234, chrram), 0x1234);
  EXPECT_EQ(PPUCHRRAM, 0xFF);
  // Cleared so that the bits each call adds can be seen.
  PPUCHRRAM = 0;
  setvramb1(chrram, 0x0C00, 2);
  EXPECT_EQ(PPUOffset(0x0C00, chrram), 0x800);
  setvramb2(chrram, 0x1000, 1);
  EXPECT_EQ(PPUOffset(0x1400, chrram), 0xC00);
  setvramb4(chrram, 0x0000, 1);
  EXPECT_EQ(PPUOffset(0x0000, chrram), 0x1000);
  // Bit 3 comes from the 1 KiB call, bits 4 and 5 from the 2 KiB call and bits 0-3 from the 4 KiB
  // call: 0x08 | 0x30 | 0x0F = 0x3F.
  EXPECT_EQ(PPUCHRRAM, 0x3F);
  setvram4(0x1000, chrram);
  EXPECT_EQ(PPUOffset(0x1FFF, chrram), 0xFFF);
  setvramb8(chrram, 0);
  EXPECT_EQ(PPUOffset(0x1FFF, chrram), 0x1FFF);
}

TEST_F(CartLayer, NameTables) {
  struct Row {
    int t;
    int slots[4];  // page of NTARAM per slot
  };
  const Row rows[] = {{MI_H, {0, 0, 1, 1}}, {MI_V, {0, 1, 0, 1}}, {MI_0, {0, 0, 0, 0}},
                      {MI_1, {1, 1, 1, 1}}};
  for (const Row &r : rows) {
    // A second argument of 0 leaves the mirroring free to change; with 1, as further down,
    // setmirror has no effect.
    SetupCartMirroring(0, 0, nullptr);
    PPUNTARAM = 0;
    setmirror(r.t);
    for (int s = 0; s < 4; s++) EXPECT_EQ(vnapage[s], NTARAM + r.slots[s] * 0x400) << r.t;
    EXPECT_EQ(PPUNTARAM, 0x0F);
  }
  // The last row left every slot on page 1, which is what an unknown value must keep.
  setmirror(7);  // unknown: slots stay
  EXPECT_EQ(vnapage[0], NTARAM + 0x400);

  uint8 extra[0x800];
  SetupCartMirroring(4, 1, extra);
  setmirror(MI_V);
  EXPECT_EQ(vnapage[2], extra) << "four-screen survives setmirror";
  EXPECT_EQ(vnapage[3], extra + 0x400);

  // Wired mirroring blocks setmirror but not setmirrorw; slot pages stay inside NTARAM.
  SetupCartMirroring(MI_V, 1, nullptr);
  setmirror(MI_H);
  EXPECT_EQ(vnapage[1], NTARAM + 0x400);
  // Only the lowest bit of a page number counts: 3 selects page 1 and 2 selects page 0.
  setmirrorw(1, 0, 3, 2);
  EXPECT_EQ(vnapage[0], NTARAM + 0x400);
  EXPECT_EQ(vnapage[2], NTARAM + 0x400);
  EXPECT_EQ(vnapage[3], NTARAM);

  PPUNTARAM = 0x0F;
  setntamem(extra, 0, 2);
  EXPECT_EQ(vnapage[2], extra);
  // The second argument says whether the slot is writable: 0 clears bit 2, taking 0x0F to 0x0B,
  // and 1 sets it again.
  EXPECT_EQ(PPUNTARAM, 0x0B);
  setntamem(extra, 1, 2);
  EXPECT_EQ(PPUNTARAM, 0x0F);
  setntamem(extra, 0, 9);  // no slot 9: nothing
  EXPECT_EQ(PPUNTARAM, 0x0F);
}

TEST_F(CartLayer, ResetAndMasks) {
  SetupCartPRGMapping(0, prg, 0x6000, 0);  // 24 KiB: masks never reach past the end
  // A mask is the number of whole banks less one: 24 KiB holds twelve 2 KiB, three 8 KiB and one
  // 16 KiB bank. No 32 KiB bank fits, so 0 - 1 wraps to all ones, and the small-chip repeat has to
  // keep the window inside the chip.
  EXPECT_EQ(PRGmask2[0], 11u);
  EXPECT_EQ(PRGmask8[0], 2u);
  EXPECT_EQ(PRGmask16[0], 0u);
  EXPECT_EQ(PRGmask32[0], 0xFFFFFFFFu);
  for (uint32 v = 0; v < 64; v++) {
    setprg8(0x8000, v);
    EXPECT_LE(CPUOffset(0x9FFF, prg), 0x5FFF);
    setprg32(0x8000, v);
    EXPECT_LE(CPUOffset(0xFFFF, prg), 0x5FFF);
  }
  SetupCartCHRMapping(0, chr, 0x2000, 5);
  EXPECT_EQ(CHRram[0], 5) << "kept unchanged";
  EXPECT_EQ(CHRmask1[0], 7u);
  ResetCartMapping();
  EXPECT_EQ(PRGptr[0], nullptr);
  EXPECT_EQ(CHRptr[0], nullptr);
  EXPECT_EQ(CartBR(0xFFFC), 0);
  EXPECT_EQ(VPage[7][0x1FFF], 0);
  // The MMC5 background pages are a table of their own, which the reset must also point at zeros.
  EXPECT_EQ(MMC5BGVPage[3][0x0C00], 0);
}

}  // namespace
