// Every iNES mapper number and UNIF board name the loaders list reaches a board; an entry
// without one fails and is listed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boards/boardbench.h"
#include "bus.h"
#include "zorv.h"
#include "oldboards.h"
#include "testhost.h"

namespace {

// The newer boards by number, then the older boards by number.
constexpr int kNumbers[] = {
    0,   1,   2,   3,   4,   5,   7,   11,  12,  13,  15,  16,  19,  23,  36,  37,  38,  43,  44,  45,
    47,  49,  52,  57,  58,  60,  66,  68,  70,  74,  78,  87,  88,  90,  93,  94,  95,  105, 107, 108,
    112, 113, 114, 115, 116, 117, 118, 119, 121, 132, 133, 134, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 150, 152, 153, 154, 155, 160, 163, 164, 165, 171, 172, 173, 180, 181,
    182, 183, 184, 185, 186, 187, 188, 189, 191, 192, 194, 195, 196, 197, 198, 199, 200, 205, 206, 208,
    209, 210, 211, 215, 216, 217, 218, 219, 221, 222, 226, 235, 240, 243, 245, 249, 250, 254,
    6,   8,   9,   10,  17,  18,  21,  22,  24,  25,  26,  27,  32,  33,  34,  40,  41,  42,  46,  48,
    50,  51,  59,  61,  62,  64,  65,  67,  69,  71,  72,  73,  75,  76,  77,  79,  80,  82,  83,  85,
    86,  89,  91,  92,  96,  97,  99,  151, 156, 157, 166, 167, 193, 201, 202, 203, 204, 207, 212, 213,
    214, 225, 227, 228, 229, 230, 231, 232, 234, 241, 242, 244, 246, 255};

// These go into the MAPR chunk exactly as spelled, so each must match the name the UNIF loader
// compares with.
constexpr const char *kNames[] = {
    "TC-U01-1.5M", "Sachen-8259A", "Sachen-8259B", "Sachen-8259C", "Sachen-8259D", "Sachen-74LS374N",
    "Sachen-74LS374NA", "SA-002", "SA-016-1M", "SA-72007", "SA-72008", "SA-009", "SA-0036", "SA-0037",
    "SA-NROM", "ANROM", "HKROM", "EWROM", "EKROM", "ELROM", "ETROM", "SAROM", "SBROM", "SCROM", "SEROM",
    "SGROM", "SKROM", "SLROM", "SL1ROM", "SNROM", "SOROM", "TGROM", "TR1ROM", "TEROM", "TFROM", "TLROM",
    "TKROM", "TSROM", "TLSROM", "TKSROM", "TQROM", "TVROM", "NTBROM", "CPROM", "CNROM", "NROM",
    "NROM-128", "NROM-256", "RROM", "RROM-128", "MHROM", "UNROM", "SUNSOFT_UNROM", "MARIO1-MALEE2",
    "3D-BLOCK", "SMB2J", "AX5705", "CC-21", "H2288", "KOF97", "SL1632", "SHERO", "8237", "8157", "T-262",
    "FK23C", "A65AS", "C-N22M", "EDU2000", "603-5052", "N625092", "Supervision16in1",
    "NovelDiamond9999999in1", "Super24in1SC03", "42in1ResetSwitch", "64in1NoRepeat", "13in1JY110",
    "70in1", "70in1B", "D1038", "GK-192", "SuperHIK8in1", "22211", "TF1201", "GS-2004", "KS7032", "T-230",
    "190in1", "Ghostbusters63in1", "DREAMTECH01", "KONAMI-QTAI", "TEK90"};

// Looks through every error gathered since the last testhost::Clear, so its answer belongs to one
// entry only if the caller clears before loading.
bool Unsupported() {
  for (const std::string &e : testhost::errors)
    if (e.find("not supported") != std::string::npos) return true;
  return false;
}

// Failures are collected in one string instead of stopping the test, so a single run names every
// entry that lacks a board. An entry counts as missing when the load fails or when an error says
// "not supported", because a returned game alone would not prove that a board was found.
TEST(BoardTables, EveryEntryReachesABoard) {
  // The counts are pinned, so an entry dropped from either table by accident fails the test
  // instead of quietly going unchecked.
  EXPECT_EQ(std::size(kNumbers), 192u);
  EXPECT_EQ(std::size(kNames), 92u);
  std::string missing;
  for (int number : kNumbers) {
    // Without this, one unsupported entry would mark all the later ones as missing.
    testhost::Clear();
    // The same small image serves every number: 32 KiB of PRG, 8 KiB of CHR and no header flags.
    const bool loaded = boardbench::Load({number, 2, 1, 0});
    if (!loaded || Unsupported()) {
      missing += ' ';
      missing += std::to_string(number);
    }
    // Runs after a refused load as well, because the next Load initialises the core again.
    boardbench::Close();
  }
  for (const char *name : kNames) {
    testhost::Clear();
    // The chips have the same sizes as in the iNES loop: 0x8000 bytes are PRG banks 0 to 3 and
    // 0x2000 bytes are CHR banks 0 to 7.
    const bool loaded = boardbench::LoadUNIF({boardbench::UnifText("MAPR", name),
                                              boardbench::UnifPRG("PRG0", 0x8000),
                                              boardbench::UnifCHR("CHR0", 0x2000)});
    if (!loaded || Unsupported()) {
      missing += " \"";
      missing += name;
      missing += '"';
    }
    boardbench::Close();
  }
  // Also stores the list in the test report, where it can be read without the console output.
  RecordProperty("missing", missing);
  if (!missing.empty()) std::printf("Entries without a board:%s\n", missing.c_str());
  EXPECT_EQ(missing, "") << "entries without a board";
}

// An older board's reset hook must not outlive its game: a newer board loaded next would run it.
TEST(BoardTables, OlderBoardHooksEndWithTheGame) {
  ASSERT_TRUE(boardbench::Load({83, 16, 16, 0}));
  // Shows that there is a hook to clear; otherwise the null checks after Close would prove
  // nothing.
  EXPECT_NE(MapperReset, nullptr) << "board 83 has a reset hook";
  boardbench::Close();
  EXPECT_EQ(MapperReset, nullptr);
  EXPECT_EQ(MapStateRestore, nullptr);
  ASSERT_TRUE(boardbench::Load({57, 8, 8, 0}));
  // The reset goes through the normal entry point. The read of $6000 then depends on board 57's
  // own handler having run, so a reset that never reached the new board would be noticed too.
  ResetNES();
  EXPECT_EQ(ARead[0x6000](0x6000), 1) << "board 57's own reset ran";
  boardbench::Close();
}

}  // namespace
