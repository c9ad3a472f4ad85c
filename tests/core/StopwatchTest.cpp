/*
 * Checks a stopwatch that measures with the program clock, and the debug text output that its
 * trace lines go through. Time moves here when a test advances the fixture's clock, so elapsed
 * values are exact. Output is read back by pointing the process's stderr at a file in the
 * fixture's home folder. The switch for debug output is shared by the whole process, so the
 * fixture turns it off after each test.
 */
#include "core/Stopwatch.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/DebugOutput.h"
#include "core/WString.h"
#include "support/HalvoraTest.h"

namespace {

// Sends stderr to a file for the life of the object.
class CStderrCapture {
public:
    explicit CStderrCapture(const std::filesystem::path& path) : m_path(path)
    {
        // Pushes out text buffered earlier, so that it reaches the real stderr and not the capture
        // file.
        fflush(stderr);
        m_nSaved = dup(STDERR_FILENO);
        const int nFile = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptor 2 now refers to the file by itself, so nFile can be closed at once.
        dup2(nFile, STDERR_FILENO);
        close(nFile);
    }
    ~CStderrCapture() { Restore(); }

    // Ends the capture before reading, so text written after this call goes to the real stderr
    // again.
    std::string Take()
    {
        Restore();
        std::ifstream file(m_path, std::ios::binary);
        std::stringstream ss;
        ss << file.rdbuf();
        return ss.str();
    }

private:
    void Restore()
    {
        // -1 marks stderr as already put back. The destructor therefore does nothing after Take,
        // and the saved descriptor is not closed twice.
        if (m_nSaved < 0)
            return;
        dup2(m_nSaved, STDERR_FILENO);
        close(m_nSaved);
        m_nSaved = -1;
    }

    std::filesystem::path m_path;
    int m_nSaved = -1;
};

class StopwatchTest : public CHalvoraTest {
protected:
    void TearDown() override
    {
        // Without this, a test that turned output on would change those that expect it off.
        SetDebugOutputEnabled(false);
        CHalvoraTest::TearDown();
    }
    std::filesystem::path CapturePath() const { return HomePath() / "stderr.txt"; }
};

TEST_F(StopwatchTest, ReadsTheProgramClock)
{
    CStopwatch stopwatch;
    EXPECT_DOUBLE_EQ(1000.0 / static_cast<double>(Clock().GetPerformanceFrequency()), stopwatch.m_dMsPerTick);
    EXPECT_EQ(0.0, stopwatch.ElapsedMs());
    Clock().Advance(250);
    EXPECT_DOUBLE_EQ(250.0, stopwatch.ElapsedMs());
    // Passing true returns the time so far and then restarts, hence the 0.0 that follows.
    EXPECT_DOUBLE_EQ(250.0, stopwatch.ElapsedMs(true));
    EXPECT_EQ(0.0, stopwatch.ElapsedMs());
    Clock().Advance(40);
    // Drops the 40 ms just passed, so the next reading is 2 and not 42.
    stopwatch.Restart();
    Clock().Advance(2);
    EXPECT_DOUBLE_EQ(2.0, stopwatch.ElapsedMs());

    // Callers keep the raw start and compute with it themselves.
    const int64_t nStart = stopwatch.m_nStartCount;
    Clock().Advance(8);
    // 2 ms before nStart was read and 8 ms after make 10, since the start count dates from
    // Restart.
    EXPECT_DOUBLE_EQ(10.0, static_cast<double>(Clock().GetPerformanceCounter() - nStart) * stopwatch.m_dMsPerTick);
}

TEST_F(StopwatchTest, TraceWritesTheLineAndRestarts)
{
    SetDebugOutputEnabled(true);
    CStopwatch stopwatch;
    CStderrCapture capture(CapturePath());
    Clock().Advance(1234);
    stopwatch.TraceElapsed(CWString(u"Sort item array: "));
    Clock().Advance(5);
    // Reads 5 and not 1239, because the first trace restarted the watch.
    stopwatch.TraceElapsed(CWString(u"Divanta exit view: "));
    EXPECT_EQ("Sort item array: 1234.000 ms\nDivanta exit view: 5.000 ms\n", capture.Take());
}

TEST_F(StopwatchTest, TraceWhileOutputIsOffStillRestarts)
{
    CStopwatch stopwatch;
    CStderrCapture capture(CapturePath());
    Clock().Advance(100);
    stopwatch.TraceElapsed(CWString(u"quiet: "));
    EXPECT_EQ(0.0, stopwatch.ElapsedMs());
    EXPECT_EQ("", capture.Take());
}

TEST_F(StopwatchTest, DebugOutputWritesWholeLines)
{
    CStderrCapture capture(CapturePath());
    OutputDebugText(CWString(u"off by default\n"));
    SetDebugOutputEnabled(true);
    OutputDebugText(CWString(u"Grüße\r\n"));
    OutputDebugText(std::string_view("no line break"));
    OutputDebugText(CWString(u"two\r\nlines"));
    OutputDebugText(CWString());
    // The line sent while output was off is absent, \r\n becomes \n, a missing final line break is
    // added, and the empty text writes nothing.
    EXPECT_EQ("Grüße\nno line break\ntwo\nlines\n", capture.Take());
}

TEST_F(StopwatchTest, DebugOutputLinesFromThreadsNeverMix)
{
    SetDebugOutputEnabled(true);
    CStderrCapture capture(CapturePath());
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> aThreads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        aThreads.emplace_back([t] {
            const std::string strLine = "thread " + std::to_string(t) + " " +
                                        std::string(200, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                OutputDebugText(std::string_view(strLine));
        });
    }
    // Joining comes before Take, so that all the lines are written while stderr still points at
    // the file.
    for (auto& thread : aThreads)
        thread.join();

    std::istringstream lines(capture.Take());
    std::string strLine;
    std::vector<int> anCounts(kThreads, 0);
    while (std::getline(lines, strLine)) {
        ASSERT_EQ(std::string("thread "), strLine.substr(0, 7));
        // One character is enough for the number, as kThreads is below 10. On a line that ends
        // after "thread " this reads the terminating null, and the range check below rejects it.
        const int t = strLine[7] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads);
        // Each thread has its own filler letter, so a piece of another thread's line would show up
        // here.
        ASSERT_EQ("thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)), strLine);
        ++anCounts[t];
    }
    EXPECT_EQ(std::vector<int>(kThreads, kLines), anCounts);
}

} // namespace
