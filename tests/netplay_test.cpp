// Network play: the protocol against a play server acted by the test, the connection's login
// and waits, and whole games between two runners and the play server on the loopback address.
#include "netplay.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bus.h"
#include "drivers/common/netlink.h"
#include "driver.h"
#include "input.h"
#include "md5.h"
#include "savestate.h"
#include "tempdir.h"
#include "testhost.h"
#include "video.h"

extern char **environ;

namespace {

std::string Le32(uint32 v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
// A server block: four bytes (pads or a length) and a command.
std::string Block(uint32 four, uint8 cmd) { return Le32(four) + static_cast<char>(cmd); }
std::string Pads(uint8 p1, uint8 p2 = 0, uint8 p3 = 0, uint8 p4 = 0) {
  return std::string{static_cast<char>(p1), static_cast<char>(p2), static_cast<char>(p3),
                     static_cast<char>(p4), '\0'};
}
std::string Repeat(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}
// A file payload: its size, then the bytes in zlib format.
std::string FilePayload(const std::string &file) {
  uLongf n = compressBound(file.size());
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(file.data()),
            file.size(), 7);
  z.resize(n);
  return Le32(static_cast<uint32>(file.size())) + z;
}

uint32 hostpads = 0;  // the core keeps a pointer to it after each test

class Netplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZORVI_Initialize(), 1);
    testhost::Clear();
    hostpads = 0;
    ZORVI_SetInput(0, 1, &hostpads, 0);
    ZORVI_SetInput(1, 0, nullptr, 0);  // one gamepad port: one exchange a frame
    ASSERT_NE(ZORVI_LoadGame((std::string(ZORV_FIXTURE_DIR) + "/net_game.nes").c_str()), nullptr);
    Frames(3);  // into the game's frame loop
  }
  void TearDown() override {
    if (ZORVnetplay) ZORVD_NetworkClose();
    ZORVI_CloseGame();
    ZORVI_SetInput(0, 1, &hostpads, 0);
    ZORVI_Kill();
  }
  void Start(int nlocal, int divisor) {
    testhost::net.open = true;
    ASSERT_EQ(ZORVI_NetplayStart(nlocal, divisor), 1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      uint8 *gfx;
      int32 *sound, count;
      ZORVI_Emulate(&gfx, &sound, &count, 0);
    }
  }
  static uint8 Ram(uint32 a) { return RAM[a]; }
  static bool Lost() {
    const char *m = ZORV_ShownMessage();
    return !ZORVnetplay && testhost::net.closes == 1 && m &&
           std::string(m) == "Network error/connection lost!";
  }
};

// Divisor 3: the pads go out at every third update; between, the last agreed pads repeat.
// All eight buttons (0xFF) travel as 0x0F, which cannot be mistaken for a command block.
TEST_F(Netplay, DivisorAndPadBlocks) {
  Start(1, 3);
  testhost::net.replies = Pads(0x81, 0x42) + Pads(0x18, 0x24) + Pads(0x03);
  hostpads = 0xFF;
  Frames(2);
  EXPECT_EQ(testhost::net.sent, "\x0F");
  EXPECT_EQ(Ram(2), 0x81) << "pad 1 as the server said";
  Frames(3);
  EXPECT_EQ(testhost::net.sent, "\x0F\x0F");
  EXPECT_EQ(Ram(2), 0x18);
  hostpads = 0x01;
  Frames(3);
  EXPECT_EQ(testhost::net.sent, std::string("\x0F\x0F\x01", 3));
  EXPECT_TRUE(ZORVnetplay);
  EXPECT_EQ(testhost::net.closes, 0);
}

// Two local players: two pad bytes, and a 7-byte command block. Reset pressed during network
// play only goes to the server; the console resets when the server says so, within that
// exchange.
TEST_F(Netplay, CommandsGoThroughTheServer) {
  ZORVI_SetInput(1, 1, &hostpads, 0);  // both ports: an exchange at each port's update
  Start(2, 1);
  hostpads = 0x0201;
  testhost::net.replies = Repeat(Pads(0, 0), 60);
  Frames(30);
  ASSERT_EQ(testhost::net.sent.size(), 120u);
  EXPECT_EQ(testhost::net.sent.substr(2, 2), "\x01\x02");
  const uint8 frames = Ram(0);
  EXPECT_GE(frames, 28);
  testhost::net.sent.clear();
  ZORV_QSimpleCommand(ZORVNPCMD_RESET);
  ASSERT_EQ(testhost::net.sent.size(), 7u);
  EXPECT_EQ(testhost::net.sent[0], '\xFF');
  EXPECT_EQ(testhost::net.sent.substr(2), std::string("\0\0\0\0\x01", 5));
  testhost::net.replies = Repeat(Pads(0, 0), 2);
  Frames(1);
  EXPECT_GT(Ram(0), frames) << "no reset until the server sends it";
  testhost::net.replies = Block(0, 0x01) + Pads(0, 0) + Repeat(Pads(0, 0), 7);
  Frames(4);
  EXPECT_LE(Ram(0), 4) << "the reset came within the exchange";
}

