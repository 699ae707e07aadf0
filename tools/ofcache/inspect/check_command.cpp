/*
 * Runs the helpdesk check on one store and turns it into a report and an exit status. It opens the
 * store file and prints its path. It then prints every finding of examineStore and collects the
 * names of the unsound ones. When the store was readable and its tables are there, it prints the
 * stamps and per-domain totals. Last it prints the log report for the store's folder. A reason the
 * store could not be read outranks any defect, and a defect outranks healthy.
 */
#include "check_command.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "display_text.h"
#include "log_report.h"
#include "store_check.h"
#include "store_contents.h"
#include "store_file.h"

namespace ofc {
namespace {

// The three exit statuses that runCheckCommand returns, as check_command.h lists them.
constexpr int kHealthy = 0;
constexpr int kDamaged = 1;
constexpr int kNoVerdict = 2;

// A present but empty domain is the no-domain space and prints as "(no domain)". A NULL domain
// goes to displayNarrowCell like any other, which prints null.
std::string domainName(const std::optional<std::string>& domain, CodePages& codePages) {
  return domain && domain->empty() ? std::string("(no domain)")
                                   : displayNarrowCell(domain, codePages);
}

// Right-aligned in a column of that width.
std::string column(long long number, int width) {
  // 32 bytes hold any long long, which is at most 20 characters, at the widths used here. A number
  // wider than width is printed whole, so 12345678901 in a width of 10 takes 11 characters and
  // pushes the later columns right.
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, number);
  return text;
}

// Prints one finding's line first, then its examples, each indented by two spaces.
void printFinding(const StoreFinding& finding, std::ostream& out) {
  out << finding.what << ": " << finding.answer << "\n";
  for (const std::string& example : finding.examples) out << "  " << example << "\n";
}

// The stamps and the items per domain; false when they could not be read (the failure is then
// in failure).
bool printContents(Connection& connection, CodePages& codePages, std::ostream& out,
                   ReadFailure& failure) {
  std::vector<StampRow> stamps;
  if (auto failed = readStamps(connection, stamps)) {
    failure = *failed;
    return false;
  }
  // The stamps are read and printed first, so a failure reading the totals still leaves the stamps
  // in the report.
  out << "stamps: " << stamps.size() << "\n";
  for (const StampRow& stamp : stamps) {
    out << "  " << domainName(stamp.domain, codePages) << " " << displayCell(stamp.timestamp)
        << "\n";
  }

  std::vector<DomainTotals> totals;
  if (auto failed = readDomainTotals(connection, totals)) {
    failure = *failed;
    return false;
  }
  out << "items per domain:" << (totals.empty() ? " none" : "") << "\n";
  // Each heading is 10 characters wide, matching column(…, 10), so the numbers sit under their
  // headings.
  if (!totals.empty()) out << "   session     bytes     local     bytes  domain\n";
  for (const DomainTotals& domain : totals) {
    out << column(domain.sessionItems, 10) << column(domain.sessionBytes, 10)
        << column(domain.localItems, 10) << column(domain.localBytes, 10) << "  "
        << domainName(domain.domain, codePages) << "\n";
  }
  // Rows of neither scope get a line of their own after the table, so the table keeps its four
  // fixed columns.
  for (const DomainTotals& domain : totals) {
    if (domain.otherItems == 0) continue;
    out << "  " << domainName(domain.domain, codePages) << ": " << domain.otherItems
        << " rows of neither scope (issession neither 1 nor 0)\n";
  }
  return true;
}

}  // namespace

int runCheckCommand(const HostOptions& options, Folders& folders, CodePages& codePages,
                    std::ostream& out, std::ostream& err) {
  Connection connection;
  std::string path;
  // When the folder or file cannot be opened, the command returns at once with no verdict, and
  // nothing is written to out.
  if (!openStoreFile(options.storeFolder, folders, connection, path, err)) return kNoVerdict;
  out << "store: " << displayText(path) << "\n";
  const StoreExamination examination = examineStore(connection, codePages);
  std::string damaged;
  for (const StoreFinding& finding : examination.findings) {
    printFinding(finding, out);
    // Builds a comma list of the unsound findings' names, for example "integrity check, items
    // stored twice".
    if (!finding.sound) damaged += (damaged.empty() ? "" : ", ") + finding.what;
  }
  // A copy, so that a read failure while printing the contents can still supply the reason.
  std::string unreadable = examination.unreadable;
  // The contents are readable once the tables are there, whatever else is wrong.
  if (unreadable.empty() && examination.tablesFound) {
    ReadFailure failure;
    if (!printContents(connection, codePages, out, failure)) {
      // A failure of the kind that makes the file unreadable, such as a lock, gives no verdict.
      // Any other failure marks the contents as damaged and prints the error message.
      if (isUnreadableCode(failure.code)) {
        unreadable = unreadableReason(failure);
      } else {
        out << "contents: " << failure.message << "\n";
        damaged += (damaged.empty() ? "" : ", ") + std::string("contents");
      }
    }
  }
  // Keeps the folder part of the store path, with its trailing separator, as printLogReport
  // requires. For example, "/u/s/ofcache.db" gives "/u/s/". The log is reported even when the
  // result will be no verdict.
  printLogReport(path.substr(0, path.rfind("ofcache.db")), systemIniFiles(), out);
  // Unreadable is checked before damaged, so a store with defects that could not be fully read
  // still returns 2.
  if (!unreadable.empty()) {
    out << "result: no verdict: could not read the store: " << unreadable << "\n";
    return kNoVerdict;
  }
  if (!damaged.empty()) {
    out << "result: damaged: " << damaged << "\n";
    return kDamaged;
  }
  out << "result: healthy\n";
  return kHealthy;
}

}  // namespace ofc
