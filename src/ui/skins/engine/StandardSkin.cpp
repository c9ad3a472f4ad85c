/*
 * Reads a skin folder's "skin.xml" into lookup tables and keeps one loaded skin installed as the
 * program's skinning. Load fills the maps of numbers, rectangles and picture items under one
 * combined key, and the getters look up that same key. Callers draw through the item pointers they
 * get back, which the skin owns. Installing or replacing always points the program at the new skin
 * before the old one changes hands, so it never refers to a freed skin. RemoveStandardSkin ends
 * the lifetime of the installed skin and of those retired by replacements.
 */
#include "ui/skins/engine/StandardSkin.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/NumberText.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Skinning.h"
#include "system/xml/XmlDocument.h"
#include "ui/skins/engine/SkinEffects.h"
#include "ui/skins/engine/TessarkReader.h"

namespace {

// Both a folder name under "MegaSkins" and the fallback when the chosen skin is absent or
// unreadable.
constexpr const char16_t* c_pszDefaultSkin = u"Default";

// Sole owner of the skin in use; the program's skinning gets just a raw pointer to it. Null until
// an install succeeds and again after RemoveStandardSkin.
std::unique_ptr<CStandardSkinning>& InstalledSkin()
{
    static std::unique_ptr<CStandardSkinning> s_spSkin;
    return s_spSkin;
}

// Skins replaced while the program runs: windows keep pointers to their items until they look
// them up again, so the replaced skins live until the skin is removed for good.
std::vector<std::unique_ptr<CStandardSkinning>>& RetiredSkins()
{
    static std::vector<std::unique_ptr<CStandardSkinning>> s_aspSkins;
    return s_aspSkins;
}

// "left,top,right,bottom"; a missing number reads as 0.
RECT ParseRect(const CWString& strRect)
{
    // For example "3,5" gives {3, 5, 0, 0}: the second pass finds no comma, reads the rest and
    // stops. Anything after a fourth number is ignored.
    int anValues[4] = {0, 0, 0, 0};
    std::u16string_view svRest = strRect.View();
    for (int& nValue : anValues) {
        const size_t nComma = svRest.find(u',');
        nValue = TessarkTextToInt(CWString(svRest.substr(0, nComma)));
        if (nComma == std::u16string_view::npos)
            break;
        svRest.remove_prefix(nComma + 1);
    }
    return RECT{anValues[0], anValues[1], anValues[2], anValues[3]};
}

// A COLORREF of the skin file (-1: none) as the effects show it.
int EffectColor(const CSkinEffects& effects, int nColor)
{
    // The test for negative comes first, so the "none" marker is never recoloured into a real
    // colour.
    if (nColor < 0 || effects.IsIdentity())
        return nColor;
    // A COLORREF has red in its low byte, while the effects take red in the high one. Red,
    // 0x0000FF here, becomes 0xFF0000 for ApplyToColor; the same swap turns the result back.
    const uint32_t nRgb = (nColor & 0xFF) << 16 | (nColor & 0xFF00) | (nColor >> 16 & 0xFF);
    const uint32_t nOut = effects.ApplyToColor(nRgb);
    return static_cast<int>((nOut & 0xFF) << 16 | (nOut & 0xFF00) | (nOut >> 16 & 0xFF));
}

} // namespace

// Takes over the picture. The state count is at least 1 because GetSize and Draw divide by it.
CStandardSkinItem::CStandardSkinItem(std::unique_ptr<CTessarkImage> spImage, int nStates, bool bStretch,
                                     const RECT& rcMargins)
    : m_spImage(std::move(spImage)), m_nStates(std::max(1, nStates)), m_bStretch(bStretch), m_rcMargins(rcMargins)
{
}

// A negative width tells the caller that the item stretches. A picture 40 pixels wide with 4
// states gives 10, or -10 when stretching; the height stays positive either way.
SIZE CStandardSkinItem::GetSize() const
{
    const int nWidth = m_spImage->GetWidth() / m_nStates;
    return SIZE{m_bStretch ? -nWidth : nWidth, m_spImage->GetHeight()};
}

