/*
 * Relays bytes between loopback TCP clients and a Unix socket, and breaks a connection around a
 * chosen commit. One thread accepts clients and starts a relay thread for each, which owns both
 * sockets of its connection until it closes them. The threads share only the stop and cut flags,
 * both atomic, and poll in short waits so that the destructor can end them.
 */
#include "tests/support/CommitCutProxy.h"

#include <QFile>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A simple-protocol query message holding exactly "COMMIT".
const QByteArray kCommit("Q\0\0\0\x0b"
                         "COMMIT\0",
                         12);

int connectTo(const QByteArray& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is left out of the copy, so the path stays
  // terminated.
  std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("the proxy cannot reach the server's socket");
  return fd;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into a
// false result instead of a SIGPIPE that would kill the test process.
bool sendAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

} // namespace

CommitCutProxy::CommitCutProxy(const QString& serverSocket, QByteArray marker, Cut cut)
    : socketPath_(QFile::encodeName(serverSocket)), marker_(std::move(marker)), where_(cut) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so the system picks a free one and getsockname reads it back for
  // address().
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the proxy cannot listen on the loopback");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

CommitCutProxy::~CommitCutProxy() {
  // The order matters: the acceptor is joined first because it alone adds to relays_, and the
  // listener is closed once nobody polls it.
  stop_ = true;
  acceptor_.join();
  for (std::thread& t : relays_)
    t.join();
  ::close(listener_);
}

QString CommitCutProxy::address() const {
  return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void CommitCutProxy::acceptLoop() {
  while (!stop_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0)
      continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    const int server = connectTo(socketPath_);
    relays_.emplace_back([this, client, server] { relay(client, server); });
  }
}

void CommitCutProxy::relay(int client, int server) {
  QByteArray sent; // all the client sent, to find the marker and the commit after it
  qsizetype armedAt = -1;
  char buffer[65536];
  bool open = true;
  while (open && !stop_) {
    pollfd ends[] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, 50) <= 0)
      continue;
    // Any event counts, a hang-up included: recv then returns 0 or less and the relay ends.
    if (ends[1].revents != 0) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      open = n > 0 && sendAll(client, buffer, n);
    }
    if (!open || ends[0].revents == 0)
      continue;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    open = n > 0 && sendAll(server, buffer, n);
    // Kept whole across reads, so a marker or a COMMIT split between two of them is still found.
    sent.append(buffer, n > 0 ? n : 0);
    if (armedAt < 0 && sent.contains(marker_))
      armedAt = sent.indexOf(marker_);
    // The search starts at the marker, so earlier commits pass. The chunk has already been
    // forwarded, so the server has the COMMIT before its answer is awaited.
    if (open && armedAt >= 0 && sent.indexOf(kCommit, armedAt) >= 0) {
      pollfd answer{server, POLLIN, 0};
      if (::poll(&answer, 1, 10000) > 0) { // the commit is done once the server answers it
        const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
        if (where_ == Cut::AfterTheAnswer && got > 0)
          sendAll(client, buffer, got);
      }
      // Set in both modes, and before the sockets close, so a client that sees the connection drop
      // already finds cut() true.
      cut_ = true;
      open = false;
    }
  }
  ::close(client);
  ::close(server);
}
