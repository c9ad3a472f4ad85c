/*
 * Implements the engine module's pages on WebKitGTK and exports the table through which the
 * program reaches them. CWebKitPage is the owner's handle: it turns calls into tasks for the
 * browser thread and answers queries from state cached under a mutex. CWebPageImpl holds the GTK
 * and WebKit objects, which are touched on the browser thread, and sends events back through the
 * owner's poster. Shared pointers carried by tasks and callbacks keep it alive after the handle is
 * gone; a cleared m_bAlive then silences events and a null m_pView stops engine work. Cookie
 * deletion uses the web context that all pages share.
 */
#include "platform/browser/WebPageBackend.h"
// Our Windows types come before GLib defines its TRUE and FALSE.
#include "platform/base/WinTypes.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

#include "platform/browser/engine/WebEngine.h"
#include "platform/gdi/GObjectHandles.h"

namespace {

// Snapshots taken after a load or an input, one every this many milliseconds, until the page
// has settled.
constexpr guint kSnapshotIntervalMs = 100;
// SnapshotSoon takes one snapshot at once and the timer 11 more, at 100 to 1100 ms; the twelfth
// tick only ends the timer.
constexpr int kSnapshotsAfterChange = 12;

std::string ToUtf8(const CWString& str)
{
    return str.ToUtf8();
}

// WebKit getters return null where there is no value yet, such as the title of a blank page; that
// becomes an empty string here.
CWString FromUtf8(const char* psz)
{
    return psz ? CWString::FromUtf8(psz) : CWString();
}

// The script that reports errors and a script's dialogs to the program instead of a dialog.
constexpr const char* kErrorScript =
    "window.addEventListener('error', function (e) {"
    " try { window.webkit.messageHandlers.hvScriptError.postMessage("
    "  String(e.message) + ' (' + String(e.filename) + ':' + String(e.lineno) + ':' + String(e.colno) + ')');"
    " } catch (x) {} }, true);";

// Added as a user style sheet, where !important wins over the page's own rules.
constexpr const char* kHiddenScrollBarsStyle = "::-webkit-scrollbar { display: none !important; }";

// A token that only the program's own pages learn: calls of window.external carry it.
std::string MakeExternalToken()
{
    // Four random numbers written in decimal, one after the other. They are digits only, so
    // ExternalScript can put them between quotes without escaping.
    std::random_device device;
    std::string strToken;
    for (int i = 0; i < 4; ++i)
        strToken += std::to_string(device());
    return strToken;
}

// Builds an object that accepts any method name. A call such as window.external.Foo(1, 'a') posts
// the array [token, "Foo", "[1,\"a\"]"] to the hvExternal handler and returns null at once, so the
// page cannot get a result back. The token stays in the closure of the function and is not a
// property the page can list. OnExternalMessage takes the three elements apart in this order.
std::string ExternalScript(const std::string& strToken)
{
    return "(function () { var t = '" + strToken +
           "'; var h = window.webkit.messageHandlers.hvExternal;"
           " window.external = new Proxy({}, { get: function (o, name) {"
           "  return function () { h.postMessage([t, String(name), JSON.stringify(Array.prototype.slice.call("
           "arguments))]); return null; }; } }); })();";
}

std::string FileUrlOfFolder(const CWString& strFolder)
{
    std::string strPath = ToUtf8(strFolder);
    while (!strPath.empty() && strPath.back() == '/')
        strPath.pop_back();
    CGCharPtr spUri(g_filename_to_uri(strPath.c_str(), nullptr, nullptr));
    return spUri ? std::string(spUri.get()) : std::string();
}

} // namespace

// Set once the process is ending: views are then left to the exit.
std::atomic<bool> g_bExiting{false};

// The one context of every page, null before the first page. Thread: the browser thread.
WebKitWebContext*& SharedContextSlot()
{
    static WebKitWebContext* s_pContext = nullptr;
    return s_pContext;
}

// Must be held by a shared_ptr from the start, because ToOwner, ToEngine, AskOwner and the
// asynchronous calls use shared_from_this. It has no cleanup in a destructor: DestroyView does
// that, on the browser thread.
class CWebPageImpl : public std::enable_shared_from_this<CWebPageImpl> {
public:
    CWebPageImpl(IWebPageEvents* pEvents, const SWebPageOptions& options, FWebTaskPoster fnPoster)
        : m_pEvents(pEvents), m_options(options), m_fnPoster(std::move(fnPoster)), m_strToken(MakeExternalToken())
    {
    }

    // ---- Owner's side

    void Detach() { m_bAlive = false; }

    // Posts an event to the owner. m_bAlive is tested when the task runs, not when it is posted,
    // since the page may be closed in between. Detach and the task both run on the owner's thread,
    // so the events object cannot go away between the test and the call.
    template <typename F>
    void ToOwner(F fnTask)
    {
        m_fnPoster([spSelf = shared_from_this(), fnTask = std::move(fnTask)]() mutable {
            if (spSelf->m_bAlive)
                fnTask(*spSelf->m_pEvents);
        });
    }

    // Queues work for the browser thread. The view is tested when the task runs: tasks queued
    // before CreateView has run come after it in the queue and find the view, while those that run
    // after DestroyView are dropped without notice.
    template <typename F>
    void ToEngine(F fnTask)
    {
        webengine::Post([spSelf = shared_from_this(), fnTask = std::move(fnTask)]() mutable {
            if (spSelf->m_pView)
                fnTask(*spSelf);
        });
    }

    // Shared state, written by the engine thread.
    mutable std::mutex m_mutex;
    // These fields are guarded by m_mutex. The owner's queries read them directly instead of
    // waiting for the browser thread, so they show the state as of the last engine event handled.
    SWebFrame m_frame;
    bool m_bHasFrame = false;
    CWString m_strLocation;
    CWString m_strTitle;
    bool m_bCanGoBack = false;
    bool m_bCanGoForward = false;

    // ---- Engine's side

