/*
 * Appends every write to one buffer that take() hands back and empties.
 */
#include "platform/fakes/recording_output.h"

#include <utility>

namespace ofc {

void RecordingOutput::write(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Writes are joined with nothing added between them.
  bytes_.append(bytes);
}

std::string RecordingOutput::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(bytes_, {});
}

}  // namespace ofc
