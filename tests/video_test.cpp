// The frame buffer: message band, slot row, text clipping, PNG snapshots.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>
#include "driver.h"
#include "general.h"
#include "git.h"
#include "palette.h"
#include "tempdir.h"
#include "testhost.h"
#include "video.h"
#include "overlays.h"
#include "zorv.h"

namespace fs = std::filesystem;

namespace {
// Drives the picture code through the shared buffer XBuf, one byte a pixel and 256 to a line, and
// compares the bytes it leaves with pictures worked out here. Messages are queued by
// ZORV_DispMessage and reach XBuf at the next ZORV_PutImage, which also carries out a pending
// snapshot request. Snapshots are read back by a small PNG decoder and compared with the buffer
// and palette. XBuf, FSettings and ZORVGameInfo are global, so the fixture sets them before each
// test. Filling 65536 bytes instead of kFrame shows writes into the 4096 bytes after the picture.
constexpr int kFrame = 256 * 240;

// PNG stores its numbers high byte first. Each byte is widened before the shift, since a byte of
// 0x80 or more shifted by 24 does not fit an int.
uint32 BE32(const uint8 *p) { return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3]; }

// A PNG taken apart: chunks checked for their CRC, the image data inflated.
struct Png {
  bool ok = false;
  std::string error;
  std::vector<std::string> types;
  uint32 width = 0, height = 0;
  std::vector<uint8> ihdr, plte, pixels;  // pixels: the inflated lines with their filter bytes
};

// Stops at the first fault with its reason in error; ok turns true only after every check has
// passed, so tests print error when ok is false.
Png Decode(const std::string &file) {
  std::vector<uint8> d(file.begin(), file.end());
  Png p;
  static const uint8 sig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (d.size() < 8 || std::memcmp(d.data(), sig, 8) != 0) {
    p.error = "no PNG signature";
    return p;
  }
  std::vector<uint8> idat;
  size_t pos = 8;
  // A chunk is length, type, data and CRC: 12 bytes besides the data, so fewer than 12 remaining
  // bytes cannot hold one.
  while (pos + 12 <= d.size()) {
    uint32 len = BE32(&d[pos]);
    // Checked before the CRC and the copy, which read len bytes on the word of the file.
    if (pos + 12 + len > d.size()) {
      p.error = "chunk runs past the end";
      return p;
    }
    std::string type(reinterpret_cast<const char *>(&d[pos + 4]), 4);
    // The CRC covers type and data but not the length, hence 4 + len bytes starting at the type.
    uLong crc = crc32(0, &d[pos + 4], 4 + len);
    if (crc != BE32(&d[pos + 8 + len])) {
      p.error = "bad CRC in " + type;
      return p;
    }
    std::vector<uint8> data(d.begin() + pos + 8, d.begin() + pos + 8 + len);
    p.types.push_back(type);
    if (type == "IHDR") p.ihdr = data;
    if (type == "PLTE") p.plte = data;
    // The compressed stream may be split over several IDAT chunks, so it is joined before it is
    // inflated.
    if (type == "IDAT") idat.insert(idat.end(), data.begin(), data.end());
    pos += 12 + len;
  }
  // Also guards the reads of width and height below, which need the header's first eight bytes.
  if (pos != d.size() || p.ihdr.size() != 13) {
    p.error = "trailing bytes or no header";
    return p;
  }
  p.width = BE32(&p.ihdr[0]);
  p.height = BE32(&p.ihdr[4]);
  // One filter byte and then one byte a pixel for each line: 256x224 gives 224 * 257 = 57568.
  uLongf rawlen = p.height * (p.width + 1);
  p.pixels.resize(rawlen);
  // rawlen goes in as the room available and comes back as the bytes produced, so the second
  // comparison catches a stream that ends early.
  if (uncompress(p.pixels.data(), &rawlen, idat.data(), idat.size()) != Z_OK || rawlen != p.pixels.size()) {
    p.error = "image data does not inflate to the picture's size";
    return p;
  }
  p.ok = true;
  return p;
}