    void CreateView()
    {
        // This reference is ours and the view takes one of its own, hence the separate unref in
        // DestroyView.
        m_pContent = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler(m_pContent, "hvScriptError");
        webkit_user_content_manager_register_script_message_handler(m_pContent, "hvExternal");
        // The part after the double colon limits each handler to messages posted under that name.
        g_signal_connect(m_pContent, "script-message-received::hvScriptError", G_CALLBACK(OnScriptErrorMessage), this);
        g_signal_connect(m_pContent, "script-message-received::hvExternal", G_CALLBACK(OnExternalMessage), this);
        // Done before the view exists, so the scripts are in place for the first document.
        AddUserScripts();

        m_pView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", m_pContent, "web-context",
                                               SharedContext(m_options.strDataFolder), nullptr));
        WebKitSettings* pSettings = webkit_web_view_get_settings(m_pView);
        webkit_settings_set_enable_developer_extras(pSettings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(pSettings, FALSE);
        ApplyUserAgent();

        // The view needs a top-level window to be laid out and to receive events; an offscreen one
        // gives it that without showing anything.
        m_pWindow = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(m_pWindow), m_options.nWidth, m_options.nHeight);
        gtk_widget_set_size_request(GTK_WIDGET(m_pView), m_options.nWidth, m_options.nHeight);
        gtk_container_add(GTK_CONTAINER(m_pWindow), GTK_WIDGET(m_pView));
        gtk_widget_show_all(m_pWindow);

        g_signal_connect(m_pView, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
        g_signal_connect(m_pView, "load-changed", G_CALLBACK(OnLoadChanged), this);
        g_signal_connect(m_pView, "load-failed", G_CALLBACK(OnLoadFailed), this);
        g_signal_connect(m_pView, "notify::title", G_CALLBACK(OnTitleNotify), this);
        g_signal_connect(m_pView, "notify::uri", G_CALLBACK(OnUriNotify), this);
        g_signal_connect(m_pView, "notify::estimated-load-progress", G_CALLBACK(OnProgressNotify), this);
        g_signal_connect(m_pView, "mouse-target-changed", G_CALLBACK(OnMouseTarget), this);
        g_signal_connect(m_pView, "script-dialog", G_CALLBACK(OnScriptDialog), this);
        g_signal_connect(m_pView, "context-menu", G_CALLBACK(OnContextMenu), this);
        // The history list is a GObject of its own, so DestroyView has to disconnect from it
        // separately.
        g_signal_connect(webkit_web_view_get_back_forward_list(m_pView), "changed", G_CALLBACK(OnHistoryChanged), this);
    }

    // One context for every page: the first page's folder keeps the engine's cookies, storage
    // and cache (none: the engine's own default folders). The context is ours and lives as long
    // as the process: the engine's default one is released by an exit handler, on whichever
    // thread ends the process, and the engine aborts when that is not this thread.
    static WebKitWebContext* SharedContext(const CWString& strFolder)
    {
        WebKitWebContext*& s_pContext = SharedContextSlot();
        if (s_pContext)
            return s_pContext;
        if (strFolder.IsEmpty()) {
            s_pContext = webkit_web_context_new();
            return s_pContext;
        }
        const std::string strData = ToUtf8(strFolder);
        const std::string strCache = strData + "/Cache";
        WebKitWebsiteDataManager* pData = webkit_website_data_manager_new(
            "base-data-directory", strData.c_str(), "base-cache-directory", strCache.c_str(), nullptr);
        s_pContext = webkit_web_context_new_with_website_data_manager(pData);
        // The context holds its own reference to the data manager, so ours can go.
        g_object_unref(pData);
        return s_pContext;
    }

    // Takes the page down on the browser thread. The signals carry a plain this pointer, so they
    // are disconnected before anything else can emit one; the load that is stopped afterwards is
    // then not reported as a failure. The null tests let it run on a page whose objects were never
    // made.
    void DestroyView()
    {
        // The timer also holds a plain this pointer and would fire into a dead object if it were
        // left running.
        if (m_nSnapshotTimer)
            g_source_remove(m_nSnapshotTimer);
        m_nSnapshotTimer = 0;
        if (m_pView) {
            g_signal_handlers_disconnect_by_data(m_pView, this);
            g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_pView), this);
            webkit_web_view_stop_loading(m_pView);
        }
        if (m_pContent)
            g_signal_handlers_disconnect_by_data(m_pContent, this);
        // At exit the window and the content manager are left as they are. Clearing m_pView is
        // still needed, because it is what makes queued tasks and late snapshots give up.
        if (g_bExiting) {
            m_pView = nullptr;
            return;
        }
        // Destroying the window destroys the view inside it, so m_pView must be cleared along with
        // it.
        if (m_pWindow)
            gtk_widget_destroy(m_pWindow);
        m_pWindow = nullptr;
        m_pView = nullptr;
        if (m_pContent)
            g_object_unref(m_pContent);
        m_pContent = nullptr;
    }

    // Rebuilds the whole set of scripts and styles from m_options. It starts by removing what is
    // there, so it can be called again after an option changes without adding anything twice. The
    // token stays the same, so pages loaded earlier can go on using theirs.
    void AddUserScripts()
    {
        webkit_user_content_manager_remove_all_scripts(m_pContent);
        webkit_user_content_manager_remove_all_style_sheets(m_pContent);
        // The two null lists mean no restriction by address: errors are reported from every page,
        // and from its frames too.
        WebKitUserScript* pErrors = webkit_user_script_new(kErrorScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                           nullptr);
        webkit_user_content_manager_add_script(m_pContent, pErrors);
        webkit_user_script_unref(pErrors);

        std::vector<std::string> astrPatterns;
        for (const CWString& strFolder : m_options.astrExternalFolders) {
            const std::string strUrl = FileUrlOfFolder(strFolder);
            if (!strUrl.empty())
                astrPatterns.push_back(strUrl + "/*");
        }
        // Without patterns the script must not be added at all, since a null list would allow it
        // on every page.
        if (!astrPatterns.empty()) {
            // Filled in a second pass because these pointers refer into astrPatterns: adding
            // another string there could move the earlier ones and leave the pointers dangling.
            // WebKit expects the list to end with a null.
            std::vector<const char*> apszPatterns;
            for (const std::string& str : astrPatterns)
                apszPatterns.push_back(str.c_str());
            apszPatterns.push_back(nullptr);
            WebKitUserScript* pExternal = webkit_user_script_new(
                ExternalScript(m_strToken).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, apszPatterns.data(), nullptr);
            webkit_user_content_manager_add_script(m_pContent, pExternal);
            webkit_user_script_unref(pExternal);
        }
        if (!m_options.bScrollBars) {
            WebKitUserStyleSheet* pStyle = webkit_user_style_sheet_new(kHiddenScrollBarsStyle,
                                                                       WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                                       WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
            webkit_user_content_manager_add_style_sheet(m_pContent, pStyle);
            webkit_user_style_sheet_unref(pStyle);
        }
    }

    void ApplyUserAgent()
    {
        WebKitSettings* pSettings = webkit_web_view_get_settings(m_pView);
        // Null selects WebKit's own user agent. The temporary UTF-8 string lives until the end of
        // this full expression, so its pointer is valid during the call.
        webkit_settings_set_user_agent(
            pSettings, m_options.strUserAgent.IsEmpty() ? nullptr : ToUtf8(m_options.strUserAgent).c_str());
    }

    bool IsExternalAllowedAt(const char* pszUri) const
    {
        if (!pszUri)
            return false;
        for (const CWString& strFolder : m_options.astrExternalFolders) {
            const std::string strPrefix = FileUrlOfFolder(strFolder) + "/";
            if (strPrefix.size() > 1 && std::strncmp(pszUri, strPrefix.c_str(), strPrefix.size()) == 0)
                return true;
        }
        return false;
    }

    // ---- Frames

    void SnapshotSoon()
    {
        // A change during a running series starts the count afresh and keeps the timer, so there
        // is at most one timer per page and the series ends about a second after the last change.
        m_nSnapshotsLeft = kSnapshotsAfterChange;
        if (!m_nSnapshotTimer)
            m_nSnapshotTimer = g_timeout_add(kSnapshotIntervalMs, OnSnapshotTimer, this);
        TakeSnapshot();
    }

    // Keeps a single snapshot in flight. Requests that come meanwhile merge into one follow-up:
    // three calls during a pending snapshot lead to one more, which shows the latest state.
    void TakeSnapshot()
    {
        if (m_bSnapshotPending) {
            m_bSnapshotAgain = true;
            return;
        }
        m_bSnapshotPending = true;
        // Noted at the request, because the load may finish while the snapshot is being made and
        // the picture could still be from before. One member is enough, as no second snapshot
        // overlaps.
        m_bSnapshotAfterLoad = m_bLoadFinished;
        // The callback receives its own shared_ptr on the heap, which keeps the page object alive
        // until the answer comes, even if the page is closed first.
        webkit_web_view_get_snapshot(m_pView, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     OnSnapshotReady, new std::shared_ptr<CWebPageImpl>(shared_from_this()));
    }

    static gboolean OnSnapshotTimer(gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        // Returning G_SOURCE_REMOVE ends the source, so the stored id is zeroed first; otherwise
        // SnapshotSoon would think a timer still runs and DestroyView would remove an id that no
        // longer exists.
        if (--pSelf->m_nSnapshotsLeft <= 0) {
            pSelf->m_nSnapshotTimer = 0;
            return G_SOURCE_REMOVE;
        }
        pSelf->TakeSnapshot();
        return G_SOURCE_CONTINUE;
    }

    static void OnSnapshotReady(GObject* pSource, GAsyncResult* pResult, gpointer pData)
    {
        // Takes over the heap-allocated shared_ptr, so it is freed on every way out.
        std::unique_ptr<std::shared_ptr<CWebPageImpl>> spHolder(static_cast<std::shared_ptr<CWebPageImpl>*>(pData));
        CWebPageImpl& self = **spHolder;
        cairo_surface_t* pSurface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(pSource), pResult, nullptr);
        self.m_bSnapshotPending = false;
        // The view was taken down while the snapshot was under way. The surface is still ours to
        // destroy, but nothing is stored or reported.
        if (!self.m_pView) {
            if (pSurface)
                cairo_surface_destroy(pSurface);
            return;
        }
        if (pSurface) {
            self.StoreFrame(pSurface);
            cairo_surface_destroy(pSurface);
            self.ToOwner([](IWebPageEvents& events) { events.OnFrame(); });
        }
        // The flag is cleared before the call, so that a request arriving during the new snapshot
        // can set it again.
        if (self.m_bSnapshotAgain) {
            self.m_bSnapshotAgain = false;
            self.TakeSnapshot();
        }
    }

    // Copies a snapshot into m_frame. Both accepted formats hold 32 bits per pixel in native byte
    // order, which is the layout SWebFrame promises; a surface of another format leaves the
    // previous frame in place.
    void StoreFrame(cairo_surface_t* pSurface)
    {
        cairo_surface_flush(pSurface);
        if (cairo_image_surface_get_format(pSurface) != CAIRO_FORMAT_ARGB32 &&
            cairo_image_surface_get_format(pSurface) != CAIRO_FORMAT_RGB24)
            return;
        const int nWidth = cairo_image_surface_get_width(pSurface);
        const int nHeight = cairo_image_surface_get_height(pSurface);
        const int nStride = cairo_image_surface_get_stride(pSurface);
        const unsigned char* pData = cairo_image_surface_get_data(pSurface);
        const bool bOpaque = cairo_image_surface_get_format(pSurface) == CAIRO_FORMAT_RGB24;
        std::vector<uint32_t> anPixels(static_cast<size_t>(nWidth) * nHeight);
        // Copied row by row because a cairo row may be padded: the source advances by the stride
        // in bytes, the target by the width in pixels.
        for (int y = 0; y < nHeight; ++y) {
            std::memcpy(&anPixels[static_cast<size_t>(y) * nWidth], pData + static_cast<size_t>(y) * nStride,
                        static_cast<size_t>(nWidth) * 4);
            // The top byte of an RGB24 pixel is undefined in cairo, so it is forced to opaque:
            // 0x00336699 becomes 0xff336699.
            if (bOpaque) {
                for (int x = 0; x < nWidth; ++x)
                    anPixels[static_cast<size_t>(y) * nWidth + x] |= 0xff000000u;
            }
        }
        // The lock is taken only now, with the pixels already converted, so CopyFrame on the
        // owner's thread waits for a move and not for the whole copy.
        std::lock_guard lock(m_mutex);
        m_frame.nWidth = nWidth;
        m_frame.nHeight = nHeight;
        m_frame.anPixels = std::move(anPixels);
        m_frame.bLoaded = m_bSnapshotAfterLoad;
        m_bHasFrame = true;
    }

    // ---- Engine events

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* pDecision, WebKitPolicyDecisionType eType,
                                   gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        // Here the address is already approved and the server has answered. FALSE leaves the
        // decision to WebKit, which then shows the content.
        if (eType == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What the engine cannot show would become a download: the program does not take it.
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(pDecision))) {
                webkit_policy_decision_ignore(pDecision);
                return TRUE;
            }
            return FALSE;
        }
        WebKitNavigationAction* pAction = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(pDecision));
        WebKitURIRequest* pRequest = webkit_navigation_action_get_request(pAction);
        const CWString strUrl = FromUtf8(webkit_uri_request_get_uri(pRequest));
        // The owner answers later and on another thread. This reference keeps the decision open
        // after the handler returns, and TRUE tells WebKit that it will be answered; AskOwner
        // releases the reference.
        g_object_ref(pDecision);
        if (eType == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            pSelf->AskOwner(
                pDecision, [strUrl](IWebPageEvents& events) { return events.OnNewWindow(strUrl); }, strUrl, true);
            return TRUE;
        }
        // The engine does not hand the request body to its embedder.
        const CWString strPostData;
        pSelf->AskOwner(
            pDecision,
            [strUrl, strPostData](IWebPageEvents& events) {
                return events.OnBeforeNavigate(strUrl, strPostData, true);
            },
            strUrl, false);
        return TRUE;
    }

    // Asks the owner whether to cancel; a new window that goes ahead opens in this page.
    template <typename F>
    void AskOwner(WebKitPolicyDecision* pDecision, F fnAsk, const CWString& strUrl, bool bNewWindow)
    {
        auto spSelf = shared_from_this();
        // Posts directly instead of through ToOwner and ToEngine, because those drop their task
        // once the page is closed. The decision must still be answered and its reference released,
        // so a closed page counts as a cancel, without touching the events object.
        m_fnPoster([spSelf, pDecision, fnAsk = std::move(fnAsk), strUrl, bNewWindow]() mutable {
            const bool bCancel = !spSelf->m_bAlive || fnAsk(*spSelf->m_pEvents);
            webengine::Post([spSelf, pDecision, bCancel, strUrl, bNewWindow] {
                // A new window is refused in either case, since this program opens none. If the
                // owner let it go ahead, the address is loaded into this view below, provided the
                // view still exists.
                if (bCancel || bNewWindow)
                    webkit_policy_decision_ignore(pDecision);
                else
                    webkit_policy_decision_use(pDecision);
                g_object_unref(pDecision);
                if (!bCancel && bNewWindow && spSelf->m_pView)
                    webkit_web_view_load_uri(spSelf->m_pView, ToUtf8(strUrl).c_str());
            });
        });
    }

    // Turns the stages of a load into events. The address is copied at once, because the events
    // run later, when the view may already be elsewhere.
    static void OnLoadChanged(WebKitWebView* pView, WebKitLoadEvent eEvent, gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        const CWString strUrl = FromUtf8(webkit_web_view_get_uri(pView));
        pSelf->UpdateLocation();
        switch (eEvent) {
        case WEBKIT_LOAD_STARTED:
            // Both flags describe the current load only, so each start resets them.
            pSelf->m_bErrorReported = false;
            pSelf->m_bLoadFinished = false;
            break;
        case WEBKIT_LOAD_COMMITTED: {
            pSelf->m_bCommitted = true;
            int nStatus = 0;
            // The resource or its response can be missing, and a file: address has no HTTP status;
            // the status then stays 0 and counts as no error here.
            if (WebKitWebResource* pResource = webkit_web_view_get_main_resource(pView)) {
                if (WebKitURIResponse* pResponse = webkit_web_resource_get_response(pResource))
                    nStatus = static_cast<int>(webkit_uri_response_get_status_code(pResponse));
            }
            // An error page from the server is still a committed page, so the owner hears the
            // error first and then the completion. The flag stops OnLoadFailed from reporting the
            // same load again.
            if (nStatus >= 400) {
                pSelf->m_bErrorReported = true;
                pSelf->ToOwner([strUrl, nStatus](IWebPageEvents& events) { events.OnNavigateError(strUrl, nStatus); });
            }
            pSelf->ToOwner([strUrl](IWebPageEvents& events) { events.OnNavigateComplete(strUrl); });
            pSelf->SnapshotSoon();
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            // Set before the snapshot is requested, so that its frame is marked as loaded.
            pSelf->m_bLoadFinished = true;
            pSelf->ToOwner([strUrl](IWebPageEvents& events) {
                events.OnDocumentComplete(strUrl);
                events.OnDownloadComplete();
            });
            pSelf->SnapshotSoon();
            break;
        default:
            break;
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* pszUri, GError* pError, gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        // A navigation the program cancelled, or one replaced by the next, is no failure.
        if (g_error_matches(pError, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(pError, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
            pSelf->m_bErrorReported)
            return FALSE;
        const CWString strUrl = FromUtf8(pszUri);
        // A missing local file is reported as 404, like a missing page on a server; other failures
        // carry 0.
        const int nStatus = g_error_matches(pError, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST)
                                ? 404
                                : 0;
        pSelf->ToOwner([strUrl, nStatus](IWebPageEvents& events) { events.OnNavigateError(strUrl, nStatus); });
        // FALSE lets WebKit go on to show its own error page.
        return FALSE;
    }

    // Takes m_mutex itself, and the mutex is not recursive, so callers must not hold it.
    void UpdateLocation()
    {
        std::lock_guard lock(m_mutex);
        m_strLocation = FromUtf8(webkit_web_view_get_uri(m_pView));
    }

    static void OnTitleNotify(WebKitWebView* pView, GParamSpec*, gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        const CWString strTitle = FromUtf8(webkit_web_view_get_title(pView));
        pSelf->UpdateLocation();
        {
            std::lock_guard lock(pSelf->m_mutex);
            pSelf->m_strTitle = strTitle;
        }
        pSelf->ToOwner([strTitle](IWebPageEvents& events) { events.OnTitleChange(strTitle); });
    }

    static void OnUriNotify(WebKitWebView*, GParamSpec*, gpointer pData)
    {
        static_cast<CWebPageImpl*>(pData)->UpdateLocation();
    }

    static void OnProgressNotify(WebKitWebView* pView, GParamSpec*, gpointer pData)
    {
        // WebKit gives a fraction from 0 to 1; the cast cuts it down, so 0.456 becomes 45 out of
        // 100.
        const int nProgress = static_cast<int>(webkit_web_view_get_estimated_load_progress(pView) * 100.0);
        static_cast<CWebPageImpl*>(pData)->ToOwner(
            [nProgress](IWebPageEvents& events) { events.OnProgressChange(nProgress, 100); });
    }

    static void OnMouseTarget(WebKitWebView*, WebKitHitTestResult* pHit, guint, gpointer pData)
    {
        const CWString strLink = webkit_hit_test_result_context_is_link(pHit)
                                     ? FromUtf8(webkit_hit_test_result_get_link_uri(pHit))
                                     : CWString();
        static_cast<CWebPageImpl*>(pData)->ToOwner(
            [strLink](IWebPageEvents& events) { events.OnStatusTextChange(strLink); });
    }

    static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* pDialog, gpointer pData)
    {
        // Handled without a dialog: a confirm answers no, a prompt gives nothing.
        const CWString strText = FromUtf8(webkit_script_dialog_get_message(pDialog));
        static_cast<CWebPageImpl*>(pData)->ToOwner(
            [strText](IWebPageEvents& events) { events.OnScriptMessage(strText); });
        return TRUE;
    }

    // The engine's own menu would open outside our window: the owner offers its menus instead.
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
    {
        return TRUE;
    }

    // WebKit signals any change of the list, while the owner only wants to hear when a direction
    // becomes possible or impossible. The new state is therefore compared with the cached one, and
    // both are replaced under a single lock.
    static void OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer pData)
    {
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        const bool bBack = webkit_web_view_can_go_back(pSelf->m_pView) != FALSE;
        const bool bForward = webkit_web_view_can_go_forward(pSelf->m_pView) != FALSE;
        bool bBackChanged = false;
        bool bForwardChanged = false;
        {
            std::lock_guard lock(pSelf->m_mutex);
            bBackChanged = bBack != pSelf->m_bCanGoBack;
            bForwardChanged = bForward != pSelf->m_bCanGoForward;
            pSelf->m_bCanGoBack = bBack;
            pSelf->m_bCanGoForward = bForward;
        }
        // Posted after the lock is released: if a poster ran the task at once, an owner calling
        // CanGoBack from the event would otherwise wait for a mutex its own thread holds.
        if (bForwardChanged)
            pSelf->ToOwner(
                [bForward](IWebPageEvents& events) { events.OnCommandStateChange(kWebCommandForward, bForward); });
        if (bBackChanged)
            pSelf->ToOwner([bBack](IWebPageEvents& events) { events.OnCommandStateChange(kWebCommandBack, bBack); });
    }

    static void OnScriptErrorMessage(WebKitUserContentManager*, WebKitJavascriptResult* pResult, gpointer pData)
    {
        JSCValue* pValue = webkit_javascript_result_get_js_value(pResult);
        CGCharPtr spText(jsc_value_to_string(pValue));
        const CWString strText = FromUtf8(spText.get());
        static_cast<CWebPageImpl*>(pData)->ToOwner(
            [strText](IWebPageEvents& events) { events.OnScriptMessage(strText); });
    }

    // Passes on a window.external call if three things hold: the message is an array, the view's
    // current address lies under one of the named folders, and the first element is this page's
    // token. Anything else is dropped silently. The method name and the JSON text of the arguments
    // go to the owner unparsed.
    static void OnExternalMessage(WebKitUserContentManager*, WebKitJavascriptResult* pResult, gpointer pData)
    {
        JSCValue* pValue = webkit_javascript_result_get_js_value(pResult);
        auto* pSelf = static_cast<CWebPageImpl*>(pData);
        // The address is checked again for each message, because the view may have moved on since
        // the script was injected.
        if (!jsc_value_is_array(pValue) || !pSelf->IsExternalAllowedAt(webkit_web_view_get_uri(pSelf->m_pView)))
            return;
        CGObjectPtr<JSCValue> spToken(jsc_value_object_get_property_at_index(pValue, 0));
        CGObjectPtr<JSCValue> spMethod(jsc_value_object_get_property_at_index(pValue, 1));
        CGObjectPtr<JSCValue> spArguments(jsc_value_object_get_property_at_index(pValue, 2));
        CGCharPtr spTokenText(jsc_value_to_string(spToken.get()));
        if (!spTokenText || pSelf->m_strToken != spTokenText.get())
            return;
        CGCharPtr spMethodText(jsc_value_to_string(spMethod.get()));
        CGCharPtr spArgumentsText(jsc_value_to_string(spArguments.get()));
        const CWString strMethod = FromUtf8(spMethodText.get());
        const CWString strArguments = FromUtf8(spArgumentsText.get());
        pSelf->ToOwner(
            [strMethod, strArguments](IWebPageEvents& events) { events.OnExternalCall(strMethod, strArguments); });
    }

    // ---- Input

    void SendButton(int x, int y, int nButton, bool bDown, int nClickCount)
    {
        GdkWindow* pWindow = gtk_widget_get_window(GTK_WIDGET(m_pView));
        // The widget has no GDK window until it is realised, and without one there is nothing to
        // address the event to.
        if (!pWindow)
            return;
        GdkEventType eType = GDK_BUTTON_RELEASE;
        if (bDown)
            eType = nClickCount >= 2 ? GDK_2BUTTON_PRESS : GDK_BUTTON_PRESS;
        GdkEvent* pEvent = gdk_event_new(eType);
        // gdk_event_free drops a reference to the window, so the event must be given one of its
        // own.
        pEvent->button.window = GDK_WINDOW(g_object_ref(pWindow));
        pEvent->button.send_event = TRUE;
        pEvent->button.time = GDK_CURRENT_TIME;
        pEvent->button.x = x;
        pEvent->button.y = y;
        pEvent->button.button = static_cast<guint>(nButton);
        SetPointer(pEvent, pWindow);
        gtk_main_do_event(pEvent);
        gdk_event_free(pEvent);
        SnapshotSoon();
    }

    // Unlike the other inputs, a move asks for no snapshots, so a stream of moves does not keep
    // the series running.
    void SendMotion(int x, int y)
    {
        GdkWindow* pWindow = gtk_widget_get_window(GTK_WIDGET(m_pView));
        if (!pWindow)
            return;
        GdkEvent* pEvent = gdk_event_new(GDK_MOTION_NOTIFY);
        pEvent->motion.window = GDK_WINDOW(g_object_ref(pWindow));
        pEvent->motion.send_event = TRUE;
        pEvent->motion.time = GDK_CURRENT_TIME;
        pEvent->motion.x = x;
        pEvent->motion.y = y;
        SetPointer(pEvent, pWindow);
        gtk_main_do_event(pEvent);
        gdk_event_free(pEvent);
    }

    void SendScroll(int x, int y, int nDeltaX, int nDeltaY)
    {
        GdkWindow* pWindow = gtk_widget_get_window(GTK_WIDGET(m_pView));
        if (!pWindow)
            return;
        GdkEvent* pEvent = gdk_event_new(GDK_SCROLL);
        pEvent->scroll.window = GDK_WINDOW(g_object_ref(pWindow));
        pEvent->scroll.send_event = TRUE;
        pEvent->scroll.time = GDK_CURRENT_TIME;
        pEvent->scroll.x = x;
        pEvent->scroll.y = y;
        // Smooth scrolling is the kind that reads delta_x and delta_y; the other directions stand
        // for one fixed step each.
        pEvent->scroll.direction = GDK_SCROLL_SMOOTH;
        pEvent->scroll.delta_x = nDeltaX;
        pEvent->scroll.delta_y = nDeltaY;
        SetPointer(pEvent, pWindow);
        gtk_main_do_event(pEvent);
        gdk_event_free(pEvent);
        SnapshotSoon();
    }

    void SendKey(unsigned nKeySym, const std::string& strText, bool bDown)
    {
        // Keys go to the top-level window, not to the view's: GTK passes them on to the widget
        // that has the focus. That is why the view grabs the focus first.
        GdkWindow* pWindow = gtk_widget_get_window(m_pWindow);
        if (!pWindow)
            return;
        gtk_widget_grab_focus(GTK_WIDGET(m_pView));
        GdkEvent* pEvent = gdk_event_new(bDown ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
        pEvent->key.window = GDK_WINDOW(g_object_ref(pWindow));
        pEvent->key.send_event = TRUE;
        pEvent->key.time = GDK_CURRENT_TIME;
        pEvent->key.keyval = nKeySym;
        // The event owns this string and gdk_event_free frees it with g_free, hence the GLib copy.
        pEvent->key.string = g_strdup(strText.c_str());
        pEvent->key.length = static_cast<gint>(strText.size());
        GdkKeymapKey* pKeys = nullptr;
        gint nKeys = 0;
        // Looks up a physical key that produces the symbol and takes the first match. A symbol
        // found on no key leaves the code at 0, and the event then carries only the symbol and its
        // text.
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(pWindow)), nKeySym,
                                              &pKeys, &nKeys) &&
            nKeys > 0)
            pEvent->key.hardware_keycode = static_cast<guint16>(pKeys[0].keycode);
        g_free(pKeys);
        GdkSeat* pSeat = gdk_display_get_default_seat(gdk_window_get_display(pWindow));
        gdk_event_set_device(pEvent, gdk_seat_get_keyboard(pSeat));
        gtk_main_do_event(pEvent);
        gdk_event_free(pEvent);
        SnapshotSoon();
    }

    // An event from gdk_event_new belongs to no device, while GTK expects pointer events to name
    // one; the seat's own pointer is used.
    static void SetPointer(GdkEvent* pEvent, GdkWindow* pWindow)
    {
        GdkSeat* pSeat = gdk_display_get_default_seat(gdk_window_get_display(pWindow));
        gdk_event_set_device(pEvent, gdk_seat_get_pointer(pSeat));
    }

    // ---- Scripts

    void Evaluate(const std::string& strScript, std::function<void(const CWString&)> fnAnswer)
    {
        // The pair travels through WebKit as a plain pointer and OnScriptDone frees it. Its
        // shared_ptr keeps the page object alive until the script has ended.
        auto* pHolder = new std::pair<std::shared_ptr<CWebPageImpl>, std::function<void(const CWString&)>>(
            shared_from_this(), std::move(fnAnswer));
        webkit_web_view_evaluate_javascript(m_pView, strScript.c_str(), static_cast<gssize>(strScript.size()), nullptr,
                                            nullptr, nullptr, OnScriptDone, pHolder);
    }

    // Turns the script's result into text. A script that threw gives no value, and undefined and
    // null are left out on purpose, so all three answer with empty text; the number 42 answers
    // with 42.
    static void OnScriptDone(GObject* pSource, GAsyncResult* pResult, gpointer pData)
    {
        std::unique_ptr<std::pair<std::shared_ptr<CWebPageImpl>, std::function<void(const CWString&)>>> spHolder(
            static_cast<std::pair<std::shared_ptr<CWebPageImpl>, std::function<void(const CWString&)>>*>(pData));
        CWString strAnswer;
        if (JSCValue* pValue = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(pSource), pResult, nullptr)) {
            if (!jsc_value_is_undefined(pValue) && !jsc_value_is_null(pValue)) {
                CGCharPtr spText(jsc_value_to_string(pValue));
                strAnswer = FromUtf8(spText.get());
            }
            g_object_unref(pValue);
        }
        if (!spHolder->second)
            return;
        // The answer has no use for the events object, so it is posted directly, with the same
        // test as in ToOwner: once the page is closed, fnAnswer is not called.
        spHolder->first->m_fnPoster([spSelf = spHolder->first, fnAnswer = std::move(spHolder->second), strAnswer] {
            if (spSelf->m_bAlive)
                fnAnswer(strAnswer);
        });
    }

    // Not owned. It is used in tasks on the owner's thread, after the test of m_bAlive.
    IWebPageEvents* m_pEvents;
    SWebPageOptions m_options; // the engine's copy after creation
    FWebTaskPoster m_fnPoster;
    // Goes from true to false once, in Detach, and does not come back.
    std::atomic<bool> m_bAlive{true};
    const std::string m_strToken;

    GtkWidget* m_pWindow = nullptr;
    // Null before CreateView and after DestroyView; ToEngine and late callbacks use it to tell
    // whether the page can still be worked on.
    WebKitWebView* m_pView = nullptr;
    // Whether a load has committed: WebKit aborts the process on a reload before the first one.
    bool m_bCommitted = false;
    // The flags and counters from here on belong to the browser thread and are used without the
    // mutex.
    bool m_bLoadFinished = false;
    bool m_bSnapshotAfterLoad = false;
    WebKitUserContentManager* m_pContent = nullptr;
    // Source id of the running snapshot timer; 0 when none runs.
    guint m_nSnapshotTimer = 0;
    int m_nSnapshotsLeft = 0;
    bool m_bSnapshotPending = false;
    bool m_bSnapshotAgain = false;
    bool m_bErrorReported = false;
};

