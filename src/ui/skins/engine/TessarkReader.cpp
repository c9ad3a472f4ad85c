/*
 * Turns a skin's XML description into the header record and the item set of one window. The
 * document carries a current node: FindNextMatch moves it and GetAttribute reads from it, so an
 * entry's own attributes are fetched before any search for its children. CWindowReader clears the
 * set, finds the window, loads its background, then runs one reader method per section and binds
 * the events last. Each item is built completely before it joins the set. The first error stops
 * the reading and travels up as false with a message, which LoadTessarkWindowItems shows to the
 * user.
 */
#include "ui/skins/engine/TessarkReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/NumberText.h"
#include "platform/com/ClassFactory.h"
#include "platform/gdi/SysColors.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr int kMaxErrorLength = 511;

using Pos = CXmlDocument::Pos;

// Limits an error text to its first 511 characters; long window names or paths come from the skin
// and have no bound of their own.
CWString Cut(CWString strText)
{
    if (strText.GetLength() > kMaxErrorLength)
        strText = strText.Left(kMaxErrorLength);
    return strText;
}

CWString AttributeError(const CWString& strWindow, const CWString& strItem, const char16_t* pszAttribute)
{
    return Cut(CWString::FormatNew(u"Window '%s', Item '%s', Atribute '%s' invalid", strWindow, strItem,
                                   CWString(pszAttribute)));
}

CWString BitmapError(const CWString& strPath)
{
    return Cut(CWString::FormatNew(u"Invalid bitmap file '%s'", strPath));
}

// IIDFromString takes only the braced form of an ID. Text that does not parse gives a cleared
// CLSID instead of an error, so ReadPlaceholder still adds such an item.
CLSID ClsidOf(const char16_t* pszText)
{
    CLSID clsid{};
    if (FAILED(IIDFromString(pszText, &clsid)))
        clsid = CLSID{};
    return clsid;
}

// The numbers of a comma-separated list.
std::vector<int> Numbers(const CWString& strText)
{
    // Empty pieces are skipped and hold no place: "10,,20" gives 10 and 20. A piece without digits
    // counts as 0, so callers check only how many numbers came back.
    std::vector<int> anValues;
    int nStart = 0;
    while (nStart < strText.GetLength()) {
        int nEnd = strText.Find(u',', nStart);
        if (nEnd < 0)
            nEnd = strText.GetLength();
        if (nEnd > nStart)
            anValues.push_back(TessarkTextToInt(strText.Mid(nStart, nEnd - nStart)));
        nStart = nEnd + 1;
    }
    return anValues;
}

int Color(const CXmlDocument& doc, const char16_t* pszName)
{
    return ParseHexColor(doc.GetAttribute(pszName));
}

// The "Colors" child of the entry into the style; without it the style keeps its colours.
void ReadColors(CXmlDocument& doc, Pos posEntry, CTessarkStyle& style)
{
    if (!doc.FindNextMatch(0, posEntry, u"Colors"))
        return;
    static constexpr const char16_t* c_apszNames[eTessarkColors] = {
        u"Text", u"Background", u"HighlightText", u"HighlightBackground", u"Frame", u"Disabled", u"Selected"};
    // Once the element exists, all seven colours are overwritten, whether or not it names them.
    // Defaults set beforehand survive only when there is no such element.
    for (int i = 0; i < eTessarkColors; ++i)
        style.m_anColors[i] = Color(doc, c_apszNames[i]);
}

// The "Font" child of the entry; without it the style has no font.
void ReadFont(CXmlDocument& doc, Pos posEntry, CTessarkStyle& style)
{
    // Dropped first, so that in a section with several entries a later one without a font also
    // removes the font of an earlier one.
    style.ReleaseFont();
    if (!doc.FindNextMatch(0, posEntry, u"Font"))
        return;
    FontDesc font;
    font.m_strFace = std::u16string(doc.GetAttribute(u"Facename").View());
    const int nSize = TessarkTextToInt(doc.GetAttribute(u"Size"));
    // CreateFontW takes a negative height as character height and a positive one as cell height,
    // so 12 becomes -12. Zero and negative sizes pass unchanged.
    font.m_nHeight = nSize > 0 ? -nSize : nSize;
    font.m_nWeight = TessarkTextToInt(doc.GetAttribute(u"Weight"));
    // Only the low byte counts: 1 is italic, 256 is not.
    font.m_bItalic = (TessarkTextToInt(doc.GetAttribute(u"Italic")) & 0xFF) != 0;
    style.m_font = font;
    style.m_bHasFont = true;
}

