// The notices service: a modal message box with no owner window. Text and caption are UTF-8;
// a null caption shows none. Returns the button pressed. On systems without a desktop the
// implementation records the notice and answers OK.
#pragma once

#include <string>
#include <string_view>

namespace ofc {

constexpr unsigned kNoticeOk = 0;        // the OK-button style
constexpr unsigned kNoticeOkCancel = 1;  // OK and Cancel
constexpr int kButtonOk = 1;             // the answer "OK"
constexpr int kButtonCancel = 2;         // the answer "Cancel"

class Notices {
 public:
  virtual ~Notices() = default;
  virtual int show(std::string_view text, const char* caption, unsigned style) = 0;
};

Notices& systemNotices();

}  // namespace ofc
