// The settings summary and message count at the start of a run.
#pragma once

// Writes the settings and the feed table to the log and the console.
void SettingsSummary();

// Writes the message count of the netmail folder.
void MessageCount();
