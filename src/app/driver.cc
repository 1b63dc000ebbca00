#include "app/driver.h"

#include <cstdint>
#include <optional>

#include "app/exit_status.h"
#include "app/runtime_error.h"
#include "app/version.h"
#include "config/binkd_config.h"
#include "config/config_reader.h"
#include "io/console.h"
#include "io/console_message.h"
#include "lists/list_readers.h"
#include "nodefile/binkd_check.h"
#include "nodefile/change_report.h"
#include "nodefile/format_check.h"
#include "nodefile/node_file_writer.h"
#include "nodefile/shrink_guard.h"
#include "platform/platform.h"
#include "registry/node_registry.h"
#include "registry/run_totals.h"
#include "text/str255.h"

namespace vantrope {
namespace {

void PrintLine(Console& console, const Str255& text) {
  console.WriteText(text);
  console.EndLine();
}

bool IsHelpRequest(const Str255& parameter) {
  return (parameter.Length() >= 2 && parameter.At(2) == '?') || Find("help", parameter) != 0 ||
         parameter == Str255("-h");
}

void PrintTotal(Console& console, const char* label, std::int32_t number) {
  console.WriteText(Str255(label));
  console.WriteNumber(number);
  console.EndLine();
}

// Every source in configuration order, each to its reader, then the four totals. False
// when the configuration names lists and not one of them could be read.
bool ProcessSources(const Configuration& configuration, NodeRegistry& registry, Console& console) {
  ListContext context{configuration.settings, registry, console};
  bool any_list_read = false;
  context.parsing.threads = platform::CurrentPlatform().ParsingThreads();
  for (const SourceEntry& entry : configuration.sources) {
    context.nodediffs = &entry.Nodediffs;
    if (entry.Kind == SourceKind::kNodelist) {
      any_list_read |= NodelistReader(entry.FileName, entry.Domain, entry.DefaultZone, context);
    } else {
      any_list_read |= PointlistReader(entry.FileName, entry.Domain, context);
    }
  }
  console.EndLine();
  const RunTotals& totals = registry.Totals();
  const std::int32_t written = registry.EntryCount();
  PrintTotal(console, "* total nodes     : ", totals.total_nodes);
  PrintTotal(console, "* excluded nodes  : ", totals.excluded_nodes);
  PrintTotal(console, "* duplicate nodes : ", totals.DuplicateNodes(written));
  PrintTotal(console, "* written nodes   : ", written);
  return any_list_read || configuration.sources.empty();
}

}  // namespace

int RunProgram(const std::vector<std::string_view>& parameters, const char* argv0) {
  // First of all: memory can run out at the very first allocation.
  InstallRuntimeErrorHandlers();
  platform::CurrentPlatform().PrepareStandardOutput();
  Console console;
  console.AttachStandardOutput();
  const ScopedRuntimeErrorConsole fatal_reports(console);

  PrintLine(console, kBannerLine);
  console.EndLine();

  std::string_view config_file_name = "vantrope.cfg";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const Str255 parameter = Str255::FromView(parameters[i]);
    if (parameter == Str255("-c")) {
      if (i + 1 < parameters.size()) config_file_name = parameters[++i];
    } else if (parameter == Str255("--version")) {
      // The banner is the answer: nothing is read or written.
      return static_cast<int>(ExitStatus::kSuccess);
    } else if (IsHelpRequest(parameter)) {
      // Written in pieces, so that a long path is not cut by the line's own limit.
      console.WriteText("usage: ");
      console.WriteText(platform::CurrentPlatform().ExecutablePath(argv0));
      console.WriteText(" [-c config]");
      console.EndLine();
      return static_cast<int>(ExitStatus::kHelpRequested);
    } else {
      console.WriteText("? unknown command line parameter: ");
      console.WriteText(parameter);
      console.EndLine();
    }
  }

  // No setting for users, but one mistyped (and so ignored) is told with the command line's.
  Str255 thread_setting;
  if (platform::InvalidThreadSetting(&thread_setting)) {
    WriteQuotedLine(console, "? VANTROPE_THREADS needs a number from 1 to 64: ", thread_setting,
                    MessageLength::kCutAt255);
  }

  ExitStatus status = ExitStatus::kSuccess;
  Configuration configuration;
  if (!ReadConfigurationNamed(config_file_name, configuration, console)) {
    status = ExitStatus::kConfigurationNotRead;
  }
  if (status == ExitStatus::kSuccess) {
    const Settings& settings = configuration.settings;
    WarnAboutFormat(settings.FORMAT, console);
    // Read before any list, so that the nodes it defines by hand are left out as offered.
    BinkdConfiguration binkd;
    const bool check_binkd =
        !settings.BINKDCFG.Empty() && binkd.Read(settings.BINKDCFG, settings.NODEFILE,
                                                 FormatNamesDomain(settings.FORMAT), console);
    NodeRegistry registry(configuration.excludes, check_binkd ? &binkd : nullptr);
    const bool any_list_read = ProcessSources(configuration, registry, console);
    if (check_binkd) ReportBinkdCheck(settings, binkd, registry, console);
    // Also when nothing will be written: it shows what the new file would change.
    const std::optional<std::uint64_t> old_node_file_lines =
        ShowNodeFileChanges(configuration.settings, registry, console);
    if (!any_list_read) {
      // A wrong NODELISTPATH or an unmounted disk must not empty the mailer's node file.
      PrintLine(console, "! no list was read: node file not written");
      status = ExitStatus::kNodeFileKept;
    } else if (KeepOldNodeFile(configuration.settings, registry.EntryCount(), old_node_file_lines,
                               console)) {
      status = ExitStatus::kNodeFileKept;
    } else if (!NodeFileWriter(configuration.settings, registry, console)) {
      status = ExitStatus::kNodeFileNotWritten;
    }
  }
  return static_cast<int>(status);
}

}  // namespace vantrope
