// Mutation fuzzing of everything that reads a game file: small valid iNES and UNIF images, plain,
// gzipped and zipped, with and without an IPS patch beside them, damaged at random and fed to
// ZORVI_LoadGame. A game that loads runs a few frames while random bytes go to its registers.
// Seeded and counted, so a failure repeats: the iteration number is in the failure message.
// Longer hunts by hand: ZORV_FUZZ_SEED, ZORV_FUZZ_ITERATIONS and ZORV_FUZZ_FRAMES in the
// environment replace the fixed seed, the iteration count and the frames run per game.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);  // the sanitizer's allocator
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "boards/boardbench.h"
#include "bus.h"
#include "driver.h"
#include "gamefiles.h"
#include "tempdir.h"
#include "testhost.h"
#include "zorv.h"

namespace {

namespace fs = std::filesystem;
using boardbench::Rom;
using boardbench::UnifChunk;

// Heap bytes in use, so that memory a closed game still holds shows even while something points
// at it (which a leak checker would not report). Only the sanitizer's allocator counts exactly
// (the C library's figures include its caches of freed blocks); elsewhere this is 0, so the
// check runs in the sanitizer build.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

// Empties the test host's records and gives their memory back, so heap counts compare.
void ReleaseHostRecords() {
  std::vector<std::string>().swap(testhost::errors);
  std::string().swap(testhost::messages);
}

std::string Str(const std::vector<uint8> &v) { return std::string(v.begin(), v.end()); }

// The case being run, named when the sanitizer stops the process on a fault.
std::string currentCase;
#if defined(__SANITIZE_ADDRESS__)
void NameCurrentCase() { std::fprintf(stderr, "LoaderFuzz: fault in %s\n", currentCase.c_str()); }
#endif

// Aborts the process when one load-and-run takes far longer than any should: a loader or a
// board that loops for ever shows as a failure with its iteration instead of a stuck run.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Arm(const std::string &what) {
    std::lock_guard<std::mutex> l(m_);
    what_ = what;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    armed_ = true;
    cv_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> l(m_);
    armed_ = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> l(m_);
    while (!stop_) {
      if (armed_ && std::chrono::steady_clock::now() > deadline_) {
        std::fprintf(stderr, "LoaderFuzz: %s did not finish; it hangs\n", what_.c_str());
        std::abort();
      }
      cv_.wait_for(l, std::chrono::milliseconds(200));
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false, armed_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

struct Seed {
  std::string ext;  // ".nes" or ".unf"
  std::vector<uint8> bytes;
  bool unif;
};

std::vector<Seed> Seeds() {
  std::vector<Seed> s;
  // Mapper numbers: NROM, MMC1, UxROM, MMC3 and MMC3 variants and clones.
  const Rom roms[] = {
      {0, 1, 1, 0},   {0, 2, 0, 1},   {1, 2, 1, 2},   {1, 4, 0, 0},   {2, 2, 0, 1},
      {4, 2, 1, 0},   {4, 2, 0, 2},   {4, 2, 1, 8},   {4, 1, 1, 4},   {118, 2, 1, 0},
      {119, 2, 1, 0}, {44, 2, 1, 0},  {45, 2, 1, 0},  {49, 2, 1, 0},  {52, 2, 1, 0},
      {115, 2, 1, 0}, {189, 2, 1, 0}, {245, 2, 0, 0}, {249, 2, 1, 0}, {74, 2, 1, 0},
  };
  for (const Rom &r : roms) s.push_back({".nes", boardbench::MakeImage(r), false});
  using namespace boardbench;
  const std::vector<std::vector<UnifChunk>> unifs = {
      {UnifText("MAPR", "NROM"), UnifPRG("PRG0", 0x4000), UnifCHR("CHR0", 0x2000),
       UnifByte("MIRR", 1)},
      {UnifText("MAPR", "SLROM"), UnifText("NAME", "fuzz"), UnifPRG("PRG0", 0x8000),
       UnifCHR("CHR0", 0x2000), UnifByte("BATR", 1)},
      {UnifText("MAPR", "TLROM"), UnifPRG("PRG0", 0x4000), UnifPRG("PRG1", 0x4000, 2),
       UnifCHR("CHR0", 0x2000), UnifCHR("CHR1", 0x2000, 8), UnifByte("TVCI", 0)},
      {UnifText("MAPR", "UNROM"), UnifPRG("PRG0", 0x8000), UnifByte("CTRL", 1)},
      {UnifText("MAPR", "TVROM"), UnifPRG("PRG0", 0x8000), UnifCHR("CHR0", 0x4000)},
  };
  for (const auto &u : unifs) s.push_back({".unf", MakeUNIF(u), true});
  return s;
}

class LoaderFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    base_ = dir_ / "base";
    games_ = dir_ / "games";
    fs::create_directory(base_);
    fs::create_directory(games_);
    ASSERT_EQ(ZORVI_Initialize(), 1);
    ZORVI_SetBaseDirectory(base_.c_str());
    ZORVI_CloseGame();
    cwdBefore_ = Top(fs::current_path().string());
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(NameCurrentCase);
#endif
    // One load before any heap count: what the core sets up once (its message log's buffer)
    // is not a game's.
    const std::string warm = games_ + "/warm.nes";
    testhost::WriteFile(warm, Str(boardbench::MakeImage({0, 1, 1, 0})));
    ASSERT_NE(ZORVI_LoadGame(warm.c_str()), nullptr);
    ZORVI_CloseGame();
    fs::remove(warm);
  }
  void TearDown() override {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nullptr);
#endif
    ZORVI_CloseGame();
    ZORVI_Kill();
    // The message log "stdout.txt" is the one file the core keeps in the working folder.
    for (const std::string &f : Top(fs::current_path().string()))
      EXPECT_TRUE(cwdBefore_.count(f) || fs::path(f).filename() == "stdout.txt")
          << f << " appeared in the working folder";
  }

  static std::set<std::string> List(const std::string &dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) names.insert(it->path().string());
    return names;
  }

  // The names in a folder (not below it).
  static std::set<std::string> Top(const std::string &dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      names.insert(it->path().string());
    return names;
  }

  // Writes `game` (and `ips` beside it when not empty), loads it and, when it loads, runs frames
  // with register writes. `what` names the case in failures.
  // `sides` are files the core reads beside the game (battery save, cheats, palette), as
  // (path under the base folder, bytes); a refused game must leave them as they were.
  typedef std::vector<std::pair<std::string, std::string>> Files;
  void Run(const std::string &name, const std::string &game, const std::string &ips,
           std::mt19937 &rng, int frames, const std::string &what, const Files &sides = {},
           bool keepOpen = false) {
    // A game left open by the last call is closed by this load: its battery save may appear
    // and its memory goes, so only the checks that do not depend on it are made.
    const bool fresh = !open_;
    open_ = false;
    const std::string path = games_ + "/" + name;
    testhost::WriteFile(path, game);
    if (!ips.empty()) testhost::WriteFile(path + ".ips", ips);
    for (const auto &f : sides) {
      fs::create_directories(fs::path(base_ + "/" + f.first).parent_path());
      testhost::WriteFile(base_ + "/" + f.first, f.second);
    }
    const std::set<std::string> before = List(dir_.path());
    watchdog_.Arm(what);
    currentCase = what;
    ReleaseHostRecords();
    const size_t heap = HeapInUse();
    ZORVGI *gi = ZORVI_LoadGame(path.c_str());
    if (!gi) {
      EXPECT_EQ(ZORVGameInfo, nullptr) << what;
      EXPECT_FALSE(testhost::errors.empty()) << what << ": refused without a message";
      ZORVI_CloseGame();
      ReleaseHostRecords();
      if (fresh) {
        EXPECT_EQ(HeapInUse(), heap) << what << ": a refused game kept memory";
        EXPECT_EQ(List(dir_.path()), before) << what << ": a refused game wrote files";
        for (const auto &f : sides)
          EXPECT_TRUE(testhost::SameBytes(testhost::ReadFile(base_ + "/" + f.first), f.second))
              << what << ": a refused game changed " << f.first;
      } else {
        ExpectOnlySaves(before, what);
      }
    } else {
      loaded_++;
      for (int f = 0; f < frames; f++) {
        for (int w = 0; w < 24; w++) {
          const uint32 a = 0x4020 + rng() % (0x10000 - 0x4020);
          BWrite[a](a, static_cast<uint8>(rng()));
        }
        uint8 *gfx = nullptr;
        int32 *sound = nullptr;
        int32 ssize = 0;
        ZORVI_Emulate(&gfx, &sound, &ssize, 0);
      }
      if (keepOpen) {
        open_ = true;
      } else {
        ZORVI_CloseGame();
        ReleaseHostRecords();
        if (fresh) {
          EXPECT_EQ(HeapInUse(), heap) << what << ": a closed game kept memory";
        }
        ExpectOnlySaves(before, what);
      }
    }
    watchdog_.Disarm();
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + ".ips", ec);
    for (const auto &f : sides) fs::remove(base_ + "/" + f.first, ec);
  }

  // A loaded game may leave only its battery save, and only under the base folder.
  void ExpectOnlySaves(const std::set<std::string> &before, const std::string &what) {
    for (const std::string &f : List(dir_.path()))
      if (!before.count(f)) {
        EXPECT_EQ(f.rfind(base_ + "/sav/", 0), 0u) << what << ": wrote " << f;
        fs::remove(f);
      }
  }

  bool open_ = false;
  testhost::TempDir dir_;
  std::string base_, games_;
  std::set<std::string> cwdBefore_;
  Watchdog watchdog_;
  int loaded_ = 0;
};

