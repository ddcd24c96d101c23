// The cheat dialog: a RAM search on a counting game narrowed to the counter, the counter held by
// a cheat made from it, and the cheat edited, toggled and deleted through the cheat file.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "bus.h"  // RAM
#include "cheat.h"
#include "configtab.h"
#include "dlg_cheat.h"
#include "driver.h"
#include "form.h"
#include "fronttest.h"
#include "main.h"
#include "menu.h"

namespace {

// Handlers for the dialogs still to come, one per opening. A test pushes its handler before the
// menu command, because Hook runs it while that command is still under way.
std::deque<std::function<void(int)>> script;
int opened;

// The handler leaves the queue before it runs, so a dialog opened from inside it would get the
// next one. Whatever is still open afterwards is closed, so the menu command returns even when
// nothing was queued.
void Hook(int form, const char *caption) {
  EXPECT_STREQ(caption, "Add Cheat");
  opened++;
  if (!script.empty()) {
    auto fn = std::move(script.front());
    script.pop_front();
    fn(form);
  }
  if (plat::FormOpen(form)) plat::CloseForm(form);
}

void Frames(int n) { fronttest::Frames(n); }

// Each test works in its own scratch folder: BaseDir has to point there before the folders are
// created and set, or the cheat files would land elsewhere.
class FrontCheatDialog : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    fronttest::ResetFront();
    fronttest::InitCore();
    ASSERT_TRUE(plat::Init(0, nullptr));
    dir = fronttest::ScratchDir();
    BaseDir = dir;
    CreateDirs();
    SetDirs();
    plat::SetFormHook(Hook);
    script.clear();
    opened = 0;
  }
  void TearDown() override {
    plat::SetFormHook(nullptr);
    // A failed ASSERT can leave the game loaded. Closing it writes the cheat file, so this comes
    // before BaseDir is cleared.
    if (GI) MenuCommand(MENU_CLOSE);
    BaseDir.clear();
    SetConfigDefaults();
  }
  // Meaningful once MENU_CLOSE has written the file. A missing file reads as an empty string, the
  // same as an empty one.
  std::string CheatFile() { return fronttest::ReadFile(dir + "/cheats/cheat_counter.cht"); }
  void Load() { ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/cheat_counter.nes")); }
};

TEST_F(FrontCheatDialog, NoGameNoDialog) {
  MenuCommand(MENU_CHEATS);
  EXPECT_EQ(opened, 0);
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].text,
            "You must have a game loaded before you can manipulate cheats.");
}

