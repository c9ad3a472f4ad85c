/*
 * Holds the full-screen interface's settings in the rows of an options page. Build reads the
 * stored values into the rows, the getters answer from the rows, and Save writes them back, so an
 * edit counts for the getters before it is saved. The constructor already builds the rows, which
 * lets the getters work without a window. The home entries come from a panel that shares its view
 * tree with the page, while the skin path and the font are also written on their own, outside
 * Save. At start-up InstallDivantaOptionsPage registers the page and gives playback a way to read
 * the stored choices.
 */
#include "ui/fullscreen/DivantaOptionsPage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/folders/Folders.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/fullscreen/DivantaCustomizePanel.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaFontDlg.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace fs = std::filesystem;

namespace {

// The section and label texts are not only captions: RowPath joins them into the path by which
// Build adds a row and the getters find it, so both sides must use the same constants.
constexpr char16_t kAppearance[] = u"Appearance";
constexpr char16_t kBehavior[] = u"Behavior";
constexpr char16_t kAdvanced[] = u"Advanced";
constexpr char16_t kSkinRow[] = u"Skin";
constexpr char16_t kSizeRow[] = u"Size: %s%";
constexpr char16_t kFontRow[] = u"Select Font...";
constexpr char16_t kBorderRow[] = u"Border Size (for overscan): %s%";
constexpr char16_t kQualityRow[] = u"Use high quality drawing (anti-aliasing, anisotropic filtering, etc.)";
constexpr char16_t kEnterRow[] = u"Enter key action";
constexpr char16_t kJumpAudioRow[] = u"Jump on play (audio)";
constexpr char16_t kJumpVideoRow[] = u"Jump on play (video)";
constexpr char16_t kSoundsRow[] = u"Play sounds";
constexpr char16_t kPauseRow[] = u"Pause video playback when entering Divanta";
constexpr char16_t kCaptionRow[] = u"File caption";
constexpr char16_t kHomeRow[] = u"Show home button";
constexpr char16_t kZoneRow[] = u"Switch to zone on load";
constexpr char16_t kPageRow[] = u"Show page up and page down buttons";
constexpr char16_t kScrollRow[] = u"Show scrollbars";
constexpr char16_t kFramerateRow[] = u"Framerate: %s fps";
constexpr char16_t kNavigationRow[] = u"Use alternate navigation model";
constexpr char16_t kTagAudioRow[] = u"Tag menu fields (audio)";
constexpr char16_t kTagImageRow[] = u"Tag menu fields (image)";
constexpr char16_t kTagVideoRow[] = u"Tag menu fields (video)";
// Stored values are found by names like this one. Changing a name leaves the user's saved value
// unread, and the default returns.
constexpr char16_t kSkinPathValue[] = u"Skin Path (2)";
constexpr char16_t kFontValue[] = u"Font";
// These lists serve twice: as the fields chosen when nothing is stored, and as the fields the row
// offers.
constexpr char16_t kDefaultTagAudio[] = u"Name|Artist|Album|Genre|Rating";
constexpr char16_t kDefaultTagImage[] = u"Name|Album|Keywords|Rating";
constexpr char16_t kDefaultTagVideo[] = u"Name|Keywords|Rating";
constexpr int kPlayingNowProductText = 6;
constexpr int kDefaultFontWeight = 700;
constexpr int kDivantaFontHeight = -16;
constexpr int kPanelSharePercent = 55;
constexpr int kPanelGap = 8;

struct STagRow {
    // Compared for equality by GetTagMenuFields but tested as a mask by GetMergedTagMenuFields, so
    // each kind needs a bit of its own.
    int nKind;
    const char16_t* pszLabel;
    const char16_t* pszValue;
    const char16_t* pszDefault;
};
constexpr STagRow kTagRows[] = {
    {eDivantaTagMenuAudio, kTagAudioRow, u"Tag Menu Fields (Audio)", kDefaultTagAudio},
    {eDivantaTagMenuImage, kTagImageRow, u"Tag Menu Fields (Image)", kDefaultTagImage},
    {eDivantaTagMenuVideo, kTagVideoRow, u"Tag Menu Fields (Video)", kDefaultTagVideo},
};

// The integer rows: where they live and how they are stored.
struct SIntRow {
    const char16_t* pszSection;
    const char16_t* pszLabel;
    const char16_t* pszValue;
    int nDefault;
};
// The order here does not matter for the page, since Build picks each row by its label; Save goes
// through the whole table.
constexpr SIntRow kCheckRows[] = {
    {kAppearance, kQualityRow, u"High Quality Drawing (1)", 1},
    {kBehavior, kSoundsRow, u"Sounds", 0},
    {kBehavior, kPauseRow, u"Pause Video", 1},
    {kAdvanced, kHomeRow, u"Home Button", 0},
    {kAdvanced, kPageRow, u"Scroll Buttons", 0},
    {kAdvanced, kScrollRow, u"Scroll Bars", 1},
    {kAdvanced, kNavigationRow, u"Alternate Navigation", 0},
};
// The order matters: Build pairs each row with the choice list at the same index and places rows 0
// to 2 apart from row 3. The stored number is the position in that list, so the default 3 for
// video means "Display View".
constexpr SIntRow kChoiceRows[] = {
    {kBehavior, kEnterRow, u"Keyboard Enter Mode (1)", 1},
    {kBehavior, kJumpAudioRow, u"Jump On Play Mode Audio", 0},
    {kBehavior, kJumpVideoRow, u"Jump On Play Mode Video", 3},
    {kAdvanced, kZoneRow, u"Switch To Zone", 0},
};
constexpr SIntRow kSizeSetting{kAppearance, kSizeRow, u"Size", 100};
constexpr SIntRow kBorderSetting{kAppearance, kBorderRow, u"Size Borders", 0};
constexpr SIntRow kFramerateSetting{kAdvanced, kFramerateRow, u"Target Framerate (1)", 60};

// The result is never null: if the section cannot be opened, an unattached key takes its place,
// and callers use it without a check.
std::unique_ptr<CSettingsKey> OpenDivantaKey()
{
    std::unique_ptr<CSettingsKey> spKey = OpenSettingsKey(kDivantaSettingsSection);
    return spKey ? std::move(spKey) : std::make_unique<CSettingsKey>();
}

// Missing product information, a missing text and a text of blanks alone all come back as an empty
// string, which the caller takes as "not defined".
CWString DefinitionText(const char16_t* pszPath)
{
    std::u16string strValue;
    CProductInfo* pProduct = GetProductInfo();
    if (!pProduct || !pProduct->GetDefinitionText(pszPath, strValue))
        return CWString();
    CWString str(strValue);
    str.Trim();
    return str;
}

// The position in this list is the value stored for the jump rows, from 0 for "None" to 4 for the
// last. New choices belong at the end, or saved settings change their meaning.
CWString JumpChoices()
{
    CWStringArray aNames;
    for (const char16_t* pszName : {u"None", u"Playing Now", u"Playing Now (if multiple files)", u"Display View"})
        aNames.Add(Translate(pszName));
    aNames.Add(CWString::FormatNew(Translate(u"Display View (even in %s)").GetString(),
                                   GetProductText(kPlayingNowProductText)));
    return aNames.Join(u"|");
}

// "No change" is 0 and the zones follow, so the first zone is 1. Without a player core "No change"
// is the only choice.
CWString ZoneChoices()
{
    CWStringArray aNames;
    aNames.Add(Translate(u"No change"));
    if (const CHVPlayerCore* pPlayer = GetPlayerCore())
        for (int i = 0; i < pPlayer->GetZoneCount(); ++i)
            if (const CPlayerZone* pZone = pPlayer->GetZone(i))
                aNames.Add(pZone->GetZoneName(false));
    return aNames.Join(u"|");
}

CWString g_strSkinsFolderForTest;

// Rounds where a plain cast would cut off: 0.29 * 100 is slightly below 29 in floating point and
// would become 28.
int RoundPercent(double fFraction)
{
    return int(std::lround(fFraction * 100.0));
}

} // namespace

