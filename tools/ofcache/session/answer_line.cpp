/*
 * Turns input lines into a method name with its argument array, and turns answers into single JSON
 * lines. answerLines drives the loop: it passes each non-empty line to the handler and writes
 * whatever text the handler returns. A handler usually starts with parseCallLine and ends with
 * finishAnswer, and uses badLineAnswer when a line cannot be taken.
 */
#include "answer_line.h"

#include <istream>
#include <ostream>

namespace ofc {
namespace {

std::string dumped(const AnswerJson& json) {
  // Writes compact JSON with no indentation (-1) and without escaping non-ASCII text. Invalid
  // UTF-8 inside a string is replaced, so bad bytes in a text do not make dump throw.
  return json.dump(-1, ' ', false, AnswerJson::error_handler_t::replace);
}

}  // namespace

CallLine parseCallLine(const std::string& line) {
  const AnswerJson input = AnswerJson::parse(line);
  if (!input.is_array() || input.empty() || !input[0].is_string()) {
    throw std::runtime_error("a line is a JSON array that starts with a method name");
  }
  // The arguments are everything after the name, so ["Get"] gives an empty array.
  return CallLine{input[0].get<std::string>(),
                  AnswerJson(AnswerJson::array_t(input.begin() + 1, input.end()))};
}

std::string finishAnswer(AnswerJson& answer, const std::string& lastError,
                         const std::string& outputUtf8, const std::vector<AnswerNotice>& notices) {
  answer["lastErr"] = lastError;
  if (!outputUtf8.empty()) answer["output"] = outputUtf8;
  AnswerJson shown = AnswerJson::array();
  for (const AnswerNotice& notice : notices) {
    shown.push_back(
        AnswerJson::array({notice.text, notice.caption ? AnswerJson(*notice.caption) : nullptr}));
  }
  answer["notices"] = shown;
  return dumped(answer);
}

std::string badLineAnswer(const std::string& what) {
  AnswerJson error;
  error["ok"] = false;
  error["error"] = what;
  return dumped(error);
}

void answerLines(std::istream& in, std::ostream& out,
                 const std::function<std::string(const std::string& line)>& handle) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // std::endl flushes each answer, so the process on the other side sees it before this loop
    // reads the next line.
    out << handle(line) << std::endl;
  }
}

}  // namespace ofc
