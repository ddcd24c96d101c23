// Save states: the file layout byte for byte, entries found by tag and size, the restore calls,
// damaged and hostile states that change nothing, slots with their messages and row, and the
// same frames after a state is loaded.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <random>
#include "bus.h"
#include "input/share.h"
#include "ppu.h"
#include "sound.h"
#include "state_env.h"

using namespace stateenv;

namespace {

// Low byte first, for n up to 8: LE(0x301, 4) gives 01 03 00 00. The shifts make the result
// independent of the host's byte order.
std::string LE(uint64 v, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += char(uint8(v >> (8 * i)));
  return s;
}

// An entry takes 8 + n bytes: tag, length, data. tag4 must supply four bytes, which is why short
// tags are passed as "A\0\0\0"; PC with its two data bytes makes ten.
std::string Entry(const char *tag4, const void *data, uint32 n) {
  return std::string(tag4, 4) + LE(n, 4) + std::string(static_cast<const char *>(data), n);
}

std::string Chunk(int type, const std::string &entries) {
  return std::string(1, char(type)) + LE(entries.size(), 4) + entries;
}

// The entries of a fixed list in file form, for the chunks whose rows other modules own.
std::string EntriesOf(const SFORMAT *list) {
  // The list has to be flat, because v is copied as plain data; it ends at the row whose v is
  // null.
  std::string s;
  for (; list->v; list++) {
    char tag[4] = {0, 0, 0, 0};
    // Longer names are cut to four bytes and shorter ones keep the zero padding: CHRROM becomes
    // CHRR.
    std::memcpy(tag, list->desc, strnlen(list->desc, 4));
    // SFMULTI is a flag inside the size word; left in, it would be taken as part of the byte
    // count.
    s += Entry(tag, list->v, list->s & ~SFMULTI);
  }
  return s;
}

struct ChunkPos {
  size_t at;  // offset of the type byte
  uint8 type;
  uint32 size;
};

// Walks from byte 16 to the end of the buffer by the chunk sizes and ignores the header's total,
// so an empty last chunk that the total leaves out is listed too.
std::vector<ChunkPos> ChunksOf(const std::string &b) {
  std::vector<ChunkPos> c;
  for (size_t at = 16; at + 5 <= b.size();) {
    uint32 size = 0;
    for (int i = 0; i < 4; i++) size |= uint32(uint8(b[at + 1 + i])) << (8 * i);
    c.push_back({at, uint8(b[at]), size});
    at += 5 + size;
  }
  return c;
}

// Offset of the entry with this tag in the chunk of this type.
size_t EntryIn(const std::string &b, uint8 type, const char *tag4) {
  for (const ChunkPos &c : ChunksOf(b)) {
    if (c.type != type) continue;
    for (size_t at = c.at + 5; at < c.at + 5 + c.size;) {
      // The offset returned is that of the tag. The length field lies 4 bytes further on and the
      // data 8, hence the + 4 and + 8 in the callers.
      if (std::memcmp(&b[at], tag4, 4) == 0) return at;
      uint32 n = 0;
      for (int i = 0; i < 4; i++) n |= uint32(uint8(b[at + 4 + i])) << (8 * i);
      at += 8 + n;
    }
  }
  // A missing tag fails the test but lets it run on with offset 0, which lies in the header.
  ADD_FAILURE() << "no entry " << std::string(tag4, 4);
  return 0;
}

void Put32(std::string &b, size_t at, uint32 v) { b.replace(at, 4, LE(v, 4)); }
uint32 Get32(const std::string &b, size_t at) {
  uint32 v = 0;
  for (int i = 0; i < 4; i++) v |= uint32(uint8(b[at + i])) << (8 * i);
  return v;
}

// Inserts bytes at `at` and counts them in the header's total and in the chunk holding them.
void InsertCounted(std::string &b, size_t at, const std::string &bytes, size_t chunkat = 0) {
  b.insert(at, bytes);
  Put32(b, 4, Get32(b, 4) + uint32(bytes.size()));
  // Chunks start at offset 16 or later, so 0 can stand for "no chunk". The size field has not
  // moved, because callers insert behind the chunk's head.
  if (chunkat) Put32(b, chunkat + 1, Get32(b, chunkat + 1) + uint32(bytes.size()));
}

// Pads that change every few frames, from the frame number.
uint32 ScriptPads(int frame) { return uint32((frame / 7) * 0x35 & 0xFF); }

// Frame hashes of frames first to first + n - 1; with whole, each also with the machine's state.
std::vector<std::string> RunHashed(int first, int n, bool whole = false, int resetat = -1) {
  std::vector<std::string> h;
  for (int f = first; f < first + n; f++) {
    // Input depends on the frame number alone: frames 0 to 6 give 0, 7 to 13 give 0x35, 14 to 20
    // give 0x6A. A repeat must therefore pass the same first as the run it is compared with.
    pads = ScriptPads(f);
    // The reset comes before the frame is run. The default -1 matches no frame as long as first is
    // not negative.
    if (f == resetat) ZORVI_ResetNES();
    Frames(1);
    h.push_back(FrameMD5());
    // With the state appended, two frames that show the same picture still differ when memory or
    // registers do.
    if (whole) h.back() += StateBytes();
  }
  return h;
}

class SaveState : public GameTest {};

// These start values appear again as literal bytes in FileLayoutByteForByte, so the two places
// have to change together.
uint8 extraA[3] = {1, 2, 3};
uint32 extraB = 0x11223344;
uint8 nestedA = 0x5A;
uint16 nestedB = 0xBEEF;
SFORMAT nested[] = {{&nestedA, 1, "NA"}, {&nestedB, 2 | SFMULTI, "NB"}, {nullptr, 0, nullptr}};

// The order of the calls sets the order of the entries in chunk 16: CHRR, CN, NA, NB. The nested
// list gets no entry of its own; its rows are written like ordinary ones.
void AddTestRows() {
  AddExState(extraA, 3, 0, "CHRROM");  // saved as its first four characters
  AddExState(&extraB, 4, 1, "CN");     // padded with zero bytes
  AddExState(nested, SFNESTED, 0, nullptr);
}

}  // namespace

