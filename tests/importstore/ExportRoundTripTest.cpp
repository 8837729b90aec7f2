// Export All taken back in: an export imported into an empty data file gives
// back the same customers and tickets, field by field, with their contacts,
// jobs, shared devices, history, reports and files; an export read again
// matches every customer; a .zip is unpacked safely; a broken export is
// refused with its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

#include "dbframework/DBFrameWork_ExportAll.h"
#include "dbframework/DBFrameWork_ExportSource.h"
#include "dbframework/DBFrameWork_ExportUnpack.h"
#include "dbframework/DBFrameWork_FileStore.h"
#include "dbframework/DBFrameWork_ImportStore.h"
#include "dbframework/DBFrameWork_Problem.h"
#include "dbframework/DBFrameWork_ReadTransaction.h"
#include "dbframework/DBFrameWork_Schema.h"
#include "dbframework/DBFrameWork_StatementValues.h"
#include "dbframework/DBFrameWork_TicketStore.h"
#include "tests/support/datafiles/TestSupport.h"

using namespace DBFrameWork;

namespace {

std::unique_ptr<DBConnection> NewDataFile(const std::string& path)
{
    auto connection = std::make_unique<DBConnection>(path);
    EXPECT_TRUE(connection->Create() && connection->Connect());
    std::string failed;
    EXPECT_EQ(LayOutSchema(*connection, failed), SchemaOutcome::Completed) << failed;
    return connection;
}

TicketFileRecord NewFile(const std::string& name, const std::string& mediaType, const std::string& bytes)
{
    TicketFileRecord file;
    file.Name = name;
    file.MediaType = mediaType;
    file.Thumbnail = mediaType.rfind("image/", 0) == 0 ? "thumbnail of " + name : "";
    file.Content = std::make_shared<const std::string>(bytes);
    return file;
}

// The first column of every row the query gives.
StringList Column(DBConnection& connection, const std::string& sql)
{
    StringList values;
    EXPECT_TRUE(RunRead(connection, "Uncaught Exception in the test", [&](IBPP::Statement& statement) {
        statement->Prepare(sql);
        statement->Execute();
        while (statement->Fetch())
            values.push_back(TextOrEmpty(statement, 1));
    }));
    return values;
}

// Every stored ticket, oldest key first, as the ticket store reads it.
std::vector<TicketRecord> StoredTickets(DBConnection& connection)
{
    std::vector<TicketRecord> tickets;
    for (const std::string& key :
         Column(connection, "SELECT CAST(ProblemID AS VARCHAR(12)) FROM Problem ORDER BY ProblemID")) {
        Problem problem(&connection);
        EXPECT_TRUE(problem.Select({key}));
        TicketRecord ticket;
        TicketStore store;
        EXPECT_EQ(store.Load(connection, problem.GetValues(), ticket), TicketLoad::Loaded);
        tickets.push_back(ticket);
    }
    return tickets;
}

void ExpectSameTicket(DBConnection& importedFile, const TicketRecord& imported, DBConnection& originalFile,
                      const TicketRecord& original)
{
    SCOPED_TRACE("ticket " + std::to_string(original.Problem.ProblemID));
    EXPECT_EQ(ValuesOf(imported.Customer)[0].empty(), false);
    const auto withoutKey = [](StringList values) {
        values.erase(values.begin());
        return values;
    };
    EXPECT_EQ(withoutKey(ValuesOf(imported.Customer)), withoutKey(ValuesOf(original.Customer)));
    StringList problem = ValuesOf(imported.Problem), expected = ValuesOf(original.Problem);
    // The keys are drawn anew: the problem's own and its customer's (last).
    problem.front() = expected.front() = problem.back() = expected.back() = "";
    EXPECT_EQ(problem, expected);
    EXPECT_EQ(imported.SystemInfo.OperatingSystem, original.SystemInfo.OperatingSystem);
    EXPECT_EQ(imported.SystemInfo.Report, original.SystemInfo.Report);
    EXPECT_TRUE(imported.Contacts == original.Contacts);
    const JobRecord &job = imported.Job, &was = original.Job;
    EXPECT_EQ(job.State, was.State);
    EXPECT_EQ(ValueTextOf(job.PromisedBy), ValueTextOf(was.PromisedBy));
    EXPECT_EQ(job.Device.Kind, was.Device.Kind);
    EXPECT_EQ(job.Device.MakeModel, was.Device.MakeModel);
    EXPECT_EQ(job.Device.Serial, was.Device.Serial);
    EXPECT_EQ(job.Device.IsEmpty(), job.Device.DeviceID == 0);
    EXPECT_EQ(job.Accessories, was.Accessories);
    EXPECT_EQ(job.Condition, was.Condition);
    EXPECT_EQ(job.TermsAgreed, was.TermsAgreed);
    ASSERT_EQ(imported.History.size(), original.History.size());
    for (size_t at = 0; at < original.History.size(); ++at) {
        EXPECT_EQ(imported.History[at].Time, original.History[at].Time);
        EXPECT_EQ(imported.History[at].User, original.History[at].User);
        EXPECT_EQ(imported.History[at].Kind, original.History[at].Kind);
        EXPECT_EQ(imported.History[at].Detail, original.History[at].Detail);
    }
    ASSERT_EQ(imported.Files.size(), original.Files.size());
    for (size_t at = 0; at < original.Files.size(); ++at) {
        const TicketFileRecord &file = imported.Files[at], &source = original.Files[at];
        EXPECT_EQ(file.Name, source.Name);
        EXPECT_EQ(file.MediaType, source.MediaType);
        EXPECT_EQ(file.Size, source.Size);
        EXPECT_EQ(file.Added, source.Added);
        EXPECT_EQ(file.User, source.User);
        // Thumbnails are made again on the way in, not exported.
        EXPECT_EQ(file.Thumbnail, source.Thumbnail.empty() ? "" : "remade " + source.MediaType);
        std::string bytes, sourceBytes;
        EXPECT_TRUE(ReadFileContent(importedFile, imported.Problem.ProblemID, file.FileID, bytes));
        EXPECT_TRUE(ReadFileContent(originalFile, original.Problem.ProblemID, source.FileID, sourceBytes));
        EXPECT_EQ(bytes, sourceBytes);
    }
}

class ExportRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = NewDataFile(dir.File("Original.fdb"));
        TicketRecord first;
        first.Customer = {0, "=Zoë \"Z\" Müller ", "1 Elm Street\r\nSuite 4", "Zürich", "ZH", "8001"};
        first.Contacts.Phones = {{"mobile", "+41 79 123 45 67"}, {"work", "044 555 12 34"}, {"home", "'12"}};
        first.Contacts.Email = "zoë@example.ch";
        first.Problem.Technician = "Renée";
        first.Problem.Assigned = {2024, 3, 5};
        first.Problem.BillableHours = 2;
        first.Problem.ActualHours = 3;
        first.Problem.Description = "Screen flickers, then \"goes black\",\r\nsecond line; 日本語";
        first.Problem.Resolution = "-replaced the cable";
        first.Problem.Comment = "'quoted' already";
        first.SystemInfo.OperatingSystem = " Windows 11";
        first.SystemInfo.Report = "<html><body>report \xC3\xA9</body></html>\n";
        first.Job = {"Waiting",
                     {2024, 3, 9},
                     {0, "laptop", "ThinkPad T14", "SN-1"},
                     "charger, bag",
                     "Scratch on the lid\r\nno box",
                     true,
                     false};
        first.Files.push_back(NewFile("photo.jpg", "image/jpeg", std::string("\xFF\xD8\0jpeg\r\n", 9)));
        first.Files.push_back(NewFile("notes: a\\b?.txt", "text/plain", "line one\r\n"));
        Save(first, true);
        // The same device comes back; the first ticket's state moves on.
        TicketRecord again = first;
        again.Problem = ProblemRecord();
        again.Problem.Technician = "Al";
        again.Problem.Assigned = {2024, 5, 1};
        again.Problem.Completed = {2024, 5, 2};
        again.SystemInfo = SystemInfoRecord();
        again.Job.State = "Done";
        again.Job.TermsAgreed = false;
        again.Files.clear();
        again.History.clear();
        Save(again, true);
        first.Job.State = "In repair";
        Save(first, false);
        TicketRecord plain;
        plain.Customer = {0, "Bob Meyer", "", "", "", ""};
        plain.Problem.Technician = "Al";
        plain.Problem.Assigned = {2023, 12, 31};
        plain.Problem.Description = "Slow";
        Save(plain, true);
        // A customer without a ticket, as an address book brings them in.
        ImportRow alone;
        alone.Line = 2;
        alone.Customer = {0, "Cleo Park", "5 Oak", "Salem", "OR", "97301"};
        alone.Contacts = {{{"home", "503 555 0100"}}, "cleo@park.example"};
        ImportPreview preview;
        ImportReport report;
        ASSERT_EQ(PreviewImport(*original, {alone}, nullptr, preview), ImportOutcome::Done);
        ASSERT_EQ(RunImport(*original, {alone}, preview, nullptr, report), ImportOutcome::Done);
        tickets = StoredTickets(*original);
        ASSERT_EQ(tickets.size(), 3u);
        ASSERT_EQ(tickets[0].History.size(), 2u);

