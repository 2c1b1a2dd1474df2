"""Runs compute with the GIL released: a pure-Python loop in the main thread keeps
stepping while Model.run or zorvek.sweep works in another thread. Run with
PYTHONPATH at build/python."""

import os
import threading
import time
import unittest

import zorvek

SOURCE = os.environ.get("ZV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")

# Long enough that scheduling on a busy machine is small beside it.
WORK_SECONDS = 0.4


def seconds_of(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def sized(make_work, size):
    """The size at which make_work(size) takes about WORK_SECONDS on this machine
    now, grown from SIZE."""
    for _ in range(12):
        took = seconds_of(make_work(size))
        if took >= WORK_SECONDS:
            return size
        size = int(size * min(16.0, 1.5 * WORK_SECONDS / max(took, 1e-3))) + 1
    return size


def longest_stall(work):
    """Runs work() in a thread while this thread counts in a pure-Python loop.
    Returns the longest time the loop went without a step while the thread was
    alive, and how long work() took."""
    took = []

    def target():
        took.append(seconds_of(work))

    thread = threading.Thread(target=target)
    last = time.perf_counter()
    longest = 0.0
    thread.start()
    while thread.is_alive():
        now = time.perf_counter()
        longest = max(longest, now - last)
        last = now
    thread.join()
    longest = max(longest, time.perf_counter() - last)
    return longest, took[0]


class GilReleased(unittest.TestCase):
    def assert_main_thread_steps_meanwhile(self, make_work, size):
        # Holding the GIL through the work would stop the loop for about all of it.
        stall, took = longest_stall(make_work(sized(make_work, size)))
        self.assertGreaterEqual(took, 0.5 * WORK_SECONDS)
        self.assertLess(stall, 0.5 * took,
                        f"the main thread stood still {stall:.3f} s of the {took:.3f} s")

    def test_a_call_that_holds_the_gil_is_caught(self):
        # The measure itself: the builtin sum over a range runs in C with the GIL held.
        work = sized(lambda n: lambda: sum(range(n)), 1 << 20)
        stall, took = longest_stall(lambda: sum(range(work)))
        self.assertGreater(stall, 0.5 * took)

    def test_model_run(self):
        model = zorvek.Model(os.path.join(EXAMPLES, "predator_prey.MOD"))
        # Recorded only at the start and the end: the time goes into computing.
        self.assert_main_thread_steps_meanwhile(
            lambda end: lambda: model.run(end=end, record=end, jobs=1), 100)

    def test_sweep(self):
        path = os.path.join(EXAMPLES, "random_decay.MOD")
        self.assert_main_thread_steps_meanwhile(
            lambda n: lambda: zorvek.sweep(path, samples=n, end=5, record=5, jobs=1,
                                           summary=True), 50)


if __name__ == "__main__":
    unittest.main()
