/*
 * Tests the device lists: the general CDeviceList, the transform filter list built on several
 * categories, and the source filter list that reads a file written by a worker process. Most tests
 * replace the outside world, either with a fake device source that returns prepared monikers or
 * with a function standing in for the worker. Init fills a list from there, so the source, the
 * worker and the audio-only flag have to be set before it. Names, paths and positions are then
 * compared in list order.
 */
#include "playback/directshow/DeviceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "support/HalvoraTest.h"

namespace {

// A device monitor with fixed devices per category, recording what it was asked.
class CDeviceListFakeSource : public IMediaDeviceSource {
public:
    // Categories are looked up by their UTF-8 text. An unknown one is created empty by the map,
    // which is how a test gets an empty category without preparing it.
    std::vector<CMediaMonikerPtr> EnumCategory(const CWString& strCategory) override
    {
        m_aCategories.push_back(strCategory);
        return m_mapCategories[strCategory.ToUtf8()];
    }
    // Returns the same transforms whatever the flag says and only records it. Leaving out video
    // transforms is thus up to a real source and is not checked with this one.
    std::vector<CMediaMonikerPtr> EnumTransformFilters(bool bAudioOnly) override
    {
        m_abAudioOnly.push_back(bAudioOnly);
        return m_aTransforms;
    }

    std::map<std::string, std::vector<CMediaMonikerPtr>> m_mapCategories;
    std::vector<CMediaMonikerPtr> m_aTransforms;
    std::vector<CWString> m_aCategories;
    std::vector<bool> m_abAudioOnly;
};

// The factory is the same for each moniker, so only the device text tells them apart. EBag::None
// makes a device whose properties cannot be read, whatever is passed for them.
CMediaMonikerPtr DeviceListMoniker(const char16_t* pszDevice, CMediaMoniker::CProperties aProperties,
                                   CMediaMoniker::EBag eBag = CMediaMoniker::EBag::Present)
{
    return std::make_shared<const CMediaMoniker>(u"fakesink", pszDevice, std::move(aProperties), eBag);
}

std::vector<CWString> DeviceListNames(const CDeviceList& list)
{
    std::vector<CWString> aNames;
    for (int n = 0; n < list.GetCount(); ++n)
        aNames.push_back(list.GetName(n));
    return aNames;
}

std::vector<CWString> DeviceListPaths(const CDeviceList& list)
{
    std::vector<CWString> aPaths;
    for (int n = 0; n < list.GetCount(); ++n)
        aPaths.push_back(list.GetDevicePath(n));
    return aPaths;
}

} // namespace

class DeviceListTest : public CHalvoraTest {
protected:
    CDeviceListFakeSource m_source;
};

TEST_F(DeviceListTest, DuplicateNamesAreNumberedAndIndexedNamesStandInForMissingPaths)
{
    // The map key must equal the text of the category constant given to Init, otherwise the fake
    // answers with an empty list.
    m_source.m_mapCategories["Audio/Source"] = {
        DeviceListMoniker(u"a", {{u"FriendlyName", u"Line In"}}),
        DeviceListMoniker(u"b", {{u"FriendlyName", u"Line In"}}),
        DeviceListMoniker(u"c", {{u"FriendlyName", u"Line In"}}),
    };
    CDeviceList list;
    list.SetDeviceSource(&m_source);
    ASSERT_EQ(S_OK, list.Init(kMediaAudioInputCategory));

    // Repeated names get their number from the second one on. The path made up for a device
    // without one uses its position and the original name, so the second device is "Line In (2)"
    // but its path is "02. Line In".
    EXPECT_EQ((std::vector<CWString>{u"Line In", u"Line In (2)", u"Line In (3)"}), DeviceListNames(list));
    EXPECT_EQ((std::vector<CWString>{u"01. Line In", u"02. Line In", u"03. Line In"}), DeviceListPaths(list));
    EXPECT_EQ(-1, list.GetCurrentIndex());
}

TEST_F(DeviceListTest, NamesComeFromTheDescriptionFirstAndUnreadableDevicesAreSkipped)
{
    // Device a has both names and the description wins. Device b has no readable properties and c
    // has a path but no name, so both are skipped. Device d brings its own path, which is kept as
    // it is.
    m_source.m_mapCategories["Audio/Sink"] = {
        DeviceListMoniker(u"a", {{u"FriendlyName", u"Speakers"}, {u"Description", u"USB Speakers"}}),
        DeviceListMoniker(u"b", {{u"FriendlyName", u"Hidden"}}, CMediaMoniker::EBag::None),
        DeviceListMoniker(u"c", {{u"DevicePath", u"/dev/nameless"}}),
        DeviceListMoniker(u"d", {{u"FriendlyName", u"HDMI"}, {u"DevicePath", u"hdmi:0"}}),
    };
    CDeviceList list;
    list.SetDeviceSource(&m_source);
    ASSERT_EQ(S_OK, list.Init(kMediaAudioOutputCategory));

    EXPECT_EQ((std::vector<CWString>{u"USB Speakers", u"HDMI"}), DeviceListNames(list));
    // The skipped devices take no number: HDMI is the second device added.
    EXPECT_EQ((std::vector<CWString>{u"01. USB Speakers", u"hdmi:0"}), DeviceListPaths(list));
    EXPECT_EQ(CWString(u"@gst:fakesink:device=d"), list.GetDisplayName(1));
    // The same list is initialised again. It has to drop the two earlier devices even though the
    // new category brings none.
    EXPECT_EQ(S_FALSE, list.Init(kMediaVideoInputCategory)) << "an empty category";
    EXPECT_EQ(0, list.GetCount());
}

