// The file chosen for File > Import... read as far as the import window
// needs before it is shown: this program's own export and a vCard file come
// as rows at once (their fields are known), another program's CSV file as its
// header, first records and the guessed meaning of each column.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "dbframework/DBFrameWork_CsvSource.h"
#include "dbframework/DBFrameWork_ImportDates.h"
#include "dbframework/DBFrameWork_ImportFields.h"
#include "dbframework/DBFrameWork_ImportStore.h"

enum class ImportKind { Csv, VCard, ProgramExport };

struct ImportInput {
    std::string Path;
    ImportKind Kind = ImportKind::Csv;
    // A CSV file, open after its header; its rows are read by the window.
    std::unique_ptr<DBFrameWork::CsvSource> Csv;
    std::vector<std::vector<std::string>> Samples;
    std::vector<DBFrameWork::ImportColumnGuess> Guesses;
    DBFrameWork::ImportDateFormat DateFormat = DBFrameWork::ImportDateFormat::MonthDayYear;
    // A vCard file or an export: every row, read already.
    std::vector<DBFrameWork::ImportRow> Rows;
    // Where a .zip export was unpacked (private, removed with the input): its
    // files are read from there while the import stores them.
    std::unique_ptr<QTemporaryDir> Unpacked;
};

// The records the mapping page shows of a CSV file, and guesses from.
constexpr size_t ImportSampleRecords = 5;

// False with the reason for the user when the file cannot be read as any of
// the three. A .zip is taken for an export of this program.
bool ReadImportInput(const std::string& path, const DBFrameWork::StringList& shopStates, ImportInput& input,
                     std::string& error);
