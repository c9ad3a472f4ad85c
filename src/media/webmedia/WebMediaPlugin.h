#pragma once
// The web-media site handlers. CWebMediaPlugin: a site in the web media view's list (name,
// home page, media kind, enabled flag kept in the settings) that may recognise a link or page
// met in the embedded browser and turn it into media. CWebMediaSite: the three built-in start
// pages and the user's own sites, which take radio stream links. CWebMediaPluginList: the
// start pages, the built-in site handlers and the user's sites, in that order; it asks them
// about every link before the browser navigates.
// What a handler found goes to the media ends (IWebMediaEnds): the program's own ends
// (WebMediaEnds.h), a fake in tests.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"

class CMediaInfoArray;
class CWebMediaPlugin;

inline constexpr int kWebMediaAudio = 0;
inline constexpr int kWebMediaImage = 1;
inline constexpr int kWebMediaVideo = 2;

// Media-end actions (the link choices).
inline constexpr int kWebMediaAsk = -1;
inline constexpr int kWebMediaShowPage = 0;
inline constexpr int kWebMediaCoverArt = 1;
inline constexpr int kWebMediaPlay = 2;
inline constexpr int kWebMediaAddLink = 3;
inline constexpr int kWebMediaDownload = 4;

class IWebMediaEnds {
public:
    virtual ~IWebMediaEnds() = default;
    // The media end: 0 when the browser goes on as usual, 1 otherwise.
    virtual int AddWebMediaToLibrary(int nAction, const CWString& strMediaUrl, const CWString& strName,
                                     const CWString& strMediaType, const CWString& strFileType,
                                     const CMediaInfoArray* pFiles) = 0;
    // The stream-link end: true when the link was taken.
    virtual bool HandleStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink,
                                  const CWString& strCaption, bool bForce) = 0;
    virtual void CopyTextToClipboard(const CWString& strText) = 0;
    // The document of the embedded browser on screen; empty when the active view shows none.
    virtual CWString GetBrowserDocumentHtml() = 0;
};

class CWebMediaPlugin {
public:
    CWebMediaPlugin(const CWString& strName, const CWString& strHomePage, int nKind, int nDefaultEnabled);
    virtual ~CWebMediaPlugin();
    CWebMediaPlugin(const CWebMediaPlugin&) = delete;
    CWebMediaPlugin& operator=(const CWebMediaPlugin&) = delete;

    virtual CWString GetName() const { return m_strName; }
    virtual CWString GetHomePage() const { return m_strHomePage; }
    virtual CWString GetLastLink() const { return m_strLastLink; }
    virtual int IsEnabled() const { return m_nEnabled; }
    virtual void SetEnabled(int nEnabled) { m_nEnabled = nEnabled; }
    virtual int GetMediaKind() const { return m_nKind; }
    virtual void SetMediaKind(int nKind) { m_nKind = nKind; }
    // True when the link was turned into media; strTarget may name an address to open instead.
    virtual bool HandleLink(const CWString& strLink, CWString& strTarget, const CMediaInfoArray* pContext);
    // 0 not handled (base); a site's 1 handled, 2 not handled.
    virtual int HandleContent(const CWString& strUrl);
    virtual bool HandlePage(const CWString& strPageUrl, const CWString& strPageText);
    virtual void SetProperties(const CWString& strName, const CWString& strHomePage, int nKind);
    virtual bool TakesLinks() const { return true; }

    void SetLastLink(const CWString& strLink) { m_strLastLink = strLink; }
    void SetEnds(IWebMediaEnds* pEnds) { m_pEnds = pEnds; }
    IWebMediaEnds* GetEnds() const { return m_pEnds; }

protected:
    CWString m_strName;
    CWString m_strHomePage;
    int m_nKind;
    CWString m_strLastLink;
    int m_nEnabled;
    IWebMediaEnds* m_pEnds = nullptr;
};

class CWebMediaSite : public CWebMediaPlugin {
public:
    // An empty name makes a built-in start page.
    CWebMediaSite(int nKind, const CWString& strName, const CWString& strHomePage, bool bTemporary,
                  int nDefaultEnabled = 1);
    ~CWebMediaSite() override;

    int IsEnabled() const override { return m_bBuiltIn ? 1 : m_nEnabled; }
    void SetEnabled(int nEnabled) override;
    void SetMediaKind(int nKind) override;
    // The generic radio handling.
    bool HandleLink(const CWString& strLink, CWString& strTarget, const CMediaInfoArray* pContext) override;
    int HandleContent(const CWString&) override { return 2; }
    void SetProperties(const CWString& strName, const CWString& strHomePage, int nKind) override;

    bool IsBuiltIn() const { return m_bBuiltIn; }
    bool IsTemporary() const { return m_bTemporary; }

private:
    bool m_bBuiltIn;
    bool m_bTemporary;
};

class CWebMediaPluginList : public CHVTool {
public:
    // pEnds: where found media go (not owned; outlives the list).
    explicit CWebMediaPluginList(IWebMediaEnds* pEnds);
    ~CWebMediaPluginList() override;

    int GetCount() const { return static_cast<int>(m_aspPlugins.size()); }
    CWebMediaPlugin* GetAt(int nIndex) const;
    int GetBuiltInCount() const { return m_nBuiltIn; }
    const std::vector<CWString>& GetUserNames() const { return m_astrUserNames; }
    CWebMediaPlugin* FindByName(const CWString& strName) const;
    // True when a handler took the link.
    bool HandleLink(const CWString& strLink, CWString& strTarget, const CMediaInfoArray* pContext);

    // The user's sites: added at the end, renamed, removed (their settings stay behind).
    CWebMediaSite* AddUserSite(const CWString& strName, const CWString& strHomePage, int nKind);
    bool RemoveUserSite(const CWString& strName);
    bool RenameUserSite(const CWString& strOldName, const CWString& strNewName);

private:
    std::vector<std::unique_ptr<CWebMediaPlugin>> m_aspPlugins;
    int m_nBuiltIn = 0;
    std::vector<CWString> m_astrUserNames;
    IWebMediaEnds* m_pEnds;
};

// The tools core's web-media slot knows it by this name.
using CWebMediaPlugins = CWebMediaPluginList;

inline constexpr char16_t kWebMediaPluginEnabledSetting[] = u"Web Media - Plugin Enabled - ";
inline constexpr char16_t kWebMediaPluginNamesSetting[] = u"Web Media - Plugin Names";
inline constexpr char16_t kWebMediaUrlSetting[] = u"Web Media - URL - ";
inline constexpr char16_t kWebMediaModeSetting[] = u"Web Media - MediaMode - ";
inline constexpr char16_t kWebMediaDownloadPathSetting[] = u"Web Media - Download Path";
