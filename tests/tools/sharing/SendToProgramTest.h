#pragma once
// The fixture of the end-to-end tests that send pictures out through the built program: it
// makes JPEGs in ~/Pictures, imports them, starts the program headless with desktop input and
// the menu log, selects every picture of the start view and walks the file list's menu (the
// item texts as the menu log shows them) to a Send To destination.

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <filesystem>

#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

class CSendToProgramTest : public CHalvoraTest {
protected:
    std::filesystem::path Pictures() const { return HomePath() / "Pictures"; }
    std::filesystem::path Input() const { return HomePath() / "desktop-input"; }
    std::filesystem::path Screenshot() const { return HomePath() / "desktop.png"; }

    // 64 by 48 JPEGs of these names, imported into the library; false when that failed.
    bool MakeAndImportPictures(const std::vector<std::string>& aNames);
    // Starts the program with the extra environment (a PATH entry goes in front of the PATH)
    // and selects all the pictures (listed by name); 0 when that failed.
    pid_t StartWithPicturesSelected(size_t nPictures, std::vector<std::pair<std::string, std::string>> aEnvironment);
    // Opens the file list's menu on the selection and walks the path of item texts.
    bool ChooseFromFileListMenu(const std::vector<std::string>& aPath);
    bool TypeKey(int nKey);
    bool TypeText(const std::string& strText);

    static std::string KeysTo(const std::vector<SLoggedMenuItem>& aItems, const std::string& strText, bool bFirstHot);

    POINT m_ptRow = {};
};
