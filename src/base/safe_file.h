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

class SafeFileWriter {
 public:
  SafeFileWriter() = default;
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

  // Flushes, syncs and closes the temporary, then gives it the target's name.
  SafeCommit commit();
  // Drops what was written; the target keeps its old content.
  void abandon();

  // The path the bytes go to before commit (the target itself when written in place).
  const std::string& temporary_path() const { return temp_; }

 private:
  std::FILE* file_ = nullptr;
  std::string target_;  // the file that receives the bytes at commit
  std::string temp_;    // where they are written until then
  bool in_place_ = false;
  bool failed_ = false;
};

}  // namespace zv
