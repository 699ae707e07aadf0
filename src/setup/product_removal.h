// Removes the installed product: the control's registration, the files the installation put into
// the per-user plug-in folder (the uninstaller's own copy too) and the control folder, the Mozilla
// plug-in key and the Programs and Features entry. The user's store ofcache.db stays unless
// purging. What is already gone (a package folder cleaned away with the control in it) is no
// failure: the control's keys are then removed by its identity rather than by regsvr32, unless
// they name another control file that still exists.
//
// All or nothing while a browser holds a file or the registration cannot be undone: files are
// first moved aside, and should any such step fail, everything moved is put back and the control
// registered again, so the product is left installed as it was. Once the removal has gone through,
// what could still not be removed is reported rather than undone.
#pragma once

#include <string>
#include <vector>

namespace setup {

struct ProductFolders {
  std::wstring plugin;   // the per-user plug-in folder, with a trailing backslash
  std::wstring control;  // the control folder, with a trailing backslash
  std::wstring setup;    // the folder the product was installed from, with a trailing backslash
};

enum class Removal { kRemoved, kInUse, kFailed };

struct RemovalOutcome {
  Removal removal;
  // After kRemoved: what is left, by file name, or "registration", "MozillaPlugins" (the plug-in
  // key) or "Uninstall" (the entry).
  std::vector<std::wstring> left;
};

// Whether a browser holds the NPAPI plug-in, the control or, when purging, the store.
bool productInUse(const ProductFolders& folders, bool purge);
RemovalOutcome removeProduct(const ProductFolders& folders, bool purge);

}  // namespace setup
