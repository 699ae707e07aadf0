#include "store/sweep.h"

#include <sqlite3.h>

#include "store/item_ops.h"
#include "store/item_ref.h"
#include "store/retry.h"
#include "store/statements.h"
#include "store/store_messages.h"
#include "store/timeout_text.h"

namespace ofc {
namespace {

struct ItemRow {
  long long id;
  std::string key;
  int issession;
  std::string timeout;
};

ItemRow itemRow(const Row& row) {
  return ItemRow{!row.empty() ? toInteger(row[0]) : 0,
                 row.size() > 1 ? row[1].value_or(std::string()) : std::string(),
                 row.size() > 2 ? static_cast<int>(toInteger(row[2])) : 0,
                 row.size() > 3 ? row[3].value_or(std::string()) : std::string()};
}

// The expiry check of a listed local item, judged from the listing as checkTimeout judges the
// row it reads: alive stays; expired is reported as checkTimeout reports it, and goes. One query
// for the whole listing instead of one per item.
bool isLiveLocal(PageStore& store, const ItemRow& item, const std::string& now) {
  if (item.issession == issession(Scope::Session)) return false;
  if (isAlive(store.flavour(), now, item.timeout)) return true;
  store.report(messages::kExpired);
  return false;
}

void countDeleted(SweptItems* swept, int issessionFlag) {
  if (!swept) return;
  if (issessionFlag == issession(Scope::Session)) {
    ++swept->session;
  } else {
    ++swept->expiredLocal;
  }
}

}  // namespace

int minutesApart(const LocalTime& a, const LocalTime& b) {
  const int64_t ta = toFileTime(a);
  const int64_t tb = toFileTime(b);
  const LocalTime difference = fromFileTime(ta > tb ? ta - tb : tb - ta);
  if (difference.year == 1601 && difference.month == 1 && difference.day == 1 &&
      difference.hour == 0) {
    return difference.minute;
  }
  return kHourOrMoreMinutes;
}

StampState readStampState(PageStore& store, Lease& lease) {
  // A page of this process keeps the stamp fresh, whether or not its first write has landed.
  if (store.cache().keepsStamp(store.currentDomain())) return StampState::Fresh;
  if (!lease.ok()) return StampState::Stale;
  Rows rows;
  const RetryOutcome read =
      retriedQuery(store, lease, sql::stampRead(store.currentDomain()), rows, RetryOn::Lock);
  // A stamp that another process kept locked past the budget may well be fresh: the session
  // stays, and the next activation looks again.
  if (read == RetryOutcome::RanOut) return StampState::Unknown;
  if (read == RetryOutcome::GaveUp) return StampState::Stale;
  if (rows.empty() || rows.front().empty()) return StampState::Stale;
  const std::string stamp = rows.front().front().value_or(std::string());
  // Text the store did not write is no stamp at all, however it sorts.
  LocalTime stampTime;
  if (!parseStamp(stamp, stampTime)) return StampState::Stale;
  const LocalTime now = store.platform().clock->now();
  if (formatStamp(now) <= stamp) return StampState::Fresh;
  return minutesApart(stampTime, now) < kStaleMinutes ? StampState::Fresh : StampState::Stale;
}

bool sweepDomain(PageStore& store, Lease& lease, SweptItems* swept) {
  const bool npapi = store.flavour().isNpapi();
  const std::string domain = store.currentDomain();
  Rows rows;
  // Retried like every statement that meets another process's lock: a listing given up would
  // let the stamp go while the ended session's items stay for the next one.
  if (!lease.ok() ||
      retriedQuery(store, lease, sql::domainItems(domain), rows) != RetryOutcome::Done) {
    return false;
  }
  bool keptLive = false;
  const std::string now = formatStamp(store.platform().clock->now());
  for (const Row& row : rows) {
    const ItemRow item = itemRow(row);
    if (npapi && item.id == 0) return false;
    if (isLiveLocal(store, item, now)) {
      keptLive = true;
      continue;
    }
    if (deleteWithPieces(store, lease, item.id, sql::deleteById(item.id))) {
      countDeleted(swept, item.issession);
    }
  }
  return !(npapi && keptLive);
}

void sweepNoDomainItems(PageStore& store, Lease& lease, SweptItems* swept) {
  const bool npapi = store.flavour().isNpapi();
  Rows rows;
  if (!lease.ok() || retriedQuery(store, lease, sql::noDomainItems(), rows) != RetryOutcome::Done)
    return;
  const std::string now = formatStamp(store.platform().clock->now());
  for (const Row& row : rows) {
    const ItemRow item = itemRow(row);
    if (npapi && item.id == 0) return;
    if (isLiveLocal(store, item, now)) continue;
    if (deleteWithPieces(
            store, lease, item.id,
            npapi ? sql::deleteNoDomainItem(item.key, item.issession) : sql::deleteById(item.id))) {
      countDeleted(swept, item.issession);
    }
  }
}

void runStartupSweep(PageStore& store) {
  // One connection for the whole sweep: a domain with thousands of live local items costs one
  // open, not one per item, on the page's thread.
  Lease lease = store.connect();
  SweptItems domainItems;
  if (readStampState(store, lease) == StampState::Stale &&
      sweepDomain(store, lease, &domainItems)) {
    execWithRetry(store, lease, sql::stampDelete(store.currentDomain()));
  }
  Rows rows;
  const bool counted = lease.ok() && retriedQuery(store, lease, sql::stampCount(), rows,
                                                  RetryOn::Lock) == RetryOutcome::Done;
  // A domain this process keeps counts as a stamp, written or not yet.
  const bool noStampLeft = counted && rows.empty() && !store.cache().keepsAnyStamp();
  SweptItems noDomainItems;
  if (noStampLeft) sweepNoDomainItems(store, lease, &noDomainItems);
  if (store.log().enabled(LogLevel::Info)) {
    store.log().swept(store.currentDomain(),
                      {domainItems.session, domainItems.expiredLocal, noStampLeft,
                       noDomainItems.session, noDomainItems.expiredLocal});
  }
}

}  // namespace ofc
