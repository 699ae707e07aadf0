/*
 * Works out where the plug-in's database and companion folder live, hands out connections to the
 * database, and decides when SQLite may be shut down. prepareFolders initialises SQLite (except
 * for RunPlugin), computes the folders under mutex_ and configures the log. After that, connect
 * returns a Lease that either points at the shared connection or opens its own from databasePath.
 * Two counters track users: sharedUsers_ for NPAPI objects and engineUsers_ for ActiveX controls.
 * When the last one leaves, shutdown is skipped while a stamp heartbeat exists; the heartbeat is
 * made on the first keepStamp and dropped once no domain is kept.
 */
#include "store/cache_store.h"

#include <sqlite3.h>

#include "store/stamp_heartbeat.h"

namespace ofc {
namespace {

// Adds the platform separator unless the folder already ends in it or in '/'. An empty folder
// stays empty, so callers can still tell that the folder is unknown.
std::string withTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != kPathSeparator && folder.back() != '/') {
    folder += kPathSeparator;
  }
  return folder;
}

// "<base>\Quorvane\<leaf>\", or empty text when the base folder is unknown.
std::string productFolder(const std::string& base, const char* leaf) {
  // An unknown base yields empty text rather than a relative "Quorvane" path; computeFolders then
  // leaves the database path empty too.
  if (base.empty()) return std::string();
  return withTrailingSeparator(base) + "Quorvane" + kPathSeparator + leaf + kPathSeparator;
}

}  // namespace

std::string userStoreFolder(Folders& folders) {
  return productFolder(folders.appDataFolder(), "Plugin");
}

// With a shared connection the lease only points at it. Otherwise it opens owned_ and points into
// itself, which is why a lease cannot be copied. A failed open is logged, but the lease is still
// returned and its ok() is false.
Lease::Lease(CacheStore& store, Connection* shared, const std::string& domain)
    : store_(&store), connection_(shared ? shared : &owned_) {
  if (!shared && !owned_.open(store.databasePath())) {
    store.log().storeOpenFailed(domain, owned_.errorMessage());
  }
}

std::string Lease::openError() const {
  return connection_->errorMessage();
}

// Connection::open closes the old handle first, so a failed reopen leaves the connection closed.
// For the store's shared connection this sets sharedLost_, and connect will try to open it again.
void Lease::reopen() {
  if (!connection_->open(store_->databasePath()) && connection_ == &store_->shared_) {
    store_->sharedLost_ = true;
  }
}

CacheStore::CacheStore(const Flavour& flavour, const Platform& platform, MessageSink& sink)
    : flavour_(flavour), platform_(platform), sink_(sink), log_(flavour, platform) {}

CacheStore::~CacheStore() = default;

void CacheStore::prepareFolders(Activation how) {
  // RunPlugin skips both SQLite initialisation and the companion folder. The log is configured
  // last so that it reads ofcache.ini from the folder just computed.
  if (how != Activation::RunPlugin) sqlite3_initialize();
  computeFolders(how != Activation::RunPlugin);
  log_.configure(storeFolder());
}

void CacheStore::setStoreFolderOverride(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Normalised so that computeFolders can append the file name directly; an empty override is
  // ignored by locateStoreFolder.
  storeFolderOverride_ = withTrailingSeparator(folder);
}

void CacheStore::computeFolders(bool withCompanion) {
  // Located before mutex_ is taken, because locateStoreFolder locks mutex_ itself and std::mutex
  // is not recursive. Without a companion, companionFolder_ keeps its earlier value.
  const std::string store = locateStoreFolder();
  std::string companion;
  if (withCompanion) companion = productFolder(platform_.folders->documentsFolder(), "Wendmark");

  std::lock_guard<std::mutex> lock(mutex_);
  storeFolder_ = store;
  // An empty folder gives an empty path, which Connection refuses to open.
  databasePath_ = store.empty() ? std::string() : store + "ofcache.db";
  if (withCompanion) companionFolder_ = companion;
}

std::string CacheStore::locateStoreFolder() const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (storeFolderOverride_ && !storeFolderOverride_->empty()) return *storeFolderOverride_;
  }
  return userStoreFolder(*platform_.folders);
}

std::string CacheStore::storeFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return storeFolder_;
}

std::string CacheStore::databasePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return databasePath_;
}

std::string CacheStore::companionFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return companionFolder_;
}

bool CacheStore::connected() const {
  return shared_.isOpen();
}

