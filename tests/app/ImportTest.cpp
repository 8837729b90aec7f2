// File > Import... through the real window: a spreadsheet's CSV file, another
// ticket tool's export with a column remapped, vCard files, refused rows and
// their saved report, a cancel that stores nothing, and this program's own
// export taken back into an empty data file.
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dbframework/DBFrameWork_DBConnection.h"
#include "dbframework/DBFrameWork_FileStore.h"
#include "dbframework/DBFrameWork_JobStore.h"
#include "dbframework/DBFrameWork_Ticket.h"
#include "dbframework/DBFrameWork_TicketStore.h"
#include "dialogs/CustomerHistoryDock.h"
#include "dialogs/ImportDialogUnit.h"
#include "tests/support/windows/ModalDriver.h"
#include "tests/support/windows/TicketWindow.h"

using DBFrameWork::PhoneRecord;
using DBFrameWork::TicketRecord;
using DBFrameWork::ValueTextOf;

namespace {

// Runs File > Import... on the file and drives the import window with steps,
// which may look controls up by name (a missing one fails the test).
bool ImportThrough(TicketWindow& desk, const std::string& path, const std::function<void(TImportDialog&)>& steps)
{
    desk.fake.QueueFile(QString::fromStdString(path));
    return WhileShown<TImportDialog>([&desk] { desk.Find<QAction>("ImportFileMenu")->trigger(); },
                                     [&steps](TImportDialog& dialog) {
                                         try {
                                             steps(dialog);
                                         } catch (const std::exception& error) {
                                             ADD_FAILURE() << error.what();
                                         }
                                     });
}

QString Page(TImportDialog& dialog)
{
    return Control<QStackedWidget>(dialog, "ImportPages")->currentWidget()->objectName();
}

// Each column's field as its drop-down shows it.
QStringList Fields(TImportDialog& dialog)
{
    QStringList fields;
    for (int column = 0; column < Control<QTableWidget>(dialog, "MappingTable")->rowCount(); ++column)
        fields
            << Control<QComboBox>(dialog, QString("FieldComboBox%1").arg(column).toLatin1().constData())->currentText();
    return fields;
}

void Choose(TImportDialog& dialog, const char* box, const QString& text)
{
    auto* choice = Control<QComboBox>(dialog, box);
    choice->setCurrentIndex(choice->findText(text));
}

QString Text(TImportDialog& dialog, const char* label)
{
    return Control<QLabel>(dialog, label)->text();
}

void Click(TImportDialog& dialog, const char* button)
{
    Control<QPushButton>(dialog, button)->click();
}

// What an import fills of a ticket, as one text.
std::string Filled(const TicketRecord& ticket)
{
    const DBFrameWork::ProblemRecord& problem = ticket.Problem;
    const DBFrameWork::JobRecord& job = ticket.Job;
    std::string text = ticket.Customer.Name + "|" + ticket.Customer.Address + "|" + ticket.Customer.City + " " +
        ticket.Customer.State + " " + ticket.Customer.Zip + "|";
    for (const PhoneRecord& phone : ticket.Contacts.Phones)
        text += phone.Kind + " " + phone.Number + ", ";
    return text + "|" + ticket.Contacts.Email + "|" + ValueTextOf(problem.Assigned) + "|" + problem.Technician + "|" +
        std::to_string(problem.ActualHours) + "/" + std::to_string(problem.BillableHours) + "|" + problem.Description +
        "|" + problem.Resolution + "|" + problem.Comment + "|" + ticket.SystemInfo.OperatingSystem + "|" + job.State +
        "|" + ValueTextOf(job.PromisedBy) + "|" + job.Device.Kind + " " + job.Device.MakeModel + " " +
        job.Device.Serial + "|" + job.Accessories + "|" + job.Condition + (job.TermsAgreed ? "|agreed" : "");
}

// The table's rows, each as its cells joined by " | ".
QStringList Rows(QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(" | ");
    }
    return rows;
}

