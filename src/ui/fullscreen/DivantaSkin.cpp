/*
 * Reads a skin's XML file and the base skins it names into one set of values, then finds the
 * picture and sound files those values name. Load goes through Read to LoadChain, which calls
 * itself for the base first, so a derived file writes over what its base set. File names wait in
 * CDivantaSkinReading until the chain is read, and FindFiles then resolves the ones left standing.
 * CDivantaSkinItem opens its picture at the first GetImage, and Unload or an assignment drops it.
 * Layout texts are shared through pointers into the skin's own store.
 */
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
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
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
    // The search gives npos for the last part, which std::min turns into the end of the text; a
    // doubled slash shows up as an empty part.
    for (size_t nStart = 1; nStart <= svPath.size();) {
        const size_t nEnd = std::min(svPath.find('/', nStart), svPath.size());
        const std::string_view svPart = svPath.substr(nStart, nEnd - nStart);
        if (svPart.empty() || svPart == "." || svPart == "..")
            return false;
        nStart = nEnd + 1;
    }
    return true;
}

// An absolute path whose last part is a name, as lexically_normal writes it: empty and "." parts
// dropped, ".." taking the part before it (none above the root); empty for any other path.
std::string NormalSkinPath(std::string_view svPath)
{
    if (svPath.empty() || svPath[0] != '/')
        return {};
    std::string strNormal;
    strNormal.reserve(svPath.size());
    std::string_view svPart;
    for (size_t nStart = 1; nStart <= svPath.size();) {
        const size_t nEnd = std::min(svPath.find('/', nStart), svPath.size());
        svPart = svPath.substr(nStart, nEnd - nStart);
        // For "/a/b/../c" the text grows to "/a/b", falls back to "/a" and ends as "/a/c". At the
        // root rfind gives npos, and without the minimum erase would throw.
        if (svPart == "..")
            strNormal.erase(std::min(strNormal.rfind('/'), strNormal.size()));
        else if (!svPart.empty() && svPart != ".")
            strNormal.append("/").append(svPart);
        nStart = nEnd + 1;
    }
    // svPart still holds the last part, so "/a/" or "/a/.." has no name at its end and yields
    // nothing.
    if (svPart.empty() || svPart == "." || svPart == "..")
        return {};
    return strNormal;
}

// Whether two terminated texts are the same; short ones, as skin values are, compared in place.
bool SameSkinText(const char* pszA, const char* pszB)
{
    for (;; ++pszA, ++pszB) {
        if (*pszA != *pszB)
            return false;
        if (*pszA == '\0')
            return true;
    }
}

// The text of an attribute; empty for none.
CWString SkinText(std::string_view svValue)
{
    return svValue.empty() ? CWString() : CWString::FromUtf8(svValue);
}

CWString SkinText(const char* pszValue)
{
    return pszValue && *pszValue ? CWString::FromUtf8(pszValue) : CWString();
}

// A leading integer as ReadDivantaSkinInt reads the text. The usual value, ASCII after ASCII
// white space, is read where the document holds it.
int ReadSkinIntUtf8(std::string_view svValue)
{
    size_t nStart = 0;
    while (nStart < svValue.size() && (svValue[nStart] == ' ' || (svValue[nStart] >= '\t' && svValue[nStart] <= '\r')))
        ++nStart;
    // A fixed buffer spares an allocation; a text that fills all 24 units may go on past it and is
    // read the long way below.
    char16_t aUnits[24];
    size_t nUnits = 0;
    for (; nUnits < std::size(aUnits) && nStart + nUnits < svValue.size(); ++nUnits) {
        const auto ch = static_cast<unsigned char>(svValue[nStart + nUnits]);
        // Stops at the first byte outside ASCII: the units before it are enough for a leading
        // number, so "12" followed by such a byte reads as 12.
        if (ch >= 0x80)
            break;
        aUnits[nUnits] = char16_t(ch);
    }
    // Other white space before the number, or digits beyond the buffer, take the whole way.
    if ((nUnits == 0 && nStart < svValue.size()) || nUnits == std::size(aUnits))
        return ReadDivantaSkinInt(CWString::FromUtf8(svValue));
    return ParseLeadingInt(std::u16string_view(aUnits, nUnits));
}

// The same for the document's terminated text, nullptr for none.
int ReadSkinIntText(const char* pszValue)
{
    return pszValue ? ReadSkinIntUtf8(pszValue) : 0;
}

