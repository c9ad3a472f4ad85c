#pragma once
// CHVFlavor: the answers that differ between editions: whether an item, option, branch or
// button is offered, which folder or text to use, what to ask before a burn, how to word a
// playback failure. The base gives a neutral answer to every question; CHVPlayerAppFlavor
// overrides what makes this application what it is.
// The user-interface steps of the flavor's behaviour (the main window while the start views
// are shown, action pages, the burn list's menu) go through IHVFlavorUI, which the main
// window installs; without it those steps do nothing.
// Thread: any for the answers (the download queue's worker asks NotifyDownloadProgress);
// the questions, SetShowSubfolderFiles and the behaviour on the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CHVTool;
class CMediaFile;
class CMediaInfoArray;

// The main window's side of the flavor's behaviour.
class IHVFlavorUI {
public:
    virtual ~IHVFlavorUI() = default;
    // The main UI window's layout lock (made when missing): its count, and the re-layout that
    // was asked for while it was held.
    virtual int GetLayoutLockCount() = 0;
    virtual void SetLayoutLockCount(int nCount) = 0;
    virtual bool IsLayoutPending() = 0;
    virtual void UpdateLayout() = 0;
    virtual void ShowMainWindow(bool bShow) = 0;
    // Shows the Playing Now view in the active view tab, activated.
    virtual void ShowPlayingNowView() = 0;
    // Shows the named store's place in the active view tab; false when no tab took it.
    virtual bool ShowStoreView(const CWString& /*strStoreName*/) { return false; }
    virtual int GetViewTabCount() = 0;
    // Shows the tab's start view (its last location or its configured view); false when it has none.
    virtual bool ShowStartView(int nTab, bool bActivate) = 0;
    // Opens an action-window page and gives its progress object (the caller owns it), or null.
    virtual CHVTool* ShowActionPage(const CWString& strPage) = 0;
    virtual bool IsShowingActionPage(const CWString& strPage) = 0;
    // Selects the navigation-tree item of the path ("\" between levels); false when the tree
    // has no such item.
    virtual bool SelectTreePath(const CWString& /*strPath*/) { return false; }
    // The files of the tree item of the path (the selected item when none has it), listed
    // after the smartlists' cached lists are dropped.
    virtual void FillFromTreePath(CMediaInfoArray& /*files*/, const CWString& /*strPath*/) {}
    // Chooses the standard-view skin of that name for the apply-skin command; false when no
    // such skin is installed.
    virtual bool ChooseSkinByName(const CWString& /*strName*/) { return false; }
};
IHVFlavorUI* GetFlavorUI();
void SetFlavorUI(IHVFlavorUI* pUI);

class CHVFlavor;
// The core's flavor; without a core, a base flavor (its neutral answers).
CHVFlavor& GetFlavorOrBase();

// A menu being filled: a command without a text takes its text from the command table.
class IHVMenuFill {
public:
    virtual ~IHVMenuFill() = default;
    virtual void AddCommand(const CWString& strText, int nCode, intptr_t nParam) = 0;
    // The file list's own items.
    virtual void AddFileListItems() = 0;
};

// The rip and burn list view, as its context menu needs it.
class CBurnListView {
public:
    virtual ~CBurnListView() = default;
    virtual bool HasDiscToRip() = 0;
    // 2: burn mode.
    virtual int GetBurnMode() = 0;
};

// An internet-radio directory for the web-media handlers.
struct SRadioStation {
    CWString m_strName;
    CWString m_strAddress;
    int m_nFlag = 1;
};

class CHVFlavor {
public:
    CHVFlavor() = default;
    virtual ~CHVFlavor() = default;
    CHVFlavor(const CHVFlavor&) = delete;
    CHVFlavor& operator=(const CHVFlavor&) = delete;

