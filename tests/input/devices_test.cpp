// The devices other than the gamepads: what the game reads at $4016/$4017 for given host input.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "input/ports.h"
#include "input/share.h"
#include "palette.h"
#include "zorv.h"

namespace {

// Every kind of host data a device reads.
struct Host {
  int32 xyb[3] = {0, 0, 0};  // pointer: x, y, buttons
  uint32 mask = 0;           // mats and button devices
  uint8 keys[96] = {};       // keyboards
  uint8 bw[15] = {};         // barcode: new flag, digits
};

// Ops, separated by blanks: S strobe (write 1 then 0), Wxx write $xx to $4016, R0/R1 read
// $4016/$4017, P1 a tool's peek at $4017 (reported in brackets). The reads come back as hex.
std::string RunOps(const char *ops) {
  std::istringstream in(ops);
  std::string op, out;
  char b[8];
  while (in >> op) {
    if (op == "S") {
      PortsTest::Strobe();
    } else if (op[0] == 'W') {
      PortsTest::Write(uint8(std::stoi(op.substr(1), nullptr, 16)));
    } else if (op == "R0" || op == "R1") {
      std::snprintf(b, sizeof b, "%02X", PortsTest::Read(op == "R0" ? 0x4016 : 0x4017));
      out += (out.empty() ? "" : " ") + std::string(b);
    } else if (op == "P1") {
      zorvindbg = 1;
      std::snprintf(b, sizeof b, "[%02X]", PortsTest::Read(0x4017));
      zorvindbg = 0;
      out += (out.empty() ? "" : " ") + std::string(b);
    } else {
      ADD_FAILURE() << "bad op " << op;
    }
  }
  return out;
}

struct ReadCase {
  const char *name;
  int port1, fc;  // device on port 2, on the expansion port
  int32 x, y, buttons;
  uint32 mask;
  const char *keys;  // pressed key numbers, "all" for every one
  const char *ops, *want;
};

class Devices : public PortsTest {
 public:
  Host host;
  void PlugCase(const ReadCase &c) {
    host = Host();
    host.xyb[0] = c.x;
    host.xyb[1] = c.y;
    host.xyb[2] = c.buttons;
    host.mask = c.mask;
    if (c.keys && !std::strcmp(c.keys, "all")) {
      std::memset(host.keys, 1, sizeof host.keys);
    } else if (c.keys) {
      std::istringstream in(c.keys);
      int k;
      while (in >> k) host.keys[k - 1] = 1;
    }
    // The port device reads the pointer or the mask, as the host hands them over.
    void *port = (c.port1 == 3 || c.port1 == 4) ? static_cast<void *>(&host.mask) : host.xyb;
    void *fc = nullptr;
    if (c.fc == 1 || c.fc == 2 || c.fc == 11) fc = host.xyb;
    if (c.fc == 4 || c.fc == 5) fc = host.keys;
    if ((c.fc >= 6 && c.fc <= 10) || c.fc == 13) fc = &host.mask;
    if (c.fc == 12) fc = host.bw;
    Plug(0, c.port1, c.fc, nullptr, port, fc);
    ZORV_UpdateInput();
  }
};

}  // namespace