// Entries are applied in order onto the same style, so the last one decides. The caller puts its
// default colours into the style before the call.
void ReadStyleSection(CXmlDocument& doc, Pos posRoot, const char16_t* pszSection, CTessarkStyle& style)
{
    if (const Pos posSection = doc.FindNextMatch(0, posRoot, pszSection)) {
        for (Pos posEntry = doc.FindNextMatch(0, posSection, u"Entry"); posEntry;
             posEntry = doc.FindNextMatch(posEntry, posSection, u"Entry")) {
            ReadColors(doc, posEntry, style);
            ReadFont(doc, posEntry, style);
        }
    }
    // The standard font for a style the skin gives none.
    if (!style.m_bHasFont) {
        style.m_font = FontDesc();
        style.m_bHasFont = true;
    }
}

// The name test ignores case. On success the document stands on the root, which lets
// ReadTessarkHeader read the version straight away; 0 means no usable root.
Pos FindRoot(CXmlDocument& doc)
{
    const Pos posRoot = doc.FindNextMatch(0, 0, CWString());
    if (!posRoot || doc.GetNodeName().CompareNoCase(u"ZNS") != 0)
        return 0;
    return posRoot;
}

// One reading of the items of a window; every step stops at the first error.
class CWindowReader {
public:
    // Keeps references to its arguments, so the reader must not outlive the document, the strings
    // or the item set it was given.
    CWindowReader(CXmlDocument& doc, const CWString& strFolder, const CWString& strWindow, CTessarkWindowItems& items)
        : m_doc(doc), m_strFolder(strFolder), m_strWindow(strWindow), m_items(items)
    {
    }

    bool Read(CWString& strError);

private:
    bool LoadImage(const CWString& strName, std::unique_ptr<CTessarkImage>& spImage);
    bool ReadCommon(CTessarkItem& item, const char16_t* pszKind);
    bool ReadButton(Pos posEntry);
    bool ReadPlaceholder(Pos posEntry);
    bool ReadSlider(Pos posEntry);
    bool ReadThumb(Pos posEntry, CTessarkSlider& slider);
    bool ReadInfoDisplay(Pos posEntry);
    void ReadEvent();
    // Records the message and returns false, so a failing step can end with a single return
    // statement.
    bool Fail(CWString strError)
    {
        m_strError = std::move(strError);
        return false;
    }
    bool FailAttribute(const CWString& strItem, const char16_t* pszAttribute)
    {
        return Fail(AttributeError(m_strWindow, strItem, pszAttribute));
    }

    CXmlDocument& m_doc;
    const CWString& m_strFolder;
    const CWString& m_strWindow;
    CTessarkWindowItems& m_items;
    CWString m_strError;
};

bool CWindowReader::LoadImage(const CWString& strName, std::unique_ptr<CTessarkImage>& spImage)
{
    // On failure the pointer is null again, so no half-loaded image stays behind. The message
    // joins folder and name itself because the resolved path may be empty: "Skins/Blue" and
    // "main.bmp" are shown as "Skins/Blue/main.bmp".
    spImage = std::make_unique<CTessarkImage>();
    const CWString strPath = ResolveSkinFile(m_strFolder, strName);
    if (strPath.IsEmpty() || !spImage->Load(strPath)) {
        spImage.reset();
        CWString strShown = m_strFolder;
        if (strShown.IsNotEmpty() && strShown[strShown.GetLength() - 1] != u'/')
            strShown += u'/';
        strShown += strName;
        return Fail(BitmapError(strShown));
    }
    return true;
}

