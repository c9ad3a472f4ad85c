/*
 * Carries a gallery from the selected files to the service on a worker thread. StartGalleryUpload
 * hands over settings and files, checks the limits and starts the thread; Thread then generates
 * the gallery, asks about publishing, submits it and reports the outcome. The generator and the
 * upload are created by the worker but read by GetStatusText and cancelled by SetStopFlag from
 * other threads, so m_lock guards the pointers while the long calls run outside it.
 */
#include "tools/sharing/service/MyGalHelper.h"

#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/sharing/gallery/WebGalleryGenerator.h"
#include "tools/sharing/service/GalleryUpload.h"

namespace {

constexpr int kStopTimeoutMs = 10000;

// An empty name and "Noire" in any case lead to the folder of kMyGalDefaultTemplate, "Slideshow
// Gray"; other names are used as they stand. The trailing slash is part of the result.
CWString TemplateFolder(const CWString& strName)
{
    const bool bDefault = strName.IsEmpty() || strName.CompareNoCase(u"Noire") == 0;
    return GetInstallFolder() + u"Data/Web Gallery/" + (bDefault ? CWString(kMyGalDefaultTemplate) : strName) + u"/";
}

} // namespace

CWString GetMyGalWorkFolder()
{
    return GetTempFolder() + u"WebGallery/";
}

int StartGalleryUpload(const CMyGalSettings& settings, MyGalHelper* pThread, const CMediaInfoArray& files)
{
    if (!pThread)
        return 0;
    CMyGalSettings& copy = pThread->GetSettings();
    // SetWork comes before the count because it overwrites the worker's whole settings object,
    // counts included; counting first would lose the numbers checked below.
    pThread->SetWork(settings, std::make_unique<CMediaInfoArray>(files));
    (void)copy.CountFiles(files, true);
    // The count covers images, audio and video, so a list holding nothing but other types is
    // refused here as well. Sixty files pass and 61 do not; three audio and video files together
    // pass and four do not.
    if (copy.GetFileCount() == 0) {
        ShowMessageBox(Translate(u"Please select at least one image file."), Translate(u"Information"));
        return 0;
    }
    if (copy.GetFileCount() > kMyGalMaxFiles) {
        ShowMessageBox(Translate(u"The Nolk05 service is limited to 60 images per gallery.  Unable to upload the "
                                 u"gallery.\r\nPlease make a new selection and try again."),
                       Translate(u"Information"));
        return 0;
    }
    if (copy.m_nAudio + copy.m_nVideos > kMyGalMaxAudioVideo) {
        ShowMessageBox(Translate(u"More than 3 Audio and/or Video files have been selected.\nNolk05 supports a "
                                 u"maximum of 3 such files."),
                       Translate(u"Warning!"));
        return 0;
    }
    return pThread->Start() ? 1 : 0;
}

MyGalHelper::MyGalHelper()
{
    m_nStopTimeout = kStopTimeoutMs;
}

MyGalHelper::~MyGalHelper()
{
    // The worker uses this class's members, so it is stopped here, before they are destroyed; the
    // base destructor would run too late for that.
    Stop();
}

// Takes no lock, since the worker reads both members without one; that is why it has to run before
// Start.
void MyGalHelper::SetWork(const CMyGalSettings& settings, std::unique_ptr<CMediaInfoArray> spFiles)
{
    m_settings = settings;
    m_spFiles = std::move(spFiles);
}

CWString MyGalHelper::GetStatusText() const
{
    if (IsStopRequested())
        return CWString();
    // The upload comes first because the generator object stays in place after its work is done
    // and would go on giving its old text. The lock keeps the upload from being destroyed during
    // the call.
    std::lock_guard lock(m_lock);
    if (m_spUpload)
        return m_spUpload->GetStatus();
    return m_spGenerator ? m_spGenerator->GetStatusText() : CWString();
}

CWString MyGalHelper::GetResult() const
{
    std::lock_guard lock(m_lock);
    return m_strResult;
}

void MyGalHelper::SetStopFlag(BOOL bStop)
{
    if (bStop) {
        // The flag is set before the lock is taken, and the worker checks it under the same lock
        // right after creating a generator or an upload. Whichever side comes first, the new
        // object learns of the cancel.
        m_bCancel = TRUE;
        std::lock_guard lock(m_lock);
        if (m_spUpload)
            m_spUpload->SetCancel();
        if (m_spGenerator)
            m_spGenerator->m_bCancel = TRUE;
    }
    CThread::SetStopFlag(bStop);
}