class Video : public ::testing::Test {
 protected:
  testhost::TempDir tmp;
  // Initialised from tmp, so it must stay declared after it.
  fs::path dir = tmp.path();
  ZORVGI game{};
  void SetUp() override {
    ASSERT_EQ(ZORV_InitVirtualVideo(), 1);
    testhost::Clear();
    FSettings.FirstSLine = 0;
    FSettings.LastSLine = 239;
    // Plain numbered names: TakeSnapshot turns the file's stem into a number.
    FSettings.SnapName = 0;
    ZORV_ResetMessages();
    game = ZORVGI{};
    game.type = GIT_CART;
    ZORVGameInfo = nullptr;
    fs::create_directories(dir / "snaps");
    ZORVI_SetBaseDirectory(dir.c_str());
    // Each channel follows its own rule so that swapped channels show: entry 10 is 10, 245, 70 and
    // entry 40 is 40, 215, 24 (280 modulo 256).
    for (int i = 0; i < 256; i++) ZORVD_SetPalette(uint8(i), uint8(i), uint8(255 - i), uint8(i * 7));
  }
  void TearDown() override {
    ZORVGameInfo = nullptr;
    ZORV_ResetMessages();
    FSettings.FirstSLine = 8;
    FSettings.LastSLine = 231;
  }
  static void FillPattern() {
    // Values run from 0x80 to 0xBF. The i / 256 term shifts each line by one step; without it all
    // lines would be equal, as 7 * 256 is a multiple of 64, and a snapshot starting at the wrong
    // line would go unnoticed.
    for (int i = 0; i < kFrame; i++) XBuf[i] = uint8(0x80 | ((i * 7 + i / 256) & 0x3F));
  }
  fs::path Snap(int n) { return dir / "snaps" / (std::to_string(n) + ".png"); }
  // Runs PutImage with a snapshot request and returns the number of the file it wrote.
  int TakeSnapshot() {
    // The new file is found by comparing the folder before and after; -1 means none appeared.
    std::set<std::string> before;
    for (auto &e : fs::directory_iterator(dir / "snaps")) before.insert(e.path().filename());
    ZORVI_SaveSnapshot();
    ZORV_PutImage();
    int found = -1;
    for (auto &e : fs::directory_iterator(dir / "snaps"))
      if (!before.count(e.path().filename())) found = std::stoi(e.path().stem().string());
    return found;
  }
  // The band as the message would be drawn on top of the picture `base`.
  static std::vector<uint8> ExpectedBand(const std::vector<uint8> &base, const char *text, int top) {
    // Pixels left out at each side, row by row: row 0 covers columns 81 to 174, rows 6 and 7 the
    // whole width.
    static const int inset[14] = {81, 49, 30, 17, 8, 3, 0, 0, 3, 8, 17, 30, 49, 81};
    std::vector<uint8> f = base;
    for (int i = 0; i < 14; i++)
      for (int x = inset[i]; x < 256 - inset[i]; x++) {
        uint8 &p = f[(top + i) * 256 + x];
        // Shading keeps the low four bits and replaces the high ones: 0x85 becomes 0xC5.
        p = uint8((p & 0x0F) | 0xC0);
      }
    int len = int(std::strlen(text));
    // Characters are 8 wide, so 4 for each go left of column 128: 8 characters start at 96, 32 at
    // 0. Longer text would start at a negative column and is held at 0 instead.
    ZORV_DrawText(f.data(), len > 32 ? 0 : 128 - 4 * len, top + 3, text, 4);
    return f;
  }
};
}  // namespace

TEST_F(Video, FrameBufferIsAlignedAndStartsGrey) {
  // Freed first, so that the next call really allocates and the grey fill can be seen.
  ZORV_KillVirtualVideo();
  EXPECT_EQ(XBuf, nullptr);
  ASSERT_EQ(ZORV_InitVirtualVideo(), 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(XBuf) % 4, 0u);
  for (int i = 0; i < 65536; i++) ASSERT_EQ(XBuf[i], 0x80) << i;
  uint8 *was = XBuf;
  EXPECT_EQ(ZORV_InitVirtualVideo(), 1);
  EXPECT_EQ(XBuf, was) << "allocated once";
}

