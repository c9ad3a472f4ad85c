#pragma once
// CZoneManagerDlg ("Zone Manager"): the playback zones in a list, the current one marked
// " (active)"; add, delete, activate, rename, time, configure and synchronise zones. Every
// change goes straight to the player core and its zones, so there is nothing to apply.
// Messages and questions go through the zone services (ShowMessage, AskQuestion), so tests
// answer them. The synchronisation menu is a kit menu of the user interface, shown through
// SetZoneSyncMenuHandler; this layer builds its entries.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

class CHVPlayerCore;

inline constexpr UINT kZoneManagerDlgId = 622;
inline constexpr int kZoneManagerListId = 1751;
inline constexpr int kZoneManagerAddId = 1755;
inline constexpr int kZoneManagerDeleteId = 1756;
inline constexpr int kZoneManagerActivateId = 1757;
inline constexpr int kZoneManagerConfigureId = 1758;
inline constexpr int kZoneManagerSynchronizeId = 1759;
inline constexpr int kZoneManagerNameId = 1656;
inline constexpr int kZoneManagerTimingId = 1657;

// One entry of the synchronisation menu: a command copying zone nSource to nTarget (-1: every
// other zone), a separator, or a disabled note.
struct SZoneSyncEntry {
    CWString strText;
    int nSource = -1;
    int nTarget = -1;
    bool bSeparator = false;
    bool bEnabled = true;
};

// The section for the current zone: "From <zone>" for every other zone, a separator, "To All
// Other Zones" and "To <zone>"; with one zone only the disabled "requires at least two zones".
std::vector<SZoneSyncEntry> BuildZoneSyncEntries(const CHVPlayerCore& core);

// Shows the entries as a menu at the button's screen rectangle: the chosen entry's index, or
// -1. Default: no menu (-1).
using CZoneSyncMenuHandler =
    std::function<int(HWND hButton, const RECT& rcScreen, const std::vector<SZoneSyncEntry>& aEntries)>;
CZoneSyncMenuHandler SetZoneSyncMenuHandler(CZoneSyncMenuHandler fnHandler);

class CZoneManagerDlg : public CDialog {
public:
    explicit CZoneManagerDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The selected row (the zone index), -1 for none.
    int GetSelectedZone() const;

private:
    // nSelect -1: no selection.
    void FillList(int nSelect);
    void RefreshFields();
    CWString GetRowText(int nZone) const;
    // The selected zone, or -1 after the selection message.
    int TakeSelectedZone();
    void OnAdd();
    void OnDelete();
    void OnActivate();
    void OnConfigure();
    void OnSynchronize();
    void OnNameChange();
    void OnTimingChange();

    bool m_bUpdatingName = false;
};
