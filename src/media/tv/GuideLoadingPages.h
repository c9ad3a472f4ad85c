#pragma once
// The pages of the "Load Program Guide" wizard: the method, its settings (XMLTV or mc2xml),
// the channels connected to the XMLTV names, and the finish with the daily load.
// Rulings:
// - The channel mapping keeps each XMLTV identifier as the entry's data, so identifiers with
//   parentheses are stored as they are; the XMLTV name of the selected channel is chosen in a
//   drop-down list under the channel list.
// - "Austria" is AT; the executables are any programs, not only "*.exe".
// Thread: the UI thread.

#include <map>
#include <vector>

#include "media/tv/TVWizardPage.h"

class CLoadProgramGuideWizard;

void AddGuideLoadingPages(CLoadProgramGuideWizard& wizard);

// The mc2xml countries (code, name) in the order of the list.
struct SMc2xmlCountry {
    const char16_t* pszCode;
    const char16_t* pszName;
};
const std::vector<SMc2xmlCountry>& GetMc2xmlCountries();

// The entries of the XMLTV drop-down list: "name (id)" with the name's parentheses made
// brackets, sorted, each with its identifier; the first entry is the empty one.
std::vector<std::pair<CWString, CWString>> GetXMLTVChoices(const std::map<CWString, CWString>& mapChannels);
