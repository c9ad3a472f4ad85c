/*
 * Relates files, scheme ids and places to the four media modes, and keeps the library's media
 * schemes in step with the files it holds. The mode number is the common key: it indexes
 * kModeMediaTypes, goes to GetMediaTypeSchemeID and is the bit position in the update's scan. The
 * first argument of GetMediaTypeSchemeID says whether a lacking scheme is made, so the query
 * passes false while showing a mode passes true. A scheme id of 0 means there is none.
 */
#include "ui/main/viewsettings/MediaModeHelper.h"

#include "app/core/ToolsCore.h"
#include "core/RefCounted.h"
#include "core/ScopedLock.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/modules/FieldNames.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace {

constexpr int kHVCPrepareMediaMode = 25016;
// The position is the mode number and the text is the media type as files store it, so the order
// must stay that of the modes. These are not the schemes' names.
constexpr const char16_t* kModeMediaTypes[kMediaModeCount] = {u"Audio", u"Image", u"Video", u"Data"};
constexpr const char16_t* kRetiredSchemes[] = {u"Advanced", u"All & Other"};

} // namespace

int CHVMediaModeHelper::GetFileMediaMode(CMediaFile* pFile)
{
    if (!pFile)
        return 0;
    const CWString strType = pFile->GetString(kFieldMediaType);
    // Starts at 1 because 0 is both the audio mode and the fallback: "Audio", an unknown type and
    // a null file give the same result.
    for (int nMode = 1; nMode < kMediaModeCount; ++nMode) {
        if (strType == kModeMediaTypes[nMode])
            return nMode;
    }
    return 0;
}

int CHVMediaModeHelper::IsMediaModeScheme(int nSchemeID)
{
    // Id 0 is turned away first, since a mode without a scheme also reports 0 and would otherwise
    // match.
    CBrowserDB* pSchemes = GetCurrentBSDB();
    if (!pSchemes || nSchemeID == 0)
        return 0;
    for (int nMode = 0; nMode < kMediaModeCount; ++nMode) {
        if (pSchemes->GetMediaTypeSchemeID(false, nMode) == nSchemeID)
            return 1;
    }
    return 0;
}

int CHVMediaModeHelper::IsMediaModeView(const CHVViewInfo* pViewInfo, int nMode)
{
    const auto* pPlace = pViewInfo && pViewInfo->GetKind() == eViewKindLibrary
                             ? dynamic_cast<const CHVLibraryViewInfo*>(pViewInfo)
                             : nullptr;
    return pPlace && pPlace->IsBuiltInTopScheme(nMode) ? 1 : 0;
}

int CHVMediaModeHelper::ShowMediaMode(int nMode)
{
    CBrowserDB* pSchemes = GetCurrentBSDB();
    CHVViewTab* pTab = GetActiveViewTab();
    if (!pSchemes || !pTab || nMode < 0 || nMode >= kMediaModeCount)
        return 0;
    // A media mode opens with an empty search, not with the tab's last one.
    CMainUIWnd* pMain = GetMainUIWnd();
    // The empty search has to be set before the view is shown and is cleared again below even when
    // no scheme was found, so it cannot carry over to a later view.
    if (pMain)
        pMain->SetCarriedSearch(CWString(), CWString());
    (void)SendHVCommandArgs(kHVCPrepareMediaMode, 0, -1, nullptr, 1);
    const int nSchemeID = pSchemes->GetMediaTypeSchemeID(true, nMode);
    int nResult = 0;
    if (nSchemeID != 0) {
        CHVLibraryViewInfo place(nSchemeID);
        nResult = CHVViewTabView::Of(*pTab).ShowViewInfo(place, 0, false) ? 1 : 0;
    }
    if (pMain)
        pMain->ClearCarriedSearch();
    return nResult;
}

int CHVMediaModeHelper::UpdateMediaModeSchemes(bool bForce)
{
    HVDB* pDatabase = GetHVDB();
    CBrowserDB* pSchemes = pDatabase ? pDatabase->GetBSDB() : nullptr;
    // Without a library there is nothing to bring up to date, and that still returns 1.
    if (!pSchemes)
        return 1;
    CWString strTop = pSchemes->GetSchemePath(pSchemes->GetFirstScheme()->GetID());
    strTop.EnsureTrailingBackslash(u'\\');

    // Which of the modes' media types the library holds; the scan ends once it has seen all.
    CDynArray<CMediaFile*> aFiles;
    // Bit n stands for mode n. With four modes the full mask is 15; a library of audio and video
    // files ends at 1 | 4 = 5.
    unsigned nSeenModes = 0;
    constexpr unsigned kAllModes = (1u << kMediaModeCount) - 1;
    {
        // The lock covers both collecting the file pointers and reading from them. After this
        // block only the count of aFiles is used, and the schemes are changed without this lock.
        CScopedLock lock(pDatabase->GetLock());
        pDatabase->GetFileMap()->GetAllFiles(aFiles, kSavedInLibrary);
        // Looked up once: every file of a large library is read.
        const CFieldRef mediaType(kFieldMediaType);
        CWString strType;
        for (int i = 0; i < aFiles.GetCount() && nSeenModes != kAllModes; ++i) {
            aFiles[i]->GetStringInto(mediaType, kValueStored, strType);
            for (int nMode = 0; nMode < kMediaModeCount; ++nMode) {
                if (strType.CompareNoCase(kModeMediaTypes[nMode]) == 0)
                    nSeenModes |= 1u << nMode;
            }
        }
    }
    const bool bHasFiles = aFiles.GetCount() > 0;
    const auto fnHolds = [nSeenModes](int nMode) { return (nSeenModes & (1u << nMode)) != 0; };

    for (const char16_t* pszRetired : kRetiredSchemes) {
        if (CRefPtr<CBrowserScheme> spRetired = pSchemes->FindSchemeByPath(strTop + pszRetired))
            pSchemes->RemoveScheme(spRetired->GetID());
    }
    // These three are made but not removed here: an existing video scheme stays after the last
    // video file has gone.
    for (int nMode = MEDIA_TYPE_SCHEME_AUDIO; nMode <= MEDIA_TYPE_SCHEME_VIDEO; ++nMode) {
        if (bForce || !bHasFiles || fnHolds(nMode))
            (void)pSchemes->GetMediaTypeSchemeID(true, nMode);
    }
    const bool bHasData = fnHolds(MEDIA_TYPE_SCHEME_DOCUMENTS);
    // The same flag finds or makes: with "Data" files the scheme is made if lacking, without them
    // an existing one is only looked up, so that it can be removed below.
    const int nDocuments = pSchemes->GetMediaTypeSchemeID(bHasData, MEDIA_TYPE_SCHEME_DOCUMENTS);
    if (!bHasData && nDocuments != 0)
        pSchemes->RemoveScheme(nDocuments);
    return 1;
}

void InstallMediaModeHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::MediaModeHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVMediaModeHelper(); });
}