TEST_F(DeviceListTest, LookupsFindRecordsByMonikerAndNameAndAnswerEmptyOutOfRange)
{
    CDeviceList list;
    // Two separate objects with the same factory and device, which must count as the same device,
    // and a third that differs.
    const auto spFirst = DeviceListMoniker(u"1", {});
    const auto spSame = DeviceListMoniker(u"1", {});
    const auto spOther = DeviceListMoniker(u"2", {});
    // The records are added by hand, without Init. The named one takes index 0 and so moves the
    // devices to 1 and 2.
    list.AddNamedRecord(u"Automatic");
    list.AddDevice(spFirst, u"Card", nullptr, 0, false);
    list.AddDevice(spOther, u"card", nullptr, 0, false);

    EXPECT_EQ(1, list.IndexOfMoniker(spSame)) << "equal monikers, not only the same object";
    EXPECT_EQ(-1, list.IndexOfMoniker(nullptr));
    EXPECT_EQ(CWString(u"card"), list.GetNameOfMoniker(spOther));
    EXPECT_TRUE(list.ContainsName(u"Card"));
    EXPECT_FALSE(list.ContainsName(u"CARD")) << "names match with case";
    EXPECT_EQ(CWString(), list.GetDevicePath(1)) << "without a bag there is no path";
    // The valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(CWString(), list.GetName(3));
    EXPECT_EQ(CWString(), list.GetDisplayName(0)) << "a named record has no moniker";

    CWStringArray aKeys;
    // The record without a moniker has the key "0", and the two different devices must have
    // different keys.
    ASSERT_EQ(3, list.GetRecordKeys(aKeys));
    EXPECT_NE(aKeys.GetAt(1), aKeys.GetAt(2));
    EXPECT_EQ(CWString(u"0"), aKeys.GetAt(0));
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(-1, list.GetCurrentIndex());
}

TEST_F(DeviceListTest, SortOrdersNamesWithoutCaseAcrossTheQuicksortAndShellSortRanges)
{
    CDeviceList list;
    std::vector<CWString> aExpected;
    for (int n = 0; n < 40; ++n) {
        // A spread of names, some differing only in case.
        const int nKey = (n * 17) % 40;
        // Odd numbers get a small d and even ones a capital. A comparison with case would put the
        // whole of one group before the other.
        CWString strName = CWString::FormatNew(nKey % 2 ? u"device %02d" : u"Device %02d", nKey);
        list.AddNamedRecord(strName);
        aExpected.push_back(strName);
    }
    std::sort(aExpected.begin(), aExpected.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b) < 0; });
    EXPECT_EQ(1, list.Sort());
    EXPECT_EQ(aExpected, DeviceListNames(list));
}

TEST_F(DeviceListTest, TransformListAddsEffectsOnceAndLeavesVideoOutWhenAudioOnly)
{
    const auto spDecoder = DeviceListMoniker(u"dec", {{u"FriendlyName", u"Decoder"}});
    const auto spEcho = DeviceListMoniker(u"echo", {{u"FriendlyName", u"Echo"}});
    // Echo is here and again among the audio effects, as a separate moniker for the same device.
    // The nameless transform has to be left out.
    m_source.m_aTransforms = {spDecoder, spEcho, DeviceListMoniker(u"nameless", {})};
    m_source.m_mapCategories["Filter/Effect/Audio"] = {DeviceListMoniker(u"echo", {{u"FriendlyName", u"Echo"}}),
                                                       DeviceListMoniker(u"eq", {{u"FriendlyName", u"Equalizer"}})};
    m_source.m_mapCategories["Filter/Effect/Video"] = {DeviceListMoniker(u"flip", {{u"FriendlyName", u"Flip"}})};

    CAVTransformFiltersList all;
    all.SetDeviceSource(&m_source);
    ASSERT_TRUE(SUCCEEDED(all.Init(CWString())));
    // Transforms come first, then audio effects, then video effects, with the second Echo dropped.
    EXPECT_EQ((std::vector<CWString>{u"Decoder", u"Echo", u"Equalizer", u"Flip"}), DeviceListNames(all));
    EXPECT_EQ(CWString(), all.GetDevicePath(0)) << "transforms are added without their bag";
    // Equalizer stands third in the list but is numbered 01, so the number does not follow the
    // list position: the transforms before it do not count.
    EXPECT_EQ(CWString(u"01. Equalizer"), all.GetDevicePath(2)) << "a skipped duplicate takes no number";

    // Only the categories are cleared. The recorded flags still include the first list's call,
    // which is why false and true are both expected below.
    m_source.m_aCategories.clear();
    CAVTransformFiltersList audio;
    // Has to be set before Init, which passes the flag to the source and skips the video effect
    // category.
    audio.m_bAudioOnly = true;
    audio.SetDeviceSource(&m_source);
    ASSERT_TRUE(SUCCEEDED(audio.Init(CWString())));
    EXPECT_EQ((std::vector<CWString>{u"Decoder", u"Echo", u"Equalizer"}), DeviceListNames(audio));
    EXPECT_EQ((std::vector<bool>{false, true}), m_source.m_abAudioOnly);
    EXPECT_EQ(std::vector<CWString>{kMediaAudioEffectCategory}, m_source.m_aCategories);
}