// Rows are filled here, before any window exists, so that code which only wants the settings can
// create the page and ask it.
CDivantaOptionsPage::CDivantaOptionsPage()
{
    Build();
}

// The window has to go while this class is still whole. Once the base destructor runs, virtual
// calls no longer reach OnDestroy here, and the panel's window would be missed.
CDivantaOptionsPage::~CDivantaOptionsPage()
{
    if (IsWindow())
        Destroy();
}

// Fetched at first use and then held, so the page keeps the shared tree alive as long as it
// exists.
CDivantaViewTree* CDivantaOptionsPage::GetViewTree()
{
    if (!m_spViewTree)
        m_spViewTree = CDivantaViewTree::GetShared(GetHVDB());
    return m_spViewTree.get();
}

// Makes the panel object at first use, but not its window, which OnInitialize creates.
// BuildHomeEntries can therefore use the panel without the page being on screen.
CDivantaCustomizePanel& CDivantaOptionsPage::GetCustomizePanel()
{
    if (!m_spPanel)
        m_spPanel = MakeVXWnd<CDivantaCustomizePanel>();
    return *m_spPanel;
}

// Both parts are translated, so the path holds only for the language in which the rows were built.
// ReadDivantaChoice compares with the untranslated form instead.
CWString CDivantaOptionsPage::RowPath(const char16_t* pszSection, const char16_t* pszLabel)
{
    return Translate(pszSection) + u"\\" + Translate(pszLabel);
}