// ---- The page as the program sees it

class CWebKitPage final : public IWebPageBackend {
public:
    explicit CWebKitPage(std::shared_ptr<CWebPageImpl> spImpl) : m_spImpl(std::move(spImpl)) {}
    ~CWebKitPage() override;

    void Navigate(const CWString& strUrl) override;
    void Reload() override;
    void Stop() override;
    bool GoBack() override;
    bool GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    CWString GetLocation() const override;
    CWString GetTitle() const override;
    void Resize(int nWidth, int nHeight) override;
    void SetContextMenu(bool bAllowed) override;
    void SetScrollBars(bool bShown) override;
    void SetUserAgent(const CWString& strUserAgent) override;
    bool CopyFrame(SWebFrame& frame) const override;
    void MouseButton(int x, int y, int nButton, bool bDown, int nClickCount) override;
    void MouseMove(int x, int y) override;
    void Wheel(int x, int y, int nDeltaX, int nDeltaY) override;
    void Key(unsigned nKeySym, const std::string& strText, bool bDown) override;
    void TypeCharacter(char32_t ch) override;
    void RunScript(const CWString& strScript, std::function<void(const CWString&)> fnAnswer) override;

private:
    std::shared_ptr<CWebPageImpl> m_spImpl;
};

// Detach comes first and runs on the owner's thread, so events already queued there find the page
// closed and do nothing. The view is taken down later on the browser thread, and the captured
// pointer keeps the object alive until then.
CWebKitPage::~CWebKitPage()
{
    m_spImpl->Detach();
    webengine::Post([spImpl = m_spImpl] { spImpl->DestroyView(); });
}

