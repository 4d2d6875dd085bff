#pragma once
// The letter runs from the menu "Levelezés": the analytics of the customer accounts collected
// with the filter dialog's parameters, then the letters dialog and the letter preview.
#include "reports/letters.h"
#include "reports/listparameters.h"

#include <memory>

class QWidget;

namespace reports {

// Mode 1: balance confirmation and dunning letters (the analytics' filter dialog first);
// mode 2: late-interest letters (the late-interest form first).
void RunPartnerLetters(int mode, QWidget *parent);

// The letters dialog over the source's partners and, when it is left with a template and
// partners, the preview of their letters. False when the dialog was left.
bool RunLetterForms(TLetterSource &source, QWidget *parent);

// The partner table of a letter run: the analytics collected with `data`'s parameters on the
// open company; false with the reason in `error` when the query fails.
bool CollectLetterSource(TListaData &data, TLetterSource &source, std::unique_ptr<TTolvarMemoryDataTable> &table,
                         QString *error);

} // namespace reports
