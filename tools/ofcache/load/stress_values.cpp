#include "stress_values.h"

#include <string_view>

namespace ofc {
namespace {

// U+1F600, beyond every code page: a value that holds it is kept in the Unicode form.
constexpr std::string_view kWide = "\xF0\x9F\x98\x80";
// Where a long value carries it: across the edge of its first two pieces (4096 bytes).
constexpr size_t kWideInLongValue = 4094;

char fillerAt(uint64_t seq, size_t position) {
  return static_cast<char>('a' + (seq * 31 + position * 7) % 26);
}

std::string header(const std::string& tag, uint64_t seq, size_t length) {
  return tag + ":" + std::to_string(seq) + ":" + std::to_string(length) + ":";
}

}  // namespace

std::string stressValue(const std::string& tag, uint64_t seq, size_t length) {
  std::string value = header(tag, seq, length);
  // Odd writes carry the wide character: across the first piece edge when the value reaches past
  // it, otherwise right after the header, when there is room.
  size_t wideAt = std::string::npos;
  if (seq % 2 == 1) {
    const size_t at = length >= kWideInLongValue + kWide.size() ? kWideInLongValue : value.size();
    if (at >= value.size() && at + kWide.size() <= length) wideAt = at;
  }
  while (value.size() < length) {
    if (value.size() == wideAt) {
      value += kWide;
    } else {
      value += fillerAt(seq, value.size());
    }
  }
  return value;
}

std::optional<StressStamp> readStressValue(const std::string& text) {
  const size_t tagEnd = text.find(':');
  if (tagEnd == std::string::npos) return std::nullopt;
  const size_t seqEnd = text.find(':', tagEnd + 1);
  if (seqEnd == std::string::npos) return std::nullopt;
  const size_t lengthEnd = text.find(':', seqEnd + 1);
  if (lengthEnd == std::string::npos) return std::nullopt;
  StressStamp stamp;
  stamp.tag = text.substr(0, tagEnd);
  unsigned long long length = 0;
  try {
    stamp.seq = std::stoull(text.substr(tagEnd + 1, seqEnd - tagEnd - 1));
    length = std::stoull(text.substr(seqEnd + 1, lengthEnd - seqEnd - 1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (length != text.size() || stressValue(stamp.tag, stamp.seq, text.size()) != text) {
    return std::nullopt;
  }
  return stamp;
}

std::string stressName(const StressStamp& stamp) {
  return stamp.tag + ":" + std::to_string(stamp.seq);
}

}  // namespace ofc
