// The flavor's plain answers; its behaviour is in FlavorBehaviour.cpp.

#include "app/core/Flavor.h"

#include "library/filelists/MediaInfoArray.h"
#include "system/tools/Translation.h"

// Supplies the default answers callers use to decide whether to show an item, how to word a text
// or whether to run an extra step. The methods return a constant, hand an argument back, make a
// small test on one, or do nothing. Yes/no answers are ints, 1 or 0. The one stored state is the
// subfolder setting, shared by its getter and setter, so the other methods can be called in any
// order. They are virtual: CHVPlayerAppFlavor replaces several, so a value seen here need not be
// the one the application gets.
CWString CHVFlavor::GetFileNoun()
{
    return CWString(u"File");
}

int CHVFlavor::DrawFileListItemHook(void* /*pList*/, int /*nItem*/, intptr_t /*nValue*/)
{
    return 0;
}

int CHVFlavor::AdjustWriteSpeed(const CWString& /*strDrive*/, int nSpeed)
{
    return nSpeed;
}

// The separator is added unconditionally, so an empty part still leaves " - " in the result.
CWString CHVFlavor::JoinBurnStatusText(const CWString& strFirst, const CWString& strSecond)
{
    return strFirst + u" - " + strSecond;
}

int CHVFlavor::ShowSpectrumAnalyzerItem()
{
    return 1;
}

int CHVFlavor::ShowSkinsMenu()
{
    return 1;
}

int CHVFlavor::ShowCDAlbumDetails()
{
    return 0;
}

int CHVFlavor::ShowCDHeaderButtons()
{
    return 1;
}

int CHVFlavor::ShowVisualizationToggle()
{
    return 1;
}

int CHVFlavor::ShowInsertCDHint()
{
    return 1;
}

int CHVFlavor::ShowPodcastHeaderButtons()
{
    return 1;
}

int CHVFlavor::AdjustDownloadFailedOption(int nValue)
{
    return nValue;
}

int CHVFlavor::HandleDRMCapableDevice(int /*nCapable*/)
{
    return 0;
}

int CHVFlavor::ShowHandheldTransferState()
{
    return 1;
}

// Leaves strFileName untouched, so whatever the caller put there before the call stays in force.
void CHVFlavor::GetDeviceImageFileHook(void* /*pDevice*/, CWString& /*strFileName*/)
{
}

int CHVFlavor::ApplyDropToViewScheme()
{
    return 1;
}

int CHVFlavor::GetShowSubfolderFiles()
{
    return m_nShowSubfolderFiles;
}

// Keeps the value exactly as given, without reducing it to 0 or 1; it lives in this object and is
// not written to any settings here.
void CHVFlavor::SetShowSubfolderFiles(int nValue)
{
    m_nShowSubfolderFiles = nValue;
}

void CHVFlavor::OnLibraryLoaded()
{
}

int CHVFlavor::GetSplitterOption()
{
    return 1;
}

CWString CHVFlavor::GetChoiceText(int /*nValue*/, const CWString& strText)
{
    return strText;
}

int CHVFlavor::GetPlaylistExportOption()
{
    return 1;
}

CWString CHVFlavor::GetDeleteText()
{
    return CWString(u"Delete");
}

int CHVFlavor::ShowNoDiscHint()
{
    return 1;
}

int CHVFlavor::GetRipColumnOption()
{
    return 0;
}

int CHVFlavor::GetHeaderBarTextStyle()
{
    return 5;
}

int CHVFlavor::ShowListHeaderBar()
{
    return 1;
}

CWString CHVFlavor::GetNewDeviceQuestionText()
{
    return CWString();
}

int CHVFlavor::UseNewDeviceOptions()
{
    return 1;
}

int CHVFlavor::AskAboutNewDevices()
{
    return 0;
}

int CHVFlavor::OfferNewDeviceOptions()
{
    return 0;
}

int CHVFlavor::ShowDeviceArtwork()
{
    return 1;
}

int CHVFlavor::SkipPlayingNowStatistics()
{
    return 0;
}

// CHVPlayerAppFlavor answers 0, so changing this value does not affect the application's own tree.
int CHVFlavor::ShowTreeIcons()
{
    return 1;
}

int CHVFlavor::ShowDriveBranch()
{
    return 1;
}

int CHVFlavor::ShowDeviceBranch()
{
    return 1;
}

int CHVFlavor::GetTreeBackgroundOption()
{
    return 0;
}

int CHVFlavor::AllowTreeSelect()
{
    return 0;
}

int CHVFlavor::ShowNavigationIcons()
{
    return 0;
}

int CHVFlavor::HideNavigationCamera()
{
    return 0;
}

void CHVFlavor::OnSkinLoaded()
{
}

void CHVFlavor::OnLanguageChanged(const CWString& /*strLanguage*/)
{
}

int CHVFlavor::ShowSchemeStartupOptions()
{
    return 1;
}

int CHVFlavor::ShowDivantaFileCaption()
{
    return 0;
}

int CHVFlavor::ShowCustomizeToolbars()
{
    return 1;
}

int CHVFlavor::AllowUpdateCheck(int /*nValue*/)
{
    return 1;
}

CWString CHVFlavor::GetAboutExtraText()
{
    return CWString();
}

int CHVFlavor::PlayCurrentOnEmptyRequest()
{
    return 0;
}

// CHVPlayerAppFlavor answers 1, and its OnCoverArtShown compares the result with exactly 1, so an
// override returning another non-zero value would count as off there.
int CHVFlavor::ShowNowPlayingExtras()
{
    return 0;
}

void CHVFlavor::OnFileMenuExit(intptr_t /*nValue1*/, intptr_t /*nValue2*/)
{
}

int CHVFlavor::ShowPlayerBarDisplay()
{
    return 1;
}

