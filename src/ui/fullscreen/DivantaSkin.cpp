#include "ui/fullscreen/DivantaSkin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/CharCase.h"
#include "core/NumberText.h"
#include "system/files/DVDPaths.h"
#include "system/folders/Folders.h"
#include "system/xml/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

// An absolute path without "." or ".." parts and without doubled slashes: already normal.
bool IsPlainSkinPath(std::string_view svPath)
{
    if (svPath.empty() || svPath[0] != '/' || svPath.back() == '/')
        return false;
    for (size_t nStart = 1; nStart <= svPath.size();) {
        const size_t nEnd = std::min(svPath.find('/', nStart), svPath.size());
        const std::string_view svPart = svPath.substr(nStart, nEnd - nStart);
        if (svPart.empty() || svPart == "." || svPart == "..")
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

// The text of an attribute; empty for none.
CWString SkinText(std::string_view svValue)
{
    return svValue.empty() ? CWString() : CWString::FromUtf8(svValue);
}

} // namespace

// A skin repeats a few texts (placements, bases, crops, item names, locations) in every
// layout and item: each distinct one of a file is converted once and shared.
class CDivantaSkinTextPool {
public:
    static constexpr size_t kColumns = 8;

    // Room for the distinct texts of a usual skin file, so the table is not rebuilt as it fills.
    CDivantaSkinTextPool() { m_mapTexts.reserve(128); }

    // svValue must outlive the pool (the document's own text). Consecutive items mostly repeat
    // the value before them in the same column (nColumn < kColumns), which is checked first.
    const CWString& Get(std::string_view svValue, size_t nColumn)
    {
        if (svValue.empty())
            return m_strEmpty;
        SLast& last = m_aLast[nColumn];
        if (last.pText && svValue == last.svValue)
            return *last.pText;
        auto [it, bNew] = m_mapTexts.try_emplace(svValue);
        if (bNew)
            it->second = CWString::FromUtf8(svValue);
        last = {svValue, &it->second};
        return it->second;
    }

private:
    struct SLast {
        std::string_view svValue;
        const CWString* pText = nullptr;
    };
    std::unordered_map<std::string_view, CWString> m_mapTexts;
    SLast m_aLast[kColumns];
    CWString m_strEmpty;
};

namespace {

// An item's attributes, read in one pass; a free picture reads the last four too.
enum EItemAttribute {
    eItemBitmap,
    eItemRect,
    eItemAlpha,
    eItemAlignment,
    eItemColumns,
    eItemRows,
    eItemCells,
    eItemLocation,
    eItemStyle,
    eItemBackground,
    eItemMaintainAspectRatio,
    eItemAttributeCount
};
constexpr std::string_view kItemAttributeNames[eItemAttributeCount] = {
    "Bitmap",   "Rect",  "Alpha",      "Alignment",          "Columns", "Rows", "Cells",
    "Location", "Style", "Background", "MaintainAspectRatio"};

int ReadSkinIntUtf8(std::string_view svValue)
{
    return svValue.empty() ? 0 : ReadDivantaSkinInt(CWString::FromUtf8(svValue));
}

CWString FindSkinPath(const CWString& strFolder, const CWString& strName);

// The same for a name as the file holds it, in a folder given in UTF-8: the usual plain name is
// looked up without making its text.
CWString FindSkinPath(const std::string& strFolderUtf8, const CWString& strFolder, std::string_view svName)
{
    if (svName.empty())
        return {};
    if (svName[0] != '/' && svName[0] != '\\' && svName.find_first_of(":\\") == std::string_view::npos) {
        std::string strPlain;
        strPlain.reserve(strFolderUtf8.size() + svName.size());
        strPlain.append(strFolderUtf8).append(svName);
        struct stat info {};
        if (IsPlainSkinPath(strPlain) && ::stat(strPlain.c_str(), &info) == 0)
            return CWString::FromUtf8(strPlain);
    }
    return FindSkinPath(strFolder, CWString::FromUtf8(svName));
}

// A name of the skin (backslashes or slashes, ".." allowed) inside strFolder, each part found
// ignoring case when the exact one is missing; empty when it does not exist.
CWString FindSkinPath(const CWString& strFolder, const CWString& strName)
{
    CWString strRelative = strName;
    strRelative.ReplaceChar(u'\\', u'/');
    if (strRelative.IsEmpty())
        return {};
    if (strRelative[0] != u'/' && strRelative.Find(u':') < 0) {
        // The usual name, a plain one in a plain folder, is looked up as it stands.
        const std::string strPlain = strFolder.ToUtf8() + strRelative.ToUtf8();
        struct stat info {};
        if (IsPlainSkinPath(strPlain) && ::stat(strPlain.c_str(), &info) == 0)
            return CWString::FromUtf8(strPlain);
    }
    fs::path path;
    if (strRelative[0] == u'/' || strRelative.Find(u':') >= 0) {
        path = fs::path(strRelative.ToUtf8());
        std::error_code error;
        return fs::exists(path, error) ? strRelative : CWString();
    }
    path = fs::path(strFolder.ToUtf8());
    // Most names stand in the skin as they are written.
    std::error_code exactError;
    if (const fs::path exact = path / strRelative.ToUtf8(); fs::exists(exact, exactError))
        return CWString::FromUtf8(exact.lexically_normal().string());
    CWStringArray aParts;
    aParts.Split(strRelative.View(), u"/", false, ESplitEmpty::DropAll);
    for (const CWString& strPart : aParts) {
        if (strPart == CWString(u"."))
            continue;
        if (strPart == CWString(u"..")) {
            path = path.lexically_normal();
            path = path.has_filename() ? path.parent_path() : path.parent_path().parent_path();
            continue;
        }
        std::error_code error;
        fs::path next = path / strPart.ToUtf8();
        if (!fs::exists(next, error)) {
            const CWString strFound = FindFileNoCase(CWString::FromUtf8(path.string()), strPart);
            const CWString strFolderFound = strFound.IsEmpty()
                                                ? FindFolderNoCase(CWString::FromUtf8(path.string()), strPart)
                                                : strFound;
            if (strFolderFound.IsEmpty())
                return {};
            next = fs::path(strFolderFound.ToUtf8());
        }
        path = next;
    }
    return CWString::FromUtf8(path.lexically_normal().string());
}

CWString FolderOf(const CWString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind(u'/'), strPath.ReverseFind(u'\\'));
    return nSlash >= 0 ? strPath.Left(nSlash + 1) : CWString();
}

// The same file, however its path was written (the depth cap stops what this misses).
CWString ChainKey(const CWString& strPath)
{
    CWString strKey = strPath;
    strKey.ReplaceChar(u'\\', u'/');
    strKey = CWString::FromUtf8(fs::path(strKey.ToUtf8()).lexically_normal().string());
    strKey.MakeLower();
    return strKey;
}

bool IsValidSkinDocument(const CXmlDocument& document, bool bAllowBase)
{
    const CXmlElementView root = document.GetRootView();
    if (!root || !root.NameIs("ZNFS"))
        return false;
    CWString strVersion = root.GetAttribute("Version");
    strVersion.Replace(u".", u"");
    if (ReadDivantaSkinInt(strVersion) != kDivantaSkinVersion)
        return false;
    return bAllowBase || ReadDivantaSkinInt(root.GetAttribute("Base")) == 0;
}

} // namespace

