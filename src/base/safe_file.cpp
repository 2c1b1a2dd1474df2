#include "base/safe_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>

namespace zv {
namespace {

constexpr int kNameAttempts = 16;

// A name beside PATH that no file is likely to have: PATH, ".~", then a number
// made of the process, the clock and the attempt.
std::string temporary_name(const std::string& path, int attempt) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const unsigned long long mix = static_cast<unsigned long long>(now) * 31u +
                                 static_cast<unsigned long long>(::getpid()) * 7919u +
                                 static_cast<unsigned long long>(attempt);
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (unsigned long long v = mix; suffix.size() < 8; v /= 36) suffix += kDigits[v % 36];
  return path + ".~" + suffix;
}

// The file a save to PATH really replaces: the end of a symbolic link, so that
// the link survives; PATH itself for anything else.
std::string real_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  // A link whose end is not there yet: the save creates that end, and fails with
  // the end's reason, rather than putting a plain file in the link's place.
  std::string link = path;
  for (int hops = 0; hops < 40; ++hops) {
    const ssize_t n = ::readlink(link.c_str(), resolved, sizeof resolved - 1);
    if (n < 0) return link;
    std::string next(resolved, static_cast<std::size_t>(n));
    if (next.front() != '/') {
      const std::size_t slash = link.rfind('/');
      if (slash != std::string::npos) next = link.substr(0, slash + 1) + next;
    }
    link = next;
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return link;
  }
  return link;
}

// Creates a fresh temporary beside PATH; -1 when the folder refuses it.
int create_temporary(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temp = temporary_name(path, attempt);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Holds back the signals that end a program from the terminal or the system while
// a temporary is created and listed with its watch, so that none can end the
// program between the two and leave a temporary no one knows of.
class HoldSignals {
 public:
  explicit HoldSignals(bool ON) {
    if (!ON) return;
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    held_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
  }
  ~HoldSignals() {
    if (held_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t old_{};
  bool held_ = false;
};

// Makes the data of the folder holding PATH durable after a rename (best effort).
void sync_folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { abandon(); }

bool SafeFileWriter::open(std::string_view TARGET) {
  abandon();
  failed_ = false;
  error_ = 0;
  if (TARGET.empty()) {
    note_failure(ENOENT);
    return false;
  }
  target_ = real_target(std::string(TARGET));
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  in_place_ = exists && !S_ISREG(st.st_mode);
  if (in_place_) {
    // A device or pipe cannot be replaced by a rename, and holds no copy to lose.
    temp_ = target_;
    file_ = std::fopen(target_.c_str(), "wb");
    if (!file_) note_failure(errno);
    return file_ != nullptr;
  }
  const HoldSignals hold(watch_ != nullptr);
  const int fd = create_temporary(target_, temp_);
  if (fd < 0) {
    note_failure(errno);
    return false;
  }
  if (watch_) watch_->created(temp_);
  if (exists) ::fchmod(fd, st.st_mode & 07777);  // the replacement keeps the old permissions
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    note_failure(errno);
    ::close(fd);
    remove_temporary();
  }
  return file_ != nullptr;
}

bool SafeFileWriter::write(std::string_view BYTES) {
  if (!file_) {
    failed_ = true;
    return false;
  }
  if (!BYTES.empty() && std::fwrite(BYTES.data(), 1, BYTES.size(), file_) != BYTES.size())
    note_failure(errno);
  return !failed_;
}

bool SafeFileWriter::write_line(std::string_view TEXT) {
  write(TEXT);
  return write("\r\n");
}

SafeCommit SafeFileWriter::commit() {
  if (!file_) return SafeCommit::WRITE_FAILED;
  if (std::fflush(file_) != 0 || std::ferror(file_)) note_failure(errno);
  // Some file systems report a full disk only when the data reach it.
  if (!failed_ && !in_place_ && ::fsync(::fileno(file_)) != 0) note_failure(errno);
  const bool closed = std::fclose(file_) == 0;
  if (!closed && error_ == 0) error_ = errno;
  file_ = nullptr;
  if (in_place_) {
    if (failed_) return SafeCommit::WRITE_FAILED;
    return closed ? SafeCommit::DONE : SafeCommit::CLOSE_FAILED;
  }
  SafeCommit result = SafeCommit::DONE;
  if (failed_) {
    result = SafeCommit::WRITE_FAILED;
  } else if (!closed) {
    result = SafeCommit::CLOSE_FAILED;
  } else if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    if (error_ == 0) error_ = errno;
    result = SafeCommit::CLOSE_FAILED;
  }
  if (result != SafeCommit::DONE) {
    remove_temporary();
  } else {
    if (watch_) watch_->gone(temp_);
    sync_folder(target_);
  }
  return result;
}

void SafeFileWriter::abandon() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  remove_temporary();
}

int SafeFileWriter::probe(std::string_view TARGET, TemporaryWatch* WATCH) {
  if (TARGET.empty()) return ENOENT;
  const std::string target = real_target(std::string(TARGET));
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // Opening a pipe would wait for its reader, and a device is written in place.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return ::access(target.c_str(), W_OK) == 0 ? 0 : errno;
  }
  SafeFileWriter w(WATCH);
  if (!w.open(target)) return w.error_number() != 0 ? w.error_number() : EACCES;
  w.abandon();
  return 0;
}

void SafeFileWriter::note_failure(int ERR) {
  if (!failed_ || error_ == 0) error_ = ERR;
  failed_ = true;
}

void SafeFileWriter::remove_temporary() {
  if (in_place_ || temp_.empty()) return;
  ::unlink(temp_.c_str());
  if (watch_) watch_->gone(temp_);
}

}  // namespace zv
