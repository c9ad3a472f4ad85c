#pragma once
// CDiscViewHeaderWnd: the header above an optical drive's view. It says whether a disc is in
// the drive and what it is; for an audio disc (or a data disc of audio files) it names the
// album, the artist, the genre and the year the listed files share ("Multiple ..." where they
// differ), and it offers Play, the rip command and the disc information command.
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

// What the header shows for the files of a disc of that type.
struct SDiscHeaderTexts {
    CWString strTitle;
    CWString strText;
    CWString strDescription;
    bool bPlay = true;
    // The rip button's caption (empty: none) and whether the disc information can be edited.
    CWString strRip;
    bool bEditInfo = false;
};
SDiscHeaderTexts MakeDiscHeaderTexts(int nDiscType, CMediaInfoArray& files, const CWString& strPlaceName);

class CDiscViewHeaderWnd final : public CViewHeaderWnd {
public:
    // nDiscType: the disc's type when the header updates.
    explicit CDiscViewHeaderWnd(std::function<int()> fnDiscType);

    const char* GetTypeName() const override { return "CDiscViewHeaderWnd"; }
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderCD"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    const SDiscHeaderTexts& GetTexts() const { return m_texts; }

private:
    void RemoveButtons();

    std::function<int()> m_fnDiscType;
    SDiscHeaderTexts m_texts;
    CSkinButtonItem* m_pPlay = nullptr;
    CSkinButtonItem* m_pRip = nullptr;
    CSkinButtonItem* m_pEdit = nullptr;
};
