// The folders service: the user's application-data and documents folders as UTF-8 text without
// a trailing separator (empty when unknown), and the separator the product appends.
#pragma once

#include <string>

namespace ofc {

class Folders {
 public:
  virtual ~Folders() = default;
  virtual std::string appDataFolder() = 0;
  virtual std::string documentsFolder() = 0;
};

Folders& systemFolders();

// The path separator of the platform: '\\' on Windows, '/' elsewhere.
extern const char kPathSeparator;

}  // namespace ofc