bool CWindowReader::ReadCommon(CTessarkItem& item, const char16_t* pszKind)
{
    item.m_strWindowName = m_strWindow;
    item.m_strName = m_doc.GetAttribute(u"Name");
    // The name is what FindItem and the event keys use, so an item without one is refused. With no
    // name to report, the message gives the item's kind instead.
    if (item.m_strName.IsEmpty())
        return FailAttribute(pszKind, u"Name");
    item.m_strTip = m_doc.GetAttribute(u"Tip");
    // The skin writes a line break as a backslash followed by n; the tip needs the real character.
    item.m_strTip.Replace(u"\\n", u"\n");
    return true;
}

bool CWindowReader::ReadButton(Pos /*posEntry*/)
{
    auto spButton = std::make_unique<CTessarkButton>();
    CTessarkButton& button = *spButton;
    if (!ReadCommon(button, u"Button"))
        return false;
    const int nFrames = TessarkTextToInt(m_doc.GetAttribute(u"NumberImages"));
    if (nFrames <= 0)
        return FailAttribute(button.m_strName, u"NumberImages");
    if (nFrames > 1)
        button.m_nFrames = nFrames;
    const CWString strTrans = m_doc.GetAttribute(u"TransColor");
    const CWString strBitmap = m_doc.GetAttribute(u"Bitmap");
    const std::vector<int> anPosition = Numbers(m_doc.GetAttribute(u"Position"));
    const CWString strEffect = m_doc.GetAttribute(u"FX");
    const CWString strSpeed = m_doc.GetAttribute(u"FXSpeed");
    const CWString strRepeat = m_doc.GetAttribute(u"FXRepeat");
    if (!LoadImage(strBitmap, button.m_spImage))
        return false;
    // One colour serves both shape and drawing. Without it the button has no region, and HitTest
    // accepts its whole rectangle.
    if (strTrans.IsNotEmpty()) {
        button.SetRegion(button.m_spImage->CreateRegion(ParseHexColor(strTrans)));
        button.m_spImage->SetTransparentColor(ParseHexColor(strTrans));
    }
    if (anPosition.size() != 2)
        return FailAttribute(button.m_strName, u"Position");
    // Needs the image and the frame count in place. An image of 90 by 20 with 3 frames at "10,5"
    // gives the rectangle 10, 5, 40, 25.
    const SIZE frame = button.GetFrameSize();
    button.m_rect = RECT{anPosition[0], anPosition[1], anPosition[0] + frame.cx, anPosition[1] + frame.cy};
    if (strEffect.IsNotEmpty()) {
        static constexpr const char16_t* c_apszEffects[] = {u"VFill",    u"HFill",      u"Scroll",
                                                            u"OpenFill", u"OpenScroll", u"Rotate"};
        // The number of an effect is its place in the table plus one, so "OpenFill" gives 4. Case
        // matters, and an unknown name leaves the effect at 0.
        for (int i = 0; i < 6; ++i) {
            if (strEffect == CWString(c_apszEffects[i]))
                button.m_nEffect = i + 1;
        }
        const int nSpeed = TessarkTextToInt(strSpeed);
        // A speed that is absent, zero or not a number becomes 8, and a repeat count becomes 1.
        // Buttons without an effect keep the step of 100 from the class.
        button.m_nTransitionStep = nSpeed ? nSpeed : 8;
        const int nRepeat = TessarkTextToInt(strRepeat);
        button.m_nRepeatLimit = nRepeat ? nRepeat : 1;
    }
    m_items.Add(std::move(spButton));
    return true;
}

