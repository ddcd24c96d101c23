// The configuration file: the default file byte for byte, a round trip, and old or damaged
// files (records reordered, repeated, cut off, oversized) read safely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "config.h"
#include "configtab.h"
#include "fronttest.h"
#include "hostinput.h"
#include "main.h"
#include "menu.h"
#include "netconsole.h"
#include "display.h"
#include "secret.h"
#include "soundout.h"
#include "throttle.h"
#include "window.h"

using fronttest::ReadFile;
using fronttest::WriteFile;

namespace {

// The bytes are written out one by one, so the expected file does not depend on the host's byte
// order: 0x4001 becomes 01 40 00 00.
std::string Le32(uint32_t v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char((v >> 24) & 0xFF)};
}

// A record is the key, a NUL, the length of the value in four bytes, and the value. I32 of a
// seven-letter key is 7 + 1 + 4 + 4 = 16 bytes.
std::string Rec(const std::string &key, const std::string &value) {
  return key + std::string(1, '\0') + Le32(static_cast<uint32_t>(value.size())) + value;
}

std::string I32(const std::string &key, uint32_t v) { return Rec(key, Le32(v)); }

// An array is one record, not one per element: three numbers make a value of 12 bytes.
std::string Ints(const std::string &key, std::initializer_list<uint32_t> vs) {
  std::string v;
  for (uint32_t x : vs) v += Le32(x);
  return Rec(key, v);
}

// 1.0 as an IEEE 754 double, least significant byte first.
const std::string kOne = std::string("\0\0\0\0\0\0\xF0\x3F", 8);

// The closing NUL belongs to the value and is counted in its length, so an empty text has length
// 1.
std::string Text(const std::string &key, const std::string &s) {
  return Rec(key, s + std::string(1, '\0'));
}

class FrontConfig : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    fronttest::ResetFront();
    dir = fronttest::ScratchDir();
  }
  void TearDown() override { SetConfigDefaults(); }
  // Reading and range checking are separate steps, in this order. Load expects 1 even for the
  // damaged files below: bad records are dropped, but the file still counts as read.
  void Load(const std::string &bytes) {
    WriteFile(dir + "/zorv98.cfg", bytes);
    ASSERT_EQ(LoadZORVConfig((dir + "/zorv98.cfg").c_str(), zorvconfig), 1);
    CheckConfigValues();
  }
};

// Pins the order of the records, their keys and their sizes. Quote marks in a key are part of it.
// No text record appears, because the texts are null by default, and without a password there is
// no random nonce to change the bytes.
TEST_F(FrontConfig, DefaultFileByteForByte) {
  std::string want;
  want += I32("ntsccol", 0) + I32("ntsctint", 56) + I32("ntschue", 72);
  want += I32("\"palyo\"", 0) + I32("\"genie\"", 0) + I32("\"fs\"", 0) + I32("\"vgamode\"", 0);
  want += I32("\"sound\"", 1);
  want += I32("winspecial", 0) + Rec("winsizemulx", kOne) + Rec("winsizemuly", kOne);
  want += Rec("\"saspectw987\"", kOne) + Rec("\"saspecth987\"", kOne);
  want += I32("soundrate", 44100) + I32("soundbuftime", 50) + I32("soundoptions", 6);
  want += I32("soundquality", 0) + I32("soundvolume", 100);
  want += I32("goptions", 1) + I32("\"eoptions\"", 0x4001);
  want += Rec("\"cpalette\"", std::string(192, '\0'));
  want += Ints("\"InputType\"", {1, 1, 0});
  want += I32("\"vmcx\"", 320) + I32("\"vmcy\"", 240) + I32("\"vmcb\"", 8) + I32("\"vmcf\"", 0);
  want += I32("\"vmcxs\"", 1) + I32("\"vmcys\"", 1) + I32("\"vmspecial\"", 0);
  want += I32("\"srendline\"", 8) + I32("\"erendline\"", 231);
  want += I32("\"srendlinep\"", 0) + I32("\"erendlinep\"", 239);
  want += I32("disvaccel", 0) + I32("winsync", 0) + I32("\"988fssync\"", 0);
  want += I32("ismaximized", 0) + I32("maxconbskip", 9) + I32("ffbskip", 9);
  want += I32("remotetport", 6731) + I32("netlocalplayers", 1);
  want += Ints("UsrInputType", {1, 1, 0});
  // The binding tables as raw 84-byte records (their bytes are checked in FrontInput).
  auto raw = [](const std::string &key, const void *p, size_t n) {
    return Rec(key, std::string(static_cast<const char *>(p), n));
  };
  want += raw("powerpadsc", powerpadsc, 2016) + raw("QuizKingButtons", QuizKingButtons, 504);
  want += raw("FTrainerButtons", FTrainerButtons, 1008);
  want += raw("HyperShotButtons", HyperShotButtons, 336);
  want += raw("MahjongButtons", MahjongButtons, 1764);
  want += raw("GamePadConfig", GamePadConfig, 3360) + raw("fkbmap", fkbmap, 6048);
  want += raw("suborkbmap", suborkbmap, 8064);
  EXPECT_EQ(SaveParse(zorvconfig), want);
}

