/*
 * Turns one command-line text into calls on ICommandLineActions. FindLeadingSwitch picks the
 * switch, a switch statement maps it to an action, and a text without a switch is a feed link or
 * something to play. "/Mime" and "/Protocol" carry a second small language of their own, which the
 * two private methods read. RunEarlySwitches looks at the same text for the few switches that end
 * a start-up and passes import and export on to ExecuteCommandLine. Two things are kept between
 * calls: the tick of the last line, which turns a burst of play lines into appends, and the flag
 * behind CouldNotAct, which describes the last line only.
 */
#include "app/startup/CommandLineExecute.h"

#include "app/startup/CommandLine.h"
#include "app/startup/CommandLineFiles.h"
#include "app/startup/Shutdown.h"
#include "platform/base/Time.h"
#include "system/log/LogScope.h"

namespace {

// A burst of command lines (one per file) closer than this appends instead of replacing.
constexpr DWORD kCommandLineBurstMs = 1500;

// The argument after the switch with its double quotes removed, trimmed of blanks and of
// the characters given.
CWString CommandLineCleanArgument(const CWString& strText, int nStart, std::u16string_view svTrimSet = u"")
{
    CWString strArgument = strText.MidFrom(nStart);
    strArgument.Remove(u'"');
    strArgument.Trim();
    if (!svTrimSet.empty()) {
        // The second Trim takes the blanks that stood behind the cut characters: "/m/lib |"
        // becomes "/m/lib " and then "/m/lib".
        strArgument.TrimSet(svTrimSet);
        strArgument.Trim();
    }
    return strArgument;
}

// The value of key="value" (or key=value up to a blank) in the text.
CWString CommandLineKeyValue(const CWString& strText, std::u16string_view svKey)
{
    // The key is passed with its "=", so the value begins right behind it. In /CacheStoreData
    // zippath="/t/a.zip" the key is found at 16, the quote is at 24, and the value starts at 25
    // and ends before the closing quote.
    const int nKey = strText.FindNoCase(svKey);
    if (nKey < 0)
        return {};
    int nStart = nKey + int(svKey.size());
    const bool bQuoted = nStart < strText.GetLength() && strText[nStart] == u'"';
    if (bQuoted)
        ++nStart;
    int nEnd = strText.Find(bQuoted ? u'"' : u' ', nStart);
    // A last value without a blank behind it, or a quoted one that is never closed, runs to the
    // end of the text.
    if (nEnd < 0)
        nEnd = strText.GetLength();
    return strText.Mid(nStart, nEnd - nStart);
}

bool CommandLineHasExtension(const CWString& strName, std::u16string_view svExtension)
{
    const int nDot = strName.ReverseFind(u'.');
    // A "/" behind the last dot means the dot belongs to a folder: "/a.b/c" has no extension.
    if (nDot < 0 || strName.Find(u'/', nDot) >= 0)
        return false;
    return strName.MidFrom(nDot + 1).CompareNoCase(svExtension) == 0;
}

} // namespace

void ParseProtocolArguments(const CWString& strText, CProtocolProperties& properties, const CWString& strDefaultKey)
{
    if (!strText.StartsWith(u"?", ECase::Sensitive)) {
        properties[strDefaultKey] = strText;
        return;
    }
    const CWString strPairs = strText.MidFrom(1);
    int nStart = 0;
    // The end position itself is still allowed, and the step past it ends the loop. For "a=1&b=2"
    // (length 7) nStart goes 0, 4, 8. A trailing "&" gives one more, empty pair, which is skipped
    // below.
    while (nStart <= strPairs.GetLength()) {
        int nEnd = strPairs.Find(u'&', nStart);
        if (nEnd < 0)
            nEnd = strPairs.GetLength();
        const CWString strPair = strPairs.Mid(nStart, nEnd - nStart);
        const int nEquals = strPair.Find(u'=');
        // A pair without "=" or with nothing before it is dropped. Only the first "=" splits, so
        // "a=b=c" gives a the value "b=c", and a key given twice keeps its last value. Values are
        // stored as written, without decoding.
        if (nEquals > 0)
            properties[strPair.Left(nEquals)] = strPair.MidFrom(nEquals + 1);
        nStart = nEnd + 1;
    }
}

