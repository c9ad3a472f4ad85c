/*
 * Parks texts and file lists in tables so that a posted command needs to carry only a number. The
 * posting functions register first, because the command must hold the handle, and take the entry
 * back out if the post is refused. Taking moves the content to the caller and erases the entry, so
 * a handle works once.
 */
#include "ui/main/commands/CommandHandles.h"

#include <map>
#include <unordered_map>

#include "library/filelists/MediaInfoArray.h"
#include "system/commands/HVCommand.h"
#include "ui/main/commands/GeneralCommandHandler.h"

namespace {

struct SSearchTexts {
    std::unordered_map<intptr_t, CWString> mapTexts;
    intptr_t nLastHandle = 0;
};

// The tables are built on first use, so no order of static construction matters.
SSearchTexts& SearchTexts()
{
    static SSearchTexts s_texts;
    return s_texts;
}

// The new playlists' file lists, by handle.
std::map<intptr_t, std::unique_ptr<CMediaInfoArray>>& PendingPlaylistFiles()
{
    static std::map<intptr_t, std::unique_ptr<CMediaInfoArray>> s_map;
    return s_map;
}

} // namespace

intptr_t RegisterSearchText(const CWString& strText)
{
    SSearchTexts& texts = SearchTexts();
    // Handles count up from 1 and are not reused while the program runs.
    const intptr_t nHandle = ++texts.nLastHandle;
    texts.mapTexts[nHandle] = strText;
    return nHandle;
}

bool TakeSearchText(intptr_t nHandle, CWString& strText)
{
    SSearchTexts& texts = SearchTexts();
    const auto it = texts.mapTexts.find(nHandle);
    if (it == texts.mapTexts.end())
        return false;
    strText = std::move(it->second);
    texts.mapTexts.erase(it);
    return true;
}

size_t GetPendingSearchTextCount()
{
    return SearchTexts().mapTexts.size();
}

bool PostSearchCommand(const CWString& strText)
{
    HVCommand command;
    command.code = HVC_SEARCH;
    command.param = RegisterSearchText(strText);
    if (PostHVCommand(command))
        return true;
    CWString strDropped;
    (void)TakeSearchText(command.param, strDropped);
    return false;
}

intptr_t RegisterNewPlaylistFiles(std::unique_ptr<CMediaInfoArray> spFiles)
{
    static intptr_t s_nNext = 0;
    // Handles run from 1 to 0x7FFFFFFF and then start again at 1: 0 gives 1, 5 gives 6, 0x7FFFFFFF
    // gives 1. Zero is never handed out, so it can stand for no files.
    s_nNext = s_nNext % 0x7FFFFFFF + 1;
    PendingPlaylistFiles()[s_nNext] = std::move(spFiles);
    return s_nNext;
}

std::unique_ptr<CMediaInfoArray> TakeNewPlaylistFiles(intptr_t nHandle)
{
    auto& map = PendingPlaylistFiles();
    const auto it = map.find(nHandle);
    // Handle 0 ends here too, as do handles already taken; the caller gets null.
    if (it == map.end())
        return nullptr;
    std::unique_ptr<CMediaInfoArray> spFiles = std::move(it->second);
    map.erase(it);
    return spFiles;
}

bool PostNewPlaylist(std::unique_ptr<CMediaInfoArray> spFiles)
{
    // The list moves into the table here, so after a refused post the table is its only owner and
    // taking the entry out frees it.
    const intptr_t nHandle = spFiles ? RegisterNewPlaylistFiles(std::move(spFiles)) : 0;
    if (PostHVCommandArgs(HVC_NEW_PLAYLIST, nHandle))
        return true;
    (void)TakeNewPlaylistFiles(nHandle);
    return false;
}
