/*
 * Drives the console's input ports through their bus handlers, and the simple commands (reset,
 * power, coin, switches) through the calls that queue or perform them. Port tests take one path:
 * set `pads`, plug the devices, let ZORV_UpdateInput take in the host data, strobe, then read one
 * button per read. The order matters, as a strobe before the update still sees the old buttons.
 * Command tests put recorders in place of the game and the network, so a command that was
 * performed can be told from one that was sent or dropped.
 */
#include <utility>
#include <vector>
#include "input/ports.h"
#include "vsuni.h"
#include "zorv.h"

class InputPorts : public PortsTest {};

TEST_F(InputPorts, EmptyPortsReadOnlyOpenBus) {
  Plug(0, 0, 0);
  for (uint8 db : {0x00, 0xFF, 0x5A, 0xC3, 0x3F}) {
    X.DB = db;
    Strobe();
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(Read(0x4016), db & 0xC0) << int(db);
      EXPECT_EQ(Read(0x4017), db & 0xC0) << int(db);
    }
  }
}

TEST_F(InputPorts, OpenBusBitsOverPadData) {
  pads = 0x00000101;  // A on pads 1 and 2
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  // Each wanted value is db & 0xC0 with the pad's A on bit 0: 0xFF gives 0xC0 | 1 = 0xC1, while
  // 0x3E gives 0x01 because open bus bits 1-5 do not come through.
  const std::pair<uint8, uint8> cases[] = {{0xFF, 0xC1}, {0x3E, 0x01}, {0x80, 0x81}, {0x40, 0x41}};
  for (auto [db, want] : cases) {
    X.DB = db;
    Strobe();
    EXPECT_EQ(Read(0x4016), want) << int(db);
    EXPECT_EQ(Read(0x4017), want) << int(db);
    EXPECT_EQ(Read(0x4016), db & 0xC0) << int(db);  // B not pressed: open bus only
  }
}

TEST_F(InputPorts, HandlersInstalledOnlyAtTheirAddresses) {
  Plug(1, 1, 0);
  X.DB = 0x15;
  EXPECT_EQ(Read(0x4015), 0x15);  // untouched neighbours stay open bus
  EXPECT_EQ(Read(0x4018), 0x15);
  EXPECT_EQ(GetWriteHandler(0x4017), BNull);  // $4017 writes are the APU's
  EXPECT_NE(GetWriteHandler(0x4016), BNull);
}

TEST_F(InputPorts, HostDataIsReadEachFrame) {
  Plug(1, 0, 0);
  for (uint32 v : {0x01u, 0x80u, 0x00u}) {
    pads = v;
    Strobe();
    EXPECT_EQ(Read(0x4016) & 1, 0) << v;  // not seen before the frame's update
    ZORV_UpdateInput();
    Strobe();
    EXPECT_EQ(Bits(0x4016, 8), v == 0x01 ? "10000000" : v == 0x80 ? "00000001" : "00000000");
    // Release everything before the next round: with 0x01 still held in the port, the check that
    // 0x80 is not seen early would read A as 1.
    pads = 0;
    ZORV_UpdateInput();
  }
}

TEST_F(InputPorts, BadPortsAndKindsChangeNothing) {
  pads = 0x00000001;
  Plug(1, 0, 0);
  // The refused calls all pass null data. If one of them took effect on port 0, the gamepad would
  // lose `pads` and the read of A below would fail.
  ZORVI_SetInput(2, 0, nullptr, 0);
  ZORVI_SetInput(-1, 0, nullptr, 0);
  ZORVI_SetInput(0, 7, nullptr, 0);  // unknown kind: the gamepad stays
  ZORVI_SetInput(0, -5, nullptr, 0);
  ZORVI_SetInputFC(14, nullptr, 0);
  ZORVI_SetInputFC(-1, nullptr, 0);
  ZORV_UpdateInput();
  Strobe();
  EXPECT_EQ(Read(0x4016), 0x01);
  EXPECT_EQ(InputScanlineHook, nullptr);  // no device watches the picture

  ZORVI_SetInput(0, 1, nullptr, 0);  // a gamepad without host data: nothing pressed
  ZORV_UpdateInput();
  Strobe();
  EXPECT_EQ(Bits(0x4016, 8), "00000000");
}

TEST_F(InputPorts, VSUniPortsCarryCoinAndSwitches) {
  PlayAsVSUni();
  pads = 0x00000001;  // A on pad 1
  vsdip = 0xA7;       // 1010 0111
  coinon = 0;
  Plug(1, 1, 0);
  ZORV_UpdateInput();
  X.DB = 0xFF;  // the cabinet drives all bits: no open bus
  Strobe();
  // The switches are split over the ports. The low two bits of 0xA7 (11) land on bits 3-4 here,
  // giving 0x19 with A; the upper six stay in place on $4017, 0xA7 & 0xFC = 0xA4, with pad 2's A
  // up.
  EXPECT_EQ(Read(0x4016), 0x01 | (0x03 << 3));
  EXPECT_EQ(Read(0x4017), 0xA4);

  ZORV_DoSimpleCommand(7);  // a coin drops: it reads present for six frames
  std::string coin;
  // Each frame reads before it updates, and each update takes one off the count of six, so frames
  // 0 to 5 read the coin and frame 6 is the first without it.
  for (int frame = 0; frame < 8; frame++) {
    coin += (Read(0x4016) & 4) ? '1' : '0';
    ZORV_UpdateInput();
  }
  EXPECT_EQ(coin, "11111100");
  // The base fixture does not reset this global, so it would carry over into later tests.
  vsdip = 0;
}