// Offsets of each UNIF chunk's length field.
std::vector<size_t> UnifLengthFields(const std::vector<uint8> &f) {
  std::vector<size_t> r;
  size_t p = 32;
  while (p + 8 <= f.size()) {
    r.push_back(p + 4);
    const uint32 len = f[p + 4] | f[p + 5] << 8 | f[p + 6] << 16 | uint32(f[p + 7]) << 24;
    if (len > f.size() - p - 8) break;
    p += 8 + len;
  }
  return r;
}

void Mutate(std::vector<uint8> &f, bool unif, std::mt19937 &rng) {
  const int n = 1 + rng() % 4;
  for (int k = 0; k < n && !f.empty(); k++) {
    const size_t at = rng() % f.size();
    switch (rng() % 9) {
      case 0: f[at] ^= static_cast<uint8>(1u << (rng() % 8)); break;
      case 1: f[at] = 0; break;
      case 2: f[at] = 0xFF; break;
      case 3: f[at] = static_cast<uint8>(rng()); break;
      case 4: f.resize(rng() % (f.size() + 1)); break;
      case 5:  // header bytes, where damage matters most
        f[rng() % std::min<size_t>(f.size(), unif ? 40 : 16)] = static_cast<uint8>(rng());
        break;
      default:
        if (!unif) {
          static const uint8 kCounts[] = {0, 1, 2, 0x80, 0xFF};
          if (f.size() < 16) break;
          switch (rng() % 4) {
            case 0: f[4] = kCounts[rng() % 5]; break;
            case 1: f[5] = kCounts[rng() % 5]; break;
            case 2: {
              const uint8 m = static_cast<uint8>(rng());
              f[6] = static_cast<uint8>((m << 4) | (f[6] & 0x0F));
              f[7] = static_cast<uint8>((m & 0xF0) | (f[7] & 0x0F));
              break;
            }
            default: f[6 + rng() % 2] ^= static_cast<uint8>(rng() & 0x0F); break;
          }
        } else {
          std::vector<size_t> lens = UnifLengthFields(f);
          if (lens.empty()) break;
          const size_t p = lens[rng() % lens.size()];
          static const uint32 kLens[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
          uint32 v = kLens[rng() % 6];
          if (rng() % 3 == 0) v = static_cast<uint32>(f.size() - p + rng() % 16);  // just past end
          for (int x = 0; x < 4 && p + x < f.size(); x++) f[p + x] = static_cast<uint8>(v >> (8 * x));
        }
    }
  }
}

// Random lines in and around the cheat file's form.
std::string RandomCheats(std::mt19937 &rng) {
  static const char *const kLines[] = {"S:0123:45:name", "SC:0123:45:67:compare", ":0300:01:off",
                                       "0000:00:", "C:ffff:ff:ff:x", "S:zzzz:qq:bad", ":",
                                       "SCSCSC:1:2:3:4:5", ""};
  std::string t;
  const int n = rng() % 6;
  for (int k = 0; k < n; k++) {
    std::string l = kLines[rng() % 9];
    if (rng() % 3 == 0) l += testhost::Pattern(rng() % 3000, rng());
    if (!l.empty() && rng() % 2) l[rng() % l.size()] = static_cast<char>(rng());
    t += l + (rng() % 5 ? "\n" : "\r\n");
  }
  return t;
}

std::string RandomIps(size_t size, std::mt19937 &rng) {
  testhost::IpsPatch p;
  const int n = rng() % 5;
  for (int k = 0; k < n; k++) {
    static const uint32 kOffsets[] = {0, 4, 16, 0x454F46, 0xFFFFFF};
    uint32 off = rng() % 2 ? kOffsets[rng() % 5] : static_cast<uint32>(rng() % (size + 64));
    if (rng() % 2) {
      const uint32 len = rng() % 4 == 0 ? 0xFFFF : rng() % 64;
      p.Run(off, len, static_cast<uint8>(rng()));
    } else {
      p.Record(off, testhost::Pattern(rng() % 48, rng()));
    }
  }
  std::string b = rng() % 4 ? p.Bytes() : p.Unterminated();
  if (rng() % 4 == 0 && !b.empty()) b.resize(rng() % b.size());
  if (rng() % 4 == 0 && b.size() > 8) b[5 + rng() % (b.size() - 5)] = static_cast<char>(0xFF);
  return b;
}


}  // namespace