TEST_F(SaveState, FileLayoutByteForByte) {
  Frames(3);
  AddTestRows();
  // Differing values make a swapped row or a wrong byte order show: tcount has to appear as 04 03
  // 02 01 and the count of -5 as FB FF FF FF.
  X.PC = 0x1234;
  X.A = 0xA1;
  X.P = 0x24;
  X.X = 0x58;
  X.Y = 0x59;
  X.S = 0xFD;
  for (int i = 0; i < 0x800; i++) RAM[i] = uint8(i * 7);
  X.jammed = 0;
  X.IRQlow = 0x301;
  X.tcount = 0x01020304;
  X.count = -5;
  timestampbase = 0x0102030405060708ull;
  joy[0] = 0x11, joy[1] = 0x22, joy[2] = 0x33, joy[3] = 0x44;
  LastStrobe = 1;

  std::string cpu = Entry("PC\0\0", "\x34\x12", 2) + Entry("A\0\0\0", "\xA1", 1) + Entry("P\0\0\0", "\x24", 1) +
                    Entry("X\0\0\0", "\x58", 1) + Entry("Y\0\0\0", "\x59", 1) + Entry("S\0\0\0", "\xFD", 1) +
                    Entry("RAM\0", RAM, 0x800);
  std::string cpuc = Entry("JAMM", "\0", 1) + Entry("IQLB", "\x01\x03\0\0", 4) + Entry("ICoa", "\x04\x03\x02\x01", 4) +
                     Entry("ICou", "\xFB\xFF\xFF\xFF", 4) + Entry("TSBS", "\x08\x07\x06\x05\x04\x03\x02\x01", 8);
  // The test sets no value for JYRB, so its bytes come from the live row, while the other two
  // entries are literal.
  std::string ctrl = Entry("JYRB", ZORVCTRL_STATEINFO[0].v, 2) + Entry("JOYS", "\x11\x22\x33\x44", 4) +
                     Entry("LSTS", "\x01", 1);
  std::string extra = Entry("CHRR", "\x01\x02\x03", 3) + Entry("CN\0\0", "\x44\x33\x22\x11", 4) +
                      Entry("NA\0\0", "\x5A", 1) + Entry("NB\0\0", "\xEF\xBE", 2);
  // Checks the expected strings themselves before they are used. PC takes 10 bytes, the five
  // one-byte registers 45 and RAM 8 + 2048, together 2111; the next chunk is 9 + 12 + 12 + 12 + 16
  // = 61.
  ASSERT_EQ(cpu.size(), 2111u);
  ASSERT_EQ(cpuc.size(), 61u);
  ASSERT_EQ(ctrl.size(), 31u);

  std::string got = StateBytes();  // the PPU and APU copy their derived values first
  std::string chunks = Chunk(1, cpu) + Chunk(2, cpuc) + Chunk(3, EntriesOf(ZORVPPU_STATEINFO)) + Chunk(4, ctrl) +
                       Chunk(5, EntriesOf(ZORVSND_STATEINFO)) + Chunk(16, extra);
  // The 16 header bytes are the magic with 0xFF as its fourth byte, the length of the chunks, the
  // version 9813 and a zero word.
  std::string want = std::string("ZVS\xFF", 4) + LE(chunks.size(), 4) + LE(9813, 4) + LE(0, 4) + chunks;
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(got.substr(0, 16), want.substr(0, 16)) << "header";
  // The sizes are equal at this point, so offsets from want fit got as well, and a mismatch is
  // reported with its chunk type.
  for (const ChunkPos &c : ChunksOf(want))
    EXPECT_EQ(got.substr(c.at, 5 + c.size), want.substr(c.at, 5 + c.size)) << "chunk " << int(c.type);
  EXPECT_EQ(got, want);
}

TEST_F(SaveState, ChunkWithoutEntriesIsWrittenButNotCounted) {
  Frames(2);
  // A registered row would fill chunk 16, and there would be no empty chunk to look at.
  ASSERT_EQ(SFEXINDEX, 0) << "the fixture's board registers no rows";
  std::string b = StateBytes();
  ASSERT_GT(b.size(), 21u);
  EXPECT_EQ(b.substr(b.size() - 5), std::string("\x10\0\0\0\0", 5));
  // The total leaves out the header and also the five bytes of the empty chunk, although those are
  // in the file.
  EXPECT_EQ(Get32(b, 4), b.size() - 16 - 5);
  // The reader takes it too: what follows the state starts after all of its bytes.
  long after = -1;
  // The two stray bytes must stay unread. A reader that stopped at the counted total would leave
  // after five too low.
  ASSERT_EQ(LoadBytes(b + "\x01\x02", &after), 1);
  EXPECT_EQ(after, long(b.size()));
}

