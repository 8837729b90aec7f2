// Customers and tickets brought in from another program's file, as typed
// rows: first a preview of what an import would do (nothing is written), then
// the import itself in one transaction, all of it or none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dbframework/DBFrameWork_TicketRecord.h"

namespace DBFrameWork {

class DBConnection;

// A line of a job's history brought in with its ticket.
struct ImportEvent {
    // "yyyy-mm-dd hh:mm:ss".
    std::string Time;
    std::string User;
    std::string Kind;
    std::string Detail;
};

// A file of a ticket brought in: its bytes are read from Source only while
// the import stores it, one file at a time.
struct ImportFile {
    std::string Name;
    std::string MediaType;
    int64_t Size = 0;
    // "yyyy-mm-dd hh:mm:ss"; "" stores the engine's time.
    std::string Added;
    std::string User;
    std::string Source;
};

// One row of the file, its fields already read and checked.
struct ImportRow {
    // The file the row stands in, for an import of several files; "" for one file.
    std::string File;
    // Where the row begins in the file, counted from 1.
    size_t Line = 0;
    CustomerRecord Customer;
    ContactsRecord Contacts;
    // A file of customers alone stores no ticket.
    bool HasTicket = false;
    ProblemRecord Problem;
    std::string OperatingSystem;
    JobRecord Job;
    // Tickets of one customer whose rows name the same device key share one
    // device; "" gives the ticket a device of its own.
    std::string DeviceKey;
    // Where the bytes of the ticket's imported system-information report are
    // read from while the import stores it; "" for none.
    std::string ReportSource;
    std::vector<ImportEvent> History;
    std::vector<ImportFile> Files;
};

struct ImportRefusal {
    // As ImportRow::File.
    std::string File;
    size_t Line = 0;
    std::string Reason;
};

// The customer rows of the file that are one customer share its key.
std::string ImportCustomerKey(const CustomerRecord& customer);

struct ImportPreview {
    int NewCustomers = 0;
    int MatchedCustomers = 0;
    int Tickets = 0;
    std::vector<ImportRefusal> Refused;
    // The stored customer that each matched customer of the file is, by its
    // key. Rows of the file are one new customer only when their five fields
    // are the same: two people may share a number.
    std::map<std::string, int32_t> Matches;
};

struct ImportReport {
    int RowsTaken = 0;
    int CustomersAdded = 0;
    int CustomersMatched = 0;
    int TicketsAdded = 0;
    std::vector<ImportRefusal> Refused;
};

// Rows done so far of all; false asks to stop.
using ImportProgress = std::function<bool(size_t done, size_t total)>;

enum class ImportOutcome { Done, Cancelled, Failed };

// The thumbnail stored beside a file (see TicketFileRecord::Thumbnail) made
// from its media type and bytes; "" for none.
using ThumbnailMaker = std::function<std::string(const std::string& mediaType, const std::string& bytes)>;

// A customer of the file matches the stored one that a save of its five
// fields would take (as MatchStoredCustomer finds it), else the one with the
// same phone number (its digits) or e-mail address (letter case aside).
ImportOutcome PreviewImport(DBConnection& connection, const std::vector<ImportRow>& rows,
                            const ImportProgress& progress, ImportPreview& preview);

// Stores the rows that the preview did not refuse, in one transaction of its
// own: new customers with their contacts, and each ticket with its system
// information and job (its device with it). Matched customers keep their
// stored fields and contacts. A cancel or a failure stores nothing; the
// failure's reason goes to the debug output.
// A ticket's files are read from their sources as they are stored, and given
// their thumbnails by `thumbnails` when there is one; a file that cannot be
// read fails the import.
ImportOutcome RunImport(DBConnection& connection, const std::vector<ImportRow>& rows, const ImportPreview& preview,
                        const ImportProgress& progress, ImportReport& report,
                        const ThumbnailMaker& thumbnails = nullptr);

}  // namespace DBFrameWork
