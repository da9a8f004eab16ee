// `playbox settings [--data-dir DIR] list | get KEY | set KEY int|float|string VALUE | delete KEY |
// clear`
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace playbox {

/// Runs one settings command on the store in `dataDir`; returns the process exit code.
int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);

}  // namespace playbox
