// The debugging windows on the offscreen platform: the debugger stopping and stepping a fixture
// game (breakpoints, register edits, a state at the stop, what the menu refuses there), the
// memory viewer's pokes, dumps and loads, the picture viewer's pixels at a chosen scanline.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "bus.h"
#include "configtab.h"
#include "debug/breakpoints.h"
#include "debug/debugger.h"
#include "debug/disasm.h"
#include "debug/hexfield.h"
#include "debug/memview.h"
#include "driver.h"
#include "events.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"
#include "palette.h"
#include "plat.h"
#include "ppu.h"
#include "ppuview/ppuview.h"
#include "toolwin.h"
#include "window.h"

namespace {

const std::string kTarget = ZORV_FIXTURE_DIR "/debug_target.nes";

// What the test does at each turn of the debugger's wait, in order; Run once the list is done.
std::vector<std::function<void()>> script;
size_t scriptpos;
int waits;

void AtStop() {
  if (++waits > 200) {  // a script that never lets go fails instead of hanging
    plat::ClickControl(DebugWindow(), DBG_RUN);
    return;
  }
  if (scriptpos < script.size()) script[scriptpos++]();
  else plat::ClickControl(DebugWindow(), DBG_RUN);
}

void Frames(int n) {
  for (int i = 0; i < n; i++) {
    uint8 *gfx;
    int32 *snd, count;
    ZORVI_Emulate(&gfx, &snd, &count, 0);
    UpdateDebugger();
    PPUViewDoBlit();
  }
}

class FrontDebug : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    static bool initialised = false;
    if (!initialised) {
      ASSERT_TRUE(initialised = ZORVI_Initialize());
    }
    fronttest::ResetFront();
    dir = fronttest::ScratchDir();
    ASSERT_TRUE(plat::Init(0, nullptr));
    if (!plat::HasMainWindow()) {
      ASSERT_TRUE(CreateMainWindow());
    }
    script.clear();
    scriptpos = 0;
    waits = 0;
    debug_pausehook = AtStop;
  }
  void TearDown() override {
    debug_pausehook = nullptr;
    KillDebugger();
    KillPPUView();
    while (ZORVI_DeleteBreakPoint(0)) {
    }
    MenuCommand(MENU_CLOSE);
    plat::DestroyMainWindow();
    SetConfigDefaults();
  }
  static void Stop(std::function<void()> f) { script.push_back(std::move(f)); }
  static void Press(int id) { plat::ClickControl(DebugWindow(), id); }
  static uint16 PC() { return DebugRecord()->PC; }
  // A breakpoint through the window's fields and boxes.
  static void AddBreak(const char *first, const char *last, bool r, bool w, bool p) {
    int d = DebugWindow();
    plat::EnterText(d, DBG_BPFIRST, first);
    plat::EnterText(d, DBG_BPLAST, last);
    if (plat::Checked(d, DBG_BPREAD) != r) Press(DBG_BPREAD);
    if (plat::Checked(d, DBG_BPWRITE) != w) Press(DBG_BPWRITE);
    if (plat::Checked(d, DBG_BPPC) != p) Press(DBG_BPPC);
    Press(DBG_BPADD);
  }
};

TEST(DebugTexts, BreakpointLinesAndHexFields) {
  struct {
    int type;
    uint32 a1, a2;
    const char *line;
  } const lines[] = {
      {BPT_EXEC, 0x800B, 0x800B, "R P $800b - $800b"},
      {BPT_WRITE, 0x0300, 0x03FF, " W  $0300 - $03ff"},
      {7, 0, 0xFFFF, "RWP $0000 - $ffff"},
      {0, 0x10, 0x20, "    $0010 - $0020"},
  };
  for (const auto &c : lines) EXPECT_EQ(BreakpointLine(c.type, c.a1, c.a2), c.line);
  struct {
    const char *text;
    int digits;
    uint32 v;
  } const fields[] = {{"zz", 2, 0}, {"", 4, 0}, {"800b", 4, 0x800B}, {"12345", 4, 0x1234},
                      {" 3A", 2, 0x3A}, {"fff", 2, 0xFF}, {"7g", 2, 7}};
  for (const auto &c : fields) EXPECT_EQ(HexField(c.text, c.digits), c.v) << c.text;
}

