#pragma once
// The headers above playlists and Playing Now.
// CPlaylistViewHeaderWnd: above a playlist, smartlist, playlist group or the playlists root:
// the creation date, the playlist's picture, its editable notes and the buttons that fit its
// kind (play, refresh and edit of a smartlist, new playlists in a group or the root, the order
// commands of a plain playlist). It knows its playlist by id and looks it up on each update.
// CPlayingNowViewHeaderWnd: the compact header above Playing Now, without text or notes.
// Thread: the UI thread.

#include <memory>

#include "core/RefCounted.h"
#include "ui/main/headers/ViewHeaderWnd.h"

class CPlaylistEx;
class CSkinButtonItem;

inline constexpr int kProductOptionSmartlists = 144;

class CPlaylistViewHeaderWnd : public CViewHeaderWnd {
public:
    explicit CPlaylistViewHeaderWnd(int nPlaylistID) : m_nPlaylistID(nPlaylistID) {}
    ~CPlaylistViewHeaderWnd() override;

    const char* GetTypeName() const override { return "CPlaylistViewHeaderWnd"; }
    // The header under the parent for the place's playlist (0: the root); null when its
    // window failed.
    static std::unique_ptr<CPlaylistViewHeaderWnd> Create(CHVViewInfo& viewInfo, int nPlaylistID,
                                                          const VXWndRef& refParent, CZNFileListCtrl* pList);

    int InternalUpdateUI(int nFlag) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    int CommitDescription() override;
    int UsesViewImage() override;
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    int CanRollUp() override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderPlaylist"; }
    // "Created on: %s" with the playlist's creation date, or "n/a" without one.
    virtual CWString GetCreatedText(const CPlaylistEx& playlist);

    // The shown buttons' captions, left to right (tests and the layout log).
    std::vector<CWString> GetButtonCaptions();

private:
    enum EButton {
        ePlay,
        eRefresh,
        eEdit,
        eAddPlaylist,
        eAddSmartlist,
        eAddGroup,
        eCommandA,
        eCommandB,
        eCommandC,
        eButtonCount
    };
    CRefPtr<CPlaylistEx> GetPlaylist() const;
    void RemoveButtons();
    void AddButton(EButton eButton, const CWString& strText);
    void ShowPicture(const CPlaylistEx& playlist);
    void RefreshSmartlists();

    int m_nPlaylistID;
    // Owned by the child list while shown.
    CSkinButtonItem* m_apButtons[eButtonCount] = {};
};

class CPlayingNowViewHeaderWnd : public CViewHeaderWnd {
public:
    const char* GetTypeName() const override { return "CPlayingNowViewHeaderWnd"; }
    static std::unique_ptr<CPlayingNowViewHeaderWnd> Create(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                            CZNFileListCtrl* pList);

    int InternalUpdateUI(int nFlag) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderPlaylist"; }
};