// Blends one state of the picture into the rectangle as up to nine pieces, cut by the margins. A
// state out of range or a null DC draws nothing and returns false; an empty rectangle draws
// nothing and returns true, as each piece is skipped.
bool CStandardSkinItem::Draw(HDC hDC, const RECT& rc, int nState, int nOpacity) const
{
    if (nState < 0 || nState >= m_nStates || !hDC)
        return false;
    HDC hMemDC = CreateCompatibleDC(hDC);
    if (!hMemDC)
        return false;
    HGDIOBJ hOld = SelectObject(hMemDC, m_spImage->GetBitmap());
    const int nWidth = m_spImage->GetWidth() / m_nStates;
    const int nHeight = m_spImage->GetHeight();
    // The clamp comes before the cast, since a BYTE would wrap: 256 would turn into 0 and hide the
    // item. AC_SRC_ALPHA multiplies this opacity with the picture's own alpha, and expects colours
    // already premultiplied by it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(nOpacity, 0, 255)), AC_SRC_ALPHA};
    // Columns and rows of the source and the target: the margins keep their size (shrunk to
    // fit a small target), the middle stretches. Without margins it is one piece.
    const int nTargetWidth = rc.right - rc.left;
    const int nTargetHeight = rc.bottom - rc.top;
    // Fills four cut positions for one axis, giving three spans. With a source of 10, margins 3
    // and 3 and a target of 20, the target cuts are 0, 3, 17, 20. With a target of 4, nFit is 4
    // and the start margin shrinks to 3 * 4 / 6 = 2, so the cuts are 0, 2, 2, 4 and the middle
    // vanishes.
    const auto split = [](int nSource, int nTarget, int nStart, int nEnd, int(&anSource)[4], int(&anTarget)[4]) {
        nStart = std::clamp(nStart, 0, nSource);
        // The end margin gets only what the start margin left, so the two never overlap in the
        // source.
        nEnd = std::clamp(nEnd, 0, nSource - nStart);
        const int nFit = std::min(nStart + nEnd, nTarget);
        // The test avoids dividing by zero when the axis has no margins.
        const int nTargetStart = nStart + nEnd > 0 ? nStart * nFit / (nStart + nEnd) : 0;
        anSource[0] = 0;
        anSource[1] = nStart;
        anSource[2] = nSource - nEnd;
        anSource[3] = nSource;
        anTarget[0] = 0;
        anTarget[1] = nTargetStart;
        anTarget[2] = nTarget - (nFit - nTargetStart);
        anTarget[3] = nTarget;
    };
    int anSourceX[4];
    int anTargetX[4];
    int anSourceY[4];
    int anTargetY[4];
    split(nWidth, nTargetWidth, m_rcMargins.left, m_rcMargins.right, anSourceX, anTargetX);
    split(nHeight, nTargetHeight, m_rcMargins.top, m_rcMargins.bottom, anSourceY, anTargetY);
    bool bDrawn = true;
    for (int nRow = 0; nRow < 3; ++nRow) {
        for (int nColumn = 0; nColumn < 3; ++nColumn) {
            const int cxTarget = anTargetX[nColumn + 1] - anTargetX[nColumn];
            const int cyTarget = anTargetY[nRow + 1] - anTargetY[nRow];
            const int cxSource = anSourceX[nColumn + 1] - anSourceX[nColumn];
            const int cySource = anSourceY[nRow + 1] - anSourceY[nRow];
            if (cxTarget <= 0 || cyTarget <= 0 || cxSource <= 0 || cySource <= 0)
                continue;
            // AlphaBlend stands before bDrawn in the condition so that it still runs after an
            // earlier piece failed; the other way round, short-circuiting would skip the remaining
            // pieces.
            bDrawn = AlphaBlend(hDC, rc.left + anTargetX[nColumn], rc.top + anTargetY[nRow], cxTarget, cyTarget, hMemDC,
                                nState * nWidth + anSourceX[nColumn], anSourceY[nRow], cxSource, cySource,
                                blend) != FALSE &&
                     bDrawn;
        }
    }
    // The picture's bitmap has to leave the memory DC before the DC is deleted, as a bitmap can be
    // selected into only one DC at a time and the next Draw selects it again.
    SelectObject(hMemDC, hOld);
    DeleteDC(hMemDC);
    return bDrawn;
}

// The line break keeps the two parts apart, so "ab" with "c" and "a" with "bc" get different keys.
// Lowering the case here, for storing and for looking up, is what makes names match ignoring case.
std::u16string CStandardSkinning::KeyOf(std::u16string_view strSection, std::u16string_view strName)
{
    CWString strKey(strSection);
    strKey += u"\n";
    strKey += strName;
    strKey.MakeLower();
    return std::u16string(strKey.View());
}

