/*
 * Binds one plug-in object to the process's shared CacheStore under a domain of its own. activate
 * prepares the folders, trims and keeps the domain, opens the NPAPI shared connection, runs the
 * start-up sweep and starts the keeping of the domain's stamp. A domain change moves that keeping
 * by keeping the new domain before the old one is released. close and the destructor let the stamp
 * go. A background page, marked by a set pause_, keeps no stamp, takes connections of its own and
 * waits through its callback.
 */
#include "store/page_store.h"

#include <utility>

#include "store/sweep.h"

namespace ofc {
namespace {

// The name the diagnostic log records for the activation; a value outside the three cases gives
// empty text.
const char* activationName(Activation how) {
  switch (how) {
    case Activation::WindowCreation:
      return "window-created";
    case Activation::RunPlugin:
      return "RunPlugin";
    case Activation::ScriptableObject:
      return "scriptable-object";
  }
  return "";
}

// At most kDomainBytes of the text up to its first NUL, never ending inside a UTF-8 character.
std::string domainText(const std::string& domain) {
  return cutUtf8(untilNul(domain), PageStore::kDomainBytes);
}

}  // namespace

PageStore::PageStore(CacheStore& store) : store_(store) {}

PageStore::PageStore(CacheStore& store, std::string domain, std::function<bool(unsigned)> pause)
    : store_(store), domain_(std::move(domain)), pause_(std::move(pause)) {}

PageStore PageStore::background(CacheStore& store, const std::string& domain,
                                std::function<bool(unsigned)> pause) {
  return PageStore(store, domain, std::move(pause));
}

PageStore::~PageStore() {
  releaseStamp();
}

void PageStore::activate(const std::string& domain, Activation how,
                         const std::function<void()>& afterFolders) {
  store_.prepareFolders(how);
  if (afterFolders) afterFolders();
  log().activated(untilNul(domain), activationName(how));
  // The domain, connection and stamp stay as they were.
  if (how == Activation::WindowCreation && domain.empty()) return;
  // The new domain is kept before the old one is let go, so that a page that activates again
  // does not stop and restart the heartbeat.
  const std::string previous = std::move(domain_);
  const bool keptPrevious = std::exchange(keepsStamp_, false);
  domain_ = domainText(domain);
  if (flavour().sharedConnection) store_.openSharedConnection(domain_);
  // Without a successful activation, no later domain change starts stamp keeping.
  activated_ = !flavour().sharedConnection || store_.connected();
  if (activated_) {
    runStartupSweep(*this);
    keepStamp();
  }
  if (keptPrevious) store_.releaseStamp(previous);
}

void PageStore::setCurrentDomain(const std::string& domain) {
  const std::string previous = std::move(domain_);
  const bool keptPrevious = std::exchange(keepsStamp_, false);
  domain_ = domainText(domain);
  if (activated_) keepStamp();
  if (keptPrevious) store_.releaseStamp(previous);
}

void PageStore::keepStamp() {
  // keepsStamp_ stops the same page from asking the store to keep a stamp twice.
  if (pause_ || keepsStamp_ || domain_.empty()) return;
  store_.keepStamp(domain_);
  keepsStamp_ = true;
}

void PageStore::releaseStamp() {
  if (!keepsStamp_) return;
  keepsStamp_ = false;
  store_.releaseStamp(domain_);
}

Lease PageStore::connect() {
  return store_.connect(domain_,
                        pause_ ? ConnectionUse::OwnConnection : ConnectionUse::FlavourPolicy);
}

bool PageStore::pause(unsigned ms) {
  // A page thread sleeps the whole delay and always goes on.
  if (pause_) return pause_(ms);
  platform().clock->sleepMs(ms);
  return true;
}

void PageStore::report(const StoreMessage& message) {
  // Tells the store whether this is a background page.
  store_.report(message, static_cast<bool>(pause_));
}

void PageStore::reportSqliteError(const std::string& message) {
  store_.reportSqliteError(message);
}

}  // namespace ofc