TEST_F(FrontDebug, WithoutAGameNoWindowOpens) {
  MenuCommand(MENU_DEBUGGER);
  MenuCommand(MENU_PPUVIEW);
  EXPECT_EQ(DebugWindow(), 0);
  EXPECT_FALSE(PPUViewOpen());
  ASSERT_EQ(fronttest::boxes.size(), 2u);
  EXPECT_EQ(fronttest::boxes[0].text, "You must have a game loaded before you can screw up a game.");
  EXPECT_EQ(fronttest::boxes[1].text, "You must have a game loaded before you can use the PPU Viewer.");
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/nsf_tone.nsf"));
  MenuCommand(MENU_PPUVIEW);
  EXPECT_FALSE(PPUViewOpen());
  EXPECT_EQ(fronttest::boxes.back().text, "Sorry, you can't use the PPU Viewer with NSFs.");
}

TEST_F(FrontDebug, ListingFollowsTheInstructionsFromTheStart) {
  ASSERT_TRUE(ALoad(kTarget.c_str()));
  X6502 r{};
  r.PC = 0x8009;
  uint16 addrs[kListingLines];
  int sel;
  std::vector<std::string> lines = DebugListing(&r, 0x8005, addrs, &sel);
  ASSERT_EQ(lines.size(), size_t(kListingLines));
  const uint16 starts[] = {0x8005, 0x8007, 0x8009, 0x800B, 0x800E, 0x8011, 0x8014};
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(addrs[i], starts[i]) << i;
    char head[8], body[64];
    snprintf(head, sizeof head, "%04x: ", starts[i]);
    ZORVI_Disassemble(&r, starts[i], body);
    EXPECT_EQ(lines[i], std::string(head) + body);
  }
  EXPECT_EQ(sel, 2);
  EXPECT_NE(lines[0].find("LDA #$12"), std::string::npos) << lines[0];
  EXPECT_NE(lines[3].find("STA $0300"), std::string::npos) << lines[3];
  // Started inside an instruction, the listing decodes the operand byte.
  lines = DebugListing(&r, 0x8006, addrs, &sel);
  EXPECT_EQ(addrs[1], 0x8007);
}