TEST_F(SaveState, LoadRestoresEveryRowAndTheSameFramesFollow) {
  AddTestRows();
  Frames(30);
  std::string saved = StateBytes();
  // This run is the reference, frames 30 to 89, and it also moves the machine away from the saved
  // state.
  std::vector<std::string> first = RunHashed(30, 60);
  extraA[0] = 9, extraB = 7, nestedA = 6, nestedB = 5;
  // Without a difference here, a load that restored nothing would pass the checks below.
  ASSERT_NE(StateBytes(), saved);
  ASSERT_EQ(LoadBytes(saved), 1);
  EXPECT_EQ(StateBytes(), saved);
  EXPECT_EQ(extraA[0], 1);
  EXPECT_EQ(extraB, 0x11223344u);
  EXPECT_EQ(nestedA, 0x5A);
  EXPECT_EQ(nestedB, 0xBEEF);
  EXPECT_EQ(RunHashed(30, 60), first);
}

TEST_F(SaveState, EntriesFindTheirRowsByTagAndSize) {
  static uint8 first = 0, second = 0, wide = 0;
  static uint16 inner = 0;
  static uint8 after = 0;
  // The registry keeps its own rows' tags apart; rows of nested lists can still share one.
  static SFORMAT duplist[] = {{&first, 1, "DUPAB"}, {&second, 1, "DUPAC"}, {nullptr, 0, nullptr}};
  static SFORMAT inlist[] = {{&inner, 2, "IN"}, {nullptr, 0, nullptr}};
  static SFORMAT afterlist[] = {{&after, 1, "IN"}, {nullptr, 0, nullptr}};
  AddExState(duplist, SFNESTED, 0, nullptr);  // both saved as "DUPA": the first row takes the entry
  AddExState(&wide, 1, 0, "WIDE");
  AddExState(inlist, SFNESTED, 0, nullptr);
  AddExState(afterlist, SFNESTED, 0, nullptr);  // a nested row of another size lets the walk go on
  // DUPA goes to first alone, the two-byte WIDE does not fit its one-byte row, the one-byte IN
  // passes the two-byte inner and lands in after, and NONE finds no row.
  std::string extra = Entry("DUPA", "\x11", 1) + Entry("WIDE", "\x22\x22", 2) + Entry("IN\0\0", "\x33", 1) +
                      Entry("NONE", "\x44", 1);
  std::string b = StateBytes();
  // Chunk 16 comes last, so cutting the buffer at its offset lets a hand-made one take its place.
  // The total is then worked out again from the new length.
  size_t c16 = ChunksOf(b).back().at;
  b.resize(c16);
  b += Chunk(16, extra);
  Put32(b, 4, uint32(b.size() - 16));
  ASSERT_EQ(LoadBytes(b), 1);
  EXPECT_EQ(first, 0x11);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(wide, 0) << "an entry of another size is skipped";
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(after, 0x33);

  // A first row of another size decides all the same: the entry is dropped.
  first = 0;
  extra = Entry("DUPA", "\x55\x55", 2);
  b.resize(c16);
  b += Chunk(16, extra);
  Put32(b, 4, uint32(b.size() - 16));
  // This row fits the two-byte entry in tag and size, so its staying 0 shows that the search
  // within one list ends at the first equal tag.
  static uint16 second2 = 0;
  static SFORMAT duplist2[] = {{&first, 1, "DUPA"}, {&second2, 2, "DUPA"}, {nullptr, 0, nullptr}};
  // Drops the rows of the first half; otherwise their DUPA list would still take part in the
  // search.
  ResetExState(nullptr, nullptr);
  AddExState(duplist2, SFNESTED, 0, nullptr);
  ASSERT_EQ(LoadBytes(b), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second2, 0);
}

// Two rows registered under one tag are both saved and both come back.
TEST_F(SaveState, ClashingTagsAreBothSavedAndRestored) {
  static uint8 loader[4] = {1, 2, 3, 4}, board[4] = {5, 6, 7, 8};
  // Cut to four characters the second name equals the first. Saved under one tag, both entries
  // would be matched to the first row on loading.
  AddExState(loader, sizeof loader, 0, "CHRR");
  AddExState(board, sizeof board, 0, "CHRROM");
  const std::string saved = StateBytes();
  // Neither array was saved with 0xEE, so the right values can come only from the state.
  for (int i = 0; i < 4; i++) loader[i] = board[i] = 0xEE;
  ASSERT_EQ(LoadBytes(saved), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(loader), 4), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(std::string(reinterpret_cast<char *>(board), 4), std::string("\x05\x06\x07\x08", 4));
}

