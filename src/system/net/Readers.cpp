/*
 * Creates readers through entry points looked up by name in the reader module and hands them back
 * as owned objects, or null when the lookup fails.
 */
#include "system/net/Readers.h"

#include <string_view>

#include "system/modules/IHttpEngine.h"
#include "system/modules/ModuleLoader.h"

std::unique_ptr<IInternetReader> CreateInternetReader(const CWString& strUrl)
{
    using TEntry = IInternetReader* (*)(int, std::u16string_view);
    // The cast is unchecked, so TEntry must match the module's function exactly.
    auto pfnCreate = reinterpret_cast<TEntry>(
        CModuleLoader::GetEntryPoint(HALVORA_READER_MODULE, HALVORA_INTERNET_READER_ENTRY));
    if (!pfnCreate)
        return nullptr;
    // The view borrows strUrl's characters and is good only while that string lives unchanged.
    return std::unique_ptr<IInternetReader>(pfnCreate(IInternetReader::c_nInterfaceVersion, strUrl.View()));
}

std::unique_ptr<IGenericReader> CreateGenericReader(const CWString& strPathOrUrl, int nTimeoutMs)
{
    using TEntry = IGenericReader* (*)(int, std::u16string_view, int);
    auto pfnCreate = reinterpret_cast<TEntry>(
        CModuleLoader::GetEntryPoint(HALVORA_READER_MODULE, HALVORA_GENERIC_READER_ENTRY));
    if (!pfnCreate)
        return nullptr;
    return std::unique_ptr<IGenericReader>(
        pfnCreate(IGenericReader::c_nInterfaceVersion, strPathOrUrl.View(), nTimeoutMs));
}