void CWebKitPage::Navigate(const CWString& strUrl)
{
    m_spImpl->ToEngine(
        [strUrl](CWebPageImpl& impl) { webkit_web_view_load_uri(impl.m_pView, ToUtf8(strUrl).c_str()); });
}

void CWebKitPage::Reload()
{
    m_spImpl->ToEngine([](CWebPageImpl& impl) {
        const char* pszUri = webkit_web_view_get_uri(impl.m_pView);
        // Before the first commit a reload is replaced by loading the pending address again; with
        // no address there is nothing to do.
        if (impl.m_bCommitted)
            webkit_web_view_reload(impl.m_pView);
        else if (pszUri)
            webkit_web_view_load_uri(impl.m_pView, pszUri);
    });
}

void CWebKitPage::Stop()
{
    m_spImpl->ToEngine([](CWebPageImpl& impl) { webkit_web_view_stop_loading(impl.m_pView); });
}

// Decides by the cached state, so true means that the step was requested, not that it has been
// made. CanGoBack has released the lock again before the task is posted.
bool CWebKitPage::GoBack()
{
    if (!CanGoBack())
        return false;
    m_spImpl->ToEngine([](CWebPageImpl& impl) { webkit_web_view_go_back(impl.m_pView); });
    return true;
}

bool CWebKitPage::GoForward()
{
    if (!CanGoForward())
        return false;
    m_spImpl->ToEngine([](CWebPageImpl& impl) { webkit_web_view_go_forward(impl.m_pView); });
    return true;
}

