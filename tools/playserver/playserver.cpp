// A play server for local network play and the tests: it takes the logins of the players of
// one game, answers each with the frame divisor, then for every frame gathers each client's
// pad block (and the command blocks before it), sends every client the commands of the frame
// with their payloads and then the four pads. It is no public service: it listens on the
// loopback address unless told otherwise, bounds every length it reads, drops a client that
// sends nonsense or falls silent, and stops by itself.
//
//   zorv_playserver [--bind ADDR] [--port N] [--port-file FILE] [--players N] [--divisor D]
//                   [--password TEXT] [--timeout SECONDS] [--frames N]
//
// --port 0 (the default) takes a free port; the port in use is printed as "port N" (and written
// to --port-file). --players is the number of clients to wait for before play starts.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "byteorder.h"
#include "md5.h"

namespace {

constexpr uint32_t kMaxFile = 500000 + 4;  // a file payload: size field and data
constexpr uint32_t kMaxText = 100000;
constexpr uint32_t kMaxNick = 255;

struct Options {
  std::string bind = "127.0.0.1";
  int port = 0;
  const char *portfile = nullptr;
  int players = 2;
  int divisor = 1;
  std::string password;
  int timeout = 30;
  long frames = -1;
};

struct Client {
  int fd = -1;
  int numlocal = 1;
  int first = 0;  // its first pad slot
  uint8_t game[16];
};

struct Command {
  uint8_t code;
  std::vector<uint8_t> payload;
};

int timeoutMs = 30000;

// Reads exactly len bytes within the time-out; false when the client failed or fell silent.
bool ReadAll(int fd, void *data, size_t len) {
  uint8_t *p = static_cast<uint8_t *>(data);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (len) {
    const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          .count());
    if (left <= 0) return false;
    pollfd q{fd, POLLIN, 0};
    const int r = poll(&q, 1, left);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    const ssize_t n = recv(fd, p, len, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void *data, size_t len) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  while (len) {
    const ssize_t n = send(fd, p, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

void Drop(Client &c, const char *why) {
  if (c.fd < 0) return;
  std::fprintf(stderr, "playserver: client dropped: %s\n", why);
  close(c.fd);
  c.fd = -1;
}

// The login record: its length, the game, the password digest, the local players, a nickname.
bool TakeLogin(Client &c, const Options &o, const uint8_t *game, int freeSlots) {
  uint8_t lenb[4];
  if (!ReadAll(c.fd, lenb, 4)) return false;
  const uint32_t rest = ZORV_de32lsb(lenb);
  if (rest < 97 || rest > 97 + kMaxNick) return false;
  std::vector<uint8_t> rec(rest);
  if (!ReadAll(c.fd, rec.data(), rest)) return false;
  std::memcpy(c.game, &rec[0], 16);
  if (game && std::memcmp(game, c.game, 16)) return false;  // another game
  uint8_t want[16] = {};
  if (!o.password.empty()) {
    md5_context ctx;
    md5_starts(&ctx);
    md5_update(&ctx, reinterpret_cast<const uint8_t *>(o.password.data()),
               static_cast<uint32_t>(o.password.size()));
    md5_finish(&ctx, want);
  }
  if (std::memcmp(want, &rec[16], 16)) return false;
  c.numlocal = rec[96];
  if (c.numlocal < 1 || c.numlocal > freeSlots) return false;
  const uint8_t divisor = static_cast<uint8_t>(o.divisor);
  return WriteAll(c.fd, &divisor, 1);
}

// One client's messages of a frame: command blocks, then its pad block.
bool TakeFrame(Client &c, uint8_t pads[4], std::vector<Command> *cmds) {
  for (;;) {
    uint8_t first;
    if (!ReadAll(c.fd, &first, 1)) return false;
    if (first != 0xFF) {
      uint8_t rest[3];
      if (c.numlocal > 1 && !ReadAll(c.fd, rest, static_cast<size_t>(c.numlocal - 1))) return false;
      pads[c.first] = first;
      for (int i = 1; i < c.numlocal; i++) pads[c.first + i] = rest[i - 1];
      return true;
    }
    uint8_t block[8];
    if (!ReadAll(c.fd, block, static_cast<size_t>(c.numlocal + 4))) return false;
    const uint32_t len = ZORV_de32lsb(block + c.numlocal - 1);
    const uint8_t code = block[c.numlocal + 3];
    const bool console = code == 0x01 || code == 0x02 || (code >= 0x07 && code <= 0x0F) ||
                         (code >= 0x18 && code <= 0x1A);
    const bool file = code == 0x80 || code == 0x82;
    if (console ? len != 0
                : file ? (len < 4 || len > kMaxFile) : code == 0x90 ? len > kMaxText : true)
      return false;  // nonsense
    Command cmd{code, std::vector<uint8_t>(len)};
    if (len && !ReadAll(c.fd, cmd.payload.data(), len)) return false;
    cmds->push_back(std::move(cmd));
  }
}

int Usage(const char *why) {
  std::fprintf(stderr, "zorv_playserver: %s\nusage: zorv_playserver [--bind ADDR] [--port N] "
                       "[--port-file FILE] [--players N] [--divisor D] [--password TEXT] "
                       "[--timeout SECONDS] [--frames N]\n", why);
  return 2;
}

bool Number(const char *v, long lo, long hi, long *out) {
  if (!v) return false;
  char *end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*v == '\0' || *end || n < lo || n > hi) return false;
  *out = n;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    bool ok = v != nullptr;
    if (a == "--bind") o.bind = v ? v : "";
    else if (a == "--port") ok = Number(v, 0, 65535, &n), o.port = static_cast<int>(n);
    else if (a == "--port-file") o.portfile = v;
    else if (a == "--players") ok = Number(v, 1, 4, &n), o.players = static_cast<int>(n);
    else if (a == "--divisor") ok = Number(v, 1, 255, &n), o.divisor = static_cast<int>(n);
    else if (a == "--password") o.password = v ? v : "";
    else if (a == "--timeout") ok = Number(v, 1, 3600, &n), o.timeout = static_cast<int>(n);
    else if (a == "--frames") ok = Number(v, 0, 1L << 30, &n), o.frames = n;
    else return Usage(("unknown option " + a).c_str());
    if (!ok) return Usage(("bad or missing value for " + a).c_str());
    i++;
  }
  timeoutMs = o.timeout * 1000;
  std::signal(SIGPIPE, SIG_IGN);

  const int ls = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(o.port));
  const int one = 1;
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (ls < 0 || inet_pton(AF_INET, o.bind.c_str(), &addr.sin_addr) != 1 ||
      bind(ls, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(ls, 4) != 0) {
    std::fprintf(stderr, "zorv_playserver: cannot listen on %s:%d\n", o.bind.c_str(), o.port);
    return 1;
  }
  socklen_t alen = sizeof addr;
  getsockname(ls, reinterpret_cast<sockaddr *>(&addr), &alen);
  const int port = ntohs(addr.sin_port);
  std::printf("port %d\n", port);
  std::fflush(stdout);
  if (o.portfile) {
    if (FILE *f = std::fopen(o.portfile, "w")) {
      std::fprintf(f, "%d\n", port);
      std::fclose(f);
    }
  }

  // Logins: the first client names the game; play starts once all have come.
  std::vector<Client> clients;
  int slots = 0;
  while (static_cast<int>(clients.size()) < o.players) {
    pollfd q{ls, POLLIN, 0};
    if (poll(&q, 1, timeoutMs) <= 0) {
      std::fprintf(stderr, "zorv_playserver: no more players came\n");
      break;
    }
    Client c;
    c.fd = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
    if (c.fd < 0) continue;
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!TakeLogin(c, o, clients.empty() ? nullptr : clients[0].game, 4 - slots)) {
      Drop(c, "bad login");
      continue;
    }
    c.first = slots;
    slots += c.numlocal;
    clients.push_back(c);
    std::printf("player %d logged in\n", c.first + 1);
    std::fflush(stdout);
  }
  close(ls);

  for (long frame = 0; o.frames < 0 || frame < o.frames; frame++) {
    uint8_t pads[4] = {0, 0, 0, 0};
    std::vector<Command> cmds;
    int live = 0;
    for (Client &c : clients) {
      if (c.fd < 0) continue;
      if (!TakeFrame(c, pads, &cmds)) Drop(c, "bad block, closed or silent");
      else live++;
    }
    if (!live) break;
    for (Client &c : clients) {
      if (c.fd < 0) continue;
      bool ok = true;
      for (const Command &cmd : cmds) {
        uint8_t block[5];
        const uint32_t len = static_cast<uint32_t>(cmd.payload.size());
        ZORV_en32lsb(block, len);
        block[4] = cmd.code;
        ok = ok && WriteAll(c.fd, block, 5) && (!len || WriteAll(c.fd, cmd.payload.data(), len));
      }
      const uint8_t end[5] = {pads[0], pads[1], pads[2], pads[3], 0};
      if (!ok || !WriteAll(c.fd, end, 5)) Drop(c, "write failed");
    }
  }
  for (Client &c : clients)
    if (c.fd >= 0) close(c.fd);
  return 0;
}
