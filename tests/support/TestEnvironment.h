#pragma once
// Every test process runs in an environment of its own, whatever the machine or the user's session
// holds: the tests' fonts only (the faces scripts/install-deps installs), the C.UTF-8 locale, UTC,
// fresh home and XDG folders (a shared cache in the build tree), no sound server and no desktop or
// system bus, no display. The programs and children a test starts inherit it. A test that needs
// one of these sets it up itself.

#include <gtest/gtest.h>

// Sets the environment and checks that fontconfig reads only the tests' fonts: ends the process,
// saying why, when it does not. Called by the tests' main before anything else; the fresh folders
// go when the process exits.
void PinTestEnvironment();

// Fails the test that left the tests' font configuration behind (a changed FONTCONFIG_FILE, a
// machine font folder in fontconfig's current configuration).
void InstallFontConfigurationCheck(testing::TestEventListeners& listeners);