// Margins as ReadDivantaSkinMargins reads the text; an ASCII one without a copy.
bool ReadSkinMarginsText(const char* pszValue, RECT& rc)
{
    const std::string_view svValue = pszValue ? pszValue : "";
    // Bytes outside ASCII may be white space that the byte scan does not know, so such a text goes
    // to the wide reader whole.
    if (std::any_of(svValue.begin(), svValue.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
        return ReadDivantaSkinMargins(CWString::FromUtf8(svValue), rc);
    int anValues[4];
    size_t nStart = 0;
    for (size_t i = 0; i < std::size(anValues); ++i) {
        const size_t nComma = svValue.find(',', nStart);
        // A comma has to follow the first three numbers and none the fourth: "1,2,3" fails at the
        // third, "1,2,3,4,5" at the fourth. rc is written after the loop, so a failure leaves the
        // caller's margins as they were.
        if ((nComma == std::string_view::npos) != (i + 1 == std::size(anValues)))
            return false;
        anValues[i] = ReadSkinIntUtf8(svValue.substr(nStart, nComma - nStart));
        nStart = nComma + 1;
    }
    rc = RECT{anValues[0], anValues[1], anValues[2], anValues[3]};
    return true;
}

// A colour as ReadDivantaSkinColor reads the text: its UTF-8 is the document's own.
uint32_t ReadSkinColorText(const char* pszValue)
{
    const char* const pszText = pszValue ? pszValue : "";
    char* pEnd = nullptr;
    const unsigned long nValue = std::strtoul(pszText, &pEnd, 16);
    // The difference is the number of characters consumed, so fewer than six of them, or a leading
    // "#", give no colour.
    if (pEnd - pszText < 6)
        return kDivantaNoColor;
    // Longer values keep their low 24 bits. Red and blue then swap places for COLORREF: FF8000
    // becomes 0x0080FF.
    const uint32_t nRgb = uint32_t(nValue) & 0xFFFFFFU;
    return ((nRgb & 0xFF) << 16) | (nRgb & 0xFF00) | ((nRgb >> 16) & 0xFF);
}

// Zero, a negative number and a missing attribute mean opaque here, and the result is rounded: 50
// gives (12750 + 50) / 100 = 128.
int SkinAlphaFromPercent(int nPercent)
{
    if (nPercent <= 0)
        nPercent = 100;
    const long long nScaled = (static_cast<long long>(nPercent) * 255 + 50) / 100;
    return int(std::clamp<long long>(nScaled, 0, 255));
}

// Unlike SkinAlphaFromPercent, zero stays zero and the result is cut, not rounded: 50 gives 12750
// / 100 = 127.
int ItemAlphaFromPercent(int nPercent)
{
    // Scaled in a wider type: a percentage near the int range would overflow.
    return int(std::clamp<long long>(static_cast<long long>(nPercent) * 255 / 100, 0, 255));
}

int ReadItemAlphaText(const char* pszValue)
{
    // A missing attribute has to be caught here, as it would read as 0 and hide the item.
    return pszValue && *pszValue ? ItemAlphaFromPercent(ReadSkinIntText(pszValue)) : 255;
}

// The look of a Text element (buttons, list, menu), read in one pass.
struct SSkinTextLook {
    uint32_t nColor = kDivantaNoColor;
    uint32_t nSelectedColor = kDivantaNoColor;
    int nCapitalization = 0;
    int nAlpha = 255;
};

SSkinTextLook ReadSkinTextLook(const CXmlElementView& text)
{
    // The index of a name is the index of its value below, and the values fill SSkinTextLook in
    // field order; a new name has to go into all three places.
    static constexpr std::string_view kNames[] = {"TextColor", "SelectedTextColor", "Capitalization", "Alpha"};
    const char* apszValues[std::size(kNames)];
    text.GetAttributeTexts(kNames, apszValues);
    return {ReadSkinColorText(apszValues[0]), ReadSkinColorText(apszValues[1]), ReadSkinIntText(apszValues[2]),
            SkinAlphaFromPercent(ReadSkinIntText(apszValues[3]))};
}

// One attribute as the document's terminated text; nullptr for none.
const char* SkinAttribute(const CXmlElementView& element, std::string_view svName)
{
    const std::string_view asvNames[] = {svName};
    const char* apszValues[1];
    element.GetAttributeTexts(asvNames, apszValues);
    return apszValues[0];
}

} // namespace

const CWString& CDivantaSharedText::EmptyText()
{
    static const CWString s_strEmpty;
    return s_strEmpty;
}

CDivantaPicture::CDivantaPicture(const CWString& strPath)
{
    // Zero width and height keep the picture's own size. A file that cannot be read leaves a null
    // handle, and the size is then not set.
    m_hBitmap = static_cast<HBITMAP>(LoadImageW(nullptr, strPath.GetString(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    BITMAP info{};
    if (m_hBitmap && GetObjectW(m_hBitmap, sizeof(info), &info)) {
        m_nWidth = info.bmWidth;
        m_nHeight = std::abs(info.bmHeight);
    }
}

CDivantaPicture::~CDivantaPicture()
{
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
}

// Takes over the layout values but not the loaded picture or the lock: the old picture belongs to
// the old strBitmap, so it is dropped and GetImage opens the new one when asked. Assigning an item
// to itself keeps its picture.
CDivantaSkinItem& CDivantaSkinItem::operator=(const CDivantaSkinItem& other)
{
    if (this != &other) {
        CDivantaLayoutItem::operator=(other);
        (void)Unload();
    }
    return *this;
}

CDivantaSkinItem::~CDivantaSkinItem() = default;

// The lock keeps two callers from loading at once. The result is not null even for an unreadable
// file; it stays owned by the item and lasts until Unload or an assignment to the item.
const CDivantaPicture* CDivantaSkinItem::GetImage() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bLoaded) {
        m_spImage = std::make_unique<CDivantaPicture>(strBitmap);
        // Set even when the file did not load, so a missing picture is not opened again at each
        // call.
        m_bLoaded = 1;
    }
    return m_spImage.get();
}

// Frees the picture but keeps strBitmap, so the next GetImage loads it again. Pointers given out
// before are dead afterwards.
int CDivantaSkinItem::Unload() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_spImage.reset();
    m_bLoaded = 0;
    return 1;
}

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
// The order must follow EItemAttribute, since values are picked by its numbers. Skin items read up
// to Cells, seven names; free pictures read all eleven.
constexpr std::string_view kItemAttributeNames[eItemAttributeCount] = {
    "Bitmap",   "Rect",  "Alpha",      "Alignment",          "Columns", "Rows", "Cells",
    "Location", "Style", "Background", "MaintainAspectRatio"};

CWString FindSkinPath(const CWString& strFolder, const CWString& strName);

// A picture named "[Logo]" (any extension, any case) is the program's logo.
bool IsLogoName(std::u16string_view svName)
{
    if (const size_t nSlash = svName.find_last_of(u"/\\"); nSlash != std::u16string_view::npos)
        svName.remove_prefix(nSlash + 1);
    // The folder is gone by now, so a dot in a folder's name cannot cut the text:
    // "my.pics\[logo].png" leaves "[logo]".
    if (const size_t nDot = svName.rfind(u'.'); nDot != std::u16string_view::npos)
        svName = svName.substr(0, nDot);
    return CompareNoCaseUnits(svName, u"[Logo]") == 0;
}

CWString FindLogoPicture()
{
    return FindDataFile(u"image:Logo", eFindDataFileArt);
}

// The same for a name as the file holds it, in a folder given in UTF-8: the usual plain name is
// looked up without making its text.
CWString FindSkinPath(const std::string& strFolderUtf8, const CWString& strFolder, std::string_view svName)
{
    if (svName.empty())
        return {};
    // Absolute names, and those with a colon or backslash, are left to the slower overload, which
    // rewrites the slashes.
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
        // The usual name, a plain one in a plain folder, is looked up as it stands; one with
        // "." or ".." parts (a base skin's) as it stands, and named in its normal form.
        const std::string strPlain = strFolder.ToUtf8() + strRelative.ToUtf8();
        struct stat info {};
        if (IsPlainSkinPath(strPlain)) {
            if (::stat(strPlain.c_str(), &info) == 0)
                return CWString::FromUtf8(strPlain);
        } else if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] == u'/') {
            // For the folder "/skins/a/" and the name "../b/x.png" the file is tested under the
            // joined text and returned as "/skins/b/x.png".
            const std::string strNormal = NormalSkinPath(strPlain);
            if (!strNormal.empty() && ::stat(strPlain.c_str(), &info) == 0)
                return CWString::FromUtf8(strNormal);
        }
    }
    fs::path path;
    // An absolute name, or one with a colon, is taken as it stands: it exists in exactly this
    // spelling or counts as missing, with no search ignoring case.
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
            // A path ending in a slash has no filename, and its parent is the same folder without
            // the slash: "/skins/a/" needs two steps to reach "/skins", "/skins/a" one.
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

