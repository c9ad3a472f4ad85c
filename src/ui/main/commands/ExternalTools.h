#pragma once
// External tools: outside programs the user registers by name, a program path and a parameter
// template, to send selected library files to (the Send To menu lists them). The template is
// an expression of the library (with a local value "Filename", the file's path) evaluated once
// per file; the program then starts once per file.
// The template is split into arguments first (the Windows command-line rules) and each
// argument is evaluated on its own: a field value with quotes, blanks or shell characters
// stays inside its one argument, and no shell ever reads it.
// Stored under "Properties\External Tools": one value per tool, named as the tool, holding
// the program path, "|", the template, "|".
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CMediaInfoArray;
class CSettingsKey;

inline constexpr char16_t kExternalToolsKey[] = u"Properties\\External Tools";
// A new tool gets the file's path in double quotes.
inline constexpr char16_t kDefaultExternalToolParameters[] = u"\"[Filename]\"";

struct SExternalTool {
    CWString strName;
    CWString strProgram;
    CWString strParameters;
};

// The stored tools; read on every use.
class CExternalToolStore {
public:
    CExternalToolStore();
    ~CExternalToolStore();

    // The tool names, in the store's order.
    CWStringArray GetNames() const;
    // The stored text of the tool; empty when it is missing.
    CWString GetText(const CWString& strName) const;
    // Writes the tool's value (over one of that name).
    bool Write(const SExternalTool& tool);
    bool Remove(const CWString& strName);

    // The text's parts split at "|" (empty ones kept, a trailing one dropped).
    static CWStringArray SplitText(const CWString& strText);
    static CWString MakeText(const CWString& strProgram, const CWString& strParameters);

private:
    std::unique_ptr<CSettingsKey> m_spKey;
};

// Starts the programs; the program's own starts processes without waiting, a test's records.
class IExternalToolLauncher {
public:
    virtual ~IExternalToolLauncher() = default;
    // False when the program could not be started (the reason is logged).
    virtual bool Launch(const CWString& strProgram, const std::vector<CWString>& aArguments) = 0;
};
IExternalToolLauncher& GetProgramExternalToolLauncher();

// Starts a program with posix_spawn and these arguments, without waiting; a name without "/"
// is looked up on PATH. False (and logged) when it could not be started.
bool StartProgramWithArguments(const CWString& strProgram, const std::vector<CWString>& aArguments);

// The arguments for one file: the template split into arguments, each evaluated for the file.
std::vector<CWString> BuildExternalToolArguments(const CWString& strParameters, const CMediaInfoArray& files,
                                                 int nIndex);

// Runs the tool once per file, in order, going on past programs that fail to start. The number
// started; -1 when the tool is missing or its text is no runnable tool (the caller then offers
// "Manage External Tools").
int RunExternalTool(const CExternalToolStore& store, IExternalToolLauncher& launcher, const CWString& strName,
                    const CMediaInfoArray& files);
