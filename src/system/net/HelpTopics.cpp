/*
 * Turns a topic number, command word or page name into a help address and opens it. Command words
 * map to topic numbers, numbers to page names, and names to an address on the product's help site,
 * or to an installed page when the product has no such address. Opening goes to a caller-supplied
 * function if one is set, else to OpenUrl.
 */
#include "system/net/HelpTopics.h"

#include <array>
#include <utility>

#include "system/folders/Folders.h"
#include "system/process/RunProgram.h"
#include "system/tools/ProductInfo.h"

namespace {

// The position is the topic number, so a page inserted in the middle shifts those after it and
// breaks the numbers in kHelpCommands. Names are already percent-encoded, %28 being an opening
// bracket.
constexpr std::array<const char16_t*, kHelpTopicCount> kHelpPages = {
    u"",
    u"VO_Vozover",
    u"CD_and_DVD_Burning_Settings",
    u"CD_Settings",
    u"Converter_Settings",
    u"Copy_%28Rip%29_CDs_to_Your_Computer",
    u"Create_%28Burn%29_CDs_or_DVDs",
    u"Create_%28Burn%29_CDs_or_DVDs",
    u"Sonwerk_%28Equalizer%2C_Replay_Gain_%26_DSP%29",
    u"Edit_File_Properties_%28tags%29",
    u"Encoding_Settings",
    u"File_Association_Settings",
    u"File_Location_Settings",
    u"General_Settings",
    u"Generates_%28Create_New_Sounds%29",
    u"Transfer_Files_to_your_Handheld/Portable_Device",
    u"Import",
    u"Import",
    u"Libraries",
    u"Library_Settings",
    u"Library_Tools",
    u"Licensed_Files_%28Windows_Media_Manager%29",
    u"Pictavo",
    u"Party_Mode",
    u"Playback",
    u"Playback_Options",
    u"Playlists",
    u"Playlist_Groups",
    u"Plug-In_Manager",
    u"Podcast_Settings",
    u"Record",
    u"Recorder_Settings",
    u"Remote_Control",
    u"Search",
    u"Smartlists",
    u"Startup_Settings",
    u"Divanta",
    u"Transforms_%28Alter_a_Selection%29",
    u"Tree_%26_View_Settings",
    u"View_Files_and_Libraries",
    u"View_Modes_%26_Skins",
    u"View_Schemes",
    u"Convert",
    u"Export_Playlists",
    u"Access_Control",
    u"Web_Media_%28Radio%29",
    u"Playback_Audio_CDs",
};

struct SHelpCommand {
    const char16_t* pszName;
    int nTopic;
};
constexpr std::array<SHelpCommand, 8> kHelpCommands = {{
    {u"Playlist", 26},
    {u"Smartlist", 34},
    {u"PlaylistGroup", 27},
    {u"Import", 16},
    {u"Playback", 24},
    {u"PlayAudioCD", 46},
    {u"RipCD", 5},
    {u"WebMedia", 45},
}};

constexpr char16_t kHelpMarker[] = u"&command=&";

// No lock guards the stored function: it must not be replaced while another thread opens help.
std::function<bool(const CWString&)>& HelpOpener()
{
    static std::function<bool(const CWString&)> s_fnOpener;
    return s_fnOpener;
}

// The page installed with the program, for a product without a help site.
CWString GetLocalHelpPage(const CWString& strPage)
{
    return FindDataFile(u"Help/" + (strPage.IsEmpty() ? CWString(u"index") : strPage) + u".html",
                        eFindDataFileWebPages);
}

} // namespace

bool GetHelpTopicName(int nTopic, CWString& strName)
{
    // Topic 0 is valid and gives an empty name, which stands for the start page; a number outside
    // the table leaves strName unchanged.
    if (nTopic < 0 || nTopic >= kHelpTopicCount)
        return false;
    strName = kHelpPages[static_cast<size_t>(nTopic)];
    return true;
}

// With a help site, page "Import" turns "&command=&" in the address into "&command=Import&"; the
// closing ampersand keeps the next parameter apart.
CWString GetHelpPageAddress(const CWString& strPage)
{
    CWString strAddress = GetProductString(kProductHelpAddressString);
    if (strAddress.IsEmpty())
        return GetLocalHelpPage(strPage);
    // The start page leaves the marker as it is.
    if (!strPage.IsEmpty())
        strAddress.Replace(kHelpMarker, CWString::FormatNew(u"&command=%s&", strPage.GetString()).View());
    return strAddress;
}

CWString GetHelpTopicAddress(int nTopic)
{
    CWString strPage;
    // A number outside the table must not pass on its empty strPage, which would give the start
    // page.
    return GetHelpTopicName(nTopic, strPage) ? GetHelpPageAddress(strPage) : CWString();
}

bool OpenHelpPage(const CWString& strPage)
{
    const CWString strAddress = GetHelpPageAddress(strPage);
    if (strAddress.IsEmpty())
        return false;
    const auto& fnOpener = HelpOpener();
    return fnOpener ? fnOpener(strAddress) : OpenUrl(strAddress);
}

bool OpenHelpTopic(int nTopic)
{
    CWString strPage;
    return GetHelpTopicName(nTopic, strPage) && OpenHelpPage(strPage);
}

// Letter case does not matter: "ripcd" gives 5. An unknown word gives -1, which GetHelpTopicName
// refuses, so OpenHelpForCommand returns false and opens nothing.
int GetHelpTopicForCommand(const CWString& strCommand)
{
    for (const SHelpCommand& command : kHelpCommands) {
        if (strCommand.CompareNoCase(command.pszName) == 0)
            return command.nTopic;
    }
    return -1;
}

bool OpenHelpForCommand(const CWString& strCommand)
{
    return OpenHelpTopic(GetHelpTopicForCommand(strCommand));
}

// Setting an empty function brings back OpenUrl.
void SetHelpAddressOpener(std::function<bool(const CWString& strAddress)> fnOpener)
{
    HelpOpener() = std::move(fnOpener);
}
