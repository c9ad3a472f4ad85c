#include "ui/skins/engine/ScriptHost.h"

#include <filesystem>
#include <system_error>

#include "app/application/RegisteredMessages.h"
#include "platform/base/ThreadId.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/files/FileCopy.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/ProcessInfo.h"
#include "system/ipc/FileCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/SkinImage.h"

namespace {

constexpr const char16_t* kLogName = u"CTessarkScriptHost";

// A skin-given name that must stay one plain file or folder name.
bool IsPlainName(const CWString& strName)
{
    return !strName.IsEmpty() && strName.Find(u'/') < 0 && strName.Find(u'\\') < 0 && strName != u"." &&
           strName != u"..";
}

// The meaning of the result codes a script run gives, as the system would word them.
const char16_t* KnownCodeMeaning(HRESULT hr)
{
    switch (hr) {
    case E_OUTOFMEMORY:
        return u"Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG:
        return u"The parameter is incorrect.";
    case E_FAIL:
        return u"Unspecified error";
    case E_UNEXPECTED:
        return u"Catastrophic failure";
    case kScriptTimedOut:
        return u"This operation returned because the timeout period expired.";
    case DISP_E_EXCEPTION:
        return u"Exception occurred.";
    case DISP_E_UNKNOWNNAME:
        return u"Unknown name.";
    case DISP_E_MEMBERNOTFOUND:
        return u"Member not found.";
    case DISP_E_TYPEMISMATCH:
        return u"Type mismatch.";
    case DISP_E_BADPARAMCOUNT:
        return u"Invalid number of parameters.";
    default:
        return nullptr;
    }
}

} // namespace

CWString FormatScriptError(const SScriptError& error)
{
    const auto nCode = static_cast<uint32_t>(error.hr);
    CWString strText = CWString::FormatNew(u"JScript Error.\nCode = %08x\n", nCode);
    CWString strMeaning;
    if (const char16_t* pszMeaning = KnownCodeMeaning(error.hr))
        strMeaning = pszMeaning;
    else if (nCode >= 0x80040201 && nCode <= 0x8004FFFF)
        strMeaning = CWString::FormatNew(u"IDispatch error #%d", static_cast<int>(nCode - 0x80040200));
    else
        strMeaning = CWString::FormatNew(u"Unknown error 0x%0X", nCode);
    strText += CWString::FormatNew(u"Code meaning = %s\n", strMeaning);
    if (!error.strSource.IsEmpty())
        strText += CWString::FormatNew(u"Source = %s\n", error.strSource);
    if (!error.strDescription.IsEmpty())
        strText += CWString::FormatNew(u"Description = %s\n", error.strDescription);
    return strText;
}

void ShowScriptError(const SScriptError& error)
{
    ShowMessageBox(FormatScriptError(error), Translate(CWString(u"Error")));
}

CTessarkScriptHost::CTessarkScriptHost(const SScriptLimits& limits) : m_limits(limits), m_engineObject(*this)
{
}

CTessarkScriptHost::~CTessarkScriptHost()
{
    ResetScript();
}

bool CTessarkScriptHost::CreateScript()
{
    m_spEngine = std::make_unique<CScriptEngine>(m_limits);
    HWND hFrame = FindMainFrameWindow();
    DWORD dwProcess = 0;
    if (hFrame && GetWindowThreadProcessId(hFrame, &dwProcess) && dwProcess == GetCurrentProcessId()) {
        auto* pAutomation = reinterpret_cast<IDispatch*>(
            SendMessage(hFrame, RegisteredMessage(ERegisteredMessage::GetAutomation), 0, 0));
        if (pAutomation) {
            AddScriptObject(CWString(u"ZNAutomation"), pAutomation);
            pAutomation->Release();
        }
    }
    AddScriptObject(CWString(u"Tessark"), m_engineObject.GetIDispatch());
    return true;
}

void CTessarkScriptHost::AddScriptFile(const CWString& strPath)
{
    m_threadChecker.Check();
    m_engineObject.LoadSkinStateValues();
    if (m_spRetiredEngine && !m_spRetiredEngine->IsRunning())
        m_spRetiredEngine.reset();
    if (!m_spEngine)
        CreateScript();
    // Skin code comes from the skin's own files only, never from an address.
    CWString strCode;
    if (strPath.Find(u"://") >= 0 || !LoadTextFromFileOrUrl(strPath, strCode)) {
        LogLine(eLogGeneral, kLogName, u"Script file not read: %s", strPath);
        return;
    }
    if (FAILED(m_spEngine->AddCode(strCode)))
        ShowScriptError(m_spEngine->GetLastError());
}

