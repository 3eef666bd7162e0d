#include "host/core/SummaryIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "PevrosaVersion.h"
#include "host/core/BenchReport.h"
#include "host/core/CheckReport.h"
#include "host/core/ExportSummary.h"

namespace {

// A script reads the same first members from every summary, so each
// command's JSON begins with exactly these, whatever members of its own
// follow them.
TEST(SummaryIdentity, EverySummaryBeginsWithTheSameMembers) {
  const SummaryIdentity identity{u"C:\\プラグイン\\Pevrosa.auo2", u"Pevrosa \"PNG\"",
                                 u"Pevrosa v9.9.9 by Olvanek", u"10.0.19045", std::nullopt};
  ExportSummary exported;
  exported.identity = identity;
  exported.exitStatus = 6;
  BenchReport bench;
  bench.identity = identity;
  bench.exitStatus = 5;
  CheckReport check;
  check.identity = identity;
  check.cases = {{CheckCaseId::readOnly, CheckVerdict::doesNotHold, u"replaced"}};
  struct Case {
    std::string_view command;
    int exitStatus;
    std::string json;
  };
  const Case cases[] = {
      {"export", 6, FormatExportSummaryJson(exported)},
      {"bench", 5, FormatBenchJson(bench)},
      {"check", 1, FormatCheckJson(check)},
  };
  for (const Case& c : cases) {
    const std::string head = SummaryJsonObject(c.command, c.exitStatus, identity).text + ",\n";
    EXPECT_TRUE(c.json.starts_with(head)) << c.command << ":\n" << c.json;
  }
  EXPECT_EQ(SummaryJsonObject("bench", 0, identity).Close(),
            std::string("{\n"
                        "  \"schema_version\": 2,\n"
                        "  \"command\": \"bench\",\n"
                        "  \"exit_status\": 0,\n"
                        "  \"host_version\": \"") +
                PEVROSA_VERSION_TEXT +
                "\",\n"
                "  \"plugin_path\": \"C:\\\\プラグイン\\\\Pevrosa.auo2\",\n"
                "  \"plugin_name\": \"Pevrosa \\\"PNG\\\"\",\n"
                "  \"plugin_information\": \"Pevrosa v9.9.9 by Olvanek\",\n"
                "  \"windows_version\": \"10.0.19045\",\n"
                "  \"wine_version\": null\n"
                "}");
}

}  // namespace
