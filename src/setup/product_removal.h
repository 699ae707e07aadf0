// Removes the installed product, all or nothing: the control's registration (through
// "regsvr32 /u", waited for), the files the installation put into the per-user plug-in folder and
// the control folder, the Mozilla plug-in key and the Programs and Features entry. The user's
// store ofcache.db stays unless purging. Files are first moved aside; should any step fail (a
// browser holds a file, the registration cannot be undone), everything moved is put back and the
// control registered again, so the product is left installed as it was.
#pragma once

#include <string>

namespace setup {

struct ProductFolders {
  std::wstring plugin;   // the per-user plug-in folder, with a trailing backslash
  std::wstring control;  // the control folder, with a trailing backslash
  std::wstring setup;    // the setup program's folder, with a trailing backslash
};

enum class Removal { kRemoved, kInUse, kFailed };

// Whether a browser holds the NPAPI plug-in, the control or, when purging, the store.
bool productInUse(const ProductFolders& folders, bool purge);
Removal removeProduct(const ProductFolders& folders, bool purge);

}  // namespace setup
