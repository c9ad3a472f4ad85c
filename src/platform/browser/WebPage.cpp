/*
 * Fronts a browser engine that lives in a separately loaded module, and converts between local
 * paths and file: addresses. EngineModule loads the module once and keeps either its entry table
 * or the reason it failed; IsEngineAvailable builds on that and starts the engine, and Create goes
 * through it before asking the table for a page. A CWebPage then hands its calls to the backend it
 * owns, adding work of its own where a path must become an address, a size must stay above zero,
 * or a script has to be built and its text answer taken apart.
 */
#include "platform/browser/WebPage.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/browser/WebPageBackend.h"
#include "platform/window/UiThread.h"

// After our headers: GLib's TRUE and FALSE macros would break our own constants.
#include <gmodule.h>

namespace {

// Finds the innermost element at (x, y), descending into same-origin frames, and binds it to e
// with its document d and the point (x, y) inside that document.
constexpr const char* kElementAtPointScript =
    "var d = document, e = null;"
    "for (;;) { e = d.elementFromPoint(x, y); if (!e) break;"
    " if ((e.tagName == 'IFRAME' || e.tagName == 'FRAME') && e.contentDocument) {"
    "  var r = e.getBoundingClientRect(); x -= r.left; y -= r.top; d = e.contentDocument; continue; }"
    " break; }";

// Outcome of the one load attempt: pEntry is set on success, otherwise strWhy holds the reason.
// Both are written inside the call_once in EngineModule and only read afterwards, so readers need
// no lock.
struct SEngineModule {
    std::once_flag once;
    const SWebEngineEntry* pEntry = nullptr;
    std::string strWhy;
};

// A variable that is set but empty counts as absent.
bool HasEnvironment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue;
}

// GTK reaches a display only through what these name (an X server, a Wayland compositor, or
// the default Wayland socket): without any of them the engine could not start, and its hundred
// or so libraries are not loaded just to learn that.
bool IsDisplayAnnounced()
{
    if (HasEnvironment("DISPLAY") || HasEnvironment("WAYLAND_DISPLAY") || HasEnvironment("GDK_BACKEND"))
        return true;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    // The default socket counts even when no variable names it: with
    // XDG_RUNTIME_DIR=/run/user/1000 the file looked for is /run/user/1000/wayland-0.
    return pszRuntime && *pszRuntime && access((std::string(pszRuntime) + "/wayland-0").c_str(), F_OK) == 0;
}

// The module beside the running program; it stays loaded until the process ends.
SEngineModule& EngineModule()
{
    // Allocated and not freed, so it stays valid for a thread that still uses it while the process
    // exits.
    static auto* s_pModule = new SEngineModule;
    // Callers that arrive during the load wait here until it ends. A failure is final for the
    // process: the lambda returns normally, so call_once does not run it again and later callers
    // get the same reason.
    std::call_once(s_pModule->once, [] {
        if (!IsDisplayAnnounced()) {
            s_pModule->strWhy = "GTK cannot open a display: none is announced (DISPLAY, WAYLAND_DISPLAY)";
            return;
        }
        char szExe[PATH_MAX] = {};
        // readlink writes no terminating NUL, so the string is built from the returned length.
        const ssize_t nLength = readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
        std::string strPath = nLength > 0 ? std::string(szExe, static_cast<size_t>(nLength)) : std::string();
        // Keeps the folder with its slash and swaps the file name: /opt/app/prog has its last
        // slash at 8, so the first 9 characters, /opt/app/, stay in front of the module name.
        strPath = strPath.substr(0, strPath.rfind('/') + 1) + kWebEngineModuleName;
        // Through GModule, not dlopen: a library loaded with the module calls GModule from its
        // constructor, and GModule's lock is taken before the loader's (as GStreamer loading its
        // plugins on the player's preparing thread does). A bare dlopen takes them the other way
        // round and deadlocks with that thread.
        GModule* pModule = g_module_open(strPath.c_str(), G_MODULE_BIND_LOCAL);
        if (!pModule) {
            const char* pszError = g_module_error();
            s_pModule->strWhy = pszError ? pszError : "the browser engine module cannot be loaded";
            return;
        }
        g_module_make_resident(pModule);
        gpointer pSymbol = nullptr;
        auto pfnEntry = g_module_symbol(pModule, kWebEngineEntryName, &pSymbol)
                            ? reinterpret_cast<FWebEngineEntry>(pSymbol)
                            : nullptr;
        const SWebEngineEntry* pEntry = pfnEntry ? pfnEntry() : nullptr;
        // The version is compared before the table is stored, because the function pointers behind
        // it only fit a program built with the same SWebEngineEntry. A non-null pEntry therefore
        // means a matching table, and the other methods test nothing else.
        if (!pEntry || pEntry->nVersion != kWebEngineEntryVersion) {
            s_pModule->strWhy = "the browser engine module is of another version";
            return;
        }
        s_pModule->pEntry = pEntry;
    });
    return *s_pModule;
}

