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

// A value of `length` UTF-8 bytes (at least the header's own length). Even seqs give ASCII, which
// every code page holds; odd ones also carry U+1F600, which none does, so they are kept in the
// Unicode form: right after the header, or in a value long enough, across its first piece edge.
std::string stressValue(const std::string& tag, uint64_t seq, size_t length);

// The tag and seq of a whole value; nothing for text that is not one, whole.
std::optional<StressStamp> readStressValue(const std::string& text);

// "tag:seq", the name of one write.
std::string stressName(const StressStamp& stamp);

}  // namespace ofc
