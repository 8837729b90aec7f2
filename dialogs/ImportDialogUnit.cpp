#include "dialogs/ImportDialogUnit.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <tuple>

#include "dbframework/DBFrameWork_ImportRows.h"
#include "dialogs/ImportMappingPage.h"
#include "dialogs/ImportRefusalsCsv.h"
#include "dialogs/Interaction.h"

namespace {

using namespace DBFrameWork;

// Records read between two looks at the Cancel button.
constexpr size_t RecordsPerStep = 200;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

int Clamped(size_t count)
{
    return static_cast<int>(std::min<size_t>(count, INT_MAX));
}

QString FileName(const ImportInput& input)
{
    return QFileInfo(Text(input.Path)).fileName();
}

QString DelimiterText(char delimiter)
{
    switch (delimiter) {
    case ';':
        return "separated by semicolons";
    case '\t':
        return "separated by tabs";
    default:
        return "separated by commas";
    }
}

QString EncodingText(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8WithByteOrderMark:
        return "UTF-8 with a byte order mark";
    case CsvEncoding::Windows1252:
        return "Windows-1252";
    default:
        return "UTF-8";
    }
}

QString KindText(const ImportInput& input)
{
    if (input.Kind == ImportKind::VCard)
        return QString("%1: a vCard file of %2 %3")
            .arg(FileName(input))
            .arg(input.Rows.size())
            .arg(input.Rows.size() == 1 ? "card" : "cards");
    if (input.Kind == ImportKind::ProgramExport)
        return QString("%1: an export of this program, %2 rows").arg(FileName(input)).arg(input.Rows.size());
    return QString("%1: %2 columns, %3, %4")
        .arg(FileName(input))
        .arg(input.Csv->Header().size())
        .arg(DelimiterText(input.Csv->Delimiter()), EncodingText(input.Csv->Encoding()));
}

// Both lists of refusals as one, in the order of the files' lines.
std::vector<ImportRefusal> Merged(const std::vector<ImportRefusal>& first, const std::vector<ImportRefusal>& second)
{
    std::vector<ImportRefusal> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::stable_sort(all.begin(), all.end(), [](const ImportRefusal& left, const ImportRefusal& right) {
        return std::tie(left.File, left.Line) < std::tie(right.File, right.Line);
    });
    return all;
}

QTableWidget* RefusalTable(QWidget* owner, const char* name)
{
    auto* table = new QTableWidget(owner);
    table->setObjectName(name);
    table->setAccessibleName("Rows that cannot be taken");
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(true);
    return table;
}

void ShowRefusals(QTableWidget* table, const std::vector<ImportRefusal>& refusals)
{
    const bool files = RefusalsNameFiles(refusals);
    table->clear();
    table->setColumnCount(files ? 3 : 2);
    table->setHorizontalHeaderLabels(files ? QStringList{"File", "Line", "Reason"} : QStringList{"Line", "Reason"});
    table->setRowCount(Clamped(refusals.size()));
    for (size_t at = 0; at < refusals.size(); ++at) {
        const int row = static_cast<int>(at);
        int column = 0;
        if (files)
            table->setItem(row, column++, new QTableWidgetItem(Text(refusals[at].File)));
        auto* line = new QTableWidgetItem;
        line->setData(Qt::DisplayRole, static_cast<qulonglong>(refusals[at].Line));
        table->setItem(row, column++, line);
        table->setItem(row, column, new QTableWidgetItem(Text(refusals[at].Reason)));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
}

// The progress dialog's callback: false once Cancel was pressed.
ImportProgress Stepping(QProgressDialog& progress)
{
    return [&progress](size_t done, size_t total) {
        progress.setMaximum(Clamped(total));
        progress.setValue(Clamped(done));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
}

void SetUp(QProgressDialog& progress)
{
    progress.setWindowTitle("Import");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
}

}  // namespace

TImportDialog::TImportDialog(QWidget* owner, DBConnection& connection, ImportInput input, ThumbnailMaker thumbnails)
    : QDialog(owner), Connection(connection), Input(std::move(input)), Thumbnails(std::move(thumbnails))
{
    setObjectName("ImportDialog");
    setWindowTitle("Import");
    resize(800, 540);
    ImportPages = new QStackedWidget(this);
    ImportPages->setObjectName("ImportPages");
    if (Input.Kind == ImportKind::Csv) {
        MappingPage = new TImportMappingPage(ImportPages, KindText(Input), Input.Csv->Header(), Input.Samples,
                                             Input.Guesses, Input.DateFormat);
        ImportPages->addWidget(MappingPage);
        connect(MappingPage->PreviewButton, &QPushButton::clicked, this, [this] {
            if (PreviewCsv())
                ShowPreview();
        });
    }
    BuildPreviewPage();
    BuildReportPage();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImportPages);
}

TImportDialog::~TImportDialog() = default;