bool CWindowReader::ReadPlaceholder(Pos posEntry)
{
    auto spPlaceholder = std::make_unique<CTessarkPlaceholder>();
    CTessarkPlaceholder& placeholder = *spPlaceholder;
    if (!ReadCommon(placeholder, u"Placeholder"))
        return false;
    const CWString strType = m_doc.GetAttribute(u"Type");
    const std::vector<int> anRect = Numbers(m_doc.GetAttribute(u"Rect"));
    const CWString strBitmap = m_doc.GetAttribute(u"Bitmap");
    const CWString strTrans = m_doc.GetAttribute(u"TransColor");
    if (strType.IsEmpty())
        return FailAttribute(u"Placeholders", u"Type");
    if (anRect.size() < 4)
        return FailAttribute(placeholder.m_strName, u"Rect");
    // The four numbers are edges, not a size: "10,10,110,60" is 100 wide and 50 high. Further
    // numbers are ignored.
    placeholder.m_rect = RECT{anRect[0], anRect[1], anRect[2], anRect[3]};
    if (strBitmap.IsNotEmpty()) {
        // This image only supplies the outline; it is released at the end of the block while the
        // region stays with the placeholder.
        std::unique_ptr<CTessarkImage> spShape;
        if (!LoadImage(strBitmap, spShape))
            return false;
        placeholder.SetRegion(spShape->CreateRegion(ParseHexColor(strTrans)));
    }
    // Type is either one of three words, in any case, or the text of a class ID. Colours and font
    // are read for a tracklist only.
    if (strType.CompareNoCase(u"Tracklist") == 0) {
        placeholder.m_clsid = TessarkTracklistClsid();
        ReadColors(m_doc, posEntry, placeholder.m_style);
        ReadFont(m_doc, posEntry, placeholder.m_style);
    } else if (strType.CompareNoCase(u"Visualization") == 0) {
        placeholder.m_clsid = TessarkVisualizationClsid();
    } else if (strType.CompareNoCase(u"Picture") == 0) {
        placeholder.m_clsid = TessarkPictureClsid();
        if (m_doc.FindNextMatch(0, posEntry, u"Params"))
            placeholder.m_strPicture = m_doc.GetAttribute(u"Picture");
    } else {
        placeholder.m_clsid = ClsidOf(strType.GetString());
    }
    m_items.Add(std::move(spPlaceholder));
    return true;
}

// Runs after the slider's rectangle and orientation are set, as both place the thumb. The "Thumb"
// child is optional: without it the thumb has no image and a size of 0, 0, and the position is
// measured from the left or the bottom.
bool CWindowReader::ReadThumb(Pos posEntry, CTessarkSlider& slider)
{
    CTessarkSlider::CThumb& thumb = slider.m_thumb;
    thumb.m_strName = slider.m_strName;
    thumb.m_strWindowName = m_strWindow;
    CWString strAlign;
    if (m_doc.FindNextMatch(0, posEntry, u"Thumb")) {
        const CWString strBitmap = m_doc.GetAttribute(u"Bitmap");
        const CWString strTrans = m_doc.GetAttribute(u"TransColor");
        const int nFrames = TessarkTextToInt(m_doc.GetAttribute(u"NumberImages"));
        thumb.m_nFrames = nFrames ? nFrames : 1;
        strAlign = m_doc.GetAttribute(u"Align");
        slider.m_nZOrder = TessarkTextToInt(m_doc.GetAttribute(u"ZOrder"));
        if (strBitmap.IsNotEmpty()) {
            if (!LoadImage(strBitmap, thumb.m_spImage))
                return false;
            if (strTrans.IsNotEmpty()) {
                thumb.SetRegion(thumb.m_spImage->CreateRegion(ParseHexColor(strTrans)));
                thumb.m_spImage->SetTransparentColor(ParseHexColor(strTrans));
            }
        }
    }
    // Catches negative counts, which the test for zero above lets through.
    if (thumb.m_nFrames < 1)
        thumb.m_nFrames = 1;
    const SIZE size = thumb.GetFrameSize();
    const RECT& rc = slider.m_rect;
    // Here the thumb starts flush with the track's end rather than centred on it. For a track from
    // 10 to 110 and a thumb 20 wide, left is 10, "Right" gives 90 and "Center" gives 50. "Center"
    // still measures from the left.
    if (slider.m_nOrientation == 0) {
        int nLeft = rc.left;
        slider.m_nAlign = eTessarkFromLeft;
        if (strAlign == CWString(u"Center")) {
            nLeft = rc.left + (rc.right - rc.left) / 2 - size.cx / 2;
        } else if (strAlign == CWString(u"Right")) {
            nLeft = rc.right - size.cx;
            slider.m_nAlign = eTessarkFromRight;
        }
        thumb.m_rect = RECT{nLeft, rc.top, nLeft + size.cx, rc.top + size.cy};
        return true;
    }
    // A provisional place: SetPosition sets all four edges again. The alignment has to be stored
    // before that call, because it selects the end to measure from.
    thumb.m_rect = RECT{rc.left, rc.top, rc.left + size.cx, rc.top + size.cy};
    if (strAlign == CWString(u"Top")) {
        slider.m_nAlign = eTessarkFromTop;
        slider.SetPosition(0.0);
    } else {
        slider.m_nAlign = eTessarkFromBottom;
        slider.SetPosition(strAlign == CWString(u"Center") ? 0.5 : 0.0);
    }
    return true;
}