namespace {
int restoredversion = -1;
uint8 ramatrestore = 0;
// RAM is sampled at the moment of the call, because a look after the load could not tell whether
// the rows were read before the hook ran.
void RecordRestore(int version) {
  restoredversion = version;
  ramatrestore = RAM[0x123];
}
int presaves = 0, postsaves = 0;
uint8 packed = 0;
// The two hooks make the order visible: a row written before PreSave or after PostSave would hold
// 0 in the file instead of 0xC3.
void PreSave() {
  presaves++;
  packed = 0xC3;
}
void PostSave() {
  postsaves++;
  packed = 0;
}
}  // namespace

TEST_F(SaveState, RestoreCallsRunAfterTheRowsAndBringValuesIntoRange) {
  Frames(2);
  RAM[0x123] = 0x42;
  std::string b = StateBytes();
  // Cleared after the save, so the 0x42 that the hook sees has to come from the load.
  RAM[0x123] = 0;
  // Adding 8 skips the tag and the length. 0xFF is out of range for both values and is expected
  // back as 0xFF & 1 = 1 for the strobe and 0xFF & 7 = 7 for the scroll.
  b[EntryIn(b, 4, "LSTS") + 8] = char(0xFF);
  b[EntryIn(b, 3, "XOFF") + 8] = char(0xFF);
  GameStateRestore = RecordRestore;
  restoredversion = -1;
  // P still has its saved value, so the inverted copy is sure to differ until the load sets it.
  X.mooPI = uint8(~X.P);
  ASSERT_EQ(LoadBytes(b), 1);
  EXPECT_EQ(restoredversion, 9813);
  EXPECT_EQ(ramatrestore, 0x42) << "the board restores from the rows just read";
  EXPECT_EQ(LastStrobe, 1) << "the controllers' restore masks the strobe latch";
  EXPECT_EQ(XOffset, 7) << "the PPU's restore masks the fine scroll";
  EXPECT_EQ(X.mooPI, X.P);

  // An old header passes its version on, and a state that fails calls nothing.
  b[3] = 94;
  // Here the version comes from byte 3 times 100, 94 giving 9400. With 0xFF in that byte it came
  // from the header's version field.
  ASSERT_EQ(LoadBytes(b), 1);
  EXPECT_EQ(restoredversion, 9400);
  restoredversion = -1;
  // The header's total is unchanged. The empty chunk 16 accounts for 5 of the 30 lost bytes, so 25
  // counted ones are gone.
  ASSERT_EQ(LoadBytes(b.substr(0, b.size() - 30)), 0);
  EXPECT_EQ(restoredversion, -1);
}

TEST_F(SaveState, PreAndPostSaveHooksFrameTheExtraRows) {
  ResetExState(PreSave, PostSave);
  AddExState(&packed, 1, 0, "PACK");
  presaves = postsaves = 0;
  std::string b = StateBytes();
  EXPECT_EQ(presaves, 1);
  EXPECT_EQ(postsaves, 1);
  EXPECT_EQ(packed, 0);
  EXPECT_EQ(uint8(b[EntryIn(b, 16, "PACK") + 8]), 0xC3);
}

TEST_F(SaveState, OldHeaderClearsPendingInterrupts) {
  Frames(2);
  X.IRQlow = ZORV_IQFCOUNT | ZORV_IQNMI;
  std::string b = StateBytes();
  struct Case {
    uint8 byte3;
    uint32 lines;
  } cases[] = {{94, 0}, {95, ZORV_IQFCOUNT | ZORV_IQNMI}, {0xFF, ZORV_IQFCOUNT | ZORV_IQNMI}};
  // The limit lies between 94 and 95: the older header loses the saved interrupt lines, while 95
  // and the 0xFF form keep them.
  for (const Case &c : cases) {
    b[3] = char(c.byte3);
    X.IRQlow = 0x5;
    ASSERT_EQ(LoadBytes(b), 1);
    EXPECT_EQ(X.IRQlow, c.lines) << "byte 3 = " << int(c.byte3);
  }
}

// ---- Damaged states ----

namespace {
struct Damage {
  // More than a label: the test below searches this text for "another size" and "twice" to choose
  // the value it expects in X.A.
  std::string what;
  std::function<void(std::string &)> apply;
  bool loads;  // per the format: the rest of the state is still read
};

// Truncations at every chunk boundary and inside the header and entries.
std::vector<Damage> Truncations(const std::string &s) {
  std::vector<Damage> d;
  auto cut = [&d](const std::string &what, size_t n) {
    // n is captured by value because the function is called long after cut has returned. The
    // header's total stays as saved, so the shortened state lacks bytes it counts.
    d.push_back({what, [n](std::string &b) { b.resize(n); }, false});
  };
  cut("empty file", 0);
  cut("inside the header", 8);
  // Counted from the type byte, the head fills 0 to 4, the first tag 5 to 8, its length 9 to 12,
  // and data starts at 13. The cuts fall where they are named only if the chunk has an entry with
  // data.
  for (const ChunkPos &c : ChunksOf(s)) {
    cut("at the start of chunk " + std::to_string(c.type), c.at);
    cut("inside the head of chunk " + std::to_string(c.type), c.at + 3);
    cut("inside a tag of chunk " + std::to_string(c.type), c.at + 5 + 2);
    cut("inside a length of chunk " + std::to_string(c.type), c.at + 5 + 6);
    cut("before the data of chunk " + std::to_string(c.type), c.at + 5 + 8);
    cut("one byte before the end of chunk " + std::to_string(c.type), c.at + 5 + c.size - 1);
  }
  return d;
}
}  // namespace