CWString CDivantaOptionsPage::GetSkinsFolder()
{
    if (g_strSkinsFolderForTest.IsNotEmpty())
        return g_strSkinsFolderForTest;
    return GetInstallFolder() + u"/" + kDivantaSkinsFolder + u"/";
}

// The folder must end with a slash, because GetSkinFilePath puts the skin's name straight after
// it. An empty text brings back the folder of the installation.
void SetDivantaSkinsFolderForTest(const CWString& strFolder)
{
    g_strSkinsFolderForTest = strFolder;
}

// ListSkins finds the current skin by comparing paths made here with the stored one, so a change
// of this form would keep stored paths from matching.
CWString CDivantaOptionsPage::GetSkinFilePath(const CWString& strName)
{
    return GetSkinsFolder() + strName + u"/" + kDivantaSkinFileName;
}

// The product's definition may name a skin of its own; the built-in name is used only if that is
// absent or blank.
CWString CDivantaOptionsPage::GetDefaultSkinPath()
{
    CWString strName = DefinitionText(u"/*/General/FullSkin");
    if (strName.IsEmpty())
        strName = kDivantaDefaultSkin;
    return GetSkinFilePath(strName);
}

// Replaces all rows with the stored settings, so edits not yet saved are lost when it runs again.
void CDivantaOptionsPage::Build()
{
    const std::unique_ptr<CSettingsKey> spKey = OpenDivantaKey();
    const CSettingsKey& key = *spKey;
    // Must be read before ListSkins below, which determines the selected skin from it.
    m_strSkinPath = key.ReadString(kSkinPathValue, GetDefaultSkinPath());
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    // The groups are added ahead of their rows, which fixes their order on the page whatever row
    // comes first.
    for (const char16_t* pszSection : {kAppearance, kBehavior, kAdvanced})
        (void)rows.AddGroupRows(Translate(pszSection) + u"\\", 0);

    CWStringArray astrSkins;
    int nCurrent = -1;
    (void)ListSkins(astrSkins, nCurrent);
    (void)rows.AddNumberRow(RowPath(kAppearance, kSkinRow), nCurrent, astrSkins.Join(u"|"), nullptr, 1);
    const auto addNumber = [&](const SIntRow& row, int nMinimum, int nMaximum) {
        // A stored number outside the range is brought to the nearest limit: a border of 35 shows
        // as 20.
        const int nValue = std::clamp(key.ReadInt(row.pszValue, row.nDefault), nMinimum, nMaximum);
        (void)rows.AddNumberEditRow(RowPath(row.pszSection, row.pszLabel), nValue, nMinimum, nMaximum);
    };
    const auto addCheck = [&](const char16_t* pszLabel) {
        for (const SIntRow& row : kCheckRows)
            if (row.pszLabel == pszLabel)
                (void)rows.AddRow(CWString(), RowPath(row.pszSection, row.pszLabel),
                                  IntToText(key.ReadInt(row.pszValue, row.nDefault) != 0 ? 1 : 0));
    };
    const CWString strEnterChoices = Translate(u"Show menu") + u"|" + Translate(u"Go into item, show menu at end");
    // One list for each entry of kChoiceRows, in the same order; a row added there needs its list
    // here.
    const CWString astrChoices[] = {strEnterChoices, JumpChoices(), JumpChoices(), ZoneChoices()};
    const auto addChoice = [&](size_t nIndex) {
        const SIntRow& row = kChoiceRows[nIndex];
        (void)rows.AddNumberRow(RowPath(row.pszSection, row.pszLabel), key.ReadInt(row.pszValue, row.nDefault),
                                astrChoices[nIndex], nullptr, 1);
    };
    // In the page's order.
    addNumber(kSizeSetting, kDivantaSizeMin, kDivantaSizeMax);
    (void)rows.AddCommandRow(RowPath(kAppearance, kFontRow));
    addNumber(kBorderSetting, 0, 20);
    addCheck(kQualityRow);
    // The first three choices belong to the Behavior section. The zone choice, index 3, follows
    // among the Advanced rows.
    for (size_t i = 0; i < 3; ++i)
        addChoice(i);
    addCheck(kSoundsRow);
    addCheck(kPauseRow);
    (void)rows.AddEditRow(RowPath(kAdvanced, kCaptionRow), key.ReadString(u"File Caption", u"[Name]"));
    addCheck(kHomeRow);
    addChoice(3);
    addCheck(kPageRow);
    addCheck(kScrollRow);
    addNumber(kFramerateSetting, kDivantaFramerateMin, kDivantaFramerateMax);
    addCheck(kNavigationRow);
    for (const STagRow& row : kTagRows) {
        CWStringArray astrChosen;
        astrChosen.Split(key.ReadString(row.pszValue, row.pszDefault).View(), u"|", true, ESplitEmpty::DropAll);
        CWStringArray astrOffered;
        astrOffered.Split(CWString(row.pszDefault).View(), u"|", true, ESplitEmpty::DropAll);
        // A chosen field that is not among the defaults is offered as well, or it could not be
        // shown as chosen. A stored "Name|Mood" for audio offers the five defaults and Mood, with
        // Name and Mood chosen.
        for (const CWString& strName : astrChosen)
            if (!astrOffered.ContainsNoCase(strName.View()))
                astrOffered.Add(strName);
        (void)rows.AddMultiSelectRow(RowPath(kAdvanced, row.pszLabel), astrOffered, astrChosen);
    }
}

