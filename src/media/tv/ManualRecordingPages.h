#pragma once
// The record wizard's pages for a channel: a one-time recording at a chosen date and time
// (its channel, name, date, start and duration), and the list of the channel's one-time
// recordings whose ticks Finish cancels.
// Thread: the UI thread.

class CTVRecordWizard;

void AddTVManualRecordingPages(CTVRecordWizard& wizard);
