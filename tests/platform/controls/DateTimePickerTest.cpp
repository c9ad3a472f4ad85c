// SysDateTimePick32: the date set and read back within its range, and fields edited by the
// keyboard with a notice for each change.

#include "platform/controls/DateTimePicker.h"
#include "SmallControlTestSupport.h"

namespace {

using namespace small_control_test;

// The third member, the day of the week, stays 0. The picker works it out itself: 29 February 2024
// reads back as 4.
SYSTEMTIME DateTimePickerTime(WORD wYear, WORD wMonth, WORD wDay, WORD wHour = 0, WORD wMinute = 0)
{
    return SYSTEMTIME{wYear, wMonth, 0, wDay, wHour, wMinute, 0, 0};
}

class DateTimePickerTest : public CSmallControlTest {
protected:
    HWND MakePicker(DWORD dwStyle = 0) { return MakeControl(DATETIMEPICK_CLASSW, dwStyle, {10, 10, 250, 34}); }
    // Also checks the message's result: GDT_VALID when a date is set, GDT_NONE when the box is
    // unchecked. In the second case callers ignore the returned time.
    static SYSTEMTIME Get(HWND hPicker, LRESULT nExpected = GDT_VALID)
    {
        SYSTEMTIME st{};
        EXPECT_EQ(SendMessageW(hPicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), nExpected);
        return st;
    }
    static BOOL Set(HWND hPicker, SYSTEMTIME st)
    {
        return static_cast<BOOL>(SendMessageW(hPicker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    }
};

TEST_F(DateTimePickerTest, SetAndGetWithinTheRange)
{
    HWND hPicker = MakePicker();
    ASSERT_TRUE(Set(hPicker, DateTimePickerTime(2024, 2, 29, 13, 5)));
    SYSTEMTIME st = Get(hPicker);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wDayOfWeek, 4) << "a Thursday";
    // 2023 is not a leap year, so the day does not exist and the picker refuses it, as it does
    // month 13 below.
    EXPECT_FALSE(Set(hPicker, DateTimePickerTime(2023, 2, 29)));
    EXPECT_FALSE(Set(hPicker, DateTimePickerTime(2023, 13, 1)));
    EXPECT_EQ(Get(hPicker).wYear, 2024) << "a refused date changes nothing";

    SYSTEMTIME aRange[2] = {DateTimePickerTime(2020, 1, 1), DateTimePickerTime(2022, 12, 31)};
    // The first element is the minimum, the second the maximum, and both flags say that both are
    // given. The current 2024 date lies past the end of 2022 and is moved to it.
    ASSERT_TRUE(SendMessageW(hPicker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(aRange)));
    EXPECT_EQ(Get(hPicker).wYear, 2022) << "pulled into the new range";
    // A valid date outside the range is not refused but pulled to the nearer limit, here from 1999
    // to the start of 2020.
    Set(hPicker, DateTimePickerTime(1999, 5, 5));
    EXPECT_EQ(Get(hPicker).wYear, 2020);
    SYSTEMTIME aBack[2]{};
    EXPECT_EQ(SendMessageW(hPicker, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(aBack)), GDTR_MIN | GDTR_MAX);
    EXPECT_EQ(aBack[1].wDay, 31);
    EXPECT_TRUE(Notices().empty()) << "messages from the program are quiet";
}

TEST_F(DateTimePickerTest, KeyboardEditsTheChosenField)
{
    struct SCase {
        std::vector<BYTE> anKeys;
        SYSTEMTIME stExpected;
        const char* szWhy;
    };
    // The cases form a chain: each starts from the date and the field left by the one before, so
    // their order matters. The first starts at 31 January 2024 on the day; Right and Up make it
    // February, where 31 is cut to 29. Later, "7" completes the hour because no hour starts with
    // 7, and the field moves on, so "45" lands in the minutes.
    const SCase aCases[] = {
        {{VK_RIGHT, VK_UP}, DateTimePickerTime(2024, 2, 29, 10, 15), "a month on; the day fits February"},
        {{VK_LEFT, VK_DOWN}, DateTimePickerTime(2024, 2, 28, 10, 15), "back to the day"},
        {{VK_UP}, DateTimePickerTime(2024, 2, 29, 10, 15), "the day"},
        {{VK_UP}, DateTimePickerTime(2024, 2, 1, 10, 15), "the day wraps in its month"},
        {{VK_RIGHT, VK_RIGHT, VK_UP}, DateTimePickerTime(2025, 2, 1, 10, 15), "the year"},
        {{VK_RIGHT, '7'}, DateTimePickerTime(2025, 2, 1, 7, 15), "a digit no hour can follow ends the hour"},
        {{'4', '5'}, DateTimePickerTime(2025, 2, 1, 7, 45), "two digits for the minutes"},
        {{VK_END}, DateTimePickerTime(2025, 2, 1, 7, 59), "End"},
        {{VK_LEFT, VK_LEFT, '1', '9', '9', '8'}, DateTimePickerTime(1998, 2, 1, 7, 59), "a typed year"},
    };
    HWND hPicker = MakePicker();
    // The format decides the fields and their order for Left and Right: day, month, year, hour,
    // minute.
    ASSERT_TRUE(SendMessageW(hPicker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"d MMM yyyy HH:mm")));
    Set(hPicker, DateTimePickerTime(2024, 1, 31, 10, 15));
    SetFocus(hPicker);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        Notices().clear();
        for (BYTE nKey : c.anKeys)
            Type(nKey);
        const SYSTEMTIME st = Get(hPicker);
        // Compares five members and leaves out the day of the week, which the expected values hold
        // as 0.
        EXPECT_EQ(std::tie(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute),
                  std::tie(c.stExpected.wYear, c.stExpected.wMonth, c.stExpected.wDay, c.stExpected.wHour,
                           c.stExpected.wMinute));
        // A case may change the date more than once, so the number of notices is left open, but
        // there must be at least one.
        EXPECT_FALSE(Codes(WM_NOTIFY).empty());
        for (UINT nCode : Codes(WM_NOTIFY))
            EXPECT_EQ(nCode, DTN_DATETIMECHANGE);
    }
}

TEST_F(DateTimePickerTest, TwelveHourClockAndNoDate)
{
    HWND hPicker = MakePicker(DTS_TIMEFORMAT | DTS_SHOWNONE);
    Set(hPicker, DateTimePickerTime(2024, 6, 1, 13, 5));
    SetFocus(hPicker);
    Type(VK_UP);
    EXPECT_EQ(Get(hPicker).wHour, 14) << "the first field is the hour";
    // Three steps lead from the hour over minutes and seconds to the AM/PM field, where "A" turns
    // 14 into 2.
    Type(VK_RIGHT);
    Type(VK_RIGHT);
    Type(VK_RIGHT);
    Type('A');
    EXPECT_EQ(Get(hPicker).wHour, 2);
    Notices().clear();
    // Space clears the check box, which counts as one change. While it is clear, Up does not bring
    // a date back.
    Type(VK_SPACE);
    Get(hPicker, GDT_NONE);
    EXPECT_EQ(Codes(WM_NOTIFY), std::vector<UINT>{DTN_DATETIMECHANGE});
    Type(VK_UP);
    Get(hPicker, GDT_NONE);
    Set(hPicker, DateTimePickerTime(2024, 6, 1, 9, 0));
    EXPECT_EQ(Get(hPicker).wHour, 9) << "a date set checks the box again";
}

} // namespace
