// A small HTTP server on 127.0.0.1 for the network clients' tests: canned answers per path,
// including the ways a real server fails (slow, stalled, cut short, silent). Each connection
// gets one answer and is closed. Unknown paths get 404.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scoped_env.h"

namespace pelorin::testing {

struct CannedAnswer {
  int status = 200;
  std::string body{};
  std::vector<std::pair<std::string, std::string>> headers{};  // e.g. {"Location", "/elsewhere"}
  std::chrono::milliseconds delay{0};  // before the status line
  // The body in pieces of this many bytes with a pause between them; 0 sends it at once.
  std::size_t pieceBytes = 0;
  std::chrono::milliseconds pieceDelay{0};
  // Closes the connection after this many body bytes, while Content-Length still promises all.
  std::optional<std::size_t> closeAfter{};
  // No Content-Length: the body ends when the connection closes.
  bool announceLength = true;
  // Reads the request and then says nothing until the server stops.
  bool neverAnswer = false;
};

class LoopbackHttpServer {
 public:
  // Listens on an ephemeral port at once; Port() is 0 when it could not.
  LoopbackHttpServer();
  // Wakes every connection, whatever it is waiting for, and joins every thread.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void Serve(const std::string& path, CannedAnswer answer);
  // "http://127.0.0.1:PORT", no slash at the end.
  std::string BaseUrl() const;
  std::uint16_t Port() const { return port_; }
  // Request paths in the order they arrived.
  std::vector<std::string> Requests() const;

  // A loopback port that nothing listens on (it was bound, then let go), for refused connections;
  // 0 when none could be bound.
  static std::uint16_t ClosedPort();

 private:
  void AcceptLoop();
  void Answer(int connection);
  // Waits until the descriptor is ready for `events`, the timeout passes or the server stops;
  // true only when it is ready.
  bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) const;
  bool SendAll(int connection, const char* data, std::size_t bytes) const;
  // Sleeps unless the server stops first (a negative duration: until it stops); false when it
  // stopped.
  bool Pause(std::chrono::milliseconds duration) const;

  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, CannedAnswer> answers_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// A look-up's service played by a server of the test's own: the service's base-address variable
// names it, with the slash at the end that a user may write and that must not double the one
// before a path, and no proxy from the environment takes the loopback requests elsewhere.
struct StandInService {
  explicit StandInService(const char* variable) : base{variable, server.BaseUrl() + "/"} {}

  ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
  LoopbackHttpServer server;
  ScopedEnv base;
};

}  // namespace pelorin::testing
