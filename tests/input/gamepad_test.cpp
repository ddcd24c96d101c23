#include <cstring>
#include <vector>
#include "input/ports.h"

namespace {

struct SerialCase {
  const char *name;
  int port0, port1;  // kinds on the two ports
  int disable4;      // no four-player adapter
  uint32 pads;
  const char *p4016, *p4017;  // 24 reads after a strobe
};

// Pad bytes used below: pad 1 $81 (A, Right), pad 2 $3C (Select, Start, Up, Down),
// pad 3 $5A (B, Start, Up, Left), pad 4 $A5 (A, Select, Down, Right).
void CheckSerial(PortsTest &t, const SerialCase &c) {
  SCOPED_TRACE(c.name);
  ZORVI_DisableFourScore(c.disable4);
  t.Plug(c.port0, c.port1, 0);
  ZORV_UpdateInput();
  PortsTest::Strobe();
  EXPECT_EQ(PortsTest::Bits(0x4016, 24), c.p4016);
  PortsTest::Strobe();
  EXPECT_EQ(PortsTest::Bits(0x4017, 24), c.p4017);
}

}  // namespace

class Gamepad : public PortsTest {};
class FourScore : public PortsTest {};

TEST_F(Gamepad, SerialReadsWithOneAndTwoPads) {
  const SerialCase cases[] = {
      {"one pad", 1, 0, 0, 0x00000081, "10000001 00000000 00010000", "00000000 00000000 00000000"},
      {"two pads", 1, 1, 0, 0x00003C81, "10000001 00000000 00010000", "00111100 00000000 00100000"},
      {"pad on port 2 only", 0, 1, 0, 0x00003C81, "00000000 00000000 00000000",
       "00111100 00000000 00100000"},
      {"plain pads", 1, 1, 1, 0xA55A3C81, "10000001 11111111 11111111", "00111100 11111111 11111111"},
  };
  for (const SerialCase &c : cases) {
    pads = c.pads;
    CheckSerial(*this, c);
  }
}

TEST_F(FourScore, FourPadsThenSignature) {
  const SerialCase cases[] = {
      {"four pads", 1, 1, 0, 0xA55A3C81, "10000001 01011010 00010000", "00111100 10100101 00100000"},
      {"no buttons", 1, 1, 0, 0, "00000000 00000000 00010000", "00000000 00000000 00100000"},
  };
  for (const SerialCase &c : cases) {
    pads = c.pads;
    CheckSerial(*this, c);
  }
}

TEST_F(Gamepad, ReadsWhileStrobeHighRepeatA) {
  Plug(1, 1, 0);
  for (uint32 value : {0x00000201u, 0x00000102u}) {  // A on pad 1 only, then on pad 2 only
    pads = value;
    ZORV_UpdateInput();
    Write(1);
    EXPECT_EQ(Bits(0x4016, 10), value == 0x201 ? "11111111 11" : "00000000 00") << value;
    EXPECT_EQ(Bits(0x4017, 10), value == 0x201 ? "00000000 00" : "11111111 11") << value;
    Write(1);  // staying high strobes nothing
    Write(0);
    EXPECT_EQ(Bits(0x4016, 2), value == 0x201 ? "10" : "01") << value;
  }
}

TEST_F(Gamepad, StrobeOnlyOnFallingEdge) {
  pads = 0x000000AA;  // B, Start, Down, Right: 01010101
  Plug(1, 0, 0);
  ZORV_UpdateInput();
  Strobe();
  EXPECT_EQ(Bits(0x4016, 3), "010");
  Write(0);  // low to low: no strobe, the pad goes on shifting
  EXPECT_EQ(Bits(0x4016, 3), "101");
  Write(1);
  Write(1);
  Write(0);  // one falling edge: back to A
  EXPECT_EQ(Bits(0x4016, 8), "01010101");
}

TEST_F(Gamepad, ToolPeekDoesNotShift) {
  pads = 0x00000002;  // B only
  Plug(1, 0, 0);
  ZORV_UpdateInput();
  Strobe();
  zorvindbg = 1;
  EXPECT_EQ(Bits(0x4016, 4), "0000");
  zorvindbg = 0;
  EXPECT_EQ(Bits(0x4016, 3), "010");
}

TEST_F(Gamepad, PowerOnClearsPads) {
  pads = 0xFFFFFFFF;
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  InitializeInput();  // what power-on does: the pads are built afresh
  Strobe();
  EXPECT_EQ(Bits(0x4016, 16), "00000000 00000000");
  EXPECT_EQ(ZORV_GetJoyJoy(), 0);
}