uint32_t ReadDivantaSkinColor(const CWString& strValue)
{
    const std::string strText = strValue.ToUtf8();
    char* pEnd = nullptr;
    const unsigned long nValue = std::strtoul(strText.c_str(), &pEnd, 16);
    if (pEnd - strText.c_str() < 6)
        return kDivantaNoColor;
    const uint32_t nRgb = uint32_t(nValue) & 0xFFFFFFU;
    return ((nRgb & 0xFF) << 16) | (nRgb & 0xFF00) | ((nRgb >> 16) & 0xFF);
}

int ReadDivantaSkinAlpha(const CWString& strValue)
{
    int nPercent = ReadDivantaSkinInt(strValue);
    if (nPercent <= 0)
        nPercent = 100;
    const long long nScaled = (static_cast<long long>(nPercent) * 255 + 50) / 100;
    return int(std::clamp<long long>(nScaled, 0, 255));
}

int ReadDivantaItemAlpha(const CWString& strValue)
{
    if (strValue.IsEmpty())
        return 255;
    return std::clamp(ReadDivantaSkinInt(strValue) * 255 / 100, 0, 255);
}

int ReadDivantaSkinInt(const CWString& strValue)
{
    CWString strTrimmed = strValue;
    strTrimmed.TrimLeft();
    return ParseLeadingInt(strTrimmed.View());
}

