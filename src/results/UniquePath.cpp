// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/UniquePath.h"

#include <string>
#include <system_error>
#include <utility>

#include "common/OutputFiles.h"
#include "common/PathText.h"

namespace varnetta {

namespace {

struct Candidate {
  std::filesystem::path path;
  int number;  // 0 for the wanted path itself
};

// Number 0 gives wanted itself; otherwise the number goes before the last dot: GAME.bin with 2
// gives GAME(2).bin, a.b.c gives a.b(2).c, and .bin, whose only dot comes first, gives .bin(2).
std::filesystem::path NumberedPath(const std::filesystem::path& wanted, int number) {
  if (number == 0) return wanted;
  const std::string fileName = Utf8FromPath(wanted.filename());
  const std::size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot != 0;
  const std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
  const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
  return wanted.parent_path() / PathFromUtf8(stem + "(" + std::to_string(number) + ")" + extension);
}

// Whether nothing is under a path; an error other than finding nothing is
// kept, since then no free name is known.
enum class Occupancy { kFree, kTaken, kUnknown };

Occupancy OccupancyOf(const std::filesystem::path& path, std::error_code& error) {
  // symlink_status does not follow links, so a link, even one leading nowhere, counts as taken; a
  // type of none means the test itself failed, and error holds why.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return Occupancy::kFree;
  if (status.type() == std::filesystem::file_type::none) return Occupancy::kUnknown;
  return Occupancy::kTaken;
}

// The first free numbered name from firstNumber on; otherwise why none is.
std::optional<Candidate> FirstFreeCandidate(const std::filesystem::path& wanted, int firstNumber,
                                            std::string& failure) {
  // Tries numbers up to kHighestUniqueNumber inclusive; an unknown result ends the search with its
  // error message instead of skipping that number.
  for (int number = firstNumber; number <= kHighestUniqueNumber; ++number) {
    Candidate candidate{NumberedPath(wanted, number), number};
    std::error_code error;
    switch (OccupancyOf(candidate.path, error)) {
      case Occupancy::kFree:
        return candidate;
      case Occupancy::kTaken:
        break;
      case Occupancy::kUnknown:
        failure = error.message();
        return std::nullopt;
    }
  }
  failure = "every name up to " + Utf8FromPath(NumberedPath(wanted, kHighestUniqueNumber).filename()) + " is taken";
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> MakeUniquePath(const std::filesystem::path& wanted) {
  std::string failure;
  // The failure text is dropped, so callers learn only that no path was found.
  std::optional<Candidate> candidate = FirstFreeCandidate(wanted, 0, failure);
  if (!candidate) return std::nullopt;
  return std::move(candidate->path);
}

UniqueFileWrite WriteUniqueFile(const std::filesystem::path& wanted, std::span<const std::uint8_t> bytes) {
  UniqueFileWrite result;
  std::optional<StagedFile> staged = StagedFile::Create(wanted.parent_path(), &result.failure);
  if (!staged) return result;
  // The bytes are written once, before any name is tried; the loop below only chooses names.
  if (!staged->Write(bytes)) {
    result.failure = staged->Failure();
    return result;
  }
  int number = 0;
  // A name that is free at the check can be taken before Publish; NameTaken then resumes the
  // search one past that number, not from 0. When no candidate remains, FirstFreeCandidate has set
  // result.failure and path stays empty.
  while (std::optional<Candidate> candidate = FirstFreeCandidate(wanted, number, result.failure)) {
    switch (staged->Publish(candidate->path)) {
      case StagedFile::Publication::Published:
        result.path = std::move(candidate->path);
        return result;
      case StagedFile::Publication::NameTaken: number = candidate->number + 1; break;
      case StagedFile::Publication::Failed: result.failure = staged->Failure(); return result;
    }
  }
  return result;
}

}  // namespace varnetta
