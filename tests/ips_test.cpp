/*
 * Checks what an IPS patch does to a game image, both through ZORV_fopen, given the game and the
 * patch as files, and by calling ApplyIPS on a copy in memory. The direct route lets a test look
 * at the image's size and make allocations fail. Results are judged by the bytes and mostly also
 * by the exact log text that testhost gathers, so each case that compares the log clears it first.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "file.h"
#include "gamefiles.h"
#include "ips.h"
#include "memory.h"
#include "tempdir.h"
#include "testhost.h"

using testhost::IpsPatch;
using testhost::Pattern;
using testhost::SameBytes;

namespace {
// Logged before the patch's magic is checked, so it is expected even for a patch that is then
// refused.
const std::string kApplying = " Applying IPS...\n";

class Ips : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    testhost::Clear();
  }
  // The game file after the layer applied patch to it.
  std::string Patched(const std::string &game, const std::string &patch) {
    testhost::WriteFile(dir / "g.nes", game);
    testhost::WriteFile(dir / "g.nes.ips", patch);
    ZORVFILE *f = ZORV_fopen((dir / "g.nes").c_str(), (dir / "g.nes.ips").c_str(), "rb", nullptr);
    // A failed open comes back as text that no expected image equals, so the caller's comparison
    // reports it.
    if (!f) return "<null>";
    // This type is expected even when the patch changes nothing, as with a wrong magic.
    EXPECT_EQ(f->type, ZORVF_PATCHED);
    std::string s = testhost::ReadRest(f);
    ZORV_fclose(f);
    return s;
  }
  testhost::TempDir dir;
};

// A memory copy of bytes the way the layer makes one.
MEMWRAP *MemCopy(const std::string &bytes) {
  // Both blocks come from the layer's allocator because ApplyIPS can grow `data` and the tests
  // release both with ZORV_free. Capacity equals size, so there is no slack: a record past the end
  // has to allocate.
  MEMWRAP *m = static_cast<MEMWRAP *>(ZORV_malloc(sizeof(MEMWRAP)));
  m->data = static_cast<uint8 *>(ZORV_malloc(static_cast<uint32>(bytes.size())));
  std::memcpy(m->data, bytes.data(), bytes.size());
  m->size = m->capacity = static_cast<uint32>(bytes.size());
  m->location = 0;
  return m;
}

FILE *PatchStream(const std::string &patch) {
  FILE *fp = std::tmpfile();
  std::fwrite(patch.data(), 1, patch.size(), fp);
  std::rewind(fp);
  return fp;
}
}  // namespace

TEST_F(Ips, RecordsRunsAndGrowth) {
  const std::string game = Pattern(16);
  // Builds the expected image: the game, filled with zeros up to the end of the change, then
  // overwritten at `at`. with(0x40, "") is the 16 game bytes and 48 zeros, 64 in all.
  auto with = [&](size_t at, const std::string &bytes) {
    std::string g = game;
    if (g.size() < at + bytes.size()) g.resize(at + bytes.size(), '\0');
    g.replace(at, bytes.size(), bytes);
    return g;
  };
  // Growth reaches to a record's offset even if it writes nothing, as the run of 0 shows. In the
  // two growing records, "AB" at 0x20 ends at 34, and 14 zeros lead up to "C" at 0x30 = 48.
  // Without a terminator the records still apply; only the closing message differs.
  const struct {
    const char *what;
    std::string patch, want, log;
  } cases[] = {
      {"inside", IpsPatch().Record(3, "xyz").Bytes(), with(3, "xyz"),
       " IPS EOF:  Did 1 patches\n\n"},
      {"four bytes at the end grow to 20", IpsPatch().Record(0x10, "ABCD").Bytes(),
       game + "ABCD", " IPS EOF:  Did 1 patches\n\n"},
      {"two growing records", IpsPatch().Record(0x20, "AB").Record(0x30, "C").Bytes(),
       with(0x20, "AB") + std::string(14, '\0') + "C", " IPS EOF:  Did 2 patches\n\n"},
      {"run of 256", IpsPatch().Run(0, 0x100, 0xEA).Bytes(), std::string(256, '\xEA'),
       " IPS EOF:  Did 1 patches\n\n"},
      {"run of 0 past the end", IpsPatch().Run(0x40, 0, 0x55).Bytes(), with(0x40, ""),
       " IPS EOF:  Did 1 patches\n\n"},
      {"run then record over it", IpsPatch().Run(2, 4, 0x11).Record(3, "Q").Bytes(),
       with(2, "\x11Q\x11\x11"), " IPS EOF:  Did 2 patches\n\n"},
      {"empty patch", IpsPatch().Bytes(), game, " IPS EOF:  Did 0 patches\n\n"},
      {"no terminator", IpsPatch().Record(1, "a").Run(4, 2, 'b').Unterminated(),
       with(1, "a").replace(4, 2, "bb"), " Hard IPS end!\n"},
  };
  for (const auto &c : cases) {
    testhost::Clear();
    EXPECT_TRUE(SameBytes(Patched(game, c.patch), c.want)) << c.what;
    EXPECT_EQ(testhost::messages, kApplying + c.log) << c.what;
  }
}

// A record cut off anywhere keeps the records before it and applies nothing of itself.
TEST_F(Ips, TruncatedPatchStopsAtTheCut) {
  const std::string game = Pattern(16);
  const std::string first = IpsPatch().Record(0, "ok").Unterminated();
  std::string want = game;
  want.replace(0, 2, "ok");
  const std::string normal = IpsPatch().Record(0, "ok").Record(0x18, "grow").Unterminated();
  const std::string run = IpsPatch().Record(0, "ok").Run(0x30, 8, 0xEE).Unterminated();
  for (const std::string &full : {normal, run}) {
    // Cuts start right after the first record and stop one byte short of the whole patch, so they
    // fall in the offset, the size, the run's count and the data. Even with only the last byte of
    // "grow" gone the image must stay at 16 bytes, so growing has to wait until the record is
    // complete.
    for (size_t cut = first.size(); cut < full.size(); cut++) {
      testhost::Clear();
      EXPECT_TRUE(SameBytes(Patched(game, full.substr(0, cut)), want)) << "cut at " << cut;
      EXPECT_EQ(testhost::messages, kApplying + " Hard IPS end!\n") << "cut at " << cut;
    }
  }
}

TEST_F(Ips, WrongMagicChangesNothing) {
  const std::string game = Pattern(16);
  for (const std::string &patch : {std::string("PATCx") + "\0\0\0\0\1Z" + "EOF",
                                   std::string("PAT"), std::string()}) {
    testhost::Clear();
    EXPECT_TRUE(SameBytes(Patched(game, patch), game));
    // Neither closing message follows, since patching ends at the magic, also when the patch is
    // shorter than the magic or empty.
    EXPECT_EQ(testhost::messages, kApplying);
  }
}

// The largest offset a patch can name grows the image to just under 17 MiB, inside the bound.
TEST_F(Ips, FarthestRecordGrowsTheImage) {
  const std::string game = Pattern(16);
  MEMWRAP *m = MemCopy(game);
  // An offset has three bytes and a size two, so these are the highest values of both: 16,777,215
  // + 65,535 = 16,842,750 bytes.
  ApplyIPS(PatchStream(IpsPatch().Record(0xFFFFFF, std::string(0xFFFF, 'z')).Bytes()), m);
  // Stop here on a wrong size, because the checks below index up to the expected end.
  ASSERT_EQ(m->size, 0xFFFFFFu + 0xFFFF);
  EXPECT_EQ(std::memcmp(m->data, game.data(), 16), 0);
  // Both ends of the gap between the old image and the record must be zero, not leftover memory.
  EXPECT_EQ(m->data[16], 0);
  EXPECT_EQ(m->data[0xFFFFFE], 0);
  EXPECT_EQ(m->data[0xFFFFFF], 'z');
  EXPECT_EQ(m->data[m->size - 1], 'z');
  ZORV_free(m->data);
  ZORV_free(m);
}

TEST_F(Ips, GrowthWithoutMemoryKeepsEarlierRecords) {
  const struct {
    std::string patch, log;
  } cases[] = {
      {IpsPatch().Record(0, "ab").Record(100, "x").Bytes(),
       "  Oops.  IPS patch 1(type normal) goes beyond end of file.  Could not allocate memory.\n"},
      {IpsPatch().Record(0, "ab").Run(100, 5, 1).Bytes(),
       "  Oops.  IPS patch 1(type RLE) goes beyond end of file.  Could not allocate memory.\n"},
  };
  for (const auto &c : cases) {
    testhost::Clear();
    MEMWRAP *m = MemCopy(Pattern(16));
    // Set only after MemCopy, whose own allocations must succeed, and lifted before the checks.
    // The first allocation to fail is then the growth to offset 100.
    ZORV_FailAllocations(1);
    ApplyIPS(PatchStream(c.patch), m);
    ZORV_FailAllocations(0);
    // The failed growth leaves the old block and size in use, with the first record applied. The
    // log counts records from 0, so the second one is patch 1, and no closing message follows
    // because patching stops there.
    EXPECT_EQ(m->size, 16u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(m->data), 2), "ab");
    EXPECT_EQ(testhost::messages, kApplying + c.log);
    EXPECT_EQ(testhost::errors, std::vector<std::string>{"Error allocating memory!"});
    ZORV_free(m->data);
    ZORV_free(m);
  }
}
