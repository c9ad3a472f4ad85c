#pragma once
// CHVFactory: the factory of the user interface's edition-dependent objects; CHVPlayerAppFactory is the application's
// own. Thread: the UI thread.

class CHVFactory {
public:
    CHVFactory() = default;
    virtual ~CHVFactory() = default;
    CHVFactory(const CHVFactory&) = delete;
    CHVFactory& operator=(const CHVFactory&) = delete;
};

class CHVPlayerAppFactory : public CHVFactory {};
