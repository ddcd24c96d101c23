// The text-console cheat menus, driven by scripted input with the output compared as a whole.
#include "drivers/common/concheat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bus.h"
#include "cheat.h"
#include "testhost.h"

namespace {
// Feeds the script to the menus as if typed and returns the output. Without its temporary files it
// returns a text that no expectation matches, so the test fails instead of crashing.
std::string Session(const std::string &script) {
  FILE *in = std::tmpfile(), *out = std::tmpfile();
  if (!in || !out) return "<no tmpfile>";
  std::fwrite(script.data(), 1, script.size(), in);
  std::rewind(in);
  DoConsoleCheatConfigIO(in, out);
  std::string text;
  std::rewind(out);
  for (int ch; (ch = std::getc(out)) != EOF;) text += static_cast<char>(ch);
  std::fclose(in);
  std::fclose(out);
  return text;
}

// A menu is shown on entry, on D and when a submenu returns to it, but not after an ordinary
// command; the expected outputs follow from that.
const char kMainMenu[] =
    "1) List Cheats\n2) New Cheats...\nD) Display Menu\nX) Return to Previous\n";
const char kNewMenu[] =
    "1) Add Cheat\n2) Reset Search\n3) Do Search\n4) Set Original to Current\n"
    "5) Unhide Excluded\n6) Show Results\n7) Add Game Genie Cheat\n8) Add PAR Cheat\n"
    "D) Display Menu\nX) Return to Previous\n";
const char kFilters[] =
    "\nSearch Filter:\n1) O==V1 && C==V2\n2) O==V1 && |O-C|==V2\n3) |O-C|==V2\n4) O!=C\n"
    "5) Value decreased\n6) Value increased\n";

class ConsoleCheats : public ::testing::Test {
 protected:
  void SetUp() override {
    ZORV_FlushGameCheats(nullptr, 1);
    ZORV_InstallDefaultHandlers();
    ZORV_CheatResetRAM();
    ZORV_CheatAddRAM(2, 0x0000, RAM);
    // Zeroed so that cells a test does not set have equal original and current values and stay out
    // of the search results.
    std::memset(RAM, 0, sizeof RAM);
    testhost::Clear();
  }
  void TearDown() override { ZORV_FlushGameCheats(nullptr, 1); }
};
}  // namespace

