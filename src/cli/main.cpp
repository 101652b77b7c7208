// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/DecodeCommand.h"
#include "cli/DecodeRequest.h"
#include "cli/EncodeCommand.h"
#include "audio/ContainerReader.h"
#include "common/ProgramArguments.h"
#include "common/Terminal.h"

namespace {

// The text printed for the version task.
constexpr const char* kVersion = "Varnetta 1.0";

void PrintHelp() {
  // The first placeholder takes the readable formats' usage text with an explicit length; the
  // second takes the decode options' help.
  std::printf(
      "Usage: varnetta-cli [options] RECORDING|FOLDER...\n"
      "       varnetta-cli encode [options] BIN... -o OUT.wav\n"
      "\n"
      "Decodes the tape files in recordings of cassette tapes (%.*s) and writes each one as a .bin file\n"
      "beside its recording, never overwriting a file; !list.log and a .log per\n"
      "recording are written beside it too. A folder stands for the recordings in it,\n"
      "by name. At the end of each recording a summary on standard error tells what\n"
      "was saved, or why nothing was. The stored settings are used; the setting options\n"
      "below change them for this run only.\n"
      "\n"
      "Options:\n"
      "%s"
      "\n"
      "Exit status: 0 when every recording loaded and gave at least one file, 1 when one\n"
      "did not load or gave none, a folder held no recording, or the settings could not\n"
      "be saved, 2 for a usage error, 130 when interrupted.\n"
      "\n"
      "'varnetta-cli encode --help' describes writing a tape recording of .bin files.\n",
      static_cast<int>(varnetta::ReadableFormats().usage.size()), varnetta::ReadableFormats().usage.data(),
      varnetta::DecodeOptionsHelp().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The standard streams are prepared before anything is written to them.
  varnetta::PrepareStandardStreams();
  // The arguments are rebuilt as UTF-8 strings. argv is pointed at them with a closing nullptr, as
  // the C runtime's argv has. Both vectors live until main returns, so the pointers stay valid.
  std::vector<std::string> arguments = varnetta::Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
  // "encode" is recognised only as the first argument. The encode command gets argv shifted by
  // one, so its own argv[0] is "encode".
  if (argc > 1 && std::string_view(argv[1]) == "encode") return varnetta::RunEncodeCommand(argc - 1, argv + 1);
  // Help and version print and then return 0. Decode returns its own exit status.
  switch (varnetta::TaskAsked(argc, argv)) {
    case varnetta::Task::Help: PrintHelp(); break;
    case varnetta::Task::Version: std::printf("%s\n", kVersion); break;
    case varnetta::Task::Decode: return varnetta::RunDecodeCommand(argc, argv);
  }
  return 0;
}
