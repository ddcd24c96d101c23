// Fixture ROMs that read a device the way its games do, driven through romrun's --device and
// its input script; each writes what it saw into its status text.
#include <gtest/gtest.h>
#include <string>
#include "romrun_exec.h"
#include "testhost.h"

namespace {
// rom is a fixture's file name without folder or extension, device is a port and a device joined
// by a colon, and each script line starts with the frame at which its event applies.
struct RomCase {
  const char *name, *rom, *device, *script;
  int frames;
  const char *text;
};
}  // namespace

TEST(DeviceRoms, ReadTheDeviceAsTheirGamesDo) {
  const RomCase cases[] = {
      // A white box over x 96-159, lines 80-119.
      {"zapper inside the box", "dev_zapper", "2:zapper", "0 pointer 128 100 0\n", 10, "L1T0"},
      {"zapper at the box's corner", "dev_zapper", "2:zapper", "0 pointer 96 80 0\n", 10, "L1T0"},
      {"zapper outside the box", "dev_zapper", "2:zapper", "0 pointer 30 30 0\n", 10, "L0T0"},
      {"zapper just off the box", "dev_zapper", "2:zapper", "0 pointer 128 125 0\n", 10, "L0T0"},
      {"zapper aimed away", "dev_zapper", "2:zapper", "0 pointer 128 100 0\n8 pointer 128 100 2\n", 10, "L0T1"},
      {"zapper trigger", "dev_zapper", "2:zapper", "0 pointer 30 30 0\n7 pointer 30 30 1\n8 pointer 30 30 0\n", 10,
       "L0T1"},
      {"paddle at the left", "dev_paddle", "2:arkanoid", "0 pointer 0 0 0\n", 5, "9DB0"},
      {"paddle in the middle, button", "dev_paddle", "2:arkanoid", "0 pointer 120 0 1\n", 5, "55B1"},
      {"paddle at the right", "dev_paddle", "2:arkanoid", "0 pointer 255 0 0\n", 5, "0DB0"},
      {"power pad A", "dev_powerpad", "2:powerpada", "0 mat 1,3\n", 5, "01F1"},
      {"power pad B", "dev_powerpad", "2:powerpadb", "0 mat 1,3\n", 5, "02F2"},
      {"power pad released", "dev_powerpad", "2:powerpada", "0 mat 1,3\n2 mat -\n", 5, "00F0"},
      {"family keyboard", "dev_keyboard", "fc:fkb", "0 keys 8,35,72\n", 5, "AFFFFFFFFFFFFFFFFE"},
      {"no keyboard", "dev_keyboard", "fc:none", "0 keys 8\n", 5, "000000000000000000"},
      {"barcode", "dev_barcode", "fc:barcode", "2 barcode 4901234567894\n", 10, "4901234567894SUNSOFT"},
      {"long barcode", "dev_barcode", "fc:barcode", "2 barcode 123456789012345\n", 10, "1234567890123SUNSOFT"},
  };
  // One folder serves the whole table, and in.txt is overwritten for each case before the run.
  testhost::TempDir dir;
  for (const RomCase &c : cases) {
    SCOPED_TRACE(c.name);
    testhost::WriteFile(dir / "in.txt", c.script);
    testhost::RomrunResult r = testhost::Romrun(
        dir, std::string("--sound 0 --frames ") + std::to_string(c.frames) + " --device " + c.device +
                 " --input in.txt " ZORV_FIXTURE_DIR "/" + c.rom + ".nes");
    // A failed run has no usable keys, so the test stops here and shows the tool's error output.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.keys["status"], "80");
    EXPECT_EQ(r.keys["text"], c.text);
  }
}

TEST(DeviceRoms, BadDevicesAndEventsAreRefused) {
  testhost::TempDir dir;
  // A port that does not exist, two devices on the wrong kind of port, a missing device, an
  // unknown port name and an empty device name.
  for (const char *dev : {"3:zapper", "1:shadow", "fc:zapper", "2", "x:mouse", "fc:"}) {
    testhost::RomrunResult r = testhost::Romrun(dir, std::string("--device ") + dev + " " ZORV_FIXTURE_DIR "/smoke.nes");
    EXPECT_EQ(r.code, 2) << dev;
  }
  // Among these are a pointer without its buttons, key numbers just outside 1 to 96, an empty mat
  // entry and a letter in a barcode.
  for (const char *line : {"0 pointer 1 2\n", "0 keys 97\n", "0 keys 0\n", "0 mat 1,,2\n", "0 barcode 12a\n",
                           "0 dip 8\n", "0 coin 1\n", "0 5 A\n"}) {
    testhost::WriteFile(dir / "bad.txt", line);
    testhost::RomrunResult r = testhost::Romrun(dir, "--input bad.txt " ZORV_FIXTURE_DIR "/smoke.nes");
    EXPECT_EQ(r.code, 2) << line;
    EXPECT_NE(r.err.find("bad.txt:1"), std::string::npos) << r.err;
  }
}

// The paddle demo among the public test ROMs reports no result; its picture shows the knob's
// position (a marker between two brackets, and the character that follows it).
TEST(DeviceRoms, PaddleDemoFollowsTheKnob) {
  ZORV_REQUIRE_TESTROMS();
  testhost::TempDir dir;
  // Returns the checksum of the picture after 200 frames, long after the last event at frame 30,
  // so that only the knob's final position should matter.
  auto picture = [&](const char *device, int x) {
    // The button starts the demo; then the knob is turned to x.
    testhost::WriteFile(dir / "in.txt", "0 pointer 120 0 0\n20 pointer 120 0 1\n25 pointer 120 0 0\n30 pointer " +
                                            std::to_string(x) + " 0 0\n");
    // The single quotes keep a ROM folder with blanks in its name together as one argument.
    testhost::RomrunResult r = testhost::Romrun(dir, std::string("--sound 0 --frames 200 --device ") + device +
                                                         " --input in.txt '" + testhost::TestRomDir() +
                                                         "/vaus-test/vaus-test.nes'");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a lambda
    // that returns one.
    EXPECT_EQ(r.code, 0) << r.err;
    return r.keys["frame_md5"];
  };
  const std::string left = picture("2:arkanoid", 0), right = picture("2:arkanoid", 255);
  EXPECT_NE(left, right);
  // Repeating a run rules out that the two pictures above differ merely because each run does.
  EXPECT_EQ(picture("2:arkanoid", 0), left) << "the same knob, the same picture";
  // The control: with a gamepad plugged in the same scripts must have no effect on the picture, so
  // the earlier difference comes from the paddle.
  EXPECT_EQ(picture("2:gamepad", 0), picture("2:gamepad", 255)) << "no paddle, nothing moves";
}
