// A notices service that shows nothing: it records each notice and answers OK, as a user who
// presses OK at once would, or whichever button it was told to press. The script host and tests
// use it. Thread-safe.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/notices.h"

namespace ofc {

struct RecordedNotice {
  std::string text;
  std::optional<std::string> caption;
  unsigned style = 0;
};

class RecordingNotices : public Notices {
 public:
  int show(std::string_view text, const char* caption, unsigned style) override;
  // The button that answers the notices from now on.
  void answerWith(int button);
  // The notices shown since the last take, oldest first.
  std::vector<RecordedNotice> take();

 private:
  std::mutex mutex_;
  std::vector<RecordedNotice> notices_;
  int answer_ = kButtonOk;
};

}  // namespace ofc
