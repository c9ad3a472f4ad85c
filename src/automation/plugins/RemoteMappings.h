#pragma once
// Remote-control button codes as commands of the command bus. A transmitter mapping is a list
// of (command, parameter, button code); "-1" is no button. Mappings are stored per name under
// "Properties\RC Transmitters" as entries "command,parameter,code" joined by "|"; a code holding
// "," "|" or "\" is written with a "\" before each, so every code survives a save and a load
// (stored texts without "\" read as before).
// CRemoteCommandTranslator turns one reported code into the command to post: anti-repeat for a
// held button (the built-in 250 ms lets a button held past 250 ms repeat; a stored time always
// rejects repeats), volume steps that grow while volume is held, and only key presses while a
// modal box is open. While a window learns a button, codes go to it instead.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"

inline constexpr char16_t kTransmittersKey[] = u"Properties\\RC Transmitters";
inline constexpr char16_t kCurrentMappingSetting[] = u"RCCurrentMappingName";
inline constexpr char16_t kRemoteControlKey[] = u"Plugins\\RemoteControl";
inline constexpr char16_t kAntiRepeatSetting[] = u"RCAntiRepeatTime";
inline constexpr int kBuiltInAntiRepeatMs = 250;
inline constexpr int kRemoteVolumeUp = 10018;
inline constexpr int kRemoteVolumeDown = 10019;
inline constexpr int kRemotePressKey = 27000;
inline constexpr char16_t kNoButton[] = u"-1";

struct RemoteMapping {
    int nCommand = 0;
    int nParameter = 0;
    CWString strCode;
    bool operator==(const RemoteMapping&) const = default;
};

// The base list (bFull false) or the full list of the commands a mapping offers, all "-1".
void BuildDefaultMappings(std::vector<RemoteMapping>& aMappings, bool bFull = true);
// With bCheckDuplicate an entry of the same command and parameter keeps it out: 0. Else 1.
int AddMapping(std::vector<RemoteMapping>& aMappings, int nCommand, int nParameter, const CWString& strCode,
               bool bCheckDuplicate);

CWString FormatMappings(const std::vector<RemoteMapping>& aMappings);
std::vector<RemoteMapping> ParseMappings(const CWString& strText);
// The mapping in use (its name from "RCCurrentMappingName"), with the base defaults added.
std::vector<RemoteMapping> LoadMappings();
bool SaveMappings(const std::vector<RemoteMapping>& aMappings, const CWString& strName);

// What a code became.
struct SRemoteDecision {
    enum class EAction { None, Learned, Post };
    EAction eAction = EAction::None;
    int nCommand = 0;
    int nParameter = 0;
};

class CRemoteCommandTranslator {
public:
    struct SServices {
        // Whether the running plug-in's code matches a mapping's code; none running: false.
        std::function<bool(const CWString& strMapped, const CWString& strCode)> fnMatchCode;
        std::function<bool()> fnIsModalPopupShowing;
        // The anti-repeat setting (-1: the built-in time).
        std::function<int()> fnReadAntiRepeat;
    };
    explicit CRemoteCommandTranslator(SServices services) : m_services(std::move(services)) {}

    void SetMappings(std::vector<RemoteMapping> aMappings) { m_aMappings = std::move(aMappings); }
    const std::vector<RemoteMapping>& GetMappings() const { return m_aMappings; }
    void SetLearning(bool bLearning) { m_bLearning = bLearning; }
    // A time chosen now (-1: the built-in time), in place of the stored one.
    void SetAntiRepeatTime(int nMs);

    SRemoteDecision TakeCommand(const CWString& strCode, int nElapsedMs);

private:
    SServices m_services;
    std::vector<RemoteMapping> m_aMappings;
    bool m_bLearning = false;
    int m_nAntiRepeatMs = 0;
    bool m_bBuiltInAntiRepeat = false;
    int m_nHoldMs = 0;
    int m_nRepeats = 0;
    CWString m_strLastCode;
};
