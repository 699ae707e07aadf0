#include "desktop/update_state.h"

namespace ofc {
namespace {

constexpr const char* kSection = "webcontrols";
constexpr const char* kKey = "status";

std::string iniPath(const std::string& storeFolder) {
  return storeFolder + "ofcache.ini";
}

}  // namespace

int readUpdateState(IniFiles& ini, const std::string& storeFolder) {
  // Without a store folder the bare file name would name some other folder's file.
  if (storeFolder.empty()) return 0;
  return ini.getInt(kSection, kKey, 0, iniPath(storeFolder));
}

void resetUpdateState(IniFiles& ini, const std::string& storeFolder) {
  writeUpdateState(ini, storeFolder, 0);
}

bool writeUpdateState(IniFiles& ini, const std::string& storeFolder, int state) {
  if (storeFolder.empty()) return false;
  return ini.writeString(kSection, kKey, std::to_string(state), iniPath(storeFolder));
}

}  // namespace ofc