// Where an address's query or fragment begins; -1 when it has neither.
int QueryOrFragmentStart(const CWString& strUrl)
{
    // The earlier of the two marks wins, since a question mark inside a fragment is plain text:
    // for /a#b?c the finds are 4 and 2, and the answer is 2.
    const int nQuery = strUrl.Find(u'?');
    const int nFragment = strUrl.Find(u'#');
    if (nQuery < 0)
        return nFragment;
    return nFragment < 0 ? nQuery : std::min(nQuery, nFragment);
}

// Gives -1 for anything but a hex digit, which lets WebLocalPathOfAddress tell an escape from a
// stray percent sign.
int HexValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// Set once a page was made: only then can the engine hold cookies.
std::atomic<bool> g_bPageMade{false};

// Ensures the backend gets a poster it can call without testing it, as the entry table requires.
FWebTaskPoster PosterOrUiThread(FWebTaskPoster fnPoster)
{
    if (fnPoster)
        return fnPoster;
    return [](std::function<void()> fnTask) { PostToUiThread(std::move(fnTask)); };
}

// Started once by the UI thread, joined by it.
std::jthread& EnginePreparingThread()
{
    static std::jthread s_thread;
    return s_thread;
}

} // namespace

// Fails in two stages with a reason for each: the module did not load, or it loaded and the engine
// did not start. pfnStart is asked on every call instead of remembering its answer, because an
// engine that once ran can lose its display later.
bool CWebPage::IsEngineAvailable(std::string* pstrWhy)
{
    SEngineModule& module = EngineModule();
    if (!module.pEntry) {
        if (pstrWhy)
            *pstrWhy = module.strWhy;
        return false;
    }
    return module.pEntry->pfnStart(pstrWhy);
}

void CWebPage::StartPreparingEngine()
{
    // A joinable thread means preparation was already begun. The result is dropped because
    // EngineModule and the engine keep it, and the next IsEngineAvailable call picks it up.
    if (!EnginePreparingThread().joinable())
        EnginePreparingThread() = std::jthread([] { (void)IsEngineAvailable(); });
}

void CWebPage::FinishPreparingEngine()
{
    if (EnginePreparingThread().joinable())
        EnginePreparingThread().join();
}

void CWebPage::PrepareEngineForExit()
{
    // Without an entry table no page can exist, so there is nothing to tell the engine.
    if (const SWebEngineEntry* pEntry = EngineModule().pEntry)
        pEntry->pfnPrepareForExit();
}

std::unique_ptr<CWebPage> CWebPage::Create(IWebPageEvents* pEvents, const SWebPageOptions& options,
                                           FWebTaskPoster fnPoster)
{
    // IsEngineAvailable must come first: its success is what guarantees the non-null pEntry used
    // below.
    if (!pEvents || !IsEngineAvailable())
        return nullptr;
    // The table hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<IWebPageBackend> spBackend(
        EngineModule().pEntry->pfnCreatePage(pEvents, options, PosterOrUiThread(std::move(fnPoster))));
    if (!spBackend)
        return nullptr;
    // Set only after a page really exists. DeleteCookies reads it as proof that the module is
    // loaded and pEntry is not null.
    g_bPageMade = true;
    return std::unique_ptr<CWebPage>(new CWebPage(std::move(spBackend)));
}

void CWebPage::DeleteCookies(const CWString& strHost, const std::vector<CWString>& astrNames,
                             std::function<void(int nDeleted)> fnDone, FWebTaskPoster fnPoster)
{
    // Wraps fnDone so that every outcome, the early 0 included, reaches it through the poster. The
    // wrapper itself is never empty, even when fnDone is, so the engine can call it
    // unconditionally and a deletion without a listener still runs.
    auto fnAnswer = [fnDone = std::move(fnDone), fnPoster = PosterOrUiThread(std::move(fnPoster))](int nDeleted) {
        if (fnDone)
            fnPoster([fnDone, nDeleted] { fnDone(nDeleted); });
    };
    if (!g_bPageMade || strHost.IsEmpty() || astrNames.empty()) {
        fnAnswer(0);
        return;
    }
    std::vector<std::string> astrUtf8Names;
    for (const CWString& strName : astrNames)
        astrUtf8Names.push_back(strName.ToUtf8());
    EngineModule().pEntry->pfnDeleteCookies(strHost.ToUtf8(), astrUtf8Names, std::move(fnAnswer));
}

CWebPage::CWebPage(std::unique_ptr<IWebPageBackend> spBackend) : m_spBackend(std::move(spBackend))
{
}

