// podcast.xml: read and written element by element, its errors, and the settings it holds.

#include <filesystem>
#include <fstream>

#include "library/databases/DatabaseRights.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastTestSupport.h"

namespace {

class PodcastConfigTest : public CPodcastLibraryTest {};

// What the program writes, read back and written again, byte for byte.
constexpr char kGolden[] =
    "<?xml version=\"1.0\"?>\n"
    "<podcast><version>2</version><max_total_disk>5000</max_total_disk><min_free_disk>100</min_free_disk>"
    "<max_total_threads>4</max_total_threads><max_download_threads>2</max_download_threads>"
    "<max_orphaned_disk>700</max_orphaned_disk><max_orphaned_days>30</max_orphaned_days>"
    "<max_orphaned_episodes>12</max_orphaned_episodes><keep_space_needed>0</keep_space_needed>"
    "<show_deleted_episodes>1</show_deleted_episodes><enable_download>1</enable_download>"
    "<repository>/music/Podcast/</repository>"
    "<download><refresh_interval>3600</refresh_interval><retry_interval>300</retry_interval>"
    "<max_tries>5</max_tries><auto_max_episodes>2</auto_max_episodes><purge_max_episodes>1000</purge_max_episodes>"
    "<purge_max_disk>1000000</purge_max_disk><purge_max_days>365000</purge_max_days></download>"
    "<tag><version>2</version><Genre>Talk</Genre><Artist>&lt;DEFAULT&gt;</Artist><Album>&lt;DEFAULT&gt;</Album>"
    "<Name>&lt;DEFAULT&gt;</Name><Comment>&lt;DEFAULT&gt;</Comment><Composer>&lt;DEFAULT&gt;</Composer>"
    "<Directory>&lt;DEFAULT&gt;</Directory><Filename>&lt;DEFAULT&gt;</Filename></tag>"
    "<time><start_days>4</start_days><stop_days>8</stop_days><start_time>1320</start_time>"
    "<stop_time>360</stop_time><max_bandwidth>0</max_bandwidth><auto_download>1</auto_download>"
    "<manual_download>1</manual_download></time>"
    "<feed><name>News &amp; Views</name><url>https://example.invalid/feed.xml</url><notes>Daily</notes>"
    "<isdefault>No</isdefault><download><auto_max_episodes>0</auto_max_episodes></download>"
    "<tag><version>2</version><Album>[site]</Album></tag></feed>"
    "<web><name>Directory</name><url>https://example.invalid/</url></web></podcast>\n";

std::string WithoutDeclaration(const std::string& strText)
{
    const size_t nStart = strText.find("<podcast>");
    std::string strBody = nStart == std::string::npos ? strText : strText.substr(nStart);
    while (!strBody.empty() && (strBody.back() == '\n' || strBody.back() == '\r'))
        strBody.pop_back();
    return strBody;
}

TEST_F(PodcastConfigTest, AWrittenFileReadsBackAndIsWrittenAgainUnchanged)
{
    WriteConfig(kGolden);
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration()) << podcast.GetReadError().ToUtf8();
    EXPECT_EQ(podcast.dirty, 0) << "a current file needs no upgrade";
    ASSERT_EQ(podcast.GetFeeds().size(), 1u);
    const auto spFeed = podcast.GetFeeds()[0];
    EXPECT_EQ(spFeed->name, u"News & Views");
    EXPECT_EQ(spFeed->GetSetting(u"max_tries"), 5) << "the podcast's value stands behind the feed";
    EXPECT_EQ(spFeed->GetSetting(u"auto_max_episodes"), 0);
    EXPECT_EQ(spFeed->GetTagTemplate(u"Album", true), u"[site]");
    EXPECT_EQ(spFeed->GetTagTemplate(u"Genre", true), u"Talk");
    EXPECT_EQ(spFeed->GetTagTemplate(u"Artist", true), u"[feed]");
    EXPECT_EQ(spFeed->GetTagTemplate(u"Artist", false), u"<DEFAULT>");
    ASSERT_TRUE(podcast.WriteConfiguration());
    EXPECT_EQ(WithoutDeclaration(ReadConfig()), WithoutDeclaration(kGolden));
}

TEST_F(PodcastConfigTest, AMissingFileStartsFromTheDefaultsAndIsWrittenAtTheNextSave)
{
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration());
    EXPECT_EQ(podcast.dirty, 1);
    EXPECT_EQ(podcast.max_total_threads, 3u);
    EXPECT_EQ(podcast.downloadSettings.GetInt(u"auto_max_episodes"), 0);
    EXPECT_TRUE(podcast.FindTimeRange(45000.5).Contains(45000.5)) << "the default window holds every instant";
    podcast.max_total_threads = 0xFFFFFFFFu;
    ASSERT_TRUE(podcast.WriteConfiguration());
    EXPECT_EQ(ReadConfig().find("max_total_threads"), std::string::npos) << "an unset value is not written";
    CPodcast again;
    ASSERT_TRUE(again.ReadConfiguration());
    EXPECT_EQ(again.max_total_threads, 3u);
}

TEST_F(PodcastConfigTest, TurningAutomaticDownloadsOffIsSavedAndReadBack)
{
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration());
    ASSERT_TRUE(podcast.WriteConfiguration());
    podcast.dirty = 0;
    podcast.RequestUpdate(0);
    EXPECT_EQ(podcast.enable_download, 0u);
    EXPECT_EQ(podcast.dirty, 1) << "the switch must reach podcast.xml";
    ASSERT_TRUE(podcast.WriteConfiguration());
    CPodcast again;
    ASSERT_TRUE(again.ReadConfiguration());
    EXPECT_EQ(again.enable_download, 0u);
    again.RequestUpdate(1);
    EXPECT_EQ(again.enable_download, 1u);
}

