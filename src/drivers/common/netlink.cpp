// TCP connection to a play server.
#include "drivers/common/netlink.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "md5.h"

namespace netlink {

namespace {

// Keeps one TCP connection in sock, -1 when there is none, and moves login and play bytes over it.
// Connect drops any earlier link, finds the address, waits for the connection to come up, sends
// the login record and reads a one-byte answer. Waiting goes through Wait, which polls in rounds
// and runs the pump between them. The pump may itself call Close, so sock has to be checked again
// after a wait. pump_ outlives Connect and serves later transfers too.
int sock = -1;
Pump pump_ = nullptr;

constexpr int kRoundMs = 100;

// Waits for the socket to become readable (or writable) in 100 ms rounds; false on an error or
// when the pump gives up.
bool Wait(short events) {
  for (;;) {
    pollfd p{sock, events, 0};
    const int r = poll(&p, 1, kRoundMs);
    // A hang-up or error also counts as ready, so the caller's next socket call picks up the real
    // result.
    if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
    // An interrupted poll is treated like a round that timed out: the pump still gets its turn.
    if (r < 0 && errno != EINTR) return false;
    if (pump_ && !pump_()) return false;
    if (sock < 0) return false;  // the pump closed the connection
  }
}

void Digest(const uint8 *data, size_t len, uint8 out[16]) {
  md5_context ctx;
  md5_starts(&ctx);
  md5_update(&ctx, data, static_cast<uint32>(len));
  md5_finish(&ctx, out);
}

void Fail(Log log, const char *why) {
  char line[128];
  std::snprintf(line, sizeof line, "*** Winsock: %s", why);
  if (log) log(line);
  Close();
}

}  // namespace

std::vector<uint8> LoginPacket(const Login &login) {
  // A nickname over 255 bytes is cut. A 5-byte one gives a 106-byte record whose length field
  // holds 102.
  const size_t n = login.nick.size() > 255 ? 255 : login.nick.size();
  std::vector<uint8> p(101 + n, 0);
  const uint32 rest = static_cast<uint32>(p.size() - 4);
  // Shifting fixes the byte order whatever the host's: 102 is stored as 102, 0, 0, 0.
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8>(rest >> (8 * i));
  if (login.gamekey.empty()) {
    std::memcpy(&p[4], login.md5, 16);
  } else {
    // Hashing the key after the digest gives the same game a different id under each key.
    std::vector<uint8> id(login.md5, login.md5 + 16);
    id.insert(id.end(), login.gamekey.begin(), login.gamekey.end());
    Digest(id.data(), id.size(), &p[4]);
  }
  if (!login.password.empty())
    Digest(reinterpret_cast<const uint8 *>(login.password.data()), login.password.size(), &p[20]);
  p[100] = static_cast<uint8>(login.players);
  std::memcpy(&p[101], login.nick.data(), n);
  return p;
}

int Connect(const Login &login, Log log, Pump pump) {
  Close();
  pump_ = pump;
  if (login.host.empty()) {
    if (log) log("*** No remote host given.");
    return 0;
  }
  if (login.players < 1 || login.players > 4 || login.port < 1 || login.port > 65535) {
    if (log) log("*** The local players must be 1 to 4 and the port 1 to 65535.");
    return 0;
  }
  sockaddr_storage addr{};
  socklen_t addrlen = 0;
  sockaddr_in v4{};
  // Only a numeric IPv4 address skips the lookup; any other text goes to getaddrinfo, which also
  // fills in the port.
  if (inet_pton(AF_INET, login.host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16>(login.port));
    std::memcpy(&addr, &v4, sizeof v4);
    addrlen = sizeof v4;
  } else {
    if (log) log("*** Looking up host name...");
    addrinfo hints{}, *res = nullptr;
    hints.ai_socktype = SOCK_STREAM;
    char port[8];
    std::snprintf(port, sizeof port, "%d", login.port);
    if (getaddrinfo(login.host.c_str(), port, &hints, &res) != 0 || !res) {
      Fail(log, "Error getting host network information.");
      return 0;
    }
    // The first address the lookup gives.
    std::memcpy(&addr, res->ai_addr, res->ai_addrlen);
    addrlen = static_cast<socklen_t>(res->ai_addrlen);
    freeaddrinfo(res);
  }
  sock = socket(addr.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) {
    Fail(log, "Error creating stream socket.");
    return 0;
  }
  if (log) log("*** Connecting to remote host...");
  // Connect without blocking the window: the attempt is waited for in rounds.
  const int flags = fcntl(sock, F_GETFL);
  fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  int r = connect(sock, reinterpret_cast<sockaddr *>(&addr), addrlen);
  if (r < 0 && errno == EINPROGRESS) {
    int err = 0;
    socklen_t len = sizeof err;
    // Becoming writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
    r = (Wait(POLLOUT) && getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && !err) ? 0 : -1;
  }
  if (r < 0 || sock < 0) {
    Fail(log, "Error connecting to remote host.");
    return 0;
  }
  // Back to blocking mode, so a send normally waits in the kernel rather than returning EAGAIN.
  fcntl(sock, F_SETFL, flags & ~O_NONBLOCK);

  if (log) log("*** Sending initialization data to server...");
  const std::vector<uint8> packet = LoginPacket(login);
  uint8 divisor = 0;
  // A zero divisor counts as a refusal, which keeps 0 free as Connect's failure result.
  if (!Send(packet.data(), static_cast<uint32>(packet.size())) || !Recv(&divisor, 1, nullptr) ||
      !divisor) {
    if (log) log("*** The server did not accept the login.");
    Close();
    return 0;
  }
  const int one = 1;
  // Failing to turn off send coalescing is only reported; the connection is kept.
  if (setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) std::puts("Nodelay fail");
  if (log) log("*** Connection established.");
  return divisor;
}

bool IsOpen(void) { return sock >= 0; }

bool Send(const void *data, uint32 len) {
  const uint8 *p = static_cast<const uint8 *>(data);
  while (len && sock >= 0) {
    // send may take only part of the data, so the loop moves on by n and tries the rest.
    const ssize_t n = send(sock, p, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(POLLOUT)) return false;
      continue;
    }
    if (n <= 0) return false;
    p += n;
    len -= static_cast<uint32>(n);
  }
  return len == 0;
}

bool Recv(void *data, uint32 len, bool *more) {
  uint8 *p = static_cast<uint8 *>(data);
  while (len) {
    // Polling before each recv keeps the pump running while the server is silent.
    if (sock < 0 || !Wait(POLLIN)) return false;
    const ssize_t n = recv(sock, p, len, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;  // an error, or the server closed the connection
    p += n;
    len -= static_cast<uint32>(n);
  }
  if (more) {
    // A zero timeout makes this a glance that never waits.
    pollfd q{sock, POLLIN, 0};
    *more = poll(&q, 1, 0) > 0 && (q.revents & POLLIN);
  }
  return true;
}

void Close(void) {
  if (sock >= 0) close(sock);
  // Resetting to -1 makes a second Close do nothing and ends the loops that test sock.
  sock = -1;
}

}  // namespace netlink
