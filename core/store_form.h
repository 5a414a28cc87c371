#pragma once

class Storage;

// Data folders written by earlier versions of the program had checks and an index
// that called functions only the program registers, so that no other SQLite tool
// could check or change the store. Those tables are rebuilt in the current form:
// the same fields, rows and row identities, plain-SQL checks and indexes. Tables
// that later versions added are created empty, and indexes they added are built.
namespace store_form {

// True when some table or index of the store still calls such a function, or a
// table or an index is missing.
bool needsUpgrade(Storage& storage);

// Rebuilds every such table in one transaction and verifies the result (the same
// number of rows, the layout, no such call left) before committing; on any failure
// the store stays as it was and a UserError says why. Does nothing when the store
// is in the current form.
void upgrade(Storage& storage);

} // namespace store_form
