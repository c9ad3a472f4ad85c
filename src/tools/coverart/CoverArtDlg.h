#pragma once
// CCoverArtDlg: the modeless "Get Cover Art" window. It walks the albums of a file list twenty
// at a time: a lookup thread finds each album's candidates (the library's picture and the
// online sources'), the left list shows the albums with their choice, the right list the
// selected album's candidates. The user picks a candidate, or a rule for all albums ("Choose
// best result", "Choose your library", "Choose largest"), and saves: the choices go into the
// files, the server learns which of its pictures were chosen, and the user's own pictures are
// queued for submission. "Report Offensive Image" reports a server picture.
// CCoverArtWindow is the tools core's modeless entry: it owns the dialog until it closes.
// Thread: the UI thread; the lookup thread reports through the thread notification window.

#include <functional>
#include <memory>

#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/threads/Thread.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/lists/ListCtrl.h"

class CGetCoverArtWorker;
class CCoverArtResults;

inline constexpr int kCoverArtPageSize = 20;
inline constexpr int kCoverArtProgressId = 100;
inline constexpr int kCoverArtReportId = 101;
inline constexpr int kCoverArtChoiceId = 102;
inline constexpr int kCoverArtListGap = 8;
// The album list's share of the width, in percent.
inline constexpr int kCoverArtAlbumListPercent = 65;

// A list whose selection changes and clicks reach the dialog.
class CCoverArtListCtrl final : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "CCoverArtListCtrl"; }
    bool Create(const VXWndRef& refParent, UINT nId);
    // The row of the item's data, or null.
    VXViewItem* FindRow(VXItemData nData) const;
    // The data of the first selected row; -1 without one.
    intptr_t GetSelectedData() const;

    std::function<void()> onSelectionChanged;
    std::function<CWString(intptr_t nData)> cellText;

    int FillCellInfo(VXListCellInfo& info) override;
    int OnSelectionChanged() override;
};

class CCoverArtDlg final : public VXFrameDlg {
public:
    explicit CCoverArtDlg(const CMediaInfoArray& files);
    ~CCoverArtDlg() override;
    const char* GetTypeName() const override { return "CCoverArtDlg"; }

    // Opens the window owned by the owner (not modal); false when it could not be made.
    bool CreateModeless(const VXWndRef& refOwner);

    CWString GetTitle() override;
    bool IsResizable() override { return true; }
    CWString GetPlacementName() override { return u"Cover Art Dialog"; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnCancel() override;

    void ShowNextPage();
    // The lookup thread finished n albums of the list (UI thread).
    void OnAlbumsLookedUp(int nDone);
    // Chooses again for every album by the rule (0 best, 1 your library, 2 largest).
    void ApplyChoiceRule(int nRule);
    // The selected album's candidate becomes its choice.
    void ChooseCandidate(int nCandidate);
    void ReportOffensiveImage();
    // Saves the choices of the albums looked up so far and moves to the next page or closes.
    void SaveChoices();

    int GetAlbumCount() const { return m_albums.GetCount(); }
    int GetPageStart() const { return m_nPageStart; }
    int GetPageEnd() const { return m_nPageEnd; }
    CWString GetOKText() const;
    // Every album of the page has been looked up.
    bool IsPageLookedUp() const { return m_nLookedUp >= m_nPageEnd; }
    CGetCoverArtWorker& GetWorker() const { return *m_spWorker; }
    CCoverArtListCtrl& GetAlbumList() const { return *m_spAlbums; }
    CCoverArtListCtrl& GetCandidateList() const { return *m_spCandidates; }
    HWND GetReportButton() const { return m_reportButton.GetHwnd(); }
    HWND GetChoiceBox() const { return m_hChoice; }
    HWND GetProgressBar() const { return m_hProgress; }
    // The results of the album at an index of the whole list; null before its lookup.
    CCoverArtResults* GetAlbumResults(int nAlbum) const;
    // The album row selected; -1 without one.
    int GetSelectedAlbum() const;
    void SelectAlbum(int nAlbum);
    // The album row's status: searching, the chosen picture, none, or why it was not looked up.
    CWString AlbumText(int nAlbum) const;

    // Called when the window is destroyed.
    std::function<void()> onClosed;

protected:
    void OnDestroy() override;
    void OnSelChangeCommand(UINT nId) override;

private:
    class CLookupThread;

    CWString CandidateText(int nCandidate) const;
    void FillCandidates();
    void RefreshRows();
    void StopLookup();
    void EnableButtons(bool bEnable);

    CMediaInfoArray m_files;
    CMediaInfoArray m_albums;
    VXWndPtr<CCoverArtListCtrl> m_spAlbums;
    VXWndPtr<CCoverArtListCtrl> m_spCandidates;
    VXWndRef m_reportButton;
    HWND m_hProgress = nullptr;
    HWND m_hChoice = nullptr;
    std::unique_ptr<CGetCoverArtWorker> m_spWorker;
    std::unique_ptr<CLookupThread> m_spLookup;
    int m_nPageStart = 0;
    int m_nPageEnd = 0;
    // Albums looked up so far (their records exist).
    int m_nLookedUp = 0;
};

// The cover-art commands know the chooser by this name.
using CCoverArtChooserWnd = CCoverArtDlg;

// Owns a chooser for the tools core's list of modeless windows; the closing window removes it.
class CCoverArtWindow final : public IModelessWindow {
public:
    explicit CCoverArtWindow(const CMediaInfoArray& files);
    ~CCoverArtWindow() override;
    CCoverArtDlg& GetDialog() const { return *m_spDialog; }

    // Opens a chooser and registers it as "Get Cover Art"; the window, or null.
    static CCoverArtWindow* Open(const CMediaInfoArray& files, const VXWndRef& refOwner);

private:
    VXWndPtr<CCoverArtDlg> m_spDialog;
};