bool CCommandLineExecutor::RunEarlySwitches(CWString& strCommandLine)
{
    if (strCommandLine.IsEmpty())
        return true;
    int nArgument = 0;
    const SSwitchInfo* pSwitch = FindLeadingSwitch(strCommandLine, nArgument);
    if (!pSwitch)
        return true;
    switch (pSwitch->eId) {
    // These two do their whole work here and end the start-up. The false says that no library is
    // loaded yet, so an export knows it has to load one. The result can be ignored because a
    // failed export has already set the exit code.
    case ESwitchId::SilentImport:
    case ESwitchId::ExportToXML:
        (void)ExecuteCommandLine(strCommandLine, false);
        strCommandLine.Empty();
        return false;
    case ESwitchId::Install: {
        const CWString strName = CommandLineCleanArgument(strCommandLine, nArgument);
        if (CommandLineHasExtension(strName, u"znb")) {
            m_actions.ShowMessage(u"Please use \"Restore Info...\" menu item to restore previously backed up file.",
                                  u"Information");
        }
        strCommandLine.Empty();
        return false;
    }
    // Here the switch ends this start-up after the call; the same switch in ExecuteCommandLine
    // lets the program run on.
    case ESwitchId::StopRecord:
        strCommandLine.Empty();
        m_actions.StopRecording();
        return false;
    case ESwitchId::RodoriPlaylist:
        m_actions.ShowMessage(u"Playlist downloading yet implemented.", u"Information");
        return true;
    default:
        return true;
    }
}

