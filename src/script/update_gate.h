// The update gate of the ActiveX control's item methods, and the availability report.
#pragma once

namespace ofc {

// The notice for a state that blocks item methods (1, 3, 5), or null when the call may go on.
const char* updateGateNotice(int updateState);

// getPluginAvailable: only 0, 2 and 4 count as available.
bool isAvailableState(int updateState);

inline constexpr const char* kUpdateCheckNotice = "控件更新检测中，请稍候";

}  // namespace ofc
