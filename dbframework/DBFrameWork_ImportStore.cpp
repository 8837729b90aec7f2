#include "dbframework/DBFrameWork_ImportStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <utility>

#include "dbframework/DBFrameWork_BlobText.h"
#include "dbframework/DBFrameWork_Columns.h"
#include "dbframework/DBFrameWork_ContactRows.h"
#include "dbframework/DBFrameWork_DBConnection.h"
#include "dbframework/DBFrameWork_FileStore.h"
#include "dbframework/DBFrameWork_PhoneNumber.h"
#include "dbframework/DBFrameWork_Platform.h"
#include "dbframework/DBFrameWork_ReadTransaction.h"
#include "dbframework/DBFrameWork_StatementValues.h"
#include "dbframework/DBFrameWork_Transaction.h"
#include "dbframework/DBFrameWork_TransactionGuard.h"

namespace DBFrameWork {
namespace {

// Progress is told this often, and asked whether to go on.
constexpr size_t ProgressEvery = 250;
// A system-information report is read into memory whole, once.
constexpr int64_t MaxReportBytes = 256LL * 1024 * 1024;
// Shorter runs of digits are extensions or house numbers, not numbers to match by.
constexpr size_t MatchedPhoneDigits = 7;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Limit {
    const ColumnDefinition& Column;
    const std::string& Value;
};

// The limits a ticket's files are held to when they are added in the window.
std::string FilesProblem(const std::vector<ImportFile>& files)
{
    int64_t total = 0;
    for (const ImportFile& file : files) {
        if (file.Size > MaxFileBytes)
            return "The file \"" + file.Name + "\" is " + std::to_string(file.Size) +
                " bytes long; a file may be at most " + std::to_string(MaxFileBytes) + ".";
        total += file.Size;
    }
    if (total > MaxTicketFileBytes)
        return "The ticket's files are " + std::to_string(total) + " bytes long together; at most " +
            std::to_string(MaxTicketFileBytes) + " are kept with a ticket.";
    return std::string();
}

// Why the row cannot be stored as it is; empty when it can. A text is never cut.
std::string RowProblem(const ImportRow& row)
{
    if (row.Customer.Name.empty())
        return "The row names no customer.";
    using namespace std;
    const TableDefinition& customer = CustomerTable();
    const TableDefinition& problem = ProblemTable();
    const TableDefinition& job = JobTable();
    const TableDefinition& device = DeviceTable();
    const TableDefinition& contact = ContactTable();
    vector<Limit> limits = {
        {customer.Columns[CustomerColumn::Name], row.Customer.Name},
        {customer.Columns[CustomerColumn::Address], row.Customer.Address},
        {customer.Columns[CustomerColumn::City], row.Customer.City},
        {customer.Columns[CustomerColumn::State], row.Customer.State},
        {customer.Columns[CustomerColumn::Zip], row.Customer.Zip},
        {contact.Columns[ContactColumn::Contact], row.Contacts.Email},
    };
    for (const PhoneRecord& phone : row.Contacts.Phones)
        limits.push_back({contact.Columns[ContactColumn::Contact], phone.Number});
    if (row.HasTicket) {
        limits.push_back({problem.Columns[ProblemColumn::Technician], row.Problem.Technician});
        limits.push_back({SystemInfoTable().Columns[SystemInfoColumn::OperatingSystem], row.OperatingSystem});
        limits.push_back({job.Columns[JobColumn::State], row.Job.State});
        limits.push_back({job.Columns[JobColumn::Accessories], row.Job.Accessories});
        limits.push_back({device.Columns[DeviceColumn::Kind], row.Job.Device.Kind});
        limits.push_back({device.Columns[DeviceColumn::MakeModel], row.Job.Device.MakeModel});
        limits.push_back({device.Columns[DeviceColumn::Serial], row.Job.Device.Serial});
        const TableDefinition& event = JobEventTable();
        for (const ImportEvent& line : row.History) {
            limits.push_back({event.Columns[JobEventColumn::UserName], line.User});
            limits.push_back({event.Columns[JobEventColumn::Kind], line.Kind});
            limits.push_back({event.Columns[JobEventColumn::Detail], line.Detail});
        }
        const TableDefinition& file = TicketFileTable();
        for (const ImportFile& attached : row.Files) {
            limits.push_back({file.Columns[TicketFileColumn::FileName], attached.Name});
            limits.push_back({file.Columns[TicketFileColumn::MediaType], attached.MediaType});
            limits.push_back({file.Columns[TicketFileColumn::UserName], attached.User});
        }
    }
    for (const Limit& limit : limits)
        if (limit.Value.size() > limit.Column.ByteLength) {
            const std::string name = *limit.Column.SpokenName ? limit.Column.SpokenName : limit.Column.Name;
            return "The " + Lower(name) + " is " + std::to_string(limit.Value.size()) + " bytes long; at most " +
                std::to_string(limit.Column.ByteLength) + " fit.";
        }
    return row.HasTicket ? FilesProblem(row.Files) : std::string();
}

// The match of Customer::SelectByAll, prepared once for every customer of the
// file. Its LIKE on COALESCE cannot use an index; the name's part before any
// wildcard is asked for as well, with the same answer, through the name's index.
class StoredCustomerMatch {
public:
    explicit StoredCustomerMatch(DBConnection& connection)
        : ByName(connection.GetStatement()), Scanning(connection.GetStatement())
    {
        const TableDefinition& table = CustomerTable();
        std::string conditions;
        for (size_t column = CustomerColumn::Name; column < CustomerColumn::Count; ++column)
            conditions += std::string(column > CustomerColumn::Name ? " AND " : "") + "COALESCE(" +
                table.Columns[column].Name + ", '') LIKE ?";
        ByName->Prepare("SELECT FIRST 1 CustomerID FROM Customer WHERE " + conditions + " AND Name STARTING WITH ?");
        Scanning->Prepare("SELECT FIRST 1 CustomerID FROM Customer WHERE " + conditions);
    }

