// Least forms of the world management entry points used before it exists.

// Reads the world-list table from the bigfile when it is opened.
void WOR_LoadListTable() {}
