// Writing a file so that a failure never damages the file it replaces: the bytes
// go to a temporary beside the target, which takes the target's name only after a
// complete, successful close. A failed or abandoned write leaves the target as it
// was and removes the temporary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zv {

// How a write through SafeFileWriter ended.
enum class SafeCommit : std::uint8_t {
  DONE,          // every byte is in the target
  WRITE_FAILED,  // a write (or the flush at the end) failed; the target is unchanged
  CLOSE_FAILED   // the bytes were written but closing or renaming failed; target unchanged
};

// Told of each temporary a writer holds, for as long as it exists, so that a
// program ended by a signal can remove the temporaries still listed.
class TemporaryWatch {
 public:
  virtual ~TemporaryWatch() = default;
  // PATH has just been created and is being written.
  virtual void created(const std::string& PATH) = 0;
  // PATH is gone: renamed over its target or removed.
  virtual void gone(const std::string& PATH) = 0;
};

class SafeFileWriter {
 public:
  // WATCH (if any) is told of the temporary; it must outlive the writer.
  explicit SafeFileWriter(TemporaryWatch* WATCH = nullptr) : watch_(WATCH) {}
  ~SafeFileWriter();  // an unfinished write is abandoned
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Starts writing TARGET; false (nothing created) when it cannot be written at
  // all. A target that exists and is no plain file (a device) is written in place.
  bool open(std::string_view TARGET);
  // Appends BYTES; false once any write has failed. A failure does not stop
  // later writes from being tried, and commit() reports it.
  bool write(std::string_view BYTES);
  // Appends TEXT and a line end (carriage return, line feed).
  bool write_line(std::string_view TEXT);
  // True once a write has failed.
  bool failed() const { return failed_; }
  // True between a successful open() and commit() or abandon().
  bool is_open() const { return file_ != nullptr; }
  // The system's error number of the first failure (of open, a write or commit);
  // 0 while nothing failed or when the system gave none.
  int error_number() const { return error_; }

  // Flushes, syncs and closes the temporary, then gives it the target's name.
  SafeCommit commit();
  // Drops what was written; the target keeps its old content.
  void abandon();

  // The path the bytes go to before commit (the target itself when written in place).
  const std::string& temporary_path() const { return temp_; }

  // Whether a write to TARGET could start now, found without touching TARGET:
  // 0, or the system's error number of the reason it could not (EISDIR for a
  // folder). A plain file's folder is tried with a temporary, removed at once.
  static int probe(std::string_view TARGET, TemporaryWatch* WATCH = nullptr);

 private:
  // Keeps the first failure's error number.
  void note_failure(int ERR);
  // Removes the temporary (not a target written in place) and tells the watch.
  void remove_temporary();

  std::FILE* file_ = nullptr;
  std::string target_;  // the file that receives the bytes at commit
  std::string temp_;    // where they are written until then
  TemporaryWatch* watch_ = nullptr;
  bool in_place_ = false;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace zv
