#pragma once
// The secure-rip report: per track, every stretch of the disc the CD copy engine had to read
// again or could not read in secure mode. The rip task fills one report; the rip queue merges
// those of a disc, writes them as the log "VXSecureRip.log" and shows them in the dialog
// "Secure Rip Report": a tree of discs, tracks and stretches with Save Log, Play Section (the
// stretch heard in the current zone for six seconds) and Delete Track.
// Thread: the UI thread.

#include <ctime>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"
#include "platform/controls/TreeView.h"
#include "ui/framework/lists/ExtendedTreeCtrl.h"

struct CSecureRipEvent {
    int nType = 0; // 0 track start, 1 re-read, 2 unreliable, 3 skipped, 4 hard errors, 5 cancelled
    int nRereads = 0;
    int nSkipped = 0;
    int nStartSector = 0;
    int nSectorCount = 0;
    CWString strFurther;
    CWString strDrive; // the drive's device ("/dev/sr0"): there are no drive letters here
    CWString strDiscTitle;
    CWString strTrackName;
    CWString strFileName;
    int nTrack = -1;
    int nTrackSeconds = 0;
    int nGroup = -1;
    int nFurther = 0;
};

inline constexpr char16_t kSecureRipLogName[] = u"VXSecureRip.log";

// CD audio: bytes of a sector and of a second (75 sectors).
inline constexpr int kSecureRipSectorBytes = 2352;
inline constexpr int kSecureRipSecondBytes = 176400;

inline constexpr UINT kSecureRipReportDlgId = 575;
inline constexpr int kSecureRipTreeId = 1710;
inline constexpr int kSecureRipSaveLogId = 1711;
inline constexpr int kSecureRipPlaySectionId = 1713;
inline constexpr int kSecureRipDeleteTrackId = 1715;

class CSecureRipReportDlg : public CDialog {
public:
    explicit CSecureRipReportDlg(CWnd* pParentWnd = nullptr);
    ~CSecureRipReportDlg() override;

    void Reset();
    void StartTrack(const CWString& strDrive, const CWString& strDiscTitle, int nTrack, const CWString& strTrackName,
                    const CWString& strFileName, int nSeconds);
    // The engine's report for the current track; dropped while no track is current.
    void AddEvent(int nType, int nRereads, int nSkipped, int nStartSector, int nSectorCount);
    void AddHardErrorEvent() { AddClosingEvent(4); }
    void AddCancelEvent() { AddClosingEvent(5); }
    void AppendEvents(const CSecureRipReportDlg& other);
    bool HasReportableEvents() const;
    bool HasEvents() const { return !m_aEvents.empty(); }
    // 1 written, 0 when the file cannot be created.
    int WriteLog(const CWString& strPath);
    // The log's text (CR LF line ends) as of the time given.
    std::string FormatLog(std::time_t nNow);

    const std::vector<CSecureRipEvent>& GetEvents() const { return m_aEvents; }

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    void SaveLog();
    // The selected stretch from 3 s before its start, for six seconds.
    void PlaySection();
    void DeleteTrack();

private:
    enum EItemKind { eItemDisc, eItemTrack, eItemEvent };
    void FillTree();
    LRESULT TreeMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HTREEITEM InsertItem(HTREEITEM hParent, const CWString& strText, size_t nEvent, EItemKind eKind);
    // The selected item's event and kind; false without a selection.
    bool GetSelection(size_t& nEvent, EItemKind& eKind) const;
    void UpdateButtons();
    bool TrackHasEnded(const CSecureRipEvent& event) const;
    void SetZoneMute(bool bMute);
    void StopZone();

    void AddClosingEvent(int nType);
    void AssignDiscGroups();
    CWString TrackSummary(int nGroup, int nTrack) const;
    static CWString EventLine(const CSecureRipEvent& event);

    CTreeCtrlEx m_tree;
    CWString m_strDrive;
    CWString m_strDiscTitle;
    CWString m_strTrackName;
    CWString m_strFileName;
    int m_nTrack = -1;
    int m_nTrackSeconds = -1;
    std::vector<CSecureRipEvent> m_aEvents;
    std::vector<CWString> m_astrDeletedTracks;
    // While a stretch plays: the zone's "Seek Mode" to restore (-1 none).
    int m_nSavedSeekMode = -1;
};

// Local time as "%H:%M:%S  %A, %B %d, %Y"; empty on failure.
CWString FormatSecureRipDate(std::time_t nTime);
// The disc's line in the report: "album - artist"; an empty album reads "Unknown Album" (as the
// album's folder does), and without an artist the album stands alone.
CWString SecureRipDiscTitle(const CWString& strAlbum, const CWString& strArtist);
