// What the setup window asks of the flow it runs (installation or removal): the window's load,
// its button and its two timers. Runs on the window's thread.
#pragma once

#include <windows.h>

namespace setup {

// The window's timers: a retry of the whole procedure, and the close after success.
inline constexpr UINT_PTR kRetryTimer = 1;
inline constexpr UINT kRetryMilliseconds = 3000;
inline constexpr UINT_PTR kCloseTimer = 2;
inline constexpr UINT kCloseMilliseconds = 1000;

class SetupFlow {
 public:
  virtual ~SetupFlow() = default;
  virtual void Form_Load() = 0;
  virtual void cmdInstall_Click() = 0;
  virtual void timRetry_Timer() = 0;
  virtual void timClose_Timer() = 0;
};

}  // namespace setup
