#pragma once
// SysDateTimePick32: a date or time shown in fields (day, month, year, hours, minutes,
// seconds, AM/PM) from a format, edited by the keyboard: Left and Right choose the field,
// Up and Down step it (wrapping within the field), digits type it, Home and End take its
// first and last value. The arrow buttons at the right step the chosen field too; there
// is no drop-down calendar, so every style edits this way. Each change keeps the date
// within the range and tells the parent with DTN_DATETIMECHANGE. With DTS_SHOWNONE a check
// box (Space) says whether there is a date at all.
// Thread: the control's window thread.

#include "platform/base/Time.h"
#include "platform/controls/CommonControls.h"

inline constexpr const char16_t* DATETIMEPICK_CLASSW = u"SysDateTimePick32";

inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000; // "M/d/yyyy"
inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004; // "dddd, MMMM d, yyyy"
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;     // "h:mm:ss tt"
inline constexpr DWORD DTS_SHORTDATECENTURYFORMAT = 0x000C;
inline constexpr DWORD DTS_RIGHTALIGN = 0x0020;

inline constexpr UINT DTM_FIRST = 0x1000;
inline constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1; // lParam SYSTEMTIME*; GDT_VALID or GDT_NONE
inline constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2; // wParam GDT_*, lParam SYSTEMTIME*; FALSE when invalid
inline constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;      // lParam SYSTEMTIME[2]; the GDTR_* set
inline constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;      // wParam GDTR_*, lParam SYSTEMTIME[2]
inline constexpr UINT DTM_SETFORMATW = DTM_FIRST + 50;   // lParam format, null for the style's own

inline constexpr LRESULT GDT_ERROR = -1;
inline constexpr LRESULT GDT_VALID = 0;
inline constexpr LRESULT GDT_NONE = 1;
inline constexpr WPARAM GDTR_MIN = 0x0001;
inline constexpr WPARAM GDTR_MAX = 0x0002;

inline constexpr UINT DTN_FIRST2 = 0U - 753U;
inline constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST2 - 6U;

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags; // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

// Registers the class (RegisterStandardControls calls it).
void RegisterDateTimePicker();
