// The host's exit statuses, for scripts and tests.
#pragma once

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitPluginFailed = 1,      // the plug-in reported failure
  kExitBadArguments = 2,      // or --preload asked for more frames than memory holds
  kExitPluginUnusable = 3,    // the file does not load, or is not an output plug-in
  kExitFramesUnreadable = 4,  // the raw frame file cannot be opened or read
  kExitOtherFailure = 5,      // a clip, contact sheet or summary file not written, a dialog
                              // that did not open
};
