// Start-up of a batch command: `zorvek --version`, the whole process, against
// /bin/true, the least a process can cost here. The two are started in turn, so
// that both see the same load on the machine. Prints one line with both medians
// and the ratio last; exit status 1 when zorvek's median is not under the bar.
// Usage: startup_time ZORVEK [REPETITIONS=500] [BAR_MS=3]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Milliseconds from starting ARGV[0] with output discarded to its end; -1 on failure.
double time_process(char* const* argv, const posix_spawn_file_actions_t& quiet) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// The middle value of XS (which it sorts).
double median(std::vector<double>& xs) {
  std::sort(xs.begin(), xs.end());
  const std::size_t n = xs.size();
  return n % 2 ? xs[n / 2] : (xs[n / 2 - 1] + xs[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_time ZORVEK [REPETITIONS] [BAR_MS]\n");
    return 2;
  }
  std::string zorvek_path = argv[1], version = "--version", true_path = "/bin/true";
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
  const double bar_ms = argc > 3 ? std::atof(argv[3]) : 3.0;
  char* const zorvek[] = {zorvek_path.data(), version.data(), nullptr};
  char* const truth[] = {true_path.data(), nullptr};

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  // The first starts fill the page cache; they are not counted.
  for (int i = 0; i < 20; ++i) time_process(zorvek, quiet), time_process(truth, quiet);
  std::vector<double> z, t;
  for (int i = 0; i < repetitions; ++i) {
    z.push_back(time_process(zorvek, quiet));
    t.push_back(time_process(truth, quiet));
    if (z.back() < 0 || t.back() < 0) {
      std::fprintf(stderr, "startup_time: %s --version or /bin/true failed\n", argv[1]);
      return 1;
    }
  }
  posix_spawn_file_actions_destroy(&quiet);
  const double zm = median(z), tm = median(t);
  const bool met = zm < bar_ms;
  std::printf(
      "zorvek --version start-up (medians of %d): zorvek %.3f ms, /bin/true %.3f ms "
      "(bar: zorvek < %.1f ms, %s), ratio %.2f\n",
      repetitions, zm, tm, bar_ms, met ? "met" : "MISSED", zm / tm);
  return met ? 0 : 1;
}