    virtual CWString GetFileNoun();
    virtual int DrawFileListItemHook(void* pList, int nItem, intptr_t nValue);
    virtual int AdjustWriteSpeed(const CWString& strDrive, int nSpeed);
    virtual int AskAfterBurn();
    virtual int AskNextDisc(int nDiscDone, int nDiscsTotal);
    virtual CWString JoinBurnStatusText(const CWString& strFirst, const CWString& strSecond);
    // 0 when burning may start, 1 otherwise.
    virtual int ConfirmStartBurn(const CWString& strQueueText);
    virtual int ShowSpectrumAnalyzerItem();
    virtual int ShowSkinsMenu();
    virtual int ShowCDAlbumDetails();
    virtual int ShowCDHeaderButtons();
    virtual int ShowVisualizationToggle();
    virtual int ShowInsertCDHint();
    virtual int ShowPodcastHeaderButtons();
    virtual int AdjustDownloadFailedOption(int nValue);
    virtual int HandleDRMCapableDevice(int nCapable);
    virtual int ShowHandheldTransferState();
    virtual void GetDeviceImageFileHook(void* pDevice, CWString& strFileName);
    virtual int ApplyDropToViewScheme();
    virtual int ConfirmTrackDataChange(const CWStringArray& astrFieldNames, const CWStringArray& astrValues);
    virtual int GetShowSubfolderFiles();
    virtual void SetShowSubfolderFiles(int nValue);
    virtual void OnLibraryLoaded();
    virtual int ShowStartupViews();
    virtual int GetSplitterOption();
    // The holder receives the page's progress object (what it held before is deleted).
    virtual int ShowSynchronizeLibraryPage(std::unique_ptr<CHVTool>& spProgress);
    virtual CWString GetChoiceText(int nValue, const CWString& strText);
    virtual CWString GetDefaultExportFolder();
    virtual CWString GetPlaylistsFolder();
    virtual int GetPlaylistExportOption();
    virtual void PlayAtStartup();
    virtual void BackupLibraryIfDue();
    virtual CWString GetDeleteText();
    virtual void FillBurnListMenu(CBurnListView& list, IHVMenuFill& menu);
    virtual int ShowNoDiscHint();
    virtual int GetRipColumnOption();
    virtual int GetHeaderBarTextStyle();
    virtual int ShowListHeaderBar();
    virtual CWString GetNewDeviceQuestionText();
    virtual int UseNewDeviceOptions();
    virtual int AskAboutNewDevices();
    // Whether a newly found device opens its options (this product: no).
    virtual int OfferNewDeviceOptions();
    virtual int ShowDeviceArtwork();
    virtual int SkipPlayingNowStatistics();
    virtual int ShowTreeIcons();
    virtual int ShowDriveBranch();
    virtual int ShowDeviceBranch();
    virtual int GetTreeBackgroundOption();
    virtual int AllowTreeSelect();
    // The action window's navigation list: icons beside its entries; its "Camera" entry left out.
    virtual int ShowNavigationIcons();
    virtual int HideNavigationCamera();
    virtual void OnSkinLoaded();
    virtual void OnLanguageChanged(const CWString& strLanguage);
    virtual CWString GetFileTooltipExtra(CMediaFile* pFile, const CWString& strText);
    virtual int ShowSchemeStartupOptions();
    virtual int ShowDivantaFileCaption();
    virtual int ShowCustomizeToolbars();
    virtual int AllowUpdateCheck(int nValue);
    virtual CWString GetAboutExtraText();
    virtual int PlayCurrentOnEmptyRequest();
    virtual int ShowNowPlayingExtras();
    virtual CWString GetPlayFailedText(const CWString& strDetails);
    virtual CWString GetNothingPlayedText(const CWString& strFile);
    virtual void OnFileMenuExit(intptr_t nValue1, intptr_t nValue2);
    virtual int ShowPlayerBarDisplay();
    virtual int ShowPlayerBarControls();
    virtual int GetMinimumFrameWidth();
    virtual CWString GetSearchLabel(int nKind);
    virtual int ShowShellOptions();
    virtual int ShowIgnoreArticlesOption();
    virtual int NumberCDDiscs();
    virtual CWString GetDownloadsHint();
    virtual CWString GetEmailSubjectFormat();
    virtual CWString GetLibrarySyncText();
    virtual int ShowDivantaSearch();
    virtual int UseStockSmartlistGroup();
    virtual int GetDefaultExportFormat();
    virtual int ImportPlaylistsIntoGroup();
    virtual CWString GetStockSmartlistsText();
    virtual CWString GetNowPlayingText(const CWString& strText);
    virtual int ShowEditSearchButtons();
    virtual CWString GetCoverArtFolder();
    virtual void GetMeteringCertificates(CWStringArray& astrCertificates);
    virtual int ShowQuickPlayItem();
    virtual int NotifyDownloadProgress();
    virtual int ShowDurationInProgress();
    virtual CWString GetKeywordsKey(int nValue, const CWString& strKey);
    virtual void OnCoverArtShown();
    virtual void OnToolbarCreated();
    virtual int ReleaseSyncPlaylists(CWStringArray& astrPlaylists);
    virtual int AllowPlaylistUpload(int nValue1, const CMediaInfoArray& files, int nValue2);
    virtual int ShowWebMediaBranch(int nValue);
    virtual void GetDefaultRadioStations(std::vector<SRadioStation>& aStations);
    virtual int GetVideoConversionDefault(int nValue1, int nValue2);
    // Cover-art addresses for the album joined by "|"; clearing the continue flag keeps the
    // other sources from being asked. This edition has none and lets them be asked.
    virtual CWString GetCoverArtSources(const CWString& strArtist, const CWString& strAlbum,
                                        const std::atomic<int>* pCancel, int& nContinue);
    virtual int AnalyzeSizesAfterCrop();
    virtual int ReleaseDeviceList(int nValue, CWStringArray& astrDevices);
    virtual int LimitConversionThreads();
    virtual CWString GetConversionStatusText(int nValue);
    virtual int IncludeDeviceFiles();
    virtual int DeleteFilesNotInSyncDefault();
    virtual CWString GetRecordedFolder();
    virtual CWString GetDVDRipFolder();
    virtual int IsStreamFile(const CWString& strFile);
    virtual int SkipSizeCheck(intptr_t nValue1, intptr_t nValue2, intptr_t nValue3);
    virtual int ShowLanguageMenu();
    virtual int GetStoreColumnValue(intptr_t nValue1, intptr_t nValue2, intptr_t nValue3);
    virtual int OpenInStore(CMediaFile* pFile, const CWString& strFieldName, intptr_t nValue);
    virtual CWString GetPluginExtensionMask(int nValue);
    virtual void AddUploadFile(const CWString& strText, int nValue, CWStringArray& astrFiles);
    virtual int AllowAnalyzeFile(intptr_t nValue1, intptr_t nValue2, intptr_t nValue3);

private:
    int m_nShowSubfolderFiles = 0;
};

class CHVPlayerAppFlavor : public CHVFlavor {
public:
    int ShowTreeIcons() override { return 0; }
    int ShowCustomizeToolbars() override { return 0; }
    int PlayCurrentOnEmptyRequest() override { return 1; }
    int ShowNowPlayingExtras() override { return 1; }
    CWString GetPlayFailedText(const CWString& strDetails) override;
    CWString GetNothingPlayedText(const CWString& strFile) override;
    int ShowPlayerBarControls() override { return 0; }
    int NumberCDDiscs() override { return 1; }
    int ShowEditSearchButtons() override { return 1; }
    void GetMeteringCertificates(CWStringArray& astrCertificates) override;
    void OnCoverArtShown() override;
    int ShowLanguageMenu() override { return 0; }
    int OpenInStore(CMediaFile* pFile, const CWString& strFieldName, intptr_t nValue) override;
};
