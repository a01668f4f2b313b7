#include "platform/message_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace pelorin::platform {
namespace {

struct Received {
  std::uint32_t message;
  std::intptr_t lParam;
  std::uint32_t thread;
};

TEST(MessageWindow, PostedMessagesArriveInOrderOnTheOwningThread) {
  std::vector<Received> received;
  MessageWindow window([&](std::uint32_t m, std::uintptr_t, std::intptr_t l) {
    received.push_back({m, l, CurrentThreadId()});
    return std::intptr_t{0};
  });
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) window.Post(1099 + static_cast<std::uint32_t>(i % 5), 0, i);
  });
  poster.join();
  EXPECT_TRUE(received.empty()) << "nothing is delivered before the owner pumps";
  EXPECT_EQ(PumpMessages(0), 100);
  ASSERT_EQ(received.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(received[i].lParam, i);
    EXPECT_EQ(received[i].thread, CurrentThreadId());
  }
  EXPECT_EQ(PumpMessages(10), 0);
}

TEST(MessageWindow, SendRunsOnTheOwnerAndReturnsItsResult) {
  std::uint32_t handledOn = 0;
  MessageWindow window([&](std::uint32_t m, std::uintptr_t w, std::intptr_t l) {
    handledOn = CurrentThreadId();
    return static_cast<std::intptr_t>(m + w + static_cast<std::uintptr_t>(l));
  });
  EXPECT_EQ(window.Send(1100, 2, 3), 1105) << "from the owner it runs at once";
  EXPECT_EQ(handledOn, CurrentThreadId());

  std::atomic<std::intptr_t> fromWorker{0};
  std::uint32_t workerId = 0;
  std::thread worker([&] {
    workerId = CurrentThreadId();
    fromWorker = window.Send(1110, 20, 30);
  });
  while (fromWorker.load() == 0) PumpMessages(100);
  worker.join();
  EXPECT_EQ(fromWorker, 1160);
  EXPECT_EQ(handledOn, CurrentThreadId());
  EXPECT_NE(workerId, CurrentThreadId());
}

TEST(MessageWindow, MessagesLeftWhenTheWindowGoesAreHandedToTheDiscardHandler) {
  std::vector<std::intptr_t> discarded;
  std::vector<std::intptr_t> delivered;
  MessageWindow survivor([&](std::uint32_t, std::uintptr_t, std::intptr_t l) {
    delivered.push_back(l);
    return std::intptr_t{0};
  });
  {
    MessageWindow doomed([](std::uint32_t, std::uintptr_t, std::intptr_t) { return std::intptr_t{0}; },
                         [&](std::uint32_t, std::uintptr_t, std::intptr_t l) { discarded.push_back(l); });
    doomed.Post(1100, 0, 7);
    survivor.Post(1100, 0, 8);
    doomed.Post(1101, 0, 9);
  }
  EXPECT_EQ(discarded, (std::vector<std::intptr_t>{7, 9}));
  EXPECT_EQ(PumpMessages(0), 1);
  EXPECT_EQ(delivered, (std::vector<std::intptr_t>{8}));
}

}  // namespace
}  // namespace pelorin::platform