// While a library server moves the library, nothing is subscribed and nothing is written.
TEST_F(PodcastConfigTest, ABusyLibraryTakesNoSubscriptionAndNoSave)
{
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration());
    const std::filesystem::path feed = HomePath() / "feed.xml";
    std::ofstream(feed) << "<rss xmlns:atom=\"a\"><channel><title>Busy</title>"
                           "<atom:link href=\"http://e.invalid/feed.xml\"/></channel></rss>";
    CDatabaseRights* pRights = GetHVDB()->GetDatabaseRights();
    pRights->SetReady(false);
    podcast.dirty = 1;
    EXPECT_FALSE(podcast.Subscribe(CWString::FromUtf8(feed.string()), true, false, false));
    EXPECT_FALSE(podcast.WriteConfiguration());
    EXPECT_EQ(podcast.dirty, 1) << "the change waits for the next save";
    EXPECT_TRUE(podcast.GetFeeds().empty());
    EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
    pRights->SetReady(true);
    EXPECT_TRUE(podcast.Subscribe(CWString::FromUtf8(feed.string()), true, false, false));
    EXPECT_EQ(podcast.GetFeeds().size(), 1u);
}

TEST_F(PodcastConfigTest, BadValuesStopTheReadWithTheirError)
{
    struct SCase {
        const char* pszFile;
        const char* pszError; // empty: the read succeeds
        const char* pszWhy;
    };
    const SCase kCases[] = {
        {"<podcast><time><stop_time>1440</stop_time></time></podcast>",
         "Podcast Database Error -- Default time[0] tag=stop_time value=Range Error\n", "stop time past the day"},
        {"<podcast><time><start_days>200</start_days></time></podcast>",
         "Podcast Database Error -- Default time[0] tag=start_days value=Range_Error\n", "start days past the week"},
        {"<podcast><enable_download>2</enable_download></podcast>",
         "Podcast Database Error -- podcast tag=enable_download value=2\n", "a flag of 2"},
        {"<podcast><max_total_disk>12x</max_total_disk></podcast>",
         "Podcast Database Error -- podcast tag=max_total_disk value=12x\n", "a number with more after it"},
        {"<podcast><feed><name>A</name><url>u</url><time><stop_days>300</stop_days></time></feed></podcast>",
         "Podcast Database Error -- feed[0] time[0] tag=stop_days value=Range Error\n", "a feed's window"},
        {"<other/>", "", "a root that is not podcast"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        WriteConfig(c.pszFile);
        CPodcast podcast;
        EXPECT_FALSE(podcast.ReadConfiguration());
        EXPECT_EQ(podcast.GetReadError().ToUtf8(), c.pszError);
    }
}

TEST_F(PodcastConfigTest, ATagElementWhoseFirstChildIsNotItsVersionIsIgnoredWhole)
{
    WriteConfig("<podcast><version>2</version><tag><Genre>Talk</Genre><version>2</version><Artist>X</Artist></tag>"
                "<feed><name>A</name><url>u</url></feed><feed><name></name><url>v</url></feed></podcast>");
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration());
    EXPECT_EQ(podcast.tagSettings.GetTemplate(u"Genre"), u"<DEFAULT>");
    EXPECT_EQ(podcast.tagSettings.GetTemplate(u"Artist"), u"<DEFAULT>");
    EXPECT_EQ(podcast.GetFeeds().size(), 1u) << "a feed without a name is dropped";
    EXPECT_EQ(podcast.FindFeedByName(u"a"), 0) << "names compare ignoring case";
    EXPECT_EQ(podcast.FindFeedByURL(u"U"), 0);
}

TEST_F(PodcastConfigTest, AnOlderFileIsUpgradedOnce)
{
    WriteConfig("<podcast><version>1</version><download><auto_max_episodes>4</auto_max_episodes></download>"
                "</podcast>");
    CPodcast podcast;
    ASSERT_TRUE(podcast.ReadConfiguration());
    EXPECT_EQ(podcast.version, 2u);
    EXPECT_EQ(podcast.dirty, 1);
    EXPECT_EQ(podcast.downloadSettings.GetInt(u"auto_max_episodes"), 0);
}

// A file the program cannot read whole is the user's: it is kept aside before the next save.
TEST_F(PodcastConfigTest, AFileThatFailsMidReadIsKeptBeforeTheNextSave)
{
    const std::string strDamaged = "<podcast><feed><name>Mine</name><url>u</url></feed>"
                                   "<time><stop_time>9999</stop_time></time><feed><name>Lost</name><url>v</url>"
                                   "</feed></podcast>";
    WriteConfig(strDamaged);
    CPodcast podcast;
    EXPECT_FALSE(podcast.ReadConfiguration());
    podcast.SetDirty();
    ASSERT_TRUE(podcast.WriteConfiguration());
    std::ifstream kept(ConfigPath().string() + ".unreadable", std::ios::binary);
    const std::string strKept((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strKept, strDamaged);
    EXPECT_NE(ReadConfig().find("<name>Mine</name>"), std::string::npos);

    WriteConfig("<podcast><feed>");
    CPodcast unparsed;
    EXPECT_TRUE(unparsed.ReadConfiguration()) << "a file that does not parse starts from the defaults";
    ASSERT_TRUE(unparsed.WriteConfiguration());
    std::ifstream keptAgain(ConfigPath().string() + ".unreadable", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(keptAgain)), std::istreambuf_iterator<char>()),
              "<podcast><feed>");
}

} // namespace
