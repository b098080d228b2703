#pragma once

class DataSource;
class DataSourcePanel;

// The record store and its page, as the record page's commands and the pages that read records
// reach them.
class RecordStoreHost
{
public:
    virtual ~RecordStoreHost();

    // The record store (never null).
    virtual DataSource *recordStore() = 0;
    // The record page, once it exists.
    virtual DataSourcePanel *recordPanel() = 0;
};