// Keeps the last slash, since FindSkinPath joins folder and name directly: "skins/a/main.xml"
// gives "skins/a/". A path without a slash gives an empty folder.
CWString FolderOf(const CWString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind(u'/'), strPath.ReverseFind(u'\\'));
    return nSlash >= 0 ? strPath.Left(nSlash + 1) : CWString();
}

// The same file, however its path was written (the depth cap stops what this misses).
CWString ChainKey(const CWString& strPath)
{
    // Makes "Skins\A\..\B.xml" and "skins/b.xml" one key, so a base that leads back to a file
    // being read is recognised.
    CWString strKey = strPath;
    strKey.ReplaceChar(u'\\', u'/');
    if (const std::string strUtf8 = strKey.ToUtf8(); !IsPlainSkinPath(strUtf8))
        strKey = CWString::FromUtf8(fs::path(strUtf8).lexically_normal().string());
    strKey.MakeLower();
    return strKey;
}

bool IsValidSkinDocument(const CXmlDocument& document, bool bAllowBase)
{
    const CXmlElementView root = document.GetRootView();
    if (!root || !root.NameIs("ZNFS"))
        return false;
    // The dots go before the number is read, so "1.2.3" counts as 123, which has to equal
    // kDivantaSkinVersion exactly.
    CWString strVersion = root.GetAttribute("Version");
    strVersion.Replace(u".", u"");
    if (ReadDivantaSkinInt(strVersion) != kDivantaSkinVersion)
        return false;
    // A file with a nonzero Base passes just where bAllowBase lets it, as LoadChain does for the
    // files it reads.
    return bAllowBase || ReadDivantaSkinInt(root.GetAttribute("Base")) == 0;
}

} // namespace

// One load of a skin with its bases. Files are named once the whole chain is read, so a picture
// or sound that a derived skin replaces is never looked up; each distinct layout text of a file
// is converted once.
class CDivantaSkinReading {
public:
    // Share's columns: 0 for a location, 1 to 6 for a layout entry's texts. A new shared column
    // has to stay below this, as Share does not check it.
    static constexpr size_t kColumns = 8;

    explicit CDivantaSkinReading(CDivantaSkin& skin) : m_skin(skin) { m_mapShared.reserve(128); }

