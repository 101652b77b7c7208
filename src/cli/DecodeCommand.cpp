// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DecodeCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ProcessingContext.h"
#include "app/QueuedRecording.h"
#include "app/RecordingInputs.h"
#include "app/Worker.h"
#include "cli/DecodeRequest.h"
#include "cli/Pictures.h"
#include "cli/RunSummary.h"
#include "cli/SettingsReport.h"
#include "cli/TerminalReporter.h"
#include "cli/Usage.h"
#include "common/Interrupts.h"
#include "common/OutputFiles.h"
#include "common/PathText.h"
#include "common/Terminal.h"
#include "common/TextFormat.h"
#include "common/Utf8.h"
#include "results/JsonReport.h"
#include "results/RunRecord.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

namespace varnetta {

namespace {

constexpr int kExitInterrupted = 130;

// Stored values are used as they are, but one outside its range is worth a
// word: a decode that fails because of it says nothing about why.
void ReportValuesOutOfRange(const AppSettings& loaded, const std::string& store) {
  for (const ValueOutOfRange& value : ValuesOutOfRange(loaded)) {
    std::fprintf(stderr, "varnetta-cli: %s=%s in %s is outside its range, %s\n", value.row->name,
                 value.storedText.c_str(), store.c_str(), FormatRange(value.row->range, "%s to %s", '.').c_str());
  }
}

// Stored settings that are there but cannot be read leave the run with the
// defaults, which is worth a word.
void ReportUnreadSettings(const StoreOutcome& loaded, const std::string& store) {
  if (loaded) return;
  std::fprintf(stderr, "varnetta-cli: cannot read the settings from %s: %s; the defaults are used instead\n",
               store.c_str(), loaded.whyNot->c_str());
}

// False, with a word on standard error, when the settings cannot be saved.
bool SaveSettings(SettingsStore& store, const AppSettings& settings) {
  const StoreOutcome saved = store.SaveSettings(settings);
  if (saved) return true;
  std::fprintf(stderr, "varnetta-cli: %s\n", store.SaveRefusal(saved).c_str());
  return false;
}

// Makes the folders the outputs go to; false, with a word on standard
// error, when one cannot be made.
bool MakeOutputFolders(const std::vector<QueuedInput>& recordings) {
  for (const QueuedInput& input : recordings) {
    if (input.outputDir.empty()) continue;
    std::error_code error;
    std::filesystem::create_directories(input.outputDir, error);
    if (error || !std::filesystem::is_directory(input.outputDir, error)) {
      std::fprintf(stderr, "varnetta-cli: %s: cannot make the output folder: %s\n",
                   ReplaceControlCharacters(Utf8FromPath(input.outputDir)).c_str(),
                   error ? error.message().c_str() : "something else has its name");
      return false;
    }
  }
  return true;
}

// Waits until every queued recording is done, redrawing the progress line
// meanwhile; false when the user interrupts first.
bool WaitForRecordings(ProcessingContext& context, TerminalReporter& reporter, const std::atomic<std::size_t>& done,
                       std::size_t total) {
  bool interrupted = false;
  while (done < total && !interrupted) {
    const StageSnapshot stage = context.ReadStage();
    reporter.ShowProgress(stage.stageText, stage.progressLow, stage.progressHigh, stage.progressPos);
    interrupted = WaitForInterrupt(std::chrono::milliseconds(AppSettings::RefreshPeriodMs));
  }
  reporter.ClearProgress();
  return !interrupted;
}

}  // namespace

int RunDecodeCommand(int argc, char** argv) {
  const bool defaults = AsksForDefaults(argc, argv);
  SettingsStore store(DefaultConfigHome());
  store.BuildRegistryKeyPath();
  AppSettings base;
  if (!defaults) {
    ReportUnreadSettings(store.LoadSettings(base), store.Location());
    ReportValuesOutOfRange(base, store.Location());
  }
  std::optional<DecodeRequest> request = ParseDecodeArguments(argc, argv, base);
  if (!request) return kExitUsage;
  // The recordings are decoded even when the settings cannot be saved.
  const bool saved = !request->saveSettings || SaveSettings(store, request->settings);
  if (request->showSettings) {
    std::fputs(SettingsReport(request->settings, request->setOnCommandLine, store, defaults).c_str(), stdout);
    return saved ? 0 : 1;
  }

  const ExpandedInputs inputs = ExpandInputs(request->inputs, request->recursive, request->outputDir);
  for (const std::string& folder : inputs.emptyFolders) {
    std::fprintf(stderr, "varnetta-cli: no recordings in the folder %s\n", ReplaceControlCharacters(folder).c_str());
  }
  if (!MakeOutputFolders(inputs.recordings)) return 1;

  SharedSettings settings;
  settings.Store(request->settings);
  const Verbosity verbosity = request->verbosity;
  // With --json standard output carries the report alone.
  std::FILE* workLog = verbosity != Verbosity::Verbose ? nullptr : request->json ? stderr : stdout;
  TerminalReporter reporter(workLog, stderr, verbosity != Verbosity::Quiet && IsTerminal(stderr));
  ProcessingContext context(reporter, request->pictures != Pictures::None);

  const std::size_t total = inputs.recordings.size();
  // Filled by the worker; read once it has ended.
  RunRecord run;
  std::atomic<std::size_t> done{0};
  Worker worker(context, [&](const QueuedInput& input) {
    QueuedRecordingResult result = LoadAndProcess(context, settings, input);
    RecordingOutcome& outcome = result.outcome;
    reporter.PrintMessage(verbosity != Verbosity::Quiet ? RecordingSummary(outcome) : RecordingErrors(outcome));
    if (request->pictures != Pictures::None && outcome.loaded) {
      DrawPictures(outcome.account, request->pictures == Pictures::All, reporter);
    }
    ForgetTraces(outcome.account);
    run.push_back(std::move(outcome));
    ++done;
    return result.continueQueue;
  });

  TakeOverInterrupts();
  worker.Start();
  for (const QueuedInput& input : inputs.recordings) worker.Push(input);
  const bool finished = WaitForRecordings(context, reporter, done, total);
  // A second interrupt while the work winds down ends the program at once,
  // leaving no staged file behind.
  worker.StopWorker([] {
    if (!WaitForInterrupt(std::chrono::milliseconds(10))) return;
    RemoveStagedFiles();
    std::_Exit(kExitInterrupted);
  });
  // What was done is reported even after an interrupt.
  const std::size_t notBegun = total - run.size();
  if (verbosity != Verbosity::Quiet && total > 0) reporter.PrintMessage(RunTotalsLine(run, notBegun));
  if (request->json) std::fputs(JsonDocument(run).c_str(), stdout);
  if (!finished) return kExitInterrupted;
  const bool everyOneGaveFiles = std::all_of(run.begin(), run.end(), [](const RecordingOutcome& outcome) {
    return outcome.loaded && FilesWritten(outcome.account) > 0;
  });
  const bool nothingLost = std::none_of(run.begin(), run.end(), [](const RecordingOutcome& outcome) {
    return FilesNotWritten(outcome.account) > 0 || outcome.account.readFailure;
  });
  return saved && inputs.emptyFolders.empty() && total > 0 && everyOneGaveFiles && nothingLost ? 0 : 1;
}

}  // namespace varnetta