CWebPage::~CWebPage() = default;

void CWebPage::Navigate(const CWString& strUrl)
{
    m_spBackend->Navigate(WebAddressOfPath(strUrl));
}

void CWebPage::Reload()
{
    m_spBackend->Reload();
}

void CWebPage::Stop()
{
    m_spBackend->Stop();
}

bool CWebPage::GoBack()
{
    return m_spBackend->GoBack();
}

bool CWebPage::GoForward()
{
    return m_spBackend->GoForward();
}

bool CWebPage::CanGoBack() const
{
    return m_spBackend->CanGoBack();
}

bool CWebPage::CanGoForward() const
{
    return m_spBackend->CanGoForward();
}

CWString CWebPage::GetLocation() const
{
    return m_spBackend->GetLocation();
}

CWString CWebPage::GetTitle() const
{
    return m_spBackend->GetTitle();
}

void CWebPage::Resize(int nWidth, int nHeight)
{
    // A size of 0 or less becomes 1, so the page keeps at least one pixel each way.
    m_spBackend->Resize(std::max(nWidth, 1), std::max(nHeight, 1));
}

void CWebPage::SetContextMenu(bool bAllowed)
{
    m_spBackend->SetContextMenu(bAllowed);
}

void CWebPage::SetScrollBars(bool bShown)
{
    m_spBackend->SetScrollBars(bShown);
}

void CWebPage::SetUserAgent(const CWString& strUserAgent)
{
    m_spBackend->SetUserAgent(strUserAgent);
}

bool CWebPage::CopyFrame(SWebFrame& frame) const
{
    return m_spBackend->CopyFrame(frame);
}

void CWebPage::MouseButton(int x, int y, int nButton, bool bDown, int nClickCount)
{
    m_spBackend->MouseButton(x, y, nButton, bDown, nClickCount);
}

void CWebPage::MouseMove(int x, int y)
{
    m_spBackend->MouseMove(x, y);
}

void CWebPage::Wheel(int x, int y, int nDeltaX, int nDeltaY)
{
    m_spBackend->Wheel(x, y, nDeltaX, nDeltaY);
}

void CWebPage::Key(unsigned nKeySym, const std::string& strText, bool bDown)
{
    m_spBackend->Key(nKeySym, strText, bDown);
}

void CWebPage::TypeCharacter(char32_t ch)
{
    m_spBackend->TypeCharacter(ch);
}

void CWebPage::RunScript(const CWString& strScript, std::function<void(const CWString&)> fnAnswer)
{
    m_spBackend->RunScript(strScript, std::move(fnAnswer));
}

void CWebPage::GetOuterHtml(std::function<void(const CWString&)> fnAnswer)
{
    RunScript(u"document.documentElement ? document.documentElement.outerHTML : ''", std::move(fnAnswer));
}

void CWebPage::GetLinkAtPoint(
    int x, int y, std::function<void(bool bFound, const CWString& strUrl, const CWString& strHtml)> fnAnswer)
{
    // The shared fragment changes x and y and declares d and e, so it needs a function of its own
    // around it; otherwise these would become globals of the page. The loop then climbs from the
    // element to its parents, so a point on an image inside a link still finds the link.
    const std::string strScript = "(function (x, y) {" + std::string(kElementAtPointScript) +
                                  " for (var n = e; n; n = n.parentElement) {"
                                  "  if ((n.tagName == 'A' || n.tagName == 'AREA') && n.href)"
                                  "   return n.href + '\\n' + n.outerHTML; }"
                                  " return ''; })(" +
                                  std::to_string(x) + ", " + std::to_string(y) + ")";
    RunScript(CWString::FromUtf8(strScript), [fnAnswer = std::move(fnAnswer)](const CWString& strAnswer) {
        // The script answers with address, line break, HTML. Only the first break separates the
        // two, as the HTML may contain more. No break means no link, and a failed script, which
        // answers with empty text, ends up the same way.
        const int nBreak = strAnswer.Find(u'\n');
        if (nBreak < 0)
            fnAnswer(false, {}, {});
        else
            fnAnswer(true, strAnswer.Left(nBreak), strAnswer.MidFrom(nBreak + 1));
    });
}

