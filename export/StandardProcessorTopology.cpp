// Natively there are no processor groups: the cores the standard library
// counts, laid out as Windows would count them.
#include <algorithm>
#include <cstdint>
#include <thread>

#include "export/WorkerPlacement.h"

ProcessorTopology ReadProcessorTopology() {
  // The cores in groups of 64, as Windows would count them, every one in reach.
  ProcessorTopology topology;
  for (unsigned left = std::max(1u, std::thread::hardware_concurrency()); left > 0;) {
    const unsigned count = std::min(left, 64u);
    const auto group = static_cast<std::uint16_t>(topology.activeGroups.size());
    topology.activeGroups.push_back(
        {group, count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1});
    topology.processGroups.push_back(group);
    left -= count;
  }
  return topology;
}
