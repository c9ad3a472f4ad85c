#pragma once
// The headers of two service places:
// - CWebMediaViewHeaderWnd, over a web-media search of the tree: its text names the media kind
//   that the place's search asks for ("Audio", "Image" or "Video"), and its buttons filter the
//   list: "All" the place's own search, the stream button ("Streams" for audio, else "Live")
//   files without a duration, the recording button ("Recordings", else "Downloads") files with
//   one; an image search has only "Display", which shows the listed files.
// - CRecommendationViewHeaderWnd, over the recommended files: "Submit Ratings" and "Get
//   Recommendations" run the recommendation client's actions under a busy display (a build
//   without the client says it has none).
// Both give their buttons tooltips.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"

class CSkinButtonItem;

inline constexpr int kHeaderToolTipMs = 4000;

class CWebMediaViewHeaderWnd final : public CViewHeaderWnd {
public:
    enum EButton { eDisplay, eAll, eStreams, eRecordings, eButtonCount };

    explicit CWebMediaViewHeaderWnd(const CWString& strTitle);
    const char* GetTypeName() const override { return "CWebMediaViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderWebMedia"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

    // -1 before a search named a kind; 0 audio, 1 image, 2 video.
    int GetMediaKind() const { return m_nKind; }
    const CWString& GetBaseSearch() const { return m_strBaseSearch; }
    CSkinButtonItem* GetButton(EButton eButton) const { return m_apButtons[eButton]; }

private:
    // The place's search becomes the text and its list is read again.
    void SetViewSearch(const CWString& strSearch);

    CWString m_strTitle;
    CWString m_strBaseSearch;
    CWString m_strKindWord;
    int m_nKind = -1;
    CSkinButtonItem* m_apButtons[eButtonCount] = {};
};

// What the recommendation header's buttons run on the UI thread: the ratings report and the
// check for new recommendations (the store area's recommendation client).
struct SRecommendationActions {
    std::function<void()> fnSubmitRatings;
    std::function<void()> fnGetRecommendations;
};
void SetRecommendationActions(SRecommendationActions actions);

class CRecommendationViewHeaderWnd final : public CViewHeaderWnd {
public:
    CRecommendationViewHeaderWnd() = default;
    const char* GetTypeName() const override { return "CRecommendationViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderDownload"; }
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

    CSkinButtonItem* GetSubmitButton() const { return m_pSubmit; }
    CSkinButtonItem* GetRecommendButton() const { return m_pRecommend; }

private:
    CSkinButtonItem* m_pSubmit = nullptr;
    CSkinButtonItem* m_pRecommend = nullptr;
};

// The web-media searches' (kind 25) and the recommendations' (kind 28) headers (start-up,
// after InstallViewHeaderMakers).
void InstallServiceViewHeaders();
