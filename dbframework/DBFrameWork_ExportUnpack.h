// A .zip of Export All unpacked into a folder, so that it is imported as the
// folder of an export is.
#pragma once

#include <string>

namespace DBFrameWork {

// Writes every entry of the archive under folder (which must be there, and
// private to the user): folders 0700, files 0600, nothing outside it. An
// entry named with "..", from the root or with a backslash is refused, as is
// a name that stands twice. False with the reason for the user; what was
// written by then stays for the caller to remove with the folder.
bool UnpackExport(const std::string& zipPath, const std::string& folder, std::string& error);

}  // namespace DBFrameWork
