// The iNES loader through ZORVI_LoadGame: header cleaning and rounding, the information block,
// header corrections, input presets, trainers, and hostile files.
#include <gtest/gtest.h>
#include <dirent.h>
#include <zlib.h>
#include <cstring>
#include <string>
#include <vector>
#include "boards/boardbench.h"
#include "bus.h"
#include "cart.h"
#include "driver.h"
#include "general.h"
#include "git.h"
#include "ines.h"
#include "memory.h"
#include "ppu.h"
#include "testhost.h"
#include "x6502.h"
#include "zorv.h"

using boardbench::Rom;

namespace {

// CRC-32 (the zlib polynomial) of the test's own, to forge images with a chosen CRC.
uint32 CrcTable(uint32 i) {
  // Computes one table entry on demand instead of keeping 256 of them. The low bit decides whether
  // the reflected polynomial is folded in after each shift, so an index of 0 gives 0.
  for (int k = 0; k < 8; k++) i = (i & 1) ? (i >> 1) ^ 0xEDB88320u : i >> 1;
  return i;
}

// Replaces the last 4 bytes of the image so that the CRC of its ROM data (everything after the
// header and trainer) becomes `target`.
std::vector<uint8> WithCRC(std::vector<uint8> img, uint32 target) {
  // Bit 2 of byte 6 says a 512-byte trainer follows the header, so the CRC starts at 16 or at 528.
  const size_t start = 16 + ((img[6] & 4) ? 512 : 0);
  // The usual starting value of all ones. The loop stops four bytes early, so reg is the state in
  // which the forged bytes will be met.
  uint32 reg = 0xFFFFFFFFu;
  for (size_t x = start; x < img.size() - 4; x++) reg = (reg >> 8) ^ CrcTable((reg ^ img[x]) & 0xFF);
  // A finished CRC-32 is the inverted register, so the inversion is undone to get the state needed
  // after the last byte.
  uint32 r = ~target;
  // Runs the CRC backwards over four bytes. A forward step shifts zeros into the top byte before
  // the XOR, so the top byte of the state comes from the table entry alone and identifies its
  // index. The 256 entries have different top bytes, which is why the search ends at a single
  // match.
  for (int k = 0; k < 4; k++) {
    uint32 x = 0;
    while ((CrcTable(x) >> 24) != (r >> 24)) x++;
    // Takes the entry out again, moves the rest back up, and puts the index where the forward step
    // had consumed it.
    r = ((r ^ CrcTable(x)) << 8) | x;
  }
  // r is now the state that four zero bytes would turn into the wanted one. XOR with the real
  // state gives the bytes that bridge the two.
  const uint32 v = r ^ reg;
  // Lowest byte first, because the forward CRC consumes the low byte of its register first.
  for (int k = 0; k < 4; k++) img[img.size() - 4 + k] = static_cast<uint8>(v >> (8 * k));
  return img;
}

// Files in the bench folder whose name starts with `base` and ends in ".sav".
int SaveFilesOf(const std::string &base) {
  int n = 0;
  DIR *d = opendir(boardbench::TempFolder().c_str());
  // A folder that cannot be opened counts as holding no save files.
  if (!d) return 0;
  while (dirent *e = readdir(d)) {
    std::string f = e->d_name;
    // The length test comes before substr because size() - 4 would wrap around for a shorter name
    // and substr would throw. A file called just ".sav" is not counted.
    if (f.rfind(base, 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".sav") n++;
  }
  closedir(d);
  return n;
}

// Fixture for tests that load images. TearDown closes the game even when a failed ASSERT leaves
// the test early, so the next test does not start with a cartridge still loaded.
class INES : public ::testing::Test {
 protected:
  void SetUp() override { testhost::Clear(); }
  void TearDown() override { boardbench::Close(); }

  // Writes the image to the bench folder, then loads it as a file; the result is the loader's
  // verdict. The name matters only where a test looks for files derived from it.
  bool LoadBytes(const std::vector<uint8> &bytes, const char *name = "ines_test.nes") {
    path = boardbench::WriteFile(name, bytes);
    // Cleared right before the load, so that errors[0] and the error counts in the tests belong to
    // this load and not to an earlier one.
    testhost::Clear();
    return boardbench::LoadFile(path);
  }
  // The file written last, kept because the loading message and the damage errors must quote it.
  std::string path;
};

TEST_F(INES, InformationBlock) {
  // The four values are mapper, PRG count, CHR count and flags. Flag 1 is vertical mirroring, 2
  // the battery and 4 the trainer, and each shows up as a line of the block below.
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({0, 1, 1, 1 | 2 | 4})));
  const std::string block =
      " PRG ROM:    1 x 16KiB\n"
      " CHR ROM:    1 x  8KiB\n"
      " ROM CRC32:  0x9c46a715\n"
      " ROM MD5:  0x60f8f888c9900066fc5771d383867c34\n"
      " Mapper:  0\n"
      " Mirroring: Vertical\n"
      " Battery-backed.\n"
      " Trained.\n"
      "\n";
  // Takes everything before the block. If the block were absent, find would give npos, the whole
  // text would be compared, and the check would still fail.
  EXPECT_EQ(testhost::messages.substr(0, testhost::messages.find(" PRG")),
            "Loading " + path + "...\n\n");
  // Searching for the opening's end together with the block proves that nothing is printed between
  // them.
  EXPECT_NE(testhost::messages.find("...\n\n" + block), std::string::npos) << testhost::messages;
  EXPECT_EQ(iNESCart.CRC32, 0x9c46a715u);
  // The printed digest begins with 60 and ends with 34, so bytes 0 and 15 pin down the order in
  // which it is stored.
  EXPECT_EQ(ZORVGameInfo->MD5[0], 0x60);
  EXPECT_EQ(ZORVGameInfo->MD5[15], 0x34);
  EXPECT_EQ(std::memcmp(ZORVGameInfo->MD5, iNESCart.MD5, 16), 0);
  EXPECT_EQ(iNESCart.battery, 1);
  EXPECT_EQ(iNESCart.mirror, 1);
  EXPECT_TRUE(testhost::errors.empty());
}

