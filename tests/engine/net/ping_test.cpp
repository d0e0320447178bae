// Pings on loopback. The waiting runs on the ping's own thread; the tests
// poll once per frame of a world, as the game does, with generous limits and
// no assertion on how fast an answer comes.

#include "engine/net/ping.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// A TCP socket listening on a free loopback port.
class Listener {
 public:
  // Binds to loopback with port 0, so the system picks a free port and parallel test runs do not
  // collide. A failure at any step leaves ok() false instead of throwing, and callers check it
  // before using port().
  explicit Listener(int family, int backlog = 16) : _family(family) {
    _fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) return;
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
      v6->sin6_family = AF_INET6;
      v6->sin6_addr = in6addr_loopback;
      length = sizeof *v6;
    } else {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *v4;
    }
    // The order matters: the port is chosen by bind, and getsockname then overwrites the address
    // with the one really in use. Nothing here calls accept, because the system completes
    // connections by itself while the backlog has room.
    if (bind(_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(_fd, backlog) != 0 ||
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      Close();
      return;
    }
    // The port comes back in network byte order and sits in a family-specific structure, hence the
    // two casts.
    _port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  ~Listener() { Close(); }
  // A copy would hold the same descriptor, and both destructors would close it.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  [[nodiscard]] bool ok() const { return _fd >= 0; }
  [[nodiscard]] int port() const { return _port; }
  [[nodiscard]] const char* address() const { return _family == AF_INET6 ? "::1" : "127.0.0.1"; }
  // Resetting the descriptor makes a second call harmless, which matters because the destructor
  // calls this again after a failed constructor. It also turns ok() false.
  void Close() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
  }

 private:
  int _family;
  int _fd = -1;
  int _port = 0;
};

