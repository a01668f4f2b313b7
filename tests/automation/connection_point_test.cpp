/*
 * Exercises a ConnectionPoint from the side of its sinks: Advise hands out a cookie, Fire passes
 * an event's id and arguments to the connected sinks, and Unadvise takes the cookie back. Two
 * kinds of sink listen, one recording the raw Invoke calls and one receiving converted arguments
 * in typed handlers behind a dispatch table. The tests keep their own shared pointers to the
 * sinks, so what a sink recorded can still be read after it has been disconnected.
 */
#include "automation/connection_point.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation_printers.h"
#include "automation/table_dispatch.h"

namespace pelorin::automation {
namespace {

constexpr DispId kStarted = 1;
constexpr DispId kStatus = 3;
constexpr DispId kFileStart = 4;

// What a scripting host connects: one Invoke for every event, members unknown in advance.
class LateBoundSink : public Dispatchable {
 public:
  struct Call {
    DispId id;
    std::uint16_t kind;
    std::vector<Variant> args;
  };

  HResult GetIDsOfNames(std::string_view, DispId& id) override {
    id = kDispIdUnknown;
    return kDispUnknownName;
  }
  HResult Invoke(DispId id, std::uint16_t kind, std::span<const Variant> args, Variant*, ExcepInfo*,
                 std::uint32_t*) override {
    // The span only borrows the caller's storage, so the arguments are copied. Recording comes
    // before onCall, so the call counts even when the hook disconnects this sink.
    calls.push_back({id, kind, {args.begin(), args.end()}});
    // An empty std::function throws when called, hence the test. The sink must outlive the hook,
    // because answer is read afterwards.
    if (onCall) onCall();
    return answer;
  }

  std::vector<Call> calls;
  std::function<void()> onCall;
  HResult answer = kOk;
};

// A C++ host's sink: typed handlers behind a dispatch table of the event interface.
class TypedSink : public TableDispatch<TypedSink> {
 public:
  static const DispatchTable<TypedSink>& DispatchMap() {
    // Built on the first call and then shared by all TypedSink objects; the handlers are member
    // pointers, so the table holds no instance.
    static const DispatchTable<TypedSink> table = [] {
      DispatchTable<TypedSink> t("TypedSink");
      // The parameter types come from the handler signatures; Params adds just the names, in the
      // order of the arguments.
      t.Method(kStarted, "Started", &TypedSink::Started, "")
          .Method(kStatus, "Status", &TypedSink::Status, Params{"Status", "CurrentFrame"}, "")
          .Method(kFileStart, "FileStart", &TypedSink::FileStart, Params{"FileName", "StartFrame", "EndFrame", "QueueID"},
                  "");
      return t;
    }();
    return table;
  }

  void Started() { log.push_back("started"); }
  void Status(std::int32_t status, std::int32_t frame) {
    log.push_back("status " + std::to_string(status) + " at " + std::to_string(frame));
  }
  void FileStart(const std::string& name, std::int32_t start, std::int32_t end, std::int32_t queueId) {
    log.push_back(name + " " + std::to_string(start) + "-" + std::to_string(end) + " #" + std::to_string(queueId));
  }