void CacheStore::openSharedConnection(const std::string& domain) {
  // Every scriptable object of the process works on this one connection; a later activation
  // reopens it (the paths may have been computed anew) without leaking the old handle.
  ++sharedUsers_;
  // The count includes objects whose open failed, so each object's later release balances it.
  sharedLost_ = false;
  if (shared_.open(databasePath())) return;
  const std::string message = shared_.errorMessage();
  // A failed open is reported three ways: on the platform's error output, in the diagnostic log
  // and as a notice to the page.
  platform_.errors->write(openFailedLine(message));
  log_.storeOpenFailed(domain, message);
  sink_.showNotice(message, "tipO");
}

void CacheStore::releaseSharedConnection() {
  // Only the last user closes. An unmatched release with the count already at 0 still closes and
  // shuts down, and the count stays at 0.
  if (sharedUsers_ > 0 && --sharedUsers_ > 0) return;
  sharedLost_ = false;
  shared_.close();
  shutDownUnlessStamping();
}

void CacheStore::retainEngine() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++engineUsers_;
}

void CacheStore::releaseEngine() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike the shared-connection count, a release at 0 does nothing here.
  if (engineUsers_ > 0 && --engineUsers_ == 0) shutDownUnlessStamping();
}

void CacheStore::shutDownUnlessStamping() {
  // A page that is no plug-in object (the script host's, a test's) may still keep a stamp: the
  // heartbeat's statements must never meet a shut-down SQLite.
  if (!keepsAnyStamp()) sqlite3_shutdown();
}

Lease CacheStore::connect(const std::string& domain, ConnectionUse use) {
  // OwnConnection always gets a private connection, even in the NPAPI flavour.
  if (flavour_.sharedConnection && use == ConnectionUse::FlavourPolicy) {
    if (sharedLost_ && !shared_.isOpen() && shared_.open(databasePath())) sharedLost_ = false;
    return Lease(*this, &shared_, domain);
  }
  return Lease(*this, nullptr, domain);
}

std::unique_lock<std::mutex> CacheStore::takeTurn() {
  // The turn is held for as long as the caller keeps the returned lock.
  return std::unique_lock<std::mutex>(turn_);
}

void CacheStore::keepStamp(const std::string& domain) {
  std::lock_guard<std::mutex> lock(heartbeatMutex_);
  // Made lazily under heartbeatMutex_, so two first keepers cannot both create one.
  if (!heartbeat_) heartbeat_.reset(new StampHeartbeat(*this));
  heartbeat_->keep(domain);
}

void CacheStore::releaseStamp(const std::string& domain) {
  HeartbeatHandle stopping;
  {
    std::lock_guard<std::mutex> lock(heartbeatMutex_);
    if (!heartbeat_) return;
    heartbeat_->release(domain);
    // Moving it out makes heartbeat() and keepsAnyStamp see null at once; the heartbeat itself is
    // destroyed when stopping leaves scope.
    if (heartbeat_->keepsNone()) stopping = std::move(heartbeat_);
  }
  // Stopped and joined outside the lock: the thread's pause ends at once and an attempt in
  // progress takes no retry pause, so this returns promptly whatever another process holds.
}

bool CacheStore::keepsStamp(const std::string& domain) {
  std::lock_guard<std::mutex> lock(heartbeatMutex_);
  return heartbeat_ && heartbeat_->keeps(domain);
}

bool CacheStore::keepsAnyStamp() {
  std::lock_guard<std::mutex> lock(heartbeatMutex_);
  // This is the test that shutDownUnlessStamping relies on.
  return heartbeat_ != nullptr;
}

StampHeartbeat* CacheStore::heartbeat() {
  std::lock_guard<std::mutex> lock(heartbeatMutex_);
  return heartbeat_.get();
}

void CacheStore::report(const StoreMessage& message, bool quiet) {
  // NPAPI shows the npapi text as a notice unless quiet. ActiveX sets the activeX text as the last
  // error and ignores quiet. Each is skipped when the message has no text for that flavour.
  if (flavour_.isNpapi()) {
    if (message.npapi && !quiet) sink_.showNotice(message.npapi, message.caption);
  } else if (message.activeX) {
    sink_.setLastError(message.activeX);
  }
}

void CacheStore::reportSqliteError(const std::string& message) {
  if (flavour_.isActiveX()) sink_.setLastError(message);
}

}  // namespace ofc