    int32_t Find(const CustomerRecord& customer)
    {
        const std::string fixed = customer.Name.substr(0, customer.Name.find_first_of("%_"));
        IBPP::Statement& statement = fixed.empty() ? Scanning : ByName;
        const StringList values = ValuesOf(customer);
        const TableDefinition& table = CustomerTable();
        for (size_t column = CustomerColumn::Name; column < CustomerColumn::Count; ++column)
            statement->Set(static_cast<int>(column), MatchingPattern(values[column], table.Columns[column]));
        if (!fixed.empty())
            statement->Set(static_cast<int>(CustomerColumn::Count), fixed);
        statement->Execute();
        const int32_t found = statement->Fetch() ? NumberOrZero(statement, 1) : 0;
        statement->Close();
        return found;
    }

private:
    IBPP::Statement ByName;
    IBPP::Statement Scanning;
};

// Every stored number's digits and e-mail address with its customer, read once.
struct StoredContacts {
    std::map<std::string, int32_t> ByDigits;
    std::map<std::string, int32_t> ByEmail;
};

void ReadStoredContacts(DBConnection& connection, StoredContacts& contacts)
{
    IBPP::Statement statement = connection.GetStatement();
    statement->Prepare("SELECT CustomerID, Kind, Contact, Digits FROM CustomerContact ORDER BY ContactID");
    statement->Execute();
    while (statement->Fetch()) {
        const int32_t customerId = NumberOrZero(statement, 1);
        if (TextOrEmpty(statement, 2) == ContactKind::Email)
            contacts.ByEmail.emplace(Lower(TextOrEmpty(statement, 3)), customerId);
        else if (TextOrEmpty(statement, 4).size() >= MatchedPhoneDigits)
            contacts.ByDigits.emplace(TextOrEmpty(statement, 4), customerId);
    }
}

// The stored customer with one of these numbers or this address; 0 for none.
int32_t FoundByContact(const ContactsRecord& contacts, const StoredContacts& stored)
{
    for (const PhoneRecord& phone : contacts.Phones) {
        const std::string digits = PhoneDigits(phone.Number);
        const auto found = stored.ByDigits.find(digits);
        if (digits.size() >= MatchedPhoneDigits && found != stored.ByDigits.end())
            return found->second;
    }
    const auto found = stored.ByEmail.find(Lower(contacts.Email));
    return !contacts.Email.empty() && found != stored.ByEmail.end() ? found->second : 0;
}

bool TellProgress(const ImportProgress& progress, size_t done, size_t total)
{
    return !progress || (done % ProgressEvery != 0 && done != total) || progress(done, total);
}

void SetText(IBPP::Statement& statement, int param, const std::string& text)
{
    if (text.empty())
        statement->SetNull(param);
    else
        statement->Set(param, text);
}

void SetDate(IBPP::Statement& statement, int param, const CalendarDate& date)
{
    if (date.IsSet())
        statement->Set(param, IBPP::Timestamp(date.year, date.month, date.day));
    else
        statement->SetNull(param);
}

// "yyyy-mm-dd hh:mm[:ss]" as a timestamp; anything else is a fault of the
// rows' maker, which reads the times it hands in.
void SetTime(IBPP::Statement& statement, int param, const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) < 5)
        throw std::runtime_error("\"" + text + "\" is no time of day");
    statement->Set(param, IBPP::Timestamp(year, month, day, hour, minute, second));
}

