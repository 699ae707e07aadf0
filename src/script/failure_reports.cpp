/*
 * Sends store failures and notices to the shared last-error text, and shows a message box only
 * when the sink is not quiet.
 */
#include "script/failure_reports.h"

namespace ofc {

ScriptMessageSink::ScriptMessageSink(LastErrorText& lastError, Notices& notices)
    : lastError_(lastError), notices_(notices) {}

void ScriptMessageSink::setLastError(std::string_view utf8Text) {
  lastError_.set(utf8Text);
}

void ScriptMessageSink::showNotice(std::string_view utf8Text, const char* caption) {
  showNotice(utf8Text, caption, kNoticeOk);
}

int ScriptMessageSink::showNotice(std::string_view utf8Text, const char* caption, unsigned style) {
  lastError_.set(utf8Text);
  // When quiet, no box is shown: an OK/Cancel question answers Cancel and every other style
  // answers OK.
  if (quiet_) return style == kNoticeOkCancel ? kButtonCancel : kButtonOk;
  return notices_.show(utf8Text, caption, style);
}

}  // namespace ofc