bool ReadDivantaSkinMargins(const CWString& strValue, RECT& rc)
{
    CWStringArray aParts;
    aParts.Split(strValue.View(), u",", true, ESplitEmpty::Keep);
    if (aParts.GetCount() != 4)
        return false;
    rc = RECT{ReadDivantaSkinInt(aParts[0]), ReadDivantaSkinInt(aParts[1]), ReadDivantaSkinInt(aParts[2]),
              ReadDivantaSkinInt(aParts[3])};
    return true;
}

void CDivantaSkin::Reset()
{
    *this = CDivantaSkin();
}

bool CDivantaSkin::IsValidSkinFile(const CWString& strPath, bool bAllowBase)
{
    CXmlDocument document;
    return document.LoadFile(strPath) && IsValidSkinDocument(document, bAllowBase);
}

bool CDivantaSkin::Load(const CWString& strPath, bool bReset)
{
    std::vector<CWString> astrChain;
    return LoadChain(strPath, bReset, astrChain);
}

bool CDivantaSkin::LoadChain(const CWString& strPath, bool bReset, std::vector<CWString>& astrChain)
{
    if (bReset)
        Reset();
    const CWString strKey = ChainKey(strPath);
    if (std::find(astrChain.begin(), astrChain.end(), strKey) != astrChain.end() ||
        int(astrChain.size()) >= kDivantaSkinMaxDepth)
        return false;
    CXmlDocument document;
    if (!document.LoadFile(strPath) || !IsValidSkinDocument(document, true))
        return false;
    astrChain.push_back(strKey);
    const CWString strFolder = FolderOf(strPath);
    const CXmlElementView root = document.GetRootView();
    ReadSkinElement(root, strFolder, astrChain);
    m_strSkinFolder = strFolder;
    m_strSkinFolderUtf8 = strFolder.ToUtf8();
    CDivantaSkinTextPool pool;
    if (const CXmlElementView background = root.FirstChild("Animation").FirstChild("Background")) {
        ReadItem(background, 1, m_background);
        m_nBackgroundMode = ReadDivantaSkinInt(background.GetAttribute("Mode"));
    }
    ReadButtons(root);
    ReadLayouts(root, pool);
    ReadList(root);
    ReadDialog(root);
    ReadScroll(root);
    ReadPlayerControls(root);
    ReadSounds(root);
    ReadPictures(root, bReset, pool);
    ReadTexts(root, bReset, pool);
    ReadMenu(root);
    m_strSkinPath = strPath;
    return true;
}

void CDivantaSkin::ReadSkinElement(const CXmlElementView& root, const CWString& strFolder,
                                   std::vector<CWString>& astrChain)
{
    const CXmlElementView skin = root.FirstChild("Skin");
    if (!skin)
        return;
    const CWString strBase = skin.GetAttribute("BaseSkin");
    if (strBase.IsNotEmpty()) {
        // A base that cannot be read is passed over: the skin's own values still count.
        const CWString strBasePath = FindSkinPath(strFolder, strBase);
        if (strBasePath.IsNotEmpty())
            (void)LoadChain(strBasePath, false, astrChain);
    }
    m_strName = skin.GetAttribute("Name");
    m_strAuthor = skin.GetAttribute("Author");
    m_strWebsite = skin.GetAttribute("Website");
}

void CDivantaSkin::ReadItem(const CXmlElementView& element, int nFrames, SDivantaSkinItem& item) const
{
    std::string_view asvValues[eItemAttributeCount];
    element.GetAttributesUtf8(std::span(kItemAttributeNames).first(eItemCells + 1),
                              std::span(asvValues).first(eItemCells + 1));
    ReadItemValues(asvValues, nFrames, item);
}

void CDivantaSkin::ReadItemValues(const std::string_view* asvValues, int nFrames, SDivantaSkinItem& item) const
{
    item = SDivantaSkinItem();
    item.nFrames = nFrames;
    item.strBitmap = FindSkinPath(m_strSkinFolderUtf8, m_strSkinFolder, asvValues[eItemBitmap]);
    item.strRect = SkinText(asvValues[eItemRect]);
    item.nAlpha = ReadDivantaSkinAlpha(SkinText(asvValues[eItemAlpha]));
    item.nAlignment = ReadSkinIntUtf8(asvValues[eItemAlignment]);
    item.nColumns = ReadSkinIntUtf8(asvValues[eItemColumns]);
    item.nRows = ReadSkinIntUtf8(asvValues[eItemRows]);
    item.strCells = SkinText(asvValues[eItemCells]);
}

