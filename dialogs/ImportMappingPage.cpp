#include "dialogs/ImportMappingPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace DBFrameWork;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// The column's first values on one line, as a spreadsheet's cell shows them.
QString SampleText(const std::vector<std::vector<std::string>>& samples, size_t column)
{
    QStringList values;
    for (const std::vector<std::string>& sample : samples)
        if (column < sample.size())
            values << Text(sample[column]).simplified();
    return values.join(QStringLiteral(" | "));
}

ImportField GuessedField(const std::vector<ImportColumnGuess>& guesses, size_t column)
{
    for (const ImportColumnGuess& guess : guesses)
        if (guess.Column == column)
            return guess.Field;
    return ImportField::Ignore;
}

}  // namespace

TImportMappingPage::TImportMappingPage(QWidget* owner, const QString& fileText, const std::vector<std::string>& header,
                                       const std::vector<std::vector<std::string>>& samples,
                                       const std::vector<ImportColumnGuess>& guesses, ImportDateFormat dateFormat)
    : QWidget(owner), Header(header)
{
    setObjectName("MappingPage");
    ImportFileLabel = new QLabel(fileText, this);
    ImportFileLabel->setObjectName("ImportFileLabel");
    ImportFileLabel->setWordWrap(true);

    MappingTable = new QTableWidget(static_cast<int>(header.size()), 3, this);
    MappingTable->setObjectName("MappingTable");
    MappingTable->setHorizontalHeaderLabels({"Column", "First values", "Stored as"});
    MappingTable->verticalHeader()->setVisible(false);
    MappingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MappingTable->setSelectionMode(QAbstractItemView::NoSelection);
    MappingTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (size_t column = 0; column < header.size(); ++column) {
        const int row = static_cast<int>(column);
        MappingTable->setItem(row, 0, new QTableWidgetItem(Text(header[column])));
        MappingTable->setItem(row, 1, new QTableWidgetItem(SampleText(samples, column)));
        auto* box = new QComboBox(MappingTable);
        box->setObjectName(QString("FieldComboBox%1").arg(column));
        box->setAccessibleName("Stored as, for the column " + Text(header[column]));
        for (ImportField field : AllImportFields())
            box->addItem(Text(ImportFieldName(field)), static_cast<int>(field));
        box->setCurrentIndex(box->findData(static_cast<int>(GuessedField(guesses, column))));
        MappingTable->setCellWidget(row, 2, box);
        FieldBoxes.push_back(box);
    }
    MappingTable->resizeColumnToContents(0);
    MappingTable->resizeColumnToContents(2);

    auto* dateLabel = new QLabel("&Dates are written as", this);
    DateFormatComboBox = new QComboBox(this);
    DateFormatComboBox->setObjectName("DateFormatComboBox");
    for (ImportDateFormat format :
         {ImportDateFormat::MonthDayYear, ImportDateFormat::DayMonthYear, ImportDateFormat::Iso8601})
        DateFormatComboBox->addItem(Text(DateFormatName(format)), static_cast<int>(format));
    DateFormatComboBox->setCurrentIndex(DateFormatComboBox->findData(static_cast<int>(dateFormat)));
    dateLabel->setBuddy(DateFormatComboBox);

    PreviewButton = new QPushButton("Preview", this);
    PreviewButton->setObjectName("PreviewButton");
    PreviewButton->setDefault(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(dateLabel);
    bottom->addWidget(DateFormatComboBox);
    bottom->addStretch();
    bottom->addWidget(PreviewButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImportFileLabel);
    layout->addWidget(MappingTable);
    layout->addLayout(bottom);
}

ImportMapping TImportMappingPage::Mapping() const
{
    ImportMapping mapping;
    for (size_t column = 0; column < FieldBoxes.size(); ++column)
        mapping.Columns.push_back(
            {column, Header[column], static_cast<ImportField>(FieldBoxes[column]->currentData().toInt())});
    mapping.DateFormat = static_cast<ImportDateFormat>(DateFormatComboBox->currentData().toInt());
    return mapping;
}
