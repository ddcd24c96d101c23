// The configuration table's checks: every value a file may bring is held to its range, values
// in range stay as they are, and the defaults free every text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "config.h"
#include "configtab.h"
#include "display.h"
#include "fronttest.h"
#include "hostinput.h"
#include "menu.h"
#include "netconsole.h"
#include "soundout.h"
#include "window.h"

namespace {

// The settings are globals shared by every test in the program, so each test starts from a reset
// front end and puts the defaults back when it ends.
class FrontConfigTab : public ::testing::Test {
 protected:
  void SetUp() override { fronttest::ResetFront(); }
  void TearDown() override { SetConfigDefaults(); }
};

// One integer setting: a value out of range and what it becomes, a value in range that stays.
struct IntCase {
  const char *name;
  int *var;
  // The fixed value is a fallback, not the nearest bound: a tint of 129 becomes 56, though 128 is
  // allowed.
  int bad, fixed, good;
};

TEST_F(FrontConfigTab, IntegersHeldToTheirRanges) {
  const IntCase cases[] = {
      {"vgamode", &vmod, VMODES, 0, VMODES - 1},
      {"vgamode negative", &vmod, -1, 0, 0},
      {"winspecial", &winspecial, SPECIALS, 0, SPECIAL_SCALE3X},
      {"vmspecial", &vmodes[0].special, -3, 0, SPECIAL_HQ3X},
      {"port 1 mouse", &UsrInputType[0], SI_MOUSE, SI_GAMEPAD, SI_ARKANOID},
      {"port 2", &UsrInputType[1], PORT_KINDS, SI_GAMEPAD, SI_MOUSE},
      {"expansion Top Rider", &UsrInputType[2], SIFC_TOPRIDER, SIFC_NONE, SIFC_BWORLD},
      {"ntsctint", &ntsctint, 129, 56, 128},
      {"ntschue", &ntschue, -1, 72, 0},
      {"soundquality", &soundquality, 3, 0, 2},
      {"netlocalplayers", &netlocalplayers, 0, 1, 4},
      {"remotetport", &remotetport, 65536, 6731, 1},
  };
  for (const IntCase &c : cases) {
    // Starting again from the defaults keeps the previous row's value out of this one, as several
    // rows share a variable.
    SetConfigDefaults();
    *c.var = c.bad;
    CheckConfigValues();
    EXPECT_EQ(*c.var, c.fixed) << c.name;
    *c.var = c.good;
    CheckConfigValues();
    EXPECT_EQ(*c.var, c.good) << c.name;
  }
}

// Finite multipliers go to the nearest bound, so 0.05 becomes 0.1 and 250 becomes 100. Infinity
// and not-a-number become 1.0 instead.
TEST_F(FrontConfigTab, MultipliersClampedAndNotANumberReset) {
  struct Case {
    double *var;
    double in, out;
  } cases[] = {
      {&winsizemulx, 0.05, 0.1}, {&winsizemuly, 250, 100},  {&winsizemulx, 2.5, 2.5},
      {&saspecth, 0.001, 0.01},  {&saspecth, INFINITY, 1.0}, {&saspectw, std::nan(""), 1.0},
  };
  for (const Case &c : cases) {
    SetConfigDefaults();
    *c.var = c.in;
    CheckConfigValues();
    // Not-a-number never equals anything, so one left in place would fail here too.
    EXPECT_EQ(*c.var, c.out) << c.in;
  }
}

// An end outside 0-239 is replaced alone: -1 and 200 become 8 and 200. With 200 and 100 each end
// is in range but the order is wrong, so both go back, to 8 and 231. Equal ends are a valid range
// of one line.
TEST_F(FrontConfigTab, DrawnLinesInOrderElseBothDefault) {
  struct Case {
    int first, last, wantfirst, wantlast;
  } cases[] = {
      {0, 239, 0, 239}, {10, 10, 10, 10}, {-1, 200, 8, 200}, {20, 240, 20, 231}, {200, 100, 8, 231},
  };
  for (const Case &c : cases) {
    srendlinen = c.first;
    erendlinen = c.last;
    CheckConfigValues();
    EXPECT_EQ(srendlinen, c.wantfirst) << c.first << "-" << c.last;
    EXPECT_EQ(erendlinen, c.wantlast) << c.first << "-" << c.last;
  }
}

TEST_F(FrontConfigTab, DefaultsFreeTextsAndRestoreTheCustomMode) {
  // The texts are set as copies from CfgStrDup because SetConfigDefaults releases them; a string
  // literal must not be put here.
  gfsdir = CfgStrDup("/games");
  rfiles[3] = CfgStrDup("/games/a.nes");
  DOvers[5] = CfgStrDup("/base");
  vmodes[0].x = 1;
  vmodes[0].special = SPECIAL_HQ2X;
  SetConfigDefaults();
  EXPECT_EQ(gfsdir, nullptr);
  EXPECT_EQ(rfiles[3], nullptr);
  EXPECT_EQ(DOvers[5], nullptr);
  EXPECT_EQ(vmodes[0].x, 320);
  EXPECT_EQ(vmodes[0].special, SPECIAL_NONE);
}

}  // namespace
