#include "store/cache_store.h"

#include <sqlite3.h>

#include "store/stamp_heartbeat.h"
#include "store/sweep.h"

namespace ofc {
namespace {

std::string withTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != kPathSeparator && folder.back() != '/') {
    folder += kPathSeparator;
  }
  return folder;
}

// "<base>\Quorvane\<leaf>\", or empty text when the base folder is unknown.
std::string productFolder(const std::string& base, const char* leaf) {
  if (base.empty()) return std::string();
  return withTrailingSeparator(base) + "Quorvane" + kPathSeparator + leaf + kPathSeparator;
}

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

}  // namespace

std::string userStoreFolder(Folders& folders) {
  return productFolder(folders.appDataFolder(), "Plugin");
}

Lease::Lease(CacheStore& store, Connection* shared)
    : store_(&store), connection_(shared ? shared : &owned_) {
  if (!shared && !owned_.open(store.databasePath())) {
    store.log().storeOpenFailed(store.currentDomain(), owned_.errorMessage());
  }
}

std::string Lease::openError() const {
  return connection_->errorMessage();
}

void Lease::reopen() {
  if (!connection_->open(store_->databasePath()) && connection_ == &store_->shared_) {
    store_->sharedLost_ = true;
  }
}

CacheStore::CacheStore(const Flavour& flavour, const Platform& platform, MessageSink& sink)
    : flavour_(flavour), platform_(platform), sink_(sink), log_(flavour, platform) {}

CacheStore::~CacheStore() = default;

HeartbeatHandle CacheStore::activateStore(const std::string& domain, Activation how,
                                          const std::function<void()>& afterFolders) {
  if (how != Activation::RunPlugin) sqlite3_initialize();
  computeFolders(how != Activation::RunPlugin);
  log_.configure(storeFolder());
  if (afterFolders) afterFolders();
  log_.activated(untilNul(domain), activationName(how));
  if (how == Activation::WindowCreation && domain.empty()) return nullptr;
  setCurrentDomain(domain);
  if (flavour_.sharedConnection) {
    openSharedConnection();
    if (connected()) runStartupSweep(*this);
    return nullptr;
  }
  runStartupSweep(*this);
  if (currentDomain().empty()) return nullptr;
  return HeartbeatHandle(new StampHeartbeat(*this));
}

void CacheStore::setStoreFolderOverride(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  storeFolderOverride_ = withTrailingSeparator(folder);
}

void CacheStore::computeFolders(bool withCompanion) {
  const std::string store = locateStoreFolder();
  std::string companion;
  if (withCompanion) companion = productFolder(platform_.folders->documentsFolder(), "Wendmark");

  std::lock_guard<std::mutex> lock(mutex_);
  storeFolder_ = store;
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

void CacheStore::setCurrentDomain(const std::string& domain) {
  std::lock_guard<std::mutex> lock(mutex_);
  currentDomain_ = untilNul(domain);
  if (currentDomain_.size() >= kNarrowBufferBytes) currentDomain_.resize(kNarrowBufferBytes - 1);
}

std::string CacheStore::currentDomain() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return currentDomain_;
}

bool CacheStore::connected() const {
  return shared_.isOpen();
}

void CacheStore::openSharedConnection() {
  // Every scriptable object of the process works on this one connection; a later activation
  // reopens it (the paths may have been computed anew) without leaking the old handle.
  ++sharedUsers_;
  sharedLost_ = false;
  if (shared_.open(databasePath())) return;
  const std::string message = shared_.errorMessage();
  platform_.errors->write(openFailedLine(message));
  log_.storeOpenFailed(currentDomain(), message);
  sink_.showNotice(message, "tipO");
}

void CacheStore::releaseSharedConnection() {
  if (sharedUsers_ > 0 && --sharedUsers_ > 0) return;
  sharedLost_ = false;
  shared_.close();
  sqlite3_shutdown();
}

void CacheStore::retainEngine() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++engineUsers_;
}

void CacheStore::releaseEngine() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (engineUsers_ > 0 && --engineUsers_ == 0) sqlite3_shutdown();
}

Lease CacheStore::connect() {
  if (flavour_.sharedConnection) {
    if (sharedLost_ && !shared_.isOpen() && shared_.open(databasePath())) sharedLost_ = false;
    return Lease(*this, &shared_);
  }
  return Lease(*this, nullptr);
}

void CacheStore::report(const StoreMessage& message) {
  if (flavour_.isNpapi()) {
    if (message.npapi) sink_.showNotice(message.npapi, message.caption);
  } else if (message.activeX) {
    sink_.setLastError(message.activeX);
  }
}

void CacheStore::reportSqliteError(const std::string& message) {
  if (flavour_.isActiveX()) sink_.setLastError(message);
}

}  // namespace ofc