bool CCommandLineExecutor::ExecuteCommandLine(CWString strText, bool bLibraryLoaded)
{
    CLogScope scope(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine");
    scope.Log(u"Command Line: %s", strText);
    // Reset before the check for an empty text, so CouldNotAct never reports an earlier line's
    // failure.
    m_bCouldNotAct = false;
    if (strText.IsEmpty())
        return true;

    int nArgument = 0;
    const SSwitchInfo* pSwitch = FindLeadingSwitch(strText, nArgument);
    // Only the switch word changes: a file name holding "/Play " stays as it is.
    const DWORD nNow = GetTickCount();
    // The unsigned difference stays right when the 32-bit tick wraps: last 0xFFFFFF00 and now
    // 0x100 give 0x200, 512 ms, still a burst. The optional keeps the first line from being
    // measured against a tick that was never taken.
    const bool bBurst = m_nLastCommandLineTick && nNow - *m_nLastCommandLineTick < kCommandLineBurstMs;
    // Every line that is not empty moves the tick, whatever its switch. Lines at 0, 1000 and 2000
    // ms are therefore one burst, though the last is 2000 ms after the first.
    m_nLastCommandLineTick = nNow;
    // "/Replace" and a text without a switch are left as they are, even in a burst.
    if (bBurst && pSwitch && (pSwitch->eId == ESwitchId::Play || pSwitch->eId == ESwitchId::PlayReplace)) {
        strText = CWString(u"/Append ") + strText.MidFrom(nArgument);
        // The switch word has changed length, so the argument start must be found again: it moves
        // from 6 for "/Play " to 8 for "/Append ".
        pSwitch = FindLeadingSwitch(strText, nArgument);
    }

    // A subscription link that the desktop hands over (its x-scheme-handler) subscribes.
    if (!pSwitch) {
        // Cleaned only for the comparison and the subscription; strText stays untouched for the
        // play path below. The scheme is handed over as part of the link.
        CWString strLink = strText;
        strLink.Trim();
        strLink.TrimChar(u'"');
        for (const char16_t* pszScheme : {u"feed:", u"itpc:", u"pcast:", u"podcast:"}) {
            if (strLink.StartsWith(pszScheme, ECase::Sensitive)) {
                m_actions.Subscribe(strLink);
                return true;
            }
        }
    }
    const ESwitchId eId = pSwitch ? pSwitch->eId : ESwitchId::Play;
    const bool bHasArgument = strText.Find(u' ') >= 0;
    switch (eId) {
    case ESwitchId::StopRecord:
        // A later start handed its "/StopRecord" over: the timer recording here ends.
        m_actions.StopRecording();
        return true;
    // The three flags are bSilent, bPlay and bThird. "/Import" sets none, "/SilentImport" the
    // first and third, "/ImportAndPlay" the first and second.
    case ESwitchId::Import:
        m_actions.ImportFromCommandLine(strText.MidFrom(nArgument), false, false, false);
        return true;
    case ESwitchId::SilentImport:
        m_actions.ImportFromCommandLine(strText.MidFrom(nArgument), true, false, true);
        return true;
    case ESwitchId::ImportAndPlay:
        m_actions.ImportFromCommandLine(strText.MidFrom(nArgument), true, true, false);
        return true;
    case ESwitchId::ExportToXML:
        // The export gets the whole text, switch included, because
        // CCommandLinePlayer::ExportLibraryToXml looks for the first blank to find the path. A
        // failure shows in the exit code, not in the return value, which is true either way.
        if (!m_actions.ExportLibraryToXml(strText, bLibraryLoaded)) {
            ReportCommandLineProblem(u"The library could not be exported to " + strText.MidFrom(nArgument));
            SetShutdownExitCode(kCommandLineExitNotSaved);
        }
        return true;
    case ESwitchId::Rip:
    case ESwitchId::AudioCD:
    case ESwitchId::DVDVideo: {
        if (!bHasArgument)
            return true;
        CWString strArgument = strText.MidFrom(nArgument);
        // "E:\" becomes "E:", and the message below shows the argument in that form.
        strArgument.Remove(u'\\');
        const CWString strDrive = ResolveCommandLineDrive(strArgument);
        if (strDrive.IsEmpty()) {
            ReportCommandLineProblem(strArgument + u": there is no such drive");
            // True is still returned, as the program may go on; the caller learns of the failure
            // from CouldNotAct.
            m_bCouldNotAct = true;
            return true;
        }
        if (eId == ESwitchId::Rip)
            m_actions.RipDisc(strDrive);
        else if (eId == ESwitchId::AudioCD)
            m_actions.PlayAudioCD(strDrive);
        else
            m_actions.PlayDVD(strDrive);
        return true;
    }
    case ESwitchId::Connect:
        m_actions.ConnectLibrary(CommandLineCleanArgument(strText, nArgument, u"|"));
        return true;
    case ESwitchId::Clear:
        // Whatever text follows the switch asks to keep the current file: "/Clear 1" passes true,
        // "/Clear" and "/Clear |" pass false.
        m_actions.ClearCurrentPlaylist(CommandLineCleanArgument(strText, nArgument, u"|").IsNotEmpty());
        return true;
    case ESwitchId::StartRecord:
        return true;
    case ESwitchId::Replace:
        // Clearing has to come first, or it would remove what Play has just added.
        // CCommandLinePlayer::Play cuts "/Replace " off but does not set its replace mode for it.
        m_actions.ClearCurrentPlaylist(false);
        m_actions.Play(strText);
        return true;
    case ESwitchId::Library: {
        const CWString strName = CommandLineCleanArgument(strText, nArgument);
        scope.Log(u"Switching library to %s", strName);
        CWString strPath;
        // An unknown name is only logged; ConnectLibrary is not called and the line still counts
        // as carried out.
        if (!m_actions.FindLibrary(strName, strPath)) {
            scope.Log(u"Library: %s doesn't exist.", strName);
            return true;
        }
        m_actions.ConnectLibrary(strPath);
        return true;
    }
    case ESwitchId::Mime:
        ExecuteMime(CommandLineCleanArgument(strText, nArgument));
        return true;
    case ESwitchId::Protocol:
        ExecuteProtocol(CommandLineCleanArgument(strText, nArgument));
        return true;
    case ESwitchId::Subscribe:
        m_actions.Subscribe(CommandLineCleanArgument(strText, nArgument, u"|"));
        return true;
    case ESwitchId::CacheStoreData: {
        // Each key is searched for on its own, so their order does not matter. If one is missing
        // or empty nothing is cached, and false is returned all the same.
        const CWString strZip = CommandLineKeyValue(strText, u"zippath=");
        const CWString strStore = CommandLineKeyValue(strText, u"storename=");
        if (strZip.IsNotEmpty() && strStore.IsNotEmpty())
            (void)m_actions.CacheStoreData(strZip, strStore);
        return false;
    }
    default:
        // The whole text goes along, because the switch word tells the player whether to append or
        // to replace.
        m_actions.Play(strText);
        return true;
    }
}

void CCommandLineExecutor::ExecuteMime(const CWString& strArgument)
{
    LogLine(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine", u"/Mime being executed");
    LogLine(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine", u"Command: %s", strArgument);
    CWString strText;
    // The argument may be a file holding the text or the text itself; when it cannot be read as a
    // file it is taken literally.
    if (!m_actions.LoadTextFromFile(strArgument, strText))
        strText = strArgument;
    LogLine(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine", u"Mime command: %s", strText);
    // These marks stand for a playlist. Its text, not the name of the file it came from, is played
    // in place of the current list.
    if (strText.Find(u"<ASX") >= 0 || strText.Find(u"[Reference]") >= 0) {
        m_actions.ClearCurrentPlaylist(false);
        m_actions.Play(strText);
        return;
    }
    m_actions.HandleStoreMime(strText);
}

void CCommandLineExecutor::ExecuteProtocol(const CWString& strUrl)
{
    LogLine(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine", u"/Protocol being executed");
    LogLine(eLogGeneral, u"CHVPlayerApp::ExecuteCommandLine", u"URL: %s", strUrl);
    // Tested before the verbs, so a stream address that happens to contain "Play/" is played
    // whole.
    if (strUrl.Find(u"mms://") >= 0) {
        m_actions.Play(strUrl);
        return;
    }
    enum class EVerb { Help, TreePath, Store, Play, Language, Skin };
    struct SVerb {
        const char16_t* pszVerb;
        const char16_t* pszKey;
        EVerb eVerb;
    };
    static const SVerb kProtocolVerbs[] = {
        {u"ShowHelp/", u"Help", EVerb::Help},
        {u"ShowTreePath/", u"TreePath", EVerb::TreePath},
        {u"ShowStore/", u"Store", EVerb::Store},
        {u"Play/", u"File", EVerb::Play},
        {u"SetLanguage/", u"Language", EVerb::Language},
        {u"SetSkin/", u"Skin", EVerb::Skin},
    };
    // The first verb in table order wins, not the first in the address: if both "ShowHelp/" and
    // "Play/" occur, help is shown.
    for (const auto& verb : kProtocolVerbs) {
        const int nVerb = strUrl.Find(verb.pszVerb);
        if (nVerb < 0)
            continue;
        CProtocolProperties properties;
        // The verb's key is both the default key and the one read back. "Play//m/a.mp3" and
        // "Play/?File=/m/a.mp3" both give File the value "/m/a.mp3".
        ParseProtocolArguments(strUrl.MidFrom(nVerb + int(std::u16string_view(verb.pszVerb).size())), properties,
                               verb.pszKey);
        // The index operator adds a missing key with an empty value, so "Play/?x=1" still calls
        // Play, with an empty text.
        const CWString strValue = properties[verb.pszKey];
        switch (verb.eVerb) {
        case EVerb::Help:
            m_actions.ShowHelpTopic(strValue);
            break;
        case EVerb::TreePath:
            m_actions.SelectTreePath(strValue);
            break;
        case EVerb::Store:
            m_actions.ShowStore(strValue);
            break;
        case EVerb::Play:
            m_actions.Play(strValue);
            break;
        case EVerb::Language:
            m_actions.SetLanguage(strValue);
            break;
        case EVerb::Skin:
            m_actions.SetSkin(strValue);
            break;
        }
        return;
    }
    m_actions.HandleStoreUrl(strUrl);
}