// Stopped by an execution breakpoint with the registers the program set; a state saved and
// loaded at the stop; register edits; a write breakpoint before its write; single steps; what
// the menu refuses while stopped; Reset; the listing and its double-click.
TEST_F(FrontDebug, BreakpointsStepsAndAStateAtTheStop) {
  ASSERT_TRUE(ALoad(kTarget.c_str()));
  MenuCommand(MENU_DEBUGGER);
  int d = DebugWindow();
  ASSERT_NE(d, 0);
  EXPECT_FALSE(plat::ControlEnabled(d, DBG_RUN));  // running
  MenuCommand(MENU_DEBUGGER);                       // once only
  EXPECT_EQ(DebugWindow(), d);
  AddBreak("800B", "", true, false, true);
  AddBreak("0301", "", false, true, false);
  EXPECT_EQ(plat::ListRows(d, DBG_BPLIST),
            (std::vector<std::string>{"R P $800b - $800b", " W  $0301 - $0301"}));
  const std::string state = dir + "/stop.zvs";
  static uint8 before301;
  Stop([&] {
    EXPECT_EQ(PC(), 0x800B);
    EXPECT_EQ(DebugRecord()->A, 0x12);
    EXPECT_EQ(DebugRecord()->X, 0x34);
    EXPECT_EQ(DebugRecord()->Y, 0x56);
    EXPECT_TRUE(plat::ControlEnabled(d, DBG_RUN));
    EXPECT_EQ(plat::ControlText(d, DBG_PC), "800B");
    EXPECT_EQ(plat::ControlText(d, DBG_A), "12");
    std::vector<std::string> rows = plat::ListRows(d, DBG_LISTING);
    ASSERT_EQ(rows.size(), size_t(kListingLines));
    EXPECT_EQ(rows[0].substr(0, 6), "800b: ");
    EXPECT_EQ(plat::ListSelection(d, DBG_LISTING), 0);
    fronttest::files.push_back(state);
    MenuCommand(MENU_SAVESTATE);
    plat::EnterText(d, DBG_A, "77");
    EXPECT_EQ(DebugRecord()->A, 0x77);
    plat::EnterText(d, DBG_X, "zz");
    EXPECT_EQ(DebugRecord()->X, 0);
    fronttest::files.push_back(state);
    MenuCommand(MENU_LOADSTATE);
    EXPECT_EQ(PC(), 0x800B);
    EXPECT_EQ(DebugRecord()->A, 0x12);
    EXPECT_EQ(DebugRecord()->X, 0x34);
    Press(DBG_STEP);
  });
  Stop([&] {
    EXPECT_EQ(PC(), 0x800E);
    EXPECT_EQ(RAM[0x300], 0x12);  // the stored A of the loaded state
    before301 = RAM[0x301];
    Press(DBG_STEP);
  });
  Stop([&] {  // the same instruction, now at its write
    EXPECT_EQ(PC(), 0x800E);
    EXPECT_EQ(RAM[0x301], before301);
    Press(DBG_STEP);
  });
  Stop([&] {
    EXPECT_EQ(PC(), 0x8011);
    EXPECT_EQ(RAM[0x301], uint8(before301 + 1));
    // P edits keep bits 4 and 5; a flag box flips its bit.
    uint8 p45 = DebugRecord()->P & 0x30;
    plat::EnterText(d, DBG_P, "FF");
    EXPECT_EQ(DebugRecord()->P, 0xCF | p45);
    EXPECT_EQ(plat::ControlText(d, DBG_P), "CF");
    Press(DBG_FLAG0 + 1);
    EXPECT_EQ(DebugRecord()->P, 0xCD | p45);
    EXPECT_FALSE(plat::Checked(d, DBG_FLAG0 + 1));
    Press(DBG_STEP);
  });
  Stop([&] {
    EXPECT_EQ(PC(), 0x8014);
    plat::ListSelect(d, DBG_BPLIST, 1);
    Press(DBG_BPDELETE);
    EXPECT_EQ(plat::ListRows(d, DBG_BPLIST).size(), 1u);
    // Nothing may close, replace or power the game under the waiting instruction.
    size_t boxes = fronttest::boxes.size();
    ZORVGI *game = GI;
    MenuCommand(MENU_CLOSE);
    MenuCommand(MENU_POWER);
    EXPECT_EQ(ALoad(ZORV_FIXTURE_DIR "/smoke.nes"), 0);
    MenuCommand(MENU_OPEN);
    EXPECT_EQ(GI, game);
    EXPECT_EQ(DebugWindow(), d);
    EXPECT_EQ(fronttest::boxes.size(), boxes + 4);
    EXPECT_NE(fronttest::boxes.back().text.find("stopped"), std::string::npos);
    Press(DBG_STEP);
  });
  Stop([&] {
    EXPECT_EQ(PC(), 0x800E);  // no write stop any more
    // A double-click on a listing line adds an execution breakpoint there and stays stopped.
    std::vector<std::string> rows = plat::ListRows(d, DBG_LISTING);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 6), "8011: ");
    plat::DoubleClickRow(d, DBG_LISTING, 1);
    EXPECT_EQ(plat::ListRows(d, DBG_BPLIST).back(), "R P $8011 - $8011");
    EXPECT_EQ(DebugInStep(), 0);
    // Scrolling moves the listing start by one byte.
    plat::ScrollTo(d, DBG_SCROLL, plat::ScrollPos(d, DBG_SCROLL) + 1);
    EXPECT_EQ(plat::ListRows(d, DBG_LISTING)[0].substr(0, 6), "800f: ");
    Press(DBG_RUN);
  });
  Stop([&] {
    EXPECT_EQ(PC(), 0x8011);  // the double-clicked breakpoint
    Press(DBG_RESET);          // one more instruction, then a stop again
  });
  Stop([&] {
    EXPECT_EQ(DebugInStep(), 0);
    while (!plat::ListRows(d, DBG_BPLIST).empty()) {
      plat::ListSelect(d, DBG_BPLIST, 0);
      Press(DBG_BPDELETE);
    }
    int type;
    uint32 a1, a2;
    BPHandler h;
    EXPECT_EQ(ZORVI_GetBreakPoint(0, &type, &a1, &a2, &h), 0);
    Press(DBG_RUN);
  });
  Frames(2);
  EXPECT_EQ(scriptpos, script.size());
  EXPECT_LT(waits, 200);
  EXPECT_FALSE(plat::ControlEnabled(d, DBG_RUN));
  // Closed while running: the breakpoints stay in the core's list but no longer stop the game.
  plat::CloseByUser(d);
  EXPECT_EQ(DebugWindow(), 0);
  int hits = waits;
  uint8 count = RAM[0x301];
  Frames(2);
  EXPECT_EQ(waits, hits);
  EXPECT_NE(RAM[0x301], count);
}

