#include "dbframework/DBFrameWork_ExportSource.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "dbframework/DBFrameWork_CsvSource.h"
#include "dbframework/DBFrameWork_ExportColumns.h"
#include "dbframework/DBFrameWork_ImportDates.h"

namespace DBFrameWork {
namespace {

// Why the export cannot be read, for the user.
struct ExportFault {
    std::string Reason;
};

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

const ExportFile& FileNamed(const std::string& name)
{
    for (const ExportFile& file : ExportFiles())
        if (name == file.FileName)
            return file;
    return StatesFile();
}

std::vector<std::string> HeaderOf(const ExportFile& file)
{
    std::vector<std::string> names;
    for (const ExportColumn& column : file.Columns)
        names.emplace_back(column.Name);
    return names;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

bool HasExportHeader(const std::string& folder, const char* fileName)
{
    const std::string path = folder + "/" + fileName;
    CsvSource source;
    return Exists(path) && source.Open(path) && source.Header() == HeaderOf(FileNamed(fileName));
}

// A line of one of the export's CSV files, its fields by column name.
class ExportLine {
public:
    ExportLine(const char* fileName, const CsvRecord& record, const std::vector<std::string>& header)
        : FileName(fileName), Record(record), Header(header)
    {}

    size_t Line() const { return Record.Line; }
    const std::string& Raw(const char* column) const
    {
        static const std::string none;
        for (size_t at = 0; at < Header.size() && at < Record.Fields.size(); ++at)
            if (Header[at] == column)
                return Record.Fields[at];
        return none;
    }
    // A text as stored: the export put one quote before a text that began
    // with a quote or like a formula, and it is taken off.
    std::string Text(const char* column) const
    {
        const std::string& raw = Raw(column);
        return !raw.empty() && raw[0] == '\'' ? raw.substr(1) : raw;
    }
    // A key or a whole number; 0 for an empty field. Throws the reason for the user.
    int32_t Number(const char* column) const
    {
        const std::string& raw = Raw(column);
        if (raw.empty())
            return 0;
        char* end = nullptr;
        const long value = std::strtol(raw.c_str(), &end, 10);
        if (*end != '\0' || value < INT32_MIN || value > INT32_MAX)
            throw Fault(std::string(column) + " \"" + raw + "\" is no whole number");
        return static_cast<int32_t>(value);
    }
    CalendarDate Date(const char* column) const
    {
        CalendarDate date;
        std::string reason;
        if (!ReadImportDate(Raw(column), ImportDateFormat::Iso8601, date, reason))
            throw Fault(reason);
        return date;
    }
    ExportFault Fault(const std::string& reason) const
    {
        return {std::string(FileName) + " line " + std::to_string(Record.Line) + ": " + reason + "."};
    }
    // A path inside the export, as the folder's file; "" for an empty field.
    std::string PathIn(const std::string& folder, const char* column) const
    {
        const std::string& path = Raw(column);
        if (path.empty())
            return path;
        if (path[0] == '/' || path.find("..") != std::string::npos)
            throw Fault("the path \"" + path + "\" is not inside the export");
        return folder + "/" + path;
    }

private:
    const char* FileName;
    const CsvRecord& Record;
    const std::vector<std::string>& Header;
};

// Calls `take` with every line of the file; a file the export did not write
// (an older export without files.csv) has no lines.
void ReadLines(const std::string& folder, const char* fileName, const std::function<void(const ExportLine&)>& take)
{
    const std::string path = folder + "/" + fileName;
    if (!Exists(path))
        return;
    CsvSource source;
    if (!source.Open(path))
        throw ExportFault{std::string(fileName) + ": " + source.Error().Reason};
    const std::vector<std::string> header = source.Header();
    CsvRecord record;
    while (source.Next(record))
        take(ExportLine(fileName, record, header));
    if (source.Failed())
        throw ExportFault{std::string(fileName) + ": " + source.Error().Reason};
}

struct ExportedCustomer {
    size_t Line = 0;
    CustomerRecord Customer;
    ContactsRecord Contacts;
    bool HasTicket = false;
};

struct ExportedDevice {
    int32_t CustomerID = 0;
    DeviceRecord Device;
};

// The export's files by their keys, read once.
struct ExportTables {
    std::map<int32_t, ExportedCustomer> Customers;
    std::map<int32_t, ExportedDevice> Devices;
    std::map<int32_t, std::vector<ImportEvent>> History;
    std::map<int32_t, std::vector<ImportFile>> Files;
};

void ReadCustomers(const std::string& folder, ExportTables& tables)
{
    ReadLines(folder, "customers.csv", [&](const ExportLine& line) {
        ExportedCustomer customer;
        customer.Line = line.Line();
        customer.Customer.Name = line.Text("Name");
        customer.Customer.Address = line.Text("Address");
        customer.Customer.City = line.Text("City");
        customer.Customer.State = line.Text("State");
        customer.Customer.Zip = line.Text("Zip");
        if (!tables.Customers.emplace(line.Number("CustomerID"), customer).second)
            throw line.Fault("the customer " + line.Raw("CustomerID") + " stands twice");
    });
    ReadLines(folder, "contacts.csv", [&](const ExportLine& line) {
        const auto customer = tables.Customers.find(line.Number("CustomerID"));
        if (customer == tables.Customers.end())
            throw line.Fault("the customer " + line.Raw("CustomerID") + " is not in customers.csv");
        ContactsRecord& contacts = customer->second.Contacts;
        if (line.Text("Kind") != ContactKind::Email)
            contacts.Phones.push_back({line.Text("Kind"), line.Text("Contact")});
        else if (contacts.Email.empty())
            contacts.Email = line.Text("Contact");
    });
}

void ReadTicketParts(const std::string& folder, ExportTables& tables)
{
    ReadLines(folder, "devices.csv", [&](const ExportLine& line) {
        ExportedDevice device;
        device.CustomerID = line.Number("CustomerID");
        device.Device.Kind = line.Text("Kind");
        device.Device.MakeModel = line.Text("MakeModel");
        device.Device.Serial = line.Text("Serial");
        tables.Devices[line.Number("DeviceID")] = device;
    });
    ReadLines(folder, "history.csv", [&](const ExportLine& line) {
        tables.History[line.Number("ProblemID")].push_back(
            {line.Raw("EventTime"), line.Text("UserName"), line.Text("Kind"), line.Text("Detail")});
    });
    ReadLines(folder, "files.csv", [&](const ExportLine& line) {
        ImportFile file;
        file.Name = line.Text("FileName");
        file.MediaType = line.Text("MediaType");
        file.Size = line.Number("ByteSize");
        file.Added = line.Raw("AddedAt");
        file.User = line.Text("UserName");
        file.Source = line.PathIn(folder, "Path");
        if (file.Source.empty())
            throw line.Fault("the file has no path");
        tables.Files[line.Number("ProblemID")].push_back(file);
    });
}

ImportRow TicketRow(const ExportLine& line, const std::string& folder, ExportTables& tables)
{
    const auto customer = tables.Customers.find(line.Number("CustomerID"));
    if (customer == tables.Customers.end())
        throw line.Fault("the customer " + line.Raw("CustomerID") + " is not in customers.csv");
    customer->second.HasTicket = true;
    ImportRow row;
    row.File = "tickets.csv";
    row.Line = line.Line();
    row.Customer = customer->second.Customer;
    row.Contacts = customer->second.Contacts;
    row.HasTicket = true;
    ProblemRecord& problem = row.Problem;
    problem.Technician = line.Text("Technician");
    problem.Assigned = line.Date("Assigned");
    problem.Completed = line.Date("Completed");
    problem.BillableHours = line.Number("BillableHours");
    problem.ActualHours = line.Number("ActualHours");
    problem.Description = line.Text("Description");
    problem.Resolution = line.Text("Resolution");
    problem.Comment = line.Text("Comment");
    row.OperatingSystem = line.Text("OperatingSystem");
    row.ReportSource = line.PathIn(folder, "ReportFile");
    JobRecord& job = row.Job;
    job.State = line.Text("State");
    job.PromisedBy = line.Date("PromisedBy");
    job.Accessories = line.Text("Accessories");
    job.Condition = line.Text("ArrivalCondition");
    job.TermsAgreed = line.Number("TermsAgreed") != 0;
    if (const int32_t deviceId = line.Number("DeviceID")) {
        const auto device = tables.Devices.find(deviceId);
        if (device == tables.Devices.end())
            throw line.Fault("the device " + line.Raw("DeviceID") + " is not in devices.csv");
        job.Device = device->second.Device;
        row.DeviceKey = line.Raw("DeviceID");
    }
    const int32_t problemId = line.Number("ProblemID");
    if (const auto history = tables.History.find(problemId); history != tables.History.end()) {
        row.History = std::move(history->second);
        tables.History.erase(history);
    }
    if (const auto files = tables.Files.find(problemId); files != tables.Files.end()) {
        row.Files = std::move(files->second);
        tables.Files.erase(files);
    }
    return row;
}

// What is left after the tickets were read names a ticket that is not there.
void CheckAllTaken(const ExportTables& tables)
{
    if (!tables.History.empty())
        throw ExportFault{"history.csv: the ticket " + std::to_string(tables.History.begin()->first) +
                          " is not in tickets.csv."};
    if (!tables.Files.empty())
        throw ExportFault{"files.csv: the ticket " + std::to_string(tables.Files.begin()->first) +
                          " is not in tickets.csv."};
}

}  // namespace

std::string ProgramExportFolder(const std::string& chosenPath)
{
    std::string folder = chosenPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!IsFolder(folder)) {
        const size_t slash = folder.find_last_of('/');
        const std::string name = folder.substr(slash == std::string::npos ? 0 : slash + 1);
        const bool partOfExport = name == "README.txt" || name == StatesFile().FileName ||
            std::string(FileNamed(name).FileName) == name;
        if (!partOfExport)
            return std::string();
        folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    }
    return HasExportHeader(folder, "customers.csv") && HasExportHeader(folder, "tickets.csv") ? folder : std::string();
}

bool ReadProgramExport(const std::string& folder, std::vector<ImportRow>& rows, std::string& error)
{
    rows.clear();
    try {
        ExportTables tables;
        ReadCustomers(folder, tables);
        ReadTicketParts(folder, tables);
        ReadLines(folder, "tickets.csv",
                  [&](const ExportLine& line) { rows.push_back(TicketRow(line, folder, tables)); });
        CheckAllTaken(tables);
        for (const auto& [customerId, customer] : tables.Customers) {
            if (customer.HasTicket)
                continue;
            ImportRow row;
            row.File = "customers.csv";
            row.Line = customer.Line;
            row.Customer = customer.Customer;
            row.Contacts = customer.Contacts;
            rows.push_back(std::move(row));
        }
        return true;
    } catch (const ExportFault& fault) {
        error = fault.Reason;
    }
    rows.clear();
    return false;
}

}  // namespace DBFrameWork