// The skin's name is stored last, so IsActive stays false until everything has been read. Loading
// into a used object frees its items first, and pointers from GetItem die with them.
bool CStandardSkinning::Load(const CWString& strFolder, CWString& strError)
{
    m_strName.Empty();
    m_strFamily.Empty();
    m_values.clear();
    m_rects.clear();
    m_items.clear();
    const CSkinEffects effects = CSkinEffects::Load();
    CXmlDocument doc;
    const CWString strFile = strFolder + u"/skin.xml";
    const CXmlDocument::Pos posRoot = doc.LoadFile(strFile) ? doc.FindNextMatch(0, 0, u"Skin") : 0;
    const CWString strName = posRoot ? doc.GetAttribute(u"Name") : CWString();
    if (strName.IsEmpty()) {
        strError = CWString::FormatNew(u"The skin file '%s' is missing or damaged", strFile);
        return false;
    }
    // GetAttribute takes no position and reads the element matched last, so the family has to be
    // read before the search for sections moves on. The section's name is taken before the inner
    // loops for the same reason.
    const CWString strFamily = doc.GetAttribute(u"Family");
    for (auto posSection = doc.FindNextMatch(0, posRoot, u"Section"); posSection;
         posSection = doc.FindNextMatch(posSection, posRoot, u"Section")) {
        const CWString strSection = doc.GetAttribute(u"Name");
        for (auto pos = doc.FindNextMatch(0, posSection, u"Value"); pos;
             pos = doc.FindNextMatch(pos, posSection, u"Value")) {
            const CWString strRect = doc.GetAttribute(u"Rect");
            // Rect wins over Color, and Color over Int. A rectangle goes into its own map, so
            // GetInt does not find it. A key repeated in a section keeps its last entry.
            if (strRect.IsNotEmpty()) {
                m_rects[KeyOf(strSection.View(), doc.GetAttribute(u"Key").View())] = ParseRect(strRect);
                continue;
            }
            const CWString strColor = doc.GetAttribute(u"Color");
            const int nValue = strColor.IsNotEmpty() ? EffectColor(effects, ParseHexColor(strColor))
                                                     : TessarkTextToInt(doc.GetAttribute(u"Int"));
            m_values[KeyOf(strSection.View(), doc.GetAttribute(u"Key").View())] = nValue;
        }
        for (auto pos = doc.FindNextMatch(0, posSection, u"Item"); pos;
             pos = doc.FindNextMatch(pos, posSection, u"Item")) {
            const CWString strBitmap = doc.GetAttribute(u"Bitmap");
            auto spImage = std::make_unique<CTessarkImage>();
            const CWString strPath = ResolveSkinFile(strFolder, strBitmap);
            // One unreadable picture fails the whole skin; a partly loaded one is never installed.
            if (strPath.IsEmpty() || !spImage->Load(strPath)) {
                strError = CWString::FormatNew(u"Invalid bitmap file '%s/%s'", strFolder, strBitmap);
                m_values.clear();
                m_items.clear();
                return false;
            }
            // The effects are worked into the pixels once, at loading, so Draw needs no extra step
            // and a change of effects shows only after another Load.
            if (!effects.IsIdentity()) {
                std::vector<uint32_t> anPixels = spImage->GetPixels();
                effects.ApplyToPixels(anPixels);
                spImage->SetPixels(anPixels);
            }
            const int nStates = std::max(1, TessarkTextToInt(doc.GetAttribute(u"States")));
            const bool bStretch = TessarkTextToInt(doc.GetAttribute(u"Stretch")) != 0;
            const CWString strMargins = doc.GetAttribute(u"Margins");
            const RECT rcMargins = strMargins.IsNotEmpty() ? ParseRect(strMargins) : RECT{};
            m_items[KeyOf(strSection.View(), doc.GetAttribute(u"Name").View())] = std::make_unique<CStandardSkinItem>(
                std::move(spImage), nStates, bStretch, rcMargins);
        }
    }
    m_strName = strName;
    m_strFamily = strFamily;
    return true;
}

int CStandardSkinning::GetInt(std::u16string_view strSection, std::u16string_view strKey, int nDefault) const
{
    const auto it = m_values.find(KeyOf(strSection, strKey));
    return it == m_values.end() ? nDefault : it->second;
}

RECT CStandardSkinning::GetRect(std::u16string_view strSection, std::u16string_view strKey, const RECT& rcDefault) const
{
    const auto it = m_rects.find(KeyOf(strSection, strKey));
    return it == m_rects.end() ? rcDefault : it->second;
}

// The pointer is borrowed: it lasts as long as this skin object and until its next Load. Null when
// the skin has no such item.
const CVXSkinItem* CStandardSkinning::GetItem(std::u16string_view strSection, std::u16string_view strItem) const
{
    const auto it = m_items.find(KeyOf(strSection, strItem));
    return it == m_items.end() ? nullptr : it->second.get();
}