TEST_F(FrontDebug, MemoryViewerPokesDumpsAndLoads) {
  ASSERT_TRUE(ALoad(kTarget.c_str()));
  MenuCommand(MENU_DEBUGGER);
  int d = DebugWindow();
  AddBreak("800E", "", true, false, true);
  const std::string dmp = dir + "/ram.dmp", big = dir + "/big.dmp", chr = dir + "/pat.chr";
  fronttest::WriteFile(big, std::string(32, '\xAA'));
  Stop([&] {
    EXPECT_EQ(PC(), 0x800E);
    Press(DBG_MEMORY);
    int m = MemViewWindow();
    ASSERT_NE(m, 0);
    std::string view = plat::ControlText(m, MEM_VIEW);
    EXPECT_EQ(view.substr(0, 6), "000x: ");
    // A poke is the byte the program reads next.
    plat::EnterText(m, MEM_POKEADDR, "0301");
    plat::EnterText(m, MEM_POKEVAL, "40");
    plat::ClickControl(m, MEM_POKE);
    EXPECT_EQ(RAM[0x301], 0x40);
    Press(DBG_STEP);
  });
  Stop([&] {
    int m = MemViewWindow();
    EXPECT_EQ(PC(), 0x8011);
    EXPECT_EQ(RAM[0x301], 0x41);
    plat::ScrollTo(m, MEM_SCROLL, 0x30);
    EXPECT_EQ(MemViewRow(), 0x30);
    EXPECT_EQ(plat::ControlText(m, MEM_VIEW).substr(0, 12), "030x: 12 41 ");
    // Dump, spoil, load back.
    plat::EnterText(m, MEM_DUMPFIRST, "0300");
    plat::EnterText(m, MEM_DUMPLAST, "030F");
    fronttest::files.push_back(dmp);
    plat::ClickControl(m, MEM_DUMP);
    EXPECT_EQ(fronttest::ReadFile(dmp), std::string(reinterpret_cast<char *>(RAM + 0x300), 16));
    RAM[0x300] = 0xEE;
    plat::EnterText(m, MEM_LOADADDR, "0300");
    fronttest::files.push_back(dmp);
    plat::ClickControl(m, MEM_LOAD);
    EXPECT_EQ(RAM[0x300], 0x12);
    // A file longer than what is left up to $FFFF writes only up to $FFFF.
    uint8 zp[16];
    memcpy(zp, RAM, 16);
    plat::EnterText(m, MEM_LOADADDR, "FFF0");
    fronttest::files.push_back(big);
    plat::ClickControl(m, MEM_LOAD);
    EXPECT_EQ(memcmp(zp, RAM, 16), 0);
    // A store into the mapped page changes the ROM byte; the same at $2000 changes nothing.
    plat::EnterText(m, MEM_POKEADDR, "8000");
    plat::EnterText(m, MEM_POKEVAL, "5A");
    plat::ClickControl(m, MEM_HLSTORE);
    EXPECT_EQ(ZORVI_MemSafePeek(0x8000), 0x5A);
    // Code changed under the stop shows in the debugger's listing at once.
    plat::EnterText(m, MEM_POKEADDR, "8012");
    plat::EnterText(m, MEM_POKEVAL, "03");
    plat::ClickControl(m, MEM_HLSTORE);
    EXPECT_NE(plat::ListRows(DebugWindow(), DBG_LISTING)[0].find("$2003"), std::string::npos)
        << plat::ListRows(DebugWindow(), DBG_LISTING)[0];
    // Pattern memory.
    plat::EnterText(m, MEM_VIDFIRST, "0000");
    plat::EnterText(m, MEM_VIDLAST, "001F");
    fronttest::files.push_back(chr);
    plat::ClickControl(m, MEM_VIDDUMP);
    std::string want;
    for (uint32 a = 0; a < 32; a++) want += static_cast<char>(ZORVI_VidSafePeek(a));
    EXPECT_EQ(fronttest::ReadFile(chr), want);
    plat::CloseByUser(m);
    EXPECT_EQ(MemViewWindow(), 0);
    Press(DBG_RUN);
  });
  Frames(1);
  EXPECT_EQ(scriptpos, script.size());
  EXPECT_EQ(fronttest::filetitles,
            (std::vector<std::string>{"Dump Memory As...", "Load Memory...", "Load Memory...",
                                      "Dump Video Memory As..."}));
  (void)d;
}