    bool IsOnChain(const CWString& strKey) const
    {
        // Stops a base that names a file already on the chain, and a chain that has reached
        // kDivantaSkinMaxDepth files.
        return std::find(m_astrChain.begin(), m_astrChain.end(), strKey) != m_astrChain.end() ||
               int(m_astrChain.size()) >= kDivantaSkinMaxDepth;
    }
    size_t AddLevel(const CWString& strKey, const CWString& strFolder)
    {
        m_astrChain.push_back(strKey);
        m_aLevels.push_back({strFolder, strFolder.ToUtf8()});
        return m_aLevels.size() - 1;
    }
    // The file whose values are read next; its names are found in its own folder.
    void BeginLevel(size_t nLevel) { m_nLevel = nLevel; }
    // The lists the top file replaces: its bases' lists are not read.
    void ReplaceLists(bool bPictures, bool bTexts)
    {
        m_bPicturesReplaced = bPictures;
        m_bTextsReplaced = bTexts;
    }
    bool ArePicturesReplaced() const { return m_bPicturesReplaced; }
    bool AreTextsReplaced() const { return m_bTextsReplaced; }
    // The texts of the file read last are views into it: they are forgotten with it.
    void EndLevel()
    {
        // The keys point into the XML document, so this has to run before the document is
        // destroyed. The converted strings live on in the skin.
        m_mapShared.clear();
        for (auto* paaRecent : {&m_aaRecent, &m_aaRows})
            for (SRecent(&aRecent)[kRecent] : *paaRecent)
                std::fill(std::begin(aRecent), std::end(aRecent), SRecent());
    }

    // A layout text shared by the skin (the document's terminated text; nullptr for none). A
    // column (nColumn < kColumns) mostly repeats a few values, as each layout lists the same
    // items, mostly in the same order: the value at the same place (nRow) of the list before
    // is checked first, then those met lately.
    CDivantaSharedText Share(const char* pszValue, size_t nColumn, size_t nRow)
    {
        if (!pszValue || *pszValue == '\0')
            return {};
        SRecent& row = m_aaRows[nColumn][nRow % kRecent];
        if (row.pText && SameSkinText(pszValue, row.svValue.data()))
            return CDivantaSharedText(row.pText);
        const std::string_view svValue(pszValue);
        // A cheap hash picks one of 16 slots: "Name" gives 4 * 7 + 78 + 101 = 207, slot 15. Two
        // texts on one slot just push each other out and are found again in m_mapShared.
        SRecent& recent =
            m_aaRecent[nColumn][(svValue.size() * 7 + size_t(svValue.front()) + size_t(svValue.back())) % kRecent];
        if (!recent.pText || svValue != recent.svValue) {
            // The map and the recent tables keep the new string's address, so m_aSharedTexts has
            // to be a container whose elements stay put as it grows.
            auto [it, bNew] = m_mapShared.try_emplace(svValue, nullptr);
            if (bNew)
                it->second = &m_skin.m_aSharedTexts.emplace_back(CWString::FromUtf8(svValue));
            recent = {svValue, it->second};
        }
        row = recent;
        return CDivantaSharedText(recent.pText);
    }

    // The item's bitmap is found when the chain is read; a later read of the item replaces it.
    void DeferBitmap(CDivantaLayoutItem& item, const char* pszName)
    {
        // A derived skin reads into the same members as its base, so the entry is overwritten,
        // level included. An element without a Bitmap overwrites it with an empty name, which
        // clears the base's picture.
        for (SDeferred& deferred : m_aItems)
            if (deferred.pItem == &item) {
                deferred.name = {NameText(pszName), m_nLevel};
                return;
            }
        m_aItems.push_back({&item, {NameText(pszName), m_nLevel}});
    }
    void DeferPicture(size_t nPicture, const char* pszName)
    {
        // Kept by index, as a pointer might not survive the growth of the picture list.
        m_aPictures.push_back({nPicture, {NameText(pszName), m_nLevel}});
    }
    void DropPictures() { m_aPictures.clear(); }
    void DeferSound(int nSound, std::string_view svName)
    {
        // Marked as set even for an empty name, so a file with a Sounds element clears the base's
        // sounds that it leaves out.
        m_aSounds[nSound] = {{std::string(svName), m_nLevel}, true};
    }

    // Finds the names that stand once the whole chain is read.
    void FindFiles()
    {
        // Runs last, while pItem still points into the skin being read. The logo is checked first,
        // as its name stands for the program's own picture and not for a file of the skin.
        for (const SDeferred& deferred : m_aItems)
            deferred.pItem->strBitmap = IsLogoName(CWString::FromUtf8(deferred.name.strName).View())
                                            ? FindLogoPicture()
                                            : Find(deferred.name);
        for (const SDeferredPicture& deferred : m_aPictures) {
            // SetFile gets the written name as well as the path, since a name with "[Location]" is
            // kept as a template whatever the search found.
            m_skin.m_pictures[deferred.nPicture].SetFile(SkinText(deferred.name.strName), Find(deferred.name),
                                                         m_aLevels[deferred.name.nLevel].strFolder);
        }
        for (int i = 0; i < eDivantaSoundCount; ++i)
            if (m_aSounds[i].bSet)
                m_skin.m_astrSounds[i] = Find(m_aSounds[i].name);
    }

private:
    struct SLevel {
        CWString strFolder;
        std::string strFolderUtf8;
    };
    struct SName {
        std::string strName;
        size_t nLevel = 0;
    };
    struct SDeferred {
        CDivantaLayoutItem* pItem;
        SName name;
    };
    struct SDeferredPicture {
        size_t nPicture;
        SName name;
    };
    struct SSound {
        SName name;
        bool bSet = false;
    };
    // A value seen, a view into the document's terminated text.
    struct SRecent {
        std::string_view svValue;
        const CWString* pText = nullptr;
    };
    static constexpr size_t kRecent = 16;