bool CWebKitPage::CanGoBack() const
{
    std::lock_guard lock(m_spImpl->m_mutex);
    return m_spImpl->m_bCanGoBack;
}

bool CWebKitPage::CanGoForward() const
{
    std::lock_guard lock(m_spImpl->m_mutex);
    return m_spImpl->m_bCanGoForward;
}

CWString CWebKitPage::GetLocation() const
{
    std::lock_guard lock(m_spImpl->m_mutex);
    return m_spImpl->m_strLocation;
}

CWString CWebKitPage::GetTitle() const
{
    std::lock_guard lock(m_spImpl->m_mutex);
    return m_spImpl->m_strTitle;
}

void CWebKitPage::Resize(int nWidth, int nHeight)
{
    nWidth = std::max(nWidth, 1);
    nHeight = std::max(nHeight, 1);
    m_spImpl->ToEngine([nWidth, nHeight](CWebPageImpl& impl) {
        // The request sets the smallest size of the view, and the window cannot shrink below it,
        // so it has to change before the window is resized.
        gtk_widget_set_size_request(GTK_WIDGET(impl.m_pView), nWidth, nHeight);
        gtk_window_resize(GTK_WINDOW(impl.m_pWindow), nWidth, nHeight);
        impl.SnapshotSoon();
    });
}

