// Every public test ROM, run through the whole console and checked against the results table in
// docs/testroms.md: each row says what the ROM reports and, for a failure, which behaviour of
// this emulator makes it fail.
//
// Rows are read from the table's lines "| ROM | reports | code | result | why |":
//   reports  "$6000"       the status protocol (final code at $6000, text from $6004)
//            "screen"      the older ROMs: "PASSED" (code 1), "FAILED #n" or "$nn" on screen
//            "trace"       compared with a golden log by its own tests (nestest)
//   code     the final code the ROM reports here
//   result   "passes" or "fails"
// ZORV_TESTROM_SURVEY=1 prints what each ROM reports instead of checking it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>
#include "driver.h"
#include "testhost.h"
#include "tools/runner.h"

namespace {

struct Row {
  std::string rom, reports, result, why;
  int code = -1;
};

std::ostream &operator<<(std::ostream &o, const Row &r) { return o << r.rom; }

std::string Trim(const std::string &s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Cartridge images and music files: both run through the whole console.
bool IsRomName(const std::string &n) {
  for (const char *ext : {".nes", ".nsf"})
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ext) == 0) return true;
  return false;
}

std::vector<Row> LoadTable() {
  std::vector<Row> rows;
  std::ifstream f(ZORV_SOURCE_DIR "/docs/testroms.md");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    size_t p = 1;
    for (size_t q; (q = line.find('|', p)) != std::string::npos; p = q + 1)
      cells.push_back(Trim(line.substr(p, q - p)));
    if (cells.size() < 5) continue;
    Row r;
    r.rom = cells[0];
    if (r.rom.size() > 2 && r.rom.front() == '`') r.rom = r.rom.substr(1, r.rom.size() - 2);
    if (!IsRomName(r.rom)) continue;
    r.reports = cells[1];
    r.code = cells[2] == "-" ? -1 : std::atoi(cells[2].c_str());
    r.result = cells[3];
    r.why = cells[4];
    rows.push_back(r);
  }
  return rows;
}

void ListRoms(const std::string &dir, const std::string &rel, std::vector<std::string> *out) {
  DIR *d = opendir(dir.c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = dir + "/" + n, r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (stat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      ListRoms(full, r, out);
    else if (IsRomName(n))
      out->push_back(r);
  }
  closedir(d);
}

struct Result {
  int code = -1;
  std::string text;
};

// The older ROMs write their result on screen once they are done: "PASSED" (code 1),
// "FAILED #n" (also "FAILED: #n" and "FAILED: # n") or just the code as "$nn".
int ScreenCode(const std::string &screen) {
  if (screen.find("PASSED") != std::string::npos) return 1;
  size_t f = screen.find("FAILED");
  if (f != std::string::npos) {
    size_t h = screen.find('#', f);
    if (h == std::string::npos || h > f + 10) return 0;
    return std::atoi(screen.c_str() + h + 1);
  }
  size_t d = screen.find('$');
  if (d != std::string::npos && d + 2 < screen.size() && isxdigit((unsigned char)screen[d + 1]) &&
      isxdigit((unsigned char)screen[d + 2]))
    return int(std::strtol(screen.substr(d + 1, 2).c_str(), nullptr, 16));
  return -1;
}

Result RunOld() {
  Result res;
  for (int f = 0; f < 3600; f += 10) {
    runner::RunFrames(10, false);
    if (ScreenCode(runner::Screen()) >= 0) {
      runner::RunFrames(30, false);  // let the screen settle
      res.text = runner::Screen();
      res.code = ScreenCode(res.text);
      return res;
    }
  }
  res.text = runner::Screen();
  return res;
}

Result RunRow(const Row &row) {
  Result res;
  const std::string path = testhost::TestRomDir() + "/" + row.rom;
  if (!runner::Load(path.c_str())) {
    res.text = testhost::errors.empty() ? "did not load" : testhost::errors.back();
    return res;
  }
  if (row.reports == "$6000") {
    runner::Run run = runner::RunFrames(6000, true);
    res.code = run.done ? runner::Status() : -1;
    res.text = runner::Text();
  } else {
    res = RunOld();
  }
  ZORVI_CloseGame();
  return res;
}

class TestRomTable : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
  }
  void TearDown() override {
    ZORVI_CloseGame();
    ZORVI_Kill();
  }
};

}  // namespace

TEST_P(TestRomTable, ReportsAsTheTableSays) {
  ZORV_REQUIRE_TESTROMS();
  const Row &row = GetParam();
  if (row.reports == "trace") GTEST_SKIP() << row.rom << " is compared with its golden log by its own tests";
  const Result res = RunRow(row);
  if (std::getenv("ZORV_TESTROM_SURVEY")) {
    std::printf("SURVEY | %s | %s | %d | %s\n", row.rom.c_str(), row.reports.c_str(), res.code,
                runner::Escape(res.text).c_str());
    return;
  }
  const int pass = row.reports == "$6000" ? 0 : 1;
  EXPECT_EQ(row.result, row.code == pass ? "passes" : "fails") << "the row contradicts itself";
  if (row.result == "fails") {
    EXPECT_FALSE(row.why.empty()) << "a failure needs its reason";
  }
  EXPECT_EQ(res.code, row.code) << res.text << "\n(" << row.why << ")";
}

INSTANTIATE_TEST_SUITE_P(All, TestRomTable, ::testing::ValuesIn(LoadTable()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                           std::string n = info.param.rom;
                           for (char &c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

// The table lists every ROM of the folder, once.
TEST(TestRomTableCoverage, EveryRomHasOneRow) {
  ZORV_REQUIRE_TESTROMS();
  std::vector<std::string> roms;
  ListRoms(testhost::TestRomDir(), "", &roms);
  std::multiset<std::string> listed;
  for (const Row &r : LoadTable()) listed.insert(r.rom);
  for (const std::string &r : roms) EXPECT_EQ(listed.count(r), 1u) << r;
  EXPECT_EQ(listed.size(), roms.size());
}
