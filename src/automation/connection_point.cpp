/*
 * Keeps sinks in order of connection, each under a cookie, and passes events to them. Firing asks
 * the live list again before each call, so changes made by handlers take effect during the walk.
 */
#include "automation/connection_point.h"

#include <algorithm>

namespace pelorin::automation {

HResult ConnectionPoint::Advise(DispatchPtr sink, std::uint32_t& cookie) {
  if (!sink) return kPointer;
  // The counter can wrap past its maximum, so 0 and cookies still in use are passed over.
  do {
    ++lastCookie_;
  } while (lastCookie_ == 0 || IsConnected(lastCookie_));
  cookie = lastCookie_;
  sinks_.emplace_back(cookie, std::move(sink));
  return kOk;
}

HResult ConnectionPoint::Unadvise(std::uint32_t cookie) {
  const auto found = std::ranges::find(sinks_, cookie, &std::pair<std::uint32_t, DispatchPtr>::first);
  if (found == sinks_.end()) return kConnectNoConnection;
  sinks_.erase(found);
  return kOk;
}

void ConnectionPoint::Fire(DispId event, std::span<const Variant> args) const {
  // A handler may connect or disconnect sinks, so the walk is over a copy that keeps each sink alive.
  const auto snapshot = sinks_;
  for (const auto& [cookie, sink] : snapshot) {
    // The copy still holds a sink that an earlier handler disconnected.
    if (!IsConnected(cookie)) continue;
    sink->Invoke(event, kInvokeMethod, args, nullptr, nullptr, nullptr);
  }
}

bool ConnectionPoint::IsConnected(std::uint32_t cookie) const {
  return std::ranges::find(sinks_, cookie, &std::pair<std::uint32_t, DispatchPtr>::first) != sinks_.end();
}

}  // namespace pelorin::automation