// A file's bytes, read whole; a ticket's file is held to the window's limit.
std::string FileBytes(const std::string& path, int64_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        throw std::runtime_error("The file " + path + " could not be opened: " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("The file " + path + " could not be read");
    if (static_cast<int64_t>(bytes.size()) > limit)
        throw std::runtime_error("The file " + path + " is larger than the " + std::to_string(limit) +
                                 " bytes it may be");
    return bytes;
}

int32_t DrawKey(IBPP::Statement& statement, const char* generator)
{
    statement->Execute();
    const int32_t key = statement->Fetch() ? NumberOrZero(statement, 1) : 0;
    statement->Close();
    if (key <= 0)
        throw IBPP::Exception(std::string("The generator ") + generator + " gave no key");
    return key;
}

// The statements of an import, each prepared once.
class ImportStatements {
public:
    explicit ImportStatements(DBConnection& connection) : Connection(connection)
    {
        const auto prepare = [&](IBPP::Statement& statement, const std::string& sql) {
            statement = connection.GetStatement();
            statement->Prepare(sql);
        };
        prepare(CustomerKey, "SELECT GEN_ID(CustomerIDValue, 1) FROM RDB$DATABASE");
        prepare(ProblemKey, "SELECT GEN_ID(ProblemIDValue, 1) FROM RDB$DATABASE");
        prepare(DeviceKey, "SELECT GEN_ID(DeviceIDValue, 1) FROM RDB$DATABASE");
        prepare(Customer,
                "INSERT INTO Customer (CustomerID, Name, Address, City, State, Zip) VALUES (?, ?, ?, ?, ?, ?)");
        Contact = connection.GetStatement();
        PrepareContactInsert(Contact);
        prepare(Problem,
                "INSERT INTO Problem (ProblemID, Technician, Assigned, Completed, BillableHours, ActualHours, "
                "Description, Resolution, Comment, CustomerID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        prepare(SystemInfo, "INSERT INTO SystemInfo (ProblemID, OperatingSystem, Description) VALUES (?, ?, ?)");
        prepare(Device, "INSERT INTO Device (DeviceID, CustomerID, Kind, MakeModel, Serial) VALUES (?, ?, ?, ?, ?)");
        prepare(Job,
                "INSERT INTO Job (ProblemID, State, PromisedBy, DeviceID, Accessories, ArrivalCondition, "
                "TermsAgreed) VALUES (?, ?, ?, ?, ?, ?, ?)");
        prepare(Event,
                "INSERT INTO JobEvent (EventID, ProblemID, EventTime, UserName, Kind, Detail) "
                "VALUES (GEN_ID(JobEventIDValue, 1), ?, ?, ?, ?, ?)");
        prepare(File,
                "INSERT INTO TicketFile (FileID, ProblemID, FileName, MediaType, ByteSize, AddedAt, UserName, "
                "Content, Thumbnail) VALUES (GEN_ID(TicketFileIDValue, 1), ?, ?, ?, ?, "
                "COALESCE(?, CAST('NOW' AS TIMESTAMP)), ?, ?, ?)");
    }

    int32_t AddCustomer(const ImportRow& row)
    {
        const int32_t key = DrawKey(CustomerKey, "CustomerIDValue");
        Customer->Set(1, key);
        SetText(Customer, 2, row.Customer.Name);
        SetText(Customer, 3, row.Customer.Address);
        SetText(Customer, 4, row.Customer.City);
        SetText(Customer, 5, row.Customer.State);
        SetText(Customer, 6, row.Customer.Zip);
        Customer->Execute();
        // A phone of no kind is stored as the window's first kind.
        ContactsRecord contacts = row.Contacts;
        for (PhoneRecord& phone : contacts.Phones)
            if (phone.Kind.empty())
                phone.Kind = "mobile";
        InsertContacts(Contact, key, contacts);
        return key;
    }

    void AddTicket(const ImportRow& row, int32_t customerId, const ThumbnailMaker& thumbnails)
    {
        const int32_t key = DrawKey(ProblemKey, "ProblemIDValue");
        const ProblemRecord& problem = row.Problem;
        Problem->Set(1, key);
        SetText(Problem, 2, problem.Technician);
        SetDate(Problem, 3, problem.Assigned);
        SetDate(Problem, 4, problem.Completed);
        Problem->Set(5, problem.BillableHours);
        Problem->Set(6, problem.ActualHours);
        SetBlobParameter(Connection, Problem, 7, problem.Description);
        SetBlobParameter(Connection, Problem, 8, problem.Resolution);
        SetBlobParameter(Connection, Problem, 9, problem.Comment);
        Problem->Set(10, customerId);
        Problem->Execute();
        SystemInfo->Set(1, key);
        SetText(SystemInfo, 2, row.OperatingSystem);
        SetBlobParameter(Connection, SystemInfo, 3,
                         row.ReportSource.empty() ? std::string() : FileBytes(row.ReportSource, MaxReportBytes));
        SystemInfo->Execute();
        for (const ImportEvent& event : row.History)
            AddEvent(key, event);
        for (const ImportFile& file : row.Files)
            AddFile(key, file, thumbnails);
        if (!row.Job.IsEmpty())
            AddJob(key, row, customerId);
    }

private:
    void AddJob(int32_t key, const ImportRow& row, int32_t customerId)
    {
        const int32_t deviceId = row.Job.Device.IsEmpty() ? 0 : DeviceOf(row, customerId);
        Job->Set(1, key);
        SetText(Job, 2, row.Job.State);
        SetDate(Job, 3, row.Job.PromisedBy);
        if (deviceId > 0)
            Job->Set(4, deviceId);
        else
            Job->SetNull(4);
        SetText(Job, 5, row.Job.Accessories);
        SetBlobParameter(Connection, Job, 6, row.Job.Condition);
        if (row.Job.TermsAgreed)
            Job->Set(7, 1);
        else
            Job->SetNull(7);
        Job->Execute();
    }

    // A device key of the customer names one device for all its tickets.
    int32_t DeviceOf(const ImportRow& row, int32_t customerId)
    {
        const auto shared = Devices.find({customerId, row.DeviceKey});
        if (!row.DeviceKey.empty() && shared != Devices.end())
            return shared->second;
        const int32_t deviceId = DrawKey(DeviceKey, "DeviceIDValue");
        Device->Set(1, deviceId);
        Device->Set(2, customerId);
        SetText(Device, 3, row.Job.Device.Kind);
        SetText(Device, 4, row.Job.Device.MakeModel);
        SetText(Device, 5, row.Job.Device.Serial);
        Device->Execute();
        if (!row.DeviceKey.empty())
            Devices.emplace(std::make_pair(customerId, row.DeviceKey), deviceId);
        return deviceId;
    }

    void AddEvent(int32_t problemId, const ImportEvent& event)
    {
        Event->Set(1, problemId);
        SetTime(Event, 2, event.Time);
        SetText(Event, 3, event.User);
        SetText(Event, 4, event.Kind);
        SetText(Event, 5, event.Detail);
        Event->Execute();
    }

    void AddFile(int32_t problemId, const ImportFile& file, const ThumbnailMaker& thumbnails)
    {
        const std::string bytes = FileBytes(file.Source, MaxFileBytes);
        File->Set(1, problemId);
        File->Set(2, file.Name);
        File->Set(3, file.MediaType);
        File->Set(4, static_cast<int32_t>(bytes.size()));
        if (file.Added.empty())
            File->SetNull(5);
        else
            SetTime(File, 5, file.Added);
        SetText(File, 6, file.User);
        SetBlobParameter(Connection, File, 7, bytes);
        SetBlobParameter(Connection, File, 8, thumbnails ? thumbnails(file.MediaType, bytes) : std::string());
        File->Execute();
    }

    DBConnection& Connection;
    IBPP::Statement CustomerKey, ProblemKey, DeviceKey, Customer, Contact, Problem, SystemInfo, Device, Job, Event,
        File;
    std::map<std::pair<int32_t, std::string>, int32_t> Devices;
};

using RowPlace = std::pair<std::string, size_t>;

std::set<RowPlace> RefusedRows(const ImportPreview& preview)
{
    std::set<RowPlace> places;
    for (const ImportRefusal& refusal : preview.Refused)
        places.emplace(refusal.File, refusal.Line);
    return places;
}

// An index made on an empty table keeps the figures of an empty table, and
// the engine then reads every customer for each match: they are counted again.
void RefreshMatchStatistics(DBConnection& connection)
{
    RunInTransaction(connection, "Uncaught Exception in RefreshMatchStatistics", [](IBPP::Statement& statement) {
        statement->ExecuteImmediate("SET STATISTICS INDEX IX$CUSTOMER_NAME");
    });
}

}  // namespace

std::string ImportCustomerKey(const CustomerRecord& customer)
{
    // The unit separator never stands in a typed field.
    return customer.Name + '\x1f' + customer.Address + '\x1f' + customer.City + '\x1f' + customer.State + '\x1f' +
        customer.Zip;
}

ImportOutcome PreviewImport(DBConnection& connection, const std::vector<ImportRow>& rows,
                            const ImportProgress& progress, ImportPreview& preview)
{
    preview = ImportPreview();
    if (!connection.IsReadOnly())
        RefreshMatchStatistics(connection);
    bool cancelled = false;
    const bool read = RunRead(connection, "Uncaught Exception in PreviewImport", [&](IBPP::Statement&) {
        StoredCustomerMatch match(connection);
        StoredContacts stored;
        ReadStoredContacts(connection, stored);
        std::set<std::string> known;
        std::set<int32_t> matched;
        for (size_t done = 0; done < rows.size(); ++done) {
            if (!TellProgress(progress, done, rows.size())) {
                cancelled = true;
                return;
            }
            const ImportRow& row = rows[done];
            const std::string problem = RowProblem(row);
            if (!problem.empty()) {
                preview.Refused.push_back({row.File, row.Line, problem});
                continue;
            }
            if (row.HasTicket)
                ++preview.Tickets;
            const std::string key = ImportCustomerKey(row.Customer);
            if (!known.insert(key).second)
                continue;
            int32_t customerId = match.Find(row.Customer);
            if (customerId <= 0)
                customerId = FoundByContact(row.Contacts, stored);
            if (customerId > 0) {
                preview.Matches[key] = customerId;
                if (matched.insert(customerId).second)
                    ++preview.MatchedCustomers;
                continue;
            }
            ++preview.NewCustomers;
        }
        TellProgress(progress, rows.size(), rows.size());
    });
    if (!read)
        return ImportOutcome::Failed;
    return cancelled ? ImportOutcome::Cancelled : ImportOutcome::Done;
}

ImportOutcome RunImport(DBConnection& connection, const std::vector<ImportRow>& rows, const ImportPreview& preview,
                        const ImportProgress& progress, ImportReport& report, const ThumbnailMaker& thumbnails)
{
    report = ImportReport();
    report.Refused = preview.Refused;
    const std::set<RowPlace> refused = RefusedRows(preview);
    TransactionGuard transaction(connection);
    if (!transaction.Owned())
        return ImportOutcome::Failed;
    try {
        ImportStatements store(connection);
        // The stored customer of each customer key of the file, once known.
        std::map<std::string, int32_t> customers = preview.Matches;
        std::set<int32_t> matched;
        for (size_t done = 0; done < rows.size(); ++done) {
            if (!TellProgress(progress, done, rows.size())) {
                report = ImportReport();
                report.Refused = preview.Refused;
                return ImportOutcome::Cancelled;
            }
            const ImportRow& row = rows[done];
            if (refused.count({row.File, row.Line}) > 0)
                continue;
            const std::string key = ImportCustomerKey(row.Customer);
            auto customer = customers.find(key);
            if (customer == customers.end()) {
                customer = customers.emplace(key, store.AddCustomer(row)).first;
                ++report.CustomersAdded;
            } else if (preview.Matches.count(key) > 0 && matched.insert(customer->second).second) {
                ++report.CustomersMatched;
            }
            if (row.HasTicket) {
                store.AddTicket(row, customer->second, thumbnails);
                ++report.TicketsAdded;
            }
            ++report.RowsTaken;
        }
        transaction.Commit();
        TellProgress(progress, rows.size(), rows.size());
        return ImportOutcome::Done;
    } catch (const IBPP::Exception& error) {
        OutputDebugString(error.ErrorMessage());
    } catch (const std::exception& error) {
        OutputDebugString(std::string("Uncaught Exception in RunImport: ") + error.what());
    }
    report = ImportReport();
    report.Refused = preview.Refused;
    return ImportOutcome::Failed;
}

}  // namespace DBFrameWork