void CDivantaSkin::ReadButtons(const CXmlElementView& root)
{
    const CXmlElementView buttons = root.FirstChild("Buttons");
    if (!buttons)
        return;
    if (const CXmlElementView data = buttons.FirstChild("Data")) {
        m_buttons.nVerticalSpacing = ReadDivantaSkinInt(data.GetAttribute("ButtonVerticalSpacing"));
        m_buttons.nAlignment = ReadDivantaSkinInt(data.GetAttribute("Alignment"));
        m_buttons.nNoListAlignment = ReadDivantaSkinInt(data.GetAttribute("NoListAlignment"));
    }
    if (const CXmlElementView image = buttons.FirstChild("Image")) {
        ReadItem(image, 6, m_buttons.image);
        (void)ReadDivantaSkinMargins(image.GetAttribute("InternalMargins"), m_buttons.rcMargins);
    }
    if (const CXmlElementView text = buttons.FirstChild("Text")) {
        m_buttons.nTextColor = ReadDivantaSkinColor(text.GetAttribute("TextColor"));
        m_buttons.nSelectedTextColor = ReadDivantaSkinColor(text.GetAttribute("SelectedTextColor"));
        m_buttons.nCapitalization = ReadDivantaSkinInt(text.GetAttribute("Capitalization"));
    }
}

void CDivantaSkin::ReadLayouts(const CXmlElementView& root, CDivantaSkinTextPool& pool)
{
    const CXmlElementView layouts = root.FirstChild("Layout");
    if (!layouts)
        return;
    size_t nPosition = 0;
    std::vector<SDivantaSkinLayoutEntry> aEntries;
    for (CXmlElementView element = layouts.FirstChild("Layout"); element; element = element.NextSibling("Layout")) {
        SDivantaSkinLayout layout;
        static constexpr std::string_view kLayoutNames[] = {"Name", "Location"};
        std::string_view asvLayout[std::size(kLayoutNames)];
        element.GetAttributesUtf8(kLayoutNames, asvLayout);
        layout.strName = SkinText(asvLayout[0]);
        layout.strLocation = pool.Get(asvLayout[1], 0);
        static constexpr std::string_view kEntryNames[] = {"Name", "Placement", "Size", "Crop", "Base", "Condition"};
        std::string_view asvValues[std::size(kEntryNames)];
        // Gathered in one reused list, so each layout's list is allocated once at its size.
        aEntries.clear();
        for (CXmlElementView item = element.FirstChild("Item"); item; item = item.NextSibling("Item")) {
            item.GetAttributesUtf8(kEntryNames, asvValues);
            SDivantaSkinLayoutEntry& entry = aEntries.emplace_back();
            CWString* const apstrEntry[] = {&entry.strName, &entry.strPlacement, &entry.strSize,
                                            &entry.strCrop, &entry.strBase,      &entry.strCondition};
            for (size_t i = 0; i < std::size(apstrEntry); ++i)
                *apstrEntry[i] = pool.Get(asvValues[i], i + 1);
        }
        layout.aEntries.assign(std::make_move_iterator(aEntries.begin()), std::make_move_iterator(aEntries.end()));
        // A derived skin's layouts come before its base's, in file order.
        const size_t nAt = std::min(nPosition++, m_aLayouts.size());
        m_aLayouts.insert(m_aLayouts.begin() + std::ptrdiff_t(nAt), std::move(layout));
    }
}

