#include "dialogs/ImportInput.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "dbframework/DBFrameWork_ExportSource.h"
#include "dbframework/DBFrameWork_ExportUnpack.h"
#include "dbframework/DBFrameWork_VCardSource.h"

namespace {

using namespace DBFrameWork;

// A card saved under another name is still known by its first line.
bool BeginsAsVCard(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string start(64, '\0');
    file.read(&start[0], static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<size_t>(file.gcount()));
    size_t at = start.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < start.size() && std::isspace(static_cast<unsigned char>(start[at])))
        ++at;
    std::string word = start.substr(at, 11);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
    return word == "BEGIN:VCARD";
}

bool ReadVCards(ImportInput& input, std::string& error)
{
    std::vector<VCardCustomer> cards;
    if (!ReadVCardFile(input.Path, cards, error))
        return false;
    for (VCardCustomer& card : cards) {
        ImportRow row;
        row.Line = card.Number;
        row.Customer = std::move(card.Customer);
        row.Contacts = std::move(card.Contacts);
        input.Rows.push_back(std::move(row));
    }
    return true;
}

bool ReadZippedExport(ImportInput& input, std::string& error)
{
    input.Kind = ImportKind::ProgramExport;
    input.Unpacked = std::make_unique<QTemporaryDir>();
    if (!input.Unpacked->isValid()) {
        error = "No folder could be made to unpack " + input.Path +
            " into: " + input.Unpacked->errorString().toStdString() + ".";
        return false;
    }
    const std::string folder = input.Unpacked->path().toStdString();
    if (!UnpackExport(input.Path, folder, error))
        return false;
    if (ProgramExportFolder(folder).empty()) {
        error = input.Path + " is no export of this program: its customers.csv and tickets.csv are not there.";
        return false;
    }
    return ReadProgramExport(folder, input.Rows, error);
}

bool ReadCsv(ImportInput& input, const StringList& shopStates, std::string& error)
{
    input.Csv = std::make_unique<CsvSource>();
    CsvSource& csv = *input.Csv;
    if (!csv.Open(input.Path)) {
        error = csv.Error().Reason;
        return false;
    }
    CsvRecord record;
    while (input.Samples.size() < ImportSampleRecords && csv.Next(record))
        input.Samples.push_back(record.Fields);
    // An error past the first records shows when the whole file is read.
    if (csv.Failed() && input.Samples.empty()) {
        error = csv.Error().Reason;
        return false;
    }
    input.Guesses = GuessImportFields(csv.Header(), input.Samples, shopStates);
    std::vector<std::string> dates;
    for (const ImportColumnGuess& guess : input.Guesses)
        if (guess.Field == ImportField::AssignedDate || guess.Field == ImportField::CompletedDate)
            for (const std::vector<std::string>& sample : input.Samples)
                if (guess.Column < sample.size())
                    dates.push_back(sample[guess.Column]);
    input.DateFormat = GuessDateFormat(dates);
    return true;
}

}  // namespace

bool ReadImportInput(const std::string& path, const StringList& shopStates, ImportInput& input, std::string& error)
{
    input = ImportInput();
    input.Path = path;
    const std::string exportFolder = ProgramExportFolder(path);
    if (!exportFolder.empty()) {
        input.Kind = ImportKind::ProgramExport;
        return ReadProgramExport(exportFolder, input.Rows, error);
    }
    const QString name = QString::fromStdString(path);
    if (name.endsWith(".zip", Qt::CaseInsensitive))
        return ReadZippedExport(input, error);
    if (name.endsWith(".vcf", Qt::CaseInsensitive) || name.endsWith(".vcard", Qt::CaseInsensitive) ||
        BeginsAsVCard(path)) {
        input.Kind = ImportKind::VCard;
        return ReadVCards(input, error);
    }
    input.Kind = ImportKind::Csv;
    return ReadCsv(input, shopStates, error);
}
