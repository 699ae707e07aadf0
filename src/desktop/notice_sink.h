// How the companion operations of the NPAPI flavour ask the user something: showNotice, which
// makes the text the last-error text, shows a modal message box with no owner window and answers
// the button pressed. The method layer implements it.
#pragma once

#include <string_view>

namespace ofc {

class NoticeSink {
 public:
  virtual ~NoticeSink() = default;
  // Text and caption are UTF-8; a null caption shows none. style and the answer are those of
  // platform/notices.h.
  virtual int showNotice(std::string_view utf8Text, const char* caption, unsigned style) = 0;
};

}  // namespace ofc