void CTessarkScriptHost::AddScriptObject(const CWString& strName, IDispatch* pObject)
{
    m_threadChecker.Check();
    if (m_spEngine && FAILED(m_spEngine->AddObject(strName, pObject, true)))
        ShowScriptError(m_spEngine->GetLastError());
}

void CTessarkScriptHost::RunScriptFunction(const CWString& strName, SAFEARRAY* pArgs)
{
    m_threadChecker.Check();
    if (!m_spEngine)
        return;
    std::vector<CVariant> aArgs;
    LONG nLow = 0;
    LONG nHigh = -1;
    if (pArgs && SUCCEEDED(SafeArrayGetLBound(pArgs, 1, &nLow)) && SUCCEEDED(SafeArrayGetUBound(pArgs, 1, &nHigh))) {
        for (LONG i = nLow; i <= nHigh; ++i) {
            CVariant arg;
            (void)SafeArrayGetElement(pArgs, &i, &arg);
            aArgs.push_back(std::move(arg));
        }
    }
    const HRESULT hr = m_spEngine->Run(strName, aArgs.data(), static_cast<UINT>(aArgs.size()), nullptr);
    if (FAILED(hr) && hr != DISP_E_UNKNOWNNAME && hr != E_UNEXPECTED)
        ShowScriptError(m_spEngine->GetLastError());
}

void CTessarkScriptHost::RunScriptFunctionNoArgs(const CWString& strName)
{
    SAFEARRAYBOUND bound{0, 0};
    SAFEARRAY* pArgs = SafeArrayCreate(VT_VARIANT, 1, &bound);
    RunScriptFunction(strName, pArgs);
    SafeArrayDestroy(pArgs);
}

void CTessarkScriptHost::ResetScript()
{
    m_threadChecker.Check();
    if (m_spRetiredEngine && !m_spRetiredEngine->IsRunning())
        m_spRetiredEngine.reset();
    if (m_spEngine) {
        m_spEngine->Reset();
        if (m_spEngine->IsRunning())
            m_spRetiredEngine = std::move(m_spEngine);
        m_spEngine.reset();
    }
}

void CTessarkScriptHost::ProcessSkinExtras(const std::vector<SSkinExtraEntry>& aEntries)
{
    m_threadChecker.Check();
    ISkinScriptEngine* pSkin = m_engineObject.GetSkin();
    const CWString strFolder = pSkin ? pSkin->GetSkinFolder() : CWString();
    for (const SSkinExtraEntry& entry : aEntries) {
        // Named as on a system that ignores case and writes "\"; never outside the skin.
        const CWString strPath = ResolveSkinFile(strFolder, entry.strFile);
        if (strPath.IsEmpty() && entry.strType != u"Script") {
            LogLine(eLogGeneral, kLogName, u"Extra file not in the skin: %s", entry.strFile);
            continue;
        }
        if (entry.strType == u"Font")
            AddFontResourceW(strPath.GetString());
        else if (entry.strType == u"Visualization")
            AddVisualization(strPath, entry);
        else if (entry.strType == u"COM")
            LogLine(eLogGeneral, kLogName, u"A skin cannot register a COM server: %s", strPath);
        else if (entry.strType == u"Script")
            AddScriptFile(strPath);
    }
}

void CTessarkScriptHost::AddVisualization(const CWString& strPath, const SSkinExtraEntry& entry)
{
    // Into the data folder only, under a plain group and file name.
    const CWString strName = GetFileNameOfPath(entry.strFile);
    if (!IsPlainName(entry.strGroup) || !IsPlainName(strName) || entry.strFile.Find(u"..") >= 0) {
        LogLine(eLogGeneral, kLogName, u"Visualization extra refused: %s in %s", entry.strFile, entry.strGroup);
        return;
    }
    const CWString strTarget = CombinePath(CProcessInfo::Instance().GetDataFolder(),
                                           CWString(u"Visualizations/Lumaro/") + entry.strGroup);
    std::error_code error;
    std::filesystem::create_directories(strTarget.ToUtf8(), error);
    if (!CopyFileW(strPath, CombinePath(strTarget, strName), FALSE))
        LogLine(eLogGeneral, kLogName, u"Visualization extra not copied: %s", strPath);
}
