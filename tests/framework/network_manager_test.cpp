// Reachability: the probe cycle against loopback, an unknown host, the pause and a second service.

#include "framework/network_manager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/net/host_lookup.h"
#include "engine/net/ping.h"
#include "framework/time_manager.h"
#include "framework_test_support.h"

namespace Plinth {
namespace {

using engine::LogLevel;

// Refused before any lookup (a label over 63 characters), so no query leaves the machine.
constexpr const char* kUnknownHost =
    "no-such-host-with-a-label-longer-than-sixty-three-characters-xxxx.invalid";

// A TCP socket listening on a free port of the first address "localhost" stands for, so the
// probe's ping (TCP where the system allows no ICMP sockets) is answered.
class LoopbackListener {
 public:
  // Any failure on the way leaves _fd at -1, so ok() is false and a test can stop with a clear
  // message instead of waiting for a ping that nobody answers.
  LoopbackListener() {
    auto addresses = engine::ResolveHost("localhost");
    if (!addresses || addresses.value().empty()) return;
    _address = addresses.value().front();
    const bool v6 = _address.find(':') != std::string::npos;
    _fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) return;
    // Zeroed storage leaves the port at 0, which asks the system to pick a free one, so parallel
    // test runs don't collide on a fixed number.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      inet_pton(AF_INET6, _address.c_str(), &a->sin6_addr);
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      inet_pton(AF_INET, _address.c_str(), &a->sin_addr);
      length = sizeof *a;
    }
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    // The system completes handshakes for a listening socket by itself, so nothing here calls
    // accept; the backlog of 64 leaves room for the few probes of a test. getsockname then
    // overwrites the storage with the bound address, the one place the chosen port can be read
    // from.
    if (bind(_fd, address, length) != 0 || listen(_fd, 64) != 0 ||
        getsockname(_fd, address, &length) != 0) {
      Close();
      return;
    }
    _port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  }
  ~LoopbackListener() { Close(); }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  [[nodiscard]] bool ok() const { return _fd >= 0; }
  [[nodiscard]] int port() const { return _port; }
  [[nodiscard]] const std::string& address() const { return _address; }
  // Can be called twice: a test closes the listener early and the destructor calls this again.
  // Resetting _fd keeps the second call from closing a descriptor number that may have been reused
  // since.
  void Close() {
    if (_fd >= 0) close(_fd);
    _fd = -1;
  }

 private:
  std::string _address;
  int _fd = -1;
  int _port = 0;
};

class NetworkManagerTest : public test::FrameworkTest {
 protected:
  // The test command points every probe at localhost through the environment; these tests
  // choose their host through the settings.
  NetworkManagerTest() : _settings(UseSettings()) {
    // The value is copied into a string before unsetenv, because the pointer from getenv may not
    // outlive the change to the environment.
    if (const char* host = std::getenv("WASHER_PROBE_HOST")) _probeHostFromEnvironment = host;
    unsetenv("WASHER_PROBE_HOST");
  }
  // Puts a saved host back, over whatever the test set in the meantime, so later tests in the same
  // process see the environment as it was.
  ~NetworkManagerTest() override {
    if (_probeHostFromEnvironment)
      setenv("WASHER_PROBE_HOST", _probeHostFromEnvironment->c_str(), 1);
  }

  // The first probe runs inside AddComponent, so the settings, the environment and any listener
  // must be ready before this call. The handler is attached afterwards and records the changes
  // that fire from then on.
  NetworkManager& Create(const char* name = "NetworkManager") {
    NetworkManager& manager = _world->CreateNode(name).AddComponent<NetworkManager>();
    manager.OnChangeInternetAvailability.Add([this](bool value) { _changes.push_back(value); });
    return manager;
  }

