// POSIX body of the message-window seam: every thread that owns windows has one queue, which
// its pump drains. Send from another thread waits until the owner has handled the message.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_window.h"
#include "platform/sync.h"

namespace pelorin::platform {
namespace {

struct SendSlot {
  bool done = false;
  std::intptr_t result = 0;
};

struct QueuedMessage {
  MessageWindow::Impl* window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  SendSlot* slot;  // null for posted messages
};

struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable arrived;     // wakes the owner's pump
  std::condition_variable completed;   // wakes senders waiting for their slot
  std::deque<QueuedMessage> messages;
};

std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
  thread_local std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
  return queue;
}

}  // namespace

struct MessageWindow::Impl {
  Handler handler;
  DiscardHandler discard;
  std::shared_ptr<ThreadQueue> queue;
  std::thread::id owner;
};

MessageWindow::MessageWindow(Handler handler, DiscardHandler discard, WindowSize) : impl_(std::make_unique<Impl>()) {
  impl_->handler = std::move(handler);
  impl_->discard = std::move(discard);
  impl_->queue = CurrentThreadQueue();
  impl_->owner = std::this_thread::get_id();
}

MessageWindow::~MessageWindow() {
  std::vector<QueuedMessage> undelivered;
  {
    std::lock_guard<std::mutex> hold(impl_->queue->mutex);
    auto& messages = impl_->queue->messages;
    for (auto it = messages.begin(); it != messages.end();) {
      if (it->window != impl_.get()) {
        ++it;
        continue;
      }
      if (it->slot != nullptr) {
        it->slot->done = true;  // the sender gets 0, as from a window that no longer exists
      } else {
        undelivered.push_back(*it);
      }
      it = messages.erase(it);
    }
    impl_->queue->completed.notify_all();
  }
  if (impl_->discard) {
    for (const auto& m : undelivered) impl_->discard(m.message, m.wParam, m.lParam);
  }
}

bool MessageWindow::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  std::lock_guard<std::mutex> hold(impl_->queue->mutex);
  auto& messages = impl_->queue->messages;
  // A pump only ever waits on an empty queue, so only the first message of a batch wakes it:
  // a rip posts after every block and would otherwise wake the host thread each time.
  const bool wakePump = messages.empty();
  messages.push_back({impl_.get(), message, wParam, lParam, nullptr});
  if (wakePump) impl_->queue->arrived.notify_all();
  return true;
}

std::intptr_t MessageWindow::Send(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (std::this_thread::get_id() == impl_->owner) return impl_->handler(message, wParam, lParam);
  SendSlot slot;
  std::unique_lock<std::mutex> hold(impl_->queue->mutex);
  impl_->queue->messages.push_back({impl_.get(), message, wParam, lParam, &slot});
  impl_->queue->arrived.notify_all();
  impl_->queue->completed.wait(hold, [&slot] { return slot.done; });
  return slot.result;
}

std::uintptr_t MessageWindow::NativeHandle() const { return 0; }

int PumpMessages(std::uint32_t timeoutMs) {
  const auto queue = CurrentThreadQueue();
  std::unique_lock<std::mutex> hold(queue->mutex);
  const auto pending = [&queue] { return !queue->messages.empty(); };
  if (timeoutMs == kWaitForever) {
    queue->arrived.wait(hold, pending);
  } else if (!queue->arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs), pending)) {
    return 0;
  }
  int dispatched = 0;
  while (!queue->messages.empty()) {
    const QueuedMessage m = queue->messages.front();
    queue->messages.pop_front();
    hold.unlock();
    // The window is alive here: its destructor runs on this thread and removes its messages.
    const std::intptr_t result = m.window->handler(m.message, m.wParam, m.lParam);
    hold.lock();
    if (m.slot != nullptr) {
      m.slot->result = result;
      m.slot->done = true;
      queue->completed.notify_all();
    }
    ++dispatched;
  }
  return dispatched;
}

}  // namespace pelorin::platform
