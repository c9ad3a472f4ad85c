#pragma once
// Start-up: the statistics page ("Stats") joins the action window's page factory.
// Thread: the UI thread.

void InstallActionWindowInfoPages();
