#pragma once
// A stop made as the workbook library begins to put the file together, whatever the machine's
// speed: while it lives, the writing is held at that moment, the stop is answered there, and
// the writing goes on only once the test lets it go (letGo(), after the save came back), so
// the save has always taken the stop before the library could finish the file. (How often the
// stop is asked before then depends on how fast the rows were written.)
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
    // Never leaves the writing held (a test that failed before letting it go).
    ~StopAsTheFileIsPutTogether()
    {
        TXlsxWorkbook::ClosingBegins() = nullptr;
        letGo();
    }
    StopAsTheFileIsPutTogether(const StopAsTheFileIsPutTogether &) = delete;
    StopAsTheFileIsPutTogether &operator=(const StopAsTheFileIsPutTogether &) = delete;

    // The answer to the stop's question: stop once the file is being put together, not before.
    // The writing stays held: let go at once, a busy machine could let the library finish the
    // file before the save takes the answer, and the file would be made.
    bool asked() { return m_closing; }
    // Lets the held writing go on (to see that it was given up); call it before waiting for the
    // abandoned writings.
    void letGo()
    {
        if (m_closing && !m_released.exchange(true)) m_held.release();
    }

private:
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_released = false;
    std::binary_semaphore m_held{0};
};