TEST_F(ConsoleCheats, AddCheatsByAddressAndByCode) {
  // One script line answers one prompt. Blank lines take the default in brackets, which gives "No"
  // address $0000 and value 0; 300 is above the 255 a byte holds.
  std::string out = Session(
      "2\n"
      "1\nLives\n$0300\n5\ny\n"  // by address
      "1\nBig\n0301\n300\n"      // value out of range: refused before the question
      "1\nNo\n\n\nn\n"           // answered no
      "7\nInf\nsxiopo\ny\n"      // Game Genie, lower case
      "7\nBad\nSXIOPOA\ny\n"     // seven letters
      "8\nZero\n00000100\ny\n"   // Pro Action Replay in zero page
      "8\nHex\n0000G100\ny\n"    // not hexadecimal
      "9\nd\nx\n"
      "x\n");
  // Built by appending: a chain of + on strings trips a false bounds warning of GCC 12.
  std::string want = kMainMenu;
  // Input is not echoed and prompts end without a newline, so whatever is printed next runs
  // straight on from the prompt.
  want += "Command> ";
  want += kNewMenu;
  want +=
      "Command> Name: Address [$0000]: Value [000]: "
      "Add cheat \"Lives\" for address $0300 with value 005?\n(Y/N)[N]: Cheat added.\n"
      "Command> Name: Address [$0000]: Value [000]: Error adding cheat.\n"
      "Command> Name: Address [$0000]: Value [000]: "
      "Add cheat \"No\" for address $0000 with value 000?\n(Y/N)[N]: "
      "Command> Name: Code: Add cheat \"Inf\" for code \"sxiopo\"?\n(Y/N)[N]: "
      "Cheat added.\n"
      "Command> Name: Code: Add cheat \"Bad\" for code \"SXIOPOA\"?\n(Y/N)[N]: "
      "Invalid Game Genie code.\n"
      "Command> Name: Code: Add cheat \"Zero\" for code \"00000100\"?\n(Y/N)[N]: "
      "Cheat added.\n"
      "Command> Name: Code: Add cheat \"Hex\" for code \"0000G100\"?\n(Y/N)[N]: "
      "Invalid Game Genie code.\n"
      "Command> Invalid command.\nCommand> ";
  want += kNewMenu;
  want += "Command> ";
  want += kMainMenu;
  want += "Command> ";
  EXPECT_EQ(out, want);

  char *name;
  uint32 a;
  uint8 v;
  int c, s, t;
  // Seven attempts leave three cheats, numbered from 0 in the order they were added; the refused
  // ones and the one answered no take no number.
  ASSERT_EQ(ZORVI_GetCheat(0, &name, &a, &v, &c, &s, &t), 1);
  EXPECT_STREQ(name, "Lives");
  EXPECT_EQ(a, 0x300u);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(t, CHEAT_PERIODIC);
  ASSERT_EQ(ZORVI_GetCheat(1, &name, &a, &v, &c, &s, &t), 1);
  EXPECT_STREQ(name, "Inf");
  // The letters stand for S=13, X=10, I=5, O=9, P=1, O=9, with their bits spread over address and
  // value: $AD takes $80 and 5 from S, $20 from X and 8 from the last O.
  EXPECT_EQ(a, 0x91D9u);
  EXPECT_EQ(v, 0xAD);
  EXPECT_EQ(t, CHEAT_SUBSTITUTE);
  ASSERT_EQ(ZORVI_GetCheat(2, &name, &a, &v, &c, &s, &t), 1);
  EXPECT_STREQ(name, "Zero");
  EXPECT_EQ(a, 0x80u);
  // An address in RAM gives a periodic cheat; a code for ROM, like Inf above, becomes a read
  // substitution instead.
  EXPECT_EQ(t, CHEAT_PERIODIC);
  EXPECT_EQ(ZORVI_GetCheat(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(ConsoleCheats, ListToggleModifyDelete) {
  // Rows show the address in hexadecimal but value and compare in decimal: $12 comes out as 018. A
  // star marks an enabled cheat and S a substituting one.
  ASSERT_EQ(ZORVI_AddCheat("Lives", 0x0300, 5, -1, CHEAT_PERIODIC), 1);
  ASSERT_EQ(ZORVI_AddCheat("Sub", 0x8000, 0x12, 3, CHEAT_SUBSTITUTE), 1);
  // Modify asks for name, address, value, compare, type and enable. For the first cheat the blank
  // keeps value 5, then 7 and 1 turn it into a substitution with a compare, and n disables it. The
  // 999 ends the second dialogue before anything is changed.
  std::string out = Session(
      "1\n2\nt\n"                        // disable the second
      "1\n1\nm\nNew\n$310\n\n7\n1\nn\n"  // modify the first
      "1\n2\nm\n\n\n999\n"               // value out of range
      "1\n2\nd\n"                        // delete the second
      "1\n\n"                            // no selection
      "x\n");
  std::string want =
      std::string(kMainMenu) +
      "Command>  1) *   $0300:005     - Lives\n 2) * S $8000:018:003 - Sub\n"
      " <'Enter' to make no selection or enter a number.>  <(T)oggle status, (M)odify, or "
      "(D)elete this cheat.> Cheat 2 disabled.\n"
      "Command>  1) *   $0300:005     - Lives\n 2)   S $8000:018:003 - Sub\n"
      " <'Enter' to make no selection or enter a number.>  <(T)oggle status, (M)odify, or "
      "(D)elete this cheat.> Name [Lives]: Address [$0300]: Value [005]: Compare [ -1]: "
      "Type(0=Old Style, 1=Read Substitute) [0]: Enable [Y]: "
      "Command>  1)   S $0310:005:007 - New\n 2)   S $8000:018:003 - Sub\n"
      " <'Enter' to make no selection or enter a number.>  <(T)oggle status, (M)odify, or "
      "(D)elete this cheat.> Name [Sub]: Address [$8000]: Value [018]: Error modifying cheat.\n"
      "Command>  1)   S $0310:005:007 - New\n 2)   S $8000:018:003 - Sub\n"
      " <'Enter' to make no selection or enter a number.>  <(T)oggle status, (M)odify, or "
      "(D)elete this cheat.> Cheat has been deleted.\n"
      "Command>  1)   S $0310:005:007 - New\n"
      " <'Enter' to make no selection or enter a number.> Command> ";
  EXPECT_EQ(out, want);
}

TEST_F(ConsoleCheats, LongListsArePaged) {
  for (int i = 0; i < 20; i++) ASSERT_EQ(ZORVI_AddCheat("c", i, i, -1, CHEAT_PERIODIC), 1);
  // Enter goes on to the second page; 18 picks from it.
  std::string out = Session("1\n\n18\nt\n1\ns\nx\n");
  std::string page1, page2;
  for (int i = 1; i <= 20; i++) {
    char row[64];
    // Row 18 is $0011:017: rows count from 1, addresses and values from 0, and the address is in
    // hexadecimal.
    std::snprintf(row, sizeof row, "%2d) *   $%04x:%03d     - c\n", i, i - 1, i - 1);
    (i <= 16 ? page1 : page2) += row;
  }
  // This prompt follows a page with more to come; after the last page the question about making no
  // selection takes its place.
  std::string more = " <'Enter' to continue, (S)top, or enter a number.> ";
  // Disabling cheat 18 changes a row of page 2, so page 1 prints the same, stars included, before
  // S stops the second listing.
  std::string want = std::string(kMainMenu) + "Command> " + page1 + more + page2 +
                     " <'Enter' to make no selection or enter a number.>  <(T)oggle status, "
                     "(M)odify, or (D)elete this cheat.> Cheat 18 disabled.\n"
                     "Command> " +
                     page1 + more + "Command> ";
  EXPECT_EQ(out, want);
  int s;
  ASSERT_EQ(ZORVI_GetCheat(17, nullptr, nullptr, nullptr, nullptr, &s, nullptr), 1);
  EXPECT_EQ(s, 0);
}

TEST_F(ConsoleCheats, SearchAndAddAResult) {
  // The reset in the next session records these 3s as the originals, and that record lasts into
  // the session after it.
  RAM[0x40] = RAM[0x41] = RAM[0x42] = 3;
  EXPECT_EQ(Session("2\n2\nx\nx\n"), std::string(kMainMenu) + "Command> " + kNewMenu +
                                         "Command> Done.\nCommand> " + kMainMenu + "Command> ");
  // With V1 3 and V2 1, $40 (3 to 2) and $41 (3 to 4) pass. $42 is still 3, a distance of 0, and
  // the zeroed cells fail on their original value.
  RAM[0x40] = 2;
  RAM[0x41] = 4;
  std::string out = Session(
      "2\n"
      "3\n2\n3\n1\n"        // original 3, now one away
      "6\n1\nHp\n\n9\ny\n"  // the first result becomes a cheat
      "3\n\n\n\n"           // the same filter and values again
      "3\n7\n"              // no such filter
      "3\n1\n256\n"         // value out of range
      "3\n4\n"              // O!=C asks for no values
      "x\nx\n");
  // Defaults in brackets follow the last completed search: 2, 003 and 001 after the first. An
  // unknown filter or a 256 leaves them as they were, so the later prompts still offer [2].
  std::string want = std::string(kMainMenu) + "Command> " + kNewMenu + "Command> " + kFilters +
                     "\nSelection [1]> V1 [000]: V2 [000]: Search completed.\n"
                     "Command>  2 results:\n 1) $0040:003:002\n 2) $0041:003:004\n"
                     " <'Enter' to make no selection or enter a number.> "
                     "Name: Address [$0040]: Value [000]: "
                     "Add cheat \"Hp\" for address $0040 with value 009?\n(Y/N)[N]: Cheat added.\n"
                     "Command> " +
                     kFilters +
                     "\nSelection [2]> V1 [003]: V2 [001]: Search completed.\n"
                     "Command> " +
                     kFilters +
                     "\nSelection [2]> Invalid command.\n"
                     "Command> " +
                     kFilters +
                     "\nSelection [2]> V1 [003]: Invalid command.\n"
                     "Command> " +
                     kFilters +
                     "\nSelection [2]> Search completed.\n"
                     "Command> " +
                     kMainMenu + "Command> ";
  EXPECT_EQ(out, want);
  EXPECT_EQ(ZORVI_CheatSearchGetCount(), 2);  // $40 and $41 changed; nothing else did
  uint32 a;
  uint8 v;
  ASSERT_EQ(ZORVI_GetCheat(0, nullptr, &a, &v, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(a, 0x40u);
  EXPECT_EQ(v, 9);
}

TEST_F(ConsoleCheats, EndOfInputLeavesEveryMenu) {
  // The input ends without a newline: Name still counts as an answer, the address prompt then
  // finds nothing, and both menus end without printing again or adding a cheat.
  EXPECT_EQ(Session("2\n1\nName"),
            std::string(kMainMenu) + "Command> " + kNewMenu + "Command> Name: Address [$0000]: ");
  EXPECT_EQ(ZORVI_GetCheat(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}
