#pragma once
// CDivantaOptionsPage: the "Divanta" page of the Options dialog and, at the same time, the
// full-screen interface's live settings: its rows are filled from the settings section
// "Divanta" when it is made, the interface reads every setting through the getters, and Save
// writes the rows back. The interface's theme keeps one while Divanta runs; the Options dialog
// makes its own, so saved settings reach the interface the next time it opens. The view tree
// is the exception: both pages hold the one tree of the library.
//
// Rulings:
// - "Font" is the 92-byte record of the interface font (SDivantaLogFont); a stored value of
//   any other length is not a font, and the default font is used.
// - Size and Framerate clamp to their ranges (50..200 %, 5..120 fps) however they were stored.
// - The tag-menu rows offer the stored fields and the default ones.
// - The customisation panel takes the bottom 55 % of the page while no search text filters
//   the rows; its data lives with the page, its window only while the page is shown.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/main/options/OptionsPage.h"

class CDivantaViewTree;

inline constexpr char16_t kDivantaSettingsSection[] = u"Divanta";
inline constexpr char16_t kDivantaSkinsFolder[] = u"FullSkins";
inline constexpr char16_t kDivantaDefaultSkin[] = u"Vododero";
inline constexpr int kDivantaOptionsCreateId = 16384;
inline constexpr int kDivantaHelpTopic = 36;
inline constexpr int kDivantaSizeMin = 50;
inline constexpr int kDivantaSizeMax = 200;
inline constexpr int kDivantaFramerateMin = 5;
inline constexpr int kDivantaFramerateMax = 120;

// The interface font as stored: five 32-bit numbers, eight bytes and a face name of 32 UTF-16
// units, 92 bytes in all.
#pragma pack(push, 1)
struct SDivantaLogFont {
    int32_t nHeight = 0;
    int32_t nWidth = 0;
    int32_t nEscapement = 0;
    int32_t nOrientation = 0;
    int32_t nWeight = 0;
    uint8_t nItalic = 0;
    uint8_t nUnderline = 0;
    uint8_t nStrikeOut = 0;
    uint8_t nCharSet = 0;
    uint8_t nOutPrecision = 0;
    uint8_t nClipPrecision = 0;
    uint8_t nQuality = 0;
    uint8_t nPitchAndFamily = 0;
    char16_t szFaceName[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(SDivantaLogFont) == 92);

class CDivantaCustomizePanel;
class CDivantaEntry;
class CDivantaTheme;

enum EDivantaTagMenuKind { eDivantaTagMenuAudio = 1, eDivantaTagMenuImage = 2, eDivantaTagMenuVideo = 4 };

class CDivantaOptionsPage : public CPropertiesBaseDlg {
public:
    CDivantaOptionsPage();
    ~CDivantaOptionsPage() override;
    const char* GetTypeName() const override { return "CDivantaOptionsPage"; }

    void OnInitialize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    int MatchesSearch(const CWString& strText) override;
    // "Select Font..." opens the font chooser; a confirmed font is stored at once.
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;

    // The rows, as the table of the page; and the chosen skin's path.
    void Build();

    int GetEnterKeyAction() const;
    int GetPlaySounds() const;
    int GetPauseVideo() const;
    int GetJumpOnPlayAudio() const;
    int GetJumpOnPlayVideo() const;
    double GetSize() const;
    double GetBorderSize() const;
    int GetHighQualityDrawing() const;
    int GetShowHomeButton() const;
    int GetShowScrollbars() const;
    int GetSwitchToZone() const;
    int GetShowPageButtons() const;
    int GetFramerate() const;
    int UsesStandardNavigation() const;
    CWString GetFileCaption() const;
    CWStringArray GetTagMenuFields(int nKind) const;
    // The union of the kinds' fields in the mask (audio, image, video), duplicates dropped
    // ignoring case; "Name" when all are empty.
    CWStringArray GetMergedTagMenuFields(int nMask) const;
    const CWString& GetSkinPath() const { return m_strSkinPath; }

    // The size row to the fraction (rounded half away from zero, 50..200 %), saved.
    int SetSize(double fFraction);
    // Stores the chosen skin and writes "Skin Path (2)".
    int SetSkinPath(const CWString& strPath);
    // The folder names of the installed skins (sorted when two or more) and which is chosen:
    // -1 for none installed, 0 when none matches.
    int ListSkins(CWStringArray& astrNames, int& nCurrent) const;
    // Also writes the view tree when it was asked for.
    int Save();
    // The home level's entries from the panel's root entries: library items get their view's
    // path, plug-ins that are not installed are left out; the defaults when none are stored.
    int BuildHomeEntries(CDivantaTheme& theme, std::vector<CDivantaEntry>& aEntries);
    // Made on first use.
    CDivantaCustomizePanel& GetCustomizePanel();
    // The interface's tree of library views (the one every page shares), loaded on first use;
    // null without a library.
    CDivantaViewTree* GetViewTree();

    // The folder of the program's skins ("FullSkins" of the install folder), and a skin's file
    // in it.
    static CWString GetSkinsFolder();
    static CWString GetSkinFilePath(const CWString& strName);
    static CWString GetDefaultSkinPath();
    // The interface font: the stored 92 bytes, else the default at weight 700; height -16.
    static SDivantaLogFont LoadDivantaFont();
    static bool SaveDivantaFont(const SDivantaLogFont& font);

    static CWString RowPath(const char16_t* pszSection, const char16_t* pszLabel);

protected:
    void OnDestroy() override;

private:
    int GetRowInt(const char16_t* pszSection, const char16_t* pszLabel) const;

    VXWndPtr<CDivantaCustomizePanel> m_spPanel;
    CWString m_strSkinPath;
    CWString m_strSearch;
    std::shared_ptr<CDivantaViewTree> m_spViewTree;
};

// Tests: the skins come from this folder (with its trailing slash); empty puts the install
// folder's back.
void SetDivantaSkinsFolderForTest(const CWString& strFolder);

// A choice row of the page by its untranslated path ("Behavior\Jump on play (video)") as
// stored; the default for a row the page does not have or a value not stored.
int ReadDivantaChoice(const CWString& strRow, int nDefault);

// Start-up: the Options dialog lists the page under "Divanta", and a file played in the
// interface jumps as the page's rows say.
void InstallDivantaOptionsPage();