TEST_F(FrontConfig, TextRowsWrittenOnlyWhenSet) {
  rfiles[0] = CfgStrDup("/games/a.nes");
  // An empty text is not the same as none: it gets a record that holds just the NUL, while the
  // null rfiles[1] gets no record at all.
  DOvers[5] = CfgStrDup("");
  std::string bytes = SaveParse(zorvconfig);
  const std::string first = Text("rfiles[0]", "/games/a.nes");
  EXPECT_EQ(bytes.substr(0, first.size()), first);
  EXPECT_NE(bytes.find(Text("\"odbase\"", "")), std::string::npos);
  EXPECT_EQ(bytes.find("rfiles[1]"), std::string::npos);
}

TEST_F(FrontConfig, RoundTripThroughTheFile) {
  rfiles[0] = CfgStrDup("/games/b.nes");
  rfiles[9] = CfgStrDup("/games/old.nes");
  rdirs[0] = CfgStrDup("/games/");
  gfsdir = CfgStrDup("/home/me/roms/");
  DOvers[3] = CfgStrDup("/states");
  netplayhost = CfgStrDup("play.example");
  netpassword = CfgStrDup("hunter2");
  palyo = 1;
  eoptions = 0x2101;
  winsizemulx = 2.5;
  winsizemuly = 3.0;
  for (int i = 0; i < 192; i++) cpalette[i] = static_cast<uint8>(i);
  UsrInputType[1] = 6;
  srendlinen = 0;
  erendlinen = 239;
  maxconbskip = 3;
  std::string fn = dir + "/zorv98.cfg";
  ASSERT_EQ(SaveZORVConfig(fn.c_str(), zorvconfig), 1);
  const std::string first = SaveParse(zorvconfig);

  // Puts the defaults back first, so that the values checked below can only have come from the
  // file.
  SetConfigDefaults();
  ASSERT_EQ(LoadZORVConfig(fn.c_str(), zorvconfig), 1);
  CheckConfigValues();
  EXPECT_STREQ(rfiles[0], "/games/b.nes");
  EXPECT_STREQ(rfiles[9], "/games/old.nes");
  EXPECT_EQ(rfiles[1], nullptr);
  EXPECT_STREQ(rdirs[0], "/games/");
  EXPECT_STREQ(gfsdir, "/home/me/roms/");
  EXPECT_STREQ(DOvers[3], "/states");
  EXPECT_STREQ(netplayhost, "play.example");
  EXPECT_STREQ(netpassword, "hunter2");
  EXPECT_EQ(palyo, 1);
  EXPECT_EQ(eoptions, 0x2101u);
  EXPECT_EQ(winsizemulx, 2.5);
  EXPECT_EQ(winsizemuly, 3.0);
  EXPECT_EQ(cpalette[191], 191);
  EXPECT_EQ(UsrInputType[1], 6);
  EXPECT_EQ(erendlinen, 239);
  EXPECT_EQ(maxconbskip, 3);
  // Apart from the password's fresh nonce, the file reads back to the same bytes.
  std::string again = SaveParse(zorvconfig);
  // The password is sealed again on each save, so its bytes differ but its length does not. The
  // whole size can be compared, the contents only up to that record.
  EXPECT_EQ(again.size(), first.size());
  EXPECT_EQ(again.substr(0, again.find("netpassword")), first.substr(0, first.find("netpassword")));
}