TEST_F(Video, MessageBandShadesLines223To236AndCentresText) {
  std::memset(XBuf, 0x85, kFrame);
  std::vector<uint8> base(XBuf, XBuf + kFrame);
  ZORV_DispMessage("Hello %d", 42);
  ZORV_PutImage();
  std::vector<uint8> want = ExpectedBand(base, "Hello 42", 223);
  ASSERT_EQ(std::vector<uint8>(XBuf, XBuf + kFrame), want);
  // Fixed pixels at the band's corners and just outside, which do not depend on ExpectedBand.
  EXPECT_EQ(XBuf[223 * 256 + 81], 0xC5);
  EXPECT_EQ(XBuf[223 * 256 + 80], 0x85);
  EXPECT_EQ(XBuf[223 * 256 + 174], 0xC5);
  EXPECT_EQ(XBuf[223 * 256 + 175], 0x85);
  EXPECT_EQ(XBuf[229 * 256 + 0], 0xC5);
  EXPECT_EQ(XBuf[236 * 256 + 81], 0xC5);
  EXPECT_EQ(XBuf[237 * 256 + 128], 0x85);
  EXPECT_EQ(XBuf[222 * 256 + 128], 0x85);
  // ExpectedBand draws with the same text routine, so blank text would match it too; counting
  // colour 4 in the 64x8 text area proves that letters appear.
  int red = 0;
  for (int y = 226; y <= 233; y++)
    for (int x = 96; x < 160; x++) red += XBuf[y * 256 + x] == 4;
  EXPECT_GT(red, 40);
}

TEST_F(Video, MessageOf32CharactersFillsTheWidth) {
  std::memset(XBuf, 0x85, kFrame);
  ZORV_DispMessage("%s", std::string(32, 'H').c_str());
  // 32 characters are the longest centred text: 128 - 4 * 32 = 0, and the last one starts at 31 *
  // 8 = 248.
  ZORV_PutImage();
  EXPECT_EQ(XBuf[226 * 256 + 0], 4) << "first column of the first H";
  EXPECT_EQ(XBuf[226 * 256 + 248], 4) << "first column of the last H";
}

TEST_F(Video, LongOrHostileMessagesStayInsideTheBuffer) {
  // Text from outside is an argument: format directives in it are shown, not run.
  std::memset(XBuf, 0x85, kFrame);
  std::vector<uint8> base(XBuf, XBuf + kFrame);
  ZORV_DispMessage("%s", "%s%n%x");
  ZORV_PutImage();
  EXPECT_EQ(std::vector<uint8>(XBuf, XBuf + kFrame), ExpectedBand(base, "%s%n%x", 223));

  // Longer than a line: starts at the left edge, cut at the right, nothing outside the band.
  std::string longmsg(5000, 'W');
  std::memset(XBuf, 0x85, kFrame);
  ZORV_DispMessage("%s", longmsg.c_str());
  ZORV_PutImage();
  // 64 characters stand for the 5000: 32 already reach the right edge, and both start at column 0.
  EXPECT_EQ(std::vector<uint8>(XBuf, XBuf + kFrame), ExpectedBand(base, std::string(64, 'W').c_str(), 223));

  // Band partly or wholly above the buffer.
  const int lasts[] = {0, 10, 15, 16, 20};
  for (int last : lasts) {
    FSettings.LastSLine = last;
    std::memset(XBuf, 0x85, 65536);
    ZORV_DispMessage("Clipped");
    ZORV_PutImage();
    for (int i = 240 * 256; i < 65536; i++) ASSERT_EQ(XBuf[i], 0x85) << "below the picture, last line " << last;
    // The band starts 16 lines above the last line. With 15 that is row -1 and the whole band is
    // dropped, not just its top row; with 16 it starts at row 0, and its row 6 is shaded from
    // column 0.
    if (last < 16)
      for (int i = 0; i < kFrame; i++) ASSERT_EQ(XBuf[i], 0x85) << "last line " << last;
    else
      EXPECT_EQ(XBuf[(last - 16 + 6) * 256], 0xC5);
  }
}