TEST_F(INES, FourScreenAndMapperTextAndBigCounts) {
  // A PRG count byte of 0 stands for 256 banks. The mapper number needs both header nibbles, 7
  // from byte 6 and F from byte 7.
  std::vector<uint8> img = boardbench::MakeImage({0xF7, 0, 1, 8});  // 256 x 16 KiB, mapper 247
  ASSERT_TRUE(LoadBytes(img));
  EXPECT_NE(testhost::messages.find(" PRG ROM:  256 x 16KiB\n"), std::string::npos);
  EXPECT_NE(testhost::messages.find(" Mapper:  247\n Mirroring: None(Four-screen)\n"),
            std::string::npos);
  // The load itself succeeds although no board exists; the missing mapper is only reported. ASSERT
  // guards the index on the next line.
  ASSERT_EQ(testhost::errors.size(), 1u);
  EXPECT_EQ(testhost::errors[0], "iNES mapper #247 is not supported at all.");
  EXPECT_EQ(ROM_size, 256u);
  // 256 banks of 16 KiB are 512 of 8 KiB, so the last two are 510 and 511. The view gives their
  // low bytes, 254 and 255. Four different name tables confirm four-screen.
  EXPECT_EQ(boardbench::View(), "P:0,0,1,254,255 C:0,1,2,3,4,5,6,7 N:0123");
}

