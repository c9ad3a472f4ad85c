#pragma once
// The places that show one web page under the link-files header: FindCD (kind 10) and the
// artist-information page (kind 11), whose addresses carry the playing track, a link to a web
// page (kind 13, its "URL" property) and Drives and Devices (kind 22, its data page).
// Ruling: the query FindCD and the artist page send is built from field values that may hold
// "&", "=" or any character: each value is percent-encoded (as UTF-8) before the query is
// put together, and the query is encoded again as the "command" value, so a value never
// splits the query and no character loses its high byte.
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

class CMediaFile;

inline constexpr char16_t kViewInfoUrl[] = u"URL";

class CHVFindCDViewInfo : public CHVViewInfo {
public:
    CHVFindCDViewInfo() : CHVViewInfo(eViewKindFindCD) {}
    // Product text 18.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"FindCD"; }
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    int GetStyleFlag() const override { return 0; }
    int SupportsSearchBox() const override { return 0; }
    // Product string 1, "&command=" and the encoded query of the playing track (none: empty).
    static CWString GetFindCDUrl();
};

class CHVArtistInfoViewInfo : public CHVViewInfo {
public:
    CHVArtistInfoViewInfo() : CHVViewInfo(eViewKindArtistInfo) {}
    // Product text 17.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"ArtistInfo"; }
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    int SupportsSearchBox() const override { return 0; }
    // Product string 2, with "&command=" and the query while a track plays.
    static CWString GetArtistInfoUrl();
};

class CHVLinkViewInfo : public CHVViewInfo {
public:
    explicit CHVLinkViewInfo(int nKind = eViewKindLink) : CHVViewInfo(nKind) {}
    // Null files: none.
    CHVLinkViewInfo(const CWString& strName, const CWString& strUrl, const CWString& strIcon,
                    const CWString& strTooltip, int nKind, const CMediaInfoArray* pLinkFiles);
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    int GetStyleFlag() const override { return 0; }
    int SupportsSearchBox() const override { return 0; }
};

// The links manager knows a link's view by this name.
using CLinkViewInfo = CHVLinkViewInfo;

class CHVDrivesAndDevicesViewInfo : public CHVLinkViewInfo {
public:
    // Product texts 11 and 45, icon "Album", the data page or product string 41.
    CHVDrivesAndDevicesViewInfo();
    explicit CHVDrivesAndDevicesViewInfo(int nKind) : CHVLinkViewInfo(nKind) {}
};

// The query of the track: "Artist=..&Album=..&Title=.." with each value encoded, the whole
// encoded once more; empty without a file.
CWString MakePlayingTrackQuery(CMediaFile* pFile);

// Registers the four kinds with the view-info factory.
void InstallWebPageViewInfos();
