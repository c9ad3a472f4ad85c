#pragma once
// "Edit Channel List": every channel with a check box for its favourite flag, the selected
// channel's name, remote-control number and XMLTV identifier (stored when another channel is
// chosen and on OK) and its tuning details; channels are added ("Add Channel") and deleted
// here. "Add Channel": one channel from a tuner type and the numbers that type needs, each
// checked before the record is written.
// Rulings:
// - The type a channel record keeps is the untranslated name of the chosen type.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/kit/FrameDlg.h"

class CMediaFile;
class CTVChannelListCtrl;

class CTVEditChannelListDlg : public VXFrameDlg {
public:
    CTVEditChannelListDlg();
    ~CTVEditChannelListDlg() override;
    const char* GetTypeName() const override { return "CTVEditChannelListDlg"; }
    CWString GetTitle() override;

    // The list's first selected channel (or none) becomes the current one.
    void OnSelectionChanged(CMediaFile* pChannel);
    void SaveEdits();
    void ShowDetails();
    void OnAddChannel();
    void OnDeleteChannel();
    void OnDeleteAllChannels();
    void OnOK() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CTVChannelListCtrl& GetChannelList() { return *m_spChannels; }
    int GetCurrentKey() const { return m_nCurrentKey; }

private:
    CMediaFile* GetCurrent() const;

    VXWndPtr<CTVChannelListCtrl> m_spChannels;
    int m_nCurrentKey = -1;
};

class CTVAddChannelDlg : public VXFrameDlg {
public:
    // The type (ETunerInputType) the combo box starts with.
    explicit CTVAddChannelDlg(int nInitialType);
    const char* GetTypeName() const override { return "CTVAddChannelDlg"; }
    CWString GetTitle() override;

    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    // Shows the rows the combo's type needs.
    void ArrangeRows();
    // Writes the channel when every number holds; false (with a message) otherwise.
    bool AddChannel();
    void OnOK() override;

private:
    int m_nInitialType;
};

// Shows "Edit Channel List" over the owner.
void ShowTVChannelListDialog(const VXWndRef& refOwner);
