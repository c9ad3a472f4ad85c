#pragma once
// The statements of the "halvora-automation" command: a chain of members from the root,
// separated by ".", each with an optional argument list of literals (numbers, "texts" with
// \" and \\ escapes, true, false, null), and an optional "=value" that puts the last member:
//   Search("[Artist]=A").GetFile(0).Name
//   GetZNMixer().Volume=50
// Thread: any.

#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

struct SAutomationStep {
    CWString strMember;
    std::vector<CVariant> aArgs;
    bool bCall = false; // written with parentheses
};

struct SAutomationStatement {
    std::vector<SAutomationStep> aSteps;
    bool bPut = false;
    CVariant value;
};

// False with the reason when the text is no statement.
bool ParseAutomationStatement(const std::string& strText, SAutomationStatement& statement, std::string& strError);
// Runs it from the root; the last member's result. On failure pFailedMember, when given,
// names the member that failed.
HRESULT RunAutomationStatement(IDispatch* pRoot, const SAutomationStatement& statement, CVariant& result,
                               CWString* pFailedMember = nullptr);
// What a failed call's code means, for a person reading the command's error.
std::string DescribeAutomationError(HRESULT hr);
// The automation root's members, in the order of their ids, for the command's help.
inline constexpr const char* kAutomationRootMembers[] = {"GetPlayback",
                                                         "Search",
                                                         "GetCurPlaylist",
                                                         "GetPlaylists",
                                                         "GetViewScheme",
                                                         "GetZNMixer",
                                                         "GetVersion",
                                                         "GetFile",
                                                         "EnableSkinning",
                                                         "SkinWindow",
                                                         "GetInternet",
                                                         "GetSkinInfo",
                                                         "IVersion",
                                                         "GetViewItem",
                                                         "GetWindowHandle",
                                                         "GetFileByKey",
                                                         "ShowProgram",
                                                         "ImportFile",
                                                         "SetGlobalFocusedWindow",
                                                         "GetFields",
                                                         "GetZones",
                                                         "CreateFiles",
                                                         "GetTask",
                                                         "GetServices",
                                                         "ReportEvent",
                                                         "GetPlaylistByID",
                                                         "RegisterWindowWithRouter",
                                                         "GetCDDVD",
                                                         "ProperlyMarshaled",
                                                         "SetGlobalSelectedFiles",
                                                         "SkinThread",
                                                         "GetViewItemEscaped",
                                                         "GetLibrary",
                                                         "CreateInterface",
                                                         "ImportFileBackground"};
// A result as the command prints it.
std::string FormatAutomationValue(const VARIANT& var);