TEST_F(SaveState, DamagedStatesLoadWhatTheFormatAllowsOrChangeNothing) {
  static uint32 extra = 0xA5A5A5A5;
  // This row keeps chunk 16 from being empty. An empty one is not in the total, so a state cut at
  // its start would still load.
  AddExState(&extra, 4, 1, "EXTR");
  Frames(10);
  const uint8 savedA = X.A = 0x3C;
  const std::string s = StateBytes();
  const std::vector<uint8> savedram(RAM, RAM + 0x800);
  Frames(20);  // the running game moves on from the saved one
  // The state holds 0x3C, the running game 0xC3, and the damaged entries 0x99 or 0x77, so A tells
  // after a load which source it came from.
  X.A = 0xC3;
  extra = 1;

  // c2 is also the end of chunk 1. Bytes inserted there with chunkat 16 become the last entry of
  // chunk 1; without chunkat they stand as a chunk of their own.
  const size_t c2 = ChunksOf(s)[1].at, c4 = ChunksOf(s)[3].at;
  std::vector<Damage> cases = {
      {"a chunk of an unknown type between the others",
       [&](std::string &b) { InsertCounted(b, c2, Chunk(7, Entry("A\0\0\0", "\x99", 1))); }, true},
      {"an entry of another size than its row",
       [&](std::string &b) {
         // The 9-byte entry becomes one of 10 bytes. The total and the size of chunk 1, whose head
         // is at 16, both grow by one, so the entry's length is the one thing that does not fit.
         b.replace(EntryIn(b, 1, "A\0\0\0"), 9, Entry("A\0\0\0", "\x99\x99", 2));
         Put32(b, 4, Get32(b, 4) + 1);
         Put32(b, 16 + 1, Get32(b, 16 + 1) + 1);
       },
       true},
      {"an entry twice: the later one stands",
       [&](std::string &b) { InsertCounted(b, c2, Entry("A\0\0\0", "\x77", 1), 16); }, true},
      {"a tag no row has", [&](std::string &b) { InsertCounted(b, c2, Entry("ZZZZ", "\x77\x77", 2), 16); }, true},
      {"an old header", [](std::string &b) { b[3] = 94; }, true},
      {"a wrong magic", [](std::string &b) { b[2] = 'T'; }, false},
      {"a total beyond the chunks", [](std::string &b) { Put32(b, 4, Get32(b, 4) + 100); }, false},
      {"a chunk larger than the file", [&](std::string &b) { Put32(b, c4 + 1, 0x7FFFFFFF); }, false},
      {"a chunk size that ends inside an entry", [&](std::string &b) { Put32(b, c4 + 1, Get32(b, c4 + 1) - 3); },
       false},
      {"an entry longer than its chunk",
       [&](std::string &b) { Put32(b, EntryIn(b, 1, "RAM\0") + 4, 0x900); }, false},
      {"an entry length with bit 31 set",
       [&](std::string &b) { Put32(b, EntryIn(b, 1, "RAM\0") + 4, 0x80000800); }, false},
  };
  for (Damage &t : Truncations(s)) cases.push_back(t);

  const std::string fn = Path("damaged.zvs");
  for (const Damage &c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = s;
    c.apply(b);
    testhost::WriteFile(fn, b);
    // Taken afresh for each case, since a successful load and the frame after it change the
    // machine.
    const std::string before = StateBytes();
    int r = ZORVSS_Load(fn.c_str());
    if (!c.loads) {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(Shows("Error(s) reading state 0!"));
      EXPECT_EQ(StateBytes(), before) << "a state that fails changes nothing";
      continue;
    }
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(Shows("State 0 loaded."));
    EXPECT_EQ(std::vector<uint8>(RAM, RAM + 0x800), savedram);
    EXPECT_EQ(extra, 0xA5A5A5A5u);
    if (c.what.find("another size") != std::string::npos)
      EXPECT_EQ(X.A, 0xC3);
    else if (c.what.find("twice") != std::string::npos)
      EXPECT_EQ(X.A, 0x77);
    else
      EXPECT_EQ(X.A, savedA);
    // Back to the running game for the next case.
    X.A = 0xC3;
    // Moves the values away from the saved ones again; otherwise the next case could find them
    // right without loading them.
    extra = 1;
    Frames(1);
  }
}

TEST_F(SaveState, TotalCoveringFewerChunksReadsOnlyThose) {
  Frames(5);
  std::string b = StateBytes();
  const std::vector<ChunkPos> c = ChunksOf(b);
  // c[2] has type 3, so the total ends just before the PPU chunk while its bytes stay in the
  // buffer.
  Put32(b, 4, uint32(c[2].at - 16));  // chunks 1 and 2
  const uint8 xoff = XOffset;
  RAM[5] ^= 0xFF;
  // One step within 0 to 7, with 7 going to 0, differs from the saved value and is not altered by
  // the restore's mask.
  XOffset = uint8((xoff + 1) & 7);
  long after = -1;
  ASSERT_EQ(LoadBytes(b, &after), 1);
  EXPECT_EQ(after, long(c[2].at));
  // Past the 8 bytes of tag and length, data byte 5 is the saved RAM[5].
  EXPECT_EQ(RAM[5], uint8(b[EntryIn(b, 1, "RAM\0") + 8 + 5]));
  EXPECT_EQ(XOffset, uint8((xoff + 1) & 7)) << "the PPU chunk lay beyond the total";
}

