#pragma once
// Forward declarations of the player's commonly named classes, for headers that only name them.

class CHVPlayerCore;
class CNowPlayingState;
class CPlayRequest;
class CPlayerZone;
class VXPlaybackEngine;
class VXPlaybackEngineSink;
