#pragma once
// CConvertFilesDlg ("Convert Files", template 248): converts the listed audio files one after
// another on the UI thread into the current encoder's format, writes the library's tags into
// each new file, can place the new files in the location folder, point the records at them and
// send the sources to the trash, and ends with a report. One posted message per file; the
// conversion pumps messages, so the dialog may be closed during it: the running conversion
// holds it only by a weak handle and touches nothing of it once it is gone.
// "Delete Original": the source goes to the trash only when the new file is complete, and the
// new file takes the source's name only after the trash took the source and the name is free.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "platform/afx/Dialog.h"
#include "tools/convert/AudioConverter.h"

inline constexpr UINT kConvertFilesDlgId = 248;
inline constexpr int kConvertOptionsId = 4;
inline constexpr int kConvertHelpId = 1210;
inline constexpr int kConvertChangeId = 1122;
inline constexpr int kConvertProgressId = 1207;
inline constexpr int kConvertEncoderTextId = 1208;
inline constexpr int kConvertListId = 1212;

// Status codes of an entry.
enum EConvertStatus : int {
    eConvertWaiting = 0,
    eConvertNotNeeded = 1,
    eConvertConverting = 2,
    eConvertFailed = 3,
    eConvertComplete = 4,
    eConvertNotFound = 5,
    eConvertUnsupported = 6,
    eConvertStopped = 7,
};

// The conversion options, read fresh for every file.
struct SConvertOptions {
    bool bMoveFiles = false;
    CWString strLocation;
    bool bCreateSubdirectories = false;
    bool bUpdateLibrary = true;
    bool bDeleteOriginal = false;
    bool bSkipDuplicates = false;
    static SConvertOptions Load();
    bool Save() const;
    // The location folder for the file, with a trailing "/": album artist (or artist) and album
    // folders inside it with subdirectories on, each tag value one safe name ("/" and "\" in
    // it replaced, "." and ".." adding no level). Empty without a location.
    CWString GetFolder(const CWString& strArtist, const CWString& strAlbum, const CWString& strAlbumArtist) const;
};

struct SConvertEntry {
    int nKey = -1;
    CWString strSource;
    CWString strFileType;
    CWString strArtist;
    CWString strAlbum;
    CWString strAlbumArtist;
    CWString strName;
    CWString strOutput;
    int nStatus = eConvertWaiting;
    CWString strError;
    int64_t nSize = -1;
    bool bIsWav = false;
    bool bSourceNamePending = false;
};

class CConvertFilesDlg final : public CDialog, public CHVModelessTool {
public:
    CConvertFilesDlg();
    ~CConvertFilesDlg() override;

    // Adds an entry for the record (status 5 when its file cannot be opened).
    void AddFile(CMediaFile* pRecord);
    void ClearFiles() { m_aEntries.clear(); }
    const std::vector<SConvertEntry>& GetEntries() const { return m_aEntries; }
    // The modeless window, centred on the main window; false when it could not be made.
    bool CreateModeless(CWnd* pParent);
    // Tests: the message shown at the end instead of the message box.
    void SetReportSink(std::function<void(const CWString&)> fnSink) { m_fnReport = std::move(fnSink); }

    HWND GetSafeHwnd() const override { return m_hWnd; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override { OnStart(); }
    void OnCancel() override { OnStop(); }

    void OnStart();
    void OnStop();
    // The converter's callback (context: the running conversion's weak handle).
    static int ConvertProgress(int nKind, int nPercent, void* pContext);
    static CWString GetStatusText(int nStatus);

protected:
    void PostNcDestroy() override;

private:
    void CheckEntries();
    void UpdateStatusColumn();
    void ShowEncoderName();
    void ProcessNextFile();
    void PostProcess();
    void FinishRun();
    void PostNextFile();

    std::vector<SConvertEntry> m_aEntries;
    CConversionEncoders m_encoders{kFileConversionSection, kDefaultConversionEncoder};
    int m_nCurrent = -1;
    bool m_bStopped = false;
    bool m_bEncoderWritesWav = false;
    bool m_bDeleting = false;
    uint64_t m_nStartTick = 0;
    // Alive as long as the dialog: a conversion in progress keeps a weak reference.
    std::shared_ptr<CConvertFilesDlg*> m_spAlive;
    std::function<void(const CWString&)> m_fnReport;
};

// Start-up: Tools > Convert Format opens the tools core's instance on the selection.
void InstallConvertFilesTool();