    static std::string NameText(const char* pszName) { return pszName ? std::string(pszName) : std::string(); }

    CWString Find(const SName& name) const
    {
        const SLevel& level = m_aLevels[name.nLevel];
        return FindSkinPath(level.strFolderUtf8, level.strFolder, name.strName);
    }

    CDivantaSkin& m_skin;
    std::vector<CWString> m_astrChain;
    std::vector<SLevel> m_aLevels;
    size_t m_nLevel = 0;
    bool m_bPicturesReplaced = false;
    bool m_bTextsReplaced = false;
    std::unordered_map<std::string_view, const CWString*> m_mapShared;
    // m_aaRecent is indexed by hash, m_aaRows by the place in the list; both hold views into the
    // current document until EndLevel.
    SRecent m_aaRecent[kColumns][kRecent];
    SRecent m_aaRows[kColumns][kRecent];
    std::vector<SDeferred> m_aItems;
    std::vector<SDeferredPicture> m_aPictures;
    SSound m_aSounds[eDivantaSoundCount];
};

uint32_t ReadDivantaSkinColor(const CWString& strValue)
{
    return ReadSkinColorText(strValue.ToUtf8().c_str());
}

int ReadDivantaSkinAlpha(const CWString& strValue)
{
    return SkinAlphaFromPercent(ReadDivantaSkinInt(strValue));
}

