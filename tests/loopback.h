// A listening TCP socket on the loopback address at a free port, for tests that play the
// server's side (or a server that never answers).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket (-1 on failure); *port receives its port.
inline int LoopbackListener(int *port) {
  const int ls = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(ls, 1) != 0 ||
      getsockname(ls, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
    if (ls >= 0) close(ls);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return ls;
}