TEST_F(SaveState, RandomlyDamagedStatesNeverCrashAndFailuresChangeNothing) {
  static uint8 chr[64];
  static uint16 counter = 0;
  AddExState(chr, sizeof chr, 0, "CHRR");
  AddExState(&counter, 2, 1, "CNTR");
  Frames(5);
  const std::string s = StateBytes();
  // The fixed seed repeats the damage from run to run, but the time limit below may end the loop
  // at a different iteration.
  std::mt19937 rng(20240611);
  // Gives 0 to n - 1, and 0 for n = 0, where the remainder would be a division by zero.
  auto pick = [&rng](size_t n) { return size_t(rng() % (n ? n : 1)); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int loaded = 0, failed = 0;
  for (int i = 0; i < 4000 && std::chrono::steady_clock::now() < end; i++) {
    std::string b = s;
    switch (rng() % 5) {
      case 0:  // scattered bytes
        for (int k = 1 + pick(8); k > 0; k--) b[pick(b.size())] = char(rng());
        break;
      case 1:  // a number field somewhere
        // Two times in three a full 32-bit number, otherwise one below 0x1000, which passes more
        // easily for a size. The - 4 keeps the whole field inside the buffer.
        Put32(b, pick(b.size() - 4), rng() % 3 ? uint32(rng()) : uint32(rng() % 0x1000));
        break;
      case 2:  // cut short
        b.resize(pick(b.size()));
        break;
      case 3:  // a piece of itself somewhere else
      {
        size_t from = pick(b.size()), n = pick(64);
        // The insertion shifts what follows but corrects no count. substr shortens the piece when
        // it would run past the end.
        b.insert(pick(b.size()), b.substr(from, n));
        break;
      }
      default:  // a chunk or entry head
        // Hits the total at offset 4 or the version at 8. The byte written behind the header is 0
        // to 19, a range that takes in the chunk types 1 to 5 and 16.
        Put32(b, 4 + pick(2) * 4, uint32(rng()));
        b[16 + pick(b.size() - 16)] = char(rng() % 20);
        break;
    }
    const std::string before = StateBytes();
    // A damaged state that loads becomes the running one for the next round, so before cannot be
    // taken once for the whole loop.
    if (LoadBytes(b)) {
      loaded++;
    } else {
      failed++;
      ASSERT_EQ(StateBytes(), before) << "iteration " << i;
    }
  }
  // Without both outcomes, one of the two branches above would have gone untested.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}

// ---- Slots, files and messages ----

TEST_F(SaveState, SlotsSaveLoadWithMessagesAndTheirRow) {
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1)) << "no row until a slot is selected";
  ZORVI_SelectState(3);
  EXPECT_TRUE(Shows("-select state-"));
  // The list has one mark for each slot from 0 to 9, 1 meaning that a file is there; the last
  // argument is the selected slot.
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3));

  Frames(5);
  const std::string want = StateBytes();
  ZORVI_SaveState(nullptr);
  EXPECT_TRUE(Shows("State 3 saved."));
  EXPECT_EQ(testhost::ReadFile(Path("zvs/state_game.zv3")), want);
  EXPECT_FALSE(std::filesystem::exists(Path("zvs/state_game.zv3.tmp")));
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1)) << "saving hides the row";

  Frames(5);
  ZORVI_LoadState(nullptr);
  EXPECT_TRUE(Shows("State 3 loaded."));
  EXPECT_EQ(StateBytes(), want);
  ZORVI_SelectState(4);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 4));

  // A missing slot file: the load error, and the slot shows empty.
  std::filesystem::remove(Path("zvs/state_game.zv3"));
  ZORVI_SelectState(3);
  ZORVI_LoadState(nullptr);
  EXPECT_TRUE(Shows("State 3 load error."));
  // The failed load has dropped the mark that the save had set for slot 3. Selecting the slot
  // again brings up the row to show it.
  ZORVI_SelectState(3);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3));

  // The row shows for 180 frames.
  for (int i = 0; i < 178; i++) ZORV_DrawSaveStates(XBuf);
  // Counting a RowIs as one draw, the check before the loop, the 178 calls and this one make 180,
  // so the next draw finds the row gone.
  EXPECT_FALSE(RowIs(ZORV_DrawSaveStates, {}, -1));
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1));
  ZORVI_SelectState(2);
  ZORVI_SelectState(-1);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1));
  ZORVI_SelectState(10);  // no such slot
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {}, -1));
}

TEST_F(SaveState, GameLoadFindsTheSlotFiles) {
  // One byte is enough, since the marks depend on a file being there and not on its being a valid
  // state.
  testhost::WriteFile(Path("zvs/state_game.zv0"), "x");
  testhost::WriteFile(Path("zvs/state_game.zv7"), "x");
  ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  ZORVI_SelectState(1);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 1));
  // The loaded game selects slot 0 again.
  ZORVI_SelectState(-1);
  ASSERT_NE(ZORVI_LoadGame(kGame), nullptr);
  // The message of the save reveals which slot is selected.
  ZORVI_SaveState(nullptr);
  EXPECT_TRUE(Shows("State 0 saved."));
}