TEST_F(Video, TextClipsAtEveryEdge) {
  std::memset(XBuf, 0x80, 65536);
  // Loses its first four columns and three rows, so screen column 1 of row 0 shows column 5 of the
  // glyph's row 3.
  ZORV_DrawText(XBuf, -4, -3, "MMMM", 5);
  ZORV_DrawText(XBuf, 250, 236, "MMMM", 5);
  ZORV_DrawText(XBuf, -1000, 100, "M", 5);
  ZORV_DrawText(XBuf, 300, 100, "M", 5);
  for (int i = 240 * 256; i < 65536; i++) ASSERT_EQ(XBuf[i], 0x80);
  EXPECT_EQ(XBuf[0 * 256 + 1], 5) << "right leg of the first M";
  EXPECT_EQ(XBuf[0 * 256 + 0], 0x80);
  EXPECT_EQ(XBuf[237 * 256 + 255], 5);
  for (int x = 0; x < 8; x++) EXPECT_EQ(XBuf[238 * 256 + x], 0x80) << "nothing wraps into the next line";
  // DrawTextTrans clips at the end of the rows it was given and draws eight rows.
  std::vector<uint8> pic(3 * 20 * 8, 0x80);
  DrawTextTrans(pic.data() + 20 * 8, 20, reinterpret_cast<const uint8 *>("MMMMMM"), 6);
  // Row 3, column 16 of the middle block: two letters fill 16 of the 20 columns, leaving four for
  // the third.
  EXPECT_EQ(pic[20 * 8 + 3 * 20 + 16], 6) << "the third M is cut, not left out";
  for (int i = 0; i < 20 * 8; i++) EXPECT_EQ(pic[i], 0x80);
  for (int i = 2 * 20 * 8; i < 3 * 20 * 8; i++) EXPECT_EQ(pic[i], 0x80);
}

TEST_F(Video, MessageLasts180FramesAndResetHidesIt) {
  ZORV_DispMessage("Short");
  for (int f = 0; f < 180; f++) {
    // PutImage draws into XBuf itself, so without a refill the band of an earlier frame would pass
    // for a new one.
    std::memset(XBuf, 0x85, kFrame);
    ZORV_PutImage();
    ASSERT_EQ(XBuf[229 * 256], 0xC5) << "frame " << f;
  }
  std::memset(XBuf, 0x85, kFrame);
  ZORV_PutImage();
  EXPECT_EQ(XBuf[229 * 256], 0x85);
  // XBuf is still plain 0x85 here, since the PutImage before drew nothing.
  ZORV_DispMessage("Again");
  ZORV_ResetMessages();
  ZORV_PutImage();
  EXPECT_EQ(XBuf[229 * 256], 0x85);
}

