#pragma once
// Saved views (".zvs"): a view's kind, media types, list and library settings, view scheme,
// name, description and preview picture, in the property-object XML form (root "ZVS",
// version "1.1"). They come from outside (templates shipped or shared, files anyone may have
// edited), so reading is defensive: the file and its parts are size-capped, a damaged part
// leaves the view unread, and the view scheme (Base64 of a scheme file) is read through a
// private temporary file of our own (mkstemp in the temporary folder), removed at once.
// The preview stays compressed here; whoever draws it decodes it bounded by its box.
// Thread: any; a library's scheme is read under its lock by the scheme itself.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"

inline constexpr size_t kMaxSavedViewFileBytes = 16u << 20;
inline constexpr size_t kMaxSavedViewSchemeBytes = 4u << 20;
inline constexpr size_t kMaxSavedViewPreviewBytes = 8u << 20;

struct CSavedView {
    int nViewKind = 0;
    uint32_t nMediaTypes = 0;
    CWString strName{u"Unnamed View"};
    CWString strDescription;
    CWString strListSettings;         // a nested "XMLPH" 1.0 text
    CWString strLibrarySettings;      // library views: a nested "XMLPH" 1.0 text
    CRefPtr<CBrowserScheme> spScheme; // library views; null when the file has none
    std::vector<uint8_t> aPreview;    // the compressed picture
};

// Whether a view of that kind and media types (0: any) may take the saved view.
bool SavedViewFits(const CSavedView& view, int nViewKind, uint32_t nMediaTypes);

// Reads the text; false (and the view untouched) when it is no saved view or a part is
// damaged or too large. pLibrary (may be null) owns the scheme read for library views.
[[nodiscard]] bool ReadSavedViewText(const CWString& strText, HVDB* pLibrary, CSavedView& view);
[[nodiscard]] bool ReadSavedViewFile(const CWString& strPath, HVDB* pLibrary, CSavedView& view);

// The text form; the scheme too when there is one.
CWString WriteSavedViewText(const CSavedView& view);

// Files of the same items under the root "ZPX" (".zpx") are read as well.
inline constexpr char16_t kSavedViewExtension[] = u"zvs";

// The templates a view may take: the ".zvs" (and ".zpx") files of each folder in turn (the install
// folder's "Data/Saved Views/", then the library's "Saved Views/"), in name order, that read
// and fit the kind and media types; the others are left out.
std::vector<CSavedView> LoadViewTemplates(const std::vector<CWString>& astrFolders, HVDB* pLibrary, int nViewKind,
                                          uint32_t nMediaTypes);
// Those two folders for a library (null: the install folder's only).
std::vector<CWString> ViewTemplateFolders(HVDB* pLibrary);
