/*
 * A fake of six platform services in one object, backed by plain maps and lists under a single
 * mutex. The owner fills it through the set and add methods and drains what the code under test
 * did through the take methods. The overrides answer from that state and append to the command,
 * launch and copy-data logs. Every key that stands for a registry name or a path passes through
 * folded() both when stored and when looked up, so the two sides match.
 */
#include "platform/fakes/fake_desktop.h"

#include <utility>

#include "platform/code_pages.h"

namespace ofc {
namespace {

// Registry names and file names are compared ignoring ASCII case; UTF-8 bytes of other
// characters never fall in the ASCII range, so folding them byte by byte is safe.
std::string folded(std::string text) {
  for (char& c : text) {
    // Only the bytes 'A' to 'Z' change, so "C:\\Windows" and "c:\\WINDOWS" become the same key.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A LANA nobody set up: NRC_BRIDGE, "invalid LANA number".
constexpr uint8_t kUnknownLana = 0x23;

}  // namespace

void FakeDesktop::install(Platform& platform) {
  // One object serves all six pointers; the clock, code pages, notices, output and the other
  // services keep whatever the platform already held.
  platform.volumes = this;
  platform.netbios = this;
  platform.registry = this;
  platform.processes = this;
  platform.windows = this;
  platform.programs = this;
}

void FakeDesktop::setSystemDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> lock(mutex_);
  systemDirectory_ = directory;
}

void FakeDesktop::setVolume(const std::string& rootPath, const std::string& name, uint32_t serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second call for the same root, in any letter case, replaces the first volume.
  volumes_[folded(rootPath)] = Volume{name, serial};
}

void FakeDesktop::setLanaEnumeration(uint8_t code, const std::vector<uint8_t>& lanas) {
  std::lock_guard<std::mutex> lock(mutex_);
  enumerationCode_ = code;
  lanas_ = lanas;
}

void FakeDesktop::setAdapter(uint8_t lana, uint8_t resetCode, uint8_t statusCode,
                             const AdapterAddress& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  adapters_[lana] = Adapter{resetCode, statusCode, address};
}

void FakeDesktop::setRegistryValue(RegistryRoot root, const std::string& keyPath,
                                   const std::string& valueName, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The root is part of the key as is; only the key path and value name are folded, and the stored
  // value keeps its case.
  registry_[RegistryName(root, folded(keyPath), folded(valueName))] = value;
}

void FakeDesktop::addProcess(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Duplicates and order are kept, and runningProcessNames() reports the list as it stands.
  processes_.push_back(name);
}

void FakeDesktop::setWow64(bool wow64) {
  std::lock_guard<std::mutex> lock(mutex_);
  wow64_ = wow64;
}

void FakeDesktop::addWindow(WindowHandle window, const std::string& title) {
  std::lock_guard<std::mutex> lock(mutex_);
  windows_[window] = title;
}

void FakeDesktop::addFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.insert(folded(path));
}

std::vector<std::string> FakeDesktop::takeNetBiosCommands() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Taking and emptying happen under one lock, so a command recorded by another thread lands
  // either in this result or in the next take, never in both or neither.
  return std::exchange(netBiosCommands_, {});
}

std::vector<RecordedLaunch> FakeDesktop::takeLaunches() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(launches_, {});
}

std::vector<RecordedCopyData> FakeDesktop::takeCopyData() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(copyData_, {});
}

std::string FakeDesktop::systemDirectory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return systemDirectory_;
}

bool FakeDesktop::volumeInformation(const std::string& rootPath, std::string& name,
                                    uint32_t& serial) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto volume = volumes_.find(folded(rootPath));
  if (volume == volumes_.end()) return false;
  // The system refuses a name that does not fit the buffer.
  if (utf8ToUtf16(volume->second.name).size() >= kVolumeNameChars) return false;
  name = volume->second.name;
  serial = volume->second.serial;
  return true;
}

