// The MMC3 core: banks, mirroring, work RAM, the scanline counter, reset, power and saved state,
// on iNES 4 images through the real loader and on the UNIF-named TxROM boards.
#include "boards/mmc3.h"
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include "boards/boardbench.h"
#include "boards/mmc3bench.h"
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "ines.h"
#include "ppu.h"
#include "state.h"
#include "testhost.h"
#include "tools/runner.h"
#include "x6502.h"
#include "zorv.h"

using boardbench::Rom;
using mmc3bench::kClock;
using mmc3bench::kSample;

namespace {

// 256 KiB PRG (32 banks of 8 KiB), 128 KiB CHR (128 banks of 1 KiB).
constexpr Rom kM4{4, 16, 16, 0};
// The last field holds the header's flag bits: 1 is vertical mirroring, 2 a battery and 8
// four-screen, as later cases use them.
constexpr Rom kM4V{4, 16, 16, 1};
// Power-on CHR: R0 and R1 each cover 2 KiB (0-1 and 2-3), and R2-R5 cover 1 KiB each (4-7).
const std::string kChr0 = "C:0,1,2,3,4,5,6,7";
// An "r" marks a page of CHR RAM, so a view tells RAM page 3 from ROM bank 3.
const std::string kRAM = "C:r0,r1,r2,r3,r4,r5,r6,r7";

// The result must match the view character for character, for example "P:0,0,1,30,31
// C:0,1,2,3,4,5,6,7 N:0011". The chr argument already carries its "C:" prefix.
std::string V(const std::string &prg, const std::string &chr, const std::string &nt) {
  return "P:" + prg + " " + chr + " N:" + nt;
}

TEST(Mmc3, BanksAndMirroring) {
  // $6000 reads 0 from cleared work RAM, R6 and R7 start at 0 and 1, and the last two of the 32
  // banks are 30 and 31.
  const std::string p0 = "0,0,1,30,31";
  // Bank numbers are decimal while the writes are hex. $25 is 37, which 32 PRG banks cut to 5. R0
  // takes $0B as 10 and 11, because a 2 KiB bank drops the low bit. $42 stored in work RAM shows
  // as 66 in the first PRG field. In PRG mode 1 the fixed bank 30 moves to $8000 and R6 to $C000;
  // in CHR mode 1 the 1 KiB registers move to $0000, so R2 = $33 shows there as 51.
  boardbench::RunTable({
      {"power-on banks, header horizontal", kM4, {}, V(p0, kChr0, "0011")},
      {"header vertical", kM4V, {}, V(p0, kChr0, "0101")},
      {"four-screen ignores $A000", {4, 16, 16, 8}, {{0xA000, 0}}, V(p0, kChr0, "0123")},
      {"R6 at $8000", kM4, {{0x8000, 6}, {0x8001, 5}}, V("0,5,1,30,31", kChr0, "0011")},
      {"PRG mode 1 swaps $8000 and $C000",
       kM4,
       {{0x8000, 6}, {0x8001, 5}, {0x8000, 0x46}},
       V("0,30,1,5,31", kChr0, "0011")},
      {"R6 in PRG mode 1 goes to $C000",
       kM4,
       {{0x8000, 0x46}, {0x8001, 3}},
       V("0,30,1,3,31", kChr0, "0011")},
      {"the pair mirrors through its 8 KiB: $9FFE command, $9FFF data",
       kM4,
       {{0x9FFE, 7}, {0x9FFF, 9}},
       V("0,0,9,30,31", kChr0, "0011")},
      {"PRG banks masked by the chip", kM4, {{0x8000, 6}, {0x8001, 0x25}}, V("0,5,1,30,31", kChr0, "0011")},
      {"R0 is 2 KiB: low bit dropped",
       kM4,
       {{0x8000, 0}, {0x8001, 0x0B}},
       V(p0, "C:10,11,2,3,4,5,6,7", "0011")},
      {"R1", kM4, {{0x8000, 1}, {0x8001, 0x21}}, V(p0, "C:0,1,32,33,4,5,6,7", "0011")},
      {"R2 and R5",
       kM4,
       {{0x8000, 2}, {0x8001, 0x50}, {0x8000, 5}, {0x8001, 0x7F}},
       V(p0, "C:0,1,2,3,80,5,6,127", "0011")},
      {"CHR mode 1 swaps the halves at once", kM4, {{0x8000, 0x80}}, V(p0, "C:4,5,6,7,0,1,2,3", "0011")},
      {"R2 in CHR mode 1 at $0000",
       kM4,
       {{0x8000, 0x82}, {0x8001, 0x33}},
       V(p0, "C:51,5,6,7,0,1,2,3", "0011")},
      {"$A000 bit 0 clear: vertical", kM4, {{0xA000, 0}}, V(p0, kChr0, "0101")},
      {"$BFFE bit 0 set: horizontal", kM4V, {{0xBFFE, 1}}, V(p0, kChr0, "0011")},
      {"$A001 does not gate work RAM",
       kM4,
       {{0xA001, 0x00}, {0x6000, 0x42}},
       V("66,0,1,30,31", kChr0, "0011")},
      {"a CHR RAM game ignores CHR bank writes",
       {4, 16, 0, 0},
       {{0x8000, 0}, {0x8001, 6}, {0x8000, 0x82}, {0x8001, 3}},
       V(p0, kRAM, "0011")},
  });
}

// The core's hooks, counted: a command write that changes only the index re-maps nothing.
int pcalls, ccalls;
// The board's own hooks are kept here, so that the counters can pass each call on and banks are
// still mapped.
void (*realp)(uint32, uint8);
void (*realc)(uint32, uint8);
// Counting happens before the call is forwarded; A is the CPU address and V the bank, both passed
// on unchanged.
void CountP(uint32 A, uint8 V) { pcalls++; realp(A, V); }
void CountC(uint32 A, uint8 V) { ccalls++; realc(A, V); }

// The cases run in order on one board, and each expected count depends on the command before it.
// $47 after $07 flips bit 6, giving four PRG calls; $C7 then flips bit 7, giving eight CHR calls;
// $00 flips both back, and a second $00 changes nothing.
TEST(Mmc3, CommandWriteRemapsOnlyOnModeChange) {
  ASSERT_TRUE(boardbench::Load(kM4));
  // The real hooks must be saved before they are replaced, or the counters would end up calling
  // themselves without end.
  realp = pwrap;
  realc = cwrap;
  pwrap = CountP;
  cwrap = CountC;
  struct Case {
    uint8 cmd;
    int p, c;
  } cases[] = {{0x01, 0, 0}, {0x07, 0, 0}, {0x47, 4, 0}, {0xC7, 0, 8}, {0x00, 4, 8}, {0x00, 0, 0}};
  for (const Case &k : cases) {
    // Both counters start from zero for each command, so a count covers one write only.
    pcalls = ccalls = 0;
    boardbench::Write(0x8000, k.cmd);
    EXPECT_EQ(pcalls, k.p) << int(k.cmd);
    EXPECT_EQ(ccalls, k.c) << int(k.cmd);
  }
  // Selecting R2 maps nothing, and the data write maps its one 1 KiB page, so the two writes
  // together make a single CHR call.
  pcalls = ccalls = 0;
  boardbench::Write(0x8000, 2);
  boardbench::Write(0x8001, 9);
  EXPECT_EQ(ccalls, 1) << "a data write maps only its register";
  // The real hooks go back before the board closes, so that no later code runs through the
  // counters.
  pwrap = realp;
  cwrap = realc;
  boardbench::Close();
}

// One scenario for the scanline counter; the expected line has one digit per clock or sample, 1
// while the IRQ line is raised.
struct IrqCase {
  const char *what;
  std::vector<mmc3bench::Op> ops;
  std::string line;  // after every clock and sample
};

// The expected strings follow from one rule: a clock loads the latch if the count is zero or a
// reload is pending, otherwise counts down, and the IRQ is raised when the result is zero and IRQs
// are enabled. The line then stays up until $E000.
TEST(Mmc3, ScanlineCounter) {
  const mmc3bench::Op C{kClock, 0}, S{kSample, 0};
  // With a latch of 2 the count goes 2, 1, 0, so the third clock raises the line and the fourth
  // still sees it: "0011". In the second case it goes 5, 4, then the forced reload gives 1, 0:
  // "0001". In the disabled case the latch of 1 gives 1, 0, 1 unseen; after $E001 the sample is
  // still 0, and the next clock reaches zero and raises the line.
  const std::vector<IrqCase> cases = {
      {"reload on the first clock, IRQ when the count reaches zero",
       {{0xC000, 2}, {0xC001, 0}, {0xE001, 0}, C, C, C, C},
       "0011"},
      {"$C001 reloads at the next clock whatever the count",
       {{0xC000, 5}, {0xC001, 0}, {0xE001, 0}, C, C, {0xC000, 1}, {0xC001, 0}, C, C},
       "0001"},
      {"a latch of 0 raises the line at every clock",
       {{0xC000, 0}, {0xC001, 0}, {0xE001, 0}, C, {0xE000, 0}, {0xE001, 0}, C, {0xE000, 0},
        {0xE001, 0}, C},
       "111"},
      {"$E000 lowers a pending IRQ at once",
       {{0xC000, 0}, {0xE001, 0}, C, {0xE000, 0}, S, C},
       "100"},
      {"$E001 alone never raises", {{0xE001, 0}, S, {0xFFFF, 0}, S}, "00"},
      {"disabled: reaching zero raises nothing; enabling later waits for the next zero",
       {{0xC000, 1}, {0xC001, 0}, C, C, C, {0xE001, 0}, S, C},
       "00001"},
      {"the IRQ registers mirror through $C000-$FFFF",
       {{0xDFFE, 1}, {0xDFFF, 0}, {0xFFFF, 0}, C, C},
       "01"},
  };
  for (const IrqCase &k : cases) {
    // The board is loaded anew for each case, so no count, latch or pending IRQ carries over.
    ASSERT_TRUE(boardbench::Load(kM4));
    EXPECT_EQ(mmc3bench::Run(k.ops), k.line) << k.what;
    boardbench::Close();
  }
}

// The games with these CRCs see two clocks on one line.
template <uint32 crc>
void InitWithCRC(CartInfo *info) {
  // The CRC is set before Mapper4_Init so the board can look at it. As a template argument it
  // leaves an ordinary init function pointer, which StartBoard can take.
  info->CRC32 = crc;
  Mapper4_Init(info);
}

TEST(Mmc3, ExtraClockForListedGames) {
  struct Case {
    void (*init)(CartInfo *);
    int line;
    int other;
  } cases[] = {{InitWithCRC<0x5104833E>, 238, 240}, {InitWithCRC<0x5A6860F1>, 238, 240},
               {InitWithCRC<0xAE280E20>, 238, 240}, {InitWithCRC<0xFCD772EB>, 240, 238},
               {InitWithCRC<0x12345678>, -1, 238}};
  for (const Case &k : cases) {
    boardbench::StartBoard(k.init, 16, 16);
    // With a latch of 5 and a reload requested, the first clock loads 5. A second clock on the
    // same line would have left 4, so a count of 5 proves there was one.
    boardbench::Write(0xC000, 5);
    boardbench::Write(0xC001, 0);
    mmc3bench::Run({{kClock, 0}}, k.other);
    EXPECT_EQ(IRQCount, 5) << "one clock on other lines";
    if (k.line >= 0) {
      // Starting from 5, two clocks leave 3; a single one would leave 4.
      mmc3bench::Run({{kClock, 0}}, k.line);
      EXPECT_EQ(IRQCount, 3) << "two clocks on line " << k.line;
    }
    boardbench::Close();
  }
}

TEST(Mmc3, A001ResetsTheFrameSequencer) {
  ASSERT_TRUE(boardbench::Load(kM4));
  // A frame-counter IRQ is made pending by hand, so that the $A001 write has something to clear.
  X6502_IRQBegin(ZORV_IQFCOUNT);
  boardbench::Write(0xA001, 0x80);
  EXPECT_EQ(X.IRQlow & ZORV_IQFCOUNT, 0u);
  // The byte is also stored in the core register, besides its effect on the frame sequencer.
  EXPECT_EQ(A001B, 0x80);
  boardbench::Close();
}

// The header says horizontal and the $A000 write says vertical, so the "0101" after the reset can
// only come from the kept register. Banks, modes, latch, IRQ enable and command go back to their
// starting values.
TEST(Mmc3, ResetKeepsMirroringAndReturnsBanks) {
  ASSERT_TRUE(boardbench::Load(kM4));
  // Each register gets a value unlike its power-on one; otherwise the checks after the reset would
  // pass without the reset doing anything.
  for (auto [a, v] : std::vector<std::pair<uint32, uint8>>{
           {0x8000, 6}, {0x8001, 5}, {0x8000, 0xC2}, {0x8001, 9}, {0xA000, 0}, {0xC000, 3},
           {0xE001, 0}})
    boardbench::Write(a, v);
  ResetNES();
  EXPECT_EQ(boardbench::View(), V("0,0,1,30,31", kChr0, "0101"));
  EXPECT_EQ(A000B, 0);
  EXPECT_EQ(IRQa, 0);
  EXPECT_EQ(IRQLatch, 0);
  EXPECT_EQ(MMC3_cmd, 0);
  boardbench::Close();
}

// With the battery flag, work RAM is registered as the 8 KiB save area and survives a power cycle;
// without it, nothing is registered and power clears the RAM.
TEST(Mmc3, WorkRamPowerAndBattery) {
  for (int battery = 0; battery < 2; battery++) {
    ASSERT_TRUE(boardbench::Load({4, 16, 16, uint8(battery ? 2 : 0)}));
    EXPECT_EQ(iNESCart.SaveGame[0], battery ? WRAM : nullptr);
    EXPECT_EQ(iNESCart.SaveGameLen[0], battery ? 8192u : 0u);
    boardbench::Write(0x7FFF, 0x55);
    EXPECT_EQ(ARead[0x7FFF](0x7FFF), 0x55);
    // Power is cycled on the loaded cartridge, so the byte read next shows whether the RAM
    // contents were kept.
    PowerNES();
    EXPECT_EQ(ARead[0x7FFF](0x7FFF), battery ? 0x55 : 0x00) << "battery " << battery;
    boardbench::Close();
  }
}

// The RAM is 1 KiB, repeated four times from $7000 to $7FFF.
TEST(Mmc3, MMC6RamRepeatsAt7000) {
  boardbench::StartBoard(HKROM_Init, 16, 16);
  EXPECT_EQ(boardbench::View().substr(0, 4), "P:-,") << "nothing at $6000-$6FFF";
  boardbench::Write(0x7001, 0x12);
  // $7BFF is the last byte of the third copy, so it must read back at $73FF, the last byte of the
  // first.
  boardbench::Write(0x7BFF, 0x34);
  for (uint32 a : {0x7001u, 0x7401u, 0x7801u, 0x7C01u}) EXPECT_EQ(ARead[a](a), 0x12) << a;
  EXPECT_EQ(ARead[0x73FF](0x73FF), 0x34);
  // With no RAM mapped there, the read returns what was last on the data bus.
  EXPECT_EQ(ARead[0x6000](0x6000), X.DB);
  boardbench::Close();
}

// For this CRC the board logs a warning and allocates no work RAM: WRAM stays null and the view
// shows "-" at $6000.
TEST(Mmc3, LowGManGetsNoWorkRam) {
  testhost::Clear();
  boardbench::StartBoard(InitWithCRC<0x93991433>, 16, 16);
  EXPECT_NE(testhost::messages.find("Low-G-Man can not work normally in the iNES format.\n"),
            std::string::npos);
  EXPECT_EQ(boardbench::View(), V("-,0,1,30,31", kChr0, "0011"));
  EXPECT_EQ(WRAM, nullptr);
  boardbench::Close();
}

// Command $46 selects R6 in PRG mode 1, so each board should show bank 4 at $C000 and the fixed
// bank 30 at $8000. Only what $6000 reads differs between them.
TEST(Mmc3, UnifBoardsOfTheCore) {
  const std::string chr = kChr0;
  struct Case {
    const char *what;
    void (*init)(CartInfo *);
    const char *ram;  // what $6000 reads
  } cases[] = {{"TEROM", TEROM_Init, "-"}, {"TFROM", TFROM_Init, "-"}, {"TGROM", TGROM_Init, "-"},
               {"TKROM", TKROM_Init, "0"}, {"TLROM", TLROM_Init, "-"}, {"TSROM", TSROM_Init, "0"},
               {"HKROM", HKROM_Init, "-"}};
  for (const Case &k : cases) {
    boardbench::StartBoard(k.init, 16, 16);
    boardbench::Write(0x8000, 0x46);
    boardbench::Write(0x8001, 4);
    boardbench::Write(0xA000, 1);
    EXPECT_EQ(boardbench::View(), V(std::string(k.ram) + ",30,1,4,31", chr, "0011")) << k.what;
    boardbench::Close();
  }
  // TGROM's CHR RAM comes from the loader: bank writes leave it alone.
  boardbench::StartBoard(TGROM_Init, 16, 0);
  // The command asks for CHR mode 1 and the data write for R0 = 6; with CHR RAM, neither may move
  // a page.
  boardbench::Write(0x8000, 0x80);
  boardbench::Write(0x8001, 6);
  EXPECT_EQ(boardbench::View(), V("-,0,1,30,31", kRAM, "0101"));
  boardbench::Close();
}

// A game on the whole console: the PPU clocks the counter once per rendered line (the pre-render
// line and the 240 visible ones), only while rendering is on.
TEST(Mmc3, InterruptsPerFrameOnTheConsole) {
  // An IRQ takes latch + 1 clocks, and a frame has 241: a latch of 19 gives 241 / 20 = 12, and 60
  // gives 241 / 61 = 3, the remainder being lost. A latch of 255 needs 256 clocks and never fires,
  // and with rendering off there are no clocks.
  struct Case {
    uint8 latch, dark;
    int perframe;
  } cases[] = {{19, 0, 12}, {60, 0, 3}, {0, 0, 241}, {255, 0, 0}, {19, 1, 0}};
  for (const Case &k : cases) {
    // The emulator is set up and torn down for each case, so one run cannot leave counts or memory
    // for the next.
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ASSERT_TRUE(runner::Load(ZORV_FIXTURE_DIR "/mmc3_irq.nes"));
    // The fixture ROM takes its latch from $11 and its rendering switch from $13, and leaves the
    // IRQs per frame in $10. They are written after loading and before the first frame runs.
    RAM[0x11] = k.latch;
    RAM[0x13] = k.dark;
    runner::RunFrames(6, false);
    EXPECT_EQ(RAM[0x10], k.perframe) << "latch " << int(k.latch) << (k.dark ? ", dark" : "");
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
}

TEST(Mmc3, StateRoundTrip) {
  using mmc3bench::kCoreChange;
  using mmc3bench::kCoreSetup;
  // Rows with an init function use mapper number 0, because the function picks the board; the two
  // iNES 4 rows leave it out and are chosen by their mapper number.
  mmc3bench::RunRoundTrips({
      {"iNES 4", {kM4}, kCoreSetup, kCoreChange, {}},
      {"iNES 4 with CHR RAM", {{4, 16, 0, 0}}, kCoreSetup, kCoreChange, {}},
      {"HKROM", {{0, 16, 16, 0}, HKROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TKROM", {{0, 16, 16, 0}, TKROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TEROM", {{0, 16, 16, 0}, TEROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TFROM", {{0, 16, 16, 0}, TFROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TGROM", {{0, 16, 16, 0}, TGROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TLROM", {{0, 16, 16, 0}, TLROM_Init}, kCoreSetup, kCoreChange, {}},
      {"TSROM", {{0, 16, 16, 0}, TSROM_Init}, kCoreSetup, kCoreChange, {}},
  });
}

// The public MMC3 tests, run on the whole console.
struct RomCase {
  // The ROM's file name, joined to the test ROM directory in RunRom.
  const char *rom;
  int status;        // the result code the ROM reports
  const char *text;  // what its message says
};

int RunRom(const char *rom, bool a12clocks, std::string *text);

// The counter is clocked once per rendered line by the PPU's line hook and watches no PPU
// address line, so the ROMs that clock it by toggling A12 through $2006 see no clocks, and the
// clock comes at the same dot whatever pattern tables $2000 selects. The counter is revision B.
constexpr RomCase kAsBuilt[] = {
    {"1-clocking.nes", 3, "Should decrement when A12 is toggled via PPUADDR"},
    {"2-details.nes", 2, "Counter isn't working when reloaded with 255"},
    {"3-A12_clocking.nes", 4, "Should be clocked when A12 changes to 1 via PPUADDR write"},
    {"4-scanline_timing.nes", 2, "Scanline 0 IRQ should occur later when $2000=$08"},
    {"5-MMC3.nes", 2, "Should reload and set IRQ every clock when reload is 0"},
    {"6-MMC3_alt.nes", 2, "IRQ shouldn't be set when reloading to 0"},
};

// The same counter clocked by rises of PPU A12 instead (a test harness on PPU_hook): its reload
// and IRQ rules pass the clocking tests and the revision B test; the revision A test fails.
constexpr RomCase kA12Clocked[] = {
    {"1-clocking.nes", 0, "Passed"},
    {"3-A12_clocking.nes", 0, "Passed"},
    {"5-MMC3.nes", 0, "Passed"},
    {"6-MMC3_alt.nes", 2, "IRQ shouldn't be set when reloading to 0"},
};

uint32 a12last;  // CPU cycle A12 was last seen high
bool a12high;
void A12Clock(uint32 A) {
  // Bit 12 of the PPU address tells the $1000 pattern table from the $0000 one.
  const bool high = (A & 0x1000) != 0;
  // Rises after A12 stayed low for a few CPU cycles count, as the chip's filter does.
  if (high && !a12high && timestamp - a12last > 3) MMC3_hb();
  // Refreshed at each access with A12 high, so the gap is measured from the last high access. If
  // that was at cycle 100, a rise at cycle 103 is ignored and one at 104 clocks the counter.
  if (high) a12last = timestamp;
  a12high = high;
}

// Runs one ROM on a fresh emulator and returns its status code, with its message in *text. If the
// ROM cannot be loaded, it records a failure and returns -1 with *text untouched.
int RunRom(const char *rom, bool a12clocks, std::string *text) {
  EXPECT_EQ(ZORVI_Initialize(), 1);
  const std::string path = testhost::TestRomDir() + "/mmc3_test_2/rom_singles/" + rom;
  if (!runner::Load(path.c_str())) {
    ADD_FAILURE() << path;
    // No game was loaded, so only the emulator itself is shut down here.
    ZORVI_Kill();
    return -1;
  }
  // The hooks are swapped after loading, once the board has installed its own. The scanline hook
  // is removed, or the counter would get both its clocks and those from A12.
  if (a12clocks) {
    a12last = 0;
    a12high = false;
    GameHBIRQHook = nullptr;
    PPU_hook = A12Clock;
  }
  // The run has a frame limit, so a ROM that never reports a result fails the test instead of
  // hanging it.
  const runner::Run run = runner::RunFrames(1200, true);
  EXPECT_TRUE(run.done) << rom << ": no result within 1200 frames";
  // Status and text are read before the game is closed, while the ROM's results are still there.
  const int status = runner::Status();
  *text = runner::Text();
  ZORVI_CloseGame();
  ZORVI_Kill();
  return status;
}

// The expected message only has to occur somewhere in the ROM's output, so other text around it
// does not matter. Both checks print that output when they fail.
void Check(const RomCase &k, bool a12clocks) {
  std::string text;
  const int status = RunRom(k.rom, a12clocks, &text);
  EXPECT_EQ(status, k.status) << k.rom << ": " << text;
  EXPECT_NE(text.find(k.text), std::string::npos) << k.rom << ": " << text;
}

// A non-zero status is the expected result here: the table pins which check each ROM stops at, so
// a change in counter timing shows up even where a ROM did not pass before.
TEST(TestRomMmc3, AsBuilt) {
  ZORV_REQUIRE_TESTROMS();
  for (const RomCase &k : kAsBuilt) Check(k, false);
}

// The same ROM runner with the A12 hook on; the ROMs listed here are the ones whose outcome tells
// about the reload and IRQ rules rather than the clock source.
TEST(TestRomMmc3, CounterRulesWithA12Clocks) {
  ZORV_REQUIRE_TESTROMS();
  for (const RomCase &k : kA12Clocked) Check(k, true);
}

}  // namespace