// The rows are built a second time because the settings may have changed since the constructor
// read them. They must be complete before LoadRows shows them, and the panel's window needs this
// page's window as its parent.
void CDivantaOptionsPage::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    Build();
    CWStringArray astrExpand;
    astrExpand.Add(Translate(kAppearance));
    astrExpand.Add(Translate(kBehavior));
    CWStringArray astrCollapse;
    astrCollapse.Add(Translate(kAdvanced));
    GetRows().LoadRows(&astrExpand, &astrCollapse);
    (void)GetCustomizePanel().Create(VXWndRef::FromWnd(this));
}

void CDivantaOptionsPage::LayoutChildren(VXLayoutRect& area)
{
    CPropertiesBaseDlg::LayoutChildren(area);
    // A layout can come before the panel has a window; the rows then keep the whole area the base
    // class gave them.
    if (!m_spPanel || !m_spPanel->GetHwnd())
        return;
    const VXRect rc = area.GetArea(1);
    const VXWndRef refPanel = VXWndRef::FromWnd(m_spPanel.get());
    // While a search is active the panel makes way and the matching rows keep the full height.
    if (m_strSearch.IsNotEmpty()) {
        refPanel.Show(SW_HIDE);
        return;
    }
    // The panel takes the lower part of the area: of 400 it gets 220, and after the gap of 8 the
    // rows keep 172. In a very low area the rows' height stops at 0.
    const int nPanelHeight = rc.Height() * kPanelSharePercent / 100;
    GetRows().SetWindowPos(VXWndRef(), rc.left, rc.top, rc.Width(), std::max(0, rc.Height() - nPanelHeight - kPanelGap),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    refPanel.SetRect(VXRect(rc.left, rc.bottom - nPanelHeight, rc.right, rc.bottom));
}

// The text is stored before the new layout, since LayoutChildren decides by it whether the panel
// shows. Without a window there is nothing to lay out, and only the rows are searched.
int CDivantaOptionsPage::MatchesSearch(const CWString& strText)
{
    m_strSearch = strText;
    const int nResult = CPropertiesBaseDlg::MatchesSearch(strText);
    if (GetHwnd())
        RecalcLayout(true);
    return nResult;
}

// Handles the font row's command only. The chosen font is stored at once, so it stays even if the
// page is closed without saving; leaving the font dialog without a choice changes nothing.
int CDivantaOptionsPage::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand || strPath.CompareNoCase(RowPath(kAppearance, kFontRow).View()) != 0)
        return 1;
    SDivantaLogFont font = LoadDivantaFont();
    if (ChooseDivantaFont(font, VXWndRef::FromWnd(this)))
        (void)SaveDivantaFont(font);
    return 1;
}