// Posts the box and returns without waiting, so both texts are captured by value. Where posting is
// impossible or fails, the box is shown on the calling thread instead.
void MyGalHelper::ShowMessage(const CWString& strText, const CWString& strCaption)
{
    if (IsUiThread() || GetUiThreadId() == 0 ||
        !PostToUiThread([strText, strCaption] { ShowMessageBox(strText, strCaption); }))
        ShowMessageBox(strText, strCaption);
}

CWString MyGalHelper::GenerateGallery(const CWString& strWorkFolder)
{
    CWebGalleryGenerator* pGenerator = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_spGenerator = std::make_unique<CWebGalleryGenerator>();
        pGenerator = m_spGenerator.get();
        if (m_bCancel.load())
            pGenerator->m_bCancel = TRUE;
    }
    // Runs outside the lock through the plain pointer, so status and cancel calls are not held up;
    // the worker alone replaces m_spGenerator. An empty path tells Thread that no gallery was
    // made.
    if (!m_spFiles || !pGenerator->Generate(TemplateFolder(m_settings.m_strTemplate), strWorkFolder,
                                            m_settings.m_strTitle, m_settings.m_strDescription, m_spFiles.get(), TRUE,
                                            TRUE, m_settings.m_bConvertVideo, TRUE))
        return CWString();
    return pGenerator->GetIndexPath();
}

int MyGalHelper::Thread()
{
    CLogScope scope(eLogGeneral, u"MyGalHelper::Thread");
    const CWString strWorkFolder = GetMyGalWorkFolder();
    (void)DeleteFolderTree(strWorkFolder);
    const CWString strIndex = IsFolderWritable(strWorkFolder) ? GenerateGallery(strWorkFolder) : CWString();
    if (strIndex.IsEmpty()) {
        ShowMessage(Translate(u"Unable to Create Gallery"), Translate(u"Information"));
    } else {
        // The answer has to be in m_settings before the upload is built from it below. A cancel
        // while the question is open counts as No.
        if (!m_settings.m_bMakePublic && !m_bCancel.load()) {
            const CWString strQuestion =
                Translate(u"Did you forget to check \"Make public\"?  Your gallery won't be visible to others unless "
                          u"you do.\r\n\r\n") +
                Translate(u"Would you like to make this gallery public?");
            const int nAnswer = AskOnUiThread(
                [strQuestion] {
                    return AskMessageBox(strQuestion, Translate(u"Warning"), MB_YESNO, IDYES,
                                         u"Share To Web Make Public");
                },
                m_bCancel, IDNO);
            if (nAnswer == IDYES)
                m_settings.m_bMakePublic = 1;
        }
        GalleryUpload* pUpload = nullptr;
        {
            std::lock_guard lock(m_lock);
            m_spUpload = std::make_unique<GalleryUpload>(m_settings, strWorkFolder);
            pUpload = m_spUpload.get();
            if (m_bCancel.load())
                pUpload->SetCancel();
        }
        scope.Log(u"Calling SendSubmit");
        const CWString strResult = pUpload->SendSubmit();
        scope.Log(u"SendSubmit Result = %s", strResult);
        {
            std::lock_guard lock(m_lock);
            m_strResult = strResult;
        }
        // An empty reply or one starting with "Error:" in any case is a failure. "User Cancel."
        // does not match, so after a stop it reaches the next branch and is reported as a cancel.
        if (strResult.IsEmpty() || strResult.StartsWith(u"Error:", ECase::Insensitive)) {
            ShowMessage(u"Submit Failure.\r\n" + strResult, u"Error!");
        } else if (IsStopRequested()) {
            ShowMessage(Translate(u"User Cancel"), Translate(u"Information"));
        } else {
            const CWString strSender = g_PreferencesKey.ReadString(u"MyGal - Sender Email", u"galleries@nolk05.com");
            const CWString strSite = g_PreferencesKey.ReadString(u"MyGal - Web Site", u"https://www.nolk05.com");
            ShowMessage(u"Please check your email for information on your Nolk05 Gallery from " + strSender +
                            u".\r\nOr visit " + strSite + u" to see all public galleries.",
                        u"Gallery Uploaded.");
        }
    }
    (void)PostHVCommandArgs(kNotifyGalleryFinished);
    m_spFiles.reset();
    {
        // The archive goes with the upload.
        std::lock_guard lock(m_lock);
        m_spUpload.reset();
    }
    (void)DeleteFolderTree(strWorkFolder);
    return 1;
}
