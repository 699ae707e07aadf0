/*
 * Finishes each driver answer on Windows: the library's captured standard output is read as
 * ANSI-code-page text and converted to UTF-8, and the boxes seen become the answer's notices.
 */
#include "driver_lines.h"

#include <vector>

#include "platform/code_pages.h"

namespace ofc {

std::string finishDriverAnswer(AnswerJson& answer, const std::string& lastError,
                               CapturedOutput& output, BoxWatcher& boxes) {
  const std::string written = utf16ToUtf8(systemCodePages().toUtf16(output.take(), kAnsiCodePage));
  std::vector<AnswerNotice> notices;
  for (const SeenBox& box : boxes.take()) notices.push_back({box.text, box.caption});
  return finishAnswer(answer, lastError, written, notices);
}

std::string badDriverLine(const std::string& what, BoxWatcher& boxes) {
  boxes.take();
  return badLineAnswer(what);
}

}  // namespace ofc
