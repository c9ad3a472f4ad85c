/*
 * Activates or deactivates this computer for Audible files through an external library loaded at
 * run time. Activate asks for the login, lets the library build a request, fetches that request
 * over HTTP and gives the answer back to the library, which turns it into activation data and
 * stores it. Each step needs the result of the one before, so the first failure ends the run with
 * its code; 0 from the library means success. The login comes from a replaceable prompt, by
 * default the dialog defined here, and InstallAudibleActivation connects the whole to the
 * audiobook code.
 */
#include "store/framework/AudibleActivation.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/ByteBuffer.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "store/framework/StoreManager.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HttpRequest.h"
#include "system/net/SimpleUrl.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/commands/OtherCommandHandler.h"

namespace {

using GeneratePlayerIdFn = int (*)(char* pOut, int nLength);
using CreateRequestFn = int (*)(const SAudibleRequestRecord* pRecord, const char* pszPlayerId, int nDeactivate,
                                int nReserved, char* pOut, int nLength);
using GenerateActivationFn = int (*)(const unsigned char* pResponse, int nResponseLength, unsigned char* pData,
                                     unsigned char* pSmall, int nLength);
using SetActivationFn = int (*)(const unsigned char* pData);

// The position is the index given to Proc, and Activate casts each result to the function type of
// the same position, so the order must stay as it is.
constexpr const char16_t* kEntryPoints[] = {u"AudibleGeneratePCPlayerID", u"AudibleCreateActivationRequest",
                                            u"AudibleGenerateActivationFromServerResponse",
                                            u"AudibleSetActivationDataToPC"};
constexpr int kMaxLoginLength = 80;
constexpr int kDialogWidth = 400;
constexpr int kLabelWidth = 90;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 8;
constexpr int kIntroHeight = 48;

// The login leaves memory as soon as the request is built.
void Wipe(std::string& str)
{
    std::fill(str.begin(), str.end(), '\0');
    str.clear();
}

// The library's request goes out only where a login may: HTTPS, or this machine.
bool MayFetch(const CWString& strUrl)
{
    const CSimpleUrl url(strUrl);
    if (url.m_strScheme.CompareNoCase(u"https") == 0)
        return true;
    // The whole host has to match, so "localhost.example" is refused, as is every scheme other
    // than http and https.
    return url.m_strScheme.CompareNoCase(u"http") == 0 &&
           (url.m_strHost == u"127.0.0.1" || url.m_strHost.CompareNoCase(u"localhost") == 0);
}

bool AskWithDialog(CWString& strUserName, CWString& strPassword)
{
    VXStoreManager* pStores = GetStoreManagerOfTools(false);
    // Without a store manager the dialog simply has no owner window.
    HWND hOwner = pStores ? pStores->GetMainWindow() : nullptr;
    VXAudibleActivationDialog dialog;
    if (dialog.DoModal(VXWndRef::FromHwnd(hOwner)) != 1)
        return false;
    // The caller's texts are written only after OK, so a cancelled dialog leaves them as they
    // were.
    strUserName = dialog.GetUserName();
    strPassword = dialog.GetPassword();
    return true;
}

} // namespace

AudibleActivation::AudibleActivation(const CWString& strFolder, LoginPrompt fnPrompt)
    : m_fnPrompt(fnPrompt ? std::move(fnPrompt) : LoginPrompt(AskWithDialog))
{
    // An empty folder means the module's own. Folder and library name are joined as they are, with
    // no separator added.
    const CWString strPath = (strFolder.IsEmpty() ? GetModuleFolder() : strFolder) + kAudibleActivationLibrary;
    // A failed load is only logged here; it reaches the caller as kAudibleNoLibrary when Activate
    // finds no entry points.
    if (!m_library.Load(strPath))
        LogLine(eLogStore, u"AudibleActivation", u"No activation library %s", strPath.GetString());
}

AudibleActivation::~AudibleActivation() = default;

void* AudibleActivation::Proc(int nIndex)
{
    // A reference into the member array, so that the assignment below caches the address. A failed
    // lookup stays null and is tried again on the next call. The index is not checked and must be
    // 0 to 3.
    void*& pProc = m_apProcs[nIndex];
    if (!pProc && m_library.IsLoaded())
        pProc = m_library.GetProc(kEntryPoints[nIndex]);
    return pProc;
}

bool AudibleActivation::HasLibrary() const
{
    return m_library.IsLoaded();
}

