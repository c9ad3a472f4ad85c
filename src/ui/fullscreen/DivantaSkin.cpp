#include "ui/fullscreen/DivantaSkin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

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
    if (const CXmlElementView background = root.FirstChild("Animation").FirstChild("Background")) {
        ReadItem(background, 1, m_background);
        m_nBackgroundMode = ReadDivantaSkinInt(background.GetAttribute("Mode"));
    }
    ReadButtons(root);
    ReadLayouts(root);
    ReadList(root);
    ReadDialog(root);
    ReadScroll(root);
    ReadPlayerControls(root);
    ReadSounds(root);
    ReadPictures(root, bReset);
    ReadTexts(root, bReset);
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
    item = SDivantaSkinItem();
    item.nFrames = nFrames;
    item.strBitmap = FindSkinPath(m_strSkinFolder, element.GetAttribute("Bitmap"));
    item.strRect = element.GetAttribute("Rect");
    item.nAlpha = ReadDivantaSkinAlpha(element.GetAttribute("Alpha"));
    item.nAlignment = ReadDivantaSkinInt(element.GetAttribute("Alignment"));
    item.nColumns = ReadDivantaSkinInt(element.GetAttribute("Columns"));
    item.nRows = ReadDivantaSkinInt(element.GetAttribute("Rows"));
    item.strCells = element.GetAttribute("Cells");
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

void CDivantaSkin::ReadLayouts(const CXmlElementView& root)
{
    const CXmlElementView layouts = root.FirstChild("Layout");
    if (!layouts)
        return;
    size_t nPosition = 0;
    for (CXmlElementView element = layouts.FirstChild("Layout"); element; element = element.NextSibling("Layout")) {
        SDivantaSkinLayout layout;
        layout.strName = element.GetAttribute("Name");
        layout.strLocation = element.GetAttribute("Location");
        static constexpr std::string_view kEntryNames[] = {"Name", "Placement", "Size", "Crop", "Base", "Condition"};
        std::string_view asvValues[std::size(kEntryNames)];
        const auto text = [](std::string_view sv) { return sv.empty() ? CWString() : CWString::FromUtf8(sv); };
        for (CXmlElementView item = element.FirstChild("Item"); item; item = item.NextSibling("Item")) {
            item.GetAttributesUtf8(kEntryNames, asvValues);
            layout.aEntries.push_back({text(asvValues[0]), text(asvValues[1]), text(asvValues[2]), text(asvValues[3]),
                                       text(asvValues[4]), text(asvValues[5])});
        }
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
        CWString strTitle = strBitmap;
        strTitle.ReplaceChar(u'\\', u'/');
        strTitle = strTitle.MidFrom(strTitle.ReverseFind(u'/') + 1);
        if (const int nDot = strTitle.ReverseFind(u'.'); nDot >= 0)
            strTitle = strTitle.Left(nDot);
        if (strTitle.CompareNoCase(u"[Logo]") == 0)
            return FindDataFile(u"image:Logo", eFindDataFileArt);
        return strFound;
    }
    CWString strPath = strBitmap;
    strPath.ReplaceChar(u'\\', u'/');
    if (strPath.Find(u':') < 0 && (strPath.IsEmpty() || strPath[0] != u'/'))
        strPath = CWString::FromUtf8((fs::path(m_strSkinFolder.ToUtf8()) / strPath.ToUtf8()).string());
    return strPath;
}

void CDivantaSkin::ReadPictures(const CXmlElementView& root, bool bClear)
{
    const CXmlElementView pictures = root.FirstChild("Picture");
    if (!pictures)
        return;
    if (bClear)
        m_aPictures.clear();
    for (CXmlElementView element = pictures.FirstChild("Item"); element; element = element.NextSibling("Item")) {
        SDivantaSkinPicture picture;
        ReadItem(element, 1, picture.item);
        picture.item.nAlpha = ReadDivantaItemAlpha(element.GetAttribute("Alpha"));
        picture.strTemplate = ReadPictureTemplate(element.GetAttribute("Bitmap"), picture.item.strBitmap);
        picture.strLocation = element.GetAttribute("Location");
        picture.nStyle = ReadDivantaSkinInt(element.GetAttribute("Style"));
        picture.nBackground = ReadDivantaSkinInt(element.GetAttribute("Background"));
        picture.nMaintainAspectRatio = ReadDivantaSkinInt(element.GetAttribute("MaintainAspectRatio"));
        m_aPictures.push_back(std::move(picture));
    }
}

void CDivantaSkin::ReadTexts(const CXmlElementView& root, bool bClear)
{
    const CXmlElementView texts = root.FirstChild("Text");
    if (!texts)
        return;
    if (bClear)
        m_aTexts.clear();
    for (CXmlElementView element = texts.FirstChild("Item"); element; element = element.NextSibling("Item")) {
        SDivantaSkinText text;
        text.strLocation = element.GetAttribute("Location");
        text.strText = element.GetAttribute("Text");
        text.strRect = element.GetAttribute("Rect");
        text.strSize = element.GetAttribute("Size");
        text.nColor = ReadDivantaSkinColor(element.GetAttribute("TextColor"));
        text.nCapitalization = ReadDivantaSkinInt(element.GetAttribute("Capitalization"));
        text.nAlignment = ReadDivantaSkinInt(element.GetAttribute("Alignment"));
        text.nAlpha = ReadDivantaItemAlpha(element.GetAttribute("Alpha"));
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
