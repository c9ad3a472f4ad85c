#pragma once
// CPodcastFeedViewHeaderWnd: the header above one podcast feed's episodes and above the root of
// the podcasts (no feed): the feed's state (offline, errors, loading, update time), its
// editable description and the buttons Play, Edit, Delete, the deleted-episodes switch and
// Website. The feed is looked up in the podcasting engine on every use.
// IsPodcastHomePage is the directory header's at-home test.
// Thread: the UI thread.

#include <memory>

#include "ui/main/headers/ViewHeaderWnd.h"

class CSkinButtonItem;
struct SHVPodcastFeed;

// What the header shows for a feed (null: the root of the podcasts).
struct SPodcastFeedStatus {
    CWString strText;
    CWString strDescription;
    bool bEditable = false;
    // The offline case resets the feed's error count.
    bool bResetErrors = false;
};
SPodcastFeedStatus MakePodcastFeedStatus(const SHVPodcastFeed* pFeed, bool bNetworkUp);

// Equal after trailing slashes are removed from both, without regard to case.
bool IsPodcastHomePage(const CWString& strAddress, const CWString& strHomePage);

class CPodcastFeedViewHeaderWnd : public CViewHeaderWnd {
public:
    explicit CPodcastFeedViewHeaderWnd(const CWString& strFeedUrl) : m_strFeedUrl(strFeedUrl) {}
    const char* GetTypeName() const override { return "CPodcastFeedViewHeaderWnd"; }
    // pList: the view's episode list (the files "Play" plays), or null.
    static std::unique_ptr<CPodcastFeedViewHeaderWnd> Create(CHVViewInfo& viewInfo, const CWString& strFeedUrl,
                                                             const VXWndRef& refParent,
                                                             CZNFileListCtrl* pList = nullptr);

    int InternalUpdateUI(int nFlag) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    int CommitDescription() override;
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderPodcast"; }

    // The shown buttons' captions, left to right, with "(disabled)" after a disabled one.
    std::vector<CWString> GetButtonCaptions();
    bool IsDescriptionEditable() const { return m_bEditable; }

private:
    enum EButton { ePlay, eEdit, eDelete, eDeleted, eWebsite, eButtonCount };
    void RemoveButtons();
    CSkinButtonItem* AddButton(EButton eButton, const CWString& strText);

    CWString m_strFeedUrl;
    bool m_bEditable = false;
    // Owned by the child list while shown.
    CSkinButtonItem* m_apButtons[eButtonCount] = {};
};

// Gives the podcast places this header (start-up).
void InstallPodcastViewHeaders();
