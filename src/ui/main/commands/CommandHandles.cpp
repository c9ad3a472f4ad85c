#include "ui/main/commands/CommandHandles.h"

#include <unordered_map>

#include "app/core/HVCommand.h"
#include "ui/main/commands/GeneralCommandHandler.h"

namespace {

struct SSearchTexts {
    std::unordered_map<intptr_t, CWString> mapTexts;
    intptr_t nLastHandle = 0;
};

SSearchTexts& SearchTexts()
{
    static SSearchTexts s_texts;
    return s_texts;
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
