#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pelorin::testing {
namespace {

constexpr std::size_t kMaxRequestBytes = 16 * 1024;
constexpr auto kForever = std::chrono::milliseconds(-1);

const char* StatusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

std::uint16_t BoundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// "GET /path HTTP/1.1" -> "/path".
std::string RequestPath(const std::string& request) {
  const auto start = request.find(' ');
  const auto end = start == std::string::npos ? start : request.find(' ', start + 1);
  return end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const sockaddr_in address = Loopback(0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0) {
    return;
  }
  port_ = BoundPort(listener_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The pipe is never read, so once written it stays readable and every wait sees it.
  const char stop = 1;
  if (wakeWrite_ >= 0) {
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &stop, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor has ended, so nothing adds connections any more.
  for (auto& connection : connections_) connection.join();
  for (const int fd : {listener_, wakeRead_, wakeWrite_}) {
    if (fd >= 0) ::close(fd);
  }
}

void LoopbackHttpServer::Serve(const std::string& path, CannedAnswer answer) {
  const std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::string LoopbackHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackHttpServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::uint16_t LoopbackHttpServer::ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  const sockaddr_in address = Loopback(0);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const std::uint16_t port = bound ? BoundPort(fd) : 0;
  ::close(fd);
  return port;
}

bool LoopbackHttpServer::WaitFor(int fd, short events, std::chrono::milliseconds timeout) const {
  pollfd fds[2] = {{.fd = wakeRead_, .events = POLLIN, .revents = 0}, {.fd = fd, .events = events, .revents = 0}};
  const nfds_t count = fd < 0 ? 1 : 2;
  for (;;) {
    const int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[0].revents != 0) return false;
    return fds[1].revents != 0;
  }
}

bool LoopbackHttpServer::Pause(std::chrono::milliseconds duration) const {
  if (duration.count() == 0) return true;
  pollfd wake{.fd = wakeRead_, .events = POLLIN, .revents = 0};
  return ::poll(&wake, 1, static_cast<int>(duration.count())) == 0;
}

bool LoopbackHttpServer::SendAll(int connection, const char* data, std::size_t bytes) const {
  while (bytes > 0) {
    // MSG_NOSIGNAL: a client that gave up must not end the test program with SIGPIPE.
    const ssize_t sent = ::send(connection, data, bytes, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      bytes -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(connection, POLLOUT, kForever)) return false;
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

void LoopbackHttpServer::AcceptLoop() {
  while (WaitFor(listener_, POLLIN, kForever)) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) continue;
    const std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      Answer(connection);
      ::close(connection);
    });
  }
}

void LoopbackHttpServer::Answer(int connection) {
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (request.size() > kMaxRequestBytes || !WaitFor(connection, POLLIN, kForever)) return;
    char buffer[1024];
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got == 0) return;
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return;
    }
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string path = RequestPath(request);
  CannedAnswer answer{.status = 404, .body = {}, .headers = {}, .delay = {}, .pieceBytes = 0, .pieceDelay = {},
                      .closeAfter = std::nullopt, .announceLength = true, .neverAnswer = false};
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(path);
    if (const auto found = answers_.find(path); found != answers_.end()) answer = found->second;
  }
  if (answer.neverAnswer) {
    Pause(kForever);
    return;
  }
  if (!Pause(answer.delay)) return;
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + StatusText(answer.status) + "\r\n";
  if (answer.announceLength) head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!SendAll(connection, head.data(), head.size())) return;
  const std::size_t sending = answer.closeAfter ? std::min(*answer.closeAfter, answer.body.size()) : answer.body.size();
  const std::size_t piece = answer.pieceBytes == 0 ? sending : answer.pieceBytes;
  for (std::size_t at = 0; at < sending; at += piece) {
    if (at > 0 && !Pause(answer.pieceDelay)) return;
    if (!SendAll(connection, answer.body.data() + at, std::min(piece, sending - at))) return;
  }
}

}  // namespace pelorin::testing
