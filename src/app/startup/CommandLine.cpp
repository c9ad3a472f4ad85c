/*
 * Turns the program's arguments into one command text plus a set of modifier flags, and takes such
 * texts apart again. ParseCommandLineArguments builds a text like "/Play x|y", or returns an
 * outcome that carries a message and an exit code instead. FindLeadingSwitch finds the switch and
 * the start of its argument, and SplitCommandLineItems cuts that argument into items.
 * GetStartupUIMode reads the flags and can empty the text, so its place among the start-up steps
 * matters. The functions share no state; ResolveCommandLineDrive asks the volume provider afresh
 * on each call.
 */
#include "app/startup/CommandLine.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "app/startup/CommandLineFiles.h"
#include "platform/volumes/VolumeProvider.h"

namespace {

// stat follows links, so a dangling link counts as missing, as does a path whose folder may not be
// searched.
bool CommandLinePathExists(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0;
}

CWString CommandLineJoin(const std::vector<CWString>& aItems, const char16_t* pszSeparator)
{
    CWString strText;
    for (const auto& strItem : aItems) {
        // The test looks at the text so far, not at the position: an empty first item leaves no
        // leading separator, while an empty later one still adds its own.
        if (strText.IsNotEmpty())
            strText += pszSeparator;
        strText += strItem;
    }
    return strText;
}

SCommandLine CommandLineError(std::string strMessage, std::string_view svProgram)
{
    SCommandLine result;
    result.eOutcome = SCommandLine::EOutcome::Error;
    result.nExitCode = kCommandLineExitUsage;
    result.strMessage = std::string(svProgram) + ": " + strMessage + "\nTry '" + std::string(svProgram) + " --help'.\n";
    return result;
}

} // namespace

// Switches and items may come in any order, so the loop only collects them and the number of
// values is checked after it. The first problem or help switch met ends the parse: an unknown
// switch before the help switch gives the error, one after it is not seen.
SCommandLine ParseCommandLineArguments(const std::vector<std::string>& aArguments, std::string_view svProgram,
                                       std::string strWorkingFolder)
{
    SCommandLine result;
    const SSwitchInfo* pAction = nullptr;
    std::vector<CWString> aItems;
    for (const auto& strArgument : aArguments) {
        const CWString strWide = CWString::FromUtf8(strArgument);
        const SSwitchInfo* pSwitch = FindSwitch(strWide.View());
        if (!pSwitch) {
            // "/" and letters is a file when one is there ("/tmp"), else a mistyped switch.
            if (LooksLikeSwitch(strWide.View()) && (strArgument[0] == '-' || !CommandLinePathExists(strArgument)))
                return CommandLineError("unknown switch '" + strArgument + "'", svProgram);
            aItems.push_back(strWide);
            continue;
        }
        if (pSwitch->eId == ESwitchId::Help || pSwitch->eId == ESwitchId::Version) {
            result.eOutcome = SCommandLine::EOutcome::Help;
            result.nExitCode = kCommandLineExitHelp;
            result.strMessage = pSwitch->eId == ESwitchId::Help ? MakeCommandLineHelp(svProgram)
                                                                : MakeCommandLineVersion();
            return result;
        }
        // Modifiers go into a set beside the action, so they combine with it and with each other,
        // and a repeated one changes nothing.
        if (pSwitch->eKind == ESwitchKind::Modifier) {
            result.setFlags.insert(pSwitch->eId);
            continue;
        }
        // The same action given twice is refused too.
        if (pAction) {
            return CommandLineError("only one of /" + CWString(pAction->pszName).ToUtf8() + " and /" +
                                        CWString(pSwitch->pszName).ToUtf8() + " can be given",
                                    svProgram);
        }
        pAction = pSwitch;
    }

    const std::string strName = pAction ? CWString(pAction->pszName).ToUtf8() : std::string("Play");
    const ESwitchValue eValue = pAction ? pAction->eValue : ESwitchValue::Items;
    if (eValue == ESwitchValue::None && !aItems.empty())
        return CommandLineError("/" + strName + " takes no value", svProgram);
    if (eValue == ESwitchValue::One && aItems.size() != 1)
        return CommandLineError("/" + strName + " needs one value", svProgram);
    if (eValue == ESwitchValue::Optional && aItems.size() > 1)
        return CommandLineError("/" + strName + " takes at most one value", svProgram);
    // No arguments, or modifiers alone: the command text stays empty, but the flags are kept.
    if (!pAction && aItems.empty())
        return result;
    if (!pAction || pAction->bPaths) {
        // Paths are resolved here because the text may be handed to a running instance, whose
        // working folder can differ. The error_code overload gives an empty path on failure
        // instead of throwing.
        if (strWorkingFolder.empty()) {
            std::error_code error;
            strWorkingFolder = std::filesystem::current_path(error).string();
        }
        for (auto& strItem : aItems)
            strItem = ResolveCommandLinePath(strItem, strWorkingFolder);
    }

    result.strCommandLine = u"/";
    result.strCommandLine += pAction ? pAction->pszName : u"Play";
    if (!aItems.empty()) {
        result.strCommandLine += u' ';
        result.strCommandLine += CommandLineJoin(aItems, eValue == ESwitchValue::Words ? u" " : u"|");
    }
    return result;
}

