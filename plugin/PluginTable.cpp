// The descriptor the host asks for: one static record, complete in the
// library image, so loading the plug-in runs none of its code.
#include <cstdint>
#include <iterator>

#include "PevrosaVersion.h"
#include "plugin/ConfigDialog.h"
#include "plugin/OutputPluginTable.h"
#include "plugin/OutputSequence.h"
#include "settings/ConfigText.h"

namespace {

constexpr HostText kDisplayName[] = u"Pevrosa";
// Description/pattern pairs, each zero-terminated, then an empty text: the
// literal's own terminator is the list's final zero.
constexpr HostText kFileFilter[] = u"PNG File (*.png)\0*.png\0AllFile (*.*)\0*.*\0";
static_assert(std::size(kFileFilter) == 42);
constexpr HostText kInformation[] = u"Pevrosa v" PEVROSA_VERSION_TEXT_U16 u" by Olvanek";

// The record is followed by eight zero bytes in our storage, for a host
// that reads past its last field.
struct PluginTableStorage {
  OutputPluginTable table;
  std::uint8_t zerosAfterTable[8];
};

constinit PluginTableStorage pluginTableStorage = {
    {
        .flags = 1,
        .alignmentPadding = 0,
        .displayName = kDisplayName,
        .fileFilter = kFileFilter,
        .information = kInformation,
        .outputEntry = OutputSequence,
        .configDialogEntry = ShowConfigDialog,
        .configTextEntry = GetConfigText,
    },
    {},
};

}  // namespace

// The library's one export (by name, ordinal 1, through Pevrosa.def).
extern "C" OutputPluginTable* GetOutputPluginTable() { return &pluginTableStorage.table; }
