#pragma once
// A stop made as the workbook library begins to put the file together, whatever the machine's
// speed: while it lives, the writing is held at that moment until the stop is asked (how often
// the stop is asked before then depends on how fast the rows were written).
#include "printing/xlsxexport.h"

#include <atomic>
#include <semaphore>

class StopAsTheFileIsPutTogether {
public:
    StopAsTheFileIsPutTogether()
    {
        TXlsxWorkbook::ClosingBegins() = [this] {
            m_closing = true;
            m_held.acquire();
        };
    }
    ~StopAsTheFileIsPutTogether() { TXlsxWorkbook::ClosingBegins() = nullptr; }
    StopAsTheFileIsPutTogether(const StopAsTheFileIsPutTogether &) = delete;
    StopAsTheFileIsPutTogether &operator=(const StopAsTheFileIsPutTogether &) = delete;

    // The answer to the stop's question: stop once the file is being put together (and let the
    // writing go on to see it), not before.
    bool asked()
    {
        if (!m_closing) return false;
        m_held.release();
        return true;
    }

private:
    std::atomic<bool> m_closing = false;
    std::binary_semaphore m_held{0};
};
