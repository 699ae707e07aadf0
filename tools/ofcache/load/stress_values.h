// The values the stress and crash commands write. Each says who wrote it and which write it was
// ("tag:seq:length:"), and the rest of it follows from those, so that a reader can tell a whole
// value from one cut short, padded or mixed with another write's pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ofc {

struct StressStamp {
  std::string tag;
  uint64_t seq = 0;
};

// A value of `length` bytes (at least the header's own length), ASCII only.
std::string stressValue(const std::string& tag, uint64_t seq, size_t length);

// The tag and seq of a whole value; nothing for text that is not one, whole.
std::optional<StressStamp> readStressValue(const std::string& text);

// "tag:seq", the name of one write.
std::string stressName(const StressStamp& stamp);

}  // namespace ofc