// A number from the environment, for longer hunts by hand; `def` otherwise.
static long EnvNumber(const char *name, long def) {
  const char *v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 0) : def;
}

TEST_F(LoaderFuzz, DamagedFilesNeverHurt) {
  std::mt19937 rng(static_cast<uint32>(EnvNumber("ZORV_FUZZ_SEED", 20261227)));
  const std::vector<Seed> seeds = Seeds();
  const std::string scratch = dir_ / "scratch";
  const int kIterations = static_cast<int>(EnvNumber("ZORV_FUZZ_ITERATIONS", 500));
  const int frames = static_cast<int>(EnvNumber("ZORV_FUZZ_FRAMES", 2));
  for (int it = 0; it < kIterations; it++) {
    const Seed &s = seeds[rng() % seeds.size()];
    std::vector<uint8> f = s.bytes;
    if (rng() % 8) Mutate(f, s.unif, rng);
    std::string game = Str(f), name = "g" + s.ext;
    const std::string what = "iteration " + std::to_string(it);
    switch (rng() % 4) {
      case 0:
        ASSERT_TRUE(testhost::WriteGzip(scratch, game));
        game = testhost::ReadFile(scratch);
        name += ".gz";
        break;
      case 1:
        ASSERT_TRUE(testhost::WriteZip(scratch, {{"game" + s.ext, game}}));
        game = testhost::ReadFile(scratch);
        name = "g.zip";
        break;
      default: break;
    }
    if (name != "g" + s.ext && rng() % 4 == 0) {
      // Damage to the container itself: its headers, sizes and compressed stream.
      std::vector<uint8> c(game.begin(), game.end());
      Mutate(c, false, rng);
      game = Str(c);
    }
    const std::string ips = rng() % 3 == 0 ? RandomIps(f.size(), rng) : std::string();
    Files sides;
    if (rng() % 4 == 0) {
      sides.push_back({"sav/g.sav", testhost::Pattern(rng() % 3 ? rng() % 0x2100 : 0x2000, rng())});
      sides.push_back({"cheats/g.cht", RandomCheats(rng)});
      sides.push_back({"gameinfo/g.pal", testhost::Pattern(rng() % 2 ? 192 : rng() % 400, rng())});
    }
    // Now and then the game stays open and the next load has to close it.
    Run(name, game, ips, rng, frames, what, sides, rng() % 8 == 0);
    if (HasFatalFailure() || testing::Test::HasFailure()) {
      ADD_FAILURE() << "first failure at " << what;
      return;
    }
  }
  RecordProperty("loaded", loaded_);
  EXPECT_GT(loaded_, kIterations / 10) << "too few damaged files loaded to exercise the boards";
}

