/*
 * Feeds command lines to the executor and checks which actions they reach, in which order and with
 * which text. A recorder stands in for the real actions and writes each call as a string, so a
 * whole run compares as one list. Most lines go through Run, which first moves the test clock on,
 * because the executor treats play lines that follow one another closely as a burst. The early
 * switches and the protocol argument parser are called directly, as they have results of their own
 * to check.
 */
#include "app/startup/CommandLineExecute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/volumes/SimulatedVolumeProvider.h"
#include "support/HalvoraTest.h"

namespace {

// Writes each action as "Name(argument)".
class CCommandLineRecorder final : public ICommandLineActions {
public:
    std::vector<std::string> aCalls;
    bool bLibraryKnown = true;

    void Play(const CWString& s) override { Add("Play", s); }
    void ImportFromCommandLine(const CWString& s, bool bSilent, bool bPlay, bool bThird) override
    {
        // The three flags become digits in the order silent, play, third, so /SilentImport is
        // recorded as "Import101" and --importandplay as "Import110".
        Add("Import" + std::to_string(bSilent) + std::to_string(bPlay) + std::to_string(bThird), s);
    }
    // The comma operator records the call and then yields true, so the export always succeeds
    // here. The flag is not recorded.
    bool ExportLibraryToXml(const CWString& s, bool) override { return Add("Export", s), true; }
    void ClearCurrentPlaylist(bool bKeep) override { Add(bKeep ? "ClearKeep" : "Clear", u""); }
    void RipDisc(const CWString& s) override { Add("Rip", s); }
    void PlayAudioCD(const CWString& s) override { Add("AudioCD", s); }
    void PlayDVD(const CWString& s) override { Add("DVD", s); }
    void ConnectLibrary(const CWString& s) override { Add("Connect", s); }
    // Leaves no entry in aCalls. A lookup shows up only through the Connect call that may follow
    // it.
    bool FindLibrary(const CWString& strName, CWString& strPath) override
    {
        // The path is filled in even when the library is unknown, so a caller has to go by the
        // return value and not by an empty path.
        strPath = CWString(u"/libs/") + strName;
        return bLibraryKnown;
    }
    void Subscribe(const CWString& s) override { Add("Subscribe", s); }
    bool CacheStoreData(const CWString& strZip, const CWString& strStore) override
    {
        return Add("Cache", strZip + u"," + strStore), true;
    }
    bool LoadTextFromFile(const CWString& s, CWString& strText) override
    {
        // A single path has text behind it. With any other argument the load fails, which is how
        // "/Mime hello" comes to be handled as text for the store.
        if (s != CWString(u"/tmp/list.asx"))
            return false;
        strText = u"<ASX version=3>";
        return true;
    }
    void HandleStoreMime(const CWString& s) override { Add("StoreMime", s); }
    void HandleStoreUrl(const CWString& s) override { Add("StoreUrl", s); }
    void ShowHelpTopic(const CWString& s) override { Add("Help", s); }
    void SelectTreePath(const CWString& s) override { Add("Tree", s); }
    void ShowStore(const CWString& s) override { Add("Store", s); }
    void SetLanguage(const CWString& s) override { Add("Language", s); }
    void SetSkin(const CWString& s) override { Add("Skin", s); }
    void StopRecording() override { Add("StopRecording", u""); }
    // The second string is dropped, so the expected lists cover the message text alone.
    void ShowMessage(const CWString& s, const CWString&) override { Add("Message", s); }

private:
    void Add(const std::string& strName, const CWString& strArgument)
    {
        aCalls.push_back(strName + "(" + strArgument.ToUtf8() + ")");
    }
};

class CommandLineExecuteTest : public CHalvoraTest {
protected:
    // Each line runs well apart from the last, unless the test moves the clock itself.
    std::vector<std::string> Run(const char16_t* pszText, bool* pbResult = nullptr)
    {
        // 10000 is far above the gap of 1500 at which PlayLinesInABurstAppend sees a play line
        // kept as it is. Without this step, neighbouring cases would turn into /Append lines.
        Clock().Advance(10000);
        m_recorder.aCalls.clear();
        const bool bResult = m_executor.ExecuteCommandLine(pszText, true);
        if (pbResult)
            *pbResult = bResult;
        return m_recorder.aCalls;
    }