  std::vector<std::string> log;
};

TEST(ConnectionPointTest, EveryEventReachesLateBoundAndTypedSinks) {
  ConnectionPoint point;
  auto lateBound = std::make_shared<LateBoundSink>();
  auto typed = std::make_shared<TypedSink>();
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  ASSERT_EQ(point.Advise(lateBound, first), kOk);
  ASSERT_EQ(point.Advise(typed, second), kOk);

  point.Fire(kStarted, {});
  const Variant status[] = {Variant(std::int32_t{7}), Variant(std::int32_t{1500})};
  point.Fire(kStatus, status);
  const Variant file[] = {Variant("track01.wav"), Variant(std::int32_t{0}), Variant(std::int32_t{13000}),
                          Variant(std::int32_t{3})};
  point.Fire(kFileStart, file);

  // Calls are stored in firing order: 0 is Started, 1 is Status, 2 is FileStart.
  ASSERT_EQ(lateBound->calls.size(), 3u);
  EXPECT_EQ(lateBound->calls[1].id, kStatus);
  // An event arrives as a method call, never as a property access, so a sink's table must declare
  // its handlers with Method.
  EXPECT_EQ(lateBound->calls[1].kind, kInvokeMethod);
  EXPECT_EQ(lateBound->calls[1].args, std::vector<Variant>(std::begin(status), std::end(status)));
  EXPECT_EQ(lateBound->calls[2].args[0], Variant("track01.wav"));
  EXPECT_EQ(typed->log, (std::vector<std::string>{"started", "status 7 at 1500", "track01.wav 0-13000 #3"}));
}

TEST(ConnectionPointTest, TypedSinkConvertsWhatTheSourceSends) {
  ConnectionPoint point;
  auto typed = std::make_shared<TypedSink>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(point.Advise(typed, cookie), kOk);
  // The handler takes two 32-bit integers. The I2 15 widens to 15 and the text "75" is parsed to
  // 75, which gives "status 15 at 75".
  const Variant status[] = {Variant(std::int16_t{15}), Variant("75")};
  point.Fire(kStatus, status);
  EXPECT_EQ(typed->log, std::vector<std::string>{"status 15 at 75"});
}

TEST(ConnectionPointTest, UnadvisedSinkHearsNoMore) {
  ConnectionPoint point;
  auto a = std::make_shared<LateBoundSink>();
  auto b = std::make_shared<LateBoundSink>();
  std::uint32_t cookieA = 0;
  std::uint32_t cookieB = 0;
  ASSERT_EQ(point.Advise(a, cookieA), kOk);
  ASSERT_EQ(point.Advise(b, cookieB), kOk);
  // Zero is no valid cookie, so a host can use it for "not connected"; Unadvise(0) below is
  // refused for the same reason.
  EXPECT_NE(cookieA, 0u);
  EXPECT_NE(cookieA, cookieB);

  ASSERT_EQ(point.Unadvise(cookieA), kOk);
  point.Fire(kStarted, {});
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls.size(), 1u);
  // A cookie is spent after one successful Unadvise.
  EXPECT_EQ(point.Unadvise(cookieA), kConnectNoConnection);
  EXPECT_EQ(point.Unadvise(0), kConnectNoConnection);
}

TEST(ConnectionPointTest, SinkMayDisconnectDuringAnEvent) {
  ConnectionPoint point;
  auto first = std::make_shared<LateBoundSink>();
  auto second = std::make_shared<LateBoundSink>();
  std::uint32_t firstCookie = 0;
  std::uint32_t secondCookie = 0;
  ASSERT_EQ(point.Advise(first, firstCookie), kOk);
  ASSERT_EQ(point.Advise(second, secondCookie), kOk);
  // The first sink's handler disconnects both, dropping the point's references to them.
  first->onCall = [&] {
    EXPECT_EQ(point.Unadvise(firstCookie), kOk);
    EXPECT_EQ(point.Unadvise(secondCookie), kOk);
  };
  // The first sink runs first because it was advised first. The second was still connected when
  // Fire began, yet gets no call: Fire has to notice disconnections between sinks and cope with
  // its list changing under it.
  point.Fire(kStarted, {});
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_TRUE(second->calls.empty());
  EXPECT_EQ(point.SinkCount(), 0u);
}

TEST(ConnectionPointTest, FailingSinkDoesNotKeepTheEventFromOthers) {
  ConnectionPoint point;
  auto failing = std::make_shared<LateBoundSink>();
  failing->answer = kDispMemberNotFound;
  auto healthy = std::make_shared<LateBoundSink>();
  std::uint32_t cookie = 0;
  // The failing sink is connected first, so its error comes back before the healthy one has its
  // turn. Sharing one cookie variable is fine here, as neither sink is disconnected.
  ASSERT_EQ(point.Advise(failing, cookie), kOk);
  ASSERT_EQ(point.Advise(healthy, cookie), kOk);
  point.Fire(kStarted, {});
  EXPECT_EQ(healthy->calls.size(), 1u);
}

TEST(ConnectionPointTest, NullSinkIsRefused) {
  ConnectionPoint point;
  std::uint32_t cookie = 0;
  EXPECT_EQ(point.Advise(nullptr, cookie), kPointer);
  EXPECT_EQ(point.SinkCount(), 0u);
}

}  // namespace
}  // namespace pelorin::automation
