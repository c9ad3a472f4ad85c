// A rip task's end of encoding: an encoder that failed leaves the task Failed with one report
// and no file, and an output that never appears is a failed import, not a completed track.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/rip/RipQueue.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// One queue event as the tests compare it: its number, and its text turned into UTF-8.
struct SEvent {
    int nMessage;
    std::string strText;
};

// The queue's callback. pUser is the address of the fixture's event vector, given to the queue's
// constructor, so a plain function can append to it.
void Record(int nMessage, intptr_t, const CWString& strText, CRipTask*, void* pUser)
{
    static_cast<std::vector<SEvent>*>(pUser)->push_back({nMessage, strText.ToUtf8()});
}

class RipTaskTest : public CHalvoraTest {
protected:
    // Declared before the queue so that it is constructed first and destroyed last; the queue
    // holds its address for the callback.
    std::vector<SEvent> m_aEvents;
    CRipQueue m_queue{&Record, &m_aEvents};
};

TEST_F(RipTaskTest, AnEncoderFailureFollowedByItsFinishStaysFailed)
{
    const fs::path output = HomePath() / "song.flac";
    std::ofstream(output) << "half written";
    CRipTask task(m_queue);
    // The state is set by hand and the encoder callbacks are called directly, so no disc and no
    // encoder take part.
    task.state = eRipEncoding;
    task.settings.finalFile = CWString::FromUtf8(output.string());
    task.VXEncoder_Failure(nullptr, -1, u"Encoding error");
    // The finish arrives after the failure. It must neither turn the task into a completed one nor
    // report a second failure, though it does send an event of another kind.
    task.VXEncoder_Finished(nullptr);
    EXPECT_EQ(task.state, eRipFailed);
    EXPECT_FALSE(fs::exists(output));
    ASSERT_EQ(m_aEvents.size(), 2u);
    EXPECT_EQ(m_aEvents[0].nMessage, RIP_EVENT_FAILED);
    EXPECT_EQ(m_aEvents[0].strText, "Encoding failed");
    EXPECT_NE(m_aEvents[1].nMessage, RIP_EVENT_FAILED);
}

TEST_F(RipTaskTest, AnOutputThatNeverAppearsIsAFailedImport)
{
    CRipTask task(m_queue);
    task.state = eRipEncoding;
    task.settings.finalFile = CWString::FromUtf8((HomePath() / "missing.flac").string());
    task.VXEncoder_Finished(nullptr);
    EXPECT_EQ(task.state, eRipFailed);
    ASSERT_FALSE(m_aEvents.empty());
    EXPECT_EQ(m_aEvents[0].nMessage, RIP_EVENT_FAILED);
    EXPECT_EQ(m_aEvents[0].strText, "import failed");
    // The failure must be reported once; further events of other kinds are allowed.
    EXPECT_EQ(std::count_if(m_aEvents.begin(), m_aEvents.end(),
                            [](const SEvent& event) { return event.nMessage == RIP_EVENT_FAILED; }),
              1);
}

} // namespace

namespace {

TEST(RipChecksTest, SpaceForTenMinutesAndPathLimits)
{
    // 600 seconds of CD audio at 176,400 bytes a second are 105,840,000 bytes; the expected figure
    // is 10,000,000 above that.
    EXPECT_EQ(CRipQueue::NeededBytes(600), 115840000);
    EXPECT_EQ(CRipQueue::NeededBytes(600) / 2, 57920000);
    const CWString strFolder = u"/music/";
    // "/music/" has 7 characters, so the name is filled up to a whole path of 252 characters,
    // which passes. The next line makes it 253, which does not.
    EXPECT_FALSE(CRipQueue::IsPathTooLong(strFolder + CWString(std::u16string(252 - 7, u'a'))));
    EXPECT_TRUE(CRipQueue::IsPathTooLong(strFolder + CWString(std::u16string(253 - 7, u'a'))));
    // 100 characters of three UTF-8 bytes each: 300 bytes in one component.
    EXPECT_TRUE(CRipQueue::IsPathTooLong(strFolder + CWString(std::u16string(100, u'\u0800')) + u"/x"));
    // 80 characters of three bytes are 240 bytes, which one component may have. Both of these
    // paths are far below 252 characters, so the byte count of the component decides.
    EXPECT_FALSE(CRipQueue::IsPathTooLong(strFolder + CWString(std::u16string(80, u'\u0800')) + u"/x"));
}

} // namespace