TEST_F(Devices, ReadsOverStrobeSequences) {
  const ReadCase cases[] = {
      // Power pad: bit 3 read positions 0-7, bit 4 positions 8-11, then 1s.
      {"power pad A, buttons 1 and 3", 3, 0, 0, 0, 0, 0x005, nullptr, "S R1 R1 R1 R1 R1 R1 R1 R1 R1 R1",
       "18 00 00 00 10 10 10 10 18 18"},
      {"power pad B, button 2", 4, 0, 0, 0, 0, 0x002, nullptr, "S R1 R1 R1 R1 R1 R1 R1 R1 R1",
       "08 00 00 00 10 10 10 10 18"},
      {"power pad A, button 12", 3, 0, 0, 0, 0, 0x800, nullptr, "S R1 R1 R1 R1", "00 00 00 08"},
      // Paddle: ~98 = $9D at the left, ~242 = $0D from x 240 on, most significant bit first.
      {"paddle left, button", 5, 0, 0, 0, 1, 0, nullptr, "S R1 R1 R1 R1 R1 R1 R1 R1 R1 R1",
       "18 08 08 18 18 18 08 18 18 18"},
      {"paddle right edge", 5, 0, 240, 0, 0, 0, nullptr, "S R1 R1 R1 R1 R1 R1 R1 R1 R1",
       "00 00 00 00 10 10 00 10 10"},
      {"paddle far right", 5, 0, 1000, 0, 0, 0, nullptr, "S R1 R1 R1 R1 R1 R1 R1 R1", "00 00 00 00 10 10 00 10"},
      {"paddle peeked", 5, 0, 0, 0, 0, 0, nullptr, "S P1 P1 R1 R1", "[10] [10] 10 00"},
      {"expansion paddle", 0, 1, 0, 0, 1, 0, nullptr, "S R0 R1 R1 R1 R1 R1 R1 R1 R1 R1",
       "02 02 00 00 02 02 02 00 02 02"},
      // Family BASIC keyboard: row 0 half 0 holds key 8 first, half 1 key 50; the next row comes
      // only when bit 1 fell since the last write.
      {"family keyboard scan", 0, 4, 0, 0, 0, 0, "8 50", "W05 W04 R1 W06 R1 W04 R1 W04 R1 R0",
       "1C 1C 1E 1E 00"},
      {"family keyboard wraps after row 8", 0, 4, 0, 0, 0, 0, "8 67",
       "W05 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 R1 W04 R1",
       "0E 1C"},
      {"subor row 9 is empty", 0, 5, 0, 0, 0, 0, "all",
       "W05 W04 R1 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 W06 W04 R1 W06 R1 W04 R1",
       "00 1E 1E 00"},
      // Family trainer: the lowest clear bit of bits 0-2 picks the row.
      {"family trainer A", 0, 9, 0, 0, 0, 0x101, nullptr, "W03 R1 R0 W06 R1 W07 R1 W05 R1", "1C 00 1C 1E 1E"},
      {"family trainer B", 0, 10, 0, 0, 0, 0x001, nullptr, "W03 R1", "0E"},
      // Quiz king: three buttons per read, refilled from the top by the mode's pattern.
      {"quiz king", 0, 8, 0, 0, 0, 0x05, nullptr, "W01 W00 R1 R1 R1 R0", "14 00 1C 00"},
      {"quiz king, other mode", 0, 8, 0, 0, 0, 0x05, nullptr, "W05 W04 R1 R1 R1", "14 00 14"},
      {"quiz king peeked", 0, 8, 0, 0, 0, 0x05, nullptr, "W01 W00 P1 R1", "[14] 14"},
      {"hypershot", 0, 6, 0, 0, 0, 0x0A, nullptr, "S R1 R0", "14 00"},
      // Mahjong: bit 7 of the chosen group first.
      {"mahjong group 1", 0, 7, 0, 0, 0, 1u << 13, nullptr, "W02 R1 R1 R1", "00 00 02"},
      {"mahjong group 2", 0, 7, 0, 0, 0, 0x80, nullptr, "W04 R1 P1 R1", "02 [00] 00"},
      {"mahjong group 3", 0, 7, 0, 0, 0, 1u << 20, nullptr, "W06 R1 R1", "00 02"},
      // Top rider: the byte again and again, bit 0 first, until the next write.
      {"top rider", 0, 13, 0, 0, 0, 0x05, nullptr, "W00 R1 R1 R1 R1 R1 R1 R1 R1 R1 W00 R1 R0",
       "08 00 08 00 00 00 00 00 08 08 00"},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    PlugCase(c);
    EXPECT_EQ(RunOps(c.ops), c.want);
  }
}

TEST_F(Devices, MouseReportsDirectionsAndButtons) {
  struct {
    int32 x0, y0, x1, y1, buttons;
    const char *want;  // nine reads of $4017 bit 0 after a strobe
  } cases[] = {
      {100, 100, 90, 80, 1, "10111100 1"},  // left and up: $0C | $30, left button
      {100, 100, 110, 120, 2, "01101000 1"}, // right and down: $04 | $10, right button
      {50, 50, 50, 50, 3, "11000000 1"},     // still: buttons only
  };
  for (const auto &c : cases) {
    int32 xyb[3] = {c.x0, c.y0, 0};
    Plug(0, 6, 0, nullptr, xyb);
    ZORV_UpdateInput();
    xyb[0] = c.x1;
    xyb[1] = c.y1;
    xyb[2] = c.buttons;
    ZORV_UpdateInput();
    Strobe();
    EXPECT_EQ(Bits(0x4017, 9), c.want) << c.x1 << "," << c.y1;
  }
}