int CHVFlavor::ShowPlayerBarControls()
{
    return 1;
}

int CHVFlavor::GetMinimumFrameWidth()
{
    return 450;
}

// Kind 30 gives "Search Store"; every other number, 0 and negatives included, gives "Search". The
// English text is chosen first because it is what Translate receives.
CWString CHVFlavor::GetSearchLabel(int nKind)
{
    return Translate(CWString(nKind == 30 ? u"Search Store" : u"Search"));
}

int CHVFlavor::ShowShellOptions()
{
    return 1;
}

int CHVFlavor::ShowIgnoreArticlesOption()
{
    return 1;
}

int CHVFlavor::NumberCDDiscs()
{
    return 0;
}

CWString CHVFlavor::GetDownloadsHint()
{
    return Translate(CWString(u"Downloaded media files are listed here."));
}

// Returns a format, not a finished text: the caller fills in the %s, so a translation has to keep
// it.
CWString CHVFlavor::GetEmailSubjectFormat()
{
    return Translate(CWString(u"Emailing: %s"));
}

CWString CHVFlavor::GetLibrarySyncText()
{
    return CWString();
}

int CHVFlavor::ShowDivantaSearch()
{
    return 0;
}

int CHVFlavor::UseStockSmartlistGroup()
{
    return 0;
}

int CHVFlavor::GetDefaultExportFormat()
{
    return 0;
}

int CHVFlavor::ImportPlaylistsIntoGroup()
{
    return 1;
}

CWString CHVFlavor::GetStockSmartlistsText()
{
    return CWString();
}

CWString CHVFlavor::GetNowPlayingText(const CWString& strText)
{
    return strText;
}

int CHVFlavor::ShowEditSearchButtons()
{
    return 0;
}

// Adds nothing and does not clear the array, unlike the CHVPlayerAppFlavor override, which empties
// it first.
void CHVFlavor::GetMeteringCertificates(CWStringArray& /*astrCertificates*/)
{
}

int CHVFlavor::ShowQuickPlayItem()
{
    return 1;
}

// A constant needs no lock when the download worker asks; an override has to be fit for that
// thread too.
int CHVFlavor::NotifyDownloadProgress()
{
    return 1;
}

int CHVFlavor::ShowDurationInProgress()
{
    return 0;
}

CWString CHVFlavor::GetKeywordsKey(int /*nValue*/, const CWString& strKey)
{
    return strKey;
}

void CHVFlavor::OnCoverArtShown()
{
}

void CHVFlavor::OnToolbarCreated()
{
}

// Empties the caller's list as well as answering 0, so names needed later must be copied before
// the call.
int CHVFlavor::ReleaseSyncPlaylists(CWStringArray& astrPlaylists)
{
    astrPlaylists.RemoveAll();
    return 0;
}

// Depends on the file list alone: an empty list gives 0, one file or more gives 1.
int CHVFlavor::AllowPlaylistUpload(int /*nValue1*/, const CMediaInfoArray& files, int /*nValue2*/)
{
    return files.GetCount() > 0 ? 1 : 0;
}

int CHVFlavor::ShowWebMediaBranch(int /*nValue*/)
{
    return 1;
}

// Only the first value counts: (0, 5) gives 9, (1, 5) gives 0.
int CHVFlavor::GetVideoConversionDefault(int nValue1, int /*nValue2*/)
{
    return nValue1 == 0 ? 9 : 0;
}

// Neither reads pCancel nor writes nContinue, so the value the caller set beforehand decides
// whether other sources are asked.
CWString CHVFlavor::GetCoverArtSources(const CWString& /*strArtist*/, const CWString& /*strAlbum*/,
                                       const std::atomic<int>* /*pCancel*/, int& /*nContinue*/)
{
    return CWString();
}

int CHVFlavor::AnalyzeSizesAfterCrop()
{
    return 0;
}

int CHVFlavor::ReleaseDeviceList(int /*nValue*/, CWStringArray& astrDevices)
{
    astrDevices.RemoveAll();
    return 0;
}

int CHVFlavor::LimitConversionThreads()
{
    return 0;
}

CWString CHVFlavor::GetConversionStatusText(int /*nValue*/)
{
    return CWString();
}

int CHVFlavor::IncludeDeviceFiles()
{
    return 1;
}

int CHVFlavor::DeleteFilesNotInSyncDefault()
{
    return 0;
}

int CHVFlavor::IsStreamFile(const CWString& strFile)
{
    return strFile.Find(u"://") >= 0 ? 1 : 0;
}

int CHVFlavor::SkipSizeCheck(intptr_t /*nValue1*/, intptr_t /*nValue2*/, intptr_t /*nValue3*/)
{
    return 0;
}

int CHVFlavor::ShowLanguageMenu()
{
    return 1;
}

int CHVFlavor::GetStoreColumnValue(intptr_t /*nValue1*/, intptr_t /*nValue2*/, intptr_t /*nValue3*/)
{
    return 0;
}

// 0 tells the caller that no store page was opened; the working lookup is in the
// CHVPlayerAppFlavor override.
int CHVFlavor::OpenInStore(CMediaFile* /*pFile*/, const CWString& /*strFieldName*/, intptr_t /*nValue*/)
{
    return 0;
}

CWString CHVFlavor::GetPluginExtensionMask(int /*nValue*/)
{
    return CWString();
}

// Appends without clearing or looking for duplicates, so repeated calls build up one list.
void CHVFlavor::AddUploadFile(const CWString& strText, int /*nValue*/, CWStringArray& astrFiles)
{
    astrFiles.Add(strText);
}

int CHVFlavor::AllowAnalyzeFile(intptr_t /*nValue1*/, intptr_t /*nValue2*/, intptr_t /*nValue3*/)
{
    return 1;
}