// Only the panel's window is destroyed, and before the page's own. The panel object remains, so
// its entries can still be read and saved.
void CDivantaOptionsPage::OnDestroy()
{
    if (m_spPanel && m_spPanel->GetHwnd())
        m_spPanel->Destroy();
    CPropertiesBaseDlg::OnDestroy();
}

void CDivantaOptionsPage::OnHelp()
{
    (void)OpenHelpTopic(kDivantaHelpTopic);
}

int CDivantaOptionsPage::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return Save();
}

// Reads the row as it stands now, not the stored setting. The getters below pass on the number
// unchanged unless they clamp or invert it.
int CDivantaOptionsPage::GetRowInt(const char16_t* pszSection, const char16_t* pszLabel) const
{
    return GetRows().GetRowValueNumber(RowPath(pszSection, pszLabel));
}

int CDivantaOptionsPage::GetEnterKeyAction() const
{
    return GetRowInt(kBehavior, kEnterRow);
}

int CDivantaOptionsPage::GetPlaySounds() const
{
    return GetRowInt(kBehavior, kSoundsRow);
}

int CDivantaOptionsPage::GetPauseVideo() const
{
    return GetRowInt(kBehavior, kPauseRow);
}

int CDivantaOptionsPage::GetJumpOnPlayAudio() const
{
    return GetRowInt(kBehavior, kJumpAudioRow);
}

int CDivantaOptionsPage::GetJumpOnPlayVideo() const
{
    return GetRowInt(kBehavior, kJumpVideoRow);
}

// The row holds percent and callers get a fraction, so 110 becomes 1.1. Clamping first keeps the
// result in range whatever the row contains.
double CDivantaOptionsPage::GetSize() const
{
    return std::clamp(GetRowInt(kAppearance, kSizeRow), kDivantaSizeMin, kDivantaSizeMax) / 100.0;
}

