// SysDateTimePick32.

#include "platform/controls/DateTimePicker.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/Calendar.h"
#include "platform/controls/StandardControl.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/ScrollBarLook.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"

namespace {

// Runs a date and time field edited in place: a format string is parsed into segments, and the
// editable ones each change a part of one value. WM_CREATE picks the format from the style. Keys
// and clicks then choose a segment through m_nField, change a copy of m_value and hand it to
// Commit, which fits it to the month and the range and tells the parent. DTM_SETSYSTEMTIME and
// DTM_SETRANGE store the value themselves and send no notice. Painting and hit testing lay the
// segments out first, because their widths follow the current value.
constexpr LONG kDateTimeButtons = 16; // the arrow buttons' width
constexpr LONG kDateTimeCheck = 13;   // the DTS_SHOWNONE box
// Years outside these two are refused or held at the edge, so a stored year has four digits. They
// are also the ends of the range when the program sets none.
constexpr int kDateTimeFirstYear = 1601;
constexpr int kDateTimeLastYear = 9999;

constexpr const char16_t* kDateTimeMonths[12] = {u"January",   u"February", u"March",    u"April",
                                                 u"May",       u"June",     u"July",     u"August",
                                                 u"September", u"October",  u"November", u"December"};
// Indexed by DayOfWeek(), so Sunday must stay at 0. The short form is cut from the same name, its
// first three letters.
constexpr const char16_t* kDateTimeDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                              u"Thursday", u"Friday", u"Saturday"};

enum class EDateTimeField { Literal, Day, DayName, Month, MonthName, Year, Hour12, Hour24, Minute, Second, AmPm };

// One piece of the format, with the place its text was last laid out. rc goes stale when the
// value, the format or the font changes, so LayoutSegments has to run before it is used.
struct SDateTimeSegment {
    EDateTimeField eField = EDateTimeField::Literal;
    int nWidth = 0; // letters in the format
    std::u16string strLiteral;
    RECT rc{};
};

struct SDateTimeValue {
    int nYear = 2000, nMonth = 1, nDay = 1, nHour = 0, nMinute = 0, nSecond = 0;

