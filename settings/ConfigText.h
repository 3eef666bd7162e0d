// The one-line summary of the settings that the host shows.
#pragma once

// Writes the summary of the current settings into the plug-in's static text
// buffer and returns it; the next call overwrites it in place.
const char16_t* GetConfigText();
