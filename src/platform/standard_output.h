// Standard output and standard error: where the product's few diagnostic lines go, as bytes (the
// machine-identity lines to standard output, the store's failure lines to standard error). The
// script host and tests put a recording output in their place. Thread-safe.
#pragma once

#include <string_view>

namespace ofc {

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;
  virtual void write(std::string_view bytes) = 0;
};

StandardOutput& systemStandardOutput();
StandardOutput& systemStandardError();

}  // namespace ofc