// The tablet's 18-bit word, read the way its games clock it out.
TEST_F(Devices, TabletWord) {
  struct {
    int32 x, y, b;
    uint32 word;
  } cases[] = {
      {0, 0, 0, 8u << 10},                           // X 8, Y limited to 0, off the pad
      {0, 0, 1, (8u << 10) | 3},                     // pressed in the menu strip: both bits
      {100, 100, 0, (101u << 10) | (94u << 2) | 2},  // below line 48: bit 1
      {100, 100, 1, (101u << 10) | (94u << 2) | 3},
      {300, 300, 0, (255u << 10) | (255u << 2) | 2},  // limited to 255
  };
  for (const auto &c : cases) {
    int32 xyb[3] = {c.x, c.y, c.b};
    Plug(0, 0, 11, nullptr, nullptr, xyb);
    ZORV_UpdateInput();
    Write(0);  // latch
    Write(1);
    EXPECT_EQ(Read(0x4017), 0x04);  // ready
    uint32 word = 0;
    for (int i = 0; i < 18; i++) {
      Write(3);  // bit 1 rises: the next bit
      word = (word << 1) | ((Read(0x4017) & 8) ? 0 : 1);
      Write(1);
    }
    EXPECT_EQ(word, c.word) << c.x << "," << c.y << "," << c.b;
  }
}

namespace {
// The 20 bytes of one scan; a tool's peek before every read must change nothing.
std::string ReadBarcode(bool peek) {
  auto bit = [&]() {
    if (peek) {
      zorvindbg = 1;
      uint8 a = PortsTest::Read(0x4017), b = PortsTest::Read(0x4017);
      zorvindbg = 0;
      EXPECT_EQ(a, b);
    }
    return (PortsTest::Read(0x4017) >> 2) & 1;
  };
  std::string s;
  EXPECT_EQ(bit(), 1);  // the reader begins
  for (int n = 0; n < 20; n++) {
    EXPECT_EQ(bit(), 1) << "start of byte " << n;
    uint8 v = 0;
    for (int i = 0; i < 8; i++) v |= uint8((bit() ? 0 : 1) << i);
    EXPECT_EQ(bit(), 0) << "gap after byte " << n;
    s += v ? char(v) : '.';
  }
  return s;
}
}  // namespace

TEST_F(Devices, BarcodeSentOnceAndCutAtThirteenDigits) {
  struct {
    const char *typed, *sent;
  } cases[] = {
      {"4901234567894", "4901234567894SUNSOFT"},
      {"12345678", "12345678.....SUNSOFT"},
      {"123456789012345678", "1234567890123SUNSOFT"},  // longer input is cut
  };
  for (const auto &c : cases) {
    for (bool peek : {false, true}) {
      SCOPED_TRACE(c.typed);
      uint8 bw[15] = {};
      bw[0] = 1;
      std::memcpy(bw + 1, c.typed, std::min<size_t>(std::strlen(c.typed), 14));
      Plug(0, 0, 12, nullptr, nullptr, bw);
      EXPECT_EQ(Read(0x4017) & 4, 0) << "silent before the update";
      ZORV_UpdateInput();
      EXPECT_EQ(bw[0], 0) << "the request is taken";
      EXPECT_EQ(ReadBarcode(peek), c.sent);
      EXPECT_EQ(Bits(0x4017, 8, 2), "00000000") << "silent until the next barcode";
      ZORV_UpdateInput();
      EXPECT_EQ(Bits(0x4017, 8, 2), "00000000");
    }
  }
}

// ---- Light guns ----

namespace {

pal GunPalette[64];

class Guns : public PortsTest {
 public:
  int32 aim[3] = {128, 100, 0};
  uint8 bg[256], spr[256];
  const pal *oldpalo = nullptr;

  void SetUp() override {
    PortsTest::SetUp();
    for (int i = 0; i < 64; i++) GunPalette[i] = {0, 0, 0};
    GunPalette[0x30] = {255, 255, 255};
    GunPalette[0x20] = {100, 100, 99};  // 299 in all: not bright enough
    GunPalette[0x21] = {100, 100, 100};
    oldpalo = palo;
    palo = GunPalette;
    timestampbase = 0;
    timestamp = 0;
    std::memset(bg, 0x0F, sizeof bg);
    std::memset(spr, 0x80, sizeof spr);  // no sprite pixels
  }
  void TearDown() override {
    palo = oldpalo;
    timestamp = 0;
    scanline = 240;
    PortsTest::TearDown();
  }
  // One line drawn in full (the PPU's catch-ups of line y), starting at CPU cycle `start`.
  void DrawLine(int y, uint32 start, bool sprites) {
    scanline = y;
    InputScanlineHook(nullptr, nullptr, 0, 0);
    InputScanlineHook(bg, sprites ? spr : nullptr, start * 48, 128);
    InputScanlineHook(bg, sprites ? spr : nullptr, start * 48, 256);
  }
  // Bit 3 of $4017 reads 0 when the zapper on port 2 sees light at CPU cycle `at`.
  bool LightAt(uint32 at) {
    timestamp = at;
    return !(Read(0x4017) & 0x08);
  }
};

}  // namespace