// A mode switch empties commandLine's text, so a caller that still needs it passes a copy.
SStartupUIMode GetStartupUIMode(SCommandLine& commandLine, int nDefaultMode, bool bStartedForAutomation,
                                bool bHiddenStart)
{
    struct SModeRow {
        ESwitchId eId;
        int nMode;
        bool bShowSplash;
    };
    // The first row whose flag is set wins, so the order decides when several are given.
    static const SModeRow kModeRows[] = {
        {ESwitchId::Mini, 1, true},           {ESwitchId::Divanta, 3, false},     {ESwitchId::Display, 2, false},
        {ESwitchId::Fullscreen, -995, false}, {ESwitchId::Windowed, -996, false},
    };
    SStartupUIMode mode{nDefaultMode, true};
    for (const auto& row : kModeRows) {
        if (!commandLine.HasFlag(row.eId))
            continue;
        commandLine.strCommandLine.Empty();
        mode.nMode = row.nMode;
        mode.bShowSplash = row.bShowSplash;
        break;
    }
    // Comes after the rows to override their mode; a text they emptied stays empty.
    if (bStartedForAutomation || bHiddenStart) {
        mode.nMode = -1000;
        mode.bShowSplash = false;
    }
    return mode;
}

// For "/Play a b" the space is at 5 and the argument starts at 6. Without a space the start equals
// the length, which means an empty argument. The start is set even when the result is null.
const SSwitchInfo* FindLeadingSwitch(const CWString& strText, int& nArgumentStart)
{
    int nEnd = strText.Find(u' ');
    if (nEnd < 0)
        nEnd = strText.GetLength();
    const SSwitchInfo* pSwitch = FindSwitch(strText.View().substr(0, size_t(nEnd)));
    nArgumentStart = nEnd < strText.GetLength() ? nEnd + 1 : nEnd;
    return pSwitch;
}

std::vector<CWString> SplitCommandLineItems(const CWString& strArgument)
{
    static constexpr std::u16string_view kPackedStart = u"<XMLFN version=";
    static constexpr std::u16string_view kPackedEnd = u"</XMLFN>";
    std::vector<CWString> aItems;
    const std::u16string_view sv = strArgument.View();
    size_t nItemStart = 0;
    size_t i = 0;
    auto addItem = [&](size_t nEnd) {
        CWString strItem(sv.substr(nItemStart, nEnd > nItemStart ? nEnd - nItemStart : 0));
        strItem.TrimSet(u" \t\"");
        if (!strItem.IsEmpty())
            aItems.push_back(std::move(strItem));
    };
    while (i < sv.size()) {
        // A packed element is skipped whole, so bars and quotes inside it don't split. nItemStart
        // stays put, which keeps the element in the current item; without a closing tag the rest
        // of the text belongs to it.
        if (sv.substr(i).starts_with(kPackedStart)) {
            const size_t nClose = sv.find(kPackedEnd, i);
            i = nClose == std::u16string_view::npos ? sv.size() : nClose + kPackedEnd.size();
            continue;
        }
        if (sv[i] == u'|') {
            addItem(i);
            nItemStart = i = i + 1;
            continue;
        }
        // In "a" "b" the match at index 2 ends the first item and the next starts at 5; addItem
        // trims the outer quotes left over.
        if (sv.substr(i).starts_with(u"\" \"")) {
            addItem(i);
            nItemStart = i = i + 3;
            continue;
        }
        ++i;
    }
    // The last item has no separator after it. After a trailing bar it is empty, and addItem drops
    // it.
    addItem(sv.size());
    return aItems;
}

CWString ResolveCommandLineDrive(const CWString& strArgument)
{
    CWString strDrive = strArgument;
    strDrive.Remove(u'"');
    strDrive.Trim();
    std::vector<SVolumeInfo> aOptical;
    for (auto& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical)
            aOptical.push_back(std::move(volume));
    }
    // A device or mount point must match an optical volume exactly, hence the trimmed trailing
    // slashes.
    if (strDrive.StartsWith(u"/", ECase::Sensitive)) {
        strDrive.TrimRightSet(u"/");
        for (const auto& volume : aOptical) {
            if (volume.m_strDevice == strDrive || volume.m_strMountPoint == strDrive)
                return volume.m_strDevice;
        }
        return {};
    }
    // "E", "E:", "E:\", "E:/"
    const int nLength = strDrive.GetLength();
    // Each length test guards the index after it, so an empty text is refused without being read.
    const bool bLetterForm = nLength >= 1 && nLength <= 3 && (nLength == 1 || strDrive[1] == u':') &&
                             (nLength < 3 || strDrive[2] == u'\\' || strDrive[2] == u'/');
    if (!bLetterForm)
        return {};
    const char16_t chLetter = char16_t(strDrive[0] >= u'a' && strDrive[0] <= u'z' ? strDrive[0] - 32 : strDrive[0]);
    if (chLetter < u'D' || chLetter > u'Z')
        return {};
    // Letters count optical volumes in the provider's order: D is the first, so "E:" gives index
    // 1, the second. A letter beyond the last volume gives an empty text.
    const size_t nIndex = size_t(chLetter - u'D');
    return nIndex < aOptical.size() ? aOptical[nIndex].m_strDevice : CWString();
}
