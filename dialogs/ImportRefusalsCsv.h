// The report of an import saved as CSV: its counts on the first line (with
// no line number), then the rows it could not take, for the user to put right
// in the file and import again: the file (for an import of several), the line
// and the reason, written as the program writes every CSV.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "dbframework/DBFrameWork_ImportStore.h"

// Whether any refusal names its file: then the file's name is shown and written.
bool RefusalsNameFiles(const std::vector<DBFrameWork::ImportRefusal>& refusals);

// The whole CSV text, byte order mark and header first.
std::string ImportRefusalsCsv(const std::string& summary, const std::vector<DBFrameWork::ImportRefusal>& refusals);

// Writes it whole or not at all (a new file readable by the user alone);
// false when it could not be written.
bool SaveImportRefusals(const QString& path, const std::string& summary,
                        const std::vector<DBFrameWork::ImportRefusal>& refusals);
