// File > Import...: another program's file taken in as customers and
// tickets. A CSV file's columns are matched to fields first; then a preview
// says what the import would do and which rows it cannot take, and nothing is
// stored before Import, which stores all of it or none.
#pragma once

#include <QDialog>
#include <vector>

#include "dialogs/ImportInput.h"

class QLabel;
class QProgressDialog;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TImportMappingPage;

namespace DBFrameWork {
class DBConnection;
}

class TImportDialog : public QDialog {
    Q_OBJECT

public:
    // thumbnails makes the picture shown for an imported file, as for one added by hand.
    TImportDialog(QWidget* owner, DBFrameWork::DBConnection& connection, ImportInput input,
                  DBFrameWork::ThumbnailMaker thumbnails);
    ~TImportDialog() override;

    // Shows the window: a CSV file on its mapping page, rows known already
    // on their preview (made first; a cancelled one shows nothing). True
    // when the import stored its rows.
    bool Execute();
    bool Imported() const { return Done; }

    QStackedWidget* ImportPages = nullptr;
    TImportMappingPage* MappingPage = nullptr;
    QWidget* PreviewPage = nullptr;
    QLabel* PreviewFileLabel = nullptr;
    QLabel* PreviewSummaryLabel = nullptr;
    QTableWidget* RefusedTable = nullptr;
    QPushButton* BackButton = nullptr;
    QPushButton* ImportButton = nullptr;
    QWidget* ReportPage = nullptr;
    QLabel* ReportSummaryLabel = nullptr;
    QTableWidget* ReportRefusedTable = nullptr;
    QPushButton* SaveReportButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    void BuildPreviewPage();
    void BuildReportPage();
    // Reads every record of the CSV file by the mapping shown, then previews
    // the rows; false (staying on the mapping page) when cancelled or failed.
    bool PreviewCsv();
    bool PreviewRows(QProgressDialog& progress);
    void ShowPreview();
    void RunTheImport();
    void SaveReport();

    DBFrameWork::DBConnection& Connection;
    ImportInput Input;
    DBFrameWork::ThumbnailMaker Thumbnails;
    // The refusals of reading the file, then of the preview, in line order.
    std::vector<DBFrameWork::ImportRefusal> ReadRefused;
    std::vector<DBFrameWork::ImportRefusal> Refused;
    DBFrameWork::ImportPreview Preview;
    DBFrameWork::ImportReport Report;
    bool Done = false;
};
