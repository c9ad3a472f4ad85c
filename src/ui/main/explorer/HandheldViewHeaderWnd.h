#pragma once
// CHandheldViewHeaderWnd: the header above a portable device's view. It names the device,
// states its capacity and its last synchronisation, and offers the device's actions: "Sync
// Now", "Transfer" or "Cancel Sync", "Recheck Sync", "Options" and "Eject". Every fact comes
// from the device on each update; the header keeps none.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/main/headers/ViewHeaderWnd.h"

class CSkinButtonItem;
class IDeviceJobs;
class IHandheldDevices;

inline constexpr int kHandheldHeaderOptions = 23018;
inline constexpr int kHandheldUploadTransfer = 0x20000;
inline constexpr int kHandheldUploadSync = 0x30000;

// What the header shows for the device (null device: "Device not found").
struct SHandheldHeaderState {
    CWString strTitle;
    CWString strText;
    CWString strDescription;
    bool bDescriptionReadOnly = false;
    // Empty: no action button; else "Sync Now", "Transfer" or "Cancel Sync".
    CWString strAction;
    bool bRecheck = false;
    bool bOptions = false;
    bool bEject = false;
};
SHandheldHeaderState MakeHandheldHeaderState(IDeviceJobs* pDevice, IHandheldDevices* pFiles, const CWString& strKey);
// The upload parameter of the action: transfer or sync, and the device's identifier word.
intptr_t HandheldUploadParam(IDeviceJobs& device, const CWString& strKey, int nIdentifier);

class CHandheldViewHeaderWnd final : public CViewHeaderWnd {
public:
    CHandheldViewHeaderWnd();

    const char* GetTypeName() const override { return "CHandheldViewHeaderWnd"; }
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    int UsesViewImage() override { return 0; }
    // The device's own picture, else the header's.
    CWString GetDefaultImage() override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    const SHandheldHeaderState& GetState() const { return m_state; }

private:
    void RemoveButtons();
    CWString GetDeviceKey() const;

    SHandheldHeaderState m_state;
    CSkinButtonItem* m_pAction = nullptr;
    CSkinButtonItem* m_pRecheck = nullptr;
    CSkinButtonItem* m_pOptions = nullptr;
    CSkinButtonItem* m_pEject = nullptr;
};
