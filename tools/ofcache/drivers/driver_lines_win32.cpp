/*
 * Small helpers shared by the drivers: checks that throw Broken, UTF-8 to wide text, the #advance
 * and #status directives on the real system, and the end of each answer with the captured output
 * and the answered message boxes.
 */
#include "driver_lines.h"

#include <windows.h>

#include <vector>

#include "desktop/update_state.h"
#include "platform/code_pages.h"
#include "platform/platform.h"
#include "store/cache_store.h"

namespace ofc {
namespace {

constexpr int64_t kLongestWait = 24 * 60 * 60;

}  // namespace

void expect(bool condition, const std::string& what) {
  if (!condition) throw Broken(what);
}

std::wstring wide(const std::string& text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

void waitOutSeconds(int64_t seconds) {
  if (seconds < 0 || seconds > kLongestWait) {
    throw BadLine("#advance takes 0 to " + std::to_string(kLongestWait) +
                  " seconds on the system's clock");
  }
  // For example, 90 seconds sleeps 90000 ms. The longest allowed wait, 86400000 ms, fits in a
  // DWORD.
  Sleep(static_cast<DWORD>(seconds * 1000));
}

void writeUserStoreStatus(int status) {
  const Platform platform = systemPlatform();
  const std::string folder = userStoreFolder(*platform.folders);
  if (folder.empty() || !writeUpdateState(*platform.ini, folder, status)) {
    throw BadLine("cannot write the update state into " + folder);
  }
}

std::string finishDriverAnswer(AnswerJson& answer, const std::string& lastError,
                               CapturedOutput& output, BoxWatcher& boxes) {
  // The captured bytes are in the ANSI code page; they go through UTF-16 to reach the UTF-8
  // answer.
  const std::string written = utf16ToUtf8(systemCodePages().toUtf16(output.take(), kAnsiCodePage));
  std::vector<AnswerNotice> notices;
  for (const SeenBox& box : boxes.take()) notices.push_back({box.text, box.caption});
  return finishAnswer(answer, lastError, written, notices);
}

std::string badDriverLine(const std::string& what, BoxWatcher& boxes) {
  // Emptying the watcher keeps the boxes of a failed line out of the next line's answer.
  boxes.take();
  return badLineAnswer(what);
}

}  // namespace ofc
