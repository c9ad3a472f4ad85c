#include "playback/directshow/DXPlaybackSettings.h"

#include "system/folders/ProcessInfo.h"

namespace {

constexpr int kWindowsVista = 9;

} // namespace

CDXPlaybackSettings::CDXPlaybackSettings() : m_bUseYUVMixingMode(GetWindowsVersion() < kWindowsVista ? 1 : 0)
{
}
