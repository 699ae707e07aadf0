/*
 * Lists the items of a store, one tab-separated line each. It opens the store file, turns --domain
 * into the stored forms it may match, and reads the items through readItems, with values only
 * under --values. Each field is printed through the display_text functions so that it stays on one
 * line. A read failure is named on err, and the exit status depends on its kind.
 */
#include "list_command.h"

#include <ostream>
#include <string>
#include <vector>

#include "display_text.h"
#include "store_contents.h"
#include "store_file.h"

namespace ofc {
namespace {

// The domain texts that --domain D stands for.
std::vector<std::string> domainForms(const std::optional<std::string>& domain,
                                     CodePages& codePages) {
  // Without --domain there are no forms, and an empty list goes to readItems.
  if (!domain) return {};
  std::vector<std::string> forms = {*domain};
  // Only a domain the code page holds exactly: a '?' put in for a character it lacks would
  // match other domains.
  const std::u16string wide = utf8ToUtf16(*domain);
  const std::string ansi = codePages.fromUtf16(wide, kAnsiCodePage);
  // Adds the ANSI form only when it differs from the UTF-8 text and converts back to the same
  // characters. An ASCII domain such as "example.org" stays a single form, and an empty conversion
  // is skipped.
  if (!ansi.empty() && ansi != *domain && codePages.toUtf16(ansi, kAnsiCodePage) == wide) {
    forms.push_back(ansi);
  }
  return forms;
}

}  // namespace

int runListCommand(const HostOptions& options, Folders& folders, CodePages& codePages,
                   std::ostream& out, std::ostream& err) {
  Connection connection;
  std::string path;
  if (!openStoreFile(options.storeFolder, folders, connection, path, err)) return 2;
  std::vector<StoredItem> items;
  if (const auto failure = readItems(connection, domainForms(options.listDomain, codePages),
                                     options.listValues, items)) {
    const bool unreadable = isUnreadableCode(failure->code);
    err << "ofcache: cannot list " << path << ": "
        << (unreadable ? unreadableReason(*failure) : failure->message) << "\n";
    // A failure of the unreadable kind gives no verdict, 2. Any other failure means the file is no
    // store to list, 1.
    return unreadable ? 2 : 1;
  }
  for (const StoredItem& item : items) {
    out << displayNarrowCell(item.domain, codePages) << '\t' << displayCell(item.key) << '\t'
        << item.scope << '\t' << item.bytes << '\t'
        << (item.scope == "session" ? "none" : displayCell(item.timeout));
    if (options.listValues) out << '\t' << displayValueCell(item.value, codePages);
    out << '\n';
  }
  return 0;
}

}  // namespace ofc