TEST_F(FrontConfig, FileIsPrivateAndPasswordNeverClear) {
  netpassword = CfgStrDup("hunter2");
  std::string fn = dir + "/zorv98.cfg";
  WriteFile(fn, "old");  // replaced whole, through a temporary name
  // The existing file is readable by others, so the check for 0600 shows that the old mode is not
  // carried over to the new file.
  chmod(fn.c_str(), 0644);
  ASSERT_EQ(SaveZORVConfig(fn.c_str(), zorvconfig), 1);
  struct stat st;
  ASSERT_EQ(stat(fn.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string bytes = ReadFile(fn);
  EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
  size_t at = bytes.find("netpassword");
  ASSERT_NE(at, std::string::npos);
  // Skips the eleven letters of the key with their NUL, then the four length bytes, to reach the
  // value.
  EXPECT_TRUE(IsSealed(bytes.substr(at + 12 + 4)));
  ASSERT_EQ(stat(SecretKeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

TEST_F(FrontConfig, ClearPasswordOfAnOldFileAccepted) {
  // A value without the sealed form is taken as the password itself.
  Load(Text("netpassword", "letmein"));
  EXPECT_STREQ(netpassword, "letmein");
}

TEST_F(FrontConfig, SealedPasswordUnderAnotherKeyIgnored) {
  std::string sealed;
  ASSERT_TRUE(SealSecret("hunter2", &sealed));
  // The member dir still names the first folder, so the configuration file is found as usual and
  // only the key has changed.
  fronttest::ScratchDir();  // a new user key folder: the old key is gone
  Load(Text("netpassword", sealed));
  EXPECT_EQ(netpassword, nullptr);
}

TEST_F(FrontConfig, MissingFileKeepsDefaults) {
  // A missing file gives 0, which callers can tell from the 1 of a file that was read with damaged
  // records.
  EXPECT_EQ(LoadZORVConfig((dir + "/none.cfg").c_str(), zorvconfig), 0);
  EXPECT_EQ(soundrate, 44100);
}

TEST_F(FrontConfig, UnwritableFileReportsNothing) {
  EXPECT_EQ(SaveZORVConfig((dir + "/no/such/folder/zorv98.cfg").c_str(), zorvconfig), 0);
  EXPECT_TRUE(fronttest::boxes.empty());
}

TEST_F(FrontConfig, KeysMatchExactlyWithTheirQuotes) {
  // The row's key is written with quotes, so the plain palyo matches nothing and is passed over,
  // and the record after it is still read.
  Load(I32("palyo", 1) + I32("\"genie\"", 1));
  EXPECT_EQ(palyo, 0);
  EXPECT_EQ(genie, 1);
}

TEST_F(FrontConfig, RecordsFoundInAnyOrder) {
  Load(I32("ffbskip", 4) + I32("\"fs\"", 1) + Text("rfiles[3]", "/x.nes") + I32("ntsccol", 1));
  EXPECT_EQ(ffbskip, 4);
  EXPECT_EQ(fullscreen, 1);
  EXPECT_STREQ(rfiles[3], "/x.nes");
  EXPECT_EQ(ntsccol, 1);
}

TEST_F(FrontConfig, RepeatedKeysLastUsableWins) {
  Load(I32("\"palyo\"", 1) + Text("gfsdir", "/first/") + I32("\"palyo\"", 0) +
       Text("gfsdir", "/second/") + Rec("\"palyo\"", "\1\0") + Rec("gfsdir", "/bad"));
  EXPECT_EQ(palyo, 0);  // the last record has the wrong length
  EXPECT_STREQ(gfsdir, "/second/");  // and the last text no NUL
}

TEST_F(FrontConfig, WrongLengthsIgnored) {
  // 191 bytes where 192 belong, 4 where a double takes 8, and two numbers where three belong. A
  // wrong length drops the record whole; nothing is filled in part.
  Load(Rec("\"cpalette\"", std::string(191, '\x7F')) + Rec("winsizemulx", std::string(4, '\0')) +
       Ints("\"InputType\"", {2, 6}));
  EXPECT_EQ(cpalette[0], 0);
  EXPECT_EQ(winsizemulx, 1.0);
  EXPECT_EQ(UsrInputType[0], 1);
}

TEST_F(FrontConfig, TextLimits) {
  // The limit counts the NUL: 4095 letters make 4096 bytes and are accepted, one more is refused.
  // In rfiles[4] the last byte is a NUL, so the record is usable, but the text ends at the first
  // one.
  Load(Text("rfiles[0]", "") + Text("rfiles[1]", std::string(4095, 'a')) +
       Text("rfiles[2]", std::string(4096, 'b')) + Rec("rfiles[3]", "") +
       Rec("rfiles[4]", std::string("ab\0cd\0", 6)));
  ASSERT_NE(rfiles[0], nullptr);
  EXPECT_STREQ(rfiles[0], "");  // only the NUL: an empty text, not null
  ASSERT_NE(rfiles[1], nullptr);
  EXPECT_EQ(strlen(rfiles[1]), 4095u);
  EXPECT_EQ(rfiles[2], nullptr);  // 4097 bytes
  EXPECT_EQ(rfiles[3], nullptr);  // no bytes at all
  EXPECT_STREQ(rfiles[4], "ab");
}

TEST_F(FrontConfig, CutOffFileKeepsWholeRecordsBeforeIt) {
  std::string whole = I32("\"genie\"", 1) + I32("ffbskip", 2);
  struct Cut {
    size_t drop;  // bytes cut off the end
    int genie, ffb;
  };
  // Both records are 16 bytes long. Cutting 1 leaves three bytes of the last value, 4 leaves none
  // of it, 7 stops inside the length and 12 inside the key. Cutting 17 takes the whole second
  // record and the last byte of the first, so genie keeps its default too.
  for (Cut c : {Cut{0, 1, 2}, Cut{1, 1, 9}, Cut{4, 1, 9}, Cut{7, 1, 9}, Cut{12, 1, 9},
                Cut{17, 0, 9}}) {
    SetConfigDefaults();
    Load(whole.substr(0, whole.size() - c.drop));
    EXPECT_EQ(genie, c.genie) << "cut " << c.drop;
    EXPECT_EQ(ffbskip, c.ffb) << "cut " << c.drop;
  }
}

TEST_F(FrontConfig, HugeLengthAndLongKeyEndTheScan) {
  // The length is close to the 32-bit limit, so an offset added to it in 32 bits would wrap round
  // and seem to fit. The scan has to stop here, keeping what it read before.
  Load(I32("\"genie\"", 1) + std::string("ffbskip\0", 8) + Le32(0xFFFFFFF0u) + Le32(3));
  EXPECT_EQ(genie, 1);
  EXPECT_EQ(ffbskip, 9);
  SetConfigDefaults();
  // A key of this length ends the scan as well, so the complete ffbskip record behind it is not
  // reached.
  Load(I32("\"genie\"", 1) + std::string(300, 'k') + I32("ffbskip", 2));
  EXPECT_EQ(genie, 1);
  EXPECT_EQ(ffbskip, 9);
}

TEST_F(FrontConfig, ValuesBroughtIntoRange) {
  double nan = std::nan("");
  std::string nanbytes(reinterpret_cast<const char *>(&nan), 8);
  double big = 1000, tiny = 0.001;
  // Two kinds of repair are seen here. The window factors move to the nearest limit, 1000 to 100
  // and 0.001 to 0.1, while most other values go back to their defaults. 0xFFFFFFFF stands for -1
  // and tests the lower bounds.
  Load(Rec("winsizemulx", std::string(reinterpret_cast<const char *>(&big), 8)) +
       Rec("winsizemuly", std::string(reinterpret_cast<const char *>(&tiny), 8)) +
       Rec("\"saspectw987\"", nanbytes) + I32("\"srendline\"", 300) + I32("\"erendline\"", 20) +
       I32("\"srendlinep\"", 100) + I32("\"erendlinep\"", 50) + I32("\"vgamode\"", 11) +
       I32("winspecial", 5) + I32("\"vmspecial\"", 0xFFFFFFFFu) +
       Ints("\"InputType\"", {7, 0xFFFFFFFFu, 14}) + I32("ntsctint", 129) +
       I32("ntschue", 0xFFFFFFFFu) + I32("ismaximized", 3));
  EXPECT_EQ(winsizemulx, 100);
  EXPECT_EQ(winsizemuly, 0.1);
  EXPECT_EQ(saspectw, 1.0);
  EXPECT_EQ(srendlinen, 8);  // 300 is off screen; 20 stays, being after the first line
  EXPECT_EQ(erendlinen, 20);
  EXPECT_EQ(srendlinep, 0);  // first after last: both back to their defaults
  EXPECT_EQ(erendlinep, 239);
  EXPECT_EQ(vmod, 0);
  EXPECT_EQ(winspecial, 0);
  EXPECT_EQ(vmodes[0].special, 0);
  EXPECT_EQ(UsrInputType[0], 1);
  EXPECT_EQ(UsrInputType[1], 1);
  EXPECT_EQ(UsrInputType[2], 0);
  EXPECT_EQ(ntsctint, 56);
  EXPECT_EQ(ntschue, 72);
  EXPECT_EQ(ismaximized, 1);
}

TEST_F(FrontConfig, LaterUsrInputTypeRecordHasTheLastWord) {
  // UsrInputType comes first in this file and still wins over InputType, which sets the same
  // variables. What counts is the order of the rows in the table, where UsrInputType is the later
  // one, and not the order in the file.
  Load(Ints("UsrInputType", {2, 6, 4}) + Ints("\"InputType\"", {1, 1, 0}));
  EXPECT_EQ(UsrInputType[0], 2);
  EXPECT_EQ(UsrInputType[2], 4);
}

}  // namespace
