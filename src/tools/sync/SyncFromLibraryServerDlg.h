#pragma once
// CSyncFromLibraryServerDlg ("Library Sync", template 730): the other library's address (with
// a search for a library server on the local network), and an option list: merge files and
// playlists, each media type's location rule with its box, and the audio conversion (mode,
// encoder and its settings). OK refuses an address that does not start with "d01o://" (exactly)
// and a choice of no media type, then saves the settings and fills the options.
// The rows live in the kit's property list; the row model (SSyncOptionRows) fills and reads
// them, so it works on a list without a window too.
// Thread: the UI thread.

#include <memory>

#include "disc/encode/EncoderPlugin.h"
#include "platform/afx/Dialog.h"
#include "tools/sync/LibrarySyncOptions.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/WndRef.h"

class VXPropertyList;

inline constexpr UINT kSyncFromLibraryServerDlgId = 730;
inline constexpr int kSyncAddressId = 2088;
inline constexpr int kSyncSearchId = 2089;
inline constexpr int kSyncOptionListId = 1876;

// The option list's rows over the options and the encoder manager.
class CSyncOptionRows {
public:
    CSyncOptionRows(SLibrarySyncOptions& options, CEncoderManager& encoders) : m_options(options), m_encoders(encoders)
    {
    }
    // Headings first, then the rows in their order; the encoder row selects the current one.
    void Fill(VXPropertyList& rows);
    // Each location row shows "Audio: " and its location while on, else the disabled text;
    // with bReadBack the rows' boxes and texts are taken first (the disabled text is never a
    // location).
    void UpdateLocationRows(VXPropertyList& rows, bool bReadBack);
    // The conversion, encoder and merge rows into the options (an encoder index out of range
    // is not taken).
    void ReadChoices(VXPropertyList& rows);
    // A command row was pressed; true when it was one of ours.
    bool OnCommand(VXPropertyList& rows, const CWString& strPath);
    static CWString LocationRowPath(int nType);

private:
    SLibrarySyncOptions& m_options;
    CEncoderManager& m_encoders;
};

class CSyncFromLibraryServerDlg final : public CDialog {
public:
    CSyncFromLibraryServerDlg(SLibrarySyncOptions& options, CWnd* pParentWnd = nullptr);
    ~CSyncFromLibraryServerDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    VXPropertyList& GetRows() { return *m_spRows; }

private:
    void OnSearch();

    SLibrarySyncOptions& m_options;
    CEncoderManager m_encoders;
    VXWndPtr<VXPropertyList> m_spRows;
    CSyncOptionRows m_rowModel;
};

// Runs the dialog over the owner; true on OK with the options filled in.
bool RunSyncFromLibraryServerDialog(HWND hOwner, SLibrarySyncOptions& options);