int AudibleActivation::Activate(bool bActivate)
{
    CLogScope scope(eLogStore, u"AudibleActivation::Activate");
    // Every entry point is found before the user is asked for a password.
    for (int i = 0; i < 4; ++i) {
        if (!Proc(i)) {
            scope.Log(u"No entry point %s", kEntryPoints[i]);
            return kAudibleNoLibrary;
        }
    }
    CWString strUserName;
    CWString strPassword;
    if (!m_fnPrompt(strUserName, strPassword))
        return kAudibleCancelled;
    std::string strName = strUserName.Left(kMaxLoginLength).ToUtf8();
    std::string strSecret = strPassword.Left(kMaxLoginLength).ToUtf8();
    // From here on the password is held in strSecret, which is wiped below.
    strPassword.Empty();

    std::array<char, kAudiblePlayerIdLength> acPlayerId{};
    int nResult = reinterpret_cast<GeneratePlayerIdFn>(Proc(0))(acPlayerId.data(), kAudiblePlayerIdLength);
    std::array<char, kAudibleBufferLength> acRequest{};
    // Skipped when no player id could be made; that error then passes through the same wiping and
    // the same return as a failed request.
    if (nResult == 0) {
        // The record only points into strName and strSecret, so both must stay unchanged until the
        // library call has returned.
        const SAudibleRequestRecord record{strName.c_str(), strSecret.c_str(), "software", "Vantrel", "Desktop"};
        // The third argument is the deactivate flag, hence the inverted value: 0 to activate, 1 to
        // deactivate.
        nResult = reinterpret_cast<CreateRequestFn>(Proc(1))(&record, acPlayerId.data(), bActivate ? 0 : 1, 0,
                                                             acRequest.data(), kAudibleBufferLength);
    }
    // Stands before the result is tested, so that the login is cleared on failure as well as on
    // success.
    Wipe(strName);
    Wipe(strSecret);
    if (nResult != 0) {
        scope.Log(u"The library answered %d", nResult);
        return nResult;
    }
    // Guarantees an end to the text even if the library filled the whole buffer.
    acRequest.back() = '\0';
    const CWString strRequest = CWString::FromUtf8(acRequest.data());
    CByteBuffer answer;
    CHttpRequest fetch;
    // The library's request is itself the URL. It is checked first, so a refused one causes no
    // network traffic, and both cases return the same code.
    if (!MayFetch(strRequest) || !fetch.GetToBuffer(strRequest, answer)) {
        scope.Log(u"The activation answer could not be fetched");
        return kAudibleFetchFailed;
    }
    std::array<unsigned char, kAudibleBufferLength> acData{};
    std::array<unsigned char, 16> acSmall{};
    nResult = reinterpret_cast<GenerateActivationFn>(Proc(2))(answer.GetData(), static_cast<int>(answer.GetLength()),
                                                              acData.data(), acSmall.data(), kAudibleBufferLength);
    if (nResult != 0) {
        scope.Log(u"The library answered %d to the service's answer", nResult);
        return nResult;
    }
    // Only the large block is passed on; acSmall just receives the library's second output.
    // Deactivation takes this path too, since the difference already lies in the request.
    nResult = reinterpret_cast<SetActivationFn>(Proc(3))(acData.data());
    scope.Log(u"%s: %d", bActivate ? u"Activated" : u"Deactivated", nResult);
    return nResult;
}

int VXAudibleActivationDialog::DoModal(const VXWndRef& refOwner)
{
    // The height comes to 48 + 2 * 30 + 90 = 198: the introduction, two rows and a fixed allowance
    // for the rest of the frame.
    if (!Create(false, refOwner, VXSize(kDialogWidth, kIntroHeight + 2 * (kRowHeight + kRowGap) + 90)))
        return 0;
    ::SetFocus(m_refName.GetHwnd());
    return RunModal() == IDOK ? 1 : 0;
}

CWString VXAudibleActivationDialog::GetTitle()
{
    return Translate(u"Audible Device Activation");
}

void VXAudibleActivationDialog::InitDialog()
{
    m_refIntro = AddLabel(Translate(u"The Portable Device must be activated before transferring Audible files. ") +
                          Translate(u"Please enter the login and password you use on the Audible website:"));
    m_refNameLabel = AddLabel(Translate(u"Name"));
    m_refName = AddStdEdit(CWString(), false, false, false);
    m_refPasswordLabel = AddLabel(Translate(u"Password"));
    // The third argument is the only difference from the name field and marks the edit as the
    // password one. Both start empty, as no earlier login is offered.
    m_refPassword = AddStdEdit(CWString(), false, true, false);
    VXFrameDlg::InitDialog();
}

void VXAudibleActivationDialog::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    const int nFieldLeft = rc.left + kLabelWidth;
    const int nFieldRight = std::max(rc.right, nFieldLeft);
    m_refIntro.SetRect(VXRect(rc.left, rc.top, rc.right, rc.top + kIntroHeight));
    // With a top of 0 the introduction ends at 48, the name row starts at 56 and the password row
    // at 86.
    int y = rc.top + kIntroHeight + kRowGap;
    for (const auto& [refLabel, refField] :
         {std::pair{m_refNameLabel, m_refName}, {m_refPasswordLabel, m_refPassword}}) {
        refLabel.SetRect(VXRect(rc.left, y + 3, nFieldLeft, y + kRowHeight));
        refField.SetRect(VXRect(nFieldLeft, y, nFieldRight, y + kRowHeight));
        y += kRowHeight + kRowGap;
    }
}

void VXAudibleActivationDialog::OnOK()
{
    // The edits are read before the base class ends the dialog, because AskWithDialog calls the
    // getters only after DoModal has returned.
    m_strUserName = m_refName.GetText().Left(kMaxLoginLength);
    m_strPassword = m_refPassword.GetText().Left(kMaxLoginLength);
    VXFrameDlg::OnOK();
}

void InstallAudibleActivation()
{
    // The runner captures nothing and builds its bridge anew for each run, so it depends on no
    // object that must outlive this call.
    SetAudiobookActivationRunner([](bool bActivate) {
        CAudiobookActivation bridge;
        return bridge.Activate(bActivate);
    });
}
