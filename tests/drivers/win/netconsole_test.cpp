// The network console: opening once, its fields to and from the settings, the console ring, the
// chat line, Connect without a game, a real session against the play server (login, frames,
// the chat echo, the server going away) and Disconnect during a wait for a silent server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "configtab.h"
#include "events.h"
#include "driver.h"
#include "fronttest.h"
#include "../../loopback.h"
#include "main.h"
#include "menu.h"
#include "netconsole.h"
#include "netplay.h"
#include "netwin.h"
#include "video.h"
#include "window.h"

// Drives the network console through its Qt widgets and checks what reaches the settings, the
// console lines and the session flags. FrontNet sets up the main window and takes it down around
// each case, and FrontNetGame adds a loaded game and a Connect helper. The FrontNetLogic cases
// call the parsing functions directly and need no window. In a session the click on Connect does
// the login and Frames then carries the exchange on, against either a play server in a child
// process or a bare loopback socket held by the test.
extern char **environ;

namespace {

// Finds the console by its child ctl250 among the visible top-level windows, so a closed console
// gives null even if Qt still holds the widget.
QWidget *Console() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->findChild<QWidget *>("ctl250")) return w;
  return nullptr;
}

// Gives null when no console is showing, and also when the control with that number is not of type
// T.
template <typename T>
T *Ctl(int id) {
  QWidget *w = Console();
  return w ? w->findChild<T *>(QString("ctl%1").arg(id)) : nullptr;
}

std::string Text(int id) { return plat::NetText(id); }

// Stops early once no game is loaded. Picture and sound of each frame are dropped.
void Frames(int n) {
  for (int f = 0; f < n && GI; f++) {
    uint8 *gfx;
    int32 *snd, count;
    ZORVI_Emulate(&gfx, &snd, &count, 0);
  }
}

bool HasLine(const std::string &line) {
  for (const std::string &l : NetConsoleLines())
    if (l == line) return true;
  return false;
}

// Fixture that initialises the core once per process. The flag takes the call's result, so after a
// failure the next case tries again.
class FrontNet : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool initialised = false;
    if (!initialised) {
      ASSERT_TRUE(initialised = ZORVI_Initialize());
    }
    fronttest::ResetFront();
    ASSERT_TRUE(plat::Init(0, nullptr));
    if (!plat::HasMainWindow()) {
      ASSERT_TRUE(CreateMainWindow());
    }
  }
  void TearDown() override {
    // The console goes first because closing it writes its fields into the settings;
    // SetConfigDefaults at the end then wipes them for the next case.
    if (QWidget *w = Console()) w->close();
    EXPECT_FALSE(plat::NetWindowOpen());
    MenuCommand(MENU_CLOSE);
    plat::DestroyMainWindow();
    SetConfigDefaults();
  }
};

TEST_F(FrontNet, OpensOnceAndKeepsItsLines) {
  EXPECT_TRUE(MenuState(MENU_NETPLAY).enabled);
  NetStatAdd("before");  // no console: dropped
  MenuCommand(MENU_NETPLAY);
  QWidget *w = Console();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Network Play");
  NetStatAdd("one");
  MenuCommand(MENU_NETPLAY);  // already open: nothing happens
  EXPECT_EQ(Console(), w);
  int shown = 0;
  for (QWidget *t : QApplication::topLevelWidgets())
    shown += t->isVisible() && t->findChild<QWidget *>("ctl250") != nullptr;
  EXPECT_EQ(shown, 1);
  // Had the second menu command built the console anew, "one" would be gone.
  EXPECT_EQ(NetConsoleLines(), std::vector<std::string>{"one"});
  EXPECT_EQ(Ctl<QPushButton>(plat::NET_CONNECT)->text().toStdString(), "Connect");
  EXPECT_EQ(Ctl<QLineEdit>(plat::NET_PASSWORD)->echoMode(), QLineEdit::Password);
  w->close();
  EXPECT_FALSE(plat::NetWindowOpen());
  EXPECT_TRUE(NetConsoleLines().empty());
}

