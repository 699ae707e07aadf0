// Helpers for suites that run once per flavour: the parameter's name and printing, activating a
// test process the way its binding does, and checking where a failure was reported (the
// last-error text alone in the ActiveX flavour; a message box with its caption as well in the
// NPAPI flavour).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "store/flavour.h"
#include "store/stamp_heartbeat.h"
#include "test_support.h"

namespace ofc {

inline void PrintTo(const Flavour& flavour, std::ostream* os) {
  *os << (flavour.isNpapi() ? "Npapi" : "ActiveX");
}

namespace test {

inline std::string flavourName(const ::testing::TestParamInfo<Flavour>& info) {
  return info.param.isNpapi() ? "Npapi" : "ActiveX";
}

// Activates the test's page as the flavour's binding does when a control window or a scriptable
// object is created with this domain. The stamp heartbeat that comes with a domain has written
// its first stamp on return, and then idles for its period, so no thread of the store writes
// beside the test's own statements.
template <class P>
void activate(P& p, const std::string& domain) {
  p.store().activate(domain, p.process().flavour().isNpapi() ? Activation::ScriptableObject
                                                             : Activation::WindowCreation);
  if (StampHeartbeat* heartbeat = p.process().store().heartbeat()) heartbeat->runCycleNow();
}

// P is TestProcess or another holder of a ProcessState and its RecordingNotices.
template <class P>
std::string lastError(P& p) {
  return p.process().lastError().peekUtf8();
}

template <class P>
void clearReports(P& p) {
  p.process().lastError().readWide(true);
  p.notices().take();
}

// The failure text reached script the flavour's way: ActiveX puts it into the last-error text
// and shows nothing; NPAPI shows it with the caption, which also leaves it as the last-error
// text. Takes the recorded notices.
template <class P>
::testing::AssertionResult reported(P& p, const std::string& text, const char* caption) {
  const std::vector<RecordedNotice> notices = p.notices().take();
  const std::string error = lastError(p);
  if (error != text) {
    return ::testing::AssertionFailure()
           << "last-error text is \"" << error << "\", expected \"" << text << "\"";
  }
  if (p.process().flavour().isActiveX()) {
    if (!notices.empty()) {
      return ::testing::AssertionFailure()
             << "ActiveX showed a notice: \"" << notices.back().text << "\"";
    }
    return ::testing::AssertionSuccess();
  }
  if (notices.empty()) return ::testing::AssertionFailure() << "no notice was shown";
  const RecordedNotice& last = notices.back();
  const std::optional<std::string> expectedCaption =
      caption ? std::optional<std::string>(caption) : std::nullopt;
  if (last.text != text || last.caption != expectedCaption) {
    return ::testing::AssertionFailure()
           << "last notice is \"" << last.text << "\" / \"" << last.caption.value_or("<none>")
           << "\", expected \"" << text << "\" / \"" << expectedCaption.value_or("<none>") << "\"";
  }
  return ::testing::AssertionSuccess();
}

// Nothing reached script: no notice and an empty last-error text (clearReports first).
template <class P>
::testing::AssertionResult nothingReported(P& p) {
  const std::vector<RecordedNotice> notices = p.notices().take();
  if (!notices.empty()) {
    return ::testing::AssertionFailure() << "notice shown: \"" << notices.back().text << "\"";
  }
  const std::string error = lastError(p);
  if (!error.empty())
    return ::testing::AssertionFailure() << "last-error text: \"" << error << "\"";
  return ::testing::AssertionSuccess();
}

// A failure each flavour words its own way; a null text means that flavour reports nothing.
template <class P>
::testing::AssertionResult reportedAs(P& p, const char* activeXText, const char* npapiText,
                                      const char* caption) {
  const char* text = p.process().flavour().isNpapi() ? npapiText : activeXText;
  return text ? reported(p, text, caption) : nothingReported(p);
}

}  // namespace test
}  // namespace ofc
