// The program around the core in batch use: no windows, messages go to standard
// error, time is the steady clock.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>

#include "base/host.h"
#include "session/zvdata.h"

namespace zv::cli {

// A message line of the core as terminal text: UTF-8, line breaks for CRs.
std::string terminal_text(std::string_view line);

// Composes the message line of CODE and prints it on ERR.
void print_message(std::ostream& err, ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                   ERRLEVELTYPE level);
// Prints the message line of CODE followed by the name of FILE (as the system
// spells it, not recoded) and the system's reason REASON (an error number; none
// when 0): "Charts Error 84 : cannot open chart file out.csv (No such file or
// directory)".
void print_file_message(std::ostream& err, ZVDATA& zv, MSGCODE code, std::string_view file,
                        int reason, ERRLEVELTYPE level);

// After a run that ended with an error: when the chart store is full, that it
// stopped the recording and what to do about it in batch (WHO: "zorvek run").
void advise_on_full_store(const ZVDATA& zv, std::string_view who, std::ostream& err);

class BatchHost : public Host {
 public:
  explicit BatchHost(std::ostream& err) : err_(err) {}
  bool message_box(std::string_view, std::string_view line, ERRLEVELTYPE) override {
    err_ << terminal_text(line) << "\n";
    return true;
  }
  std::uint32_t tick_count() override {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

 private:
  std::ostream& err_;
};

// The session of a batch command: the state, whose messages its own host prints
// on err. Every command that loads a model starts from one.
struct BatchSession {
  explicit BatchSession(std::ostream& err) : host(err) { zv.HOST = &host; }
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;
  ZVDATA zv;
  BatchHost host;
};

}  // namespace zv::cli