// Every stored ticket, key order, with its job's other fields.
std::vector<TicketRecord> StoredTickets(TicketWindow& desk)
{
    std::vector<TicketRecord> tickets;
    int32_t last = 0;
    EXPECT_TRUE(DBFrameWork::ReadTicketBatch(
        *desk.Connection(), 0, 1000, [&tickets](const TicketRecord& ticket) { tickets.push_back(ticket); }, last));
    for (TicketRecord& ticket : tickets)
        EXPECT_TRUE(DBFrameWork::LoadJob(*desk.Connection(), ticket));
    return tickets;
}

// Presses Cancel on the next progress window the import window shows.
void CancelNextProgress(TImportDialog& dialog)
{
    QTimer::singleShot(1, &dialog, [&dialog] {
        if (auto* progress = dialog.findChild<QProgressDialog*>())
            progress->cancel();
        else
            CancelNextProgress(dialog);
    });
}

}  // namespace

TEST(Import, ASpreadsheetsCsvIsGuessedRightAndStoredAsUtf8)
{
    TicketWindow desk;
    EXPECT_EQ(desk.Find<QAction>("ImportFileMenu")->text(), "&Import...");
    const std::string path = desk.Work().File("Kunden Tickets.csv");
    // Windows-1252 as a spreadsheet saves it: é í ë as one byte, € as 0x80.
    TestSupport::WriteFile(path,
                           "First Name;Last Name;Phone;Mobile;E-mail;Created;Subject;Description\r\n"
                           "Jos\xE9;Garc\xED"
                           "a;555-0101;555-0199;jose@example.com;03/14/2024;Laptop fan;"
                           "\"Loud since the update\r\nQuote: 20 \x80\"\r\n"
                           "Zo\xEB;Bront\xEB;;(555) 0202;zoe@example.com;4/2/2024 10:30 AM;Printer;Jams\r\n");
    ASSERT_TRUE(ImportThrough(desk, path, [&desk](TImportDialog& dialog) {
        EXPECT_EQ(dialog.objectName() + " " + dialog.windowTitle() + " " + Page(dialog),
                  "ImportDialog Import MappingPage");
        EXPECT_EQ(Text(dialog, "ImportFileLabel"),
                  "Kunden Tickets.csv: 8 columns, separated by semicolons, Windows-1252");
        auto* table = Control<QTableWidget>(dialog, "MappingTable");
        EXPECT_EQ(table->item(0, 0)->text() + " = " + table->item(0, 1)->text(),
                  QString::fromUtf8("First Name = José | Zoë"));
        EXPECT_EQ(Fields(dialog),
                  QStringList({"First name", "Last name", "Phone", "Mobile phone", "E-mail", "Assigned date",
                               "Problem description", "Problem description"}));
        EXPECT_EQ(Control<QComboBox>(dialog, "DateFormatComboBox")->currentText(), "month/day/year");

        Click(dialog, "PreviewButton");
        EXPECT_EQ(Page(dialog), "PreviewPage");
        EXPECT_EQ(Text(dialog, "PreviewSummaryLabel"),
                  "New customers: 2. Customers matching stored ones: 0. Tickets "
                  "to add: 2. Rows that cannot be taken: 0.");
        EXPECT_TRUE(Control<QPushButton>(dialog, "BackButton")->isVisible());
        EXPECT_EQ(desk.CountRows("Customer"), 0);
        Click(dialog, "ImportButton");
        EXPECT_EQ(Text(dialog, "ReportSummaryLabel"),
                  "Rows taken: 2. Customers added: 2. Customers matched: 0. Tickets added: 2. Rows refused: 0.");
        Click(dialog, "CloseButton");
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_TRUE(desk.fake.errors.isEmpty()) << desk.fake.errors.join("\n").toStdString();
    EXPECT_EQ(desk.fake.fileRequests.at(0).filter,
              "Data to import (*.csv *.txt *.vcf *.vcard *.zip)|*.csv;*.txt;*.vcf;*.vcard;*.zip|All files|*");
    const std::vector<TicketRecord> tickets = StoredTickets(desk);
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(Filled(tickets[0]),
              "Jos\xC3\xA9 Garc\xC3\xAD"
              "a||  |mobile 555-0101, mobile 555-0199, |jose@example.com|3/14/2024||0/0|Laptop "
              "fan\nLoud since the update\r\nQuote: 20 \xE2\x82\xAC||||||  ||");
    EXPECT_EQ(Filled(tickets[1]),
              "Zo\xC3\xAB Bront\xC3\xAB||  |mobile (555) 0202, |zoe@example.com|4/2/2024||0/0|"
              "Printer\nJams||||||  ||");
}

TEST(Import, AnotherTicketToolsExportTakesTheColumnTheUserRemaps)
{
    TicketWindow desk;
    // A stored customer, shown with her history: the import gives her a ticket.
    TicketRecord harriet = TypedTicket();
    harriet.Customer.Name = "Harriet Okafor";
    harriet.Contacts.Email = "harriet@example.org";
    ASSERT_TRUE(DBFrameWork::TicketStore().Save(*desk.Connection(), harriet, true));
    ASSERT_TRUE(desk.Form().OpenStoredProblem(harriet.Problem.ProblemID));
    desk.Find<QAction>("CustomerHistoryViewMenu")->trigger();
    auto* history = desk.Find<TCustomerHistoryDock>("CustomerHistory");
    ASSERT_TRUE(history->isVisible() && history->Entries().empty());
    const std::string path = desk.Work().File("osticket-export.csv");
    TestSupport::WriteFile(path,
                           "Ticket Number,Date Created,Subject,From,From Email,Priority,Department,Help Topic,"
                           "Source,Current Status,Last Updated,Due Date,Overdue,Answered,Agent Assigned,Team "
                           "Assigned\n540311,2024-03-14 10:22:03,Laptop will not boot,Harriet Okafor,"
                           "harriet@example.org,High,Repairs,Laptop,Web,Open,2024-03-15 09:00:00,,0,1,Dana "
                           "Reyes,Bench\n540312,2024-03-16 08:05:41,\"Printer jams, every page\",Bram Okonkwo,"
                           "bram@oko.net,Normal,Repairs,Printer,Email,Closed,2024-03-17 12:00:00,,0,1,Eli "
                           "Park,Bench\n");
    ASSERT_TRUE(ImportThrough(desk, path, [](TImportDialog& dialog) {
        QStringList fields(16, "(ignore)");
        fields[1] = "Assigned date";
        fields[2] = "Problem description";
        fields[3] = "Customer name";
        fields[4] = "E-mail";
        fields[9] = "Job state";
        fields[14] = "Technician";
        EXPECT_EQ(Fields(dialog), fields);
        EXPECT_EQ(Control<QComboBox>(dialog, "DateFormatComboBox")->currentText(), "year-month-day (ISO 8601)");
        Choose(dialog, "FieldComboBox7", "Device kind");
        Click(dialog, "PreviewButton");
        EXPECT_TRUE(Text(dialog, "PreviewSummaryLabel")
                        .startsWith("New customers: 1. Customers matching stored ones: 1. Tickets to add: 2."))
            << Page(dialog).toStdString();
        Click(dialog, "ImportButton");
        EXPECT_EQ(Page(dialog), "ReportPage");
    }));
    EXPECT_EQ(history->Entries().size(), 1u);
    const std::vector<TicketRecord> tickets = StoredTickets(desk);
    ASSERT_EQ(tickets.size(), 3u);
    // A matched customer keeps her stored fields.
    EXPECT_EQ(Filled(tickets[1]),
              "Harriet Okafor|12 Elm Street\r\nSuite 4|Springfield IL 62701||harriet@example.org|"
              "3/14/2024|Dana Reyes|0/0|Laptop will not boot||||Open||Laptop  ||");
    EXPECT_EQ(Filled(tickets[2]),
              "Bram Okonkwo||  ||bram@oko.net|3/16/2024|Eli Park|0/0|Printer jams, every page||||"
              "Closed||Printer  ||");
}

TEST(Import, VCardsBecomeCustomersWithTheirPhonesAndAStoredOneIsMatched)
{
    TicketWindow desk;
    TicketRecord bram = TypedTicket();
    bram.Customer.Name = "B. Okonkwo";
    bram.Contacts.Email = "bram@oko.net";
    ASSERT_TRUE(DBFrameWork::TicketStore().Save(*desk.Connection(), bram, true));
    const std::string cards = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Okafor;Harriet;;;\r\nFN:Harriet Okafor\r\n"
                              "ADR;TYPE=HOME:;;12 Elm St;Springfield;IL;62701;USA\r\n"
                              "TEL;TYPE=CELL:555-867-5309\r\nTEL;TYPE=WORK:555-111-2222\r\n"
                              "EMAIL;TYPE=INTERNET:harriet@example.org\r\nEND:VCARD\r\n"
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Bram Okonkwo\r\nTEL;TYPE=home:555-010-2233\r\n"
                              "EMAIL:BRAM@oko.net\r\nEND:VCARD\r\n";
    const std::string path = desk.Work().File("contacts.vcf");
    TestSupport::WriteFile(path, cards);
    ASSERT_TRUE(ImportThrough(desk, path, [](TImportDialog& dialog) {
        EXPECT_EQ(Page(dialog), "PreviewPage");
        EXPECT_FALSE(Control<QPushButton>(dialog, "BackButton")->isVisible());
        EXPECT_EQ(dialog.findChild<QWidget*>("MappingPage"), nullptr);
        EXPECT_EQ(Text(dialog, "PreviewSummaryLabel"),
                  "New customers: 1. Customers matching stored ones: 1. Tickets "
                  "to add: 0. Rows that cannot be taken: 0.");
        Click(dialog, "ImportButton");
        EXPECT_EQ(Text(dialog, "ReportSummaryLabel"),
                  "Rows taken: 2. Customers added: 1. Customers matched: 1. Tickets added: 0. Rows refused: 0.");
    }));
    EXPECT_EQ(desk.CountRows("Customer") * 10 + desk.CountRows("Problem"), 21);
    // Her card's address is the customer's, by which the counter finds her.
    int32_t harriet = -1;
    ASSERT_TRUE(DBFrameWork::MatchStoredCustomer(
        *desk.Connection(), {0, "Harriet Okafor", "12 Elm St", "Springfield", "IL", "62701"}, harriet));
    ASSERT_GT(harriet, 0);
    DBFrameWork::ContactsRecord contacts;
    ASSERT_TRUE(DBFrameWork::ReadContacts(*desk.Connection(), harriet, contacts));
    EXPECT_EQ(
        contacts,
        (DBFrameWork::ContactsRecord{{{"mobile", "555-867-5309"}, {"work", "555-111-2222"}}, "harriet@example.org"}));
    // The matched customer keeps what was stored.
    ASSERT_TRUE(DBFrameWork::ReadContacts(*desk.Connection(), bram.Customer.CustomerID, contacts));
    EXPECT_EQ(contacts, bram.Contacts);

    // Known by its first line under any name; both are stored customers now.
    const std::string renamed = desk.Work().File("contacts.txt");
    TestSupport::WriteFile(renamed, cards);
    ASSERT_TRUE(ImportThrough(desk, renamed, [](TImportDialog& dialog) {
        EXPECT_TRUE(
            Text(dialog, "PreviewSummaryLabel").startsWith("New customers: 0. Customers matching stored ones: 2."));
    }));
}

TEST(Import, RefusedRowsAreListedInLineOrderSavedAndNotStored)
{
    TicketWindow desk;
    const std::string path = desk.Work().File("tickets.csv");
    TestSupport::WriteFile(path,
                           "Customer,Created,Technician,Subject\nAnn Lee,03/14/2024,Dana,Printer\n"
                           "Bob Roe,13/45/2024,Dana,Screen\n,03/18/2024,Dana,Mouse\nCy Poe,03/15/2024," +
                               std::string(121, 't') +
                               ",Keyboard\nEd Yu,03/17/2024\nDi Fox,03/16/2024,Dana,\"Two\nlines\"\n");
    const std::string tooLong = "Technician \"" + std::string(40, 't') +
        "...\" is too long: 121 bytes, the field holds 120";
    const QStringList refused = {"3 | Assigned date: 13/45/2024 is not a date in month/day/year",
                                 "4 | The row names no customer.", "5 | " + QString::fromStdString(tooLong),
                                 "6 | The row has 2 fields; the header has 4."};
    const std::string report = desk.Work().File("refused.csv");
    ASSERT_TRUE(ImportThrough(desk, path, [&](TImportDialog& dialog) {
        Click(dialog, "PreviewButton");
        EXPECT_TRUE(Text(dialog, "PreviewSummaryLabel").endsWith("Rows that cannot be taken: 4."));
        EXPECT_EQ(Rows(Control<QTableWidget>(dialog, "RefusedTable")), refused);
        // Back on the mapping, the long column left out takes its row.
        Click(dialog, "BackButton");
        EXPECT_EQ(Page(dialog), "MappingPage");
        Choose(dialog, "FieldComboBox2", "(ignore)");
        Click(dialog, "PreviewButton");
        EXPECT_EQ(Control<QTableWidget>(dialog, "RefusedTable")->rowCount(), 3);
        Click(dialog, "BackButton");
        Choose(dialog, "FieldComboBox2", "Technician");
        Click(dialog, "PreviewButton");

        Click(dialog, "ImportButton");
        EXPECT_EQ(Text(dialog, "ReportSummaryLabel"),
                  "Rows taken: 2. Customers added: 2. Customers matched: 0. Tickets added: 2. Rows refused: 4.");
        EXPECT_EQ(Rows(Control<QTableWidget>(dialog, "ReportRefusedTable")), refused);
        desk.fake.QueueFile(QString::fromStdString(report));
        Click(dialog, "SaveReportButton");
    }));
    EXPECT_TRUE(desk.fake.errors.isEmpty()) << desk.fake.errors.join("\n").toStdString();
    struct stat info {};
    ASSERT_EQ(stat(report.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(TestSupport::ReadFile(report),
              "\xEF\xBB\xBFLine,Reason\r\n,Rows taken: 2. Customers added: 2. Customers matched: 0. Tickets "
              "added: 2. Rows refused: 4.\r\n3,Assigned date: 13/45/2024 is not a date in "
              "month/day/year\r\n4,The row names no customer.\r\n5,\"Technician \"\"" +
                  std::string(40, 't') + "...\"\" is too long: 121 bytes, the field " +
                  "holds 120\"\r\n6,The row has 2 fields; the header has 4.\r\n");
    const std::vector<TicketRecord> tickets = StoredTickets(desk);
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].Customer.Name + "; " + tickets[1].Customer.Name + ": " + tickets[1].Problem.Description,
              "Ann Lee; Di Fox: Two\nlines");
}

TEST(Import, ACancelledImportOrABrokenFileStoresNothing)
{
    TicketWindow desk;
    TicketRecord known = TypedTicket();
    known.Contacts = {{{"home", "555-0100"}}, "known@example.com"};
    known.Job.Device = {0, "Laptop", "T480", "SN-1"};
    ASSERT_TRUE(DBFrameWork::TicketStore().Save(*desk.Connection(), known, true));
    const auto counts = [&desk] {
        std::vector<int> rows;
        for (const char* table : {"Customer", "Problem", "CustomerContact", "Job", "Device"})
            rows.push_back(desk.CountRows(table));
        return rows;
    };
    const std::vector<int> before = counts();
    ASSERT_EQ(before, (std::vector<int>{1, 1, 2, 1, 1}));
    const std::string path = desk.Work().File("jobs.csv");
    TestSupport::WriteFile(path,
                           "Name,Phone,Date,Device,Model,Serial,Problem\n"
                           "Ann Lee,555-0111,03/14/2024,Phone,Pixel 7,IMEI-1,Cracked screen\n"
                           "Bob Roe,555-0122,03/15/2024,Tablet,iPad,IMEI-2,Will not charge\n");
    ASSERT_TRUE(ImportThrough(desk, path, [&](TImportDialog& dialog) {
        Click(dialog, "PreviewButton");
        CancelNextProgress(dialog);
        Click(dialog, "ImportButton");
        EXPECT_EQ(desk.fake.messages, QStringList{"The import was cancelled: nothing was stored."});
        EXPECT_EQ(Page(dialog), "PreviewPage");
        EXPECT_EQ(counts(), before);
        // Import again, not cancelled: the cancel was no failure of the rows.
        Click(dialog, "ImportButton");
        EXPECT_EQ(Page(dialog), "ReportPage");
    }));
    EXPECT_EQ(counts(), (std::vector<int>{3, 3, 4, 3, 3}));

    // A quote left open past the first records: said with its line, nothing read.
    std::string text = "Name,Date,Problem\n";
    for (int row = 0; row < 6; ++row)
        text += "Cy Poe,03/14/2024,Screen\n";
    TestSupport::WriteFile(path, text + "Di Fox,03/16/2024,\"Never closed\n");
    ASSERT_TRUE(ImportThrough(desk, path, [&](TImportDialog& dialog) {
        Click(dialog, "PreviewButton");
        EXPECT_EQ(Page(dialog), "MappingPage");
        EXPECT_EQ(desk.fake.errors, QStringList{"Line 8: A quote opened in the record starting here is never closed."});
    }));
    EXPECT_EQ(counts(), (std::vector<int>{3, 3, 4, 3, 3}));
}

TEST(Import, ThisProgramsExportComesBackWhole)
{
    TestSupport::TempDir outside;
    // As a .zip: the data layer's round trip reads the folder.
    const std::string exported = outside.File("Export.zip");
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    TicketRecord original = TypedTicket();
    original.Contacts = {{{"mobile", "555-867-5309"}, {"work", "555-111-2222"}}, "john@example.com"};
    original.Job = {"Waiting for parts",
                    {2005, 1, 3},
                    {0, "Laptop", "ThinkPad T480", "PF-1234"},
                    "charger",
                    "Scratch on the lid",
                    true,
                    false};
    original.SystemInfo.Report = "<html><body>RAM: 8 GB</body></html>";
    original.Files.resize(1);
    original.Files[0].Name = "screen.png";
    original.Files[0].MediaType = "image/png";
    original.Files[0].Content = std::make_shared<const std::string>(png.toStdString());
    {
        TicketWindow desk;
        ASSERT_TRUE(DBFrameWork::TicketStore().Save(*desk.Connection(), original, true));
        desk.fake.QueueFile(QString::fromStdString(exported));
        desk.Find<QAction>("ExportAllFileMenu")->trigger();
        ASSERT_TRUE(desk.fake.errors.isEmpty()) << desk.fake.errors.join("\n").toStdString();
    }

    TicketWindow empty;
    ASSERT_TRUE(ImportThrough(empty, exported, [](TImportDialog& dialog) {
        EXPECT_EQ(Page(dialog), "PreviewPage");
        EXPECT_FALSE(Control<QPushButton>(dialog, "BackButton")->isVisible());
        EXPECT_EQ(Text(dialog, "PreviewSummaryLabel"),
                  "New customers: 1. Customers matching stored ones: 0. Tickets "
                  "to add: 1. Rows that cannot be taken: 0.");
        Click(dialog, "ImportButton");
        EXPECT_EQ(Page(dialog), "ReportPage");
    }));
    EXPECT_TRUE(empty.fake.errors.isEmpty()) << empty.fake.errors.join("\n").toStdString();
    const std::vector<TicketRecord> tickets = StoredTickets(empty);
    ASSERT_EQ(tickets.size(), 1u);
    const int32_t id = tickets[0].Problem.ProblemID;
    EXPECT_EQ(Filled(tickets[0]), Filled(original));
    EXPECT_EQ(empty.StoredReport(id), original.SystemInfo.Report);

    std::vector<DBFrameWork::TicketFileRecord> files;
    ASSERT_TRUE(DBFrameWork::LoadFiles(*empty.Connection(), id, files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].Name + " " + files[0].MediaType, "screen.png image/png");
    std::string bytes;
    ASSERT_TRUE(DBFrameWork::ReadFileContent(*empty.Connection(), id, files[0].FileID, bytes));
    EXPECT_EQ(bytes, png.toStdString());
    // The thumbnail the Files page shows is made again, as for a file added there.
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(reinterpret_cast<const uchar*>(files[0].Thumbnail.data()),
                                       static_cast<int>(files[0].Thumbnail.size()), "JPEG"));
    EXPECT_EQ(thumbnail.width(), 256);
}
