#pragma once

// Kills a forked writer at random (seeded) moments and checks after every kill that no finished
// write was lost.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace engine::test {

struct KillRounds {
  int kills = 0;
  uint32_t seed = 0;
  // How many finished writes to wait for, then how long to let the child run on before the
  // kill. Zero writes lands some kills while the child is still opening (or creating) the file.
  int mostWritesBeforeKill = 40;
  int mostMicrosecondsAfter = 3000;
};

struct KillSummary {
  int64_t writes = 0;  // finished writes over all rounds
  int lost = 0;        // rounds after which the stored value was older than a finished write
};

// In the child: returns the function that stores one value (after opening its store), or ends
// the child with _exit when it cannot.
using OpenWriter = std::function<std::function<void(int32_t)>()>;
// In the parent, after a kill: the value the store now holds (0 when there is none).
using ReadStored = std::function<int32_t()>;

namespace killed_writer_detail {

// Reads one reported value, waiting at most `timeoutMs`; false at end of stream or timeout.
inline bool ReadReported(int in, int32_t& value, int timeoutMs) {
  pollfd poller{in, POLLIN, 0};
  if (poll(&poller, 1, timeoutMs) <= 0) return false;
  return read(in, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

// The child: writes start, start + 1, ... and reports each value on `out` only after its
// write has returned. Never returns.
[[noreturn]] inline void WriteForever(const OpenWriter& open, int32_t start, int out) {
  std::function<void(int32_t)> write = open();
  for (int32_t value = start;; ++value) {
    write(value);
    if (::write(out, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(4);
  }
}

}  // namespace killed_writer_detail

// Each round forks a writer that counts on from the value stored, kills it with SIGKILL and
// compares what `read` finds with the last write the child reported finished: it must be that
// value or the one in flight. A loss is counted (and the count goes on from what is stored);
// any other surprise fails the test.
inline KillSummary KillWriterRepeatedly(const KillRounds& rounds, const OpenWriter& open,
                                        const ReadStored& readStored) {
  using killed_writer_detail::ReadReported;
  KillSummary summary;
  std::mt19937 random(rounds.seed);
  std::uniform_int_distribution<int> writesBeforeKill(0, rounds.mostWritesBeforeKill);
  std::uniform_int_distribution<int> delayMicroseconds(0, rounds.mostMicrosecondsAfter);

  int32_t lastFinished = 0;  // the store starts empty, which reads as 0
  for (int kill = 0; kill < rounds.kills; ++kill) {
    SCOPED_TRACE("kill #" + std::to_string(kill));
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child < 0) return summary;
    if (child == 0) {
      close(pipeEnds[0]);
      killed_writer_detail::WriteForever(open, lastFinished + 1, pipeEnds[1]);
    }
    close(pipeEnds[1]);

    const int waitFor = writesBeforeKill(random);
    int32_t value = 0;
    bool childAlive = true;
    for (int i = 0; i < waitFor && childAlive; ++i) {
      childAlive = ReadReported(pipeEnds[0], value, 10000);
      if (childAlive) {
        lastFinished = value;
        ++summary.writes;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(childAlive) << "the writer died by itself";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer exited with status " << status;
    // What was reported before the kill is finished; the pipe then closes.
    while (ReadReported(pipeEnds[0], value, 10000)) {
      lastFinished = value;
      ++summary.writes;
    }
    close(pipeEnds[0]);

    const int32_t stored = readStored();
    if (::testing::Test::HasFatalFailure()) return summary;
    // At most the one write in flight went in besides the finished ones.
    EXPECT_LE(stored, lastFinished + 1);
    if (stored < lastFinished) ++summary.lost;
    lastFinished = stored;
  }
  return summary;
}

}  // namespace engine::test