TEST_F(DeviceListTest, SourceFilterListReadsTheWorkersFileAsListed)
{
    // strXml is what the pretended worker writes. An empty text means that it writes no file at
    // all.
    struct SCase {
        std::string strXml;
        HRESULT hrExpected;
        std::vector<CWString> aNames;
        const char* szWhy;
    };
    // The version and the root element both have to match, or the whole file is refused. A single
    // entry that does not parse costs only itself, and equal names stay as they are, unlike in the
    // device lists.
    const SCase kCases[] = {
        {"<SourceFiltersXML version=\"1.0\"><Filters>"
         "<DisplayName DeviceName=\"Ogg\" DevicePath=\"p1\">@gst:oggdemux</DisplayName>"
         "<DisplayName DeviceName=\"Gone\">@gst:no-such-factory</DisplayName>"
         "<DisplayName DeviceName=\"Ogg\">@gst:oggdemux</DisplayName></Filters></SourceFiltersXML>",
         S_OK,
         {u"Ogg", u"Ogg"},
         "an entry that does not parse is left out; names are not renumbered"},
        {"<SourceFiltersXML version=\"2.0\"><DisplayName DeviceName=\"Ogg\">@gst:oggdemux</DisplayName>"
         "</SourceFiltersXML>",
         E_FAIL,
         {},
         "another version"},
        {"<Other version=\"1.0\"/>", E_FAIL, {}, "another root"},
        {"", E_FAIL, {}, "the worker wrote nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        CWString strParameters;
        CSourceFilterList list;
        // A record from before, which must be gone after Init even when Init fails.
        list.AddNamedRecord(u"left over");
        list.SetRunWorker([&](const CWString& strArgs) {
            strParameters = strArgs;
            const int nStart = strArgs.Find(u'"');
            // Cuts out the path between the quotes. In /EnumSourceFilters "a.xml" the first quote
            // is at 19 and the length is 26, so 26 - 19 - 2 leaves the five characters of a.xml.
            const CWString strPath = strArgs.Mid(nStart + 1, strArgs.GetLength() - nStart - 2);
            // The stream is a temporary, so the file is written and closed at the end of this
            // statement, before the worker returns.
            if (!c.strXml.empty())
                std::ofstream(strPath.ToUtf8()) << c.strXml;
            // The worker reports 0 in every case, so the E_FAIL results come from what was or was
            // not written.
            return 0;
        });
        EXPECT_EQ(c.hrExpected, list.Init(CWString()));
        EXPECT_TRUE(strParameters.StartsWith(u"/EnumSourceFilters \"", ECase::Sensitive)) << strParameters.ToUtf8();
        EXPECT_TRUE(strParameters.CompareEnd(u".xml\"", ECase::Sensitive) == 0) << strParameters.ToUtf8();
        EXPECT_EQ(c.aNames, DeviceListNames(list));
        if (c.hrExpected == S_OK) {
            EXPECT_EQ(CWString(u"p1"), list.GetDevicePath(0));
            EXPECT_EQ(CWString(), list.GetDevicePath(1));
        }
    }
}

TEST_F(DeviceListTest, TheRealWorkerListsTheSourcesThatReadFilesAndAddresses)
{
    // The worker run from the module folder, as the program runs it.
    CSourceFilterList list;
    // SetRunWorker is not called here, so Init starts the list's own worker.
    ASSERT_EQ(S_OK, list.Init(CWString()));
    std::vector<CWString> aDisplayNames;
    for (int i = 0; i < list.GetCount(); ++i)
        aDisplayNames.push_back(list.GetDisplayName(i));
    const auto fnListed = [&](const char16_t* pszName) {
        return std::find(aDisplayNames.begin(), aDisplayNames.end(), CWString(pszName)) != aDisplayNames.end();
    };
    EXPECT_TRUE(fnListed(u"@gst:filesrc")) << "the file reader";
    EXPECT_FALSE(fnListed(u"@gst:audiotestsrc")) << "a generator reads nothing given to it";
    EXPECT_FALSE(fnListed(u"@gst:oggdemux")) << "a demuxer is no source";
    // The display names were collected in list order, so the position found is also the index in
    // the list. If filesrc is missing, the position equals the count, GetName answers with an
    // empty name and the check fails cleanly.
    const int nFile = static_cast<int>(
        std::find(aDisplayNames.begin(), aDisplayNames.end(), CWString(u"@gst:filesrc")) - aDisplayNames.begin());
    EXPECT_EQ(CWString(u"File Source"), list.GetName(nFile));
}
