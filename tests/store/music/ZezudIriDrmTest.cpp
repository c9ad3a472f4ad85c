// The DRM check before a login, with a fake helper: asked once per client, individualised when
// it says no (or when forced), errors caught, and the machine texts read for every login. The
// product has no helper: logins then send empty machine texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/music/ZezudIriSoap.h"
#include "support/FakeMNDrm.h"
#include "support/HalvoraTest.h"

namespace {

using DrmCalls = std::vector<std::string>;

// These are the entries the fake logs for one full read of the machine texts, in the order the
// client asks. DrmJoined appends them to whatever each test expects before the reads.
const DrmCalls kDrmMachineReads = {"machine", "os", "version", "pack", "system"};

DrmCalls DrmJoined(DrmCalls a, const DrmCalls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The client is never handed m_drm, yet its calls show up in m_drm.State(), so the fake provider
// works just by existing. As a fixture member it is there before any client in a test body.
class ZezudIriDrmTest : public CHalvoraTest {
protected:
    CFakeMNDrmProvider m_drm;
    CFakeMNUserNotice m_notice;
};

TEST_F(ZezudIriDrmTest, AnIndividualisedComputerIsAskedOnceAndItsTextsReadEveryTime)
{
    VXZezudIriSoap client(u"Calvent Halvora", nullptr);
    client.SetUserNotice(&m_notice);
    EXPECT_EQ(1, client.LoginPreparation(0));
    EXPECT_EQ(1, client.LoginPreparation(0));
    // One "ask" and two rounds of five reads make eleven entries: the second login skips the
    // question but not the reads.
    EXPECT_EQ(DrmJoined(DrmJoined({"ask"}, kDrmMachineReads), kDrmMachineReads), m_drm.State().astrCalls);
    EXPECT_TRUE(m_notice.astrShown.empty());
    EXPECT_EQ(1, client.IsIndividualizationChecked());
    const MNSessionInfo session = client.GetSessionInfo();
    EXPECT_EQ(u"M-42", session.machineId);
    EXPECT_EQ(u"Linux", session.osName);
    EXPECT_EQ(u"<sys/>", session.systemInfo);
    // The configured ids, in braces.
    EXPECT_EQ("{A84E2DAD-ED8F-C805-9E0B-64E19B255FD5}", m_drm.State().astrClassIds.at(0));
}

TEST_F(ZezudIriDrmTest, IndividualisationPathsShowWhatHappened)
{
    struct SCase {
        const char* szName;
        bool bIndividualized;
        bool bThrows;
        int nForce;
        int nResult;
        DrmCalls astrCalls;
        DrmCalls astrShown;
    };
    // Each row lists only the calls made before the five machine reads. The "exit" entry follows
    // the restart message and appears only when the update returned 0. A failed update shows its
    // result in hex instead and the program goes on.
    const SCase aCases[] = {
        {"not individualised, update works",
         false,
         false,
         0,
         0,
         {"ask", "individualize 1"},
         {"busy: Individualizing...", "close",
          "info: Your computer has been updated to support DRM licensed content.\nPlease restart Halvora", "exit"}},
        {"update fails",
         false,
         false,
         0,
         static_cast<int>(0x80040154),
         {"ask", "individualize 1"},
         {"busy: Individualizing...", "close",
          "info: The DRM Update failed for this computer.\nProtected content may not be accessible.\nError code = "
          "0x80040154"}},
        {"forced first call does not ask",
         true,
         false,
         1,
         0,
         {"individualize 1"},
         {"busy: Individualizing...", "close",
          "info: Your computer has been updated to support DRM licensed content.\nPlease restart Halvora", "exit"}},
        {"the question throws", false, true, 0, 0, {"ask"}, {}},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.szName);
        // The fake and the notice outlive a row, so both are reset. The client is made anew
        // because it remembers that the computer was checked, and a second row on the same client
        // would neither ask nor individualise.
        m_drm.State() = SFakeMNDrmState();
        m_drm.State().bIndividualized = test.bIndividualized;
        m_drm.State().bQuestionThrows = test.bThrows;
        m_drm.State().nIndividualizeResult = test.nResult;
        m_notice.astrShown.clear();
        VXZezudIriSoap client(u"Calvent Halvora", nullptr);
        client.SetUserNotice(&m_notice);
        // The result is 1 in every row, even after a failed update or a throwing question: trouble
        // with DRM does not stop the login.
        EXPECT_EQ(1, client.LoginPreparation(test.nForce));
        EXPECT_EQ(DrmJoined(test.astrCalls, kDrmMachineReads), m_drm.State().astrCalls);
        EXPECT_EQ(test.astrShown, m_notice.astrShown);
        EXPECT_EQ(1, client.IsIndividualizationChecked());
        EXPECT_EQ(u"M-42", client.GetSessionInfo().machineId);
        // Once checked, a forced call only reads the texts.
        m_drm.State().astrCalls.clear();
        EXPECT_EQ(1, client.LoginPreparation(1));
        EXPECT_EQ(kDrmMachineReads, m_drm.State().astrCalls);
    }
}

TEST_F(ZezudIriDrmTest, AnErrorWhileReadingTheTextsKeepsThoseReadBefore)
{
    // The machine id is the first text read, so a throw there leaves nothing read before it. The
    // fake logs no "machine" entry for the throwing read, and the later reads are not tried, which
    // leaves "ask" alone.
    m_drm.State().bMachineIdThrows = true;
    VXZezudIriSoap client(u"Calvent Halvora", nullptr);
    EXPECT_EQ(1, client.LoginPreparation(0));
    EXPECT_TRUE(client.GetSessionInfo().machineId.IsEmpty());
    EXPECT_TRUE(client.GetSessionInfo().osName.IsEmpty());
    EXPECT_EQ(DrmCalls{"ask"}, m_drm.State().astrCalls);
}

// This is a plain TEST without the fixture, so no fake provider exists and the product's own
// CreateMNDrmHelper answers.
TEST(ZezudIriDrmProductTest, TheProductHasNoHelperSoTheMachineTextsStayEmpty)
{
    EXPECT_EQ(nullptr,
              CreateMNDrmHelper(u"{A84E2DAD-ED8F-C805-9E0B-64E19B255FD5}", u"{F8EE8BAC-BCD5-A9A5-22BE-C4F14E5F55DF}"));
    EXPECT_EQ(u"{A84E}", MNGuidTextWithBraces(u"A84E"));
    EXPECT_EQ(u"{A84E}", MNGuidTextWithBraces(u"{A84E}"));
    // An empty text stays empty and does not become "{}", while a text already in braces gets no
    // second pair.
    EXPECT_TRUE(MNGuidTextWithBraces(CWString()).IsEmpty());
}

} // namespace