// Whether this system lets an ordinary process open ICMP datagram sockets.
bool IcmpAllowed(int family) {
  // Opening a socket is the whole probe: nothing is sent, and the descriptor is closed again at
  // once. The tests use the result to decide which outcome to expect.
  int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC,
                  family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP});
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Steps a world until the condition holds, one millisecond of real time per
// frame, for at most 20 000 frames. True when the condition came true.
bool StepUntil(World& world, const std::function<bool()>& condition) {
  // Each frame sleeps for at least a millisecond, so the limit is no less than 20 seconds of real
  // time. The condition is tested before the first step, so one that already holds costs no frame.
  for (int frame = 0; frame < 20000; ++frame) {
    if (condition()) return true;
    world.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check, for a condition that came true during the final step.
  return condition();
}

// True for failure as well as success, so a test that waits on this must still check IsDone or
// Status to learn which it was.
bool Settled(const Ping& ping) {
  return ping.Status() != PingStatus::Pending;
}

class PingTest : public ::testing::Test {
 protected:
  // Pings are not registered with the world. Stepping it only paces the polling, except where a
  // component does the polling itself.
  World world;
};

struct LoopbackCase {
  const char* name;
  int family;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const LoopbackCase& c, std::ostream* out) {
  *out << c.name;
}

class TcpPingTest : public PingTest, public ::testing::WithParamInterface<LoopbackCase> {};

TEST_P(TcpPingTest, ListeningLoopbackPortAnswers) {
  Listener listener(GetParam().family);
  // A machine without IPv6 loopback cannot bind ::1, and that says nothing about Ping, so the case
  // is skipped rather than failed.
  if (!listener.ok()) GTEST_SKIP() << "no " << GetParam().name << " loopback here";
  Ping ping(listener.address(), {PingMethod::Tcp, listener.port()});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  EXPECT_TRUE(ping.IsDone()) << ping.FailureReason();
  EXPECT_EQ(ping.Method(), PingMethod::Tcp);
  EXPECT_EQ(ping.FailureReason(), "");
  // Zero is a valid result, since loopback can answer in less than a millisecond.
  EXPECT_GE(ping.ElapsedMilliseconds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, TcpPingTest,
                         ::testing::Values(LoopbackCase{"ipv4", AF_INET},
                                           LoopbackCase{"ipv6", AF_INET6}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The listener is there for the fallback: where ICMP sockets are refused, the TCP attempt still
// needs a port that answers. Method() must then report the method really used, not Auto.
TEST_F(PingTest, AutoTakesIcmpWhereTheSystemAllowsItElseTcp) {
  Listener listener(AF_INET);
  ASSERT_TRUE(listener.ok());
  Ping ping("127.0.0.1", {PingMethod::Auto, listener.port()});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  EXPECT_TRUE(ping.IsDone()) << ping.FailureReason();
  EXPECT_EQ(ping.Method(), IcmpAllowed(AF_INET) ? PingMethod::Icmp : PingMethod::Tcp);
}

TEST_F(PingTest, IcmpOnlyEitherAnswersOrSaysTheSocketIsNotAllowed) {
  Ping ping("127.0.0.1", {PingMethod::Icmp});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  EXPECT_EQ(ping.Method(), PingMethod::Icmp);
  // Both branches are valid outcomes, depending on the system's permissions. A refusal must arrive
  // as a failed status with a reason, and Method() must stay Icmp, with no fallback to TCP.
  if (IcmpAllowed(AF_INET)) {
    EXPECT_TRUE(ping.IsDone()) << ping.FailureReason();
  } else {
    EXPECT_EQ(ping.Status(), PingStatus::Failed);
    EXPECT_EQ(ping.FailureReason().rfind("cannot open an ICMP socket: ", 0), 0u)
        << ping.FailureReason();
  }
}

// The inner scope destroys the listener before the ping starts. That yields a port number that was
// free a moment ago and now has nobody listening, so the system refuses the connection at once.
TEST_F(PingTest, RefusedConnectionFailsWithTheReason) {
  int closedPort = 0;
  {
    Listener listener(AF_INET);
    ASSERT_TRUE(listener.ok());
    closedPort = listener.port();
  }
  Ping ping("127.0.0.1", {PingMethod::Tcp, closedPort});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  EXPECT_FALSE(ping.IsDone());
  EXPECT_EQ(ping.Status(), PingStatus::Failed);
  EXPECT_NE(ping.FailureReason().find("refused"), std::string::npos) << ping.FailureReason();
  EXPECT_NE(ping.FailureReason().find(std::to_string(closedPort)), std::string::npos);
}

// The cases cover real host names, an empty string and an octet above 255. Resolving a name is the
// caller's task; a ping accepts only address text, and even this error is reported through the
// status.
TEST_F(PingTest, TextThatIsNotAnAddressFailsWithoutALookup) {
  for (const char* text : {"localhost", "", "999.1.1.1", "no-such-host.invalid"}) {
    Ping ping(text, {PingMethod::Tcp, 80});
    ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); })) << text;
    EXPECT_EQ(ping.Status(), PingStatus::Failed) << text;
    EXPECT_EQ(ping.FailureReason(), "\"" + std::string(text) + "\" is not an IP address");
  }
}

// TCP ports end at 65535. Cut down to 16 bits, 70000 would become 4464, and the ping would try an
// unrelated port instead of failing.
TEST_F(PingTest, PortOutsideTheTcpRangeFails) {
  Ping ping("127.0.0.1", {PingMethod::Tcp, 70000});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  EXPECT_EQ(ping.FailureReason(), "port 70000 is not a TCP port");
}

TEST_F(PingTest, ElapsedTimeStopsOnceAnswered) {
  Listener listener(AF_INET);
  ASSERT_TRUE(listener.ok());
  Ping ping("127.0.0.1", {PingMethod::Tcp, listener.port()});
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  ASSERT_TRUE(ping.IsDone());
  int answeredAfter = ping.ElapsedMilliseconds();
  // The pause is several times the millisecond unit of the reading, so a clock that was still
  // running would show a larger value.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ping.ElapsedMilliseconds(), answeredAfter);
}

