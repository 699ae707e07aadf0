// How the store's failures and the method layer's notices reach script: the last-error text,
// and (NPAPI flavour) a message box with no owner window.
#pragma once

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

 private:
  LastErrorText& lastError_;
  Notices& notices_;
};

}  // namespace ofc