// The result has no slash at its end, so Load adds its own before "skin.xml".
CWString StandardSkinFolder(const CWString& strName)
{
    return GetInstallFolder() + u"MegaSkins/" + strName;
}

CWString GetChosenStandardSkinName()
{
    std::u16string strPath(g_PreferencesKey.ReadString(u"Standard View Skin").View());
    // Trailing separators go first, or the last part would come out empty: "MegaSkins/Blue/" gives
    // "Blue".
    while (!strPath.empty() && (strPath.back() == u'/' || strPath.back() == u'\\'))
        strPath.pop_back();
    const size_t nSlash = strPath.find_last_of(u"/\\");
    const CWString strName(nSlash == std::u16string::npos ? strPath : strPath.substr(nSlash + 1));
    // Only a plain folder name beside the program: a stored path cannot reach elsewhere.
    if (strName.IsEmpty() || strName == u"." || strName == u".." ||
        !std::filesystem::is_directory(StandardSkinFolder(strName).ToUtf8()))
        return c_pszDefaultSkin;
    return strName;
}

bool ChooseStandardSkin(const CWString& strName)
{
    // The name may come from a program link: it must not reach outside the skins' folder.
    if (strName.IsEmpty() || strName == u"." || strName == u".." || strName.Find(u'/') >= 0 ||
        strName.Find(u'\\') >= 0 || !std::filesystem::is_directory(StandardSkinFolder(strName).ToUtf8()))
        return false;
    // The whole folder is stored, but GetChosenStandardSkinName uses only its last part, so the
    // choice still holds when the program sits in another folder.
    return g_PreferencesKey.WriteString(u"Standard View Skin", StandardSkinFolder(strName));
}

bool InstallStandardSkin(const CWString& strName)
{
    CLogScope scope(eLogSkinning, u"InstallStandardSkin");
    auto spSkin = std::make_unique<CStandardSkinning>();
    CWString strError;
    bool bLoaded = spSkin->Load(StandardSkinFolder(strName), strError);
    if (!bLoaded) {
        // A damaged skin must not leave the program without a look: report it, use ours.
        scope.Log(u"Skin '%s' not loaded: %s", strName, strError);
        ShowInformationBox(CWString(u"The skin '%s' cannot be used: %s.\r\nThe default skin is used instead."), strName,
                           strError);
        // When the default skin itself was the one that failed, a second try is pointless and
        // bLoaded stays false.
        if (strName.CompareNoCase(c_pszDefaultSkin) != 0)
            bLoaded = spSkin->Load(StandardSkinFolder(c_pszDefaultSkin), strError);
        if (!bLoaded) {
            scope.Log(u"Default skin not loaded: %s", strError);
            RemoveStandardSkin();
            return false;
        }
    }
    scope.Log(u"Skin loaded: %s", CWString(spSkin->GetThemeName()));
    InstallProgramSkinning(spSkin.get());
    // The pointer installed above stays valid, because the move passes on ownership and not the
    // object. A skin installed earlier is freed here at once, not retired, so windows must not
    // still hold its items.
    InstalledSkin() = std::move(spSkin);
    return true;
}

bool ReplaceStandardSkin(const CWString& strName)
{
    CLogScope scope(eLogSkinning, u"ReplaceStandardSkin");
    if (!InstalledSkin())
        return false;
    auto spSkin = std::make_unique<CStandardSkinning>();
    CWString strError;
    if (!spSkin->Load(StandardSkinFolder(strName), strError)) {
        scope.Log(u"Skin '%s' not loaded: %s", strName, strError);
        return false;
    }
    // Compared with case, unlike the keys inside a skin. The new skin has to be loaded in full
    // before its family is known; on a mismatch it is simply dropped.
    if (spSkin->GetFamilyName() != InstalledSkin()->GetFamilyName()) {
        scope.Log(u"Skin '%s' is of another family", strName);
        return false;
    }
    scope.Log(u"Skin loaded: %s", CWString(spSkin->GetThemeName()));
    InstallProgramSkinning(spSkin.get());
    // Retiring leaves InstalledSkin null, so the assignment below frees nothing.
    RetiredSkins().push_back(std::move(InstalledSkin()));
    InstalledSkin() = std::move(spSkin);
    return true;
}

// The program lets go of the skin before it is freed. Item pointers from installed and retired
// skins end here, so windows must be done with them. Calling it with no skin installed does no
// harm.
void RemoveStandardSkin()
{
    InstallProgramSkinning(nullptr);
    InstalledSkin().reset();
    RetiredSkins().clear();
}
