#pragma once
// Program settings record (placeholder shape; filled in by the settings module).
#include <QString>

class TSetupData {
public:
    bool AutoUjTetel = true;
    bool DuplaTizedes = false;
};