    // Declared before the executor, since members are built in this order and the executor is
    // constructed from the recorder.
    CCommandLineRecorder m_recorder;
    CCommandLineExecutor m_executor{m_recorder};
};

using CCommandLineCalls = std::vector<std::string>;

TEST_F(CommandLineExecuteTest, EachSwitchReachesItsAction)
{
    CSimulatedVolumeProvider volumes;
    // One optical drive, which the cases reach in three ways: as D:, as the mount point /media/cd
    // and as the device /dev/sr0. E: has no drive behind it, so its case expects no call.
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cd", 1, u"CD");
    // Declared after volumes, so it is destroyed first and the provider outlives the scope that
    // points to it.
    CScopedVolumeProvider scope(&volumes);
    struct SExecuteCase {
        const char16_t* pszText;
        CCommandLineCalls aCalls;
        const char* szWhy;
    };
    // An empty list means that no action may be called at all. In the ShowStore case the address
    // holds both Play and ShowStore, and the one found first in the verb table wins, not the one
    // further left. In the pairs case, File=/a.mp3 gives the path to play and x=1 leaves no trace.
    const SExecuteCase kExecuteCases[] = {
        {u"/home/x/Display/a.mp3", {"Play(/home/x/Display/a.mp3)"}, "a path with a switch name plays"},
        {u"/Library/Music/a.mp3", {"Play(/Library/Music/a.mp3)"}, "a path beginning with /Library plays"},
        {u"/Clearwater/a.mp3", {"Play(/Clearwater/a.mp3)"}, "a path beginning with /Clear plays"},
        {u"/LibraryReadOnly", {"Play(/LibraryReadOnly)"}, "/LibraryReadOnly is not /Library"},
        {u"/Library \"Home\"", {"Connect(/libs/Home)"}, "a known library"},
        {u"/Import /a.mp3|/b.mp3", {"Import000(/a.mp3|/b.mp3)"}, "import"},
        {u"/SilentImport /a.mp3", {"Import101(/a.mp3)"}, "silent import"},
        {u"--importandplay /a.mp3", {"Import110(/a.mp3)"}, "import and play, as a long option"},
        {u"/ExportToXML /out.xml", {"Export(/ExportToXML /out.xml)"}, "export gets the whole line"},
        {u"/Rip E:\\", {}, "a letter without a drive does nothing"},
        {u"/Rip D:\\", {"Rip(/dev/sr0)"}, "a drive letter maps to the optical drive"},
        {u"/AudioCD \"/media/cd\"", {"AudioCD(/dev/sr0)"}, "a mount point names its drive"},
        {u"/DVDVideo /dev/sr0", {"DVD(/dev/sr0)"}, "a device path"},
        {u"/Rip", {}, "no blank, no drive"},
        {u"/Connect \"|/libs/x|\"", {"Connect(/libs/x)"}, "connect trims bars and quotes"},
        {u"/Clear", {"Clear()"}, "clear without keeping"},
        {u"/Clear \" keep |\"", {"ClearKeep()"}, "clear keeping the current entry"},
        {u"/Replace /a.mp3", {"Clear()", "Play(/Replace /a.mp3)"}, "replace"},
        {u"/StartRecord", {}, "the loader handles recording"},
        {u"/Subscribe \"|http://f/x.rss|\"", {"Subscribe(http://f/x.rss)"}, "subscribe"},
        {u"\"feed://f/x.rss\"", {"Subscribe(feed://f/x.rss)"}, "a feed link from the desktop subscribes"},
        {u"itpc://f/x.rss", {"Subscribe(itpc://f/x.rss)"}, "an itpc link too"},
        {u"Feed://f/x.rss", {"Play(Feed://f/x.rss)"}, "the scheme's case counts"},
        {u"/Mime /tmp/list.asx", {"Clear()", "Play(<ASX version=3>)"}, "a browser's playlist file"},
        {u"/Mime hello", {"StoreMime(hello)"}, "other text goes to the store"},
        {u"/Protocol kelbrin://Play/?File=/a.mp3&x=1", {"Play(/a.mp3)"}, "protocol play with pairs"},
        {u"/Protocol kelbrin://ShowHelp/Topic", {"Help(Topic)"}, "a bare value is the default key"},
        {u"/Protocol x://Play/ShowStore/S", {"Store(S)"}, "verbs are tried in table order"},
        {u"/Protocol mms://h/s", {"Play(mms://h/s)"}, "an mms address plays"},
        {u"/Protocol x://Other", {"StoreUrl(x://Other)"}, "no verb goes to the store"},
    };
    for (const auto& c : kExecuteCases) {
        SCOPED_TRACE(c.szWhy);
        // The lists compare in order, so for /Replace the Clear has to come before the Play.
        EXPECT_EQ(c.aCalls, Run(c.pszText));
    }
}

TEST_F(CommandLineExecuteTest, UnknownLibraryOnlyLogs)
{
    // The recorder still hands out a path, so it is the false result that must keep Connect from
    // being called.
    m_recorder.bLibraryKnown = false;
    EXPECT_EQ(CCommandLineCalls{}, Run(u"/Library Nowhere"));
}

TEST_F(CommandLineExecuteTest, CacheStoreDataEndsTheStartup)
{
    // Starts as true, so the false checked below has to come from the executor.
    bool bResult = true;
    EXPECT_EQ(CCommandLineCalls{"Cache(/z z.zip,Shop)"},
              Run(u"/CacheStoreData zippath=\"/z z.zip\" storename=\"Shop\"", &bResult));
    EXPECT_FALSE(bResult);
    // Without a store name nothing is cached, yet the result is still false and the startup ends
    // just the same.
    EXPECT_EQ(CCommandLineCalls{}, Run(u"/CacheStoreData zippath=\"/z.zip\"", &bResult));
    EXPECT_FALSE(bResult);
}

TEST_F(CommandLineExecuteTest, PlayLinesInABurstAppend)
{
    EXPECT_EQ(CCommandLineCalls{"Play(/Play /a.mp3)"}, Run(u"/Play /a.mp3"));
    m_recorder.aCalls.clear();
    Clock().Advance(1499);
    // Called directly, because Run would move the clock by 10000 and end the burst. At 1499 after
    // the first line, /PlayReplace becomes /Append, while the "/Play" inside the path stays.
    ASSERT_TRUE(m_executor.ExecuteCommandLine(u"/PlayReplace /home/x/Play /b.mp3", true));
    EXPECT_EQ(CCommandLineCalls{"Play(/Append /home/x/Play /b.mp3)"}, m_recorder.aCalls)
        << "only the switch word changes";
    m_recorder.aCalls.clear();
    // At exactly 1500 after the previous line the burst is over, so a line appends only when the
    // gap is smaller than that.
    Clock().Advance(1500);
    ASSERT_TRUE(m_executor.ExecuteCommandLine(u"/Play /c.mp3", true));
    EXPECT_EQ(CCommandLineCalls{"Play(/Play /c.mp3)"}, m_recorder.aCalls);
}

TEST_F(CommandLineExecuteTest, EarlySwitches)
{
    struct SEarlyCase {
        const char16_t* pszText;
        bool bResult;
        // The line is passed by reference, and a switch that ends the start also empties it. The
        // empty line counts as emptied too, though its result is true.
        bool bEmptied;
        CCommandLineCalls aCalls;
        const char* szWhy;
    };
    // The two /Install cases differ in the ending: .ZNB matches whatever its case, while x.znb.mp3
    // merely has the letters in the middle and brings no message.
    const SEarlyCase kEarlyCases[] = {
        {u"/Play /a.mp3", true, false, {}, "play waits for the main window"},
        {u"/home/x/StopRecord/a.mp3", true, false, {}, "a path is no switch"},
        {u"/SilentImport /a.mp3", false, true, {"Import101(/a.mp3)"}, "silent import ends the start"},
        {u"/ExportToXML /o.xml", false, true, {"Export(/ExportToXML /o.xml)"}, "export ends the start"},
        {u"/Install \"/b/x.ZNB\"",
         false,
         true,
         {"Message(Please use \"Restore Info...\" menu item to restore previously backed up file.)"},
         "a library backup is refused"},
        {u"/Install /b/x.znb.mp3", false, true, {}, "another file ends quietly"},
        {u"/StopRecord", false, true, {"StopRecording()"}, "stop the recording"},
        {u"/RodoriPlaylist", true, false, {"Message(Playlist downloading yet implemented.)"}, "playlist download"},
        {u"", true, true, {}, "an empty line"},
    };
    for (const auto& c : kEarlyCases) {
        SCOPED_TRACE(c.szWhy);
        m_recorder.aCalls.clear();
        // A fresh copy for each case, since the call may empty it.
        CWString strLine = c.pszText;
        EXPECT_EQ(c.bResult, m_executor.RunEarlySwitches(strLine));
        EXPECT_EQ(c.bEmptied, strLine.IsEmpty());
        EXPECT_EQ(c.aCalls, m_recorder.aCalls);
    }
}

TEST(CommandLineProtocolTest, ArgumentsSplitIntoPairs)
{
    CProtocolProperties properties;
    // The leading question mark is skipped and the text is cut at the ampersands. "broken" has no
    // equals sign and "=x" has no name, so both are dropped and two pairs remain.
    ParseProtocolArguments(u"?File=/a b.mp3&Zone=2&broken&=x", properties, u"File");
    const CProtocolProperties expected = {{u"File", u"/a b.mp3"}, {u"Zone", u"2"}};
    EXPECT_EQ(expected, properties);
    properties.clear();
    // Without a leading question mark the whole text goes under the default key, equals sign
    // included.
    ParseProtocolArguments(u"Topic=1", properties, u"Help");
    EXPECT_EQ((CProtocolProperties{{u"Help", u"Topic=1"}}), properties);
}

} // namespace
