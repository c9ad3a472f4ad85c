/*
 * Loads the bitmaps of a skin folder and draws from them by copying small rectangles into the
 * caller's DC. Load fills the bitmap slots through LoadBitmaps; text then goes from character to
 * font cell through the glyph map and ends in Blit, which makes a bitmap's source DC at its first
 * copy. Those DCs and the strip of the last rotated text are caches changed by const methods, and
 * Unload frees them together with the bitmaps. The free functions at the end need no skin object
 * and take window outlines and playlist colours from text files through CProfileText.
 */
#include "ui/skins/classic/WinampSkin.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/WindowRegion.h"
#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/skins/classic/ProfileText.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/selection/SkinSelection.h"

namespace {

// Exactly 4096 polygons and 8192 points still pass. Through ApplyRegionFile the cut of the counts
// to 4096 characters bites first: at a digit and a comma each, at most 2048 polygons fit.
constexpr int kMaxPolygons = 4096;
constexpr int kMaxPoints = 8192;
constexpr int kNumPointsChars = 4096;
constexpr int kPointListChars = 32768;
constexpr int kColorChars = 31;

uint32_t PackCell(int x, int y)
{
    // Both halves are cut to 16 bits, so a negative x cannot spill into y's half. The cell (50, 6)
    // becomes 0x00060032.
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

struct SBitmapFile {
    EWinampBitmap eBitmap;
    const char16_t* pszFile;
    bool bRequired;
};

// In load order; the digits come last, from "Nums_Ex.bmp" or else "Numbers.bmp".
const SBitmapFile kBitmapFiles[] = {
    {eWinampMain, u"Main.bmp", true},         {eWinampCButtons, u"CButtons.bmp", true},
    {eWinampPosbar, u"Posbar.bmp", true},     {eWinampTitlebar, u"Titlebar.bmp", true},
    {eWinampText, u"Text.bmp", true},         {eWinampShufrep, u"Shufrep.bmp", true},
    {eWinampMonoster, u"Monoster.bmp", true}, {eWinampPlaypaus, u"Playpaus.bmp", true},
    {eWinampEQMain, u"EQMain.bmp", true},     {eWinampPLEdit, u"PLEdit.bmp", true},
    {eWinampBalance, u"Balance.bmp", false},  {eWinampVolume, u"Volume.bmp", false},
    {eWinampEQEx, u"EQ_Ex.bmp", false},
};

CWString ProductName()
{
    CProductInfo* pProduct = GetProductInfo();
    const CWString strName = pProduct ? CWString(pProduct->GetProductName()) : CWString();
    return strName.IsEmpty() ? CWString(u"Halvora") : strName;
}

// The integer of the text's leading digits (after blanks and a sign); 0 without digits.
int LeadingInt(const CWString& str)
{
    int i = 0;
    while (i < str.GetLength() && (str[i] == u' ' || str[i] == u'\t'))
        ++i;
    const bool bNegative = i < str.GetLength() && str[i] == u'-';
    if (i < str.GetLength() && (str[i] == u'-' || str[i] == u'+'))
        ++i;
    long long n = 0;
    // The cap applies at every digit, so a long run of digits ends at 1000000 instead of
    // overflowing. "12px" gives 12.
    for (; i < str.GetLength() && str[i] >= u'0' && str[i] <= u'9'; ++i)
        n = std::min<long long>(n * 10 + (str[i] - u'0'), 1000000);
    return static_cast<int>(bNegative ? -n : n);
}

void DropLeading(CWString& str, std::u16string_view svSet)
{
    int i = 0;
    while (i < str.GetLength() && svSet.find(str[i]) != std::u16string_view::npos)
        ++i;
    str = str.MidFrom(i);
}

COLORREF ReadColor(const CProfileText& profile, const char16_t* pszKey, COLORREF crDefault)
{
    CWString strValue = profile.GetValue(u"Text", pszKey, CWString(), kColorChars);
    DropLeading(strValue, u" #");
    uint32_t nRgb = 0;
    int nDigits = 0;
    for (; nDigits < strValue.GetLength() && nDigits < 8; ++nDigits) {
        const char16_t ch = strValue[nDigits];
        const int nDigit = ch >= u'0' && ch <= u'9'   ? ch - u'0'
                           : ch >= u'a' && ch <= u'f' ? ch - u'a' + 10
                           : ch >= u'A' && ch <= u'F' ? ch - u'A' + 10
                                                      : -1;
        if (nDigit < 0)
            break;
        nRgb = (nRgb << 4) | static_cast<uint32_t>(nDigit);
    }
    if (nDigits == 0)
        return crDefault;
    // The digits are read as RRGGBB: "#FF8000" gives red 0xFF, green 0x80 and blue 0, the COLORREF
    // 0x000080FF. With eight digits the casts drop the first two; with only two, "FF" is pure
    // blue.
    return RGB(static_cast<BYTE>(nRgb >> 16), static_cast<BYTE>(nRgb >> 8), static_cast<BYTE>(nRgb));
}

} // namespace

CWinampSkin::CWinampSkin()
{
    BuildGlyphMap();
}

CWinampSkin::~CWinampSkin()
{
    Unload();
}

// The map does not depend on the loaded skin, so it is built once and outlives Unload. Letters are
// entered as capitals only; lowercase ones have no cell and are drawn as spaces.
void CWinampSkin::BuildGlyphMap()
{
    for (int i = 0; i < 26; ++i)
        m_mapGlyphs[u'A' + i] = PackCell(kWinampGlyphWidth * i, 0);
    m_mapGlyphs[u'"'] = PackCell(130, 0);
    m_mapGlyphs[u'@'] = PackCell(135, 0);
    m_mapGlyphs[u' '] = PackCell(145, 0);
    for (int i = 0; i < 10; ++i)
        m_mapGlyphs[u'0' + i] = PackCell(kWinampGlyphWidth * i, 6);
    // The characters stand in the order of their cells, which follow the ten digits: index 0 is at
    // x = 50, and the full stop at index 1 is at x = 55.
    const char16_t kRow6[] = u"\x85.:()-'!_+\\/[]^&%,=$\x87";
    for (int i = 0; kRow6[i]; ++i)
        m_mapGlyphs[kRow6[i]] = PackCell(50 + kWinampGlyphWidth * i, 6);
    // The cells of the Windows-1252 ellipsis and double dagger serve their Unicode characters.
    m_mapGlyphs[0x2026] = m_mapGlyphs[0x85];
    m_mapGlyphs[0x2021] = m_mapGlyphs[0x87];
    const char16_t kRow12[] = u"\xC5\xD6\xC4?*";
    for (int i = 0; kRow12[i]; ++i)
        m_mapGlyphs[kRow12[i]] = PackCell(kWinampGlyphWidth * i, 12);
}

bool CWinampSkin::LoadBitmap(EWinampBitmap eBitmap, const char16_t* pszFile)
{
    const CWString strPath = FindFileNoCase(m_strFolder, pszFile);
    if (strPath.IsEmpty())
        return false;
    auto spImage = std::make_unique<CTessarkImage>();
    if (!spImage->Load(strPath))
        return false;
    m_aspBitmaps[eBitmap] = std::move(spImage);
    return true;
}

bool CWinampSkin::LoadBitmaps(const CWString& strFolder)
{
    // Must be set before the first LoadBitmap, which looks for its files in this folder.
    m_strFolder = NormalizeSkinPath(strFolder);
    for (const auto& file : kBitmapFiles) {
        if (!LoadBitmap(file.eBitmap, file.pszFile) && file.bRequired)
            return false;
    }
    return LoadBitmap(eWinampNumbers, u"Nums_Ex.bmp") || LoadBitmap(eWinampNumbers, u"Numbers.bmp");
}

// The failure count limits the retry. The first failure makes the default skin current and calls
// Load again, which reads the new path; if that fails too, the count is 2 and the call ends with
// 0. Only a success sets the count back, so until then a further failing call goes straight to the
// last message.
int CWinampSkin::Load()
{
    CLogScope scope(eLogSkinning, u"CWinampSkin::Load");
    const CWString strFolder = GetCurrentSkinPath(eSkinKindMini);
    if (LoadBitmaps(strFolder)) {
        m_nFailures = 0;
        m_bLoaded = 1;
        return 1;
    }
    scope.Log(u"Classic skin not loaded: %s", strFolder);
    Unload();
    ++m_nFailures;
    const CWString strProduct = ProductName();
    if (m_nFailures == 1) {
        const CWString strText = Translate(u"Loading the current mini-skin failed.") + u"\r\n\r\n" +
                                 CWString::FormatNew(
                                     Translate(u"%s will automatically revert to the default mini-skin.").GetString(),
                                     strProduct);
        ShowMessageBox(strText, Translate(u"Information"));
        SetCurrentSkinPath(eSkinKindMini, GetDefaultSkinPath(eSkinKindMini));
        return Load();
    }
    const CWString strText =
        CWString::FormatNew(Translate(u"%s can not load any suitable skins.").GetString(), strProduct) + u"\r\n\r\n" +
        Translate(u"Please restart your computer and try again.") + u"\r\n\r\n" +
        CWString::FormatNew(
            Translate(u"If this does not remedy the problem, please re-install the latest version of %s.").GetString(),
            strProduct);
    ShowMessageBox(strText, Translate(u"Information"));
    return 0;
}

void CWinampSkin::Unload()
{
    FreeStrip();
    for (int i = 0; i < kWinampBitmapCount; ++i) {
        if (m_ahSourceDC[i]) {
            // GDI does not delete a bitmap that is still selected into a DC, so the DC gets its
            // original bitmap back before the image is released.
            SelectObject(m_ahSourceDC[i], m_ahOldBitmap[i]);
            DeleteDC(m_ahSourceDC[i]);
            m_ahSourceDC[i] = nullptr;
        }
        m_aspBitmaps[i].reset();
    }
    m_bLoaded = 0;
    m_strFolder.Empty();
}

bool CWinampSkin::GetGlyph(char16_t ch, POINT& ptCell) const
{
    const auto it = m_mapGlyphs.find(ch);
    if (it == m_mapGlyphs.end())
        return false;
    ptCell.x = static_cast<int16_t>(it->second & 0xFFFF);
    ptCell.y = static_cast<int16_t>(it->second >> 16);
    return true;
}

void CWinampSkin::DrawText(HDC hDC, const CWString& strText, int nCells, int x, int y) const
{
    if (!m_bLoaded)
        return;
    // The loop runs over cells, not characters, so a short text also paints over what a longer one
    // left behind.
    for (int i = 0; i < nCells; ++i) {
        const char16_t ch = i < strText.GetLength() ? strText[i] : u' ';
        POINT ptCell{};
        if (GetGlyph(ch, ptCell) || GetGlyph(u' ', ptCell))
            Blit(hDC, eWinampText, x + kWinampGlyphWidth * i, y, kWinampGlyphWidth, kWinampGlyphHeight, ptCell.x,
                 ptCell.y);
    }
}

void CWinampSkin::DrawRotatedText(HDC hDC, const CWString& strText, int nOffset, int nCells, int x, int y) const
{
    const int nLength = strText.GetLength();
    // The strip serves only a text that fills all the cells, so one wrap is enough. An empty text
    // always fails the offset test, so PrepareStrip is never asked for a bitmap of zero width.
    if (nLength < nCells || nOffset < 0 || nOffset >= nLength || !PrepareStrip(hDC, strText)) {
        const int nTurn = nLength > 0 ? std::clamp(nOffset, 0, nLength) : 0;
        DrawText(hDC, strText.MidFrom(nTurn) + strText.Left(nTurn), nCells, x, y);
        return;
    }
    // The first copy runs to the end of the strip and the second takes the rest from its start:
    // with 30 characters, offset 15 and 20 cells, 15 cells are copied, then 5 at x + 75.
    const int nFirst = std::min(nCells, nLength - nOffset);
    BitBlt(hDC, x, y, nFirst * kWinampGlyphWidth, kWinampGlyphHeight, m_hStripDC, nOffset * kWinampGlyphWidth, 0,
           SRCCOPY);
    if (nFirst < nCells)
        BitBlt(hDC, x + nFirst * kWinampGlyphWidth, y, (nCells - nFirst) * kWinampGlyphWidth, kWinampGlyphHeight,
               m_hStripDC, 0, 0, SRCCOPY);
}

bool CWinampSkin::PrepareStrip(HDC hDC, const CWString& strText) const
{
    if (!m_bLoaded)
        return false;
    // The strip is matched by its text alone, so Unload has to free it, or the next skin would
    // show the old font.
    if (m_hStripDC && m_strStrip == strText)
        return true;
    FreeStrip();
    m_hStripDC = CreateCompatibleDC(hDC);
    // The bitmap is made for hDC, not for the new memory DC: that one still holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colours.
    m_hStripBitmap = m_hStripDC
                         ? CreateCompatibleBitmap(hDC, strText.GetLength() * kWinampGlyphWidth, kWinampGlyphHeight)
                         : nullptr;
    if (!m_hStripBitmap) {
        FreeStrip();
        return false;
    }
    m_hStripOld = SelectObject(m_hStripDC, m_hStripBitmap);
    DrawText(m_hStripDC, strText, strText.GetLength(), 0, 0);
    m_strStrip = strText;
    return true;
}

void CWinampSkin::FreeStrip() const
{
    // This also clears a half-built strip: a DC whose bitmap could not be made has no old object
    // to select back.
    if (m_hStripDC) {
        if (m_hStripOld)
            SelectObject(m_hStripDC, m_hStripOld);
        DeleteDC(m_hStripDC);
    }
    if (m_hStripBitmap)
        DeleteObject(m_hStripBitmap);
    m_hStripDC = nullptr;
    m_hStripBitmap = nullptr;
    m_hStripOld = nullptr;
    m_strStrip.Empty();
}

bool CWinampSkin::Blit(HDC hDC, EWinampBitmap eBitmap, int x, int y, int cx, int cy, int xSource, int ySource) const
{
    const CTessarkImage* pImage = m_aspBitmaps[eBitmap].get();
    if (!pImage || cx <= 0 || cy <= 0)
        return false;
    // A reference into the cache, so the DC made below is kept for later copies. If it cannot be
    // made the slot stays null and the next call tries again.
    HDC& hSource = m_ahSourceDC[eBitmap];
    if (!hSource) {
        hSource = CreateCompatibleDC(hDC);
        if (!hSource)
            return false;
        m_ahOldBitmap[eBitmap] = SelectObject(hSource, pImage->GetBitmap());
    }
    BitBlt(hDC, x, y, cx, cy, hSource, xSource, ySource, SRCCOPY);
    return true;
}

int CWinampSkin::GetBitmapHeight(EWinampBitmap eBitmap) const
{
    return m_aspBitmaps[eBitmap] ? m_aspBitmaps[eBitmap]->GetHeight() : 0;
}

bool ParseRegionPolygons(const CWString& strNumPoints, const CWString& strPointList, std::vector<int>& anCounts,
                         std::vector<POINT>& aPoints)
{
    // When the result is false these may hold part of the data, so the caller must not use them.
    anCounts.clear();
    aPoints.clear();
    CWString strCounts = strNumPoints;
    // The added comma lets the last count end like the others. An empty text becomes a single
    // entry without digits, which is skipped, so it gives no polygons and no error.
    if (strCounts.IsEmpty() || strCounts[strCounts.GetLength() - 1] != u',')
        strCounts += u",";
    long long nTotal = 0;
    while (strCounts.IsNotEmpty()) {
        const int nComma = strCounts.Find(u',');
        const int nCount = LeadingInt(strCounts.Left(nComma));
        strCounts = strCounts.MidFrom(nComma + 1);
        if (nCount == 0)
            continue;
        if (nCount < 0 || static_cast<int>(anCounts.size()) >= kMaxPolygons || nTotal + nCount > kMaxPoints)
            return false;
        anCounts.push_back(nCount);
        nTotal += nCount;
    }
    CWString strList = strPointList;
    if (strList.IsEmpty() || strList[strList.GetLength() - 1] != u' ')
        strList += u" ";
    for (long long i = 0; i < nTotal; ++i) {
        DropLeading(strList, u", ");
        if (strList.IsEmpty())
            return false;
        const int nComma = strList.Find(u',');
        POINT pt{};
        pt.x = LeadingInt(nComma < 0 ? strList : strList.Left(nComma));
        strList = nComma < 0 ? CWString() : strList.MidFrom(nComma + 1);
        // Without this, "10, 20" would find its space at position 0 and read y as 0.
        DropLeading(strList, u" \t\r\n");
        const int nSpace = strList.Find(u' ');
        const int nNextComma = strList.Find(u',');
        // y ends at the first space or comma, so points may be parted by either. In "10,20 30,40"
        // the rest after x is "20 30,40", with the space at 2 and the comma at 5, so y is 20;
        // "10,20,30,40" ends y at the comma instead.
        const bool bSpaceFirst = nSpace >= 0 && (nNextComma < 0 || nSpace < nNextComma);
        const int nEnd = bSpaceFirst ? nSpace : (nNextComma < 0 ? strList.GetLength() : nNextComma);
        pt.y = LeadingInt(strList.Left(nEnd));
        strList = strList.MidFrom(nEnd);
        aPoints.push_back(pt);
    }
    return true;
}

void ApplyRegionFile(HWND hWnd, const CWString& strPath, const CWString& strSection)
{
    CProfileText profile;
    // An unreadable file gives empty values, which parse as no polygons, so the window becomes a
    // plain rectangle without a message. The message is for text that does not parse or a region
    // that cannot be created.
    const bool bRead = profile.LoadFile(strPath);
    const CWString strNumPoints = bRead ? profile.GetValue(strSection, u"NumPoints", CWString(), kNumPointsChars)
                                        : CWString();
    std::vector<int> anCounts;
    std::vector<POINT> aPoints;
    const bool bParsed = ParseRegionPolygons(
        strNumPoints, bRead ? profile.GetValue(strSection, u"PointList", CWString(), kPointListChars) : CWString(),
        anCounts, aPoints);
    if (bParsed && anCounts.empty()) {
        SetWindowRgn(hWnd, nullptr, TRUE);
        return;
    }
    // With WINDING, polygons that run in the same direction stay filled where they overlap;
    // ALTERNATE would cut holes there.
    HRGN hRegion = bParsed ? CreatePolyPolygonRgn(aPoints.data(), anCounts.data(), static_cast<int>(anCounts.size()),
                                                  WINDING)
                           : nullptr;
    if (!hRegion) {
        ShowMessageBox(Translate(u"Error loading skin transparency..."), Translate(u"Error Loading Transparency"));
        SetWindowRgn(hWnd, nullptr, TRUE);
        return;
    }
    // Once set, the region belongs to the system and must not be deleted here.
    SetWindowRgn(hWnd, hRegion, TRUE);
}

SPlaylistColors ReadPlaylistColors(const CWString& strSkinFolder)
{
    SPlaylistColors colors;
    CProfileText profile;
    const CWString strPath = FindFileNoCase(strSkinFolder, u"PLEdit.txt");
    if (strPath.IsEmpty() || !profile.LoadFile(strPath))
        return colors;
    // Each colour passes its own default, so a missing or unreadable entry costs only that colour.
    colors.crNormal = ReadColor(profile, u"Normal", colors.crNormal);
    colors.crCurrent = ReadColor(profile, u"Current", colors.crCurrent);
    colors.crNormalBackground = ReadColor(profile, u"NormalBG", colors.crNormalBackground);
    colors.crSelectedBackground = ReadColor(profile, u"SelectedBG", colors.crSelectedBackground);
    return colors;
}
