// A pool of worker threads for independent runs: every index of a range is worked
// exactly once, on any thread, and the results are handed back on the calling
// thread in index order, so what comes out does not depend on the thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

// The worker count for a request of JOBS (0: one per core, at least one).
inline unsigned worker_count(unsigned jobs) {
  if (jobs > 0) return jobs;
  return std::max(1u, std::thread::hardware_concurrency());
}

// Calls WORK(i) for every i in [FIRST, LAST) on THREADS threads and DELIVER with its
// result on the calling thread, in order of i. At most a few results per thread
// wait for delivery, so a long sweep does not pile up in memory. TICK(done) is
// called on the calling thread after each delivery and about every 100 ms.
// An exception of WORK, DELIVER or TICK, or threads that cannot be started, set
// HALT (which WORK may watch to stop early) and is thrown again once every worker
// has ended; no thread is left running.
template <class Result>
void run_in_order(std::int64_t first, std::int64_t last, unsigned threads,
                  const std::function<Result(std::int64_t)>& work,
                  const std::function<void(Result&&)>& deliver,
                  const std::function<void(std::int64_t)>& tick = {},
                  std::atomic<bool>* halt = nullptr) {
  if (last <= first) return;
  const std::int64_t window = 4 * static_cast<std::int64_t>(std::max(1u, threads)) + 4;
  std::mutex mu;
  std::condition_variable to_workers, to_caller;
  std::map<std::int64_t, Result> ready;
  std::int64_t next_claim = first, next_deliver = first;
  std::atomic<bool> own_halt{false};
  std::atomic<bool>& stop = halt ? *halt : own_halt;
  std::exception_ptr failed;  // the first exception of a worker

  // Under the lock, so that no waiting thread misses it.
  const auto call_off = [&] {
    std::lock_guard lock(mu);
    stop = true;
    to_workers.notify_all();
    to_caller.notify_all();
  };
  const auto worker = [&] {
    for (;;) {
      std::int64_t i = 0;
      {
        std::unique_lock lock(mu);
        to_workers.wait(
            lock, [&] { return stop || next_claim >= last || next_claim < next_deliver + window; });
        if (stop || next_claim >= last) return;
        i = next_claim++;
      }
      try {
        Result r = work(i);
        std::lock_guard lock(mu);
        ready.emplace(i, std::move(r));
        to_caller.notify_one();
      } catch (...) {
        std::lock_guard lock(mu);
        if (!failed) failed = std::current_exception();
        stop = true;
        to_workers.notify_all();
        to_caller.notify_all();
        return;
      }
    }
  };
  std::vector<std::thread> pool;
  const auto join_all = [&pool] {
    for (std::thread& t : pool) t.join();
  };
  try {
    pool.reserve(std::max(1u, threads));
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    std::unique_lock lock(mu);
    while (next_deliver < last && !stop) {
      const bool has = to_caller.wait_for(lock, std::chrono::milliseconds(100),
                                          [&] { return stop || ready.count(next_deliver) > 0; });
      if (has && !stop) {
        Result r = std::move(ready.extract(next_deliver).mapped());
        ++next_deliver;
        to_workers.notify_all();
        lock.unlock();
        deliver(std::move(r));
        lock.lock();
      }
      if (tick && !stop) {
        const std::int64_t done = next_deliver - first;
        lock.unlock();
        tick(done);
        lock.lock();
      }
    }
  } catch (...) {
    call_off();
    join_all();
    throw;
  }
  join_all();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace zv
