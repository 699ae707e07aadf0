/*
 * Maps update states to a blocking notice (1, 3, 5) or to availability (0, 2, 4); any other state
 * is neither.
 */
#include "script/update_gate.h"

namespace ofc {

const char* updateGateNotice(int updateState) {
  switch (updateState) {
    case 1:
      return "控件发现新版本，需要更新";
    case 3:
      return "控件更新中，请稍后";
    case 5:
      return "更新被拒绝，无法正常使用";
    default:
      return nullptr;
  }
}

bool isAvailableState(int updateState) {
  return updateState == 0 || updateState == 2 || updateState == 4;
}

}  // namespace ofc
