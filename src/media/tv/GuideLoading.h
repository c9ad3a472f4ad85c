#pragma once
// Loading the programme guide: the load modes and their settings ("EPG - ..." under
// "Properties"), getting the XMLTV data (a producing program run first, or mc2xml), and
// LoadProgramGuide, which either asks through the "Load Program Guide" wizard or silently
// repeats the stored method. The wizard window and the settings are one object,
// CLoadProgramGuideWizard; its pages are in GuideLoadingPages.h.
// Rulings:
// - Programs run from an argument vector, never a shell; a silent run is killed after 10
//   minutes, or when its cancel event is set, and the file is read only once the program has
//   ended by itself. mc2xml's country and postal code are passed as single arguments.
// Thread: the UI thread; AcquireXMLTVData silently also on the guide load task's thread
// (GuideLoadTask.h), which imports the acquired guide on the UI thread.

#include <map>

#include "core/WString.h"
#include "media/tv/TVWizardPage.h"
#include "system/xml/XmlDocument.h"

// A load first removes the programmes that started this many days ago or earlier.
inline constexpr int kGuideKeepDays = 14;

enum ETVGuideLoadMode {
    eGuideLoadOverTheAir = 0,
    eGuideLoadXMLTV = 1,
    eGuideLoadMc2xml = 2,
    eGuideLoadReset = 3,
};

class CLoadProgramGuideWizard : public CTVWizard {
public:
    CLoadProgramGuideWizard();
    ~CLoadProgramGuideWizard() override;
    const char* GetTypeName() const override { return "CLoadProgramGuideWizard"; }

    void LoadSettings();
    void SaveSettings();
    // 1 when the document and its channels were read (or nothing was to be read), else 0.
    // A set cancel event kills the producing program, and nothing is read.
    int AcquireXMLTVData(bool bSilent, HANDLE hCancel = nullptr);
    // mc2xml's command line for the output file and its settings file.
    CWString GetMc2xmlParameters(const CWString& strOutputFile, const CWString& strDataFile) const;
    // The settings file mc2xml keeps its configuration in.
    static CWString GetMc2xmlDataFile();

    void OnFinish() override;
    VXSize GetPageSize() override { return VXSize(600, 400); }

    int loadMode = eGuideLoadOverTheAir;
    int recurring = 0;
    int runExecutable = 0;
    CWString executable;
    CWString arguments;
    CWString xmltvFile;
    // The file the last acquisition read.
    CWString sourceFile;
    CWString mc2xmlExecutable;
    CWString country;
    CWString postalCode;
    int dataSource = 0;
    int resetMc2xml = 0;
    CXmlDocument document;
    std::map<CWString, CWString> channelMap;

private:
    bool RunProducer(const CWString& strProgram, const CWString& strParameters, bool bSilent, HANDLE hCancel);
};

// Stops a running over-the-air scan (bStopIfRunning) or loads the guide: through the wizard,
// or silently by the stored method. Always 1.
int LoadProgramGuide(bool bStopIfRunning, bool bSilent);

// Tests: the owner of the wizard's messages and of the wizard itself.
void SetProgramGuideWizardOwner(const VXWndRef& refOwner);
