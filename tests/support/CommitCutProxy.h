#pragma once
// A loopback TCP proxy in front of the test cluster's socket that cuts a connection at a commit:
// once a client has sent a statement holding `marker`, the next COMMIT it sends is passed on,
// the server's answer is awaited (so the commit has taken effect) and dropped, or passed on,
// and both ends of that connection are closed. Every other byte passes unchanged, on any number
// of connections.
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

class CommitCutProxy {
public:
  enum class Cut { BeforeTheAnswer, AfterTheAnswer };
  // serverSocket: the Unix socket file of the server.
  CommitCutProxy(const QString& serverSocket, QByteArray marker, Cut cut);
  ~CommitCutProxy();
  CommitCutProxy(const CommitCutProxy&) = delete;
  CommitCutProxy& operator=(const CommitCutProxy&) = delete;

  // "127.0.0.1:PORT", as tarvel's --servidor takes it.
  QString address() const;
  // Whether a commit's answer was dropped.
  bool cut() const { return cut_; }

private:
  void acceptLoop();
  void relay(int client, int server);

  QByteArray socketPath_;
  QByteArray marker_;
  Cut where_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::thread acceptor_;
  std::vector<std::thread> relays_; // touched by the acceptor only, joined after it
};