void CWebKitPage::SetContextMenu(bool bAllowed)
{
    m_spImpl->ToEngine([bAllowed](CWebPageImpl& impl) { impl.m_options.bContextMenu = bAllowed; });
}

void CWebKitPage::SetScrollBars(bool bShown)
{
    m_spImpl->ToEngine([bShown](CWebPageImpl& impl) {
        // An unchanged setting returns early, which spares rebuilding all scripts and styles.
        if (impl.m_options.bScrollBars == bShown)
            return;
        impl.m_options.bScrollBars = bShown;
        impl.AddUserScripts();
    });
}

void CWebKitPage::SetUserAgent(const CWString& strUserAgent)
{
    m_spImpl->ToEngine([strUserAgent](CWebPageImpl& impl) {
        impl.m_options.strUserAgent = strUserAgent;
        impl.ApplyUserAgent();
    });
}

bool CWebKitPage::CopyFrame(SWebFrame& frame) const
{
    // The whole frame is copied under the lock, so size, pixels and bLoaded belong to the same
    // snapshot.
    std::lock_guard lock(m_spImpl->m_mutex);
    if (!m_spImpl->m_bHasFrame)
        return false;
    frame = m_spImpl->m_frame;
    return true;
}

void CWebKitPage::MouseButton(int x, int y, int nButton, bool bDown, int nClickCount)
{
    m_spImpl->ToEngine([=](CWebPageImpl& impl) { impl.SendButton(x, y, nButton, bDown, nClickCount); });
}