TEST_F(Video, SlotRowCellsFramesAndEmptySlots) {
  std::memset(XBuf, 0x85, kFrame);
  // Indexed by slot number: slots 3 and 9 are in use.
  int status[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  ZORV_DrawNumberRow(XBuf, status, 5);
  const int top = 205;  // last line 239
  for (int x = 0; x < 256; x++) {
    EXPECT_EQ(XBuf[(top - 1) * 256 + x], 0x85);
    EXPECT_EQ(XBuf[(top + 13) * 256 + x], 0x85);
  }
  for (int j = 1; j <= 10; j++) {
    // Cells run 1 to 9 and then 0. Each is 21 wide with a step of 22: the first starts at column
    // 18, the tenth at 216 and ends at 236.
    int slot = j % 10, left = 22 * j - 4;
    auto at = [&](int r, int c) { return XBuf[(top + r) * 256 + left + c]; };
    uint8 border = slot == 5 ? 4 : 0;
    EXPECT_EQ(at(0, 0), border) << j;
    EXPECT_EQ(at(12, 20), border) << j;
    EXPECT_EQ(at(6, 0), border) << j;
    EXPECT_EQ(at(6, 20), border) << j;
    // A used slot gets a solid field of colour 3; an empty one only shades the picture, 0x85 to
    // 0xC5.
    EXPECT_EQ(at(1, 1), status[slot] ? 3 : 0xC5) << "field of slot " << slot;
    int digit = 0, shadow = 0;
    // Stays inside the border, because an unselected border has the shadow's colour 0.
    for (int r = 1; r < 12; r++)
      for (int c = 1; c < 20; c++) {
        digit += at(r, c) == 1;
        shadow += at(r, c) == 0;
      }
    EXPECT_GT(digit, 8) << j;
    EXPECT_GT(shadow, 4) << j;
  }
  EXPECT_EQ(XBuf[(top + 6) * 256 + 13], 0x85) << "left of the first cell";
  EXPECT_EQ(XBuf[(top + 6) * 256 + 237], 0x85) << "right of the last cell";
}

TEST_F(Video, SlotRowDigitsDiffer) {
  int status[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // All slots used and -1 matching no slot give equal fields and borders, so only the digits can
  // tell the ten cells apart.
  ZORV_DrawNumberRow(XBuf, status, -1);
  std::set<std::string> cells;
  for (int j = 1; j <= 10; j++) {
    std::string cell;
    for (int r = 0; r < 13; r++)
      for (int c = 0; c < 21; c++) cell += char(XBuf[(205 + r) * 256 + 22 * j - 4 + c]);
    cells.insert(cell);
  }
  EXPECT_EQ(cells.size(), 10u);
}

TEST_F(Video, SlotRowAboveTheBufferDrawsNothing) {
  // The row starts 34 lines above the last line: 33 gives -1 and nothing is drawn, 34 gives row 0.
  const int lasts[] = {20, 33};
  for (int last : lasts) {
    FSettings.LastSLine = last;
    std::memset(XBuf, 0x85, 65536);
    int status[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ZORV_DrawNumberRow(XBuf, status, 1);
    for (int i = 0; i < 65536; i++) ASSERT_EQ(XBuf[i], 0x85);
  }
  FSettings.LastSLine = 34;
  // A null status is accepted. Column 18 is the corner of slot 1, the selected one, hence colour
  // 4.
  ZORV_DrawNumberRow(XBuf, nullptr, 1);
  EXPECT_EQ(XBuf[18], 4);
}

TEST_F(Video, SnapshotEqualsFrameBufferAndPalette) {
  FSettings.FirstSLine = 8;
  FSettings.LastSLine = 231;
  FillPattern();
  std::vector<uint8> frame(XBuf, XBuf + kFrame);
  fs::path out = dir / "shot.png";
  ASSERT_EQ(ZORV_SaveSnapshotAs(out.c_str()), 1);
  EXPECT_FALSE(fs::exists(dir / "shot.png.tmp"));
  Png p = Decode(testhost::ReadFile(out));
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
  EXPECT_EQ(p.width, 256u);
  EXPECT_EQ(p.height, 224u);
  // The rest of the header: 8 bits a pixel, palette colour, standard compression and filtering, no
  // interlacing.
  EXPECT_EQ(std::vector<uint8>(p.ihdr.begin() + 8, p.ihdr.end()), (std::vector<uint8>{8, 3, 0, 0, 0}));
  ASSERT_EQ(p.plte.size(), 768u);
  for (int i = 0; i < 256; i++) {
    ASSERT_EQ(p.plte[i * 3], testhost::palette[i][0]);
    ASSERT_EQ(p.plte[i * 3 + 1], testhost::palette[i][1]);
    ASSERT_EQ(p.plte[i * 3 + 2], testhost::palette[i][2]);
  }
  for (int y = 0; y < 224; y++) {
    ASSERT_EQ(p.pixels[y * 257], 0) << "filter of line " << y;
    ASSERT_EQ(0, std::memcmp(&p.pixels[y * 257 + 1], &frame[(8 + y) * 256], 256)) << "line " << y;
  }
}

TEST_F(Video, SnapshotExcludesOverlays) {
  ZORVGameInfo = &game;
  FillPattern();
  std::vector<uint8> frame(XBuf, XBuf + kFrame);
  ZORV_DispMessage("Showing");
  ZORV_PutImage();
  // Takes the drawn band out again. The message is still running, so the PutImage inside
  // TakeSnapshot draws it once more, and the file must not contain it.
  std::memcpy(XBuf, frame.data(), kFrame);
  int n = TakeSnapshot();
  ASSERT_GE(n, 0);
  EXPECT_NE(std::vector<uint8>(XBuf, XBuf + kFrame), frame) << "the message was drawn";
  Png p = Decode(testhost::ReadFile(Snap(n)));
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.height, 240u);
  for (int y = 0; y < 240; y++) ASSERT_EQ(0, std::memcmp(&p.pixels[y * 257 + 1], &frame[y * 256], 256)) << y;
}

TEST_F(Video, SnapshotNumbersContinueAndSkipTakenNames) {
  // The number is read from the file, so the test does not rely on where the count starts.
  int first = TakeSnapshot();
  ASSERT_GE(first, 0);
  EXPECT_TRUE(fs::exists(Snap(first)));
  // The result is shown from the next frame on.
  std::memset(XBuf, 0x85, kFrame);
  std::vector<uint8> base(XBuf, XBuf + kFrame);
  ZORV_PutImage();
  std::string msg = "Screen snapshot " + std::to_string(first) + " saved.";
  EXPECT_EQ(std::vector<uint8>(XBuf, XBuf + kFrame), ExpectedBand(base, msg.c_str(), 223));

  // Empty files occupy the next two numbers; the saver must pass over both without writing to
  // them.
  FILE *fp = std::fopen(Snap(first + 1).c_str(), "wb");
  ASSERT_TRUE(fp);
  std::fclose(fp);
  fp = std::fopen(Snap(first + 2).c_str(), "wb");
  ASSERT_TRUE(fp);
  std::fclose(fp);
  EXPECT_EQ(TakeSnapshot(), first + 3);
  EXPECT_EQ(fs::file_size(Snap(first + 1)), 0u) << "a taken name is left alone";
  // Earlier numbers freed meanwhile are not gone back to.
  fs::remove(Snap(first));
  fs::remove(Snap(first + 1));
  EXPECT_EQ(TakeSnapshot(), first + 4);
}

TEST_F(Video, SnapshotNamedAfterGame) {
  FSettings.SnapName = 1;
  GetFileBase("/roms/Some Game.nes");
  ZORVI_SaveSnapshot();
  ZORV_PutImage();
  bool found = false;
  for (auto &e : fs::directory_iterator(dir / "snaps"))
    found |= e.path().filename().string().rfind("Some Game-", 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(Video, SnapshotFailureIsReportedAndLeavesNoFile) {
  // No snapshot folder.
  fs::remove_all(dir / "snaps");
  std::memset(XBuf, 0x85, kFrame);
  std::vector<uint8> base(XBuf, XBuf + kFrame);
  ZORVI_SaveSnapshot();
  ZORV_PutImage();
  // The first call fails to save and queues the message, the second shows it.
  ZORV_PutImage();
  EXPECT_EQ(std::vector<uint8>(XBuf, XBuf + kFrame), ExpectedBand(base, "Error saving screen snapshot.", 223));
  EXPECT_FALSE(fs::exists(dir / "snaps"));

  // The disk fills up while the picture is written (noise does not compress).
  uint32 seed = 12345;
  for (int i = 0; i < kFrame; i++) {
    // A fixed seed gives the same noise on each run; the product wraps at 32 bits and the top byte
    // is used.
    seed = seed * 1103515245u + 12345u;
    XBuf[i] = uint8(seed >> 24);
  }
  fs::path out = dir / "full.png";
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the file size limit raises SIGXFSZ, which would end the test program; ignored, the
  // write fails with an error instead.
  void (*oldsig)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without special rights.
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int ok = ZORV_SaveSnapshotAs(out.c_str());
  // Limit and signal are restored before the checks, whose own output could otherwise hit the
  // limit.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldsig);
  EXPECT_EQ(ok, 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(dir / "full.png.tmp"));

  // The final name cannot be taken.
  fs::create_directories(dir / "taken.png");
  EXPECT_EQ(ZORV_SaveSnapshotAs((dir / "taken.png").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir / "taken.png"));
  EXPECT_FALSE(fs::exists(dir / "taken.png.tmp"));

  // Drawn lines that are not a picture.
  FSettings.FirstSLine = 100;
  FSettings.LastSLine = 50;
  EXPECT_EQ(ZORV_SaveSnapshotAs((dir / "bad.png").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "bad.png"));
}
