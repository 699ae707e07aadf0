// The last-error text: one per loaded plug-in library, shared by every control or object of the
// process. Failures and notices replace it; a successful call never clears it. The ActiveX
// flavour keeps wide text of any length; the NPAPI flavour narrow ANSI text in a 260-byte
// buffer, so longer texts are cut at 259 bytes. Thread-safe: the stamp heartbeat writes it too.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/code_pages.h"
#include "store/flavour.h"

namespace ofc {

class LastErrorText {
 public:
  static constexpr size_t kNarrowBufferBytes = 260;

  LastErrorText(const Flavour& flavour, CodePages& codePages);

  void set(std::string_view utf8Text);
  // The text as the flavour keeps it, emptied afterwards when clear is true.
  std::u16string readWide(bool clear);
  std::string readNarrow(bool clear);
  // The text as UTF-8, left in place.
  std::string peekUtf8();

  // How many times set() ran so far, and whether the latest was on the calling thread: what the
  // log of failed methods asks before and after a call.
  uint64_t setCount();
  bool lastSetOnThisThread();

 private:
  const bool narrow_;
  CodePages& codePages_;
  std::mutex mutex_;
  std::u16string wide_;
  std::string ansi_;
  uint64_t sets_ = 0;
  std::thread::id setter_;
};

}  // namespace ofc
