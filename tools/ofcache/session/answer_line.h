// The JSON-line protocol's answers, shared by the script host and the two drivers of the real
// plug-ins: the closing members of an answer ({"lastErr", "output", "notices"}), the answer to a
// line that could not be taken, and the loop that answers each input line with one line.
#pragma once

#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ofc {

using AnswerJson = nlohmann::ordered_json;

// A message box the call showed: its text and caption (none for the system's default).
struct AnswerNotice {
  std::string text;
  std::optional<std::string> caption;
};

// One input line: a method or directive name and its arguments.
struct CallLine {
  std::string name;
  AnswerJson args;  // an array
};

// Reads a line as a JSON array that starts with a name; throws std::runtime_error (or the JSON
// reader's error) for anything else.
CallLine parseCallLine(const std::string& line);

// Adds the last-error text, the standard-output lines (UTF-8; omitted when there are none) and
// the message boxes to the answer, and writes it as one line.
std::string finishAnswer(AnswerJson& answer, const std::string& lastError,
                         const std::string& outputUtf8, const std::vector<AnswerNotice>& notices);

// {"ok": false, "error": what}: a line the host could not take.
std::string badLineAnswer(const std::string& what);

// Reads lines until the input ends and writes one answer line for each (an empty line, or one
// that is only a carriage return, gets none).
void answerLines(std::istream& in, std::ostream& out,
                 const std::function<std::string(const std::string& line)>& handle);

}  // namespace ofc
