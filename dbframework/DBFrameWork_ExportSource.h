// An export of this program (see ExportAll) read back as rows for the
// import, its CSV files joined by their keys: so an export taken into an
// empty data file gives back the same customers and tickets.
#pragma once

#include <string>
#include <vector>

#include "dbframework/DBFrameWork_ImportStore.h"

namespace DBFrameWork {

// The folder of the export that the chosen path is, or stands in (one of
// its CSV files or its README.txt); "" when it is no export of this program,
// that is when its customers.csv and tickets.csv do not begin with the
// headers the export writes.
std::string ProgramExportFolder(const std::string& chosenPath);

// One row for each ticket (with its customer, contacts, job and device, its
// history, report and files) and one for each customer without a ticket; the
// rows name the CSV file and line they come from. The values' formula guard
// is taken off. False with the reason for the user when a file cannot be read
// or a key names nothing.
bool ReadProgramExport(const std::string& folder, std::vector<ImportRow>& rows, std::string& error);

}  // namespace DBFrameWork
