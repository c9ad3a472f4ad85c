// Raw input of HID collections: registration and its errors, the item a WM_INPUT names read
// back as Windows lays it out, items that went stale, the top-level collections of real
// devices' report descriptors, and the desktop script's "hid" line.

#include "platform/window/RawInput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/window/DesktopInputScript.h"
#include "platform/window/UiThread.h"
#include "WindowTestSupport.h"

namespace {

// 65468 in decimal, the form in which some of the "hid" lines below give it; the usage 0x88 is
// 136.
constexpr USHORT kRawVendorPage = 0xFFBC;
constexpr USHORT kRawVendorUsage = 0x88;

class RawInputTest : public CWindowTest {
protected:
    void TearDown() override
    {
        // Registrations belong to the process and not to a test, so both collections are removed
        // here. A removal must carry a null window. The result is ignored because not every test
        // registers these collections.
        const RAWINPUTDEVICE aRemove[] = {{kRawVendorPage, kRawVendorUsage, RIDEV_REMOVE, nullptr},
                                          {0x0C, 0x01, RIDEV_REMOVE, nullptr}};
        (void)RegisterRawInputDevices(aRemove, 2, sizeof(RAWINPUTDEVICE));
        CWindowTest::TearDown();
    }
    // The lParam of each WM_INPUT waiting for the window, taken from the queue.
    static std::vector<HRAWINPUT> TakeInputs(HWND hWnd)
    {
        std::vector<HRAWINPUT> aInputs;
        MSG msg{};
        // The equal lower and upper limits pick out WM_INPUT and leave other posted messages in
        // the queue. The handles come back in order of arrival.
        while (PeekMessageW(&msg, hWnd, WM_INPUT, WM_INPUT, PM_REMOVE))
            aInputs.push_back(reinterpret_cast<HRAWINPUT>(msg.lParam));
        return aInputs;
    }
    // Reads an item in two calls, first for its size and then for its bytes, and returns just the
    // HID report inside it. An empty result means that the item could not be read, which the test
    // of stale items relies on.
    static std::vector<BYTE> ReadReport(HRAWINPUT hInput)
    {
        UINT cbSize = 0;
        // With no buffer the call returns 0 and writes the needed size to cbSize; any other result
        // is a failure.
        if (GetRawInputData(hInput, RID_INPUT, nullptr, &cbSize, sizeof(RAWINPUTHEADER)) != 0)
            return {};
        std::vector<BYTE> abItem(cbSize);
        // Success returns the number of bytes copied. An error returns -1 as a UINT, which can't
        // equal the size.
        if (GetRawInputData(hInput, RID_INPUT, abItem.data(), &cbSize, sizeof(RAWINPUTHEADER)) != cbSize)
            return {};
        const auto* pInput = reinterpret_cast<const RAWINPUT*>(abItem.data());
        EXPECT_EQ(pInput->header.dwType, RIM_TYPEHID);
        EXPECT_EQ(pInput->header.dwSize, cbSize);
        EXPECT_EQ(pInput->data.hid.dwCount, 1u);
        // The report follows the two counts of the HID part. The offset is taken from the field
        // itself because sizeof(RAWINPUT) also covers the larger union members for mouse and
        // keyboard.
        const BYTE* pReport = abItem.data() + offsetof(RAWINPUT, data.hid.bRawData);
        // dwSizeHid is the size of one report, and with a dwCount of 1 that is all the data there
        // is.
        return std::vector<BYTE>(pReport, pReport + pInput->data.hid.dwSizeHid);
    }
};

TEST_F(RawInputTest, ARegisteredWindowReadsEachReportOfItsCollection)
{
    const HWND hFirst = MakeWindow(WS_POPUP);
    const HWND hSecond = MakeWindow(WS_POPUP);
    const BYTE abScan[] = {2, 0xB5, 0x00};
    EXPECT_FALSE(DeliverRawHidReport(kRawVendorPage, kRawVendorUsage, abScan, 3)) << "nobody registered";
    // Two contradictory requests: a sink that receives input in the background but names no
    // window, and a removal that does name one.
    const RAWINPUTDEVICE aBad[][1] = {{{kRawVendorPage, kRawVendorUsage, RIDEV_INPUTSINK, nullptr}},
                                      {{kRawVendorPage, kRawVendorUsage, RIDEV_REMOVE, hFirst}}};
    for (const auto& bad : aBad)
        EXPECT_FALSE(RegisterRawInputDevices(bad, 1, sizeof(RAWINPUTDEVICE)));
    const RAWINPUTDEVICE aDevices[] = {{kRawVendorPage, kRawVendorUsage, RIDEV_INPUTSINK, hFirst},
                                       {0x0C, 0x01, RIDEV_INPUTSINK, hFirst}};
    // The entries are good, but a structure size that is one byte short has the whole call
    // refused.
    EXPECT_FALSE(RegisterRawInputDevices(aDevices, 2, sizeof(RAWINPUTDEVICE) - 1));
    ASSERT_TRUE(RegisterRawInputDevices(aDevices, 2, sizeof(RAWINPUTDEVICE)));

    ASSERT_TRUE(DeliverRawHidReport(kRawVendorPage, kRawVendorUsage, abScan, 3));
    const BYTE abButton[] = {3, 0x0D};
    ASSERT_TRUE(DeliverRawHidReport(0x0C, 0x01, abButton, 2));
    // The return value tells whether some window is registered for exactly this page and usage, so
    // other registrations do not help.
    EXPECT_FALSE(DeliverRawHidReport(0x01, 0x06, abButton, 2)) << "a keyboard nobody asked for";
    const std::vector<HRAWINPUT> aInputs = TakeInputs(hFirst);
    ASSERT_EQ(aInputs.size(), 2u);
    EXPECT_EQ(ReadReport(aInputs[0]), (std::vector<BYTE>{2, 0xB5, 0x00}));
    EXPECT_EQ(ReadReport(aInputs[1]), (std::vector<BYTE>{3, 0x0D}));
    RAWINPUTHEADER header{};
    UINT cbHeader = sizeof(header);
    EXPECT_EQ(GetRawInputData(aInputs[0], RID_HEADER, &header, &cbHeader, sizeof(RAWINPUTHEADER)), sizeof(header));
    EXPECT_EQ(header.dwType, RIM_TYPEHID);
    // Four bytes cannot hold the item. The call must fail and still replace cbSmall with the full
    // size, so that a caller can allocate and try again.
    UINT cbSmall = 4;
    BYTE abSmall[4];
    EXPECT_EQ(GetRawInputData(aInputs[0], RID_INPUT, abSmall, &cbSmall, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
    EXPECT_EQ(cbSmall, header.dwSize) << "the size it needs";
    UINT cbSize = 0;
    // The header holds two DWORDs and two pointer-sized fields: 24 bytes with 8-byte pointers, 16
    // with 4-byte ones.
    EXPECT_EQ(GetRawInputData(aInputs[0], RID_INPUT, nullptr, &cbSize, 16), static_cast<UINT>(-1))
        << "a header size of another layout";

    // A later registration of the collection takes it over; the other stays.
    const RAWINPUTDEVICE aTakeOver[] = {{kRawVendorPage, kRawVendorUsage, RIDEV_INPUTSINK, hSecond}};
    ASSERT_TRUE(RegisterRawInputDevices(aTakeOver, 1, sizeof(RAWINPUTDEVICE)));
    ASSERT_TRUE(DeliverRawHidReport(kRawVendorPage, kRawVendorUsage, abScan, 3));
    ASSERT_TRUE(DeliverRawHidReport(0x0C, 0x01, abButton, 2));
    // One item each: the vendor report goes to the new owner, while the consumer report still
    // reaches the first window. The first two items were already taken from the queue, so they are
    // not counted again.
    EXPECT_EQ(TakeInputs(hSecond).size(), 1u);
    EXPECT_EQ(TakeInputs(hFirst).size(), 1u);

    // Items are kept in limited number, and taking the message does not free the handle's item at
    // once. With the button report and the two deliveries after the takeover, 67 items now follow
    // the first, so this sets an upper bound on how many are kept and not the exact number.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(DeliverRawHidReport(kRawVendorPage, kRawVendorUsage, abScan, 3));
    EXPECT_TRUE(ReadReport(aInputs[0]).empty()) << "64 newer items: the first is gone";
    // No RIDEV_REMOVE is sent: the end of the target window alone must stop delivery.
    DestroyWindow(hSecond);
    EXPECT_FALSE(DeliverRawHidReport(kRawVendorPage, kRawVendorUsage, abScan, 3)) << "its window is gone";
}

TEST_F(RawInputTest, TheTopLevelApplicationCollectionsOfReportDescriptors)
{
    struct SCase {
        std::vector<BYTE> abDescriptor;
        // Usage page and usage of each expected collection, in the order in which the descriptor
        // opens them.
        std::vector<std::pair<USHORT, USHORT>> aCollections;
        const char* szWhat;
    };
    // The damaged entries fix what a partial parse gives: collections completely read before the
    // damage are kept, and one whose own opening item is cut short is not reported.
    const SCase kCases[] = {
        // A media remote's consumer controls: one key usage of 16 bits.
        {{0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x00, 0x2A, 0x3C, 0x02,
          0x15, 0x00, 0x26, 0x3C, 0x02, 0x95, 0x01, 0x75, 0x10, 0x81, 0x00, 0xC0},
         {{0x0C, 0x01}},
         "consumer controls"},
        // The vendor page in two bytes, then a keyboard with a nested collection.
        {{0x06, 0xBC, 0xFF, 0x09, 0x88, 0xA1, 0x01, 0x85, 0x02, 0x09, 0x01, 0xA1, 0x02, 0x15, 0x00,
          0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0, 0xC0, 0x05, 0x01, 0x09, 0x06,
          0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0},
         {{0xFFBC, 0x88}, {0x01, 0x06}},
         "vendor collection and keyboard, the nested one not counted"},
        // A usage of 32 bits names its own page; a physical collection is not an application.
        {{0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0xC0, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x00, 0xC0},
         {{0x0C, 0x01}},
         "extended usage; a physical collection"},
        // A long item is stepped over.
        {{0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0xC0}, {{0x0C, 0x01}}, "long item"},
        {{0x05, 0x0C, 0x09, 0x01, 0xA1}, {}, "cut inside the collection item"},
        {{0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x06, 0xBC}, {{0x0C, 0x01}}, "damage after the first"},
        {{}, {}, "empty"},
    };
    // The last case passes a length of 0 with a pointer that may be null, as data() of an empty
    // vector is allowed to return, so the parser must not read from it.
    for (const SCase& c : kCases)
        EXPECT_EQ(ParseHidTopLevelCollections(c.abDescriptor.data(), c.abDescriptor.size()), c.aCollections)
            << c.szWhat;
}

TEST_F(RawInputTest, TheDesktopScriptsHidLineDeliversItsReport)
{
    // The script line hands its work to the UI thread. Attaching makes the test's own thread that
    // one, so the loop below can carry the work out.
    ASSERT_TRUE(AttachUiThread());
    const HWND hWnd = MakeWindow(WS_POPUP);
    const RAWINPUTDEVICE aDevices[] = {{kRawVendorPage, kRawVendorUsage, RIDEV_INPUTSINK, hWnd}};
    ASSERT_TRUE(RegisterRawInputDevices(aDevices, 1, sizeof(RAWINPUTDEVICE)));
    // The first three lines stop before a page, a usage or a report byte. In the last two a number
    // is too large: 256 for a byte and 0x10000 for a 16-bit page.
    for (const char* pszLine : {"hid", "hid 65468", "hid 65468 136", "hid 65468 136 256", "hid 0x10000 1 2"})
        EXPECT_FALSE(RunDesktopInputLine(pszLine)) << pszLine;
    // Hexadecimal and decimal may be mixed. The first two numbers are page and usage, and the
    // remaining three are the report: 2, 0xB5, 0.
    ASSERT_TRUE(RunDesktopInputLine("hid 0xFFBC 136 2 0xB5 0"));
    // The line acts on the UI thread; its WM_INPUT follows.
    MSG msg{};
    std::vector<HRAWINPUT> aInputs;
    // No window filter here, because messages other than the target window's must be dispatched
    // too for the line to take effect. If WM_INPUT never comes, the empty queue ends the loop and
    // the size check fails instead of the test hanging.
    while (aInputs.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_INPUT)
            aInputs.push_back(reinterpret_cast<HRAWINPUT>(msg.lParam));
        else
            DispatchMessageW(&msg);
    }
    ASSERT_EQ(aInputs.size(), 1u);
    EXPECT_EQ(ReadReport(aInputs[0]), (std::vector<BYTE>{2, 0xB5, 0x00}));
    DetachUiThread();
}

} // namespace