TEST_F(FrontCheatDialog, SearchFindsTheCounterAndACheatHoldsIt) {
  Load();
  Frames(10);  // the game counts from its second frame on
  // The first visit only takes the starting values. The search outlives the dialog, so the second
  // visit compares against them after more frames have run.
  script.push_back([](int f) {
    EXPECT_EQ(plat::ItemCount(f, CH_CANDIDATES), 0);  // no search yet
    EXPECT_FALSE(plat::CtlEnabled(f, CH_UPDATE));
    EXPECT_FALSE(plat::CtlEnabled(f, CH_DELETE));
    EXPECT_TRUE(plat::GetCheck(f, CH_KIND0));
    EXPECT_EQ(plat::GetText(f, CH_V1), "000");
    plat::UserClick(f, CH_RESET);
    EXPECT_GT(plat::ItemCount(f, CH_CANDIDATES), 2000);
  });
  MenuCommand(MENU_CHEATS);
  Frames(3);  // the counter goes up by three
  script.push_back([](int f) {
    // Both the counter and its inverted copy move by three, for example 9 to 12 and 0xF6 to 0xF3,
    // so the absolute difference keeps the two. Only the counter rises, so the "increased" search
    // drops the copy.
    plat::UserClick(f, CH_KIND0 + 2);  // |O-C|==V2
    plat::UserType(f, CH_V2, "abc");   // not a number: a message, no search
    plat::UserClick(f, CH_SEARCH);
    EXPECT_GT(plat::ItemCount(f, CH_CANDIDATES), 2000);
    plat::UserType(f, CH_V2, "3");
    plat::UserClick(f, CH_SEARCH);
    EXPECT_EQ(plat::ItemCount(f, CH_CANDIDATES), 2);  // the counter and its inverted copy
    plat::UserClick(f, CH_KIND0 + 5);  // value increased
    plat::UserClick(f, CH_SEARCH);
    ASSERT_EQ(plat::ItemCount(f, CH_CANDIDATES), 1);
    std::string row = plat::ItemText(f, CH_CANDIDATES, 0);
    // A row is the address, the original value and the current value, split by colons: characters
    // 0-3, 5-7 and 9-11, with the values in decimal.
    EXPECT_EQ(row.substr(0, 5), "0010:");
    // "Increased" makes the current values the originals.
    EXPECT_EQ(row.substr(5, 3), row.substr(9, 3));
    EXPECT_EQ(std::stoi(row.substr(9, 3)), RAM[0x10]);
    plat::UserChoose(f, CH_CANDIDATES, 0);
    EXPECT_EQ(plat::GetText(f, CH_ADDR), "0010");
    plat::UserType(f, CH_NAME, "hold");
    plat::UserType(f, CH_VALUE, "300");  // out of range: a message, nothing added
    plat::UserClick(f, CH_ADD);
    EXPECT_EQ(plat::ItemCount(f, CH_LIST), 0);
    plat::UserType(f, CH_VALUE, "80");
    plat::UserClick(f, CH_ADD);
    ASSERT_EQ(plat::ItemCount(f, CH_LIST), 1);
    EXPECT_EQ(plat::ItemText(f, CH_LIST, 0), "+ hold");
  });
  MenuCommand(MENU_CHEATS);
  // The boxes of both visits pile up in order: the refused "abc" first, then the refused 300.
  ASSERT_EQ(fronttest::boxes.size(), 2u);
  EXPECT_EQ(fronttest::boxes[0].text, "V1 and V2 must be numbers from 0 to 255.");
  EXPECT_EQ(fronttest::boxes[1].text, "The value must be a number from 0 to 255.");
  // The counter is held at 80 (the game adds one after the cheat wrote it).
  Frames(2);
  // The inverted copy shows what the game made of the held value: 80 + 1 = 81, and 0xFF ^ 81 =
  // 174. Without the cheat, the five further frames below would change it.
  EXPECT_EQ(RAM[0x301], 0xFF ^ 81);
  Frames(5);
  EXPECT_EQ(RAM[0x301], 0xFF ^ 81);
  MenuCommand(MENU_CLOSE);
  // The file keeps the value in hexadecimal, so the 80 typed in the dialog is stored as 50.
  EXPECT_EQ(CheatFile(), "0010:50:hold\n");
}

