#include "cli/temporary_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::cli {
namespace {

// The registry the signal handler cleans. A signal handler receives nothing but
// the signal's number, so this one pointer is the process-wide storage it needs;
// SignalCleanup sets it while a batch command runs and puts it back afterwards.
std::atomic<TemporaryRegistry*> g_signal_registry{nullptr};

// Removes the temporaries, then lets the signal do what it would have done: the
// default action comes back, and the signal, raised again, takes effect as soon
// as the handler returns.
extern "C" void remove_temporaries_and_end(int sig) {
  const int saved = errno;
  if (TemporaryRegistry* r = g_signal_registry.load()) r->remove_all();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = saved;
}

}  // namespace

void TemporaryRegistry::created(const std::string& PATH) {
  if (PATH.size() >= PATH_MAX) return;
  for (Entry& e : entries_) {
    int expected = FREE;
    if (!e.state.compare_exchange_strong(expected, FILLING)) continue;
    std::memcpy(e.path, PATH.c_str(), PATH.size() + 1);
    e.state.store(LISTED);
    return;
  }
}

void TemporaryRegistry::gone(const std::string& PATH) {
  for (Entry& e : entries_) {
    if (e.state.load() != LISTED || PATH != e.path) continue;
    int expected = LISTED;
    e.state.compare_exchange_strong(expected, FREE);
    return;
  }
}

void TemporaryRegistry::remove_all() noexcept {
  for (Entry& e : entries_) {
    int expected = LISTED;
    if (!e.state.compare_exchange_strong(expected, REMOVING)) continue;
    ::unlink(e.path);
    e.state.store(FREE);
  }
}

int TemporaryRegistry::listed() const {
  int n = 0;
  for (const Entry& e : entries_) n += e.state.load() == LISTED ? 1 : 0;
  return n;
}

SignalCleanup::SignalCleanup(TemporaryRegistry& REGISTRY)
    : previous_(g_signal_registry.exchange(&REGISTRY)) {
  struct sigaction act {};
  act.sa_handler = remove_temporaries_and_end;
  sigemptyset(&act.sa_mask);
  for (const int sig : kSignals) sigaddset(&act.sa_mask, sig);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (::sigaction(kSignals[i], nullptr, &old_[i]) != 0) continue;
    // nohup and a shell's background jobs start a program ignoring some signals.
    if (!(old_[i].sa_flags & SA_SIGINFO) && old_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = ::sigaction(kSignals[i], &act, nullptr) == 0;
  }
}

SignalCleanup::~SignalCleanup() {
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    if (installed_[i]) ::sigaction(kSignals[i], &old_[i], nullptr);
  g_signal_registry.store(previous_);
}

}  // namespace zv::cli
