/*
 * Turns an enum value into a message number by using it as an index into two parallel arrays, one
 * of names and one of numbers. The numbers are registered together on first use and stay the same
 * from then on.
 */
#include "app/application/RegisteredMessages.h"

#include <array>

#include "platform/window/Message.h"

namespace {

// One name per enum value, in the enum's order: a swap would give two messages each other's
// numbers. Registered messages are matched by their string, so the spelling must stay as it is,
// oddities included.
constexpr std::array<const char16_t*, static_cast<size_t>(ERegisteredMessage::Count)> kRegisteredMessageNames = {
    u"Vantrel Kelbrin Command (v1.0)",
    u"Zantio get automation interface",
    u"Halvora: Close Action Window",
    u"Kelbrin Tray Icon Notification Message",
    u"Zantio Stop Recording",
    u"Normalization progress.",
    u"Normalization success.",
    u"Normalization failure.",
    u"Update acquire images status text",
    u"Update acquire images progess",
    u"CConvertFilesDlg: decode next file",
    u"CLineinTracknameLookup get matching CDs",
    u"CLineinTracknameLookup get CD Tracks",
    u"Vantrel Direct Show Filter Graph Event Handler",
    u"RC Command Code",
    u"RC incoming code",
    u"Tessark window command",
    u"Tessark fire event.",
    u"ShellGetDragImage",
    u"TaskbarCreated",
    u"QueryCancelAutoPlay",
};

using RegisteredNumbers = std::array<UINT, static_cast<size_t>(ERegisteredMessage::Count)>;

const RegisteredNumbers& RegisteredMessageNumbers()
{
    // Built once, on the first call, so another file's static initialisation can already ask for a
    // number.
    static const RegisteredNumbers s_anNumbers = [] {
        RegisteredNumbers anNumbers{};
        for (size_t i = 0; i < anNumbers.size(); ++i)
            anNumbers[i] = RegisterWindowMessageW(kRegisteredMessageNames[i]);
        return anNumbers;
    }();
    return s_anNumbers;
}

// Registers every name before start-up, as the program's other statics are made.
const bool g_bRegisteredMessagesReady = !RegisteredMessageNumbers().empty();

} // namespace

const char16_t* RegisteredMessageName(ERegisteredMessage eMessage)
{
    return kRegisteredMessageNames[static_cast<size_t>(eMessage)];
}

UINT RegisteredMessage(ERegisteredMessage eMessage)
{
    return RegisteredMessageNumbers()[static_cast<size_t>(eMessage)];
}
