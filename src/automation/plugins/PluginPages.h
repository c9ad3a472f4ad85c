#pragma once
// The Plug-in Manager's information pages, child dialogs to the right of its tree: the
// interface page (what the entry says, its mode, Show and Hide switch the plug-in on and off),
// the remote-control page (Start, Stop and Configure through the remote-control host; the
// plug-in last started here is "Active Plugin" of "Plugins\RemoteControl", which the tree marks),
// the input and DSP pages (what the entry and the plug-in say; the plug-in's own About and
// Configure, run by the helper program so a crashing plug-in only shows a message), and the
// handheld, output, display, encoder and Divanta pages (what the entry says; Go, or the
// encoder's link, opens the maker's web page), and the store page (Show and Hide list the store
// in the navigation tree or not). Each is given its plug-in's name before its window exists.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kPluginHandheldPageId = 7013;
inline constexpr UINT kPluginOutputPageId = 7068;
inline constexpr UINT kPluginDisplayPageId = 7016;
inline constexpr UINT kPluginEncoderPageId = 7020;
inline constexpr UINT kPluginDivantaPageId = 7104;
inline constexpr UINT kPluginInterfacePageId = 7062;
inline constexpr UINT kPluginRemotePageId = 7043;
inline constexpr UINT kPluginInputPageId = 7014;
inline constexpr UINT kPluginDspPageId = 7015;
inline constexpr UINT kPluginStorePageId = 7107;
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
inline constexpr int kPageFormatLinkId = 1707;
inline constexpr int kPageStoreShowId = 1951;
inline constexpr int kPageStoreHideId = 1952;
// The interface versions the handheld and Divanta entries carry.
inline constexpr int kHandheldPluginVersion = 7;
inline constexpr int kDivantaPluginVersion = 26;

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

class CPluginsHandheldDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginHandheldPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
};

// Output plug-ins register in the user's settings only, with no interface version.
class CPluginsOutputDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginOutputPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
};

// Display plug-ins register as output plug-ins do.
class CPluginsDisplayDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginDisplayPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
};

// The page also makes the encoder once and lets it go, so that a registration whose module
// cannot make it says so.
class CPluginsEncoderDlg final : public CPluginPage {
public:
    CPluginsEncoderDlg();
    ~CPluginsEncoderDlg() override;
    bool CreatePage(CWnd* pParent) override { return Create(kPluginEncoderPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;

private:
    std::unique_ptr<class CHyperLink> m_spLink;
};

class CPluginsDivantaDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginDivantaPageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
};

// A store's page: its name is the plug-in name.
class CPluginsStoreDlg final : public CPluginPage {
public:
    bool CreatePage(CWnd* pParent) override { return Create(kPluginStorePageId, pParent) != FALSE; }
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void UpdateButtons();
};