bool CWindowReader::ReadSlider(Pos posEntry)
{
    auto spSlider = std::make_unique<CTessarkSlider>();
    CTessarkSlider& slider = *spSlider;
    if (!ReadCommon(slider, u"Slider"))
        return false;
    const CWString strTrans = m_doc.GetAttribute(u"TransColor");
    const CWString strBitmap = m_doc.GetAttribute(u"Bitmap");
    const std::vector<int> anPosition = Numbers(m_doc.GetAttribute(u"Position"));
    const int nFrames = TessarkTextToInt(m_doc.GetAttribute(u"NumberImages"));
    // Set before GetFrameSize is used below, since the slider's rectangle covers one frame and not
    // the whole image.
    slider.m_nFrames = nFrames > 0 ? nFrames : 1;
    if (!LoadImage(strBitmap, slider.m_spImage))
        return false;
    slider.SetRegion(slider.m_spImage->CreateRegion(strTrans.IsEmpty() ? -1 : ParseHexColor(strTrans)));
    if (strTrans.IsNotEmpty())
        slider.m_spImage->SetTransparentColor(ParseHexColor(strTrans));
    if (anPosition.size() < 2)
        return FailAttribute(slider.m_strName, u"Position");
    const SIZE frame = slider.GetFrameSize();
    slider.m_rect = RECT{anPosition[0], anPosition[1], anPosition[0] + frame.cx, anPosition[1] + frame.cy};
    // Judged by the frame, not the image: 40 by 100 with 2 frames is 20 by 100 and so vertical. A
    // square frame counts as horizontal.
    slider.m_nOrientation = frame.cy > frame.cx ? 1 : 0;
    if (!ReadThumb(posEntry, slider))
        return false;
    m_items.Add(std::move(spSlider));
    return true;
}

bool CWindowReader::ReadInfoDisplay(Pos posEntry)
{
    auto spDisplay = std::make_unique<CTessarkInfoDisplay>();
    CTessarkInfoDisplay& display = *spDisplay;
    if (!ReadCommon(display, u"InfoDisplay"))
        return false;
    const std::vector<int> anRect = Numbers(m_doc.GetAttribute(u"Rect"));
    const CWString strAlign = m_doc.GetAttribute(u"Align");
    // Stored as the template without the token check of SetInfoDisplayText. Nothing is shown from
    // it until ApplyTrackInfo runs, and then even a text without tokens appears.
    display.m_strTemplate = m_doc.GetAttribute(u"TrackInfo");
    if (anRect.size() < 4)
        return FailAttribute(display.m_strName, u"Rect");
    display.m_rect = RECT{anRect[0], anRect[1], anRect[2], anRect[3]};
    // Drops the centred default, so an empty "Align" leaves no flag set. The words add up: "Left,
    // Scroll" gives 1 + 8 = 9, and a word not listed below counts as centre.
    display.m_nFlags = 0;
    int nStart = 0;
    while (nStart < strAlign.GetLength()) {
        int nEnd = strAlign.Find(u',', nStart);
        if (nEnd < 0)
            nEnd = strAlign.GetLength();
        CWString strWord = strAlign.Mid(nStart, nEnd - nStart);
        strWord.Trim();
        // Advanced before the test for an empty word; otherwise the continue would loop on the
        // same comma for ever.
        nStart = nEnd + 1;
        if (strWord.IsEmpty())
            continue;
        if (strWord == CWString(u"Left"))
            display.m_nFlags |= kTessarkAlignLeft;
        else if (strWord == CWString(u"Right"))
            display.m_nFlags |= kTessarkAlignRight;
        else if (strWord == CWString(u"Scroll"))
            display.m_nFlags |= kTessarkAlignScroll;
        else if (strWord == CWString(u"Rotate"))
            display.m_nFlags |= kTessarkAlignRotate;
        else
            display.m_nFlags |= kTessarkAlignCentre;
    }
    ReadColors(m_doc, posEntry, display.m_style);
    ReadFont(m_doc, posEntry, display.m_style);
    m_items.Add(std::move(spDisplay));
    return true;
}

