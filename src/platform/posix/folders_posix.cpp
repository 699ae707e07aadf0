/*
 * Finds the per-user data and documents folders from the environment. Data comes from APPDATA,
 * then an absolute XDG_DATA_HOME, then HOME plus ".local/share". Documents come from
 * XDG_DOCUMENTS_DIR, then HOME plus "Documents". Each result loses one trailing '/', and is empty
 * when no variable applies and HOME is unset.
 */
#include <cstdlib>

#include "platform/folders.h"

namespace ofc {

const char kPathSeparator = '/';

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string withoutTrailingSeparator(std::string path) {
  // The size check keeps the root "/" intact, and only one separator is dropped, so "/data//"
  // becomes "/data/".
  if (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
  return path;
}

// Below $HOME, or empty when $HOME is unknown.
std::string underHome(const char* relative) {
  std::string home = environment("HOME");
  if (home.empty()) return "";
  // With HOME "/home/u" this joins to "/home/u/Documents"; with HOME "/" no second slash is added.
  if (home.back() != kPathSeparator) home += kPathSeparator;
  return home + relative;
}

class PosixFolders : public Folders {
 public:
  std::string appDataFolder() override {
    std::string path = environment("APPDATA");
    if (path.empty()) {
      path = environment("XDG_DATA_HOME");
      // Relative values are invalid by the XDG rules and must be ignored.
      if (path.empty() || path.front() != '/') path = underHome(".local/share");
    }
    return withoutTrailingSeparator(path);
  }

  std::string documentsFolder() override {
    std::string path = environment("XDG_DOCUMENTS_DIR");
    if (path.empty()) path = underHome("Documents");
    return withoutTrailingSeparator(path);
  }
};

}  // namespace

Folders& systemFolders() {
  static PosixFolders folders;
  return folders;
}

}  // namespace ofc
