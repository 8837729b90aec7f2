// The first page of the import window for another program's CSV file: what
// each of its columns fills, as guessed and as the user changes it, and the
// format its dates are read in.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "dbframework/DBFrameWork_ImportRows.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TImportMappingPage : public QWidget {
    Q_OBJECT

public:
    // One row for each header field, showing the samples' values in that column.
    TImportMappingPage(QWidget* owner, const QString& fileText, const std::vector<std::string>& header,
                       const std::vector<std::vector<std::string>>& samples,
                       const std::vector<DBFrameWork::ImportColumnGuess>& guesses,
                       DBFrameWork::ImportDateFormat dateFormat);

    // The mapping as the drop-downs show it now.
    DBFrameWork::ImportMapping Mapping() const;

    QLabel* ImportFileLabel = nullptr;
    QTableWidget* MappingTable = nullptr;
    QComboBox* DateFormatComboBox = nullptr;
    QPushButton* PreviewButton = nullptr;

private:
    std::vector<std::string> Header;
    std::vector<QComboBox*> FieldBoxes;
};
