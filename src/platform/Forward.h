#pragma once
// Forward declarations of the commonly named classes of platform/, for headers that only name them.

class CGdiSurface;
class CThreadQueue;
class CWindowManager;
class IVolumeProvider;
