// File > Import...: customers and tickets from another program's CSV file,
// an address book's vCard file or this program's own export (a folder or
// a .zip).
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "app/MainUnit.h"
#include "dbframework/DBFrameWork_DBConnection.h"
#include "dialogs/FileIntake.h"
#include "dialogs/ImportDialogUnit.h"
#include "dialogs/Interaction.h"
#include "dialogs/MediaType.h"

namespace {

// The picture the Files page shows for a file added by hand.
std::string ImportedThumbnail(const std::string& mediaType, const std::string& bytes)
{
    return IsImageType(mediaType) ? FileIntake::MakeThumbnail(bytes) : std::string();
}

}  // namespace

void TMainForm::BuildImportMenu()
{
    ImportFileMenu = new QAction("&Import...", this);
    ImportFileMenu->setObjectName("ImportFileMenu");
    // Beside Export All, which writes what this reads back.
    FileMenu->insertAction(ExportAllFileMenu, ImportFileMenu);
    ConnectCommand(ImportFileMenu, &TMainForm::ImportFileMenuClick);
}

void TMainForm::ImportFileMenuClick()
{
    if (DataFileIsNewer) {
        Interaction::ShowMessage("This data file was written by a newer version of the program: nothing is imported "
                                 "into it.");
        return;
    }
    if (!Connection || !Connection->Connected)
        throw ApplicationError("The data file is not open: nothing can be imported.");
    Interaction::OpenFileRequest request;
    request.initialFolder = QFileInfo(DataFilePath()).absolutePath();
    request.filter = "Data to import (*.csv *.txt *.vcf *.vcard *.zip)|*.csv;*.txt;*.vcf;*.vcard;*.zip|All files|*";
    QString chosen;
    if (!Interaction::OpenFile(request, chosen))
        return;

    DBFrameWork::StringList states;
    for (const QString& state : JobStates())
        states.push_back(state.toStdString());
    ImportInput input;
    std::string error;
    if (!ReadImportInput(chosen.toStdString(), states, input, error)) {
        Interaction::ShowError(QString::fromStdString(error));
        return;
    }
    TImportDialog dialog(this, *Connection, std::move(input), ImportedThumbnail);
    if (!dialog.Execute())
        return;
    // The ticket shown stays as it was; its customer may have gained tickets,
    // and a customer being typed may now be a stored one.
    RefreshCustomerHistory();
    OfferKnownCustomer();
}
