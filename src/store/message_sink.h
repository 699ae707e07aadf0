// Where store failures go. The method layer implements it over the process-wide last-error text
// (and, in the NPAPI flavour, over the message box helper). Implementations are thread-safe: the
// stamp heartbeat reports from its own thread.
#pragma once

#include <string_view>

namespace ofc {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Replaces the last-error text.
  virtual void setLastError(std::string_view utf8Text) = 0;
  // NPAPI: replaces the last-error text and shows a message box with an OK button.
  virtual void showNotice(std::string_view utf8Text, const char* caption) = 0;
};

}  // namespace ofc