TEST_F(FrontNet, ConsoleKeepsTheLast64Lines) {
  ShowNetplayConsole();
  for (int i = 0; i < 70; i++) NetStatAdd(("line " + std::to_string(i)).c_str());
  const std::vector<std::string> lines = NetConsoleLines();
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines.front(), "line 6");
  EXPECT_EQ(lines.back(), "line 69");
  const std::string shown = Text(plat::NET_CONSOLE);
  EXPECT_EQ(shown.substr(0, 7), "line 6\n");
  EXPECT_EQ(shown.substr(shown.size() - 8), "\nline 69");
}

TEST_F(FrontNet, FieldsFromAndToTheSettings) {
  netplayhost = CfgStrDup("play.example");
  netplaynick = CfgStrDup("Ann");
  netgamekey = CfgStrDup("key");
  netpassword = CfgStrDup("hunter2");
  remotetport = 7000;
  netlocalplayers = 3;
  ShowNetplayConsole();
  EXPECT_EQ(Text(plat::NET_HOST), "play.example");
  EXPECT_EQ(Text(plat::NET_PORT), "7000");
  EXPECT_EQ(Text(plat::NET_NICK), "Ann");
  EXPECT_EQ(Text(plat::NET_GAMEKEY), "key");
  EXPECT_EQ(Text(plat::NET_PASSWORD), "hunter2");
  ASSERT_EQ(Ctl<QComboBox>(plat::NET_PLAYERS)->count(), 4);
  EXPECT_EQ(Ctl<QComboBox>(plat::NET_PLAYERS)->currentText().toStdString(), "3");
  Ctl<QLineEdit>(plat::NET_HOST)->setText("");
  Ctl<QLineEdit>(plat::NET_PORT)->setText("12ab");
  Ctl<QLineEdit>(plat::NET_NICK)->setText(QString(300, 'n'));
  // The list index is one less than the player count, so index 1 stores 2 below.
  Ctl<QComboBox>(plat::NET_PLAYERS)->setCurrentIndex(1);
  Console()->close();
  EXPECT_EQ(netplayhost, nullptr);  // an empty field leaves the setting unset
  EXPECT_EQ(remotetport, 0);        // letters in the port field
  EXPECT_EQ(netlocalplayers, 2);
  ASSERT_NE(netplaynick, nullptr);
  // The 300 letters typed are cut to 255.
  EXPECT_EQ(strlen(netplaynick), 255u);
  EXPECT_STREQ(netpassword, "hunter2");

  // A value out of range in the file shows as one player.
  netlocalplayers = 9;
  // The field holds the list index, so 0 means one player.
  EXPECT_EQ(NetFieldsFromSettings().players, 0);
}

// Blanks around the number are accepted, but any other stray character, a minus sign or a number
// too large gives 0 for the whole field.
TEST(FrontNetLogic, PortField) {
  const struct {
    const char *field;
    int port;
  } cases[] = {{"6731", 6731}, {" 80 ", 80}, {"12ab", 0}, {"abc", 0},
               {"", 0},        {"-5", 0},    {"99999999999", 0}};
  for (const auto &c : cases) EXPECT_EQ(NetPortNumber(c.field), c.port) << c.field;
}

// Nothing is taken until the text holds a newline. Then all of it goes out as one line without its
// CR and LF, so "a\r\nb" sends "ab", and the field's text is emptied. A lone newline is taken too,
// with nothing to send.
TEST(FrontNetLogic, ChatLine) {
  const struct {
    const char *line;
    bool taken;
    const char *sent;
  } cases[] = {{"hi", false, ""}, {"hi\n", true, "hi"}, {"a\r\nb", true, "ab"}, {"\n", true, ""}};
  for (const auto &c : cases) {
    std::string line = c.line, sent;
    EXPECT_EQ(TakeChatLine(&line, &sent), c.taken) << c.line;
    EXPECT_EQ(sent, c.sent) << c.line;
    EXPECT_EQ(line, c.taken ? "" : c.line);
  }
  std::string longline(2000, 'x'), sent;
  longline += '\n';
  EXPECT_TRUE(TakeChatLine(&longline, &sent));
  EXPECT_EQ(sent.size(), 1023u);
}

