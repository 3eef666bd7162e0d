#include "settings/ExportSettings.h"

// Constant-initialised, so the defaults are part of the library image and no
// code runs at load to set them.
constinit ExportSettings exportSettings = {u"_%05d", 1};
