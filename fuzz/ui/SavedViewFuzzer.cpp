// Saved views (".zvs"): templates shipped or shared and files anyone may have edited, with a
// view scheme inside in Base64. A view that reads must write a text that reads again to the
// same view.

#include <cstdlib>

#include "library/organise/BrowserScheme.h"
#include "support/FuzzTarget.h"
#include "ui/main/editors/SavedViewFile.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    CSavedView plain;
    plain.nViewKind = 5;
    plain.strName = u"Playlist look";
    plain.strListSettings = u"<XMLPH version=\"1.0\"><Item Name=\"Columns (0)\">Name,Artist</Item></XMLPH>";
    CSavedView library;
    library.nViewKind = eViewKindLibrary;
    library.nMediaTypes = 0x3;
    library.strName = u"Albums \u00e9";
    library.strDescription = u"Cover art by album";
    library.strLibrarySettings = u"<XMLPH version=\"1.0\"><Item Name=\"Pane Alignment\">1</Item></XMLPH>";
    library.spScheme = MakeRef<CBrowserScheme>(nullptr);
    library.spScheme->SetName(u"Albums");
    library.aPreview = {0x89, 'P', 'N', 'G', 0, 1, 2};
    return {WriteSavedViewText(plain).ToUtf8(), WriteSavedViewText(library).ToUtf8()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 1 << 20)
        return 0;
    const CWString strText = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize));
    CSavedView view;
    if (!ReadSavedViewText(strText, nullptr, view))
        return 0;
    CSavedView again;
    Require(ReadSavedViewText(WriteSavedViewText(view), nullptr, again));
    Require(again.nViewKind == view.nViewKind && again.nMediaTypes == view.nMediaTypes);
    Require(again.strName == view.strName && again.aPreview == view.aPreview);
    Require((again.spScheme == nullptr) == (view.spScheme == nullptr));
    return 0;
}