void CWebPage::GetElementPositionAtPoint(int x, int y, std::function<void(bool bFound, int x, int y)> fnAnswer)
{
    // getBoundingClientRect measures from the visible corner, so the scroll offset of the
    // element's own window is added: a left edge of 10.4 in a document scrolled by 100 gives 110.
    const std::string strScript = "(function (x, y) {" + std::string(kElementAtPointScript) +
                                  " if (!e) return '';"
                                  " var r = e.getBoundingClientRect(), w = d.defaultView;"
                                  " return Math.round(r.left + w.scrollX) + ',' + Math.round(r.top + w.scrollY); })(" +
                                  std::to_string(x) + ", " + std::to_string(y) + ")";
    RunScript(CWString::FromUtf8(strScript), [fnAnswer = std::move(fnAnswer)](const CWString& strAnswer) {
        // An answer without a comma is the empty text of a missing element or a failed script, so
        // stoi only sees the two rounded numbers, which may be negative.
        const int nComma = strAnswer.Find(u',');
        if (nComma < 0)
            fnAnswer(false, 0, 0);
        else
            fnAnswer(true, std::stoi(strAnswer.Left(nComma).ToUtf8()),
                     std::stoi(strAnswer.MidFrom(nComma + 1).ToUtf8()));
    });
}

void CWebPage::HookDragStart(bool bBlock)
{
    // Inserted as script source, not as a string: a handler that returns false cancels the drag,
    // and null removes the handler again.
    const std::string strHandler = bBlock ? "function () { return false; }" : "null";
    RunScript(CWString::FromUtf8("(function hook(d) { try { d.ondragstart = " + strHandler +
                                 "; if (d.body) d.body.ondragstart = " + strHandler +
                                 "; for (var i = 0; i < d.defaultView.frames.length; ++i)"
                                 "  hook(d.defaultView.frames[i].document); } catch (x) {} })(document)"));
}

// ---- Addresses

CWString WebAddressOfPath(const CWString& strAddress)
{
    // Only a leading slash marks a local path; anything else, a relative path included, passes
    // through unchanged.
    if (!strAddress.StartsWith(u"/", ECase::Sensitive))
        return strAddress;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strUrl = "file://";
    // Works on UTF-8 bytes, and unsigned, so that ch >> 4 stays within 0 to 15 for bytes above
    // 127. A space (0x20) becomes %20 and a two-byte letter becomes two escapes. Escaping %, ? and
    // # as well keeps them part of the path, so WebLocalPathOfAddress can restore it.
    for (unsigned char ch : strAddress.ToUtf8()) {
        const bool bPlain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                            ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (bPlain) {
            strUrl += static_cast<char>(ch);
        } else {
            strUrl += '%';
            strUrl += kHex[ch >> 4];
            strUrl += kHex[ch & 15];
        }
    }
    return CWString::FromUtf8(strUrl);
}

CWString WebLocalPathOfAddress(const CWString& strUrl)
{
    if (!strUrl.StartsWith(u"file://", ECase::Insensitive))
        return CWString();
    CWString strRest = strUrl.MidFrom(7);
    // Only this machine's files: "file:///path" or "file://localhost/path".
    if (strRest.StartsWith(u"localhost/", ECase::Insensitive))
        strRest = strRest.MidFrom(9);
    if (!strRest.StartsWith(u"/", ECase::Sensitive))
        return CWString();
    // Cut before decoding, so that an escaped question mark (%3F) remains part of the file name.
    const int nEnd = QueryOrFragmentStart(strRest);
    if (nEnd >= 0)
        strRest = strRest.Left(nEnd);
    std::string strPath;
    const std::string strBytes = strRest.ToUtf8();
    for (size_t i = 0; i < strBytes.size(); ++i) {
        // Decodes once, from left to right: %41 gives 4 * 16 + 1 = 65, the letter A, and %2541
        // gives the text %41, not A. A percent sign without two hex digits after it is kept as it
        // is.
        if (strBytes[i] == '%' && i + 2 < strBytes.size() && HexValue(strBytes[i + 1]) >= 0 &&
            HexValue(strBytes[i + 2]) >= 0) {
            const int nByte = HexValue(strBytes[i + 1]) * 16 + HexValue(strBytes[i + 2]);
            // A NUL would cut the path short.
            if (nByte == 0)
                return CWString();
            strPath += static_cast<char>(nByte);
            i += 2;
        } else {
            strPath += strBytes[i];
        }
    }
    return CWString::FromUtf8(strPath);
}

CWString WebAddressForLog(const CWString& strUrl)
{
    CWString strOut = strUrl;
    const int nEnd = QueryOrFragmentStart(strOut);
    if (nEnd >= 0)
        strOut = strOut.Left(nEnd);
    const int nScheme = strOut.Find(u"://");
    if (nScheme >= 0) {
        const int nHostStart = nScheme + 3;
        // The search for the sign-in part ends at the first slash after the host, so an @ in the
        // path is left alone.
        int nPathStart = strOut.Find(u'/', nHostStart);
        if (nPathStart < 0)
            nPathStart = strOut.GetLength();
        const int nAt = strOut.Left(nPathStart).ReverseFind(u'@');
        if (nAt >= nHostStart)
            strOut = strOut.Left(nHostStart) + strOut.MidFrom(nAt + 1);
    }
    return strOut;
}