        ExportResult result;
        ASSERT_TRUE(ExportAll(*original, {dir.File("export"), {"Waiting", "In repair", "Done"}}, nullptr, result))
            << result.Reason;
    }

    void Save(TicketRecord& ticket, bool isNew)
    {
        TicketStore store("desk1");
        ASSERT_TRUE(store.Save(*original, ticket, isNew));
    }

    ImportReport Import(DBConnection& connection, ImportPreview& preview)
    {
        std::vector<ImportRow> rows;
        std::string error;
        EXPECT_EQ(ProgramExportFolder(dir.File("export") + "/tickets.csv"), dir.File("export"));
        EXPECT_TRUE(ReadProgramExport(dir.File("export"), rows, error)) << error;
        EXPECT_EQ(PreviewImport(connection, rows, nullptr, preview), ImportOutcome::Done);
        ImportReport report;
        const ThumbnailMaker remade = [](const std::string& type, const std::string& bytes) {
            return type.rfind("image/", 0) == 0 && !bytes.empty() ? "remade " + type : std::string();
        };
        EXPECT_EQ(RunImport(connection, rows, preview, nullptr, report, remade), ImportOutcome::Done);
        return report;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<DBConnection> original;
    std::vector<TicketRecord> tickets;
};

}  // namespace

TEST_F(ExportRoundTrip, AnEmptyDataFileGetsBackTheSameTicketsAndCustomers)
{
    auto copy = NewDataFile(dir.File("Copy.fdb"));
    ImportPreview preview;
    const ImportReport report = Import(*copy, preview);
    EXPECT_TRUE(report.Refused.empty()) << report.Refused.front().Reason;
    EXPECT_EQ(report.TicketsAdded, 3);
    EXPECT_EQ(report.CustomersAdded, 3);
    EXPECT_EQ(report.RowsTaken, 4);

    const std::vector<TicketRecord> imported = StoredTickets(*copy);
    ASSERT_EQ(imported.size(), tickets.size());
    for (size_t at = 0; at < tickets.size(); ++at)
        ExpectSameTicket(*copy, imported[at], *original, tickets[at]);
    // One device across the customer's two tickets, as it was stored.
    EXPECT_EQ(imported[0].Job.Device.DeviceID, imported[1].Job.Device.DeviceID);
    EXPECT_EQ(imported[0].Customer.CustomerID, imported[1].Customer.CustomerID);

    EXPECT_EQ(Column(*copy, "SELECT Name FROM Customer ORDER BY CustomerID"),
              Column(*original, "SELECT Name FROM Customer ORDER BY CustomerID"));
    const std::string contacts = "SELECT Kind || ':' || Contact || ':' || COALESCE(Digits, '') FROM CustomerContact "
                                 "ORDER BY ContactID";
    EXPECT_EQ(Column(*copy, contacts), Column(*original, contacts));

    // The same export again: every customer is a stored one now.
    ImportPreview again;
    const ImportReport second = Import(*copy, again);
    EXPECT_EQ(again.NewCustomers, 0);
    EXPECT_EQ(again.MatchedCustomers, 3);
    EXPECT_EQ(second.CustomersAdded, 0);
    EXPECT_EQ(second.TicketsAdded, 3);
}

