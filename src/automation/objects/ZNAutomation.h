#pragma once
// CZNAutomation: the automation root. Other programs (through the automation server's
// socket) and in-process components get one; its members hand out the sub-objects. It turns
// the command bus's notifications into "ZNEvent" events for its sinks, keeps the live and
// class-factory counts, and a root made by the class factory that goes last while the program
// is hidden ends the program (command 20007).
// Thread: the UI thread.

#include <atomic>

#include "app/core/Router.h"
#include "automation/objects/CmdTargetPlus.h"

// Identity of the root.
inline constexpr CLSID CLSID_ZNAutomation = {
    0x609111B0, 0xB757, 0x4EA6, {0xBB, 0x52, 0x54, 0xAA, 0x09, 0x80, 0x01, 0xEA}};
inline constexpr char16_t kAutomationProgId[] = u"Orvelle Application";
inline constexpr GUID LIBID_ZNAutomation = {
    0x53F05394, 0xE545, 0x418F, {0xA3, 0x1B, 0x66, 0x89, 0xC4, 0x95, 0xCB, 0x1E}};
inline constexpr IID IID_IZNAutomation = {0xBF9EA151, 0xB5FE, 0x4A06, {0xA6, 0xB3, 0x36, 0x87, 0xD6, 0x60, 0x90, 0x37}};
inline constexpr IID DIID_IZNAutomationEvents = {
    0x07104430, 0x41B6, 0x41D8, {0xA8, 0xFD, 0x09, 0x53, 0xB4, 0x3D, 0x89, 0x44}};
inline constexpr IID IID_IZNServicesAutomation = {
    0xD0827628, 0x5D14, 0x41C7, {0xAB, 0x1D, 0x93, 0x9D, 0xB1, 0xA1, 0xF9, 0x26}};

inline constexpr int kExitCommand = 20007;
inline constexpr int kRestoreMainWindowCommand = 30004;
inline constexpr DISPID kZNEventDispId = 1;

// The event a command-bus notification fires; false when it fires none.
struct SAutomationEvent {
    CWString strName;
    int nParam = 0;
};
bool MapNotificationToEvent(int nCode, intptr_t nParam, SAutomationEvent& event);

class CZNAutomation final : public CCmdTargetPlus, public CHVCommandListener {
public:
    CZNAutomation(bool bCreatedByFactory, bool bRegister);
    ~CZNAutomation() override;

    GUID GetClassID() const override { return CLSID_ZNAutomation; }
    LRESULT OnHVCommand(int nCode, intptr_t nParam) override { return OnNotification(nCode, nParam); }
    GUID GetCallbackId() const override { return m_guid; }
    // Fires the event of a notification; 0, so the notification goes on to other listeners.
    LRESULT OnNotification(int nCode, intptr_t nParam);

    // Live roots, and those the class factory made.
    static int GetRootCount();
    static int GetFactoryRootCount();

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetPlayback(CDispatchCall& call);
    HRESULT Search(CDispatchCall& call);
    HRESULT GetCurPlaylist(CDispatchCall& call);
    HRESULT GetPlaylists(CDispatchCall& call);
    HRESULT GetViewScheme(CDispatchCall& call);
    HRESULT GetZNMixer(CDispatchCall& call);
    HRESULT GetVersion(CDispatchCall& call);
    HRESULT GetFile(CDispatchCall& call);
    HRESULT EnableSkinning(CDispatchCall& call);
    HRESULT SkinWindow(CDispatchCall& call);
    HRESULT GetInternet(CDispatchCall& call);
    HRESULT GetSkinInfo(CDispatchCall& call);
    HRESULT GetIVersion(CDispatchCall& call);
    HRESULT PutIVersion(CDispatchCall& call);
    HRESULT GetViewItem(CDispatchCall& call);
    HRESULT GetWindowHandle(CDispatchCall& call);
    HRESULT GetFileByKey(CDispatchCall& call);
    HRESULT ShowProgram(CDispatchCall& call);
    HRESULT ImportFile(CDispatchCall& call);
    HRESULT SetGlobalFocusedWindow(CDispatchCall& call);
    HRESULT GetFields(CDispatchCall& call);
    HRESULT GetZones(CDispatchCall& call);
    HRESULT CreateFiles(CDispatchCall& call);
    HRESULT GetTask(CDispatchCall& call);
    HRESULT GetServices(CDispatchCall& call);
    HRESULT ReportEvent(CDispatchCall& call);
    HRESULT GetPlaylistByID(CDispatchCall& call);
    HRESULT RegisterWindowWithRouter(CDispatchCall& call);
    HRESULT GetCDDVD(CDispatchCall& call);
    HRESULT ProperlyMarshaled(CDispatchCall& call);
    HRESULT SetGlobalSelectedFiles(CDispatchCall& call);
    HRESULT SkinThread(CDispatchCall& call);
    HRESULT GetViewItemEscaped(CDispatchCall& call);
    HRESULT GetLibrary(CDispatchCall& call);
    HRESULT CreateInterface(CDispatchCall& call);
    HRESULT ImportFileBackground(CDispatchCall& call);

    HRESULT ViewItemOf(CDispatchCall& call, bool bEscaped);

    GUID m_guid;
    LONG m_nIVersion = 2;
    DWORD m_nCookie = 0;
    const bool m_bCreatedByFactory;
    const bool m_bRegister;
};

// CZNServicesAutomation: an automation object with no members.
class CZNServicesAutomation final : public CCmdTarget {
public:
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;
};
