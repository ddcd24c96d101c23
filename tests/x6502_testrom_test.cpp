// The public instruction test ROMs, run on the whole console through the loader, reporting
// through the test-status protocol at $6000.
#include <gtest/gtest.h>
#include <cctype>
#include <string>
#include "driver.h"
#include "testhost.h"
#include "tools/runner.h"

namespace {
class TestRomCpu : public ::testing::TestWithParam<const char *> {};
}  // namespace

TEST_P(TestRomCpu, Passes) {
  ZORV_REQUIRE_TESTROMS();
  ASSERT_EQ(ZORVI_Initialize(), 1);
  const std::string path = testhost::TestRomDir() + "/" + GetParam();
  ASSERT_TRUE(runner::Load(path.c_str())) << path;
  const runner::Run run = runner::RunFrames(1200, true);
  const int status = runner::Status();
  const std::string text = runner::Text();
  ZORVI_CloseGame();
  ZORVI_Kill();
  ASSERT_TRUE(run.done) << "no result within 1200 frames";
  EXPECT_EQ(status, 0) << text;
}

// Left out: instr_test-v5 03-immediate and 07-abs_xy, which check LXA with a different constant
// and SHX/SHY writing to an address whose high byte is the stored value after a page change;
// this processor uses (A OR $EE) for LXA and writes those stores to the carried address.
INSTANTIATE_TEST_SUITE_P(
    TestRomInstr, TestRomCpu,
    ::testing::Values("instr_test-v5/rom_singles/01-basics.nes",
                      "instr_test-v5/rom_singles/02-implied.nes",
                      "instr_test-v5/rom_singles/04-zero_page.nes",
                      "instr_test-v5/rom_singles/05-zp_xy.nes",
                      "instr_test-v5/rom_singles/06-absolute.nes",
                      "instr_test-v5/rom_singles/08-ind_x.nes",
                      "instr_test-v5/rom_singles/09-ind_y.nes",
                      "instr_test-v5/rom_singles/10-branches.nes",
                      "instr_test-v5/rom_singles/11-stack.nes",
                      "instr_test-v5/rom_singles/12-jmp_jsr.nes",
                      "instr_test-v5/rom_singles/13-rts.nes",
                      "instr_test-v5/rom_singles/14-rti.nes",
                      "instr_test-v5/rom_singles/15-brk.nes",
                      "instr_test-v5/rom_singles/16-special.nes",
                      "instr_misc/rom_singles/01-abs_x_wrap.nes",
                      "instr_misc/rom_singles/02-branch_wrap.nes",
                      "instr_misc/rom_singles/03-dummy_reads.nes"),
    [](const ::testing::TestParamInfo<const char *> &info) {
      std::string n = info.param;
      n = n.substr(0, n.find('/')) + "_" + n.substr(n.rfind('/') + 1, 2);
      for (char &c : n)
        if (!isalnum((unsigned char)c)) c = '_';
      return n;
    });