void CWebKitPage::MouseMove(int x, int y)
{
    m_spImpl->ToEngine([=](CWebPageImpl& impl) { impl.SendMotion(x, y); });
}

void CWebKitPage::Wheel(int x, int y, int nDeltaX, int nDeltaY)
{
    m_spImpl->ToEngine([=](CWebPageImpl& impl) { impl.SendScroll(x, y, nDeltaX, nDeltaY); });
}

void CWebKitPage::Key(unsigned nKeySym, const std::string& strText, bool bDown)
{
    m_spImpl->ToEngine([=](CWebPageImpl& impl) { impl.SendKey(nKeySym, strText, bDown); });
}

void CWebKitPage::TypeCharacter(char32_t ch)
{
    const unsigned nKeySym = gdk_unicode_to_keyval(static_cast<guint32>(ch));
    const std::string strText = CWString(static_cast<char16_t>(ch)).ToUtf8();
    CWebKitPage::Key(nKeySym, strText, true);
    CWebKitPage::Key(nKeySym, strText, false);
}

// The answer comes back through OnScriptDone. If the view is gone when the task runs, the script
// is not run and fnAnswer is not called.
void CWebKitPage::RunScript(const CWString& strScript, std::function<void(const CWString&)> fnAnswer)
{
    m_spImpl->ToEngine([strScript, fnAnswer = std::move(fnAnswer)](CWebPageImpl& impl) mutable {
        impl.Evaluate(ToUtf8(strScript), std::move(fnAnswer));
    });
}

