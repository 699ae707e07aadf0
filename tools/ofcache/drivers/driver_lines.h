// What the browser driver and the container driver of the real plug-in libraries share around
// each line: the answer's end (what the library wrote to standard output during the line, in the
// system's narrow text, and the message boxes answered meanwhile), the answer to a line that
// could not be taken, the loop over the input lines, and the directives both carry out alike on
// the real system (its clock, the user's store folder). Windows only.
#pragma once

#include <exception>
#include <iostream>
#include <string>

#include "box_watcher.h"
#include "captured_output.h"
#include "ofcache/session/answer_line.h"
#include "ofcache/session/directives.h"
#include "ofcache/session/host_options.h"

namespace ofc {

// The library broke its interface: the line fails with what was seen.
struct Broken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws Broken(what) unless the condition holds.
void expect(bool condition, const std::string& what);
// UTF-8 text as the system's wide text.
std::wstring wide(const std::string& text);

// #advance on the system's clock: the driver waits the seconds out (0 to a day; a real clock
// cannot go back, and longer waits are no test's).
void waitOutSeconds(int64_t seconds);
// #status into the user's store folder, where the real plug-ins keep theirs.
void writeUserStoreStatus(int status);

std::string finishDriverAnswer(AnswerJson& answer, const std::string& lastError,
                               CapturedOutput& output, BoxWatcher& boxes);

// {"ok": false, "error": what}; the boxes the line showed are forgotten.
std::string badDriverLine(const std::string& what, BoxWatcher& boxes);

// One input line through a driver: a directive through its session, anything else through
// call(name, args, ok, failure), which answers the result and may set ok false with a failure
// text; the answer ends with lastError() and what the line wrote and showed.
template <class Call, class LastError>
std::string answerDriverLine(const std::string& line, DirectiveSession& session, BoxWatcher& boxes,
                             Call call, LastError lastError) {
  AnswerJson answer;
  CapturedOutput output;
  try {
    const CallLine input = parseCallLine(line);
    AnswerJson result = nullptr;
    bool ok = true;
    std::string failure;
    if (isDirective(input.name)) {
      runDirective(session, input.name, input.args, result, ok);
    } else {
      result = call(input.name, input.args, ok, failure);
    }
    answer["ok"] = ok;
    answer["result"] = result;
    if (!failure.empty()) answer["error"] = failure;
  } catch (const std::exception& bad) {
    return badDriverLine(bad.what(), boxes);
  }
  return finishDriverAnswer(answer, lastError(), output, boxes);
}

// Answers the input lines with a Driver made from the options (its handleLine(line) gives the
// answer); a driver that cannot start ends with status 1 and its reason on standard error.
template <class Driver>
int runDriverLines(const HostOptions& options, std::istream& in, std::ostream& out) {
  try {
    Driver driver(options);
    answerLines(in, out, [&driver](const std::string& line) { return driver.handleLine(line); });
    return 0;
  } catch (const std::exception& failure) {
    std::cerr << "ofcache: " << failure.what() << "\n";
    return 1;
  }
}

}  // namespace ofc
