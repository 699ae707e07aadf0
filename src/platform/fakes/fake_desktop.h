// A desktop that tests and the script host set up and look into: volumes, NetBIOS adapters,
// registry values, running processes, windows and files are what the owner puts in; every
// program start and every WM_COPYDATA request is recorded, byte for byte. Out of the box it is
// an empty desktop, where nothing is installed or running. Names are matched ignoring ASCII
// case, as the system matches them. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop_windows.h"
#include "platform/netbios.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "platform/volumes.h"

namespace ofc {

struct RecordedLaunch {
  enum class Kind { ShellExecute, WinExec };
  Kind kind = Kind::ShellExecute;
  ShellLaunch shell;        // ShellExecute
  std::string commandLine;  // WinExec
  int show = 0;             // WinExec
};

struct RecordedCopyData {
  WindowHandle window = 0;
  uint32_t dwData = 0;
  std::string bytes;  // cbData is its size
};

class FakeDesktop : public Volumes,
                    public NetBios,
                    public Registry,
                    public Processes,
                    public DesktopWindows,
                    public Programs {
 public:
  // Makes this desktop the platform's volumes, NetBIOS, registry, processes, windows and
  // programs.
  void install(Platform& platform);

  void setSystemDirectory(const std::string& directory);
  void setVolume(const std::string& rootPath, const std::string& name, uint32_t serial);
  // The answer of the LANA enumeration; the LANAs it lists need adapters of their own.
  void setLanaEnumeration(uint8_t code, const std::vector<uint8_t>& lanas);
  // What a LANA's reset and adapter status answer (a LANA nobody set up fails both).
  void setAdapter(uint8_t lana, uint8_t resetCode, uint8_t statusCode,
                  const AdapterAddress& address);
  void setRegistryValue(RegistryRoot root, const std::string& keyPath, const std::string& valueName,
                        const std::string& value);
  void addProcess(const std::string& name);
  void setWow64(bool wow64);
  void addWindow(WindowHandle window, const std::string& title);
  void addFile(const std::string& path);

  // The NetBIOS commands asked since the last take: "enum", "reset <lana>", "status <lana>".
  std::vector<std::string> takeNetBiosCommands();
  // Program starts since the last take, oldest first.
  std::vector<RecordedLaunch> takeLaunches();
  // WM_COPYDATA requests since the last take, whether or not their handle names a window.
  std::vector<RecordedCopyData> takeCopyData();

  std::string systemDirectory() override;
  bool volumeInformation(const std::string& rootPath, std::string& name, uint32_t& serial) override;
  uint8_t enumerateLanas(std::vector<uint8_t>& lanas) override;
  uint8_t resetLana(uint8_t lana) override;
  uint8_t adapterStatus(uint8_t lana, AdapterAddress& address) override;
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) override;
  std::vector<std::string> runningProcessNames() override;
  bool isWow64Process() override;
  // The real process's: the log of a host with a fake desktop still names its process.
  unsigned long currentProcessId() override;
  std::string windowText(WindowHandle window, size_t maxUnits) override;
  void sendCopyData(WindowHandle window, uint32_t dwData, std::string_view bytes) override;
  bool fileExists(const std::string& path) override;
  void shellExecute(const ShellLaunch& launch) override;
  void winExec(const std::string& commandLine, int show) override;

 private:
  struct Volume {
    std::string name;
    uint32_t serial = 0;
  };
  struct Adapter {
    uint8_t resetCode = 0;
    uint8_t statusCode = 0;
    AdapterAddress address{};
  };
  using RegistryName = std::tuple<RegistryRoot, std::string, std::string>;

  std::mutex mutex_;
  std::string systemDirectory_;
  std::map<std::string, Volume> volumes_;  // by folded root path
  uint8_t enumerationCode_ = 0;
  std::vector<uint8_t> lanas_;
  std::map<uint8_t, Adapter> adapters_;
  std::map<RegistryName, std::string> registry_;  // by folded key path and value name
  std::vector<std::string> processes_;
  bool wow64_ = false;
  std::map<WindowHandle, std::string> windows_;
  std::set<std::string> files_;  // folded paths
  std::vector<std::string> netBiosCommands_;
  std::vector<RecordedLaunch> launches_;
  std::vector<RecordedCopyData> copyData_;
};

}  // namespace ofc