TEST_F(Guns, ZapperSeesLightJustAfterABrightPixel) {
  struct {
    const char *name;
    int x0, x1;       // bright background pixels
    uint8 colour;     // their colour
    int sx;           // a sprite pixel there, or -1
    uint8 sprpixel;   // the sprite pixel (bit 6 behind the background)
    bool transparent; // the background pixel under the sprite is transparent
    int32 mzb, line;  // buttons, the line drawn
    uint32 readat;    // cycle of the read, after the line began at cycle 1000
    bool light;
  } cases[] = {
      {"white under the aim", 120, 136, 0x30, -1, 0, false, 0, 100, 1100, true},
      {"read too late", 120, 136, 0x30, -1, 0, false, 0, 100, 1160, false},
      {"four lines below", 120, 136, 0x30, -1, 0, false, 0, 104, 1100, true},
      {"five lines below", 120, 136, 0x30, -1, 0, false, 0, 105, 1100, false},
      {"white out of reach", 0, 120, 0x30, -1, 0, false, 0, 100, 1100, false},
      {"sum of 299 is dark", 120, 136, 0x20, -1, 0, false, 0, 100, 1100, false},
      {"sum of 300 is bright", 120, 136, 0x21, -1, 0, false, 0, 100, 1100, true},
      {"aimed off the screen", 120, 136, 0x30, -1, 0, false, 2, 100, 1100, false},
      {"sprite in front", 0, 0, 0x30, 128, 0x30, false, 0, 100, 1100, true},
      {"sprite behind opaque", 0, 0, 0x30, 128, 0x70, false, 0, 100, 1100, false},
      {"sprite behind transparent", 0, 0, 0x30, 128, 0x70, true, 0, 100, 1100, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(bg, 0x0F, sizeof bg);
    std::memset(spr, 0x80, sizeof spr);
    for (int x = c.x0; x < c.x1; x++) bg[x] = c.colour;
    if (c.sx >= 0) {
      spr[c.sx] = c.sprpixel;
      if (c.transparent) bg[c.sx] = 0x4F;
    }
    aim[2] = c.mzb;
    Plug(0, 2, 0, nullptr, aim);
    ZORV_UpdateInput();
    DrawLine(c.line, 1000, c.sx >= 0);
    // Pixel 124 comes out (124 + 16) * 16 / 48 = 46 cycles into the line; light lasts 100.
    EXPECT_EQ(LightAt(c.readat), c.light);
  }
}

TEST_F(Guns, NoPictureNoLight) {
  Plug(0, 2, 0, nullptr, aim);
  ZORV_UpdateInput();
  EXPECT_FALSE(LightAt(10)) << "before the first frame";
  palo = nullptr;  // an NSF: no palette, no picture
  std::memset(bg, 0x30, sizeof bg);
  DrawLine(100, 1000, false);
  EXPECT_FALSE(LightAt(1050));
  palo = GunPalette;
  DrawLine(100, 2000, false);
  EXPECT_TRUE(LightAt(2050));
  ZORVCTRL_LoadState();  // a loaded state restarts the cycle count: the old hit is gone
  timestampbase = 0;
  EXPECT_FALSE(LightAt(2050));
}

TEST_F(Guns, AimAnywhereIsSafe) {
  std::memset(bg, 0x30, sizeof bg);
  for (int32 v : {INT32_MIN, -5, 300, INT32_MAX}) {
    aim[0] = v;
    aim[1] = 100;
    Plug(0, 2, 0, nullptr, aim);
    ZORV_UpdateInput();
    DrawLine(100, 1000, false);
    EXPECT_FALSE(LightAt(1050)) << v;
    ZORV_DrawInput(nullptr);
  }
}

TEST_F(Guns, TriggerHeldForFiveFrames) {
  Plug(0, 2, 0, nullptr, aim);
  std::string seen;
  for (int frame = 0; frame < 8; frame++) {
    aim[2] = frame == 1 ? 1 : 0;  // pressed for one frame only
    ZORV_UpdateInput();
    seen += (Read(0x4017) & 0x10) ? '1' : '0';
  }
  EXPECT_EQ(seen, "01111100");
}

TEST_F(Guns, ArcadeZapperAnswersInSeries) {
  PlayAsVSUni();
  std::memset(bg, 0x30, sizeof bg);
  aim[2] = 1;
  Plug(2, 0, 0, aim);
  ZORV_UpdateInput();
  DrawLine(100, 1000, false);
  timestamp = 1080;
  Strobe();
  EXPECT_EQ(Bits(0x4016, 10), "00001011 00");  // read 4 always 1, 6 light, 7 trigger
  Strobe();
  timestamp = 5000;
  zorvindbg = 1;
  EXPECT_EQ(Bits(0x4016, 6), "000000") << "a peek stays at the first read";
  zorvindbg = 0;
  EXPECT_EQ(Bits(0x4016, 8), "00001001");
}

TEST_F(Guns, SpaceShadowOnTheExpansionPort) {
  std::memset(bg, 0x30, sizeof bg);
  aim[2] = 3;  // trigger and the second button
  Plug(1, 0, 2, nullptr, nullptr, aim);
  pads = 0x01;  // the pad on port 1 presses A
  ZORV_UpdateInput();
  DrawLine(100, 1000, false);
  timestamp = 1050;  // within ten cycles of pixel 124 (cycle 1046)
  EXPECT_EQ(Read(0x4017) & 0x18, 0x10) << "trigger and light";
  timestamp = 1060;
  EXPECT_EQ(Read(0x4017) & 0x18, 0x18) << "the light has gone";
  Strobe();
  // $4016: bit 1 the pad's bit, and the second button on the second read.
  EXPECT_EQ(Read(0x4016) & 3, 3);
  EXPECT_EQ(Read(0x4016) & 3, 2);
  EXPECT_EQ(Read(0x4016) & 3, 0);
}

// ---- Overlays ----

// Every position near and past each edge, drawn into a buffer of exactly one frame (the
// sanitizer build catches a stray write); the pixels drawn are those of the picture that lie
// inside the frame.
TEST(Overlays, SightAndCursorClipAtEveryEdge) {
  std::vector<uint8> frame(256 * 240);
  struct Shape {
    const char *name;
    void (*draw)(uint8 *, int, int);
    int dx, dy;  // top-left corner relative to the point
    int w, h;
    int pixels;  // pixels drawn when whole
  } shapes[] = {
      {"sight", ZORV_DrawGunSight, -7, -7, 13, 13, 21},
      {"cursor", ZORV_DrawCursor, 0, 0, 11, 19, 105},
  };
  const int xs[] = {INT_MIN, -100, -13, -7, -1, 0, 1, 100, 245, 250, 255, 256, 262, 1000, INT_MAX};
  const int ys[] = {INT_MIN, -100, -19, -7, -1, 0, 1, 100, 221, 230, 239, 240, 246, 1000, INT_MAX};
  for (const Shape &s : shapes) {
    std::fill(frame.begin(), frame.end(), 0x55);
    s.draw(frame.data(), 100, 100);
    int whole = int(256 * 240 - std::count(frame.begin(), frame.end(), 0x55));
    EXPECT_EQ(whole, s.pixels) << s.name;
    for (int x : xs)
      for (int y : ys) {
        std::fill(frame.begin(), frame.end(), 0x55);
        s.draw(frame.data(), x, y);
        int drawn = int(256 * 240 - std::count(frame.begin(), frame.end(), 0x55));
        // Pixels left of or above the frame, and every pixel once the corner is past it.
        const int64 left = int64(x) + s.dx, top = int64(y) + s.dy;
        bool inside = left < 256 && top < 240 && left + s.w > 0 && top + s.h > 0;
        if (!inside) {
          EXPECT_EQ(drawn, 0) << s.name << " at " << x << "," << y;
        }
        if (left >= 0 && top >= 0 && left + s.w <= 256 && top + s.h <= 240) {
          EXPECT_EQ(drawn, s.pixels) << s.name << " at " << x << "," << y;
        }
      }
    s.draw(nullptr, 10, 10);  // no frame buffer: nothing
  }
  // The cursor at (250, 230) keeps its top-left 6 x 10 pixels.
  std::fill(frame.begin(), frame.end(), 0x55);
  ZORV_DrawCursor(frame.data(), 250, 230);
  EXPECT_EQ(frame[230 * 256 + 250], 128);
  EXPECT_EQ(frame[232 * 256 + 251], 129);
  EXPECT_EQ(frame[239 * 256 + 255], 129);
  // The sight's centre inverts the pixel.
  std::fill(frame.begin(), frame.end(), 0x05);
  ZORV_DrawGunSight(frame.data(), 50, 50);
  EXPECT_EQ(frame[49 * 256 + 49], 0xBF - 0x05);
  EXPECT_EQ(frame[43 * 256 + 49], 0);
  EXPECT_EQ(frame[44 * 256 + 49], 1);
}