int ReadDivantaItemAlpha(const CWString& strValue)
{
    // An empty text means opaque and "0" invisible, where ReadDivantaSkinAlpha makes "0" opaque.
    return strValue.IsEmpty() ? 255 : ItemAlphaFromPercent(ReadDivantaSkinInt(strValue));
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

// Loads and checks the document alone: bases are not opened and no values are read, so a true here
// does not promise that its pictures exist.
bool CDivantaSkin::IsValidSkinFile(const CWString& strPath, bool bAllowBase)
{
    CXmlDocument document;
    return document.LoadFile(strPath) && IsValidSkinDocument(document, bAllowBase);
}

// With bReset a failed read still replaces the old skin, by one with default values. Without it
// the file is laid over what is loaded, and a failure leaves the values as they were, with the
// pictures unloaded.
bool CDivantaSkin::Load(const CWString& strPath, bool bReset)
{
    if (bReset) {
        // The new skin is read beside the old one, which goes once the files are read: its
        // memory then serves the next skin instead of being given back and fetched anew.
        CDivantaSkin skin;
        // FindFiles has to be done inside this Read, before the move: the reading holds pointers
        // to the items of this local skin.
        const bool bLoaded = skin.Read(strPath, true);
        *this = std::move(skin);
        return bLoaded;
    }
    return Read(strPath, false);
}

bool CDivantaSkin::Read(const CWString& strPath, bool bReplaceLists)
{
    // Loading an item changes its bitmap name without dropping a picture already open, so the old
    // ones go first.
    UnloadPictures();
    CDivantaSkinReading reading(*this);
    if (!LoadChain(strPath, bReplaceLists, reading))
        return false;
    reading.FindFiles();
    return true;
}

// Const, as just the cached pictures go; the paths stay and GetImage opens them anew. A new item
// has to be added to these lists by hand to be included.
void CDivantaSkin::UnloadPictures() const
{
    for (const CDivantaSkinItem* pItem :
         {&m_buttons.image, &m_list.background, &m_list.selection, &m_list.backThumb, &m_list.folderThumb,
          &m_list.check, &m_list.playOverlay, &m_dialog.disableOverlay, &m_dialog.dialogBack, &m_scroll.up,
          &m_scroll.down, &m_scroll.handle, &m_menuBackground, &m_menuItem})
        (void)pItem->Unload();
    const SDivantaSkinPlayerControls& c = m_playerControls;
    for (const CDivantaSkinItem* pItem : {&c.buttonBackground, &c.back, &c.home, &c.fullscreen, &c.previous, &c.play,
                                          &c.next, &c.volumeDown, &c.volumeUp, &c.volumeMute})
        (void)pItem->Unload();
}

// Reads one file over the values its bases left. A true result means this file was read; a base
// that failed does not change it. Nothing in the skin is touched before the file has passed the
// checks.
bool CDivantaSkin::LoadChain(const CWString& strPath, bool bReplaceLists, CDivantaSkinReading& reading)
{
    const CWString strKey = ChainKey(strPath);
    if (reading.IsOnChain(strKey))
        return false;
    CXmlDocument document;
    if (!document.LoadFile(strPath) || !IsValidSkinDocument(document, true))
        return false;
    const CWString strFolder = FolderOf(strPath);
    // Joins the chain before the base is read, so a base that names this file again is refused.
    const size_t nLevel = reading.AddLevel(strKey, strFolder);
    const CXmlElementView root = document.GetRootView();
    // Has to be known before the base is read, which asks for it in ReadFreeItems. Just the top
    // file of a reset load comes here.
    if (bReplaceLists)
        reading.ReplaceLists(bool(root.FirstChild("Picture")), bool(root.FirstChild("Text")));
    // Reads the base first; the calls below then overwrite it element by element.
    ReadSkinElement(root, strFolder, reading);
    // The base has moved the reader to its own level, so this file's level is set again.
    reading.BeginLevel(nLevel);
    m_strSkinFolder = strFolder;
    if (const CXmlElementView background = root.FirstChild("Animation").FirstChild("Background")) {
        m_background.Load(background, 1, reading);
        m_nBackgroundMode = ReadSkinIntText(SkinAttribute(background, "Mode"));
    }
    ReadButtons(root, reading);
    ReadLayouts(root, reading);
    ReadList(root, reading);
    ReadDialog(root, reading);
    ReadScroll(root, reading);
    ReadPlayerControls(root, reading);
    ReadSounds(root, reading);
    ReadFreeItems(root, bReplaceLists, reading);
    ReadMenu(root, reading);
    reading.EndLevel();
    m_strSkinPath = strPath;
    return true;
}

void CDivantaSkin::ReadSkinElement(const CXmlElementView& root, const CWString& strFolder, CDivantaSkinReading& reading)
{
    const CXmlElementView skin = root.FirstChild("Skin");
    if (!skin)
        return;
    const CWString strBase = skin.GetAttribute("BaseSkin");
    if (strBase.IsNotEmpty()) {
        // A base that cannot be read is passed over: the skin's own values still count.
        const CWString strBasePath = FindSkinPath(strFolder, strBase);
        if (strBasePath.IsNotEmpty())
            (void)LoadChain(strBasePath, false, reading);
    }
    // Taken even when empty: a skin without these attributes does not inherit its base's name,
    // author or website.
    m_strName = skin.GetAttribute("Name");
    m_strAuthor = skin.GetAttribute("Author");
    m_strWebsite = skin.GetAttribute("Website");
}

void CDivantaLayoutItem::Load(const CXmlElementView& element, int nFrameCount, CDivantaSkinReading& reading)
{
    // Only the first seven slots are filled; LoadValues must not read past eItemCells, as the rest
    // stay uninitialised.
    const char* apszValues[eItemAttributeCount];
    element.GetAttributeTexts(std::span(kItemAttributeNames).first(eItemCells + 1),
                              std::span(apszValues).first(eItemCells + 1));
    LoadValues(apszValues, nFrameCount);
    reading.DeferBitmap(*this, apszValues[eItemBitmap]);
}

// Starts from a fresh item, so an element replaces its base's as a whole: an attribute it leaves
// out does not keep the base's value. strBitmap is filled in later, by FindFiles.
void CDivantaLayoutItem::LoadValues(const char* const* apszValues, int nFrameCount)
{
    *this = CDivantaLayoutItem();
    nFrames = nFrameCount;
    strRect = SkinText(apszValues[eItemRect]);
    nAlpha = SkinAlphaFromPercent(ReadSkinIntText(apszValues[eItemAlpha]));
    nAlignment = ReadSkinIntText(apszValues[eItemAlignment]);
    nColumns = ReadSkinIntText(apszValues[eItemColumns]);
    nRows = ReadSkinIntText(apszValues[eItemRows]);
    strCells = SkinText(apszValues[eItemCells]);
}

void CDivantaSkin::ReadButtons(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView buttons = root.FirstChild("Buttons");
    if (!buttons)
        return;
    if (const CXmlElementView data = buttons.FirstChild("Data")) {
        static constexpr std::string_view kDataNames[] = {"ButtonVerticalSpacing", "Alignment", "NoListAlignment"};
        const char* apszValues[std::size(kDataNames)];
        data.GetAttributeTexts(kDataNames, apszValues);
        // An attribute missing from Data becomes 0 and does not keep the base's value.
        m_buttons.nVerticalSpacing = ReadSkinIntText(apszValues[0]);
        m_buttons.nAlignment = ReadSkinIntText(apszValues[1]);
        m_buttons.nNoListAlignment = ReadSkinIntText(apszValues[2]);
    }
    if (const CXmlElementView image = buttons.FirstChild("Image")) {
        // The picture has six frames. The margins read after it differ from the other values:
        // unless four numbers are given, the earlier ones stay.
        m_buttons.image.Load(image, 6, reading);
        (void)ReadSkinMarginsText(SkinAttribute(image, "InternalMargins"), m_buttons.rcMargins);
    }
    if (const CXmlElementView text = buttons.FirstChild("Text")) {
        const SSkinTextLook look = ReadSkinTextLook(text);
        m_buttons.nTextColor = look.nColor;
        m_buttons.nSelectedTextColor = look.nSelectedColor;
        m_buttons.nCapitalization = look.nCapitalization;
    }
}

// Layouts are read into a list of this file's own, so the whole batch can go in front of the
// base's: D1 over B1, B2 gives D1, B1, B2.
void CDivantaSkin::ReadLayouts(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView layouts = root.FirstChild("Layout");
    if (!layouts)
        return;
    static constexpr std::string_view kLayoutNames[] = {"Name", "Location"};
    static constexpr std::string_view kEntryNames[] = {"Name", "Placement", "Size", "Crop", "Base", "Condition"};
    const char* apszLayout[std::size(kLayoutNames)];
    const char* apszValues[std::size(kEntryNames)];
    std::vector<CDivantaSkinLayout> aFileLayouts;
    size_t nLastCount = 0;
    for (CXmlElementView element = layouts.FirstChild("Layout"); element; element = element.NextSibling("Layout")) {
        CDivantaSkinLayout& layout = aFileLayouts.emplace_back();
        element.GetAttributeTexts(kLayoutNames, apszLayout);
        layout.strName = SkinText(apszLayout[0]);
        // Column 0 belongs to locations, and the layout's index serves as the row.
        layout.strLocation = reading.Share(apszLayout[1], 0, aFileLayouts.size() - 1);
        // Layouts mostly list as many items as the one before.
        layout.aEntries.reserve(nLastCount);
        for (CXmlElementView item = element.FirstChild("Item"); item; item = item.NextSibling("Item")) {
            item.GetAttributeTexts(kEntryNames, apszValues);
            // Taken before the entry is added, so the first item is row 0 and is compared with row
            // 0 of the previous layout.
            const size_t nRow = layout.aEntries.size();
            CDivantaSkinLayoutEntry& entry = layout.aEntries.emplace_back();
            // Follows the order of kEntryNames; changing one without the other would put texts
            // into the wrong fields.
            CDivantaSharedText* const apEntry[] = {&entry.strName, &entry.strPlacement, &entry.strSize,
                                                   &entry.strCrop, &entry.strBase,      &entry.strCondition};
            for (size_t i = 0; i < std::size(apEntry); ++i)
                *apEntry[i] = reading.Share(apszValues[i], i + 1, nRow);
        }
        nLastCount = layout.aEntries.size();
    }
    // A derived skin's layouts come before its base's, in file order.
    m_aLayouts.insert(m_aLayouts.begin(), std::make_move_iterator(aFileLayouts.begin()),
                      std::make_move_iterator(aFileLayouts.end()));
}

void CDivantaSkin::ReadList(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView list = root.FirstChild("List");
    if (!list)
        return;
    if (const CXmlElementView text = list.FirstChild("Text")) {
        const SSkinTextLook look = ReadSkinTextLook(text);
        m_list.nTextColor = look.nColor;
        m_list.nSelectedTextColor = look.nSelectedColor;
        m_list.nCapitalization = look.nCapitalization;
        m_list.nAlpha = look.nAlpha;
    }
    if (const CXmlElementView background = list.FirstChild("ListBackground")) {
        m_list.background.Load(background, 2, reading);
        (void)ReadSkinMarginsText(SkinAttribute(background, "InternalMargins"), m_list.rcMargins);
        m_list.bShowSelectionInPlugin = ReadSkinIntText(SkinAttribute(background, "ShowSelectionInPlugin"));
    }
    // Element name, the item it fills and the number of frames in its picture. An element that is
    // absent leaves the base's item alone.
    const std::pair<const char*, std::pair<CDivantaLayoutItem*, int>> aItems[] = {
        {"ListSelection", {&m_list.selection, 1}},
        {"BackThumb", {&m_list.backThumb, 1}},
        {"FolderThumb", {&m_list.folderThumb, 1}},
        {"Check", {&m_list.check, 2}},
        {"PlayOverlay", {&m_list.playOverlay, 1}}};
    for (const auto& [pszName, target] : aItems)
        if (const CXmlElementView element = list.FirstChild(pszName))
            target.first->Load(element, target.second, reading);
}

void CDivantaSkin::ReadDialog(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView dialog = root.FirstChild("Dialog");
    if (!dialog)
        return;
    if (const CXmlElementView element = dialog.FirstChild("DisableOverlay"))
        m_dialog.disableOverlay.Load(element, 1, reading);
    if (const CXmlElementView element = dialog.FirstChild("DialogBack"))
        m_dialog.dialogBack.Load(element, 1, reading);
}

void CDivantaSkin::ReadScroll(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView scroll = root.FirstChild("Scroll");
    if (!scroll)
        return;
    const std::pair<const char*, CDivantaLayoutItem*> aItems[] = {
        {"Up", &m_scroll.up}, {"Down", &m_scroll.down}, {"Handle", &m_scroll.handle}};
    for (const auto& [pszName, pItem] : aItems)
        if (const CXmlElementView element = scroll.FirstChild(pszName))
            pItem->Load(element, 1, reading);
}

void CDivantaSkin::ReadPlayerControls(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView controls = root.FirstChild("PlayerControls");
    if (!controls)
        return;
    SDivantaSkinPlayerControls& c = m_playerControls;
    const std::pair<const char*, std::pair<CDivantaLayoutItem*, int>> aItems[] = {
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
            target.first->Load(element, target.second, reading);
}

void CDivantaSkin::ReadSounds(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView sounds = root.FirstChild("Sounds");
    if (!sounds)
        return;
    // The order is that of the sound numbers by which m_astrSounds is indexed.
    const char* apszNames[eDivantaSoundCount] = {"Select", "Enter", "Invalid", "Back", "Forward"};
    for (int i = 0; i < eDivantaSoundCount; ++i)
        reading.DeferSound(i, sounds.GetAttributeUtf8(apszNames[i]));
}

// Leaves in strTemplate the found path for a plain name, and the unresolved path for a name with
// "[Location]".
void CDivantaBitmapItem::SetFile(const CWString& strName, const CWString& strFound, const CWString& strFolder)
{
    strBitmap = strFound;
    // A "[Location]" name is resolved as the level changes; others are found as the skin loads.
    if (strName.FindNoCase(u"[Location]") < 0) {
        if (IsLogoName(strName.View()))
            strBitmap = FindLogoPicture();
        strTemplate = strBitmap;
        return;
    }
    strTemplate = strName;
    strTemplate.ReplaceChar(u'\\', u'/');
    // The folder "/skins/a/" and the name "pics\[Location].png" give
    // "/skins/a/pics/[Location].png"; a name with a colon or a leading slash is left as it is.
    if (strTemplate.Find(u':') < 0 && (strTemplate.IsEmpty() || strTemplate[0] != u'/'))
        strTemplate = CWString::FromUtf8((fs::path(strFolder.ToUtf8()) / strTemplate.ToUtf8()).string());
}

void CDivantaSkin::ReadFreeItems(const CXmlElementView& root, bool bReplaceLists, CDivantaSkinReading& reading)
{
    // Without the reset a base's lists are not read where the top file has its own.
    if (const CXmlElementView pictures = root.FirstChild("Picture");
        pictures && (bReplaceLists || !reading.ArePicturesReplaced()))
        m_pictures.Load(pictures, bReplaceLists, reading);
    if (const CXmlElementView texts = root.FirstChild("Text"); texts && (bReplaceLists || !reading.AreTextsReplaced()))
        m_texts.Load(texts, bReplaceLists, reading);
}

// Without bClear the items are added after those already there, so the pictures of several bases
// add up, the deepest base's first.
void CDivantaBitmapItemList::Load(const CXmlElementView& element, bool bClear, CDivantaSkinReading& reading)
{
    if (bClear) {
        m_aItems.clear();
        reading.DropPictures();
    }
    const char* apszValues[eItemAttributeCount];
    for (CXmlElementView child = element.FirstChild("Item"); child; child = child.NextSibling("Item")) {
        const size_t nRow = m_aItems.size();
        CDivantaBitmapItem& picture = m_aItems.emplace_back();
        child.GetAttributeTexts(kItemAttributeNames, apszValues);
        picture.LoadValues(apszValues, 1);
        // Overwrites the alpha LoadValues set: there 0 means opaque, while a free picture with 0
        // is hidden.
        picture.nAlpha = ReadItemAlphaText(apszValues[eItemAlpha]);
        reading.DeferPicture(nRow, apszValues[eItemBitmap]);
        // Row and column just choose where Share looks first; a poor guess costs a lookup, never a
        // wrong text.
        picture.strLocation = reading.Share(apszValues[eItemLocation], 0, nRow);
        picture.nStyle = ReadSkinIntText(apszValues[eItemStyle]);
        picture.nBackground = ReadSkinIntText(apszValues[eItemBackground]);
        picture.nMaintainAspectRatio = ReadSkinIntText(apszValues[eItemMaintainAspectRatio]);
    }
}

void CDivantaTextItemList::Load(const CXmlElementView& element, bool bClear, CDivantaSkinReading& reading)
{
    if (bClear)
        m_aItems.clear();
    // The apszValues indexes below follow this order. Location and Size go through Share; Text and
    // Rect are converted for each item.
    static constexpr std::string_view kTextNames[] = {"Location",  "Text",           "Rect",      "Size",
                                                      "TextColor", "Capitalization", "Alignment", "Alpha"};
    const char* apszValues[std::size(kTextNames)];
    for (CXmlElementView child = element.FirstChild("Item"); child; child = child.NextSibling("Item")) {
        child.GetAttributeTexts(kTextNames, apszValues);
        const size_t nRow = m_aItems.size();
        CDivantaTextItem& text = m_aItems.emplace_back();
        text.strLocation = reading.Share(apszValues[0], 0, nRow);
        text.strText = SkinText(apszValues[1]);
        text.strRect = SkinText(apszValues[2]);
        text.strSize = reading.Share(apszValues[3], 1, nRow);
        text.nColor = ReadSkinColorText(apszValues[4]);
        text.nCapitalization = ReadSkinIntText(apszValues[5]);
        text.nAlignment = ReadSkinIntText(apszValues[6]);
        text.nAlpha = ReadItemAlphaText(apszValues[7]);
    }
}

// Background, Item and Text are taken over one by one, so a derived skin with just a Text keeps
// the base's pictures, margins and spacing.
void CDivantaSkin::ReadMenu(const CXmlElementView& root, CDivantaSkinReading& reading)
{
    const CXmlElementView menu = root.FirstChild("Menu");
    if (!menu)
        return;
    if (const CXmlElementView background = menu.FirstChild("Background"))
        m_menuBackground.Load(background, 1, reading);
    if (const CXmlElementView item = menu.FirstChild("Item")) {
        m_menuItem.Load(item, 2, reading);
        (void)ReadSkinMarginsText(SkinAttribute(item, "InternalMargins"), m_rcMenuItemMargins);
        // A missing attribute reads as 0, so 0 keeps the spacing set before and cannot be asked
        // for.
        if (const int nSpacing = ReadSkinIntText(SkinAttribute(item, "Spacing")); nSpacing != 0)
            m_nMenuItemSpacing = nSpacing;
    }
    if (const CXmlElementView text = menu.FirstChild("Text")) {
        const SSkinTextLook look = ReadSkinTextLook(text);
        m_nMenuTextColor = look.nColor;
        m_nMenuSelectedTextColor = look.nSelectedColor;
    }
}