TEST_F(ExportRoundTrip, ABrokenExportIsRefusedWithItsPlace)
{
    const std::string folder = dir.File("export");
    std::vector<ImportRow> rows;
    std::string error;
    EXPECT_EQ(ProgramExportFolder(folder + "/README.txt"), folder);
    EXPECT_EQ(ProgramExportFolder(folder), folder);
    EXPECT_EQ(ProgramExportFolder(folder + "/files"), "");

    // A ticket naming a customer the export does not hold (the lines count
    // the line breaks inside quoted fields).
    std::filesystem::remove(folder + "/history.csv");
    {
        std::ofstream tickets(folder + "/tickets.csv", std::ios::app | std::ios::binary);
        tickets << "99,77,Al,2024-01-01,,,,,,,,,,,,,,\r\n";
    }
    EXPECT_FALSE(ReadProgramExport(folder, rows, error));
    EXPECT_EQ(error, "tickets.csv line 8: the customer 77 is not in customers.csv.");
    EXPECT_TRUE(rows.empty());

    // Another program's CSV of the same name is no export of this one.
    {
        std::ofstream customers(folder + "/customers.csv", std::ios::trunc | std::ios::binary);
        customers << "Name,Phone\r\nAnn,555\r\n";
    }
    EXPECT_EQ(ProgramExportFolder(folder + "/tickets.csv"), "");
}

