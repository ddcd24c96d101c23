// Public test programs of the picture unit. Each row says what the program reports; rows with a
// failure code name the behaviour of this picture unit that the program expects otherwise.
#include <gtest/gtest.h>
#include <string>
#include "ppu_rom_test.h"
#include "testhost.h"

namespace {

// Runs public test programs and compares the code each one reports with the code this picture unit
// is known to get, so a row with a failure code pins a known difference and fails as soon as the
// behaviour changes either way. Newer programs go through pprom::RunStatus, where 0 is a pass;
// older ones go through RunOld, which waits for a verdict on the screen and reads a zero-page
// byte, where 1 is a pass. The file name in a row both locates the program and, for the older
// ones, selects that byte.
struct Rom {
  const char *file;
  int code;            // the result this picture unit gets
  const char *reason;  // why it is not a pass, or null
};

// GoogleTest prints a parameter through this operator, so a failing row is named by its file.
std::ostream &operator<<(std::ostream &o, const Rom &r) { return o << r.file; }

std::string Path(const char *file) { return testhost::TestRomDir() + "/" + file; }

// Programs that report through $6000.
struct TestRomPpuStatus : pprom::ParamTest<Rom> {};

TEST_P(TestRomPpuStatus, Reports) {
  ZORV_REQUIRE_TESTROMS();
  const Rom &r = GetParam();
  pprom::Status s = pprom::RunStatus(Path(r.file), 3000);
  // A passing row has no reason, so an empty string takes the place of the null pointer in the
  // message.
  EXPECT_EQ(s.code, r.code) << s.text << (r.reason ? r.reason : "");
}

// The console drops this dot only while rendering is on, so programs that time frames with the
// picture off see a difference. The line-count test in ppu_test.cpp expects the same alternation
// with $2001 at 0.
const char kSkipAlways[] =
    "the pre-render line is one dot shorter on every other frame also with the background off";
// On NTSC one processor cycle is three dots, so a program that looks for a finer edge sees it
// misplaced.
const char kInstructionTime[] =
    "register flags change only between processor slices and a read sees the time at the end of "
    "its instruction, so reads are placed to within one processor cycle only";
const char kNoSuppression[] =
    "a read of $2002 just as vertical blank starts does not suppress the flag or the NMI";
// On NTSC 12 dots are four processor cycles, enough to shift the results of programs that count
// the instructions run before the NMI.
const char kLateNmi[] = "the NMI follows the vertical-blank flag 12 dots later";

// The nonzero codes are the programs' own failure numbers. A timing change can move a program on
// to a different failing check, and then both code and reason here need another look.
INSTANTIATE_TEST_SUITE_P(
    TestRomPpuVblNmi, TestRomPpuStatus,
    ::testing::Values(
        Rom{"ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", 7, kSkipAlways},
        Rom{"ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes", 1, kNoSuppression},
        Rom{"ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes", 1, kSkipAlways},
        Rom{"ppu_vbl_nmi/rom_singles/04-nmi_control.nes", 0, nullptr},
        Rom{"ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", 1, kLateNmi},
        Rom{"ppu_vbl_nmi/rom_singles/06-suppression.nes", 1, kNoSuppression},
        Rom{"ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes", 1, kLateNmi},
        Rom{"ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes", 1, kLateNmi},
        Rom{"ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes", 2, kSkipAlways},
        Rom{"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", 2, kSkipAlways},
        Rom{"oam_read/oam_read.nes", 1, "sprite memory is not readable through $2004"}));

// Older programs: the result code in a zero-page byte once the screen shows the verdict.
struct TestRomPpuOld : pprom::ParamTest<Rom> {};

// Returns -1 when the program does not load or shows no verdict within 1800 frames, about 30
// seconds on NTSC. No row expects -1, so both cases fail the test. The screen text is the last one
// polled, so after a timeout it shows how far the program got; it stays empty if loading failed.
int RunOld(const char *file, uint8 addr, std::string *screen) {
  if (!pprom::Load(Path(file))) return -1;
  for (int f = 0; f < 1800; f += 10) {
    pprom::Frames(10);
    *screen = pprom::ScreenText();
    // Programs with their code at $F0 also count as finished once a '$' appears on the screen,
    // with or without either word.
    bool done = screen->find("PASSED") != std::string::npos ||
                screen->find("FAILED") != std::string::npos ||
                (addr == 0xF0 && screen->find('$') != std::string::npos);
    if (done) {
      pprom::Frames(10);  // let the code settle
      return RAM[addr];
    }
  }
  return -1;
}

TEST_P(TestRomPpuOld, Reports) {
  ZORV_REQUIRE_TESTROMS();
  const Rom &r = GetParam();
  std::string screen;
  // The 2005 collection of PPU tests keeps its code at $F0, the others at $F8.
  uint8 addr = std::string(r.file).find("blargg_ppu") == 0 ? 0xF0 : 0xF8;
  // RunOld fills screen while the comparison is evaluated, and the message is put together only
  // after a mismatch, so it shows the program's final text.
  EXPECT_EQ(RunOld(r.file, addr, &screen), r.code) << screen << (r.reason ? r.reason : "");
}

// Here 1 would be a pass, and none of these rows has it: the causes are the same three as in the
// newer vertical-blank programs above.
INSTANTIATE_TEST_SUITE_P(
    TestRomPpuVblNmiTiming, TestRomPpuOld,
    ::testing::Values(
        Rom{"vbl_nmi_timing/1.frame_basics.nes", 6, kSkipAlways},
        Rom{"vbl_nmi_timing/2.vbl_timing.nes", 8, kNoSuppression},
        Rom{"vbl_nmi_timing/3.even_odd_frames.nes", 2, kSkipAlways},
        Rom{"vbl_nmi_timing/4.vbl_clear_timing.nes", 4, kSkipAlways},
        Rom{"vbl_nmi_timing/5.nmi_suppression.nes", 3, kNoSuppression},
        Rom{"vbl_nmi_timing/6.nmi_disable.nes", 3, kLateNmi},
        Rom{"vbl_nmi_timing/7.nmi_timing.nes", 2, kLateNmi}));

// The console never reports a hit in column 255. This unit does, which accounts for both the
// right-edge and the edge-timing rows.
INSTANTIATE_TEST_SUITE_P(
    TestRomPpuSpriteHit, TestRomPpuOld,
    ::testing::Values(
        Rom{"sprite_hit_tests_2005.10.05/01.basics.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/02.alignment.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/03.corners.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/04.flip.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/05.left_clip.nes", 3,
            "sprite clipping of the left eight pixels does not stop the hit"},
        Rom{"sprite_hit_tests_2005.10.05/06.right_edge.nes", 2, "column 255 can hit"},
        Rom{"sprite_hit_tests_2005.10.05/07.screen_bottom.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/08.double_height.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/09.timing_basics.nes", 2, kInstructionTime},
        Rom{"sprite_hit_tests_2005.10.05/10.timing_order.nes", 1, nullptr},
        Rom{"sprite_hit_tests_2005.10.05/11.edge_timing.nes", 3, "column 255 can hit"}));

INSTANTIATE_TEST_SUITE_P(
    TestRomPpuSpriteOverflow, TestRomPpuOld,
    ::testing::Values(
        Rom{"sprite_overflow_tests/1.Basics.nes", 1, nullptr},
        Rom{"sprite_overflow_tests/2.Details.nes", 1, nullptr},
        Rom{"sprite_overflow_tests/3.Timing.nes", 2,
            "sprites are chosen after the line is drawn, so the flag changes at line ends"},
        Rom{"sprite_overflow_tests/4.Obscure.nes", 2,
            "the evaluation after eight sprites reads the Y bytes only"},
        Rom{"sprite_overflow_tests/5.Emulator.nes", 1, nullptr}));

// The three failing rows match behaviour that ppu_test.cpp checks directly: buffered palette
// reads, palette memory zeroed at power-on, and $2004 returning the latch. A change to one of them
// has to be made in both places.
INSTANTIATE_TEST_SUITE_P(
    TestRomPpuBlargg2005, TestRomPpuOld,
    ::testing::Values(
        Rom{"blargg_ppu_tests_2005.09.15b/palette_ram.nes", 3,
            "palette reads are buffered and return the name-table byte underneath"},
        Rom{"blargg_ppu_tests_2005.09.15b/power_up_palette.nes", 2,
            "power-on clears palette RAM to zero"},
        Rom{"blargg_ppu_tests_2005.09.15b/sprite_ram.nes", 2,
            "sprite memory is not readable through $2004"},
        Rom{"blargg_ppu_tests_2005.09.15b/vbl_clear_time.nes", 1, nullptr},
        Rom{"blargg_ppu_tests_2005.09.15b/vram_access.nes", 1, nullptr}));

}  // namespace
