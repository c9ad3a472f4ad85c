#pragma once
// Forward declarations of the application core's commonly named classes, for headers that only name them.

class CHVPlayerApp;
class IAppPumpServices;
class CHVCore;
class CHVUICore;
class CHVToolsCore;
class CHVRouter;
class CHVFactory;
class CHVFlavor;