// The pattern table as the CHR bytes and the palette make it, computed here from scratch.
std::vector<uint32_t> Expected(bool bank1, int palette) {
  std::vector<uint32_t> px(128 * 128);
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      int tile = (y / 8) * 16 + x / 8;
      int a = tile * 16 + y % 8;  // pattern address of plane 0
      uint8 lo = static_cast<uint8>(a & 0xFF), hi = static_cast<uint8>((a + 8) & 0xFF);
      if (bank1) lo ^= 0xFF, hi ^= 0xFF;
      int v = ((lo >> (7 - x % 8)) & 1) | (((hi >> (7 - x % 8)) & 1) << 1);
      const pal &c = palo[PALRAM[palette * 4 + v] & 0x3F];
      px[y * 128 + x] = (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
  return px;
}

TEST_F(FrontDebug, PPUViewerPixelsAtTheChosenScanline) {
  ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/chr_split.nes"));
  Frames(10);
  MenuCommand(MENU_PPUVIEW);
  int v = PPUViewWindow();
  ASSERT_NE(v, 0);
  MenuCommand(MENU_PPUVIEW);
  EXPECT_EQ(PPUViewWindow(), v);
  ASSERT_NE(palo, nullptr);
  ASSERT_NE(PALRAM[1], PALRAM[5]);
  int w, h;
  struct {
    const char *line;
    bool bank1;
  } const cases[] = {{"0", false}, {"200", true}, {"20", false}, {"150", true}};
  for (const auto &c : cases) {
    plat::EnterText(v, PPUV_SCANLINE, c.line);
    Frames(2);
    std::vector<uint32_t> got = plat::ImagePixels(v, PPUV_PATTERN0, &w, &h);
    ASSERT_EQ(w, 128);
    EXPECT_TRUE(got == Expected(c.bank1, 0)) << "scanline " << c.line;
    // $1000-$1FFF hold the same bytes as $0000-$0FFF in both banks.
    EXPECT_TRUE(plat::ImagePixels(v, PPUV_PATTERN1, &w, &h) == got) << "scanline " << c.line;
  }
  plat::EnterText(v, PPUV_SCANLINE, "300");
  EXPECT_EQ(PPUViewScanline, 239);
  // A right click on the left table recolours the last capture (line 150's) with the next
  // palette; eight return to the first.
  plat::RightClickAt(v, 100, 100);
  EXPECT_TRUE(plat::ImagePixels(v, PPUV_PATTERN0, &w, &h) == Expected(true, 1));
  for (int i = 0; i < 7; i++) plat::RightClickAt(v, 100, 100);
  EXPECT_TRUE(plat::ImagePixels(v, PPUV_PATTERN0, &w, &h) == Expected(true, 0));
  // The strip: entry 17 at the top left of the lower row's second swatch; entry 16 as entry 0.
  std::vector<uint32_t> strip = plat::ImagePixels(v, PPUV_PALETTE, &w, &h);
  ASSERT_EQ(w * h, 512 * 64);
  EXPECT_EQ(strip[40 * 512 + 40], PPUViewColour(PALRAM[17]));
  EXPECT_EQ(strip[40 * 512 + 10], PPUViewColour(PALRAM[0]));
  EXPECT_EQ(strip[31 * 512 + 10], 0u);
  // Refresh 25: repainted every 26th frame.
  plat::ScrollTo(v, PPUV_REFRESH, 25);
  EXPECT_EQ(PPUViewRefresh, 25);
  PPUViewSkip = 0;
  int painted = 0;
  for (int f = 0; f < 52; f++) {
    Frames(1);
    if (PPUViewSkip == 0) painted++;
  }
  EXPECT_EQ(painted, 2);
  plat::CloseByUser(v);
  EXPECT_FALSE(PPUViewOpen());
  EXPECT_EQ(PPU_ViewHook, nullptr);
}

}  // namespace

