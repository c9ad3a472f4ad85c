/*
 * Sends texts over a named channel to a CPostString receiver and checks what arrives at a window.
 * The fixture owns a hidden window and a receiver; a sender in this process, in a child process or
 * on a bare socket gets its answer before the window has seen anything. The text waits in the
 * receiver until Pump dispatches the posted message, and ReceiverProc then fetches it with
 * ReceiveAll and adds it to the Received list. Tests therefore send first, pump next and compare
 * the list last. The closing test is separate and checks which windows FindMainFrameWindow
 * accepts.
 */
#include "system/ipc/PostString.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "support/ChildProcess.h"
#include "support/HalvoraTest.h"
#include "system/ipc/FileCommand.h"
#include "system/ipc/PostStringSocket.h"
#include "system/threads/NamedMutex.h"

namespace {

constexpr const char16_t* kPostClass = u"Halvora Post String Test";
constexpr const char16_t* kChannel = u"Test Channel";

// The receiver the test window takes its texts from, and what it took.
CPostString* g_pReceiver = nullptr;
std::vector<std::string>& Received()
{
    // Built on first use and kept for the whole run, so texts of an earlier test would still be
    // here if SetUp did not clear it.
    static std::vector<std::string> s_aReceived;
    return s_aReceived;
}

LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The window exists before SetUp sets the pointer and for a while after TearDown clears it, so
    // messages in those spans must not reach the receiver.
    if (nMessage != kPostStringMessage || !g_pReceiver)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The message carries no text itself: wParam and lParam are the key under which the receiver
    // holds it. An empty result means nothing was held for that key, and it is not recorded.
    const CWString strText = g_pReceiver->ReceiveAll(nMessage, wParam, lParam);
    if (strText.IsNotEmpty())
        Received().push_back(strText.ToUtf8());
    // Asks again with the same key, which must now find nothing; this runs for every text
    // delivered through the window.
    EXPECT_TRUE(g_pReceiver->ReceiveAll(nMessage, wParam, lParam).IsEmpty()) << "a text is taken only once";
    return 0;
}

// Gives a test a window and a receiver that is not yet bound to a channel. A test calls
// CreateReceiver when it wants one, so it can also look at the state before.
class PostStringTestBase : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = kPostClass;
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, kPostClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_pReceiver = &m_receiver;
        Received().clear();
    }

    void TearDown() override
    {
        // The receiver goes first, while the window it posts to still exists. Pump then clears
        // messages left in the queue, and the class can be unregistered only once its window is
        // gone.
        m_receiver.Destroy();
        g_pReceiver = nullptr;
        DestroyWindow(m_hWnd);
        Pump();
        UnregisterClassW(kPostClass, nullptr);
        CHalvoraTest::TearDown();
    }

    // Every text that a sender saw taken has been posted already: pumping once delivers it.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // its own checks fail as well.
    void CreateReceiver(const CWString& strName)
    {
        auto created = m_receiver.Create(strName, m_hWnd);
        ASSERT_TRUE(created.IsOk()) << created.Error().m_strMessage;
    }

    // Worked out anew on each call, because the path follows HALVORA_HOME and one test changes
    // that while it runs.
    std::string SocketPath(const CWString& strName) const { return GetPostStringSocketPath(strName).ToUtf8(); }

    HWND m_hWnd = nullptr;
    CPostString m_receiver;
};

// Neither fixture adds anything but a suite name: the tests under the first run code in a child
// process, those under the second stay in this one.
class PostStringProcessTest : public PostStringTestBase {};
class PostStringThreadTest : public PostStringTestBase {};

// Sends raw bytes as a peer would and returns the receiver's answer byte, or -1 when it
// closed the connection without one.
int SendRawBytes(const std::string& strBytes)
{
    // No connection gives -2, which keeps a missing receiver apart from one that hung up.
    auto connection = ConnectPostStringSocket(kChannel);
    if (!connection)
        return -2;
    const int nSocket = connection.Value().Get();
    // The receiver may close as soon as it dislikes the header, while a long body is still being
    // written. A failed write therefore counts as a closed connection.
    if (!strBytes.empty() && !WriteAllToSocket(nSocket, strBytes.data(), strBytes.size()))
        return -1;
    // Ends the sending side only. A receiver waiting for the rest of a short frame sees the end of
    // the stream, and the answer can still come back.
    shutdown(nSocket, SHUT_WR);
    unsigned char nReply = 0;
    // An answer byte lies between 0 and 255, so it cannot be mistaken for one of the negative
    // results.
    return ReadExactFromSocket(nSocket, &nReply, 1, -1, kPostStringPeerTimeoutMs) ? nReply : -1;
}

