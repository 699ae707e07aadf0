#include "stress_values.h"

namespace ofc {
namespace {

char fillerAt(uint64_t seq, size_t position) {
  return static_cast<char>('a' + (seq * 31 + position * 7) % 26);
}

std::string header(const std::string& tag, uint64_t seq, size_t length) {
  return tag + ":" + std::to_string(seq) + ":" + std::to_string(length) + ":";
}

}  // namespace

std::string stressValue(const std::string& tag, uint64_t seq, size_t length) {
  std::string value = header(tag, seq, length);
  for (size_t i = value.size(); i < length; ++i) value += fillerAt(seq, i);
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
