// A pool of worker threads for independent runs: every index of a range is worked
// exactly once, on any thread, and the results are handed back on the calling
// thread in index order, so what comes out does not depend on the thread count.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
// called on the calling thread after each delivery and about every 200 ms.
template <class Result>
void run_in_order(std::int64_t first, std::int64_t last, unsigned threads,
                  const std::function<Result(std::int64_t)>& work,
                  const std::function<void(Result&&)>& deliver,
                  const std::function<void(std::int64_t)>& tick = {}) {
  if (last <= first) return;
  const std::int64_t window = 4 * static_cast<std::int64_t>(std::max(1u, threads)) + 4;
  std::mutex mu;
  std::condition_variable to_workers, to_caller;
  std::map<std::int64_t, Result> ready;
  std::int64_t next_claim = first, next_deliver = first;

  const auto worker = [&] {
    for (;;) {
      std::int64_t i = 0;
      {
        std::unique_lock lock(mu);
        to_workers.wait(lock,
                        [&] { return next_claim >= last || next_claim < next_deliver + window; });
        if (next_claim >= last) return;
        i = next_claim++;
      }
      Result r = work(i);
      std::lock_guard lock(mu);
      ready.emplace(i, std::move(r));
      to_caller.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);

  std::unique_lock lock(mu);
  while (next_deliver < last) {
    const bool has = to_caller.wait_for(lock, std::chrono::milliseconds(200),
                                        [&] { return ready.count(next_deliver) > 0; });
    if (has) {
      Result r = std::move(ready.extract(next_deliver).mapped());
      ++next_deliver;
      to_workers.notify_all();
      lock.unlock();
      deliver(std::move(r));
      lock.lock();
    }
    if (tick) {
      const std::int64_t done = next_deliver - first;
      lock.unlock();
      tick(done);
      lock.lock();
    }
  }
  lock.unlock();
  for (std::thread& t : pool) t.join();
}

}  // namespace zv
