// The public sound-unit test ROMs through the whole core. Each either passes or ends with the
// code its readme gives for a behaviour this sound unit has by design; the note says which.
#include <gtest/gtest.h>
#include <cctype>
#include <cstdio>
#include <string>
#include "driver.h"
#include "runner.h"
#include "sound.h"
#include "testhost.h"

namespace {

struct ApuRom {
  const char *file;
  int code;          // final status ($6000 protocol) or the number on screen (2005 suite)
  const char *note;  // why a code other than "passed" is expected
};

// The frame sequencer runs its interrupt step first: 7457.5 cycles after a $4017 write (and
// after power-on or reset) rather than as the fourth step, with no extra cycles for the write's
// position and no special case for a length reload during a length clock. The DMC's interrupt
// flag is set at the end of every sample that does not loop, also with its interrupt disabled.
const ApuRom kSingles[] = {
    {"apu_test/rom_singles/1-len_ctr.nes", 0, ""},
    {"apu_test/rom_singles/2-len_table.nes", 0, ""},
    {"apu_test/rom_singles/3-irq_flag.nes", 0, ""},
    {"apu_test/rom_singles/4-jitter.nes", 2, "frame interrupt step comes first"},
    {"apu_test/rom_singles/5-len_timing.nes", 2, "frame interrupt step comes first"},
    {"apu_test/rom_singles/6-irq_flag_timing.nes", 2, "frame interrupt step comes first"},
    {"apu_test/rom_singles/7-dmc_basics.nes", 8, "DMC flag set with its interrupt disabled"},
    {"apu_test/rom_singles/8-dmc_rates.nes", 0, ""},
};

const ApuRom k2005[] = {
    {"blargg_apu_2005.07.30/01.len_ctr.nes", 1, ""},
    {"blargg_apu_2005.07.30/02.len_table.nes", 1, ""},
    {"blargg_apu_2005.07.30/03.irq_flag.nes", 1, ""},
    {"blargg_apu_2005.07.30/04.clock_jitter.nes", 2, "frame interrupt step comes first"},
    {"blargg_apu_2005.07.30/05.len_timing_mode0.nes", 2, "frame interrupt step comes first"},
    {"blargg_apu_2005.07.30/06.len_timing_mode1.nes", 2, "frame interrupt step comes first"},
    {"blargg_apu_2005.07.30/07.irq_flag_timing.nes", 2, "frame interrupt step comes first"},
    {"blargg_apu_2005.07.30/08.irq_timing.nes", 3, "frame interrupt step comes first"},
    {"blargg_apu_2005.07.30/09.reset_timing.nes", 3, "no power-on offset of the sequencer"},
    {"blargg_apu_2005.07.30/10.len_halt_timing.nes", 1, ""},
    {"blargg_apu_2005.07.30/11.len_reload_timing.nes", 5, "a reload during a length clock counts"},
};

class TestRomApu : public ::testing::TestWithParam<ApuRom> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ZORVI_Sound(44100);
    ZORVI_SetSoundQuality(1);
    testhost::Clear();
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Sound(0);
    ZORVI_Kill();
  }
};

std::string Name(const ::testing::TestParamInfo<ApuRom> &i) {
  std::string n = i.param.file;
  n = n.substr(n.rfind('/') + 1);
  n = n.substr(0, n.size() - 4);
  for (char &c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return "r" + n;
}

}  // namespace

TEST_P(TestRomApu, Result) {
  ZORV_REQUIRE_TESTROMS();
  const ApuRom r = GetParam();
  ASSERT_TRUE(runner::Load((testhost::TestRomDir() + "/" + r.file).c_str())) << r.file;
  if (std::string(r.file).find("2005") == std::string::npos) {
    runner::Run run = runner::RunFrames(1200, true);
    ASSERT_TRUE(run.done) << runner::Escape(runner::Text());
    EXPECT_EQ(runner::Status(), r.code) << r.note << ": " << runner::Escape(runner::Text());
  } else {
    // The 2005 suite only prints its code on screen ("$01" passed).
    runner::RunFrames(300, false);
    char expect[8];
    std::snprintf(expect, sizeof(expect), "$%02X", r.code);
    EXPECT_EQ(runner::Screen(), std::string("  ") + expect) << r.note;
  }
}

INSTANTIATE_TEST_SUITE_P(TestRomApuSingles, TestRomApu, ::testing::ValuesIn(kSingles), Name);
INSTANTIATE_TEST_SUITE_P(TestRomApu2005, TestRomApu, ::testing::ValuesIn(k2005), Name);
