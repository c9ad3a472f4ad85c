#pragma once
// Open URL (command 20001): the user types an address and it plays in the current zone. A few
// prefixes typed before the address pick special uses ("-u " shows it in the active web view,
// "-dl " downloads it, "-powerdvd " makes a library entry for the outside DVD player, "-tv "
// loads a station's guide); they are compared without case, with their blank.
// Thread: the UI thread.

#include <functional>
#include <utility>
#include <vector>

#include "core/WString.h"

enum class EOpenUrlAction { Play, WebView, Download, PowerDvd, Television };

struct SOpenUrlText {
    EOpenUrlAction eAction = EOpenUrlAction::Play;
    CWString strArgument;
};

// The action and the text after its prefix (the whole text for Play).
SOpenUrlText ParseOpenUrlText(const CWString& strText);

// What "-tv " loads: the station at the location, as the values of one library entry per show
// of its station channel; false when the station could not be loaded (the television installs
// it at start-up; without one no station loads).
using TelevisionStationLoader =
    std::function<bool(const CWString& strLocation, std::vector<std::vector<std::pair<CWString, CWString>>>& aShows)>;
void SetTelevisionStationLoader(TelevisionStationLoader fnLoader);
const TelevisionStationLoader& GetTelevisionStationLoader();

// The "Filename" of the outside DVD player's entry.
CWString PowerDvdFileName(const CWString& strArgument);