TEST_F(Netplay, ChatTexts) {
  Start(1, 1);
  testhost::net.replies = Block(100000, 0x90) + std::string(100000, 'c') + Pads(0);
  Frames(1);
  ASSERT_EQ(testhost::net.texts.size(), 1u);
  EXPECT_EQ(testhost::net.texts[0].size(), 100000u);
  EXPECT_EQ(ZORVI_NetplayText("hi"), 1);
  EXPECT_EQ(testhost::net.sent.substr(1), std::string("\xFF\x02\0\0\0\x90hi", 8));
  testhost::net.replies = Block(100001, 0x90) + std::string(100001, 'c') + Pads(0);
  Frames(1);
  EXPECT_TRUE(Lost()) << "a text past the limit ends the connection";
  EXPECT_EQ(testhost::net.texts.size(), 1u);
  Frames(5);  // the game goes on
}

// A bad block, or a server that goes away, ends network play with the message; the emulator
// keeps running.
TEST_F(Netplay, BadServerBlocksEndNetworkPlay) {
  const std::string bigplain = std::string(4, '\0') + "xx";
  struct Case {
    const char *what;
    std::string replies;
  } cases[] = {
      {"server closed", ""},
      {"file payload shorter than its size field", Block(3, 0x80) + "abc" + Pads(0)},
      {"file payload past the limit", Block(500001, 0x80) + std::string(500001, '\0') + Pads(0)},
      {"uncompressed size past the limit", Block(8, 0x82) + Le32(500001) + "abcd" + Pads(0)},
      {"payload that does not decompress", Block(8, 0x80) + Le32(16) + "abcd" + Pads(0)},
      {"cut in the middle of a payload", Block(100, 0x80) + std::string(10, '\0')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testhost::Clear();
    Start(1, 1);
    testhost::net.replies = c.replies;
    Frames(1);
    EXPECT_TRUE(Lost());
    const uint8 before = Ram(0);
    Frames(3);
    EXPECT_EQ(Ram(0), static_cast<uint8>(before + 3)) << "the game runs on";
  }
}

// A state from the server goes through the checked reader; a cheat list replaces the player's.
TEST_F(Netplay, StatesAndCheatsFromTheServer) {
  Frames(10);
  FILE *fp = std::tmpfile();
  ASSERT_EQ(ZORVSS_SaveFP(fp), 1);
  std::string state;
  std::rewind(fp);
  for (int ch; (ch = std::fgetc(fp)) != EOF;) state.push_back(static_cast<char>(ch));
  std::fclose(fp);
  const uint8 savedFrames = Ram(0);

  Start(1, 1);
  testhost::net.replies = Repeat(Pads(0x10), 20);
  Frames(20);
  ASSERT_TRUE(ZORVnetplay);
  ASSERT_GT(Ram(0), savedFrames + 10);
  const std::string sp = FilePayload(state);
  testhost::net.replies = Block(static_cast<uint32>(sp.size()), 0x80) + sp + Pads(0);
  Frames(1);
  EXPECT_STREQ(ZORV_ShownMessage(), "Remote state loaded.");
  EXPECT_EQ(Ram(0), savedFrames + 1) << "the frame count of the state, one frame on";

  const std::string bad = FilePayload("not a state");
  testhost::net.replies = Block(static_cast<uint32>(bad.size()), 0x80) + bad + Pads(0);
  Frames(1);
  ASSERT_FALSE(testhost::errors.empty());
  EXPECT_EQ(testhost::errors.back(), "File error.  (K)ill, (M)aim, (D)estroy?");
  EXPECT_TRUE(ZORVnetplay) << "the connection stays";

  const std::string cp = FilePayload("0310:05:five\n");
  testhost::net.replies = Block(static_cast<uint32>(cp.size()), 0x82) + cp + Repeat(Pads(0), 3);
  Frames(3);
  EXPECT_EQ(Ram(0x310), 5) << "the received cheat holds the byte";
  ZORVD_NetworkClose();
  Frames(2);
  RAM[0x310] = 0;
  Frames(2);
  EXPECT_EQ(Ram(0x310), 0) << "the server's cheats end with network play";
}

// Asked by the server, the client sends its current state, which loads.
TEST_F(Netplay, SendsItsStateOnRequest) {
  Start(1, 1);
  testhost::net.replies = Block(0, 0x81) + Pads(0);
  Frames(1);
  // The pad block, then the command block and the state.
  const std::string &s = testhost::net.sent;
  ASSERT_GE(s.size(), 11u);
  EXPECT_EQ(uint8(s[1]), 0xFF);
  const uint32 L = uint8(s[2]) | (uint8(s[3]) << 8) | (uint8(s[4]) << 16) | (uint32(uint8(s[5])) << 24);
  EXPECT_EQ(uint8(s[6]), 0x80);
  ASSERT_EQ(s.size(), 7u + L);
  const uint32 S = uint8(s[7]) | (uint8(s[8]) << 8) | (uint8(s[9]) << 16) | (uint32(uint8(s[10])) << 24);
  std::vector<uint8> plain(S);
  uLongf n = S;
  ASSERT_EQ(uncompress(plain.data(), &n, reinterpret_cast<const Bytef *>(s.data() + 11), L - 4), Z_OK);
  FILE *fp = std::tmpfile();
  std::fwrite(plain.data(), 1, n, fp);
  std::rewind(fp);
  EXPECT_EQ(ZORVSS_LoadFP(fp), 1);
  std::fclose(fp);
}

TEST(NetLink, LoginPacket) {
  netlink::Login l;
  for (int i = 0; i < 16; i++) l.md5[i] = static_cast<uint8>(i * 7);
  l.players = 2;
  l.nick = "Ann";
  std::vector<uint8> p = netlink::LoginPacket(l);
  ASSERT_EQ(p.size(), 104u);
  EXPECT_EQ(p[0], 100);
  EXPECT_EQ(std::memcmp(&p[4], l.md5, 16), 0) << "without a game key the game's own digest";
  for (int i = 20; i < 100; i++) ASSERT_EQ(p[i], 0) << i;
  EXPECT_EQ(p[100], 2);
  EXPECT_EQ(std::string(p.begin() + 101, p.end()), "Ann");

  l.gamekey = "key";
  l.password = "secret";
  p = netlink::LoginPacket(l);
  uint8 id[16], pw[16];
  md5_context c;
  md5_starts(&c);
  md5_update(&c, l.md5, 16);
  md5_update(&c, reinterpret_cast<const uint8 *>("key"), 3);
  md5_finish(&c, id);
  md5_starts(&c);
  md5_update(&c, reinterpret_cast<const uint8 *>("secret"), 6);
  md5_finish(&c, pw);
  EXPECT_EQ(std::memcmp(&p[4], id, 16), 0);
  EXPECT_EQ(std::memcmp(&p[20], pw, 16), 0);
  const std::string wire(p.begin(), p.end());
  EXPECT_EQ(wire.find("secret"), std::string::npos) << "the password never travels in clear";
}

// A server that takes the connection and then says nothing: the wait goes on in rounds of the
// pump, and the pump can end it.
TEST(NetLink, StalledServerAndMissingHost) {
  const int ls = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(ls, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(ls, 1), 0);
  socklen_t len = sizeof a;
  getsockname(ls, reinterpret_cast<sockaddr *>(&a), &len);
  netlink::Login l;
  l.host = "127.0.0.1";
  l.port = ntohs(a.sin_port);
  static int rounds;
  static std::vector<std::string> lines;
  rounds = 0;
  lines.clear();
  const auto t0 = std::chrono::steady_clock::now();
  const int d = netlink::Connect(l, [](const char *s) { lines.emplace_back(s); },
                                 [] { return ++rounds < 4; });
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(d, 0);
  EXPECT_FALSE(netlink::IsOpen());
  EXPECT_GE(rounds, 4);
  EXPECT_LT(secs, 5.0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "*** The server did not accept the login.");
  close(ls);

  lines.clear();
  l.host = "";
  EXPECT_EQ(netlink::Connect(l, [](const char *s) { lines.emplace_back(s); }, nullptr), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"*** No remote host given."});
  l.host = "127.0.0.1";
  l.players = 5;
  EXPECT_EQ(netlink::Connect(l, nullptr, nullptr), 0);
}