double CDivantaOptionsPage::GetBorderSize() const
{
    return std::clamp(GetRowInt(kAppearance, kBorderRow), 0, 20) / 100.0;
}

int CDivantaOptionsPage::GetHighQualityDrawing() const
{
    return GetRowInt(kAppearance, kQualityRow);
}

int CDivantaOptionsPage::GetShowHomeButton() const
{
    return GetRowInt(kAdvanced, kHomeRow);
}

int CDivantaOptionsPage::GetShowScrollbars() const
{
    return GetRowInt(kAdvanced, kScrollRow);
}

int CDivantaOptionsPage::GetSwitchToZone() const
{
    return GetRowInt(kAdvanced, kZoneRow);
}

int CDivantaOptionsPage::GetShowPageButtons() const
{
    return GetRowInt(kAdvanced, kPageRow);
}

int CDivantaOptionsPage::GetFramerate() const
{
    return std::clamp(GetRowInt(kAdvanced, kFramerateRow), kDivantaFramerateMin, kDivantaFramerateMax);
}

// The row asks for the alternate model, so the answer is its opposite: an unticked row gives 1.
int CDivantaOptionsPage::UsesStandardNavigation() const
{
    return GetRowInt(kAdvanced, kNavigationRow) == 0 ? 1 : 0;
}

CWString CDivantaOptionsPage::GetFileCaption() const
{
    CWString strValue;
    (void)GetRows().GetRowValueText(RowPath(kAdvanced, kCaptionRow), strValue);
    return strValue;
}

// Takes exactly one kind. A combination of kinds matches no row and gives an empty list;
// GetMergedTagMenuFields is there for that case.
CWStringArray CDivantaOptionsPage::GetTagMenuFields(int nKind) const
{
    CWStringArray astrFields;
    for (const STagRow& row : kTagRows) {
        if (row.nKind != nKind)
            continue;
        CWString strValue;
        (void)GetRows().GetRowValueText(RowPath(kAdvanced, row.pszLabel), strValue);
        astrFields.Split(strValue.View(), u"|", true, ESplitEmpty::DropAll);
    }
    return astrFields;
}

// Joins the fields of each kind in the mask, in table order and without repeats. With the default
// lists, audio and image together give Name, Artist, Album, Genre, Rating, Keywords.
CWStringArray CDivantaOptionsPage::GetMergedTagMenuFields(int nMask) const
{
    CWStringArray astrMerged;
    for (const STagRow& row : kTagRows)
        if (nMask & row.nKind)
            for (const CWString& strName : GetTagMenuFields(row.nKind))
                if (!astrMerged.ContainsNoCase(strName.View()))
                    astrMerged.Add(strName);
    // An empty mask, or rows with nothing chosen, would leave a menu without fields, so Name is
    // always there as the last resort.
    if (astrMerged.IsEmpty())
        astrMerged.Add(u"Name");
    return astrMerged;
}

// Takes a fraction, so 1.1 sets the row to 110, and values out of range are clamped. It saves the
// whole page, which also stores any other edits waiting in the rows.
int CDivantaOptionsPage::SetSize(double fFraction)
{
    const int nPercent = std::clamp(RoundPercent(fFraction), kDivantaSizeMin, kDivantaSizeMax);
    GetRows().SetRowValueNumber(RowPath(kAppearance, kSizeRow), nPercent);
    return Save();
}

// Updates the member and the stored value together, so ListSkins sees the new skin without reading
// the settings again.
int CDivantaOptionsPage::SetSkinPath(const CWString& strPath)
{
    m_strSkinPath = strPath;
    const std::unique_ptr<CSettingsKey> spKey = OpenDivantaKey();
    CSettingsKey& key = *spKey;
    (void)key.WriteString(kSkinPathValue, strPath);
    return 1;
}