TEST_F(ExportRoundTrip, AZipExportIsUnpackedPrivatelyAndNothingLandsOutsideIt)
{
    ExportResult result;
    ASSERT_TRUE(ExportAll(*original, {dir.File("export.zip"), {}}, nullptr, result)) << result.Reason;
    const std::string unpacked = dir.File("unpacked");
    ASSERT_EQ(mkdir(unpacked.c_str(), 0700), 0);
    std::string error;
    ASSERT_TRUE(UnpackExport(dir.File("export.zip"), unpacked, error)) << error;
    ASSERT_EQ(ProgramExportFolder(unpacked + "/tickets.csv"), unpacked);
    std::vector<ImportRow> rows;
    ASSERT_TRUE(ReadProgramExport(unpacked, rows, error)) << error;
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].Files.size(), 2u);
    struct stat info {};
    ASSERT_EQ(stat(rows[0].Files[0].Source.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 9);
    ASSERT_EQ(stat((unpacked + "/files").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // An archive whose entry climbs out of the folder is refused before it is written.
    int code = 0;
    zip_t* evil = zip_open(dir.File("evil.zip").c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    ASSERT_NE(evil, nullptr);
    static const char bytes[] = "Name\r\n";
    ASSERT_GE(zip_file_add(evil, "../escaped.csv", zip_source_buffer(evil, bytes, sizeof bytes - 1, 0), 0), 0);
    ASSERT_EQ(zip_close(evil), 0);
    const std::string target = dir.File("target");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    EXPECT_FALSE(UnpackExport(dir.File("evil.zip"), target, error));
    EXPECT_NE(error.find("\"../escaped.csv\", which would lie outside the export"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.File("escaped.csv")));
}