TEST_F(PingTest, ManyPingsAtOnceAllAnswer) {
  // The backlog of 64 leaves room for all 16 connections, which are never accepted and so stay in
  // the queue.
  Listener listener(AF_INET, 64);
  ASSERT_TRUE(listener.ok());
  std::vector<std::unique_ptr<Ping>> pings;
  for (int i = 0; i < 16; ++i) {
    pings.push_back(
        std::make_unique<Ping>("127.0.0.1", PingOptions{PingMethod::Tcp, listener.port()}));
  }
  // A failed ping also counts as settled, so one failure does not use up the whole frame limit;
  // the loop after this reports which pings failed and why.
  ASSERT_TRUE(StepUntil(world, [&] {
    for (const auto& ping : pings) {
      if (!Settled(*ping)) return false;
    }
    return true;
  }));
  for (const auto& ping : pings) EXPECT_TRUE(ping->IsDone()) << ping->FailureReason();
}

// A loopback port whose accept queue is full: further connections get no answer.
class UnansweredPingTest : public PingTest {
 protected:
  // On Linux a backlog of 0 still admits one connection. The filler takes that place and, as
  // nobody accepts it, keeps it until TearDown, so a later ping's connection request goes
  // unanswered.
  void SetUp() override {
    ASSERT_TRUE(listener.ok());
    filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.port()));
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    if (filler >= 0) close(filler);
  }
  // Skips the test where this system answers beyond the accept queue.
  bool StillPendingAfterAWhile(const Ping& ping) {
    // Lasts at least 50 ms of real time. The result is false after a failure too, not only after
    // an answer.
    for (int i = 0; i < 50; ++i) {
      world.Step(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ping.Status() == PingStatus::Pending;
  }

  Listener listener{AF_INET, 0};
  int filler = -1;
};

TEST_F(UnansweredPingTest, ReleaseStopsTheWaitingAtOnce) {
  // The third option is the time limit in milliseconds. One minute is far longer than the 50
  // frames waited below, so the ping cannot time out before Release is called.
  Ping ping("127.0.0.1", {PingMethod::Tcp, listener.port(), 60000});
  if (!StillPendingAfterAWhile(ping)) GTEST_SKIP() << "this system answers beyond the accept queue";
  ping.Release();  // would hang for a minute if the thread did not wake
  EXPECT_FALSE(ping.IsDone());
  EXPECT_EQ(ping.Status(), PingStatus::Failed);
  EXPECT_EQ(ping.FailureReason(), "released before an answer came");
  // A second call must be harmless.
  ping.Release();
}

TEST_F(UnansweredPingTest, ThreadGivesUpAfterItsTimeLimit) {
  Ping ping("127.0.0.1", {PingMethod::Tcp, listener.port(), 100});
  // Waits for either outcome, because a system that still accepts the connection settles the ping
  // as done, and the timeout cannot be tested there.
  ASSERT_TRUE(StepUntil(world, [&] { return Settled(ping); }));
  if (ping.IsDone()) GTEST_SKIP() << "this system answers beyond the accept queue";
  EXPECT_EQ(ping.FailureReason(), "no answer within 100 ms");
  EXPECT_GE(ping.ElapsedMilliseconds(), 100) << "still counting after giving up";
}

// Starts a ping when it starts and polls it in Update, as a reachability service would.
class PingPoller : public Component {
 public:
  void Start() override {
    // The port is copied into the options here, so it has to be set before Start runs; a later
    // change has no effect.
    ping = std::make_unique<Ping>("127.0.0.1", PingOptions{PingMethod::Tcp, port});
  }
  void Update() override {
    // Only success is handled. A failed ping would leave answeredOnFrame at 0, and the test would
    // run into its frame limit.
    if (ping && ping->IsDone()) {
      answeredOnFrame = GetTime().FrameCount();
      ping.reset();  // released on the main thread, like every other use
    }
  }
  int port = 0;
  std::unique_ptr<Ping> ping;
  int64_t answeredOnFrame = 0;
};

TEST_F(PingTest, AComponentPollsItsPingFrameByFrame) {
  Listener listener(AF_INET);
  ASSERT_TRUE(listener.ok());
  auto& poller = world.CreateNode("poller").AddComponent<PingPoller>();
  // Set after AddComponent but before the first Step, so the test relies on Start not running
  // inside AddComponent.
  poller.port = listener.port();
  ASSERT_TRUE(StepUntil(world, [&] { return poller.answeredOnFrame > 0; }));
  EXPECT_EQ(poller.ping, nullptr);
}

}  // namespace
}  // namespace engine
