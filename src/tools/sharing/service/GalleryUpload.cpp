/*
 * Packs a gallery folder into a zip, sends it by FTP and submits it to the gallery service, and
 * also puts account questions to that service. The constructor copies the settings and reads the
 * service address, on which the requests depend. SendSubmit drives the run: ZipGallery makes the
 * GUID and the archive, UploadZip sends it, and the submit request names the same GUID. The cancel
 * flag is tested along the way, and status texts reach the page through a locked string and a
 * notification.
 */
#include "tools/sharing/service/GalleryUpload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>

#include "core/Encoding.h"
#include "platform/base/Guid.h"
#include "platform/window/UiThread.h"
#include "system/archive/Zip.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/FtpConnection.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"
#include "tools/sharing/service/MyGalSettings.h"

namespace {

constexpr int kServiceConfigurationString = 31;
constexpr int kUploadConfigurationString = 30;
constexpr int kDefaultFtpPort = 21;
constexpr int kZipLevel = 9;

bool IsExistingFolder(const CWString& strFolder)
{
    struct stat info {};
    return stat(strFolder.ToUtf8().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives -1 when the file cannot be examined.
int64_t FileSize(const CWString& strPath)
{
    struct stat info {};
    return stat(strPath.ToUtf8().c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

CWString NewGuidText()
{
    GUID guid{};
    if (CoCreateGuid(&guid) < 0)
        return CWString();
    // The text takes 38 characters with its braces plus the terminator, so 40 is enough.
    char16_t szText[40] = {};
    if (StringFromGUID2(guid, szText, 40) == 0)
        return CWString();
    CWString strText(szText);
    // The bare GUID goes into both a file name and a web address, where braces would be in the
    // way.
    strText.TrimSet(u"{}");
    return strText;
}

// Removes every range from the opener to "//", nested ones included.
void RemoveSchemeRanges(CWString& strText, std::u16string_view svOpen)
{
    for (;;) {
        const SRange range = strText.FindDelimited(0, svOpen, u"//", ECase::Insensitive, true, true);
        // An empty range or a failed replacement must end the loop, or it would find the same
        // place for ever.
        if (!range.IsFound() || range.m_nEnd <= range.m_nStart ||
            !strText.ReplaceRange(range.m_nStart, range.m_nEnd, u""))
            return;
    }
}

// "host:port": the port apart; the default without one.
void SplitPort(CWString& strHost, int& nPort)
{
    // "a.b:2121" gives host "a.b" and port 2121. "a.b:0" and "a.b:x" also lose the part after the
    // colon but keep port 21, since atoi gives 0 for both.
    nPort = kDefaultFtpPort;
    const int nColon = strHost.ReverseFind(u':');
    if (nColon <= 0)
        return;
    const int nValue = std::atoi(strHost.MidFrom(nColon + 1).ToUtf8().c_str());
    if (nValue > 0 && nValue < 65536)
        nPort = nValue;
    strHost = strHost.Left(nColon);
}

// pUserData is the upload that UploadZip registered; SetStatus both stores the text and notifies
// the page.
void OnUploadProgress(int /*nCode*/, void* pUserData)
{
    auto* pUpload = static_cast<GalleryUpload*>(pUserData);
    pUpload->SetStatus(pUpload->GetStatusText());
}

} // namespace

// Names the file or URL whose text holds the service address, not the address itself;
// ReadConfiguration loads it.
CWString GetGalleryServiceConfiguration()
{
    return g_PreferencesKey.ReadString(u"MyGal - Service Configuration", GetProductString(kServiceConfigurationString));
}

CWString GetGalleryUploadConfiguration()
{
    return g_PreferencesKey.ReadString(u"MyGal - Upload Configuration", GetProductString(kUploadConfigurationString));
}

CWString GalleryFtpHost(const CWString& strAddress)
{
    CWString strText = strAddress;
    strText.Trim();
    // Any other scheme gives an empty host, which UploadZip treats as having no upload address.
    if (!strText.StartsWith(u"ftp://", ECase::Insensitive))
        return CWString();
    RemoveSchemeRanges(strText, u"ftp");
    RemoveSchemeRanges(strText, u"http");
    const int nDot = strText.Find(u'.', 1);
    if (nDot > 0) {
        const int nSlash = strText.Find(u'/', nDot);
        if (nSlash >= 0)
            strText = strText.Left(nSlash);
    }
    return strText;
}

// Lets a worker put a question to the user and wait for the answer, while a cancel can still end
// the wait.
int AskOnUiThread(const std::function<int()>& fnAsk, const std::atomic<BOOL>& bCancel, int nCancelled)
{
    // On the UI thread, posting and waiting would block the very thread that has to answer. With
    // no UI thread known, nobody would run the posted question.
    if (IsUiThread() || GetUiThreadId() == 0)
        return fnAsk();
    struct SAnswer {
        std::mutex lock;
        std::condition_variable ready;
        bool bDone = false;
        int nResult = 0;
    };
    // The waiter may leave on a cancel while the question is still open, so the answer is shared
    // and lives until both sides are done with it.
    auto spAnswer = std::make_shared<SAnswer>();
    if (!PostToUiThread([spAnswer, fnAsk] {
            // The question is asked without the lock; holding it would keep the waiter from waking
            // to test bCancel.
            const int nResult = fnAsk();
            std::lock_guard lock(spAnswer->lock);
            spAnswer->nResult = nResult;
            spAnswer->bDone = true;
            spAnswer->ready.notify_all();
        }))
        return nCancelled;
    std::unique_lock lock(spAnswer->lock);
    while (!spAnswer->bDone) {
        if (bCancel.load() != FALSE)
            return nCancelled;
        // The wait ends at the latest after about 100 ms so that bCancel is looked at again; an
        // early wake-up does no harm, as the loop tests bDone.
        spAnswer->ready.wait_for(lock, std::chrono::milliseconds(100));
    }
    return spAnswer->nResult;
}

// ReadConfiguration loads its text here, so building this object may wait for the network.
GalleryUpload::GalleryUpload(const CMyGalSettings& settings, const CWString& strOutputFolder)
    : m_strEmail(settings.m_strEmail),
      m_strPassword(settings.m_strPassword),
      m_strOutputFolder(strOutputFolder),
      m_strTitle(settings.m_strTitle),
      m_strDescription(settings.m_strDescription),
      m_bMakePublic(settings.m_bMakePublic)
{
    m_pCancel = &m_bCancel;
    ReadConfiguration();
}

GalleryUpload::~GalleryUpload()
{
    // The archive is temporary and goes whatever the result was; the path is empty when ZipGallery
    // never chose one.
    if (m_strZipPath.IsNotEmpty())
        (void)unlink(m_strZipPath.ToUtf8().c_str());
}

void GalleryUpload::ReadConfiguration()
{
    CWString strText = LoadTextFromFileOrUrl(GetGalleryServiceConfiguration());
    strText.Trim();
    if (!strText.StartsWith(u"http://", ECase::Insensitive) && !strText.StartsWith(u"https://", ECase::Insensitive))
        return;
    const int nMethod = strText.Find(u"method=");
    if (nMethod < 0)
        return;
    const CWString strTail = strText.MidFrom(nMethod);
    const int nEquals = strTail.Find(u'=');
    // A method of 0, or one that is not a number, leaves the service off.
    if (std::atoi(strTail.MidFrom(nEquals + 1).ToUtf8().c_str()) <= 0)
        return;
    m_bService = 1;
    m_strBaseAddress = strText;
    (void)m_strBaseAddress.Replace(CWString(u"submitgallery.php?") + strTail, u"");
}

// A failed request gives an empty text, in which callers find none of their markers.
CWString GalleryUpload::Request(const CWString& strAddress)
{
    CWString strReply;
    if (!LoadTextFromFileOrUrl(strAddress, strReply))
        return CWString();
    return strReply;
}

// Encoding keeps a character such as "&" from splitting the query: "a&b" is sent as "a%26b".
CWString GalleryUpload::Credentials() const
{
    return CWString::FormatNew(u"user=%s&password=%s", UrlEncodeUtf8(m_strEmail), UrlEncodeUtf8(m_strPassword));
}

int GalleryUpload::ValidateLogin()
{
    if (!m_bService || m_strEmail.IsEmpty() || m_strPassword.IsEmpty())
        return 0;
    const CWString strReply = Request(m_strBaseAddress + u"getstat.php?" + Credentials() + u"&function=3");
    return strReply.FindNoCase(u"success:") >= 0 ? 1 : 0;
}

// The sense is reversed here: a reply with "Error:" means the name is free, and any other reply
// gives 0.
int GalleryUpload::IsGalleryNameFree(const CWString& strName)
{
    if (!m_bService || m_strEmail.IsEmpty() || m_strPassword.IsEmpty() || strName.IsEmpty())
        return 0;
    const CWString strReply = Request(m_strBaseAddress + u"getstat.php?" + Credentials() + u"&function=2&galleryname=" +
                                      UrlEncodeUtf8(strName));
    return strReply.FindNoCase(u"Error:") >= 0 ? 1 : 0;
}

int GalleryUpload::RequestPassword()
{
    if (!m_bService || m_strEmail.IsEmpty())
        return 0;
    const CWString strReply = Request(m_strBaseAddress + u"setstat.php?user=" + UrlEncodeUtf8(m_strEmail) +
                                      u"&password=&function=1");
    return strReply.FindNoCase(u"success:") >= 0 ? 1 : 0;
}

// An empty reply or one without a number reads as 0, and SendSubmit then refuses any archive that
// has content.
int64_t GalleryUpload::GetMaximumSize()
{
    if (!m_bService)
        return 0;
    CWString strReply = Request(m_strBaseAddress + u"getstat.php?function=4");
    strReply.Trim();
    return std::strtoll(strReply.ToUtf8().c_str(), nullptr, 10);
}

CWString GalleryUpload::GetStatus() const
{
    if (IsCancelled())
        return CWString();
    std::lock_guard lock(m_lock);
    return m_strStatus;
}

void GalleryUpload::SetStatus(const CWString& strText)
{
    if (IsCancelled())
        return;
    {
        // The lock covers only the assignment and is released before the notification is posted,
        // so a reader that reacts at once need not wait.
        std::lock_guard lock(m_lock);
        m_strStatus = strText;
    }
    (void)PostHVCommandArgs(kNotifyGalleryStatusChanged);
}

bool GalleryUpload::ZipGallery()
{
    SetStatus(u"Zipping Gallery");
    m_strGuid = NewGuidText();
    if (m_strGuid.IsEmpty())
        return false;
    // The path is stored before the archive is written, so the destructor also removes a
    // half-written one.
    MakeUniqueFileName(m_strZipPath, m_strGuid, u"zip", false, true, GetTempFolder());
    return ZipFolder(m_strOutputFolder, CWString(), m_strZipPath, kZipLevel) != 0;
}

// Tries until the archive has arrived, the user declines a retry or the job is cancelled; returns
// 1 only for the first.
int GalleryUpload::UploadZip()
{
    CLogScope scope(eLogGeneral, u"GalleryUpload::UploadZip");
    SetStatus(Translate(u"Uploading Gallery"));
    CWString strHost = GalleryFtpHost(LoadTextFromFileOrUrl(GetGalleryUploadConfiguration()));
    if (strHost.IsEmpty()) {
        scope.Log(u"No upload address");
        return 0;
    }
    int nPort = kDefaultFtpPort;
    SplitPort(strHost, nPort);
    const CWString strName = m_strZipPath.MidFrom(m_strZipPath.ReverseFind(u'/') + 1);
    for (;;) {
        if (IsCancelled())
            return 0;
        int nDone = 0;
        if (Connect(strHost, CWString(), CWString(), nPort)) {
            m_pfnCallback = &OnUploadProgress;
            m_pUserData = this;
            CFtpConnection* pConnection = GetConnection();
            // The order matters: the bare file name lands in "upload" only once the directory
            // change has succeeded.
            nDone = pConnection && pConnection->ChangeDirectory(u"upload") && PutFile(m_strZipPath, strName);
            // The callback is taken off before Disconnect, so progress is reported for the
            // transfer alone.
            m_pfnCallback = nullptr;
            m_pUserData = nullptr;
        }
        // Disconnecting after every try lets a retry begin with a new connection.
        Disconnect();
        if (nDone)
            return IsCancelled() ? 0 : 1;
        scope.Log(u"The archive did not reach the server");
        // Tested again before the question, so a cancelled upload does not end in a retry dialog.
        if (IsCancelled())
            return 0;
        // A cancel while the question is open counts as no retry, through the 0 passed as the
        // cancelled answer.
        const bool bRetry = AskOnUiThread(
                                [] {
                                    return AskMessageBoxCustom(Translate(u"Unable to upload gallery."),
                                                               Translate(u"Error"), Translate(u"Retry"),
                                                               Translate(u"Cancel"))
                                               ? 1
                                               : 0;
                                },
                                m_bCancel, 0) != 0;
        if (!bRetry)
            return 0;
    }
}

// Returns the service's reply to the submit request, or a text set here when an earlier step
// fails.
CWString GalleryUpload::SendSubmit()
{
    CLogScope scope(eLogGeneral, u"GalleryUpload::SendSubmit");
    SetStatus(Translate(u"Uploading"));
    CWString strResult;
    if (m_strEmail.IsEmpty() || m_strPassword.IsEmpty()) {
        strResult = u"Error: Incomplete Credentials.  Check Email and Password.";
    } else if (!IsExistingFolder(m_strOutputFolder)) {
        strResult = u"Error: Output directory not found!";
    } else if (ZipGallery()) {
        // The size is compared before the upload, so an archive that is too large is never sent.
        if (FileSize(m_strZipPath) > GetMaximumSize()) {
            strResult = u"Error: Gallery is over the Nolk05 maximum size!";
        } else if (!UploadZip()) {
            strResult = u"Error: Upload error.";
        } else if (m_bService) {
            SetStatus(u"Submitting Gallery");
            CWString strAddress = m_strBaseAddress + u"submitgallery.php?" + Credentials() + u"&guid=" + m_strGuid +
                                  u"&galleryname=" + UrlEncodeUtf8(m_strTitle);
            // The optional parts are added only when set, so a private gallery carries no public
            // parameter at all.
            if (m_bMakePublic)
                strAddress += u"&public=1";
            if (m_strDescription.IsNotEmpty())
                strAddress += u"&description=" + UrlEncodeUtf8(m_strDescription);
            strResult = Request(strAddress);
        }
    }
    // A cancel makes the running step fail as well, so this comes last and replaces an error such
    // as the upload one.
    if (IsCancelled())
        strResult = u"User Cancel.";
    return strResult;
}