void CWindowReader::ReadEvent()
{
    const CWString strEvent = m_doc.GetAttribute(u"Event");
    const CWString strItem = m_doc.GetAttribute(u"Item");
    const CWString strAction = m_doc.GetAttribute(u"Action");
    const CWString strData = m_doc.GetAttribute(u"ActionData");
    // Must match the keys that FindAction is asked for. Item "Play" with event "Click" gives
    // "Play::Click"; without an item the event name stands alone. When a key comes twice, the
    // later entry wins.
    const CWString strKey = strItem.IsEmpty() ? strEvent : strItem + u"::" + strEvent;
    // The separator is added even when there is no data, so a bound action can end in "::".
    m_items.BindEvent(strKey, strAction + u"::" + strData);
}

bool CWindowReader::Read(CWString& strError)
{
    // Empties the set first, so nothing of an earlier reading remains. After an error the set
    // keeps the items read up to that point.
    m_items.Clear();
    m_items.m_strWindowName = m_strWindow;
    const Pos posRoot = FindRoot(m_doc);
    Pos posWindow = 0;
    for (Pos pos = posRoot ? m_doc.FindNextMatch(0, posRoot, u"Window") : 0; pos;
         pos = m_doc.FindNextMatch(pos, posRoot, u"Window")) {
        if (m_doc.GetAttribute(u"Name") == m_strWindow) {
            posWindow = pos;
            break;
        }
    }
    // An unknown window or root is not an error: the result is true with an empty set, which a
    // caller can tell by the missing background image.
    if (!posWindow)
        return true;

    // The loop stopped on the matching window, so the document still stands on it and these
    // attributes are the window's own.
    const CWString strTrans = m_doc.GetAttribute(u"TransColor");
    if (!LoadImage(m_doc.GetAttribute(u"Bitmap"), m_items.m_background.m_spImage)) {
        strError = m_strError;
        return false;
    }
    const CTessarkImage& background = *m_items.m_background.m_spImage;
    m_items.m_background.m_rect = RECT{0, 0, background.GetWidth(), background.GetHeight()};
    m_items.m_background.SetRegion(background.CreateRegion(strTrans.IsEmpty() ? -1 : ParseHexColor(strTrans)));

    struct SSection {
        const char16_t* pszName;
        bool (CWindowReader::*pfnRead)(Pos);
    };
    // Sections are read in this order, whatever their order in the skin, so it also decides which
    // of several errors is reported. A section the window lacks is skipped.
    static constexpr SSection c_aSections[] = {{u"Buttons", &CWindowReader::ReadButton},
                                               {u"Placeholders", &CWindowReader::ReadPlaceholder},
                                               {u"Sliders", &CWindowReader::ReadSlider},
                                               {u"InfoDisplays", &CWindowReader::ReadInfoDisplay}};
    for (const SSection& section : c_aSections) {
        const Pos posSection = m_doc.FindNextMatch(0, posWindow, section.pszName);
        // The next entry is sought from posEntry and not from the current node, since the reader
        // methods move that node to child elements.
        for (Pos posEntry = posSection ? m_doc.FindNextMatch(0, posSection, u"Entry") : 0; posEntry;
             posEntry = m_doc.FindNextMatch(posEntry, posSection, u"Entry")) {
            if (!(this->*section.pfnRead)(posEntry)) {
                strError = m_strError;
                return false;
            }
        }
    }
    if (const Pos posEvents = m_doc.FindNextMatch(0, posWindow, u"Events")) {
        for (Pos posEntry = m_doc.FindNextMatch(0, posEvents, u"Entry"); posEntry;
             posEntry = m_doc.FindNextMatch(posEntry, posEvents, u"Entry"))
            ReadEvent();
    }
    return true;
}

} // namespace

