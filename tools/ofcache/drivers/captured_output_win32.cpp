/*
 * The constructor flushes stdout and points its descriptor at a temporary file, keeping a
 * duplicate of the old descriptor. take() or the destructor flushes again and puts the saved
 * descriptor back; saved_ is reset, so this happens only once. take() then reads the whole file
 * from its start.
 */
#include <windows.h>
// After windows.h.
#include <io.h>

#include "captured_output.h"

namespace ofc {

CapturedOutput::CapturedOutput() {
  std::fflush(stdout);
  file_ = std::tmpfile();
  saved_ = _dup(_fileno(stdout));
  // If tmpfile or _dup fails, stdout is left pointing where it was.
  if (file_ && saved_ >= 0) _dup2(_fileno(file_), _fileno(stdout));
}

CapturedOutput::~CapturedOutput() {
  restore();
  if (file_) std::fclose(file_);
}

std::string CapturedOutput::take() {
  restore();
  std::string bytes;
  if (!file_) return bytes;
  std::rewind(file_);
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) bytes.append(buffer, count);
  return bytes;
}

void CapturedOutput::restore() {
  if (saved_ < 0) return;
  std::fflush(stdout);
  _dup2(saved_, _fileno(stdout));
  _close(saved_);
  saved_ = -1;
}

}  // namespace ofc
