// What the browser driver and the container driver of the real plug-in libraries share around
// each line: the answer's end (what the library wrote to standard output during the line, in the
// system's narrow text, and the message boxes answered meanwhile), the answer to a line that
// could not be taken, and the loop over the input lines. Windows only.
#pragma once

#include <exception>
#include <iostream>
#include <string>

#include "answer_line.h"
#include "box_watcher.h"
#include "captured_output.h"
#include "host_options.h"

namespace ofc {

std::string finishDriverAnswer(AnswerJson& answer, const std::string& lastError,
                               CapturedOutput& output, BoxWatcher& boxes);

// {"ok": false, "error": what}; the boxes the line showed are forgotten.
std::string badDriverLine(const std::string& what, BoxWatcher& boxes);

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