// Lists the folders that hold a valid skin file, sorted without regard to case. The result is 1
// even when nothing is found; callers tell that by an empty list and an nCurrent of -1.
int CDivantaOptionsPage::ListSkins(CWStringArray& astrNames, int& nCurrent) const
{
    astrNames.RemoveAll();
    nCurrent = -1;
    CWString strCurrent;
    std::error_code error;
    const fs::path folder(GetSkinsFolder().ToUtf8());
    // The error code versions are used so that a missing or unreadable folder ends the loop
    // instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error))
            continue;
        const CWString strName = CWString::FromUtf8(it->path().filename().string());
        const CWString strFile = GetSkinFilePath(strName);
        if (!CDivantaSkin::IsValidSkinFile(strFile, false))
            continue;
        astrNames.Add(strName);
        // The current skin is remembered by name, not index, because sorting moves it: Dark, blue,
        // Classic becomes blue, Classic, Dark, and Classic goes from 2 to 1.
        if (strFile.CompareNoCase(m_strSkinPath.View()) == 0)
            strCurrent = strName;
    }
    if (astrNames.GetCount() >= 2)
        std::sort(astrNames.begin(), astrNames.end(),
                  [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
    for (int i = 0; i < astrNames.GetCount(); ++i)
        if (astrNames[i] == strCurrent)
            nCurrent = i;
    // If the stored skin is no longer there, the first one is selected, so a list with skins
    // always has a selection.
    if (nCurrent < 0 && !astrNames.IsEmpty())
        nCurrent = 0;
    return 1;
}

int CDivantaOptionsPage::Save()
{
    VXPropertyList& rows = GetRows();
    CWString strSkin;
    // The row's text is the name of the skin's folder. When no skin was found the text is empty,
    // and the stored path is left alone.
    if (rows.GetRowValueText(RowPath(kAppearance, kSkinRow), strSkin, 1) && strSkin.IsNotEmpty())
        (void)SetSkinPath(GetSkinFilePath(strSkin));
    const std::unique_ptr<CSettingsKey> spKey = OpenDivantaKey();
    CSettingsKey& key = *spKey;
    // Whatever non-zero number a check row holds is stored as 1.
    for (const SIntRow& row : kCheckRows)
        (void)key.WriteInt(row.pszValue, GetRowInt(row.pszSection, row.pszLabel) != 0 ? 1 : 0);
    for (const SIntRow& row : kChoiceRows)
        (void)key.WriteInt(row.pszValue, GetRowInt(row.pszSection, row.pszLabel));
    (void)key.WriteString(u"File Caption", GetFileCaption());
    (void)key.WriteInt(kSizeSetting.pszValue, RoundPercent(GetSize()));
    (void)key.WriteInt(kBorderSetting.pszValue, RoundPercent(GetBorderSize()));
    (void)key.WriteInt(kFramerateSetting.pszValue, GetFramerate());
    for (const STagRow& row : kTagRows)
        (void)key.WriteString(row.pszValue, GetTagMenuFields(row.nKind).Join(u"|"));
    // The panel saves the tree it shares with this page.
    if (m_spPanel)
        m_spPanel->Save();
    else if (m_spViewTree)
        (void)m_spViewTree->Save();
    return 1;
}

// Gives the home level's entries: the default set if the user has not changed it, otherwise the
// panel's entries adapted to this theme. Plug-in entries whose plug-in the theme does not have are
// left out.
int CDivantaOptionsPage::BuildHomeEntries(CDivantaTheme& theme, std::vector<CDivantaEntry>& aEntries)
{
    const CDivantaCustomizePanel& panel = GetCustomizePanel();
    if (panel.HasDefaultEntries()) {
        BuildDefaultRootEntries(aEntries, &theme.GetPluginList());
        return 1;
    }
    aEntries.clear();
    CBrowserDB* pTree = panel.GetViewDatabase();
    // Without a tree or a first scheme the lookup below is skipped, and view entries keep their
    // text as stored.
    const CRefPtr<CBrowserScheme> spRoot = pTree ? pTree->GetFirstScheme() : nullptr;
    const CWString strRoot = spRoot ? pTree->GetSchemePath(spRoot->GetID()) : CWString();
    // Each entry is a copy, so the changes below do not reach the panel's own list.
    for (CDivantaEntry entry : panel.GetEntries()) {
        if (entry.m_nKind == eDivantaEntryPlugin && theme.GetPluginList().FindByName(entry.m_strName) < 0)
            continue;
        if (entry.m_nKind == eDivantaEntryView) {
            // The entry's text is relative to the tree's root. If the view exists, the text is put
            // under the library's name, so "Audio\Albums" becomes the library text followed by
            // "\Audio\Albums".
            if (spRoot && pTree->FindSchemeByPath(strRoot + u"\\" + entry.m_strText)) {
                entry.m_strText = GetProductText(kDivantaLibraryText) + u"\\" + entry.m_strText;
                entry.m_nFlags = 0;
                entry.m_nValue = -1;
            }
            // Set after the flags were cleared above, so that found and missing views alike open a
            // level.
            entry.m_nFlags |= kDivantaEntryOpensLevel;
        }
        aEntries.push_back(entry);
    }
    return 1;
}

// Returns a usable font in every case: the stored one if it has exactly the expected size,
// otherwise the default face in bold weight.
SDivantaLogFont CDivantaOptionsPage::LoadDivantaFont()
{
    SDivantaLogFont font;
    const std::unique_ptr<CSettingsKey> spKey = OpenDivantaKey();
    const CSettingsKey& key = *spKey;
    if (key.ReadBinary(kFontValue, &font, int(sizeof(font))) != int(sizeof(font))) {
        // A read of the wrong size may have filled part of the structure, so it starts again from
        // a fresh one. The copy below stops one short of the array's end to leave room for the
        // terminator.
        font = SDivantaLogFont();
        const FontDesc desc = GetDefaultFontDesc();
        std::copy_n(desc.m_strFace.begin(), std::min<size_t>(desc.m_strFace.size(), std::size(font.szFaceName) - 1),
                    font.szFaceName);
        font.nWeight = kDefaultFontWeight;
    }
    // Stored data need not contain a terminator, so one is forced here before the name is used as
    // a string.
    font.szFaceName[std::size(font.szFaceName) - 1] = 0;
    // The height is fixed, whatever was stored; the interface's size has its own setting.
    font.nHeight = kDivantaFontHeight;
    return font;
}

// The structure is stored as raw bytes. If its size changes, LoadDivantaFont no longer accepts
// fonts saved before and returns the default.
bool CDivantaOptionsPage::SaveDivantaFont(const SDivantaLogFont& font)
{
    const std::unique_ptr<CSettingsKey> spKey = OpenDivantaKey();
    CSettingsKey& key = *spKey;
    return key.WriteBinary(kFontValue, &font, int(sizeof(font)));
}

// Reads the stored value directly, so it needs no page and does not see unsaved edits. The row is
// named by its untranslated path, such as "Behavior\Jump on play (audio)"; for an unknown name, or
// when nothing is stored, the caller's default applies, not the table's.
int ReadDivantaChoice(const CWString& strRow, int nDefault)
{
    for (const SIntRow& row : kChoiceRows)
        if (strRow == CWString(row.pszSection) + u"\\" + row.pszLabel)
            return OpenDivantaKey()->ReadInt(row.pszValue, nDefault);
    return nDefault;
}

void InstallDivantaOptionsPage()
{
    // A file played in the interface jumps as its rows say.
    SPlaybackUsageServices services;
    services.fnReadFullScreenSetting = &ReadDivantaChoice;
    AddPlaybackUsageServices(std::move(services));
    // The page is created each time the dialog asks for it, and release hands its ownership over
    // to the pointer of the base type.
    RegisterOptionsPage(kDivantaOptionsCreateId, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CDivantaOptionsPage>().release());
    });
}