void TImportDialog::BuildPreviewPage()
{
    PreviewPage = new QWidget(ImportPages);
    PreviewPage->setObjectName("PreviewPage");
    PreviewFileLabel = new QLabel(KindText(Input), PreviewPage);
    PreviewFileLabel->setObjectName("PreviewFileLabel");
    PreviewSummaryLabel = new QLabel(PreviewPage);
    PreviewSummaryLabel->setObjectName("PreviewSummaryLabel");
    PreviewSummaryLabel->setWordWrap(true);
    RefusedTable = RefusalTable(PreviewPage, "RefusedTable");
    BackButton = new QPushButton("Back", PreviewPage);
    BackButton->setObjectName("BackButton");
    // Rows whose fields are known have no mapping to go back to.
    BackButton->setVisible(MappingPage != nullptr);
    ImportButton = new QPushButton("Import", PreviewPage);
    ImportButton->setObjectName("ImportButton");
    ImportButton->setDefault(true);
    connect(BackButton, &QPushButton::clicked, this, [this] { ImportPages->setCurrentWidget(MappingPage); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { RunTheImport(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addStretch();
    buttons->addWidget(ImportButton);
    auto* layout = new QVBoxLayout(PreviewPage);
    layout->addWidget(PreviewFileLabel);
    layout->addWidget(PreviewSummaryLabel);
    layout->addWidget(RefusedTable);
    layout->addLayout(buttons);
    ImportPages->addWidget(PreviewPage);
}

void TImportDialog::BuildReportPage()
{
    ReportPage = new QWidget(ImportPages);
    ReportPage->setObjectName("ReportPage");
    ReportSummaryLabel = new QLabel(ReportPage);
    ReportSummaryLabel->setObjectName("ReportSummaryLabel");
    ReportSummaryLabel->setWordWrap(true);
    ReportRefusedTable = RefusalTable(ReportPage, "ReportRefusedTable");
    SaveReportButton = new QPushButton("Save Report...", ReportPage);
    SaveReportButton->setObjectName("SaveReportButton");
    CloseButton = new QPushButton("Close", ReportPage);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setDefault(true);
    connect(SaveReportButton, &QPushButton::clicked, this, [this] { SaveReport(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveReportButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(ReportPage);
    layout->addWidget(ReportSummaryLabel);
    layout->addWidget(ReportRefusedTable);
    layout->addLayout(buttons);
    ImportPages->addWidget(ReportPage);
}

bool TImportDialog::Execute()
{
    if (!MappingPage) {
        QProgressDialog progress("Checking the rows against the stored customers...", "Cancel", 0, 0, parentWidget());
        SetUp(progress);
        if (!PreviewRows(progress))
            return false;
        ShowPreview();
    }
    exec();
    return Done;
}

bool TImportDialog::PreviewCsv()
{
    QProgressDialog progress("Reading the file...", "Cancel", 0, 0, this);
    SetUp(progress);
    CsvSource& csv = *Input.Csv;
    const ImportMapping mapping = MappingPage->Mapping();
    Input.Rows.clear();
    ReadRefused.clear();
    bool read = csv.Restart();
    CsvRecord record;
    for (size_t records = 1; read && csv.Next(record); ++records) {
        ImportRow row;
        ImportRefusal refusal;
        if (ReadImportRow(record, csv.Header().size(), mapping, row, refusal))
            Input.Rows.push_back(std::move(row));
        else
            ReadRefused.push_back(std::move(refusal));
        if (records % RecordsPerStep == 0) {
            QApplication::processEvents();
            if (progress.wasCanceled())
                return false;
        }
    }
    if (!read || csv.Failed()) {
        progress.reset();
        Interaction::ShowError(Text(csv.Error().Reason));
        return false;
    }
    progress.setLabelText("Checking the rows against the stored customers...");
    return PreviewRows(progress);
}

bool TImportDialog::PreviewRows(QProgressDialog& progress)
{
    const ImportOutcome outcome = PreviewImport(Connection, Input.Rows, Stepping(progress), Preview);
    progress.reset();
    if (outcome == ImportOutcome::Failed)
        Interaction::ShowError("The file could not be checked against the stored customers.");
    if (outcome != ImportOutcome::Done)
        return false;
    Refused = Merged(ReadRefused, Preview.Refused);
    return true;
}

void TImportDialog::ShowPreview()
{
    PreviewSummaryLabel->setText(QString("New customers: %1. Customers matching stored ones: %2. Tickets to add: %3. "
                                         "Rows that cannot be taken: %4.")
                                     .arg(Preview.NewCustomers)
                                     .arg(Preview.MatchedCustomers)
                                     .arg(Preview.Tickets)
                                     .arg(Refused.size()));
    ShowRefusals(RefusedTable, Refused);
    ImportButton->setEnabled(Input.Rows.size() > Preview.Refused.size());
    ImportPages->setCurrentWidget(PreviewPage);
}

void TImportDialog::RunTheImport()
{
    QProgressDialog progress("Importing...", "Cancel", 0, Clamped(Input.Rows.size()), this);
    SetUp(progress);
    const ImportOutcome outcome = RunImport(Connection, Input.Rows, Preview, Stepping(progress), Report, Thumbnails);
    progress.reset();
    if (outcome == ImportOutcome::Cancelled) {
        Interaction::ShowMessage("The import was cancelled: nothing was stored.");
        return;
    }
    if (outcome == ImportOutcome::Failed) {
        Interaction::ShowError("The import failed: nothing was stored.");
        return;
    }
    Done = true;
    Refused = Merged(ReadRefused, Report.Refused);
    ReportSummaryLabel->setText(QString("Rows taken: %1. Customers added: %2. Customers matched: %3. Tickets added: "
                                        "%4. Rows refused: %5.")
                                    .arg(Report.RowsTaken)
                                    .arg(Report.CustomersAdded)
                                    .arg(Report.CustomersMatched)
                                    .arg(Report.TicketsAdded)
                                    .arg(Refused.size()));
    ShowRefusals(ReportRefusedTable, Refused);
    ImportPages->setCurrentWidget(ReportPage);
}

void TImportDialog::SaveReport()
{
    const QFileInfo file(Text(Input.Path));
    Interaction::OpenFileRequest request;
    request.initialFolder = file.absolutePath() + "/" + file.completeBaseName() + " refused rows.csv";
    request.defaultExtension = "csv";
    request.filter = "CSV Files (*.csv)|*.csv";
    QString path;
    if (!Interaction::SaveFile(request, path))
        return;
    if (!SaveImportRefusals(path, ReportSummaryLabel->text().toStdString(), Refused))
        Interaction::ShowError("Error writing " + path + "!");
}
