#include "dbframework/DBFrameWork_ContactRows.h"

#include <string>

#include "dbframework/DBFrameWork_PhoneNumber.h"

namespace DBFrameWork {
namespace {

// The Digits column's length.
constexpr size_t StoredDigits = 30;

void InsertContact(IBPP::Statement& statement, int32_t customerId, const std::string& kind, const std::string& contact,
                   const std::string& digits)
{
    statement->Set(1, customerId);
    statement->Set(2, kind);
    statement->Set(3, contact);
    if (digits.empty()) {
        statement->SetNull(4);
        statement->SetNull(5);
    } else {
        statement->Set(4, digits);
        statement->Set(5, ReversedDigits(digits));
    }
    statement->Execute();
}

}  // namespace

void PrepareContactInsert(IBPP::Statement& statement)
{
    statement->Prepare("INSERT INTO CustomerContact (ContactID, CustomerID, Kind, Contact, Digits, ReversedDigits) "
                       "VALUES (GEN_ID(ContactIDValue, 1), ?, ?, ?, ?, ?)");
}

void InsertContacts(IBPP::Statement& statement, int32_t customerId, const ContactsRecord& contacts)
{
    for (const PhoneRecord& phone : contacts.Phones)
        if (!phone.Number.empty())
            InsertContact(statement, customerId, phone.Kind, phone.Number,
                          PhoneDigits(phone.Number).substr(0, StoredDigits));
    if (!contacts.Email.empty())
        InsertContact(statement, customerId, ContactKind::Email, contacts.Email, std::string());
}

}  // namespace DBFrameWork
