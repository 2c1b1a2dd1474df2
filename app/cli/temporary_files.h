// The temporaries of the files a batch command is writing, and the signal handler
// that removes them when the terminal or the system ends the program: an output
// file is replaced only when complete, and an interrupted command leaves neither a
// truncated file nor a temporary beside it.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <string>

#include "base/safe_file.h"

namespace zv::cli {

// A fixed list of the temporaries in flight that a signal handler can read: an
// entry is claimed and given up by atomic changes of its state, and its path is a
// plain character array. Writers on several threads may use it at once.
class TemporaryRegistry final : public TemporaryWatch {
 public:
  // Lists PATH; a path too long for an entry, or a full list, goes unlisted.
  void created(const std::string& PATH) override;
  // Takes PATH off the list.
  void gone(const std::string& PATH) override;
  // Removes every listed temporary from the disk and the list. Safe in a signal
  // handler: atomic operations and unlink only.
  void remove_all() noexcept;
  // How many temporaries are listed.
  int listed() const;

 private:
  enum State : int { FREE, FILLING, LISTED, REMOVING };
  struct Entry {
    std::atomic<int> state{FREE};
    char path[PATH_MAX] = {};
  };
  // A batch command writes one or two files at a time; the rest is headroom.
  std::array<Entry, 8> entries_;
};

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT first remove the temporaries
// of REGISTRY and then end the program as they would have without it (a signal
// the program was started to ignore stays ignored). The handlers that were in
// place come back when it goes. One at a time in a process.
class SignalCleanup {
 public:
  explicit SignalCleanup(TemporaryRegistry& REGISTRY);
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

  // The signals it handles.
  static constexpr std::array<int, 4> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

 private:
  std::array<struct sigaction, kSignals.size()> old_{};
  std::array<bool, kSignals.size()> installed_{};
  TemporaryRegistry* previous_ = nullptr;
};

}  // namespace zv::cli