// Records what commands lead to: `events` holds what the game's interface is told, `sent` what
// goes to the network. Both are static because the hooks are plain function pointers with no
// object to reach.
class SimpleCommand : public PortsTest {
 public:
  static std::vector<int> events;
  static std::vector<std::pair<int, uint32>> sent;
  static void Event(int e) { events.push_back(e); }
  static int Send(int cmd, uint32 len) {
    sent.emplace_back(cmd, len);
    return 1;
  }
  static int Playing() { return 1; }

  void SetUp() override {
    // Must come first: the base clears ZORVGameInfo and the hooks, which would undo the settings
    // below.
    PortsTest::SetUp();
    events.clear();
    sent.clear();
    game.type = GIT_CART;
    ZORVGameInfo = &game;
    GameInterface = Event;
    vsdip = 0;
    coinon = 0;
  }
  void TearDown() override {
    GameInterface = nullptr;
    vsdip = 0;
    coinon = 0;
    PortsTest::TearDown();
  }
};
std::vector<int> SimpleCommand::events;
std::vector<std::pair<int, uint32>> SimpleCommand::sent;

namespace {
uint8 Elsewhere(uint32 A) { return 0x77; }
}  // namespace

TEST_F(SimpleCommand, ResetAndPowerThroughTheQueue) {
  pads = 0x00000001;
  Plug(1, 1, 0);
  ZORVI_ResetNES();
  EXPECT_EQ(events, (std::vector<int>{GI_RESETM2}));

  // Cover the ports with a handler whose 0x77 & 0x3F = 0x37 matches neither value expected below,
  // so the reads pass only if power-on installs the port handlers again.
  SetReadHandler(0x4016, 0x4017, Elsewhere);
  ZORVI_PowerNES();
  EXPECT_EQ(events, (std::vector<int>{GI_RESETM2, GI_POWER}));
  ZORV_UpdateInput();  // power-on rebuilt the ports with the host's devices
  Strobe();
  EXPECT_EQ(Read(0x4016) & 0x3F, 0x01);
  EXPECT_EQ(Read(0x4017) & 0x3F, 0x00);
}

TEST_F(SimpleCommand, DroppedWhileMoviePlays) {
  ZORV_MoviePlayingHook = Playing;
  ZORVI_ResetNES();
  ZORVI_PowerNES();
  ZORVI_VSUniCoin();
  ZORVI_VSUniToggleDIP(2);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(coinon, 0);
  EXPECT_EQ(vsdip, 0);
  // Code 1 is the reset. Performing it directly goes past the check that drops the player's own
  // requests.
  ZORV_DoSimpleCommand(1);  // the movie's own commands still run
  EXPECT_EQ(events, (std::vector<int>{GI_RESETM2}));
}

TEST_F(SimpleCommand, NetworkPlaySendsInsteadOfPerforming) {
  ZORVnetplay = 1;
  ZORV_NetplayCommandHook = Send;
  ZORV_MoviePlayingHook = Playing;  // the server's echo decides, not the movie
  ZORVI_ResetNES();
  ZORVI_PowerNES();
  ZORVI_VSUniCoin();
  ZORVI_VSUniToggleDIP(7);
  EXPECT_EQ(ZORVI_FDSInsert(), 1);
  EXPECT_EQ(ZORVI_FDSEject(), 1);
  ZORVI_FDSSelect();
  ZORV_QSimpleCommand(0x301);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(coinon, 0);
  // A switch goes out as 8 plus its number, so switch 7 is 15, and 0x301 is cut to its low byte,
  // 0x01. The coin and the switch are sent although this is a cartridge game: the game type
  // matters only when a command is performed.
  const std::vector<std::pair<int, uint32>> want = {{1, 0},    {2, 0},    {7, 0},   {15, 0},
                                                     {0x18, 0}, {0x19, 0}, {0x1A, 0}, {0x01, 0}};
  EXPECT_EQ(sent, want);
}

TEST_F(SimpleCommand, ArcadeCoinAndSwitches) {
  // A console game has no coin slot and no switches: the commands do nothing there.
  ZORVI_VSUniCoin();
  ZORVI_VSUniToggleDIP(3);
  EXPECT_EQ(coinon, 0);
  EXPECT_EQ(vsdip, 0);
  game.type = GIT_VSUNI;
  ZORVI_VSUniCoin();
  EXPECT_EQ(coinon, 6);
  ZORVI_VSUniToggleDIP(3);
  EXPECT_EQ(vsdip, 0x08);
  // Each toggle flips bit 1 << w: 0x08 becomes 0x09 with switch 0, then 0x01 when switch 3 flips
  // back.
  ZORVI_VSUniToggleDIP(0);
  ZORVI_VSUniToggleDIP(3);
  EXPECT_EQ(vsdip, 0x01);
  // The range has to be checked before the code is formed: -7 would give 8 - 7 = 1, a reset, which
  // the empty `events` rules out.
  for (int w : {-7, -1, 8, 100}) ZORVI_VSUniToggleDIP(w);  // no switch there: no command either
  EXPECT_EQ(vsdip, 0x01);
  EXPECT_TRUE(events.empty());
}

TEST_F(SimpleCommand, OtherCodesDoNothing) {
  // Unlike the queue, this call does not cut the code to a byte, or 0x101 would reset. 16 lies
  // just past the switch codes 8-15, and 0x17 and 0x1B on either side of the disk codes.
  for (int cmd : {0, 3, 4, 5, 6, 16, 0x17, 0x1B, 0x20, 0x101, -1}) ZORV_DoSimpleCommand(cmd);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(coinon, 0);
  EXPECT_EQ(vsdip, 0);
}