void CDivantaSkin::ReadList(const CXmlElementView& root)
{
    const CXmlElementView list = root.FirstChild("List");
    if (!list)
        return;
    if (const CXmlElementView text = list.FirstChild("Text")) {
        m_list.nTextColor = ReadDivantaSkinColor(text.GetAttribute("TextColor"));
        m_list.nSelectedTextColor = ReadDivantaSkinColor(text.GetAttribute("SelectedTextColor"));
        m_list.nCapitalization = ReadDivantaSkinInt(text.GetAttribute("Capitalization"));
        m_list.nAlpha = ReadDivantaSkinAlpha(text.GetAttribute("Alpha"));
    }
    if (const CXmlElementView background = list.FirstChild("ListBackground")) {
        ReadItem(background, 2, m_list.background);
        (void)ReadDivantaSkinMargins(background.GetAttribute("InternalMargins"), m_list.rcMargins);
        m_list.bShowSelectionInPlugin = ReadDivantaSkinInt(background.GetAttribute("ShowSelectionInPlugin"));
    }
    const std::pair<const char*, std::pair<SDivantaSkinItem*, int>> aItems[] = {
        {"ListSelection", {&m_list.selection, 1}},
        {"BackThumb", {&m_list.backThumb, 1}},
        {"FolderThumb", {&m_list.folderThumb, 1}},
        {"Check", {&m_list.check, 2}},
        {"PlayOverlay", {&m_list.playOverlay, 1}}};
    for (const auto& [pszName, target] : aItems)
        if (const CXmlElementView element = list.FirstChild(pszName))
            ReadItem(element, target.second, *target.first);
}

void CDivantaSkin::ReadDialog(const CXmlElementView& root)
{
    const CXmlElementView dialog = root.FirstChild("Dialog");
    if (!dialog)
        return;
    if (const CXmlElementView element = dialog.FirstChild("DisableOverlay"))
        ReadItem(element, 1, m_dialog.disableOverlay);
    if (const CXmlElementView element = dialog.FirstChild("DialogBack"))
        ReadItem(element, 1, m_dialog.dialogBack);
}

void CDivantaSkin::ReadScroll(const CXmlElementView& root)
{
    const CXmlElementView scroll = root.FirstChild("Scroll");
    if (!scroll)
        return;
    const std::pair<const char*, SDivantaSkinItem*> aItems[] = {
        {"Up", &m_scroll.up}, {"Down", &m_scroll.down}, {"Handle", &m_scroll.handle}};
    for (const auto& [pszName, pItem] : aItems)
        if (const CXmlElementView element = scroll.FirstChild(pszName))
            ReadItem(element, 1, *pItem);
}

void CDivantaSkin::ReadPlayerControls(const CXmlElementView& root)
{
    const CXmlElementView controls = root.FirstChild("PlayerControls");
    if (!controls)
        return;
    SDivantaSkinPlayerControls& c = m_playerControls;
    const std::pair<const char*, std::pair<SDivantaSkinItem*, int>> aItems[] = {
        {"ButtonBackground", {&c.buttonBackground, 2}},
        {"Back", {&c.back, 1}},
        {"Home", {&c.home, 1}},
        {"Fullscreen", {&c.fullscreen, 1}},
        {"Previous", {&c.previous, 1}},
        {"Play", {&c.play, 1}},
        {"Next", {&c.next, 1}},
        {"VolumeDown", {&c.volumeDown, 1}},
        {"VolumeUp", {&c.volumeUp, 1}},
        {"VolumeMute", {&c.volumeMute, 1}}};
    for (const auto& [pszName, target] : aItems)
        if (const CXmlElementView element = controls.FirstChild(pszName))
            ReadItem(element, target.second, *target.first);
}

void CDivantaSkin::ReadSounds(const CXmlElementView& root)
{
    const CXmlElementView sounds = root.FirstChild("Sounds");
    if (!sounds)
        return;
    const char* apszNames[eDivantaSoundCount] = {"Select", "Enter", "Invalid", "Back", "Forward"};
    for (int i = 0; i < eDivantaSoundCount; ++i)
        m_astrSounds[i] = ResolveSoundPath(sounds.GetAttribute(apszNames[i]));
}

CWString CDivantaSkin::ResolveSoundPath(const CWString& strValue) const
{
    return strValue.IsEmpty() ? CWString() : FindSkinPath(m_strSkinFolder, strValue);
}