// ---- Entry

namespace {

bool StartEngine(std::string* pstrWhy)
{
    return webengine::Start(pstrWhy);
}

// Returns before the view exists. CreateView is posted before the handle is given out, and tasks
// run in the order they were posted, so whatever the owner calls next finds the view ready. The
// caller owns the returned page.
IWebPageBackend* CreatePage(IWebPageEvents* pEvents, const SWebPageOptions& options, FWebTaskPoster fnPoster)
{
    if (!pEvents || !fnPoster || !webengine::Start(nullptr))
        return nullptr;
    auto spImpl = std::make_shared<CWebPageImpl>(pEvents, options, std::move(fnPoster));
    webengine::Post([spImpl] { spImpl->CreateView(); });
    return new CWebKitPage(std::move(spImpl));
}

void PrepareForExit()
{
    // Atomic, because the program sets it from its own thread while DestroyView reads it on the
    // browser thread.
    g_bExiting = true;
}

// One deletion: its cookies go one by one, and the answer comes when the last has gone.
struct SCookieDeletion {
    std::string strHost;
    std::vector<std::string> astrNames;
    std::function<void(int)> fnDone;
    // Deletions still unanswered. The callbacks that change both counters run on the browser
    // thread, so plain integers will do.
    int nPending = 0;
    int nDeleted = 0;
};

void OnCookieDeleted(GObject* pManager, GAsyncResult* pResult, gpointer pData)
{
    auto* pDeletion = static_cast<std::shared_ptr<SCookieDeletion>*>(pData);
    // Each asynchronous call carries its own heap-allocated shared_ptr. It is copied and freed at
    // once, and the copy keeps the record alive to the end of this function.
    const std::shared_ptr<SCookieDeletion> spDeletion = *pDeletion;
    delete pDeletion;
    if (webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(pManager), pResult, nullptr))
        ++spDeletion->nDeleted;
    // A failed deletion still counts as answered, or fnDone would never run: with three cookies
    // and one failure the answer is 2.
    if (--spDeletion->nPending == 0)
        spDeletion->fnDone(spDeletion->nDeleted);
}

void OnAllCookies(GObject* pManager, GAsyncResult* pResult, gpointer pData)
{
    auto* pDeletion = static_cast<std::shared_ptr<SCookieDeletion>*>(pData);
    const std::shared_ptr<SCookieDeletion> spDeletion = *pDeletion;
    delete pDeletion;
    WebKitCookieManager* pCookies = WEBKIT_COOKIE_MANAGER(pManager);
    GList* pAll = webkit_cookie_manager_get_all_cookies_finish(pCookies, pResult, nullptr);
    // Counted before the first deletion starts, so that none can answer early.
    std::vector<SoupCookie*> apNamed;
    for (GList* pItem = pAll; pItem; pItem = pItem->next) {
        auto* pCookie = static_cast<SoupCookie*>(pItem->data);
        const std::string strName = soup_cookie_get_name(pCookie);
        // The first test asks whether the cookie would apply to the host, which takes in cookies
        // set for a parent domain; the second wants an exact, case-sensitive name.
        if (soup_cookie_domain_matches(pCookie, spDeletion->strHost.c_str()) &&
            std::find(spDeletion->astrNames.begin(), spDeletion->astrNames.end(), strName) !=
                spDeletion->astrNames.end())
            apNamed.push_back(pCookie);
    }
    spDeletion->nPending = static_cast<int>(apNamed.size());
    for (SoupCookie* pCookie : apNamed)
        webkit_cookie_manager_delete_cookie(pCookies, pCookie, nullptr, OnCookieDeleted,
                                            new std::shared_ptr<SCookieDeletion>(spDeletion));
    g_list_free_full(pAll, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    // With no match no deletion callback will ever come, so the answer has to be given here.
    if (apNamed.empty())
        spDeletion->fnDone(0);
}

void DeleteCookies(const std::string& strHost, const std::vector<std::string>& astrNames,
                   std::function<void(int)> fnDone)
{
    auto spDeletion = std::make_shared<SCookieDeletion>(SCookieDeletion{strHost, astrNames, std::move(fnDone)});
    const bool bPosted = webengine::Post([spDeletion] {
        WebKitWebContext* pContext = SharedContextSlot();
        // No context means that no view was created yet, so there are no cookies to look for; the
        // slot is only read, so that asking does not create a context.
        if (!pContext) {
            spDeletion->fnDone(0);
            return;
        }
        WebKitCookieManager* pCookies = webkit_website_data_manager_get_cookie_manager(
            webkit_web_context_get_website_data_manager(pContext));
        webkit_cookie_manager_get_all_cookies(pCookies, nullptr, OnAllCookies,
                                              new std::shared_ptr<SCookieDeletion>(spDeletion));
    });
    // The task was dropped and will not answer, so the promised call is made here.
    if (!bPosted)
        spDeletion->fnDone(0);
}

} // namespace

// C linkage keeps the exported name unmangled, so that it equals kWebEngineEntryName, and the
// visibility attribute keeps it findable even if the module hides its symbols by default.
extern "C" __attribute__((visibility("default"))) const SWebEngineEntry* HvWebEngineEntry()
{
    // Filled by position, so the order must follow the fields of SWebEngineEntry. It is static
    // because the program keeps the pointer for as long as it runs.
    static const SWebEngineEntry s_entry{kWebEngineEntryVersion, StartEngine, CreatePage, PrepareForExit,
                                         DeleteCookies};
    return &s_entry;
}
