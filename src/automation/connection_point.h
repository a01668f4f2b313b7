// The event connection of a control: sinks of its event interface connect and disconnect with
// cookies, and every event goes to each connected sink as a method call by dispatch identifier.
// A sink is any Dispatchable: a late-bound host's generic sink and a C++ sink built on a
// DispatchTable receive the same calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "automation/dispatchable.h"

namespace pelorin::automation {

class ConnectionPoint {
 public:
  // kPointer for a null sink; otherwise the cookie, never 0, that Unadvise takes.
  HResult Advise(DispatchPtr sink, std::uint32_t& cookie);
  // kConnectNoConnection for a cookie that names no connection.
  HResult Unadvise(std::uint32_t cookie);

  // Invokes the event on every sink connected when the call begins, in the order of connection.
  // A sink disconnected by an earlier sink's handler is skipped; what a sink answers is ignored,
  // as a failing sink must not keep the event from the others.
  void Fire(DispId event, std::span<const Variant> args) const;
  void Fire(DispId event, std::initializer_list<Variant> args) const { Fire(event, std::span(args.begin(), args.size())); }

  std::size_t SinkCount() const { return sinks_.size(); }

 private:
  bool IsConnected(std::uint32_t cookie) const;

  std::vector<std::pair<std::uint32_t, DispatchPtr>> sinks_;
  std::uint32_t lastCookie_ = 0;
};

}  // namespace pelorin::automation