// Follows strtol: leading blanks are skipped and reading stops at the first character that does
// not fit, so "12px" is 12 and "" is 0. Values outside int end at its limits; the two tests matter
// where long is wider than int.
int TessarkTextToInt(const CWString& strText)
{
    const std::string strUtf8 = strText.ToUtf8();
    errno = 0;
    const long nValue = std::strtol(strUtf8.c_str(), nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

CLSID TessarkTracklistClsid()
{
    return ClsidOf(u"{3ED33FB9-FFFB-4422-B630-E6BCFC698FDF}");
}

CLSID TessarkVisualizationClsid()
{
    return ClsidOf(u"{79A32C50-2D8C-42A8-BA3C-76708AE9A924}");
}

CLSID TessarkPictureClsid()
{
    return ClsidOf(u"{BAE9F141-5B94-46DB-9E44-07742CCAFDE5}");
}

bool ReadTessarkHeader(CXmlDocument& doc, STessarkHeader& header)
{
    const Pos posRoot = FindRoot(doc);
    if (!posRoot)
        return false;
    CWString strVersion = doc.GetAttribute(u"Version");
    // Dots are removed before the comparison, so "1.0" becomes 10 and passes, while "1.00" becomes
    // 100 and is refused. A refusal leaves the header untouched.
    strVersion.Remove(u'.');
    if (strVersion.IsEmpty() || TessarkTextToInt(strVersion) != 10)
        return false;

    // Lets a header record be used again without collecting the extras of the previous skin.
    header.m_aExtras.clear();
    if (const Pos posExtras = doc.FindNextMatch(0, posRoot, u"Extras")) {
        for (Pos posEntry = doc.FindNextMatch(0, posExtras, u"Entry"); posEntry;
             posEntry = doc.FindNextMatch(posEntry, posExtras, u"Entry"))
            header.m_aExtras.push_back(
                STessarkExtra{doc.GetAttribute(u"File"), doc.GetAttribute(u"Type"), doc.GetAttribute(u"Group")});
    }

    // Defaults go in before the section is read, so that the skin can replace them. Colours not
    // assigned here keep what the record held.
    CTessarkStyle& tooltip = header.m_tooltipStyle;
    tooltip.m_anColors[eTessarkText] = 0;
    tooltip.m_anColors[eTessarkBackground] = static_cast<int>(RGB(249, 254, 188));
    tooltip.m_anColors[eTessarkFrame] = 0;
    ReadStyleSection(doc, posRoot, u"Tooltips", tooltip);

    CTessarkStyle& menu = header.m_menuStyle;
    // Menus start from the user's system colours, taken at the time of reading; a later change of
    // them does not reach this style.
    menu.m_anColors[eTessarkText] = static_cast<int>(GetSysColor(COLOR_BTNTEXT));
    menu.m_anColors[eTessarkBackground] = static_cast<int>(GetSysColor(COLOR_BTNHIGHLIGHT));
    menu.m_anColors[eTessarkHighlightText] = static_cast<int>(GetSysColor(COLOR_HIGHLIGHTTEXT));
    menu.m_anColors[eTessarkHighlightBackground] = static_cast<int>(GetSysColor(COLOR_HIGHLIGHT));
    menu.m_anColors[eTessarkFrame] = static_cast<int>(GetSysColor(COLOR_HIGHLIGHT));
    menu.m_anColors[eTessarkDisabled] = static_cast<int>(GetSysColor(COLOR_GRAYTEXT));
    ReadStyleSection(doc, posRoot, u"Menus", menu);
    return true;
}

bool ReadTessarkWindowItems(CXmlDocument& doc, const CWString& strSkinFolder, const CWString& strWindowName,
                            CTessarkWindowItems& items, CWString& strError)
{
    // The reader lives for this one call. The error text is written only on failure, so callers
    // must go by the result and not by the string.
    CWindowReader reader(doc, strSkinFolder, strWindowName, items);
    return reader.Read(strError);
}

bool LoadTessarkWindowItems(CXmlDocument& doc, const CWString& strSkinFolder, const CWString& strWindowName,
                            CTessarkWindowItems& items)
{
    CWString strError;
    if (ReadTessarkWindowItems(doc, strSkinFolder, strWindowName, items, strError))
        return true;
    // For callers that want the user told; ReadTessarkWindowItems reports the same error silently.
    // The messages were already cut to 511 characters, well within this limit.
    ShowInformationBox(CWString(u"Failed to load Tessark skin.\r\n\r\n%s."), strError.Left(1022));
    return false;
}