// A mapper without a board: the older boards' power-on with default banks, the error at every
// power-on, and the generic restore of the recorded banks.
TEST_F(INES, OlderBoardFallback) {
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({100, 4, 2, 0})));
  // Four 16 KiB banks make 8 KiB banks 0 to 7. By default the first two and the last two are
  // mapped.
  EXPECT_EQ(boardbench::View(), "P:0,0,1,6,7 C:0,1,2,3,4,5,6,7 N:0011");
  // The load has already powered the board once, so this second power-on must bring the error
  // count to two.
  PowerNES();
  ASSERT_EQ(testhost::errors.size(), 2u);
  EXPECT_EQ(testhost::errors[1], "iNES mapper #100 is not supported at all.");
  const uint8 prg[4] = {5, 4, 3, 2};
  // The recorded banks are overwritten directly, as if a state had been loaded, with values that
  // differ from the defaults in every slot.
  std::memcpy(iNESPRGBankList, prg, 4);
  for (int x = 0; x < 8; x++) iNESCHRBankList[x] = static_cast<uint16>(15 - x);
  // Checked before the call, so that the views compared below come from the generic restore and
  // not from some board's own.
  ASSERT_EQ(GameStateRestore, iNESStateRestore);
  GameStateRestore(0);
  EXPECT_EQ(boardbench::View(), "P:0,5,4,3,2 C:15,14,13,12,11,10,9,8 N:0011");
}

// The size check holds for a compressed file too: sizes are those of the data inside.
TEST_F(INES, GzipImage) {
  std::vector<uint8> img = boardbench::MakeImage({2, 4, 0, 0});
  const std::string gz = boardbench::TempFolder() + "packed.nes.gz";
  // First the whole image, then the same one a byte short. Both files are valid gzip, so only the
  // unpacked length can tell them apart.
  for (size_t keep : {img.size(), img.size() - 1}) {
    gzFile g = gzopen(gz.c_str(), "wb");
    ASSERT_NE(g, nullptr);
    gzwrite(g, img.data(), static_cast<unsigned>(keep));
    gzclose(g);
    // This test calls LoadFile directly, so it has to clear the recorded messages itself.
    testhost::Clear();
    EXPECT_EQ(boardbench::LoadFile(gz), keep == img.size()) << keep;
    if (keep == img.size()) {
      // With a CHR count of 0 the pattern banks are RAM, shown as r0 to r7.
      EXPECT_EQ(boardbench::View(), "P:-,0,1,6,7 C:r0,r1,r2,r3,r4,r5,r6,r7 N:0011");
    } else {
      ASSERT_FALSE(testhost::errors.empty());
      EXPECT_NE(testhost::errors[0].find("is damaged"), std::string::npos);
    }
    boardbench::Close();
  }
}

