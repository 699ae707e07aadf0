/*
 * Holds one last-error text behind a mutex, in the form the flavour reads most. NPAPI keeps ANSI
 * bytes, other flavours keep UTF-16. Reads convert to the other form on request and can clear the
 * text in the same locked step. set also counts its calls and records which thread called last,
 * for setCount and lastSetOnThisThread.
 */
#include "script/last_error.h"

#include <utility>

namespace ofc {

LastErrorText::LastErrorText(const Flavour& flavour, CodePages& codePages)
    : narrow_(flavour.isNpapi()), codePages_(codePages) {}

void LastErrorText::set(std::string_view utf8Text) {
  // The UTF-8 conversion happens before the lock is taken.
  const std::u16string wide = utf8ToUtf16(utf8Text);
  std::lock_guard<std::mutex> lock(mutex_);
  ++sets_;
  setter_ = std::this_thread::get_id();
  if (narrow_) {
    ansi_ = codePages_.fromUtf16(wide, kAnsiCodePage);
    // Keeps at most kNarrowBufferBytes - 1 bytes, one byte under the buffer size.
    if (ansi_.size() >= kNarrowBufferBytes) ansi_.resize(kNarrowBufferBytes - 1);
  } else {
    wide_ = wide;
  }
}

std::u16string LastErrorText::readWide(bool clear) {
  std::lock_guard<std::mutex> lock(mutex_);
  // std::exchange empties the text under the same lock as the read, so no set can slip in between
  // the read and the clear.
  if (narrow_) return codePages_.toUtf16(clear ? std::exchange(ansi_, {}) : ansi_, kAnsiCodePage);
  return clear ? std::exchange(wide_, {}) : wide_;
}

std::string LastErrorText::readNarrow(bool clear) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (narrow_) return clear ? std::exchange(ansi_, {}) : ansi_;
  return codePages_.fromUtf16(clear ? std::exchange(wide_, {}) : wide_, kAnsiCodePage);
}

std::string LastErrorText::peekUtf8() {
  return utf16ToUtf8(readWide(false));
}

uint64_t LastErrorText::setCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sets_;
}

bool LastErrorText::lastSetOnThisThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  return setter_ == std::this_thread::get_id();
}

}  // namespace ofc
