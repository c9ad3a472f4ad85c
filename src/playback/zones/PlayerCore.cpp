#include "playback/zones/PlayerCore.h"

CHVPlayerCore::CHVPlayerCore() = default;

CHVPlayerCore::~CHVPlayerCore() = default;
