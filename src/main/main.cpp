// Halvora's entry point. Start-up grows here as its parts are built; for now it brings up
// what exists and exits cleanly.

#include <clocale>
#include <cstdio>

#include "core/Clock.h"

int main()
{
    // Numbers in files and settings use the "C" conventions; dates follow the user's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    CClock::Get().GetTickCount64();
    std::puts("Halvora: the core is ready; the program's windows come with later parts.");
    return 0;
}
