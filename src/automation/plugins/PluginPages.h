#pragma once
// The Plug-in Manager's information pages, child dialogs to the right of its tree: the
// interface page (what the entry says, its mode, Show and Hide switch the plug-in on and off),
// the remote-control page (Start, Stop and Configure through the remote-control host; the
// plug-in last started here is "Active Plugin" of "Plugins\RemoteControl", which the tree marks),
// the input and DSP pages (what the entry and the plug-in say; the plug-in's own About and
// Configure, run by the helper program so a crashing plug-in only shows a message) and the page
// of handheld, output, display, encoder and Divanta plug-ins (what the entry says,
// Go opens the maker's web page). Each is given its plug-in's name before its window exists.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kPluginInformationPageId = 7013;
inline constexpr UINT kPluginInterfacePageId = 7062;
inline constexpr UINT kPluginRemotePageId = 7043;
inline constexpr UINT kPluginInputPageId = 7014;
inline constexpr UINT kPluginDspPageId = 7015;
inline constexpr int kPageFileTypesId = 1127;
inline constexpr int kPageDescriptionId = 1126;
inline constexpr int kPagePathId = 1065;
inline constexpr int kPageAboutId = 1278;
inline constexpr int kPageConfigureId = 1277;
inline constexpr int kPageNameId = 1008;
inline constexpr int kPageVersionId = 1216;
inline constexpr int kPageCopyrightId = 1056;
inline constexpr int kPageCompanyId = 1264;
inline constexpr int kPageUrlId = 1009;
inline constexpr int kPageGoId = 1122;
inline constexpr int kPageModeId = 1144;
inline constexpr int kPageShowId = 3;
inline constexpr int kPageHideId = 1633;

// A web address as the pages open it: one with an http or https scheme stays as written,
// anything else gets "http://" before it.
CWString MakePluginWebAddress(const CWString& strUrl);

class CPluginPage : public CDialog {
public:
    void SetPluginName(const CWString& strName) { m_strName = strName; }
    const CWString& GetPluginName() const { return m_strName; }
    // The page's window inside the manager; false when it could not be made.
    virtual bool CreatePage(CWnd* pParent) = 0;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    // Enter and Escape inside a page close the whole manager, as its Exit does.
    void OnOK() override;
    void OnCancel() override;

protected:
    // Fills the fields from the entry's values; enables Go for a URL.
    void FillFields(const class CSettingsKey& key);
    void OnGo();

    CWString m_strName;
    CWString m_strUrl;
};

class CPluginsInterfaceDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginInterfacePageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void UpdateButtons();
};

class CPluginsRemoteDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginRemotePageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void UpdateButtons();
    void OnStart();
    void OnStop();

    int m_nConfigurable = 0;
};

class CPluginsInputDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginInputPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void RunDialog(const char16_t* pszAction, const char16_t* pszNoDialog);

    CWString m_strPath;
    int m_nKind = -1;
};

class CPluginsDSPDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginDspPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    CWString m_strPath;
    bool m_bClassicConfig = false;
};

// The family page of one category key and interface version (0: no version test, the user's
// key only).
class CPluginsInformationDlg final : public CPluginPage {
public:
    CPluginsInformationDlg(const CWString& strCategoryKey, int nVersion)
        : m_strKey(strCategoryKey), m_nVersion(nVersion)
    {
    }
    bool CreatePage(CWnd* pParent) override { return Create(kPluginInformationPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;

private:
    CWString m_strKey;
    int m_nVersion;
};