uint8_t FakeDesktop::enumerateLanas(std::vector<uint8_t>& lanas) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the answer is chosen, so a failing enumeration still shows up in
  // takeNetBiosCommands().
  netBiosCommands_.push_back("enum");
  // On a failure code the caller's list is emptied rather than left as it was.
  lanas = enumerationCode_ == kNetBiosOk ? lanas_ : std::vector<uint8_t>();
  return enumerationCode_;
}

uint8_t FakeDesktop::resetLana(uint8_t lana) {
  std::lock_guard<std::mutex> lock(mutex_);
  netBiosCommands_.push_back("reset " + std::to_string(lana));
  const auto adapter = adapters_.find(lana);
  // The reset is recorded even for a LANA with no adapter, which answers kUnknownLana.
  return adapter == adapters_.end() ? kUnknownLana : adapter->second.resetCode;
}

uint8_t FakeDesktop::adapterStatus(uint8_t lana, AdapterAddress& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  netBiosCommands_.push_back("status " + std::to_string(lana));
  const auto adapter = adapters_.find(lana);
  if (adapter == adapters_.end()) return kUnknownLana;
  // The address is written only on success; a failing status, or an unknown LANA, leaves the
  // caller's address as it was.
  if (adapter->second.statusCode == kNetBiosOk) address = adapter->second.address;
  return adapter->second.statusCode;
}

std::optional<std::string> FakeDesktop::readString(RegistryRoot root, const std::string& keyPath,
                                                   const std::string& valueName) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto value = registry_.find(RegistryName(root, folded(keyPath), folded(valueName)));
  // A missing value gives nullopt, while a value set to "" comes back as an empty string, so
  // callers can tell the two apart.
  if (value == registry_.end()) return std::nullopt;
  return value->second;
}

std::vector<std::string> FakeDesktop::runningProcessNames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return processes_;
}

bool FakeDesktop::isWow64Process() {
  std::lock_guard<std::mutex> lock(mutex_);
  return wow64_;
}

unsigned long FakeDesktop::currentProcessId() {
  // Taken without the mutex, since it touches none of this object's state.
  return systemProcesses().currentProcessId();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the interface's own parameters
std::string FakeDesktop::windowText(WindowHandle window, size_t maxUnits) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = windows_.find(window);
  // An unknown handle gives "", the same answer as a known window with an empty title.
  if (found == windows_.end()) return std::string();
  std::u16string title = utf8ToUtf16(found->second);
  // The cut is in UTF-16 units: "abcdef" with maxUnits 4 gives "abcd", and maxUnits 0 gives "". A
  // cut between the halves of a surrogate pair leaves an unpaired surrogate, which utf16ToUtf8
  // turns into U+FFFD.
  if (title.size() > maxUnits) title.resize(maxUnits);
  return utf16ToUtf8(title);
}

void FakeDesktop::sendCopyData(WindowHandle window, uint32_t dwData, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded whether or not the handle is in windows_, and the bytes are copied because the view
  // may not outlive the call.
  copyData_.push_back(RecordedCopyData{window, dwData, std::string(bytes)});
}

bool FakeDesktop::fileExists(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return files_.count(folded(path)) > 0;
}

void FakeDesktop::shellExecute(const ShellLaunch& launch) {
  std::lock_guard<std::mutex> lock(mutex_);
  RecordedLaunch record;
  record.kind = RecordedLaunch::Kind::ShellExecute;
  record.shell = launch;
  // Only the shell field is filled; commandLine and show keep their defaults, so a test reads the
  // field that matches kind.
  launches_.push_back(std::move(record));
}

void FakeDesktop::winExec(const std::string& commandLine, int show) {
  std::lock_guard<std::mutex> lock(mutex_);
  RecordedLaunch record;
  record.kind = RecordedLaunch::Kind::WinExec;
  record.commandLine = commandLine;
  // The shell field stays default-built for a WinExec record.
  record.show = show;
  launches_.push_back(std::move(record));
}

}  // namespace ofc