// The length is given by the caller and not measured, so a case can announce ten bytes and send
// three.
std::string Header(uint32_t nLength)
{
    return EncodePostStringLength(nLength);
}

TEST_F(PostStringProcessTest, FileCommandsOfAnotherProcessReachTheWindowInOrder)
{
    // The receiver has to use the file command channel, since the command functions called below
    // take no channel name.
    CreateReceiver(GetFileCommandChannelName());
    struct stat info {};
    ASSERT_EQ(stat(SocketPath(GetFileCommandChannelName()).c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions: read and
    // write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the socket is the user's alone";

    // The child reports by exit code which step failed: 10 for no receiver found, 11 for the first
    // command, 12 for the second.
    const int nExit = RunInChildProcess([] {
        if (!IsMainProgramRunning())
            return 10;
        if (!ExecuteZNFileCommand(u"ServiceUpdate", u""))
            return 11;
        // The clef lies outside the basic plane, so it is a surrogate pair in UTF-16 and four
        // bytes in UTF-8; it must survive the way there and back.
        if (!ExecuteZNFileCommand(u"/Play", u"\"/music/Ünïcode 𝄞 song.mp3\""))
            return 12;
        return 0;
    });
    ASSERT_EQ(nExit, 0);
    Pump();
    // Command and parameter are joined by one space, and an empty parameter adds none. The quotes
    // around the path are passed on as they are.
    const std::vector<std::string> aExpected = {"ServiceUpdate", "/Play \"/music/Ünïcode 𝄞 song.mp3\""};
    EXPECT_EQ(Received(), aExpected);
}

TEST_F(PostStringProcessTest, WithoutAReceiverTheCommandIsNotTaken)
{
    // Asked from a child first and then from this process, with no receiver created in either.
    EXPECT_EQ(RunInChildProcess([] { return IsMainProgramRunning() ? 1 : 0; }), 0);
    EXPECT_FALSE(ExecuteZNFileCommand(u"ServiceUpdate", u""));

    // A receiver that has gone leaves no socket behind.
    CreateReceiver(GetFileCommandChannelName());
    EXPECT_TRUE(IsMainProgramRunning());
    m_receiver.Destroy();
    EXPECT_FALSE(std::filesystem::exists(SocketPath(GetFileCommandChannelName())));
    EXPECT_FALSE(IsMainProgramRunning());
    EXPECT_FALSE(ExecuteZNFileCommand(u"ServiceUpdate", u""));
    // Pumping before the check matters: a text wrongly posted would otherwise still sit in the
    // queue and go unnoticed.
    Pump();
    EXPECT_TRUE(Received().empty());
}

TEST_F(PostStringProcessTest, TheSocketOfADeadOwnerIsReplaced)
{
    // The dead owner: took the lock, bound the socket, and ended without cleaning up.
    const std::string strPath = SocketPath(kChannel);
    // The result separates the two ways the setup can fail: 1 when the lock was not obtained, 2
    // when the socket could not be bound.
    const int nExit = RunInChildProcess([&strPath] {
        CNamedMutex lock;
        if (!lock.Acquire(kChannel, 0, nullptr))
            return 1;
        auto listener = ListenPostStringSocket(strPath);
        return listener.IsOk() ? 0 : 2;
    });
    ASSERT_EQ(nExit, 0);
    // The file outlives the process that bound it, so its presence alone says nothing about a
    // running receiver. The next two checks need exactly this state.
    ASSERT_TRUE(std::filesystem::exists(strPath));
    EXPECT_FALSE(CPostString::IsReceiverRunning(kChannel));
    EXPECT_EQ(CPostString::Send(kChannel, u"lost"), CPostString::ESendResult::NoReceiver);

    // Create has to get past the leftover socket file, and the dead owner's lock must not hold it
    // up.
    CreateReceiver(kChannel);
    EXPECT_EQ(CPostString::Send(kChannel, u"after"), CPostString::ESendResult::Taken);
    Pump();
    // The text sent while nobody was listening must not turn up later.
    EXPECT_EQ(Received(), std::vector<std::string>{"after"});
}

TEST_F(PostStringProcessTest, AHomeDeepDownStillHasItsChannel)
{
    // A socket's path holds at most 107 bytes; this runtime folder alone is longer.
    const std::filesystem::path deep = HomePath() / std::string(120, 'd');
    std::filesystem::create_directories(deep);
    const char* pszOldHome = std::getenv("HALVORA_HOME");
    // Copied before setenv runs, because changing the variable may invalidate the string that
    // getenv returned.
    const std::string strOldHome = pszOldHome ? pszOldHome : "";
    setenv("HALVORA_HOME", deep.c_str(), 1);
    // Restores the variable from a destructor, so an ASSERT that returns early cannot leave the
    // long folder in place for later tests.
    struct SHomeBack {
        std::string strHome;
        ~SHomeBack() { setenv("HALVORA_HOME", strHome.c_str(), 1); }
    } homeBack{strOldHome};
    // Makes sure the case is a real one: the path must not fit into sun_path, or the test would
    // only repeat the ordinary way.
    ASSERT_GT(SocketPath(kChannel).size(), sizeof(sockaddr_un::sun_path));

    CreateReceiver(kChannel);
    EXPECT_TRUE(std::filesystem::exists(SocketPath(kChannel))) << "the socket is where its name says";
    EXPECT_TRUE(CPostString::IsReceiverRunning(kChannel));
    // The child gets the changed environment along with everything else and so arrives at the same
    // long path on its own.
    EXPECT_EQ(RunInChildProcess(
                  [] { return CPostString::Send(kChannel, u"from afar") == CPostString::ESendResult::Taken ? 0 : 1; }),
              0);
    Pump();
    EXPECT_EQ(Received(), std::vector<std::string>{"from afar"});
    // Destroyed here and not left to TearDown, which runs after homeBack has put the old folder
    // back. SocketPath still names the long path for the check below.
    m_receiver.Destroy();
    EXPECT_FALSE(std::filesystem::exists(SocketPath(kChannel)));
}

TEST_F(PostStringThreadTest, OneOwnerPerChannelAndOnlySocketsAreReplaced)
{
    CreateReceiver(kChannel);
    CPostString second;
    // Must fail without side effects: the first owner's socket is checked right after, since a
    // refused Create that cleaned up the path would cut off a working channel.
    auto refused = second.Create(kChannel, m_hWnd);
    ASSERT_FALSE(refused.IsOk());
    EXPECT_EQ(refused.Error().m_nCode, EADDRINUSE);
    EXPECT_TRUE(CPostString::IsReceiverRunning(kChannel)) << "the refused owner leaves the socket alone";

    auto other = second.Create(u"Other Channel", m_hWnd);
    EXPECT_TRUE(other.IsOk()) << "another name is another channel";
    // Gives up the other channel before the same object is used for kChannel below.
    second.Destroy();

    m_receiver.Destroy();
    auto again = second.Create(kChannel, m_hWnd);
    EXPECT_TRUE(again.IsOk()) << "the channel is free once its owner has gone";
    second.Destroy();

    // A file that is not a socket is not the program's to delete.
    const std::string strPath = SocketPath(kChannel);
    {
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before Create looks at the path.
        std::ofstream(strPath) << "keep me";
    }
    auto blocked = m_receiver.Create(kChannel, m_hWnd);
    EXPECT_FALSE(blocked.IsOk());
    EXPECT_TRUE(std::filesystem::is_regular_file(strPath));
}

TEST_F(PostStringThreadTest, BadFramesAreRefusedAndTheReceiverGoesOn)
{
    CreateReceiver(kChannel);
    struct SCase {
        std::string strBytes;
        const char* szWhy;
    };
    // The UTF-8 cases are well framed and fail on their content alone. C3 opens a two-byte
    // sequence, but 28 is no continuation byte; C0 AF spells the slash in two bytes where one is
    // enough; ED A0 80 would be U+D800, half of a surrogate pair.
    const SCase kCases[] = {
        {Header(kMaxPostStringBytes + 1) + std::string(kMaxPostStringBytes + 1, 'x'), "a text above the limit"},
        {Header(0xFFFFFFFF), "the largest length"},
        {Header(0), "an empty text"},
        {Header(2) + "\xC3\x28", "a broken UTF-8 sequence"},
        {Header(2) + "\xC0\xAF", "an overlong encoding"},
        {Header(3) + "\xED\xA0\x80", "an encoded surrogate"},
        {Header(10) + "abc", "a frame cut short"},
        {"\x05\x00", "a header cut short"},
        {"", "a connection without a frame"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // A refusal may come as another answer byte or as a closed connection, so the check is
        // only that the text was not taken.
        EXPECT_NE(SendRawBytes(c.strBytes), kPostStringTaken);
    }
    // The same receiver has served all the bad frames before this one, so the answer also shows
    // that none of them stopped it.
    EXPECT_EQ(SendRawBytes(Header(5) + "valid"), kPostStringTaken) << "an exact frame of raw bytes is taken";

    // The sender refuses what the receiver would.
    const CWString strHuge = CWString::FromUtf8(std::string(kMaxPostStringBytes + 1, 'a'));
    // One byte over the limit. The letters take one byte each, so the character count equals the
    // byte count that is limited.
    EXPECT_EQ(CPostString::Send(kChannel, strHuge), CPostString::ESendResult::Refused);
    EXPECT_EQ(CPostString::Send(kChannel, u""), CPostString::ESendResult::Refused);
    // Exactly the limit is still allowed, which pins the boundary from both sides.
    const CWString strLargest = CWString::FromUtf8(std::string(kMaxPostStringBytes, 'b'));
    EXPECT_EQ(CPostString::Send(kChannel, strLargest), CPostString::ESendResult::Taken);

    Pump();
    // Two texts were taken: the raw frame and the largest one. This has to be an ASSERT because
    // the lines below index the list.
    ASSERT_EQ(Received().size(), 2u);
    EXPECT_EQ(Received()[0], "valid");
    EXPECT_EQ(Received()[1].size(), kMaxPostStringBytes);
}

TEST_F(PostStringThreadTest, ATextForAWindowThatHasGoneIsRefusedAndNotKept)
{
    CreateReceiver(kChannel);
    DestroyWindow(m_hWnd);
    // The receiver is still listening, but there is no window left to post to, and the sender has
    // to hear that instead of Taken.
    EXPECT_EQ(CPostString::Send(kChannel, u"nobody reads this"), CPostString::ESendResult::Refused);
    // A text is looked up by serial number and sending process. The send came from this process,
    // so its id is tried with the serials 1 to 3 to see that nothing was stored.
    for (WPARAM nSerial = 1; nSerial < 4; ++nSerial)
        EXPECT_TRUE(m_receiver.ReceiveAll(kPostStringMessage, nSerial, getpid()).IsEmpty());
}

TEST_F(PostStringThreadTest, ReceiveAllAnswersOnlyItsOwnMessage)
{
    CreateReceiver(kChannel);
    ASSERT_EQ(CPostString::Send(kChannel, u"text"), CPostString::ESendResult::Taken);
    MSG msg;
    // Takes the message from the queue without dispatching it. Pump would hand it to ReceiverProc,
    // which would fetch the text before the checks below.
    ASSERT_TRUE(PeekMessageW(&msg, m_hWnd, kPostStringMessage, kPostStringMessage, PM_REMOVE));
    // Message, wParam and lParam are each off by one in turn. Every miss must return nothing and
    // also leave the text in place, or the exact call after them would come back empty.
    EXPECT_TRUE(m_receiver.ReceiveAll(kPostStringMessage + 1, msg.wParam, msg.lParam).IsEmpty());
    EXPECT_TRUE(m_receiver.ReceiveAll(kPostStringMessage, msg.wParam + 1, msg.lParam).IsEmpty());
    EXPECT_TRUE(m_receiver.ReceiveAll(kPostStringMessage, msg.wParam, msg.lParam + 1).IsEmpty());
    EXPECT_EQ(m_receiver.ReceiveAll(kPostStringMessage, msg.wParam, msg.lParam).ToUtf8(), "text");
    EXPECT_EQ(msg.lParam, static_cast<LPARAM>(getpid())) << "lParam names the sending process";
}

// Does without the window fixture, since the search must first be seen to find nothing.
class FindMainFrameWindowTest : public CHalvoraTest {};

TEST_F(FindMainFrameWindowTest, FindsTheFirstTopLevelFrameOfThisProcess)
{
    EXPECT_EQ(FindMainFrameWindow(), nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    // The frame class is registered in lower case on purpose; the search has to find it all the
    // same.
    for (const char16_t* pszClass : {u"znframe", u"Halvora Frame Test Other"}) {
        wc.lpszClassName = pszClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    HWND hOwner = CreateWindowExW(0, u"Halvora Frame Test Other", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(hOwner, nullptr);
    // Has the right class but is a child window, while its parent is top-level with the wrong
    // class. Neither alone may satisfy the search.
    HWND hChild = CreateWindowExW(0, u"znframe", u"", WS_CHILD, 0, 0, 5, 5, hOwner, nullptr, nullptr, nullptr);
    ASSERT_NE(hChild, nullptr);
    EXPECT_EQ(FindMainFrameWindow(), nullptr) << "a child window and other classes are no frame";

    HWND hFrame = CreateWindowExW(0, u"znframe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hFrame, nullptr);
    EXPECT_EQ(FindMainFrameWindow(), hFrame) << "the class name is matched in any case";
    DestroyWindow(hFrame);
    EXPECT_EQ(FindMainFrameWindow(), nullptr);

    // Destroying the parent destroys its child too, so no window of either class is left when the
    // classes are unregistered.
    DestroyWindow(hOwner);
    UnregisterClassW(u"znframe", nullptr);
    UnregisterClassW(u"Halvora Frame Test Other", nullptr);
}

} // namespace
