/*
 * Reads the one default taken from the settings; a non-zero value turns it on.
 */
#include "ui/framework/filelist/ListOptions.h"

#include "system/settings/SettingsHelper.h"

namespace {
constexpr int kListOptionsShowMissingFilesId = 34;
}

CListOptions::CListOptions() : m_bShowMissingFiles(GetSettingsHelper().GetById(kListOptionsShowMissingFilesId) != 0)
{
}
