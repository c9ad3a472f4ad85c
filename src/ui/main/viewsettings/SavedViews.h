#pragma once
// Saved views: the whole look of a view (its lists' columns, sorting, grouping and modes, and
// for a library place its layout settings) in a ".zpx" file with a name and a description, to
// be loaded onto another view of the same kind later. A ".zpx" file is one property bag in XML
// (root "ZPX", version 1.1): "Name", "Description", "View Info Type" (the place's kind),
// "Media Types" (the files' media-type mask when saved), "List Settings" (an "XMLPH" bag of the
// lists' values, each under its group and name as two counted tokens) and, for a library place,
// "Library Settings" (an "XMLPH" bag of its five layout settings).
// Rulings:
// - The file is outside input when loaded: its size is capped and a file that does not fit
//   (another root or version, another kind, no shared media type) changes nothing.
// - The place's scheme and a screenshot are not written: the scheme stays the library's.
// - The file is written in UTF-8, so names and values in any script survive.
// Thread: the UI thread.

#include "core/WString.h"

class CHVViewInfo;
class CViewSettings;

inline constexpr char16_t kSavedViewExtension[] = u"zpx";

// Writes the settings of the place as a saved view. 1 when the file was written.
int SaveSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile, const CWString& strName,
                  const CWString& strDescription);
// Loads a saved view into the settings bound to the place (the caller applies them). 1 when
// loaded; 0 when the file cannot be read or does not fit the place.
int LoadSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile);
