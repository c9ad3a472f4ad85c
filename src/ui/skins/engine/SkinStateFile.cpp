/*
 * Writes a skin's windows, their items and its script values to one XML file and applies them
 * again on load. Saving runs in two steps: the windows go out as a fresh document, which is then
 * loaded again so that the values can be added under their own element. Loading checks the root
 * and its version first, then matches the elements to the engine's live windows by encoded name.
 * The XML document keeps a current element that searches move and attribute calls work on, so the
 * order of searches and reads matters throughout. Numbers and lists are parsed leniently, and the
 * callers decide whether the result is usable.
 */
#include "ui/skins/engine/SkinStateFile.h"

#include <algorithm>
#include <vector>

#include "core/NumberText.h"
#include "platform/com/Bstr.h"
#include "platform/window/Monitors.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

namespace {

// These names are part of the file format. Loading looks for exactly the same ones, so changing
// one makes the state already on disk unreadable.
constexpr const char16_t* kRoot = u"ZNSState";
constexpr const char16_t* kValues = u"Values";
constexpr const char16_t* kItem = u"Item";
// A window may lie this far beyond its monitor and still be put back there.
constexpr int kOffMonitorTolerance = 50;

// Everything from 0xC0 up counts as a letter, surrogate halves included, so accented and non-Latin
// names stay readable in the file instead of being escaped.
bool IsNameStart(char16_t ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch == u'_' || ch >= 0xC0;
}

bool IsNameChar(char16_t ch)
{
    return IsNameStart(ch) || (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'.';
}

int HexDigit(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    return -1;
}

// The code of an "_xHHHH_" escape at nPos, or -1.
int EscapeAt(std::u16string_view sv, size_t nPos)
{
    // An escape is exactly seven characters, and the length test comes first so that the fixed
    // offsets stay inside the view. Hex digits of either case are accepted, but the "x" must be
    // lower case.
    if (nPos + 7 > sv.size() || sv[nPos] != u'_' || sv[nPos + 1] != u'x' || sv[nPos + 6] != u'_')
        return -1;
    int nCode = 0;
    for (size_t i = nPos + 2; i < nPos + 6; ++i) {
        const int nDigit = HexDigit(sv[i]);
        if (nDigit < 0)
            return -1;
        nCode = nCode * 16 + nDigit;
    }
    return nCode;
}

// The integer of the leading sign and digits (0 when there are none).
int LeadingInt(const CWString& strText)
{
    const std::u16string_view sv = strText.View();
    size_t i = 0;
    bool bNegative = false;
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        bNegative = sv[i++] == u'-';
    long long nValue = 0;
    // The cap keeps a long run of digits from overflowing the 64-bit sum. The cast then keeps the
    // low 32 bits: "12px" gives 12, "3000000000" wraps to a negative number, and anything from
    // 4294967296 up ends as 0.
    for (; i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9'; ++i)
        nValue = std::min<long long>(nValue * 10 + (sv[i] - u'0'), 1LL << 32);
    return static_cast<int>(static_cast<uint32_t>(bNegative ? -nValue : nValue));
}

// The parts between commas, trimmed, empty ones dropped.
std::vector<int> SplitNumbers(const CWString& strText)
{
    std::vector<int> anParts;
    const std::u16string_view sv = strText.View();
    size_t nStart = 0;
    // The "<=" lets a last part that starts at the very end be looked at once; it is empty and
    // dropped. "10, ,20" gives two numbers, so callers must check the count.
    while (nStart <= sv.size()) {
        size_t nEnd = sv.find(u',', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = sv.size();
        CWString strPart(sv.substr(nStart, nEnd - nStart));
        strPart.Trim();
        if (!strPart.IsEmpty())
            anParts.push_back(LeadingInt(strPart));
        nStart = nEnd + 1;
    }
    return anParts;
}

// Reads from the current element, so the root must have been found just before. "1.0" loses its
// dot and becomes 10, and a missing version fails.
bool IsVersionTen(const CXmlDocument& doc)
{
    CWString strVersion = doc.GetAttribute(u"Version");
    strVersion.Replace(u".", u"");
    return !strVersion.IsEmpty() && LeadingInt(strVersion) == 10;
}

// Loads the file and finds its root of the right version; 0 when any of it is missing.
CXmlDocument::Pos LoadRoot(CXmlDocument& doc, const CWString& strPath)
{
    doc.SetNameCase(EXmlNameCase::Exact);
    if (!doc.LoadFile(strPath))
        return 0;
    const CXmlDocument::Pos posRoot = doc.FindNextMatch(0, 0, kRoot);
    return posRoot && IsVersionTen(doc) ? posRoot : 0;
}

void StartDocument(CXmlDocument& doc)
{
    doc.AddElement(CWString(), kRoot);
    doc.SetAttribute(u"Version", CWString(u"1.0"));
}

// A shown window must come back within reach of the monitor nearest to it.
bool IsPlaceReachable(const ISkinScriptWindow& window, int x, int y)
{
    const RECT rcNow = window.GetScreenRect();
    // The saved position is tested with the window's present size, as the file holds no window
    // size.
    const RECT rc{x, y, x + (rcNow.right - rcNow.left), y + (rcNow.bottom - rcNow.top)};
    MONITORINFO info{};
    // GetMonitorInfo fails unless the size is filled in beforehand. If it fails anyway, the place
    // is accepted.
    info.cbSize = sizeof(info);
    if (!GetMonitorInfo(MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST), &info))
        return true;
    const RECT& rcMonitor = info.rcMonitor;
    // Each edge is tested by itself. On a monitor 1920 wide starting at 0, a window 300 wide
    // passes at x = 1670, where its right edge is 50 beyond, and fails at 1671.
    return rc.left - rcMonitor.left >= -kOffMonitorTolerance && rc.top - rcMonitor.top >= -kOffMonitorTolerance &&
           rcMonitor.right - rc.right >= -kOffMonitorTolerance && rcMonitor.bottom - rc.bottom >= -kOffMonitorTolerance;
}

void WriteWindow(CXmlDocument& doc, const ISkinScriptWindow& window)
{
    const POINT pt = window.GetPlacement();
    doc.AddElement(CWString(), CSkinStateFile::EncodeName(window.GetName()));
    doc.SetAttribute(u"Visible", CWString(window.IsVisible() ? u"Show" : u"Hide"));
    doc.SetAttribute(u"Position", CWString::FormatNew(u"%d,%d", pt.x, pt.y));
    // Items are added as children of the window's element. The matching LeaveElement returns to
    // the root's level so that the next window becomes a sibling.
    doc.EnterElement();
    for (int nType = 0; nType < kSkinItemTypeCount; ++nType) {
        const auto eType = static_cast<ESkinItemType>(nType);
        for (int i = 0; i < window.GetItemCount(eType); ++i) {
            const ISkinScriptItem* pItem = window.GetItem(eType, i);
            const RECT rc = pItem->GetRect();
            doc.AddElement(CWString(), kItem);
            // The type is stored as its enum number, so reordering ESkinItemType would apply saved
            // items to the wrong lists.
            doc.SetAttribute(u"Type", nType);
            doc.SetAttribute(u"Name", pItem->GetName());
            doc.SetAttribute(u"State", pItem->GetState());
            doc.SetAttribute(u"Rect", CWString::FormatNew(u"%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom));
        }
    }
    doc.LeaveElement();
}

void WriteValue(CXmlDocument& doc, const CWString& strName, const VARIANT& value)
{
    doc.AddElement(CWString(), CSkinStateFile::EncodeName(strName));
    switch (value.vt) {
    case VT_I4:
        doc.SetAttribute(u"Type", CWString(u"number"));
        doc.SetAttribute(u"Value", CWString::FormatNew(u"%d", value.lVal));
        break;
    case VT_BOOL:
        doc.SetAttribute(u"Type", CWString(u"boolean"));
        doc.SetAttribute(u"Value", CWString(value.boolVal != VARIANT_FALSE ? u"1" : u"0"));
        break;
    case VT_BSTR:
        doc.SetAttribute(u"Type", CWString(u"string"));
        doc.SetAttribute(u"Value", StringFromBstr(value.bstrVal));
        break;
    case VT_R8:
        doc.SetAttribute(u"Type", CWString(u"double"));
        doc.SetAttribute(u"Value", DoubleToText(value.dblVal, 6));
        break;
    // Other variant types leave an element without a Type, which ReadValue rejects, so such a
    // value is absent after loading.
    default:
        break;
    }
}

// Reads the current element and leaves the value untouched when the type is unknown. A boolean is
// true for any nonzero leading number, so "1" is true while the word "true" reads as 0 and gives
// false.
bool ReadValue(const CXmlDocument& doc, CVariant& value)
{
    const CWString strType = doc.GetAttribute(u"Type");
    const CWString strValue = doc.GetAttribute(u"Value");
    if (strType == u"number")
        value = CVariant(MakeVariantI4(LeadingInt(strValue)));
    else if (strType == u"boolean")
        value = CVariant(MakeVariantBool(LeadingInt(strValue) != 0));
    else if (strType == u"string")
        value = CVariant(MakeVariantBstr(strValue));
    else if (strType == u"double")
        value = CVariant(MakeVariantR8(TextToDouble(strValue)));
    else
        return false;
    return true;
}

bool SaveDocument(const CXmlDocument& doc, const CWString& strPath)
{
    if (doc.SaveFile(strPath))
        return true;
    LogLine(eLogGeneral, u"CSkinStateFile", u"Could not write %s", strPath);
    return false;
}

} // namespace

CWString CSkinStateFile::GetPath() const
{
    return CombinePath(m_engine.GetSkinFolder(), CWString(kFileName));
}

CWString CSkinStateFile::EncodeName(const CWString& strName)
{
    const std::u16string_view sv = strName.View();
    CWString strElement;
    for (size_t i = 0; i < sv.size(); ++i) {
        const char16_t ch = sv[i];
        const bool bValid = i == 0 ? IsNameStart(ch) : IsNameChar(ch);
        // An underscore is valid in itself but is escaped when it begins something that reads as
        // an escape: "_x0041_" becomes "_x005F_x0041_", which decodes to the original text and not
        // to "A". A blank is escaped too, so "My List" becomes "My_x0020_List".
        if (bValid && EscapeAt(sv, i) < 0)
            strElement += ch;
        else
            strElement += CWString::FormatNew(u"_x%04X_", static_cast<unsigned>(ch));
    }
    return strElement;
}

CWString CSkinStateFile::DecodeName(const CWString& strElement)
{
    const std::u16string_view sv = strElement.View();
    CWString strName;
    for (size_t i = 0; i < sv.size(); ++i) {
        const int nCode = EscapeAt(sv, i);
        if (nCode < 0) {
            strName += sv[i];
            continue;
        }
        strName += static_cast<char16_t>(nCode);
        // Skips the rest of the escape; the loop's own step makes up the seventh character.
        i += 6;
    }
    return strName;
}

bool CSkinStateFile::SaveSkinState(const CSkinStateValues& values) const
{
    CXmlDocument doc;
    doc.SetNameCase(EXmlNameCase::Exact);
    StartDocument(doc);
    doc.EnterElement();
    for (int i = 0; i < m_engine.GetWindowCount(); ++i)
        WriteWindow(doc, *m_engine.GetWindow(i));
    // The windows must be on disk before the values are saved, because the next call loads the
    // file again and adds to it.
    const bool bWindowsSaved = SaveDocument(doc, GetPath());
    // The values call stands first so that it runs even when writing the windows failed; the
    // result is true only if both writes succeeded.
    return SaveSkinStateValues(values) && bWindowsSaved;
}

bool CSkinStateFile::SaveSkinStateValues(const CSkinStateValues& values) const
{
    CXmlDocument doc;
    const CWString strPath = GetPath();
    if (doc.LoadFile(strPath) && doc.FindNextMatch(0, 0, kRoot)) {
        doc.SetNameCase(EXmlNameCase::Exact);
    } else {
        // Drops whatever the failed load or foreign root left behind. The new document needs its
        // name case set again.
        doc = CXmlDocument();
        doc.SetNameCase(EXmlNameCase::Exact);
        StartDocument(doc);
    }
    doc.EnterElement();
    doc.AddElement(CWString(), kValues);
    doc.EnterElement();
    for (const auto& [strName, value] : values) {
        if (!strName.IsEmpty()) // an element needs a name
            WriteValue(doc, strName, value);
    }
    return SaveDocument(doc, strPath);
}

bool CSkinStateFile::LoadSkinState() const
{
    CXmlDocument doc;
    const CXmlDocument::Pos posRoot = LoadRoot(doc, GetPath());
    if (!posRoot)
        return false;
    const int nWindows = m_engine.GetWindowCount();
    // Remembers each window's element for the second pass; 0 marks a window the file does not
    // know.
    std::vector<CXmlDocument::Pos> aPositions(static_cast<size_t>(nWindows), 0);
    // The first pass only records positions and checks them. Windows are moved in the second pass,
    // so one unreachable window stops the load before any has moved.
    for (int i = 0; i < nWindows; ++i) {
        ISkinScriptWindow& window = *m_engine.GetWindow(i);
        const CXmlDocument::Pos pos = doc.FindNextMatch(0, posRoot, EncodeName(window.GetName()));
        aPositions[static_cast<size_t>(i)] = pos;
        if (!pos)
            continue;
        const std::vector<int> anPosition = SplitNumbers(doc.GetAttribute(u"Position"));
        // Without exactly two numbers the window skips the reach check, but its items are still
        // restored below.
        if (anPosition.size() != 2)
            continue;
        window.SetSavedPosition(POINT{anPosition[0], anPosition[1]});
        if (doc.GetAttribute(u"Visible") != u"Hide" && !IsPlaceReachable(window, anPosition[0], anPosition[1]))
            return false;
    }
    for (int i = 0; i < nWindows; ++i) {
        const CXmlDocument::Pos posWindow = aPositions[static_cast<size_t>(i)];
        if (!posWindow)
            continue;
        ISkinScriptWindow& window = *m_engine.GetWindow(i);
        // Makes the window's element current again, since the first pass left the document
        // elsewhere. Visible has to be read before the item search below moves on.
        doc.FindNextMatch(0, posRoot, EncodeName(window.GetName()));
        const POINT ptSaved = window.GetSavedPosition();
        // Both coordinates must lie above the marker for "no saved position"; otherwise the window
        // stays where it is and only its items are restored.
        if (ptSaved.x > kSkinNoSavedPosition && ptSaved.y > kSkinNoSavedPosition)
            window.SetPosAndRedraw(ptSaved.x, ptSaved.y, doc.GetAttribute(u"Visible") == u"Show");
        for (CXmlDocument::Pos pos = doc.FindNextMatch(0, posWindow, kItem); pos;
             pos = doc.FindNextMatch(pos, posWindow, kItem)) {
            const int nType = LeadingInt(doc.GetAttribute(u"Type"));
            // The number comes from the file, so its range is checked before it is cast to the
            // enum.
            if (nType < 0 || nType >= kSkinItemTypeCount)
                continue;
            ISkinScriptItem* pItem = window.FindItem(static_cast<ESkinItemType>(nType), doc.GetAttribute(u"Name"));
            if (!pItem)
                continue;
            pItem->SetState(LeadingInt(doc.GetAttribute(u"State")));
            const std::vector<int> anRect = SplitNumbers(doc.GetAttribute(u"Rect"));
            // A rectangle without exactly four numbers is ignored, while the state set above still
            // holds.
            if (anRect.size() == 4)
                pItem->SetRect(RECT{anRect[0], anRect[1], anRect[2], anRect[3]});
        }
    }
    return true;
}

CSkinStateValues CSkinStateFile::LoadSkinStateValues() const
{
    CSkinStateValues values;
    CXmlDocument doc;
    const CXmlDocument::Pos posRoot = LoadRoot(doc, GetPath());
    const CXmlDocument::Pos posValues = posRoot ? doc.FindNextMatch(0, posRoot, kValues) : 0;
    if (!posValues)
        return values;
    // Takes every child whatever its name, as the names are the script's own. If two decode to the
    // same name, the later one wins.
    for (CXmlDocument::Pos pos = doc.FindNextMatch(0, posValues); pos; pos = doc.FindNextMatch(pos, posValues)) {
        CVariant value;
        if (ReadValue(doc, value))
            values[DecodeName(doc.GetNodeName())] = value;
    }
    return values;
}
