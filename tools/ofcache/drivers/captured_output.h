// What a library under test writes to the process's standard output during one line of a
// driver (the machine-identity lines) goes to a file of its own, so that the driver's standard
// output stays one answer per line. Windows only.
#pragma once

#include <cstdio>
#include <string>

namespace ofc {

class CapturedOutput {
 public:
  CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput();

  // The bytes written, in the system's narrow text; standard output is the driver's again.
  std::string take();

 private:
  void restore();

  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace ofc
