/*
 * Runs a remembered menu choice again and keeps the list it comes from in order. A command is
 * written out as three counted fields and rebuilt from the same text, then sent over the command
 * bus when executed. The helper holds the items newest first and identifies them by name alone;
 * Compact is the one change here that also saves.
 */
#include "app/core/RecentCommands.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "system/commands/HVCommand.h"

CMRUCommandItem::CMRUCommandItem(const CWString& strText)
{
    int nPos = 0;
    // nPos moves on with each read, so the fields must be read in the order in which Serialize
    // appends them.
    m_command.strText = strText.ReadCountedToken(nPos);
    m_command.nCode = strText.ReadCountedInt(nPos);
    m_command.nParam = strText.ReadCountedInt(nPos);
}

int CMRUCommandItem::Execute(CMediaInfoArray& files, bool /*bInPlayingNow*/)
{
    HVCommand command;
    command.code = m_command.nCode;
    command.param = m_command.nParam;
    if (command.code == kMRUCurrentIndexCommand)
        command.param = files.GetCount() > 0 ? files.GetCurrent() : -1;
    (void)SendHVCommand(command);
    return 1;
}

CWString CMRUCommandItem::Serialize() const
{
    CWString strText;
    strText.AppendCountedToken(m_command.strText);
    strText.AppendCountedInt(m_command.nCode);
    strText.AppendCountedInt(static_cast<int>(m_command.nParam));
    return strText;
}

void CMRUCommandHelper::Add(std::unique_ptr<CMRUItem> spItem)
{
    if (!spItem)
        return;
    const CWString strName = spItem->GetName();
    const auto it = std::find_if(
        m_aspItems.begin(), m_aspItems.end(),
        [&strName](const std::unique_ptr<CMRUItem>& spOld) { return spOld->GetName() == strName; });
    if (it != m_aspItems.end())
        m_aspItems.erase(it);
    // The namesake went first, so repeating a command in a full list pushes no other entry out.
    m_aspItems.insert(m_aspItems.begin(), std::move(spItem));
    if (m_aspItems.size() > c_nMaxEntries)
        m_aspItems.resize(c_nMaxEntries);
}

void CMRUCommandHelper::MoveToFront(size_t nIndex)
{
    if (nIndex >= m_aspItems.size())
        return;
    // With A, B, C, D and index 2 the result is C, A, B, D: the items before it shift back by one.
    std::rotate(m_aspItems.begin(), m_aspItems.begin() + static_cast<std::ptrdiff_t>(nIndex),
                m_aspItems.begin() + static_cast<std::ptrdiff_t>(nIndex) + 1);
}

void CMRUCommandHelper::Compact()
{
    std::erase(m_aspItems, nullptr);
    Save();
}

void CMRUCommandHelper::RemoveInvalid()
{
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    for (size_t i = m_aspItems.size(); i-- > 0;) {
        if (!m_aspItems[i] || !m_aspItems[i]->IsValid())
            m_aspItems.erase(m_aspItems.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
