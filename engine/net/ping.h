#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/net_settings.h"

struct sockaddr;

namespace engine {

// How a ping asks whether a host is there: an ICMP echo through an
// unprivileged datagram socket, or a TCP connection to a port. Auto takes
// ICMP where the system allows such sockets (see ping_group_range) and TCP
// otherwise.
enum class PingMethod { Auto, Icmp, Tcp };

enum class PingStatus {
  Pending,   // still waiting for the answer
  Answered,  // the host answered: an echo reply, or an accepted connection
  Failed,    // no answer will come: refused, unreachable, not an address, given up, or released
};

struct PingOptions {
  PingMethod method = PingMethod::Auto;
  int tcpPort = kDefaultProbePort;
  // The waiting thread stops after this long; callers usually give up sooner.
  int giveUpMilliseconds = 10000;
};

// One ping to an address given as text ("127.0.0.1", "::1"; names are not
// looked up). It starts at once; the waiting happens on a thread of its own
// and the main thread polls the result. Release (or destruction) stops the
// waiting promptly.
class Ping {
 public:
  explicit Ping(std::string address, PingOptions options = {});
  ~Ping();
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  // The host answered.
  [[nodiscard]] bool IsDone() const { return Status() == PingStatus::Answered; }
  [[nodiscard]] PingStatus Status() const { return _status.load(std::memory_order_acquire); }
  // Milliseconds since the ping started; once answered, the time the answer took.
  [[nodiscard]] int ElapsedMilliseconds() const;
  // The method in use (Auto until the thread has chosen).
  [[nodiscard]] PingMethod Method() const { return _method.load(std::memory_order_acquire); }
  // Why the ping failed; empty otherwise.
  [[nodiscard]] std::string FailureReason() const;
  [[nodiscard]] const std::string& Address() const { return _address; }

  // Stops waiting and lets go of the socket and thread; a pending ping counts as failed.
  void Release();

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void Probe();
  void RunIcmp(int socket, const ::sockaddr* address, unsigned addressLength, bool ipv6);
  void RunTcp(const ::sockaddr* address, unsigned addressLength, int family);
  // Waits for fd to become ready for events, or for cancellation or the give-up time.
  // 1 ready, 0 gave up or cancelled (the ping is finished), -1 error (finished as well).
  int Wait(int fd, short events);
  void Finish(PingStatus status, std::string reason = {});

  const std::string _address;
  const PingOptions _options;
  const Clock::time_point _start;
  std::atomic<PingStatus> _status{PingStatus::Pending};
  std::atomic<PingMethod> _method{PingMethod::Auto};
  std::atomic<int64_t> _answeredMicros{-1};
  std::atomic<bool> _cancelled{false};
  mutable std::mutex _reasonMutex;
  std::string _reason;
  int _wakeFd = -1;  // an eventfd that Release writes to wake the thread
  std::thread _thread;
};

}  // namespace engine