// Header cleaning, mapper number, rounding: what the loader makes of header bytes 4-15.
TEST_F(INES, HeaderCleaningAndRounding) {
  struct Row {
    const char *what;
    uint8 prg, chr, b6, b7;
    const char *tail;  // bytes 8-15 (b7 is byte 7), as text where it is ripper text
    int mapper;
    uint32 romsize, vromsize;
  };
  // Byte 6 gives the low nibble of the mapper and byte 7 the high one: 0x20 and 0x40 make 0x42. A
  // ripper's 'D' is 0x44 and would also make 0x42, so the expected 0x02 shows that byte 7 was
  // wiped. Text that starts only at byte 10 leaves byte 7 alone.
  const Row rows[] = {
      {"plain", 2, 1, 0x20, 0x40, "", 0x42, 2, 1},
      {"DiskDude and one more byte", 2, 1, 0x20, 'D', "iskDude!", 0x02, 2, 1},
      {"demiforce", 2, 1, 0x20, 'd', "emiforce", 0x02, 2, 1},
      {"Ni03 after Dis", 2, 1, 0x20, 'D', "isNi03", 0x02, 2, 1},
      {"Ni03 keeps byte 7", 2, 1, 0x20, 0x40, "\x01\x02Ni03xy", 0x42, 2, 1},
      {"PRG 3 rounds to 4", 3, 1, 0x00, 0x00, "", 0, 4, 1},
      {"CHR 3 rounds to 4", 2, 3, 0x00, 0x00, "", 0, 2, 4},
      {"CHR 0 stays 0", 2, 0, 0x00, 0x00, "", 0, 2, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // The image is sized by the unrounded counts, then its header bytes are overwritten in place,
    // so the ROM data stays the same whatever the text.
    std::vector<uint8> img = boardbench::MakeImage({0, r.prg, r.chr, 0});
    img[6] = r.b6;
    img[7] = r.b7;
    // Pads with zeros past the end of the text. A tail cannot contain a zero byte itself, since
    // strlen would end there.
    for (size_t x = 0; x < 8; x++) img[8 + x] = x < std::strlen(r.tail) ? r.tail[x] : 0;
    ASSERT_TRUE(LoadBytes(img));
    EXPECT_EQ(MapperNo, r.mapper);
    EXPECT_EQ(ROM_size, r.romsize);
    EXPECT_EQ(VROM_size, r.vromsize);
    // Banks added by rounding read 0xFF; CHR data starts right after the header's PRG count.
    EXPECT_EQ(ROM[r.romsize * 0x4000 - 1], r.romsize == r.prg ? r.prg * 2 - 1 : 0xFF);
    // Without CHR ROM there is nothing to index, and the subtraction below would give -1.
    if (r.chr) {
      // With 3 PRG banks rounded to 4, a loader that read four from the file would swallow the CHR
      // data, and this byte would not be 0.
      EXPECT_EQ(VROM[0], 0);
      // Each 1 KiB of CHR is filled with its own number. For 3 banks the last real byte, at
      // 0x5FFF, is 23, while the rounded end at 0x7FFF reads 0xFF.
      EXPECT_EQ(VROM[r.chr * 0x2000 - 1], r.chr * 8 - 1);
      EXPECT_EQ(VROM[r.vromsize * 0x2000 - 1], r.vromsize == r.chr ? r.chr * 8 - 1 : 0xFF);
    }
    boardbench::Close();
  }
}

TEST_F(INES, DigestCoversRoundedBanks) {
  // The header gives three PRG banks. The information block must report the rounded four, while
  // the single CHR bank is already a power of two.
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({0, 3, 1, 0})));
  EXPECT_EQ(iNESCart.CRC32, 0xa517c9b4u);
  EXPECT_NE(testhost::messages.find(" ROM MD5:  0xf5e00081df30a30017193206a6d41b54\n"),
            std::string::npos);
  EXPECT_NE(testhost::messages.find(" PRG ROM:    4 x 16KiB\n CHR ROM:    1 x  8KiB\n"),
            std::string::npos);
}

// Header corrections and input presets keyed on the CRC, seen through the whole load.
TEST_F(INES, CorrectionsAndPresetsByCRC) {
  // One-screen wired on the board: setmirror cannot change it.
  ASSERT_TRUE(LoadBytes(WithCRC(boardbench::MakeImage({32, 2, 1, 0}), 0x243A8735)));
  EXPECT_EQ(iNESMirroring, 20);
  EXPECT_EQ(iNESCart.mirror, 20);
  // The hard flag is what makes the following setmirror call have no effect: all four name tables
  // must stay on the first 1 KiB page.
  EXPECT_EQ(mirrorhard, 1);
  setmirror(MI_V);
  for (int s = 0; s < 4; s++) EXPECT_EQ(vnapage[s], NTARAM);
  EXPECT_EQ(testhost::messages.find("incorrect"), std::string::npos) << "one-screen: not noted";
  boardbench::Close();

  // Wired vertical, noted.
  ASSERT_TRUE(LoadBytes(WithCRC(boardbench::MakeImage({4, 2, 1, 0}), 0xA5E6BAF9)));
  EXPECT_EQ(iNESMirroring, 5);
  EXPECT_EQ(mirrorhard, 1);
  // The second name table lies on the second page. With the header's horizontal mirroring it would
  // share the first page with table 0.
  EXPECT_EQ(vnapage[1], NTARAM + 0x400);
  EXPECT_NE(testhost::messages.find(
                "The iNES header contains incorrect information.  For now, the information will "
                "be corrected in RAM.  Mirroring should be set to \"Vertical\".  \n"),
            std::string::npos);
  boardbench::Close();

  // Dropping the CHR ROM: the board gets CHR RAM and nothing is freed twice at close.
  ASSERT_TRUE(LoadBytes(WithCRC(boardbench::MakeImage({51, 2, 1, 8}), 0xA912B064)));
  EXPECT_EQ(MapperNo, 51);
  // The header promised one CHR bank and the file holds it, so the loader has to let go of data it
  // was told to expect.
  EXPECT_EQ(VROM_size, 0u);
  EXPECT_EQ(iNESCart.mirror, 0);  // the header's; board 51 then sets its own at power
  EXPECT_NE(testhost::messages.find("This game should not have any CHR ROM.  \n"),
            std::string::npos);
  boardbench::Close();

  // Input presets.
  ASSERT_TRUE(LoadBytes(WithCRC(boardbench::MakeImage({0, 2, 1, 0}), 0x3A1694F9)));
  // The images here have the same header and size and differ only in their last four bytes, so the
  // CRC alone selects the preset.
  EXPECT_EQ(ZORVGameInfo->input[0], 1);
  EXPECT_EQ(ZORVGameInfo->input[1], 1);
  EXPECT_EQ(ZORVGameInfo->inputfc, 3);
  boardbench::Close();
  ASSERT_TRUE(LoadBytes(WithCRC(boardbench::MakeImage({0, 2, 1, 0}), 0xE9A7FE9E)));
  // A preset may leave a port alone: -1 on the first port, while the second gets a device.
  EXPECT_EQ(ZORVGameInfo->input[0], -1);
  EXPECT_EQ(ZORVGameInfo->input[1], 6);
  EXPECT_EQ(ZORVGameInfo->inputfc, 0);
  boardbench::Close();
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({0, 2, 1, 0})));
  EXPECT_EQ(ZORVGameInfo->input[1], -1) << "no preset: the user's choice stands";
}