    // Ties the parts from the year down to the second, so keys compare in time order: 31 January
    // comes before 1 February because the month decides before the day. The tuple refers to this
    // object's fields and must not outlive it.
    auto Key() const { return std::tie(nYear, nMonth, nDay, nHour, nMinute, nSecond); }
    bool operator<(const SDateTimeValue& other) const { return Key() < other.Key(); }
    bool operator==(const SDateTimeValue& other) const { return Key() == other.Key(); }
    // Day count 0 gives 11 % 7 = 4, a Thursday. Adding 11 and not 4 keeps the sum positive for
    // earlier dates, where the first % 7 can be as low as -6: -6 + 11 = 5, a Friday.
    int DayOfWeek() const { return static_cast<int>(((DaysFromCivil(nYear, nMonth, nDay) % 7) + 11) % 7); }
    SYSTEMTIME ToSystemTime() const
    {
        return SYSTEMTIME{static_cast<WORD>(nYear),       static_cast<WORD>(nMonth),
                          static_cast<WORD>(DayOfWeek()), static_cast<WORD>(nDay),
                          static_cast<WORD>(nHour),       static_cast<WORD>(nMinute),
                          static_cast<WORD>(nSecond),     0};
    }
    // Checks every part it uses before storing, the day against the length of that month, so 30
    // February is refused and value stays as it was. The weekday and milliseconds of st are
    // ignored; ToSystemTime works the weekday out again and gives 0 milliseconds.
    static bool FromSystemTime(const SYSTEMTIME& st, SDateTimeValue& value)
    {
        if (st.wYear < kDateTimeFirstYear || st.wYear > kDateTimeLastYear || st.wMonth < 1 || st.wMonth > 12 ||
            st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 ||
            st.wSecond > 59)
            return false;
        value = SDateTimeValue{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
        return true;
    }
};

// In C++ the inner % keeps the sign of nValue, so nCount is added before the second one: -1 with a
// count of 12 gives 11, and 12 gives 0. nCount must be above 0. Days and months, which start at 1,
// are shifted down before the call and up again after it.
int DateTimeWrap(int nValue, int nCount)
{
    return ((nValue % nCount) + nCount) % nCount;
}

// Takes a run of one repeated letter as a field and its length as the width, so "M/d/yyyy" becomes
// month, "/", day, "/" and year. Case matters: M is the month and m the minute. Characters with no
// meaning join the literal before them, if there is one.
std::vector<SDateTimeSegment> ParseDateTimeFormat(std::u16string_view svFormat)
{
    std::vector<SDateTimeSegment> aSegments;
    const auto AddLiteral = [&aSegments](char16_t ch) {
        if (aSegments.empty() || aSegments.back().eField != EDateTimeField::Literal)
            aSegments.emplace_back();
        aSegments.back().strLiteral.push_back(ch);
    };
    for (size_t n = 0; n < svFormat.size();) {
        const char16_t ch = svFormat[n];
        if (ch == u'\'') {
            // Quoted text; '' is a quote.
            size_t nEnd = n + 1;
            if (nEnd < svFormat.size() && svFormat[nEnd] == u'\'') {
                AddLiteral(u'\'');
                n += 2;
                continue;
            }
            for (; nEnd < svFormat.size() && svFormat[nEnd] != u'\''; ++nEnd)
                AddLiteral(svFormat[nEnd]);
            // An unclosed quote takes the rest of the format. n then ends one past the size, and
            // the loop's < test still stops it.
            n = nEnd + 1;
            continue;
        }
        size_t nRun = 1;
        while (n + nRun < svFormat.size() && svFormat[n + nRun] == ch)
            ++nRun;
        const int nWidth = static_cast<int>(nRun);
        EDateTimeField eField = EDateTimeField::Literal;
        switch (ch) {
        case u'd':
            eField = nWidth <= 2 ? EDateTimeField::Day : EDateTimeField::DayName;
            break;
        case u'M':
            eField = nWidth <= 2 ? EDateTimeField::Month : EDateTimeField::MonthName;
            break;
        case u'y':
            eField = EDateTimeField::Year;
            break;
        case u'h':
            eField = EDateTimeField::Hour12;
            break;
        case u'H':
            eField = EDateTimeField::Hour24;
            break;
        case u'm':
            eField = EDateTimeField::Minute;
            break;
        case u's':
            eField = EDateTimeField::Second;
            break;
        case u't':
            eField = EDateTimeField::AmPm;
            break;
        default:
            for (size_t k = 0; k < nRun; ++k)
                AddLiteral(ch);
            n += nRun;
            continue;
        }
        SDateTimeSegment segment;
        segment.eField = eField;
        segment.nWidth = nWidth;
        aSegments.push_back(segment);
        n += nRun;
    }
    return aSegments;
}

// Pads on the left but does not shorten: 7 in two digits is 07, while 12 in one digit stays 12.
std::u16string DateTimeNumber(int nValue, int nDigits)
{
    std::string str = std::to_string(nValue);
    if (static_cast<int>(str.size()) < nDigits)
        str.insert(0, static_cast<size_t>(nDigits) - str.size(), '0');
    return std::u16string(str.begin(), str.end());
}

std::u16string DateTimeSegmentText(const SDateTimeSegment& segment, const SDateTimeValue& value)
{
    const int nWidth = segment.nWidth;
    switch (segment.eField) {
    case EDateTimeField::Literal:
        return segment.strLiteral;
    case EDateTimeField::Day:
        return DateTimeNumber(value.nDay, nWidth);
    case EDateTimeField::DayName: {
        const std::u16string strName = kDateTimeDays[value.DayOfWeek()];
        return nWidth == 3 ? strName.substr(0, 3) : strName;
    }
    case EDateTimeField::Month:
        return DateTimeNumber(value.nMonth, nWidth);
    case EDateTimeField::MonthName: {
        const std::u16string strName = kDateTimeMonths[value.nMonth - 1];
        return nWidth == 3 ? strName.substr(0, 3) : strName;
    }
    case EDateTimeField::Year:
        return nWidth <= 2 ? DateTimeNumber(value.nYear % 100, 2) : DateTimeNumber(value.nYear, 4);
    case EDateTimeField::Hour12:
        // Hours 0 and 12 both leave 0 and show as 12; 13 shows as 1. A run in the format can be
        // any length, so the width is capped at 2 to keep "hhh" from padding to three digits.
        return DateTimeNumber(value.nHour % 12 ? value.nHour % 12 : 12, std::min(nWidth, 2));
    case EDateTimeField::Hour24:
        return DateTimeNumber(value.nHour, std::min(nWidth, 2));
    case EDateTimeField::Minute:
        return DateTimeNumber(value.nMinute, std::min(nWidth, 2));
    case EDateTimeField::Second:
        return DateTimeNumber(value.nSecond, std::min(nWidth, 2));
    case EDateTimeField::AmPm: {
        const std::u16string_view svMarker = value.nHour < 12 ? u"AM" : u"PM";
        return std::u16string(nWidth == 1 ? svMarker.substr(0, 1) : svMarker);
    }
    }
    return {};
}

// The day name follows from the date and cannot be edited by itself. SelectField and OnButtonDown
// both ask here, so m_nField does not land on a day name or a literal.
bool DateTimeEditable(EDateTimeField eField)
{
    return eField != EDateTimeField::Literal && eField != EDateTimeField::DayName;
}

class CDateTimePicker final : public CStandardControl {
public:
    explicit CDateTimePicker(HWND hWnd) : CStandardControl(hWnd)
    {
        SYSTEMTIME st{};
        GetLocalTime(&st);
        SDateTimeValue::FromSystemTime(st, m_value);
        m_rangeMax = SDateTimeValue{kDateTimeLastYear, 12, 31, 23, 59, 59};
        m_rangeMin = SDateTimeValue{kDateTimeFirstYear, 1, 1, 0, 0, 0};
    }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    void SetFormat(LPCWSTR pszFormat);
    void SelectField(int nStep); // the next (+1) or previous (-1) editable field
    // The field changed by the user: kept in range, shown, told.
    void Commit(SDateTimeValue value);
    void StepField(int nDelta);
    void SetFieldEdge(bool bLast);
    void TypeDigit(int nDigit);
    void ToggleNone();
    // The time goes along even with GDT_NONE, so a parent has to look at dwFlags before it uses
    // st.
    void Notify()
    {
        NMDATETIMECHANGE change{};
        change.dwFlags = m_bNone ? GDT_NONE : GDT_VALID;
        change.st = m_value.ToSystemTime();
        NotifyParent(change.nmhdr, DTN_DATETIMECHANGE);
    }
    // Relies on m_rangeMin not being after m_rangeMax, which DTM_SETRANGE checks. The time of day
    // counts too: with a minimum of 5 March 10:00, 5 March 09:00 becomes 10:00.
    SDateTimeValue Clamp(SDateTimeValue value) const
    {
        if (value < m_rangeMin)
            return m_rangeMin;
        return m_rangeMax < value ? m_rangeMax : value;
    }
    // Both arrow buttons together, in client coordinates: in a client area 100 wide they span x 82
    // to 98.
    RECT Buttons() const
    {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        return RECT{rc.right - kDateTimeButtons - 2, 2, rc.right - 2, rc.bottom - 2};
    }
    void LayoutSegments(HDC hdc);
    void OnButtonDown(POINT pt);
    void OnKeyDown(WPARAM nKey);
    void OnPaint();

