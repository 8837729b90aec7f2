// The import of a large CSV file, for the kill test:
//   kill_import_driver <folder> seed   lays out <folder>/kill.fdb, stores a few
//                                      tickets and writes <folder>/import.csv
//   kill_import_driver <folder>        imports import.csv into kill.fdb
// The import prints "importing" once it has begun, "rows N" as it goes,
// "committed" once its transaction is, and "imported" when it is done.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dbframework/DBFrameWork_CsvSource.h"
#include "dbframework/DBFrameWork_DBConnection.h"
#include "dbframework/DBFrameWork_ImportFields.h"
#include "dbframework/DBFrameWork_ImportRows.h"
#include "dbframework/DBFrameWork_ImportStore.h"
#include "dbframework/DBFrameWork_Schema.h"
#include "dbframework/DBFrameWork_TicketStore.h"
#include "ibpp/ibpp.h"

using namespace DBFrameWork;

namespace {

constexpr int Tickets = 20000;
constexpr int Customers = 8000;
constexpr int SeedTickets = 3;

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Every ticket has its device; every customer a phone and an e-mail address,
// none of them a seeded customer's, so that nothing of the file matches.
bool WriteCsv(const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    file << "\xEF\xBB\xBFName;Street;City;State;Zip;Phone;E-mail;Created;Technician;Status;Hours;Subject;Solution;"
            "Device;Model;Serial\r\n";
    for (int ticket = 0; ticket < Tickets; ++ticket) {
        const int customer = ticket % Customers;
        file << "Kunde M\xC3\xBCller " << customer << ";" << customer << " Main Street;Springfield;IL;627"
             << customer % 100 << ";0170 " << 1000000 + customer << ";k" << customer << "@example.com;"
             << 1 + ticket % 12 << "/" << 1 + ticket % 28 << "/20" << 10 + ticket % 15 << ";Tech " << ticket % 7
             << ";Open;" << ticket % 9 << ";\"Laptop will not boot; fan loud\r\nsince the update " << ticket
             << "\";Replaced the fan;Laptop;Vendor Model " << ticket % 50 << ";SN" << 1000000 + ticket << "\r\n";
    }
    file.close();
    return !file.fail();
}

bool Seed(const std::string& folder)
{
    DBConnection connection(folder + "/kill.fdb");
    std::string failed;
    if (!connection.Create() || !connection.Connect() || LayOutSchema(connection, failed) != SchemaOutcome::Completed) {
        Say("the data file could not be made: " + failed);
        return false;
    }
    TicketStore store("seed");
    for (int n = 1; n <= SeedTickets; ++n) {
        TicketRecord ticket;
        ticket.Customer = {0, "Seeded " + std::to_string(n), "1 Elm St", "Ogdenville", "IL", "62702"};
        ticket.Contacts = {{{"home", "0221 55500" + std::to_string(n)}}, "seed" + std::to_string(n) + "@example.org"};
        ticket.Problem.Technician = "Ann";
        ticket.Problem.Assigned = {2024, 5, n};
        ticket.Problem.Description = "Seeded ticket";
        ticket.Job.State = "Checked in";
        ticket.Job.Device = {0, "Desktop", "Tower " + std::to_string(n), "SEED" + std::to_string(n)};
        if (!store.Save(connection, ticket, true)) {
            Say("seeded ticket " + std::to_string(n) + " was not saved");
            return false;
        }
    }
    connection.Disconnect();
    if (!WriteCsv(folder + "/import.csv")) {
        Say("import.csv could not be written");
        return false;
    }
    // What the whole import adds, table by table, for the script to check.
    Say("adds Customer " + std::to_string(Customers) + " Problem " + std::to_string(Tickets) + " SystemInfo " +
        std::to_string(Tickets) + " CustomerContact " + std::to_string(2 * Customers) + " Job " +
        std::to_string(Tickets) + " Device " + std::to_string(Tickets));
    return true;
}

bool ReadRows(const std::string& path, std::vector<ImportRow>& rows)
{
    CsvSource source;
    if (!source.Open(path)) {
        Say(source.Error().Reason);
        return false;
    }
    ImportMapping mapping;
    mapping.Columns = GuessImportFields(source.Header(), {}, {});
    CsvRecord record;
    while (source.Next(record)) {
        ImportRow row;
        ImportRefusal refusal;
        if (!ReadImportRow(record, source.Header().size(), mapping, row, refusal)) {
            Say("line " + std::to_string(refusal.Line) + " refused: " + refusal.Reason);
            return false;
        }
        rows.push_back(std::move(row));
    }
    if (source.Failed())
        Say(source.Error().Reason);
    return !source.Failed() && rows.size() == static_cast<size_t>(Tickets);
}

bool Import(const std::string& folder)
{
    std::vector<ImportRow> rows;
    if (!ReadRows(folder + "/import.csv", rows))
        return false;
    DBConnection connection(folder + "/kill.fdb");
    if (!connection.Connect()) {
        Say("the data file could not be opened");
        return false;
    }
    ImportPreview preview;
    if (PreviewImport(connection, rows, {}, preview) != ImportOutcome::Done || !preview.Refused.empty() ||
        preview.MatchedCustomers != 0) {
        Say("the preview failed or matched stored customers");
        return false;
    }
    bool begun = false;
    const ImportProgress progress = [&begun](size_t done, size_t total) {
        if (!begun)
            Say("importing");
        begun = true;
        Say(done < total ? "rows " + std::to_string(done) : "committed");
        return true;
    };
    ImportReport report;
    if (RunImport(connection, rows, preview, progress, report) != ImportOutcome::Done) {
        Say("the import failed");
        return false;
    }
    Say("imported " + std::to_string(report.CustomersAdded) + " customers, " + std::to_string(report.TicketsAdded) +
        " tickets");
    connection.Disconnect();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc > 2 && std::string(argv[2]) != "seed")) {
        std::fprintf(stderr, "usage: %s <folder> [seed]\n", argv[0]);
        return 2;
    }
    const bool done = argc > 2 ? Seed(argv[1]) : Import(argv[1]);
    IBPP::Shutdown();
    return done ? 0 : 1;
}
