/*
 * Turns the recent-commands list into counted text and back, and runs its entries again. The
 * creator registered at the end builds the helper and loads it at once; loading clears the list,
 * rebuilds each item from its type number and text, and then drops the invalid ones. Library-tool
 * and cover-art items hold only a name and an action number, so they run through a callback shared
 * by their whole type, while a send-to item carries its full destination and sends the files
 * itself.
 */
#include "ui/main/commands/RecentCommands.h"

#include <new>

#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToServices.h"

namespace {

constexpr int kRecentCommandsVersion = 1;

// The runner is a function-local static, so it exists from the first call on, whatever the order
// in which other statics are initialised.
FRecentActionRunner& LibraryToolRunner()
{
    static FRecentActionRunner s_fnRunner;
    return s_fnRunner;
}

FRecentActionRunner& CoverArtRunner()
{
    static FRecentActionRunner s_fnRunner;
    return s_fnRunner;
}

// Calling an empty std::function throws, so an item whose runner was not installed is logged and
// gives 0 instead.
int RunRecentAction(const FRecentActionRunner& fnRunner, int nAction, int nType, CMediaInfoArray& files)
{
    if (fnRunner)
        return fnRunner(nAction, files);
    LogLine(eLogGeneral, u"CMRUCommandHelper", u"Not available: action %d of menu type %d", nAction, nType);
    return 0;
}

} // namespace

CMRUActionItem::CMRUActionItem(const CWString& strText)
{
    // The reads must keep the order in which Serialize writes, name first and number second, since
    // each one moves nPos on to the next field.
    int nPos = 0;
    m_strName = strText.ReadCountedToken(nPos);
    m_nAction = strText.ReadCountedInt(nPos);
}

CWString CMRUActionItem::Serialize() const
{
    CWString strText;
    strText.AppendCountedToken(m_strName);
    strText.AppendCountedInt(m_nAction);
    return strText;
}

int CMRULibraryToolItem::Execute(CMediaInfoArray& files, bool /*bInPlayingNow*/)
{
    return RunRecentAction(LibraryToolRunner(), GetAction(), GetType(), files);
}

void CMRULibraryToolItem::SetRunner(FRecentActionRunner fnRunner)
{
    LibraryToolRunner() = std::move(fnRunner);
}

int CMRUCoverArtItem::Execute(CMediaInfoArray& files, bool /*bInPlayingNow*/)
{
    return RunRecentAction(CoverArtRunner(), GetAction(), GetType(), files);
}

void CMRUCoverArtItem::SetRunner(FRecentActionRunner fnRunner)
{
    CoverArtRunner() = std::move(fnRunner);
}

int CMRUSendToItem::Execute(CMediaInfoArray& files, bool bInPlayingNow)
{
    // The destination chooses its own start file.
    files.SetCurrent(-1);
    return SendFilesToTarget(m_services, files, m_target, false, bInPlayingNow, 1);
}

bool CMRUSendToItem::IsValid()
{
    // The kind is looked at only when Validate gives 0, so an item is dropped only if it fails
    // validation and its kind is then eSendToNone.
    return m_target.Validate(m_services) != 0 || m_target.m_nKind != eSendToNone;
}

CRecentCommandsHelper::CRecentCommandsHelper(ISendToServices& services) : m_services(services)
{
}

std::unique_ptr<CMRUItem> CRecentCommandsHelper::MakeItem(int nType, const CWString& strText)
{
    switch (nType) {
    case eMRUCommand:
        return std::make_unique<CMRUCommandItem>(strText);
    case eMRULibraryTool:
        return std::make_unique<CMRULibraryToolItem>(strText);
    case eMRUCoverArt:
        return std::make_unique<CMRUCoverArtItem>(strText);
    case eMRUSendTo: {
        CSendToInfo target;
        target.Parse(strText);
        return std::make_unique<CMRUSendToItem>(m_services, target);
    }
    default:
        // Null tells LoadFromText to leave the item out; it is not an error.
        return nullptr;
    }
}

CWString CRecentCommandsHelper::SaveToText()
{
    CWString strText;
    strText.AppendCountedInt(kRecentCommandsVersion);
    strText.AppendCountedInt(static_cast<int>(GetItems().size()));
    for (const auto& spItem : GetItems()) {
        strText.AppendCountedInt(spItem->GetType());
        strText.AppendCountedToken(spItem->Serialize());
    }
    return strText;
}

void CRecentCommandsHelper::LoadFromText(const CWString& strText)
{
    // Clearing comes before the version test, so text of another version leaves an empty list
    // rather than the old one.
    Clear();
    int nPos = 0;
    if (strText.ReadCountedInt(nPos) != kRecentCommandsVersion)
        return;
    const int nCount = strText.ReadCountedInt(nPos);
    // A damaged count ends with the text.
    for (int i = 0; i < nCount && nPos < strText.GetLength(); ++i) {
        // Type and text are both read before the type is judged, so an unknown type still moves
        // nPos past its text and the next item is read from the right place.
        const int nType = strText.ReadCountedInt(nPos);
        const CWString strItem = strText.ReadCountedToken(nPos);
        if (auto spItem = MakeItem(nType, strItem))
            Append(std::move(spItem));
    }
    RemoveInvalid();
}

void CRecentCommandsHelper::Load()
{
    CSettingsKey key;
    // When the key cannot be opened, empty text goes the same way, so the list held before is
    // still cleared.
    LoadFromText(OpenSettingsKey(kRecentCommandsKey, key) ? key.ReadString(kRecentCommandsValue) : CWString());
}

void CRecentCommandsHelper::Save()
{
    RemoveInvalid();
    CSettingsKey key;
    if (OpenSettingsKey(kRecentCommandsKey, key, kSettingsCreate))
        (void)key.WriteString(kRecentCommandsValue, SaveToText());
}

void InstallRecentCommandsHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::MRUCommandHelper, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        auto* pHelper = new (std::nothrow) CRecentCommandsHelper(GetProgramSendToServices());
        if (pHelper)
            pHelper->Load();
        return pHelper;
    });
}
