// The CustomerContact rows that hold a customer's contacts: one for each phone
// that has a number (its digits kept, and reversed, for the search), one for
// the e-mail address. Written the same way by a save and by an import.
#pragma once

#include <cstdint>

#include "dbframework/DBFrameWork_TicketRecord.h"
#include "ibpp/ibpp.h"

namespace DBFrameWork {

// Prepares the statement that adds one contact row, for InsertContacts.
void PrepareContactInsert(IBPP::Statement& statement);
// Adds the contacts' rows for the customer through that statement.
void InsertContacts(IBPP::Statement& statement, int32_t customerId, const ContactsRecord& contacts);

}  // namespace DBFrameWork
