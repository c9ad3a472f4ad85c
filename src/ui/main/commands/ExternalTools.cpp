/*
 * Keeps external tools as settings values, each holding a program and its parameters joined by
 * bars, and runs a tool once for each file of a list. A run splits the stored text, evaluates the
 * parameters for each file and gives program and arguments to a launcher. The launcher is passed
 * in as an interface; the one supplied here finds the program, starts it and leaves the ended
 * process to be reaped in the background.
 */
#include "ui/main/commands/ExternalTools.h"

#include <string>

#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/shell/ProgramLaunch.h"
#include "system/log/LogScope.h"
#include "system/process/CommandLine.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr char16_t kToolSeparator = u'|';
constexpr char16_t kFilenameValue[] = u"Filename";

} // namespace

// The key may fail to open; the other methods test it, so reads then come back empty and writes
// return false.
CExternalToolStore::CExternalToolStore() : m_spKey(OpenSettingsKey(kExternalToolsKey, kSettingsCreate))
{
}

CExternalToolStore::~CExternalToolStore() = default;

CWStringArray CExternalToolStore::GetNames() const
{
    return m_spKey ? m_spKey->GetValueNames() : CWStringArray();
}

CWString CExternalToolStore::GetText(const CWString& strName) const
{
    return m_spKey ? m_spKey->ReadString(strName) : CWString();
}

bool CExternalToolStore::Write(const SExternalTool& tool)
{
    return m_spKey && m_spKey->WriteString(tool.strName, MakeText(tool.strProgram, tool.strParameters));
}

bool CExternalToolStore::Remove(const CWString& strName)
{
    return m_spKey && m_spKey->DeleteValue(strName);
}

CWStringArray CExternalToolStore::SplitText(const CWString& strText)
{
    CWStringArray aParts;
    int nStart = 0;
    // A part ended by a bar is kept even when empty: "prog|-a|" gives "prog" and "-a", and
    // "prog||" gives "prog" and an empty text.
    for (int nBar = strText.Find(kToolSeparator); nBar >= 0; nBar = strText.Find(kToolSeparator, nStart)) {
        aParts.Add(strText.Mid(nStart, nBar - nStart));
        nStart = nBar + 1;
    }
    // Text after the last bar counts only when there is some, so the closing bar adds no third
    // part.
    if (nStart < strText.GetLength())
        aParts.Add(strText.Mid(nStart, strText.GetLength() - nStart));
    return aParts;
}

CWString CExternalToolStore::MakeText(const CWString& strProgram, const CWString& strParameters)
{
    // The closing bar matters when the parameters are empty: without it the split would yield one
    // part, and RunExternalTool would reject the tool.
    return strProgram + kToolSeparator + strParameters + kToolSeparator;
}

bool StartProgramWithArguments(const CWString& strProgram, const std::vector<CWString>& aArguments)
{
    std::string strPath = strProgram.ToUtf8();
    // Only a bare name is searched for on the path; a name with a slash is used as it stands.
    if (strPath.find('/') == std::string::npos)
        strPath = FindProgramOnPath(strPath);
    if (strPath.empty() || !IsExecutableProgram(strPath)) {
        LogLine(eLogGeneral, u"RunProgram", u"File '%s' is not found.", strProgram);
        return false;
    }
    // By convention the first argument is the program itself.
    std::vector<std::string> aArgv{strPath};
    for (const CWString& strArgument : aArguments)
        aArgv.push_back(strArgument.ToUtf8());
    pid_t nPid = 0;
    if (const int nError = SpawnProgram(strPath, aArgv, nPid); nError != 0) {
        LogLine(eLogGeneral, u"RunProgram", u"Can not start program '%s'.  Error unknown.  (%d)", strProgram, nError);
        return false;
    }
    (void)ReapProgramInBackground(nPid);
    return true;
}

namespace {

class CProgramLauncher final : public IExternalToolLauncher {
public:
    bool Launch(const CWString& strProgram, const std::vector<CWString>& aArguments) override
    {
        return StartProgramWithArguments(strProgram, aArguments);
    }
};

} // namespace

IExternalToolLauncher& GetProgramExternalToolLauncher()
{
    static CProgramLauncher s_launcher;
    return s_launcher;
}

std::vector<CWString> BuildExternalToolArguments(const CWString& strParameters, const CMediaInfoArray& files,
                                                 int nIndex)
{
    CMediaFile* pFile = files.GetFileAt(nIndex);
    const CWString strPath = files.GetFieldByNameAt(nIndex, kFilenameValue);
    std::vector<CWString> aArguments;
    // The parameters are split before they are evaluated, so a path with spaces put in by an
    // expression stays one argument.
    for (const CWString& strItem : SplitCommandLine(strParameters)) {
        CExpression expression(files.GetDatabase(), strItem);
        expression.SetLocalValue(kFilenameValue, strPath);
        expression.BindFields();
        aArguments.push_back(expression.Evaluate(pFile));
    }
    return aArguments;
}

int RunExternalTool(const CExternalToolStore& store, IExternalToolLauncher& launcher, const CWString& strName,
                    const CMediaInfoArray& files)
{
    const CWStringArray aParts = CExternalToolStore::SplitText(store.GetText(strName));
    // -1 says that the stored text names no runnable tool, an empty text included; 0 says that no
    // launch succeeded or the list was empty.
    if (aParts.GetCount() < 2)
        return -1;
    int nStarted = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        // A failed launch does not stop the loop: with three files and one failure the result is
        // 2.
        if (launcher.Launch(aParts[0], BuildExternalToolArguments(aParts[1], files, i)))
            ++nStarted;
    }
    return nStarted;
}