CWString CDivantaSkin::ReadPictureTemplate(const CWString& strBitmap, const CWString& strFound) const
{
    // A "[Location]" name is resolved as the level changes; others are found as the skin loads.
    if (strBitmap.FindNoCase(u"[Location]") < 0) {
        std::u16string_view svTitle = strBitmap.View();
        if (const size_t nSlash = svTitle.find_last_of(u"/\\"); nSlash != std::u16string_view::npos)
            svTitle.remove_prefix(nSlash + 1);
        if (const size_t nDot = svTitle.rfind(u'.'); nDot != std::u16string_view::npos)
            svTitle = svTitle.substr(0, nDot);
        if (CompareNoCaseUnits(svTitle, u"[Logo]") == 0)
            return FindDataFile(u"image:Logo", eFindDataFileArt);
        return strFound;
    }
    CWString strPath = strBitmap;
    strPath.ReplaceChar(u'\\', u'/');
    if (strPath.Find(u':') < 0 && (strPath.IsEmpty() || strPath[0] != u'/'))
        strPath = CWString::FromUtf8((fs::path(m_strSkinFolder.ToUtf8()) / strPath.ToUtf8()).string());
    return strPath;
}

void CDivantaSkin::ReadPictures(const CXmlElementView& root, bool bClear, CDivantaSkinTextPool& pool)
{
    const CXmlElementView pictures = root.FirstChild("Picture");
    if (!pictures)
        return;
    if (bClear)
        m_aPictures.clear();
    std::string_view asvValues[eItemAttributeCount];
    for (CXmlElementView element = pictures.FirstChild("Item"); element; element = element.NextSibling("Item")) {
        SDivantaSkinPicture picture;
        element.GetAttributesUtf8(kItemAttributeNames, asvValues);
        ReadItemValues(asvValues, 1, picture.item);
        picture.item.nAlpha = ReadDivantaItemAlpha(SkinText(asvValues[eItemAlpha]));
        picture.strTemplate = ReadPictureTemplate(SkinText(asvValues[eItemBitmap]), picture.item.strBitmap);
        picture.strLocation = pool.Get(asvValues[eItemLocation], 0);
        picture.nStyle = ReadSkinIntUtf8(asvValues[eItemStyle]);
        picture.nBackground = ReadSkinIntUtf8(asvValues[eItemBackground]);
        picture.nMaintainAspectRatio = ReadSkinIntUtf8(asvValues[eItemMaintainAspectRatio]);
        m_aPictures.push_back(std::move(picture));
    }
}

void CDivantaSkin::ReadTexts(const CXmlElementView& root, bool bClear, CDivantaSkinTextPool& pool)
{
    const CXmlElementView texts = root.FirstChild("Text");
    if (!texts)
        return;
    if (bClear)
        m_aTexts.clear();
    static constexpr std::string_view kTextNames[] = {"Location",  "Text",           "Rect",      "Size",
                                                      "TextColor", "Capitalization", "Alignment", "Alpha"};
    std::string_view asvValues[std::size(kTextNames)];
    for (CXmlElementView element = texts.FirstChild("Item"); element; element = element.NextSibling("Item")) {
        element.GetAttributesUtf8(kTextNames, asvValues);
        SDivantaSkinText text;
        text.strLocation = pool.Get(asvValues[0], 0);
        text.strText = SkinText(asvValues[1]);
        text.strRect = SkinText(asvValues[2]);
        text.strSize = pool.Get(asvValues[3], 1);
        text.nColor = ReadDivantaSkinColor(SkinText(asvValues[4]));
        text.nCapitalization = ReadSkinIntUtf8(asvValues[5]);
        text.nAlignment = ReadSkinIntUtf8(asvValues[6]);
        text.nAlpha = ReadDivantaItemAlpha(SkinText(asvValues[7]));
        m_aTexts.push_back(std::move(text));
    }
}

void CDivantaSkin::ReadMenu(const CXmlElementView& root)
{
    const CXmlElementView menu = root.FirstChild("Menu");
    if (!menu)
        return;
    if (const CXmlElementView background = menu.FirstChild("Background"))
        ReadItem(background, 1, m_menuBackground);
    if (const CXmlElementView item = menu.FirstChild("Item")) {
        ReadItem(item, 2, m_menuItem);
        (void)ReadDivantaSkinMargins(item.GetAttribute("InternalMargins"), m_rcMenuItemMargins);
        if (const int nSpacing = ReadDivantaSkinInt(item.GetAttribute("Spacing")); nSpacing != 0)
            m_nMenuItemSpacing = nSpacing;
    }
    if (const CXmlElementView text = menu.FirstChild("Text")) {
        m_nMenuTextColor = ReadDivantaSkinColor(text.GetAttribute("TextColor"));
        m_nMenuSelectedTextColor = ReadDivantaSkinColor(text.GetAttribute("SelectedTextColor"));
    }
}