    std::vector<SDateTimeSegment> m_aSegments;
    bool m_bCustomFormat = false;
    // An index into m_aSegments, or -1 when the format has nothing to edit. It must be reset
    // whenever the segments are replaced, and editing code tests it before indexing.
    int m_nField = -1; // the segment being edited
    // The digits typed so far in the current field. They are kept apart from m_value because a
    // value may be clamped between two digits: with a range from the 10th of the month, typing 1
    // shows 10, and a 5 after it still makes 15.
    std::u16string m_strTyped;
    SDateTimeValue m_value;
    SDateTimeValue m_rangeMin;
    SDateTimeValue m_rangeMax;
    // Which ends the program has set. m_rangeMin and m_rangeMax hold a bound either way, so Clamp
    // need not look here.
    WPARAM m_nRangeFlags = 0;
    // m_value is kept while this is set, so ticking the box again brings the earlier date back.
    bool m_bNone = false;
};

// A null format returns to the one the style asks for and lets later style changes pick it again;
// a given format stays through WM_STYLECHANGED.
void CDateTimePicker::SetFormat(LPCWSTR pszFormat)
{
    m_bCustomFormat = pszFormat != nullptr;
    std::u16string_view svFormat = pszFormat ? std::u16string_view(pszFormat) : std::u16string_view();
    if (!pszFormat) {
        const DWORD dwKind = Style() & DTS_SHORTDATECENTURYFORMAT;
        if (dwKind == DTS_LONGDATEFORMAT)
            svFormat = u"dddd, MMMM d, yyyy";
        else if ((Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
            svFormat = u"h:mm:ss tt";
        else
            svFormat = u"M/d/yyyy";
    }
    m_aSegments = ParseDateTimeFormat(svFormat);
    // SelectField looks from the next index on, so -1 with a step of 1 starts it at segment 0. The
    // old index could lie past the end of the new segments.
    m_nField = -1;
    SelectField(1);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Stops at the ends and does not wrap. When there is no editable segment further on, the field
// stays, but the typed digits are dropped all the same, so the next digit in the last field starts
// a new number.
void CDateTimePicker::SelectField(int nStep)
{
    m_strTyped.clear();
    const int nCount = static_cast<int>(m_aSegments.size());
    for (int n = m_nField + nStep; n >= 0 && n < nCount; n += nStep) {
        if (DateTimeEditable(m_aSegments[static_cast<size_t>(n)].eField)) {
            m_nField = n;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return;
        }
    }
}

void CDateTimePicker::Commit(SDateTimeValue value)
{
    // A month or year step can leave a day the month lacks: one month on from 31 January becomes
    // 28 or 29 February. This has to come before Clamp, which compares whole dates.
    value.nDay = std::min(value.nDay, DaysInMonth(value.nYear, value.nMonth));
    value = Clamp(value);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    if (value == m_value)
        return;
    // Stored before the notice, so a parent that sends DTM_GETSYSTEMTIME from its handler gets the
    // new value. An unchanged value has already returned above without a notice.
    m_value = value;
    Notify();
}

// Parts wrap on their own and carry nothing over: a step up from minute 59 gives 0 in the same
// hour. The year stops at its limits instead. Nothing changes while the control shows no date.
void CDateTimePicker::StepField(int nDelta)
{
    if (m_nField < 0 || m_bNone)
        return;
    m_strTyped.clear();
    SDateTimeValue value = m_value;
    switch (m_aSegments[static_cast<size_t>(m_nField)].eField) {
    case EDateTimeField::Day:
        value.nDay = DateTimeWrap(value.nDay - 1 + nDelta, DaysInMonth(value.nYear, value.nMonth)) + 1;
        break;
    case EDateTimeField::Month:
    case EDateTimeField::MonthName:
        value.nMonth = DateTimeWrap(value.nMonth - 1 + nDelta, 12) + 1;
        break;
    case EDateTimeField::Year:
        value.nYear = std::clamp(value.nYear + nDelta, kDateTimeFirstYear, kDateTimeLastYear);
        break;
    case EDateTimeField::Hour12:
        // nHour / 12 * 12 is 0 or 12, the half of the day, and stays as it is: a step up from 23
        // (11 PM) gives 12 + 0 = 12, which is 12 PM.
        value.nHour = value.nHour / 12 * 12 + DateTimeWrap(value.nHour % 12 + nDelta, 12);
        break;
    case EDateTimeField::Hour24:
        value.nHour = DateTimeWrap(value.nHour + nDelta, 24);
        break;
    case EDateTimeField::Minute:
        value.nMinute = DateTimeWrap(value.nMinute + nDelta, 60);
        break;
    case EDateTimeField::Second:
        value.nSecond = DateTimeWrap(value.nSecond + nDelta, 60);
        break;
    case EDateTimeField::AmPm:
        // With two halves, up and down do the same: 9 becomes 21, and 21 becomes 33 % 24 = 9.
        value.nHour = (value.nHour + 12) % 24;
        break;
    default:
        return;
    }
    Commit(value);
}

void CDateTimePicker::SetFieldEdge(bool bLast)
{
    if (m_nField < 0 || m_bNone)
        return;
    SDateTimeValue value = m_value;
    switch (m_aSegments[static_cast<size_t>(m_nField)].eField) {
    case EDateTimeField::Day:
        value.nDay = bLast ? DaysInMonth(value.nYear, value.nMonth) : 1;
        break;
    case EDateTimeField::Month:
    case EDateTimeField::MonthName:
        value.nMonth = bLast ? 12 : 1;
        break;
    case EDateTimeField::Hour12:
        // The first hour of a half is 0, shown as 12, and the last is 11. In the afternoon Home
        // gives 12 and End gives 23.
        value.nHour = value.nHour / 12 * 12 + (bLast ? 11 : 0);
        break;
    case EDateTimeField::Hour24:
        value.nHour = bLast ? 23 : 0;
        break;
    case EDateTimeField::Minute:
        value.nMinute = bLast ? 59 : 0;
        break;
    case EDateTimeField::Second:
        value.nSecond = bLast ? 59 : 0;
        break;
    default:
        return;
    }
    Commit(value);
}

// Reads the whole typed number again at each digit, so 1 then 5 in the day field sets 1 and then
// 15. A number out of range is not stored, but its digits stay until the field ends: 0 then 5 sets
// day 5.
void CDateTimePicker::TypeDigit(int nDigit)
{
    if (m_nField < 0 || m_bNone)
        return;
    const SDateTimeSegment& segment = m_aSegments[static_cast<size_t>(m_nField)];
    m_strTyped.push_back(static_cast<char16_t>(u'0' + nDigit));
    const int nTyped = std::stoi(std::string(m_strTyped.begin(), m_strTyped.end()));
    const int nDigits = static_cast<int>(m_strTyped.size());
    SDateTimeValue value = m_value;
    int nLargest = 0; // the field's largest value: another digit past it ends the field
    bool bSet = true;
    switch (segment.eField) {
    case EDateTimeField::Day:
        nLargest = DaysInMonth(value.nYear, value.nMonth);
        bSet = nTyped >= 1 && nTyped <= nLargest;
        value.nDay = nTyped;
        break;
    case EDateTimeField::Month:
    case EDateTimeField::MonthName:
        nLargest = 12;
        bSet = nTyped >= 1 && nTyped <= 12;
        value.nMonth = nTyped;
        break;
    case EDateTimeField::Hour12:
        nLargest = 12;
        bSet = nTyped >= 1 && nTyped <= 12;
        // Typing 12 means hour 0 of the current half, hence the % 12. At 14:00, typing 5 gives 12
        // + 5 = 17 and typing 12 gives 12.
        value.nHour = value.nHour / 12 * 12 + nTyped % 12;
        break;
    case EDateTimeField::Hour24:
        nLargest = 23;
        bSet = nTyped <= 23;
        value.nHour = nTyped;
        break;
    case EDateTimeField::Minute:
    case EDateTimeField::Second:
        nLargest = 59;
        bSet = nTyped <= 59;
        (segment.eField == EDateTimeField::Minute ? value.nMinute : value.nSecond) = nTyped;
        break;
    case EDateTimeField::Year: {
        const int nNeeded = segment.nWidth <= 2 ? 2 : 4;
        // A year waits for all its digits, since 2, 20 and 202 on the way to 2024 are not years to
        // store.
        if (nDigits < nNeeded) {
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return;
        }
        // Two digits below 50 belong to the 2000s: 49 gives 2049 and 50 gives 1950.
        value.nYear = nNeeded == 2 ? (nTyped < 50 ? 2000 + nTyped : 1900 + nTyped) : nTyped;
        bSet = value.nYear >= kDateTimeFirstYear && value.nYear <= kDateTimeLastYear;
        if (bSet)
            Commit(value);
        SelectField(1);
        return;
    }
    default:
        m_strTyped.clear();
        return;
    }
    if (bSet) {
        // Commit may notify the parent, and a DTM_SETSYSTEMTIME sent from its handler clears
        // m_strTyped. Putting the digits back lets the second one still join the first.
        const std::u16string strKeep = m_strTyped;
        Commit(value);
        m_strTyped = strKeep;
    }
    // The field ends after two digits, or after one that no second digit could follow: 4 as a
    // month would reach at least 40, past 12, while 1 could still become 10 and waits.
    if (nDigits >= 2 || nTyped * 10 > nLargest)
        SelectField(1);
}

void CDateTimePicker::ToggleNone()
{
    if (!(Style() & DTS_SHOWNONE))
        return;
    m_bNone = !m_bNone;
    InvalidateRect(m_hWnd, nullptr, TRUE);
    Notify();
}

void CDateTimePicker::OnKeyDown(WPARAM nKey)
{
    switch (nKey) {
    case VK_LEFT:
        SelectField(-1);
        break;
    case VK_RIGHT:
        SelectField(1);
        break;
    case VK_UP:
    case VK_ADD:
        StepField(1);
        break;
    case VK_DOWN:
    case VK_SUBTRACT:
        StepField(-1);
        break;
    case VK_HOME:
        SetFieldEdge(false);
        break;
    case VK_END:
        SetFieldEdge(true);
        break;
    default:
        break;
    }
}

// The control's font must already be selected into hdc, or the widths will not match the drawn
// text. Text starts at x 4, or at 4 + 13 + 4 = 21 beside the check box, and each segment begins
// where the one before it ends.
void CDateTimePicker::LayoutSegments(HDC hdc)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    LONG x = 4 + ((Style() & DTS_SHOWNONE) ? kDateTimeCheck + 4 : 0);
    for (auto& segment : m_aSegments) {
        const std::u16string strText = DateTimeSegmentText(segment, m_value);
        SIZE size{0, 0};
        GetTextExtentPoint32W(hdc, strText.c_str(), static_cast<int>(strText.size()), &size);
        segment.rc = RECT{x, 2, x + size.cx, rc.bottom - 2};
        x += size.cx;
    }
}

void CDateTimePicker::OnButtonDown(POINT pt)
{
    SetFocus(m_hWnd);
    const RECT rcButtons = Buttons();
    if (pt.x >= rcButtons.left && pt.x < rcButtons.right) {
        StepField(pt.y < (rcButtons.top + rcButtons.bottom) / 2 ? 1 : -1);
        return;
    }
    // The box answers clicks left of x 4 + 13 + 2 = 19, a little more than its own width but short
    // of the text at 21.
    if ((Style() & DTS_SHOWNONE) && pt.x < 4 + kDateTimeCheck + 2) {
        ToggleNone();
        return;
    }
    // The value may have changed since the last paint, so the segments are measured again before
    // the click is compared with them.
    if (const HDC hdc = GetDC(m_hWnd)) {
        const HGDIOBJ hOld = SelectObject(hdc, GetFont());
        LayoutSegments(hdc);
        SelectObject(hdc, hOld);
        ReleaseDC(m_hWnd, hdc);
    }
    for (size_t n = 0; n < m_aSegments.size(); ++n) {
        const RECT& rc = m_aSegments[n].rc;
        // Only x is compared, so the height of the click does not matter. A click on a literal or
        // the day name leaves the current field as it is.
        if (DateTimeEditable(m_aSegments[n].eField) && pt.x >= rc.left && pt.x < rc.right) {
            m_nField = static_cast<int>(n);
            m_strTyped.clear();
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return;
        }
    }
}

void CDateTimePicker::OnPaint()
{
    PAINTSTRUCT ps;
    const HDC hdc = BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
    RECT rcEdge = rc;
    DrawEdge(hdc, &rcEdge, EDGE_SUNKEN, BF_RECT);
    const HGDIOBJ hOld = SelectObject(hdc, GetFont());
    LayoutSegments(hdc);
    const bool bEnabled = IsWindowEnabled(m_hWnd) != FALSE;
    if (Style() & DTS_SHOWNONE) {
        RECT rcCheck{4, (rc.bottom - kDateTimeCheck) / 2, 4 + kDateTimeCheck, (rc.bottom + kDateTimeCheck) / 2};
        // BF_ADJUST shrinks rcCheck to the inside of the edge, so the mark below is placed within
        // the drawn border.
        DrawEdge(hdc, &rcCheck, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        if (!m_bNone) {
            RECT rcMark{rcCheck.left + 2, rcCheck.top + 2, rcCheck.right - 2, rcCheck.bottom - 2};
            FillRect(hdc, &rcMark, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SetBkMode(hdc, TRANSPARENT);
    const bool bFocused = GetFocus() == m_hWnd;
    for (size_t n = 0; n < m_aSegments.size(); ++n) {
        SDateTimeSegment& segment = m_aSegments[n];
        const bool bCurrent = bFocused && static_cast<int>(n) == m_nField && !m_bNone;
        if (bCurrent)
            FillRect(hdc, &segment.rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(!bEnabled || m_bNone ? COLOR_GRAYTEXT
                                      : bCurrent           ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT));
        const std::u16string strText = DateTimeSegmentText(segment, m_value);
        DrawTextW(hdc, strText.c_str(), static_cast<int>(strText.size()), &segment.rc,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(hdc, hOld);
    const RECT rcButtons = Buttons();
    const LONG yMiddle = (rcButtons.top + rcButtons.bottom) / 2;
    DrawArrowButton(hdc, RECT{rcButtons.left, rcButtons.top, rcButtons.right, yMiddle}, EArrowDirection::Up, false,
                    !bEnabled || m_bNone);
    DrawArrowButton(hdc, RECT{rcButtons.left, yMiddle, rcButtons.right, rcButtons.bottom}, EArrowDirection::Down, false,
                    !bEnabled || m_bNone);
    EndPaint(m_hWnd, &ps);
}

LRESULT CDateTimePicker::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        SetFormat(nullptr);
        return 0;
    case WM_STYLECHANGED:
        if (!m_bCustomFormat)
            SetFormat(nullptr);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area itself; erasing it first would only add flicker.
        return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // A half-typed number must not be continued after the focus has been away.
        m_strTyped.clear();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_CHAR:
        if (wParam >= u'0' && wParam <= u'9')
            TypeDigit(static_cast<int>(wParam - u'0'));
        else if (wParam == u' ')
            ToggleNone();
        else if ((wParam == u'a' || wParam == u'A' || wParam == u'p' || wParam == u'P') && m_nField >= 0 &&
                 m_aSegments[static_cast<size_t>(m_nField)].eField == EDateTimeField::AmPm && !m_bNone) {
            SDateTimeValue value = m_value;
            // Keeps the hour within its half and sets the half by letter: p turns 9 into 21 and
            // leaves 21 alone.
            value.nHour = value.nHour % 12 + ((wParam == u'p' || wParam == u'P') ? 12 : 0);
            Commit(value);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case DTM_GETSYSTEMTIME:
        if (auto* pTime = reinterpret_cast<SYSTEMTIME*>(lParam))
            *pTime = m_value.ToSystemTime();
        else
            return GDT_ERROR;
        return m_bNone ? GDT_NONE : GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (wParam == static_cast<WPARAM>(GDT_NONE)) {
            if (!(Style() & DTS_SHOWNONE))
                return FALSE;
            m_bNone = true;
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return TRUE;
        }
        const auto* pTime = reinterpret_cast<const SYSTEMTIME*>(lParam);
        SDateTimeValue value;
        if (wParam != static_cast<WPARAM>(GDT_VALID) || !pTime || !SDateTimeValue::FromSystemTime(*pTime, value))
            return FALSE;
        // Stored without Commit, so a date set by the program is clamped but causes no
        // DTN_DATETIMECHANGE.
        m_value = Clamp(value);
        m_bNone = false;
        m_strTyped.clear();
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_GETRANGE: {
        auto* aTimes = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (aTimes) {
            aTimes[0] = (m_nRangeFlags & GDTR_MIN) ? m_rangeMin.ToSystemTime() : SYSTEMTIME{};
            aTimes[1] = (m_nRangeFlags & GDTR_MAX) ? m_rangeMax.ToSystemTime() : SYSTEMTIME{};
        }
        return static_cast<LRESULT>(m_nRangeFlags);
    }
    case DTM_SETRANGE: {
        const auto* aTimes = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // Both ends start at the widest bounds, so a flag left out of wParam lifts that limit.
        // Checks work on these local copies, and a refused message leaves the old range in place.
        SDateTimeValue rangeMin{kDateTimeFirstYear, 1, 1, 0, 0, 0};
        SDateTimeValue rangeMax{kDateTimeLastYear, 12, 31, 23, 59, 59};
        if ((wParam & (GDTR_MIN | GDTR_MAX)) && !aTimes)
            return FALSE;
        if ((wParam & GDTR_MIN) && !SDateTimeValue::FromSystemTime(aTimes[0], rangeMin))
            return FALSE;
        if ((wParam & GDTR_MAX) && !SDateTimeValue::FromSystemTime(aTimes[1], rangeMax))
            return FALSE;
        if (rangeMax < rangeMin)
            return FALSE;
        m_rangeMin = rangeMin;
        m_rangeMax = rangeMax;
        m_nRangeFlags = wParam & (GDTR_MIN | GDTR_MAX);
        m_value = Clamp(m_value);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETFORMATW:
        SetFormat(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    default:
        return CStandardControl::WindowProc(nMessage, wParam, lParam);
    }
}

} // namespace

void RegisterDateTimePicker()
{
    // With CS_DBLCLKS the second of two quick clicks arrives as WM_LBUTTONDBLCLK, which WindowProc
    // treats as a press, so fast clicking on an arrow still steps each time.
    RegisterStandardControlClass<CDateTimePicker>(DATETIMEPICK_CLASSW, CS_DBLCLKS);
}
