// Standard output: where the product's few diagnostic lines go, as bytes. The script host and
// tests put a recording output in its place. Thread-safe.
#pragma once

#include <string_view>

namespace ofc {

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  virtual void write(std::string_view bytes) = 0;
};

StandardOutput& systemStandardOutput();

}  // namespace ofc
