#pragma once
// The store data a music-service store keeps outside browsing: the package of freshly fetched
// response-cache files and editorial lists that ships with the program, and the numbered
// delta archives that bring its catalog forward one version per call.
// Rulings:
// - "version.dat" in the catalog's library folder holds the installed version as plain
//   decimal text; anything else counts as version 0.
// - A delta archive is fetched only over https (or from this machine's loopback, for tests).
// - An archive with an entry outside the delta folder is refused whole, and one that does not
//   hold a readable delta library merges nothing: either way the catalog and "version.dat"
//   stay as they were, so the same step is tried at the next call.
// Thread: ZipStoreData on the UI thread (command-line handling); ApplyStoreDataDelta on the
// update check's worker, never the UI thread (it downloads and merges).

#include "core/WString.h"

class VXStore;

inline constexpr char16_t kStoreDataVersionFile[] = u"version.dat";
inline constexpr char16_t kStoreDataZipPattern[] = u"\"Soap Cache*.xml\" *.mpl";
inline constexpr int kStoreDataZipLevel = 5;

// The store folder's response-cache files and editorial lists into the zip (replaced when
// there); the zip's result, non-zero on success.
int ZipStoreData(VXStore& store, const CWString& strZipPath);

// The installed version read from the folder's "version.dat"; 0 when missing or not a number.
int ReadStoreDataVersion(const CWString& strLibraryFolder);
// "%s%d_to_%d.zip" of the base and the step from the version.
CWString GetStoreDataDeltaUrl(const CWString& strBase, int nVersion);

// One step from the installed version towards nLatest; always 1.
int ApplyStoreDataDelta(VXStore& store, int nLatest, const CWString& strBase);