TEST_F(SaveState, NamedFilesLeaveTheSlotsAlone) {
  ZORVI_SelectState(2);
  const std::string fn = Path("named.zvs");
  ZORVI_SaveState(Arg(fn));
  // The message gives the selected slot even for a named file, so it does not show that slot 2
  // stayed untouched; the checks on its file and mark do.
  EXPECT_TRUE(Shows("State 2 saved."));
  ASSERT_TRUE(std::filesystem::exists(fn));
  EXPECT_FALSE(std::filesystem::exists(Path("zvs/state_game.zv2")));
  ZORVI_LoadState(Arg(fn));
  EXPECT_TRUE(Shows("State 2 loaded."));
  ZORVI_LoadState(Arg(Path("missing.zvs")));
  EXPECT_TRUE(Shows("State 2 load error."));
  ZORVI_SelectState(2);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2));

  // A slot that holds a file keeps its mark through a named load that fails.
  ZORVI_SaveState(nullptr);
  // The message speaks of slot 2, but the missing file is not that slot's, so the mark has to
  // survive, unlike after a failed load of the slot itself.
  ZORVI_LoadState(Arg(Path("missing.zvs")));
  ZORVI_SelectState(2);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 2));
}

TEST_F(SaveState, FailedSaveKeepsTheOldFile) {
  const std::string fn = Path("keep.zvs");
  testhost::WriteFile(fn, "old state");
  std::filesystem::create_directory(fn + ".tmp");  // the temporary file cannot be made
  ZORVI_SelectState(1);
  EXPECT_EQ(ZORVSS_Save(fn.c_str()), 0);
  EXPECT_TRUE(Shows("State 1 save error."));
  EXPECT_EQ(testhost::ReadFile(fn), "old state");
  EXPECT_EQ(ZORVSS_Save(Path("no/such/folder/x.zvs").c_str()), 0);
  EXPECT_TRUE(Shows("State 1 save error."));
  ZORVI_SelectState(1);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1));

  if (FILE *full = std::fopen("/dev/full", "wb")) {  // every write fails
    // The device opens but refuses data, and stdio may notice this only when its buffer is
    // flushed. A result of 0 means the error was picked up before the fclose here.
    EXPECT_EQ(ZORVSS_SaveFP(full), 0);
    std::fclose(full);
  }
}

TEST_F(SaveState, SlotFileCutShortIsAReadErrorAndChangesNothing) {
  Frames(5);
  ZORVI_SelectState(6);
  ZORVI_SaveState(nullptr);
  std::string b = testhost::ReadFile(Path("zvs/state_game.zv6"));
  // The half that is left still has the old total in its header and so promises more bytes than
  // the file holds.
  testhost::WriteFile(Path("zvs/state_game.zv6"), b.substr(0, b.size() / 2));
  Frames(5);
  const std::string before = StateBytes();
  ZORVI_LoadState(nullptr);
  EXPECT_TRUE(Shows("Error(s) reading state 6!"));
  EXPECT_EQ(StateBytes(), before);
  ZORVI_SelectState(6);
  EXPECT_TRUE(RowIs(ZORV_DrawSaveStates, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 6)) << "the file is there";
}

TEST_F(SaveState, GameGenieCodeScreenRefusesStates) {
  const std::string fn = Path("gg.zvs");
  // Saved before the code screen is on, so the refusal to load it cannot be put down to a missing
  // file.
  ZORVSS_Save(fn.c_str());
  Frames(3);
  const std::string before = StateBytes();
  geniestage = 1;
  ZORVI_SaveState(Arg(Path("gg2.zvs")));
  EXPECT_TRUE(Shows("Cannot save ZVS in GG screen."));
  EXPECT_FALSE(std::filesystem::exists(Path("gg2.zvs")));
  ZORVI_LoadState(Arg(fn));
  EXPECT_TRUE(Shows("Cannot load ZVS in GG screen."));
  EXPECT_EQ(StateBytes(), before);
  geniestage = 2;  // codes applied: states work again
  ZORVI_SaveState(Arg(Path("gg2.zvs")));
  EXPECT_TRUE(std::filesystem::exists(Path("gg2.zvs")));
}

namespace {
std::vector<std::pair<int, std::string>> sent;
int RecordSend(int cmd, FILE *fp) {
  std::string bytes;
  // The reading starts at the beginning wherever the caller left the stream. The bytes are copied
  // into sent, so the comparison needs no stream later.
  std::rewind(fp);
  // c is an int so that EOF stays apart from the byte 0xFF, which occurs in the header.
  for (int c; (c = std::fgetc(fp)) != EOF;) bytes.push_back(static_cast<char>(c));
  sent.push_back({cmd, bytes});
  return 1;
}
}  // namespace

