/*
 * Keeps the table that ties button codes to commands and decides what each reported code leads to.
 * The table is stored as one text: FormatMappings writes it, ParseMappings reads it, and
 * LoadMappings adds the defaults it lacks. TakeCommand first judges whether a code repeats the one
 * before, then finds its entry, then applies the volume, anti-repeat and popup rules. It only
 * returns a decision, which depends on state from earlier calls, so codes have to be passed in the
 * order they arrive.
 */
#include "automation/plugins/RemoteMappings.h"

#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kHoldToRepeatMs = 250;

void AddDefault(std::vector<RemoteMapping>& aMappings, int nCommand, std::initializer_list<int> anParameters)
{
    for (int nParameter : anParameters)
        aMappings.push_back({nCommand, nParameter, CWString(kNoButton)});
}

// Puts a backslash before both separators and the backslash itself, so the code a,b|c is stored as
// a\,b\|c and survives both splits in ParseMappings.
CWString EscapeCode(const CWString& strCode)
{
    CWString strEscaped;
    for (int i = 0; i < strCode.GetLength(); ++i) {
        const char16_t ch = strCode[i];
        if (ch == u',' || ch == u'|' || ch == u'\\')
            strEscaped += u"\\";
        strEscaped += CWString(std::u16string(1, ch).c_str());
    }
    return strEscaped;
}

// Splits at an unescaped separator; the escapes stay for the next split.
std::vector<CWString> SplitEscaped(const CWString& strText, char16_t chSeparator)
{
    // Starting with one part means that even an empty text gives one, so ParseMappings can read
    // part 0 without a test.
    std::vector<CWString> aParts(1);
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        if (ch == u'\\' && i + 1 < strText.GetLength()) {
            aParts.back() += CWString(std::u16string{ch, strText[i + 1]}.c_str());
            ++i;
        } else if (ch == chSeparator) {
            aParts.emplace_back();
        } else {
            aParts.back() += CWString(std::u16string(1, ch).c_str());
        }
    }
    return aParts;
}

CWString Unescape(const CWString& strText)
{
    CWString strPlain;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] == u'\\' && i + 1 < strText.GetLength())
            ++i;
        strPlain += CWString(std::u16string(1, strText[i]).c_str());
    }
    return strPlain;
}

int ParseNumber(const CWString& strText)
{
    const std::optional<int64_t> onValue = ParseSettingNumber(strText);
    return onValue ? static_cast<int>(*onValue) : 0;
}

CWString CurrentMappingName()
{
    return g_PreferencesKey.ReadString(kCurrentMappingSetting, CWString(kCurrentMappingSetting));
}

} // namespace

