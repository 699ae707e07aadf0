// A standard output or error that keeps what is written instead of printing it. The script host
// uses it so that diagnostic lines do not mix with its answers; tests read the lines back.
// Thread-safe.
#pragma once

#include <mutex>
#include <string>

#include "platform/standard_output.h"

namespace ofc {

class RecordingOutput : public StandardOutput {
 public:
  void write(std::string_view bytes) override;
  // The bytes written since the last take.
  std::string take();

 private:
  std::mutex mutex_;
  std::string bytes_;
};

}  // namespace ofc