namespace {

// Exit asked for at a stop, in a whole run of the program: the wait lets the processor go, and
// the game is closed only after the frame has ended.
ZORVGI *heldgame;
bool exitedwhileheld, gamekeptatexit;

void ExitScript(int) {
  if (!GI || exiting) return;
  if (!DebugWindow()) {
    MenuCommand(MENU_DEBUGGER);
    int d = DebugWindow();
    plat::EnterText(d, DBG_BPFIRST, "800E");
    plat::ClickControl(d, DBG_BPREAD);
    plat::ClickControl(d, DBG_BPPC);
    plat::ClickControl(d, DBG_BPADD);
    return;
  }
  if (!DebuggerHoldsGame()) return;
  heldgame = GI;
  fronttest::answers.push_back(plat::Answer::Yes);
  MenuCommand(MENU_EXIT);
  exitedwhileheld = exiting != 0;
  gamekeptatexit = GI == heldgame;
}

TEST(FrontDebugRun, ExitAtAStopClosesTheGameAfterTheStop) {
  fronttest::ResetFront();
  std::string dir = fronttest::ScratchDir();
  zorv_programfile = dir + "/zorvane";
  zorv_idlesleep = 5;
  const char *ad = getenv("SDL_AUDIODRIVER");
  std::string audiodriver = ad ? ad : "dummy";
  setenv("SDL_AUDIODRIVER", "none", 1);
  heldgame = nullptr;
  exitedwhileheld = gamekeptatexit = false;
  ASSERT_TRUE(plat::Init(0, nullptr));
  int timer = plat::StartTimer(20, ExitScript);
  std::vector<std::string> args = {"zorvane", kTarget};
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  EXPECT_EQ(ZorvMain(2, argv.data()), 0);
  plat::KillTimer(timer);
  EXPECT_NE(heldgame, nullptr);
  EXPECT_TRUE(exitedwhileheld);
  EXPECT_TRUE(gamekeptatexit);  // not freed under the waiting instruction
  EXPECT_EQ(GI, nullptr);
  EXPECT_EQ(DebugWindow(), 0);
  EXPECT_FALSE(DebuggerHoldsGame());
  while (ZORVI_DeleteBreakPoint(0)) {
  }
  setenv("SDL_AUDIODRIVER", audiodriver.c_str(), 1);
  zorv_programfile.clear();
  zorv_idlesleep = 50;
  SetConfigDefaults();
}

}  // namespace