TEST_F(SaveState, DuringNetworkPlayALoadedStateGoesToThePeers) {
  Frames(4);
  const std::string fn = Path("net.zvs");
  ZORVSS_Save(fn.c_str());
  const std::string saved = StateBytes();
  Frames(4);
  sent.clear();
  ZORV_NetplaySendFileHook = RecordSend;
  ZORVI_LoadState(Arg(fn));
  // The hook alone sends nothing while ZORVnetplay is still 0.
  EXPECT_TRUE(sent.empty()) << "no network play";
  ZORVnetplay = 1;
  ZORVI_LoadState(Arg(Path("missing.zvs")));
  EXPECT_TRUE(sent.empty()) << "nothing loaded";
  ZORVI_LoadState(Arg(fn));
  // Both globals are put back before the first ASSERT, which leaves the function on failure and
  // would keep network play on for later tests.
  ZORVnetplay = 0;
  ZORV_NetplaySendFileHook = nullptr;
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 0x80);
  EXPECT_EQ(sent[0].second, saved);
  char *tmp = ZORV_MakeFName(FNK_NPTEMP, 0, nullptr);
  EXPECT_FALSE(std::filesystem::exists(tmp)) << "no file of a fixed name is made";
  ZORV_free(tmp);
}

// ---- Public test ROMs ----
// The test ROMs show a still result screen long before frame 300, so a reset halfway through
// the compared frames runs them again, and every frame is compared with the whole machine too.

namespace {
const char *const kDeterminismRoms[] = {
    ZORV_FIXTURE_DIR "/state_game.nes",
    "sprite_hit_tests_2005.10.05/09.timing_basics.nes",  // CHR RAM: a row of the game's own
    "blargg_apu_2005.07.30/08.irq_timing.nes",
    "ppu_vbl_nmi/rom_singles/05-nmi_timing.nes",         // CHR ROM: no rows of its own
    "apu_test/rom_singles/7-dmc_basics.nes",
    "cpu_interrupts_v2/rom_singles/4-irq_and_dma.nes",
};
}  // namespace

class TestRomSaveState : public GameTest {};

TEST_F(TestRomSaveState, LoadedStateRepeatsTheFollowingFrames) {
  ZORV_REQUIRE_TESTROMS();
  for (const char *rom : kDeterminismRoms) {
    SCOPED_TRACE(rom);
    // A leading slash marks a full path, used as it stands; the other names are looked up below
    // the test ROM folder.
    const std::string path = rom[0] == '/' ? rom : testhost::TestRomDir() + "/" + rom;
    ASSERT_NE(ZORVI_LoadGame(path.c_str()), nullptr);
    RunHashed(0, 300);
    const std::string saved = StateBytes();
    // The reset falls before frame 420, after 120 compared frames. The repeat needs the same
    // number, or the two runs would part there.
    std::vector<std::string> first = RunHashed(300, 300, true, 420);
    ASSERT_EQ(LoadBytes(saved), 1);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing 600 strings that each contain a
    // whole machine state.
    EXPECT_TRUE(RunHashed(300, 300, true, 420) == first);
  }
}

// ---- romrun ----

namespace {
// romrun's frame_md5 line, run in dir; empty when it failed.
std::string RomrunMD5(const testhost::TempDir &dir, const std::string &args) {
  // The shell changes into dir first, so file names in args are relative to it. out.txt is
  // overwritten by the next run.
  std::string cmd = "cd '" + dir.path() + "' && '" ZORV_ROMRUN "' --sound 0 " + args + " " + kGame + " >out.txt 2>&1";
  if (std::system(cmd.c_str()) != 0) return "";
  std::string out = testhost::ReadFile(dir / "out.txt");
  size_t at = out.find("frame_md5: ");
  // The label is 11 characters long and is followed by the 32 hex digits of the MD5.
  return at == std::string::npos ? "" : out.substr(at + 11, 32);
}
}  // namespace

TEST(Romrun, StatesAndMoviesReproduceTheRun) {
  testhost::TempDir dir;
  testhost::WriteFile(dir / "pads.txt", "0 1 A\n20 1 R\n40 1 U\n");
  testhost::WriteFile(dir / "later.txt", "0 1 R\n10 1 U\n");  // the same pads from frame 30 on
  const std::string whole = RomrunMD5(dir, "--frames 60 --input pads.txt --save-state 30:s.zvs --record-movie m.zvm");
  ASSERT_EQ(whole.size(), 32u) << testhost::ReadFile(dir / "out.txt");
  EXPECT_NE(RomrunMD5(dir, "--frames 60"), whole) << "the pads show in the last frame";
  // Thirty frames on top of the 30 in the state make the same 60. In pads.txt R holds from frame
  // 20 and U from 40; counted from the load that is 0 and 10, as in later.txt.
  EXPECT_EQ(RomrunMD5(dir, "--frames 30 --load-state s.zvs --input later.txt"), whole);
  // later.txt starts with other buttons than pads.txt, so an equal hash shows that the movie's
  // input wins over --input.
  EXPECT_EQ(RomrunMD5(dir, "--frames 60 --play-movie m.zvm --input later.txt"), whole);
  EXPECT_EQ(RomrunMD5(dir, "--frames 5 --load-state missing.zvs"), "");
  // Recording and playing in one run is expected to make romrun fail, which RomrunMD5 turns into
  // an empty string.
  EXPECT_EQ(RomrunMD5(dir, "--record-movie a.zvm --play-movie m.zvm"), "");
}
