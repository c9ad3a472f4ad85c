// halvora-automation: drives the running player from a shell. Each argument is a statement
// (AutomationCommandLine.h) run from the automation root; each result is printed on a line of
// its own. "--events N" first prints the next N events of the root ("ZNEvent" and its three
// texts, tab-separated) after the statements ran; "--no-start" does not start the program
// when none runs.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "automation/client/AutomationClient.h"
#include "automation/client/AutomationCommandLine.h"
#include "automation/client/AutomationPaths.h"

namespace {

constexpr auto kStartPatience = std::chrono::seconds(60);
// One limit for the whole wait, not for each event.
constexpr auto kEventPatience = std::chrono::seconds(60);
constexpr size_t kHelpWidth = 78;

// The help: on standard output when asked for, else on standard error with exit code 2.
int Usage(bool bAsked = false)
{
    FILE* pOut = bAsked ? stdout : stderr;
    std::fputs("Usage: halvora-automation [--no-start] [--events N] STATEMENT...\n"
               "  STATEMENT: Member(args).Member... or Member...=value, for example\n"
               "  'Search(\"[Artist]=A\").GetFile(0).Name' 'GetPlayback().Play()'\n"
               "  --no-start  do not start the program when none runs\n"
               "  --events N  print the next N events of the program after the statements\n"
               "Members of the automation root:\n",
               pOut);
    // One blank here and one before each member give the lines an indent of two.
    std::string strLine = " ";
    for (const char* pszMember : kAutomationRootMembers) {
        // The 1 is the blank before the member: a line of 70 characters still takes a member of 7
        // (78 in all), but one of 8 starts a new line.
        if (strLine.size() + std::strlen(pszMember) + 1 > kHelpWidth) {
            std::fprintf(pOut, "%s\n", strLine.c_str());
            strLine = " ";
        }
        strLine += std::string(" ") + pszMember;
    }
    // The loop prints a line only when the next member does not fit, so the last one is still
    // pending here.
    std::fprintf(pOut, "%s\n", strLine.c_str());
    return bAsked ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool bStart = true;
    int nEvents = 0;
    std::vector<std::string> aStatements;
    // Options are recognised anywhere among the statements. A count that atoi cannot read gives 0,
    // which means no events.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-start") == 0)
            bStart = false;
        else if (std::strcmp(argv[i], "--events") == 0 && i + 1 < argc)
            nEvents = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--help") == 0)
            return Usage(true);
        else
            aStatements.emplace_back(argv[i]);
    }
    // Waiting for events alone is a valid call; with neither statements nor events there is
    // nothing to do.
    if (aStatements.empty() && nEvents <= 0)
        return Usage();

    CAutomationClient client;
    // With --no-start only a program already listening on the socket will do; otherwise one may be
    // started and given kStartPatience to answer.
    if (!(bStart ? client.ConnectOrStart(kStartPatience) : client.Connect(GetAutomationSocketPath()))) {
        std::fputs("halvora-automation: the program does not answer (start it, or run it once with /Register)\n",
                   stderr);
        return 1;
    }
    CComPtr<IDispatch> spRoot;
    if (FAILED(client.GetRoot(spRoot))) {
        std::fputs("halvora-automation: the program gave no automation root\n", stderr);
        return 1;
    }
    // The event callback below appends to aEventLines under this mutex, and the wait at the end
    // reads the lines under it.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> aEventLines;
    uint32_t nCookie = 0;
    if (nEvents > 0) {
        // Subscribes before the first statement runs, so that events the statements themselves
        // cause count towards N.
        const HRESULT hr = client.Advise(
            spRoot.Get(),
            [&](DISPID, const std::vector<CVariant>& aArgs) {
                std::string strLine = "ZNEvent";
                for (const auto& arg : aArgs)
                    strLine += "\t" + FormatAutomationValue(arg);
                // The line is built before the lock is taken, so the mutex is held only for the
                // append and the notification.
                std::lock_guard lock(mutex);
                aEventLines.push_back(strLine);
                changed.notify_all();
            },
            &nCookie);
        if (FAILED(hr)) {
            std::fprintf(stderr, "halvora-automation: events refused (0x%08X)\n", static_cast<unsigned>(hr));
            return 1;
        }
    }
    int nExit = 0;
    for (const auto& strStatement : aStatements) {
        SAutomationStatement statement;
        std::string strError;
        // A statement that does not parse ends the run at once with 2, and neither the later
        // statements nor the wait for events follow. Statements before it have already run, since
        // each is parsed just before its turn.
        if (!ParseAutomationStatement(strStatement, statement, strError)) {
            std::fprintf(stderr, "halvora-automation: %s: %s\n", strStatement.c_str(), strError.c_str());
            return 2;
        }
        CVariant result;
        CWString strMember;
        const HRESULT hr = RunAutomationStatement(spRoot.Get(), statement, result, &strMember);
        if (FAILED(hr)) {
            std::fprintf(stderr, "halvora-automation: %s: %s: %s (0x%08X)\n", strStatement.c_str(),
                         strMember.ToUtf8().c_str(), DescribeAutomationError(hr).c_str(), static_cast<unsigned>(hr));
            // A statement that fails while running does not stop the others; the exit code
            // remembers it even if all later ones succeed.
            nExit = 1;
            continue;
        }
        std::printf("%s\n", FormatAutomationValue(result).c_str());
        // Output to a pipe is buffered in blocks, so without the flush a reading script would not
        // see each result as its statement ends.
        std::fflush(stdout);
    }
    if (nEvents > 0) {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so events that came during the statements may
        // satisfy it at once. The wait releases the mutex, which lets the callback append, and
        // holds it again while the lines are printed.
        changed.wait_for(lock, kEventPatience, [&] { return static_cast<int>(aEventLines.size()) >= nEvents; });
        for (const auto& strLine : aEventLines)
            std::printf("%s\n", strLine.c_str());
        // On a timeout the events that did come are still printed, but the exit code tells the
        // caller that fewer than N arrived.
        if (static_cast<int>(aEventLines.size()) < nEvents)
            nExit = 1;
    }
    return nExit;
}