// Disk images, with and without their header, damaged, run by the stand-in BIOS while random
// bytes go to the drive and sound registers.
TEST_F(LoaderFuzz, DamagedDiskImages) {
  const std::string bios = testhost::ReadFile(ZORV_FIXTURE_DIR "/fdsbios.rom");
  ASSERT_EQ(bios.size(), 8192u);
  testhost::WriteFile(base_ + "/disksys.rom", bios);
  std::mt19937 rng(static_cast<uint32>(EnvNumber("ZORV_FUZZ_SEED", 17)));
  auto side = [&rng] {
    std::string s = "\x01*NINTENDO-HVC*" + testhost::Pattern(65500 - 15, rng());
    s[56] = 2;
    s[58] = 3;
    s[74] = 4;
    return s;
  };
  const std::string header = std::string("FDS\x1a\x02") + std::string(11, '\0');
  const std::vector<std::string> seeds = {header + side() + side(), side(), side() + side(),
                                          side().substr(0, 300)};
  const int kIterations = static_cast<int>(EnvNumber("ZORV_FUZZ_ITERATIONS", 120));
  for (int it = 0; it < kIterations; it++) {
    std::vector<uint8> f(seeds[it % seeds.size()].begin(), seeds[it % seeds.size()].end());
    if (rng() % 4) Mutate(f, false, rng);
    Run("d.fds", Str(f), std::string(), rng, static_cast<int>(EnvNumber("ZORV_FUZZ_FRAMES", 3)),
        "disk iteration " + std::to_string(it));
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(loaded_, kIterations / 4);
}

// Every UNIF board the loader has, with chips too small or absent for it.
TEST_F(LoaderFuzz, EveryUnifBoardWithOddChips) {
  using namespace boardbench;
  static const char *const kBoards[] = {"ANROM", "HKROM", "SAROM", "SBROM", "SCROM", "SEROM", "SGROM", "SKROM", "SLROM", "SL1ROM", "SNROM", "SOROM", "TGROM", "TR1ROM", "TEROM", "TFROM", "TLROM", "TKROM", "TSROM", "TLSROM", "TKSROM", "TQROM", "TVROM", "CPROM", "CNROM", "NROM", "NROM-128", "NROM-256", "RROM", "RROM-128", "MHROM", "UNROM", "SUNSOFT_UNROM", "H2288", "KOF97", "SL1632", "SHERO", "8237", "FK23C", "A65AS", "603-5052", "Super24in1SC03", "SuperHIK8in1", "BMC-FK23C", "UNL-SHERO",
                                        "NES-TLROM", "NO-SUCH-BOARD",
                                        "CC-21", "D1038", "GK-192", "190in1", "NovelDiamond9999999in1", "Supervision16in1", "8157", "MARIO1-MALEE2", "EDU2000", "TF1201", "AX5705", "C-N22M", "DREAMTECH01", "22211", "KS7032", "SMB2J", "3D-BLOCK", "TC-U01-1.5M", "Sachen-8259A", "Sachen-8259B", "Sachen-8259C", "Sachen-8259D", "Sachen-74LS374N", "Sachen-74LS374NA", "SA-002", "SA-016-1M", "SA-72007", "SA-72008", "SA-009", "SA-0036", "SA-0037", "SA-NROM", "TEK90", "42in1ResetSwitch", "64in1NoRepeat", "13in1JY110", "70in1", "70in1B", "Ghostbusters63in1", "N625092", "T-262", "GS-2004", "NTBROM", "KONAMI-QTAI"};
  struct Chips {
    uint32 prg, chr;
  };
  static const Chips kChips[] = {{0x2000, 0}, {0x4000, 0x400}, {0x8000, 0x2000}, {0, 0x2000},
                                 {0x6000, 0x1800}};
  std::mt19937 rng(static_cast<uint32>(EnvNumber("ZORV_FUZZ_SEED", 11)));
  for (const char *board : kBoards)
    for (const Chips &c : kChips) {
      std::vector<UnifChunk> chunks = {UnifText("MAPR", board)};
      if (c.prg) chunks.push_back(UnifPRG("PRG0", c.prg));
      else chunks.push_back(UnifChunk{"PRG0", {}});
      if (c.chr) chunks.push_back(UnifCHR("CHR0", c.chr));
      chunks.push_back(UnifByte("MIRR", static_cast<uint8>(rng() % 6)));
      const std::string what = std::string(board) + " prg " + std::to_string(c.prg) + " chr " +
                               std::to_string(c.chr);
      Run("u.unf", Str(MakeUNIF(chunks)), std::string(), rng,
          static_cast<int>(EnvNumber("ZORV_FUZZ_FRAMES", 1)), what);
      if (testing::Test::HasFailure()) return;
    }
}

// Every mapper number with odd chip sizes, CHR RAM, battery, four-screen and a trainer: each loads
// or is refused cleanly.
TEST_F(LoaderFuzz, EveryMapperNumber) {
  std::mt19937 rng(static_cast<uint32>(EnvNumber("ZORV_FUZZ_SEED", 7)));
  for (int m = 0; m < 256; m++)
    for (Rom r : {Rom{m, 2, 0, 2}, Rom{m, 2, 1, 2}, Rom{m, 1, 0, 8}, Rom{m, 3, 3, 6}}) {
      const std::string what = "mapper " + std::to_string(m) + " prg16 " +
                               std::to_string(r.prg16) + " chr8 " + std::to_string(r.chr8);
      Run("m.nes", Str(boardbench::MakeImage(r)), std::string(), rng,
          static_cast<int>(EnvNumber("ZORV_FUZZ_FRAMES", 1)), what);
      if (testing::Test::HasFailure()) return;
    }
}
