/*
 * Records each notice under a mutex and answers with the button set last.
 */
#include "platform/fakes/recording_notices.h"

#include <utility>

namespace ofc {

int RecordingNotices::show(std::string_view text, const char* caption, unsigned style) {
  std::lock_guard<std::mutex> lock(mutex_);
  notices_.push_back(RecordedNotice{
      std::string(text), caption ? std::optional<std::string>(caption) : std::nullopt, style});
  return answer_;
}

void RecordingNotices::answerWith(int button) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only later shows get the new answer.
  answer_ = button;
}

std::vector<RecordedNotice> RecordingNotices::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(notices_, {});
}

}  // namespace ofc
