// Dialog templates: the text reader and the embedded templates.

#include "platform/dialogs/DialogTemplate.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <memory>
#include <string>

#include "core/CharCase.h"
#include "core/DebugOutput.h"
#include "core/Utf8.h"
#include "core/WString.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/EmbeddedTexts.h"

namespace {

// One row of the style table. Names are compared exactly, case included, and a row does not say
// whether its value is meant for a style or an extended style: the parser just combines the bits.
struct STemplateStyleName {
    std::string_view m_svName;
    DWORD m_dwValue;
};

// The names a template may use for styles, ids and extended styles.
const STemplateStyleName kTemplateStyleNames[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED},
    {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"WS_EX_NOPARENTNOTIFY", WS_EX_NOPARENTNOTIFY},
    {"WS_EX_TOPMOST", WS_EX_TOPMOST},
    {"WS_EX_TRANSPARENT", WS_EX_TRANSPARENT},
    {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
    {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_FIXEDSYS", DS_FIXEDSYS},
    {"DS_SHELLFONT", DS_SHELLFONT},
    {"DS_3DLOOK", DS_3DLOOK},
    {"DS_SETFOREGROUND", DS_SETFOREGROUND},
    {"DS_CONTROL", DS_CONTROL},
    {"DS_CENTER", DS_CENTER},
    {"DS_CENTERMOUSE", DS_CENTERMOUSE},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"BS_ICON", BS_ICON},
    {"BS_BITMAP", BS_BITMAP},
    {"BS_LEFT", BS_LEFT},
    {"BS_RIGHT", BS_RIGHT},
    {"BS_CENTER", BS_CENTER},
    {"BS_TOP", BS_TOP},
    {"BS_BOTTOM", BS_BOTTOM},
    {"BS_VCENTER", BS_VCENTER},
    {"BS_PUSHLIKE", BS_PUSHLIKE},
    {"BS_MULTILINE", BS_MULTILINE},
    {"BS_NOTIFY", BS_NOTIFY},
    {"BS_FLAT", BS_FLAT},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT},
    {"SS_GRAYRECT", SS_GRAYRECT},
    {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_GRAYFRAME", SS_GRAYFRAME},
    {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", SS_SIMPLE},
    {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
    {"SS_BITMAP", SS_BITMAP},
    {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
    {"SS_ETCHEDVERT", SS_ETCHEDVERT},
    {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
    {"SS_NOPREFIX", SS_NOPREFIX},
    {"SS_NOTIFY", SS_NOTIFY},
    {"SS_CENTERIMAGE", SS_CENTERIMAGE},
    {"SS_SUNKEN", SS_SUNKEN},
    {"SS_ENDELLIPSIS", SS_ENDELLIPSIS},
    {"SS_PATHELLIPSIS", SS_PATHELLIPSIS},
    {"SS_WORDELLIPSIS", SS_WORDELLIPSIS},
};

struct STemplateIdName {
    std::string_view m_svName;
    int m_nId;
};

// Looked up before a number is tried. Controls that are never addressed can share IDC_STATIC, as
// nothing here demands unique ids.
const STemplateIdName kTemplateIdNames[] = {
    {"IDC_STATIC", -1},   {"IDOK", IDOK},         {"IDCANCEL", IDCANCEL},     {"IDABORT", IDABORT},
    {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},           {"IDNO", IDNO},
    {"IDCLOSE", IDCLOSE}, {"IDHELP", IDHELP},     {"IDTRYAGAIN", IDTRYAGAIN}, {"IDCONTINUE", IDCONTINUE},
};

// Splits a line into words; a word in double quotes may hold blanks and \" or \\.
class CTemplateLineReader {
public:
    // Keeps only a view, so the line's text must outlive the reader.
    explicit CTemplateLineReader(std::string_view svLine) : m_svLine(svLine) {}

    // False at the end of the line; an unclosed quote is an error.
    CResult<bool> Next(std::string& strWord, bool& bQuoted)
    {
        while (m_nPos < m_svLine.size() && IsBlank(m_svLine[m_nPos]))
            ++m_nPos;
        // A plain false is the normal end and differs from an error, so callers test the result
        // first and its value second.
        if (m_nPos >= m_svLine.size())
            return false;
        strWord.clear();
        // Reported separately because "" is a valid empty word, and because some values must be
        // quoted and others must not.
        bQuoted = m_svLine[m_nPos] == '"';
        if (!bQuoted) {
            // Inside an unquoted word a quote is an ordinary character; it has a meaning only at
            // the start of a word.
            while (m_nPos < m_svLine.size() && !IsBlank(m_svLine[m_nPos]))
                strWord += m_svLine[m_nPos++];
            return true;
        }
        ++m_nPos;
        while (m_nPos < m_svLine.size()) {
            const char ch = m_svLine[m_nPos++];
            if (ch == '"')
                return true;
            // The backslash is dropped and the next character taken literally, so \" does not end
            // the text, and \n gives the letter n, not a line break.
            if (ch == '\\' && m_nPos < m_svLine.size())
                strWord += m_svLine[m_nPos++];
            else
                strWord += ch;
        }
        return MakeError(EINVAL, "a text in quotes is not closed");
    }

private:
    // '\r' counts as blank so that lines ending in CR LF leave no stray character on their last
    // word.
    static bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

    std::string_view m_svLine;
    size_t m_nPos = 0;
};

// Reads decimal or 0x numbers with an optional minus. The result is a long long because it has to
// hold both negative coordinates and a full 32-bit style such as 0x80000000; callers narrow the
// range to their own needs.
CResult<long long> ParseTemplateNumber(std::string_view sv)
{
    bool bNegative = false;
    if (!sv.empty() && sv[0] == '-') {
        bNegative = true;
        sv.remove_prefix(1);
    }
    int nBase = 10;
    // Needs at least one character after the prefix. A bare "0x" is read as decimal, stops at the
    // x and is refused.
    if (sv.size() > 2 && sv[0] == '0' && (sv[1] == 'x' || sv[1] == 'X')) {
        nBase = 16;
        sv.remove_prefix(2);
    }
    unsigned long long nValue = 0;
    const auto [pEnd, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), nValue, nBase);
    // Text left over after the digits is an error, and the magnitude is limited to 32 bits, so the
    // conversions below cannot overflow.
    if (sv.empty() || ec != std::errc() || pEnd != sv.data() + sv.size() || nValue > 0xFFFFFFFFull)
        return MakeError(EINVAL, "not a number");
    return bNegative ? -static_cast<long long>(nValue) : static_cast<long long>(nValue);
}

// The bits a style word sets, and those its "~NAME" parts clear.
struct STemplateStyle {
    DWORD m_dwSet = 0;
    DWORD m_dwClear = 0;
};

// Splits the word at each '|' and gathers set and cleared bits apart, leaving it to the caller to
// combine them with its defaults. "BS_LEFT|~WS_VISIBLE|0x10" puts BS_LEFT and 16 into m_dwSet and
// WS_VISIBLE into m_dwClear.
CResult<STemplateStyle> ParseTemplateStyle(std::string_view sv)
{
    STemplateStyle style;
    while (!sv.empty()) {
        const size_t nBar = sv.find('|');
        // Without a bar nBar is npos, and substr then takes all that is left; the next line
        // empties sv, which ends the loop.
        std::string_view svPart = sv.substr(0, nBar);
        sv = nBar == std::string_view::npos ? std::string_view() : sv.substr(nBar + 1);
        const bool bClear = !svPart.empty() && svPart[0] == '~';
        if (bClear)
            svPart.remove_prefix(1);
        const auto* pName = std::find_if(std::begin(kTemplateStyleNames), std::end(kTemplateStyleNames),
                                         [&](const STemplateStyleName& name) { return name.m_svName == svPart; });
        DWORD dwPart = 0;
        if (pName != std::end(kTemplateStyleNames)) {
            dwPart = pName->m_dwValue;
        } else {
            auto number = ParseTemplateNumber(svPart);
            // A misspelled name ends up here as well, since it is neither in the table nor a
            // number. Negative numbers are refused because the value is a bit mask.
            if (!number || number.Value() < 0)
                return MakeError(EINVAL, "unknown style \"" + std::string(svPart) + "\"");
            dwPart = static_cast<DWORD>(number.Value());
        }
        (bClear ? style.m_dwClear : style.m_dwSet) |= dwPart;
    }
    return style;
}

CResult<int> ParseTemplateId(std::string_view sv)
{
    for (const auto& name : kTemplateIdNames) {
        if (name.m_svName == sv)
            return name.m_nId;
    }
    auto number = ParseTemplateNumber(sv);
    // WM_COMMAND carries the id in the low word of wParam, hence the 16-bit limit; -1 is let
    // through as the numeric form of IDC_STATIC.
    if (!number || number.Value() < -1 || number.Value() > 0xFFFF)
        return MakeError(EINVAL, "bad control id \"" + std::string(sv) + "\"");
    return static_cast<int>(number.Value());
}

CResult<int> ParseTemplateCoordinate(std::string_view sv)
{
    auto number = ParseTemplateNumber(sv);
    // Keeps positions and sizes within a signed 16-bit range.
    if (!number || number.Value() < -32768 || number.Value() > 32767)
        return MakeError(EINVAL, "bad coordinate \"" + std::string(sv) + "\"");
    return static_cast<int>(number.Value());
}

std::u16string TemplateText(std::string_view sv)
{
    return std::u16string(Utf8ToText(sv).GetString());
}

// Handles one statement: the line is split into words, the first word selects the branch, and that
// branch checks the number of values before it indexes astrWords. A new statement has to keep that
// order, or a short line would read past the end of the vector. bHasSize is only ever set here, so
// it tells the caller whether some line gave a size.
CResult<void> ParseTemplateLine(std::string_view svLine, CDialogTemplate& dialog, bool& bHasSize)
{
    CTemplateLineReader reader(svLine);
    std::vector<std::string> astrWords;
    std::vector<bool> abQuoted;
    std::string strWord;
    bool bQuoted = false;
    // All words are read before the keyword is looked at, so an unclosed quote fails the line
    // whatever its statement.
    for (;;) {
        auto next = reader.Next(strWord, bQuoted);
        if (!next)
            return next.Error();
        if (!next.Value())
            break;
        astrWords.push_back(strWord);
        abQuoted.push_back(bQuoted);
    }
    if (astrWords.empty())
        return {};
    const std::string& strKey = astrWords[0];
    // The keyword itself is not counted: "size 0 0 186 95" has four values.
    const size_t nArgs = astrWords.size() - 1;
    auto expect = [&](size_t nMin, size_t nMax) -> CResult<void> {
        if (nArgs < nMin || nArgs > nMax)
            return MakeError(EINVAL, "\"" + strKey + "\" has the wrong number of values");
        return {};
    };
    if (strKey == "id") {
        if (auto ok = expect(1, 1); !ok)
            return ok.Error();
        auto id = ParseTemplateId(astrWords[1]);
        if (!id)
            return id.Error();
        dialog.m_nId = id.Value();
        return {};
    }
    if (strKey == "caption") {
        if (auto ok = expect(1, 1); !ok)
            return ok.Error();
        dialog.m_strCaption = TemplateText(astrWords[1]);
        return {};
    }
    if (strKey == "size") {
        if (auto ok = expect(4, 4); !ok)
            return ok.Error();
        // The targets are listed in the order of the values, so "size 0 0 186 95" sets x and y to
        // 0, cx to 186 and cy to 95.
        int* apn[] = {&dialog.x, &dialog.y, &dialog.cx, &dialog.cy};
        for (size_t i = 0; i < 4; ++i) {
            auto n = ParseTemplateCoordinate(astrWords[i + 1]);
            if (!n)
                return n.Error();
            *apn[i] = n.Value();
        }
        // Only the extent is checked; x and y may be negative.
        if (dialog.cx < 0 || dialog.cy < 0)
            return MakeError(EINVAL, "a negative size");
        bHasSize = true;
        return {};
    }
    if (strKey == "font") {
        if (auto ok = expect(2, 2); !ok)
            return ok.Error();
        auto n = ParseTemplateNumber(astrWords[2]);
        // Accepts 1 to 144.
        if (!n || n.Value() <= 0 || n.Value() > 144)
            return MakeError(EINVAL, "bad font size \"" + astrWords[2] + "\"");
        dialog.m_strFontName = TemplateText(astrWords[1]);
        dialog.m_nPointSize = static_cast<int>(n.Value());
        // A font line sets the style bit by itself, so the template need not name DS_SETFONT. A
        // later style line with ~DS_SETFONT would take it off again, so the order of the two lines
        // matters.
        dialog.m_dwStyle |= DS_SETFONT;
        return {};
    }
    if (strKey == "style" || strKey == "exstyle") {
        if (auto ok = expect(1, 1); !ok)
            return ok.Error();
        auto style = ParseTemplateStyle(astrWords[1]);
        if (!style)
            return style.Error();
        // Style bits are added to those already there, whether defaults or from earlier lines, and
        // '~' is the way to remove one. An exstyle line instead replaces the earlier value
        // completely. In both, clearing comes last, so a bit both set and cleared ends up clear.
        if (strKey == "style")
            dialog.m_dwStyle = (dialog.m_dwStyle | style.Value().m_dwSet) & ~style.Value().m_dwClear;
        else
            dialog.m_dwExStyle = style.Value().m_dwSet & ~style.Value().m_dwClear;
        return {};
    }
    if (strKey == "control") {
        // The values are class, id, text, x, y, cx, cy and style, with an optional extended style
        // as the ninth.
        if (auto ok = expect(8, 9); !ok)
            return ok.Error();
        SDialogItemTemplate item;
        if (abQuoted[1] || astrWords[1].empty())
            return MakeError(EINVAL, "a control needs a class name");
        item.m_strClass = TemplateText(astrWords[1]);
        auto id = ParseTemplateId(astrWords[2]);
        if (!id)
            return id.Error();
        item.m_nId = id.Value();
        // Requiring quotes also catches a line whose text was left out, where the next value would
        // have moved into its place.
        if (!abQuoted[3])
            return MakeError(EINVAL, "a control's text must be in quotes");
        item.m_strText = TemplateText(astrWords[3]);
        int* apn[] = {&item.x, &item.y, &item.cx, &item.cy};
        for (size_t i = 0; i < 4; ++i) {
            // The numbers start at word 4, after the keyword, class, id and text.
            auto n = ParseTemplateCoordinate(astrWords[i + 4]);
            if (!n)
                return n.Error();
            *apn[i] = n.Value();
        }
        auto style = ParseTemplateStyle(astrWords[8]);
        if (!style)
            return style.Error();
        // Controls are visible children unless the line says otherwise: "~WS_VISIBLE" yields a
        // hidden one because the clearing comes after the defaults are added.
        item.m_dwStyle = (style.Value().m_dwSet | WS_CHILD | WS_VISIBLE) & ~style.Value().m_dwClear;
        if (nArgs == 9) {
            auto exstyle = ParseTemplateStyle(astrWords[9]);
            if (!exstyle)
                return exstyle.Error();
            item.m_dwExStyle = exstyle.Value().m_dwSet & ~exstyle.Value().m_dwClear;
        }
        // Added only once the whole line has been parsed, so a faulty line leaves no half-filled
        // control in the list.
        dialog.m_aItems.push_back(std::move(item));
        return {};
    }
    return MakeError(EINVAL, "unknown statement \"" + strKey + "\"");
}

struct SEmbeddedTemplates {
    // Each template has its own allocation, so its address stays the same while the vector grows;
    // the lookups below hand out these addresses.
    std::vector<std::unique_ptr<CDialogTemplate>> m_aspTemplates;
};

// Parses all embedded templates on the first call and keeps them for the rest of the program. The
// function-local static runs its initializer once, so later lookups only walk the finished list.
const SEmbeddedTemplates& GetEmbeddedTemplates()
{
    static const SEmbeddedTemplates s_templates = [] {
        SEmbeddedTemplates templates;
        for (int i = 0; i < g_aEmbeddedDialogTemplatesCount; ++i) {
            const SEmbeddedText& text = g_aEmbeddedDialogTemplates[i];
            auto parsed = ParseDialogTemplate(text.m_pszText, text.m_pszTitle);
            // One bad template is reported to the debug output and left out, and the others stay
            // usable; a lookup for it then finds nothing.
            if (!parsed) {
                OutputDebugText("Dialog template \"" + TextToUtf8(text.m_pszTitle) +
                                "\" is unusable: " + parsed.Error().m_strMessage);
                continue;
            }
            templates.m_aspTemplates.push_back(std::make_unique<CDialogTemplate>(std::move(parsed).Value()));
        }
        return templates;
    }();
    return s_templates;
}

} // namespace

// Walks the text line by line and lets ParseTemplateLine fill the dialog. The first error ends the
// parse, and the partly filled dialog is dropped with it.
CResult<CDialogTemplate> ParseDialogTemplate(std::string_view svText, std::u16string_view svName)
{
    CDialogTemplate dialog;
    dialog.m_strName = std::u16string(svName);
    bool bHasSize = false;
    int nLine = 0;
    while (!svText.empty()) {
        // Counted before blank and comment lines are skipped, so the number in an error message
        // matches the line in the text.
        ++nLine;
        const size_t nEnd = svText.find('\n');
        std::string_view svLine = svText.substr(0, nEnd);
        // A last line without a line break is still handled: svLine already holds it, and the
        // empty rest ends the loop.
        svText = nEnd == std::string_view::npos ? std::string_view() : svText.substr(nEnd + 1);
        const size_t nFirst = svLine.find_first_not_of(" \t\r");
        // '#' starts a comment only as the first non-blank character; in a caption such as "Item
        // #1" it is plain text.
        if (nFirst == std::string_view::npos || svLine[nFirst] == '#')
            continue;
        auto result = ParseTemplateLine(svLine, dialog, bHasSize);
        if (!result)
            return MakeError(EINVAL, "line " + std::to_string(nLine) + ": " + result.Error().m_strMessage);
    }
    // The size is the one required statement, checked after the loop because the statements may
    // come in any order.
    if (!bHasSize)
        return MakeError(EINVAL, "the template has no \"size\" line");
    return dialog;
}

// The result points into the shared list: it stays valid while the program runs and must not be
// freed by the caller.
const CDialogTemplate* FindDialogTemplate(std::u16string_view svName)
{
    for (const auto& spTemplate : GetEmbeddedTemplates().m_aspTemplates) {
        // Case is ignored, and of two templates whose names differ only in case the first embedded
        // one is found.
        if (CompareNoCaseUnits(spTemplate->m_strName, svName) == 0)
            return spTemplate.get();
    }
    return nullptr;
}

const CDialogTemplate* FindDialogTemplate(int nId)
{
    // An id line may hold 0 or -1, but such templates can be reached by name only.
    if (nId <= 0)
        return nullptr;
    for (const auto& spTemplate : GetEmbeddedTemplates().m_aspTemplates) {
        if (spTemplate->m_nId == nId)
            return spTemplate.get();
    }
    return nullptr;
}

// Lists the templates that parsed, in embedded order; the names are copies, so the caller may
// change them freely.
std::vector<std::u16string> GetDialogTemplateNames()
{
    std::vector<std::u16string> astrNames;
    for (const auto& spTemplate : GetEmbeddedTemplates().m_aspTemplates)
        astrNames.push_back(spTemplate->m_strName);
    return astrNames;
}
