#pragma once
// CPodcastDirectoryViewHeaderWnd: the header above the podcast directory view: the page's
// title; at home the text "Find Podcast Feeds and Directories" with the buttons Add New Feed,
// the auto-download switch and Add Default Feeds; elsewhere the favorites button (add or remove
// the page as a kept web entry) and Podcasts Home.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"

class CPodcastView;
class CSkinButtonItem;

class CPodcastDirectoryViewHeaderWnd : public CViewHeaderWnd {
public:
    explicit CPodcastDirectoryViewHeaderWnd(CPodcastView& view) : m_view(view) {}
    const char* GetTypeName() const override { return "CPodcastDirectoryViewHeaderWnd"; }
    // Made under the view's window for its view information; null on failure.
    static std::unique_ptr<CPodcastDirectoryViewHeaderWnd> Create(CPodcastView& view, CHVViewInfo& viewInfo);

    // The view's tab state again (after each page).
    void OnWebViewChanged() override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    int CanRollUp() override { return 1; }
    CWString GetDefaultImage() override { return u"image:ViewHeaderPodcast"; }

    bool IsAtHome() const;
    // The shown buttons' captions, left to right.
    std::vector<CWString> GetButtonCaptions();

private:
    enum EButton { eFavorites, eHome, eAddFeed, eAutoDownload, eDefaultFeeds, eButtonCount };
    void CopyPage();

    CPodcastView& m_view;
    CWString m_strAddress;
    CWString m_strTitle;
    // Owned by the child list.
    CSkinButtonItem* m_apButtons[eButtonCount] = {};
};