TEST_F(FrontCheatDialog, EditToggleDeleteThroughTheCheatFile) {
  fronttest::WriteFile(dir + "/cheats/cheat_counter.cht", "0010:50:hold\n");
  Load();
  script.push_back([](int f) {
    ASSERT_EQ(plat::ItemCount(f, CH_LIST), 1);
    plat::UserChoose(f, CH_LIST, 0);
    EXPECT_TRUE(plat::CtlEnabled(f, CH_UPDATE));
    EXPECT_EQ(plat::GetText(f, CH_NAME), "hold");
    EXPECT_EQ(plat::GetText(f, CH_ADDR), "0010");
    // Hexadecimal 50 from the file comes back as decimal, padded to three digits.
    EXPECT_EQ(plat::GetText(f, CH_VALUE), "080");
    EXPECT_EQ(plat::GetText(f, CH_COMPARE), "");
    EXPECT_FALSE(plat::GetCheck(f, CH_SUBST));
    plat::UserType(f, CH_ADDR, "zz");  // not an address: a message, nothing changes
    plat::UserClick(f, CH_UPDATE);
    plat::UserType(f, CH_NAME, "held");
    plat::UserType(f, CH_ADDR, "30012");  // cut to four digits
    plat::UserType(f, CH_VALUE, "7");
    // Zero is a real compare value; only an empty field means no compare. It gives the C in the
    // stored line, as the substitute box gives the S.
    plat::UserType(f, CH_COMPARE, "0");
    plat::UserClick(f, CH_SUBST);
    plat::UserClick(f, CH_UPDATE);
    EXPECT_EQ(plat::ItemText(f, CH_LIST, 0), "+ held");
    EXPECT_EQ(plat::GetSel(f, CH_LIST), 0);
    plat::UserActivate(f, CH_LIST, 0);  // double-click: off
    EXPECT_EQ(plat::ItemText(f, CH_LIST, 0), "- held");
    plat::UserType(f, CH_NAME, "not a code");
    plat::UserClick(f, CH_ADDGG);  // ignored
    EXPECT_EQ(plat::ItemCount(f, CH_LIST), 1);
    plat::UserType(f, CH_NAME, "YEUZUGAA");
    plat::UserClick(f, CH_ADDGG);
    ASSERT_EQ(plat::ItemCount(f, CH_LIST), 2);
    EXPECT_EQ(plat::ItemText(f, CH_LIST, 1), "+ YEUZUGAA");
  });
  MenuCommand(MENU_CHEATS);
  ASSERT_EQ(fronttest::boxes.size(), 1u);
  EXPECT_EQ(fronttest::boxes[0].text, "The address must be a hexadecimal number from 0000 to FFFF.");
  MenuCommand(MENU_CLOSE);
  // A colon before the address marks a cheat that is switched off: "held" was toggled off and has
  // it, the Game Genie cheat is on and does not. The code itself was stored as address ACB3, value
  // 07 and compare 00.
  EXPECT_EQ(CheatFile(), "SC:3001:07:00:held\nSCacb3:07:00:YEUZUGAA\n");
  Load();
  script.push_back([](int f) {
    ASSERT_EQ(plat::ItemCount(f, CH_LIST), 2);
    plat::UserChoose(f, CH_LIST, 0);
    plat::UserClick(f, CH_DELETE);
    EXPECT_EQ(plat::ItemCount(f, CH_LIST), 1);
    // Deleting leaves no cheat selected, so the button goes grey and the fields are emptied.
    EXPECT_FALSE(plat::CtlEnabled(f, CH_DELETE));
    EXPECT_EQ(plat::GetText(f, CH_NAME), "");
  });
  MenuCommand(MENU_CHEATS);
  MenuCommand(MENU_CLOSE);
  EXPECT_EQ(CheatFile(), "SCacb3:07:00:YEUZUGAA\n");
}

}  // namespace

namespace {

// One text goes through all three parsers, since the same digits mean different things: "255" is
// the byte 255 but the address 0x255, and "12345" is no byte but is cut to the address 0x1234.
// Empty text is refused except as a compare, where it gives -1.
TEST(FrontCheatFields, CheckedBeforeUse) {
  struct Case {
    const char *text;
    int byte, addr, compare;  // -2: refused
  } cases[] = {
      {"0", 0, 0x0, 0},       {"255", 255, 0x255, 255}, {"256", -2, 0x256, -2},
      {"007", 7, 0x7, 7},     {"ffff", -2, 0xFFFF, -2}, {"12345", -2, 0x1234, -2},
      {"", -2, -2, -1},       {"-1", -2, -2, -2},       {"1a", -2, 0x1A, -2},
      {" 42 ", 42, 0x42, 42}, {"xyz", -2, -2, -2},
  };
  for (const Case &c : cases) {
    // Starting from -2 also proves that a refused text leaves the caller's variable untouched.
    int v = -2, a = -2, cmp = -2;
    EXPECT_EQ(ParseByteField(c.text, &v), c.byte != -2) << c.text;
    EXPECT_EQ(v, c.byte) << c.text;
    EXPECT_EQ(ParseAddressField(c.text, &a), c.addr != -2) << c.text;
    EXPECT_EQ(a, c.addr) << c.text;
    EXPECT_EQ(ParseCompareField(c.text, &cmp), c.compare != -2) << c.text;
    EXPECT_EQ(cmp, c.compare) << c.text;
  }
}

}  // namespace