TEST_F(Gamepad, JoyJoyReportsEveryPad) {
  Plug(1, 1, 0);
  for (int pad = 0; pad < 4; pad++) {
    pads = 0x10u << (8 * pad);  // Up on one pad
    ZORV_UpdateInput();
    EXPECT_EQ(ZORV_GetJoyJoy(), 0x10) << pad;
  }
  pads = 0x80000001;
  ZORV_UpdateInput();
  EXPECT_EQ(ZORV_GetJoyJoy(), 0x81);
}

TEST_F(Gamepad, VSUniPadsHaveNoAdapter) {
  PlayAsVSUni();
  pads = 0xFFFF0081;
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  Strobe();
  EXPECT_EQ(Bits(0x4016, 24), "10000001 11111111 11111111");
}

namespace {
std::vector<std::string> hook_log;
uint8 seen[4];
void NetPads(uint8 *j) {
  hook_log.push_back("net");
  j[0] ^= 0x01;  // the server's pad 1 presses A
}
void MoviePads(uint8 *j) {
  hook_log.push_back("movie");
  std::memcpy(seen, j, 4);
  j[3] = 0x08;  // the movie's pad 4 presses Start
}
void SwapPads(uint8 *a, uint8 *b) {
  hook_log.push_back("swap");
  uint8 t = *a;
  *a = *b;
  *b = t;
}
}  // namespace

// Network play and the movie see all four bytes once per gamepad port, in that order, and what
// they put there is what the game reads.
TEST_F(Gamepad, PadBytesPassNetplayThenMovieOncePerPort) {
  ZORV_NetplayPadsHook = NetPads;
  ZORV_MoviePadsHook = MoviePads;
  ZORV_VSUniSwapHook = SwapPads;
  pads = 0x00000080;

  hook_log.clear();
  Plug(1, 0, 0);
  ZORV_UpdateInput();
  EXPECT_EQ(hook_log, (std::vector<std::string>{"movie"}));  // no network play running

  ZORVnetplay = 1;
  hook_log.clear();
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  EXPECT_EQ(hook_log, (std::vector<std::string>{"net", "movie", "net", "movie"}));
  // Each port's update sends this player's own pads (A held), never the answer to the last
  // exchange: the server's answer, A toggled, is what the game reads.
  EXPECT_EQ(seen[0], 0x81);
  Strobe();
  EXPECT_EQ(Bits(0x4016, 8), "10000001");
  Strobe();
  EXPECT_EQ(Bits(0x4017, 16), "00000000 00010000");  // pad 4 from the movie

  PlayAsVSUni();  // the arcade cabinet exchanges pads 1 and 2 after the movie, once both are in
  hook_log.clear();
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  EXPECT_EQ(hook_log, (std::vector<std::string>{"net", "movie", "net", "movie", "swap"}));
}

// A state file may hold any byte in these rows; reads must stay in bounds and well defined.
TEST_F(Gamepad, CraftedStateRowsStayInBounds) {
  struct Row {
    const char *tag;
    uint32 size;
  };
  const Row want[] = {{"JYRB", 2}, {"JOYS", 4}, {"LSTS", 1}};
  int n = 0;
  for (const SFORMAT *r = ZORVCTRL_STATEINFO; r->v; r++, n++) {
    ASSERT_LT(n, 3);
    EXPECT_STREQ(r->desc, want[n].tag);
    EXPECT_EQ(r->s, want[n].size);
  }
  ASSERT_EQ(n, 3);

  for (int vs = 0; vs < 2; vs++) {
    SCOPED_TRACE(vs ? "VS UniSystem" : "console");
    if (vs) PlayAsVSUni();
    pads = 0x00000000;
    Plug(1, 1, 0);
    ZORV_UpdateInput();
    for (const SFORMAT *r = ZORVCTRL_STATEINFO; r->v; r++) std::memset(r->v, 0xFF, r->s);
    ZORVCTRL_LoadState();
    EXPECT_EQ(*static_cast<uint8 *>(ZORVCTRL_STATEINFO[2].v), 1);  // the strobe latch is one bit
    EXPECT_EQ(Bits(0x4016, 3), "111");  // strobe high: A of the restored pad 1
    Write(0);                           // and its falling edge strobes
    EXPECT_EQ(Bits(0x4016, 9), "11111111 1");

    // A count past the end without the strobe latch set.
    for (const SFORMAT *r = ZORVCTRL_STATEINFO; r->v; r++) std::memset(r->v, 0xF0, r->s);
    ZORVCTRL_LoadState();
    Write(0);
    EXPECT_EQ(Read(0x4016) & 1, vs ? 1 : 0);  // read 241: past the adapter's signature
  }
}