TEST_F(INES, Board24NeverFourScreen) {
  // Flag 8 asks for four-screen, which this board must not get. It falls back to horizontal, and
  // the view's last four characters confirm that in the mapped name tables.
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({24, 2, 1, 8})));
  EXPECT_EQ(iNESMirroring, 0);
  EXPECT_EQ(boardbench::View().substr(boardbench::View().size() - 4), "0011");
  EXPECT_NE(testhost::messages.find("Mirroring should be set to \"Horizontal\".  \n"),
            std::string::npos);
  EXPECT_TRUE(testhost::errors.empty()) << "the VRC6 board runs it";
}

// CheckHInfo on its own, keyed by CRC and by MD5 bytes 8-15.
TEST_F(INES, CheckHInfoTable) {
  // The fields up to chr are the state before the call; those starting with e are the state
  // expected afterwards.
  struct Row {
    const char *what;
    uint32 crc;
    uint64 md5tail;
    int mapper;
    uint8 mirroring;
    uint8 rom_type;
    bool chr;
    int emapper;
    uint8 emirroring;
    bool echr;
    uint8 erom_type;
    const char *note;   // text after the fixed opening, "" for no line
    const char *error;  // "" for none
  };
  // Mirroring 0 is horizontal, 1 vertical and 2 four-screen. In the battery row ROM_type goes from
  // 0x10 to 0x12: bit 1 is set and the mapper nibble above it survives.
  const Row rows[] = {
      {"drop CHR, set mapper, not four-screen", 0xA912B064, 0, 0, 2, 0, true, 51, 0, false, 0,
       "The mapper number should be set to 51.  Mirroring should be set to \"Horizontal\".  "
       "This game should not have any CHR ROM.  ",
       ""},
      {"one row without CHR", 0xA912B064, 0, 0, 0, 0, false, 51, 0, false, 0,
       "The mapper number should be set to 51.  ", ""},
      {"four-screen wanted", 0xBA51AC6F, 0, 78, 0, 0, true, 78, 2, true, 0,
       "Mirroring should be set to \"Four-screen\".  ", ""},
      {"mapper kept, vertical", 0xCFB224E6, 0, 7, 0, 0, true, 7, 1, true, 0,
       "Mirroring should be set to \"Vertical\".  ", ""},
      {"already right", 0x9CBADC25, 0, 5, 1, 0, true, 5, 1, true, 0, "", ""},
      {"board 26 loses four-screen", 0, 0, 26, 2, 0, true, 26, 0, true, 0,
       "Mirroring should be set to \"Horizontal\".  ", ""},
      {"board 99 gets four-screen silently", 0, 0, 99, 0, 0, true, 99, 2, true, 0, "", ""},
      {"forced battery", 0, 0x498C10DC463CFE95ull, 1, 0, 0x10, true, 1, 0, true, 0x12,
       "The battery-backed bit should be set.  ", ""},
      {"battery already set", 0, 0x498C10DC463CFE95ull, 1, 0, 0x12, true, 1, 0, true, 0x12, "",
       ""},
      {"bad dump", 0, 0x3716C4BEBF885344ull, 0, 1, 0, true, 0, 1, true, 0, "",
       "The copy game you have loaded, \"Super Mario Bros.\", is bad, and will not work properly "
       "on Zorvane."},
  };
  const std::string opening =
      "The iNES header contains incorrect information.  For now, the information will be "
      "corrected in RAM.  ";
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    testhost::Clear();
    // CheckHInfo works on globals, so each row sets them by hand without loading a file. Clearing
    // the cart first keeps one row's digest out of the next.
    std::memset(&iNESCart, 0, sizeof iNESCart);
    // The constant is written in digest order: its top byte goes to MD5[8], so 0x498C... stores
    // 0x49 there and 0x8C in MD5[9].
    for (int x = 0; x < 8; x++) iNESCart.MD5[8 + x] = static_cast<uint8>(r.md5tail >> (56 - 8 * x));
    iNESGameCRC32 = r.crc;
    MapperNo = r.mapper;
    iNESMirroring = r.mirroring;
    head.ROM_type = r.rom_type;
    VROM_size = r.chr ? 1 : 0;
    // Comes from the emulator's own allocator because CheckHInfo may free it when it drops the CHR
    // ROM.
    VROM = r.chr ? static_cast<uint8 *>(ZORV_malloc(0x2000)) : nullptr;
    CheckHInfo();
    EXPECT_EQ(MapperNo, r.emapper);
    EXPECT_EQ(iNESMirroring, r.emirroring);
    EXPECT_EQ(VROM_size != 0, r.echr);
    EXPECT_EQ(VROM != nullptr, r.echr) << "a freed CHR buffer is forgotten";
    EXPECT_EQ(head.ROM_type, r.erom_type);
    // Without a correction there must be no output at all, not even the fixed opening.
    EXPECT_EQ(testhost::messages, *r.note ? opening + r.note + "\n" : "");
    if (*r.error) {
      ASSERT_EQ(testhost::errors.size(), 1u);
      EXPECT_EQ(testhost::errors[0], r.error);
    } else {
      EXPECT_TRUE(testhost::errors.empty());
    }
    // Frees what CheckHInfo kept. The pointer and size are then reset so that neither the next row
    // nor the close in TearDown meets a freed buffer.
    if (VROM) ZORV_free(VROM);
    VROM = nullptr;
    VROM_size = 0;
  }
}

