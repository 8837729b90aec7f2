#include "dialogs/ImportRefusalsCsv.h"

#include <QSaveFile>
#include <algorithm>

#include "dbframework/DBFrameWork_Csv.h"
#include "dialogs/DocumentOutput.h"

using DBFrameWork::CsvCell;
using DBFrameWork::ImportRefusal;

bool RefusalsNameFiles(const std::vector<ImportRefusal>& refusals)
{
    return std::any_of(refusals.begin(), refusals.end(),
                       [](const ImportRefusal& refusal) { return !refusal.File.empty(); });
}

std::string ImportRefusalsCsv(const std::string& summary, const std::vector<ImportRefusal>& refusals)
{
    const bool files = RefusalsNameFiles(refusals);
    std::string text = DBFrameWork::CsvByteOrderMark;
    text += files ? DBFrameWork::CsvLine({"File", "Line", "Reason"}) : DBFrameWork::CsvLine({"Line", "Reason"});
    text += files ? DBFrameWork::CsvLine({"", "", summary}) : DBFrameWork::CsvLine({"", summary});
    for (const ImportRefusal& refusal : refusals) {
        const CsvCell line(static_cast<int64_t>(refusal.Line));
        text += files ? DBFrameWork::CsvLine({refusal.File, line, refusal.Reason})
                      : DBFrameWork::CsvLine({line, refusal.Reason});
    }
    return text;
}

bool SaveImportRefusals(const QString& path, const std::string& summary, const std::vector<ImportRefusal>& refusals)
{
    QSaveFile file(path);
    if (!DocumentOutput::OpenForWriting(file))
        return false;
    const std::string text = ImportRefusalsCsv(summary, refusals);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