TEST_F(FrontNet, ConnectWithoutAGameDoesNothing) {
  netplayhost = CfgStrDup("127.0.0.1");
  ShowNetplayConsole();
  Ctl<QLineEdit>(plat::NET_HOST)->setText("elsewhere");
  Ctl<QPushButton>(plat::NET_CONNECT)->click();
  EXPECT_TRUE(NetConsoleLines().empty());
  EXPECT_STREQ(netplayhost, "127.0.0.1");  // not even the fields are stored
  EXPECT_EQ(Text(plat::NET_CONNECT), "Connect");
  EXPECT_TRUE(plat::NetControlEnabled(plat::NET_HOST));
  EXPECT_FALSE(ZORVDnetplay);
}

// ---- Against a server ----

struct Server {
  pid_t pid = -1;
  int port = 0;
  std::string dir;
  // Starts the play server and waits for it to write its port into a file, up to 250 looks 20 ms
  // apart, about 5 seconds. The port stays 0 if none appears, which callers must check.
  Server(const std::vector<std::string> &extra) {
    dir = fronttest::ScratchDir();
    const std::string portfile = dir + "/port";
    std::vector<std::string> args = {ZORV_PLAYSERVER, "--port-file", portfile};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (dir + "/log").c_str(), O_WRONLY | O_CREAT, 0644);
    // The log file is opened as standard output first, then standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; i < 250 && !port; i++) {
      usleep(20000);
      port = atoi(fronttest::ReadFile(portfile).c_str());
    }
  }
  ~Server() {
    // A pid of -1 must not reach kill, where it means every process the user may signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Fixture with a game loaded, as Connect does nothing without one.
class FrontNetGame : public FrontNet {
 protected:
  void SetUp() override {
    FrontNet::SetUp();
    ASSERT_TRUE(ALoad(ZORV_FIXTURE_DIR "/net_game.nes"));
    netplayhost = CfgStrDup("127.0.0.1");
    netplaynick = CfgStrDup("tester");
  }
  void Connect(int port) {
    ShowNetplayConsole();
    Ctl<QLineEdit>(plat::NET_PORT)->setText(QString::number(port));
    // The click runs the whole login before it returns, so callers can check the outcome at once.
    Ctl<QPushButton>(plat::NET_CONNECT)->click();
  }
  void ExpectClosedLook() {
    EXPECT_EQ(Text(plat::NET_CONNECT), "Connect");
    for (int id : {plat::NET_HOST, plat::NET_PORT, plat::NET_PLAYERS, plat::NET_PASSWORD})
      EXPECT_TRUE(plat::NetControlEnabled(id)) << id;
    EXPECT_FALSE(ZORVDnetplay);
    EXPECT_FALSE(ZORVnetplay);
    EXPECT_EQ(NoWaiting & 2, 0);
    // Calling back() on an empty vector is undefined, so this has to stop the function first.
    ASSERT_FALSE(NetConsoleLines().empty());
    EXPECT_EQ(NetConsoleLines().back(), "*** Connection lost.");
  }
};

TEST_F(FrontNetGame, PlaysChatsAndSeesTheServerGo) {
  Server server({"--players", "1", "--frames", "80", "--timeout", "20"});
  ASSERT_GT(server.port, 0);
  Connect(server.port);
  EXPECT_TRUE(HasLine("*** Connecting to remote host..."));
  EXPECT_TRUE(HasLine("*** Sending initialization data to server..."));
  EXPECT_TRUE(HasLine("*** Connection established."));
  ASSERT_TRUE(ZORVDnetplay);
  EXPECT_TRUE(ZORVnetplay);
  EXPECT_EQ(Text(plat::NET_CONNECT), "Disconnect");
  EXPECT_FALSE(plat::NetControlEnabled(plat::NET_HOST));
  EXPECT_FALSE(plat::NetControlEnabled(plat::NET_PASSWORD));
  Frames(5);
  ASSERT_TRUE(ZORVDnetplay);

  Ctl<QPlainTextEdit>(plat::NET_CHAT)->setPlainText("hi");
  EXPECT_EQ(Text(plat::NET_CHAT), "hi");  // no Enter yet
  Ctl<QPlainTextEdit>(plat::NET_CHAT)->setPlainText("hi\n");
  EXPECT_EQ(Text(plat::NET_CHAT), "");
  EXPECT_FALSE(HasLine("hi"));  // the own line comes as the server's echo
  for (int f = 0; f < 10 && !HasLine("hi"); f++) Frames(1);
  EXPECT_TRUE(HasLine("hi"));

  // The server stops after its frames: the connection is lost, the game goes on.
  for (int f = 0; f < 200 && ZORVDnetplay; f++) Frames(1);
  ExpectClosedLook();
  // The server serves 80 frames, so the 200 allowed above are only a bound against an endless
  // loop.
  ASSERT_NE(ZORV_ShownMessage(), nullptr);
  EXPECT_STREQ(ZORV_ShownMessage(), "Network error/connection lost!");
  ASSERT_NE(GI, nullptr);
  Frames(3);
}

// A server that takes the connection and then says nothing more: at the login, or after it in
// the middle of a frame. Disconnect pressed during the wait ends it at once.
TEST_F(FrontNetGame, DisconnectEndsAWaitForASilentServer) {
  for (bool answerlogin : {false, true}) {
    SCOPED_TRACE(answerlogin ? "silent during play" : "silent at the login");
    int port = 0;
    // The system completes a connection to a listening socket without an accept, so the pass that
    // is silent at the login needs no server thread.
    const int ls = LoopbackListener(&port);
    ASSERT_GE(ls, 0);
    std::atomic<int> peer{-1};
    std::thread t;
    if (answerlogin) {
      t = std::thread([&] {
        pollfd p{ls, POLLIN, 0};
        const int c = poll(&p, 1, 5000) == 1 ? accept(ls, nullptr, nullptr) : -1;
        // The length depends on the nickname "tester" from SetUp; another name length needs
        // another size here, or the thread waits for bytes that never come.
        uint8 login[107];  // the login record with a nickname of 6
        size_t got = 0;
        while (c >= 0 && got < sizeof login) {
          // TCP may deliver the record in pieces, so the loop gathers them.
          const ssize_t n = recv(c, login + got, sizeof login - got, 0);
          if (n <= 0) break;
          got += static_cast<size_t>(n);
        }
        const uint8 divisor = 1;
        if (c >= 0) send(c, &divisor, 1, MSG_NOSIGNAL);
        // The socket is handed over open: closing it here would look like a lost server instead of
        // a silent one.
        peer = c;
      });
    }
    // Looks the button up when the timer fires, as the console may be closed by then.
    auto press = [] {
      if (QPushButton *b = Ctl<QPushButton>(plat::NET_CONNECT)) b->click();
    };
    // Has to be armed before Connect, which does not return until the press ends its wait.
    if (!answerlogin) QTimer::singleShot(300, press);
    // Should the press be lost, closing the console ends the wait: the time check fails, the
    // test does not hang.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (QWidget *w = Console()) w->close();
    });
    guard.start(5000);
    const auto t0 = std::chrono::steady_clock::now();
    Connect(port);
    if (answerlogin) {
      // Joined before the assertion, since leaving the scope with a thread still joinable would
      // end the program.
      t.join();
      ASSERT_TRUE(ZORVDnetplay);
      QTimer::singleShot(300, press);
      Frames(1);  // waits for the server's pads until Disconnect
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The press comes after 0.3 seconds and the guard after 5, so a limit of 3 tells the two
    // apart.
    EXPECT_LT(secs, 3.0);
    ExpectClosedLook();
    ASSERT_NE(GI, nullptr);
    Frames(2);  // the game runs on by itself
    // Closed only after the checks, so the lost connection seen above came from Disconnect. In the
    // login pass peer is still -1.
    if (peer >= 0) close(peer);
    close(ls);
  }
}

}  // namespace