  // The ping answers on another thread: steps frames with a millisecond of real time each,
  // for at most 20 s, until the condition holds.
  bool StepUntil(const std::function<bool()>& condition) {
    // The condition is tested before each step, so one that already holds costs no frame. World
    // time moves by 1/60 s per frame while about 1 ms of real time passes, so waiting for a few
    // seconds of world time is quick.
    for (int frame = 0; frame < 20000; ++frame) {
      if (condition()) return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  // Lines that speak of the probe host failing to resolve, at any level.
  size_t LookupLines() const {
    size_t count = 0;
    for (const engine::LogLine& line : _log.Lines()) {
      if (line.message.find(kUnknownHost) != std::string::npos) ++count;
    }
    return count;
  }

  PlinthSettings& _settings;
  // The values passed to OnChangeInternetAvailability, in firing order; comparing the whole list
  // catches repeated events as well as wrong ones.
  std::vector<bool> _changes;
  std::optional<std::string> _probeHostFromEnvironment;
};

TEST_F(NetworkManagerTest, TheProbeHostComesFromTheSettings) {
  _settings.reachability.probeHost = kUnknownHost;
  _settings.reachability.probePort = 8080;
  NetworkManager& manager = Create();
  EXPECT_EQ(manager.Probe().probeHost, kUnknownHost);
  EXPECT_EQ(manager.Probe().probePort, 8080);
  EXPECT_EQ(PlinthSettings().reachability.probeHost, engine::kDefaultProbeHost)
      << "a public host by default";
}

TEST_F(NetworkManagerTest, TheEnvironmentsProbeHostWinsOverTheSettings) {
  _settings.reachability.probeHost = kUnknownHost;
  // Must come after the fixture's constructor, which removes the variable, and before Create,
  // which reads it.
  setenv("WASHER_PROBE_HOST", "localhost", 1);
  EXPECT_EQ(Create().Probe().probeHost, "localhost");
}

TEST_F(NetworkManagerTest, AnAnsweredPingOnLoopbackConnectsAndFiresOnceWithTrue) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.ok()) << "no loopback listener";
  _settings.reachability.probeHost = "localhost";
  _settings.reachability.probePort = listener.port();
  NetworkManager& manager = Create();
  EXPECT_FALSE(manager.HasConnection()) << "the first ping is answered in a later frame";

  ASSERT_TRUE(StepUntil([&] { return manager.HasConnection(); }));
  EXPECT_EQ(_changes, std::vector<bool>{true});

  // Three more probes, all answered: nothing changes, nothing fires.
  const double until = _world->GetTime().ElapsedPrecise() + 3.5;
  // At one probe per second, 3.5 s of world time spans three further probes wherever in the
  // interval the wait begins.
  ASSERT_TRUE(StepUntil([&] { return _world->GetTime().ElapsedPrecise() >= until; }));
  EXPECT_TRUE(manager.HasConnection());
  EXPECT_EQ(_changes, std::vector<bool>{true});
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(NetworkManagerTest, ThePingGoingUnansweredDisconnectsAndFiresOnceWithFalse) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.ok()) << "no loopback listener";
  {
    // Tries ICMP on its own first. Where it works, closing the TCP listener could not make the
    // probe fail, and the wait for a disconnect below would run to its limit.
    engine::Ping icmp(listener.address(), {engine::PingMethod::Icmp, listener.port()});
    if (StepUntil([&] { return icmp.Status() != engine::PingStatus::Pending; }) && icmp.IsDone()) {
      GTEST_SKIP() << "loopback answers ICMP here whether a port listens or not";
    }
  }
  _settings.reachability.probeHost = "localhost";
  _settings.reachability.probePort = listener.port();
  NetworkManager& manager = Create();
  ASSERT_TRUE(StepUntil([&] { return manager.HasConnection(); }));

  listener.Close();  // the next connection is refused
  ASSERT_TRUE(StepUntil([&] { return !manager.HasConnection(); }));
  // Another 2.5 s lets at least two more probes be refused; the list must still hold a single
  // false.
  const double until = _world->GetTime().ElapsedPrecise() + 2.5;
  ASSERT_TRUE(StepUntil([&] { return _world->GetTime().ElapsedPrecise() >= until; }));
  EXPECT_EQ(_changes, (std::vector<bool>{true, false}));
}

