#pragma once
// CHVPlayingNowViewInfo: the Playing Now place (kind 1): the current player zone's current
// playlist in playback order. Files dropped on it are played or added to the end as the user
// chooses; activating it starts a stopped zone at its current entry.
// Ruling: the two drop choices are known by their untranslated texts ("Play" and
// "Add to Playing Now"), their labels are the translations, so a translation whose texts
// collide still does what the user chose.
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

inline constexpr char16_t kPlayingNowDropPlay[] = u"Play";
inline constexpr char16_t kPlayingNowDropAdd[] = u"Add to Playing Now";
inline constexpr int kPlayingNowViewOptions = 26009;

class CHVPlayingNowViewInfo : public CHVViewInfo {
public:
    CHVPlayingNowViewInfo() : CHVViewInfo(eViewKindPlayingNow) {}

    // Product text 6.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"PlayingNow"; }
    // Product text 40.
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    // A copy of the current zone's list, numbered in playback order; the sort is not used.
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;
    int GetDropChoices(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    // Only media is played: other files dropped on it are left out.
    int GetDropFileMode() const override;
    int Play() override;
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int GetListOptions(int /*nValue*/) const override { return 2; }
    int GetStyleFlag() const override { return 0; }
};

// Registers the kinds whose views live here (Playing Now, playlists, television) with the
// view-info factory (start-up).
void InstallPlaylistViewInfos();