// Without bFull the list has 48 entries, none with a learned button; bFull adds 5 more.
void BuildDefaultMappings(std::vector<RemoteMapping>& aMappings, bool bFull)
{
    aMappings.clear();
    AddDefault(aMappings, 10000, {0});
    AddDefault(aMappings, 10002, {0});
    AddDefault(aMappings, kRemoteVolumeUp, {1});
    AddDefault(aMappings, kRemoteVolumeDown, {1});
    for (int nCommand : {10017, 10003, 10004, 10025, 10026, 27001, 10005})
        AddDefault(aMappings, nCommand, {0});
    AddDefault(aMappings, kRemotePressKey, {0x5D, 0x26, 0x28, 0x25, 0x27, 0x0D, 0x1B, 0x09});
    AddDefault(aMappings, 10008, {0});
    AddDefault(aMappings, 10009, {0});
    AddDefault(aMappings, 10034, {30000});
    AddDefault(aMappings, 10035, {10000});
    for (int nCommand : {10012, 22005, 22006})
        AddDefault(aMappings, nCommand, {0});
    for (int nKey = 0x30; nKey <= 0x39; ++nKey)
        AddDefault(aMappings, kRemotePressKey, {nKey});
    AddDefault(aMappings, kRemotePressKey, {0x21, 0x22});
    AddDefault(aMappings, 22001, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    AddDefault(aMappings, 10033, {0});
    if (!bFull)
        return;
    AddDefault(aMappings, 30007, {0});
    AddDefault(aMappings, 10011, {0, -1});
    AddDefault(aMappings, 10022, {-1});
    AddDefault(aMappings, 22009, {0});
}

// With the check on, entries are duplicates when command and parameter agree, whatever their
// codes; the existing one stays untouched and 0 is returned.
int AddMapping(std::vector<RemoteMapping>& aMappings, int nCommand, int nParameter, const CWString& strCode,
               bool bCheckDuplicate)
{
    if (bCheckDuplicate) {
        for (const RemoteMapping& mapping : aMappings) {
            if (mapping.nCommand == nCommand && mapping.nParameter == nParameter)
                return 0;
        }
    }
    aMappings.push_back({nCommand, nParameter, strCode});
    return 1;
}

CWString FormatMappings(const std::vector<RemoteMapping>& aMappings)
{
    CWString strText;
    for (size_t i = 0; i < aMappings.size(); ++i) {
        if (i)
            strText += u"|";
        strText += CWString::FormatNew(u"%d,%d,%s", aMappings[i].nCommand, aMappings[i].nParameter,
                                       EscapeCode(aMappings[i].strCode));
    }
    return strText;
}

std::vector<RemoteMapping> ParseMappings(const CWString& strText)
{
    std::vector<RemoteMapping> aMappings;
    // Without this test the single empty part of the split would become an entry with command 0.
    if (strText.IsEmpty())
        return aMappings;
    for (const CWString& strEntry : SplitEscaped(strText, u'|')) {
        const std::vector<CWString> aParts = SplitEscaped(strEntry, u',');
        RemoteMapping mapping;
        mapping.nCommand = ParseNumber(aParts[0]);
        mapping.nParameter = aParts.size() > 1 ? ParseNumber(aParts[1]) : 0;
        mapping.strCode = aParts.size() > 2 ? Unescape(aParts[2]) : CWString();
        aMappings.push_back(mapping);
    }
    return aMappings;
}

std::vector<RemoteMapping> LoadMappings()
{
    CSettingsKey key;
    std::vector<RemoteMapping> aMappings;
    if (OpenSettingsKey(kTransmittersKey, key))
        aMappings = ParseMappings(key.ReadString(CurrentMappingName()));
    std::vector<RemoteMapping> aDefaults;
    BuildDefaultMappings(aDefaults, false);
    // Stored entries are already in the table, so a default with the same command and parameter
    // cannot replace a learned code. One that is missing is added unlearned, even if it was
    // deleted before.
    for (const RemoteMapping& mapping : aDefaults)
        (void)AddMapping(aMappings, mapping.nCommand, mapping.nParameter, mapping.strCode, true);
    return aMappings;
}

bool SaveMappings(const std::vector<RemoteMapping>& aMappings, const CWString& strName)
{
    CSettingsKey key;
    return OpenSettingsKey(kTransmittersKey, key, kSettingsCreate) &&
           key.WriteString(strName.IsEmpty() ? CurrentMappingName() : strName, FormatMappings(aMappings));
}

// -1 also switches on hold-to-repeat. 0 does not last as a time: TakeCommand takes it as not yet
// read and loads the setting.
void CRemoteCommandTranslator::SetAntiRepeatTime(int nMs)
{
    m_bBuiltInAntiRepeat = nMs == -1;
    m_nAntiRepeatMs = m_bBuiltInAntiRepeat ? kBuiltInAntiRepeatMs : nMs;
}

SRemoteDecision CRemoteCommandTranslator::TakeCommand(const CWString& strCode, int nElapsedMs)
{
    CLogScope scope(eLogGeneral, u"CRCPluginsZN::TakeCommand");
    if (m_nAntiRepeatMs == 0)
        SetAntiRepeatTime(m_services.fnReadAntiRepeat ? m_services.fnReadAntiRepeat() : -1);
    SRemoteDecision decision;
    // A code that follows too closely is not reported as learned, so a held button does not fill
    // several rows. The repeat state below stays unchanged while learning.
    if (m_bLearning) {
        if (nElapsedMs > m_nAntiRepeatMs)
            decision.eAction = SRemoteDecision::EAction::Learned;
        return decision;
    }
    const bool bRepeat = strCode == m_strLastCode && nElapsedMs < m_nAntiRepeatMs;
    // Read before the current gap is added. With automatic timing and repeats 100 ms apart, the
    // first three see 0, 100 and 200 and are rejected; the fourth sees 300, above 250, and passes.
    // A different code or a long pause resets the sum.
    const bool bHeld = m_bBuiltInAntiRepeat && m_nHoldMs > kHoldToRepeatMs;
    if (bRepeat) {
        ++m_nRepeats;
        m_nHoldMs += nElapsedMs;
    } else {
        m_nRepeats = 0;
        m_nHoldMs = 0;
    }
    m_strLastCode = strCode;

    // The first match in table order wins, and the search stops there even if that entry's command
    // is 0.
    for (const RemoteMapping& mapping : m_aMappings) {
        if (m_services.fnMatchCode && m_services.fnMatchCode(mapping.strCode, strCode)) {
            decision.nCommand = mapping.nCommand;
            decision.nParameter = mapping.nParameter;
            break;
        }
    }
    scope.Log(u"Code: %s, Elapsed: %d, Anti-repeat: %d, HVC: %d", strCode, nElapsedMs, m_nAntiRepeatMs,
              decision.nCommand);
    if (decision.nCommand == 0)
        return decision;
    bool bPasses = !bRepeat || bHeld;
    if (decision.nCommand == kRemoteVolumeUp || decision.nCommand == kRemoteVolumeDown) {
        // Volume ignores anti-repeat and speeds up while the button is held: the default parameter
        // 1 stays 1 up to repeat 10, then becomes 2 from repeat 11, 6 from 21 and 11 from 41.
        bPasses = true;
        decision.nParameter += m_nRepeats > 40 ? 10 : m_nRepeats > 20 ? 5 : m_nRepeats > 10 ? 1 : 0;
        scope.Log(u"Volume change, revising delta for button hold (%d)", decision.nParameter);
    }
    if (!bPasses) {
        scope.Log(u"Anti-repeat triggered -- rejecting command");
        return decision;
    }
    // Key presses pass even now, so the remote can still operate the popup; other commands, volume
    // included, are dropped.
    if (decision.nCommand != kRemotePressKey && m_services.fnIsModalPopupShowing &&
        m_services.fnIsModalPopupShowing()) {
        scope.Log(u"Modal popup showing -- rejecting command");
        return decision;
    }
    scope.Log(u"Accepted -- posting command");
    decision.eAction = SRemoteDecision::EAction::Post;
    return decision;
}