// Offline play is normal: the failed lookup is one information line for as long as it lasts,
// never an error, and nothing more when the service goes away.
TEST_F(NetworkManagerTest, AnUnknownHostIsOneInformationLineAndNeverConnects) {
  _settings.reachability.probeHost = kUnknownHost;
  NetworkManager& manager = Create();
  ASSERT_EQ(LookupLines(), 1u) << "the first probe runs while the service is created";
  EXPECT_TRUE(_log.ContainsSubstring(LogLevel::Info, std::string("\"") + kUnknownHost + "\""));

  Step(54);  // 0.9 s
  EXPECT_EQ(manager.LookupErrorRepeats(), 0);
  Step(156);  // 3.5 s in all: probes at 0, 1, 2 and 3 s
  EXPECT_EQ(manager.LookupErrorRepeats(), 3);
  EXPECT_EQ(LookupLines(), 1u) << "the failure is not logged again";
  EXPECT_FALSE(manager.HasConnection());
  EXPECT_TRUE(_changes.empty());

  _world->Destroy(manager.GetNode());
  Step();
  EXPECT_EQ(LookupLines(), 1u) << "no count of repeats at the end";
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(_log.Count(LogLevel::Warning), 0u);
}

// Once a connection was made, the next failed lookup is worth its one line again.
TEST_F(NetworkManagerTest, AFailedLookupIsLoggedAgainOnlyAfterAConnection) {
  LoopbackListener listener;
  ASSERT_TRUE(listener.ok()) << "no loopback listener";
  _settings.reachability.probeHost = kUnknownHost;
  NetworkManager& manager = Create();
  Step(130);  // probes at 0, 1 and 2 s
  EXPECT_EQ(LookupLines(), 1u);

  manager.SetProbe({"localhost", listener.port()});
  ASSERT_TRUE(StepUntil([&] { return manager.HasConnection(); }));
  EXPECT_EQ(LookupLines(), 1u);

  manager.SetProbe({kUnknownHost, listener.port()});
  ASSERT_TRUE(StepUntil([&] { return !manager.HasConnection(); }));
  EXPECT_EQ(LookupLines(), 2u);
  const double until = _world->GetTime().ElapsedPrecise() + 2.5;
  ASSERT_TRUE(StepUntil([&] { return _world->GetTime().ElapsedPrecise() >= until; }));
  EXPECT_EQ(LookupLines(), 2u);
  EXPECT_EQ(_changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0u);
}

TEST_F(NetworkManagerTest, TheSecondBetweenProbesDoesNotRunOutWhilePaused) {
  _world->CreateNode("TimeManager").AddComponent<TimeManager>();
  _settings.reachability.probeHost = kUnknownHost;
  Create();
  TimeManager::Instance()->SetIsPaused(true);
  Step(300);
  EXPECT_EQ(LookupLines(), 1u);
  EXPECT_EQ(NetworkManager::Instance()->LookupErrorRepeats(), 0);

  TimeManager::Instance()->SetIsPaused(false);
  Step(62);
  EXPECT_EQ(NetworkManager::Instance()->LookupErrorRepeats(), 1);
}

TEST_F(NetworkManagerTest, ASecondServiceRemovesItselfAndTheFirstCycleGoesOn) {
  _settings.reachability.probeHost = kUnknownHost;
  NetworkManager& first = Create();
  engine::Node& second = _world->CreateNode("Second");
  engine::Ref<engine::Node> secondRef(second);
  second.AddComponent<NetworkManager>();
  EXPECT_FALSE(second.ActiveSelf());
  EXPECT_EQ(LookupLines(), 1u) << "the second service probes nothing";

  Step();
  EXPECT_TRUE(secondRef.Expired());
  EXPECT_EQ(NetworkManager::Instance(), &first);
  Step(61);
  EXPECT_EQ(first.LookupErrorRepeats(), 1);
}

}  // namespace
}  // namespace Plinth