// A trainer is written to $7000 at power; a board without RAM there reads it from a handler.
TEST_F(INES, Trainer) {
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({0, 2, 1, 4})));
  EXPECT_EQ(boardbench::View(), "P:-,0,1,2,3 C:0,1,2,3,4,5,6,7 N:0011");
  // The trainer's bytes count up and wrap at 256. The offsets sample its start, the middle of a
  // page and its last byte, 0x1FF, which reads 0xFF.
  for (uint32 x : {0u, 1u, 0x80u, 0x1FFu}) EXPECT_EQ(ARead[0x7000 + x](0x7000 + x), x & 0xFF);
  boardbench::Close();

  // The older boards' work RAM holds it.
  ASSERT_TRUE(LoadBytes(boardbench::MakeImage({9, 2, 1, 4})));
  EXPECT_EQ(ARead[0x7000], AWRAM);
  // This RAM begins at $6000, so $7000 is offset 0x1000. Offset 0x1200 is the first byte after the
  // 512 of the trainer.
  for (uint32 x : {0u, 1u, 0x80u, 0x1FFu}) EXPECT_EQ(BoardWRAM[0x1000 + x], x & 0xFF);
  EXPECT_EQ(BoardWRAM[0x1200], 0);
}

// Files that are not what their header says: a clear error, no game, nothing written.
TEST_F(INES, HostileFiles) {
  // Complete file of 16 + 512 + 0x8000 + 0x2000 = 41488 bytes. The battery flag makes it a game
  // with something to save, which gives the check for save files its meaning.
  std::vector<uint8> good = boardbench::MakeImage({0, 2, 1, 2 | 4});
  struct Row {
    const char *what;
    std::vector<uint8> bytes;
    const char *error;  // first error; the core adds its own after it
  };
  auto cut = [&](size_t n) { return std::vector<uint8>(good.begin(), good.begin() + n); };
  // Changes one header byte but not the length, so the header then claims more data than the file
  // holds: a CHR count of 255 asks for 255 times 8 KiB where 8 KiB are present.
  auto patched = [&](int at, uint8 v) {
    std::vector<uint8> b = good;
    b[at] = v;
    return b;
  };
  // Named rather than written into the rows, because they keep only a pointer to its text and it
  // must outlive them.
  const std::string damaged = "is damaged: it ends before the ROM data its header gives.";
  const Row rows[] = {
      {"empty file", {}, nullptr},
      {"not iNES", std::vector<uint8>(64, 'x'), nullptr},
      {"magic only", cut(4), "header is cut short"},
      {"header cut short", cut(10), "header is cut short"},
      {"inside the trainer", cut(16 + 100), damaged.c_str()},
      {"inside the PRG", cut(16 + 512 + 0x4000), damaged.c_str()},
      {"one byte short", cut(good.size() - 1), damaged.c_str()},
      {"CHR count 255", patched(5, 255), damaged.c_str()},
      {"PRG count 0 means 256 banks", patched(4, 0), damaged.c_str()},
      {"PRG count 255", patched(4, 255), damaged.c_str()},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // Points save files at the folder that SaveFilesOf searches; one written elsewhere would go
    // unnoticed.
    ZORVI_SetDirOverride(ZORVIOD_NV, const_cast<char *>(boardbench::TempFolder().c_str()));
    EXPECT_FALSE(LoadBytes(r.bytes, "hostile.nes"));
    EXPECT_EQ(ZORVGameInfo, nullptr);
    // Stops here when nothing was reported, since reading the first or last element of an empty
    // vector is undefined.
    ASSERT_FALSE(testhost::errors.empty());
    if (r.error) {
      EXPECT_NE(testhost::errors[0].find(r.error), std::string::npos) << testhost::errors[0];
      EXPECT_NE(testhost::errors[0].find(path), std::string::npos) << "names the file";
    }
    EXPECT_EQ(testhost::errors.back(), "An error occurred while loading the file.");
    // The failure may come after some buffers were allocated, so none of the three pointers may
    // still be set.
    EXPECT_EQ(ROM, nullptr);
    EXPECT_EQ(VROM, nullptr);
    EXPECT_EQ(trainerpoo, nullptr);
    // Closing comes before the count, so a save file written at close would be found too.
    boardbench::Close();
    EXPECT_EQ(SaveFilesOf("hostile"), 0) << "nothing written";
  }
  ZORVI_SetDirOverride(ZORVIOD_NV, nullptr);
  // The exact size loads.
  EXPECT_TRUE(LoadBytes(good));
}

}  // namespace

