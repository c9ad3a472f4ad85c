#pragma once
// CDiscViewHeaderWnd: the header above an optical drive's view. It says whether a disc is in
// the drive and what it is; for an audio disc (or a data disc of audio files) it names the
// album, the artist, the genre and the year the listed files share ("Multiple ..." where they
// differ), and it offers Play, the rip command or Cancel Rip while a rip runs, the disc
// information command and, for a disc with folders, the switch that lists their files too.
// Disc types: 0 no disc, 1 audio CD, 2 DVD video, 4 data files, 5 blank, others any other disc.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"
#include "ui/main/headers/ViewHeaderWnd.h"

class CMediaInfoArray;
class CSkinButtonItem;

inline constexpr int kDiscHeaderRipCommand = 23001;
inline constexpr int kDiscHeaderInfoCommand = 21025;
inline constexpr int kDiscHeaderEnterInfoCommand = 25011;

// What the header shows for the files of a disc of that type.
struct SDiscHeaderTexts {
    CWString strTitle;
    CWString strText;
    CWString strDescription;
    bool bPlay = true;
    // The rip button's caption (empty: none), "Cancel Rip" in its place while a rip runs, and
    // whether the disc information can be edited or entered.
    CWString strRip;
    bool bCancelRip = false;
    bool bEditInfo = false;
    bool bEnterInfo = false;
};
// bRipIdle: the CD rip worker is ready; bDVDRipRunning: the DVD rip worker's job runs.
SDiscHeaderTexts MakeDiscHeaderTexts(int nDiscType, CMediaInfoArray& files, const CWString& strPlaceName,
                                     bool bRipIdle = true, bool bDVDRipRunning = false);

class CDiscViewHeaderWnd final : public CViewHeaderWnd {
public:
    // nDiscType: the disc's type when the header updates.
    // fnHasChildItems: whether the drive's disc holds folders (the subfolder switch).
    CDiscViewHeaderWnd(std::function<int()> fnDiscType, std::function<bool()> fnHasChildItems = {});

    const char* GetTypeName() const override { return "CDiscViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    CWString GetToolTipText(VXPoint pt) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderCD"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    const SDiscHeaderTexts& GetTexts() const { return m_texts; }

private:
    void RemoveButtons();

    void CancelRip();
    void ToggleSubfolderFiles();

    std::function<int()> m_fnDiscType;
    std::function<bool()> m_fnHasChildItems;
    SDiscHeaderTexts m_texts;
    CSkinButtonItem* m_pInfo = nullptr;
    CSkinButtonItem* m_pPlay = nullptr;
    CSkinButtonItem* m_pRip = nullptr;
    CSkinButtonItem* m_pCancel = nullptr;
    CSkinButtonItem* m_pEdit = nullptr;
    CSkinButtonItem* m_pSubfolders = nullptr;
};
