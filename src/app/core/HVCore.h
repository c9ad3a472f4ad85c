#pragma once
// CHVCore: the one object that owns the running program's long-lived parts (player core, UI
// core, tools core, database core, router, factory, flavor). It creates them in a fixed order
// and deletes them in another; the accessors below reach them from anywhere.
// Thread: created, filled and destroyed on the UI thread; the accessors from any thread.

#include <new>

#include "core/OwnedPtr.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CHVPlayerCore;
class CHVUICore;
class CHVToolsCore;
class CHVDBCore;
class CHVRouter;
class CHVFactory;
class CHVFlavor;

class CHVCore {
public:
    CHVCore();
    virtual ~CHVCore();
    CHVCore(const CHVCore&) = delete;
    CHVCore& operator=(const CHVCore&) = delete;

    // Creates every part, the factory first: the database core's constructor asks it for
    // per-library objects. Always true.
    virtual bool Create();
    // Deletes the parts; a part's member is empty before its destructor runs. Safe to repeat.
    virtual void Destroy();

    // Each creator builds the new part before the old one goes; true when the member holds one.
    virtual bool CreatePlayer();
    virtual bool CreateUI();
    virtual bool CreateTools();
    virtual bool CreateDB();
    virtual bool CreateRouter();
    virtual bool CreateFactory();
    virtual bool CreateFlavor();

    DWORD GetCreatorThreadId() const { return m_nCreatorThreadId; }

    CHVPlayerCore* GetPlayerCore() const { return m_spPlayerCore.Get(); }
    CHVUICore* GetUICore() const { return m_spUICore.Get(); }
    CHVToolsCore* GetToolsCore() const { return m_spToolsCore.Get(); }
    CHVDBCore* GetDBCore() const { return m_spDBCore.Get(); }
    CHVRouter* GetRouter() const { return m_spRouter.Get(); }
    CHVFactory* GetFactory() const { return m_spFactory.Get(); }
    CHVFlavor* GetFlavor() const { return m_spFlavor.Get(); }

protected:
    template <typename TPart, typename TMember>
    static bool CreatePart(COwnedPtr<TMember>& spMember)
    {
        TPart* pNew = new (std::nothrow) TPart;
        spMember.Reset(pNew);
        return static_cast<bool>(spMember);
    }

    COwnedPtr<CHVPlayerCore> m_spPlayerCore;
    COwnedPtr<CHVUICore> m_spUICore;
    COwnedPtr<CHVToolsCore> m_spToolsCore;
    COwnedPtr<CHVDBCore> m_spDBCore;
    COwnedPtr<CHVRouter> m_spRouter;
    COwnedPtr<CHVFactory> m_spFactory;
    COwnedPtr<CHVFlavor> m_spFlavor;

private:
    DWORD m_nCreatorThreadId;
};

// The application's core: its own tools core, factory and flavor.
class CHVPlayerAppCore : public CHVCore {
public:
    bool CreateTools() override;
    bool CreateFactory() override;
    bool CreateFlavor() override;
};

// The running program's core; null before start-up makes it and after shutdown deletes it.
extern COwnedPtr<CHVCore> g_pCore;

// Deletes the core as the shutdown does: the tools' worker threads stop first, while
// g_pCore still points at the core they read.
void DestroyHVCore();

// The core's parts, or null without a core. GetPlayerCore is the player's own
// (playback/zones/PlayerCore.h), which asks the core.
CHVPlayerCore* GetPlayerCore();
CHVUICore* GetUICore();
CHVToolsCore* GetToolsCore();
CHVDBCore* GetDBCore();
CHVRouter* GetRouter();
CHVFactory* GetFactory();
CHVFlavor* GetFlavor();

// The product identifier: a fixed GUID in registry form without braces.
CWString GetProductIdentifier();