namespace {

struct LogLine {
  uint16 pc;
  uint8 a, x, y, p, s;
};

// Lines without a program counter or a full set of registers are skipped. A log that cannot be
// opened gives an empty list, which the caller's size check catches.
std::vector<LogLine> ReadNestestLog(const std::string &path) {
  std::vector<LogLine> lines;
  FILE *fp = std::fopen(path.c_str(), "r");
  if (!fp) return lines;
  char buf[256];
  while (std::fgets(buf, sizeof buf, fp)) {
    LogLine l;
    unsigned pc, a, x, y, p, s;
    // The disassembly in front of the registers varies, so the scan restarts at "A:". The null
    // test in the condition below runs before r is used.
    const char *r = std::strstr(buf, "A:");
    if (std::sscanf(buf, "%4x", &pc) != 1 || !r ||
        std::sscanf(r, "A:%2x X:%2x Y:%2x P:%2x SP:%2x", &a, &x, &y, &p, &s) != 5)
      continue;
    l = {uint16(pc), uint8(a), uint8(x), uint8(y), uint8(p), uint8(s)};
    lines.push_back(l);
  }
  std::fclose(fp);
  return lines;
}

// nestest through the whole load path (NROM, 16 KiB at $8000 and $C000), run in its automatic
// mode from $C000 instruction by instruction against its reference log (P compared without the
// B and unused bits, which are no flags of the processor).
TEST(INESNestest, RunsThroughTheLoader) {
  ZORV_REQUIRE_TESTROMS();
  const std::string dir = testhost::TestRomDir() + "/nestest/";
  // The raw file is read separately from the loader, to have something independent to compare the
  // mapped memory with.
  std::vector<uint8> file;
  {
    FILE *fp = std::fopen((dir + "nestest.nes").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    int c;
    while ((c = std::fgetc(fp)) != EOF) file.push_back(uint8(c));
    std::fclose(fp);
  }
  const std::vector<LogLine> log = ReadNestestLog(dir + "nestest.log");
  // An empty or half-read log would let the comparison loop pass without proving much.
  ASSERT_EQ(log.size(), 8991u);

  ASSERT_TRUE(boardbench::LoadFile(dir + "nestest.nes"));
  EXPECT_EQ(MapperNo, 0);
  // Header, one PRG bank and one CHR bank without a trainer, so PRG data starts at offset 16.
  // Checked before the loop indexes the file.
  ASSERT_EQ(file.size(), 16u + 0x4000 + 0x2000);
  for (uint32 x = 0; x < 0x4000; x++) {
    ASSERT_EQ(ARead[0x8000 + x](0x8000 + x), file[16 + x]) << std::hex << 0x8000 + x;
    ASSERT_EQ(ARead[0xC000 + x](0xC000 + x), file[16 + x]) << std::hex << 0xC000 + x;
  }

  // Replaces the state left by power-on with the one the log starts from: no interrupt pending,
  // and $C000 instead of the reset vector.
  X.IRQlow = 0;
  X.PC = 0xC000;
  X.S = 0xFD;
  X.P = X.mooPI = 0x24;
  for (size_t i = 0; i < log.size(); i++) {
    const LogLine &l = log[i];
    // The log holds the registers before each instruction, so they are compared first and the
    // instruction runs afterwards. OR with 0x30 sets the two ignored bits on both sides, so 0x24
    // and 0x34 count as equal.
    const bool same = X.PC == l.pc && X.A == l.a && X.X == l.x && X.Y == l.y &&
                      (X.P | 0x30) == (l.p | 0x30) && X.S == l.s;
    ASSERT_TRUE(same) << "instruction " << i + 1 << std::hex << ": PC " << X.PC << " want "
                      << l.pc << ", A " << int(X.A) << "/" << int(l.a) << ", X " << int(X.X)
                      << "/" << int(l.x) << ", Y " << int(X.Y) << "/" << int(l.y) << ", P "
                      << int(X.P) << "/" << int(l.p) << ", S " << int(X.S) << "/" << int(l.s);
    // A budget of one cycle lets the processor start a single instruction, keeping each pass in
    // step with one log line.
    X.count = 1;
    X6502_Run(0);
  }
  // The ROM leaves its own error codes at $02 and $03, where 0 means that no test failed.
  EXPECT_EQ(RAM[2], 0) << "official opcodes";
  EXPECT_EQ(RAM[3], 0) << "unofficial opcodes";
  boardbench::Close();
}

}  // namespace