// ---- Two runners and the play server ----

pid_t Spawn(const std::vector<std::string> &args, const std::string &out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid) {
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<std::string> Lines(const std::string &fn) {
  std::vector<std::string> v;
  std::ifstream in(fn);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Game {
  std::vector<std::string> a, b;  // digests of each client
  std::string outA, outB;
};

// Client A (pad 1) and client B (pad 2) play `frames` frames with their pad scripts; A sends
// what its network script says.
Game PlayPair(const testhost::TempDir &dir, const std::string &tag, const std::string &netA, int frames) {
  Game g;
  const std::string portfile = dir / (tag + ".port");
  const pid_t server = Spawn({ZORV_PLAYSERVER, "--port-file", portfile, "--players", "2",
                              "--timeout", "60"}, dir / (tag + ".server"));
  std::string port;
  for (int i = 0; i < 200 && port.empty(); i++) {
    usleep(20000);
    const std::vector<std::string> l = Lines(portfile);
    if (!l.empty()) port = l[0];
  }
  EXPECT_FALSE(port.empty()) << "the server did not start";
  testhost::WriteFile(dir / "a.in", "5 1 R\n400 1 AU\n1500 1 -\n2600 1 B\n");
  testhost::WriteFile(dir / "b.in", "50 1 L\n900 1 S\n1700 1 AD\n");
  testhost::WriteFile(dir / (tag + ".net"), netA);
  const std::string game = std::string(ZORV_FIXTURE_DIR) + "/net_game.nes";
  const std::string fr = std::to_string(frames), host = "127.0.0.1:" + port;
  const pid_t a = Spawn({ZORV_ROMRUN, "--sound", "0", "--frames", fr, "--input", dir / "a.in",
                         "--net", host, "--net-script", dir / (tag + ".net"), "--digests",
                         dir / (tag + ".a"), game}, dir / (tag + ".outa"));
  // B logs in only after A, so A holds pad 1 in every game.
  for (int i = 0; i < 500; i++) {
    if (testhost::ReadFile(dir / (tag + ".server")).find("player 1 logged in") != std::string::npos) break;
    usleep(20000);
  }
  const pid_t b = Spawn({ZORV_ROMRUN, "--sound", "0", "--frames", fr, "--input", dir / "b.in",
                         "--net", host, "--digests", dir / (tag + ".b"), game},
                        dir / (tag + ".outb"));
  const int ra = Wait(a), rb = Wait(b), rs = Wait(server);
  g.a = Lines(dir / (tag + ".a"));
  g.b = Lines(dir / (tag + ".b"));
  g.outA = testhost::ReadFile(dir / (tag + ".outa"));
  g.outB = testhost::ReadFile(dir / (tag + ".outb"));
  const std::string logs = "A:\n" + g.outA + "B:\n" + g.outB + "server:\n" +
                           testhost::ReadFile(dir / (tag + ".server"));
  EXPECT_EQ(ra, 0) << logs;
  EXPECT_EQ(rb, 0) << logs;
  EXPECT_EQ(rs, 0) << logs;
  return g;
}

TEST(NetplayPair, TwoPlayersStayInStep) {
  testhost::TempDir dir;
  // A state of the same game from a run of its own, and a cheat list.
  const std::string state = dir / "elsewhere.zvs";
  const std::string game = std::string(ZORV_FIXTURE_DIR) + "/net_game.nes";
  ASSERT_EQ(Wait(Spawn({ZORV_ROMRUN, "--sound", "0", "--frames", "60", "--save-state",
                        "60:" + state, game}, dir / "state.out")), 0);
  testhost::WriteFile(dir / "cheats.cht", "0310:07:seven\n");

  const Game plain = PlayPair(dir, "plain", "100 chat hello from A\n", 3000);
  const Game full = PlayPair(dir, "full",
                             "100 chat hello from A\n300 cheats " + dir / "cheats.cht" +
                                 "\n1200 reset\n2000 state " + state + "\n",
                             3000);
  for (const Game *g : {&plain, &full}) {
    ASSERT_EQ(g->a.size(), 3000u);
    ASSERT_EQ(g->b.size(), 3000u);
    for (size_t f = 0; f < 3000; f++) ASSERT_EQ(g->a[f], g->b[f]) << "frame " << f;
    EXPECT_NE(g->outB.find("chat: hello from A"), std::string::npos) << g->outB;
    EXPECT_NE(g->outA.find("chat: hello from A"), std::string::npos) << "the server's echo";
    EXPECT_EQ(g->outA.find("network: lost"), std::string::npos);
  }
  // Both pads count: the picture moves with each side's script.
  std::set<std::string> distinct(plain.a.begin(), plain.a.end());
  EXPECT_GT(distinct.size(), 50u);
  // The cheat list reached the game: from its frame on the pictures differ from the plain game.
  for (size_t f = 0; f < 299; f++) ASSERT_EQ(plain.a[f], full.a[f]) << "frame " << f;
  int differ = 0;
  for (size_t f = 302; f < 1200; f++) differ += plain.a[f] != full.a[f];
  EXPECT_GT(differ, 500);
}

}  // namespace
