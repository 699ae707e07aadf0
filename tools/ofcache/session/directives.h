// The JSON-line directives, decided once for every session that answers them: the script host
// over the method set, the browser driver over the real plug-in and the container driver over the
// real control. This file checks each directive's name and arguments; the session carries it out.
//   ["#advance", SECONDS]            lets whole seconds pass on the session's clock
//   ["#answer", BUTTON]              the button the next message boxes are answered with
//   ["#status", N]                   writes the update state into the session's store folder
//   ["#get", NAME]                   reads a property of the object
//   ["#set", NAME, VALUE]            writes a property of the object
//   ["#default", ARGS...]            calls the object itself (NPAPI)
//   ["#new", {PARAMETERS}]           creates an instance with these element parameters (NPAPI)
//   ["#destroy"] ["#destroy", I]     destroys the current instance, or instance I (NPAPI)
//   ["#use", I]                      makes instance I the current one (NPAPI)
// A session may know more of its own (otherDirective). Lines it cannot take throw BadLine.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "answer_line.h"

namespace ofc {

// A line the session could not take: answered {"ok": false, "error": what}.
struct BadLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ElementParameters = std::vector<std::pair<std::string, std::string>>;

class DirectiveSession {
 public:
  virtual ~DirectiveSession() = default;

  // The seconds, whatever their sign; a session whose clock cannot go there throws BadLine.
  virtual void advanceSeconds(int64_t seconds) = 0;
  virtual void answerBoxesWith(int button) = 0;
  virtual void writeUpdateStatus(int status) = 0;
  // False when the object does not give or take the property.
  virtual bool getProperty(const std::string& name, AnswerJson& result) = 0;
  virtual bool setProperty(const std::string& name, const AnswerJson& value) = 0;

  // The NPAPI instances; a session without them does not take their directives.
  virtual bool hasInstances() const { return false; }
  virtual AnswerJson invokeDefault(const AnswerJson& args, bool& ok);
  virtual void newInstance(const ElementParameters& parameters);
  // The current instance when none is named.
  virtual void destroyInstance(std::optional<size_t> index);
  // False when there is no live instance of that number.
  virtual bool useInstance(size_t index);

  // The session's own directives; false when it knows none of that name.
  virtual bool otherDirective(const std::string& name, const AnswerJson& args, AnswerJson& result) {
    (void)name;
    (void)args;
    (void)result;
    return false;
  }
};

// Whether the line's name is a directive's.
bool isDirective(const std::string& name);
// Carries out the directive through the session; `ok` and `result` as a call answers them.
void runDirective(DirectiveSession& session, const std::string& name, const AnswerJson& args,
                  AnswerJson& result, bool& ok);

}  // namespace ofc
