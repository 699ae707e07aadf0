// How the store's failures and the method layer's notices reach script: the last-error text,
// and (NPAPI flavour) a message box with no owner window.
#pragma once

#include <atomic>

#include "desktop/notice_sink.h"
#include "platform/notices.h"
#include "script/last_error.h"
#include "store/message_sink.h"

namespace ofc {

class ScriptMessageSink : public MessageSink, public NoticeSink {
 public:
  ScriptMessageSink(LastErrorText& lastError, Notices& notices);

  void setLastError(std::string_view utf8Text) override;
  void showNotice(std::string_view utf8Text, const char* caption) override;
  // The shared helper of the NPAPI flavour: the text becomes the last-error text, then a modal
  // message box shows it; returns the button pressed.
  int showNotice(std::string_view utf8Text, const char* caption, unsigned style) override;

  // Quiet: a notice still becomes the last-error text but shows no box, and a question is
  // answered Cancel, as a user who did not agree. For the calls of an object whose page asked for
  // quiet notices (QuietNoticesScope).
  bool quiet() const { return quiet_; }
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  LastErrorText& lastError_;
  Notices& notices_;
  std::atomic<bool> quiet_{false};
};

// For the length of one call (or activation) of an object: the sink is quiet as the object asks,
// and as it was afterwards.
class QuietNoticesScope {
 public:
  QuietNoticesScope(ScriptMessageSink& sink, bool quiet) : sink_(sink), before_(sink.quiet()) {
    sink_.setQuiet(quiet);
  }
  ~QuietNoticesScope() { sink_.setQuiet(before_); }
  QuietNoticesScope(const QuietNoticesScope&) = delete;
  QuietNoticesScope& operator=(const QuietNoticesScope&) = delete;

 private:
  ScriptMessageSink& sink_;
  const bool before_;
};

}  // namespace ofc
